// The Launcher's test fixture: a machine with the Launcher installed in a folder of its own,
// and a start that hands wWinMain what the run-time start-up would.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "machine_test.h"

extern const std::wstring kLauncherFolder;  // C:\Program Files\Vornak Utility
extern const std::wstring kLauncherPath;    // the Launcher in it
extern const std::wstring kRunKeyPath;      // HKLM\...\CurrentVersion\Run
extern const std::wstring kLogTag;          // "<PelmoRastik><Launcher> "

// A Launcher whose own path cannot be read whole, or whose target path would be cut.
struct PathThatDoesNotFit {
  const char* what;
  std::wstring modulePath;
  bool moduleFails;  // GetModuleFileNameW fails
};
// The module paths that cannot be read whole, and those whose folder leaves no room for
// `targetName` ("ts.exe", "PelmoRastik.exe") in a 260-character path.
std::vector<PathThatDoesNotFit> PathsThatDoNotFit(const std::wstring& targetName);

class LauncherTest : public MachineTest {
 protected:
  void SetUp() override;
  // The Launcher at kLauncherPath with "ts.exe" beside it, started with no arguments; fixtures
  // add a Windows version.
  virtual void StageLauncher();
  // Ends one case of a table (MachineTest::EndCase), then stages the Launcher again on the
  // fresh machine for the next case.
  void EndCase(const std::string& label);
  void StagePath(const PathThatDoesNotFit& path);
  // Stages `commandLine` as the process's whole command line and starts the Launcher as the
  // start-up does; returns its exit code.
  int Launch(const std::wstring& commandLine);
  // The same with the Launcher's quoted path, one blank and `arguments`.
  int LaunchWith(const std::wstring& arguments);
};
