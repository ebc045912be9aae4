// The program's entry on both builds: the command line less the program name, handed to
// AfxWinMain.
#include "afxwin.h"

namespace {

bool IsBlank(WCHAR c) { return c != L'\0' && static_cast<unsigned>(c) <= 0x20; }

}  // namespace

LPWSTR AfxSkipProgramName(LPWSTR commandLine) {
  LPWSTR p = commandLine;
  bool quoted = false;
  while (*p != L'\0' && (quoted || !IsBlank(*p))) {
    if (*p == L'"') quoted = !quoted;
    ++p;
  }
  while (IsBlank(*p)) ++p;
  return p;
}

extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR /*lpCmdLine*/,
                               int nShowCmd) {
  return AfxWinMain(hInstance, hPrevInstance, AfxSkipProgramName(GetCommandLineW()), nShowCmd);
}
