// DisableLogonStartup with several callers: the busy guard refuses a call while another waits
// for its worker (held at a gate of the simulated Task Scheduler), also when the callers come at
// the same instant, and is clear again afterwards.
#include <atomic>
#include <chrono>
#include <thread>

#include "logon_task_test.h"

using ::testing::ElementsAre;

namespace {

const char kHeldStep[] = "ITaskService::Connect";

using LogonStartCallers = LogonStartTest;

TEST_F(LogonStartCallers, ACallWhileAnotherWaitsIsRefusedAtOnceAndChangesNothing) {
  machine.tasks().task(kRoot, kTask).task(kRoot, L"Other");
  machine.tasks().hold(kHeldStep);
  int first = 1;
  std::thread caller([&] { first = DisableLogonStartup(kTask); });
  ASSERT_TRUE(machine.tasks().waitUntilHeld(kHeldStep)) << "the first call's worker never came";

  EXPECT_EQ(-1, DisableLogonStartup(L"Other"));
  EXPECT_EQ(-1, DisableLogonStartup(nullptr));

  machine.tasks().release(kHeldStep);
  caller.join();
  EXPECT_EQ(0, first);
  EXPECT_EQ(1u, Count("CreateThread"));
  EXPECT_THAT(machine.calls("ITaskFolder::DeleteTask")[0].args, ElementsAre(kTask, L"0"))
      << "the refused call left the running call's task name alone";
  EXPECT_THAT(machine.tasks().tasks(kRoot), ElementsAre(L"Other"));

  EXPECT_EQ(0, DisableLogonStartup(L"Other")) << "the guard is clear again";
  EXPECT_FALSE(machine.tasks().exists(kRoot, L"Other"));
}

// Callers released together: one wins the guard, its worker is held while every other caller
// is refused, and only then does it go on.
TEST_F(LogonStartCallers, CallersAtTheSameInstantGetOneWorker) {
  const int kCallers = 8;
  const int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    std::string label = "round " + std::to_string(round);
    machine.tasks().task(kRoot, kTask);
    machine.tasks().hold(kHeldStep);
    std::atomic<bool> go(false);
    std::atomic<int> refused(0);
    std::vector<int> results(kCallers, 1);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
      callers.emplace_back([&, i] {
        while (!go.load()) std::this_thread::yield();
        results[i] = DisableLogonStartup(kTask);
        if (results[i] == -1) ++refused;
      });
    }
    go = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (refused.load() < kCallers - 1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(kCallers - 1, refused.load()) << label << ": every other caller is refused while the winner waits";
    EXPECT_TRUE(machine.tasks().waitUntilHeld(kHeldStep)) << label;
    machine.tasks().release(kHeldStep);
    for (std::thread& t : callers) t.join();

    EXPECT_EQ(1, std::count(results.begin(), results.end(), 0)) << label;
    EXPECT_EQ(kCallers - 1, std::count(results.begin(), results.end(), -1)) << label;
    EXPECT_EQ(1u, Count("CreateThread")) << label;
    EXPECT_FALSE(machine.tasks().exists(kRoot, kTask)) << label;
    machine.tasks().task(kRoot, kTask);
    EXPECT_EQ(0, DisableLogonStartup(kTask)) << label << ": the guard is clear afterwards";
    EndCase(label);
  }
}

}  // namespace
