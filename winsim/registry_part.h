// Test-facing: the registry. Keys are staged by full path under a root ("HKLM\\SOFTWARE\\...");
// a key's subkeys are listed as Windows lists them, sorted by their names in upper case (so a
// test picks names to set the order RegEnumKeyExW gives); names compare without regard to
// case and keep the case they were staged with.
// Values are a type and raw bytes; string helpers store count * sizeof(WCHAR) bytes, with the
// terminating null unless told otherwise.
// Paths name their root as HKCR, HKCU, HKLM or HKU (or HKEY_CLASSES_ROOT and so on); a path
// with another root is a mistake of the test and throws std::invalid_argument, as does a key
// name longer than 255 characters, which Windows cannot hold.
// A staged refusal (refuse) decides every open: RegOpenKeyExW with any refused bit in its
// access fails with ERROR_ACCESS_DENIED; SHDeleteValueW opens with KEY_SET_VALUE, SHDeleteKeyW
// opens each key of the tree with DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winsim {

class RegistryKey {
 public:
  RegistryKey(std::wstring path) : path_(std::move(path)) {}
  // REG_SZ (or another type) with its terminating null.
  RegistryKey& string(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ);
  // String data stored without a terminating null.
  RegistryKey& stringNoNull(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ);
  RegistryKey& dword(const std::wstring& name, DWORD v);
  RegistryKey& raw(const std::wstring& name, DWORD type, const std::vector<BYTE>& bytes);
  // The key refuses to open when the access asked includes any bit of `mask`
  // (ERROR_ACCESS_DENIED).
  RegistryKey& refuse(REGSAM mask);
  RegistryKey key(const std::wstring& subkey);  // a subkey, created when missing
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  std::wstring text() const;  // the bytes as WCHARs up to the first null
};

class RegistryPart {
 public:
  RegistryKey key(const std::wstring& path);  // creates the key and its parents when missing
  bool exists(const std::wstring& path) const;
  bool hasValue(const std::wstring& path, const std::wstring& name) const;
  RegistryValue value(const std::wstring& path, const std::wstring& name) const;  // type REG_NONE when absent
  std::vector<std::wstring> subkeys(const std::wstring& path) const;  // names in order
  std::vector<std::wstring> values(const std::wstring& path) const;   // value names in order
  // Every access bit that RegOpenKeyExW was asked for since the fresh machine, combined
  // (so a test can tell whether a KEY_WOW64_* view was ever chosen).
  REGSAM accessAsked() const;
};

}  // namespace winsim
