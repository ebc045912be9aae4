// Runs a program through the shell and waits a bounded time for it: one wait of 100 ms, then
// up to 600 more, each after the thread's pending messages have been dispatched. A program
// still running after the last wait is terminated with exit code 0. Writes no log line.
#include "program_run.h"

#include <shellapi.h>

#include <cstring>

namespace {

const DWORD kWaitMilliseconds = 100;
const int kFurtherWaits = 600;

// Takes every pending message of the thread off its queue and dispatches it; none is special,
// a quit message included.
void DispatchPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Waits for the process as described above. Returns 1 when a wait ended other than by its
// time-out (the program ended, or the wait failed), 0 when the program was terminated.
int WaitOrTerminate(HANDLE process) {
  if (WaitForSingleObject(process, kWaitMilliseconds) != WAIT_TIMEOUT) return 1;
  for (int left = kFurtherWaits; left > 0; --left) {
    DispatchPendingMessages();
    if (WaitForSingleObject(process, kWaitMilliseconds) != WAIT_TIMEOUT) return 1;
  }
  TerminateProcess(process, 0);
  return 0;
}

}  // namespace

int ExecuteAndWait(LPCWSTR folder, LPCWSTR file, LPCWSTR parameters) {
  SHELLEXECUTEINFOW info;
  std::memset(&info, 0, sizeof(info));
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = NULL;
  info.lpVerb = L"open";
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = folder;
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info) || info.hProcess == NULL) return 1;

  int result = WaitOrTerminate(info.hProcess);
  CloseHandle(info.hProcess);
  return result;
}
