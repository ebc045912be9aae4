// What every stand-in function uses: the machine lock, the call journal, the fault table,
// the handle table and the thread's last error.
//
// A stand-in does four things in order; StandIn does the first two:
//   1. take the machine lock and record the call:  StandIn call("DeleteFileW", {str(path)});
//   2. ask the fault table:  if (call.fails(str(path))) return FALSE;  (last error = the code)
//   3. act on the machine as Windows would;
//   4. set the last error as Windows would.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace winsim {

// One lock over the whole machine. Real threads run in the product (CreateThread), so every
// stand-in holds it while it reads or changes state; a stand-in that blocks (a wait on a real
// thread) releases it while it waits (Unlocked).
std::recursive_mutex& machineLock();

// Holds the machine lock for its lifetime. It may nest on one thread.
class Guard {
 public:
  explicit Guard(std::recursive_mutex& lock);
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  std::recursive_mutex& lock_;
};

// While it lives, the calling thread holds no part of the machine lock, however deeply its
// Guards nest, so that another real thread can call the simulation; the lock is taken back at
// the same depth when it ends. For stand-ins that block.
class Unlocked {
 public:
  Unlocked();
  ~Unlocked();
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;

 private:
  int depth_;
};

void record(const char* api, std::vector<std::wstring> args);
// The code that this call is to fail with, if the test asked for it (by name alone, or by
// name and this target). Counts the use of a limited fault.
std::optional<LONG> fault(const char* api, const std::wstring& target = std::wstring());
std::optional<LONG> fault(const char* api, const GUID& target);
void problem(const std::string& what);

// The opening every stand-in shares: holds the machine lock for the whole call and records
// the call with its arguments in the journal.
class StandIn {
 public:
  StandIn(const char* api, std::vector<std::wstring> args);
  // The code this call is to fail with for `target`, if the test staged one (see fault()).
  std::optional<LONG> fault(const std::wstring& target = std::wstring()) const;
  std::optional<LONG> fault(const GUID& target) const;
  // True when a fault is staged for `target`; the last error is then set to its code. For
  // calls that report failure through the last error.
  bool fails(const std::wstring& target = std::wstring()) const;

 private:
  Guard guard_;
  const char* api_;
};

// Argument text for the journal.
std::wstring str(LPCWSTR s);     // the string, or "(null)"
std::wstring hex(uint64_t v);    // 0x1f
std::wstring dec(int64_t v);     // 31
std::wstring ptr(const void* p); // "(null)" or "ptr"
std::wstring handleText(const void* h);  // the handle's value in hexadecimal
std::wstring guidText(const GUID& g);  // {0F87369F-A4E5-...}

// Case as Windows folds it in names (registry key and value names, file names, process names):
// one upper-case table, the same on every machine whatever its locale. It pairs the letters of
// ASCII, Latin-1, Latin Extended-A and the basic Greek and Cyrillic alphabets as Windows' own
// up-case table does; letters that table leaves without a partner stay as they are: U+00DF sharp
// s, U+00B5 micro sign, U+0131 dotless i, U+0130 capital I with dot, U+0138 kra, U+0149, U+017F
// long s, U+03C2 final sigma. Characters beyond those blocks are left unchanged too.
WCHAR upcase(WCHAR c);
WCHAR downcase(WCHAR c);  // the lower-case partner of an upper-case letter of the table
std::wstring upper(const std::wstring& s);
// The name in lower case by the same table: two names are the same name exactly when their
// lower forms are equal.
std::wstring lower(const std::wstring& s);
bool sameText(const std::wstring& a, const std::wstring& b);  // the same name, without regard to case

// The last error of the calling thread.
void setLastError(DWORD e);
DWORD lastError();

// Parts register a reset that Machine::fresh() runs.
struct ResetHook {
  explicit ResetHook(std::function<void()> reset);
};

// Virtual time in milliseconds since fresh().
uint64_t now();
void advance(uint64_t ms);

// ---- thread start and end (threads.cpp runs these on every thread that CreateThread starts) ----
// Parts that keep state per thread register what a thread's start and end do to it, as DLLs
// hear of them on Windows: `attach` runs on the new thread before its start routine, `detach` on
// it after the routine has returned and before a wait on the thread can end.
struct ThreadHook {
  ThreadHook(std::function<void()> attach, std::function<void()> detach);
};
void threadAttached();
void threadDetached();

}  // namespace winsim

#include "handles.h"
