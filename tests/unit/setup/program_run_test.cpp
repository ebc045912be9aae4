// The bounded run of a program: how long it waits, what it dispatches meanwhile, when it
// terminates, and that the process handle is closed exactly once.
#include <windows.h>
#include <shellapi.h>

#include "machine_test.h"
#include "setup/program_run.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const WCHAR kFolder[] = L"C:\\Windows\\system32";
const WCHAR kFile[] = L"C:\\Windows\\system32\\msiexec.exe";
const WCHAR kParameters[] = L"/uninstall {X} /qn";

// Virtual time at the middle of a wait: 0 is the first wait, k the k-th further wait.
uint64_t During(int wait) { return 100 * static_cast<uint64_t>(wait) + 50; }

std::vector<UINT> Messages(const std::vector<MSG>& msgs) {
  std::vector<UINT> r;
  for (const MSG& m : msgs) r.push_back(m.message);
  return r;
}

class ProgramRun : public MachineTest {
 protected:
  // The program file, in its folder, and what starting it does.
  winsim::ProgramLaunch Program() {
    machine.files().file(kFile);
    return machine.processes().launchOf(kFile);
  }
  int Run() { return ExecuteAndWait(kFolder, kFile, kParameters); }
  size_t Count(const char* api) const { return machine.calls(api).size(); }
  winsim::SimProcess Process() const {
    auto all = machine.processes().all();
    EXPECT_EQ(1u, all.size());
    return all.empty() ? winsim::SimProcess() : all.front();
  }
};

TEST_F(ProgramRun, AsksTheShellToOpenTheFileHiddenAndKeepsItsHandle) {
  Program().endsAfter(30);
  Run();
  auto launches = machine.shell().launches();
  ASSERT_EQ(1u, launches.size());
  const winsim::ShellLaunch& l = launches[0];
  EXPECT_EQ("ShellExecuteExW", l.api);
  EXPECT_EQ(static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS), l.mask);
  EXPECT_FALSE(l.owner);
  EXPECT_EQ(L"open", l.verb);
  EXPECT_EQ(kFile, l.file);
  EXPECT_EQ(kParameters, l.parameters);
  EXPECT_EQ(kFolder, l.directory);
  EXPECT_EQ(SW_HIDE, l.show);
  auto waits = machine.calls("WaitForSingleObject");
  ASSERT_EQ(1u, waits.size());
  EXPECT_EQ(L"100", waits[0].args[1]);
}

// The program ends during a given wait: it is waited for no longer, not terminated, and one
// pass over the (empty) queue has run before each further wait.
TEST_F(ProgramRun, ProgramThatEndsInTimeIsNotTerminated) {
  for (int endsIn : {0, 1, 2, 600}) {
    const std::string label = "ends during wait " + std::to_string(endsIn);
    SCOPED_TRACE(label);
    Program().endsAfter(During(endsIn), 7);
    EXPECT_EQ(1, Run());
    EXPECT_EQ(static_cast<size_t>(endsIn + 1), Count("WaitForSingleObject"));
    EXPECT_EQ(static_cast<size_t>(endsIn), Count("PeekMessageW"));
    EXPECT_EQ(0u, Count("TerminateProcess"));
    EXPECT_EQ(1u, Count("CloseHandle"));
    EXPECT_EQ(During(endsIn), machine.now()) << "a wait returns as soon as the program ends";
    EXPECT_EQ(7u, Process().exitCode);
    EndCase(label);
  }
}

// Still running after the 600th further wait: terminated with exit code 0 right after that
// wait, with no pass over the messages in between and no wait for it to go away. A refused
// termination changes nothing.
TEST_F(ProgramRun, ProgramStillRunningAfterTheLastWaitIsTerminated) {
  for (bool refuses : {false, true}) {
    const char* label = refuses ? "termination refused" : "termination succeeds";
    SCOPED_TRACE(label);
    auto program = Program().neverEnds();
    if (refuses) program.refusesTermination();
    EXPECT_EQ(0, Run());
    EXPECT_EQ(601u, Count("WaitForSingleObject"));
    EXPECT_EQ(600u, Count("PeekMessageW"));
    EXPECT_EQ(60100u, machine.now());
    auto names = machine.callNames();
    ASSERT_LE(3u, names.size());
    EXPECT_THAT(std::vector<std::string>(names.end() - 3, names.end()),
                ElementsAre("WaitForSingleObject", "TerminateProcess", "CloseHandle"));
    auto terminations = machine.calls("TerminateProcess");
    ASSERT_EQ(1u, terminations.size());
    EXPECT_EQ(L"0", terminations[0].args[1]);
    winsim::SimProcess p = Process();
    EXPECT_EQ(!refuses, p.terminated);
    EXPECT_EQ(refuses, p.running);
    EXPECT_EQ(refuses ? static_cast<DWORD>(STILL_ACTIVE) : 0u, p.exitCode);
    EndCase(label);
  }
}

TEST_F(ProgramRun, FailingWaitCountsAsTheProgramsEnd) {
  Program().neverEnds();
  machine.fail("WaitForSingleObject", L"msiexec.exe", ERROR_INVALID_HANDLE);
  EXPECT_EQ(1, Run());
  EXPECT_EQ(1u, Count("WaitForSingleObject"));
  EXPECT_EQ(0u, Count("TerminateProcess"));
  EXPECT_EQ(1u, Count("CloseHandle"));
  EXPECT_TRUE(Process().running);
}

// No process handle from the shell: nothing to wait for and nothing to close. The shell fails
// as Windows does when the program file or the working folder is missing.
TEST_F(ProgramRun, NoProcessHandleMeansNoWait) {
  struct Case {
    const char* what;
    bool programStaged;
    const WCHAR* folder;
    bool shellFails, noProcess;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"the shell fails", true, kFolder, true, false},
           {"the program file is missing", false, kFolder, false, false},
           {"the working folder is missing", true, L"C:\\Windows\\system64", false, false},
           {"the shell gives no process", true, kFolder, false, true}}) {
    SCOPED_TRACE(c.what);
    machine.files().folder(kFolder);
    if (c.programStaged) Program();
    if (c.shellFails) machine.fail("ShellExecuteExW", kFile, ERROR_FILE_NOT_FOUND);
    if (c.noProcess) Program().noProcess();
    EXPECT_EQ(1, ExecuteAndWait(c.folder, kFile, kParameters));
    EXPECT_EQ(1u, Count("ShellExecuteExW"));
    EXPECT_EQ(0u, Count("WaitForSingleObject"));
    EXPECT_EQ(0u, Count("PeekMessageW"));
    EXPECT_EQ(0u, Count("CloseHandle"));
    EXPECT_THAT(machine.processes().all(), IsEmpty());
    EndCase(c.what);
  }
}

// Every pending message is taken off and dispatched, a quit message like any other, and the
// waiting goes on.
TEST_F(ProgramRun, DispatchesEveryPendingMessageQuitIncluded) {
  Program().endsAfter(During(2));
  machine.messages().post(WM_USER + 1);
  machine.messages().post(WM_QUIT, 3);
  machine.messages().post(WM_USER + 2);
  EXPECT_EQ(1, Run());
  EXPECT_THAT(Messages(machine.messages().dispatched()), ElementsAre(WM_USER + 1, WM_QUIT, WM_USER + 2));
  EXPECT_THAT(machine.messages().pending(), IsEmpty());
  EXPECT_EQ(3u, Count("WaitForSingleObject"));
  for (const winsim::Call& peek : machine.calls("PeekMessageW"))
    EXPECT_THAT(peek.args, ElementsAre(L"(null)", L"0x0", L"0x0", L"0x1"));
  // Each message is translated, then dispatched.
  std::vector<std::string> handling;
  for (const std::string& name : machine.callNames())
    if (name == "TranslateMessage" || name == "DispatchMessageW") handling.push_back(name);
  EXPECT_THAT(handling, ElementsAre("TranslateMessage", "DispatchMessageW", "TranslateMessage",
                                    "DispatchMessageW", "TranslateMessage", "DispatchMessageW"));
}

// A message that arrives during a wait is dispatched before the next wait; one that arrives
// during the wait that ends the waiting stays queued for the caller.
TEST_F(ProgramRun, MessagesArrivingDuringTheLastWaitStayQueued) {
  struct Case {
    const char* what;
    bool neverEnds;
    int endsIn;      // the wait during which the program ends
    int arrivesIn;   // the wait during which the message arrives
    bool dispatched;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ends in the first wait", false, 0, 0, false},
           {"arrives one wait before the end", false, 3, 2, true},
           {"arrives in the wait of the end", false, 3, 3, false},
           {"arrives in the 599th further wait", true, 0, 599, true},
           {"arrives in the 600th further wait", true, 0, 600, false}}) {
    SCOPED_TRACE(c.what);
    if (c.neverEnds)
      Program().neverEnds();
    else
      Program().endsAfter(During(c.endsIn));
    machine.messages().postAt(During(c.arrivesIn), WM_USER + 5);
    EXPECT_EQ(c.neverEnds ? 0 : 1, Run());
    EXPECT_EQ(c.dispatched ? 1u : 0u, machine.messages().dispatched().size());
    EXPECT_EQ(c.dispatched ? 0u : 1u, machine.messages().pending().size());
    EndCase(c.what);
  }
}

}  // namespace
