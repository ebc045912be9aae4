// COM on the simulated machine: each thread's apartment (CoInitialize, CoInitializeEx,
// CoUninitialize), the process's security (CoInitializeSecurity, once), the registered classes
// that CoCreateInstance serves, and the reference counts of the objects handed out.
#include "com.h"

#include <map>
#include <optional>
#include <vector>

#include "winsim/machine.h"

namespace winsim {

const IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// One thread's COM.
struct ThreadCom {
  DWORD model = COINIT_MULTITHREADED;  // meaningful while count > 0
  int count = 0;                       // initialisations not yet undone
  // Of those, the ones made by this thread's code, as handle-table entries, latest last; the
  // rest were there before the thread's code ran (ComPart::threadsStartInitialised).
  std::vector<void*> own;
};

struct ComState {
  std::map<DWORD, ThreadCom> threads;
  bool securitySet = false;
  std::optional<DWORD> threadsStartIn;  // the model that new threads start in
  std::vector<std::shared_ptr<SimComObject>> objects;
};

ComState& state() {
  static ComState s;
  return s;
}

ResetHook hook([] { state() = ComState(); });

ThreadCom& thisThread() { return state().threads[GetCurrentThreadId()]; }

// A thread starts in the staged model, if any, and its COM ends with it.
ThreadHook threadHook(
    [] {
      if (!state().threadsStartIn) return;
      ThreadCom& t = thisThread();
      t.model = *state().threadsStartIn;
      t.count = 1;
    },
    [] { state().threads.erase(GetCurrentThreadId()); });

std::map<std::wstring, std::function<HRESULT(REFIID, void**)>>& classes() {
  static std::map<std::wstring, std::function<HRESULT(REFIID, void**)>> c;
  return c;
}

const char* modelName(DWORD model) {
  return model == COINIT_APARTMENTTHREADED ? "single-threaded" : "multithreaded";
}

// One initialisation that the thread's code still has to undo.
struct Initialisation : Object {
  explicit Initialisation(std::string text) : text(std::move(text)) {}
  std::string describe() const override { return text; }
  std::string text;
};

// Enters the apartment of `model` on the calling thread, as CoInitializeEx does.
HRESULT enter(const char* api, DWORD model) {
  ThreadCom& t = thisThread();
  if (t.count > 0 && t.model != model) return RPC_E_CHANGED_MODE;
  HRESULT hr = t.count == 0 ? S_OK : S_FALSE;
  t.model = model;
  ++t.count;
  t.own.push_back(addObject(Kind::ComInit, std::make_shared<Initialisation>(
      "of thread " + std::to_string(GetCurrentThreadId()) + " by " + api + " (" + modelName(model) + ")")));
  return hr;
}

// COM ends on the thread: an object it made and still holds would now be cut off.
void endApartment(DWORD thread) {
  for (const auto& object : state().objects)
    if (object->thread() == thread && object->held())
      problem("CoUninitialize: " + object->name() + " still held when COM ended on thread " + std::to_string(thread));
}

}  // namespace

// ---- objects ----

SimComObject::SimComObject(std::string name)
    : name_(std::move(name)),
      queryInterfaceName_(name_ + "::QueryInterface"),
      addRefName_(name_ + "::AddRef"),
      releaseName_(name_ + "::Release"),
      thread_(GetCurrentThreadId()) {}

std::string SimComObject::describe() const {
  return name_ + " made on thread " + std::to_string(thread_) + ", " + std::to_string(refs_) + " reference(s)";
}

HRESULT SimComObject::hand(REFIID riid, void** out) {
  Guard g(machineLock());
  *out = interfaceFor(riid);
  if (!*out) return E_NOINTERFACE;
  addRef();
  return S_OK;
}

ULONG SimComObject::addRef() {
  if (refs_++ == 0) addObjectAt(interfaceFor(kIidUnknown), Kind::ComObject, shared_from_this());
  return refs_;
}

bool SimComObject::counted(const char* method) const {
  if (refs_ > 0) return true;
  problem(std::string(method) + " called on an object already released");
  return false;
}

HRESULT SimComObject::queryInterfaceCall(REFIID riid, void** out) {
  StandIn call(queryInterfaceName_.c_str(), {guidText(riid)});
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!counted(queryInterfaceName_.c_str())) return E_UNEXPECTED;
  return hand(riid, out);
}

ULONG SimComObject::addRefCall() {
  StandIn call(addRefName_.c_str(), {});
  if (!counted(addRefName_.c_str())) return 0;
  return addRef();
}

ULONG SimComObject::releaseCall() {
  StandIn call(releaseName_.c_str(), {});
  if (!counted(releaseName_.c_str())) return 0;
  if (--refs_ == 0) removeObject(interfaceFor(kIidUnknown), Kind::ComObject, releaseName_.c_str());
  return refs_;
}

void keepComObject(std::shared_ptr<SimComObject> object) {
  Guard g(machineLock());
  state().objects.push_back(std::move(object));
}

ComClass::ComClass(const CLSID& clsid, std::function<HRESULT(REFIID riid, void** out)> create) {
  classes()[guidText(clsid)] = std::move(create);
}

// ---- test-facing ----

ComPart& Machine::com() {
  static ComPart part;
  return part;
}

ComPart& ComPart::threadsStartInitialised(DWORD coinit) {
  Guard g(machineLock());
  state().threadsStartIn = coinit & COINIT_APARTMENTTHREADED;
  return *this;
}

ComPart& ComPart::securitySetBefore() {
  Guard g(machineLock());
  state().securitySet = true;
  return *this;
}

bool ComPart::securitySet() const {
  Guard g(machineLock());
  return state().securitySet;
}

Apartment ComPart::apartment() const {
  Guard g(machineLock());
  const ThreadCom& t = thisThread();
  if (t.count == 0) return Apartment::None;
  return t.model == COINIT_APARTMENTTHREADED ? Apartment::SingleThreaded : Apartment::MultiThreaded;
}

int ComPart::initialisations() const {
  Guard g(machineLock());
  return thisThread().count;
}

}  // namespace winsim

using namespace winsim;

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  StandIn call("CoInitializeEx", {ptr(pvReserved), hex(dwCoInit)});
  if (auto hr = call.fault()) return *hr;
  if (pvReserved) return E_INVALIDARG;
  return enter("CoInitializeEx", dwCoInit & COINIT_APARTMENTTHREADED);
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  StandIn call("CoInitialize", {ptr(pvReserved)});
  if (auto hr = call.fault()) return *hr;
  if (pvReserved) return E_INVALIDARG;
  return enter("CoInitialize", COINIT_APARTMENTTHREADED);
}

void WINAPI CoUninitialize() {
  StandIn call("CoUninitialize", {});
  DWORD id = GetCurrentThreadId();
  ThreadCom& t = thisThread();
  if (t.count == 0) {
    problem("CoUninitialize on thread " + std::to_string(id) + ", where COM is not initialised");
    return;
  }
  if (t.own.empty()) {
    problem("CoUninitialize on thread " + std::to_string(id) + " undoes an initialisation that its code did not make");
  } else {
    removeObject(t.own.back(), Kind::ComInit, "CoUninitialize");
    t.own.pop_back();
  }
  if (--t.count == 0) endApartment(id);
}

HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR pSecDesc, LONG cAuthSvc, SOLE_AUTHENTICATION_SERVICE* asAuthSvc,
                                    void* pReserved1, DWORD dwAuthnLevel, DWORD dwImpLevel, void* pAuthList,
                                    DWORD dwCapabilities, void* pReserved3) {
  StandIn call("CoInitializeSecurity", {ptr(pSecDesc), dec(cAuthSvc), ptr(asAuthSvc), ptr(pReserved1), dec(dwAuthnLevel),
                                        dec(dwImpLevel), ptr(pAuthList), hex(dwCapabilities), ptr(pReserved3)});
  if (auto hr = call.fault()) return *hr;
  if (thisThread().count == 0) return CO_E_NOTINITIALIZED;
  if (state().securitySet) return RPC_E_TOO_LATE;
  state().securitySet = true;
  return S_OK;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  StandIn call("CoCreateInstance", {guidText(rclsid), ptr(pUnkOuter), hex(dwClsContext), guidText(riid)});
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (auto hr = call.fault(rclsid)) return *hr;
  if (thisThread().count == 0) return CO_E_NOTINITIALIZED;
  auto found = classes().find(guidText(rclsid));
  if (found == classes().end() || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  return found->second(riid, ppv);
}
