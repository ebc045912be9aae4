// Test-facing: the simulated processes and the virtual clock they run on.
//
// A program started through the shell (ShellExecuteExW) becomes a process in the table. What
// such a start does is staged per file, by the file text the shell is given (compared without
// regard to case): by default the process ends at once with exit code 0. A launch that fails
// is staged as a fault: fail("ShellExecuteExW", file, ERROR_FILE_NOT_FOUND).
//
// Time is virtual: a wait on a process (WaitForSingleObject) moves the machine's clock on by its
// time-out, or only up to the process's end when that comes first, and returns at once.
// fail("WaitForSingleObject", name, code) makes waits on processes of that image name fail
// (WAIT_FAILED, last error `code`); fail("TerminateProcess", name, code) likewise.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace winsim {

// One entry of the process table.
struct SimProcess {
  DWORD pid = 0;
  std::wstring name;  // base name of the image: "msiexec.exe"
  std::wstring path;  // the image as it was started: "C:\Windows\system32\msiexec.exe"
  std::wstring parameters, directory;  // what it was started with
  bool running = true;
  DWORD exitCode = STILL_ACTIVE;  // STILL_ACTIVE while it runs
  bool terminated = false;        // ended by TerminateProcess
  bool mayOpen = true;            // OpenProcess would grant the access asked
  bool mayTerminate = true;       // TerminateProcess succeeds
};

// What starting one program does; a handle to the staged behaviour, like a registry key.
class ProgramLaunch {
 public:
  explicit ProgramLaunch(std::wstring file) : file_(std::move(file)) {}
  // The process ends `ms` virtual milliseconds after its start, with `exitCode`.
  ProgramLaunch& endsAfter(uint64_t ms, DWORD exitCode = 0);
  // The process runs until it is terminated.
  ProgramLaunch& neverEnds();
  // The shell opens the file without starting a process it could hand back (the file went to
  // a program that was already running): the call succeeds and hProcess stays null.
  ProgramLaunch& noProcess();
  // TerminateProcess on the process fails with ERROR_ACCESS_DENIED.
  ProgramLaunch& refusesTermination();

 private:
  std::wstring file_;
};

class ProcessesPart {
 public:
  ProgramLaunch launchOf(const std::wstring& file);
  // The table, in the order the processes were started.
  std::vector<SimProcess> all() const;
  // The processes whose image base name is `name` (without regard to case).
  std::vector<SimProcess> named(const std::wstring& name) const;
};

}  // namespace winsim
