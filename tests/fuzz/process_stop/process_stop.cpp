// Fuzz target: KillListedProcess over arbitrary list texts and process tables.
// Input: one byte of flags (bit 0: the process list cannot be read; bit 1: a second, larger
// reading of it fails; bit 2: no memory for the list's working copy; bits 3 and 4 both: a crowd
// of 896 and the next byte processes that cannot be opened comes first; a crowd is slow to
// stage, so it takes two bits), the list text (a text; it ends at its first null, as the
// caller's text does), then processes until the input ends (at most 64), each as
//   one byte that picks its name (a table of names that match, nearly match or hold the list,
//   or a text: nulls and slashes, which no base name holds, are left out, and at most 255
//   characters kept);
//   one byte of traits: bit 0 its modules cannot be read; bit 1 it refuses termination;
//   bits 2-3 how it ends once terminated (at once; after the next two bytes' milliseconds;
//   never; it has ended already and is not listed); bit 4 its identifier is the next four
//   bytes (else the next free one; an identifier in use is never given twice);
//   one byte that picks the rights it grants (every right, the examining rights with or
//   without SYNCHRONIZE, all but termination, none, or the next four bytes).
// Checks: the debug lines, the process that was terminated (at most one), how long the call
// waited, and the state of every process are the reference model's; no terminated process has
// a name (as it can be read) that is not a whole entry of the list; the caller's text is
// unchanged; every process was opened without inheritance for examination or for the wait
// alone; nothing is left open.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "process_stop.h"
#include "winsim/machine.h"

namespace {

constexpr DWORD kExamineAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE;
constexpr size_t kMaxProcesses = 64;
constexpr size_t kNameChars = 255;          // the longest file name
constexpr size_t kFirstListing = 1024;      // identifiers in the first reading
constexpr uint8_t kCrowd = 8 | 16;          // the flags of a crowd
constexpr int kCrowdBase = 896;             // a crowd of 896 to 1151: around the first reading
constexpr uint64_t kLongestWait = 5000;     // ms
const std::wstring kFirstListingBytes = L"4096";
const std::wstring kSecondListingBytes = L"8192";

const WCHAR* const kNames[] = {
    L"PelmoRastik.exe", L"pelmorastik.exe", L"PELMORASTIK.EXE", L"PelmoRastik.EXE", L"k.exe",
    L"tik.exe",         L"e",               L"Rastik.exe",      L"Setup.exe",       L"<unknown>",
    L"",                L"xPelmoRastik.exe", L"PelmoRastik.exe.bak", L"\u00c0PelmoRastik.exe",
    L"PelmoRastik",     L"pelmo rastik.exe", L"a,b",            L"*"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

struct Staged {
  winsim::StagedProcess handle;
  std::wstring name;
  DWORD pid = 0;
  bool listed = true;         // running when the call starts
  bool hidesModules = false;
  bool refusesTermination = false;
  DWORD grants = winsim::kProcessAllAccess;
  std::optional<uint64_t> endsAfter = 0;  // once terminated; none: never
};

std::wstring BaseName(const std::wstring& text) {
  std::wstring name;
  for (WCHAR c : text)
    if (c != L'\0' && c != L'\\' && c != L'/' && name.size() < kNameChars) name.push_back(c);
  return name;
}

DWORD Grants(uint8_t pick, fuzz::Input& input) {
  switch (pick % 6) {
    case 0: return winsim::kProcessAllAccess;
    case 1: return kExamineAccess;
    case 2: return kExamineAccess | SYNCHRONIZE;
    case 3: return winsim::kProcessAllAccess & ~PROCESS_TERMINATE;
    case 4: return 0;
    default: return input.dword();
  }
}

// Identifiers as Windows hands them out: never two running processes with the same one.
class Identifiers {
 public:
  DWORD Take(std::optional<DWORD> wanted, DWORD given) {
    DWORD pid = wanted ? *wanted : given;
    while (used_.count(pid)) pid = spare_ += 4;
    used_.insert(pid);
    return pid;
  }

 private:
  std::set<DWORD> used_;
  DWORD spare_ = 0x40000000;
};

std::vector<Staged> Stage(winsim::Machine& machine, uint8_t flags, fuzz::Input& input, Identifiers& ids) {
  std::vector<Staged> staged;
  if ((flags & kCrowd) == kCrowd) {
    for (int crowd = kCrowdBase + input.byte(); crowd > 0; --crowd) {
      Staged s{machine.processes().running(L"C:\\Windows\\Busy.exe"), L"Busy.exe"};
      s.pid = ids.Take(std::nullopt, s.handle.pid());
      s.handle.id(s.pid).grants(0);
      s.grants = 0;
      staged.push_back(s);
    }
  }
  for (size_t n = 0; n < kMaxProcesses && !input.empty(); ++n) {
    const uint8_t namePick = input.byte();
    const std::wstring name = namePick % (kNameCount + 1) < kNameCount ? kNames[namePick % (kNameCount + 1)]
                                                                         : BaseName(input.text());
    const uint8_t traits = input.byte();
    Staged s{machine.processes().running(name), name};
    s.hidesModules = traits & 1;
    s.refusesTermination = traits & 2;
    switch ((traits >> 2) & 3) {
      case 0: s.endsAfter = 0; break;
      case 1: s.endsAfter = input.word(); break;
      case 2: s.endsAfter.reset(); break;
      default: s.listed = false; break;
    }
    const std::optional<DWORD> wanted = (traits & 16) ? std::optional<DWORD>(input.dword()) : std::nullopt;
    s.grants = Grants(input.byte(), input);
    s.pid = ids.Take(wanted, s.handle.pid());
    s.handle.id(s.pid).grants(s.grants);
    if (s.hidesModules) s.handle.hidesModules();
    if (s.refusesTermination) s.handle.refusesTermination();
    if (s.endsAfter) s.handle.endsAfterTermination(*s.endsAfter);
    else s.handle.survivesTermination();
    if (!s.listed) s.handle.exited();
    staged.push_back(s);
  }
  if (flags & 1) machine.fail("EnumProcesses", kFirstListingBytes, ERROR_ACCESS_DENIED);
  if (flags & 2) machine.fail("EnumProcesses", kSecondListingBytes, ERROR_NOT_ENOUGH_MEMORY);
  return staged;
}

std::wstring LowerAtoZ(std::wstring text) {
  for (WCHAR& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<WCHAR>(c + (L'a' - L'A'));
  return text;
}

bool IsSeparator(WCHAR c) { return c < 0x20 || std::wstring(L"<>:\"/\\|?* ,;").find(c) != std::wstring::npos; }

// The rule: `name` is a whole entry of `list` when it occurs there starting at the start or
// after a separator and ending at the end or before a separator. An empty name never is.
bool IsWholeEntry(const std::wstring& name, const std::wstring& list) {
  if (name.empty()) return false;
  for (size_t at = list.find(name); at != std::wstring::npos; at = list.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || IsSeparator(list[at - 1])) && (end == list.size() || IsSeparator(list[end]))) return true;
  }
  return false;
}

// The name under which the process can be examined: "<unknown>" when its modules cannot be read.
std::wstring NameRead(const Staged& p) { return p.hidesModules ? L"<unknown>" : p.name; }

struct Outcome {
  std::vector<std::wstring> lines;
  std::optional<size_t> stopped;  // index into the staged processes
  uint64_t waited = 0;
};

// The reference model, from the rules: the list logged as given and lower-cased (A to Z only);
// nothing more without memory for the copy or when the list cannot be read; every listed
// process in the table's order (all of them, or the first 1024 when a larger reading fails)
// whose identifier is not 0 and that grants the examining rights is logged under its name
// ("<unknown>" when its modules cannot be read); the first whose lower-cased name is a whole
// entry and that accepts termination is terminated, and the call then waits for its end, 5 s
// at most, when it may wait on it; one refusing termination is logged and passed over.
Outcome Model(uint8_t flags, const std::wstring& list, const std::vector<Staged>& staged) {
  Outcome o;
  o.lines.push_back(fuzz::SetupLogLine(L"Original input list: " + list + L"\n"));
  if (flags & 4) return o;
  const std::wstring lowered = LowerAtoZ(list);
  o.lines.push_back(fuzz::SetupLogLine(L"Input list of process to be killed: " + lowered + L"\n"));
  if (flags & 1) return o;
  std::vector<size_t> listed;
  for (size_t i = 0; i < staged.size(); ++i)
    if (staged[i].listed) listed.push_back(i);
  if (listed.size() >= kFirstListing && (flags & 2)) listed.resize(kFirstListing);
  for (size_t i : listed) {
    const Staged& p = staged[i];
    if (p.pid == 0 || (kExamineAccess & ~p.grants) != 0) continue;
    const std::wstring name = NameRead(p);
    o.lines.push_back(fuzz::SetupLogLine(name + L"  (PID: " + std::to_wstring(p.pid) + L")\n"));
    const std::wstring lowerName = LowerAtoZ(name);
    if (!IsWholeEntry(lowerName, lowered)) continue;
    o.lines.push_back(fuzz::SetupLogLine(L"Found " + lowerName + L"\n"));
    if (p.refusesTermination) {
      o.lines.push_back(fuzz::SetupLogLine(L"Failed to terminate " + lowerName + L"\n"));
      continue;
    }
    o.lines.push_back(fuzz::SetupLogLine(L"Terminated " + lowerName + L"\n"));
    o.stopped = i;
    if (p.grants & SYNCHRONIZE) o.waited = p.endsAfter ? std::min(*p.endsAfter, kLongestWait) : kLongestWait;
    return o;
  }
  return o;
}

std::string Describe(const Staged& p) { return "process " + std::to_string(p.pid) + " \"" + fuzz::Show(p.name) + "\""; }

void RequireProcesses(const std::vector<Staged>& staged, const Outcome& expected, const std::wstring& list) {
  const std::vector<winsim::SimProcess> table = winsim::machine().processes().all();  // in staging order
  fuzz::Require(table.size() == staged.size(), "the process table holds " + std::to_string(table.size()) + " processes");
  for (size_t i = 0; i < staged.size(); ++i) {
    const Staged& p = staged[i];
    const winsim::SimProcess& now = table[i];
    const bool stopped = expected.stopped == i;
    if (now.terminated && !IsWholeEntry(LowerAtoZ(NameRead(p)), LowerAtoZ(list)))
      fuzz::Require(false, Describe(p) + " was terminated, and its name is no whole entry of the list");
    if (now.terminated != stopped) fuzz::Require(false, Describe(p) + (stopped ? " was not terminated" : " was terminated"));
    const bool ended = !p.listed || (stopped && p.endsAfter && *p.endsAfter <= expected.waited);
    if (now.running == ended) fuzz::Require(false, Describe(p) + (ended ? " still runs" : " has ended"));
    if (stopped && ended && now.exitCode != 0)
      fuzz::Require(false, Describe(p) + " ended with " + std::to_string(now.exitCode));
  }
}

// Every OpenProcess asks, without inheritance, for the examining rights or for SYNCHRONIZE alone.
void RequireOpenings(winsim::Machine& machine) {
  for (const winsim::Call& call : machine.calls("OpenProcess"))
    fuzz::Require((call.args[0] == L"0x411" || call.args[0] == L"0x100000") && call.args[1] == L"0",
                  "OpenProcess asked for " + fuzz::Show(call.args[0]) + ", inheritance " + fuzz::Show(call.args[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winsim::Machine& machine = winsim::Machine::fresh();
  fuzz::Input input(data, size);
  const uint8_t flags = input.byte();
  const fuzz::ExactText list(input.text());
  const std::wstring listBefore = list.str();
  Identifiers ids;
  const std::vector<Staged> staged = Stage(machine, flags, input, ids);
  // The working copy's size, which is the fault's target: its characters and terminator.
  if (flags & 4) machine.fail("LocalAlloc", std::to_wstring((listBefore.size() + 1) * sizeof(WCHAR)), ERROR_NOT_ENOUGH_MEMORY);

  KillListedProcess(list.get());

  const Outcome expected = Model(flags, listBefore, staged);
  fuzz::RequireEqual(listBefore, list.str(), "the caller's list text");
  fuzz::RequireLines(expected.lines, machine.debugLines());
  RequireProcesses(staged, expected, listBefore);
  fuzz::Require(machine.now() == expected.waited, "the call waited " + std::to_string(machine.now()) + " ms, the model " +
                                                      std::to_string(expected.waited));
  RequireOpenings(machine);
  fuzz::RequireMachineClean();
  return 0;
}
