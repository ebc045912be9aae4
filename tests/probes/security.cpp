// Probe: what the forced folder removal asks of the security calls. The Administrators group's
// SID and the names it goes by, lookups by name, AdjustTokenPrivileges on a privilege the token
// lacks and on the take-ownership privilege with its previous state put back, and access lists
// that are too small. Sizes of records that hold pointers are not shown (they differ between
// the builds). Known differences of Wine: a SID lookup into a small buffer asks for sizes
// without the null; the empty name is BUILTIN's SID (Windows: this computer's own, 24 bytes).
#include "probe.h"

namespace {

std::wstring Result(BOOL ok) { return ok ? L"ok" : L"error " + Number(GetLastError()); }

void SayNameLookup(const WCHAR* name) {
  BYTE sid[256];
  DWORD sidBytes = sizeof(sid);
  WCHAR domain[256];
  DWORD domainChars = 256;
  SID_NAME_USE use = SidTypeInvalid;
  BOOL ok = LookupAccountNameW(nullptr, name, sid, &sidBytes, domain, &domainChars, &use);
  Say(L"name " + Quote(name) + L": " + Result(ok) +
      (ok ? L" SID bytes " + Number(sidBytes) + L" domain " + Quote(domain) + L" use " + Number(use) : L""));
}

// Sets the take-ownership or another privilege; says the result, the last error and what the
// previous state lists.
TOKEN_PRIVILEGES Adjust(HANDLE token, const WCHAR* name, DWORD attributes) {
  TOKEN_PRIVILEGES wanted;
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = attributes;
  LookupPrivilegeValueW(nullptr, name, &wanted.Privileges[0].Luid);
  TOKEN_PRIVILEGES previous;
  previous.PrivilegeCount = 99;
  DWORD bytes = 0;
  SetLastError(0xDEAD);
  BOOL ok = AdjustTokenPrivileges(token, FALSE, &wanted, sizeof(previous), &previous, &bytes);
  std::wstring line = L"adjust " + Quote(name) + L" to " + Hex(attributes) + L": " + (ok ? L"ok" : L"failed") +
                      L", last error " + Number(GetLastError());
  if (ok) {
    line += L", previous state lists " + Number(previous.PrivilegeCount);
    if (previous.PrivilegeCount == 1) line += L" with attributes " + Hex(previous.Privileges[0].Attributes);
  }
  Say(line);
  return previous;
}

}  // namespace

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\security.exe");

  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  Say(L"build S-1-5-32-544: " + Result(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                                                 DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)));
  Say(L"its length: " + Number(GetLengthSid(administrators)));
  WCHAR name[256], domain[256];
  DWORD nameChars = 256, domainChars = 256;
  SID_NAME_USE use = SidTypeInvalid;
  BOOL ok = LookupAccountSidW(nullptr, administrators, name, &nameChars, domain, &domainChars, &use);
  Say(L"its name: " + Result(ok) + L" " + Quote(domain) + L"\\" + Quote(name) + L" use " + Number(use) +
      L" counts " + Number(nameChars) + L" " + Number(domainChars));
  nameChars = 3;
  domainChars = 256;
  const std::wstring small = Result(LookupAccountSidW(nullptr, administrators, name, &nameChars, domain, &domainChars, &use));
  Say(L"its name into 3 characters: " + small + L", asks for " + Number(nameChars) + L" and " + Number(domainChars));
  FreeSid(administrators);

  SayNameLookup(L"Administrators");
  SayNameLookup(L"administrators");
  SayNameLookup(L"BUILTIN\\Administrators");
  SayNameLookup(L"Everyone");
  SayNameLookup(L"Nobody Here");
  BYTE computer[256];
  DWORD computerBytes = sizeof(computer);
  domainChars = 256;
  ok = LookupAccountNameW(nullptr, L"", computer, &computerBytes, domain, &domainChars, &use);
  Say(L"the empty name: " + Result(ok) + (ok ? L" SID bytes " + Number(computerBytes) + L" use " + Number(use) : L""));

  HANDLE token = nullptr;
  Say(L"open token: " + Result(OpenProcessToken(GetCurrentProcess(), TOKEN_READ | TOKEN_ADJUST_PRIVILEGES, &token)));
  Adjust(token, L"SeCreateTokenPrivilege", SE_PRIVILEGE_ENABLED);
  TOKEN_PRIVILEGES previous = Adjust(token, L"SeTakeOwnershipPrivilege", SE_PRIVILEGE_ENABLED);
  SetLastError(0xDEAD);
  ok = AdjustTokenPrivileges(token, FALSE, &previous, 0, nullptr, nullptr);
  Say(L"put the previous state back: " + Result(ok) + L", last error " + Number(GetLastError()));
  Adjust(token, L"SeTakeOwnershipPrivilege", SE_PRIVILEGE_ENABLED);
  Adjust(token, L"SeTakeOwnershipPrivilege", 0);
  BYTE record[8];
  DWORD recordBytes = 0;
  Say(L"user record into 8 bytes: " + Result(GetTokenInformation(token, TokenUser, record, sizeof(record), &recordBytes)));
  CloseHandle(token);

  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  alignas(DWORD) BYTE memory[64];
  PACL acl = reinterpret_cast<PACL>(memory);
  Say(L"list of 4 bytes: " + Result(InitializeAcl(acl, 4, ACL_REVISION)));
  const DWORD exact = GetLengthSid(everyone) + 16;
  Say(L"list of " + Number(exact) + L" bytes: " + Result(InitializeAcl(acl, exact, ACL_REVISION)));
  Say(L"its entry: " + Result(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone)));
  Say(L"a second entry: " + Result(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone)));
  Say(L"entries " + Number(acl->AceCount) + L", size " + Number(acl->AclSize));
  FreeSid(everyone);
  return 0;
}
