// The shell of the simulated machine: what the product asked it to open.
// ShellExecuteExW with process handles is added with the simulated processes.
#include <windows.h>
#include <shellapi.h>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

std::vector<ShellLaunch>& launches() {
  static std::vector<ShellLaunch> l;
  return l;
}

ResetHook hook([] { launches().clear(); });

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
  ShellLaunch l;
  l.api = "ShellExecuteW";
  l.owner = hwnd != nullptr;
  l.verb = str(lpOperation);
  l.file = str(lpFile);
  l.parameters = str(lpParameters);
  l.directory = str(lpDirectory);
  l.show = nShowCmd;
  winsim::launches().push_back(l);
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}
