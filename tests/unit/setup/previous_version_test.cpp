// The search for the earlier release among the Uninstall registry's subkeys.
#include "previous_version.h"

#include <functional>
#include <string>

#include "setup_test.h"

using ::testing::IsEmpty;

namespace {

// Windows lists "{First}" before "{Second}": subkeys come sorted by name.
const std::wstring kFirst = kUninstall + L"\\{First}";
const std::wstring kSecond = kUninstall + L"\\{Second}";
const std::wstring kFirstPath = std::wstring(UNINSTALL_KEY) + L"\\{First}";
const std::wstring kSecondPath = std::wstring(UNINSTALL_KEY) + L"\\{Second}";
const std::wstring kUnchanged = L"(as it was)";

winsim::RegistryKey Release(const std::wstring& key, const std::wstring& version) {
  return winsim::machine().registry().key(key).string(L"DisplayName", PRODUCT_DISPLAY_NAME).string(L"DisplayVersion", version);
}

struct Case {
  const char* name;
  std::function<void(winsim::RegistryPart&)> stage;
  int result;
  std::wstring version;
  std::wstring keyPath;
};

const Case kCases[] = {
    {"NoUninstallKey", [](winsim::RegistryPart&) {}, 0, L"", kUnchanged},
    {"UninstallKeyRefusesToOpen",
     [](winsim::RegistryPart& r) {
       Release(kFirst, L"2.0.3");
       r.key(kUninstall).refuse(KEY_ENUMERATE_SUB_KEYS);
     },
     0, L"", kUnchanged},
    {"NameMatchesWithoutRegardToCase",
     [](winsim::RegistryPart& r) {
       r.key(kUninstall + L"\\Other").string(L"DisplayName", L"Other Product").string(L"DisplayVersion", L"9.0");
       r.key(kFirst).string(L"DisplayName", L"vornak PELMO rastik").string(L"DisplayVersion", L"2.0.3");
     },
     1, L"2.0.3", kFirstPath},
    {"NameWithTrailingBlankDoesNotMatch",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).string(L"DisplayName", L"Vornak Pelmo Rastik ").string(L"DisplayVersion", L"2.0.3");
     },
     0, L"", kUnchanged},
    {"NameOfAnotherTypeDoesNotMatch",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).string(L"DisplayName", PRODUCT_DISPLAY_NAME, REG_EXPAND_SZ).string(L"DisplayVersion", L"2.0.3");
       r.key(kSecond).dword(L"DisplayName", 1).string(L"DisplayVersion", L"2.0.3");
     },
     0, L"", kUnchanged},
    {"OnlyTheFirstMatchCounts",
     [](winsim::RegistryPart&) {
       Release(kFirst, L"2.0.3");
       Release(kSecond, L"3.0");
     },
     1, L"2.0.3", kFirstPath},
    {"FirstMatchWithoutVersionEndsTheSearch",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).string(L"DisplayName", PRODUCT_DISPLAY_NAME);
       Release(kSecond, L"3.0");
     },
     0, L"", kFirstPath},
    {"VersionOf29CharactersIsTaken",
     [](winsim::RegistryPart&) { Release(kFirst, std::wstring(29, L'9')); },
     1, std::wstring(29, L'9'), kFirstPath},
    {"VersionOf30CharactersWithItsNullIsNot",
     [](winsim::RegistryPart&) { Release(kFirst, std::wstring(30, L'9')); },
     0, L"", kFirstPath},
    {"VersionFillingItsBufferWithoutNullIsTakenWhole",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).string(L"DisplayName", PRODUCT_DISPLAY_NAME).stringNoNull(L"DisplayVersion", std::wstring(30, L'7'));
     },
     1, std::wstring(30, L'7'), kFirstPath},
    {"EmptyVersion", [](winsim::RegistryPart&) { Release(kFirst, L""); }, 0, L"", kFirstPath},
    {"VersionOfAnotherType",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).string(L"DisplayName", PRODUCT_DISPLAY_NAME).string(L"DisplayVersion", L"2.0.3", REG_EXPAND_SZ);
     },
     0, L"", kFirstPath},
    {"SubkeyThatCannotBeReadIsPassedOver",
     [](winsim::RegistryPart& r) {
       Release(kFirst, L"2.0.3");
       r.key(kFirst).refuse(KEY_QUERY_VALUE);
       Release(kSecond, L"3.0");
     },
     1, L"3.0", kSecondPath},
    {"NameWithoutNullMatches",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).stringNoNull(L"DisplayName", PRODUCT_DISPLAY_NAME).stringNoNull(L"DisplayVersion", L"2.0.3");
     },
     1, L"2.0.3", kFirstPath},
    // A read without a null takes nothing from an earlier read: "Vornak Pelmo" over what the
    // first subkey left would read "Vornak Pelmo Rastik".
    {"TextWithoutNullTakesNothingFromAnEarlierRead",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).string(L"DisplayName", L"XXXXXXXXXXXX Rastik");
       r.key(kSecond).stringNoNull(L"DisplayName", L"Vornak Pelmo").string(L"DisplayVersion", L"2.0.3");
     },
     0, L"", kUnchanged},
    {"NameFillingItsBufferWithoutNullDoesNotMatch",
     [](winsim::RegistryPart& r) {
       r.key(kFirst).stringNoNull(L"DisplayName", std::wstring(100, L'N')).string(L"DisplayVersion", L"2.0.3");
     },
     0, L"", kUnchanged},
};

// Names the case in gtest's messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PreviousVersion : public MachineTest, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(PreviousVersion, FindsTheFirstMatchingEntry) {
  const Case& c = GetParam();
  c.stage(machine.registry());
  CString version(L"stale");
  CString keyPath(kUnchanged.c_str());
  EXPECT_EQ(c.result, FindPreviousVersion(version, keyPath));
  EXPECT_EQ(c.version, std::wstring(version));
  EXPECT_EQ(c.keyPath, std::wstring(keyPath));
  // Only the rights it needs, and no registry view of its choosing.
  EXPECT_EQ(0u, machine.registry().accessAsked() & ~static_cast<REGSAM>(KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE));
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviousVersion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

using PreviousVersionSearch = MachineTest;

TEST_F(PreviousVersionSearch, LeavesTheEntriesAfterTheFirstMatchUnread) {
  machine.registry().key(kFirst).string(L"DisplayName", PRODUCT_DISPLAY_NAME);
  Release(kSecond, L"3.0");
  CString version, keyPath;
  EXPECT_EQ(0, FindPreviousVersion(version, keyPath));
  for (const winsim::Call& call : machine.calls("RegOpenKeyExW"))
    for (const std::wstring& arg : call.args) EXPECT_EQ(std::wstring::npos, arg.find(L"{Second}"));
  EXPECT_EQ(KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, static_cast<int>(machine.registry().accessAsked()));
}
