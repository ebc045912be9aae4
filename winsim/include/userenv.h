// Stand-in of <userenv.h>: the folder that holds the users' profiles. Definition in
// winsim/src/folders.cpp.
#pragma once

#include "windows.h"

// TRUE with the folder in lpProfileDir and its length with the null in *lpcchSize; when the
// buffer is too small, FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed in *lpcchSize.
BOOL WINAPI GetProfilesDirectoryW(LPWSTR lpProfileDir, LPDWORD lpcchSize);
