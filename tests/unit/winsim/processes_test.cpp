// The simulated processes: starts through the shell, waits on the virtual clock, termination,
// exit codes, handle closing, and messages that arrive at a given time.
#include <windows.h>
#include <shellapi.h>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const WCHAR kTool[] = L"C:\\Tools\\Tool.exe";

class SimProcesses : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Staged before every test so that ShellExecuteExW has a file behind kTool; the failing launch
    // later stages its own ERROR_FILE_NOT_FOUND rather than removing the file.
    machine.files().file(kTool);
  }
  // Starts kTool through the shell; fills `process` when asked for a handle.
  BOOL Start(HANDLE* process, ULONG mask = SEE_MASK_NOCLOSEPROCESS) {
    // Zeroed first, so hProcess is null and unused fields are empty wherever the shell hands
    // nothing back.
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // With SEE_MASK_NOCLOSEPROCESS the shell fills hProcess; with SEE_MASK_DEFAULT it leaves it
    // null even though the process starts.
    info.fMask = mask;
    info.lpVerb = L"open";
    info.lpFile = kTool;
    // Recorded as the process's parameters, as the SimProcess record's parameters field shows.
    info.lpParameters = L"/x";
    info.nShow = SW_HIDE;
    // The result is returned only after hProcess and hInstApp are copied out, so a failed launch
    // still reports both.
    BOOL ok = ShellExecuteExW(&info);
    *process = info.hProcess;
    // Kept for the tests: above 32 means the launch succeeded, and it holds SE_ERR_FNF after a
    // staged file-not-found fault.
    hInstApp = reinterpret_cast<INT_PTR>(info.hInstApp);
    return ok;
  }
  DWORD ExitCode(HANDLE process) {
    // Preset to a value no step stages, so an exit code the call did not write shows up as 12345
    // instead of passing.
    DWORD code = 12345;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
  }
  INT_PTR hInstApp = 0;
};

TEST_F(SimProcesses, WaitMovesTheClockByItsTimeoutOrUpToTheEnd) {
  // Matched to kTool although the case differs. The process ends by itself 250 ms after it starts,
  // with exit code 9.
  machine.processes().launchOf(L"c:\\tools\\TOOL.EXE").endsAfter(250, 9);
  HANDLE h = nullptr;
  ASSERT_TRUE(Start(&h));
  ASSERT_NE(nullptr, h);
  EXPECT_GT(hInstApp, 32);
  // A timeout advances the clock by exactly the wait, from 0 to 100.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(h, 100));
  EXPECT_EQ(100u, machine.now());
  EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), ExitCode(h));
  // A zero wait polls without moving the clock.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(h, 0));
  // INFINITE stops at the process's end, 250, and goes no further.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(h, INFINITE));
  EXPECT_EQ(250u, machine.now());
  // On an ended process the wait succeeds at once and the clock stays at 250.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(h, 100));
  EXPECT_EQ(250u, machine.now());
  EXPECT_EQ(9u, ExitCode(h));

  // An ended process can no longer be terminated.
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(h, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  // The refused termination leaves exit code 9 in place.
  EXPECT_EQ(9u, ExitCode(h));

  // Looked up by name in another case. The record keeps the path as launched, the name in its
  // stored case and the parameters from lpParameters; terminated stays false because the process
  // ended on its own.
  winsim::SimProcess p = machine.processes().named(L"tool.exe").at(0);
  EXPECT_EQ(kTool, p.path);
  EXPECT_EQ(L"Tool.exe", p.name);
  EXPECT_EQ(L"/x", p.parameters);
  EXPECT_FALSE(p.running);
  EXPECT_FALSE(p.terminated);
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(SimProcesses, TerminationEndsTheProcessWithTheGivenCode) {
  // neverEnds: only TerminateProcess ends this process, so the 60000 ms wait runs out and moves
  // the clock to 60000.
  machine.processes().launchOf(kTool).neverEnds();
  HANDLE h = nullptr;
  ASSERT_TRUE(Start(&h));
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(h, 60000));
  EXPECT_TRUE(machine.processes().all().at(0).running);
  EXPECT_TRUE(TerminateProcess(h, 5));
  // With no staged delay the termination takes effect at once, so this wait succeeds without
  // moving the clock past 60000.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(h, 100));
  EXPECT_EQ(60000u, machine.now());
  EXPECT_EQ(5u, ExitCode(h));
  EXPECT_TRUE(machine.processes().all().at(0).terminated);
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(SimProcesses, StagedRefusalsFailWithTheirErrors) {
  machine.processes().launchOf(kTool).neverEnds().refusesTermination();
  // The wait fault targets the process by name, and its count of 1 spends it on the first wait.
  // That wait fails without moving the clock, and the second one times out normally.
  machine.fail("WaitForSingleObject", L"tool.exe", ERROR_INVALID_PARAMETER, 1);
  HANDLE h = nullptr;
  ASSERT_TRUE(Start(&h));
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(h, 100));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_EQ(0u, machine.now());
  EXPECT_FALSE(TerminateProcess(h, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(h, 100));
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(SimProcesses, ShellHandsBackAHandleOnlyWhenAskedAndAProcessStarted) {
  HANDLE h = nullptr;
  // SEE_MASK_DEFAULT asks for no handle. The launch still succeeds and a process is recorded; it
  // has ended at once, since nothing was staged for it.
  ASSERT_TRUE(Start(&h, SEE_MASK_DEFAULT));
  EXPECT_EQ(nullptr, h);
  ASSERT_EQ(1u, machine.processes().all().size()) << "started all the same";
  EXPECT_FALSE(machine.processes().all()[0].running) << "by default a program ends at once";

  // noProcess: the shell reports success, but no process is recorded and no handle comes back even
  // though one was asked for.
  machine.processes().launchOf(kTool).noProcess();
  ASSERT_TRUE(Start(&h));
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(1u, machine.processes().all().size());

  // A staged file-not-found makes the shell fail, set SE_ERR_FNF in hInstApp and hand back no
  // handle, and it records neither a process nor a launch.
  machine.fail("ShellExecuteExW", kTool, ERROR_FILE_NOT_FOUND);
  SetLastError(0);
  EXPECT_FALSE(Start(&h));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ(SE_ERR_FNF, hInstApp);
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(1u, machine.processes().all().size());
  EXPECT_EQ(2u, machine.shell().launches().size()) << "a failed launch is not listed";
}

// A handle closed twice, or a value that never was a handle, is reported.
// Staged files and process names compare by Windows' case table, accented letters included.
TEST_F(SimProcesses, FilesAndProcessNamesFoldAccentedLetters) {
  machine.files().file(L"C:\\Tools\\\u00c9diteur.exe");  // found by the shell in another case too
  machine.processes().launchOf(L"C:\\Tools\\\u00c9diteur.exe").neverEnds();
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  // Asked with the accented letter in lower case and the rest in upper case; the staged launch
  // still applies because names fold by the case table.
  info.lpFile = L"c:\\tools\\\u00e9DITEUR.EXE";
  ASSERT_TRUE(ShellExecuteExW(&info));
  // Looked up with the capital accented letter that the staged path used.
  auto found = machine.processes().named(L"\u00c9diteur.exe");
  ASSERT_EQ(1u, found.size());
  EXPECT_TRUE(found[0].running);  // the staged launch applied: it never ends
  EXPECT_TRUE(CloseHandle(info.hProcess));
}

TEST(SimHandles, CloseHandleReportsDoubleAndUnknownCloses) {
  // Runs outside the MachineTest fixture, on the machine that Machine::fresh() returns.
  winsim::Machine& machine = winsim::Machine::fresh();
  machine.files().file(kTool);
  machine.processes().launchOf(kTool).neverEnds();
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = kTool;
  ASSERT_TRUE(ShellExecuteExW(&info));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  // The second close of the same handle fails with ERROR_INVALID_HANDLE and is recorded as a
  // problem. So are the close of a value never handed out and the wait on the closed handle.
  EXPECT_FALSE(CloseHandle(info.hProcess));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x77))));
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(info.hProcess, 100));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_THAT(machine.problems(), ElementsAre("CloseHandle: unknown or already closed handle",
                                              "CloseHandle: unknown or already closed handle",
                                              "WaitForSingleObject: unknown or already closed handle"));
  // The handle was closed, so nothing is left open even though the process still runs.
  EXPECT_THAT(machine.leaks(), IsEmpty());
  EXPECT_TRUE(machine.processes().all().at(0).running) << "closing a handle ends no process";
}

// A message staged for a later time joins the queue once the clock has passed it, behind what
// was posted before and ahead of what is posted after.
TEST_F(SimProcesses, TimedMessagesArriveWhenTheClockPassesTheirTime) {
  machine.processes().launchOf(kTool).neverEnds();
  HANDLE h = nullptr;
  ASSERT_TRUE(Start(&h));
  // Due at 150. After the first wait (clock 100) it is not yet queued; after the second (clock
  // 200) it is, behind the message posted earlier.
  machine.messages().postAt(150, WM_USER + 2);
  machine.messages().post(WM_USER + 1);
  WaitForSingleObject(h, 100);
  EXPECT_EQ(1u, machine.messages().pending().size());
  WaitForSingleObject(h, 100);
  // Posted after the timed message joined the queue, so it waits behind it.
  machine.messages().post(WM_USER + 3);
  auto pending = machine.messages().pending();
  ASSERT_EQ(3u, pending.size());
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), pending[0].message);
  EXPECT_EQ(static_cast<UINT>(WM_USER + 2), pending[1].message);
  EXPECT_EQ(150u, pending[1].time);
  EXPECT_EQ(static_cast<UINT>(WM_USER + 3), pending[2].message);
  MSG m;
  // PM_REMOVE takes the oldest message first.
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), m.message);
  EXPECT_TRUE(TerminateProcess(h, 0));
  EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
