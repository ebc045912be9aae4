// Test-facing: the Task Scheduler of the simulated machine, reached through COM
// (CoCreateInstance of CLSID_TaskScheduler for ITaskService). Folders of named tasks; the root
// folder "\" always exists, and task and folder names compare without regard to case.
//
// The service answers GetFolder only after Connect (else HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED));
// a missing folder or task gives HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). Only the local
// computer under the process's own identity is simulated (Connect with empty VARIANTs).
// Faults: fail("ITaskService::Connect", hr), fail("ITaskService::GetFolder", path, hr),
// fail("ITaskFolder::DeleteTask", name, hr). A staged fault answers before the call does
// anything, its out-pointer untouched; a success code staged so (S_OK) makes GetFolder succeed
// without giving a folder.
//
// Gates: hold(api) closes a gate on one of those methods ("ITaskService::Connect", ...). Each
// later call of it waits there, recorded in the journal and before it acts, with the machine
// free for other threads, until release(api); so a test can keep a worker busy while it makes
// other calls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winsim {

// The service's class and the two interfaces, for tests that call the Task Scheduler directly.
extern const CLSID kTaskSchedulerClass;
extern const IID kIidTaskService;
extern const IID kIidTaskFolder;

class TasksPart {
 public:
  // A task `name` in `folder` ("\\" the root, "\\Vornak" a folder below it); the folder and
  // those above it are made when missing.
  TasksPart& task(const std::wstring& folder, const std::wstring& name);
  bool exists(const std::wstring& folder, const std::wstring& name) const;
  // The names of the tasks in `folder`, in the order they were staged.
  std::vector<std::wstring> tasks(const std::wstring& folder) const;

  void hold(const std::string& api);
  // Waits until `calls` calls wait at the gate of `api`: true, or false after 10 s.
  bool waitUntilHeld(const std::string& api, int calls = 1) const;
  // Opens the gate: the calls waiting there go on, and later calls pass.
  void release(const std::string& api);
};

}  // namespace winsim
