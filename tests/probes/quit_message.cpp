// Probe: PostQuitMessage only marks the thread; one WM_QUIT, with the last code given, comes
// after every posted message has been taken, and only once. Thread messages only.
#include "probe.h"

namespace {

std::wstring Describe(const MSG& m) {
  return L"message " + Hex(m.message) + L" code " + Number(static_cast<long long>(m.wParam));
}

void Take(UINT remove) {
  MSG m = {};
  BOOL got = PeekMessageW(&m, nullptr, 0, 0, remove);
  Say(std::wstring(remove == PM_REMOVE ? L"peek and remove" : L"peek") + L": " + (got ? Describe(m) : std::wstring(L"nothing")));
}

}  // namespace

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\quit_message.exe");
  MSG m = {};
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
  const DWORD self = GetCurrentThreadId();
  PostThreadMessageW(self, WM_USER + 1, 1, 0);
  PostQuitMessage(3);
  PostThreadMessageW(self, WM_USER + 2, 2, 0);
  PostQuitMessage(5);
  Take(PM_NOREMOVE);
  Take(PM_REMOVE);
  Take(PM_REMOVE);
  Take(PM_NOREMOVE);  // only the quit is left: seen, and still there
  BOOL got = GetMessageW(&m, nullptr, 0, 0);
  Say(L"get: " + Number(got) + L" " + Describe(m));
  Take(PM_REMOVE);  // the quit came once

  // A range that leaves out the queued message: the quit comes, though a message is queued.
  PostQuitMessage(7);
  PostThreadMessageW(self, WM_USER + 3, 3, 0);
  got = PeekMessageW(&m, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE);
  Say(L"peek outside the queued message's range: " + (got ? Describe(m) : std::wstring(L"nothing")));
  Take(PM_REMOVE);
  Take(PM_REMOVE);
  return 0;
}
