// The guard in front of the forced folder removal: only an installation folder passes.
#include "install_folder_guard.h"

#include <shlobj.h>
#include <userenv.h>

namespace {

constexpr DWORD kPathChars = MAX_PATH;
typedef WCHAR PathBuffer[kPathChars];

// The shell's folders that no installation folder may hold. A required one that cannot be
// read refuses every folder; the 32-bit forms exist only where Windows has them.
struct ShellFolder {
  int csidl;
  bool required;
};
const ShellFolder kShellFolders[] = {
    {CSIDL_PROGRAM_FILES, true},        {CSIDL_PROGRAM_FILESX86, false},
    {CSIDL_PROGRAM_FILES_COMMON, true}, {CSIDL_PROGRAM_FILES_COMMONX86, false},
    {CSIDL_COMMON_APPDATA, true},       {CSIDL_COMMON_STARTMENU, true},
};

// The variables that name the native Program Files and Common Files to a 32-bit program on
// 64-bit Windows; other Windows does not set them.
const LPCWSTR kNativeFolderVariables[] = {L"ProgramW6432", L"CommonProgramW6432"};

bool IsDriveLetter(WCHAR c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:\..." or "\\server\...", but not the "\\?\" and "\\.\" forms.
bool IsQualifiedAsWritten(LPCWSTR folder) {
  if (IsDriveLetter(folder[0]) && folder[1] == L':' && folder[2] == L'\\') return true;
  if (folder[0] != L'\\' || folder[1] != L'\\' || folder[2] == L'\0' || folder[2] == L'\\') return false;
  bool prefixForm = (folder[2] == L'?' || folder[2] == L'.') &&
                    (folder[3] == L'\\' || folder[3] == L'/' || folder[3] == L'\0');
  return !prefixForm;
}

// Drops trailing backslashes, but never a drive root's.
void TrimTrailingSeparators(PathBuffer& path) {
  int length = lstrlenW(path);
  while (length > 3 && path[length - 1] == L'\\') path[--length] = L'\0';
}

// A drive ("C:", "C:\") or a share ("\\server\share").
bool IsRoot(LPCWSTR path) {
  if (path[0] != L'\\') return lstrlenW(path) <= 3;
  int separators = 0;
  for (LPCWSTR p = path + 2; *p; ++p)
    if (*p == L'\\') ++separators;
  return separators < 2;
}

// True when `folder` is `other` or lies above it. Both are without trailing backslash.
bool IsSameOrAbove(LPCWSTR folder, LPCWSTR other) {
  int length = lstrlenW(folder);
  if (lstrlenW(other) < length || (other[length] != L'\0' && other[length] != L'\\')) return false;
  PathBuffer head;
  lstrcpynW(head, other, length + 1);
  return lstrcmpiW(head, folder) == 0;
}

// The errors that say a path leads nowhere: no such file, folder, server or share.
bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_NETPATH ||
         error == ERROR_BAD_NET_NAME;
}

// The full form of `folder`, in its long names where it exists, without trailing backslash.
// False when a form does not fit or cannot be read.
bool FullLongForm(LPCWSTR folder, PathBuffer& form) {
  PathBuffer full;
  DWORD length = GetFullPathNameW(folder, kPathChars, full, nullptr);
  if (length == 0 || length >= kPathChars) return false;
  length = GetLongPathNameW(full, form, kPathChars);
  if (length == 0) {
    if (!IsMissing(GetLastError())) return false;
    lstrcpyW(form, full);  // nothing there: the full form stands
  } else if (length >= kPathChars) {
    return false;
  }
  TrimTrailingSeparators(form);
  return true;
}

// The Windows folder, inside it or above it; also when it cannot be read.
bool TouchesWindowsFolder(LPCWSTR form) {
  PathBuffer windows;
  UINT length = GetWindowsDirectoryW(windows, kPathChars);
  if (length == 0 || length >= kPathChars) return true;
  TrimTrailingSeparators(windows);
  return IsSameOrAbove(form, windows) || IsSameOrAbove(windows, form);
}

bool HoldsShellFolder(LPCWSTR form) {
  for (const ShellFolder& shellFolder : kShellFolders) {
    PathBuffer path = {};
    HRESULT hr = SHGetFolderPathW(nullptr, shellFolder.csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(hr) || path[0] == L'\0') {
      if (shellFolder.required) return true;
      continue;
    }
    TrimTrailingSeparators(path);
    if (IsSameOrAbove(form, path)) return true;
  }
  return false;
}

bool HoldsNativeFolder(LPCWSTR form) {
  for (LPCWSTR name : kNativeFolderVariables) {
    PathBuffer path;
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableW(name, path, kPathChars);
    if (length == 0) {
      DWORD error = GetLastError();
      if (error == ERROR_ENVVAR_NOT_FOUND || error == ERROR_SUCCESS) continue;  // not set, or empty
      return true;
    }
    if (length >= kPathChars) return true;
    TrimTrailingSeparators(path);
    if (IsSameOrAbove(form, path)) return true;
  }
  return false;
}

// The profiles folder, above it, or a profile directly in it; also when it cannot be read.
bool HoldsProfiles(LPCWSTR form) {
  PathBuffer profiles;
  DWORD size = kPathChars;
  if (!GetProfilesDirectoryW(profiles, &size)) return true;
  TrimTrailingSeparators(profiles);
  if (IsSameOrAbove(form, profiles)) return true;
  PathBuffer parent;
  lstrcpyW(parent, form);
  for (int i = lstrlenW(parent) - 1; i >= 0 && parent[i] != L'\\'; --i) parent[i] = L'\0';
  TrimTrailingSeparators(parent);
  return lstrcmpiW(parent, profiles) == 0;
}

}  // namespace

bool IsInstallationFolder(LPCWSTR folder) {
  if (!IsQualifiedAsWritten(folder)) return false;
  PathBuffer form;
  if (!FullLongForm(folder, form) || IsRoot(form)) return false;
  return !TouchesWindowsFolder(form) && !HoldsShellFolder(form) && !HoldsNativeFolder(form) && !HoldsProfiles(form);
}
