// Stops a running program by the file name of its image: lists the processes, opens each for
// query, memory read and termination, reads its first module's base name, and terminates the
// first whose name is an entry of the list.
#include "process_stop.h"

#include <psapi.h>

#include "debug_log.h"

namespace {

const DWORD kExamineAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE;  // 0x0411
const DWORD kFirstIdCount = 1024;
const DWORD kMostIdCount = 65536;  // the bound of a growing list: 256 KB
const DWORD kNameChars = MAX_PATH;
const DWORD kEndWaitMilliseconds = 5000;
const WCHAR kUnknownName[] = L"<unknown>";

// A process handle, closed when it goes.
class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE handle) : handle_(handle) {}
  ~ProcessHandle() {
    if (handle_) CloseHandle(handle_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != NULL; }

 private:
  HANDLE handle_;
};

// A LocalAlloc block, freed when it goes.
template <class T>
class LocalBlock {
 public:
  explicit LocalBlock(SIZE_T count) : items_(static_cast<T*>(LocalAlloc(LMEM_FIXED, count * sizeof(T)))) {}
  ~LocalBlock() {
    if (items_) LocalFree(items_);
  }
  LocalBlock(const LocalBlock&) = delete;
  LocalBlock& operator=(const LocalBlock&) = delete;
  T* Get() const { return items_; }
  // Hands the block over to the caller, who frees it.
  T* Release() {
    T* items = items_;
    items_ = NULL;
    return items;
  }

 private:
  T* items_;
};

// Capital letters A to Z become small; every other character stays.
void LowerAtoZ(LPWSTR text) {
  for (; *text; ++text)
    if (*text >= L'A' && *text <= L'Z') *text = static_cast<WCHAR>(*text - L'A' + L'a');
}

// A character that ends an entry of the list: one that cannot stand in a file name, a blank,
// a comma or a semicolon.
bool IsSeparator(WCHAR c) {
  static const WCHAR kSeparators[] = L"<>:\"/\\|?* ,;";
  if (c < 0x20) return true;
  for (const WCHAR* s = kSeparators; *s; ++s)
    if (*s == c) return true;
  return false;
}

// True when `name` (not empty) stands in `list` from a separator or the start up to a separator
// or the end.
bool IsWholeEntry(LPCWSTR list, LPCWSTR name) {
  const int length = lstrlenW(name);
  if (length == 0) return false;
  for (LPCWSTR at = list; *at; ++at) {
    if (at != list && !IsSeparator(at[-1])) continue;
    int i = 0;
    while (i < length && at[i] == name[i]) ++i;
    if (i == length && (at[length] == L'\0' || IsSeparator(at[length]))) return true;
  }
  return false;
}

// The identifiers of the running processes, in the order Windows lists them: first in an array
// of 1024, and when Windows fills that, again in larger ones, up to 65536 identifiers.
class ProcessIds {
 public:
  ProcessIds() : ids_(first_), count_(0) {}
  ~ProcessIds() {
    if (ids_ != first_) LocalFree(ids_);
  }
  ProcessIds(const ProcessIds&) = delete;
  ProcessIds& operator=(const ProcessIds&) = delete;

  // False when the list cannot be read at all. A larger list that cannot be had (no memory,
  // or the second reading fails) leaves the identifiers already read.
  bool Read() {
    DWORD bytes = 0;
    if (!EnumProcesses(first_, sizeof(first_), &bytes)) return false;
    count_ = bytes / sizeof(DWORD);
    for (DWORD room = kFirstIdCount; count_ == room && room < kMostIdCount;) {
      room *= 2;
      LocalBlock<DWORD> larger(room);
      if (!larger.Get() || !EnumProcesses(larger.Get(), room * sizeof(DWORD), &bytes)) break;
      Adopt(larger.Release(), bytes / sizeof(DWORD));
    }
    return true;
  }
  DWORD Count() const { return count_; }
  DWORD operator[](DWORD i) const { return ids_[i]; }

 private:
  void Adopt(DWORD* ids, DWORD count) {
    if (ids_ != first_) LocalFree(ids_);
    ids_ = ids;
    count_ = count;
  }

  DWORD first_[kFirstIdCount];
  DWORD* ids_;
  DWORD count_;
};

// Reads the base name of the process's first module (its image) into `name`; "<unknown>" when
// its modules cannot be listed.
void ReadImageName(HANDLE process, WCHAR (&name)[kNameChars]) {
  lstrcpyW(name, kUnknownName);
  HMODULE first = NULL;
  DWORD needed = 0;
  if (EnumProcessModules(process, &first, sizeof(first), &needed))
    GetModuleBaseNameW(process, first, name, kNameChars);
}

// Waits, at most a few seconds, for a process whose termination was accepted to end, through a
// handle of its own: `process` (still open, so the identifier still names that process) has no
// right to wait.
void WaitForEnd(DWORD pid) {
  ProcessHandle waiter(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (waiter) WaitForSingleObject(waiter.Get(), kEndWaitMilliseconds);
}

// Examines one process: logs it when it can be opened, and terminates it when its name is an
// entry of `list` (lower-cased). True when a termination was accepted.
bool StopIfListed(DWORD pid, LPCWSTR list) {
  ProcessHandle process(OpenProcess(kExamineAccess, FALSE, pid));
  if (!process) return false;
  WCHAR name[kNameChars];
  ReadImageName(process.Get(), name);
  WriteDebugLog(L"%s  (PID: %u)\n", name, pid);
  LowerAtoZ(name);
  if (!IsWholeEntry(list, name)) return false;

  WriteDebugLog(L"Found %s\n", name);
  if (!TerminateProcess(process.Get(), 0)) {
    WriteDebugLog(L"Failed to terminate %s\n", name);
    return false;
  }
  WriteDebugLog(L"Terminated %s\n", name);
  WaitForEnd(pid);
  return true;
}  // the waiter is closed in WaitForEnd, then the process handle here

}  // namespace

void KillListedProcess(LPCWSTR list) {
  WriteDebugLog(L"Original input list: %s\n", list);
  LocalBlock<WCHAR> copy(lstrlenW(list) + 1);
  if (!copy.Get()) return;
  lstrcpyW(copy.Get(), list);
  LowerAtoZ(copy.Get());
  WriteDebugLog(L"Input list of process to be killed: %s\n", copy.Get());

  ProcessIds ids;
  if (!ids.Read()) return;
  for (DWORD i = 0; i < ids.Count(); ++i)
    if (ids[i] != 0 && StopIfListed(ids[i], copy.Get())) return;
}
