// The product's fixed identity, as Setup knows it. Nothing here is configurable.
#pragma once

#include <windows.h>

// The entry under the Uninstall key that marks the earlier release.
#define PRODUCT_DISPLAY_NAME L"Vornak Pelmo Rastik"
// Short name: the shortcut's file name and the logon task's name.
#define PRODUCT_SHORT_NAME L"Pelmo Rastik"
#define PRODUCT_PROGRAM_FILE L"PelmoRastik.exe"
#define PRODUCT_SHORTCUT_FOLDER L"Vornak Utility"
// Releases older than this are removed step by step; this one and later ones by the
// Windows Installer.
#define PRODUCT_VERSION_THRESHOLD L"2.0.4"
#define PRODUCT_CODE L"{5D27B0C4-91E3-4A6F-B8D2-0C4E7A19F36B}"
#define UNINSTALL_KEY L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
#define RUN_KEY L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"

// Every debug-output line of Setup begins with this tag.
#define LOG_TAG L"<PelmoRastik><Dravelin> "
// The new release's package, beside Setup; formed from Setup's folder.
#define PACKAGE_PATH_FORMAT L"%s\\data\\409.msi"
// The Windows Installer, in the system folder, and what removes a release from 2.0.4 on.
#define INSTALLER_PROGRAM L"msiexec.exe"
#define SILENT_UNINSTALL_PARAMETERS L"/uninstall " PRODUCT_CODE L" /qn /norestart"

// The step-by-step removal of a release older than PRODUCT_VERSION_THRESHOLD: the shortcut in
// the all-users Start-menu programs folder, first as Setup names it, then as the search found it.
#define SHORTCUT_PATH_FORMAT L"%s\\" PRODUCT_SHORTCUT_FOLDER L"\\%s.Lnk"
#define FOUND_SHORTCUT_PATH_FORMAT L"%s\\" PRODUCT_SHORTCUT_FOLDER L"\\%s"
