// The Launcher program: its entry and its operating-system test.
#pragma once

#include <windows.h>

// Hands the command line (what follows the program name and its blanks) to "ts.exe" in the
// Launcher's folder, started hidden, on Windows Vista and later; before Vista sets the Run
// value "PelmoRastik" to the path of "PelmoRastik.exe" in that folder when the command line is
// longer than 16 characters, else deletes the value. A path that could not be read or formed
// whole is neither started nor stored. Returns 0 on every path.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

// 1 on the Windows NT platform with a major version above 5, else 0 (also when the version
// cannot be read).
int IsVistaOrLater();
