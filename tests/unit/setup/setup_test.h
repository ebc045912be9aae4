// What Setup's tests share: the log tag, the Uninstall key, and a run of the whole program.
#pragma once

#include <afxwin.h>

#include <string>

#include "machine_test.h"
#include "product.h"

inline const std::wstring kUninstall = std::wstring(L"HKLM\\") + UNINSTALL_KEY;

// A debug line as WriteDebugLog sends it.
inline std::wstring Tagged(const std::wstring& message) { return LOG_TAG + message; }

// Runs Setup through the framework's entry, started with `commandLine`; the exit code.
inline int RunSetup(const std::wstring& commandLine) {
  winsim::machine().system().commandLine(commandLine);
  WCHAR unused[] = L"";
  return wWinMain(GetModuleHandleW(nullptr), nullptr, unused, SW_SHOWNORMAL);
}
