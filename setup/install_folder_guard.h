// Decides whether a folder named by an earlier release's shortcut may be force-removed.
#pragma once

#include <windows.h>

// True when `folder` may go to the forced folder removal. It must be fully qualified as
// written: a drive letter, a colon and a backslash, or "\\server\share\..." (no "\\?\" or
// "\\.\" form, nothing relative, no leading environment-variable reference). Its full long
// form (".", "..", "/" and short 8.3 names resolved where the folder exists) must not be the
// root of a drive or share, must not be the Windows folder or lie inside or above it, and
// must be neither equal to nor above: Program Files and Common Files (as this process sees
// them, their 32-bit forms, and the native ones that ProgramW6432 and CommonProgramW6432 name
// on 64-bit Windows), the profiles folder or a profile directly in it, the all-users
// application data and the all-users Start menu.
// False also when a form does not fit MAX_PATH characters or one of those folders cannot be
// read; only the 32-bit and native forms may be missing (Windows without them has none).
bool IsInstallationFolder(LPCWSTR folder);
