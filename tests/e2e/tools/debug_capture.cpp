// Starts a program as a debuggee and prints what it writes to the debug output.
//   capture.exe [--timeout SECONDS] <the program's command line>
// Everything after the capture's own name (and the option) goes to CreateProcessW unchanged.
// Prints, UTF-8, one record a line:
//   debug "<text>"   for each OUTPUT_DEBUG_STRING_EVENT, as a JSON string
//   exit <code>      the program's exit code, unsigned decimal
//   timeout          the program did not end in time and was terminated
// Exit code: 0 when the program ended, 2 when it could not be started, 3 on a time-out.
// Only the program itself is debugged: what it starts runs free.
#include <windows.h>

#include <string>
#include <vector>

#include "tool_text.h"

namespace {

// Windows hands a debug string over as ANSI or UTF-16 (Wine: ANSI); the length counts bytes of
// an ANSI string, characters of a wide one, the terminating null included.
std::wstring ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  size_t count = info.nDebugStringLength;
  if (info.fUnicode) {
    std::vector<wchar_t> text(count + 1, L'\0');
    SIZE_T got = 0;
    ReadProcessMemory(process, info.lpDebugStringData, text.data(), count * sizeof(wchar_t), &got);
    return std::wstring(text.data());
  }
  std::vector<char> bytes(count + 1, '\0');
  SIZE_T got = 0;
  ReadProcessMemory(process, info.lpDebugStringData, bytes.data(), count, &got);
  int length = lstrlenA(bytes.data());
  std::wstring text(static_cast<size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, &text[0], length);
  return text;
}

int Usage() {
  e2e::PrintLine(L"usage: capture.exe [--timeout SECONDS] <command line>");
  return 2;
}

}  // namespace

int wmain() {
  const wchar_t* args = e2e::ArgumentsOf(GetCommandLineW());
  DWORD timeoutMs = 120000;
  if (wcsncmp(args, L"--timeout ", 10) == 0) {
    e2e::NextWord(args);
    timeoutMs = static_cast<DWORD>(_wtoi(e2e::NextWord(args).c_str())) * 1000;
  }
  if (!*args) return Usage();

  std::vector<wchar_t> commandLine(args, args + wcslen(args) + 1);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                      nullptr, &si, &pi)) {
    e2e::PrintLine(L"cannot start: error " + std::to_wstring(GetLastError()));
    return 2;
  }

  DWORD deadline = GetTickCount() + timeoutMs;
  DWORD exitCode = 0;
  bool ended = false;
  while (!ended) {
    DWORD now = GetTickCount();
    DEBUG_EVENT ev = {};
    if (static_cast<LONG>(deadline - now) <= 0 || !WaitForDebugEvent(&ev, deadline - now)) break;
    DWORD status = DBG_CONTINUE;
    switch (ev.dwDebugEventCode) {
      case OUTPUT_DEBUG_STRING_EVENT:
        e2e::PrintLine(L"debug " + e2e::Quoted(ReadDebugString(pi.hProcess, ev.u.DebugString)));
        break;
      case CREATE_PROCESS_DEBUG_EVENT:
        if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's breakpoint is ours to pass; every other exception is the program's own.
        if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        exitCode = ev.u.ExitProcess.dwExitCode;
        ended = true;
        break;
    }
    ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
  }

  if (!ended) {
    TerminateProcess(pi.hProcess, 1);
    e2e::PrintLine(L"timeout");
  } else {
    e2e::PrintLine(L"exit " + std::to_wstring(exitCode));
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ended ? 0 : 3;
}
