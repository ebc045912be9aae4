// Each thread's message queue on the simulated machine. Thread messages only: there are no
// windows, so DispatchMessageW records the message and calls nothing.
#include <windows.h>

#include <algorithm>
#include <deque>
#include <map>
#include <thread>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

// A message that a test has posted for a later virtual time.
struct Timed {
  uint64_t at;
  DWORD thread;
  MSG msg;
};

struct Queues {
  std::map<DWORD, std::deque<MSG>> byThread;
  std::vector<MSG> dispatched;
  std::vector<Timed> timed;  // ordered by time, then by staging
};

Queues& queues() {
  static Queues q;
  return q;
}

ResetHook hook([] {
  queues().byThread.clear();
  queues().dispatched.clear();
  queues().timed.clear();
});

MSG makeMessage(UINT message, WPARAM w, LPARAM l) {
  MSG m{};
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  m.time = static_cast<DWORD>(now());
  return m;
}

// Moves the timed messages whose time has come onto their queues, in time order. Every
// queue operation does this first, so a message arrives in order with directly posted ones.
void deliverDue() {
  auto& timed = queues().timed;
  uint64_t t = now();
  auto due = timed.begin();
  while (due != timed.end() && due->at <= t) {
    queues().byThread[due->thread].push_back(due->msg);
    ++due;
  }
  timed.erase(timed.begin(), due);
}

// The calling thread's queue, brought up to the clock.
std::deque<MSG>& ownQueue() {
  deliverDue();
  return queues().byThread[GetCurrentThreadId()];
}

std::wstring describe(const MSG& m) { return hex(m.message) + L"," + hex(m.wParam) + L"," + hex(static_cast<uint64_t>(m.lParam)); }

}  // namespace

MessagesPart& Machine::messages() {
  static MessagesPart part;
  return part;
}

void MessagesPart::post(UINT message, WPARAM wParam, LPARAM lParam) {
  Guard g(machineLock());
  ownQueue().push_back(makeMessage(message, wParam, lParam));
}

void MessagesPart::postAt(uint64_t at, UINT message, WPARAM wParam, LPARAM lParam) {
  Guard g(machineLock());
  MSG m = makeMessage(message, wParam, lParam);
  m.time = static_cast<DWORD>(at);
  auto& timed = queues().timed;
  auto later = std::upper_bound(timed.begin(), timed.end(), at,
                                [](uint64_t t, const Timed& e) { return t < e.at; });
  timed.insert(later, Timed{at, GetCurrentThreadId(), m});
  deliverDue();
}

std::vector<MSG> MessagesPart::pending() const {
  Guard g(machineLock());
  const auto& q = ownQueue();
  return std::vector<MSG>(q.begin(), q.end());
}

std::vector<MSG> MessagesPart::dispatched() const {
  Guard g(machineLock());
  return queues().dispatched;
}

}  // namespace winsim

using namespace winsim;

DWORD WINAPI GetCurrentThreadId() {
  static std::mutex idLock;
  static std::map<std::thread::id, DWORD> ids;
  static DWORD next = 0x100;
  std::lock_guard<std::mutex> l(idLock);
  auto it = ids.find(std::this_thread::get_id());
  if (it != ids.end()) return it->second;
  DWORD id = next;
  next += 4;
  ids[std::this_thread::get_id()] = id;
  return id;
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Guard g(machineLock());
  record("PostThreadMessageW", {hex(idThread), hex(Msg), hex(wParam), hex(static_cast<uint64_t>(lParam))});
  deliverDue();
  queues().byThread[idThread].push_back(makeMessage(Msg, wParam, lParam));
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  Guard g(machineLock());
  record("PostQuitMessage", {dec(nExitCode)});
  ownQueue().push_back(makeMessage(WM_QUIT, static_cast<WPARAM>(nExitCode), 0));
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  Guard g(machineLock());
  record("PeekMessageW", {ptr(hWnd), hex(wMsgFilterMin), hex(wMsgFilterMax), hex(wRemoveMsg)});
  auto& q = ownQueue();
  for (auto it = q.begin(); it != q.end(); ++it) {
    bool inRange = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                   (it->message >= wMsgFilterMin && it->message <= wMsgFilterMax);
    if (!inRange) continue;
    *lpMsg = *it;
    if (wRemoveMsg & PM_REMOVE) q.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  Guard g(machineLock());
  record("GetMessageW", {ptr(hWnd), hex(wMsgFilterMin), hex(wMsgFilterMax)});
  auto& q = ownQueue();
  if (q.empty()) {
    // A real GetMessageW would block for ever: on the simulated machine nothing else can post
    // to this thread while it blocks, so this is a fault of the caller.
    problem("GetMessageW: the queue is empty and nothing can ever post to it");
    return -1;
  }
  *lpMsg = q.front();
  q.pop_front();
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  Guard g(machineLock());
  record("TranslateMessage", {describe(*lpMsg)});
  return FALSE;  // only key messages are translated
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  Guard g(machineLock());
  record("DispatchMessageW", {describe(*lpMsg)});
  queues().dispatched.push_back(*lpMsg);
  return 0;
}
