// Fuzz target: FindPreviousVersion over arbitrary Uninstall contents.
// Input: one byte of flags (bit 0: no Uninstall key; bit 1: it refuses listing its subkeys),
// then subkeys until the input ends, each as
//   one byte: bit 0 the subkey refuses reading values, bit 1 reading its values fails,
//             bits 2-4 the number of values;
//   its name (a text; nulls and backslashes, which no key name holds, are left out, and at
//   most 255 characters are kept; a name already staged, as Windows compares names, is
//   passed over);
//   per value: one byte that picks its name ("DisplayName", "DisplayVersion", either in
//   another case, another name, the default value), one byte that picks its type (REG_SZ and
//   the other string types, binary, number, none, or four bytes of any type), its data (a text,
//   two bytes a code unit, with or without nulls) and one byte whose low two bits give 0 to 3
//   further bytes of data, a part of one more character (an odd byte count on Windows).
// Checks: the result, the version text and the key path are the reference model's; nothing
// is left open and nothing misused after every input.
#include <afxwin.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "previous_version.h"
#include "winsim/machine.h"

namespace {

const std::wstring kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kUninstall = L"HKLM\\" + kUninstallKey;
const std::wstring kKeyPathBefore = L"(as it was)";
constexpr size_t kMaxSubkeys = 64;
constexpr size_t kNameChars = 255;  // the longest key name Windows keeps

struct Subkey {
  bool refusesValues = false;
  bool readsFail = false;
};

std::wstring KeyName(const std::wstring& text) {
  std::wstring name;
  for (WCHAR c : text)
    if (c != L'\0' && c != L'\\' && name.size() < kNameChars) name.push_back(c);
  return name.empty() ? L"k" : name;
}

std::wstring ValueName(uint8_t pick) {
  static const WCHAR* const kNames[] = {L"DisplayName", L"DisplayVersion", L"DISPLAYNAME",
                                        L"displayversion", L"Publisher", L""};
  return kNames[pick % (sizeof(kNames) / sizeof(kNames[0]))];
}

DWORD ValueType(uint8_t pick, fuzz::Input& input) {
  static const DWORD kTypes[] = {REG_SZ, REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY, REG_DWORD, REG_NONE};
  const size_t count = sizeof(kTypes) / sizeof(kTypes[0]);
  return pick % (count + 1) < count ? kTypes[pick % (count + 1)] : input.dword();
}

// The data's code units as the host stores them (sizeof(WCHAR) bytes each), then 0 to 3 bytes
// of one more unit.
std::vector<BYTE> ValueData(fuzz::Input& input) {
  const std::wstring units = input.text();
  std::vector<BYTE> bytes(units.size() * sizeof(WCHAR));
  for (size_t i = 0; i < units.size(); ++i) {
    const WCHAR unit = units[i];
    std::memcpy(&bytes[i * sizeof(WCHAR)], &unit, sizeof(WCHAR));
  }
  for (int tail = input.byte() & 3; tail > 0; --tail) bytes.push_back(input.byte());
  return bytes;
}

// Stages the machine; returns what the model needs beyond the registry's own state: each
// staged subkey's refusals, by name as staged.
std::map<std::wstring, Subkey> Stage(winsim::Machine& machine, uint8_t flags, fuzz::Input& input) {
  std::map<std::wstring, Subkey> subkeys;
  if (!(flags & 1)) {
    winsim::RegistryKey uninstall = machine.registry().key(kUninstall);
    if (flags & 2) uninstall.refuse(KEY_ENUMERATE_SUB_KEYS);
  }
  for (size_t n = 0; n < kMaxSubkeys && !input.empty(); ++n) {
    const uint8_t subkeyFlags = input.byte();
    const std::wstring name = KeyName(input.text());
    const std::wstring path = kUninstall + L"\\" + name;
    const bool stage = !(flags & 1) && !machine.registry().exists(path);
    if (stage) {
      winsim::RegistryKey key = machine.registry().key(path);
      Subkey& subkey = subkeys[name];
      subkey.refusesValues = subkeyFlags & 1;
      subkey.readsFail = subkeyFlags & 2;
      if (subkey.refusesValues) key.refuse(KEY_QUERY_VALUE);
      if (subkey.readsFail) machine.fail("RegQueryValueExW", path, ERROR_ACCESS_DENIED);
    }
    for (int values = (subkeyFlags >> 2) & 7; values > 0; --values) {
      const std::wstring valueName = ValueName(input.byte());
      const DWORD type = ValueType(input.byte(), input);
      const std::vector<BYTE> data = ValueData(input);
      if (stage) machine.registry().key(path).raw(valueName, type, data);
    }
  }
  return subkeys;
}

// A string value as the routine may read it into `chars` characters: REG_SZ, no larger than
// those characters' bytes, and the text up to the first null within the data.
bool ModelRead(const winsim::RegistryValue& value, size_t chars, std::wstring& text) {
  if (value.type != REG_SZ || value.bytes.size() > chars * sizeof(WCHAR)) return false;
  std::wstring whole(value.bytes.size() / sizeof(WCHAR), L'\0');
  if (!whole.empty()) std::memcpy(&whole[0], value.bytes.data(), whole.size() * sizeof(WCHAR));
  text = fuzz::UpToNull(whole);
  return true;
}

struct Outcome {
  int result = 0;
  std::wstring version;
  std::wstring keyPath = kKeyPathBefore;
};

// The reference model, from the rules: the subkeys in the order the registry lists them; the
// first whose values can be read and whose "DisplayName" is REG_SZ of at most 100 characters'
// bytes and equal to "Vornak Pelmo Rastik" without regard to case (lstrcmpiW) is the earlier
// release: the key path is set to it, and its "DisplayVersion", when REG_SZ and at most 30
// characters' bytes, is the version text; later subkeys do not count. The result is 1 when the
// version text is not empty.
Outcome Model(winsim::Machine& machine, uint8_t flags, const std::map<std::wstring, Subkey>& subkeys) {
  Outcome o;
  if ((flags & 1) || (flags & 2)) return o;
  for (const std::wstring& name : machine.registry().subkeys(kUninstall)) {
    const Subkey& subkey = subkeys.at(name);
    if (subkey.refusesValues || subkey.readsFail) continue;
    const std::wstring path = kUninstall + L"\\" + name;
    std::wstring displayName;
    if (!ModelRead(machine.registry().value(path, L"DisplayName"), 100, displayName) ||
        lstrcmpiW(displayName.c_str(), L"Vornak Pelmo Rastik") != 0)
      continue;
    o.keyPath = kUninstallKey + L"\\" + name;
    if (!ModelRead(machine.registry().value(path, L"DisplayVersion"), 30, o.version)) o.version.clear();
    break;
  }
  o.result = o.version.empty() ? 0 : 1;
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winsim::Machine& machine = winsim::Machine::fresh();
  fuzz::Input input(data, size);
  const uint8_t flags = input.byte();
  const std::map<std::wstring, Subkey> subkeys = Stage(machine, flags, input);

  Outcome found;
  {
    CString version(L"(not emptied)");
    CString keyPath(kKeyPathBefore.c_str());
    found.result = FindPreviousVersion(version, keyPath);
    found.version = version.GetString();
    found.keyPath = keyPath.GetString();
  }

  const Outcome expected = Model(machine, flags, subkeys);
  fuzz::Require(found.result == expected.result, "FindPreviousVersion gave " + std::to_string(found.result) +
                                                     ", the model " + std::to_string(expected.result));
  fuzz::RequireEqual(expected.version, found.version, "the version text");
  fuzz::RequireEqual(expected.keyPath, found.keyPath, "the key path");
  fuzz::RequireMachineClean();
  return 0;
}
