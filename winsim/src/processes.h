// Inside the machine: what the shell needs from the process table.
#pragma once

#include <windows.h>

#include <string>

#include "core.h"

namespace winsim {

// Starts `file` as staged for it (ProcessesPart::launchOf). Returns a process handle with
// every access right when `wantHandle` and a process was started, null otherwise.
HANDLE startProgram(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, bool wantHandle);

}  // namespace winsim
