// kernel32 of the simulated machine: last error, debug output, the program's own path and
// command line, system folders, version, strings, handles, processes, threads and waits,
// memory, files and folders. Each area's definitions are in the winsim/src file its heading names; only what is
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

// ---- environment (system.cpp), full path form (paths.cpp), long path form (files.cpp) ----
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_BAD_NETPATH 53L
#define ERROR_BAD_NET_NAME 67L
// The variable's value: its length when it fits (the null not counted), else the size needed
// with the null and nothing written; 0 with ERROR_ENVVAR_NOT_FOUND when it is not set.
// Fault target: the variable's name.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// The full form of a path, without touching the files: "/" read as "\", separators run
// together, "." and ".." resolved (never above the root: "C:\", "\\server\share\", or the
// "\\?\" and "\\.\" prefixes), one trailing dot of a segment and the path's trailing dots
// and blanks dropped; a relative path joins the current folder, "\x" its drive. As Wine does
// it. Result as GetEnvironmentVariableW's;
// filePart, when given, points at the last segment. Fault target: the path.
DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);
// The path with every segment in its stored long name (a short 8.3 name is replaced). Fails
// with ERROR_FILE_NOT_FOUND when the path does not exist (a missing folder on the way
// included, as under Wine), and with ERROR_BAD_NETPATH for a network path (no server answers). A
// relative path is read against the current folder and comes back full. Both buffers may be
// one. Result as GetEnvironmentVariableW's. Fault target: the path.
DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer);

// ---- files and folders (files.cpp) ----
// A path is a drive path ("C:\dir\name"), one relative to the current folder or the current
// drive's root, or an extended path ("\\?\C:\..."). Drive and relative paths are
// normalised as Windows does ("." and ".." segments, a trailing dot of an inner segment, the
// trailing dots and blanks of the last one) and fail with ERROR_PATH_NOT_FOUND beyond 259
// characters; extended paths are taken as written, up to 32767 characters. Names compare without
// regard to case. Fault targets: the path as given (FindFirstFileW: the pattern; FindNextFileW:
// the pattern its search began with). A search is an entry of the handle table until FindClose.
#define FILE_ATTRIBUTE_READONLY 0x1
#define FILE_ATTRIBUTE_HIDDEN 0x2
#define FILE_ATTRIBUTE_SYSTEM 0x4
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_ARCHIVE 0x20
#define FILE_ATTRIBUTE_NORMAL 0x80
#define FILE_ATTRIBUTE_TEMPORARY 0x100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#define FILE_ATTRIBUTE_OFFLINE 0x1000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x2000
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// One entry as a folder search returns it. Times and sizes are zero in the simulation.
struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];     // the stored name, as it was created
  WCHAR cAlternateFileName[14];  // empty: no short names
};
typedef _WIN32_FIND_DATAW WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// A folder lists "." and ".." first (a drive's root does not), then its entries in the order
// they were made; a search sees the entries of its start, less those removed meanwhile.
// Listing needs FILE_LIST_DIRECTORY on the folder. Intermediate links are followed.
HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);
// Of the object itself (a link's own attributes); INVALID_FILE_ATTRIBUTES when it is missing.
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
// Needs FILE_WRITE_ATTRIBUTES; sets the read-only, hidden, system, archive, temporary, offline
// and not-indexed bits (FILE_ATTRIBUTE_NORMAL or 0: none of them).
BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
// Deletion needs DELETE on the object or FILE_DELETE_CHILD on its folder. A file held open
// refuses it (ERROR_SHARING_VIOLATION), so does a read-only one (ERROR_ACCESS_DENIED);
// DeleteFileW removes a file or a link to a file, RemoveDirectoryW an empty folder (a read-only
// one refuses) or a link to a folder, whatever the link's target holds.
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);

// ---- the current process (security.cpp) ----
// The pseudo handle (HANDLE)-1; OpenProcessToken knows it as this process.
HANDLE WINAPI GetCurrentProcess();
