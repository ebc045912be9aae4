// Probe: RegQueryValueExW on string data stored without its terminating null, with a buffer
// too small for the data (ERROR_MORE_DATA), with no buffer, and on a missing value; and the null
// that RegSetValueExW adds to a count that leaves it out. Sizes are printed in characters so
// that both builds' widths compare.
#include "probe.h"

namespace {

void Query(HKEY key, const wchar_t* name, DWORD offeredChars, bool withBuffer) {
  WCHAR data[64];
  for (WCHAR& c : data) c = L'#';
  DWORD type = 0xFFFF;
  DWORD bytes = offeredChars * sizeof(WCHAR);
  LONG result = RegQueryValueExW(key, name, nullptr, &type, withBuffer ? reinterpret_cast<BYTE*>(data) : nullptr, &bytes);
  std::wstring line = std::wstring(name) + L" offered " + Number(offeredChars) + (withBuffer ? L"" : L" without buffer") +
                      L": result " + Number(result) + L" type " + Number(type) + L" size " +
                      Number(bytes / sizeof(WCHAR)) + (bytes % sizeof(WCHAR) ? L" and a byte" : L"");
  // What lies beyond the returned data is not the call's to promise (Wine writes a null there).
  if (withBuffer && result == ERROR_SUCCESS) line += L" data " + Quote(data, bytes / sizeof(WCHAR));
  Say(line);
}

}  // namespace

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\registry_values.exe");
  const std::wstring path = L"HKLM\\SOFTWARE\\Probes\\Values";
  StageString(path, L"NoNull", L"abc", false);
  StageString(path, L"WithNull", L"abc", true);
  StageString(path, L"Long", std::wstring(40, L'v'), true);
  StageString(path, L"Empty", L"", true);
  HKEY key = OpenProbeKey(L"Values", KEY_QUERY_VALUE);
  if (!key) return Say(L"cannot open the key"), 1;
  Query(key, L"NoNull", 50, true);
  Query(key, L"NoNull", 3, true);
  Query(key, L"WithNull", 50, true);
  Query(key, L"WithNull", 3, true);
  Query(key, L"Long", 30, true);
  Query(key, L"Long", 30, false);
  Query(key, L"Empty", 50, true);
  Query(key, L"Missing", 50, true);
  RegCloseKey(key);

  // Windows adds the null that a caller left out of the count when one follows the data.
  key = OpenProbeKey(L"Values", KEY_QUERY_VALUE | KEY_SET_VALUE);
  if (!key) return Say(L"cannot open the key for writing"), 1;
  const WCHAR nullFollows[] = L"abc";
  const WCHAR noNullFollows[] = {L'a', L'b', L'c', L'X', L'\0'};
  RegSetValueExW(key, L"SetNullFollows", 0, REG_SZ, reinterpret_cast<const BYTE*>(nullFollows), 3 * sizeof(WCHAR));
  RegSetValueExW(key, L"SetNoNullFollows", 0, REG_SZ, reinterpret_cast<const BYTE*>(noNullFollows), 3 * sizeof(WCHAR));
  Query(key, L"SetNullFollows", 50, true);
  Query(key, L"SetNoNullFollows", 50, true);
  RegCloseKey(key);
  return 0;
}
