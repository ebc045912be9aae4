// The two ways of removing the earlier release, and Setup's test for Windows Vista or later.
#pragma once

#include <afxwin.h>

// Removes a release from "2.0.4" on: the Windows Installer, started by its full path in the
// system folder, uninstalls the fixed product code silently and is waited for (ExecuteAndWait),
// with the Windows folder's "system32" as working folder ("\system32" alone when the Windows
// folder cannot be read or leaves no room for it). Nothing is started when the system folder
// cannot be read or the installer's path does not fit.
void RemoveMsiPackage();

// Removes a release older than "2.0.4", whose Uninstall key is `keyPath` (relative to
// HKEY_LOCAL_MACHINE), step by step. Through the shortcut "Vornak Utility\Pelmo Rastik.Lnk" in
// the all-users Start-menu programs folder (its path and its stored name logged) it reads the
// installation folder from the shortcut's target, stops "PelmoRastik.exe", removes the logon
// start (the task "Pelmo Rastik" on Vista and later, the two Run values before) and removes the
// folder when it is an installation folder (IsInstallationFolder; else the refused-folder line);
// then it deletes the shortcut. A shortcut path that does not fit MAX_PATH is neither logged nor
// used. The Uninstall key is deleted with everything under it in every case. COM is a
// single-threaded apartment while the shortcut is read and its steps run, and it is ended only
// when this call's start of it succeeded.
void RemoveInstallShieldPackage(CString keyPath);

// 1 on the Windows NT platform with a major version above 5, else 0 (also when the version
// cannot be read).
int IsVistaOrLater();
