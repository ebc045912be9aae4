// Stand-in of <shellapi.h>: opening files through the shell. Definitions in winsim/src/shell.cpp.
// Fault target: the file. A ShellExecuteExW fault's code becomes the last error, and hInstApp
// gets the matching SE_ERR_ value.
// Both fail when the file does not exist (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when its
// folder is missing; a relative file is looked for in the working folder given, else the
// current folder) or when a working folder is given that does not exist (ERROR_DIRECTORY, the
// error of the process start; SE_ERR_PNF as the SE_ERR_ value). ShellExecuteW returns the
// SE_ERR_ value and sets the last error as well.
#pragma once

#include "windows.h"

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd);
BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);
