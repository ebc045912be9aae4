// Test-facing: COM on the simulated machine. Each thread has its own apartment: CoInitializeEx
// answers S_OK, S_FALSE (the same model again) or RPC_E_CHANGED_MODE (another model), a staged
// fault (fail("CoInitializeEx", hr)) otherwise; CoInitialize enters a single-threaded
// apartment. Every initialisation that a thread's code makes and does not undo shows in
// Machine::leaks(); a CoUninitialize with nothing of the thread's own to undo, or one that ends
// COM on a thread while an object it made is still held, is a problem. CoInitializeSecurity
// succeeds once per process (per fresh machine) and answers RPC_E_TOO_LATE afterwards.
// CoCreateInstance serves the classes the simulation registers (the Task Scheduler,
// CLSID {0F87369F-A4E5-4CFC-BD3E-73E6154572DD}); fault target: the class in braces.
#pragma once

#include <windows.h>

namespace winsim {

enum class Apartment { None, SingleThreaded, MultiThreaded };

class ComPart {
 public:
  // Threads that CreateThread starts from now on begin with COM initialised in the model of
  // `coinit` (COINIT_MULTITHREADED or COINIT_APARTMENTTHREADED), as if code that ran before the
  // thread's own (a DLL's) had initialised it. That initialisation is not the thread code's to
  // undo; it ends with the thread.
  ComPart& threadsStartInitialised(DWORD coinit);
  // The process's security was set before the product ran: CoInitializeSecurity answers
  // RPC_E_TOO_LATE.
  ComPart& securitySetBefore();
  bool securitySet() const;
  // The calling thread's apartment, and how many initialisations it holds.
  Apartment apartment() const;
  int initialisations() const;
};

}  // namespace winsim
