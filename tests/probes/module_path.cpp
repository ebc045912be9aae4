// Probe: GetModuleFileNameW with a buffer that holds the path and its null, the path alone, and
// less; what it writes, returns and leaves as the last error, on Windows XP and Windows 7 (the
// run's argument). Windows XP fills a short buffer without a terminator, returns its size and
// leaves the last error alone; Vista and later cut the path to leave room for the null and set
// ERROR_INSUFFICIENT_BUFFER. Wine answers as neither: no terminator and ERROR_INSUFFICIENT_BUFFER,
// on every version.
#include "probe.h"

int ProbeMain(const std::vector<std::wstring>& args) {
  ProbeBegin(L"C:\\Probes\\module_path.exe");  // 25 characters
  const std::wstring label = StageVersionOfLabel(args);
  for (DWORD size : {260u, 26u, 25u, 10u, 1u, 0u}) {
    WCHAR buffer[32];
    for (WCHAR& c : buffer) c = L'#';
    SetLastError(0xDEAD);
    DWORD result = GetModuleFileNameW(nullptr, buffer, size);
    DWORD error = GetLastError();
    Say(label + L": size " + Number(size) + L": result " + Number(result) + L" last error " + Hex(error) + L" buffer " +
        Quote(buffer, size < 28 ? size + 2 : 28));
  }
  return 0;
}
