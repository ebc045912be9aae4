// Calls Setup's logon-task module on a Wine machine as Setup's step-by-step removal does.
//   logon_call.exe NAME...   DisableLogonStartup(NAME) for each NAME in turn, in one process;
//                            prints "result <int>" for each call
#include <windows.h>

#include <string>

#include "logon_start.h"
#include "tool_text.h"

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) e2e::PrintLine(L"result " + std::to_wstring(DisableLogonStartup(argv[i])));
  return 0;
}
