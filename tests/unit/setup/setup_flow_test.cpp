// Setup's one-shot flow, run through the framework's entry: the way chosen by the earlier
// release's version, the package opened beside Setup with Setup's command line, and exit code 0.
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dravelin_app.h"
#include "setup_test.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The expected debug lines, each with the log tag in front; the two removal lines carry no
// trailing newline, unlike the others.
const std::wstring kStart = Tagged(L"Start Dravelin\n");
const std::wstring kNeed = Tagged(L"Need to remove previous version\n");
const std::wstring kStepByStep = Tagged(L"Remove InstallShield-based package");
const std::wstring kInstaller = Tagged(L"Remove MSI-based package");
const std::wstring kInstall = Tagged(L"Install new version\n");
const std::wstring kLaunch = Tagged(L"Try to launch C:\\Kits\\data\\409.msi\n");
// The earlier release's entry under the Uninstall key; cases give it the product's display name
// and their own DisplayVersion.
const std::wstring kEntry = kUninstall + L"\\{6A1D2E3F-0000-4000-8000-000000000001}";
// The step-by-step removal's one line when the release left no shortcut.
const std::wstring kNoShortcut =
    Tagged(L"szLnk = C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vornak Utility\\Pelmo Rastik.Lnk\n");

// One way through Setup: its test name, the DisplayVersion staged under kEntry, and the debug
// lines expected in this exact order.
struct Way {
  const char* name;
  std::optional<std::wstring> version;  // the earlier release's DisplayVersion; none: no release
  std::vector<std::wstring> lines;
};

// The version picks the way: no entry or an empty version installs directly, "2.0.3" takes the
// step-by-step removal, and "2.0.4" or "3.0" the installer removal, so "2.0.4" is the lowest
// tested version that reaches the installer.
const Way kWays[] = {
    {"NoEarlierRelease", std::nullopt, {kStart, kInstall, kLaunch}},
    {"EmptyVersionCountsAsNone", L"", {kStart, kInstall, kLaunch}},
    {"OlderReleaseStepByStep", L"2.0.3", {kStart, kNeed, kStepByStep, kNoShortcut, kInstall, kLaunch}},
    {"EqualReleaseByTheInstaller", L"2.0.4", {kStart, kNeed, kInstaller, kInstall, kLaunch}},
    {"NewerReleaseByTheInstaller", L"3.0", {kStart, kNeed, kInstaller, kInstall, kLaunch}},
};

// Names the case in gtest's messages.
void PrintTo(const Way& c, std::ostream* os) { *os << c.name; }

class SetupWays : public MachineTest, public ::testing::WithParamInterface<Way> {};

}  // namespace

// Stages the package and msiexec.exe, adds the entry only when the way has a version, runs Setup
// with no arguments, and compares every logged line.
TEST_P(SetupWays, ChoosesTheWayByVersionAndOpensThePackage) {
  const Way& way = GetParam();
  StageStartedFiles();
  // With no version no key is created at all, unlike "EmptyVersionCountsAsNone", where the entry
  // exists with an empty DisplayVersion.
  if (way.version)
    machine.registry().key(kEntry).string(L"DisplayName", PRODUCT_DISPLAY_NAME).string(L"DisplayVersion", *way.version);
  EXPECT_EQ(0, RunSetup(L"\"C:\\Kits\\Setup.exe\""));
  EXPECT_THAT(machine.debugLines(), ElementsAreArray(way.lines));
  // The installer way starts the Windows Installer first; the package is always opened last.
  const auto launches = machine.shell().launches();
  // The installer way is recognised by its log line; it adds the msiexec.exe launch before the
  // package's, giving two launches instead of one.
  const bool byInstaller = std::count(way.lines.begin(), way.lines.end(), kInstaller) > 0;
  ASSERT_EQ(byInstaller ? 2u : 1u, launches.size());
  EXPECT_EQ(L"C:\\Kits\\data\\409.msi", launches.back().file);
}

// Instances are named after each way, such as
// "Ways/SetupWays.ChoosesTheWayByVersionAndOpensThePackage/OlderReleaseStepByStep".
INSTANTIATE_TEST_SUITE_P(Ways, SetupWays, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

using SetupFlow = MachineTest;

// With "2.0.4" and "/qn" the entry must still exist after the run, so Setup does not delete it on
// this way.
TEST_F(SetupFlow, TheInstallerWayLeavesTheUninstallEntryToTheInstaller) {
  StageStartedFiles();
  machine.registry().key(kEntry).string(L"DisplayName", PRODUCT_DISPLAY_NAME).string(L"DisplayVersion", L"2.0.4");
  EXPECT_EQ(0, RunSetup(L"\"C:\\Kits\\Setup.exe\" /qn"));
  EXPECT_TRUE(machine.registry().exists(kEntry));
}

// The package is expected as "data\409.msi" beside Setup, and the parameters as the command line
// minus the quoted or bare program name and the blanks after it; in case two the three blanks
// before "/qn" vanish.
TEST_F(SetupFlow, OpensThePackageBesideSetupWithSetupsArguments) {
  struct Case {
    std::wstring program, commandLine, package, parameters;
  };
  for (const Case& c : std::initializer_list<Case>{
           {L"C:\\Kits\\Setup.exe", L"\"C:\\Kits\\Setup.exe\" /passive", L"C:\\Kits\\data\\409.msi", L"/passive"},
           {L"C:\\Program Files\\Vornak Kits\\Setup.exe",
            L"\"C:\\Program Files\\Vornak Kits\\Setup.exe\"   /qn REBOOT=ReallySuppress",
            L"C:\\Program Files\\Vornak Kits\\data\\409.msi", L"/qn REBOOT=ReallySuppress"},
           {L"C:\\Kits\\Setup.exe", L"\"C:\\Kits\\Setup.exe\"", L"C:\\Kits\\data\\409.msi", L""},
           {L"C:\\Kits\\Setup.exe", L"C:\\Kits\\Setup.exe", L"C:\\Kits\\data\\409.msi", L""},
       }) {
    // No uninstall entry is staged, so each case takes the direct install way.
    machine.system().programPath(c.program);
    machine.files().file(c.package);
    EXPECT_EQ(0, RunSetup(c.commandLine));
    EXPECT_THAT(machine.debugLines(), ElementsAre(kStart, kInstall, Tagged(L"Try to launch " + c.package + L"\n")));
    ASSERT_EQ(1u, machine.shell().launches().size()) << Narrow(c.commandLine);
    const winsim::ShellLaunch launch = machine.shell().launches()[0];
    EXPECT_EQ("ShellExecuteW", launch.api);
    EXPECT_FALSE(launch.owner);
    EXPECT_EQ(L"open", launch.verb);
    EXPECT_EQ(c.package, launch.file);
    EXPECT_EQ(c.parameters, launch.parameters) << Narrow(c.commandLine);
    // The package goes through ShellExecuteW with no working folder and shown normally, unlike the
    // hidden installer run.
    EXPECT_EQ(L"(null)", launch.directory);
    EXPECT_EQ(SW_SHOW, launch.show);
    EndCase(Narrow(c.commandLine));
  }
}

// A path that was not read whole would name "\data\409.msi" at the drive's root.
TEST_F(SetupFlow, OpensNothingWhenItsOwnPathCannotBeReadWhole) {
  // A failing GetModuleFileNameW and a path of 3 + 1020 + 10 = 1033 characters both leave an empty
  // folder, so the logged path starts at "\data".
  const std::wstring logged = Tagged(L"Try to launch \\data\\409.msi\n");
  for (bool unreadable : {true, false}) {
    if (unreadable)
      machine.fail("GetModuleFileNameW", ERROR_ACCESS_DENIED);
    else
      machine.system().programPath(L"C:\\" + std::wstring(1020, L'k') + L"\\Setup.exe");
    EXPECT_EQ(0, RunSetup(L"Setup.exe /passive"));
    EXPECT_THAT(machine.debugLines(), ElementsAre(kStart, kInstall, logged)) << unreadable;
    // The attempt is logged, yet nothing is launched.
    EXPECT_THAT(machine.shell().launches(), IsEmpty()) << unreadable;
    EndCase(unreadable ? "path unreadable" : "path too long");
  }
}

// The shell refuses, or the package is not beside Setup: Setup goes on to its end all the same.
TEST_F(SetupFlow, EndsWithCodeZeroWhenThePackageCannotBeOpened) {
  // Either way the attempt is logged with the full package path and the exit code stays 0; no
  // launch is recorded.
  for (bool packageMissing : {false, true}) {
    const char* label = packageMissing ? "package missing" : "the shell refuses";
    if (packageMissing)
      machine.files().file(L"C:\\Kits\\Setup.exe");
    else
      machine.fail("ShellExecuteW", L"C:\\Kits\\data\\409.msi", SE_ERR_FNF);
    EXPECT_EQ(0, RunSetup(L"\"C:\\Kits\\Setup.exe\" /passive")) << label;
    EXPECT_THAT(machine.debugLines(), ElementsAre(kStart, kInstall, kLaunch)) << label;
    EXPECT_THAT(machine.shell().launches(), IsEmpty()) << label;
    EndCase(label);
  }
}

// Near the 260-character limit: a Windows folder that leaves no room for "\system32" gives
// "\system32" alone as working folder; an installer path that does not fit starts nothing.
TEST_F(SetupFlow, UsesNoInstallerPathThatDoesNotFit) {
  // folder(n) is "C:\" and n - 3 'f's, exactly n characters long.
  auto folder = [](size_t length) { return L"C:\\" + std::wstring(length - 3, L'f'); };
  struct Case {
    size_t windowsLength, systemLength;
    std::wstring installer, directory;  // empty installer: nothing started
  };
  // Worked: a Windows folder of 250 plus "\system32" (9) is 259 and fits; 251 makes 260 and falls
  // back to "\system32". A system folder of 247 plus "\msiexec.exe" (12) is 259 and fits; 248
  // starts nothing, yet the package still opens.
  for (const Case& c : std::initializer_list<Case>{
           {250, 20, folder(20) + L"\\msiexec.exe", folder(250) + L"\\system32"},
           {251, 20, folder(20) + L"\\msiexec.exe", L"\\system32"},
           {20, 247, folder(247) + L"\\msiexec.exe", folder(20) + L"\\system32"},
           {20, 248, L"", L""},
       }) {
    const std::string label = std::to_string(c.windowsLength) + " " + std::to_string(c.systemLength);
    SCOPED_TRACE(label);
    machine.system().windowsFolder(folder(c.windowsLength)).systemFolder(folder(c.systemLength));
    StageStartedFiles(L"C:\\Kits", folder(c.systemLength));
    // "\system32" lies on the current drive, staged as "C:\system32" so the working folder exists.
    if (!c.directory.empty()) machine.files().folder(c.directory.front() == L'\\' ? L"C:" + c.directory : c.directory);
    // Version "3.0" sends every case down the installer way.
    machine.registry().key(kEntry).string(L"DisplayName", PRODUCT_DISPLAY_NAME).string(L"DisplayVersion", L"3.0");
    EXPECT_EQ(0, RunSetup(L"\"C:\\Kits\\Setup.exe\""));
    std::vector<winsim::ShellLaunch> launches = machine.shell().launches();
    ASSERT_EQ(c.installer.empty() ? 1u : 2u, launches.size());
    EXPECT_EQ(L"C:\\Kits\\data\\409.msi", launches.back().file);
    if (!c.installer.empty()) {
      EXPECT_EQ(c.installer, launches[0].file);
      EXPECT_EQ(c.directory, launches[0].directory);
    }
    EndCase(label);
  }
}
