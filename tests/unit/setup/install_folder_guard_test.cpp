// The guard in front of the forced folder removal: only a fully qualified folder whose full
// long form holds none of Windows' own folders passes.
#include <shlobj.h>

#include <functional>

#include "install_folder_guard.h"
#include "setup_test.h"

namespace {

using winsim::Machine;

// Stages folders that exist: each path, with the short name of its last segment where one is given.
void StageFolders(Machine& m, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> folders) {
  // Each pair is a folder path and an optional short name for its last segment.
  for (const auto& folder : folders) {
    winsim::FileEntry entry = m.files().folder(folder.first);
    // A null short name leaves the folder with no short name set here, so only the long spelling
    // can reach it.
    if (folder.second) entry.shortName(folder.second);
  }
}

// The folders a machine of each layout really has, with the short names Windows gives them.
void StageWindows7(Machine& m) {
  // The Windows 7 layout: the folders and short names the guard's cases resolve against, including
  // the installation folder under Program Files and a real user profile folder.
  StageFolders(m, {{L"C:\\Windows\\System32\\drivers", nullptr},
                   {L"C:\\Program Files", L"PROGRA~1"},
                   {L"C:\\Program Files\\Common Files", L"COMMON~1"},
                   {L"C:\\Program Files\\Vornak Utility", L"VORNAK~1"},
                   {L"C:\\ProgramData", L"PROGRA~2"},
                   {L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", nullptr},
                   {L"C:\\Users\\Public", nullptr},
                   {L"C:\\Users\\bob\\AppData\\Local", nullptr}});
}

void StageWindows64(Machine& m) {
  // The 64-bit layout is built on the Windows 7 folders and then gets the folders layer's
  // windows64 setting and the 32-bit Program Files folders.
  StageWindows7(m);
  m.folders().windows64();
  StageFolders(m, {{L"C:\\Program Files (x86)", L"PROGRA~2"}, {L"C:\\Program Files (x86)\\Common Files", nullptr}});
  // Program Files (x86) takes PROGRA~2 just above, which the Windows 7 staging had given to
  // ProgramData. ProgramData is moved to PROGRA~3 so no two folders share a short name.
  m.files().folder(L"C:\\ProgramData").shortName(L"PROGRA~3");
}

void StageWindowsXp(Machine& m) {
  // XP is staged on its own, not on top of Windows 7. It has version 5.1.2600 and a Windows folder
  // spelled in capitals, and no installation folder exists on it.
  m.system().version(5, 1, 2600).windowsFolder(L"C:\\WINDOWS");
  m.folders().windowsXp();
  StageFolders(m, {{L"C:\\WINDOWS\\system32", nullptr},
                   {L"C:\\Program Files\\Common Files", L"COMMON~1"},
                   {L"C:\\Documents and Settings", L"DOCUME~1"},
                   {L"C:\\Documents and Settings\\All Users", L"ALLUSE~1"},
                   {L"C:\\Documents and Settings\\All Users\\Application Data", L"APPLIC~1"},
                   {L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs", nullptr}});
}

// One row of a table: the label, the folder handed to the guard, and the expected answer. Rows
// that give no stage get the Windows 7 layout.
struct Case {
  const char* what;
  const wchar_t* folder;
  bool accepted;
  std::function<void(Machine&)> stage = StageWindows7;
};

class InstallFolderGuard : public MachineTest {
 protected:
  void Check(const Case& c) {
    // The stage runs before the guard, so every folder and failure the guard looks up comes from
    // this row's layout.
    c.stage(machine);
    EXPECT_EQ(c.accepted, IsInstallationFolder(c.folder)) << c.what << ": " << Narrow(c.folder);
    EndCase(c.what);
  }
};

// Only absolute drive or share paths written with backslashes pass. A folder need not exist to
// pass. Relative, current-drive-rooted, drive-relative, slash-separated, variable-bearing,
// device-prefixed and empty forms are all refused.
TEST_F(InstallFolderGuard, AcceptsOnlyAFullyQualifiedFolderAsWritten) {
  for (const Case& c : std::initializer_list<Case>{
           {"an installation folder", L"C:\\Program Files\\Vornak Utility", true},
           {"one that does not exist (yet)", L"C:\\Program Files\\Vornak Gone", true},
           {"on a share", L"\\\\files\\apps\\Vornak Utility", true},
           {"relative", L"Tools", false},
           {"relative with dots", L"..\\Program Files\\Vornak Utility", false},
           {"rooted on the current drive", L"\\Program Files\\Vornak Utility", false},
           {"relative to a drive", L"C:Vornak Utility", false},
           {"forward slashes as written", L"C:/Program Files/Vornak Utility", false},
           {"an environment-variable reference", L"%ProgramFiles%\\Vornak Utility", false},
           {"the Windows folder by variable", L"%SystemRoot%", false},
           {"a \\\\?\\ form", L"\\\\?\\C:\\Program Files\\Vornak Utility", false},
           {"a \\\\?\\ UNC form", L"\\\\?\\UNC\\files\\apps\\Vornak Utility", false},
           {"a \\\\.\\ form", L"\\\\.\\C:\\Program Files\\Vornak Utility", false},
           {"empty", L"", false},
       })
    Check(c);
}

// Each row names a root or the Windows folder by a different spelling that resolves to the same
// place. Examples are other case, trailing dots and blanks, `..`, `.` and doubled separators.
// Anything inside the Windows folder is also refused, even if it does not exist yet.
TEST_F(InstallFolderGuard, RefusesRootsAndWindowsFoldersHoweverWritten) {
  for (const Case& c : std::initializer_list<Case>{
           {"a drive", L"C:", false},
           {"a drive's root", L"C:\\", false},
           {"another drive's root", L"D:\\", false},
           {"a root reached by ..", L"C:\\Program Files\\..", false},
           {"a share's root", L"\\\\files\\apps", false},
           {"a share's root with a backslash", L"\\\\files\\apps\\", false},
           {"a share's root reached by ..", L"\\\\files\\apps\\Vornak\\..", false},
           {"the Windows folder", L"C:\\Windows", false},
           {"the Windows folder in other case", L"c:\\WINDOWS", false},
           {"the Windows folder with a trailing dot", L"C:\\Windows.", false},
           {"the Windows folder with trailing dots and blanks", L"C:\\Windows. .", false},
           {"deep inside Windows", L"C:\\Windows\\System32\\drivers", false},
           {"inside Windows, not yet there", L"C:\\Windows\\Vornak Utility", false},
           {"inside Windows with forward slashes", L"C:\\Windows/System32", false},
           {"Windows reached by ..", L"C:\\Program Files\\..\\Windows\\System32", false},
           {"Windows reached by . and separators run together", L"C:\\.\\\\Windows", false},
           {"above a Windows folder that is not at the root", L"D:\\OS", false,
            [](Machine& m) {
              // This row moves the Windows folder below D:\OS. D:\OS is refused because it holds
              // the Windows folder, so the guard checks ancestors of it and not only fixed places.
              StageWindows7(m);
              m.system().windowsFolder(L"D:\\OS\\Windows");
            }},
       })
    Check(c);
}

// Program Files, Common Files, the all-users data and Start menu, and the profiles folder are
// refused, along with any folder that holds them. Folders inside them pass, for example the
// Start-menu Programs folder and a subfolder of Common Files. Any direct child of the profiles
// folder is refused, even a missing one, while a folder deeper in a profile passes. Short names
// are resolved to long ones first.
TEST_F(InstallFolderGuard, RefusesProgramFilesProfilesAndSharedFoldersAndWhatHoldsThem) {
  for (const Case& c : std::initializer_list<Case>{
           {"Program Files", L"C:\\Program Files", false},
           {"Program Files by its short name", L"C:\\PROGRA~1", false},
           {"Program Files by .. from an installation folder", L"C:\\Program Files\\Vornak Utility\\..", false},
           {"Program Files by / and ..", L"C:\\Program Files/Vornak Utility/..", false},
           {"Program Files by short names and ..", L"C:\\PROGRA~1\\VORNAK~1\\..", false},
           {"an installation folder by short names", L"C:\\PROGRA~1\\VORNAK~1", true},
           {"Common Files", L"C:\\Program Files\\Common Files", false},
           {"Common Files by short names", L"C:\\PROGRA~1\\COMMON~1", false},
           {"a folder inside Common Files", L"C:\\Program Files\\Common Files\\Vornak", true},
           {"the all-users data", L"C:\\ProgramData", false},
           {"the all-users data by its short name", L"C:\\PROGRA~2", false},
           {"above the all-users Start menu", L"C:\\ProgramData\\Microsoft", false},
           {"the all-users Start menu", L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu", false},
           {"the Start-menu programs", L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", true},
           {"a folder in the all-users data", L"C:\\ProgramData\\Vornak", true},
           {"the profiles folder", L"C:\\Users", false},
           {"the public profile", L"C:\\Users\\Public", false},
           {"a user's profile", L"C:\\Users\\bob", false},
           {"a profile that does not exist", L"C:\\Users\\nobody", false},
           {"a folder inside a profile", L"C:\\Users\\bob\\AppData\\Local", true},
       })
    Check(c);
}

// On 64-bit both Program Files trees are refused but installation folders inside either pass. On
// XP the profiles and all-users folders sit under Documents and Settings and are refused there,
// also by short names.
TEST_F(InstallFolderGuard, KnowsTheFoldersOfSixtyFourBitWindowsAndOfXp) {
  for (const Case& c : std::initializer_list<Case>{
           {"64-bit: the 32-bit Program Files", L"C:\\Program Files (x86)", false, StageWindows64},
           {"64-bit: the 32-bit Common Files", L"C:\\Program Files (x86)\\Common Files", false, StageWindows64},
           {"64-bit: the native Program Files", L"C:\\Program Files", false, StageWindows64},
           {"64-bit: the native Common Files", L"C:\\Program Files\\Common Files", false, StageWindows64},
           {"64-bit: the native Program Files by its short name", L"C:\\PROGRA~1", false, StageWindows64},
           {"64-bit: an installation folder", L"C:\\Program Files (x86)\\Vornak Utility", true, StageWindows64},
           {"64-bit: a native installation folder", L"C:\\Program Files\\Vornak Utility", true, StageWindows64},
           {"XP: the profiles folder", L"C:\\Documents and Settings", false, StageWindowsXp},
           {"XP: the profiles folder by its short name", L"C:\\DOCUME~1", false, StageWindowsXp},
           {"XP: the all-users profile", L"C:\\Documents and Settings\\All Users", false, StageWindowsXp},
           {"XP: the all-users data", L"C:\\Documents and Settings\\All Users\\Application Data", false, StageWindowsXp},
           {"XP: the all-users data by short names", L"C:\\DOCUME~1\\ALLUSE~1\\APPLIC~1", false, StageWindowsXp},
           {"XP: the all-users Start menu", L"C:\\Documents and Settings\\All Users\\Start Menu", false, StageWindowsXp},
           {"XP: inside Windows", L"C:\\WINDOWS\\system32", false, StageWindowsXp},
           {"XP: Program Files", L"C:\\Program Files", false, StageWindowsXp},
           {"XP: an installation folder", L"C:\\Program Files\\Vornak Utility", true, StageWindowsXp},
       })
    Check(c);
}

// Stages the Windows 7 machine and a fault.
std::function<void(Machine&)> Failing(const char* api, const std::wstring& target, LONG code) {
  // The stage is kept in a Case and run later, so it captures the api pointer, a copy of the
  // target and the code by value.
  return [=](Machine& m) {
    StageWindows7(m);
    m.fail(api, target, code);
  };
}

// An empty path makes the special folder come back empty for that folder id, on top of the Windows
// 7 layout.
std::function<void(Machine&)> WithFolder(int csidl, const std::wstring& path) {
  return [=](Machine& m) {
    StageWindows7(m);
    m.folders().special(csidl, path);
  };
}

TEST_F(InstallFolderGuard, RefusesWhatItCannotCheck) {
  const wchar_t* kFolder = L"C:\\Program Files\\Vornak Utility";
  // 300 characters after "C:\" gives 303, more than MAX_PATH (260), so the full form cannot fit
  // its buffer.
  const std::wstring kLong(300, L'x');
  const std::wstring kTooLong = L"C:\\" + kLong;
  // A failed lookup refuses the folder, with three exceptions. A missing path from
  // GetLongPathNameW passes, matching the acceptance of folders that do not exist yet. The two
  // 32-bit Program Files folders may also be absent without refusal.
  for (const Case& c : std::initializer_list<Case>{
           {"the full form fails", kFolder, false, Failing("GetFullPathNameW", L"", ERROR_INVALID_NAME)},
           {"the full form does not fit", kTooLong.c_str(), false},
           {"the long form fails other than for a missing folder", kFolder, false,
            Failing("GetLongPathNameW", L"", ERROR_ACCESS_DENIED)},
           {"the long form finds no path", kFolder, true, Failing("GetLongPathNameW", L"", ERROR_PATH_NOT_FOUND)},
           {"the Windows folder cannot be read", kFolder, false, Failing("GetWindowsDirectoryW", L"", ERROR_GEN_FAILURE)},
           {"no Program Files", kFolder, false, Failing("SHGetFolderPathW", L"38", E_FAIL)},
           {"no Common Files", kFolder, false, WithFolder(CSIDL_PROGRAM_FILES_COMMON, L"")},
           {"no all-users data", kFolder, false, Failing("SHGetFolderPathW", L"35", E_FAIL)},
           {"no all-users Start menu", kFolder, false, Failing("SHGetFolderPathW", L"22", E_FAIL)},
           {"no 32-bit Program Files", kFolder, true, WithFolder(CSIDL_PROGRAM_FILESX86, L"")},
           {"no 32-bit Common Files", kFolder, true, Failing("SHGetFolderPathW", L"44", E_INVALIDARG)},
           {"the profiles folder cannot be read", kFolder, false,
            Failing("GetProfilesDirectoryW", L"", ERROR_NOT_ENOUGH_MEMORY)},
           {"a native-folder variable cannot be read", kFolder, false,
            Failing("GetEnvironmentVariableW", L"CommonProgramW6432", ERROR_NOT_ENOUGH_MEMORY)},
           {"a native-folder variable does not fit", kFolder, false,
            [&](Machine& m) {
              // This stage captures kLong by reference, so it must run inside this loop, before
              // the test returns.
              StageWindows7(m);
              // ProgramW6432 is given the 303-character value, longer than MAX_PATH, so the
              // variable cannot be read into the guard's buffer and the folder is refused.
              m.system().environment(L"ProgramW6432", L"C:\\" + kLong);
            }},
       })
    Check(c);
}

}  // namespace
