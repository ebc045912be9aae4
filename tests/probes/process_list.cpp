// Probe: how EnumProcesses lists a started process and cuts the list to the array, how a
// process opened for query, memory read and termination shows its first module's base name,
// that such a handle cannot be waited on while one opened for SYNCHRONIZE can, and what is
// left of the process once it is terminated.
#include <windows.h>
#include <psapi.h>

#include "probe.h"

namespace {

const DWORD kExamine = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE;

bool Lists(DWORD pid) {
  static DWORD ids[4096];
  DWORD bytes = 0;
  if (!EnumProcesses(ids, sizeof(ids), &bytes)) return false;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i)
    if (ids[i] == pid) return true;
  return false;
}

std::wstring YesNo(bool yes) { return yes ? L"yes" : L"no"; }

// EnumProcesses with room for `bytes` bytes: its result and the byte count it reports.
void ListInto(DWORD bytes) {
  DWORD ids[8];
  DWORD returned = 0xDEAD;
  BOOL result = EnumProcesses(ids, bytes, &returned);
  Say(L"list into " + Number(bytes) + L" bytes: result " + Number(result) + L" bytes " + Number(returned));
}

void ReadName(HANDLE process, HMODULE module, DWORD chars, const std::wstring& what) {
  WCHAR name[32];
  for (WCHAR& c : name) c = L'#';
  SetLastError(0xDEAD);
  DWORD result = GetModuleBaseNameW(process, module, name, chars);
  DWORD error = GetLastError();
  Say(what + L": result " + Number(result) + (result ? L"" : L" last error " + Hex(error)) + L" name " +
      Quote(name, chars + 2 < 32 ? chars + 2 : 20));
}

void Wait(HANDLE h, DWORD ms, const std::wstring& what) {
  SetLastError(0xDEAD);
  DWORD result = WaitForSingleObject(h, ms);
  DWORD error = GetLastError();
  Say(what + L": " + Hex(result) + (result == WAIT_FAILED ? L" last error " + Hex(error) : L""));
}

void Terminate(HANDLE h, const std::wstring& what) {
  SetLastError(0xDEAD);
  BOOL result = TerminateProcess(h, 0);
  DWORD error = GetLastError();
  Say(what + L": " + Number(result) + (result ? L"" : L" last error " + Hex(error)));
}

}  // namespace

int ProbeMain(const std::vector<std::wstring>& args) {
  if (RunAsStagedProcess(args)) return 0;
  ProbeBegin(L"C:\\Probes\\process_list.exe");
  const DWORD child = StageProcess(L"C:\\Probes\\Listed Child.exe");
  const DWORD other = StageProcess(L"C:\\Probes\\Other.exe");
  if (!child || !other) return Say(L"cannot start the children"), 1;
  Say(L"listed: child " + YesNo(Lists(child)) + L", other " + YesNo(Lists(other)));
  for (DWORD bytes : {8u, 6u, 4u, 0u}) ListInto(bytes);

  HANDLE examine = OpenProcess(kExamine, FALSE, child);
  Say(L"opened for query, memory read and termination: " + YesNo(examine != nullptr));
  if (!examine) return 1;
  HMODULE first = nullptr;
  DWORD needed = 0;
  BOOL listed = EnumProcessModules(examine, &first, sizeof(first), &needed);
  Say(L"first module: result " + Number(listed) + L", more than one module: " + YesNo(needed > sizeof(first)));
  ReadName(examine, first, 30, L"name of the first module");
  ReadName(examine, nullptr, 30, L"name of no module");
  // A name cut to a short buffer is left out: Wine writes the null behind the buffer, and the
  // product always offers room for a whole file name.
  Wait(examine, 0, L"wait on that handle");

  HANDLE waiter = OpenProcess(SYNCHRONIZE, FALSE, child);
  Say(L"opened for waiting: " + YesNo(waiter != nullptr));
  Wait(waiter, 0, L"wait while it runs");
  Terminate(waiter, L"terminate through the waiting handle");
  Terminate(examine, L"terminate");
  Wait(waiter, 5000, L"wait for its end");
  DWORD code = 0xDEAD;
  GetExitCodeProcess(examine, &code);
  Say(L"exit code " + Number(code) + L", listed after its end: " + YesNo(Lists(child)));
  Terminate(examine, L"terminate again");  // Windows refuses an ended process; Wine accepts
  CloseHandle(waiter);
  CloseHandle(examine);

  SetLastError(0xDEAD);
  HANDLE idle = OpenProcess(kExamine, FALSE, 0);
  DWORD error = GetLastError();
  Say(L"open identifier 0: " + YesNo(idle != nullptr) + L" last error " + Hex(error));
  if (idle) CloseHandle(idle);

  HANDLE last = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, other);
  TerminateProcess(last, 0);
  Wait(last, 5000, L"the other child ends");
  CloseHandle(last);
  return 0;
}
