// Fuzz target: RemoveFolder over arbitrary trees.
// Input:
//   one byte of flags: bits 0-2 the form of the path handed in ("C:\T"; "\\?\C:\T"; a plain
//   path near 259 characters; an extended one near the 1024-character buffer; a short path of
//   3 or 4 characters; "C:/T"; "C:\T."; "C:\T "), bits 3-4 the take-ownership privilege
//   (disabled, enabled, absent), bits 5-6 the Administrators group in the token (enabled, for
//   deny only, absent), bit 7: a byte of more flags follows;
//   for a padded or short path, one byte that picks its length or its text;
//   [more flags: bit 0 the Administrators group is known under another name, bit 1 not at all;
//   bit 2 AllocateAndInitializeSid fails, bit 3 LookupAccountSidW, bit 4 LookupAccountNameW;
//   bit 5 the folder above the tree lets Administrators only read and list;]
//   the folder's own traits (below), then operations until the input ends, each one byte:
//   bits 0-2: 0 a file, 1 a folder that later operations fill, 2 back up one folder, 3 a link
//   to a folder, 4 a link to a file, 5 a chain of nested folders, 6 the search of the current
//   folder fails after its first entry, 7 an empty folder.
//   A file, folder or link: its name (one byte: below 0xC0 a pick from a table of names, dot
//   names, names that differ in case or in trailing dots and blanks; else a text of letters,
//   digits, dots, blanks and a few others, any other character taken for one of a small
//   alphabet, padded to 255 characters when bit 5 is set), a link's target (one byte: a pick
//   among the objects outside the tree, a missing path, the folder itself and everything
//   staged so far), and its traits: one byte (bits 0-3 read-only, hidden, system, archive,
//   when any is set; bit 4 held open; bit 5 an owner and access list follow: one byte, bits
//   0-1 the owner, bits 2-5 a pick from a table of access lists or, at 15, a list read from
//   the input). A name already taken in its folder, or a path beyond 1200 characters, passes
//   the operation over.
//   A chain: one byte of levels, one byte of the names' length: folders of one name nested below
//   the current one (through those that exist); its last folder is filled next.
// Checks: the whole drive afterwards (every path, its attributes, owner and access list) and
// the token's privileges are what a reference model of the removal makes of the staged drive;
// nothing outside the folder handed in changed, and no file call named an object outside it
// (through a link or otherwise); no link inside it changed its owner, access list or
// attributes, and every changed object inside is owned by Setup's user or holds exactly the
// Administrators' full-access entry; the only debug line is that of a refused
// path; nothing is left open.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folder_removal.h"
#include "fuzz_input.h"
#include "winsim/machine.h"

namespace {

namespace sids = winsim::sids;
using winsim::FileAce;
using winsim::FileSecurity;
using winsim::PrivilegeState;

const WCHAR kTakeOwnership[] = L"SeTakeOwnershipPrivilege";
constexpr size_t kPathChars = 1024;  // the removal's path buffer, terminator included
constexpr size_t kPlainPathChars = MAX_PATH - 1;  // the longest path that is not extended
constexpr size_t kNameChars = 255;
constexpr size_t kMaxOperations = 160;
constexpr size_t kMaxChained = 140;  // folders in chains: past the depth bound
constexpr size_t kLongestStaged = 1200;  // characters; the removal reaches no further
const std::wstring kExtended = L"\\\\?\\";
const std::wstring kDrive = L"C:";
const DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// ---- names ----

const WCHAR* const kNames[] = {
    L"a",    L"A",      L"b",       L"b.",       L"b ",     L"b..",  L"...",      L".config",
    L"a.b",  L"\u00e9", L"\u00c9",  L"\u00ff",   L"\u0178", L"\u00df", L"ss",     L" a",
    L"a b",  L"T",      L"t",       L"T2",       L"x.txt",  L"X.TXT", L"..a",     L"a.",
    L"a ",   L"~1",     L"d",       L"D",        L"b. .",   L"B",     L"....",    L"\u4e2d"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
// Characters a file name may hold, with letters that differ only in case and dots and blanks.
const WCHAR kAlphabet[] = L"abAB.. tT\u00e9\u00c9\u00ff\u0178\u00df~";
constexpr size_t kAlphabetSize = sizeof(kAlphabet) / sizeof(kAlphabet[0]) - 1;

// A character of a name read from the input: itself when it is a letter, digit, dot, blank or
// one of a few others a file name may hold, else one of the alphabet.
WCHAR NameCharacter(WCHAR u) {
  const bool kept = (u >= L'a' && u <= L'z') || (u >= L'A' && u <= L'Z') || (u >= L'0' && u <= L'9') ||
                    std::wstring(L". -_~$").find(u) != std::wstring::npos ||
                    std::wstring(kAlphabet).find(u) != std::wstring::npos || u == 0x4E2D;
  return kept ? u : kAlphabet[u % kAlphabetSize];
}

// Case as Windows folds file names, for the characters the names here hold.
WCHAR Fold(WCHAR c) {
  if (c >= L'a' && c <= L'z') return static_cast<WCHAR>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<WCHAR>(c - 0x20);
  if (c == 0xFF) return 0x178;
  return c;
}
bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// ---- the token ----
// The model states Windows' rules (access check, generic rights, path reading) on its own, apart
// from the simulation it checks: where the two agree only by sharing code, neither is checked.

enum class Group { Enabled, DenyOnly, Absent };

struct Token {
  PrivilegeState takeOwnership = PrivilegeState::Disabled;
  Group administrators = Group::Enabled;
  bool has(const std::wstring& sid, bool forDeny) const {
    if (sid == sids::kSetupUser || sid == sids::kEveryone || sid == sids::kInteractive ||
        sid == sids::kAuthenticatedUsers || sid == sids::kUsers)
      return true;
    if (sid != sids::kAdministrators) return false;
    return administrators == Group::Enabled || (forDeny && administrators == Group::DenyOnly);
  }
};

ACCESS_MASK MapGeneric(ACCESS_MASK m) {
  ACCESS_MASK r = m & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (m & GENERIC_READ) r |= FILE_GENERIC_READ;
  if (m & GENERIC_WRITE) r |= FILE_GENERIC_WRITE;
  if (m & GENERIC_EXECUTE) r |= FILE_GENERIC_EXECUTE;
  if (m & GENERIC_ALL) r |= FILE_ALL_ACCESS;
  return r;
}

// Windows' access check of a token against an object: the owner may always read and change the
// access list; the take-ownership privilege, while enabled, gives the right to change the owner;
// no access list allows everything; otherwise the entries in order, each right decided by the
// first entry that names it for the token (inherit-only entries do not apply).
bool Allowed(const Token& token, const FileSecurity& security, ACCESS_MASK wanted) {
  wanted = MapGeneric(wanted);
  ACCESS_MASK granted = 0, denied = 0;
  if (token.takeOwnership == PrivilegeState::Enabled) granted |= WRITE_OWNER;
  if (token.has(security.owner, false)) granted |= READ_CONTROL | WRITE_DAC;
  if (security.nullAccessList) return true;
  for (const FileAce& ace : security.access) {
    if (ace.flags & INHERIT_ONLY_ACE) continue;
    const ACCESS_MASK open = MapGeneric(ace.mask) & wanted & ~granted & ~denied;
    if (ace.allow && token.has(ace.sid, false)) granted |= open;
    if (!ace.allow && token.has(ace.sid, true)) denied |= open;
  }
  return (granted & wanted) == wanted;
}

// ---- the model of the drive ----

struct Node {
  std::wstring name;
  DWORD attributes = 0;
  FileSecurity security;
  bool heldOpen = false;
  std::wstring target;  // a link's
  Node* parent = nullptr;
  bool removed = false;
  std::vector<std::unique_ptr<Node>> children;
  bool folder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool link() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
  Node* child(const std::wstring& n) const {
    for (const auto& c : children)
      if (SameName(c->name, n)) return c.get();
    return nullptr;
  }
};

// What staging knows beyond what the drive shows: held-open objects and link targets, by path.
struct Hidden {
  bool heldOpen = false;
  std::wstring target;
};

std::vector<std::wstring> Split(const std::wstring& rest) {
  std::vector<std::wstring> parts;
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = std::min(rest.find(L'\\', at), rest.size());
    if (end > at) parts.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

bool AllDots(const std::wstring& s) { return s.find_first_not_of(L'.') == std::wstring::npos; }

// A path as the Win32 calls read it: the segments below drive C: (no other drive is staged).
// The extended form is taken as written; any other form must be a full path of at most 259
// characters, "/" is read as "\", "." and ".." segments act, an inner segment loses one
// trailing dot (unless it is all dots) and the last one its trailing dots and blanks.
std::optional<std::vector<std::wstring>> ParsePath(std::wstring path) {
  if (path.compare(0, kExtended.size(), kExtended) == 0) {
    const std::wstring rest = path.substr(kExtended.size());
    if (rest.size() < 2 || (rest[0] != L'C' && rest[0] != L'c') || rest[1] != L':' || (rest.size() > 2 && rest[2] != L'\\'))
      return std::nullopt;
    return Split(rest.substr(2));
  }
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (path.size() < 3 || (path[0] != L'C' && path[0] != L'c') || path[1] != L':' || path[2] != L'\\' ||
      path.size() > kPlainPathChars)
    return std::nullopt;
  const std::wstring rest = path.substr(2);
  const bool endsInSeparator = rest.back() == L'\\';
  const std::vector<std::wstring> parts = Split(rest);
  std::vector<std::wstring> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::wstring seg = parts[i];
    if (seg == L".") continue;
    if (seg == L"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    if (i + 1 == parts.size() && !endsInSeparator) {
      seg.erase(seg.find_last_not_of(L". ") + 1);
      if (seg.empty()) continue;
    } else if (seg.back() == L'.' && !AllDots(seg)) {
      seg.pop_back();
    }
    out.push_back(seg);
  }
  return out;
}

// One object as the drive shows it, and all of it as text for reports and comparisons:
// "path | attributes | owner | list".
struct Object {
  DWORD attributes;
  FileSecurity security;
  std::wstring text;
};
using Snapshot = std::vector<std::pair<std::wstring, Object>>;

std::wstring Describe(const std::wstring& path, DWORD attributes, const FileSecurity& s) {
  std::wstring text = path + L" | " + std::to_wstring(attributes) + L" | " + s.owner + L" |";
  if (s.nullAccessList) text += L" (no list)";
  for (const FileAce& a : s.access)
    text += std::wstring(a.allow ? L" +" : L" -") + a.sid + L":" + std::to_wstring(a.mask) + L"/" + std::to_wstring(a.flags);
  return text;
}

struct Found {
  Node* node = nullptr;
  Node* folder = nullptr;  // the folder that holds it; null for the drive
};

class Drive {
 public:
  // The drive as the simulation shows it after staging (`objects`: every object below the
  // drive, parents first), with what only staging knows.
  Drive(winsim::FilesPart& files, const std::vector<std::pair<std::wstring, Object>>& objects,
        const std::map<std::wstring, Hidden>& hidden) {
    root_.name = kDrive;
    root_.attributes = files.attributes(kDrive);
    root_.security = files.security(kDrive);
    for (const auto& [path, object] : objects) {
      const size_t slash = path.rfind(L'\\');
      Node* parent = At(path.substr(0, slash));
      auto node = std::make_unique<Node>();
      node->name = path.substr(slash + 1);
      node->attributes = object.attributes;
      node->security = object.security;
      auto h = hidden.find(path);
      if (h != hidden.end()) {
        node->heldOpen = h->second.heldOpen;
        node->target = h->second.target;
      }
      node->parent = parent;
      parent->children.push_back(std::move(node));
    }
  }

  // The object at a staged path, taken as written.
  Node* At(const std::wstring& path) {
    Node* node = &root_;
    for (const std::wstring& seg : Split(path.substr(kDrive.size())))
      if (node) node = node->child(seg);
    return node;
  }

  // Where a path leads, the last link followed or not; an empty result when it leads nowhere.
  Found Resolve(const std::wstring& path, bool followLast) {
    const auto segments = ParsePath(path);
    return segments ? Follow(*segments, followLast, 0) : Found();
  }

  // The folder that a search of `pattern` lists: the pattern read as a whole path, its last
  // segment (the name pattern) left out, a link at the end followed.
  Found Searched(const std::wstring& pattern) {
    auto segments = ParsePath(pattern);
    if (!segments || segments->empty()) return Found();
    segments->pop_back();
    return Follow(*segments, true, 0);
  }

  // Where the segments below the drive lead; a link on the way leads to its target, at most 32.
  Found Follow(const std::vector<std::wstring>& segments, bool followLast, int links) {
    Found r{&root_, nullptr};
    for (const std::wstring& seg : segments) {
      if (r.node->link()) r.node = Through(*r.node, links).node;
      if (!r.node || !r.node->folder()) return Found();
      Node* child = r.node->child(seg);
      if (!child) return Found();
      r.folder = r.node;
      r.node = child;
    }
    return followLast && r.node->link() ? Through(*r.node, links) : r;
  }

  // Takes the object out of its folder; it stays in memory, marked, for searches that listed it.
  void Remove(Node* node) {
    auto& siblings = node->parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == node; });
    node->removed = true;
    removed_.push_back(std::move(*it));
    siblings.erase(it);
  }

  // The path of an object as staged.
  static std::wstring PathOf(const Node& node) {
    return node.parent ? PathOf(*node.parent) + L"\\" + node.name : node.name;
  }

  // Every object below the drive as text, parents before their entries.
  std::vector<std::wstring> Describe() const {
    std::vector<std::wstring> out;
    DescribeBelow(root_, kDrive, out);
    return out;
  }

 private:
  static void DescribeBelow(const Node& folder, const std::wstring& path, std::vector<std::wstring>& out) {
    for (const auto& c : folder.children) {
      const std::wstring p = path + L"\\" + c->name;
      out.push_back(::Describe(p, c->attributes, c->security));
      if (c->folder() && !c->link()) DescribeBelow(*c, p, out);
    }
  }

  Found Through(const Node& link, int links) {
    const auto target = ParsePath(link.target);
    return links < 32 && target ? Follow(*target, true, links + 1) : Found();
  }

  Node root_;
  std::vector<std::unique_ptr<Node>> removed_;
};

// ---- the model of the removal ----

struct Faults {
  bool groupSid = false, groupLookup = false, groupNameLookup = false;
  bool groupUnknown = false;
  std::wstring groupName = L"Administrators";
  std::vector<std::wstring> brokenSearches;  // patterns whose search ends after its first entry
};

// The removal as the rules say: a path of 3 characters or fewer is refused; otherwise the folder
// is listed (nothing happens when it cannot be, or its search pattern would not fit 1023
// characters); the Administrators group's name is found once per listed folder; each entry in
// the listing's order, "." and ".." passed over and an entry whose path would not fit or would
// name another object (its name ends in a dot or a blank, and the path is not extended) left
// alone, is removed as a link when it is one, and otherwise has its read-only bit cleared from
// the attribute word the search returned, gets Setup's user as owner and full access for the
// group, and is then deleted, or walked when it is a folder no more than the bound below the
// folder handed in whose own pattern fits; last the folder itself gets the same treatment and
// is removed.
class Removal {
 public:
  Removal(Drive& drive, Token& token, const Faults& faults) : drive_(drive), token_(token), faults_(faults) {}

  void Run(const std::wstring& path) {
    if (path.size() > 3) Walk(path, 0);
  }

 private:
  void Walk(const std::wstring& folder, int depth) {
    if (folder.size() + 4 >= kPathChars) return;
    const std::wstring pattern = folder + L"\\*.*";
    std::vector<std::wstring> names;
    std::vector<Node*> listed;
    if (!List(pattern, names, listed)) return;
    const std::wstring group = GroupName();
    const bool extended = folder.compare(0, kExtended.size(), kExtended) == 0;
    const bool broken = std::any_of(faults_.brokenSearches.begin(), faults_.brokenSearches.end(),
                                    [&](const std::wstring& p) { return SameName(p, pattern); });
    for (size_t i = 0; i < listed.size(); ++i) {
      if (i > 0 && broken) break;
      if (listed[i]->removed) continue;  // a search passes over what was removed meanwhile
      if (names[i] == L"." || names[i] == L"..") continue;
      if (!extended && (names[i].back() == L'.' || names[i].back() == L' ')) continue;
      const std::wstring path = folder + L"\\" + names[i];
      if (path.size() >= kPathChars) continue;
      RemoveEntry(path, listed[i]->attributes, group, depth);
    }
    const Found self = drive_.Resolve(folder, false);
    Force(folder, self.node ? self.node->attributes : 0, group);
    RemoveDirectory(folder);
  }

  void RemoveEntry(const std::wstring& path, DWORD attributes, const std::wstring& group, int depth) {
    const bool isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      if (isFolder) RemoveDirectory(path);
      else DeleteFile(path);
      return;
    }
    if (isFolder && (depth >= kRemoveFolderDepth || path.size() + 4 >= kPathChars)) return;
    Force(path, attributes, group);
    if (isFolder) Walk(path, depth + 1);
    else DeleteFile(path);
  }

  void Force(const std::wstring& path, DWORD attributes, const std::wstring& group) {
    if (attributes & FILE_ATTRIBUTE_READONLY) SetAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    TakeOwnership(path);
    if (!group.empty()) Grant(path);
  }

  // The entries a search of `pattern` lists: "." and ".." first (not for a drive), then the
  // folder's entries in their order (the pattern's last segment, "*.*", matches every name).
  // False when the search cannot start.
  bool List(const std::wstring& pattern, std::vector<std::wstring>& names, std::vector<Node*>& nodes) {
    const Found folder = drive_.Searched(pattern);
    if (!folder.node || !folder.node->folder() || !Allowed(token_, folder.node->security, FILE_LIST_DIRECTORY))
      return false;
    if (folder.node->parent) {
      names = {L".", L".."};
      nodes = {folder.node, folder.node->parent};
    }
    for (const auto& c : folder.node->children) {
      names.push_back(c->name);
      nodes.push_back(c.get());
    }
    return !nodes.empty();
  }

  std::wstring GroupName() const {
    if (faults_.groupSid || faults_.groupLookup || faults_.groupUnknown) return L"";
    return faults_.groupName;
  }

  void SetAttributes(const std::wstring& path, DWORD attributes) {
    const Found f = drive_.Resolve(path, false);
    if (!f.node || !Allowed(token_, f.node->security, FILE_WRITE_ATTRIBUTES)) return;
    f.node->attributes = (f.node->attributes & ~kSettable) | (attributes & kSettable);
  }

  void TakeOwnership(const std::wstring& path) {
    if (token_.takeOwnership == PrivilegeState::Absent) return;
    const PrivilegeState before = token_.takeOwnership;
    token_.takeOwnership = PrivilegeState::Enabled;
    const Found f = drive_.Resolve(path, true);
    if (f.node && Allowed(token_, f.node->security, WRITE_OWNER))
      f.node->security.owner = sids::kSetupUser;
    else
      token_.takeOwnership = before;
  }

  void Grant(const std::wstring& path) {
    if (faults_.groupNameLookup) return;
    const Found f = drive_.Resolve(path, true);
    if (!f.node || !Allowed(token_, f.node->security, WRITE_DAC)) return;
    f.node->security.nullAccessList = false;
    f.node->security.access = {winsim::Allow(sids::kAdministrators, GENERIC_ALL)};
  }

  bool Deletable(const Found& f) const {
    return (Allowed(token_, f.node->security, DELETE) || Allowed(token_, f.folder->security, FILE_DELETE_CHILD)) &&
           !f.node->heldOpen && !(f.node->attributes & FILE_ATTRIBUTE_READONLY);
  }

  void DeleteFile(const std::wstring& path) {
    const Found f = drive_.Resolve(path, false);
    if (f.node && !f.node->folder() && Deletable(f)) drive_.Remove(f.node);
  }

  void RemoveDirectory(const std::wstring& path) {
    const Found f = drive_.Resolve(path, false);
    if (!f.node || !f.node->folder() || !f.folder || !Deletable(f)) return;
    if (!f.node->link() && !f.node->children.empty()) return;
    drive_.Remove(f.node);
  }

  Drive& drive_;
  Token& token_;
  const Faults& faults_;
};

// ---- staging ----

const std::vector<std::vector<FileAce>>& AccessLists() {
  using winsim::Allow;
  using winsim::Deny;
  static const std::vector<std::vector<FileAce>> lists = {
      {},  // 0: as staged (the default list); 1: no list; 2: an empty list
      {},
      {},
      {Allow(sids::kUsers, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE)},
      {Deny(sids::kEveryone, DELETE), Allow(sids::kAdministrators, FILE_ALL_ACCESS)},
      {Deny(sids::kEveryone, FILE_LIST_DIRECTORY), Allow(sids::kAdministrators, FILE_ALL_ACCESS)},
      {Deny(sids::kEveryone, FILE_WRITE_ATTRIBUTES), Allow(sids::kAdministrators, FILE_ALL_ACCESS)},
      {Deny(sids::kEveryone, GENERIC_ALL)},
      {Allow(sids::kSetupUser, FILE_ALL_ACCESS)},
      {FileAce{true, sids::kAdministrators, GENERIC_ALL, INHERIT_ONLY_ACE | OBJECT_INHERIT_ACE}},
      {Deny(sids::kAdministrators, FILE_DELETE_CHILD), Allow(sids::kAdministrators, FILE_ALL_ACCESS)},
      {Allow(sids::kAdministrators, FILE_GENERIC_READ)},
      {Deny(sids::kSetupUser, WRITE_DAC | WRITE_OWNER), Allow(sids::kEveryone, GENERIC_ALL)},
      {Allow(sids::kEveryone, FILE_ALL_ACCESS)},
      {Deny(sids::kAdministrators, DELETE | FILE_DELETE_CHILD | FILE_WRITE_ATTRIBUTES), Allow(sids::kUsers, GENERIC_ALL)},
  };
  return lists;
}

const std::wstring& SidPick(uint8_t pick) {
  static const std::wstring kSids[] = {sids::kEveryone, sids::kAdministrators, sids::kUsers, sids::kSetupUser,
                                       sids::kSystem, sids::kTrustedInstaller, sids::kAuthenticatedUsers,
                                       sids::kInteractive};
  return kSids[pick % 8];
}

struct Staging {
  Staging(winsim::Machine& m, fuzz::Input& i) : machine(m), input(i) {}
  winsim::Machine& machine;
  fuzz::Input& input;
  std::wstring rootPath;   // the folder handed in, as handed in
  std::wstring rootStaged; // the same folder, as staged
  std::map<std::wstring, Hidden> hidden;
  std::vector<std::wstring> targets;  // what links may point at, as staged
  Faults faults;
  size_t chained = 0;

  void Traits(const std::wstring& path) {
    const uint8_t traits = input.byte();
    winsim::FileEntry entry(path);
    if (traits & 0x0F) {
      DWORD attributes = 0;
      if (traits & 1) attributes |= FILE_ATTRIBUTE_READONLY;
      if (traits & 2) attributes |= FILE_ATTRIBUTE_HIDDEN;
      if (traits & 4) attributes |= FILE_ATTRIBUTE_SYSTEM;
      if (traits & 8) attributes |= FILE_ATTRIBUTE_ARCHIVE;
      entry.attributes(attributes);
    }
    if (traits & 16) {
      entry.heldOpen();
      hidden[path].heldOpen = true;
    }
    if (traits & 32) Security(entry);
  }

  void Security(winsim::FileEntry& entry) {
    const uint8_t pick = input.byte();
    static const std::wstring kOwners[] = {sids::kAdministrators, sids::kTrustedInstaller, sids::kSetupUser, sids::kSystem};
    entry.owner(kOwners[pick & 3]);
    const size_t list = (pick >> 2) & 15;
    if (list == 0) return;
    if (list == 1) {
      entry.nullAccess();
    } else if (list < AccessLists().size()) {
      entry.access(AccessLists()[list]);
    } else {
      std::vector<FileAce> aces;
      for (int n = input.byte() % 4; n > 0; --n) {
        const uint8_t kind = input.byte();
        aces.push_back(FileAce{!(kind & 1), SidPick(kind >> 1), input.dword(), static_cast<BYTE>((kind & 16) ? INHERIT_ONLY_ACE : 0)});
      }
      entry.access(aces);
    }
  }

  std::wstring Name() {
    const uint8_t pick = input.byte();
    if (pick < 0xC0) return kNames[pick % kNameCount];
    std::wstring name;
    for (WCHAR u : input.text())
      if (name.size() < kNameChars) name.push_back(NameCharacter(u));
    if (name.empty()) name = L"n";
    if (pick & 0x20) name.resize(kNameChars, L'x');
    return name;
  }

  std::wstring LinkTarget() {
    const std::wstring& target = targets[input.byte() % targets.size()];
    return target.size() <= kPlainPathChars ? target : kExtended + target;
  }

  // The product's path of a staged object inside the tree.
  std::wstring ProductPath(const std::wstring& staged) const { return rootPath + staged.substr(rootStaged.size()); }

  // Runs the operations; `folders` is the stack of folders being filled, as staged.
  void Operations() {
    std::vector<std::wstring> folders = {rootStaged};
    for (size_t n = 0; n < kMaxOperations && !input.empty(); ++n) {
      const uint8_t op = input.byte();
      const std::wstring& here = folders.back();
      switch (op & 7) {
        case 2:
          if (folders.size() > 1) folders.pop_back();
          continue;
        case 5:
          Chain(folders);
          continue;
        case 6:
          faults.brokenSearches.push_back(ProductPath(here) + L"\\*.*");
          machine.fail("FindNextFileW", faults.brokenSearches.back(), ERROR_NOT_ENOUGH_MEMORY);
          continue;
        default:
          break;
      }
      const std::wstring name = Name();
      const std::wstring path = here + L"\\" + name;
      const bool link = (op & 7) == 3 || (op & 7) == 4;
      const std::wstring target = link ? LinkTarget() : std::wstring();
      if (path.size() > kLongestStaged || machine.files().exists(path)) {
        input.byte();  // the traits of an object not staged
        continue;
      }
      switch (op & 7) {
        case 0: machine.files().file(path); break;
        case 1: case 7: machine.files().folder(path); break;
        case 3: machine.files().folderLink(path, target); break;
        default: machine.files().fileLink(path, target); break;
      }
      if (link) hidden[path].target = target;
      Traits(path);
      targets.push_back(path);
      if ((op & 7) == 1) folders.push_back(path);
    }
  }

  // Folders of one name nested `levels` deep below the current folder, through those of the
  // chain that exist already; it ends at an object of that name that is no folder.
  void Chain(std::vector<std::wstring>& folders) {
    const size_t levels = input.byte();
    const std::wstring name(1 + input.byte() % kNameChars, L'd');
    std::wstring path = folders.back();
    for (size_t i = 0; i < levels && chained < kMaxChained; ++i) {
      const std::wstring next = path + L"\\" + name;
      if (next.size() > kLongestStaged) break;
      if (machine.files().exists(next)) {
        const DWORD kind = machine.files().attributes(next) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
        if (kind != FILE_ATTRIBUTE_DIRECTORY) break;
      } else {
        machine.files().folder(next);
        ++chained;
      }
      path = next;
    }
    folders.push_back(path);
  }
};

// The path handed in and where the tree is staged, by the form the flags pick.
void PickRoot(uint8_t form, fuzz::Input& input, Staging& s) {
  s.rootStaged = L"C:\\T";
  switch (form) {
    case 0: s.rootPath = L"C:\\T"; break;
    case 1: s.rootPath = kExtended + L"C:\\T"; break;
    case 2:  // the folder's pattern near the 259 characters of a plain path
      s.rootStaged = L"C:\\" + std::wstring(240 + input.byte() % 20, L'p') + L"\\T";
      s.rootPath = s.rootStaged;
      break;
    case 3: {  // the folder near the 1024 characters of the buffer: 770 to 1025 as staged
      const size_t length = 770 + input.byte();
      std::wstring path = L"C:";
      while (path.size() + 4 < length) path += L"\\" + std::wstring(std::min(kNameChars, length - path.size() - 3), L'p');
      s.rootStaged = path + L"\\T";
      s.rootPath = kExtended + s.rootStaged;
      break;
    }
    case 4: {
      static const WCHAR* const kShort[] = {L"",     L"C",     L"C:",      L"C:\\",       L"T",
                                            L"C:\\T", L"C:\\.", L"\\\\?\\", L"\\\\?\\C:", L"\\\\?\\C:\\"};
      s.rootPath = kShort[input.byte() % 10];
      break;
    }
    case 5: s.rootPath = L"C:/T"; break;
    case 6: s.rootPath = L"C:\\T."; break;
    default: s.rootPath = L"C:\\T "; break;
  }
}

// Objects outside the tree: beside it, and a folder elsewhere with a link of its own.
void StageOutside(winsim::Machine& machine, Staging& s) {
  const std::wstring above = s.rootStaged.substr(0, s.rootStaged.rfind(L'\\'));
  winsim::FilesPart& files = machine.files();
  files.file(L"C:\\Out\\f.txt").readOnly();
  files.file(L"C:\\Out\\sub\\g.txt");
  files.folder(L"C:\\Out\\empty").access({winsim::Allow(sids::kEveryone, FILE_ALL_ACCESS)});
  files.folderLink(L"C:\\Out\\link", L"C:\\Out\\sub");
  s.hidden[L"C:\\Out\\link"].target = L"C:\\Out\\sub";
  files.file(above + L"\\T2\\h.txt").heldOpen();
  s.hidden[above + L"\\T2\\h.txt"].heldOpen = true;
  s.targets = {L"C:\\Out", L"C:\\Out\\f.txt", L"C:\\Out\\sub", L"C:\\Out\\empty", L"C:\\Out\\link",
               above + L"\\T2", above + L"\\T2\\h.txt", L"C:\\Missing\\m", above, s.rootStaged};
}

void StageToken(winsim::Machine& machine, uint8_t flags, uint8_t more, Token& token, Faults& faults) {
  static const PrivilegeState kPrivilege[] = {PrivilegeState::Disabled, PrivilegeState::Enabled, PrivilegeState::Absent,
                                              PrivilegeState::Disabled};
  token.takeOwnership = kPrivilege[(flags >> 3) & 3];
  machine.security().privilege(kTakeOwnership, token.takeOwnership);
  switch ((flags >> 5) & 3) {
    case 1:
      token.administrators = Group::DenyOnly;
      machine.security().group(sids::kAdministrators, SE_GROUP_USE_FOR_DENY_ONLY);
      break;
    case 2:
      token.administrators = Group::Absent;
      machine.security().withoutGroup(sids::kAdministrators);
      break;
    default:
      break;
  }
  if (more & 1) {
    faults.groupName = L"Administrateurs";
    machine.security().account(sids::kAdministrators, L"BUILTIN", faults.groupName, SidTypeAlias);
  }
  if (more & 2) {
    faults.groupUnknown = true;
    machine.security().withoutAccount(sids::kAdministrators);
  }
  faults.groupSid = more & 4;
  faults.groupLookup = more & 8;
  faults.groupNameLookup = more & 16;
  if (faults.groupSid) machine.fail("AllocateAndInitializeSid", ERROR_NOT_ENOUGH_MEMORY);
  if (faults.groupLookup) machine.fail("LookupAccountSidW", ERROR_NONE_MAPPED);
  if (faults.groupNameLookup) machine.fail("LookupAccountNameW", ERROR_NONE_MAPPED);
}

// ---- checks ----

// Every object below the drive, parents before their entries, in the drive's order.
Snapshot Take(winsim::FilesPart& files) {
  Snapshot s;
  for (const std::wstring& path : files.tree(kDrive)) {
    const winsim::FileSecurity security = files.security(path);
    const DWORD attributes = files.attributes(path);
    s.emplace_back(path, Object{attributes, security, Describe(path, attributes, security)});
  }
  return s;
}

bool Inside(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size() || !SameName(path.substr(0, folder.size()), folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == L'\\';
}

// What the rules say whatever the model: nothing outside the folder handed in changes; a link
// inside it is removed or stays as it was; an object inside that changed lost no more than its
// read-only bit, and has Setup's user as owner or the Administrators' full access alone.
void RequireBounds(const Snapshot& before, const Snapshot& afterwards, const std::wstring& folder,
                   const std::map<std::wstring, Hidden>& hidden) {
  const std::vector<FileAce> granted = {winsim::Allow(sids::kAdministrators, GENERIC_ALL)};
  const std::map<std::wstring, Object> after(afterwards.begin(), afterwards.end());
  for (const auto& [path, was] : before) {
    const auto now = after.find(path);
    const bool inside = Inside(path, folder);
    const auto h = hidden.find(path);
    const bool link = h != hidden.end() && !h->second.target.empty();
    if (now == after.end()) {
      fuzz::Require(inside, "an object outside the folder handed in was removed: " + fuzz::Show(path));
      continue;
    }
    if (!inside || link) {
      fuzz::RequireEqual(was.text, now->second.text, inside ? "a link inside the folder" : "an object outside the folder");
      continue;
    }
    const Object& is = now->second;
    const bool attributesKept = is.attributes == was.attributes || is.attributes == (was.attributes & ~FILE_ATTRIBUTE_READONLY);
    const bool ownerKept = is.security.owner == was.security.owner || is.security.owner == sids::kSetupUser;
    const bool listKept = (is.security.nullAccessList == was.security.nullAccessList && is.security.access == was.security.access) ||
                          (!is.security.nullAccessList && is.security.access == granted);
    fuzz::Require(attributesKept && ownerKept && listKept,
                  "an object inside changed beyond the removal's steps:\n    was: " + fuzz::Show(was.text) + "\n    is:  " +
                      fuzz::Show(is.text));
  }
}

// Every object a file call of the removal named, as the drive stood before the removal, is the
// folder handed in or inside it: a call refused, or one that changed nothing, counts as well.
void RequireCallsInside(winsim::Machine& machine, Drive& before, const std::wstring& folder) {
  static const std::map<std::string, bool> kFollowsLastLink = {
      {"GetFileAttributesW", false}, {"SetFileAttributesW", false}, {"DeleteFileW", false},
      {"RemoveDirectoryW", false},   {"SetFileSecurityW", true},    {"FindFirstFileW", true}};
  for (const winsim::Call& call : machine.journal()) {
    const auto follows = kFollowsLastLink.find(call.api);
    if (follows == kFollowsLastLink.end()) continue;
    const std::wstring& path = call.args.at(0);
    const Found found = call.api == "FindFirstFileW" ? before.Searched(path) : before.Resolve(path, follows->second);
    if (found.node && !Inside(Drive::PathOf(*found.node), folder))
      fuzz::Require(false, call.api + " on \"" + fuzz::Show(call.args[0]) + "\" reached " +
                               fuzz::Show(Drive::PathOf(*found.node)) + ", outside the folder handed in");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winsim::Machine& machine = winsim::Machine::fresh();
  fuzz::Input input(data, size);
  const uint8_t flags = input.byte();
  Staging s(machine, input);
  PickRoot(flags & 7, input, s);
  const uint8_t more = (flags & 0x80) ? input.byte() : 0;
  Token token;
  StageToken(machine, flags, more, token, s.faults);
  StageOutside(machine, s);
  machine.files().folder(s.rootStaged);
  if (more & 32)
    machine.files().folder(s.rootStaged.substr(0, s.rootStaged.rfind(L'\\')))
        .access({winsim::Allow(sids::kAdministrators, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE)});
  s.Traits(s.rootStaged);
  s.Operations();

  const Snapshot before = Take(machine.files());
  Drive drive(machine.files(), before, s.hidden);
  Drive staged(machine.files(), before, s.hidden);  // stays as staged
  std::map<std::wstring, PrivilegeState> privileges = machine.security().privileges();
  // The folder handed in, as staged: what its path names (nothing for a refused path).
  const Found named = drive.Resolve(s.rootPath, false);
  const std::wstring folder = s.rootPath.size() > 3 && named.node ? Drive::PathOf(*named.node) : L"";

  const fuzz::ExactText path(s.rootPath);
  RemoveFolder(path.get());

  Removal(drive, token, s.faults).Run(s.rootPath);
  const Snapshot after = Take(machine.files());
  std::vector<std::wstring> actual;
  for (const auto& object : after) actual.push_back(object.second.text);
  const std::vector<std::wstring> expected = drive.Describe();
  if (expected != actual) {
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i)
      fuzz::RequireEqual(i < expected.size() ? expected[i] : L"(none)", i < actual.size() ? actual[i] : L"(none)",
                         "the drive after the removal of \"" + fuzz::Show(s.rootPath) + "\", object " + std::to_string(i + 1));
  }
  RequireBounds(before, after, folder, s.hidden);
  RequireCallsInside(machine, staged, folder);

  if (token.takeOwnership != PrivilegeState::Absent) privileges[kTakeOwnership] = token.takeOwnership;
  fuzz::Require(privileges == machine.security().privileges(), "the token's privileges are not the model's");
  std::vector<std::wstring> lines;
  if (s.rootPath.size() <= 3) lines.push_back(fuzz::SetupLogLine(L"RemoveFolder, ignore \"" + s.rootPath + L"\" folder\n"));
  fuzz::RequireLines(lines, machine.debugLines());
  fuzz::RequireEqual(s.rootPath, path.str(), "the path handed in");
  fuzz::RequireMachineClean();
  return 0;
}
