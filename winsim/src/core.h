// What every stand-in function uses: the machine lock, the call journal, the fault table,
// the handle table and the thread's last error.
//
// A stand-in does four things in order:
//   1. Guard g;  record("RegOpenKeyExW", {path, hex(access)});
//   2. if (auto code = fault("RegOpenKeyExW", target)) { ...fail with *code... }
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
// thread) releases it while it waits.
std::recursive_mutex& machineLock();
using Guard = std::lock_guard<std::recursive_mutex>;

void record(const char* api, std::vector<std::wstring> args);
// The code that this call is to fail with, if the test asked for it (by name alone, or by
// name and this target). Counts the use of a limited fault.
std::optional<LONG> fault(const char* api, const std::wstring& target = std::wstring());
std::optional<LONG> fault(const char* api, const GUID& target);
void problem(const std::string& what);

// Argument text for the journal.
std::wstring str(LPCWSTR s);     // the string, or "(null)"
std::wstring hex(uint64_t v);    // 0x1f
std::wstring dec(int64_t v);     // 31
std::wstring ptr(const void* p); // "(null)" or "ptr"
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

// The handle table: every kernel object, registry key, search, COM object and allocation
// that the product receives is one entry, so a leak or a double close shows.
struct Object {
  virtual ~Object() = default;
  virtual std::string describe() const = 0;
};
// Kinds of entries, to catch a handle passed to the wrong kind of call.
enum class Kind { Key, Find, Process, Thread, Token, ComObject, Allocation, Other };
void* addObject(Kind kind, std::shared_ptr<Object> obj);
// The same under a value the stand-in chooses (a memory block is known by its own address).
void addObjectAt(const void* h, Kind kind, std::shared_ptr<Object> obj);
std::shared_ptr<Object> findObject(const void* h, Kind kind);
template <class T>
std::shared_ptr<T> findAs(const void* h, Kind kind) {
  return std::dynamic_pointer_cast<T>(findObject(h, kind));
}
// Removes the entry; false (and a problem noted) when it is unknown or of another kind.
bool removeObject(const void* h, Kind kind, const char* api);

// Parts register a reset that Machine::fresh() runs.
struct ResetHook {
  explicit ResetHook(std::function<void()> reset);
};

// Virtual time in milliseconds since fresh().
uint64_t now();
void advance(uint64_t ms);

}  // namespace winsim
