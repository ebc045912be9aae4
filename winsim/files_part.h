// Test-facing: the file system. Objects are staged by full path ("C:\\Program Files\\...",
// without the "\\?\" prefix, of any length); staging one makes its missing folders. Names
// compare without regard to case and keep the case they were staged with; a folder lists its
// entries in the order they were staged. A fresh machine has an empty drive C:; a path on
// another drive makes that drive.
// A staged object is owned by Administrators (S-1-5-32-544) and allows full access to SYSTEM and
// Administrators, read and execute to Users, unless the test says otherwise. New files are
// FILE_ATTRIBUTE_ARCHIVE, folders FILE_ATTRIBUTE_DIRECTORY.
// See wsim/kernel.h and wsim/security.h for what the calls do with them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winsim {

// One entry of an access list. `sid` as text ("S-1-5-32-544").
struct FileAce {
  bool allow = true;
  std::wstring sid;
  ACCESS_MASK mask = 0;
  BYTE flags = 0;  // inheritance flags
  bool operator==(const FileAce& o) const {
    return allow == o.allow && sid == o.sid && mask == o.mask && flags == o.flags;
  }
};
inline FileAce Allow(const std::wstring& sid, ACCESS_MASK mask) { return FileAce{true, sid, mask, 0}; }
inline FileAce Deny(const std::wstring& sid, ACCESS_MASK mask) { return FileAce{false, sid, mask, 0}; }

// The owner and access list of an object. `nullAccessList`: it has none, everyone may do
// everything.
struct FileSecurity {
  std::wstring owner;
  bool nullAccessList = false;
  std::vector<FileAce> access;
};

// A staged object, to go on staging it (like a registry key).
class FileEntry {
 public:
  explicit FileEntry(std::wstring path) : path_(std::move(path)) {}
  // Replaces the attribute bits other than FILE_ATTRIBUTE_DIRECTORY and _REPARSE_POINT.
  FileEntry& attributes(DWORD attributes);
  FileEntry& readOnly();  // adds FILE_ATTRIBUTE_READONLY
  FileEntry& owner(const std::wstring& sid);
  FileEntry& access(const std::vector<FileAce>& entries);  // replaces the access list
  FileEntry& nullAccess();                                 // no access list at all
  // Held open by a running program without delete sharing: deleting it fails with
  // ERROR_SHARING_VIOLATION.
  FileEntry& heldOpen();
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

class FilesPart {
 public:
  FileEntry folder(const std::wstring& path);  // made when missing
  FileEntry file(const std::wstring& path);    // made when missing
  // A link to a folder (a junction or a directory symbolic link: FILE_ATTRIBUTE_DIRECTORY |
  // FILE_ATTRIBUTE_REPARSE_POINT) or to a file (FILE_ATTRIBUTE_REPARSE_POINT |
  // FILE_ATTRIBUTE_ARCHIVE). Paths through it lead to `target`, which need not exist.
  FileEntry folderLink(const std::wstring& path, const std::wstring& target);
  FileEntry fileLink(const std::wstring& path, const std::wstring& target);
  // Takes the object away again, with everything in it.
  void remove(const std::wstring& path);

  bool exists(const std::wstring& path) const;        // the object itself; links are not followed
  DWORD attributes(const std::wstring& path) const;   // INVALID_FILE_ATTRIBUTES when missing
  std::vector<std::wstring> entries(const std::wstring& folder) const;  // stored names, in order
  // Every path below `folder` (links not followed), parents before their entries.
  std::vector<std::wstring> tree(const std::wstring& folder) const;
  FileSecurity security(const std::wstring& path) const;  // throws when the object is missing
};

}  // namespace winsim
