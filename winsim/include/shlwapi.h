// Stand-in of <shlwapi.h>: registry deletion helpers and bounded wide formatting.
// Definitions in winsim/src/registry.cpp and text.cpp.
#pragma once

#include <cstdarg>

#include "windows.h"

// Deletes the key with all its subkeys and values. Fault target: the key's full path.
LSTATUS WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey);
// Deletes one value of a key. Fault target: the key's full path.
LSTATUS WINAPI SHDeleteValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue);

// Bounded formatting with the Windows meaning of "%s" (a wide string). Writes at most cchDest
// characters, the terminating null included; a text that does not fit is cut, and the result
// is then negative. Callers still write their own terminator at the last place.
int WINAPIV wnsprintfW(PWSTR pszDest, int cchDest, PCWSTR pszFmt, ...);
int WINAPI wvnsprintfW(PWSTR pszDest, int cchDest, PCWSTR pszFmt, va_list arglist);
