// Test-facing: the program's own path and command line, the Windows and system folders,
// the current folder, the Windows version, and the debug output.
// Defaults of a fresh machine: program "C:\Kits\Setup.exe" started as "\"C:\Kits\Setup.exe\"",
// Windows in "C:\Windows" (system folder "C:\Windows\system32"), current folder "C:\Kits",
// Windows 7 (6.1.7601, NT platform).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winsim {

class SystemPart {
 public:
  SystemPart& programPath(const std::wstring& path);
  SystemPart& commandLine(const std::wstring& line);
  SystemPart& windowsFolder(const std::wstring& path);  // also sets the system folder to path\system32
  SystemPart& systemFolder(const std::wstring& path);
  SystemPart& currentFolder(const std::wstring& path);
  SystemPart& version(DWORD major, DWORD minor, DWORD build = 0, DWORD platform = VER_PLATFORM_WIN32_NT);

  std::wstring programPath() const;
  std::wstring commandLine() const;
  // What the C run-time's start-up hands a Unicode wWinMain as lpCmdLine: the command line less
  // the program name (which ends at the first character at or below U+0020 outside double
  // quotes, each double quote switching in and out) and the characters U+0001 to U+0020 after it.
  std::wstring startupArguments() const;
  std::vector<std::wstring> debugLines() const;

  // The current folder, against which the file calls resolve relative paths.
  std::wstring currentFolder() const;
};

}  // namespace winsim
