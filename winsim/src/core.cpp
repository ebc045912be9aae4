// The machine's core: lock, journal, fault table, handle table, last error, virtual time,
// and the reset that makes a fresh machine.
#include "core.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "winsim/machine.h"

namespace winsim {
namespace {

struct Fault {
  std::string api;
  std::wstring target;  // empty: every call of api
  LONG code;
  int times;  // -1: for ever
};

struct Core {
  std::vector<Call> journal;
  std::vector<Fault> faults;
  std::vector<std::string> problems;
  uint64_t clock = 0;
};

Core& core() {
  static Core c;
  return c;
}

std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}

thread_local DWORD t_lastError = 0;
thread_local int t_lockDepth = 0;  // how deeply this thread's Guards nest

}  // namespace

std::recursive_mutex& machineLock() {
  static std::recursive_mutex m;
  return m;
}

Guard::Guard(std::recursive_mutex& lock) : lock_(lock) {
  lock_.lock();
  ++t_lockDepth;
}

Guard::~Guard() {
  --t_lockDepth;
  lock_.unlock();
}

Unlocked::Unlocked() : depth_(t_lockDepth) {
  for (int i = 0; i < depth_; ++i) machineLock().unlock();
  t_lockDepth = 0;
}

Unlocked::~Unlocked() {
  for (int i = 0; i < depth_; ++i) machineLock().lock();
  t_lockDepth = depth_;
}

StandIn::StandIn(const char* api, std::vector<std::wstring> args) : guard_(machineLock()), api_(api) {
  record(api, std::move(args));
}

std::optional<LONG> StandIn::fault(const std::wstring& target) const { return winsim::fault(api_, target); }

std::optional<LONG> StandIn::fault(const GUID& target) const { return winsim::fault(api_, target); }

bool StandIn::fails(const std::wstring& target) const {
  std::optional<LONG> code = fault(target);
  if (code) setLastError(static_cast<DWORD>(*code));
  return code.has_value();
}

void record(const char* api, std::vector<std::wstring> args) {
  Guard g(machineLock());
  core().journal.push_back(Call{api, std::move(args)});
}

std::optional<LONG> fault(const char* api, const std::wstring& target) {
  Guard g(machineLock());
  for (Fault& f : core().faults) {
    if (f.api != api || f.times == 0) continue;
    if (!f.target.empty() && !sameText(f.target, target)) continue;
    if (f.times > 0) --f.times;
    return f.code;
  }
  return std::nullopt;
}

std::optional<LONG> fault(const char* api, const GUID& target) { return fault(api, guidText(target)); }

void problem(const std::string& what) {
  Guard g(machineLock());
  core().problems.push_back(what);
}

std::wstring str(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(L"(null)"); }

std::wstring hex(uint64_t v) {
  wchar_t b[32];
  swprintf(b, 32, L"0x%llx", static_cast<unsigned long long>(v));
  return b;
}

std::wstring dec(int64_t v) { return std::to_wstring(v); }

std::wstring ptr(const void* p) { return p ? std::wstring(L"ptr") : std::wstring(L"(null)"); }

std::wstring handleText(const void* h) { return hex(reinterpret_cast<uintptr_t>(h)); }

std::wstring guidText(const GUID& g) {
  wchar_t b[64];
  swprintf(b, 64, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
           g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
           g.Data4[7]);
  return b;
}

namespace {

// Runs of lower-case letters and how far their upper-case partners lie: every `step`-th
// character from `first` to `last` is a lower-case letter whose partner is at `toUpper`.
struct CaseRun {
  unsigned first, last;
  int toUpper;
  unsigned step;
};

const CaseRun kCaseRuns[] = {
    {0x0061, 0x007A, -0x20, 1},  // a-z
    {0x00E0, 0x00F6, -0x20, 1},  // Latin-1: a grave .. o diaeresis
    {0x00F8, 0x00FE, -0x20, 1},  //          o stroke .. thorn
    {0x00FF, 0x00FF, 0x79, 1},   //          y diaeresis, whose capital is in Latin Extended-A
    {0x0101, 0x012F, -1, 2},     // Latin Extended-A: pairs, capital first
    {0x0133, 0x0137, -1, 2},
    {0x013A, 0x0148, -1, 2},
    {0x014B, 0x0177, -1, 2},
    {0x017A, 0x017E, -1, 2},
    {0x03AC, 0x03AC, -0x26, 1},  // Greek: alpha with tonos
    {0x03AD, 0x03AF, -0x25, 1},  //        epsilon, eta, iota with tonos
    {0x03B1, 0x03C1, -0x20, 1},  //        alpha .. rho
    {0x03C3, 0x03CB, -0x20, 1},  //        sigma .. upsilon with dialytika
    {0x03CC, 0x03CC, -0x40, 1},  //        omicron with tonos
    {0x03CD, 0x03CE, -0x3F, 1},  //        upsilon, omega with tonos
    {0x0430, 0x044F, -0x20, 1},  // Cyrillic: a .. ya
    {0x0450, 0x045F, -0x50, 1},  //           ie grave .. dzhe
};

bool inRun(const CaseRun& run, unsigned lowerLetter) {
  return lowerLetter >= run.first && lowerLetter <= run.last && (lowerLetter - run.first) % run.step == 0;
}

}  // namespace

WCHAR upcase(WCHAR c) {
  const unsigned u = static_cast<unsigned>(c);
  for (const CaseRun& run : kCaseRuns)
    if (inRun(run, u)) return static_cast<WCHAR>(static_cast<int>(u) + run.toUpper);
  return c;
}

WCHAR downcase(WCHAR c) {
  const int u = static_cast<int>(c);
  for (const CaseRun& run : kCaseRuns)
    if (u - run.toUpper >= 0 && inRun(run, static_cast<unsigned>(u - run.toUpper))) return static_cast<WCHAR>(u - run.toUpper);
  return c;
}

std::wstring upper(const std::wstring& s) {
  std::wstring r = s;
  for (wchar_t& c : r) c = upcase(c);
  return r;
}

std::wstring lower(const std::wstring& s) {
  std::wstring r = s;
  for (wchar_t& c : r) c = downcase(upcase(c));
  return r;
}

bool sameText(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;  // the fold maps one character to one
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && upcase(a[i]) != upcase(b[i])) return false;
  return true;
}

void setLastError(DWORD e) { t_lastError = e; }
DWORD lastError() { return t_lastError; }

ResetHook::ResetHook(std::function<void()> reset) { resets().push_back(std::move(reset)); }

uint64_t now() {
  Guard g(machineLock());
  return core().clock;
}

void advance(uint64_t ms) {
  Guard g(machineLock());
  core().clock += ms;
}

// ---- thread start and end ----

namespace {
struct ThreadHooks {
  std::vector<std::function<void()>> attach, detach;
};
ThreadHooks& threadHooks() {
  static ThreadHooks h;
  return h;
}
}  // namespace

ThreadHook::ThreadHook(std::function<void()> attach, std::function<void()> detach) {
  threadHooks().attach.push_back(std::move(attach));
  threadHooks().detach.push_back(std::move(detach));
}

void threadAttached() {
  Guard g(machineLock());
  for (auto& a : threadHooks().attach) a();
}

void threadDetached() {
  Guard g(machineLock());
  for (auto& d : threadHooks().detach) d();
}

// ---- the test-facing machine ----

Machine& machine() {
  static Machine m;
  return m;
}

Machine& Machine::fresh() {
  Guard g(machineLock());
  Core& c = core();
  c.journal.clear();
  c.faults.clear();
  c.problems.clear();
  c.clock = 0;
  t_lastError = 0;
  for (auto& r : resets()) r();
  return machine();
}

void Machine::fail(const std::string& api, LONG code, int times) {
  fail(api, std::wstring(), code, times);
}

void Machine::fail(const std::string& api, const std::wstring& target, LONG code, int times) {
  Guard g(machineLock());
  core().faults.push_back(Fault{api, target, code, times});
}

void Machine::fail(const std::string& api, const GUID& target, LONG code, int times) {
  fail(api, guidText(target), code, times);
}

std::vector<Call> Machine::journal() const {
  Guard g(machineLock());
  return core().journal;
}

std::vector<Call> Machine::calls(const std::string& api) const {
  Guard g(machineLock());
  std::vector<Call> r;
  for (const Call& c : core().journal)
    if (c.api == api) r.push_back(c);
  return r;
}

std::vector<std::string> Machine::callNames() const {
  Guard g(machineLock());
  std::vector<std::string> r;
  for (const Call& c : core().journal) r.push_back(c.api);
  return r;
}

std::vector<std::string> Machine::problems() const {
  Guard g(machineLock());
  return core().problems;
}

std::string Narrow(const std::wstring& s) {
  std::string r;
  for (wchar_t c : s) r.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : (c == L'\n' ? '\n' : '?'));
  return r;
}

}  // namespace winsim
