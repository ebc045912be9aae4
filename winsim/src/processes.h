// Inside the machine: what the shell and the wait functions need from the process table.
#pragma once

#include <windows.h>

#include <string>

#include "core.h"

namespace winsim {

// A kernel object that WaitForSingleObject can wait on: a process (later also a thread).
// Both functions are called with the machine lock held.
struct Waitable : Object {
  // The fault-table target of a wait on this object (a process: its image base name).
  virtual std::wstring waitTarget() const = 0;
  // Waits up to `ms` on the virtual clock: WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with
  // the last error set.
  virtual DWORD wait(DWORD ms) = 0;
};

// Starts `file` as staged for it (ProcessesPart::launchOf). Returns a process handle with
// every access right when `wantHandle` and a process was started, null otherwise.
HANDLE startProgram(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, bool wantHandle);

}  // namespace winsim
