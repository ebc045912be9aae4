// Test-facing: where the machine keeps things: the shell's special folders (by CSIDL) and the
// profiles folder. They are names only: the file system holds no folder for them unless the
// test stages one (FilesPart), with its short name where it needs one.
// Defaults of a fresh machine: Windows 7 on x86 in English, with its folders under
// "C:\ProgramData" and "C:\Program Files" and the profiles in "C:\Users".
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
  // A 32-bit program on 64-bit Windows 7: Program Files and Common Files are the "(x86)"
  // folders, and the variables ProgramW6432 and CommonProgramW6432 name the native ones.
  FoldersPart& windows64();
  std::wstring special(int csidl) const;
};

}  // namespace winsim
