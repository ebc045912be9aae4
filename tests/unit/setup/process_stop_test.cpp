// Stopping a program by name: which processes match the list (whole entries only), the one
// termination per call, refusals and processes that cannot be opened or read, long process
// lists, the bounded wait for the end, memory that cannot be had, and the exact log lines.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "product.h"
#include "setup/process_stop.h"
#include "setup_test.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const WCHAR kProgram[] = PRODUCT_PROGRAM_FILE;  // "PelmoRastik.exe"
const WCHAR kProgramPath[] = L"C:\\Program Files\\Vornak\\Pelmo Rastik\\PelmoRastik.exe";
const DWORD kExamineAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE;

std::wstring LowerAtoZ(std::wstring text) {
  for (WCHAR& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<WCHAR>(c - L'A' + L'a');
  return text;
}

// The two lines every call writes first.
std::vector<std::wstring> ListLines(const std::wstring& list) {
  return {Tagged(L"Original input list: " + list + L"\n"),
          Tagged(L"Input list of process to be killed: " + LowerAtoZ(list) + L"\n")};
}

std::wstring ProcessLine(const std::wstring& name, DWORD pid) {
  return Tagged(name + L"  (PID: " + std::to_wstring(pid) + L")\n");
}

// The lines of a process that matched and was terminated.
std::vector<std::wstring> StopLines(const std::wstring& name, DWORD pid) {
  return {ProcessLine(name, pid), Tagged(L"Found " + LowerAtoZ(name) + L"\n"),
          Tagged(L"Terminated " + LowerAtoZ(name) + L"\n")};
}

std::vector<std::wstring> Join(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ProcessStop : public MachineTest {
 protected:
  winsim::StagedProcess Run(const std::wstring& image) { return machine.processes().running(image); }
  void Stop(const std::wstring& list = kProgram) { KillListedProcess(list.c_str()); }
  static bool Stopped(const winsim::StagedProcess& p) {
    winsim::SimProcess s = p.state();
    return s.terminated && !s.running && s.exitCode == 0;
  }
  static bool Untouched(const winsim::StagedProcess& p) {
    winsim::SimProcess s = p.state();
    return !s.terminated && s.running;
  }
  // The identifiers that OpenProcess was asked to open for examination, in order.
  std::vector<std::wstring> Examined() const {
    std::vector<std::wstring> pids;
    for (const winsim::Call& c : machine.calls("OpenProcess"))
      if (c.args[0] == L"0x411") pids.push_back(c.args[2]);
    return pids;
  }
  std::vector<std::wstring> ListingSizes() const {
    std::vector<std::wstring> sizes;
    for (const winsim::Call& c : machine.calls("EnumProcesses")) sizes.push_back(c.args[1]);
    return sizes;
  }
  // Stages `count` processes that cannot be opened, then the program; the program.
  winsim::StagedProcess ProgramBehind(DWORD count) {
    for (DWORD i = 0; i < count; ++i) Run(L"Busy.exe").grants(0);
    return Run(kProgram);
  }
};

TEST_F(ProcessStop, LogsEachOpenedProcessAndStopsTheFirstListedOne) {
  auto setup = Run(L"C:\\Kits\\Setup.exe");  // Setup's own process is examined like any other
  auto hidden = Run(L"C:\\Windows\\explorer.exe").hidesModules();
  auto k = Run(L"C:\\Tools\\k.exe");
  auto closed = Run(L"C:\\Windows\\system32\\lsass.exe").grants(SYNCHRONIZE | PROCESS_QUERY_INFORMATION);
  auto program = Run(kProgramPath);
  auto later = Run(L"C:\\Tools\\Later.exe");
  Stop();
  EXPECT_THAT(machine.debugLines(),
              ElementsAreArray(Join(Join(ListLines(kProgram), {ProcessLine(L"Setup.exe", setup.pid()),
                                                               ProcessLine(L"<unknown>", hidden.pid()),
                                                               ProcessLine(L"k.exe", k.pid())}),
                                    StopLines(kProgram, program.pid()))));
  EXPECT_TRUE(Stopped(program));
  for (const auto& p : {setup, hidden, k, closed, later}) EXPECT_TRUE(Untouched(p)) << Narrow(p.state().name);
  EXPECT_EQ(std::to_wstring(program.pid()), Examined().back()) << "no process examined after the stop";
}

// Each process handle is opened for query, memory read and termination, not inheritable, and
// closed before the next process is opened; after the termination a second handle, for
// waiting alone, is opened while the first is still open, and both are closed before the copy
// of the list is released.
TEST_F(ProcessStop, OpensOneProcessAtATimeAndWaitsThroughASecondHandle) {
  Run(L"One.exe");
  Run(L"Two.exe").grants(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ);
  auto program = Run(kProgram).endsAfterTermination(300);
  Stop();
  std::vector<std::string> handles;
  for (const std::string& name : machine.callNames())
    if (name == "OpenProcess" || name == "CloseHandle" || name == "TerminateProcess" ||
        name == "WaitForSingleObject" || name == "LocalFree")
      handles.push_back(name);
  EXPECT_THAT(handles, ElementsAre("OpenProcess", "CloseHandle",   // One.exe
                                   "OpenProcess",                  // Two.exe: refused
                                   "OpenProcess", "TerminateProcess", "OpenProcess", "WaitForSingleObject",
                                   "CloseHandle", "CloseHandle", "LocalFree"));
  auto opens = machine.calls("OpenProcess");
  ASSERT_EQ(4u, opens.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_THAT(opens[i].args, ElementsAre(L"0x411", L"0", std::to_wstring(1000 + 4 * i)));
  EXPECT_THAT(opens[3].args, ElementsAre(L"0x100000", L"0", std::to_wstring(program.pid())));
  EXPECT_EQ(L"0", machine.calls("TerminateProcess").at(0).args[1]);
  EXPECT_EQ(L"5000", machine.calls("WaitForSingleObject").at(0).args[1]);
  EXPECT_EQ(300u, machine.now());
  EXPECT_TRUE(Stopped(program));
}

TEST_F(ProcessStop, StopsTheListedProgramWhateverTheCaseOfItsName) {
  for (const WCHAR* image : {L"PelmoRastik.exe", L"PELMORASTIK.EXE", L"pelmorastik.exe", L"pElMoRaStIk.ExE"}) {
    const std::string label = Narrow(image);
    SCOPED_TRACE(label);
    auto program = Run(image);
    Stop();
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join(ListLines(kProgram), StopLines(image, program.pid()))));
    EXPECT_TRUE(Stopped(program));
    EndCase(label);
  }
}

// Only a whole entry of the list matches: a name that is a part of the list text, or holds it
// and more, is logged and passed over, and the program behind it is stopped.
TEST_F(ProcessStop, PassesOverNamesThatAreNoWholeEntryOfTheList) {
  for (const WCHAR* decoy : {L"k.exe", L"tik.exe", L"e", L"Rastik.exe", L"PelmoRastik", L".exe",
                             L"OldPelmoRastik.exe", L"PelmoRastik.exe.bak", L"Setup.exe", L""}) {
    const std::string label = "decoy \"" + Narrow(decoy) + "\"";
    SCOPED_TRACE(label);
    auto first = Run(decoy);
    auto program = Run(kProgram);
    Stop();
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join(Join(ListLines(kProgram), {ProcessLine(decoy, first.pid())}),
                                                            StopLines(kProgram, program.pid()))));
    EXPECT_TRUE(Untouched(first));
    EXPECT_TRUE(Stopped(program));
    EndCase(label);
  }
}

// A list of several names: each name that stands between separators is a candidate, and still
// only the first running one is stopped. Names run together, or joined by a character that
// may stand in a file name, are no entries.
TEST_F(ProcessStop, ListOfSeveralNames) {
  struct Case {
    const WCHAR* list;
    std::vector<const WCHAR*> running;
    int stopped;  // index into running, -1: none
  };
  for (const Case& c : std::initializer_list<Case>{
           {L"Tool.exe;PelmoRastik.exe", {L"PelmoRastik.exe", L"Tool.exe"}, 0},
           {L"Tool.exe;PelmoRastik.exe", {L"Tool.exe", L"PelmoRastik.exe"}, 0},
           {L"Tool.exe, PelmoRastik.exe", {L"Other.exe", L"PelmoRastik.exe", L"Tool.exe"}, 1},
           {L"\"C:\\Program Files\\Vornak\\PelmoRastik.exe\" Tool.exe", {L"Pelmo.exe", L"PelmoRastik.exe", L"Tool.exe"}, 1},
           {L"Tool.exePelmoRastik.exe", {L"PelmoRastik.exe", L"Tool.exe"}, -1},
           {L"Tool.exe-PelmoRastik.exe", {L"PelmoRastik.exe", L"Tool.exe"}, -1},
           {L"", {L"PelmoRastik.exe", L"e"}, -1},
           {L";;", {L"PelmoRastik.exe", L""}, -1}}) {
    const std::string label = "list \"" + Narrow(c.list) + "\"";
    SCOPED_TRACE(label);
    std::vector<winsim::StagedProcess> staged;
    for (const WCHAR* image : c.running) staged.push_back(Run(image));
    Stop(c.list);
    for (size_t i = 0; i < staged.size(); ++i)
      EXPECT_EQ(static_cast<int>(i) == c.stopped, Stopped(staged[i])) << Narrow(c.running[i]);
    EXPECT_EQ(c.stopped >= 0 ? 1u : 0u, machine.calls("TerminateProcess").size());
    EndCase(label);
  }
}

// Every character that cannot stand in a file name, a blank, a comma and a semicolon end an
// entry; other characters do not.
TEST_F(ProcessStop, WhichCharactersSeparateEntries) {
  const std::wstring separators = std::wstring(L"<>:\"/\\|?* ,;\t\x01\x1f");
  const std::wstring others = L"-_.+=&'()[]{}~!@#$%^x0\x7f\xa0\x2000";
  for (const std::wstring* set : {&separators, &others}) {
    for (WCHAR c : *set) {
      const std::string label = "character U+" + std::to_string(static_cast<unsigned>(c));
      SCOPED_TRACE(label);
      auto program = Run(kProgram);
      Stop(std::wstring(L"Tool.exe") + c + kProgram + c);
      EXPECT_EQ(set == &separators, Stopped(program));
      EndCase(label);
    }
  }
}

TEST_F(ProcessStop, OfTwoInstancesOnlyTheFirstIsStopped) {
  auto first = Run(L"C:\\Old\\PelmoRastik.exe");
  auto second = Run(kProgramPath);
  Stop();
  EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join(ListLines(kProgram), StopLines(kProgram, first.pid()))));
  EXPECT_TRUE(Stopped(first));
  EXPECT_TRUE(Untouched(second));
  EXPECT_EQ(1u, Examined().size()) << "the scan ends with the first termination";
}

TEST_F(ProcessStop, RefusedTerminationIsLoggedAndTheNextMatchStopped) {
  auto refusing = Run(L"C:\\Old\\PelmoRastik.exe").refusesTermination();
  auto other = Run(L"Other.exe");
  auto program = Run(kProgramPath);
  Stop();
  EXPECT_THAT(machine.debugLines(),
              ElementsAreArray(Join(Join(ListLines(kProgram),
                                         {ProcessLine(kProgram, refusing.pid()), Tagged(L"Found pelmorastik.exe\n"),
                                          Tagged(L"Failed to terminate pelmorastik.exe\n"),
                                          ProcessLine(L"Other.exe", other.pid())}),
                                    StopLines(kProgram, program.pid()))));
  EXPECT_TRUE(Untouched(refusing));
  EXPECT_TRUE(Stopped(program));
}

// A process that cannot be opened for all three rights is passed over without a line.
TEST_F(ProcessStop, ProcessThatCannotBeOpenedIsPassedOverSilently) {
  struct Case {
    const char* what;
    DWORD grants;
    bool fault;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"no termination right", PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, false},
           {"no memory read right", PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, false},
           {"no query right", PROCESS_VM_READ | PROCESS_TERMINATE, false},
           {"waiting only", SYNCHRONIZE, false},
           {"open fails", winsim::kProcessAllAccess, true}}) {
    SCOPED_TRACE(c.what);
    auto closed = Run(L"C:\\Old\\PelmoRastik.exe").grants(c.grants);
    auto program = Run(kProgramPath);
    if (c.fault) machine.fail("OpenProcess", kProgram, ERROR_ACCESS_DENIED, 1);
    Stop();
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join(ListLines(kProgram), StopLines(kProgram, program.pid()))));
    EXPECT_TRUE(Untouched(closed));
    EXPECT_TRUE(Stopped(program));
    EndCase(c.what);
  }
}

// A process whose first module's name cannot be read is logged and compared as "<unknown>",
// which is no entry of "PelmoRastik.exe" but is the whole of the list "<unknown>".
TEST_F(ProcessStop, UnreadableNameIsUnknown) {
  struct Case {
    const char* what;
    const char* failing;  // the call staged to fail, or null: the process hides its modules
    const WCHAR* list;
    bool stopped;
  };
  for (const Case& c : std::initializer_list<Case>{{"modules hidden", nullptr, kProgram, false},
                                                   {"module list fails", "EnumProcessModules", kProgram, false},
                                                   {"name read fails", "GetModuleBaseNameW", kProgram, false},
                                                   {"list of <unknown>", nullptr, L"<unknown>", true}}) {
    SCOPED_TRACE(c.what);
    auto unreadable = Run(kProgram);
    if (c.failing)
      machine.fail(c.failing, kProgram, ERROR_PARTIAL_COPY);
    else
      unreadable.hidesModules();
    Stop(c.list);
    std::vector<std::wstring> expected = Join(ListLines(c.list), {ProcessLine(L"<unknown>", unreadable.pid())});
    if (c.stopped) expected = Join(ListLines(c.list), StopLines(L"<unknown>", unreadable.pid()));
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(expected));
    EXPECT_EQ(c.stopped, Stopped(unreadable));
    EndCase(c.what);
  }
}

TEST_F(ProcessStop, NoProcessListMeansNothingExamined) {
  for (bool fails : {true, false}) {
    const std::string label = fails ? "the list cannot be read" : "the list is empty";
    SCOPED_TRACE(label);
    winsim::StagedProcess program(0);
    if (fails) {
      program = Run(kProgram);
      machine.fail("EnumProcesses", ERROR_ACCESS_DENIED);
    }
    Stop();
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(ListLines(kProgram)));
    EXPECT_THAT(machine.calls("OpenProcess"), IsEmpty());
    if (fails) {
      EXPECT_TRUE(Untouched(program));
    }
    EndCase(label);
  }
}

// Identifier 0 (the idle process) is never opened.
TEST_F(ProcessStop, IdentifierZeroIsPassedOver) {
  Run(L"PelmoRastik.exe").id(0);
  auto program = Run(kProgram);
  Stop();
  EXPECT_THAT(Examined(), ElementsAre(std::to_wstring(program.pid())));
  EXPECT_TRUE(Stopped(program));
}

// When Windows fills the array, the list is read again into one twice as large, up to 65536
// identifiers, so that the program is found behind a thousand other processes.
TEST_F(ProcessStop, LongProcessListsAreReadWhole) {
  struct Case {
    DWORD before;  // processes listed before the program
    std::vector<const WCHAR*> sizes;
    bool stopped;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1022, {L"4096"}, true},
           {1023, {L"4096", L"8192"}, true},
           {1024, {L"4096", L"8192"}, true},
           {3000, {L"4096", L"8192", L"16384"}, true},
           {65535, {L"4096", L"8192", L"16384", L"32768", L"65536", L"131072", L"262144"}, true},
           {65536, {L"4096", L"8192", L"16384", L"32768", L"65536", L"131072", L"262144"}, false}}) {
    const std::string label = std::to_string(c.before) + " processes before the program";
    SCOPED_TRACE(label);
    auto program = ProgramBehind(c.before);
    Stop();
    EXPECT_THAT(ListingSizes(), ElementsAreArray(c.sizes));
    EXPECT_EQ(c.stopped, Stopped(program));
    EndCase(label);
  }
}

// A larger array that cannot be had, or a second listing that fails, leaves the identifiers
// already read: those are examined.
TEST_F(ProcessStop, LongListThatCannotGrowIsExaminedAsFarAsRead) {
  struct Case {
    const char* what;
    const char* failing;
    const WCHAR* target;
    DWORD before;
    bool stopped;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"no memory, program among the first", "LocalAlloc", L"8192", 1000, true},
           {"no memory, program behind them", "LocalAlloc", L"8192", 1100, false},
           {"second listing fails, program among the first", "EnumProcesses", L"8192", 1000, true},
           {"third listing fails, program among the second", "EnumProcesses", L"16384", 2000, true},
           {"no memory for the third, program behind", "LocalAlloc", L"16384", 2100, false}}) {
    SCOPED_TRACE(c.what);
    auto program = ProgramBehind(c.before);
    for (int i = 0; i < 3000; ++i) Run(L"More.exe").grants(0);
    machine.fail(c.failing, c.target, ERROR_NOT_ENOUGH_MEMORY);
    Stop();
    EXPECT_EQ(c.stopped, Stopped(program));
    EndCase(c.what);
  }
}

// Only A to Z are lower-cased: other capitals, accented ones included, stay as they are in the
// list and in the names, so they match only themselves.
TEST_F(ProcessStop, OnlyTheLettersAToZIgnoreCase) {
  struct Case {
    const WCHAR* list;
    const WCHAR* image;
    const WCHAR* lowered;  // the list as the second line shows it
    bool stopped;
  };
  for (const Case& c : std::initializer_list<Case>{{L"P\xe9lmo.exe", L"P\xe9LMO.EXE", L"p\xe9lmo.exe", true},
                                                   {L"P\xe9lmo.exe", L"P\xc9LMO.EXE", L"p\xe9lmo.exe", false},
                                                   {L"P\xc9LMO.EXE", L"P\xc9lmo.exe", L"p\xc9lmo.exe", true},
                                                   {L"P\xc9LMO.EXE", L"p\xe9lmo.exe", L"p\xc9lmo.exe", false},
                                                   {L"\x100" L"B.EXE", L"\x101" L"b.exe", L"\x100" L"b.exe", false}}) {
    const std::string label = Narrow(c.list) + " / " + Narrow(c.image);
    SCOPED_TRACE(label);
    auto process = Run(c.image);
    Stop(c.list);
    ASSERT_LE(2u, machine.debugLines().size());
    EXPECT_EQ(Tagged(std::wstring(L"Input list of process to be killed: ") + c.lowered + L"\n"), machine.debugLines()[1]);
    EXPECT_EQ(c.stopped, Stopped(process));
    EndCase(label);
  }
}

// After an accepted termination the routine waits, 5 seconds at most, for the process to end;
// without a handle to wait on it returns at once. No further line is written either way.
TEST_F(ProcessStop, WaitsABoundedTimeForTheTerminatedProcessToEnd) {
  struct Case {
    const char* what;
    std::optional<uint64_t> endsAfter;  // once terminated; none: never
    DWORD grants;
    bool waitFails;
    uint64_t returnsAt;
    bool ended;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ends at once", 0, winsim::kProcessAllAccess, false, 0, true},
           {"ends late", 1200, winsim::kProcessAllAccess, false, 1200, true},
           {"ends at the bound", 5000, winsim::kProcessAllAccess, false, 5000, true},
           {"ends after the bound", 7000, winsim::kProcessAllAccess, false, 5000, false},
           {"never ends", std::nullopt, winsim::kProcessAllAccess, false, 5000, false},
           {"cannot be waited on", std::nullopt, kExamineAccess, false, 0, false},
           {"the wait fails", std::nullopt, winsim::kProcessAllAccess, true, 0, false}}) {
    SCOPED_TRACE(c.what);
    auto program = Run(kProgram).grants(c.grants);
    if (c.endsAfter)
      program.endsAfterTermination(*c.endsAfter);
    else
      program.survivesTermination();
    if (c.waitFails) machine.fail("WaitForSingleObject", kProgram, ERROR_INVALID_HANDLE);
    Stop();
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join(ListLines(kProgram), StopLines(kProgram, program.pid()))));
    EXPECT_EQ(c.returnsAt, machine.now());
    EXPECT_EQ(!c.ended, program.state().running);
    EXPECT_TRUE(program.state().terminated);
    EndCase(c.what);
  }
}

TEST_F(ProcessStop, NoMemoryForTheCopyStopsNothing) {
  auto program = Run(kProgram);
  machine.fail("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
  Stop();
  EXPECT_THAT(machine.debugLines(), ElementsAre(ListLines(kProgram)[0]));
  EXPECT_THAT(machine.calls("EnumProcesses"), IsEmpty());
  EXPECT_TRUE(Untouched(program));
}

TEST_F(ProcessStop, LeavesTheCallersTextUnchanged) {
  WCHAR list[] = L"Tool.EXE;PelmoRastik.EXE";
  auto program = Run(kProgram);
  KillListedProcess(list);
  EXPECT_EQ(std::wstring(L"Tool.EXE;PelmoRastik.EXE"), list);
  EXPECT_THAT(machine.debugLines(),
              ElementsAreArray(Join({Tagged(L"Original input list: Tool.EXE;PelmoRastik.EXE\n"),
                                     Tagged(L"Input list of process to be killed: tool.exe;pelmorastik.exe\n")},
                                    StopLines(kProgram, program.pid()))));
}

}  // namespace
