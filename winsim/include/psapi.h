// Stand-in of <psapi.h> for the host build: the list of running processes and the modules of a
// process. Definitions in winsim/src/processes.cpp. Byte counts are in DWORDs and HMODULEs of
// this build (an HMODULE is 8 bytes on the host, 4 on 32-bit Windows).
#pragma once

#include "windows.h"

// Fills `ids` with the identifiers of the running processes, as many as `idBytes` holds, and
// sets `bytesReturned` to the bytes written: a full array means there may be more.
// Fault target: the array's size in bytes, in decimal ("4096").
BOOL WINAPI EnumProcesses(DWORD* ids, DWORD idBytes, LPDWORD bytesReturned);

// The process's module handles, its image first, as many as `moduleBytes` holds;
// `bytesNeeded` is the room all of them need. The handle needs PROCESS_QUERY_INFORMATION and
// PROCESS_VM_READ. Fault target: the image base name.
BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* modules, DWORD moduleBytes, LPDWORD bytesNeeded);

// The file name (without folder) of one module of the process (null: its image) in `name`,
// cut to `nameChars` characters with the null; returns the characters written before the null,
// 0 on failure. Same access and fault target as EnumProcessModules.
DWORD WINAPI GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR name, DWORD nameChars);
