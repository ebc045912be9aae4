// The Task Scheduler of the simulated machine: folders of named tasks; the service object
// (CLSID_TaskScheduler, ITaskService) with Connect and GetFolder; folder objects (ITaskFolder)
// with DeleteTask; and the gates that hold a call until the test lets it go on.
#include <windows.h>
#include <taskschd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "com.h"
#include "winsim/machine.h"

namespace winsim {

const CLSID kTaskSchedulerClass = {0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};
const IID kIidTaskService = {0x2faba4c7, 0x4da9, 0x4013, {0x96, 0x97, 0x20, 0xcc, 0x3f, 0xd4, 0x0f, 0x85}};
const IID kIidTaskFolder = {0x8cfac062, 0xa080, 0x4c15, {0x9a, 0x88, 0xaa, 0x7c, 0x2a, 0xf8, 0x0d, 0xfc}};

namespace {
const DWORD kErrorOnlyIfConnected = 1251;
// GetFolder returns this until Connect has succeeded on the same service object. connected_
// belongs to each object, so every new service starts unconnected.
const HRESULT kNotConnected = HRESULT_FROM_WIN32(kErrorOnlyIfConnected);
// Returned both for a folder that does not exist and for a task missing from an existing folder.
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
const WCHAR kRoot[] = L"\\";

// ---- the folders and their tasks ----

struct Folder {
  // Always kept in the form folderPath produces, so lookups compare like with like; sameText does
  // the matching.
  std::wstring path;  // "\" or "\A\B"
  // Task names in the order they were staged. task() does not add a name that findTask already
  // matches.
  std::vector<std::wstring> tasks;
};

// The function-local static exists before any ResetHook touches it. makeFolder's push_back can
// move the elements, so a Folder pointer must not be kept across a makeFolder call.
std::vector<Folder>& folders() {
  static std::vector<Folder> f;
  return f;
}

// Each reset leaves only the root folder, so "\" exists on a fresh machine and all staged tasks
// are gone.
ResetHook foldersHook([] { folders() = {Folder{kRoot, {}}}; });

// "\A\B" for "A\B", "\A\B\" or "\A\B"; "\" for "" or "\".
std::wstring folderPath(const std::wstring& path) {
  // Trailing backslashes are stripped first, so "\" becomes empty and then gets its single
  // backslash back. For example, "A\B\" becomes "A\B" and then "\A\B".
  std::wstring p = path;
  while (!p.empty() && p.back() == L'\\') p.pop_back();
  if (p.empty() || p.front() != L'\\') p.insert(p.begin(), L'\\');
  return p;
}

Folder* findFolder(const std::wstring& path) {
  std::wstring wanted = folderPath(path);
  for (Folder& f : folders())
    if (sameText(f.path, wanted)) return &f;
  return nullptr;
}

// Parents are made before the folder itself. For "\A\B" with nothing staged, rfind gives 2, so
// "\A" is made first; its own rfind gives 0, which ends the recursion. Then "\A\B" is appended.
Folder& makeFolder(const std::wstring& path) {
  std::wstring wanted = folderPath(path);
  if (Folder* f = findFolder(wanted)) return *f;
  if (wanted.rfind(L'\\') > 0) makeFolder(wanted.substr(0, wanted.rfind(L'\\')));
  folders().push_back(Folder{wanted, {}});
  return folders().back();
}

std::vector<std::wstring>::iterator findTask(Folder& folder, const std::wstring& name) {
  return std::find_if(folder.tasks.begin(), folder.tasks.end(), [&](const std::wstring& t) { return sameText(t, name); });
}

// ---- gates ----

struct Gate {
  bool closed = false;
  int waiting = 0;
  // Waiters wait for this count to change rather than for closed to clear. A hold() that comes
  // right after a release() therefore cannot keep the earlier callers waiting.
  unsigned opened = 0;  // how often it was opened: a waiting call goes on when this changes
};

// Its own lock, never held while the machine lock is being taken.
struct Gates {
  // Waiting threads hold neither this lock nor the machine lock.
  std::mutex lock;
  std::condition_variable changed;
  // An entry is made on first mention by hold, passGate, waitUntilHeld or release. References into
  // a std::map stay valid as other entries are added.
  std::map<std::string, Gate> byApi;
};

Gates& gates() {
  static Gates g;
  return g;
}

// The caller must hold the gates lock and then notify changed; the bump in opened is what ends the
// waits.
void openGate(Gate& gate) {
  gate.closed = false;
  ++gate.opened;
}

// A fresh machine has every gate open; a call still held goes on.
ResetHook gatesHook([] {
  Gates& g = gates();
  std::lock_guard<std::mutex> l(g.lock);
  // Gates stay in the map but are opened, which ends any wait in passGate.
  for (auto& [api, gate] : g.byApi) openGate(gate);
  g.changed.notify_all();
});

// Holds the calling thread while the gate of `api` is closed, with the machine lock released.
void passGate(const char* api) {
  // The machine lock is dropped before the gates lock is taken, keeping the lock order above. It
  // also lets other threads call the simulation while this one waits.
  Unlocked unlocked;
  Gates& g = gates();
  std::unique_lock<std::mutex> l(g.lock);
  // An api that was never held gets an open gate here, so the call passes at once.
  Gate& gate = g.byApi[api];
  if (!gate.closed) return;
  unsigned at = gate.opened;
  ++gate.waiting;
  // Lets waitUntilHeld re-check the waiting count.
  g.changed.notify_all();
  g.changed.wait(l, [&] { return gate.opened != at; });
  --gate.waiting;
}

// ---- the COM objects ----

// IUnknown and IDispatch for an object of one dual interface; late binding is not simulated.
template <class Interface>
class DispatchObject : public Interface, public SimComObject {
 public:
  DispatchObject(std::string name, const IID& iid) : SimComObject(std::move(name)), iid_(iid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return queryInterfaceCall(riid, out); }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRefCall(); }
  ULONG STDMETHODCALLTYPE Release() override { return releaseCall(); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return notSimulated("GetTypeInfoCount"); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return notSimulated("GetTypeInfo"); }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return notSimulated("GetIDsOfNames");
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return notSimulated("Invoke");
  }

 protected:
  void* interfaceFor(REFIID riid) override {
    // All three IIDs give the same Interface pointer, because each dual interface derives from
    // IDispatch, which derives from IUnknown.
    bool known = riid == kIidUnknown || riid == kIidDispatch || riid == iid_;
    return known ? static_cast<Interface*>(this) : nullptr;
  }
  // The problem is recorded for the test and the caller gets E_NOTIMPL.
  HRESULT notSimulated(const char* method) {
    problem(name() + "::" + method + " is not simulated");
    return E_NOTIMPL;
  }

 private:
  IID iid_;
};

class TaskFolderObject : public DispatchObject<ITaskFolder> {
 public:
  // The object looks its folder up again on each call, so it sees later staging and resets. If a
  // reset removes the folder, DeleteTask returns kNotFound.
  explicit TaskFolderObject(std::wstring path) : DispatchObject("ITaskFolder", kIidTaskFolder), path_(std::move(path)) {}

  HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return notSimulated("get_Name"); }
  HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return notSimulated("get_Path"); }
  HRESULT STDMETHODCALLTYPE GetFolder(BSTR, ITaskFolder**) override { return notSimulated("GetFolder"); }
  HRESULT STDMETHODCALLTYPE GetFolders(LONG, ITaskFolderCollection**) override { return notSimulated("GetFolders"); }
  HRESULT STDMETHODCALLTYPE CreateFolder(BSTR, VARIANT, ITaskFolder**) override { return notSimulated("CreateFolder"); }
  HRESULT STDMETHODCALLTYPE DeleteFolder(BSTR, LONG) override { return notSimulated("DeleteFolder"); }
  HRESULT STDMETHODCALLTYPE GetTask(BSTR, IRegisteredTask**) override { return notSimulated("GetTask"); }
  HRESULT STDMETHODCALLTYPE GetTasks(LONG, IRegisteredTaskCollection**) override { return notSimulated("GetTasks"); }

  // The steps run in this order: record, count, gate, staged fault, then argument checks. So a
  // held call is already journaled, and a staged fault wins over bad arguments. For example, with
  // "X" and "Y" staged in "\A", DeleteTask("x", 0) leaves only "Y", and a second DeleteTask("x",
  // 0) gives kNotFound.
  HRESULT STDMETHODCALLTYPE DeleteTask(BSTR name, LONG flags) override {
    const char* api = "ITaskFolder::DeleteTask";
    StandIn call(api, {str(name), dec(flags)});
    if (!counted(api)) return E_UNEXPECTED;
    passGate(api);
    if (auto hr = call.fault(str(name))) return *hr;
    if (!isAutomationString(name, api) || flags != 0) return E_INVALIDARG;
    Folder* folder = findFolder(path_);
    if (!folder) return kNotFound;
    // A null BSTR is looked up as the empty name.
    auto task = findTask(*folder, name ? name : L"");
    if (task == folder->tasks.end()) return kNotFound;
    folder->tasks.erase(task);
    return S_OK;
  }

 private:
  std::wstring path_;
};

// Connect accepts only the local computer under the process's own identity.
bool isLocalDefault(const VARIANT& v) {
  // A VT_BSTR naming a server, or a VARIANT of any other type such as VT_I4, is not the default.
  return v.vt == VT_EMPTY || v.vt == VT_NULL || (v.vt == VT_BSTR && (!v.bstrVal || !v.bstrVal[0]));
}

class TaskServiceObject : public DispatchObject<ITaskService> {
 public:
  TaskServiceObject() : DispatchObject("ITaskService", kIidTaskService) {}

  HRESULT STDMETHODCALLTYPE GetFolder(BSTR path, ITaskFolder** folder) override {
    const char* api = "ITaskService::GetFolder";
    StandIn call(api, {str(path)});
    if (!counted(api)) return E_UNEXPECTED;
    passGate(api);
    if (auto hr = call.fault(str(path))) return *hr;
    // A staged fault returns before this point, leaving the out-pointer untouched. A null
    // out-pointer gives E_POINTER even when the service is not connected.
    if (!folder) return E_POINTER;
    *folder = nullptr;
    if (!isAutomationString(path, api)) return E_INVALIDARG;
    if (!connected_) return kNotConnected;
    // A null path means the root.
    Folder* found = findFolder(path ? path : L"");
    if (!found) return kNotFound;
    // Each call makes a new folder object holding the stored path. For example, GetFolder("a\") on
    // a staged "\A" gives an object for "\A".
    return makeComObject<TaskFolderObject>(found->path)->hand(kIidTaskFolder, reinterpret_cast<void**>(folder));
  }

  HRESULT STDMETHODCALLTYPE GetRunningTasks(LONG, IRunningTaskCollection**) override {
    return notSimulated("GetRunningTasks");
  }
  HRESULT STDMETHODCALLTYPE NewTask(DWORD, ITaskDefinition**) override { return notSimulated("NewTask"); }

  HRESULT STDMETHODCALLTYPE Connect(VARIANT serverName, VARIANT user, VARIANT domain, VARIANT password) override {
    const char* api = "ITaskService::Connect";
    StandIn call(api, {variantText(serverName), variantText(user), variantText(domain), variantText(password)});
    if (!counted(api)) return E_UNEXPECTED;
    passGate(api);
    if (auto hr = call.fault()) return *hr;
    // The first VARIANT that is not the local default ends the call with E_NOTIMPL, and connected_
    // stays false.
    for (const VARIANT* v : {&serverName, &user, &domain, &password}) {
      if (!isLocalDefault(*v)) return notSimulated("Connect to another computer or as another user");
    }
    connected_ = true;
    return S_OK;
  }

 private:
  bool connected_ = false;
};

ComClass taskScheduler(kTaskSchedulerClass, [](REFIID riid, void** out) {
  // Each creation makes a new, unconnected service and answers the requested riid through hand.
  return makeComObject<TaskServiceObject>()->hand(riid, out);
});

}  // namespace

// ---- test-facing ----

TasksPart& Machine::tasks() {
  // TasksPart holds no state of its own; the data lives in folders() and gates().
  static TasksPart part;
  return part;
}

TasksPart& TasksPart::task(const std::wstring& folder, const std::wstring& name) {
  Guard g(machineLock());
  Folder& f = makeFolder(folder);
  // Staging "Job" and then "JOB" in the same folder keeps one entry, "Job", as long as sameText
  // matches them.
  if (findTask(f, name) == f.tasks.end()) f.tasks.push_back(name);
  return *this;
}

bool TasksPart::exists(const std::wstring& folder, const std::wstring& name) const {
  Guard g(machineLock());
  Folder* f = findFolder(folder);
  return f && findTask(*f, name) != f->tasks.end();
}

std::vector<std::wstring> TasksPart::tasks(const std::wstring& folder) const {
  Guard g(machineLock());
  Folder* f = findFolder(folder);
  // The result is a copy. An unknown folder and an empty folder both give an empty vector.
  return f ? f->tasks : std::vector<std::wstring>();
}

void TasksPart::hold(const std::string& api) {
  std::lock_guard<std::mutex> l(gates().lock);
  // Calls already past the gate are not affected; only calls that arrive later wait.
  gates().byApi[api].closed = true;
}

bool TasksPart::waitUntilHeld(const std::string& api, int calls) const {
  Gates& g = gates();
  std::unique_lock<std::mutex> l(g.lock);
  // The predicate is re-checked each time passGate notifies. With calls = 2, the result is true
  // once two threads sit at the gate.
  return g.changed.wait_for(l, std::chrono::seconds(10), [&] { return g.byApi[api].waiting >= calls; });
}

void TasksPart::release(const std::string& api) {
  Gates& g = gates();
  std::lock_guard<std::mutex> l(g.lock);
  // All waiters go on together, and the gate stays open for later calls.
  openGate(g.byApi[api]);
  g.changed.notify_all();
}

}  // namespace winsim
