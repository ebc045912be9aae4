// Test-facing: where the machine keeps things. The shell's special folders (by CSIDL), the
// profiles folder, and, until they join the simulated files, the folders that exist and their
// short 8.3 names (GetLongPathNameW reads them).
// Defaults of a fresh machine: Windows 7 on x86 in English, with its folders under
// "C:\ProgramData" and "C:\Program Files" and the profiles in "C:\Users"; no folder exists.
// windowsXp() and windows64() stage the other two layouts the product meets.
#pragma once

#include <windows.h>

#include <string>

namespace winsim {

class FoldersPart {
 public:
  // The path the shell gives for `csidl`; an empty path: the machine has no such folder.
  FoldersPart& special(int csidl, const std::wstring& path);
  // GetProfilesDirectoryW's folder.
  FoldersPart& profiles(const std::wstring& path);
  // Windows XP in English: "C:\Documents and Settings\All Users\..." and no 32-bit variants.
  FoldersPart& windowsXp();
  // A 32-bit program on 64-bit Windows 7: Program Files and Common Files are the
  // "(x86)" folders, and the variable ProgramW6432 names "C:\Program Files".
  FoldersPart& windows64();
  // The folder exists, and so do the folders above it. `shortName`, when given, is the short
  // name of its last segment ("PROGRA~1").
  FoldersPart& exists(const std::wstring& path, const std::wstring& shortName = std::wstring());

  std::wstring special(int csidl) const;
};

}  // namespace winsim
