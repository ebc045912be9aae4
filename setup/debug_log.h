// Setup's diagnostics: one debug-output line per call.
#pragma once

#include <windows.h>

// Sends "<PelmoRastik><Dravelin> " followed by the message formatted from `format` (a fixed
// text; "%s" takes a wide string, "%u" an unsigned 32-bit number) as one OutputDebugStringW
// line of at most 255 characters: whatever does not fit is dropped, a closing line break
// included. Nothing is added behind the message.
void WriteDebugLog(LPCWSTR format, ...);
