// The handle table, CloseHandle for every kernel handle kind, and WaitForSingleObject for every
// object that can be waited on.
#include <windows.h>

#include <map>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

struct Entry {
  Kind kind;
  std::shared_ptr<Object> obj;
};

struct Table {
  std::map<const void*, Entry> objects;
  uintptr_t nextHandle = 0x1000;
};

Table& table() {
  static Table t;
  return t;
}

ResetHook hook([] { table() = Table(); });

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Key: return "registry key";
    case Kind::Find: return "search";
    case Kind::Process: return "process handle";
    case Kind::Thread: return "thread handle";
    case Kind::Token: return "token handle";
    case Kind::Sid: return "SID";
    case Kind::ComObject: return "COM object";
    case Kind::Bstr: return "automation string";
    case Kind::Allocation: return "allocation";
    case Kind::Other: return "handle";
    case Kind::ComInit: return "COM initialisation";
  }
  return "handle";
}

const Kind kKernelKinds[] = {Kind::Process, Kind::Thread, Kind::Token, Kind::Other};

}  // namespace

void* addObject(Kind kind, std::shared_ptr<Object> obj) {
  Guard g(machineLock());
  Table& t = table();
  void* h = reinterpret_cast<void*>(t.nextHandle);
  t.nextHandle += 4;
  t.objects[h] = Entry{kind, std::move(obj)};
  return h;
}

void addObjectAt(const void* h, Kind kind, std::shared_ptr<Object> obj) {
  Guard g(machineLock());
  table().objects[h] = Entry{kind, std::move(obj)};
}

std::shared_ptr<Object> findObject(const void* h, Kind kind) {
  Guard g(machineLock());
  auto it = table().objects.find(h);
  if (it == table().objects.end() || it->second.kind != kind) return nullptr;
  return it->second.obj;
}

std::shared_ptr<Object> openObject(const void* h, Kind kind, const char* api) {
  std::shared_ptr<Object> obj = findObject(h, kind);
  if (!obj) {
    problem(std::string(api) + ": unknown or already closed " + kindName(kind));
    setLastError(ERROR_INVALID_HANDLE);
  }
  return obj;
}

bool removeObject(const void* h, Kind kind, const char* api) {
  Guard g(machineLock());
  auto it = table().objects.find(h);
  if (it == table().objects.end()) {
    problem(std::string(api) + ": unknown or already closed " + kindName(kind));
    return false;
  }
  if (it->second.kind != kind) {
    problem(std::string(api) + ": a " + kindName(it->second.kind) + " passed as a " + kindName(kind));
    return false;
  }
  // The object may hold resources of its own: let it go after the entry, outside the map.
  std::shared_ptr<Object> released = std::move(it->second.obj);
  table().objects.erase(it);
  return true;
}

std::vector<std::string> Machine::leaks() const {
  Guard g(machineLock());
  std::vector<std::string> r;
  for (const auto& [h, e] : table().objects) r.push_back(std::string(kindName(e.kind)) + " " + e.obj->describe());
  return r;
}

}  // namespace winsim

using namespace winsim;

BOOL WINAPI CloseHandle(HANDLE hObject) {
  StandIn call("CloseHandle", {handleText(hObject)});
  if (call.fails()) return FALSE;
  for (Kind k : kKernelKinds) {
    if (findObject(hObject, k)) return removeObject(hObject, k, "CloseHandle") ? TRUE : FALSE;
  }
  // Not a kernel handle: notes the double close, the unknown value or the wrong kind.
  removeObject(hObject, Kind::Other, "CloseHandle");
  setLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  StandIn call("WaitForSingleObject", {handleText(hHandle), dec(dwMilliseconds)});
  std::shared_ptr<Waitable> w;
  for (Kind k : kKernelKinds)
    if (!w) w = std::dynamic_pointer_cast<Waitable>(findObject(hHandle, k));
  if (!w) {
    problem("WaitForSingleObject: unknown or already closed handle");
    setLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (call.fails(w->waitTarget())) return WAIT_FAILED;
  return w->wait(dwMilliseconds);
}
