// Test-facing: the process token and the accounts the machine knows.
// A fresh machine runs the program elevated, as Setup's manifest asks: its token's user is
// kSetupUser ("WINSIM-PC\Tester"); its groups are Everyone, INTERACTIVE, Authenticated Users
// and Users (enabled), and Administrators (enabled, may own); its privileges are those of an
// elevated administrator on Windows 7, all disabled but the change-notify, impersonate and
// create-global ones. The accounts are the well-known ones below with their English names,
// the user, and this computer's own account (the empty name).
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace winsim {

namespace sids {
inline const std::wstring kEveryone = L"S-1-1-0";
inline const std::wstring kInteractive = L"S-1-5-4";
inline const std::wstring kAuthenticatedUsers = L"S-1-5-11";
inline const std::wstring kSystem = L"S-1-5-18";
inline const std::wstring kAdministrators = L"S-1-5-32-544";
inline const std::wstring kUsers = L"S-1-5-32-545";
inline const std::wstring kTrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
inline const std::wstring kComputer = L"S-1-5-21-1004336348-1177238915-682003330";
inline const std::wstring kSetupUser = kComputer + L"-1000";
}  // namespace sids

enum class PrivilegeState { Absent, Disabled, Enabled };

class SecurityPart {
 public:
  // ---- the process token ----
  SecurityPart& user(const std::wstring& sid);
  // Adds the group, or changes its attributes (SE_GROUP_ENABLED, SE_GROUP_OWNER,
  // SE_GROUP_USE_FOR_DENY_ONLY, ...).
  SecurityPart& group(const std::wstring& sid, DWORD attributes);
  SecurityPart& withoutGroup(const std::wstring& sid);
  // "SeTakeOwnershipPrivilege" and the like; throws for a name Windows does not know.
  SecurityPart& privilege(const std::wstring& name, PrivilegeState state);
  PrivilegeState privilege(const std::wstring& name) const;
  // Every privilege the token holds, by name.
  std::map<std::wstring, PrivilegeState> privileges() const;

  // ---- accounts ----
  // Adds the account or renames it (a system in another language names its groups otherwise).
  SecurityPart& account(const std::wstring& sid, const std::wstring& domain, const std::wstring& name,
                        SID_NAME_USE use);
  SecurityPart& withoutAccount(const std::wstring& sid);
};

}  // namespace winsim
