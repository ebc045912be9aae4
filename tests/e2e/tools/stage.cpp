// Stages on a Wine machine what the shell or the Task Scheduler must make, and reads it back.
//   stage.exe shortcut LNK TARGET     a shell link at LNK (folders made) whose target is TARGET
//   stage.exe task NAME PROGRAM [FOLDER]
//                                     a task started at logon running PROGRAM, in the root folder
//                                     or in FOLDER ("\Vornak", made when missing)
//   stage.exe task-exists NAME [FOLDER]
//                                     exit 0 when the root folder (or FOLDER) holds the task NAME,
//                                     else 1
//   stage.exe spawn PATH [SECONDS]    copies this tool to PATH and starts it there, sleeping
//                                     SECONDS (default 600); prints "pid <n>"
//   stage.exe sleep SECONDS
//   stage.exe running NAME            exit 0 when a process whose file is NAME runs, else 1
//   stage.exe list                    prints "<pid> <file name>" for each process that can be
//                                     read, in the order Windows lists them
//   stage.exe icons PROGRAM GROUP...  for each icon group and each of 16, 32 and 48 px, what
//                                     Windows makes of it: "GROUP SIZE ICON WIDTH" (the icon
//                                     resource it picks, the width of the icon made of that
//                                     image), or "GROUP SIZE none"
//   stage.exe readonly PATH...        sets the read-only bit of each file (exit 2 when one
//                                     does not keep it)
//   stage.exe folder CSIDL            prints the shell's special folder CSIDL (a number)
//   stage.exe stop NAME               terminates every process whose file is NAME
// Exit code 0 on success, 1 for a "no" of a question, 2 on a failure (its HRESULT printed).
#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <taskschd.h>

#include <string>
#include <vector>

#include "tool_text.h"

namespace {

int Fail(const wchar_t* what, HRESULT hr) {
  wchar_t text[32];
  wsprintfW(text, L"0x%08X", static_cast<unsigned>(hr));
  e2e::PrintLine(std::wstring(what) + L" failed: " + text);
  return 2;
}

// Makes every missing folder on the way to `path`'s own folder.
void MakeParentFolders(const std::wstring& path) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

int MakeShortcut(const std::wstring& lnk, const std::wstring& target) {
  HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) return Fail(L"CoInitialize", hr);
  MakeParentFolders(lnk);
  IShellLinkW* link = nullptr;
  hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (SUCCEEDED(hr)) {
    link->SetPath(target.c_str());
    std::wstring folder = target.substr(0, target.rfind(L'\\'));
    link->SetWorkingDirectory(folder.c_str());
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
      hr = file->Save(lnk.c_str(), TRUE);
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : Fail(L"shortcut", hr);
}

// The root task folder of the local Task Scheduler; null (and the failure printed) when it
// cannot be had. The caller releases both and uninitialises COM.
ITaskFolder* RootFolder(ITaskService** service) {
  *service = nullptr;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) return Fail(L"CoInitializeEx", hr), nullptr;
  CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY, RPC_C_IMP_LEVEL_IMPERSONATE,
                       nullptr, 0, nullptr);
  hr = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                        reinterpret_cast<void**>(service));
  if (FAILED(hr)) return Fail(L"CoCreateInstance(TaskScheduler)", hr), nullptr;
  VARIANT empty;
  VariantInit(&empty);
  hr = (*service)->Connect(empty, empty, empty, empty);
  ITaskFolder* root = nullptr;
  if (SUCCEEDED(hr)) {
    BSTR path = SysAllocString(L"\\");
    hr = (*service)->GetFolder(path, &root);
    SysFreeString(path);
  }
  if (FAILED(hr)) Fail(L"Task Scheduler connection", hr);
  return root;
}

// The folder at `path` ("\" is the root itself, with a reference of its own), made
// when `make` and missing; null when it cannot be had.
ITaskFolder* FolderAt(ITaskFolder* root, ITaskService* service, const std::wstring& path, bool make) {
  ITaskFolder* folder = nullptr;
  BSTR name = SysAllocString(path.c_str());
  HRESULT hr = service->GetFolder(name, &folder);
  if (FAILED(hr) && make) {
    VARIANT noSecurity;
    VariantInit(&noSecurity);
    hr = root->CreateFolder(name, noSecurity, &folder);
  }
  SysFreeString(name);
  if (FAILED(hr)) Fail(L"task folder", hr);
  return SUCCEEDED(hr) ? folder : nullptr;
}

void ReleaseScheduler(ITaskFolder* root, ITaskService* service) {
  if (root) root->Release();
  if (service) service->Release();
  CoUninitialize();
}

HRESULT DefineLogonTask(ITaskDefinition* definition, const std::wstring& program) {
  ITriggerCollection* triggers = nullptr;
  HRESULT hr = definition->get_Triggers(&triggers);
  if (SUCCEEDED(hr)) {
    ITrigger* trigger = nullptr;
    // Wine may not know logon triggers; the task is still made, by its name and action.
    if (SUCCEEDED(triggers->Create(TASK_TRIGGER_LOGON, &trigger))) trigger->Release();
    triggers->Release();
  }
  IActionCollection* actions = nullptr;
  hr = definition->get_Actions(&actions);
  if (FAILED(hr)) return hr;
  IAction* action = nullptr;
  hr = actions->Create(TASK_ACTION_EXEC, &action);
  if (SUCCEEDED(hr)) {
    IExecAction* exec = nullptr;
    hr = action->QueryInterface(IID_IExecAction, reinterpret_cast<void**>(&exec));
    if (SUCCEEDED(hr)) {
      BSTR path = SysAllocString(program.c_str());
      hr = exec->put_Path(path);
      SysFreeString(path);
      exec->Release();
    }
    action->Release();
  }
  actions->Release();
  return hr;
}

int MakeTask(const std::wstring& name, const std::wstring& program, const std::wstring& folderPath) {
  ITaskService* service = nullptr;
  ITaskFolder* root = RootFolder(&service);
  ITaskFolder* folder = root ? FolderAt(root, service, folderPath, true) : nullptr;
  if (!folder) return ReleaseScheduler(root, service), 2;
  ITaskDefinition* definition = nullptr;
  HRESULT hr = service->NewTask(0, &definition);
  if (SUCCEEDED(hr)) {
    hr = DefineLogonTask(definition, program);
    if (SUCCEEDED(hr)) {
      VARIANT empty;
      VariantInit(&empty);
      BSTR taskName = SysAllocString(name.c_str());
      IRegisteredTask* task = nullptr;
      hr = folder->RegisterTaskDefinition(taskName, definition, TASK_CREATE_OR_UPDATE, empty, empty,
                                          TASK_LOGON_INTERACTIVE_TOKEN, empty, &task);
      SysFreeString(taskName);
      if (task) task->Release();
    }
    definition->Release();
  }
  folder->Release();
  ReleaseScheduler(root, service);
  return SUCCEEDED(hr) ? 0 : Fail(L"task", hr);
}

int TaskExists(const std::wstring& name, const std::wstring& folderPath) {
  ITaskService* service = nullptr;
  ITaskFolder* root = RootFolder(&service);
  ITaskFolder* folder = root ? FolderAt(root, service, folderPath, false) : nullptr;
  if (!folder) return ReleaseScheduler(root, service), root ? 1 : 2;
  BSTR taskName = SysAllocString(name.c_str());
  IRegisteredTask* task = nullptr;
  HRESULT hr = folder->GetTask(taskName, &task);
  SysFreeString(taskName);
  if (task) task->Release();
  folder->Release();
  ReleaseScheduler(root, service);
  return SUCCEEDED(hr) ? 0 : 1;
}

int Spawn(const std::wstring& path, const std::wstring& seconds) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  MakeParentFolders(path);
  if (!CopyFileW(self, path.c_str(), FALSE)) return Fail(L"CopyFileW", HRESULT_FROM_WIN32(GetLastError()));
  std::wstring line = L"\"" + path + L"\" sleep " + seconds;
  std::vector<wchar_t> commandLine(line.begin(), line.end());
  commandLine.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return Fail(L"CreateProcessW", HRESULT_FROM_WIN32(GetLastError()));
  e2e::PrintLine(L"pid " + std::to_wstring(pi.dwProcessId));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}

// The base name of a running process's image, or empty when it cannot be read.
std::wstring ImageName(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return std::wstring();
  wchar_t base[MAX_PATH] = {};
  HMODULE module = nullptr;
  DWORD needed = 0;
  bool named = EnumProcessModules(process, &module, sizeof(module), &needed) &&
               GetModuleBaseNameW(process, module, base, MAX_PATH) > 0;
  if (!named) base[0] = L'\0';
  CloseHandle(process);
  return base;
}

// The running processes whose image name can be read, in the order Windows lists them: pairs
// of identifier and name. False (the failure printed) when the list cannot be had.
bool NamedProcesses(std::vector<std::pair<DWORD, std::wstring>>& named) {
  DWORD ids[4096];
  DWORD bytes = 0;
  if (!EnumProcesses(ids, sizeof(ids), &bytes)) return Fail(L"EnumProcesses", HRESULT_FROM_WIN32(GetLastError())), false;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    std::wstring name = ImageName(ids[i]);
    if (!name.empty()) named.emplace_back(ids[i], name);
  }
  return true;
}

int List() {
  std::vector<std::pair<DWORD, std::wstring>> named;
  if (!NamedProcesses(named)) return 2;
  for (const auto& process : named) e2e::PrintLine(std::to_wstring(process.first) + L" " + process.second);
  return 0;
}

int Running(const std::wstring& name) {
  std::vector<std::pair<DWORD, std::wstring>> named;
  if (!NamedProcesses(named)) return 2;
  for (const auto& process : named)
    if (lstrcmpiW(process.second.c_str(), name.c_str()) == 0) return 0;
  return 1;
}

// ---- icons ----

// The bytes of a resource of `module`, or null; `size` their count.
BYTE* ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD& size) {
  HRSRC found = FindResourceW(module, name, type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  size = found ? SizeofResource(module, found) : 0;
  return loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
}

// The icon resource that Windows picks from `group` for `size` pixels (0 when none), and the
// width of the icon it makes of that image at the image's own size (0 when it makes none).
int PickedIconWidth(HMODULE module, int group, int size, int& id) {
  DWORD bytes = 0;
  BYTE* directory = ResourceBytes(module, MAKEINTRESOURCEW(group), RT_GROUP_ICON, bytes);
  id = directory ? LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR) : 0;
  BYTE* image = id ? ResourceBytes(module, MAKEINTRESOURCEW(id), RT_ICON, bytes) : nullptr;
  HICON icon = image ? CreateIconFromResourceEx(image, bytes, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR) : nullptr;
  if (!icon) return 0;
  ICONINFO info = {};
  BITMAP bitmap = {};
  if (GetIconInfo(icon, &info)) {
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  DestroyIcon(icon);
  return bitmap.bmWidth;
}

int ShowIcons(const std::wstring& program, const std::vector<std::wstring>& groups) {
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return Fail(L"LoadLibraryExW", HRESULT_FROM_WIN32(GetLastError()));
  for (const std::wstring& group : groups) {
    for (int size : {16, 32, 48}) {
      int id = 0;
      int width = PickedIconWidth(module, _wtoi(group.c_str()), size, id);
      std::wstring line = group + L" " + std::to_wstring(size);
      e2e::PrintLine(width ? line + L" " + std::to_wstring(id) + L" " + std::to_wstring(width) : line + L" none");
    }
  }
  FreeLibrary(module);
  return 0;
}

// ---- the forced folder removal's trees ----

int MakeReadOnly(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY))
      return Fail((L"read-only " + path).c_str(), HRESULT_FROM_WIN32(GetLastError()));
    if (!(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY)) return Fail((L"kept read-only " + path).c_str(), E_FAIL);
  }
  return 0;
}

int Stop(const std::wstring& name) {
  std::vector<std::pair<DWORD, std::wstring>> named;
  if (!NamedProcesses(named)) return 2;
  for (const auto& process : named) {
    if (lstrcmpiW(process.second.c_str(), name.c_str()) != 0) continue;
    HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.first);
    if (!handle) continue;
    if (TerminateProcess(handle, 0)) WaitForSingleObject(handle, 10000);
    CloseHandle(handle);
  }
  return 0;
}

int SpecialFolder(const std::wstring& csidl) {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, _wtoi(csidl.c_str()), FALSE)) return Fail(L"SHGetSpecialFolderPathW", E_FAIL);
  e2e::PrintLine(path);
  return 0;
}

}  // namespace

int wmain() {
  const std::vector<std::wstring> a = e2e::CommandLineWords();
  const size_t argc = a.size();
  std::wstring verb = argc > 1 ? a[1] : L"";
  if (verb == L"shortcut" && argc == 4) return MakeShortcut(a[2], a[3]);
  if (verb == L"task" && (argc == 4 || argc == 5)) return MakeTask(a[2], a[3], argc == 5 ? a[4] : L"\\");
  if (verb == L"task-exists" && (argc == 3 || argc == 4)) return TaskExists(a[2], argc == 4 ? a[3] : L"\\");
  if (verb == L"spawn" && (argc == 3 || argc == 4)) return Spawn(a[2], argc == 4 ? a[3] : L"600");
  if (verb == L"sleep" && argc == 3) return Sleep(static_cast<DWORD>(_wtoi(a[2].c_str())) * 1000), 0;
  if (verb == L"running" && argc == 3) return Running(a[2]);
  if (verb == L"list" && argc == 2) return List();
  if (verb == L"icons" && argc >= 4) return ShowIcons(a[2], std::vector<std::wstring>(a.begin() + 3, a.end()));
  if (verb == L"readonly" && argc >= 3) return MakeReadOnly(std::vector<std::wstring>(a.begin() + 2, a.end()));
  if (verb == L"folder" && argc == 3) return SpecialFolder(a[2]);
  if (verb == L"stop" && argc == 3) return Stop(a[2]);
  e2e::PrintLine(L"usage: stage.exe shortcut|task|task-exists|spawn|sleep|running|list|icons|readonly|folder|stop ...");
  return 2;
}
