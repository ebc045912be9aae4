// The handle table of the simulated machine: every kernel object, registry key, search, SID,
// COM object, automation string and allocation that the product receives is one entry, so a
// leak, a double close or a handle passed to the wrong kind of call shows. And the kernel
// objects that WaitForSingleObject can wait on.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace winsim {

struct Object {
  virtual ~Object() = default;
  virtual std::string describe() const = 0;
};

// Kinds of entries. CloseHandle closes the kernel kinds (process, thread, token, other).
enum class Kind { Key, Find, Process, Thread, Token, Sid, ComObject, Bstr, Allocation, Other,
  ComInit,  // one CoInitialize(Ex) of a thread that is still to be undone
};

void* addObject(Kind kind, std::shared_ptr<Object> obj);
// The same under a value the stand-in chooses (a memory block is known by its own address).
void addObjectAt(const void* h, Kind kind, std::shared_ptr<Object> obj);
std::shared_ptr<Object> findObject(const void* h, Kind kind);
template <class T>
std::shared_ptr<T> findAs(const void* h, Kind kind) {
  return std::dynamic_pointer_cast<T>(findObject(h, kind));
}
// The object behind `h` when it is an open handle of `kind` passed to `api`; otherwise null,
// with a problem noted ("<api>: unknown or already closed <kind>") and ERROR_INVALID_HANDLE as
// the last error.
std::shared_ptr<Object> openObject(const void* h, Kind kind, const char* api);
template <class T>
std::shared_ptr<T> openAs(const void* h, Kind kind, const char* api) {
  return std::dynamic_pointer_cast<T>(openObject(h, kind, api));
}
// Removes the entry; false (and a problem noted) when it is unknown or of another kind.
bool removeObject(const void* h, Kind kind, const char* api);

// A kernel object that WaitForSingleObject can wait on: a process or a thread.
struct Waitable : Object {
  // The fault-table target of a wait on this object (a process: its image base name).
  virtual std::wstring waitTarget() const = 0;
  // Waits up to `ms`: WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
  // Called with the machine lock held; an object that really blocks (a thread) releases it
  // while it blocks (Unlocked), so that other threads can go on calling the simulation.
  virtual DWORD wait(DWORD ms) = 0;
};

}  // namespace winsim
