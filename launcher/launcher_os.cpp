// The Launcher's operating-system test: Vista and later is the NT platform from major version 6.
#include <windows.h>

#include "launcher.h"

int IsVistaOrLater() {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return 0;
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5;
}
