// Detection of the earlier release in the Uninstall registry, and the comparison of versions.
#include "previous_version.h"

#include <shlwapi.h>

#include "product.h"

namespace {

constexpr DWORD kNameSize = 1024;          // subkey name and subkey path, in characters
constexpr DWORD kDisplayNameSize = 100;    // characters offered for "DisplayName"
constexpr DWORD kDisplayVersionSize = 30;  // characters offered for "DisplayVersion"

// Reads a REG_SZ value into `text`, offering `size` characters' worth of bytes; `text` has one
// place more, for the terminator. The text is what this read returned, up to its first null.
// False when the read fails or the value is of another type.
bool ReadString(HKEY key, LPCWSTR name, WCHAR* text, DWORD size) {
  for (DWORD i = 0; i <= size; ++i) text[i] = L'\0';
  DWORD type = REG_NONE;
  DWORD bytes = size * sizeof(WCHAR);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  DWORD length = bytes / sizeof(WCHAR);
  text[length < size ? length : size] = L'\0';
  return true;
}

// What one subkey says of the earlier release.
struct Entry {
  bool matched = false;
  WCHAR version[kDisplayVersionSize + 1] = {};
};

// Opens the subkey at `path` for reading values; it is the earlier release when its
// "DisplayName" is the product's display name, and then its "DisplayVersion" is read.
Entry ReadEntry(LPCWSTR path) {
  Entry entry;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return entry;
  WCHAR displayName[kDisplayNameSize + 1];
  entry.matched = ReadString(key, L"DisplayName", displayName, kDisplayNameSize) &&
                  lstrcmpiW(displayName, PRODUCT_DISPLAY_NAME) == 0;
  if (entry.matched && !ReadString(key, L"DisplayVersion", entry.version, kDisplayVersionSize))
    entry.version[0] = L'\0';
  RegCloseKey(key);
  return entry;
}

// Walks the Uninstall key's subkeys up to the first that names the earlier release. True when
// one did; `path` then holds its path and `version` its version text (possibly empty).
bool FindEntry(WCHAR (&path)[kNameSize], WCHAR (&version)[kDisplayVersionSize + 1]) {
  HKEY uninstall;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_ENUMERATE_SUB_KEYS, &uninstall) != ERROR_SUCCESS)
    return false;
  bool found = false;
  for (DWORD index = 0; !found; ++index) {
    WCHAR name[kNameSize] = {};
    DWORD nameLength = kNameSize;
    if (RegEnumKeyExW(uninstall, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    for (WCHAR& c : path) c = L'\0';
    wnsprintfW(path, kNameSize, UNINSTALL_KEY L"\\%s", name);
    path[kNameSize - 1] = L'\0';
    Entry entry = ReadEntry(path);
    if (entry.matched) {
      lstrcpyW(version, entry.version);
      found = true;
    }
  }
  RegCloseKey(uninstall);
  return found;
}

// ---- version comparison ----

constexpr int kFields = 10;

bool IsSpace(WCHAR c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

int HexDigit(WCHAR c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// One field as a base-16 number, clamped to the signed 32-bit range.
LONG ReadHexField(LPCWSTR p) {
  while (IsSpace(*p)) ++p;
  bool negative = *p == L'-';
  if (*p == L'+' || *p == L'-') ++p;
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) p += 2;
  const LONGLONG limit = negative ? 0x80000000LL : 0x7FFFFFFFLL;
  LONGLONG magnitude = 0;
  for (int digit; (digit = HexDigit(*p)) >= 0; ++p) {
    magnitude = magnitude * 16 + digit;
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<LONG>(negative ? -magnitude : magnitude);
}

// Reads a version text into `row`. False when no memory for the working copy can be had.
bool ReadFields(LPCWSTR text, LONG (&row)[kFields]) {
  int length = lstrlenW(text);
  WCHAR* copy = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return false;
  lstrcpyW(copy, text);

  WCHAR* p = copy;
  if (*p == L'V' || *p == L'v') ++p;
  for (int field = 0; field < kFields && *p != L'\0';) {
    WCHAR* end = p;
    while (*end != L'\0' && *end != L'.') ++end;
    bool last = *end == L'\0';
    *end = L'\0';
    if (end != p) row[field++] = ReadHexField(p);
    if (last) break;
    p = end + 1;
  }
  LocalFree(copy);
  return true;
}

}  // namespace

int FindPreviousVersion(CString& version, CString& keyPath) {
  version.Empty();
  WCHAR path[kNameSize];
  WCHAR found[kDisplayVersionSize + 1];
  if (FindEntry(path, found)) {
    keyPath = path;
    version = found;
  }
  return version.IsEmpty() ? 0 : 1;
}

int IsVersionOlder(LPCWSTR a, LPCWSTR b) {
  if (a == nullptr || b == nullptr) return 0;
  LONG rows[2][kFields] = {};
  if (!ReadFields(a, rows[0]) || !ReadFields(b, rows[1])) return 0;
  for (int k = 0; k < kFields; ++k)
    if (rows[0][k] != rows[1][k]) return rows[0][k] < rows[1][k] ? 1 : 0;
  return 0;
}
