// Test-facing: what the product asked the shell to open (ShellExecuteW, ShellExecuteExW).
// A launch succeeds unless a fault is staged: fail("ShellExecuteW", file, code) makes
// ShellExecuteW return that code (a value of 32 or less) for that file;
// fail("ShellExecuteExW", file, code) makes ShellExecuteExW return FALSE with last error `code`.
// Without a fault, a launch fails as on Windows when the file, or a working folder given, does
// not exist in the file system (FilesPart): tests stage the files they start.
// What a successful ShellExecuteExW starts is staged in ProcessesPart::launchOf.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winsim {

struct ShellLaunch {
  std::string api;  // "ShellExecuteW" or "ShellExecuteExW"
  bool owner = false;  // an owner window was given
  std::wstring verb, file, parameters, directory;  // "(null)" for a null pointer
  int show = 0;
  ULONG mask = 0;  // ShellExecuteExW only
};

class ShellPart {
 public:
  std::vector<ShellLaunch> launches() const;

  // A shell link file at `path` (made in the file system) whose stored target is `target`, as
  // written: environment-variable references stay in it. IShellLinkW::GetPath hands it out
  // (expanded from the machine's environment unless SLGP_RAWPATH is asked) and answers
  // `result`: by default S_OK, or S_FALSE for an empty target. Any other file does not load as
  // a link.
  static constexpr HRESULT kUsualResult = 0x7fffffff;
  ShellPart& link(const std::wstring& path, const std::wstring& target, HRESULT result = kUsualResult);
};

}  // namespace winsim
