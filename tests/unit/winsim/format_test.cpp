// The simulated machine's bounded wide formatting keeps the Windows meaning of "%s" and cuts
// a text that does not fit, with a terminator at the last place.
#include <windows.h>
#include <shlwapi.h>

#include "machine_test.h"

using SimFormat = MachineTest;

TEST_F(SimFormat, WideStringsNumbersAndFlags) {
  WCHAR buf[64];
  EXPECT_EQ(17, wnsprintfW(buf, 64, L"%s\\ts.exe|%S", L"C:\\Kits", "ab"));
  EXPECT_EQ(std::wstring(L"C:\\Kits\\ts.exe|ab"), buf);
  EXPECT_EQ(33, wnsprintfW(buf, 64, L"%u %d %08lX %#x %-3c|%%", 4000000000u, -7, 0xBEEFu, 31, L'z'));
  EXPECT_EQ(std::wstring(L"4000000000 -7 0000BEEF 0x1f z  |%"), buf);
  EXPECT_EQ(10, wnsprintfW(buf, 64, L"%.3s %s", L"abcdef", static_cast<const WCHAR*>(nullptr)));
  EXPECT_EQ(std::wstring(L"abc (null)"), buf);
}

TEST_F(SimFormat, TextThatDoesNotFitIsCutAndTerminated) {
  WCHAR buf[8];
  std::fill(std::begin(buf), std::end(buf), L'#');
  EXPECT_EQ(7, wnsprintfW(buf, 8, L"%s", L"1234567"));  // exactly fits with its terminator
  EXPECT_EQ(std::wstring(L"1234567"), buf);
  std::fill(std::begin(buf), std::end(buf), L'#');
  EXPECT_LT(wnsprintfW(buf, 8, L"%s!", L"1234567"), 0);
  EXPECT_EQ(std::wstring(L"1234567"), std::wstring(buf));
  std::fill(std::begin(buf), std::end(buf), L'#');
  EXPECT_LT(wnsprintfW(buf, 4, L"%s", L"1234567"), 0);  // nothing written past the count
  EXPECT_EQ(std::wstring(L"123"), std::wstring(buf, 3));
  EXPECT_EQ(L'\0', buf[3]);
  EXPECT_EQ(L'#', buf[4]);
}
