// The run-time start-up's part in a Launcher run: splitting the process's command line and
// calling wWinMain.
#include "launcher_test.h"

#include <vector>

#include "launcher/launcher.h"

const std::wstring kLauncherFolder = L"C:\\Program Files\\Vornak Utility";
const std::wstring kLauncherPath = kLauncherFolder + L"\\Launcher.exe";
const std::wstring kRunKeyPath = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kLogTag = L"<PelmoRastik><Launcher> ";

std::vector<PathThatDoesNotFit> PathsThatDoNotFit(const std::wstring& targetName) {
  // The longest folder that still leaves room for the target, and one character more.
  const size_t fullFolder = 260 - 1 - 1 - targetName.size();
  // For "ts.exe" fullFolder is 260 - 2 - 6 = 252, so the last two entries give a folder of 253
  // characters, while the second entry is 3 + 251 + 6 = 260 characters and fills a 260-character
  // buffer with no place left for the null.
  return {
      {"module path unreadable", kLauncherPath, true},
      {"module path fills the buffer", L"C:\\" + std::wstring(251, L'd') + L"\\L.exe", false},
      {"module path longer than the buffer", L"C:\\" + std::wstring(400, L'd') + L"\\L.exe", false},
      {"target one too long", L"C:\\" + std::wstring(fullFolder + 1 - 3, L'd') + L"\\L.exe", false},
      {"target one too long, no backslash", std::wstring(fullFolder + 1, L'd'), false},
  };
}

void LauncherTest::SetUp() {
  MachineTest::SetUp();
  StageLauncher();
}

void LauncherTest::StageLauncher() {
  // The command line is the bare quoted path, as for a start with no arguments.
  machine.system().programPath(kLauncherPath).commandLine(L"\"" + kLauncherPath + L"\"");
  // The Launcher's folder holds the program it starts.
  machine.files().file(kLauncherPath);
  machine.files().file(kLauncherFolder + L"\\ts.exe");
}

void LauncherTest::EndCase(const std::string& label) {
  MachineTest::EndCase(label);
  StageLauncher();
}

int LauncherTest::Launch(const std::wstring& commandLine) {
  machine.system().commandLine(commandLine);
  std::wstring arguments = machine.system().startupArguments();
  // wWinMain takes a writable PWSTR, so the arguments are copied into a vector and given the null
  // that the string's iterators leave out.
  std::vector<WCHAR> buffer(arguments.begin(), arguments.end());
  buffer.push_back(L'\0');
  return wWinMain(GetModuleHandleW(nullptr), nullptr, buffer.data(), SW_SHOWDEFAULT);
}

int LauncherTest::LaunchWith(const std::wstring& arguments) {
  return Launch(L"\"" + kLauncherPath + L"\" " + arguments);
}

void LauncherTest::StagePath(const PathThatDoesNotFit& path) {
  machine.system().programPath(path.modulePath);
  // The module path is staged even when GetModuleFileNameW is made to fail, so in that case the
  // failure alone decides, not the path.
  if (path.moduleFails) machine.fail("GetModuleFileNameW", ERROR_NOT_ENOUGH_MEMORY);
}
