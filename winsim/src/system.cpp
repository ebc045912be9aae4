// The program's own path and command line, system folders, version, last error and the
// debug output of the simulated machine.
#include <windows.h>

#include <cstring>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

struct SystemState {
  std::wstring programPath;
  std::wstring commandLine;
  std::wstring windowsFolder;
  std::wstring systemFolder;
  std::wstring currentFolder;
  DWORD major, minor, build, platform;
  std::vector<std::wstring> debugLines;
  std::vector<WCHAR> commandLineBuffer;  // what GetCommandLineW hands out
};

SystemState& state() {
  static SystemState s;
  return s;
}

void resetSystem() {
  SystemState& s = state();
  s.programPath = L"C:\\Kits\\Setup.exe";
  s.commandLine = L"\"C:\\Kits\\Setup.exe\"";
  s.windowsFolder = L"C:\\Windows";
  s.systemFolder = L"C:\\Windows\\system32";
  s.currentFolder = L"C:\\Kits";
  s.major = 6;
  s.minor = 1;
  s.build = 7601;
  s.platform = VER_PLATFORM_WIN32_NT;
  s.debugLines.clear();
  s.commandLineBuffer.clear();
}

ResetHook hook(resetSystem);

// Copies a folder path as the Get*DirectoryW calls do: the length without the null when it
// fits, else the size needed including the null, and nothing written.
UINT copyFolder(const std::wstring& path, LPWSTR buffer, UINT size) {
  if (path.size() + 1 > size) return static_cast<UINT>(path.size() + 1);
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = L'\0';
  return static_cast<UINT>(path.size());
}

}  // namespace

SystemPart& Machine::system() {
  static SystemPart part;
  return part;
}

std::vector<std::wstring> Machine::debugLines() const { return machine().system().debugLines(); }

SystemPart& SystemPart::programPath(const std::wstring& path) {
  Guard g(machineLock());
  state().programPath = path;
  return *this;
}
SystemPart& SystemPart::commandLine(const std::wstring& line) {
  Guard g(machineLock());
  state().commandLine = line;
  return *this;
}
SystemPart& SystemPart::windowsFolder(const std::wstring& path) {
  Guard g(machineLock());
  state().windowsFolder = path;
  state().systemFolder = path + L"\\system32";
  return *this;
}
SystemPart& SystemPart::systemFolder(const std::wstring& path) {
  Guard g(machineLock());
  state().systemFolder = path;
  return *this;
}
SystemPart& SystemPart::currentFolder(const std::wstring& path) {
  Guard g(machineLock());
  state().currentFolder = path;
  return *this;
}
SystemPart& SystemPart::version(DWORD major, DWORD minor, DWORD build, DWORD platform) {
  Guard g(machineLock());
  state().major = major;
  state().minor = minor;
  state().build = build;
  state().platform = platform;
  return *this;
}
std::wstring SystemPart::programPath() const {
  Guard g(machineLock());
  return state().programPath;
}
std::wstring SystemPart::commandLine() const {
  Guard g(machineLock());
  return state().commandLine;
}
std::wstring SystemPart::startupArguments() const {
  Guard g(machineLock());
  // The command line is the text GetCommandLineW hands out: it ends at its first null.
  const std::wstring line = state().commandLine.substr(0, state().commandLine.find(L'\0'));
  size_t at = 0;
  bool quoted = false;
  for (; at < line.size() && (quoted || line[at] > L' '); ++at)
    if (line[at] == L'"') quoted = !quoted;
  while (at < line.size() && line[at] <= L' ') ++at;
  return line.substr(at);
}
std::vector<std::wstring> SystemPart::debugLines() const {
  Guard g(machineLock());
  return state().debugLines;
}

std::wstring SystemPart::currentFolder() const {
  Guard g(machineLock());
  return state().currentFolder;
}

}  // namespace winsim

using namespace winsim;

DWORD WINAPI GetLastError() { return lastError(); }

void WINAPI SetLastError(DWORD dwErrCode) { setLastError(dwErrCode); }

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  Guard g(machineLock());
  record("OutputDebugStringW", {str(lpOutputString)});
  state().debugLines.push_back(lpOutputString ? lpOutputString : L"");
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  Guard g(machineLock());
  record("GetModuleFileNameW", {ptr(hModule), dec(nSize)});
  if (auto code = fault("GetModuleFileNameW")) {
    setLastError(static_cast<DWORD>(*code));
    return 0;
  }
  if (hModule != nullptr) {
    setLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::wstring& path = state().programPath;
  if (path.size() < nSize) {
    std::copy(path.begin(), path.end(), lpFilename);
    lpFilename[path.size()] = L'\0';
    setLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
  }
  // The path and its null do not fit: the answer is nSize either way.
  if (state().major < 6) {
    // Windows XP fills the buffer to its end, with no terminator, and leaves the last error.
    std::copy(path.begin(), path.begin() + nSize, lpFilename);
    return nSize;
  }
  // Vista and later cut the path to leave room for its null.
  if (nSize > 0) {
    std::copy(path.begin(), path.begin() + (nSize - 1), lpFilename);
    lpFilename[nSize - 1] = L'\0';
  }
  setLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  Guard g(machineLock());
  record("GetModuleHandleW", {str(lpModuleName)});
  if (lpModuleName == nullptr) return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
  setLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

LPWSTR WINAPI GetCommandLineW() {
  Guard g(machineLock());
  record("GetCommandLineW", {});
  SystemState& s = state();
  // The buffer stays valid until the next fresh machine or the next change of the line.
  s.commandLineBuffer.assign(s.commandLine.begin(), s.commandLine.end());
  s.commandLineBuffer.push_back(L'\0');
  return s.commandLineBuffer.data();
}

UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  Guard g(machineLock());
  record("GetWindowsDirectoryW", {dec(uSize)});
  if (auto code = fault("GetWindowsDirectoryW")) {
    setLastError(static_cast<DWORD>(*code));
    return 0;
  }
  return copyFolder(state().windowsFolder, lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  Guard g(machineLock());
  record("GetSystemDirectoryW", {dec(uSize)});
  if (auto code = fault("GetSystemDirectoryW")) {
    setLastError(static_cast<DWORD>(*code));
    return 0;
  }
  return copyFolder(state().systemFolder, lpBuffer, uSize);
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  Guard g(machineLock());
  record("GetCurrentDirectoryW", {dec(nBufferLength)});
  return copyFolder(state().currentFolder, lpBuffer, nBufferLength);
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  Guard g(machineLock());
  record("GetVersionExW", {dec(info ? info->dwOSVersionInfoSize : 0)});
  if (auto code = fault("GetVersionExW")) {
    setLastError(static_cast<DWORD>(*code));
    return FALSE;
  }
  // Windows accepts the plain structure's size (276) or the extended one's (284); the host's
  // sizeof differs because WCHAR is wider, so that is accepted too.
  DWORD size = info ? info->dwOSVersionInfoSize : 0;
  if (size != WSIM_OSVERSIONINFOW_SIZE && size != 284 && size != sizeof(OSVERSIONINFOW)) {
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const SystemState& s = state();
  info->dwMajorVersion = s.major;
  info->dwMinorVersion = s.minor;
  info->dwBuildNumber = s.build;
  info->dwPlatformId = s.platform;
  info->szCSDVersion[0] = L'\0';
  return TRUE;
}

DWORD WINAPI GetVersion() {
  Guard g(machineLock());
  record("GetVersion", {});
  const SystemState& s = state();
  DWORD v = (s.major & 0xFF) | ((s.minor & 0xFF) << 8);
  if (s.platform == VER_PLATFORM_WIN32_NT)
    v |= (s.build & 0x7FFF) << 16;
  else
    v |= 0x80000000u;
  return v;
}
