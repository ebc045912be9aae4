// Inside the machine: what the shell and the security stand-ins need from the file system.
#pragma once

#include <windows.h>

#include <functional>

#include "security.h"

namespace winsim {

// Hands the security of the object at `path` (a final link followed to its target) to
// `change`, which returns the error to report, or 0 once it changed it. Returns the error:
// the path's own (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...) or `change`'s.
DWORD changeFileSecurity(LPCWSTR path, const std::function<DWORD(Security&)>& change);

// Why the shell cannot start `file` with `directory` as its working folder, or 0 when it can:
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when the file is missing (a relative file is
// looked for in `directory`, or in the current folder when `directory` is null or empty),
// ERROR_DIRECTORY when a working folder is given that is missing or no folder.
DWORD shellStartError(LPCWSTR file, LPCWSTR directory);

}  // namespace winsim
