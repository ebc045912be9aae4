// Runs a program through the shell and waits a bounded time for it.
#pragma once

#include <windows.h>

// Opens `file` with `parameters` in `folder`, hidden, and waits for its process about a
// minute at most, serving the thread's messages between waits. Returns 0 when the program
// still ran at the end and was terminated, 1 in every other case.
int ExecuteAndWait(LPCWSTR folder, LPCWSTR file, LPCWSTR parameters);
