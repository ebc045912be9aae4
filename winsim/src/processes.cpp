// The process table of the simulated machine, process handles and the waits on them, the
// process list and the modules of a process (psapi).
// Processes live on the virtual clock: each has the time at which it ends (none: it runs until
// terminated), and a wait moves the clock on instead of sleeping.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <map>
#include <optional>

#include "core.h"
#include "processes.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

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
  std::vector<Process> processes;      // entries are never removed: an index stays valid
  std::map<DWORD, size_t> byPid;       // the latest entry of each identifier
  std::vector<size_t> ending;          // running entries that have an end time
  DWORD nextPid = 1000;
};

Table& table() {
  static Table t;
  return t;
}

ResetHook hook([] { table() = Table(); });

// The modules every simulated process has, by the handle (load address) EnumProcessModules
// gives: the image first, then the system's own.
struct Module {
  uintptr_t base;
  const wchar_t* name;  // null: the image's own name
};
const Module kModules[] = {{0x00400000, nullptr}, {0x7C900000, L"ntdll.dll"}, {0x7C800000, L"kernel32.dll"}};
const DWORD kModuleCount = sizeof(kModules) / sizeof(kModules[0]);

// Brings every process up to the clock: one whose end time has come has ended.
void settle() {
  Table& t = table();
  uint64_t time = now();
  for (size_t i = 0; i < t.ending.size();) {
    Process& p = t.processes[t.ending[i]];
    if (p.info.running && p.endsAt && *p.endsAt <= time) {
      p.info.running = false;
      p.info.exitCode = p.endCode;
    }
    if (p.info.running && p.endsAt) {
      ++i;
    } else {
      t.ending[i] = t.ending.back();
      t.ending.pop_back();
    }
  }
}

// Sets when the process ends (none: never) and keeps the list of ending processes current.
void setEnd(size_t entry, std::optional<uint64_t> at, DWORD code) {
  Table& t = table();
  Process& p = t.processes[entry];
  bool listed = p.info.running && p.endsAt;
  p.endsAt = at;
  p.endCode = code;
  if (!listed && p.info.running && at) t.ending.push_back(entry);
  settle();
}

std::wstring baseName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Whether a running process holds the identifier.
bool pidInUse(DWORD pid) {
  auto it = table().byPid.find(pid);
  return it != table().byPid.end() && table().processes[it->second].info.running;
}

// Adds a running process of `image` to the table, under the next identifier that no running
// process holds (a test may have given one ahead); its entry.
size_t addProcess(const std::wstring& image) {
  Table& t = table();
  settle();
  while (pidInUse(t.nextPid)) t.nextPid += 4;
  Process p;
  p.info.pid = t.nextPid;
  t.nextPid += 4;
  p.info.path = image;
  p.info.name = baseName(image);
  t.processes.push_back(p);
  t.byPid[p.info.pid] = t.processes.size() - 1;
  return t.processes.size() - 1;
}

// The running process of an identifier, or null.
Process* runningProcess(DWORD pid) {
  settle();
  auto it = table().byPid.find(pid);
  if (it == table().byPid.end()) return nullptr;
  Process& p = table().processes[it->second];
  return p.info.running && p.info.pid == pid ? &p : nullptr;
}

struct ProcessHandle : Waitable {
  ProcessHandle(size_t entry, DWORD access) : entry(entry), access(access) {}
  size_t entry;
  DWORD access;

  Process& process() const { return table().processes[entry]; }  // the table outlives its handles
  std::string describe() const override {
    return "of process " + std::to_string(process().info.pid) + " (" + Narrow(process().info.name) + ")";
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
  auto ph = openAs<ProcessHandle>(h, Kind::Process, api);
  if (!ph) return nullptr;
  settle();
  return ph;
}

// The process behind a handle whose memory a psapi call reads: it needs the handle to carry
// PROCESS_QUERY_INFORMATION and PROCESS_VM_READ, and the process to show its modules. Null with
// the last error set otherwise, or when a fault is staged for the process.
std::shared_ptr<ProcessHandle> readableProcess(const StandIn& call, HANDLE h, const char* api) {
  auto ph = processHandle(h, api);
  if (!ph || call.fails(ph->process().info.name)) return nullptr;
  const DWORD needed = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
  if ((ph->access & needed) != needed) {
    setLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const SimProcess& p = ph->process().info;
  if (!p.modulesListed || !p.running) {
    setLastError(ERROR_PARTIAL_COPY);
    return nullptr;
  }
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
  size_t entry = addProcess(str(file));
  Process& p = t.processes[entry];
  p.info.parameters = str(parameters);
  p.info.directory = str(directory);
  p.info.mayTerminate = !how.refusesTermination;
  setEnd(entry, how.endsAfter ? std::optional<uint64_t>(now() + *how.endsAfter) : std::nullopt, how.exitCode);
  if (!wantHandle) return nullptr;
  return addObject(Kind::Process, std::make_shared<ProcessHandle>(entry, kProcessAllAccess));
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

StagedProcess ProcessesPart::running(const std::wstring& image) {
  Guard g(machineLock());
  return StagedProcess(addProcess(image));
}

DWORD StagedProcess::pid() const { return state().pid; }

SimProcess StagedProcess::state() const {
  Guard g(machineLock());
  settle();
  return table().processes[entry_].info;
}

StagedProcess& StagedProcess::id(DWORD pid) {
  Guard g(machineLock());
  Table& t = table();
  auto old = t.byPid.find(t.processes[entry_].info.pid);
  if (old != t.byPid.end() && old->second == entry_) t.byPid.erase(old);
  t.processes[entry_].info.pid = pid;
  t.byPid[pid] = entry_;
  return *this;
}

StagedProcess& StagedProcess::change(const std::function<void(SimProcess&)>& edit) {
  Guard g(machineLock());
  edit(table().processes[entry_].info);
  return *this;
}

StagedProcess& StagedProcess::grants(DWORD access) {
  return change([&](SimProcess& p) { p.grants = access; });
}

StagedProcess& StagedProcess::hidesModules() {
  return change([](SimProcess& p) { p.modulesListed = false; });
}

StagedProcess& StagedProcess::refusesTermination() {
  return change([](SimProcess& p) { p.mayTerminate = false; });
}

StagedProcess& StagedProcess::endsAfterTermination(uint64_t ms) {
  return change([&](SimProcess& p) { p.endsAfterTermination = ms; });
}

StagedProcess& StagedProcess::survivesTermination() {
  return change([](SimProcess& p) { p.endsAfterTermination.reset(); });
}

StagedProcess& StagedProcess::endsAfter(uint64_t ms, DWORD exitCode) {
  Guard g(machineLock());
  setEnd(entry_, now() + ms, exitCode);
  return *this;
}

StagedProcess& StagedProcess::exited(DWORD exitCode) { return endsAfter(0, exitCode); }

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
  // A process already on its way out keeps the end it has.
  if (p.info.terminated) return TRUE;
  p.info.terminated = true;
  const std::optional<uint64_t> after = p.info.endsAfterTermination;
  setEnd(ph->entry, after ? std::optional<uint64_t>(now() + *after) : std::nullopt, uExitCode);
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

HANDLE WINAPI OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId) {
  StandIn call("OpenProcess", {hex(access), dec(inheritHandle), dec(processId)});
  Process* p = processId == 0 ? nullptr : runningProcess(processId);
  if (call.fails(p ? p->info.name : std::wstring())) return nullptr;
  // The idle process (identifier 0) and identifiers of no running process are refused alike.
  if (!p) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if ((access & ~p->info.grants) != 0) {
    setLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  size_t entry = static_cast<size_t>(p - table().processes.data());
  return addObject(Kind::Process, std::make_shared<ProcessHandle>(entry, access));
}

BOOL WINAPI EnumProcesses(DWORD* ids, DWORD idBytes, LPDWORD bytesReturned) {
  StandIn call("EnumProcesses", {ptr(ids), dec(idBytes)});
  if (call.fails(dec(idBytes))) return FALSE;
  settle();
  // What does not fit is left out, and the count says only what was written.
  const DWORD room = idBytes / sizeof(DWORD);
  DWORD count = 0;
  for (const Process& p : table().processes) {
    if (count == room) break;
    if (p.info.running) ids[count++] = p.info.pid;
  }
  *bytesReturned = count * sizeof(DWORD);
  return TRUE;
}

BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* modules, DWORD moduleBytes, LPDWORD bytesNeeded) {
  StandIn call("EnumProcessModules", {handleText(process), dec(moduleBytes)});
  if (!readableProcess(call, process, "EnumProcessModules")) return FALSE;
  const DWORD room = moduleBytes / sizeof(HMODULE);
  for (DWORD i = 0; i < room && i < kModuleCount; ++i) modules[i] = reinterpret_cast<HMODULE>(kModules[i].base);
  *bytesNeeded = kModuleCount * sizeof(HMODULE);
  return TRUE;
}

DWORD WINAPI GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR name, DWORD nameChars) {
  StandIn call("GetModuleBaseNameW", {handleText(process), handleText(module), dec(nameChars)});
  auto ph = readableProcess(call, process, "GetModuleBaseNameW");
  if (!ph) return 0;
  const Module* found = module == nullptr ? &kModules[0] : nullptr;  // no module: the image
  for (const Module& m : kModules)
    if (reinterpret_cast<uintptr_t>(module) == m.base) found = &m;
  if (!found) {
    setLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::wstring text = found->name ? found->name : ph->process().info.name;
  if (nameChars == 0) {
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A name that does not fit is cut, and the cut name ends in a null.
  DWORD copied = static_cast<DWORD>(std::min<size_t>(text.size(), nameChars - 1));
  std::copy(text.begin(), text.begin() + copied, name);
  name[copied] = L'\0';
  return copied;
}
