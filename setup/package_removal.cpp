// Step-by-step removal of an early release. Placeholder: it removes nothing yet.
#include "package_removal.h"

void RemoveInstallShieldPackage(CString /*keyPath*/) {}

int IsVistaOrLater() {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);  // the plain structure, not the extended one
  if (!GetVersionExW(&info)) return 0;
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5 ? 1 : 0;
}
