// Starts a program as a debuggee and prints what it writes to the debug output.
//   capture.exe [--timeout SECONDS] [--no-local-alloc] [--times] <the program's command line>
// Everything after the capture's own name (and the options) goes to CreateProcessW unchanged.
// With --no-local-alloc every LocalAlloc that the program's own code calls fails, as when
// memory has run out (the system DLLs' own calls are not touched).
// Prints, UTF-8, one record a line:
//   debug "<text>"   for each OUTPUT_DEBUG_STRING_EVENT, as a JSON string
//   exit <code>      the program's exit code, unsigned decimal
//   timeout          the program did not end in time and was terminated
// With --times, also the moment (microseconds of the performance counter) at which an event
// arrived: "start <us>" once the loader has bound the program's imports (before its own code
// runs), "at <us>" before each debug record, "end <us>" before the exit record.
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
  e2e::PrintLine(L"usage: capture.exe [--timeout SECONDS] [--no-local-alloc] [--times] <command line>");
  return 2;
}

// Prints "<kind> <now in microseconds>" when `timed`.
void PrintMoment(bool timed, const wchar_t* kind) {
  if (!timed) return;
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  const long long us = now.QuadPart / frequency.QuadPart * 1000000 +
                       now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
  e2e::PrintLine(std::wstring(kind) + L" " + std::to_wstring(us));
}

// ---- memory shortage ----

template <typename T>
bool ReadAt(HANDLE process, ULONG_PTR at, T& value) {
  SIZE_T got = 0;
  return ReadProcessMemory(process, reinterpret_cast<const void*>(at), &value, sizeof(value), &got) &&
         got == sizeof(value);
}

// A null-terminated name of at most 63 characters in the debuggee; empty when unreadable.
std::string ReadName(HANDLE process, ULONG_PTR at) {
  char name[64] = {};
  SIZE_T got = 0;
  ReadProcessMemory(process, reinterpret_cast<const void*>(at), name, sizeof(name) - 1, &got);
  return name;
}

// The address of the debuggee's import slot of `dll`!`function` in the image at `base`; 0
// when the image does not import it by name.
ULONG_PTR ImportSlot(HANDLE process, ULONG_PTR base, const char* dll, const char* function) {
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS32 nt;
  if (!ReadAt(process, base, dos) || !ReadAt(process, base + dos.e_lfanew, nt)) return 0;
  ULONG_PTR at = base + nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (IMAGE_IMPORT_DESCRIPTOR entry; ReadAt(process, at, entry) && entry.Name != 0; at += sizeof(entry)) {
    if (lstrcmpiA(ReadName(process, base + entry.Name).c_str(), dll) != 0) continue;
    DWORD thunk = 0;
    for (DWORD i = 0; ReadAt(process, base + entry.OriginalFirstThunk + 4 * i, thunk) && thunk != 0; ++i)
      if (!(thunk & IMAGE_ORDINAL_FLAG32) && ReadName(process, base + thunk + 2) == function)
        return base + entry.FirstThunk + 4 * i;
  }
  return 0;
}

// Points the program's import of LocalAlloc at a stub that returns null. Called once the
// loader has bound the imports (its breakpoint), so that the binding does not undo it.
bool FailLocalAlloc(HANDLE process, ULONG_PTR base) {
  static const BYTE kReturnNull[] = {0x31, 0xC0, 0xC2, 0x08, 0x00};  // xor eax, eax; ret 8
  ULONG_PTR slot = ImportSlot(process, base, "kernel32.dll", "LocalAlloc");
  void* stub = slot ? VirtualAllocEx(process, nullptr, sizeof(kReturnNull), MEM_COMMIT | MEM_RESERVE,
                                     PAGE_EXECUTE_READWRITE)
                    : nullptr;
  DWORD target = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(stub));
  SIZE_T written = 0;
  return stub && WriteProcessMemory(process, stub, kReturnNull, sizeof(kReturnNull), &written) &&
         WriteProcessMemory(process, reinterpret_cast<void*>(slot), &target, sizeof(target), &written) &&
         written == sizeof(target);
}

}  // namespace

int wmain() {
  const wchar_t* args = e2e::ArgumentsOf(GetCommandLineW());
  DWORD timeoutMs = 120000;
  bool noLocalAlloc = false;
  bool timed = false;
  for (;;) {
    if (wcsncmp(args, L"--timeout ", 10) == 0) {
      e2e::NextWord(args);
      timeoutMs = static_cast<DWORD>(_wtoi(e2e::NextWord(args).c_str())) * 1000;
    } else if (wcsncmp(args, L"--no-local-alloc ", 17) == 0) {
      e2e::NextWord(args);
      noLocalAlloc = true;
    } else if (wcsncmp(args, L"--times ", 8) == 0) {
      e2e::NextWord(args);
      timed = true;
    } else {
      break;
    }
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
  ULONG_PTR imageBase = 0;
  bool loaderBreakSeen = false;
  while (!ended) {
    DWORD now = GetTickCount();
    DEBUG_EVENT ev = {};
    if (static_cast<LONG>(deadline - now) <= 0 || !WaitForDebugEvent(&ev, deadline - now)) break;
    DWORD status = DBG_CONTINUE;
    switch (ev.dwDebugEventCode) {
      case OUTPUT_DEBUG_STRING_EVENT:
        PrintMoment(timed, L"at");
        e2e::PrintLine(L"debug " + e2e::Quoted(ReadDebugString(pi.hProcess, ev.u.DebugString)));
        break;
      case CREATE_PROCESS_DEBUG_EVENT:
        if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
        imageBase = reinterpret_cast<ULONG_PTR>(ev.u.CreateProcessInfo.lpBaseOfImage);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's breakpoint is ours to pass; every other exception is the program's own.
        if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
          status = DBG_EXCEPTION_NOT_HANDLED;
        } else if (!loaderBreakSeen) {
          loaderBreakSeen = true;
          PrintMoment(timed, L"start");
          if (noLocalAlloc && !FailLocalAlloc(pi.hProcess, imageBase))
            e2e::PrintLine(L"cannot make LocalAlloc fail: error " + std::to_wstring(GetLastError()));
        }
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        PrintMoment(timed, L"end");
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
