// The Launcher's entry: reads its own folder, then on Vista and later starts "ts.exe" from it
// hidden with the command line as received, and before Vista sets or deletes the Run value
// that starts "PelmoRastik.exe" from it at logon. Nothing is shown; the exit code is always 0.
// A path that was cut or never read names another file, so it is neither started nor stored.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>

#include "launcher.h"
#include "launcher_product.h"

namespace {

// Reads the Launcher's program path and cuts it at its last backslash, leaving its folder
// (a path without a backslash stays whole). Returns 0 when the path could not be read whole:
// nothing was read, or it filled the buffer (Windows XP then leaves no terminator).
int ReadLauncherFolder(WCHAR (&folder)[kPathChars]) {
  DWORD length = GetModuleFileNameW(nullptr, folder, kPathChars);
  if (length == 0 || length >= static_cast<DWORD>(kPathChars)) return 0;
  WCHAR* lastBackslash = wcsrchr(folder, L'\\');
  if (lastBackslash != nullptr) *lastBackslash = L'\0';
  return 1;
}

// Forms a target path from a format with one "%s" (the folder) into a path buffer, always
// terminated. Returns 0 when the path had to be cut to fit.
int FormatTargetPath(WCHAR (&target)[kPathChars], const WCHAR* format, const WCHAR* folder) {
  wnsprintfW(target, kPathChars, format, folder);
  target[kPathChars - 1] = L'\0';
  // Whole, the path is the folder followed by the format's text less its "%s".
  return wcslen(target) == wcslen(folder) + wcslen(format) - 2;
}

// Writes the one debug line and starts "ts.exe" hidden with the command line as its parameters.
void StartTs(const WCHAR* tsPath, const WCHAR* commandLine) {
  WCHAR logLine[kLogLineChars] = {};
  wnsprintfW(logLine, kLogLineChars, kLogFormat, tsPath, commandLine);
  logLine[kLogLineChars - 1] = L'\0';
  OutputDebugStringW(logLine);
  ShellExecuteW(nullptr, kOpenVerb, tsPath, commandLine, nullptr, SW_HIDE);
}

// Sets the Run value to `runTarget` when the command line is longer than 16 characters, else
// deletes the value. The key is opened with read and write access, never created; a key that
// cannot be opened so ends the attempt. With no runTarget (its path was cut or never read)
// nothing is set, while a short command line still deletes the value.
void UpdateRunValue(const WCHAR* runTarget, const WCHAR* commandLine) {
  const bool set = wcslen(commandLine) > kRegisterAbove;
  if (set && runTarget == nullptr) return;
  HKEY runKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WRITE, &runKey) != ERROR_SUCCESS) return;
  if (set) {
    const DWORD bytes = static_cast<DWORD>((wcslen(runTarget) + 1) * sizeof(WCHAR));
    RegSetValueExW(runKey, kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(runTarget), bytes);
  } else {
    RegDeleteValueW(runKey, kRunValueName);
  }
  RegCloseKey(runKey);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPWSTR lpCmdLine, int /*nShowCmd*/) {
  WCHAR folder[kPathChars] = {};
  WCHAR target[kPathChars] = {};
  int haveFolder = ReadLauncherFolder(folder);
  if (IsVistaOrLater()) {
    if (haveFolder && FormatTargetPath(target, kTsPathFormat, folder)) StartTs(target, lpCmdLine);
    return 0;
  }
  const bool haveTarget = haveFolder && FormatTargetPath(target, kRunTargetFormat, folder);
  UpdateRunValue(haveTarget ? target : nullptr, lpCmdLine);
  return 0;
}
