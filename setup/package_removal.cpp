// The two ways of removing the earlier release: the Windows Installer's silent uninstall for a
// release from "2.0.4" on; step by step for an older one, through its Start-menu shortcut to its
// running program, its logon start and its installation folder, then the shortcut and the
// Uninstall key. And Setup's test for Windows Vista or later.
#include "package_removal.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "debug_log.h"
#include "folder_removal.h"
#include "install_folder_guard.h"
#include "logon_task/logon_start.h"
#include "process_stop.h"
#include "product.h"
#include "program_run.h"

namespace {

constexpr int kTargetChars = 1024;  // the shortcut's target, the terminator included
const WCHAR kSystemSubfolder[] = L"\\system32";

// The Windows Installer's full path in the system folder. False when the system folder cannot
// be read or the path does not fit.
bool InstallerPath(WCHAR (&path)[MAX_PATH]) {
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length + 1 + lstrlenW(INSTALLER_PROGRAM) >= MAX_PATH) return false;
  lstrcatW(path, L"\\");
  lstrcatW(path, INSTALLER_PROGRAM);
  return true;
}

// COM on this thread as a single-threaded apartment while the holder lives. It is undone only
// when this start succeeded (S_OK or S_FALSE): a thread already in another apartment keeps its
// COM.
class ComApartment {
 public:
  ComApartment() : started_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComApartment() {
    if (started_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool started_;
};

// One interface pointer, released when the holder ends, if it was obtained.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const { return pointer_; }
  void** out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// A search handle, closed when the holder ends.
class Search {
 public:
  Search(LPCWSTR path, WIN32_FIND_DATAW& found) : handle_(FindFirstFileW(path, &found)) {}
  ~Search() {
    if (found()) FindClose(handle_);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  bool found() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Forms a shortcut path from the programs folder and a name; false when it does not fit (the
// buffer then holds a cut text that must not be used).
bool FormShortcutPath(WCHAR (&path)[MAX_PATH], LPCWSTR format, LPCWSTR programs, LPCWSTR name) {
  bool whole = wnsprintfW(path, MAX_PATH, format, programs, name) >= 0;
  path[MAX_PATH - 1] = L'\0';
  return whole;
}

// Loads the shortcut through the shell-link object and reads its target as stored (variables
// unexpanded); `folder` becomes the target's text before its last backslash, empty when it has
// none or only a leading one. False when the object cannot be made, the file does not load
// as a link or the target cannot be read.
bool ReadInstallationFolder(ComPtr<IShellLinkW>& link, ComPtr<IPersistFile>& file, LPCWSTR shortcut,
                            CString& folder) {
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.out())) || FAILED(file->Load(shortcut, STGM_READ)))
    return false;
  CString target;
  HRESULT hr = link->GetPath(target.GetBuffer(kTargetChars), kTargetChars, nullptr, SLGP_RAWPATH);
  target.ReleaseBuffer(SUCCEEDED(hr) ? -1 : 0);
  if (FAILED(hr)) return false;
  int lastBackslash = target.ReverseFind(L'\\');
  folder = lastBackslash > 0 ? target.Left(lastBackslash) : CString();
  return true;
}

// The logon start: the scheduled task on Vista and later, the two Run values before.
void RemoveLogonStart() {
  if (IsVistaOrLater()) {
    DisableLogonStartup(PRODUCT_SHORT_NAME);
    return;
  }
  SHDeleteValueW(HKEY_LOCAL_MACHINE, RUN_KEY, PRODUCT_DISPLAY_NAME);
  SHDeleteValueW(HKEY_LOCAL_MACHINE, RUN_KEY, PRODUCT_SHORT_NAME);
}

// Only an installation folder is force-removed; any other gets the line of a refused folder.
void RemoveInstallationFolder(LPCWSTR folder) {
  if (IsInstallationFolder(folder))
    RemoveFolder(folder);
  else
    LogRefusedFolder(folder);
}

// What the shortcut leads to: its target's folder, the running program, the logon start.
void RemoveWhatTheShortcutNames(LPCWSTR shortcut) {
  ComApartment apartment;
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  CString folder;
  if (ReadInstallationFolder(link, file, shortcut, folder)) {
    KillListedProcess(PRODUCT_PROGRAM_FILE);
    RemoveLogonStart();
    RemoveInstallationFolder(folder);
  }
}  // file, then link, then COM's end

// The shortcut "Vornak Utility\Pelmo Rastik.Lnk" in the all-users Start-menu programs folder,
// what it names, and then the shortcut itself. A path that does not fit is not used.
void RemoveThroughShortcut() {
  WCHAR programs[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE)) return;
  WCHAR shortcut[MAX_PATH] = {};
  if (!FormShortcutPath(shortcut, SHORTCUT_PATH_FORMAT, programs, PRODUCT_SHORT_NAME)) return;
  WriteDebugLog(L"szLnk = %s\n", shortcut);

  WIN32_FIND_DATAW found;
  Search search(shortcut, found);
  if (!search.found()) return;
  // From here on the shortcut is named as it is stored.
  if (!FormShortcutPath(shortcut, FOUND_SHORTCUT_PATH_FORMAT, programs, found.cFileName)) return;
  WriteDebugLog(L"szLnk after FindFirstFile = %s\n", shortcut);
  RemoveWhatTheShortcutNames(shortcut);
  DeleteFileW(shortcut);
}  // the search closes after the deletion

}  // namespace

void RemoveMsiPackage() {
  WCHAR workingFolder[MAX_PATH] = {};
  GetWindowsDirectoryW(workingFolder, MAX_PATH);
  if (lstrlenW(workingFolder) + lstrlenW(kSystemSubfolder) >= MAX_PATH) workingFolder[0] = L'\0';
  lstrcatW(workingFolder, kSystemSubfolder);

  WCHAR installer[MAX_PATH] = {};
  if (InstallerPath(installer)) ExecuteAndWait(workingFolder, installer, SILENT_UNINSTALL_PARAMETERS);
}

void RemoveInstallShieldPackage(CString keyPath) {
  RemoveThroughShortcut();
  SHDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath);
}

int IsVistaOrLater() {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);  // the plain structure, not the extended one
  if (!GetVersionExW(&info)) return 0;
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5 ? 1 : 0;
}
