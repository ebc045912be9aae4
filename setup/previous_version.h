// Finds the earlier release among the programs Windows lists as installed, and compares
// dotted version texts.
#pragma once

#include <afxwin.h>

// Returns 1 when the first subkey of the Uninstall key under HKEY_LOCAL_MACHINE whose
// "DisplayName" is "Vornak Pelmo Rastik" (REG_SZ, without regard to case) has a REG_SZ
// "DisplayVersion" that is not empty and fits in 30 characters; `version` then holds it. Returns
// 0 otherwise, with `version` empty. `keyPath` receives the matching subkey's path
// ("SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<name>") whenever a subkey matched,
// and is left as it was when none did. Later subkeys are never examined after the first match.
int FindPreviousVersion(CString& version, CString& keyPath);

// Returns 1 when version text `a` is older than `b`, else 0 (also when either is null, or when
// memory for a working copy cannot be had). A text is read as up to ten fields split at dots,
// empty fields passed over, after one leading V or v; each field is a base-16 number (leading
// white space, sign, 0x allowed; it ends at its first other character; no digits read as 0;
// clamped to the signed 32-bit range); absent fields are 0. The first differing field decides,
// compared as signed numbers.
int IsVersionOlder(LPCWSTR a, LPCWSTR b);
