// Each thread's message queue on the simulated machine. Thread messages only: there are no
// windows, so DispatchMessageW records the message and calls nothing. PostQuitMessage queues
// nothing: it marks the thread, and the thread's next GetMessageW or PeekMessageW that finds no
// posted message in its range takes one WM_QUIT with the last code given (a peek without
// PM_REMOVE leaves the mark).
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
  std::map<DWORD, int> quitCodes;  // the threads that PostQuitMessage marked, with the last code
  std::vector<MSG> dispatched;
  std::vector<Timed> timed;  // ordered by time, then by staging
};

Queues& queues() {
  static Queues q;
  return q;
}

ResetHook hook([] {
  queues().byThread.clear();
  queues().quitCodes.clear();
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

bool inRange(const MSG& m, UINT first, UINT last) {
  return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

// Takes (or, without `remove`, only reads) the calling thread's next message in the range, or
// else the quit that PostQuitMessage marked. False when there is neither.
bool nextMessage(MSG& out, UINT first, UINT last, bool remove) {
  auto& q = ownQueue();
  auto found = std::find_if(q.begin(), q.end(), [&](const MSG& m) { return inRange(m, first, last); });
  if (found != q.end()) {
    out = *found;
    if (remove) q.erase(found);
    return true;
  }
  auto quit = queues().quitCodes.find(GetCurrentThreadId());
  if (quit == queues().quitCodes.end()) return false;
  out = makeMessage(WM_QUIT, static_cast<WPARAM>(quit->second), 0);
  if (remove) queues().quitCodes.erase(quit);
  return true;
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
  queues().quitCodes[GetCurrentThreadId()] = nExitCode;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  Guard g(machineLock());
  record("PeekMessageW", {ptr(hWnd), hex(wMsgFilterMin), hex(wMsgFilterMax), hex(wRemoveMsg)});
  return nextMessage(*lpMsg, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  Guard g(machineLock());
  record("GetMessageW", {ptr(hWnd), hex(wMsgFilterMin), hex(wMsgFilterMax)});
  if (!nextMessage(*lpMsg, wMsgFilterMin, wMsgFilterMax, true)) {
    // A real GetMessageW would block for ever: on the simulated machine nothing else can post
    // to this thread while it blocks, so this is a fault of the caller.
    problem("GetMessageW: the queue is empty and nothing can ever post to it");
    return -1;
  }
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
