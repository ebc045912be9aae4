// The test-facing side of the simulated Windows machine.
// One machine per process; Machine::fresh() resets every part of it to an empty machine
// (empty registry, no files, no processes, Windows 7 x86 defaults) for the next test.
// A test stages the machine through the parts, makes calls fail through fail(), runs the
// product routine, and reads back state, debug-output lines, the call journal and the
// report of what the product left open.
#pragma once

#include <windows.h>

#include "winsim/com_part.h"
#include "winsim/files_part.h"
#include "winsim/folders_part.h"
#include "winsim/messages_part.h"
#include "winsim/processes_part.h"
#include "winsim/registry_part.h"
#include "winsim/security_part.h"
#include "winsim/shell_part.h"
#include "winsim/system_part.h"
#include "winsim/tasks_part.h"

#include <string>
#include <vector>

namespace winsim {

// One recorded call of a stand-in function: its name and its arguments as text.
// Numbers are written in hexadecimal with 0x (access masks, flags) or in decimal
// where the stand-in's header says so; strings as they were passed, null as "(null)".
struct Call {
  std::string api;
  std::vector<std::wstring> args;
};

class Machine {
 public:
  // Resets the machine and returns it.
  static Machine& fresh();

  // Every later call of `api` fails with `code` (a Windows error code or an HRESULT,
  // as the call reports failures), `times` times (-1: for ever).
  void fail(const std::string& api, LONG code, int times = -1);
  // The same, only for calls that act on `target`: a registry path under a root key
  // ("HKLM\\SOFTWARE\\..."), a file path, a CLSID or IID in braces, a task name...
  // Targets compare without regard to case. Each stand-in's header says what its target is.
  void fail(const std::string& api, const std::wstring& target, LONG code, int times = -1);
  void fail(const std::string& api, const GUID& target, LONG code, int times = -1);

  // Lines handed to OutputDebugStringW, in order.
  std::vector<std::wstring> debugLines() const;
  // Every stand-in call made since fresh(), in order.
  std::vector<Call> journal() const;
  // Only the calls of one function.
  std::vector<Call> calls(const std::string& api) const;
  // The names of the calls, in order (for order checks).
  std::vector<std::string> callNames() const;

  // What the product left open: handles, keys, searches, COM objects, allocations.
  // One line each; empty when everything was released.
  std::vector<std::string> leaks() const;
  // Misuse seen by the stand-ins: a double close, an unknown handle, a buffer overrun.
  std::vector<std::string> problems() const;

  // The virtual clock: milliseconds since fresh(). Only waits move it (see ProcessesPart).
  uint64_t now() const;

  RegistryPart& registry();
  SystemPart& system();
  ShellPart& shell();
  MessagesPart& messages();
  ProcessesPart& processes();
  FilesPart& files();
  SecurityPart& security();
  ComPart& com();
  TasksPart& tasks();
  // special folders, profiles, full and long path forms: folders.cpp, paths.cpp
  FoldersPart& folders();
};

// The one machine.
Machine& machine();

// Narrow text for test messages (non-ASCII becomes '?').
std::string Narrow(const std::wstring& s);

}  // namespace winsim
