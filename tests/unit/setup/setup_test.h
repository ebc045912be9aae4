// What Setup's tests share: the log tag, the Uninstall key, and a run of the whole program.
#pragma once

#include <afxwin.h>

#include <string>

#include "machine_test.h"
#include "product.h"

inline const std::wstring kUninstall = std::wstring(L"HKLM\\") + UNINSTALL_KEY;

// A debug line as WriteDebugLog sends it.
inline std::wstring Tagged(const std::wstring& message) { return LOG_TAG + message; }

// Stages the files that Setup starts: its package in the folder `kit` (Setup's own), and the
// Windows Installer in the system folder.
inline void StageStartedFiles(const std::wstring& kit = L"C:\\Kits",
                              const std::wstring& systemFolder = L"C:\\Windows\\system32") {
  winsim::machine().files().file(kit + L"\\data\\409.msi");
  winsim::machine().files().file(systemFolder + L"\\msiexec.exe");
}

// Runs Setup through the framework's entry, started with `commandLine`; the exit code.
inline int RunSetup(const std::wstring& commandLine) {
  winsim::machine().system().commandLine(commandLine);
  WCHAR unused[] = L"";
  return wWinMain(GetModuleHandleW(nullptr), nullptr, unused, SW_SHOWNORMAL);
}
