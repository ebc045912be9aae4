// The simulated security: SIDs and their leak report, account lookups, the token's privileges as
// AdjustTokenPrivileges changes them, access lists built in the caller's memory, and the rules
// SetFileSecurityW checks.
#include <windows.h>

#include <cstring>
#include <string>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using winsim::Allow;
using winsim::Deny;
using winsim::PrivilegeState;
namespace sids = winsim::sids;

namespace {

class SimSecurity : public MachineTest {
 protected:
  // Maps success to 0 so that cases can compare a single error number. It cannot see an error set
  // alongside success, so ERROR_NOT_ALL_ASSIGNED is read with GetLastError directly.
  static DWORD ErrorOf(BOOL ok) { return ok ? 0 : GetLastError(); }
  // The default access both reads and adjusts. Passing TOKEN_QUERY alone gives a token that
  // AdjustTokenPrivileges refuses.
  HANDLE OpenToken(DWORD access = TOKEN_READ | TOKEN_ADJUST_PRIVILEGES) {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), access, &token));
    return token;
  }
  // Builds a one-entry list from a LUID's low part, the form the tests below use to name
  // privileges.
  static TOKEN_PRIVILEGES One(DWORD luid, DWORD attributes) {
    TOKEN_PRIVILEGES p;
    p.PrivilegeCount = 1;
    p.Privileges[0].Luid.LowPart = luid;
    p.Privileges[0].Luid.HighPart = 0;
    p.Privileges[0].Attributes = attributes;
    return p;
  }
};

// LUID low parts: 9 is the one machine.security() reports as SeTakeOwnershipPrivilege, and 2 is
// one the token lacks.
const DWORD kTakeOwnership = 9;
const DWORD kCreateToken = 2;

TEST_F(SimSecurity, SidsAreHandedOutUntilFreed) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  // Two subauthorities, so the SID is 8 + 2 * 4 = 16 bytes.
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid));
  EXPECT_EQ(16u, GetLengthSid(sid));
  // Each allocated SID is listed as a leak, in its S-1-5-32-544 form, until it is freed.
  EXPECT_THAT(machine.leaks(), ElementsAre("SID S-1-5-32-544 from AllocateAndInitializeSid"));
  EXPECT_EQ(nullptr, FreeSid(sid));
  // A second free returns the SID itself, as FreeSid does on failure, and records a problem.
  EXPECT_EQ(sid, FreeSid(sid));
  EXPECT_THAT(machine.problems(), ElementsAre("FreeSid: unknown or already closed SID"));
  // Leaves a fresh machine behind, so the staged double free does not remain.
  winsim::Machine::fresh();
}

TEST_F(SimSecurity, LooksAccountsUpBothWays) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins));
  WCHAR name[64], domain[64];
  DWORD nameChars = 64, domainChars = 64;
  SID_NAME_USE use;
  EXPECT_TRUE(LookupAccountSidW(nullptr, admins, name, &nameChars, domain, &domainChars, &use));
  EXPECT_EQ(std::wstring(L"Administrators"), name);
  EXPECT_EQ(std::wstring(L"BUILTIN"), domain);
  // 14 is the length of Administrators without its null.
  EXPECT_EQ(14u, nameChars);
  EXPECT_EQ(SidTypeAlias, use);
  // Too short: the call fails and writes back the counts needed with the null, which are 15 and
  // BUILTIN's 7 + 1 = 8.
  nameChars = 3;
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER),
            ErrorOf(LookupAccountSidW(nullptr, admins, name, &nameChars, domain, &domainChars, &use)));
  EXPECT_EQ(15u, nameChars);
  EXPECT_EQ(8u, domainChars);
  FreeSid(admins);

  struct Case { const WCHAR* name; DWORD error; DWORD sidBytes; SID_NAME_USE use; };
  // Qualified names must carry the right domain. SID sizes follow the subauthority count as 8 +
  // 4n: Everyone, with one, is 12; Administrators, with two, is 16; the computer's own domain,
  // with four, is 24.
  for (const Case& c : std::initializer_list<Case>{
           {L"administrators", 0, 16, SidTypeAlias},
           {L"BUILTIN\\Administrators", 0, 16, SidTypeAlias},
           {L"NT AUTHORITY\\Administrators", ERROR_NONE_MAPPED, 0, SidTypeAlias},
           {L"Everyone", 0, 12, SidTypeWellKnownGroup},
           {L"", 0, 24, SidTypeDomain},  // this computer's own account
           {L"Nobody", ERROR_NONE_MAPPED, 0, SidTypeAlias},
       }) {
    BYTE sid[64];
    DWORD sidBytes = sizeof(sid);
    // The call writes domainChars and use back, so both are reset before each case; sidBytes and
    // use are checked only on success.
    domainChars = 64;
    use = SidTypeInvalid;
    EXPECT_EQ(c.error, ErrorOf(LookupAccountNameW(nullptr, c.name, sid, &sidBytes, domain, &domainChars, &use)))
        << Narrow(c.name);
    if (c.error == 0) {
      EXPECT_EQ(c.sidBytes, sidBytes) << Narrow(c.name);
      EXPECT_EQ(c.use, use) << Narrow(c.name);
    }
  }
}

// As Windows: success with ERROR_NOT_ALL_ASSIGNED for a privilege the token lacks; the previous
// state lists what changed; a buffer too small for it changes nothing.
TEST_F(SimSecurity, AdjustTokenPrivilegesAsWindows) {
  HANDLE token = OpenToken();
  TOKEN_PRIVILEGES enable = One(kTakeOwnership, SE_PRIVILEGE_ENABLED);
  TOKEN_PRIVILEGES previous;
  DWORD bytes = 0;

  // 77 is a marker; a success must leave last error at 0, as the second call shows.
  SetLastError(77);
  // Four bytes cannot hold the previous state. The call fails, reports sizeof(TOKEN_PRIVILEGES) as
  // the size needed, and changes nothing.
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER),
            ErrorOf(AdjustTokenPrivileges(token, FALSE, &enable, 4, &previous, &bytes)));
  EXPECT_EQ(static_cast<DWORD>(sizeof(TOKEN_PRIVILEGES)), bytes);
  EXPECT_EQ(PrivilegeState::Disabled, machine.security().privilege(L"SeTakeOwnershipPrivilege"));

  SetLastError(77);
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &enable, sizeof(previous), &previous, &bytes));
  EXPECT_EQ(0u, GetLastError());
  // The previous state lists only what changed, with the attributes it had before: 0, meaning
  // disabled.
  ASSERT_EQ(1u, previous.PrivilegeCount);
  EXPECT_EQ(kTakeOwnership, previous.Privileges[0].Luid.LowPart);
  EXPECT_EQ(0u, previous.Privileges[0].Attributes);
  EXPECT_EQ(PrivilegeState::Enabled, machine.security().privilege(L"SeTakeOwnershipPrivilege"));

  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &enable, sizeof(previous), &previous, &bytes));
  EXPECT_EQ(0u, previous.PrivilegeCount) << "already enabled: nothing changed";

  TOKEN_PRIVILEGES absent = One(kCreateToken, SE_PRIVILEGE_ENABLED);
  // A privilege the token lacks still gives TRUE. ERROR_NOT_ALL_ASSIGNED in last error is the only
  // sign, and nothing is listed as changed.
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &absent, sizeof(previous), &previous, &bytes));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED), GetLastError());
  EXPECT_EQ(0u, previous.PrivilegeCount);

  // DisableAllPrivileges with no new state disables every privilege the token holds.
  EXPECT_TRUE(AdjustTokenPrivileges(token, TRUE, nullptr, 0, nullptr, nullptr));
  for (const auto& [name, state] : machine.security().privileges()) EXPECT_EQ(PrivilegeState::Disabled, state) << Narrow(name);
  EXPECT_TRUE(CloseHandle(token));

  HANDLE queryOnly = OpenToken(TOKEN_QUERY);
  // Adjusting needs TOKEN_ADJUST_PRIVILEGES on the handle.
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ErrorOf(AdjustTokenPrivileges(queryOnly, FALSE, &enable, 0, nullptr, nullptr)));
  // The open token handle shows as a leak until it is closed.
  EXPECT_THAT(machine.leaks(), ElementsAre(::testing::StartsWith("token handle of this process")));
  EXPECT_TRUE(CloseHandle(queryOnly));
}

TEST_F(SimSecurity, TokenUserRecordHoldsItsSid) {
  HANDLE token = OpenToken();
  // Aligned for TOKEN_USER because the record is read through that type.
  alignas(TOKEN_USER) BYTE record[256];
  DWORD bytes = 0;
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), ErrorOf(GetTokenInformation(token, TokenUser, record, 8, &bytes)));
  // Size needed: the TOKEN_USER header plus a 28-byte SID kept in the same buffer, 8 + 5 * 4.
  EXPECT_EQ(static_cast<DWORD>(sizeof(TOKEN_USER) + 28), bytes);
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, record, sizeof(record), &bytes));
  // The SID pointer points inside record, so it is usable only while record is.
  PSID user = reinterpret_cast<TOKEN_USER*>(record)->User.Sid;
  EXPECT_EQ(28u, GetLengthSid(user));
  WCHAR name[64], domain[64];
  DWORD nameChars = 64, domainChars = 64;
  SID_NAME_USE use;
  ASSERT_TRUE(LookupAccountSidW(nullptr, user, name, &nameChars, domain, &domainChars, &use));
  // The token's user resolves to this computer's account, domain first.
  EXPECT_EQ(std::wstring(L"WINSIM-PC\\Tester"), std::wstring(domain) + L"\\" + name);
  CloseHandle(token);
}

// An access list is laid out in the caller's memory: header 8 bytes, an allow entry 8 + SID.
TEST_F(SimSecurity, AccessListsFillTheCallersMemory) {
  // A 12-byte SID held as raw bytes.
  BYTE everyone[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  alignas(DWORD) BYTE memory[64];
  PACL acl = reinterpret_cast<PACL>(memory);
  // A size smaller than the 8-byte header is refused.
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), ErrorOf(InitializeAcl(acl, 7, ACL_REVISION)));
  // 28 = 8 for the header + 4 for the entry header + 4 for the mask + 12 for the SID: room for
  // exactly one allow entry.
  ASSERT_TRUE(InitializeAcl(acl, 28, ACL_REVISION));
  EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone));
  // A second entry would need 20 more bytes; the call fails and the count stays at 1.
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED), ErrorOf(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone)));
  EXPECT_EQ(1, acl->AceCount);
  // The SID sits after the list header and the entry's header and mask, at offset 16; the mask
  // sits at 12.
  EXPECT_EQ(0, std::memcmp(memory + 16, everyone, sizeof(everyone)));
  ACCESS_MASK mask;
  // Read with memcpy rather than through a cast, taking the four bytes as they lie.
  std::memcpy(&mask, memory + 12, 4);
  EXPECT_EQ(static_cast<ACCESS_MASK>(GENERIC_ALL), mask);
}

// Owner: WRITE_OWNER from the list or the enabled privilege, and a new owner the token may name.
// List: WRITE_DAC from the list or from ownership. Deny entries count before later allows.
TEST_F(SimSecurity, SetFileSecurityChecksRightsAndOwners) {
  const std::wstring path = L"C:\\x\\file.txt";
  struct Case {
    const char* what;
    std::vector<winsim::FileAce> access;
    std::wstring owner;          // the object's
    bool privilege;              // take-ownership enabled
    SECURITY_INFORMATION info;
    std::wstring newOwner;       // for OWNER_SECURITY_INFORMATION
    DWORD error;
  };
  // Grants read only, so neither WRITE_OWNER nor WRITE_DAC can come from this list.
  const std::vector<winsim::FileAce> readOnly = {Allow(sids::kAdministrators, FILE_GENERIC_READ)};
  // Entries are read in order, and the first that covers the right decides: a deny before the
  // allow refuses WRITE_DAC, while the reverse order grants it. An empty list with Administrators
  // as owner still grants WRITE_DAC through ownership.
  for (const Case& c : std::initializer_list<Case>{
           {"owner by privilege", readOnly, sids::kTrustedInstaller, true, OWNER_SECURITY_INFORMATION, sids::kSetupUser, 0},
           {"owner without right", readOnly, sids::kTrustedInstaller, false, OWNER_SECURITY_INFORMATION, sids::kSetupUser,
            ERROR_ACCESS_DENIED},
           {"owner by the list", {Allow(sids::kAdministrators, WRITE_OWNER)}, sids::kTrustedInstaller, false,
            OWNER_SECURITY_INFORMATION, sids::kAdministrators, 0},
           {"owner the token may not name", readOnly, sids::kTrustedInstaller, true, OWNER_SECURITY_INFORMATION,
            sids::kTrustedInstaller, ERROR_INVALID_OWNER},
           {"list as the owner's group", {}, sids::kAdministrators, false, DACL_SECURITY_INFORMATION, L"", 0},
           {"list without right", readOnly, sids::kTrustedInstaller, true, DACL_SECURITY_INFORMATION, L"", ERROR_ACCESS_DENIED},
           {"list denied before allowed", {Deny(sids::kAdministrators, WRITE_DAC), Allow(sids::kAdministrators, GENERIC_ALL)},
            sids::kTrustedInstaller, false, DACL_SECURITY_INFORMATION, L"", ERROR_ACCESS_DENIED},
           {"list allowed before denied", {Allow(sids::kAdministrators, GENERIC_ALL), Deny(sids::kAdministrators, WRITE_DAC)},
            sids::kTrustedInstaller, false, DACL_SECURITY_INFORMATION, L"", 0},
       }) {
    // Each case restages the same file with its own owner and list.
    machine.files().file(path).owner(c.owner).access(c.access);
    // This only ever enables. The second case expects a refusal without the privilege, so each
    // case must start with it disabled.
    if (c.privilege) machine.security().privilege(L"SeTakeOwnershipPrivilege", PrivilegeState::Enabled);
    BYTE ownerSid[64];
    DWORD ownerBytes = sizeof(ownerSid);
    WCHAR domain[64];
    DWORD domainChars = 64;
    SID_NAME_USE use;
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    if (!c.newOwner.empty()) {
      // Each owner SID constant is turned into an account name and looked up, so the descriptor
      // carries a SID the machine produced.
      const WCHAR* names[] = {L"Tester", L"Administrators", L"TrustedInstaller"};
      const WCHAR* name = c.newOwner == sids::kSetupUser ? names[0] : c.newOwner == sids::kAdministrators ? names[1] : names[2];
      ASSERT_TRUE(LookupAccountNameW(nullptr, name, ownerSid, &ownerBytes, domain, &domainChars, &use));
      ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, ownerSid, FALSE));
    } else {
      // Present but null, which Windows reads as no restrictions; after success the file reports
      // nullAccessList.
      ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));  // a null list
    }
    EXPECT_EQ(c.error, ErrorOf(SetFileSecurityW(path.c_str(), c.info, &sd))) << c.what;
    const winsim::FileSecurity after = machine.files().security(path);
    // A refused change leaves the staged owner in place.
    if (c.info == OWNER_SECURITY_INFORMATION)
      EXPECT_EQ(c.error == 0 ? c.newOwner : c.owner, after.owner) << c.what;
    else
      EXPECT_EQ(c.error == 0, after.nullAccessList) << c.what;
    EndCase(c.what);
  }
}

}  // namespace
