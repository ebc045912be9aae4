// Probe: registry names compare as Windows folds case, by one upper-case table that covers
// accented letters too, keep the case they were made with, and are listed in the order of their
// upper-case forms; a key name (one path component) longer than 255 characters is refused with
// ERROR_INVALID_PARAMETER. Wine accepts a name of 256 characters (and refuses longer ones).
// Letters that Windows' up-case table leaves without a partner (micro sign, dotless i, long s,
// sharp s) match no capital; the final sigma is left so too, as Wine leaves it, though the
// up-case table of Windows' exFAT documentation pairs it with the capital sigma.
#include "probe.h"

namespace {

const std::wstring kBase = L"HKLM\\SOFTWARE\\Probes\\Names";

// Each pair gets a key of its own, so that no pair sees another's key.
void OpenKeyAs(int pair, const std::wstring& made, const std::wstring& asked) {
  const std::wstring below = L"Names\\" + Number(pair) + L"\\";
  StageKey(L"HKLM\\SOFTWARE\\Probes\\" + below + made);
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Probes\\" + below + asked).c_str(), 0, KEY_READ, &key);
  Say(L"key " + Quote(made) + L" opened as " + Quote(asked) + L": result " + Number(result));
  if (result == ERROR_SUCCESS) RegCloseKey(key);
}

void QueryValueAs(HKEY key, const std::wstring& asked) {
  WCHAR data[16] = {};
  DWORD bytes = sizeof(data) - sizeof(WCHAR);
  LONG result = RegQueryValueExW(key, asked.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &bytes);
  Say(L"value asked as " + Quote(asked) + L": result " + Number(result) + (result == ERROR_SUCCESS ? L" data " + Quote(data) : L""));
}

void ListKeys(const std::wstring& below) {
  HKEY key = OpenProbeKey(below, KEY_ENUMERATE_SUB_KEYS);
  if (!key) return Say(L"cannot open " + below);
  WCHAR name[300];
  DWORD count = 300;
  for (DWORD index = 0; RegEnumKeyExW(key, index, name, &count, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++index, count = 300)
    Say(below + L" index " + Number(index) + L": " + Quote(name));
  RegCloseKey(key);
}

void OpenLong(size_t length) {
  HKEY key = nullptr;
  std::wstring path = L"SOFTWARE\\Probes\\Names\\Long\\" + std::wstring(length, L'k');
  LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
  Say(L"key name of " + Number(static_cast<long long>(length)) + L" characters: result " + Number(result));
  if (result == ERROR_SUCCESS) RegCloseKey(key);
}

}  // namespace

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\registry_names.exe");
  const wchar_t* pairs[][2] = {
      {L"Cl\u00e9", L"CL\u00c9"},   // é, É
      {L"\u00ff", L"\u0178"},       // ÿ, Ÿ
      {L"\u0101\u017e", L"\u0100\u017d"},  // ā ž, Ā Ž
      {L"\u0436", L"\u0416"},       // Cyrillic zhe
      {L"\u03c3\u03ac", L"\u03a3\u0386"},  // sigma, alpha with tonos
      {L"\u03c2", L"\u03a3"},     // final sigma, capital sigma
      {L"\u00b5", L"\u039c"},       // micro sign, capital mu
      {L"\u0131", L"I"},            // dotless i
      {L"\u0130", L"i"},            // capital I with dot
      {L"\u017f", L"S"},            // long s
      {L"\u00df", L"SS"},           // sharp s
  };
  int pair = 0;
  for (auto& p : pairs) OpenKeyAs(++pair, p[0], p[1]);

  StageString(kBase, L"Num\u00e9ro", L"one", true);
  StageString(kBase, L"\u00ff", L"two", true);
  HKEY key = OpenProbeKey(L"Names", KEY_QUERY_VALUE);
  if (!key) return Say(L"cannot open the key"), 1;
  QueryValueAs(key, L"NUM\u00c9RO");
  QueryValueAs(key, L"\u0178");
  RegCloseKey(key);

  for (const wchar_t* name : {L"cl\u00e9", L"CL\u00ca", L"CLZ", L"cl\u00e0", L"CL\u00c9x"})
    StageKey(kBase + L"\\Order\\" + name);
  ListKeys(L"Names\\Order");

  StageKey(kBase + L"\\Long\\" + std::wstring(255, L'k'));
  for (size_t length : {255u, 256u, 300u}) OpenLong(length);
  return 0;
}
