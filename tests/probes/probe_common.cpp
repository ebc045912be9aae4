// The probes' output helpers, the same on both builds.
#include "probe.h"

#include <cstdio>

std::wstring Quote(const WCHAR* text, size_t count) {
  std::wstring out = L"\"";
  for (size_t i = 0; i < count; ++i) {
    WCHAR c = text[i];
    if (c == L'"' || c == L'\\') {
      out += L'\\';
      out += c;
    } else if (static_cast<unsigned>(c) < 0x20) {
      WCHAR hex[8];
      wsprintfW(hex, L"\\u%04x", static_cast<unsigned>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out + L"\"";
}

std::wstring Quote(const std::wstring& text) { return Quote(text.c_str(), text.size()); }

std::wstring Number(long long value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%lld", value);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::wstring Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::wstring StageVersionOfLabel(const std::vector<std::wstring>& args) {
  const std::wstring label = args.empty() ? L"" : args[0];
  if (label == L"xp") StageVersion(5, 1, 2600);
  if (label == L"win7") StageVersion(6, 1, 7601);
  return label;
}

HKEY OpenProbeKey(const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  std::wstring full = L"SOFTWARE\\Probes" + (path.empty() ? L"" : L"\\" + path);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, full.c_str(), 0, access, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}
