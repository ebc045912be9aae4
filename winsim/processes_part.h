// Test-facing: the simulated processes and the virtual clock they run on.
//
// A program started through the shell (ShellExecuteExW) becomes a process in the table. What
// such a start does is staged per file, by the file text the shell is given (compared without
// regard to case): by default the process ends at once with exit code 0. A launch that fails
// is staged as a fault: fail("ShellExecuteExW", file, ERROR_FILE_NOT_FOUND).
//
// A test can also stage running processes directly (running()). EnumProcesses lists the running
// processes in the order they entered the table (started or staged), which the test therefore
// controls; identifiers are handed out from 1000 in steps of 4 unless the test gives one, passing
// over any that a running process holds.
// OpenProcess grants a handle when every right asked is among those the process grants (by
// default every right); its first module is its image, and a process may hide its modules.
//
// Time is virtual: a wait on a process (WaitForSingleObject, on a handle that carries
// SYNCHRONIZE) moves the machine's clock on by its time-out, or only up to the process's end
// when that comes first, and returns at once. A terminated process ends at once unless staged
// otherwise. Faults by image base name: fail("WaitForSingleObject", name, code) makes waits on
// such processes fail (WAIT_FAILED, last error `code`); likewise "TerminateProcess",
// "OpenProcess", "EnumProcessModules", "GetModuleBaseNameW". fail("EnumProcesses", code) makes
// the listing fail (target: the array's size in bytes, "4096").
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winsim {

// Every right a process handle can carry; the shell hands back such handles.
constexpr DWORD kProcessAllAccess = 0x001FFFFF;

// One entry of the process table.
struct SimProcess {
  DWORD pid = 0;
  std::wstring name;  // base name of the image: "msiexec.exe"
  std::wstring path;  // the image as it was started: "C:\Windows\system32\msiexec.exe"
  std::wstring parameters, directory;  // what it was started with
  bool running = true;
  DWORD exitCode = STILL_ACTIVE;  // STILL_ACTIVE while it runs
  bool terminated = false;        // ended (or asked to end) by TerminateProcess
  DWORD grants = kProcessAllAccess;  // the rights OpenProcess grants on it
  bool modulesListed = true;      // EnumProcessModules and GetModuleBaseNameW can read it
  bool mayTerminate = true;       // TerminateProcess succeeds
  // How long it runs on once a termination is accepted; none: it never ends.
  std::optional<uint64_t> endsAfterTermination = 0;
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

// A process staged as running (ProcessesPart::running); a handle to its table entry.
class StagedProcess {
 public:
  explicit StagedProcess(size_t entry) : entry_(entry) {}
  DWORD pid() const;
  SimProcess state() const;
  // Its identifier instead of the next free one (0 is what Windows gives its idle process,
  // which OpenProcess refuses like an unknown identifier).
  StagedProcess& id(DWORD pid);
  // OpenProcess succeeds only when every right asked is among `access`; else ERROR_ACCESS_DENIED.
  StagedProcess& grants(DWORD access);
  // EnumProcessModules and GetModuleBaseNameW fail on it with ERROR_PARTIAL_COPY, as for a
  // process whose memory cannot be read.
  StagedProcess& hidesModules();
  // TerminateProcess fails with ERROR_ACCESS_DENIED.
  StagedProcess& refusesTermination();
  // Once a termination is accepted, the process ends `ms` later (default: at once) ...
  StagedProcess& endsAfterTermination(uint64_t ms);
  // ... or never.
  StagedProcess& survivesTermination();
  // It ends by itself `ms` after now, with `exitCode`.
  StagedProcess& endsAfter(uint64_t ms, DWORD exitCode = 0);
  // It has ended already: neither listed nor opened any more.
  StagedProcess& exited(DWORD exitCode = 0);

 private:
  StagedProcess& change(const std::function<void(SimProcess&)>& edit);
  size_t entry_;
};

class ProcessesPart {
 public:
  ProgramLaunch launchOf(const std::wstring& file);
  // A process of the image `image` (a path or a bare file name; its base name is the process's
  // name) that runs until it is terminated, listed after every process already in the table.
  StagedProcess running(const std::wstring& image);
  // The table, in the order the processes were started.
  std::vector<SimProcess> all() const;
  // The processes whose image base name is `name` (without regard to case).
  std::vector<SimProcess> named(const std::wstring& name) const;
};

}  // namespace winsim
