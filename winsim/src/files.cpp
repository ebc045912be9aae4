// The file system of the simulated machine: drives holding folders, files and links, each with
// its attributes, owner and access list; folder searches; deletion with the refusals Windows
// makes (rights, read-only, held open, not empty). Paths are normalised as the Win32 calls do,
// and names compare without regard to case while keeping the case they were made with.
#include "files.h"

#include <windows.h>

#include <cwctype>
#include <memory>
#include <stdexcept>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

struct Node {
  std::wstring name;  // a drive's root: "C:"
  std::wstring shortName;  // its 8.3 name, which paths may use too; empty when it has none
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  std::wstring target;  // a link's target, a full path
  Security security = defaultFileSecurity();
  bool heldOpen = false;
  bool removed = false;
  std::weak_ptr<Node> parent;
  std::vector<std::shared_ptr<Node>> children;

  bool folder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool link() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};
using NodePtr = std::shared_ptr<Node>;

struct FileSystem {
  std::vector<NodePtr> drives;
};

NodePtr makeDrive(FileSystem& fs, wchar_t letter) {
  auto root = std::make_shared<Node>();
  root->name = std::wstring(1, static_cast<wchar_t>(std::towupper(letter))) + L":";
  root->attributes = FILE_ATTRIBUTE_DIRECTORY;
  fs.drives.push_back(root);
  return root;
}

FileSystem freshFileSystem() {
  FileSystem fs;
  makeDrive(fs, L'C');
  return fs;
}

FileSystem& fileSystem() {
  static FileSystem fs = freshFileSystem();
  return fs;
}

ResetHook hook([] { fileSystem() = freshFileSystem(); });

NodePtr drive(wchar_t letter) {
  for (const NodePtr& d : fileSystem().drives)
    if (d->name[0] == static_cast<wchar_t>(std::towupper(letter))) return d;
  return nullptr;
}

NodePtr childNamed(const Node& folder, const std::wstring& name) {
  for (const NodePtr& c : folder.children)
    if (sameText(c->name, name) || (!c->shortName.empty() && sameText(c->shortName, name))) return c;
  return nullptr;
}

// ---- paths ----

const wchar_t kExtendedPrefix[] = L"\\\\?\\";
constexpr size_t kExtendedPrefixLength = 4;
constexpr size_t kLongestPath = MAX_PATH - 1;  // characters, for paths that are not extended
constexpr size_t kLongestExtendedPath = 32767;

struct ParsedPath {
  DWORD error = 0;
  wchar_t drive = 0;
  std::vector<std::wstring> segments;
};

std::vector<std::wstring> splitSegments(const std::wstring& rest) {
  std::vector<std::wstring> parts;
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = rest.find(L'\\', at);
    if (end == std::wstring::npos) end = rest.size();
    if (end > at) parts.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

bool allDots(const std::wstring& s) { return s.find_first_not_of(L'.') == std::wstring::npos; }

// Windows' normalisation of the segments after the drive: "." dropped, ".." going up, one
// trailing dot of an inner segment dropped (unless it is all dots), and the trailing dots and
// blanks of the last segment dropped unless the path ends in a separator.
std::vector<std::wstring> normalise(const std::wstring& rest) {
  const bool endsInSeparator = !rest.empty() && rest.back() == L'\\';
  std::vector<std::wstring> parts = splitSegments(rest);
  std::vector<std::wstring> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::wstring seg = parts[i];
    const bool last = i + 1 == parts.size() && !endsInSeparator;
    if (seg == L".") continue;
    if (seg == L"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    if (last) {
      seg.erase(seg.find_last_not_of(L". ") + 1);
      if (seg.empty()) continue;
    } else if (seg.back() == L'.' && !allDots(seg)) {
      seg.pop_back();
    }
    out.push_back(seg);
  }
  return out;
}

ParsedPath parseExtended(const std::wstring& path) {
  ParsedPath p;
  const std::wstring rest = path.substr(kExtendedPrefixLength);
  if (path.size() > kLongestExtendedPath || rest.size() < 2 || rest[1] != L':' || !std::iswalpha(rest[0]) ||
      (rest.size() > 2 && rest[2] != L'\\')) {
    p.error = ERROR_INVALID_NAME;
    return p;
  }
  p.drive = rest[0];
  p.segments = splitSegments(rest.substr(2));
  return p;
}

ParsedPath parsePath(LPCWSTR text) {
  ParsedPath p;
  if (text == nullptr || text[0] == L'\0') {
    p.error = ERROR_PATH_NOT_FOUND;
    return p;
  }
  std::wstring path = text;
  if (path.compare(0, kExtendedPrefixLength, kExtendedPrefix) == 0) return parseExtended(path);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  const std::wstring current = machine().system().currentFolder();
  std::wstring full;
  if (path.size() >= 2 && path[1] == L':') {
    const std::wstring rest = path.substr(2);
    const bool sameDrive = std::towupper(path[0]) == std::towupper(current[0]);
    if (!rest.empty() && rest[0] == L'\\')
      full = path;
    else
      full = sameDrive ? current + L"\\" + rest : path.substr(0, 2) + L"\\" + rest;
  } else if (path.compare(0, 2, L"\\\\") == 0) {
    p.error = ERROR_BAD_PATHNAME;  // network paths are not simulated
    return p;
  } else if (path[0] == L'\\') {
    full = current.substr(0, 2) + path;
  } else {
    full = current + L"\\" + path;
  }
  if (full.size() > kLongestPath) {
    p.error = ERROR_PATH_NOT_FOUND;
    return p;
  }
  p.drive = full[0];
  p.segments = normalise(full.substr(2));
  return p;
}

// Where a path leads: the object (null when it is missing, `error` then set) and the folder
// that holds or would hold it (null for a drive's root).
struct Lookup {
  DWORD error = 0;
  NodePtr node;
  NodePtr folder;
};

constexpr int kMostLinksFollowed = 32;

Lookup find(const ParsedPath& path, bool followLast, int linksFollowed);

// The object a link leads to.
Lookup throughLink(const NodePtr& link, int linksFollowed) {
  if (linksFollowed >= kMostLinksFollowed) return Lookup{ERROR_CANT_RESOLVE_FILENAME, nullptr, nullptr};
  ParsedPath target = parsePath(link->target.c_str());
  if (target.error != 0) return Lookup{target.error, nullptr, nullptr};
  return find(target, true, linksFollowed + 1);
}

Lookup find(const ParsedPath& path, bool followLast, int linksFollowed) {
  Lookup r;
  r.node = drive(path.drive);
  if (!r.node) return Lookup{ERROR_PATH_NOT_FOUND, nullptr, nullptr};
  for (size_t i = 0; i < path.segments.size(); ++i) {
    if (r.node->link()) {
      Lookup target = throughLink(r.node, linksFollowed);
      if (!target.node) return Lookup{ERROR_PATH_NOT_FOUND, nullptr, nullptr};
      r.node = target.node;
    }
    if (!r.node->folder()) return Lookup{ERROR_PATH_NOT_FOUND, nullptr, nullptr};
    NodePtr child = childNamed(*r.node, path.segments[i]);
    if (!child) {
      const bool last = i + 1 == path.segments.size();
      return Lookup{last ? DWORD(ERROR_FILE_NOT_FOUND) : DWORD(ERROR_PATH_NOT_FOUND), nullptr, last ? r.node : nullptr};
    }
    r.folder = r.node;
    r.node = child;
  }
  if (followLast && r.node->link()) return throughLink(r.node, linksFollowed);
  return r;
}

Lookup lookUp(LPCWSTR path, bool followLast) {
  ParsedPath parsed = parsePath(path);
  if (parsed.error != 0) return Lookup{parsed.error, nullptr, nullptr};
  return find(parsed, followLast, 0);
}

void removeNode(const NodePtr& node) {
  node->removed = true;
  NodePtr parent = node->parent.lock();
  auto& siblings = parent->children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (*it == node) {
      siblings.erase(it);
      return;
    }
  }
}

// Deletion needs DELETE on the object or FILE_DELETE_CHILD on its folder; then a file held open
// refuses it, and a read-only one.
DWORD deletionError(const Lookup& l) {
  if (!accessGranted(l.node->security, DELETE) && !accessGranted(l.folder->security, FILE_DELETE_CHILD))
    return ERROR_ACCESS_DENIED;
  if (l.node->heldOpen) return ERROR_SHARING_VIOLATION;
  if (l.node->attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
  return 0;
}

// ---- searches ----

bool sameChar(wchar_t a, wchar_t b) { return sameText(std::wstring(1, a), std::wstring(1, b)); }

// A name against a search pattern's last segment: "*" any run, "?" any one character.
bool matches(const std::wstring& name, const std::wstring& spec) {
  if (spec == L"*" || spec == L"*.*") return true;
  size_t n = 0, s = 0, starS = std::wstring::npos, starN = 0;
  while (n < name.size()) {
    if (s < spec.size() && (spec[s] == L'?' || (spec[s] != L'*' && sameChar(spec[s], name[n])))) {
      ++n;
      ++s;
    } else if (s < spec.size() && spec[s] == L'*') {
      starS = s++;
      starN = n;
    } else if (starS != std::wstring::npos) {
      s = starS + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (s < spec.size() && spec[s] == L'*') ++s;
  return s == spec.size();
}

struct Listed {
  std::wstring name;  // as listed: "." and ".." for the folder and its parent
  std::weak_ptr<Node> node;
};

struct Search : Object {
  Search(std::wstring p, std::vector<Listed> e) : pattern(std::move(p)), entries(std::move(e)) {}
  std::string describe() const override { return "of " + Narrow(pattern); }
  std::wstring pattern;
  std::vector<Listed> entries;
  size_t next = 0;
};

// Fills `data` with the next entry that still exists; false when there is none.
bool nextEntry(Search& search, LPWIN32_FIND_DATAW data) {
  while (search.next < search.entries.size()) {
    const Listed& entry = search.entries[search.next++];
    NodePtr node = entry.node.lock();
    if (!node || node->removed) continue;
    *data = WIN32_FIND_DATAW();
    data->dwFileAttributes = node->attributes;
    const size_t length = std::min(entry.name.size(), static_cast<size_t>(MAX_PATH - 1));
    std::copy(entry.name.begin(), entry.name.begin() + static_cast<std::ptrdiff_t>(length), data->cFileName);
    data->cFileName[length] = L'\0';
    return true;
  }
  return false;
}

std::vector<Listed> listing(const NodePtr& folder, const std::wstring& spec) {
  std::vector<Listed> entries;
  if (NodePtr parent = folder->parent.lock()) {
    if (matches(L".", spec)) entries.push_back({L".", folder});
    if (matches(L"..", spec)) entries.push_back({L"..", parent});
  }
  for (const NodePtr& c : folder->children)
    if (matches(c->name, spec)) entries.push_back({c->name, c});
  return entries;
}

// ---- staging ----

struct StagedPath {
  wchar_t drive;
  std::vector<std::wstring> segments;
};

StagedPath stagedPath(const std::wstring& path) {
  std::wstring p = path.compare(0, kExtendedPrefixLength, kExtendedPrefix) == 0 ? path.substr(kExtendedPrefixLength) : path;
  if (p.size() < 2 || p[1] != L':' || !std::iswalpha(p[0]) || (p.size() > 2 && p[2] != L'\\'))
    throw std::invalid_argument("not a full path: " + Narrow(path));
  return StagedPath{static_cast<wchar_t>(std::towupper(p[0])), splitSegments(p.substr(2))};
}

// The staged object at `path`, links not followed; null when missing.
NodePtr stagedNode(const std::wstring& path) {
  StagedPath sp = stagedPath(path);
  NodePtr node = drive(sp.drive);
  for (size_t i = 0; node && i < sp.segments.size(); ++i) node = childNamed(*node, sp.segments[i]);
  return node;
}

NodePtr existing(const std::wstring& path) {
  NodePtr node = stagedNode(path);
  if (!node) throw std::invalid_argument("nothing staged at " + Narrow(path));
  return node;
}

// Makes the object at `path` with `attributes` when missing, and the folders above it.
NodePtr stage(const std::wstring& path, DWORD attributes, const std::wstring& target = std::wstring()) {
  StagedPath sp = stagedPath(path);
  NodePtr node = drive(sp.drive);
  if (!node) node = makeDrive(fileSystem(), sp.drive);
  for (size_t i = 0; i < sp.segments.size(); ++i) {
    const bool last = i + 1 == sp.segments.size();
    NodePtr child = childNamed(*node, sp.segments[i]);
    if (!child) {
      child = std::make_shared<Node>();
      child->name = sp.segments[i];
      child->attributes = last ? attributes : FILE_ATTRIBUTE_DIRECTORY;
      child->target = last ? target : std::wstring();
      child->parent = node;
      node->children.push_back(child);
    } else if (!last && !child->folder()) {
      throw std::invalid_argument("not a folder on the way to " + Narrow(path));
    }
    node = child;
  }
  return node;
}

void collectTree(const Node& folder, const std::wstring& path, std::vector<std::wstring>& out) {
  for (const NodePtr& c : folder.children) {
    const std::wstring childPath = path + L"\\" + c->name;
    out.push_back(childPath);
    if (c->folder() && !c->link()) collectTree(*c, childPath, out);
  }
}

const DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool isRelative(const std::wstring& path) {
  return !(path.size() >= 2 && path[1] == L':') && (path.empty() || path[0] != L'\\');
}

}  // namespace

DWORD changeFileSecurity(LPCWSTR path, const std::function<DWORD(Security&)>& change) {
  Guard g(machineLock());
  Lookup l = lookUp(path, true);
  if (l.error != 0) return l.error;
  return change(l.node->security);
}

DWORD shellStartError(LPCWSTR file, LPCWSTR directory) {
  Guard g(machineLock());
  const bool hasDirectory = directory != nullptr && directory[0] != L'\0';
  std::wstring program = str(file);
  if (hasDirectory && isRelative(program)) program = std::wstring(directory) + L"\\" + program;
  Lookup found = lookUp(program.c_str(), true);
  if (found.error != 0) return found.error;
  if (hasDirectory) {
    Lookup folder = lookUp(directory, true);
    if (folder.error != 0 || !folder.node->folder()) return ERROR_DIRECTORY;
  }
  return 0;
}

// ---- the test-facing part ----

FilesPart& Machine::files() {
  static FilesPart part;
  return part;
}

FileEntry FilesPart::folder(const std::wstring& path) {
  Guard g(machineLock());
  if (!stage(path, FILE_ATTRIBUTE_DIRECTORY)->folder()) throw std::invalid_argument("a file at " + Narrow(path));
  return FileEntry(path);
}

FileEntry FilesPart::file(const std::wstring& path) {
  Guard g(machineLock());
  if (stage(path, FILE_ATTRIBUTE_ARCHIVE)->folder()) throw std::invalid_argument("a folder at " + Narrow(path));
  return FileEntry(path);
}

FileEntry FilesPart::folderLink(const std::wstring& path, const std::wstring& target) {
  Guard g(machineLock());
  stage(path, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, target);
  return FileEntry(path);
}

FileEntry FilesPart::fileLink(const std::wstring& path, const std::wstring& target) {
  Guard g(machineLock());
  stage(path, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, target);
  return FileEntry(path);
}

void FilesPart::remove(const std::wstring& path) {
  Guard g(machineLock());
  NodePtr node = existing(path);
  if (!node->parent.lock()) throw std::invalid_argument("a drive stays: " + Narrow(path));
  removeNode(node);
}

bool FilesPart::exists(const std::wstring& path) const {
  Guard g(machineLock());
  return stagedNode(path) != nullptr;
}

DWORD FilesPart::attributes(const std::wstring& path) const {
  Guard g(machineLock());
  NodePtr node = stagedNode(path);
  return node ? node->attributes : INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> FilesPart::entries(const std::wstring& folder) const {
  Guard g(machineLock());
  std::vector<std::wstring> names;
  for (const NodePtr& c : existing(folder)->children) names.push_back(c->name);
  return names;
}

std::vector<std::wstring> FilesPart::tree(const std::wstring& folder) const {
  Guard g(machineLock());
  std::vector<std::wstring> paths;
  collectTree(*existing(folder), folder, paths);
  return paths;
}

FileSecurity FilesPart::security(const std::wstring& path) const {
  Guard g(machineLock());
  const Security& s = existing(path)->security;
  FileSecurity r;
  r.owner = sidText(s.owner);
  r.nullAccessList = !s.hasAccessList;
  for (const Ace& ace : s.accessList)
    r.access.push_back(FileAce{ace.type == ACCESS_ALLOWED_ACE_TYPE, sidText(ace.sid), ace.mask, ace.flags});
  return r;
}

FileEntry& FileEntry::attributes(DWORD attributes) {
  Guard g(machineLock());
  NodePtr node = existing(path_);
  node->attributes = (node->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) |
                     (attributes & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  return *this;
}

FileEntry& FileEntry::readOnly() {
  Guard g(machineLock());
  existing(path_)->attributes |= FILE_ATTRIBUTE_READONLY;
  return *this;
}

FileEntry& FileEntry::owner(const std::wstring& sid) {
  Guard g(machineLock());
  existing(path_)->security.owner = sidFromText(sid);
  return *this;
}

FileEntry& FileEntry::access(const std::vector<FileAce>& entries) {
  Guard g(machineLock());
  Security& s = existing(path_)->security;
  s.hasAccessList = true;
  s.accessList.clear();
  for (const FileAce& e : entries)
    s.accessList.push_back(
        Ace{e.allow ? BYTE(ACCESS_ALLOWED_ACE_TYPE) : BYTE(ACCESS_DENIED_ACE_TYPE), e.flags, e.mask, sidFromText(e.sid)});
  return *this;
}

FileEntry& FileEntry::nullAccess() {
  Guard g(machineLock());
  Security& s = existing(path_)->security;
  s.hasAccessList = false;
  s.accessList.clear();
  return *this;
}

FileEntry& FileEntry::heldOpen() {
  Guard g(machineLock());
  existing(path_)->heldOpen = true;
  return *this;
}

FileEntry& FileEntry::shortName(const std::wstring& name) {
  Guard g(machineLock());
  existing(path_)->shortName = name;
  return *this;
}

}  // namespace winsim

using namespace winsim;

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  StandIn call("FindFirstFileW", {str(lpFileName)});
  if (call.fails(str(lpFileName))) return INVALID_HANDLE_VALUE;
  ParsedPath pattern = parsePath(lpFileName);
  if (pattern.error == 0 && pattern.segments.empty()) pattern.error = ERROR_FILE_NOT_FOUND;
  if (pattern.error != 0) {
    setLastError(pattern.error);
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring spec = pattern.segments.back();
  pattern.segments.pop_back();
  Lookup folder = find(pattern, true, 0);
  if (folder.error != 0 || !folder.node->folder()) {
    setLastError(folder.error == 0 ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (!accessGranted(folder.node->security, FILE_LIST_DIRECTORY)) {
    setLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<Search>(str(lpFileName), listing(folder.node, spec));
  if (!nextEntry(*search, lpFindFileData)) {
    setLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return addObject(Kind::Find, search);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  StandIn call("FindNextFileW", {handleText(hFindFile)});
  auto search = openAs<Search>(hFindFile, Kind::Find, "FindNextFileW");
  if (!search) return FALSE;
  if (call.fails(search->pattern)) return FALSE;
  if (!nextEntry(*search, lpFindFileData)) {
    setLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  StandIn call("FindClose", {handleText(hFindFile)});
  if (!removeObject(hFindFile, Kind::Find, "FindClose")) {
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  StandIn call("GetFileAttributesW", {str(lpFileName)});
  if (call.fails(str(lpFileName))) return INVALID_FILE_ATTRIBUTES;
  Lookup l = lookUp(lpFileName, false);
  if (l.error != 0) {
    setLastError(l.error);
    return INVALID_FILE_ATTRIBUTES;
  }
  return l.node->attributes;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  StandIn call("SetFileAttributesW", {str(lpFileName), hex(dwFileAttributes)});
  if (call.fails(str(lpFileName))) return FALSE;
  Lookup l = lookUp(lpFileName, false);
  if (l.error == 0 && !accessGranted(l.node->security, FILE_WRITE_ATTRIBUTES)) l.error = ERROR_ACCESS_DENIED;
  if (l.error != 0) {
    setLastError(l.error);
    return FALSE;
  }
  l.node->attributes = (l.node->attributes & ~kSettableAttributes) | (dwFileAttributes & kSettableAttributes);
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  StandIn call("DeleteFileW", {str(lpFileName)});
  if (call.fails(str(lpFileName))) return FALSE;
  Lookup l = lookUp(lpFileName, false);
  if (l.error == 0) l.error = l.node->folder() ? DWORD(ERROR_ACCESS_DENIED) : deletionError(l);
  if (l.error != 0) {
    setLastError(l.error);
    return FALSE;
  }
  removeNode(l.node);
  return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  StandIn call("RemoveDirectoryW", {str(lpPathName)});
  if (call.fails(str(lpPathName))) return FALSE;
  Lookup l = lookUp(lpPathName, false);
  if (l.error == 0) {
    if (!l.node->folder())
      l.error = ERROR_DIRECTORY;
    else if (!l.folder)
      l.error = ERROR_ACCESS_DENIED;  // a drive's root
    else
      l.error = deletionError(l);
    if (l.error == 0 && !l.node->link() && !l.node->children.empty()) l.error = ERROR_DIR_NOT_EMPTY;
  }
  if (l.error != 0) {
    setLastError(l.error);
    return FALSE;
  }
  removeNode(l.node);
  return TRUE;
}

// ---- long names (GetLongPathNameW) ----

DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
  StandIn call("GetLongPathNameW", {str(lpszShortPath), dec(cchBuffer)});
  if (call.fails(str(lpszShortPath))) return 0;
  if (!lpszShortPath || !*lpszShortPath) {
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring given = lpszShortPath;
  const bool extended = given.compare(0, kExtendedPrefixLength, kExtendedPrefix) == 0;
  if (!extended && given.compare(0, 2, L"\\\\") == 0) {
    setLastError(ERROR_BAD_NETPATH);  // no server answers: network paths are not simulated
    return 0;
  }
  ParsedPath parsed = parsePath(lpszShortPath);
  NodePtr node = parsed.error == 0 ? drive(parsed.drive) : nullptr;
  if (!node) {
    setLastError(parsed.error != 0 && parsed.error != ERROR_PATH_NOT_FOUND ? parsed.error : DWORD(ERROR_FILE_NOT_FOUND));
    return 0;
  }
  std::wstring result = (extended ? std::wstring(kExtendedPrefix) : std::wstring()) + node->name;
  for (size_t i = 0; i < parsed.segments.size(); ++i) {
    if (node->link()) node = throughLink(node, 0).node;
    NodePtr child = node && node->folder() ? childNamed(*node, parsed.segments[i]) : nullptr;
    if (!child) {
      setLastError(ERROR_FILE_NOT_FOUND);  // also for a missing folder on the way, as Wine says
      return 0;
    }
    result += L"\\" + child->name;
    node = child;
  }
  if (parsed.segments.empty() || (given.back() == L'\\' || given.back() == L'/')) result += L"\\";
  if (!lpszLongPath || result.size() + 1 > cchBuffer) return static_cast<DWORD>(result.size() + 1);
  std::copy(result.begin(), result.end(), lpszLongPath);
  lpszLongPath[result.size()] = L'\0';
  return static_cast<DWORD>(result.size());
}
