// What the tests of the forced folder removal share: the accounts, a folder of an earlier
// release, and reading back an object's security and the calls made on a path.
#pragma once

#include <string>
#include <vector>

#include "setup_test.h"

namespace forced {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using winsim::Allow;
using winsim::Deny;
using winsim::FileAce;
using winsim::PrivilegeState;
namespace sids = winsim::sids;

inline const std::wstring kRelease = L"C:\\Program Files\\Vornak Utility\\Pelmo Rastik";
// The single entry that the removal leaves on whatever it could not delete.
inline const std::vector<FileAce> kAdministratorsOnly = {Allow(sids::kAdministrators, GENERIC_ALL)};
// An access list that lets Administrators read and list and nothing else: no attribute change,
// no owner or list change, no deletion.
inline const std::vector<FileAce> kReadOnlyForAdministrators = {Allow(sids::kAdministrators, FILE_GENERIC_READ)};

class ForcedRemovalTest : public MachineTest {
 protected:
  std::wstring Owner(const std::wstring& path) const { return machine.files().security(path).owner; }
  std::vector<FileAce> Access(const std::wstring& path) const { return machine.files().security(path).access; }
  bool Exists(const std::wstring& path) const { return machine.files().exists(path); }
  // The calls of `api` whose first argument is `path`, in order.
  size_t CallsOn(const std::string& api, const std::wstring& path) const {
    size_t n = 0;
    for (const winsim::Call& c : machine.calls(api))
      if (!c.args.empty() && c.args[0] == path) ++n;
    return n;
  }
  // The calls made, less the string helpers (lstrlenW, wnsprintfW ...), which act on no object.
  std::vector<winsim::Call> ObjectCalls() const {
    std::vector<winsim::Call> calls;
    for (const winsim::Call& c : machine.journal())
      if (c.api.compare(0, 4, "lstr") != 0 && c.api.find("sprintf") == std::string::npos) calls.push_back(c);
    return calls;
  }
  std::vector<std::string> ObjectCallNames() const {
    std::vector<std::string> names;
    for (const winsim::Call& c : ObjectCalls()) names.push_back(c.api);
    return names;
  }
  // Whether any call on an object named `path`, or a path below it, as an argument.
  bool Touched(const std::wstring& path) const {
    for (const winsim::Call& c : ObjectCalls())
      for (const std::wstring& a : c.args)
        if (a == path || a.compare(0, path.size() + 1, path + L"\\") == 0) return true;
    return false;
  }
};

}  // namespace forced
