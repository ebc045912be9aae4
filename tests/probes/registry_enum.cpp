// Probe: the order in which RegEnumKeyExW gives subkeys staged in a known order, the end of
// the list, and a name buffer with no room for the terminating null.
#include "probe.h"

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\registry_enum.exe");
  for (const wchar_t* name : {L"beta", L"Alpha", L"gamma", L"Zeta", L"10", L"9", L"alpha2", L"Alpha-2"})
    StageKey(std::wstring(L"HKLM\\SOFTWARE\\Probes\\Enum\\") + name);
  HKEY key = OpenProbeKey(L"Enum", KEY_ENUMERATE_SUB_KEYS);
  if (!key) return Say(L"cannot open the key"), 1;
  DWORD firstLength = 0;
  for (DWORD index = 0; index < 10; ++index) {
    WCHAR name[1024] = {};
    DWORD count = 1024;
    LONG result = RegEnumKeyExW(key, index, name, &count, nullptr, nullptr, nullptr, nullptr);
    Say(L"index " + Number(index) + L": result " + Number(result) +
        (result == ERROR_SUCCESS ? L" name " + Quote(name) + L" count " + Number(count) : L""));
    if (index == 0) firstLength = count;
  }
  // The first name offered a buffer without room for its null, then with it.
  for (DWORD offered : {firstLength, firstLength + 1}) {
    WCHAR name[16];
    for (WCHAR& c : name) c = L'#';
    DWORD count = offered;
    LONG result = RegEnumKeyExW(key, 0, name, &count, nullptr, nullptr, nullptr, nullptr);
    Say(L"index 0 offered " + Number(offered) + L": result " + Number(result) + L" count " + Number(count) +
        (result == ERROR_SUCCESS ? L" name " + Quote(name, 7) : L""));
  }
  RegCloseKey(key);
  return 0;
}
