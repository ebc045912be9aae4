// The removal of a release from "2.0.4" on, through Setup's entry and the real bounded run:
// the Windows Installer started by its full path in the system folder, hidden, on the fixed
// product code, with the Windows folder's "system32" as working folder, and waited for.
#include <shellapi.h>

#include <string>
#include <vector>

#include "setup_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::wstring kEntry = kUninstall + L"\\{6A1D2E3F-0000-4000-8000-000000000002}";
const WCHAR kParameters[] = L"/uninstall {5D27B0C4-91E3-4A6F-B8D2-0C4E7A19F36B} /qn /norestart";
const WCHAR kPackage[] = L"C:\\Kits\\data\\409.msi";

class SilentUninstall : public MachineTest {
 protected:
  void StageRelease(const std::wstring& version) {
    machine.registry().key(kEntry).string(L"DisplayName", PRODUCT_DISPLAY_NAME).string(L"DisplayVersion", version);
  }
  int Run() { return RunSetup(L"\"C:\\Kits\\Setup.exe\" /qn"); }
  std::vector<std::wstring> LaunchedFiles() const {
    std::vector<std::wstring> files;
    for (const winsim::ShellLaunch& l : machine.shell().launches()) files.push_back(l.file);
    return files;
  }
};

// Equal and newer releases alike; the installer ends in time or is cut short at the time limit,
// and Setup opens the package afterwards either way.
TEST_F(SilentUninstall, RunsTheInstallerByItsFullPathAndWaitsForIt) {
  const std::wstring installer = L"C:\\Windows\\system32\\msiexec.exe";
  struct Case {
    const WCHAR* version;
    bool installerEnds;  // after 2.5 s; else it never ends and is terminated
  };
  for (const Case& c : std::initializer_list<Case>{{L"2.0.4", true}, {L"3.0", true}, {L"2.0.4", false}}) {
    const std::string label = Narrow(c.version) + (c.installerEnds ? ", installer ends" : ", installer never ends");
    SCOPED_TRACE(label);
    StageStartedFiles();
    StageRelease(c.version);
    if (c.installerEnds)
      machine.processes().launchOf(installer).endsAfter(2500);
    else
      machine.processes().launchOf(installer).neverEnds();

    EXPECT_EQ(0, Run());
    EXPECT_THAT(LaunchedFiles(), ElementsAre(installer, kPackage));
    const winsim::ShellLaunch uninstall = machine.shell().launches().at(0);
    EXPECT_EQ("ShellExecuteExW", uninstall.api);
    EXPECT_EQ(static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS), uninstall.mask);
    EXPECT_EQ(L"open", uninstall.verb);
    EXPECT_EQ(kParameters, uninstall.parameters);
    EXPECT_EQ(L"C:\\Windows\\system32", uninstall.directory);
    EXPECT_EQ(SW_HIDE, uninstall.show);

    const winsim::SimProcess process = machine.processes().named(L"msiexec.exe").at(0);
    EXPECT_FALSE(process.running);
    EXPECT_EQ(!c.installerEnds, process.terminated);
    EXPECT_EQ(c.installerEnds ? 2500u : 60100u, machine.now());
    EXPECT_TRUE(machine.registry().exists(kEntry)) << "the entry is left to the installer";
    EndCase(label);
  }
}

// The program comes from the system folder; the working folder is formed from the Windows
// folder. No system folder, no start; no Windows folder, "\system32" alone.
TEST_F(SilentUninstall, TakesTheProgramFromTheSystemFolderAndTheWorkingFolderFromWindows) {
  struct Case {
    const char* what;
    const char* failing;  // the folder call staged to fail, or null
    std::wstring installer, directory;  // empty installer: nothing started
  };
  for (const Case& c : std::initializer_list<Case>{
           {"folders apart", nullptr, L"E:\\Sys\\msiexec.exe", L"D:\\Win\\system32"},
           {"no system folder", "GetSystemDirectoryW", L"", L""},
           {"no Windows folder", "GetWindowsDirectoryW", L"E:\\Sys\\msiexec.exe", L"\\system32"}}) {
    SCOPED_TRACE(c.what);
    machine.system().windowsFolder(L"D:\\Win").systemFolder(L"E:\\Sys");
    StageStartedFiles(L"C:\\Kits", L"E:\\Sys");
    machine.files().folder(L"D:\\Win\\system32");
    machine.files().folder(L"C:\\system32");  // "\system32" on the current drive
    if (c.failing) machine.fail(c.failing, ERROR_ACCESS_DENIED);
    StageRelease(L"2.0.4");

    EXPECT_EQ(0, Run());
    if (c.installer.empty()) {
      EXPECT_THAT(LaunchedFiles(), ElementsAre(kPackage));
      EXPECT_THAT(machine.processes().all(), IsEmpty());
    } else {
      EXPECT_THAT(LaunchedFiles(), ElementsAre(c.installer, kPackage));
      EXPECT_EQ(c.directory, machine.shell().launches().at(0).directory);
    }
    EXPECT_THAT(machine.debugLines(),
                ElementsAre(Tagged(L"Start Dravelin\n"), Tagged(L"Need to remove previous version\n"),
                            Tagged(L"Remove MSI-based package"), Tagged(L"Install new version\n"),
                            Tagged(L"Try to launch C:\\Kits\\data\\409.msi\n")));
    EndCase(c.what);
  }
}

}  // namespace
