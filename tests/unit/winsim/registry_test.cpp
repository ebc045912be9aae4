// The simulated registry behaves as Windows' does where the product relies on it.
#include <windows.h>
#include <shlwapi.h>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The same Uninstall path twice: with the HKLM prefix for staging and machine queries, and
// relative to HKEY_LOCAL_MACHINE for the registry calls under test.
const std::wstring kUninstall = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const WCHAR kUninstallSub[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class SimRegistry : public MachineTest {
 protected:
  // Opens a subkey of HKEY_LOCAL_MACHINE and checks the result against expected. On failure the
  // returned key is null, as the refusal tests expect. The caller closes whatever it gets.
  HKEY Open(LPCWSTR subkey, REGSAM access, LONG expected = ERROR_SUCCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(expected, RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey, 0, access, &key)) << Narrow(subkey);
    return key;
  }
};

// Windows lists subkeys by their names in upper case, compared by character code, whatever
// the order they were made in.
TEST_F(SimRegistry, SubkeysEnumerateSortedWithStoredCaseThenEnd) {
  // Staged out of order. Upper-cased they are A-PRODUCT, ZETA, _UNDER, {B} and {C}. By code, 'A'
  // 0x41 < 'Z' 0x5A < '_' 0x5F < '{' 0x7B, so zeta comes before _Under, although lower-case 'z' at
  // 0x7A would sort after '_'.
  for (const wchar_t* name : {L"{C}", L"_Under", L"{B}", L"zeta", L"a-Product"})
    machine.registry().key(kUninstall + L"\\" + name);
  // Opened in a different case than it was staged; path components match case-insensitively.
  HKEY key = Open(L"software\\MICROSOFT\\windows\\currentversion\\uninstall", KEY_ENUMERATE_SUB_KEYS);
  std::vector<std::wstring> names;
  WCHAR name[64];
  DWORD cch = 64;
  LONG r;
  // cch is in-out: the call writes back the name's length without its null, so it must be reset to
  // the buffer size before every index.
  for (DWORD i = 0; (r = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr)) == ERROR_SUCCESS; ++i) {
    EXPECT_EQ(wcslen(name), cch);
    names.push_back(name);
    cch = 64;
  }
  // The loop ends at the first index past the last subkey, which gives ERROR_NO_MORE_ITEMS.
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, r);
  EXPECT_THAT(names, ElementsAre(L"a-Product", L"zeta", L"_Under", L"{B}", L"{C}"));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
}

// Key and value names compare by Windows' up-case table, which pairs the accented letters too;
// letters that the table leaves without a capital match none.
TEST_F(SimRegistry, NamesCompareByWindowsUpCaseTable) {
  struct Case { const WCHAR* made; const WCHAR* asked; LONG result; };
  for (const Case& c : std::initializer_list<Case>{
           {L"Cl\u00e9", L"CL\u00c9", ERROR_SUCCESS},
           {L"\u00ff", L"\u0178", ERROR_SUCCESS},  // y with diaeresis: its capital is in Latin Extended-A
           {L"\u0101\u0133\u013a\u014b\u017e", L"\u0100\u0132\u0139\u014a\u017d", ERROR_SUCCESS},
           {L"\u03c3\u03ac\u03ce\u0436\u0451", L"\u03a3\u0386\u038f\u0416\u0401", ERROR_SUCCESS},  // Greek, Cyrillic
           {L"\u00b5", L"\u039c", ERROR_FILE_NOT_FOUND},  // micro sign
           {L"\u0131", L"I", ERROR_FILE_NOT_FOUND},       // dotless i
           {L"\u0130", L"i", ERROR_FILE_NOT_FOUND},       // capital I with dot
           {L"\u017f", L"S", ERROR_FILE_NOT_FOUND},       // long s
           {L"\u00df", L"SS", ERROR_FILE_NOT_FOUND},      // sharp s
           {L"\u03c2", L"\u03a3", ERROR_FILE_NOT_FOUND},  // final sigma
           {L"\u00f7", L"\u00d7", ERROR_FILE_NOT_FOUND}}) {  // division and multiplication signs
    // Each case stages a key and a value, both named by made, under SOFTWARE, then asks for both
    // by the other spelling; key names and value names fold alike.
    machine.registry().key(L"HKLM\\SOFTWARE\\" + std::wstring(c.made)).string(c.made, L"v");
    HKEY key = Open((L"SOFTWARE\\" + std::wstring(c.asked)).c_str(), KEY_QUERY_VALUE, c.result);
    // hasValue folds value names by the same table, so it agrees with the open both when a match
    // is expected and when none is.
    EXPECT_EQ(c.result == ERROR_SUCCESS, machine.registry().hasValue(L"HKLM\\SOFTWARE\\" + std::wstring(c.made), c.asked))
        << Narrow(c.asked);
    if (key) {
      DWORD bytes = 0;
      // A null data buffer asks only for the size, so success here shows that the value name
      // matched.
      EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, c.asked, nullptr, nullptr, nullptr, &bytes)) << Narrow(c.asked);
      RegCloseKey(key);
    }
    EndCase(Narrow(c.made) + " opened as " + Narrow(c.asked));
  }
}

// Subkeys of accented names are listed by their capitals, and a fault's target folds as names do.
TEST_F(SimRegistry, AccentedNamesSortByTheirCapitalsAndFaultTargetsFoldAlike) {
  for (const wchar_t* name : {L"cl\u00e9", L"CL\u00ca", L"CLZ", L"cl\u00e0"}) machine.registry().key(L"HKLM\\SOFTWARE\\" + std::wstring(name));
  // Upper-cased the names are CLZ, CLÀ (0xC0), CLÉ (0xC9) and CLÊ (0xCA). Z at 0x5A sorts first
  // and the accented capitals follow by code, while the listing keeps each name's stored case.
  EXPECT_THAT(machine.registry().subkeys(L"HKLM\\SOFTWARE"), ElementsAre(L"CLZ", L"cl\u00e0", L"cl\u00e9", L"CL\u00ca"));
  // The fault names the capital form; the open below asks with the lower-case accent and still
  // hits it.
  machine.fail("RegOpenKeyExW", L"HKLM\\SOFTWARE\\CL\u00c9", ERROR_ACCESS_DENIED);
  Open(L"SOFTWARE\\cl\u00e9", KEY_READ, ERROR_ACCESS_DENIED);
}

// A key name (one component of the path) has 255 characters at most.
TEST_F(SimRegistry, KeyNameLongerThan255CharactersIsRefused) {
  // 255 characters is the limit, and a key that long still opens; one character more is refused
  // with ERROR_INVALID_PARAMETER.
  const std::wstring longest(255, L'k');
  machine.registry().key(L"HKLM\\SOFTWARE\\" + longest + L"\\Sub");
  RegCloseKey(Open((L"SOFTWARE\\" + longest + L"\\Sub").c_str(), KEY_READ));
  // Refused wherever the long component sits, even below a missing key, so the length check comes
  // before the lookup that would give ERROR_FILE_NOT_FOUND.
  for (const std::wstring& path : {longest + L"k", longest + L"k\\Sub", L"Missing\\" + longest + L"k"})
    Open((L"SOFTWARE\\" + path).c_str(), KEY_READ, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ERROR_INVALID_PARAMETER, SHDeleteKeyW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\" + longest + L"k").c_str()));
  // Staging refuses such a name as well, by throwing std::invalid_argument.
  EXPECT_THROW(machine.registry().key(L"HKLM\\SOFTWARE\\" + longest + L"k"), std::invalid_argument);
  // The refused delete touched nothing: the staged 255-character tree is still there.
  EXPECT_TRUE(machine.registry().exists(L"HKLM\\SOFTWARE\\" + longest + L"\\Sub"));
}

TEST_F(SimRegistry, SubkeyNameMustFitWithItsNull) {
  machine.registry().key(kUninstall + L"\\{12345}");  // 7 characters
  HKEY key = Open(kUninstallSub, KEY_READ);
  struct Case { DWORD offered; LONG result; DWORD cchAfter; };
  // The offered count includes the null, so 7 characters need 8. On ERROR_MORE_DATA the count and
  // the buffer come back as offered (7 stays 7, 0 stays 0); on success the count is the length
  // without the null.
  for (const Case& c : std::initializer_list<Case>{{7, ERROR_MORE_DATA, 7}, {8, ERROR_SUCCESS, 7}, {0, ERROR_MORE_DATA, 0}}) {
    WCHAR name[16] = L"untouched";
    DWORD cch = c.offered;
    EXPECT_EQ(c.result, RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr)) << c.offered;
    EXPECT_EQ(c.cchAfter, cch) << c.offered;
    EXPECT_EQ(c.result == ERROR_SUCCESS ? std::wstring(L"{12345}") : std::wstring(L"untouched"), name);
  }
  RegCloseKey(key);
}

TEST_F(SimRegistry, QueryReturnsStoredBytesAndTypeOrTheSizeNeeded) {
  // DisplayName holds 19 characters, stored with a null as 20. DisplayVersion holds 5 with no
  // null. InstallLocation holds 21 plus a null, 22 in all, typed REG_EXPAND_SZ.
  machine.registry().key(kUninstall + L"\\{P}")
      .string(L"DisplayName", L"Vornak Pelmo Rastik")
      .stringNoNull(L"DisplayVersion", L"2.0.3")
      .string(L"InstallLocation", L"%ProgramFiles%\\Vornak", REG_EXPAND_SZ)
      .dword(L"EstimatedSize", 508);
  HKEY key = Open((std::wstring(kUninstallSub) + L"\\{P}").c_str(), KEY_QUERY_VALUE);
  struct Case { LPCWSTR name; DWORD offered; LONG result; DWORD type; DWORD size; };
  // Sizes are in bytes; W turns character counts into byte counts.
  const DWORD W = sizeof(WCHAR);
  for (const Case& c : std::initializer_list<Case>{
           {L"displayname", 100 * W, ERROR_SUCCESS, REG_SZ, 20 * W},
           {L"DisplayName", 19 * W, ERROR_MORE_DATA, REG_SZ, 20 * W},   // the null does not fit
           {L"DisplayVersion", 5 * W, ERROR_SUCCESS, REG_SZ, 5 * W},    // stored without a null
           {L"InstallLocation", 100 * W, ERROR_SUCCESS, REG_EXPAND_SZ, 22 * W},
           {L"EstimatedSize", 4, ERROR_SUCCESS, REG_DWORD, 4},
           {L"Missing", 100 * W, ERROR_FILE_NOT_FOUND, 0xBAD, 100 * W}}) {
    WCHAR data[100];
    // Filled with '#' so that every character the call writes, and any it adds past the stored
    // data, can be seen.
    std::fill(std::begin(data), std::end(data), L'#');
    // type and size start from values the call must overwrite. For the missing value both stay as
    // they were, showing that the call writes neither.
    DWORD type = 0xBAD, size = c.offered;
    EXPECT_EQ(c.result, RegQueryValueExW(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size)) << Narrow(c.name);
    EXPECT_EQ(c.type, type) << Narrow(c.name);
    EXPECT_EQ(c.size, size) << Narrow(c.name);
    if (c.result != ERROR_SUCCESS) {
      // A failing query writes nothing into the buffer, not even a partial copy.
      EXPECT_EQ(L'#', data[0]) << Narrow(c.name) << ": buffer written";
    } else if (c.type == REG_SZ) {
      // The character just past the returned size is untouched, so no null is added:
      // DisplayVersion's five characters come back without one.
      EXPECT_EQ(L'#', data[size / W]) << Narrow(c.name) << ": null added";
    }
  }
  DWORD size = 0;
  // With no buffer the query reports the size needed, null included: 20 characters.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"DisplayName", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(20 * W, size);
  RegCloseKey(key);
}

TEST_F(SimRegistry, SetStoresTypeAndBytesExactlyAndDeleteNeedsTheValue) {
  machine.registry().key(L"HKLM\\SOFTWARE\\Run");
  HKEY key = Open(L"SOFTWARE\\Run", KEY_READ | KEY_WRITE);
  const WCHAR path[] = L"C:\\P\\PelmoRastik.exe";
  // Only 3 characters of the path are passed, and no null. The value keeps exactly those 6 bytes,
  // so text() gives the three characters.
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"PelmoRastik", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), 3 * sizeof(WCHAR)));
  // Value names fold in machine lookups as they do in RegDeleteValueW below.
  winsim::RegistryValue v = machine.registry().value(L"HKLM\\SOFTWARE\\Run", L"pelmorastik");
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), v.type);
  EXPECT_EQ(3 * sizeof(WCHAR), v.bytes.size());
  EXPECT_EQ(L"C:\\", v.text());
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, L"PELMORASTIK"));
  // The value is gone after the first delete, whatever case the second delete asks with.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(key, L"PelmoRastik"));
  EXPECT_THAT(machine.registry().values(L"HKLM\\SOFTWARE\\Run"), IsEmpty());
  RegCloseKey(key);
}

TEST_F(SimRegistry, EachCallNeedsItsAccessRight) {
  // The key holds value V and subkey Sub, so enumerating index 0 has something to return.
  machine.registry().key(L"HKLM\\SOFTWARE\\K").string(L"V", L"x").key(L"Sub");
  struct Case { REGSAM access; LONG enumerate, query, set, remove; };
  // Only KEY_SET_VALUE lets the delete succeed, so that case comes last. The earlier cases still
  // find V, and their queries succeed or fail on rights alone.
  for (const Case& c : std::initializer_list<Case>{
           {KEY_ENUMERATE_SUB_KEYS, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
           {KEY_QUERY_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
           {KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS}}) {
    HKEY key = Open(L"SOFTWARE\\K", c.access);
    WCHAR name[16];
    // name serves both as the enumeration buffer and as the query's data buffer, 32 bytes.
    DWORD cch = 16, size = sizeof(name);
    EXPECT_EQ(c.enumerate, RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr)) << c.access;
    EXPECT_EQ(c.query, RegQueryValueExW(key, L"V", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size)) << c.access;
    // Two characters' worth of bytes: the y and its null.
    EXPECT_EQ(c.set, RegSetValueExW(key, L"V", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"y"), 2 * sizeof(WCHAR))) << c.access;
    EXPECT_EQ(c.remove, RegDeleteValueW(key, L"V")) << c.access;
    RegCloseKey(key);
  }
}

TEST_F(SimRegistry, StagedRefusalRefusesOpensAskingAnyRefusedBit) {
  // refuse marks rights that an open may not ask for; KEY_READ asks for none of them.
  machine.registry().key(L"HKLM\\SOFTWARE\\Run").string(L"PelmoRastik", L"x").refuse(KEY_SET_VALUE);
  RegCloseKey(Open(L"SOFTWARE\\Run", KEY_READ));
  // KEY_WRITE includes KEY_SET_VALUE, so the whole open is refused and no key comes back.
  EXPECT_EQ(nullptr, Open(L"SOFTWARE\\Run", KEY_READ | KEY_WRITE, ERROR_ACCESS_DENIED));
  // SHDeleteValueW opens the key to write, so the refusal stops it before the value is touched.
  EXPECT_EQ(ERROR_ACCESS_DENIED, SHDeleteValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", L"PelmoRastik"));
  EXPECT_TRUE(machine.registry().hasValue(L"HKLM\\SOFTWARE\\Run", L"PelmoRastik"));
  // A missing key reports ERROR_FILE_NOT_FOUND, not a refusal.
  Open(L"SOFTWARE\\Missing", KEY_READ, ERROR_FILE_NOT_FOUND);
}

TEST_F(SimRegistry, ShDeleteValueOpensTheSubkeyAndNeedsTheValue) {
  machine.registry().key(L"HKLM\\SOFTWARE\\Run").string(L"Vornak Pelmo Rastik", L"x").string(L"Other", L"y");
  // The subkey path and the value name both fold; only the named value goes, and Other stays.
  EXPECT_EQ(ERROR_SUCCESS, SHDeleteValueW(HKEY_LOCAL_MACHINE, L"software\\run", L"vornak pelmo rastik"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, SHDeleteValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", L"Vornak Pelmo Rastik"));
  // A missing subkey gives the same error as a missing value.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, SHDeleteValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Gone", L"Other"));
  EXPECT_THAT(machine.registry().values(L"HKLM\\SOFTWARE\\Run"), ElementsAre(L"Other"));
}

TEST_F(SimRegistry, ShDeleteKeyRemovesTheWholeTreeAndNothingElse) {
  machine.registry().key(kUninstall + L"\\{old}").string(L"DisplayName", L"x").key(L"A").key(L"B").dword(L"D", 1);
  machine.registry().key(kUninstall + L"\\{other}");
  // Held open inside the tree, opened through a different case.
  HKEY open = Open((std::wstring(kUninstallSub) + L"\\{OLD}\\a").c_str(), KEY_QUERY_VALUE);
  // Deletes {old} and everything below it; the sibling {other} stays.
  EXPECT_EQ(ERROR_SUCCESS, SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallSub) + L"\\{Old}").c_str()));
  EXPECT_THAT(machine.registry().subkeys(kUninstall), ElementsAre(L"{other}"));
  DWORD size = 0;
  // The handle is still valid to close, but calls through it report ERROR_KEY_DELETED once its key
  // is gone.
  EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueExW(open, L"D", nullptr, nullptr, nullptr, &size));
  RegCloseKey(open);
  // A second delete finds nothing to delete.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallSub) + L"\\{old}").c_str()));
}

TEST_F(SimRegistry, ShDeleteKeyStopsAtAKeyThatRefusesDeletion) {
  machine.registry().key(L"HKLM\\SOFTWARE\\T\\A");
  // B refuses DELETE; A and C may be deleted.
  machine.registry().key(L"HKLM\\SOFTWARE\\T\\B").refuse(DELETE);
  machine.registry().key(L"HKLM\\SOFTWARE\\T\\C");
  // Subkeys are deleted in order: A goes, B refuses and the deletion stops there. C survives along
  // with B and T itself, and the call reports ERROR_ACCESS_DENIED.
  EXPECT_EQ(ERROR_ACCESS_DENIED, SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\T"));
  EXPECT_THAT(machine.registry().subkeys(L"HKLM\\SOFTWARE\\T"), ElementsAre(L"B", L"C"));
}

TEST_F(SimRegistry, JournalNamesFullPathsAndHexMasksAndFaultsTargetThem) {
  machine.registry().key(L"HKLM\\SOFTWARE\\A\\B");
  // The fault target is a full path in lower case. It matches the staged key, and its count of 1
  // spends it on the first open.
  machine.fail("RegOpenKeyExW", L"hklm\\software\\a\\b", ERROR_ACCESS_DENIED, 1);
  EXPECT_EQ(nullptr, Open(L"SOFTWARE\\A\\B", KEY_READ, ERROR_ACCESS_DENIED));
  HKEY a = Open(L"SOFTWARE\\A", KEY_READ);
  HKEY b = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(a, L"B", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &b));
  RegCloseKey(b);
  RegCloseKey(a);
  auto opens = machine.calls("RegOpenKeyExW");
  // Three opens: the failed one, SOFTWARE\A, and B relative to it.
  ASSERT_EQ(3u, opens.size());
  // The relative open is journalled by its full path, with reserved 0 and the mask in hex:
  // KEY_QUERY_VALUE 0x1 plus KEY_WOW64_64KEY 0x100 gives 0x101.
  EXPECT_THAT(opens[2].args, ElementsAre(L"HKLM\\SOFTWARE\\A\\B", L"0x0", L"0x101"));
  // b is closed first, so its full path is the first close recorded.
  EXPECT_THAT(machine.calls("RegCloseKey")[0].args, ElementsAre(L"HKLM\\SOFTWARE\\A\\B"));
  // Of the two view bits, the one the relative open asked for is the one kept.
  EXPECT_EQ(static_cast<REGSAM>(KEY_WOW64_64KEY), machine.registry().accessAsked() & (KEY_WOW64_32KEY | KEY_WOW64_64KEY));
}

TEST_F(SimRegistry, KeysAreHandlesSoLeaksAndDoubleClosesShow) {
  machine.registry().key(L"HKLM\\SOFTWARE\\A");
  // Closing a predefined root key succeeds and records no problem, as the single problem counted
  // below shows.
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE));
  HKEY key = Open(L"SOFTWARE\\A", KEY_READ);
  // An open key counts as a leak until it is closed.
  EXPECT_THAT(machine.leaks(), ElementsAre("registry key HKLM\\SOFTWARE\\A"));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  // A second close fails with ERROR_INVALID_HANDLE and is the one problem recorded.
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
  EXPECT_EQ(1u, machine.problems().size());
  winsim::Machine::fresh();  // the double close was staged on purpose
}

}  // namespace
