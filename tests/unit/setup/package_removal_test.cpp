// The step-by-step removal of an early release: through its Start-menu shortcut to its program,
// its logon start and its folder, then the shortcut and, in every case, its Uninstall key.
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>

#include "package_removal.h"
#include "setup_test.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const std::wstring kPrograms = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::wstring kShortcutAsNamed = kPrograms + L"\\Vornak Utility\\Pelmo Rastik.Lnk";
const std::wstring kShortcut = kPrograms + L"\\Vornak Utility\\Pelmo Rastik.lnk";  // as stored
const std::wstring kFolder = L"C:\\Program Files\\Vornak\\Pelmo Rastik 1.9";
const std::wstring kProgram = kFolder + L"\\PelmoRastik.exe";
const std::wstring kEntryPath = std::wstring(UNINSTALL_KEY) + L"\\{B8E2C1A4-1D9F-4E3B-A6C5-19E7F2D4B300}";
const std::wstring kEntry = L"HKLM\\" + kEntryPath;
const std::wstring kRun = std::wstring(L"HKLM\\") + RUN_KEY;
const std::wstring kTask = L"Pelmo Rastik";

std::vector<std::wstring> Join(std::initializer_list<std::vector<std::wstring>> parts) {
  std::vector<std::wstring> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The shortcut's two lines, as the search found it stored.
std::vector<std::wstring> ShortcutLines(const std::wstring& stored = kShortcut) {
  return {Tagged(L"szLnk = " + kShortcutAsNamed + L"\n"), Tagged(L"szLnk after FindFirstFile = " + stored + L"\n")};
}

// The process stop's lines when it stops the release's program (listed after an unrelated one).
std::vector<std::wstring> StopLines() {
  return {Tagged(L"Original input list: PelmoRastik.exe\n"), Tagged(L"Input list of process to be killed: pelmorastik.exe\n"),
          Tagged(L"tik.exe  (PID: 1000)\n"), Tagged(L"PelmoRastik.exe  (PID: 1004)\n"),
          Tagged(L"Found pelmorastik.exe\n"), Tagged(L"Terminated pelmorastik.exe\n")};
}

std::wstring RefusedLine(const std::wstring& folder) { return Tagged(L"RemoveFolder, ignore \"" + folder + L"\" folder\n"); }

// What was left of the release after a removal.
struct Left {
  bool programRuns, task, runValues, folder, shortcut;
};

// How the release's shortcut is staged.
enum class Shortcut { Link, PlainFile, None };

class EarlyRelease : public MachineTest {
 protected:
  // Release 1.9 on Windows 7 as such releases were installed: its Uninstall entry with a subkey,
  // its folder with a read-only file, its program running after an unrelated "tik.exe", its
  // logon task and its two Run values (beside others), and its shortcut to `target`.
  void StageRelease(const std::wstring& target = kProgram, Shortcut shortcut = Shortcut::Link) {
    machine.registry().key(kEntry).string(L"DisplayName", PRODUCT_DISPLAY_NAME).string(L"DisplayVersion", version_);
    machine.registry().key(kEntry + L"\\Components").string(L"Files", L"3");
    machine.registry().key(kRun).string(L"Pelmo Rastik", kProgram).string(L"Other", L"C:\\Other\\other.exe");
    if (runValues_ == 2) machine.registry().key(kRun).string(L"Vornak Pelmo Rastik", kProgram);
    machine.files().file(kFolder + L"\\readme.txt");
    machine.files().file(kFolder + L"\\data\\settings.ini").readOnly();
    machine.files().file(kProgram);
    machine.processes().running(L"C:\\Other\\tik.exe");
    machine.processes().running(kProgram);
    machine.tasks().task(L"\\", kTask).task(L"\\", L"Other Task");
    if (shortcut == Shortcut::Link) machine.shell().link(kShortcut, target);
    if (shortcut == Shortcut::PlainFile) machine.files().file(kShortcut);
  }
  int runValues_ = 2;  // 1: the first Run value is missing
  std::wstring version_ = L"1.9";

  void Remove() { RemoveInstallShieldPackage(CString(kEntryPath.c_str())); }

  Left WhatIsLeft() {
    Left left;
    left.programRuns = !machine.processes().named(L"PelmoRastik.exe").at(0).terminated;
    left.task = machine.tasks().exists(L"\\", kTask);
    left.runValues = machine.registry().hasValue(kRun, L"Pelmo Rastik") &&
                     (runValues_ < 2 || machine.registry().hasValue(kRun, L"Vornak Pelmo Rastik"));
    left.folder = machine.files().exists(kFolder);
    left.shortcut = machine.files().exists(kShortcut);
    return left;
  }

  // What every removal does, whatever failed before: the Uninstall entry is gone with its
  // subkey, and nothing unrelated was touched.
  void ExpectEntryGoneAndOthersKept(const std::string& what) {
    EXPECT_FALSE(machine.registry().exists(kEntry + L"\\Components")) << what;
    EXPECT_FALSE(machine.registry().exists(kEntry)) << what;
    EXPECT_TRUE(machine.registry().exists(std::wstring(L"HKLM\\") + UNINSTALL_KEY)) << what;
    EXPECT_TRUE(machine.registry().hasValue(kRun, L"Other")) << what;
    EXPECT_TRUE(machine.tasks().exists(L"\\", L"Other Task")) << what;
    EXPECT_FALSE(machine.processes().named(L"tik.exe").at(0).terminated) << what;
  }

  void ExpectLeft(const Left& wanted, const std::string& what) {
    Left left = WhatIsLeft();
    EXPECT_EQ(wanted.programRuns, left.programRuns) << what << ": the program running";
    EXPECT_EQ(wanted.task, left.task) << what << ": the logon task";
    EXPECT_EQ(wanted.runValues, left.runValues) << what << ": the Run values";
    EXPECT_EQ(wanted.folder, left.folder) << what << ": the folder";
    EXPECT_EQ(wanted.shortcut, left.shortcut) << what << ": the shortcut";
    ExpectEntryGoneAndOthersKept(what);
  }
};

TEST_F(EarlyRelease, RemovesEverythingThroughTheShortcutOnVistaAndLater) {
  StageRelease();
  Remove();
  EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join({ShortcutLines(), StopLines()})));
  ExpectLeft({false, false, true, false, false}, "Windows 7");
  EXPECT_THAT(machine.calls("SHDeleteValueW"), IsEmpty()) << "no Run value touched";
  EXPECT_TRUE(machine.files().exists(L"C:\\Program Files\\Vornak")) << "the folder above it stays";
  // The shell-link object was asked for the target as stored, into 1024 characters.
  EXPECT_THAT(machine.calls("IPersistFile::Load"), ElementsAre(::testing::Field(&winsim::Call::args, ElementsAre(kShortcut, L"0x0"))));
  EXPECT_THAT(machine.calls("IShellLinkW::GetPath"), ElementsAre(::testing::Field(&winsim::Call::args, ElementsAre(L"1024", L"(null)", L"0x4"))));
  EXPECT_THAT(machine.calls("SHGetSpecialFolderPathW"), ElementsAre(::testing::Field(&winsim::Call::args, ElementsAre(L"(null)", L"23", L"0"))));
  EXPECT_EQ(winsim::Apartment::None, machine.com().apartment()) << "COM ended on the thread";
}

TEST_F(EarlyRelease, BeforeVistaDeletesBothRunValuesAndLeavesTheTask) {
  struct Case {
    const char* what;
    std::function<void(winsim::Machine&)> stage;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"XP", [](winsim::Machine&) {}},
           {"Server 2003", [](winsim::Machine& m) { m.system().version(5, 2, 3790); }},
       }) {
    StageRelease();
    machine.system().version(5, 1, 2600);
    c.stage(machine);
    Remove();
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join({ShortcutLines(), StopLines()}))) << c.what;
    EXPECT_FALSE(machine.registry().hasValue(kRun, L"Vornak Pelmo Rastik")) << c.what;
    ExpectLeft({false, true, false, false, false}, c.what);
    EXPECT_THAT(machine.calls("SHDeleteValueW"),
                ElementsAre(::testing::Field(&winsim::Call::args, ElementsAre(kRun, L"Vornak Pelmo Rastik")),
                            ::testing::Field(&winsim::Call::args, ElementsAre(kRun, L"Pelmo Rastik"))))
        << c.what;
    EXPECT_THAT(machine.calls("CreateThread"), IsEmpty()) << c.what << ": the logon-task module is not called";
    EndCase(c.what);
  }
}

TEST_F(EarlyRelease, AMissingRunValueMakesNoDifference) {
  runValues_ = 1;
  StageRelease();
  machine.system().version(5, 1, 2600);
  Remove();
  EXPECT_FALSE(machine.registry().hasValue(kRun, L"Pelmo Rastik"));
  EXPECT_EQ(2u, machine.calls("SHDeleteValueW").size());
  ExpectEntryGoneAndOthersKept("one Run value missing");
}

// One row per line of the failure table: what fails, and what still happens.
TEST_F(EarlyRelease, AFailingStepSkipsOnlyWhatDependsOnIt) {
  struct Case {
    const char* what;
    std::function<void(winsim::Machine&)> stage;
    std::vector<std::wstring> lines;
    bool shortcutLeft;
    Shortcut shortcut = Shortcut::Link;
  };
  const std::vector<std::wstring> none;  // no line at all
  const std::vector<std::wstring> firstLine = {ShortcutLines()[0]};
  for (const Case& c : std::vector<Case>{
           {"the shell gives no programs folder", [](winsim::Machine& m) { m.folders().special(CSIDL_COMMON_PROGRAMS, L""); },
            none, true},
           {"the programs folder cannot be read",
            [](winsim::Machine& m) { m.fail("SHGetSpecialFolderPathW", L"23", ERROR_ACCESS_DENIED); }, none, true},
           {"no shortcut is found", [](winsim::Machine&) {}, firstLine, false, Shortcut::None},
           {"the search fails", [](winsim::Machine& m) { m.fail("FindFirstFileW", kShortcutAsNamed, ERROR_ACCESS_DENIED); },
            firstLine, true},
           {"the shell-link object is not created",
            [](winsim::Machine& m) { m.fail("CoCreateInstance", CLSID_ShellLink, REGDB_E_CLASSNOTREG); }, ShortcutLines(), false},
           {"IPersistFile is not obtained",
            [](winsim::Machine& m) { m.fail("ShellLink::QueryInterface", IID_IPersistFile, E_NOINTERFACE); }, ShortcutLines(),
            false},
           {"Load fails", [](winsim::Machine& m) { m.fail("IPersistFile::Load", kShortcut, E_ACCESSDENIED); }, ShortcutLines(),
            false},
           {"the file is not a shell link", [](winsim::Machine&) {}, ShortcutLines(), false, Shortcut::PlainFile},
           {"GetPath fails", [](winsim::Machine& m) { m.fail("IShellLinkW::GetPath", kShortcut, E_FAIL); }, ShortcutLines(),
            false},
       }) {
    StageRelease(kProgram, c.shortcut);
    c.stage(machine);
    Remove();
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(c.lines)) << c.what;
    ExpectLeft({true, true, true, true, c.shortcutLeft}, c.what);
    EXPECT_THAT(machine.calls("SHDeleteKeyW"), ElementsAre(::testing::Field(&winsim::Call::args, ElementsAre(kEntry)))) << c.what;
    EndCase(c.what);
  }
}

TEST_F(EarlyRelease, AShortcutStoredInOtherCaseIsUsedAsStored) {
  const std::wstring stored = kPrograms + L"\\Vornak Utility\\pelmo rastik.LNK";
  StageRelease(kProgram, Shortcut::None);
  machine.shell().link(stored, kProgram);
  Remove();
  EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join({ShortcutLines(stored), StopLines()})));
  EXPECT_EQ(stored, machine.calls("IPersistFile::Load").at(0).args.at(0));
  EXPECT_EQ(stored, machine.calls("DeleteFileW").back().args.at(0));
  EXPECT_FALSE(machine.files().exists(stored));
  ExpectLeft({false, false, true, false, false}, "other case");
}

// The target decides the folder; only an installation folder goes to the folder removal, any
// other is named in the refused-folder line and left whole. The program stop and the logon
// start run whatever the folder.
TEST_F(EarlyRelease, TheTargetsFolderIsRemovedOnlyWhenItIsAnInstallationFolder) {
  struct Case {
    const char* what;
    std::wstring target;
    std::wstring refused;  // the folder as read; empty: removed
    HRESULT result = winsim::ShellPart::kUsualResult;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"the installation folder", kProgram, L""},
           {"S_FALSE with a target", kProgram, L"", S_FALSE},
           {"a drive's root", L"C:\\PelmoRastik.exe", L"C:"},
           {"no file target", L"", L""},
           {"no backslash", L"PelmoRastik.exe", L""},
           {"only a leading backslash", L"\\PelmoRastik.exe", L""},
           {"an environment-variable reference", L"%ProgramFiles%\\Vornak\\Pelmo Rastik 1.9\\PelmoRastik.exe",
            L"%ProgramFiles%\\Vornak\\Pelmo Rastik 1.9"},
           {"directly in Program Files", L"C:\\Program Files\\PelmoRastik.exe", L"C:\\Program Files"},
           {"a driver in Windows", L"C:\\Windows\\System32\\drivers\\x.sys", L"C:\\Windows\\System32\\drivers"},
           {"Program Files by its short name", L"C:\\PROGRA~1\\x.exe", L"C:\\PROGRA~1"},
           {"Windows with a trailing dot", L"C:\\Windows.\\x.exe", L"C:\\Windows."},
           {"relative", L"Tools\\PelmoRastik.exe", L"Tools"},
       }) {
    StageRelease(c.target, Shortcut::None);
    machine.shell().link(kShortcut, c.target, c.result);
    machine.system().environment(L"ProgramFiles", L"C:\\Program Files");
    machine.files().folder(L"C:\\Program Files").shortName(L"PROGRA~1");
    machine.files().file(L"C:\\Program Files\\Vornak Keep\\keep.txt");
    machine.files().file(L"C:\\Windows\\System32\\drivers\\x.sys");
    // What a relative folder would name: one below Setup's current folder.
    machine.files().file(L"C:\\Kits\\Tools\\PelmoRastik.exe");
    machine.files().file(L"C:\\Kits\\%ProgramFiles%\\Vornak\\Pelmo Rastik 1.9\\PelmoRastik.exe");
    // A target without a backslash, or with only a leading one, gives the empty folder.
    const size_t lastBackslash = c.target.rfind(L'\\');
    const bool removed = c.refused.empty() && lastBackslash != std::wstring::npos && lastBackslash > 0;
    Remove();
    std::vector<std::wstring> folderLine;
    if (!removed) folderLine.push_back(RefusedLine(c.refused));
    EXPECT_THAT(machine.debugLines(), ElementsAreArray(Join({ShortcutLines(), StopLines(), folderLine}))) << c.what;
    ExpectLeft({false, false, true, !removed, false}, c.what);
    for (const wchar_t* kept : {L"C:\\Program Files\\Vornak Keep\\keep.txt", L"C:\\Windows\\System32\\drivers\\x.sys",
                                L"C:\\Kits\\Tools\\PelmoRastik.exe",
                                L"C:\\Kits\\%ProgramFiles%\\Vornak\\Pelmo Rastik 1.9\\PelmoRastik.exe"})
      EXPECT_TRUE(machine.files().exists(kept)) << c.what << ": " << Narrow(kept);
    EndCase(c.what);
  }
}

// The order the steps depend on: the program stopped, the logon start removed, the folder
// removed, both pointers released, COM ended, and only then the shortcut deleted, the search
// closed and the Uninstall key deleted.
TEST_F(EarlyRelease, StepsComeInOrder) {
  StageRelease();
  Remove();
  const auto journal = machine.journal();
  // Where the first (or last) call of `api` whose first argument is `arg` (any when empty) is.
  auto at = [&](const std::string& api, const std::wstring& arg, bool last) {
    ptrdiff_t found = -1;
    for (size_t i = 0; i < journal.size(); ++i) {
      if (journal[i].api != api || (!arg.empty() && (journal[i].args.empty() || journal[i].args[0] != arg))) continue;
      found = static_cast<ptrdiff_t>(i);
      if (!last) break;
    }
    EXPECT_GE(found, 0) << api << " " << Narrow(arg);
    return found;
  };
  const std::wstring shellLink = L"{00021401-0000-0000-C000-000000000046}";  // CLSID_ShellLink
  const std::vector<std::pair<const char*, ptrdiff_t>> steps = {
      {"programs folder", at("SHGetSpecialFolderPathW", L"", false)},
      {"search", at("FindFirstFileW", kShortcutAsNamed, false)},
      {"COM", at("CoInitialize", L"", false)},
      {"shell link", at("CoCreateInstance", shellLink, false)},
      {"load", at("IPersistFile::Load", kShortcut, false)},
      {"target", at("IShellLinkW::GetPath", L"", false)},
      {"program stopped", at("TerminateProcess", L"", false)},
      {"logon task", at("ITaskFolder::DeleteTask", kTask, false)},
      {"folder removal begins", at("FindFirstFileW", kFolder + L"\\*.*", false)},
      {"folder removed", at("RemoveDirectoryW", kFolder, false)},
      {"pointers released", at("ShellLink::Release", L"", true)},
      {"COM ended", at("CoUninitialize", L"", true)},
      {"shortcut deleted", at("DeleteFileW", kShortcut, false)},
      {"search closed", at("FindClose", L"", true)},
      {"Uninstall key deleted", at("SHDeleteKeyW", kEntry, false)},
  };
  for (size_t i = 1; i < steps.size(); ++i)
    EXPECT_LT(steps[i - 1].second, steps[i].second) << steps[i - 1].first << " before " << steps[i].first;
  EXPECT_EQ(2u, machine.calls("ShellLink::Release").size()) << "IPersistFile, then IShellLinkW";
}

// COM is ended only by the call that started it: a thread already in a multithreaded apartment
// keeps its COM; one already in a single-threaded apartment gets S_FALSE, and that start is
// undone. (On XP, so that no worker thread of the logon-task module brings COM up and down.)
TEST_F(EarlyRelease, ComEndsOnlyWhenItsStartSucceeded) {
  struct Case {
    const char* what;
    DWORD model;
    int uninitialisations;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"already multithreaded", COINIT_MULTITHREADED, 0},
           {"already single-threaded", COINIT_APARTMENTTHREADED, 1},
       }) {
    StageRelease();
    machine.system().version(5, 1, 2600);
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, c.model)) << c.what;
    Remove();
    EXPECT_EQ(static_cast<size_t>(c.uninitialisations), machine.calls("CoUninitialize").size()) << c.what;
    EXPECT_EQ(1, machine.com().initialisations()) << c.what << ": the thread's own COM stays";
    ExpectLeft({false, true, false, false, false}, c.what);
    CoUninitialize();
    EndCase(c.what);
  }
  StageRelease();
  machine.system().version(5, 1, 2600);
  machine.fail("CoInitialize", E_OUTOFMEMORY);
  Remove();
  EXPECT_THAT(machine.calls("CoUninitialize"), IsEmpty()) << "COM that failed to start is not ended";
}

// A programs folder so long that the shortcut's path does not fit 260 characters: no line for
// it and no shortcut step; the Uninstall key is still deleted. One character less fits.
TEST_F(EarlyRelease, AShortcutPathThatDoesNotFitSkipsTheShortcutSteps) {
  const size_t fixed = std::wstring(L"\\Vornak Utility\\Pelmo Rastik.Lnk").size();
  for (size_t programsLength : {MAX_PATH - fixed, MAX_PATH - 1 - fixed}) {
    const std::string what = "programs folder of " + std::to_string(programsLength) + " characters";
    const std::wstring programs = L"C:\\" + std::wstring(programsLength - 3, L'p');
    StageRelease();
    machine.folders().special(CSIDL_COMMON_PROGRAMS, programs);
    const std::wstring shortcut = programs + L"\\Vornak Utility\\Pelmo Rastik.Lnk";
    machine.shell().link(shortcut, kProgram);
    Remove();
    const bool fits = programsLength + fixed < MAX_PATH;
    EXPECT_EQ(fits ? 1u : 0u, machine.calls("FindFirstFileW").size() > 0 ? 1u : 0u) << what;
    EXPECT_EQ(fits, !machine.files().exists(shortcut)) << what;
    EXPECT_EQ(fits, machine.debugLines().size() > 0) << what;
    if (!fits) {
      EXPECT_THAT(machine.calls("CoInitialize"), IsEmpty()) << what;
    }
    ExpectEntryGoneAndOthersKept(what);
    EndCase(what);
  }
}

// Setup run whole on a machine with release 2.0.3 behind another program's entry: the removal
// gets the found key path, and every line of the run is known.
TEST_F(EarlyRelease, SetupRemovesAnOlderReleaseStepByStep) {
  const std::wstring other = kUninstall + L"\\{0A000000-0000-0000-0000-000000000000}";
  machine.registry().key(other).string(L"DisplayName", L"Vornak Other Tool").string(L"DisplayVersion", L"1.0");
  version_ = L"2.0.3";
  StageRelease();
  StageStartedFiles();
  EXPECT_EQ(0, RunSetup(L"\"C:\\Kits\\Setup.exe\" /qn"));
  EXPECT_THAT(machine.debugLines(),
              ElementsAreArray(Join({{Tagged(L"Start Dravelin\n"), Tagged(L"Need to remove previous version\n"),
                                      Tagged(L"Remove InstallShield-based package")},
                                     ShortcutLines(),
                                     StopLines(),
                                     {Tagged(L"Install new version\n"), Tagged(L"Try to launch C:\\Kits\\data\\409.msi\n")}})));
  ExpectLeft({false, false, true, false, false}, "Setup");
  EXPECT_TRUE(machine.registry().exists(other));
  EXPECT_THAT(machine.calls("SHDeleteKeyW"), ElementsAre(::testing::Field(&winsim::Call::args, ElementsAre(kEntry))));
  const auto launches = machine.shell().launches();
  ASSERT_EQ(1u, launches.size()) << "only the package is opened";
  EXPECT_EQ(L"C:\\Kits\\data\\409.msi", launches[0].file);
  EXPECT_EQ(L"/qn", launches[0].parameters);
}

TEST_F(EarlyRelease, TheEntryIsDeletedWithEverythingUnderIt) {
  StageRelease();
  machine.registry().key(kEntry + L"\\Components\\Deeper").dword(L"Count", 3);
  machine.folders().special(CSIDL_COMMON_PROGRAMS, L"");
  Remove();
  EXPECT_THAT(machine.debugLines(), IsEmpty());
  ExpectLeft({true, true, true, true, true}, "no programs folder");
}

}  // namespace
