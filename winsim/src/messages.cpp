// Each thread's message queue on the simulated machine. Thread messages only: there are no
// windows, so DispatchMessageW records the message and calls nothing.
#include <windows.h>

#include <deque>
#include <map>
#include <thread>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

struct Queues {
  std::map<DWORD, std::deque<MSG>> byThread;
  std::vector<MSG> dispatched;
};

Queues& queues() {
  static Queues q;
  return q;
}

ResetHook hook([] {
  queues().byThread.clear();
  queues().dispatched.clear();
});

MSG makeMessage(UINT message, WPARAM w, LPARAM l) {
  MSG m{};
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  m.time = static_cast<DWORD>(now());
  return m;
}

std::wstring describe(const MSG& m) { return hex(m.message) + L"," + hex(m.wParam) + L"," + hex(static_cast<uint64_t>(m.lParam)); }

}  // namespace

MessagesPart& Machine::messages() {
  static MessagesPart part;
  return part;
}

void MessagesPart::post(UINT message, WPARAM wParam, LPARAM lParam) {
  Guard g(machineLock());
  queues().byThread[GetCurrentThreadId()].push_back(makeMessage(message, wParam, lParam));
}

std::vector<MSG> MessagesPart::pending() const {
  Guard g(machineLock());
  const auto& q = queues().byThread[GetCurrentThreadId()];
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
  queues().byThread[idThread].push_back(makeMessage(Msg, wParam, lParam));
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  Guard g(machineLock());
  record("PostQuitMessage", {dec(nExitCode)});
  queues().byThread[GetCurrentThreadId()].push_back(makeMessage(WM_QUIT, static_cast<WPARAM>(nExitCode), 0));
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  Guard g(machineLock());
  record("PeekMessageW", {ptr(hWnd), hex(wMsgFilterMin), hex(wMsgFilterMax), hex(wRemoveMsg)});
  auto& q = queues().byThread[GetCurrentThreadId()];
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
  auto& q = queues().byThread[GetCurrentThreadId()];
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
