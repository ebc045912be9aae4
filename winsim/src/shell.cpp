// The shell of the simulated machine: what the product asked it to open.
// ShellExecuteExW starts the program as staged in the process table and hands back its handle
// when asked to (SEE_MASK_NOCLOSEPROCESS). A start fails, as on Windows, when the file or the
// working folder given does not exist in the file system.
#include <windows.h>
#include <shellapi.h>

#include "core.h"
#include "files.h"
#include "processes.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

std::vector<ShellLaunch>& launches() {
  static std::vector<ShellLaunch> l;
  return l;
}

ResetHook hook([] { launches().clear(); });

void addLaunch(const char* api, HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
               LPCWSTR directory, int show, ULONG mask) {
  ShellLaunch l;
  l.api = api;
  l.owner = hwnd != nullptr;
  l.verb = str(verb);
  l.file = str(file);
  l.parameters = str(parameters);
  l.directory = str(directory);
  l.show = show;
  l.mask = mask;
  launches().push_back(l);
}

// The SE_ERR_ value that ShellExecuteExW leaves in hInstApp for a failure with `error`.
INT_PTR shellErrorFor(LONG error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    case ERROR_SHARING_VIOLATION: return SE_ERR_SHARE;
    case ERROR_NO_ASSOCIATION: return SE_ERR_NOASSOC;
    case ERROR_DIRECTORY: return SE_ERR_PNF;
    default: return 0;
  }
}

}  // namespace

ShellPart& Machine::shell() {
  static ShellPart part;
  return part;
}

std::vector<ShellLaunch> ShellPart::launches() const {
  Guard g(machineLock());
  return winsim::launches();
}

}  // namespace winsim

using namespace winsim;

HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd) {
  Guard g(machineLock());
  record("ShellExecuteW", {ptr(hwnd), str(lpOperation), str(lpFile), str(lpParameters), str(lpDirectory), dec(nShowCmd)});
  if (auto code = fault("ShellExecuteW", str(lpFile))) return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(*code));
  if (DWORD error = shellStartError(lpFile, lpDirectory)) {
    setLastError(error);
    return reinterpret_cast<HINSTANCE>(shellErrorFor(static_cast<LONG>(error)));
  }
  addLaunch("ShellExecuteW", hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd, 0);
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}

BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  Guard g(machineLock());
  record("ShellExecuteExW", {hex(info->fMask), ptr(info->hwnd), str(info->lpVerb), str(info->lpFile),
                             str(info->lpParameters), str(info->lpDirectory), dec(info->nShow)});
  if (info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (auto code = fault("ShellExecuteExW", str(info->lpFile))) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(shellErrorFor(*code));
    setLastError(static_cast<DWORD>(*code));
    return FALSE;
  }
  if (DWORD error = shellStartError(info->lpFile, info->lpDirectory)) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(shellErrorFor(static_cast<LONG>(error)));
    setLastError(error);
    return FALSE;
  }
  addLaunch("ShellExecuteExW", info->hwnd, info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
            info->nShow, info->fMask);
  bool wantHandle = (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
  HANDLE process = startProgram(info->lpFile, info->lpParameters, info->lpDirectory, wantHandle);
  if (wantHandle) info->hProcess = process;
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
  return TRUE;
}
