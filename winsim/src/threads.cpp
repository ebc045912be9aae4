// Threads of the simulated machine: CreateThread runs the start routine on a real thread of
// the host; its handle can be waited on (the wait really blocks, with the machine lock
// released) and its exit code read. fail("CreateThread", code) makes the creation fail.
// Also the interlocked pointer exchanges, which threads use to claim shared variables.
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

// What the thread and its handles share: whether it has ended and its exit code.
struct ThreadState {
  std::mutex lock;
  std::condition_variable changed;
  bool started = false;
  bool ended = false;
  DWORD id = 0;
  DWORD exitCode = STILL_ACTIVE;
};

struct ThreadHandle : Waitable {
  explicit ThreadHandle(std::shared_ptr<ThreadState> s) : state(std::move(s)) {}
  std::shared_ptr<ThreadState> state;

  std::string describe() const override { return "of thread " + std::to_string(state->id); }
  std::wstring waitTarget() const override { return std::wstring(); }

  DWORD wait(DWORD ms) override {
    Unlocked unlocked;  // the thread itself, and others, call the simulation meanwhile
    std::unique_lock<std::mutex> l(state->lock);
    auto ended = [&] { return state->ended; };
    if (ms == INFINITE) {
      state->changed.wait(l, ended);
      return WAIT_OBJECT_0;
    }
    return state->changed.wait_for(l, std::chrono::milliseconds(ms), ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

void run(std::shared_ptr<ThreadState> state, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  {
    std::lock_guard<std::mutex> l(state->lock);
    state->id = GetCurrentThreadId();
    state->started = true;
  }
  state->changed.notify_all();
  threadAttached();
  DWORD code = start(parameter);
  threadDetached();
  {
    std::lock_guard<std::mutex> l(state->lock);
    state->exitCode = code;
    state->ended = true;
  }
  state->changed.notify_all();
}

}  // namespace
}  // namespace winsim

using namespace winsim;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
  StandIn call("CreateThread", {ptr(lpThreadAttributes), dec(static_cast<int64_t>(dwStackSize)), ptr(lpParameter),
                                hex(dwCreationFlags)});
  if (call.fails()) return nullptr;
  if (dwCreationFlags != 0) {
    problem("CreateThread: only threads that run at once are simulated");
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<ThreadState>();
  std::thread(run, state, lpStartAddress, lpParameter).detach();
  {
    // The identifier is known once the thread runs; it does not need the machine lock for it.
    std::unique_lock<std::mutex> l(state->lock);
    state->changed.wait(l, [&] { return state->started; });
  }
  if (lpThreadId) *lpThreadId = state->id;
  return addObject(Kind::Thread, std::make_shared<ThreadHandle>(state));
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  StandIn call("GetExitCodeThread", {handleText(hThread)});
  auto th = openAs<ThreadHandle>(hThread, Kind::Thread, "GetExitCodeThread");
  if (!th) return FALSE;
  if (call.fails()) return FALSE;
  std::lock_guard<std::mutex> l(th->state->lock);
  *lpExitCode = th->state->exitCode;
  return TRUE;
}

PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comparand) {
  __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comparand;  // the value found: Comparand when the exchange was made
}

PVOID InterlockedExchangePointer(PVOID volatile* Target, PVOID Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
