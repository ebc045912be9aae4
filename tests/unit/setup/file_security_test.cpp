// Ownership and access for one object: the token's user written as owner with the
// take-ownership privilege (put back as it was when the call fails), and an access list of
// exactly one entry, sized SID + 16 bytes and freed on every path.
#include "file_security.h"

#include <map>

#include "forced_removal_test.h"

namespace forced {
namespace {

const std::wstring kFile = kRelease + L"\\PelmoRastik.exe";
const std::wstring kTakeOwnership = L"SeTakeOwnershipPrivilege";

class FileSecurity : public ForcedRemovalTest {
 protected:
  // kFile, owned by TrustedInstaller, with a list that gives Administrators no right to change
  // its owner or its list.
  void StageProtectedFile() {
    machine.files().file(kFile).owner(sids::kTrustedInstaller).access(kReadOnlyForAdministrators);
  }
};

TEST_F(FileSecurity, TakesOwnershipForTheTokensUserWithThePrivilege) {
  StageProtectedFile();
  std::map<std::wstring, PrivilegeState> others = machine.security().privileges();
  others.erase(kTakeOwnership);

  EXPECT_EQ(1, TakeFileOwnership(kFile.c_str()));
  EXPECT_EQ(sids::kSetupUser, Owner(kFile));
  EXPECT_EQ(kReadOnlyForAdministrators, Access(kFile)) << "the list is not touched";
  // The privilege stays enabled; the others keep their state.
  std::map<std::wstring, PrivilegeState> after = machine.security().privileges();
  EXPECT_EQ(PrivilegeState::Enabled, after[kTakeOwnership]);
  after.erase(kTakeOwnership);
  EXPECT_EQ(others, after);
  auto open = machine.calls("OpenProcessToken");
  ASSERT_EQ(1u, open.size());
  EXPECT_EQ(L"0x20028", open[0].args[1]);
  auto adjust = machine.calls("AdjustTokenPrivileges");
  ASSERT_EQ(1u, adjust.size());
  // Enabling the one privilege, not disabling all, and asking for the previous state.
  EXPECT_THAT(adjust[0].args, ElementsAre(::testing::_, L"0", L"SeTakeOwnershipPrivilege=0x2", ::testing::_, L"ptr"));
  EXPECT_THAT(machine.calls("SetFileSecurityW").at(0).args, ElementsAre(kFile, L"0x1"));
}

// Every way the call fails returns 0, leaves the owner as it was, closes the token, and puts the
// take-ownership privilege back in the state it had, leaving every other privilege alone (an
// enabled backup privilege stays enabled: disabling every privilege would turn it off).
TEST_F(FileSecurity, FailureRestoresOnlyTheTakeOwnershipPrivilege) {
  struct Case {
    const char* what;
    PrivilegeState before;       // of the take-ownership privilege
    const char* failing;         // a call staged to fail, or null
    bool fileMissing;
    size_t adjustments;          // AdjustTokenPrivileges calls: enabling, then putting back
  };
  for (const Case& c : std::initializer_list<Case>{
           {"token cannot be opened", PrivilegeState::Disabled, "OpenProcessToken", false, 0},
           {"privilege unknown", PrivilegeState::Disabled, "LookupPrivilegeValueW", false, 0},
           {"token lacks the privilege", PrivilegeState::Absent, nullptr, false, 1},
           {"adjustment fails", PrivilegeState::Disabled, "AdjustTokenPrivileges", false, 1},
           {"user record unreadable", PrivilegeState::Disabled, "GetTokenInformation", false, 2},
           {"descriptor refuses the owner", PrivilegeState::Disabled, "SetSecurityDescriptorOwner", false, 2},
           {"object missing", PrivilegeState::Disabled, nullptr, true, 2},
           {"object missing, privilege enabled before", PrivilegeState::Enabled, nullptr, true, 1},
       }) {
    if (!c.fileMissing) StageProtectedFile();
    machine.security().privilege(kTakeOwnership, c.before).privilege(L"SeBackupPrivilege", PrivilegeState::Enabled);
    const std::map<std::wstring, PrivilegeState> before = machine.security().privileges();
    if (c.failing) machine.fail(c.failing, ERROR_ACCESS_DENIED);

    EXPECT_EQ(0, TakeFileOwnership(kFile.c_str())) << c.what;
    EXPECT_EQ(before, machine.security().privileges()) << c.what;
    EXPECT_EQ(c.adjustments, machine.calls("AdjustTokenPrivileges").size()) << c.what;
    if (!c.fileMissing) {
      EXPECT_EQ(sids::kTrustedInstaller, Owner(kFile)) << c.what;
    }
    EndCase(c.what);
  }
}

TEST_F(FileSecurity, OwnershipRefusedWithoutThePrivilege) {
  StageProtectedFile();
  machine.security().privilege(kTakeOwnership, PrivilegeState::Absent);
  EXPECT_EQ(0, TakeFileOwnership(kFile.c_str()));
  EXPECT_EQ(sids::kTrustedInstaller, Owner(kFile));
  EXPECT_THAT(machine.calls("SetFileSecurityW"), IsEmpty()) << "the last error after the adjustment ends it";
}

// The list is replaced, not extended: afterwards it holds exactly the one entry, whatever it held.
TEST_F(FileSecurity, GrantReplacesTheAccessListByOneEntry) {
  struct Case {
    const char* what;
    std::vector<FileAce> before;
    bool nullList;
    const WCHAR* account;
    DWORD mask;
    std::wstring sid;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"empty list", {}, false, L"Administrators", GENERIC_ALL, sids::kAdministrators},
           {"three entries", {Deny(sids::kUsers, DELETE), Allow(sids::kSystem, FILE_ALL_ACCESS), Allow(sids::kUsers, FILE_GENERIC_READ)},
            false, L"Administrators", GENERIC_ALL, sids::kAdministrators},
           {"no list at all", {}, true, L"BUILTIN\\Administrators", FILE_GENERIC_READ, sids::kAdministrators},
           {"the user", {Allow(sids::kUsers, FILE_ALL_ACCESS)}, false, L"Tester", GENERIC_ALL, sids::kSetupUser},
       }) {
    auto file = machine.files().file(kFile).access(c.before);
    if (c.nullList) file.nullAccess();
    EXPECT_EQ(1, GrantFileAccess(kFile.c_str(), c.account, c.mask)) << c.what;
    winsim::FileSecurity after = machine.files().security(kFile);
    EXPECT_FALSE(after.nullAccessList) << c.what;
    EXPECT_THAT(after.access, ElementsAre(Allow(c.sid, c.mask))) << c.what;
    EXPECT_EQ(sids::kAdministrators, after.owner) << c.what << ": the owner stays";
    EndCase(c.what);
  }
}

// The list takes exactly the SID's length and 16 bytes, and is freed.
TEST_F(FileSecurity, AccessListIsSidLengthPlusSixteenBytes) {
  struct Case { const WCHAR* account; int sidBytes; };
  for (const Case& c : std::initializer_list<Case>{{L"Everyone", 12}, {L"Administrators", 16}, {L"Tester", 28}}) {
    machine.files().file(kFile);
    EXPECT_EQ(1, GrantFileAccess(kFile.c_str(), c.account, GENERIC_ALL));
    auto allocations = machine.calls("LocalAlloc");
    ASSERT_EQ(1u, allocations.size());
    EXPECT_EQ(std::to_wstring(c.sidBytes + 16), allocations[0].args[1]) << Narrow(c.account);
    EXPECT_EQ(1u, machine.calls("LocalFree").size());
    EndCase(Narrow(c.account));
  }
}

// A grant that fails returns 0, leaves the list as it was and frees what it allocated.
TEST_F(FileSecurity, FailedGrantLeavesTheListAndFreesIt) {
  struct Case {
    const char* what;
    const WCHAR* account;
    const char* failing;
    bool protectedFile;
    bool fileMissing;
    size_t allocations;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"unknown account", L"Nobody", nullptr, false, false, 0},
           {"empty name: this computer's account, refused by the list", L"", nullptr, true, false, 1},
           {"lookup fails", L"Administrators", "LookupAccountNameW", false, false, 0},
           {"entry refused", L"Administrators", "AddAccessAllowedAce", false, false, 1},
           {"descriptor refuses the list", L"Administrators", "SetSecurityDescriptorDacl", false, false, 1},
           {"no right to change the list", L"Administrators", nullptr, true, false, 1},
           {"object missing", L"Administrators", nullptr, false, true, 1},
       }) {
    const std::vector<FileAce> before = {Allow(sids::kSystem, FILE_ALL_ACCESS), Allow(sids::kUsers, FILE_GENERIC_READ)};
    if (c.protectedFile)
      StageProtectedFile();
    else if (!c.fileMissing)
      machine.files().file(kFile).access(before);
    if (c.failing) machine.fail(c.failing, ERROR_ACCESS_DENIED);

    EXPECT_EQ(0, GrantFileAccess(kFile.c_str(), c.account, GENERIC_ALL)) << c.what;
    if (!c.fileMissing) {
      EXPECT_EQ(c.protectedFile ? kReadOnlyForAdministrators : before, Access(kFile)) << c.what;
    }
    EXPECT_EQ(c.allocations, machine.calls("LocalAlloc").size()) << c.what;
    EXPECT_EQ(c.allocations, machine.calls("LocalFree").size()) << c.what;
    EndCase(c.what);
  }
}

// The list comes from the heap: no memory is the framework's exception, and nothing stays open.
TEST_F(FileSecurity, NoMemoryForTheListThrowsTheFrameworksException) {
  machine.files().file(kFile);
  const std::vector<FileAce> before = Access(kFile);
  machine.fail("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_THROW(GrantFileAccess(kFile.c_str(), L"Administrators", GENERIC_ALL), CMemoryException*);
  EXPECT_EQ(before, Access(kFile));
}

}  // namespace
}  // namespace forced
