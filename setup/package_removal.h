// Step-by-step removal of an early release.
#pragma once

#include <afxwin.h>

// Removes the earlier release whose Uninstall key is `keyPath` (relative to
// HKEY_LOCAL_MACHINE) step by step.
void RemoveInstallShieldPackage(CString keyPath);
