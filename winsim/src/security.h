// Inside the machine: SIDs as bytes, the security of one file or folder, and the access check
// that the file stand-ins make against the process token.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winsim {

// A SID in its binary form (8 + 4 * sub-authorities bytes).
using Sid = std::vector<BYTE>;

// "S-1-5-32-544" as bytes; throws std::invalid_argument for a text that is no SID (a mistake
// of the test).
Sid sidFromText(const std::wstring& text);
std::wstring sidText(const Sid& sid);
// The bytes of the SID at `p`, as far as its own count says.
Sid sidAt(const void* p);

struct Ace {
  BYTE type = ACCESS_ALLOWED_ACE_TYPE;
  BYTE flags = 0;
  ACCESS_MASK mask = 0;  // as written: generic rights are mapped when access is checked
  Sid sid;
};

// The owner and access list of one object. No access list (a null one) lets everyone do
// everything; an empty one lets only the owner read and change the list.
struct Security {
  Sid owner;
  bool hasAccessList = true;
  std::vector<Ace> accessList;
};

// What a newly staged file or folder gets: owned by Administrators; full access for SYSTEM and
// Administrators, read and execute for Users.
Security defaultFileSecurity();

// Whether the process token obtains every right of `wanted` (generic rights mapped as for
// files) on an object with `security`: the access list in order, deny entries before the allow
// entries that follow them; the owner always gets READ_CONTROL and WRITE_DAC; WRITE_OWNER also
// comes from the take-ownership privilege when it is enabled.
bool accessGranted(const Security& security, ACCESS_MASK wanted);
// Whether the token may make `owner` an object's owner: its user, one of its groups marked
// SE_GROUP_OWNER, or anyone while the restore privilege is enabled.
bool mayBecomeOwner(const Sid& owner);

}  // namespace winsim
