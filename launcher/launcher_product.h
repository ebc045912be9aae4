// The Launcher's fixed texts and sizes, in one place.
#pragma once

#include <windows.h>

// Buffers in characters, the terminating null included.
const int kPathChars = 260;      // the module path and the target path
const int kLogLineChars = 1024;  // the one debug-output line

// Target paths; %s is the Launcher's folder.
const WCHAR kTsPathFormat[] = L"%s\\ts.exe";
const WCHAR kRunTargetFormat[] = L"%s\\PelmoRastik.exe";

const WCHAR kLogFormat[] = L"<PelmoRastik><Launcher> %s %s\n";
const WCHAR kOpenVerb[] = L"open";

// The machine-wide Run key (under HKEY_LOCAL_MACHINE) and the product's value in it.
const WCHAR kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const WCHAR kRunValueName[] = L"PelmoRastik";

// A command line longer than this many characters sets the Run value; a shorter one deletes it.
const size_t kRegisterAbove = 16;
