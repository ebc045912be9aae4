// Forced removal of a folder tree. Each level of the walk keeps its own search open and its own
// buffers on the stack; the walk goes at most kRemoveFolderDepth levels deep, so the deepest walk
// stays well inside a thread's stack.
#include "folder_removal.h"

#include <shlwapi.h>

#include "debug_log.h"
#include "file_security.h"

namespace {

constexpr int kPathChars = 1024;     // the terminator included
constexpr int kAccountChars = 256;   // the group's name and its domain, each
const WCHAR kPatternFormat[] = L"%s\\*.*";
const WCHAR kEntryFormat[] = L"%s\\%s";
const int kPatternExtraChars = 4;    // "\*.*"
const int kShortestPathWalked = 4;   // "C:\a"; shorter: a drive or a drive's root
const DWORD kFullAccess = GENERIC_ALL;

// The search of one folder, closed by close() or when it goes out of scope.
class FolderSearch {
 public:
  FolderSearch(LPCWSTR pattern, WIN32_FIND_DATAW& first) : handle_(FindFirstFileW(pattern, &first)) {}
  ~FolderSearch() { close(); }
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;
  bool started() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != NULL; }
  bool next(WIN32_FIND_DATAW& entry) { return FindNextFileW(handle_, &entry) != FALSE; }
  void close() {
    if (started()) FindClose(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// Forms the search pattern of `folder` in `path`. False, with nothing formed, when it would
// not fit.
bool FormPattern(WCHAR (&path)[kPathChars], LPCWSTR folder) {
  if (lstrlenW(folder) + kPatternExtraChars >= kPathChars) return false;
  wnsprintfW(path, kPathChars, kPatternFormat, folder);
  return true;
}

// Forms the path of entry `name` of `folder` in `path`; false, with nothing formed, when it
// would not fit.
bool FormEntryPath(WCHAR (&path)[kPathChars], LPCWSTR folder, LPCWSTR name) {
  if (lstrlenW(folder) + 1 + lstrlenW(name) >= kPathChars) return false;
  wnsprintfW(path, kPathChars, kEntryFormat, folder, name);
  return true;
}

bool IsDotOrDotDot(LPCWSTR name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// True when Windows would take the path of entry `name` in `folder` for another object's: a path
// not in the extended form ("\\?\...") is read without the trailing dots and blanks of its last
// name, so "b." names "b" (perhaps a link beside it) and "..." the folder itself.
bool PathNamesAnotherObject(LPCWSTR folder, LPCWSTR name) {
  const bool extended = folder[0] == L'\\' && folder[1] == L'\\' && folder[2] == L'?' && folder[3] == L'\\';
  const int length = lstrlenW(name);
  return !extended && length > 0 && (name[length - 1] == L'.' || name[length - 1] == L' ');
}

// Finds the name under which this computer knows the built-in Administrators group
// (S-1-5-32-544), in its own language; `name` is left empty when the SID cannot be built or
// the lookup fails.
void FindAdministratorsName(WCHAR (&name)[kAccountChars]) {
  name[0] = L'\0';
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = NULL;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                0, 0, &administrators))
    return;
  WCHAR domain[kAccountChars] = {};
  DWORD nameChars = kAccountChars;
  DWORD domainChars = kAccountChars;
  SID_NAME_USE use;
  if (!LookupAccountSidW(NULL, administrators, name, &nameChars, domain, &domainChars, &use)) name[0] = L'\0';
  FreeSid(administrators);
}

// The same treatment for every object before its deletion: the read-only bit cleared from the
// attribute word it has, the process user made owner, full access for `group` (no grant when
// the group's name is empty: an empty name would name this computer's own account).
void ForceOwnershipAndAccess(LPCWSTR path, DWORD attributes, LPCWSTR group) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  TakeFileOwnership(path);
  if (group[0] != L'\0') GrantFileAccess(path, group, kFullAccess);
}

void RemoveFolderAt(LPCWSTR folder, int depth);

// Removes the entry at `path` whose attribute word the search returned.
void RemoveEntry(LPCWSTR path, DWORD attributes, LPCWSTR group, int depth) {
  const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // A link: removed itself, never walked; its target keeps its owner and access list.
    if (isFolder)
      RemoveDirectoryW(path);
    else
      DeleteFileW(path);
    return;
  }
  if (isFolder && (depth >= kRemoveFolderDepth || lstrlenW(path) + kPatternExtraChars >= kPathChars)) return;
  ForceOwnershipAndAccess(path, attributes, group);
  if (isFolder)
    RemoveFolderAt(path, depth + 1);
  else
    DeleteFileW(path);
}

// Walks `folder`, `depth` levels below the caller's folder, then removes it.
void RemoveFolderAt(LPCWSTR folder, int depth) {
  WCHAR path[kPathChars];
  if (!FormPattern(path, folder)) return;
  WIN32_FIND_DATAW entry;
  FolderSearch search(path, entry);
  if (!search.started()) return;

  WCHAR group[kAccountChars];
  FindAdministratorsName(group);
  do {
    if (IsDotOrDotDot(entry.cFileName)) continue;
    if (PathNamesAnotherObject(folder, entry.cFileName)) continue;  // such an entry stays
    if (!FormEntryPath(path, folder, entry.cFileName)) continue;   // and so does this one
    RemoveEntry(path, entry.dwFileAttributes, group, depth);
  } while (search.next(entry));
  search.close();

  const DWORD attributes = GetFileAttributesW(folder);
  ForceOwnershipAndAccess(folder, attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes, group);
  RemoveDirectoryW(folder);
}

}  // namespace

void RemoveFolder(LPCWSTR path) {
  if (lstrlenW(path) < kShortestPathWalked) {
    LogRefusedFolder(path);
    return;
  }
  RemoveFolderAt(path, 0);
}

void LogRefusedFolder(LPCWSTR path) { WriteDebugLog(L"RemoveFolder, ignore \"%s\" folder\n", path); }
