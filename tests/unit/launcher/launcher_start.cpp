// The run-time start-up's part in a Launcher run: splitting the process's command line and
// calling wWinMain.
#include "launcher_test.h"

#include <vector>

#include "launcher/launcher.h"

const std::wstring kLauncherFolder = L"C:\\Program Files\\Vornak Utility";
const std::wstring kLauncherPath = kLauncherFolder + L"\\Launcher.exe";
const std::wstring kRunKeyPath = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kLogTag = L"<PelmoRastik><Launcher> ";

const WCHAR* ArgumentsAfterProgramName(const WCHAR* p) {
  bool quoted = false;
  for (; *p != L'\0' && (quoted || *p > L' '); ++p)
    if (*p == L'"') quoted = !quoted;
  while (*p != L'\0' && *p <= L' ') ++p;
  return p;
}

void LauncherTest::SetUp() {
  MachineTest::SetUp();
  StageLauncher();
}

void LauncherTest::StageLauncher() {
  machine.system().programPath(kLauncherPath).commandLine(L"\"" + kLauncherPath + L"\"");
}

void LauncherTest::NextCase() {
  EXPECT_THAT(machine.leaks(), ::testing::IsEmpty()) << "left open by the product";
  EXPECT_THAT(machine.problems(), ::testing::IsEmpty());
  winsim::Machine::fresh();
  StageLauncher();
}

int LauncherTest::Launch(const std::wstring& commandLine) {
  machine.system().commandLine(commandLine);
  std::wstring line = machine.system().commandLine();
  std::vector<WCHAR> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  LPWSTR arguments = const_cast<LPWSTR>(ArgumentsAfterProgramName(buffer.data()));
  return wWinMain(GetModuleHandleW(nullptr), nullptr, arguments, SW_SHOWDEFAULT);
}

int LauncherTest::LaunchWith(const std::wstring& arguments) {
  return Launch(L"\"" + kLauncherPath + L"\" " + arguments);
}
