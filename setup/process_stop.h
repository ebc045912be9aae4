// Stops a running program by the file name of its image.
#pragma once

#include <windows.h>

// Terminates, with exit code 0, the first process in the order Windows lists them whose image
// file name (without folder; the letters A to Z compared without regard to case) is a whole
// entry of `list`: entries are separated by blanks, commas, semicolons and the characters that
// cannot stand in a file name. A process that refuses termination is passed over for the next
// match; at most one process is terminated. Once one is, waits up to 5 seconds for it to end.
// Logs the list, its lower-cased copy, each process it could open, and what it found and did,
// through WriteDebugLog. `list` is only read. Reports nothing.
void KillListedProcess(LPCWSTR list);
