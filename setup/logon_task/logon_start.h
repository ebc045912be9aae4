// Removes the logon start of an earlier release: its scheduled task, through the Task
// Scheduler 2.0, on Windows Vista and later.
#pragma once

#include <windows.h>

// Asks the Task Scheduler to delete the task `taskName` from its root folder "\", on a worker
// thread of the module's own (multithreaded COM), and blocks until that thread has ended; the
// caller keeps `taskName` alive until then. Returns 0 once the deletion was asked, whether or not
// a task of that name existed or went; the HRESULT of the step that failed otherwise (the
// thread's creation, COM's start-up, the service, the connection, the root folder, or
// E_OUTOFMEMORY for a string that could not be made); -1 when it refuses the call: no name, a
// Windows major version below 6, or another call still in progress.
int DisableLogonStartup(LPCWSTR taskName);
