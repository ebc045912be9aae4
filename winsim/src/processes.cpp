// The process table of the simulated machine, process handles and the waits on them.
// Processes live on the virtual clock: each has the time at which it ends (none: it runs until
// terminated), and a wait moves the clock on instead of sleeping.
#include <windows.h>

#include <map>
#include <optional>

#include "core.h"
#include "processes.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

// Every right a process handle can carry; the shell hands back such handles.
const DWORD kProcessAllAccess = 0x001FFFFF;

struct Plan {
  std::optional<uint64_t> endsAfter = 0;  // none: never ends by itself
  DWORD exitCode = 0;
  bool noProcess = false;
  bool refusesTermination = false;
};

struct Process {
  SimProcess info;
  std::optional<uint64_t> endsAt;  // virtual time of its end; none while it runs for ever
  DWORD endCode = 0;               // its exit code once it has ended
};

struct Table {
  std::map<std::wstring, Plan> plans;  // by the file text in lower case
  std::vector<Process> processes;
  DWORD nextPid = 1000;
};

Table& table() {
  static Table t;
  return t;
}

ResetHook hook([] { table() = Table(); });

// Brings every process up to the clock: one whose end time has come has ended.
void settle() {
  uint64_t t = now();
  for (Process& p : table().processes) {
    if (p.info.running && p.endsAt && *p.endsAt <= t) {
      p.info.running = false;
      p.info.exitCode = p.endCode;
    }
  }
}

Process* findProcess(DWORD pid) {
  for (Process& p : table().processes)
    if (p.info.pid == pid) return &p;
  return nullptr;
}

std::wstring baseName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

struct ProcessHandle : Waitable {
  ProcessHandle(DWORD pid, DWORD access) : pid(pid), access(access) {}
  DWORD pid;
  DWORD access;

  Process& process() const { return *findProcess(pid); }  // the table outlives its handles
  std::string describe() const override {
    return "of process " + std::to_string(pid) + " (" + Narrow(process().info.name) + ")";
  }
  std::wstring waitTarget() const override { return process().info.name; }

  DWORD wait(DWORD ms) override {
    if (!(access & SYNCHRONIZE)) {
      setLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
    settle();
    Process& p = process();
    if (!p.info.running) return WAIT_OBJECT_0;
    if (p.endsAt && *p.endsAt - now() <= ms) {
      advance(*p.endsAt - now());
      settle();
      return WAIT_OBJECT_0;
    }
    if (ms == INFINITE) {
      // Windows would block this thread for ever.
      problem("WaitForSingleObject: waits for ever on " + Narrow(p.info.name) + ", which never ends");
      setLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    advance(ms);
    return WAIT_TIMEOUT;
  }
};

// The process behind a handle passed to a process call, or null with the last error set and,
// for a handle that is not an open process handle, a problem noted.
std::shared_ptr<ProcessHandle> processHandle(HANDLE h, const char* api) {
  auto ph = findAs<ProcessHandle>(h, Kind::Process);
  if (!ph) {
    problem(std::string(api) + ": unknown or already closed process handle");
    setLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  settle();
  return ph;
}

std::vector<SimProcess> processesWhere(const std::function<bool(const SimProcess&)>& keep) {
  Guard g(machineLock());
  settle();
  std::vector<SimProcess> r;
  for (const Process& p : table().processes)
    if (keep(p.info)) r.push_back(p.info);
  return r;
}

Plan& plan(const std::wstring& file) { return table().plans[lower(file)]; }

}  // namespace

HANDLE startProgram(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, bool wantHandle) {
  Guard g(machineLock());
  Table& t = table();
  auto staged = t.plans.find(lower(str(file)));
  const Plan how = staged == t.plans.end() ? Plan() : staged->second;
  if (how.noProcess) return nullptr;
  Process p;
  p.info.pid = t.nextPid;
  t.nextPid += 4;
  p.info.path = str(file);
  p.info.name = baseName(p.info.path);
  p.info.parameters = str(parameters);
  p.info.directory = str(directory);
  p.info.mayTerminate = !how.refusesTermination;
  if (how.endsAfter) p.endsAt = now() + *how.endsAfter;
  p.endCode = how.exitCode;
  t.processes.push_back(p);
  settle();
  if (!wantHandle) return nullptr;
  return addObject(Kind::Process, std::make_shared<ProcessHandle>(p.info.pid, kProcessAllAccess));
}

// ---- the test-facing part ----

ProcessesPart& Machine::processes() {
  static ProcessesPart part;
  return part;
}

uint64_t Machine::now() const { return winsim::now(); }

ProgramLaunch ProcessesPart::launchOf(const std::wstring& file) {
  Guard g(machineLock());
  plan(file);
  return ProgramLaunch(file);
}

ProgramLaunch& ProgramLaunch::endsAfter(uint64_t ms, DWORD exitCode) {
  Guard g(machineLock());
  plan(file_).endsAfter = ms;
  plan(file_).exitCode = exitCode;
  return *this;
}

ProgramLaunch& ProgramLaunch::neverEnds() {
  Guard g(machineLock());
  plan(file_).endsAfter.reset();
  return *this;
}

ProgramLaunch& ProgramLaunch::noProcess() {
  Guard g(machineLock());
  plan(file_).noProcess = true;
  return *this;
}

ProgramLaunch& ProgramLaunch::refusesTermination() {
  Guard g(machineLock());
  plan(file_).refusesTermination = true;
  return *this;
}

std::vector<SimProcess> ProcessesPart::all() const {
  return processesWhere([](const SimProcess&) { return true; });
}

std::vector<SimProcess> ProcessesPart::named(const std::wstring& name) const {
  return processesWhere([&](const SimProcess& p) { return sameText(p.name, name); });
}

}  // namespace winsim

using namespace winsim;

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  StandIn call("TerminateProcess", {handleText(hProcess), dec(uExitCode)});
  auto ph = processHandle(hProcess, "TerminateProcess");
  if (!ph) return FALSE;
  Process& p = ph->process();
  if (call.fails(p.info.name)) return FALSE;
  // A process that has already ended cannot be terminated: Windows refuses the access.
  if (!(ph->access & PROCESS_TERMINATE) || !p.info.mayTerminate || !p.info.running) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  p.endsAt = now();
  p.endCode = uExitCode;
  p.info.terminated = true;
  settle();
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  StandIn call("GetExitCodeProcess", {handleText(hProcess)});
  auto ph = processHandle(hProcess, "GetExitCodeProcess");
  if (!ph) return FALSE;
  if (call.fails(ph->process().info.name)) return FALSE;
  if (!(ph->access & PROCESS_QUERY_INFORMATION)) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *lpExitCode = ph->process().info.exitCode;
  return TRUE;
}
