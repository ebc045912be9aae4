// The registry of the simulated machine. Four root keys (HKCR, HKCU, HKLM, HKU); each key keeps
// its subkeys sorted as Windows lists them (by their names in upper case, character by
// character) and its values as a type and raw bytes. Names compare
// without regard to case and keep the case they were made with. An opened key is an entry of
// the handle table; what a call may do with it depends on the access it was opened with.
// The root keys need no opening and are never closed: closing one does nothing.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

struct Value {
  std::wstring name;
  DWORD type;
  std::vector<BYTE> bytes;
};

struct Node {
  std::wstring name;
  Node* parent = nullptr;
  std::vector<std::shared_ptr<Node>> children;
  std::vector<Value> values;
  REGSAM refused = 0;
  bool deleted = false;  // an open key whose key was deleted answers ERROR_KEY_DELETED
};

struct Root {
  HKEY handle;
  const wchar_t* shortName;
  const wchar_t* longName;
};

const Root kRoots[] = {
    {HKEY_CLASSES_ROOT, L"HKCR", L"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, L"HKCU", L"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, L"HKLM", L"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, L"HKU", L"HKEY_USERS"},
};
constexpr size_t kRootCount = sizeof(kRoots) / sizeof(kRoots[0]);

// What SHDeleteKeyW asks of each key it removes.
constexpr REGSAM kTreeDeleteAccess = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

// An empty registry: the root keys alone.
struct Registry {
  Registry() {
    for (size_t i = 0; i < kRootCount; ++i) {
      roots[i] = std::make_shared<Node>();
      roots[i]->name = kRoots[i].shortName;
    }
  }
  std::shared_ptr<Node> roots[kRootCount];
  REGSAM accessAsked = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

ResetHook hook([] { registry() = Registry(); });

// An opened key: the key, the access it was opened with, and its path for the journal.
struct OpenKey : Object {
  OpenKey(std::shared_ptr<Node> n, REGSAM a, std::wstring p) : node(std::move(n)), access(a), path(std::move(p)) {}
  std::string describe() const override { return Narrow(path); }
  std::shared_ptr<Node> node;
  REGSAM access;
  std::wstring path;
};

// A key as a call sees it through its handle; node is null for an unknown handle.
struct KeyRef {
  std::shared_ptr<Node> node;
  REGSAM access = 0;
  std::wstring path = L"(unknown key)";
};

int rootIndex(HKEY h) {
  for (size_t i = 0; i < kRootCount; ++i)
    if (kRoots[i].handle == h) return static_cast<int>(i);
  return -1;
}

KeyRef keyOf(HKEY h) {
  int root = rootIndex(h);
  if (root >= 0) return KeyRef{registry().roots[root], KEY_ALL_ACCESS, kRoots[root].shortName};
  if (auto open = findAs<OpenKey>(h, Kind::Key)) return KeyRef{open->node, open->access, open->path};
  return KeyRef{};
}

// The check every handle-taking call makes before it acts; ERROR_SUCCESS when the key may be used.
LONG usable(const KeyRef& k, const char* api) {
  if (!k.node) {
    problem(std::string(api) + ": unknown or closed registry key");
    return ERROR_INVALID_HANDLE;
  }
  return k.node->deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

std::wstring joinPath(const std::wstring& base, LPCWSTR subkey) {
  if (!subkey || !*subkey) return base;
  return base + L"\\" + subkey;
}

// Splits a subkey path at its backslashes. A trailing backslash is accepted; an empty name
// anywhere else (a leading or doubled backslash) makes the path invalid.
bool splitPath(const std::wstring& path, std::vector<std::wstring>& names) {
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    if (end == start) return false;
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

std::shared_ptr<Node> child(const Node& parent, const std::wstring& name) {
  for (const auto& c : parent.children)
    if (sameText(c->name, name)) return c;
  return nullptr;
}

// Windows refuses a key name (one component of a path) longer than this.
constexpr size_t kKeyNameChars = 255;

bool tooLong(const std::wstring& name) { return name.size() > kKeyNameChars; }

// Finds the key that `subkey` names below `base`; an empty or null subkey names base itself.
LONG findKey(const std::shared_ptr<Node>& base, LPCWSTR subkey, std::shared_ptr<Node>& found) {
  std::vector<std::wstring> names;
  if (subkey && !splitPath(subkey, names)) return ERROR_BAD_PATHNAME;
  if (std::any_of(names.begin(), names.end(), tooLong)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Node> node = base;
  for (const std::wstring& name : names) {
    node = child(*node, name);
    if (!node) return ERROR_FILE_NOT_FOUND;
  }
  found = node;
  return ERROR_SUCCESS;
}

Value* findValue(Node& node, LPCWSTR name) {
  std::wstring n = name ? name : L"";
  for (Value& v : node.values)
    if (sameText(v.name, n)) return &v;
  return nullptr;
}

LONG removeValue(Node& node, LPCWSTR name) {
  Value* v = findValue(node, name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  node.values.erase(node.values.begin() + (v - node.values.data()));
  return ERROR_SUCCESS;
}

bool isRootNode(const Node& node) { return node.parent == nullptr; }

// Removes a key after its subkeys, depth first, as a recursive deletion on Windows does: a key
// that refuses stops the walk and keeps itself and whatever was not yet removed. The node is
// taken by value: erasing it from its parent must not free it while it is in use here.
LONG deleteTree(std::shared_ptr<Node> node) {
  if (node->refused & kTreeDeleteAccess) return ERROR_ACCESS_DENIED;
  while (!node->children.empty()) {
    LONG r = deleteTree(node->children.front());
    if (r != ERROR_SUCCESS) return r;
  }
  auto& siblings = node->parent->children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == node.get()) {
      siblings.erase(it);
      break;
    }
  }
  node->parent = nullptr;
  node->deleted = true;
  return ERROR_SUCCESS;
}

// ---- staging by full path ----

std::shared_ptr<Node> rootNamed(const std::wstring& name) {
  for (size_t i = 0; i < kRootCount; ++i)
    if (sameText(name, kRoots[i].shortName) || sameText(name, kRoots[i].longName)) return registry().roots[i];
  return nullptr;
}

// Windows lists a key's subkeys in the order of their names in upper case, compared by
// character code.
void insertSorted(std::vector<std::shared_ptr<Node>>& children, std::shared_ptr<Node> child) {
  const std::wstring key = upper(child->name);
  auto at = std::find_if(children.begin(), children.end(),
                         [&](const std::shared_ptr<Node>& c) { return upper(c->name) > key; });
  children.insert(at, std::move(child));
}

// The key at `path` ("HKLM\\SOFTWARE\\..."); made with its parents when `create`, else null
// when missing.
std::shared_ptr<Node> stagedKey(const std::wstring& path, bool create) {
  std::vector<std::wstring> names;
  std::shared_ptr<Node> node = splitPath(path, names) && !names.empty() ? rootNamed(names[0]) : nullptr;
  if (!node) throw std::invalid_argument("registry path without a known root: " + Narrow(path));
  for (size_t i = 1; i < names.size(); ++i) {
    std::shared_ptr<Node> next = child(*node, names[i]);
    if (!next) {
      if (!create) return nullptr;
      if (tooLong(names[i])) throw std::invalid_argument("registry key name longer than 255 characters: " + Narrow(path));
      next = std::make_shared<Node>();
      next->name = names[i];
      next->parent = node.get();
      insertSorted(node->children, next);
    }
    node = next;
  }
  return node;
}

void stageValue(const std::wstring& path, const std::wstring& name, DWORD type, std::vector<BYTE> bytes) {
  Guard g(machineLock());
  Node& node = *stagedKey(path, true);
  if (Value* v = findValue(node, name.c_str())) {
    v->type = type;
    v->bytes = std::move(bytes);
  } else {
    node.values.push_back(Value{name, type, std::move(bytes)});
  }
}

std::vector<BYTE> textBytes(const std::wstring& text, bool withNull) {
  size_t count = text.size() + (withNull ? 1 : 0);
  std::vector<BYTE> bytes(count * sizeof(WCHAR));
  if (count) std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

}  // namespace

RegistryPart& Machine::registry() {
  static RegistryPart part;
  return part;
}

RegistryKey& RegistryKey::string(const std::wstring& name, const std::wstring& text, DWORD type) {
  stageValue(path_, name, type, textBytes(text, true));
  return *this;
}

RegistryKey& RegistryKey::stringNoNull(const std::wstring& name, const std::wstring& text, DWORD type) {
  stageValue(path_, name, type, textBytes(text, false));
  return *this;
}

RegistryKey& RegistryKey::dword(const std::wstring& name, DWORD v) {
  std::vector<BYTE> bytes(sizeof(DWORD));
  std::memcpy(bytes.data(), &v, sizeof(DWORD));
  stageValue(path_, name, REG_DWORD, bytes);
  return *this;
}

RegistryKey& RegistryKey::raw(const std::wstring& name, DWORD type, const std::vector<BYTE>& bytes) {
  stageValue(path_, name, type, bytes);
  return *this;
}

RegistryKey& RegistryKey::refuse(REGSAM mask) {
  Guard g(machineLock());
  stagedKey(path_, true)->refused |= mask;
  return *this;
}

RegistryKey RegistryKey::key(const std::wstring& subkey) { return machine().registry().key(path_ + L"\\" + subkey); }

std::wstring RegistryValue::text() const {
  std::wstring s(bytes.size() / sizeof(WCHAR), L'\0');
  if (!s.empty()) std::memcpy(&s[0], bytes.data(), s.size() * sizeof(WCHAR));
  return s.substr(0, s.find(L'\0'));
}

RegistryKey RegistryPart::key(const std::wstring& path) {
  Guard g(machineLock());
  stagedKey(path, true);
  return RegistryKey(path);
}

bool RegistryPart::exists(const std::wstring& path) const {
  Guard g(machineLock());
  return stagedKey(path, false) != nullptr;
}

bool RegistryPart::hasValue(const std::wstring& path, const std::wstring& name) const {
  Guard g(machineLock());
  auto node = stagedKey(path, false);
  return node && findValue(*node, name.c_str());
}

RegistryValue RegistryPart::value(const std::wstring& path, const std::wstring& name) const {
  Guard g(machineLock());
  RegistryValue r;
  auto node = stagedKey(path, false);
  if (const Value* v = node ? findValue(*node, name.c_str()) : nullptr) {
    r.type = v->type;
    r.bytes = v->bytes;
  }
  return r;
}

std::vector<std::wstring> RegistryPart::subkeys(const std::wstring& path) const {
  Guard g(machineLock());
  std::vector<std::wstring> names;
  if (auto node = stagedKey(path, false))
    for (const auto& c : node->children) names.push_back(c->name);
  return names;
}

std::vector<std::wstring> RegistryPart::values(const std::wstring& path) const {
  Guard g(machineLock());
  std::vector<std::wstring> names;
  if (auto node = stagedKey(path, false))
    for (const Value& v : node->values) names.push_back(v.name);
  return names;
}

REGSAM RegistryPart::accessAsked() const {
  Guard g(machineLock());
  return winsim::registry().accessAsked;
}

}  // namespace winsim

using namespace winsim;

namespace {

std::wstring countText(const DWORD* p) { return p ? dec(*p) : std::wstring(L"(null)"); }

}  // namespace

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  Guard g(machineLock());
  KeyRef base = keyOf(hKey);
  std::wstring path = joinPath(base.path, lpSubKey);
  record("RegOpenKeyExW", {path, hex(ulOptions), hex(samDesired)});
  registry().accessAsked |= samDesired;
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (auto code = fault("RegOpenKeyExW", path)) return *code;
  if (LONG r = usable(base, "RegOpenKeyExW")) return r;
  std::shared_ptr<Node> node;
  if (LONG r = findKey(base.node, lpSubKey, node)) return r;
  if (node->refused & samDesired) return ERROR_ACCESS_DENIED;
  *phkResult = static_cast<HKEY>(addObject(Kind::Key, std::make_shared<OpenKey>(node, samDesired, path)));
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY hKey) {
  Guard g(machineLock());
  KeyRef k = keyOf(hKey);
  record("RegCloseKey", {k.path});
  auto code = fault("RegCloseKey", k.path);
  if (rootIndex(hKey) < 0 && !removeObject(hKey, Kind::Key, "RegCloseKey")) return ERROR_INVALID_HANDLE;
  return code ? *code : ERROR_SUCCESS;
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                          LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  Guard g(machineLock());
  KeyRef k = keyOf(hKey);
  record("RegEnumKeyExW", {k.path, dec(dwIndex), countText(lpcchName)});
  if (auto code = fault("RegEnumKeyExW", k.path)) return *code;
  if (LONG r = usable(k, "RegEnumKeyExW")) return r;
  if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
  if (!(k.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (dwIndex >= k.node->children.size()) return ERROR_NO_MORE_ITEMS;
  const std::wstring& name = k.node->children[dwIndex]->name;
  if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), lpName);
  lpName[name.size()] = L'\0';
  *lpcchName = static_cast<DWORD>(name.size());
  // Staged keys have no class and no write time.
  if (lpClass && lpcchClass && *lpcchClass > 0) {
    lpClass[0] = L'\0';
    *lpcchClass = 0;
  }
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
  Guard g(machineLock());
  KeyRef k = keyOf(hKey);
  record("RegQueryValueExW", {k.path, str(lpValueName), countText(lpcbData)});
  if (auto code = fault("RegQueryValueExW", k.path)) return *code;
  if (LONG r = usable(k, "RegQueryValueExW")) return r;
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  if (!(k.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const Value* v = findValue(*k.node, lpValueName);
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (lpType) *lpType = v->type;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD size = static_cast<DWORD>(v->bytes.size());
  DWORD offered = *lpcbData;
  *lpcbData = size;
  if (!lpData) return ERROR_SUCCESS;
  if (size > offered) return ERROR_MORE_DATA;
  if (size) std::memcpy(lpData, v->bytes.data(), size);
  return ERROR_SUCCESS;
}

namespace {

// Like Windows, string data whose count leaves out the null that follows it keeps that null.
DWORD withFollowingNull(DWORD type, const BYTE* data, DWORD count) {
  bool isString = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
  if (!isString || data == nullptr || count < sizeof(WCHAR) || count % sizeof(WCHAR) != 0) return count;
  const WCHAR* text = reinterpret_cast<const WCHAR*>(data);
  DWORD chars = count / sizeof(WCHAR);
  if (text[chars - 1] != L'\0' && text[chars] == L'\0') count += sizeof(WCHAR);
  return count;
}

}  // namespace

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
  Guard g(machineLock());
  KeyRef k = keyOf(hKey);
  record("RegSetValueExW", {k.path, str(lpValueName), dec(dwType), dec(cbData)});
  if (auto code = fault("RegSetValueExW", k.path)) return *code;
  if (LONG r = usable(k, "RegSetValueExW")) return r;
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  cbData = withFollowingNull(dwType, lpData, cbData);
  std::vector<BYTE> bytes(lpData, lpData + (lpData ? cbData : 0));
  if (Value* v = findValue(*k.node, lpValueName)) {
    v->type = dwType;
    v->bytes = std::move(bytes);
  } else {
    k.node->values.push_back(Value{lpValueName ? lpValueName : L"", dwType, std::move(bytes)});
  }
  return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  Guard g(machineLock());
  KeyRef k = keyOf(hKey);
  record("RegDeleteValueW", {k.path, str(lpValueName)});
  if (auto code = fault("RegDeleteValueW", k.path)) return *code;
  if (LONG r = usable(k, "RegDeleteValueW")) return r;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return removeValue(*k.node, lpValueName);
}

LSTATUS WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  Guard g(machineLock());
  KeyRef base = keyOf(hkey);
  std::wstring path = joinPath(base.path, pszSubKey);
  record("SHDeleteKeyW", {path});
  if (auto code = fault("SHDeleteKeyW", path)) return *code;
  if (LONG r = usable(base, "SHDeleteKeyW")) return r;
  std::shared_ptr<Node> node;
  if (LONG r = findKey(base.node, pszSubKey, node)) return r;
  if (isRootNode(*node)) return ERROR_ACCESS_DENIED;
  return deleteTree(node);
}

LSTATUS WINAPI SHDeleteValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue) {
  Guard g(machineLock());
  KeyRef base = keyOf(hkey);
  std::wstring path = joinPath(base.path, pszSubKey);
  record("SHDeleteValueW", {path, str(pszValue)});
  if (auto code = fault("SHDeleteValueW", path)) return *code;
  if (LONG r = usable(base, "SHDeleteValueW")) return r;
  std::shared_ptr<Node> node;
  if (LONG r = findKey(base.node, pszSubKey, node)) return r;
  if (node->refused & KEY_SET_VALUE) return ERROR_ACCESS_DENIED;
  return removeValue(*node, pszValue);
}
