// Security of the simulated machine: SIDs and the accounts they name, the process token with its
// user, groups and privileges, security descriptors and access lists in the caller's memory, and
// the access check that the file stand-ins make. Every SID that AllocateAndInitializeSid hands
// out and every token handle is an entry of the handle table until FreeSid or CloseHandle.
#include "security.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "core.h"
#include "files.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

// The privileges Windows knows, by their values (a privilege's LUID is its value, high part 0).
struct PrivilegeName {
  // The low part of the privilege's LUID; LookupPrivilegeValueW hands it out and
  // AdjustTokenPrivileges looks it up by this number alone.
  DWORD value;
  const wchar_t* name;
};
// The only privileges LookupPrivilegeValueW and SecurityPart::privilege accept; a name not listed
// here fails with ERROR_NO_SUCH_PRIVILEGE or throws.
const PrivilegeName kPrivilegeNames[] = {
    {2, L"SeCreateTokenPrivilege"},         {3, L"SeAssignPrimaryTokenPrivilege"},
    {4, L"SeLockMemoryPrivilege"},          {5, L"SeIncreaseQuotaPrivilege"},
    {6, L"SeMachineAccountPrivilege"},      {7, L"SeTcbPrivilege"},
    {8, L"SeSecurityPrivilege"},            {9, L"SeTakeOwnershipPrivilege"},
    {10, L"SeLoadDriverPrivilege"},         {11, L"SeSystemProfilePrivilege"},
    {12, L"SeSystemtimePrivilege"},         {13, L"SeProfileSingleProcessPrivilege"},
    {14, L"SeIncreaseBasePriorityPrivilege"}, {15, L"SeCreatePagefilePrivilege"},
    {16, L"SeCreatePermanentPrivilege"},    {17, L"SeBackupPrivilege"},
    {18, L"SeRestorePrivilege"},            {19, L"SeShutdownPrivilege"},
    {20, L"SeDebugPrivilege"},              {21, L"SeAuditPrivilege"},
    {22, L"SeSystemEnvironmentPrivilege"},  {23, L"SeChangeNotifyPrivilege"},
    {24, L"SeRemoteShutdownPrivilege"},     {25, L"SeUndockPrivilege"},
    {26, L"SeSyncAgentPrivilege"},          {27, L"SeEnableDelegationPrivilege"},
    {28, L"SeManageVolumePrivilege"},       {29, L"SeImpersonatePrivilege"},
    {30, L"SeCreateGlobalPrivilege"},       {31, L"SeTrustedCredManAccessPrivilege"},
    {32, L"SeRelabelPrivilege"},            {33, L"SeIncreaseWorkingSetPrivilege"},
    {34, L"SeTimeZonePrivilege"},           {35, L"SeCreateSymbolicLinkPrivilege"},
};

// Linear search by name through the table; null when no entry's name matches.
const PrivilegeName* privilegeNamed(const std::wstring& name) {
  for (const PrivilegeName& p : kPrivilegeNames)
    if (sameText(p.name, name)) return &p;
  return nullptr;
}

// Falls back to "luid " and the number for a value missing from the table, e.g. 99 gives "luid
// 99", so journal text and the privileges() map still name it.
std::wstring privilegeText(DWORD value) {
  for (const PrivilegeName& p : kPrivilegeNames)
    if (p.value == value) return p.name;
  return L"luid " + dec(value);
}

// A privilege the token holds; a privilege absent from the token has no entry at all, which
// differs from holding it disabled.
struct HeldPrivilege {
  DWORD value;
  bool enabled;
  bool byDefault;
  // Folds the two flags into Windows attribute bits, e.g. enabled and byDefault gives
  // SE_PRIVILEGE_ENABLED_BY_DEFAULT | SE_PRIVILEGE_ENABLED; AdjustTokenPrivileges reports these as
  // the state before a change.
  DWORD attributes() const {
    return (byDefault ? SE_PRIVILEGE_ENABLED_BY_DEFAULT : 0) | (enabled ? SE_PRIVILEGE_ENABLED : 0);
  }
};

struct TokenGroup {
  Sid sid;
  DWORD attributes;
};

// A SID with the names LookupAccountSidW and LookupAccountNameW report for it; the list is
// searched in order and the first match wins.
struct Account {
  Sid sid;
  std::wstring domain, name;
  SID_NAME_USE use;
};

const wchar_t kComputerName[] = L"WINSIM-PC";

// The whole process token plus the account database; every reader and writer below takes the
// machine lock before touching it.
struct SecurityState {
  Sid user;
  std::vector<TokenGroup> groups;
  std::vector<HeldPrivilege> privileges;
  std::vector<Account> accounts;
};

// The state a reset installs: an elevated administrator whose token holds enabled groups, and
// Administrators marked SE_GROUP_OWNER so mayBecomeOwner accepts that SID as an owner.
SecurityState elevatedAdministrator() {
  SecurityState s;
  s.user = sidFromText(sids::kSetupUser);
  const DWORD member = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
  for (const std::wstring& g : {sids::kEveryone, sids::kInteractive, sids::kAuthenticatedUsers, sids::kUsers})
    s.groups.push_back({sidFromText(g), member});
  s.groups.push_back({sidFromText(sids::kAdministrators), member | SE_GROUP_OWNER});
  // Held but disabled, so AdjustTokenPrivileges can enable them; a privilege missing here can only
  // be added through SecurityPart::privilege.
  for (DWORD v : {5, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 22, 24, 25, 28, 33, 34, 35})
    s.privileges.push_back({v, false, false});
  // SeChangeNotifyPrivilege, SeImpersonatePrivilege and SeCreateGlobalPrivilege per the table
  // above, enabled and marked enabled by default.
  for (DWORD v : {23, 29, 30}) s.privileges.push_back({v, true, true});
  s.accounts = {
      {sidFromText(sids::kEveryone), L"", L"Everyone", SidTypeWellKnownGroup},
      {sidFromText(sids::kInteractive), L"NT AUTHORITY", L"INTERACTIVE", SidTypeWellKnownGroup},
      {sidFromText(sids::kAuthenticatedUsers), L"NT AUTHORITY", L"Authenticated Users", SidTypeWellKnownGroup},
      {sidFromText(sids::kSystem), L"NT AUTHORITY", L"SYSTEM", SidTypeWellKnownGroup},
      {sidFromText(sids::kAdministrators), L"BUILTIN", L"Administrators", SidTypeAlias},
      {sidFromText(sids::kUsers), L"BUILTIN", L"Users", SidTypeAlias},
      {sidFromText(sids::kTrustedInstaller), L"NT SERVICE", L"TrustedInstaller", SidTypeWellKnownGroup},
      {sidFromText(sids::kComputer), kComputerName, kComputerName, SidTypeDomain},
      {sidFromText(sids::kSetupUser), kComputerName, L"Tester", SidTypeUser},
  };
  return s;
}

// Default-constructed, i.e. empty, until the reset hook below assigns elevatedAdministrator().
SecurityState& state() {
  static SecurityState s;
  return s;
}

ResetHook hook([] { state() = elevatedAdministrator(); });

// Pointer into state().privileges; it stays valid only until that vector is changed, so callers
// use it at once.
HeldPrivilege* held(DWORD value) {
  for (HeldPrivilege& p : state().privileges)
    if (p.value == value) return &p;
  return nullptr;
}

// A privilege that is held but disabled counts the same as one not held.
bool privilegeEnabled(DWORD value) {
  const HeldPrivilege* p = held(value);
  return p != nullptr && p->enabled;
}

// Values from kPrivilegeNames: SeTakeOwnershipPrivilege and SeRestorePrivilege, the two privileges
// the access check and the owner check consult.
const DWORD kTakeOwnership = 9;
const DWORD kRestore = 18;

// The token holds `sid` as its user or as a group that counts for this kind of entry: enabled
// groups for allow entries, deny-only groups too for deny entries.
bool tokenHas(const Sid& sid, bool forDeny) {
  // The user SID always counts, whatever kind of entry is being matched; group attributes only
  // matter for groups.
  if (sid == state().user) return true;
  for (const TokenGroup& g : state().groups) {
    if (g.sid != sid) continue;
    // Disabled groups never match; a deny-only group matches deny entries alone, so it can take
    // access away but never grant it.
    if (g.attributes & SE_GROUP_ENABLED) return true;
    if (forDeny && (g.attributes & SE_GROUP_USE_FOR_DENY_ONLY)) return true;
  }
  return false;
}

// Replaces each generic bit by its file mapping and keeps every other bit, e.g. GENERIC_READ |
// DELETE becomes FILE_GENERIC_READ | DELETE.
ACCESS_MASK mapFileRights(ACCESS_MASK m) {
  ACCESS_MASK r = m & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (m & GENERIC_READ) r |= FILE_GENERIC_READ;
  if (m & GENERIC_WRITE) r |= FILE_GENERIC_WRITE;
  if (m & GENERIC_EXECUTE) r |= FILE_GENERIC_EXECUTE;
  if (m & GENERIC_ALL) r |= FILE_ALL_ACCESS;
  return r;
}

const Account* accountWithSid(const Sid& sid) {
  for (const Account& a : state().accounts)
    if (a.sid == sid) return &a;
  return nullptr;
}

// "name" or "domain\name"; the empty name is this computer's own account.
const Account* accountNamed(const std::wstring& text) {
  // With a backslash the domain must match too; without one the first account with that name in
  // list order wins, whatever its domain.
  size_t slash = text.find(L'\\');
  const std::wstring domain = slash == std::wstring::npos ? L"" : text.substr(0, slash);
  const std::wstring name = slash == std::wstring::npos ? text : text.substr(slash + 1);
  if (text.empty()) return accountWithSid(sidFromText(sids::kComputer));
  for (const Account& a : state().accounts) {
    if (!sameText(a.name, name)) continue;
    if (slash == std::wstring::npos || sameText(a.domain, domain)) return &a;
  }
  return nullptr;
}

// Takes the entry whose SID is `sid` out of `list`, if there is one.
template <class T>
void eraseSid(std::vector<T>& list, const Sid& sid) {
  // Removes only the first matching entry; a SID listed twice keeps its second entry.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->sid == sid) {
      list.erase(it);
      return;
    }
  }
}

// A SID that AllocateAndInitializeSid handed out; known by its own address.
struct SidBlock : Object {
  // The bytes live inside this shared object, so the address handed to the caller stays valid
  // until FreeSid drops the handle-table entry.
  explicit SidBlock(Sid s) : bytes(std::move(s)) {}
  std::string describe() const override { return Narrow(sidText(bytes)) + " from AllocateAndInitializeSid"; }
  Sid bytes;
};

struct TokenHandle : Object {
  explicit TokenHandle(DWORD a) : access(a) {}
  std::string describe() const override { return "of this process (access " + Narrow(hex(access)) + ")"; }
  // The access asked of OpenProcessToken; the token calls check it against the rights they need.
  DWORD access;
};

// The stand-ins name their parameter as Windows does (TokenHandle), hiding the type there.
std::shared_ptr<TokenHandle> tokenHandle(HANDLE h, const char* api) {
  return openAs<TokenHandle>(h, Kind::Token, api);
}


// Copies `text` and its terminator into a buffer of `*count` characters; when it does not fit,
// nothing is copied and false returned. *count receives the length without the terminator on
// success, the size needed with it otherwise.
bool copyName(const std::wstring& text, LPWSTR buffer, LPDWORD count) {
  // Precondition: count is not null. Example: "Tester" needs 7 characters; with *count 7 it is
  // copied and *count becomes 6, with *count 6 nothing is copied and *count becomes 7.
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (buffer == nullptr || *count < needed) {
    *count = needed;
    return false;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
  *count = needed - 1;
  return true;
}

// Journal text only, e.g. "SeDebugPrivilege=0x2"; reads the low part of each LUID and ignores the
// high part.
std::wstring privilegeListText(const TOKEN_PRIVILEGES* list) {
  if (list == nullptr) return L"(null)";
  std::wstring r;
  for (DWORD i = 0; i < list->PrivilegeCount; ++i) {
    if (i) r += L",";
    r += privilegeText(list->Privileges[i].Luid.LowPart) + L"=" + hex(list->Privileges[i].Attributes);
  }
  return r;
}

// The size of a TOKEN_PRIVILEGES holding `count` entries: the header up to the array plus one
// LUID_AND_ATTRIBUTES each, so zero changes still need the header bytes.
DWORD privilegeListBytes(DWORD count) {
  return static_cast<DWORD>(offsetof(TOKEN_PRIVILEGES, Privileges) + count * sizeof(LUID_AND_ATTRIBUTES));
}

// Rejects null and any descriptor whose revision InitializeSecurityDescriptor did not set, with
// ERROR_UNKNOWN_REVISION as the last error.
SECURITY_DESCRIPTOR* descriptorOf(PSECURITY_DESCRIPTOR p) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(p);
  if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
    setLastError(ERROR_UNKNOWN_REVISION);
    return nullptr;
  }
  return sd;
}

// Checks only the revision byte and that there are at most 15 subauthorities; the length that
// sidAt then reads follows from that count byte.
bool validSid(const void* p) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return b != nullptr && b[0] == 1 && b[1] <= 15;
}

// The entries of an access list in the caller's memory; false when the list is malformed.
bool readAccessList(const ACL* acl, std::vector<Ace>& out) {
  // Each entry is a 4-byte header, a 4-byte mask and a SID at offset 8; entries are rejected when
  // shorter than 16 bytes, when they run past AclSize, or when their SID does not fit. Example: a
  // SID with two subauthorities is 16 bytes, making a 24-byte entry.
  if (acl->AclRevision < ACL_REVISION || acl->AclRevision > 4 || acl->AclSize < sizeof(ACL)) return false;
  const BYTE* base = reinterpret_cast<const BYTE*>(acl);
  size_t at = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    ACE_HEADER header;
    if (at + sizeof(header) > acl->AclSize) return false;
    std::memcpy(&header, base + at, sizeof(header));
    const size_t sidAt8 = at + 8;
    if (header.AceSize < 8 + 8 || at + header.AceSize > acl->AclSize || !validSid(base + sidAt8)) return false;
    Ace ace;
    ace.type = header.AceType;
    ace.flags = header.AceFlags;
    std::memcpy(&ace.mask, base + at + sizeof(header), sizeof(ace.mask));
    ace.sid = sidAt(base + sidAt8);
    if (8 + ace.sid.size() > header.AceSize) return false;
    out.push_back(ace);
    // Advances by the size the header states, not by the SID's size, so padding after a SID is
    // skipped.
    at += header.AceSize;
  }
  return true;
}

// Where the entries of `acl` end: the offset of the first free byte.
size_t accessListEnd(const ACL* acl) {
  // Trusts each header's size; AddAccessAllowedAce appends its new entry at the offset returned
  // here.
  const BYTE* base = reinterpret_cast<const BYTE*>(acl);
  size_t at = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    ACE_HEADER header;
    std::memcpy(&header, base + at, sizeof(header));
    at += header.AceSize;
  }
  return at;
}

}  // namespace

// ---- SIDs ----

Sid sidFromText(const std::wstring& text) {
  // Parses "S-1-" then dash-separated decimal numbers: the first is the authority, the rest are
  // subauthorities. Example: "S-1-5-32-544" gives parts {5, 32, 544}, so a 16-byte SID with count
  // 2, authority bytes 00 00 00 00 00 05, and 32 and 544 as 4-byte subauthorities.
  if (text.compare(0, 4, L"S-1-") != 0) throw std::invalid_argument("not a SID: " + Narrow(text));
  std::vector<unsigned long long> parts;
  size_t at = 4;
  while (at <= text.size()) {
    size_t end = text.find(L'-', at);
    if (end == std::wstring::npos) end = text.size();
    // An empty part, as in "S-1-" alone or a trailing or doubled dash, throws; a non-digit part
    // throws from stoull.
    if (end == at) throw std::invalid_argument("not a SID: " + Narrow(text));
    parts.push_back(std::stoull(text.substr(at, end - at)));
    at = end + 1;
  }
  // At most 16 parts, an authority plus 15 subauthorities, the same limit validSid enforces.
  if (parts.empty() || parts.size() > 16) throw std::invalid_argument("not a SID: " + Narrow(text));
  Sid sid(8 + 4 * (parts.size() - 1), 0);
  sid[0] = 1;
  sid[1] = static_cast<BYTE>(parts.size() - 1);
  // The authority is stored big-endian in six bytes, while subauthorities below are copied in
  // native byte order.
  for (int i = 0; i < 6; ++i) sid[2 + i] = static_cast<BYTE>(parts[0] >> (8 * (5 - i)));
  for (size_t i = 1; i < parts.size(); ++i) {
    DWORD sub = static_cast<DWORD>(parts[i]);
    std::memcpy(&sid[8 + 4 * (i - 1)], &sub, 4);
  }
  return sid;
}

// The inverse of sidFromText; bytes past the last whole 4-byte subauthority are ignored, and
// anything under 8 bytes reads as "(no SID)".
std::wstring sidText(const Sid& sid) {
  if (sid.size() < 8) return L"(no SID)";
  unsigned long long authority = 0;
  for (int i = 0; i < 6; ++i) authority = (authority << 8) | sid[2 + i];
  std::wstring text = L"S-" + dec(sid[0]) + L"-" + dec(static_cast<int64_t>(authority));
  for (size_t at = 8; at + 4 <= sid.size(); at += 4) {
    DWORD sub;
    std::memcpy(&sub, &sid[at], 4);
    text += L"-" + dec(sub);
  }
  return text;
}

// Precondition: p points at a SID whose count byte is trustworthy (checked by validSid); the copy
// is 8 + 4 × count bytes.
Sid sidAt(const void* p) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return Sid(b, b + 8 + 4 * b[1]);
}

// Owner Administrators; SYSTEM and Administrators get full access and Users read and execute, all
// as allow entries with no inheritance flags.
Security defaultFileSecurity() {
  Security s;
  s.owner = sidFromText(sids::kAdministrators);
  s.accessList = {
      {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, sidFromText(sids::kSystem)},
      {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, sidFromText(sids::kAdministrators)},
      {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, sidFromText(sids::kUsers)},
  };
  return s;
}

// Walks the list in order and settles each wanted bit at the first entry that matches it, so an
// earlier allow beats a later deny and the reverse. The privilege and owner rights are granted
// first, so no deny entry can remove them. A descriptor with no list grants everything. Example:
// GENERIC_READ maps to FILE_GENERIC_READ, and with default file security the enabled Users group's
// entry grants all of it.
bool accessGranted(const Security& security, ACCESS_MASK wanted) {
  Guard g(machineLock());
  wanted = mapFileRights(wanted);
  ACCESS_MASK granted = 0;
  if ((wanted & WRITE_OWNER) && privilegeEnabled(kTakeOwnership)) granted |= WRITE_OWNER;
  if (tokenHas(security.owner, false)) granted |= READ_CONTROL | WRITE_DAC;
  if (!security.hasAccessList) return true;
  ACCESS_MASK denied = 0;
  for (const Ace& ace : security.accessList) {
    // Inherit-only entries apply to children only and take no part in this object's check.
    if (ace.flags & INHERIT_ONLY_ACE) continue;
    const ACCESS_MASK undecided = mapFileRights(ace.mask) & wanted & ~granted & ~denied;
    if (ace.type == ACCESS_ALLOWED_ACE_TYPE && tokenHas(ace.sid, false)) granted |= undecided;
    if (ace.type == ACCESS_DENIED_ACE_TYPE && tokenHas(ace.sid, true)) denied |= undecided;
  }
  return (granted & wanted) == wanted;
}

// The token may assign its user, any of its groups marked SE_GROUP_OWNER (whether or not that
// group is enabled), or any SID at all while SeRestorePrivilege is enabled.
bool mayBecomeOwner(const Sid& owner) {
  Guard g(machineLock());
  if (owner == state().user || privilegeEnabled(kRestore)) return true;
  for (const TokenGroup& group : state().groups)
    if (group.sid == owner && (group.attributes & SE_GROUP_OWNER)) return true;
  return false;
}

// ---- the test-facing part ----

SecurityPart& Machine::security() {
  static SecurityPart part;
  return part;
}

SecurityPart& SecurityPart::user(const std::wstring& sid) {
  Guard g(machineLock());
  state().user = sidFromText(sid);
  return *this;
}

// Replaces the attributes of a group already held instead of adding a second entry for the same
// SID.
SecurityPart& SecurityPart::group(const std::wstring& sid, DWORD attributes) {
  Guard g(machineLock());
  Sid bytes = sidFromText(sid);
  for (TokenGroup& tg : state().groups) {
    if (tg.sid == bytes) {
      tg.attributes = attributes;
      return *this;
    }
  }
  state().groups.push_back({bytes, attributes});
  return *this;
}

SecurityPart& SecurityPart::withoutGroup(const std::wstring& sid) {
  Guard g(machineLock());
  eraseSid(state().groups, sidFromText(sid));
  return *this;
}

// Unknown names throw rather than fail quietly. Absent removes the privilege; Enabled or Disabled
// sets it in place, and a newly added one is never marked enabled by default.
SecurityPart& SecurityPart::privilege(const std::wstring& name, PrivilegeState wanted) {
  Guard g(machineLock());
  const PrivilegeName* known = privilegeNamed(name);
  if (known == nullptr) throw std::invalid_argument("no such privilege: " + Narrow(name));
  auto& list = state().privileges;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->value != known->value) continue;
    if (wanted == PrivilegeState::Absent)
      list.erase(it);
    else
      it->enabled = wanted == PrivilegeState::Enabled;
    return *this;
  }
  if (wanted != PrivilegeState::Absent) list.push_back({known->value, wanted == PrivilegeState::Enabled, false});
  return *this;
}

// An unknown name reports Absent here instead of throwing.
PrivilegeState SecurityPart::privilege(const std::wstring& name) const {
  Guard g(machineLock());
  const PrivilegeName* known = privilegeNamed(name);
  const HeldPrivilege* p = known ? held(known->value) : nullptr;
  if (p == nullptr) return PrivilegeState::Absent;
  return p->enabled ? PrivilegeState::Enabled : PrivilegeState::Disabled;
}

// Keyed by privilegeText, so a value missing from the table appears as "luid N".
std::map<std::wstring, PrivilegeState> SecurityPart::privileges() const {
  Guard g(machineLock());
  std::map<std::wstring, PrivilegeState> r;
  for (const HeldPrivilege& p : state().privileges)
    r[privilegeText(p.value)] = p.enabled ? PrivilegeState::Enabled : PrivilegeState::Disabled;
  return r;
}

// Removes any account with the same SID first, so each SID maps to the last names given for it.
SecurityPart& SecurityPart::account(const std::wstring& sid, const std::wstring& domain, const std::wstring& name,
                                    SID_NAME_USE use) {
  Guard g(machineLock());
  withoutAccount(sid);
  state().accounts.push_back({sidFromText(sid), domain, name, use});
  return *this;
}

SecurityPart& SecurityPart::withoutAccount(const std::wstring& sid) {
  Guard g(machineLock());
  eraseSid(state().accounts, sidFromText(sid));
  return *this;
}

}  // namespace winsim

using namespace winsim;

// ---- the process token ----

HANDLE WINAPI GetCurrentProcess() {
  // The pseudo-handle value -1, which OpenProcessToken requires; it is never an entry of the
  // handle table.
  StandIn call("GetCurrentProcess", {});
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

// Each success adds a new token entry to the handle table that records DesiredAccess;
// AdjustTokenPrivileges and GetTokenInformation check their needed rights against it.
BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  StandIn call("OpenProcessToken", {handleText(ProcessHandle), hex(DesiredAccess)});
  if (call.fails()) return FALSE;
  if (ProcessHandle != reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1))) {
    problem("OpenProcessToken: only the current process's token is simulated");
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *TokenHandle = addObject(Kind::Token, std::make_shared<::winsim::TokenHandle>(DesiredAccess));
  return TRUE;
}

BOOL WINAPI LookupPrivilegeValueW(LPCWSTR lpSystemName, LPCWSTR lpName, PLUID lpLuid) {
  StandIn call("LookupPrivilegeValueW", {str(lpSystemName), str(lpName)});
  if (call.fails(str(lpName))) return FALSE;
  const PrivilegeName* known = lpName ? privilegeNamed(lpName) : nullptr;
  if (known == nullptr) {
    setLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  // The LUID is the table value with high part 0, the same form AdjustTokenPrivileges looks up.
  lpLuid->LowPart = known->value;
  lpLuid->HighPart = 0;
  return TRUE;
}

BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                  DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength) {
  StandIn call("AdjustTokenPrivileges", {handleText(TokenHandle), dec(DisableAllPrivileges),
                                         DisableAllPrivileges ? std::wstring(L"(ignored)") : privilegeListText(NewState),
                                         dec(BufferLength), ptr(PreviousState)});
  // An unknown handle is reported before any scripted failure is applied.
  auto token = tokenHandle(TokenHandle, "AdjustTokenPrivileges");
  if (!token) return FALSE;
  if (call.fails()) return FALSE;
  if ((!DisableAllPrivileges && NewState == nullptr) || (PreviousState != nullptr && ReturnLength == nullptr)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Asking for PreviousState needs TOKEN_QUERY as well as TOKEN_ADJUST_PRIVILEGES.
  const DWORD needs = TOKEN_ADJUST_PRIVILEGES | (PreviousState ? TOKEN_QUERY : 0);
  if ((token->access & needs) != needs) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // What changes: privilege, new state, attributes before.
  struct Change {
    HeldPrivilege* privilege;
    bool enable;
    DWORD before;
  };
  // Changes are gathered first and applied only at the end, so a PreviousState buffer that is too
  // small leaves the token untouched.
  std::vector<Change> changes;
  bool allAssigned = true;
  if (DisableAllPrivileges) {
    for (HeldPrivilege& p : state().privileges)
      if (p.enabled) changes.push_back({&p, false, p.attributes()});
  } else {
    for (DWORD i = 0; i < NewState->PrivilegeCount; ++i) {
      HeldPrivilege* p = held(NewState->Privileges[i].Luid.LowPart);
      // A privilege the token does not hold, or a LUID with a nonzero high part, is skipped; the
      // call still returns TRUE but sets ERROR_NOT_ALL_ASSIGNED.
      if (p == nullptr || NewState->Privileges[i].Luid.HighPart != 0) {
        allAssigned = false;
        continue;
      }
      const bool enable = (NewState->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
      // Only real transitions are recorded, so PreviousState lists just the privileges whose state
      // changes, each with its attributes from before.
      if (enable != p->enabled) changes.push_back({p, enable, p->attributes()});
    }
  }
  if (PreviousState != nullptr) {
    // Example: one change needs the 4-byte count plus one 12-byte LUID_AND_ATTRIBUTES, 16 bytes;
    // ReturnLength receives that even when the buffer is short.
    const DWORD bytes = privilegeListBytes(static_cast<DWORD>(changes.size()));
    *ReturnLength = bytes;
    if (BufferLength < bytes) {
      setLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    PreviousState->PrivilegeCount = static_cast<DWORD>(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
      PreviousState->Privileges[i].Luid.LowPart = changes[i].privilege->value;
      PreviousState->Privileges[i].Luid.HighPart = 0;
      PreviousState->Privileges[i].Attributes = changes[i].before;
    }
  }
  for (const Change& c : changes) c.privilege->enabled = c.enable;
  // The last error is set on success too, so callers must read ERROR_NOT_ALL_ASSIGNED from
  // GetLastError even though TRUE is returned.
  setLastError(allAssigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength) {
  StandIn call("GetTokenInformation",
               {handleText(TokenHandle), dec(TokenInformationClass), dec(TokenInformationLength)});
  auto token = tokenHandle(TokenHandle, "GetTokenInformation");
  if (!token) return FALSE;
  if (call.fails()) return FALSE;
  if (TokenInformationClass != TokenUser) {
    problem("GetTokenInformation: only TokenUser is simulated");
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(token->access & TOKEN_QUERY)) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const Sid& user = state().user;
  // The SID is placed right after the TOKEN_USER in the caller's buffer, and User.Sid points
  // there; e.g. a SID with five subauthorities adds 8 + 4 × 5 = 28 bytes.
  const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + user.size());
  *ReturnLength = needed;
  if (TokenInformation == nullptr || TokenInformationLength < needed) {
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* record = static_cast<TOKEN_USER*>(TokenInformation);
  BYTE* sid = static_cast<BYTE*>(TokenInformation) + sizeof(TOKEN_USER);
  std::memcpy(sid, user.data(), user.size());
  record->User.Sid = sid;
  record->User.Attributes = 0;
  return TRUE;
}

// ---- SIDs and accounts ----

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid) {
  // The SID is built before the fault check so the journal and a scripted failure keyed by its
  // text can name it; a count over 8 builds a SID with no subauthorities only for that text.
  const DWORD subs[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                         nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
  Sid sid(8 + 4 * static_cast<size_t>(nSubAuthorityCount <= 8 ? nSubAuthorityCount : 0), 0);
  sid[0] = 1;
  sid[1] = nSubAuthorityCount <= 8 ? nSubAuthorityCount : 0;
  std::memcpy(&sid[2], pIdentifierAuthority->Value, 6);
  for (BYTE i = 0; i < sid[1]; ++i) std::memcpy(&sid[8 + 4 * i], &subs[i], 4);
  StandIn call("AllocateAndInitializeSid", {sidText(sid), dec(nSubAuthorityCount)});
  if (call.fails(sidText(sid))) return FALSE;
  if (nSubAuthorityCount > 8) {
    setLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // The handle-table entry is keyed by the address of the SID bytes themselves, which is the
  // pointer FreeSid later receives.
  auto block = std::make_shared<SidBlock>(sid);
  *pSid = block->bytes.data();
  addObjectAt(*pSid, Kind::Sid, block);
  return TRUE;
}

PVOID WINAPI FreeSid(PSID pSid) {
  auto block = findAs<SidBlock>(pSid, Kind::Sid);
  StandIn call("FreeSid", {block ? sidText(block->bytes) : ptr(pSid)});
  // Returns null on success and gives the pointer back when it was not a SID from
  // AllocateAndInitializeSid.
  return removeObject(pSid, Kind::Sid, "FreeSid") ? nullptr : pSid;
}

DWORD WINAPI GetLengthSid(PSID pSid) {
  // 8 + 4 × subauthority count, read from the SID's own count byte.
  StandIn call("GetLengthSid", {sidText(sidAt(pSid))});
  return static_cast<DWORD>(sidAt(pSid).size());
}

BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName,
                              LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse) {
  const std::wstring text = validSid(Sid) ? sidText(sidAt(Sid)) : L"(invalid SID)";
  StandIn call("LookupAccountSidW", {str(lpSystemName), text, dec(*cchName), dec(*cchReferencedDomainName)});
  if (call.fails(text)) return FALSE;
  if (!validSid(Sid)) {
    setLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  const Account* account = accountWithSid(sidAt(Sid));
  if (account == nullptr) {
    setLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  // Both names are attempted; if either does not fit, both counts get their full need including
  // the terminator, even though the one that fitted may already be copied.
  DWORD nameRoom = *cchName, domainRoom = *cchReferencedDomainName;
  const bool nameFits = copyName(account->name, Name, &nameRoom);
  const bool domainFits = copyName(account->domain, ReferencedDomainName, &domainRoom);
  if (!nameFits || !domainFits) {
    *cchName = static_cast<DWORD>(account->name.size() + 1);
    *cchReferencedDomainName = static_cast<DWORD>(account->domain.size() + 1);
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *cchName = nameRoom;
  *cchReferencedDomainName = domainRoom;
  *peUse = account->use;
  return TRUE;
}

BOOL WINAPI LookupAccountNameW(LPCWSTR lpSystemName, LPCWSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                               LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse) {
  StandIn call("LookupAccountNameW",
               {str(lpSystemName), str(lpAccountName), dec(*cbSid), dec(*cchReferencedDomainName)});
  if (call.fails(str(lpAccountName))) return FALSE;
  // The empty name returns the computer's own account, as accountNamed does.
  const Account* account = lpAccountName ? accountNamed(lpAccountName) : nullptr;
  if (account == nullptr) {
    setLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  const DWORD sidBytes = static_cast<DWORD>(account->sid.size());
  DWORD domainRoom = *cchReferencedDomainName;
  const bool domainFits = copyName(account->domain, ReferencedDomainName, &domainRoom);
  // On any shortfall both needs are reported together so one retry with larger buffers can
  // succeed.
  if (Sid == nullptr || *cbSid < sidBytes || !domainFits) {
    *cbSid = sidBytes;
    *cchReferencedDomainName = static_cast<DWORD>(account->domain.size() + 1);
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(Sid, account->sid.data(), sidBytes);
  *cbSid = sidBytes;
  *cchReferencedDomainName = domainRoom;
  *peUse = account->use;
  return TRUE;
}

// ---- access lists ----

BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
  StandIn call("InitializeAcl", {dec(nAclLength), dec(dwAclRevision)});
  if (call.fails()) return FALSE;
  // Too small for the header fails with ERROR_INSUFFICIENT_BUFFER; a size that does not fit the
  // 16-bit AclSize or an unsupported revision fails with ERROR_INVALID_PARAMETER.
  if (nAclLength < sizeof(ACL)) {
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (nAclLength > 0xFFFF || dwAclRevision < ACL_REVISION || dwAclRevision > 4) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pAcl->AclRevision = static_cast<BYTE>(dwAclRevision);
  pAcl->Sbz1 = 0;
  // AclSize counts the header too; e.g. 8 + 24 = 32 bytes holds exactly one entry whose SID has
  // two subauthorities.
  pAcl->AclSize = static_cast<WORD>(nAclLength);
  pAcl->AceCount = 0;
  pAcl->Sbz2 = 0;
  return TRUE;
}

BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
  StandIn call("AddAccessAllowedAce",
               {dec(dwAceRevision), hex(AccessMask), validSid(pSid) ? sidText(sidAt(pSid)) : L"(invalid SID)"});
  if (call.fails()) return FALSE;
  if (!validSid(pSid)) {
    setLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // The entry's revision may not exceed the list's own revision.
  if (pAcl->AclRevision < ACL_REVISION || pAcl->AclRevision > 4 || dwAceRevision > pAcl->AclRevision) {
    setLastError(ERROR_REVISION_MISMATCH);
    return FALSE;
  }
  const Sid sid = sidAt(pSid);
  const size_t end = accessListEnd(pAcl);
  // Header and mask take 8 bytes and the SID follows at once, the layout readAccessList expects.
  const size_t aceBytes = 8 + sid.size();
  if (end + aceBytes > pAcl->AclSize) {
    setLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
    return FALSE;
  }
  BYTE* at = reinterpret_cast<BYTE*>(pAcl) + end;
  ACE_HEADER header = {ACCESS_ALLOWED_ACE_TYPE, 0, static_cast<WORD>(aceBytes)};
  std::memcpy(at, &header, sizeof(header));
  std::memcpy(at + sizeof(header), &AccessMask, sizeof(AccessMask));
  std::memcpy(at + 8, sid.data(), sid.size());
  ++pAcl->AceCount;
  return TRUE;
}

// ---- security descriptors ----

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  StandIn call("InitializeSecurityDescriptor", {dec(dwRevision)});
  if (call.fails()) return FALSE;
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
    setLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  *sd = SECURITY_DESCRIPTOR();
  sd->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner, BOOL bOwnerDefaulted) {
  StandIn call("SetSecurityDescriptorOwner",
               {pOwner && validSid(pOwner) ? sidText(sidAt(pOwner)) : ptr(pOwner), dec(bOwnerDefaulted)});
  if (call.fails()) return FALSE;
  SECURITY_DESCRIPTOR* sd = descriptorOf(pSecurityDescriptor);
  if (sd == nullptr) return FALSE;
  // Stores the caller's pointer, so the SID must outlive every use of the descriptor.
  sd->Owner = pOwner;
  sd->Control = static_cast<WORD>((sd->Control & ~SE_OWNER_DEFAULTED) | (bOwnerDefaulted ? SE_OWNER_DEFAULTED : 0));
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                      BOOL bDaclDefaulted) {
  StandIn call("SetSecurityDescriptorDacl", {dec(bDaclPresent), ptr(pDacl), dec(bDaclDefaulted)});
  if (call.fails()) return FALSE;
  SECURITY_DESCRIPTOR* sd = descriptorOf(pSecurityDescriptor);
  if (sd == nullptr) return FALSE;
  // Both DACL flags are cleared first; "defaulted" is set only together with "present", and a
  // descriptor without a list keeps a null Dacl.
  WORD control = static_cast<WORD>(sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  if (bDaclPresent) control |= SE_DACL_PRESENT | (bDaclDefaulted ? SE_DACL_DEFAULTED : 0);
  sd->Control = control;
  // The caller's list is kept by pointer, as with the owner; SetFileSecurityW reads it later.
  sd->Dacl = bDaclPresent ? pDacl : nullptr;
  return TRUE;
}

BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  StandIn call("SetFileSecurityW", {str(lpFileName), hex(SecurityInformation)});
  if (call.fails(str(lpFileName))) return FALSE;
  const SECURITY_DESCRIPTOR* sd = static_cast<const SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  const bool writeOwner = (SecurityInformation & OWNER_SECURITY_INFORMATION) != 0;
  const bool writeList = (SecurityInformation & DACL_SECURITY_INFORMATION) != 0;
  // Only owner and DACL information may be written; any other bit fails the whole call before
  // anything changes.
  if (sd == nullptr || (SecurityInformation & ~(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION)) != 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
    setLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  if (writeOwner && !validSid(sd->Owner)) {
    setLastError(ERROR_INVALID_OWNER);
    return FALSE;
  }
  // What the descriptor carries, read before the object is touched.
  Sid owner = writeOwner ? sidAt(sd->Owner) : Sid();
  // A DACL that is absent or null gives the file no access list, which accessGranted treats as
  // granting every access.
  const bool nullList = writeList && (!(sd->Control & SE_DACL_PRESENT) || sd->Dacl == nullptr);
  std::vector<Ace> list;
  if (writeList && !nullList && !readAccessList(sd->Dacl, list)) {
    setLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  // The callback checks against the file's current security: WRITE_OWNER for the owner, WRITE_DAC
  // for the list; the owner is checked before anything is written, and a nonzero result becomes
  // the last error.
  const DWORD error = changeFileSecurity(lpFileName, [&](Security& security) -> DWORD {
    const ACCESS_MASK wanted = (writeOwner ? WRITE_OWNER : 0) | (writeList ? WRITE_DAC : 0);
    if (!accessGranted(security, wanted)) return ERROR_ACCESS_DENIED;
    if (writeOwner && !mayBecomeOwner(owner)) return ERROR_INVALID_OWNER;
    if (writeOwner) security.owner = owner;
    if (writeList) {
      security.hasAccessList = !nullList;
      security.accessList = list;
    }
    return 0;
  });
  if (error != 0) {
    setLastError(error);
    return FALSE;
  }
  return TRUE;
}
