// COM objects of the simulated machine, for the parts that provide COM classes (the Task
// Scheduler in tasks.cpp; the shell link later). A class is registered once by its CLSID with
// a function that makes its object; CoCreateInstance then serves it.
//
// An object derives from its interface(s) and from SimComObject, forwards IUnknown's three
// methods to it and opens every other method with StandIn and counted():
//   struct Service : ITaskService, SimComObject {
//     Service() : SimComObject("ITaskService") {}
//     HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return queryInterfaceCall(riid, out); }
//     ULONG STDMETHODCALLTYPE AddRef() override { return addRefCall(); }
//     ULONG STDMETHODCALLTYPE Release() override { return releaseCall(); }
//     void* interfaceFor(REFIID riid) override { ... }   // this interface's pointer, or null
//     HRESULT STDMETHODCALLTYPE Connect(...) override {
//       StandIn call("ITaskService::Connect", {...});
//       if (!counted("ITaskService::Connect")) return E_UNEXPECTED;
//       ...
// While an object counts a reference it is an entry of the handle table, so one the product
// never releases shows in Machine::leaks(); a call on it after its last release, or a
// CoUninitialize that ends COM on its thread while it is still held, is noted as a problem. The
// memory itself lives until the next fresh machine, so such misuse is reported, not undefined.
#pragma once

#include <objbase.h>
#include <oleauto.h>

#include <functional>
#include <memory>
#include <string>

#include "core.h"

namespace winsim {

// IID_IUnknown and IID_IDispatch, which every object answers for its interfaces.
extern const IID kIidUnknown;
extern const IID kIidDispatch;

class SimComObject : public Object, public std::enable_shared_from_this<SimComObject> {
 public:
  explicit SimComObject(std::string name);
  std::string describe() const override;
  // Hands out the interface for `riid` with one reference added: S_OK, or E_NOINTERFACE with
  // *out null. Not recorded (COM's own use, as in CoCreateInstance).
  HRESULT hand(REFIID riid, void** out);
  DWORD thread() const { return thread_; }
  bool held() const { return refs_ > 0; }
  const std::string& name() const { return name_; }

 protected:
  // IUnknown's methods, recorded as "<name>::QueryInterface", "<name>::AddRef", "<name>::Release".
  HRESULT queryInterfaceCall(REFIID riid, void** out);
  ULONG addRefCall();
  ULONG releaseCall();
  // False, with a problem noted, when `method` is called on an object with no reference left.
  bool counted(const char* method) const;
  // The object's pointer of the interface `riid`, or null when it has none.
  virtual void* interfaceFor(REFIID riid) = 0;

 private:
  ULONG addRef();
  std::string name_;
  std::string queryInterfaceName_, addRefName_, releaseName_;  // journal names of its IUnknown calls
  DWORD thread_;  // the thread that made it
  ULONG refs_ = 0;
};

// Makes an object of a COM class, with no reference counted yet (hand() gives the first); the
// machine keeps its memory until the next fresh machine.
void keepComObject(std::shared_ptr<SimComObject> object);
template <class T, class... Args>
std::shared_ptr<T> makeComObject(Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  keepComObject(object);
  return object;
}

// Registers a class for CoCreateInstance (in-process server); `create` makes one object and
// hands out its interface `riid` (see SimComObject::hand). Classes outlive fresh machines, as
// installed software does; declare one registration per class at namespace scope.
struct ComClass {
  ComClass(const CLSID& clsid, std::function<HRESULT(REFIID riid, void** out)> create);
};

// "empty", "null", "\"text\"" (a string), "type 3" (any other): a VARIANT for the journal.
std::wstring variantText(const VARIANT& v);
// True when `s` is a live automation string made by SysAllocString; otherwise a problem is
// noted naming `api` (a method that takes a BSTR reads its length before its text).
bool isAutomationString(BSTR s, const char* api);

}  // namespace winsim
