// The simulated string routines and formatter keep the Windows meaning the product relies on.
#include <windows.h>
#include <shlwapi.h>

#include "machine_test.h"

namespace {

using SimText = MachineTest;

struct Formatted {
  std::wstring got, expected;
};

TEST_F(SimText, FormatterReadsDirectivesAsWindowsDoes) {
  WCHAR b[64];
  auto f = [&](auto... args) {
    wnsprintfW(b, 64, args...);
    return std::wstring(b);
  };
  for (const Formatted& c : std::initializer_list<Formatted>{
           {f(L"[%s]", L"C:\\Pfad"), L"[C:\\Pfad]"},
           {f(L"%ls/%S/%hs", L"wide", "narrow", "short"), L"wide/narrow/short"},
           {f(L"%s", static_cast<LPCWSTR>(nullptr)), L"(null)"},
           {f(L"%u|%u|%u", 508u, 0u, 0xFFFFFFFFu), L"508|0|4294967295"},
           {f(L"%d|%d|%i", -5, 0xFFFFFFFFu, 42), L"-5|-1|42"},
           {f(L"%x|%X|%#x|%08X|%lx", 255u, 255u, 255u, 0xBEEFu, 0x10u), L"ff|FF|0xff|0000BEEF|10"},
           {f(L"[%5d|%-5u|%05d|%.4d]", 42, 7u, -3, 7), L"[   42|7    |-0003|0007]"},
           {f(L"[%.3s|%6s|%-3c]", L"abcdef", L"ab", L'Z'), L"[abc|    ab|Z  ]"},
           {f(L"%I64u|%I64d", 1ull << 40, -1ll), L"1099511627776|-1"},
           {f(L"100%% %s\n", L"done"), L"100% done\n"}})
    EXPECT_EQ(c.expected, c.got) << Narrow(c.got);
}

TEST_F(SimText, BoundedFormattingCutsAtTheBoundAndSaysSo) {
  struct Case { int cch; const WCHAR* text; int result; std::wstring written; };
  for (const Case& c : std::initializer_list<Case>{
           {6, L"abcde", 5, L"abcde"},   // exactly fits with its null
           {6, L"abcdef", -1, L"abcde"},  // one more: cut, terminated at the last place
           {1, L"a", -1, L""},
           {1, L"", 0, L""}}) {
    WCHAR b[8];
    std::fill(std::begin(b), std::end(b), L'#');
    EXPECT_EQ(c.result, wnsprintfW(b, c.cch, L"%s", c.text)) << Narrow(c.text);
    EXPECT_EQ(c.written, b) << Narrow(c.text);
    EXPECT_EQ(L'#', b[c.cch]) << "written past the bound";
  }
}

// wsprintfW's output is 1024 characters at most, its null included.
TEST_F(SimText, WsprintfStopsAt1023CharactersAndItsNull) {
  for (size_t length : {1023u, 1024u, 2000u}) {
    std::wstring longText(length, L'b');
    std::vector<WCHAR> b(1100, L'#');
    EXPECT_EQ(1023, wsprintfW(b.data(), L"%s", longText.c_str())) << length;
    EXPECT_EQ(std::wstring(1023, L'b'), b.data()) << length;
    EXPECT_EQ(L'#', b[1024]) << length;
  }
  std::vector<WCHAR> b(1100, L'#');
  EXPECT_EQ(1023, wsprintfW(b.data(), L"%s%s", std::wstring(1000, L'b').c_str(), L"0123456789012345678901234567"));
  EXPECT_EQ(L'2', b[1022]);  // the second text cut after its 23rd character
  EXPECT_EQ(L'\0', b[1023]);
  EXPECT_EQ(11, wsprintfW(b.data(), L"%s\\%s", L"C:\\P", L"ts.exe"));
  EXPECT_EQ(std::wstring(L"C:\\P\\ts.exe"), b.data());
}

TEST_F(SimText, ComparisonsTakeTheWholeTextAndNullsAsWindowsDoes) {
  struct Case { LPCWSTR a, b; int cmpi, cmp; };
  for (const Case& c : std::initializer_list<Case>{
           {L"Vornak Pelmo Rastik", L"VORNAK pelmo rastik", 0, -1},  // the first case difference decides
           {L"Vornak Pelmo Rastik", L"Vornak Pelmo Rastik ", -1, -1},
           {L"abc", L"abd", -1, -1},
           {L"a", L"A", 0, -1},
           {L"\u00e4rger", L"\u00c4RGER", 0, -1},
           {L"", L"", 0, 0},
           {nullptr, nullptr, 0, 0},
           {nullptr, L"", -1, -1},
           {L"", nullptr, 1, 1}}) {
    EXPECT_EQ(c.cmpi, lstrcmpiW(c.a, c.b)) << Narrow(c.a ? c.a : L"(null)") << " / " << Narrow(c.b ? c.b : L"(null)");
    EXPECT_EQ(c.cmp, lstrcmpW(c.a, c.b)) << Narrow(c.a ? c.a : L"(null)") << " / " << Narrow(c.b ? c.b : L"(null)");
  }
}

// lstrcmpiW takes as equal what Windows' linguistic sort takes as equal for these letters, as
// the probe under Wine shows: case by Windows' table, the Kelvin and Angstrom signs as their
// letters, sharp s as "ss"; letters without a capital of their own stay apart.
TEST_F(SimText, CaseInsensitiveComparisonKnowsWindowsLetterEquivalences) {
  struct Case { LPCWSTR a, b; bool equal; };
  for (const Case& c : std::initializer_list<Case>{
           {L"\u212a", L"k", true},                 // Kelvin sign
           {L"\u212b", L"\u00e5", true},            // Angstrom sign
           {L"Stra\u00dfe", L"STRASSE", true},       // sharp s
           {L"\u00ff", L"\u0178", true},            // y with diaeresis and its capital
           {L"\u0151\u0148\u0436", L"\u0150\u0147\u0416", true},  // Latin Extended-A, Cyrillic
           {L"R\u00e9sum\u00e9.TXT", L"r\u00c9SUM\u00c9.txt", true},
           {L"\u0130", L"i", false},                 // capital I with dot
           {L"\u0131", L"I", false},                 // dotless i
           {L"\u00b5", L"\u039c", false},           // micro sign
           {L"\u017f", L"s", false},                 // long s
           {L"\u00e9", L"e", false}}) {
    EXPECT_EQ(c.equal, lstrcmpiW(c.a, c.b) == 0) << Narrow(c.a) << " / " << Narrow(c.b);
    EXPECT_EQ(c.equal, lstrcmpiW(c.b, c.a) == 0) << Narrow(c.b) << " / " << Narrow(c.a);
  }
  // Ordering keeps lower-case text order: "_" before the letters, as the word sort has it.
  EXPECT_EQ(-1, lstrcmpiW(L"a_b", L"aB"));
}

TEST_F(SimText, CopiesAndCaseChanges) {
  WCHAR b[MAX_PATH];
  std::fill(std::begin(b), std::end(b), L'#');
  EXPECT_EQ(b, lstrcpynW(b, L"abcdef", 4));
  EXPECT_EQ(std::wstring(L"abc"), b);
  EXPECT_EQ(L'#', b[4]);
  lstrcpynW(b, L"xyz", 0);
  EXPECT_EQ(std::wstring(L"abc"), b);
  lstrcpynW(b, L"xyz", 1);
  EXPECT_EQ(std::wstring(), b);
  lstrcpyW(b, L"C:\\Windows");
  EXPECT_EQ(b, lstrcatW(b, L"\\system32"));
  EXPECT_EQ(19, lstrlenW(b));
  EXPECT_EQ(0, lstrlenW(nullptr));
  EXPECT_EQ(std::wstring(L"C:\\WINDOWS\\SYSTEM32"), CharUpperW(b));
  EXPECT_EQ(std::wstring(L"c:\\windows\\system32"), CharLowerW(b));
  EXPECT_EQ(static_cast<uintptr_t>(L'\u00e4'), reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(L'\u00c4')))));
}

}  // namespace
