// Stand-in of <shlobj.h>: the shell's special folders. Definitions in winsim/src/folders.cpp.
// A folder is known by its CSIDL; the fault target of both calls is that number in decimal
// ("23"), without the flag bits.
#pragma once

#include "windows.h"

#define CSIDL_COMMON_STARTMENU 22         // all users' Start menu
#define CSIDL_COMMON_PROGRAMS 23          // all users' Start-menu programs
#define CSIDL_COMMON_APPDATA 35           // all users' application data
#define CSIDL_PROGRAM_FILES 38            // Program Files (as this process sees it)
#define CSIDL_PROGRAM_FILESX86 42         // the 32-bit Program Files
#define CSIDL_PROGRAM_FILES_COMMON 43     // Common Files
#define CSIDL_PROGRAM_FILES_COMMONX86 44  // the 32-bit Common Files
#define CSIDL_FLAG_DONT_VERIFY 0x4000     // give the path even when the folder is missing
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// TRUE with the folder's path in pszPath (MAX_PATH characters); FALSE when the machine has no
// such folder. Nothing is created.
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);
// S_OK with the folder's path in pszPath (MAX_PATH characters); E_FAIL when the machine has no
// such folder.
HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
