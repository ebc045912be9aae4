// Runs Setup's forced folder removal on a Wine machine, for the end-to-end tests (Setup's own
// step-by-step removal, which calls it, is not built yet):
//   remove_folder.exe [--stack KB] PATH
// Calls RemoveFolder(PATH) on a thread of its own whose stack reserves KB kilobytes (default
// 1024: what Windows gives a program whose file asks for no more), waits for it, and exits 0;
// 2 when the thread cannot start or does not end normally (a stack overflow ends the process).
#include <windows.h>

#include <string>
#include <vector>

#include "folder_removal.h"
#include "tool_text.h"

namespace {

DWORD WINAPI RemoveOnThread(LPVOID path) {
  RemoveFolder(static_cast<LPCWSTR>(path));
  return 0;
}

}  // namespace

int wmain() {
  const std::vector<std::wstring> a = e2e::CommandLineWords();
  SIZE_T stackKb = 1024;
  size_t at = 1;
  if (a.size() == 4 && a[1] == L"--stack") {
    stackKb = static_cast<SIZE_T>(_wtoi(a[2].c_str()));
    at = 3;
  }
  if (a.size() != at + 1) {
    e2e::PrintLine(L"usage: remove_folder.exe [--stack KB] PATH");
    return 2;
  }
  HANDLE thread = CreateThread(nullptr, stackKb * 1024, RemoveOnThread, const_cast<wchar_t*>(a[at].c_str()),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return 2;
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 2;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code == 0 ? 0 : 2;
}
