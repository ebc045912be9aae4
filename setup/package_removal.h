// Step-by-step removal of an early release, and Setup's test for Windows Vista or later.
#pragma once

#include <afxwin.h>

// Removes the earlier release whose Uninstall key is `keyPath` (relative to
// HKEY_LOCAL_MACHINE) step by step.
void RemoveInstallShieldPackage(CString keyPath);

// 1 on the Windows NT platform with a major version above 5, else 0 (also when the version
// cannot be read).
int IsVistaOrLater();
