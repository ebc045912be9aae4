// Real threads on the simulated machine: a thread runs at once, its handle is waited on for
// real with the machine lock released, and its exit code and handle behave as on Windows.
#include <windows.h>

#include <atomic>
#include <future>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes a debug line through the simulation and ends with 7: proof that another thread
// could call the simulation while its creator waited.
DWORD WINAPI LogsAndEnds(LPVOID) {
  OutputDebugStringW(L"from the worker\n");
  return 7;
}

std::promise<void>* g_release = nullptr;

DWORD WINAPI WaitsForRelease(LPVOID) {
  g_release->get_future().wait();
  return 3;
}

using SimThreads = MachineTest;

TEST_F(SimThreads, AWaitReleasesTheMachineForTheThreadItWaitsOn) {
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, LogsAndEnds, nullptr, 0, &id);
  ASSERT_NE(nullptr, thread);
  EXPECT_NE(0u, id);
  // A wait that held the machine lock would keep the worker out until it timed out.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, 10000));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(7u, code);
  EXPECT_THAT(machine.debugLines(), ElementsAre(L"from the worker\n"));
  EXPECT_TRUE(CloseHandle(thread));
}

TEST_F(SimThreads, ARunningThreadIsStillActiveAndATimedWaitTimesOut) {
  std::promise<void> release;
  g_release = &release;
  HANDLE thread = CreateThread(nullptr, 0, WaitsForRelease, nullptr, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 10));
  release.set_value();
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, INFINITE));
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(3u, code);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST_F(SimThreads, ACreationThatFailsStartsNothing) {
  machine.fail("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
  SetLastError(0);
  EXPECT_EQ(nullptr, CreateThread(nullptr, 0, LogsAndEnds, nullptr, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), GetLastError());
  EXPECT_THAT(machine.debugLines(), IsEmpty());
}

TEST_F(SimThreads, AThreadHandleLeftOpenIsReportedAndASecondCloseIsAProblem) {
  HANDLE thread = CreateThread(nullptr, 0, LogsAndEnds, nullptr, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, INFINITE));
  EXPECT_EQ(1u, machine.leaks().size());
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(1u, machine.problems().size());
  winsim::Machine::fresh();  // the problem was the point of this test
}

}  // namespace
