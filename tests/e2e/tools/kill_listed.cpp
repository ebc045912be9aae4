// Runs Setup's process stop under Wine, as Setup's removal of an early release calls it.
//   kill_listed.exe [--then-delete PATH] LIST
// Calls KillListedProcess with LIST (the rest of the command line, unchanged); its lines go to
// the debug output. With --then-delete, deletes the file PATH (no blanks) as soon as the call
// has returned, as the folder removal that follows it would.
// Exit code: 0, or the error of that deletion.
#include <windows.h>

#include <string>

#include "process_stop.h"
#include "tool_text.h"

int wmain() {
  const wchar_t* args = e2e::ArgumentsOf(GetCommandLineW());
  std::wstring deleteAfter;
  if (wcsncmp(args, L"--then-delete ", 14) == 0) {
    e2e::NextWord(args);
    deleteAfter = e2e::NextWord(args);
  }
  KillListedProcess(args);
  if (deleteAfter.empty() || DeleteFileW(deleteAfter.c_str())) return 0;
  return static_cast<int>(GetLastError());
}
