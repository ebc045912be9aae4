// Probe: the full form GetFullPathNameW gives absolute paths ("/", separators run together, "."
// and "..", trailing dots and blanks, shares, "\\?\"), its sizes, and what GetLongPathNameW says
// of paths that do not exist.
#include "probe.h"

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\full_path.exe");
  for (const wchar_t* path :
       {L"C:\\Windows", L"C:/Windows/System32", L"C:\\\\Windows\\\\\\System32", L"C:\\Program Files\\Vornak\\..",
        L"C:\\Program Files\\..\\..\\..", L"C:\\.\\Windows\\.", L"C:\\Windows.", L"C:\\Windows. . ",
        L"C:\\Windows.\\x", L"C:\\Windows .\\x", L"C:\\a..\\x", L"C:\\...", L"C:\\Windows\\", L"C:\\Windows\\.\\",
        L"c:\\windows", L"\\\\files\\apps\\x\\..\\..", L"\\\\files\\apps\\", L"\\\\files\\apps\\x/./y",
        L"\\\\?\\C:\\Windows\\..", L"\\\\.\\C:\\Windows\\..\\x"}) {
    WCHAR buffer[300];
    for (WCHAR& c : buffer) c = L'#';
    SetLastError(0xDEAD);
    DWORD result = GetFullPathNameW(path, 300, buffer, nullptr);
    Say(L"full " + Quote(path) + L": result " + Number(result) + L" last error " + Hex(GetLastError()) + L" " +
        Quote(buffer, result < 300 ? result : 0));
  }
  WCHAR small[13];
  LPWSTR filePart = nullptr;
  Say(L"full into 12: " + Number(GetFullPathNameW(L"C:\\a\\..\\Windows\\x", 12, small, &filePart)));
  DWORD result = GetFullPathNameW(L"C:\\a\\..\\Windows\\x", 13, small, &filePart);
  Say(L"full into 13: " + Number(result) + L" file part " + Quote(filePart ? filePart : L"(null)"));
  for (const wchar_t* path : {L"C:\\Probes\\missing", L"C:\\no such folder\\missing"}) {
    WCHAR buffer[MAX_PATH];
    SetLastError(0xDEAD);
    DWORD result = GetLongPathNameW(path, buffer, MAX_PATH);
    Say(L"long " + Quote(path) + L": result " + Number(result) + L" last error " + Hex(GetLastError()));
  }
  return 0;
}
