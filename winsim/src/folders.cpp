// The shell's special folders and the profiles folder of the simulated machine.
#include <windows.h>
#include <shlobj.h>
#include <userenv.h>

#include <map>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

struct FoldersState {
  std::map<int, std::wstring> special;  // by CSIDL; missing or empty: no such folder
  std::wstring profiles;
};

FoldersState& state() {
  static FoldersState s;
  return s;
}

const std::wstring kProgramData = L"C:\\ProgramData";
const std::wstring kAllUsersXp = L"C:\\Documents and Settings\\All Users";

void windows7(FoldersState& s) {
  s.special = {
      {CSIDL_COMMON_STARTMENU, kProgramData + L"\\Microsoft\\Windows\\Start Menu"},
      {CSIDL_COMMON_PROGRAMS, kProgramData + L"\\Microsoft\\Windows\\Start Menu\\Programs"},
      {CSIDL_COMMON_APPDATA, kProgramData},
      {CSIDL_PROGRAM_FILES, L"C:\\Program Files"},
      {CSIDL_PROGRAM_FILESX86, L"C:\\Program Files"},
      {CSIDL_PROGRAM_FILES_COMMON, L"C:\\Program Files\\Common Files"},
      {CSIDL_PROGRAM_FILES_COMMONX86, L"C:\\Program Files\\Common Files"},
  };
  s.profiles = L"C:\\Users";
}

ResetHook hook([] { windows7(state()); });

// The staged path of `csidl` (flag bits ignored); empty when the machine has none.
std::wstring folderOf(int csidl) {
  auto it = state().special.find(csidl & 0xFF);
  return it == state().special.end() ? std::wstring() : it->second;
}

// Copies `path` into a MAX_PATH buffer; false when it does not fit.
bool copyPath(const std::wstring& path, LPWSTR buffer) {
  if (path.size() >= MAX_PATH) return false;
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = L'\0';
  return true;
}

}  // namespace

FoldersPart& Machine::folders() {
  static FoldersPart part;
  return part;
}

FoldersPart& FoldersPart::special(int csidl, const std::wstring& path) {
  Guard g(machineLock());
  state().special[csidl] = path;
  return *this;
}

FoldersPart& FoldersPart::profiles(const std::wstring& path) {
  Guard g(machineLock());
  state().profiles = path;
  return *this;
}

FoldersPart& FoldersPart::windowsXp() {
  Guard g(machineLock());
  FoldersState& s = state();
  s.special = {
      {CSIDL_COMMON_STARTMENU, kAllUsersXp + L"\\Start Menu"},
      {CSIDL_COMMON_PROGRAMS, kAllUsersXp + L"\\Start Menu\\Programs"},
      {CSIDL_COMMON_APPDATA, kAllUsersXp + L"\\Application Data"},
      {CSIDL_PROGRAM_FILES, L"C:\\Program Files"},
      {CSIDL_PROGRAM_FILES_COMMON, L"C:\\Program Files\\Common Files"},
  };
  s.profiles = L"C:\\Documents and Settings";
  return *this;
}

FoldersPart& FoldersPart::windows64() {
  Guard g(machineLock());
  FoldersState& s = state();
  windows7(s);
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) s.special[csidl] = L"C:\\Program Files (x86)";
  for (int csidl : {CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86})
    s.special[csidl] = L"C:\\Program Files (x86)\\Common Files";
  machine().system().environment(L"ProgramW6432", L"C:\\Program Files");
  machine().system().environment(L"CommonProgramW6432", L"C:\\Program Files\\Common Files");
  return *this;
}

std::wstring FoldersPart::special(int csidl) const {
  Guard g(machineLock());
  return folderOf(csidl);
}

}  // namespace winsim

using namespace winsim;

BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate) {
  StandIn call("SHGetSpecialFolderPathW", {ptr(hwnd), dec(csidl), dec(fCreate)});
  if (call.fails(dec(csidl & 0xFF))) return FALSE;
  std::wstring path = folderOf(csidl);
  return !path.empty() && copyPath(path, pszPath);
}

HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath) {
  StandIn call("SHGetFolderPathW", {ptr(hwnd), hex(static_cast<DWORD>(csidl)), ptr(hToken), dec(dwFlags)});
  if (auto hr = call.fault(dec(csidl & 0xFF))) return *hr;
  std::wstring path = folderOf(csidl);
  if (path.empty() || !copyPath(path, pszPath)) return E_FAIL;
  return S_OK;
}

BOOL WINAPI GetProfilesDirectoryW(LPWSTR lpProfileDir, LPDWORD lpcchSize) {
  StandIn call("GetProfilesDirectoryW", {dec(lpcchSize ? *lpcchSize : 0)});
  if (call.fails()) return FALSE;
  if (!lpcchSize) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::wstring& path = state().profiles;
  DWORD needed = static_cast<DWORD>(path.size() + 1);
  if (!lpProfileDir || *lpcchSize < needed) {
    *lpcchSize = needed;
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(path.begin(), path.end(), lpProfileDir);
  lpProfileDir[path.size()] = L'\0';
  *lpcchSize = needed;
  return TRUE;
}
