// The probes' build-specific part on Windows: staging through the real API, UTF-8 output on the
// standard output (Wine hands it to the Linux side).
#include <windows.h>
#include <psapi.h>

#include <string>

#include "command_line_cases.h"
#include "probe.h"

void ProbeBegin(const std::wstring&) {}

namespace {

HKEY CreateKey(const std::wstring& path) {
  // Paths name HKLM first; the rest is created below it.
  std::wstring below = path.substr(path.find(L'\\') + 1);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, below.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

}  // namespace

void StageKey(const std::wstring& path) {
  HKEY key = CreateKey(path);
  if (key) RegCloseKey(key);
}

void StageString(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text, bool withNull) {
  HKEY key = CreateKey(keyPath);
  if (!key) return;
  // Without its null, the data is followed by another character: RegSetValueExW adds the null
  // that a count leaves out when one follows the data.
  std::wstring data = withNull ? text : text + L"X";
  DWORD bytes = static_cast<DWORD>((text.size() + (withNull ? 1 : 0)) * sizeof(WCHAR));
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
  RegCloseKey(key);
}

void StageVersion(DWORD, DWORD, DWORD) {}

void StageFolder(const std::wstring& path) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryW(path.c_str(), nullptr);
}

void StageFile(const std::wstring& path, DWORD attributes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (attributes != 0) SetFileAttributesW(path.c_str(), attributes);
}

// True once the process's first module can be read by name: it has loaded.
static bool ShowsItsName(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return false;
  HMODULE first = nullptr;
  DWORD needed = 0;
  WCHAR name[MAX_PATH] = {};
  bool shown = EnumProcessModules(process, &first, sizeof(first), &needed) &&
               GetModuleBaseNameW(process, first, name, MAX_PATH) > 0;
  CloseHandle(process);
  return shown;
}

DWORD StageProcess(const std::wstring& path) {
  WCHAR self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (!CopyFileW(self, path.c_str(), FALSE)) return 0;
  std::wstring line = L"\"" + path + L"\" sleep";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int tries = 0; tries < 100 && !ShowsItsName(pi.dwProcessId); ++tries) Sleep(100);
  return pi.dwProcessId;
}

bool RunAsStagedProcess(const std::vector<std::wstring>& args) {
  if (args.empty() || args[0] != L"sleep") return false;
  Sleep(120000);
  return true;
}

void Say(const std::wstring& line) {
  std::wstring withEnd = line + L"\n";
  int size = WideCharToMultiByte(CP_UTF8, 0, withEnd.data(), static_cast<int>(withEnd.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, withEnd.data(), static_cast<int>(withEnd.size()), &utf8[0], size, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

bool RunCasesAsChildren() {
  WCHAR marker[4] = {};
  if (GetEnvironmentVariableW(L"PROBE_CHILD", marker, 4) > 0) return false;
  WCHAR self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableW(L"PROBE_CHILD", L"1");
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  for (const std::wstring& line : CommandLineCases()) {
    Say(L"case " + Quote(line));
    std::wstring copy = line;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(self, &copy[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
      Say(L"  cannot start: error " + Number(GetLastError()));
      continue;
    }
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return true;
}
