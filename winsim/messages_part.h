// Test-facing: each thread's message queue. Messages are window-less (thread messages);
// DispatchMessageW of such a message calls no window procedure and is only recorded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace winsim {

class MessagesPart {
 public:
  // Puts a message on the calling thread's queue (the test's thread is the product's main thread).
  void post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Has the message put on the calling thread's queue once the virtual clock reaches `at`
  // (Machine::now()): a wait that passes that time brings it in, as if another program had
  // posted it meanwhile. Its time field is `at`.
  void postAt(uint64_t at, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Messages still queued for the calling thread, oldest first.
  std::vector<MSG> pending() const;
  // Messages handed to DispatchMessageW (any thread), in order.
  std::vector<MSG> dispatched() const;
};

}  // namespace winsim
