// kernel32 of the simulated machine: last error, debug output, the program's own path and
// command line, system folders, version, strings, handles, processes, threads and waits,
// memory. Each area's definitions are in the winsim/src file its heading names; only what is
// defined there is declared.
#pragma once

#include "types.h"

// ---- last error, debug output (system.cpp) ----
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);

// ---- the program itself and the system (system.cpp) ----
// GetModuleFileNameW: module null is the program; other modules are not known (0, ERROR_MOD_NOT_FOUND).
// Like Windows XP, a path that does not fit fills the whole buffer without a terminator and
// returns nSize with ERROR_INSUFFICIENT_BUFFER.
#define ERROR_MOD_NOT_FOUND 126L
DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
LPWSTR WINAPI GetCommandLineW();
UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW;
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
// The size Windows checks in dwOSVersionInfoSize: 276 bytes for the plain structure (its
// 128 characters are 2 bytes each there); the host's wider WCHAR does not change what is asked.
#define WSIM_OSVERSIONINFOW_SIZE 276
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
DWORD WINAPI GetVersion();

// ---- strings (text.cpp) ----
int WINAPI lstrlenW(LPCWSTR lpString);
LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
LPWSTR WINAPI CharUpperW(LPWSTR lpsz);

// ---- handles and waits (handles.cpp), processes (processes.cpp), threads (threads.cpp) ----
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define STILL_ACTIVE 259L
#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define SYNCHRONIZE 0x00100000L
BOOL WINAPI CloseHandle(HANDLE hObject);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WINAPI GetCurrentThreadId();  // messages.cpp: the thread's queue is known by it
BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

// ---- opening a running process by its identifier (processes.cpp) ----
// Journal: access in hexadecimal, inheritance and identifier in decimal. Fault target: the
// image base name of the process. Identifier 0 or of no running process: ERROR_INVALID_PARAMETER;
// a right the process does not grant: ERROR_ACCESS_DENIED.
HANDLE WINAPI OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId);
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

// ---- interlocked exchanges (threads.cpp): compiler intrinsics on Windows, so not journalled ----
PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comparand);
PVOID InterlockedExchangePointer(PVOID volatile* Target, PVOID Value);

// ---- memory (memory.cpp) ----
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
typedef HANDLE HLOCAL;
// Fault target of LocalAlloc: the byte count asked, in decimal.
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL WINAPI LocalFree(HLOCAL hMem);
