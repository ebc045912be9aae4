// The simulated process list: EnumProcesses and its cut, OpenProcess and its access check,
// the modules of a process, waits that need SYNCHRONIZE, and terminations that take time.
#include <windows.h>
#include <psapi.h>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const DWORD kExamine = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE;

class SimProcessList : public MachineTest {
 protected:
  std::vector<DWORD> List(DWORD room = 64) {
    std::vector<DWORD> ids(room + 1, 0xDEADBEEF);
    DWORD bytes = 12345;
    EXPECT_TRUE(EnumProcesses(ids.data(), room * sizeof(DWORD), &bytes));
    EXPECT_EQ(0u, bytes % sizeof(DWORD));
    EXPECT_EQ(0xDEADBEEFu, ids[room]) << "written past the array";
    ids.resize(bytes / sizeof(DWORD));
    return ids;
  }
  std::wstring NameOf(HANDLE process, HMODULE module, DWORD chars = MAX_PATH) {
    WCHAR name[MAX_PATH];
    for (WCHAR& c : name) c = L'#';
    DWORD length = GetModuleBaseNameW(process, module, name, chars);
    return length ? std::wstring(name, length) + (name[length] == L'\0' ? L"" : L"<no null>") : L"(failed)";
  }
};

// The running processes, in the order they entered the table; what does not fit is left out
// and the byte count then equals the array's size.
TEST_F(SimProcessList, ListsRunningProcessesInTableOrderAndCutsToTheArray) {
  auto a = machine.processes().running(L"C:\\A\\a.exe");
  auto gone = machine.processes().running(L"gone.exe").exited(3);
  machine.processes().running(L"b.exe").id(8);
  auto c = machine.processes().running(L"c.exe").endsAfter(50);
  EXPECT_THAT(List(), ElementsAre(a.pid(), 8u, c.pid()));
  EXPECT_EQ(1000u, a.pid());
  EXPECT_FALSE(gone.state().running);
  EXPECT_EQ(3u, gone.state().exitCode);
  EXPECT_THAT(List(2), ElementsAre(a.pid(), 8u));
  EXPECT_THAT(List(0), IsEmpty());
  DWORD ids[4];
  DWORD bytes = 0;
  EXPECT_TRUE(EnumProcesses(ids, 2 * sizeof(DWORD) + 3, &bytes)) << "an odd size holds whole identifiers only";
  EXPECT_EQ(2 * sizeof(DWORD), bytes);

  machine.fail("EnumProcesses", L"256", ERROR_ACCESS_DENIED, 1);
  SetLastError(0);
  EXPECT_FALSE(EnumProcesses(ids, 256, &bytes));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

// A process staged without an identifier gets one that no running process holds, even where a
// test gave that identifier to an earlier process; each identifier opens its own process.
TEST_F(SimProcessList, HandsOutNoIdentifierARunningProcessHolds) {
  auto given = machine.processes().running(L"given.exe").id(1004);
  auto next = machine.processes().running(L"next.exe");
  EXPECT_EQ(1008u, next.pid()) << "1004 is held by given.exe";
  EXPECT_THAT(List(), ElementsAre(1004u, 1008u));
  for (const auto& p : {given, next}) {
    HANDLE h = OpenProcess(kExamine, FALSE, p.pid());
    ASSERT_NE(nullptr, h) << Narrow(p.state().name);
    EXPECT_EQ(p.state().name, NameOf(h, nullptr));
    CloseHandle(h);
  }
}

// OpenProcess grants a handle only for rights the process grants; identifier 0 and identifiers
// of no running process are refused as invalid.
TEST_F(SimProcessList, OpenProcessChecksTheRightsAsked) {
  auto p = machine.processes().running(L"p.exe").grants(kExamine);
  auto gone = machine.processes().running(L"gone.exe").exited();
  struct Case {
    DWORD access;
    DWORD pid;
    DWORD error;  // 0: opens
  };
  for (const Case& c : std::initializer_list<Case>{{kExamine, p.pid(), 0},
                                                   {PROCESS_TERMINATE, p.pid(), 0},
                                                   {kExamine | SYNCHRONIZE, p.pid(), ERROR_ACCESS_DENIED},
                                                   {SYNCHRONIZE, p.pid(), ERROR_ACCESS_DENIED},
                                                   {kExamine, 0, ERROR_INVALID_PARAMETER},
                                                   {kExamine, gone.pid(), ERROR_INVALID_PARAMETER},
                                                   {kExamine, 4242, ERROR_INVALID_PARAMETER}}) {
    SCOPED_TRACE(std::to_string(c.access) + " on " + std::to_string(c.pid));
    SetLastError(0xDEADBEEF);
    HANDLE h = OpenProcess(c.access, FALSE, c.pid);
    EXPECT_EQ(c.error == 0, h != nullptr);
    if (h) {
      EXPECT_TRUE(CloseHandle(h));
    } else {
      EXPECT_EQ(c.error, GetLastError());
    }
  }
  machine.fail("OpenProcess", L"P.EXE", ERROR_ACCESS_DENIED, 1);
  EXPECT_EQ(nullptr, OpenProcess(PROCESS_TERMINATE, FALSE, p.pid()));
  EXPECT_THAT(machine.calls("OpenProcess").back().args, ElementsAre(L"0x1", L"0", std::to_wstring(p.pid())));
}

// The first module is the image; its base name comes without the folder, cut with a null when
// the buffer is short. Reading needs query and memory-read rights and a process that shows its
// modules.
TEST_F(SimProcessList, ModulesBeginWithTheImage) {
  auto p = machine.processes().running(L"C:\\Program Files\\Vornak\\PelmoRastik.exe");
  HANDLE h = OpenProcess(kExamine, FALSE, p.pid());
  ASSERT_NE(nullptr, h);
  HMODULE modules[8] = {};
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(h, modules, sizeof(HMODULE), &needed));
  EXPECT_LT(sizeof(HMODULE), needed) << "the room for every module";
  EXPECT_EQ(nullptr, modules[1]) << "only one asked";
  EXPECT_EQ(L"PelmoRastik.exe", NameOf(h, modules[0]));
  EXPECT_EQ(L"PelmoRastik.exe", NameOf(h, nullptr));
  EXPECT_EQ(L"Pelm", NameOf(h, modules[0], 5));
  ASSERT_TRUE(EnumProcessModules(h, modules, sizeof(modules), &needed));
  EXPECT_EQ(L"ntdll.dll", NameOf(h, modules[1]));
  SetLastError(0);
  EXPECT_EQ(L"(failed)", NameOf(h, reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1234))));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_TRUE(CloseHandle(h));

  struct Case {
    const char* what;
    DWORD access;
    bool hidden;
    DWORD error;
  };
  for (const Case& c : std::initializer_list<Case>{{"no memory read", PROCESS_QUERY_INFORMATION, false, ERROR_ACCESS_DENIED},
                                                   {"no query", PROCESS_VM_READ, false, ERROR_ACCESS_DENIED},
                                                   {"hidden", kExamine, true, ERROR_PARTIAL_COPY}}) {
    SCOPED_TRACE(c.what);
    if (c.hidden) p.hidesModules();
    h = OpenProcess(c.access, FALSE, p.pid());
    ASSERT_NE(nullptr, h);
    SetLastError(0);
    EXPECT_FALSE(EnumProcessModules(h, modules, sizeof(modules), &needed));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(L"(failed)", NameOf(h, nullptr));
    EXPECT_TRUE(CloseHandle(h));
  }
}

// A wait needs SYNCHRONIZE on the handle; a terminated process ends as staged, on the clock.
TEST_F(SimProcessList, WaitNeedsSynchronizeAndTerminationTakesItsTime) {
  auto p = machine.processes().running(L"slow.exe").endsAfterTermination(700);
  HANDLE examine = OpenProcess(kExamine, FALSE, p.pid());
  HANDLE waiter = OpenProcess(SYNCHRONIZE, FALSE, p.pid());
  ASSERT_NE(nullptr, examine);
  ASSERT_NE(nullptr, waiter);
  SetLastError(0);
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(examine, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_FALSE(TerminateProcess(waiter, 0)) << "no termination right";
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(waiter, 0));
  EXPECT_TRUE(TerminateProcess(examine, 6));
  EXPECT_TRUE(TerminateProcess(examine, 9)) << "still on its way out";
  EXPECT_TRUE(p.state().running);
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(waiter, 500));
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(waiter, 5000));
  EXPECT_EQ(700u, machine.now());
  EXPECT_FALSE(p.state().running);
  EXPECT_EQ(6u, p.state().exitCode);
  EXPECT_THAT(List(), IsEmpty()) << "an ended process is not listed";
  EXPECT_TRUE(CloseHandle(waiter));
  EXPECT_TRUE(CloseHandle(examine));

  auto stuck = machine.processes().running(L"stuck.exe").survivesTermination();
  HANDLE all = OpenProcess(winsim::kProcessAllAccess, FALSE, stuck.pid());
  EXPECT_TRUE(TerminateProcess(all, 0));
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(all, 5000));
  EXPECT_TRUE(stuck.state().running);
  EXPECT_TRUE(stuck.state().terminated);
  EXPECT_TRUE(CloseHandle(all));
}

}  // namespace
