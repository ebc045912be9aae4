// The simulated machine's folders: full and long path forms, special folders, the profiles
// folder and the environment.
#include <windows.h>
#include <shlobj.h>
#include <userenv.h>

#include "machine_test.h"

namespace {

using SimPaths = MachineTest;

std::wstring FullPath(const std::wstring& path) {
  WCHAR buffer[MAX_PATH] = {};
  DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
  return length == 0 ? L"(failed)" : std::wstring(buffer, length);
}

TEST_F(SimPaths, FullPathResolvesDotsSeparatorsAndTrailingDots) {
  struct Case {
    const wchar_t *given, *full;
  };
  for (const Case& c : std::initializer_list<Case>{
           {L"C:\\Windows", L"C:\\Windows"},
           {L"C:/Windows/System32", L"C:\\Windows\\System32"},
           {L"C:\\\\Windows\\\\\\System32", L"C:\\Windows\\System32"},
           {L"C:\\Program Files\\Vornak\\..", L"C:\\Program Files"},
           {L"C:\\Program Files\\..\\..\\..", L"C:\\"},
           {L"C:\\.\\Windows\\.", L"C:\\Windows"},
           {L"C:\\Windows.", L"C:\\Windows"},
           {L"C:\\Windows. . ", L"C:\\Windows"},
           {L"C:\\Windows.\\x", L"C:\\Windows\\x"},
           {L"C:\\a..\\x", L"C:\\a.\\x"},
           {L"C:\\...", L"C:\\"},
           {L"C:\\Windows\\", L"C:\\Windows\\"},
           {L"C:", L"C:\\Kits"},
           {L"C:Tools", L"C:\\Kits\\Tools"},
           {L"D:Tools", L"D:\\Tools"},
           {L"\\Tools", L"C:\\Tools"},
           {L"Tools\\..\\..", L"C:\\"},
           {L"%windir%\\x", L"C:\\Kits\\%windir%\\x"},
           {L"\\\\files\\apps\\x\\..\\..", L"\\\\files\\apps\\"},
           {L"\\\\?\\C:\\Windows\\..", L"\\\\?\\C:"},
       })
    EXPECT_EQ(c.full, FullPath(c.given)) << Narrow(c.given);
}

TEST_F(SimPaths, FullPathSizesAndFilePart) {
  WCHAR buffer[MAX_PATH];
  LPWSTR filePart = nullptr;
  EXPECT_EQ(13u, GetFullPathNameW(L"C:\\a\\..\\Windows\\x", 12, buffer, &filePart)) << "the size with the null";
  EXPECT_EQ(12u, GetFullPathNameW(L"C:\\a\\..\\Windows\\x", 13, buffer, &filePart));
  EXPECT_EQ(std::wstring(L"x"), filePart);
  EXPECT_EQ(0u, GetFullPathNameW(L"", MAX_PATH, buffer, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
}

TEST_F(SimPaths, LongPathReplacesShortNamesOfFoldersThatExist) {
  machine.files().folder(L"C:\\Program Files").shortName(L"PROGRA~1");
  machine.files().folder(L"C:\\Program Files\\Vornak Utility").shortName(L"VORNAK~1");
  struct Case {
    const wchar_t *given, *result;
    DWORD error = 0;
  };
  for (const Case& c : std::initializer_list<Case>{
           {L"C:\\PROGRA~1", L"C:\\Program Files"},
           {L"c:\\progra~1\\vornak~1", L"C:\\Program Files\\Vornak Utility"},
           {L"C:\\PROGRA~1\\Vornak Utility\\", L"C:\\Program Files\\Vornak Utility\\"},
           {L"C:\\", L"C:\\"},
           {L"C:\\PROGRA~1\\Missing", nullptr, ERROR_FILE_NOT_FOUND},
           {L"C:\\PROGRA~2", nullptr, ERROR_FILE_NOT_FOUND},
           {L"C:\\PROGRA~2\\Vornak", nullptr, ERROR_FILE_NOT_FOUND},
           {L"\\\\files\\apps\\Vornak", nullptr, ERROR_BAD_NETPATH},
       }) {
    WCHAR buffer[MAX_PATH] = {};
    lstrcpyW(buffer, c.given);
    DWORD length = GetLongPathNameW(buffer, buffer, MAX_PATH);  // in place, as Windows allows
    if (c.result) {
      EXPECT_EQ(c.result, std::wstring(buffer, length)) << Narrow(c.given);
    } else {
      EXPECT_EQ(0u, length) << Narrow(c.given);
      EXPECT_EQ(c.error, GetLastError()) << Narrow(c.given);
    }
  }
  WCHAR small[8];
  EXPECT_EQ(17u, GetLongPathNameW(L"C:\\PROGRA~1", small, 8)) << "the size with the null";
}

TEST_F(SimPaths, SpecialFoldersByLayout) {
  WCHAR path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE));
  EXPECT_EQ(std::wstring(L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"), path);
  ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86 | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path));
  EXPECT_EQ(std::wstring(L"C:\\Program Files"), path);

  machine.folders().windowsXp();
  EXPECT_EQ(E_FAIL, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, path));
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE));
  EXPECT_EQ(std::wstring(L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs"), path);

  machine.folders().windows64();
  ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path));
  EXPECT_EQ(std::wstring(L"C:\\Program Files (x86)"), path);
  EXPECT_EQ(16u, GetEnvironmentVariableW(L"programw6432", path, MAX_PATH));
  EXPECT_EQ(std::wstring(L"C:\\Program Files"), path);

  machine.folders().special(CSIDL_COMMON_PROGRAMS, L"");
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE));
  machine.fail("SHGetFolderPathW", L"38", E_ACCESSDENIED);
  EXPECT_EQ(E_ACCESSDENIED, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path));
  EXPECT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path));
}

TEST_F(SimPaths, ProfilesFolderAndItsSize) {
  WCHAR path[MAX_PATH];
  DWORD size = 4;
  EXPECT_FALSE(GetProfilesDirectoryW(path, &size));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(9u, size);
  EXPECT_TRUE(GetProfilesDirectoryW(path, &size));
  EXPECT_EQ(std::wstring(L"C:\\Users"), path);
}

TEST_F(SimPaths, EnvironmentVariables) {
  WCHAR value[8];
  SetLastError(0);
  EXPECT_EQ(0u, GetEnvironmentVariableW(L"ProgramW6432", value, 8));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND), GetLastError());
  machine.system().environment(L"ProgramW6432", L"C:\\Program Files");
  EXPECT_EQ(17u, GetEnvironmentVariableW(L"ProgramW6432", value, 8)) << "the size with the null";
  machine.system().environment(L"PROGRAMW6432", L"");
  EXPECT_EQ(0u, GetEnvironmentVariableW(L"ProgramW6432", value, 8));
}

}  // namespace
