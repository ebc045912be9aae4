// COM on the simulated machine: apartments per thread, the process's security, object creation
// and reference counts, automation strings and VARIANTs, and what the leak and problem reports
// say when they are misused.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::UnorderedElementsAre;

namespace {

const CLSID kUnknownClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

using SimCom = MachineTest;

TEST_F(SimCom, EachThreadEntersOneModelAndCountsItsInitialisations) {
  EXPECT_EQ(winsim::Apartment::None, machine.com().apartment());
  EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitialize(nullptr));
  EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  EXPECT_EQ(winsim::Apartment::MultiThreaded, machine.com().apartment());
  EXPECT_EQ(2, machine.com().initialisations());
  EXPECT_THAT(machine.leaks(), SizeIs(2)) << "each initialisation is owed a CoUninitialize";
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(winsim::Apartment::None, machine.com().apartment());
  EXPECT_EQ(S_OK, CoInitialize(nullptr));
  EXPECT_EQ(winsim::Apartment::SingleThreaded, machine.com().apartment());
  CoUninitialize();
}

TEST_F(SimCom, AnUnbalancedUninitialiseIsAProblem) {
  CoUninitialize();
  EXPECT_THAT(machine.problems(), ElementsAre(HasSubstr("where COM is not initialised")));
  winsim::Machine::fresh();  // the problem was the point
}

TEST_F(SimCom, AStagedFailureIsAnsweredAndChangesNothing) {
  machine.fail("CoInitializeEx", E_OUTOFMEMORY, 1);
  EXPECT_EQ(E_OUTOFMEMORY, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  EXPECT_EQ(winsim::Apartment::None, machine.com().apartment());
  EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  CoUninitialize();
}

// What a thread that started with COM in place finds, and what it may undo.
struct StartedThread {
  HRESULT init = E_FAIL;
  winsim::Apartment before = winsim::Apartment::None;
  winsim::Apartment after = winsim::Apartment::None;
};
StartedThread* g_started = nullptr;

DWORD WINAPI EntersMultithreaded(LPVOID) {
  g_started->before = winsim::machine().com().apartment();
  g_started->init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(g_started->init)) CoUninitialize();
  g_started->after = winsim::machine().com().apartment();
  return 0;
}

DWORD WINAPI UninitialisesWhatItFound(LPVOID) {
  CoUninitialize();
  return 0;
}

void RunThread(LPTHREAD_START_ROUTINE start) {
  HANDLE thread = CreateThread(nullptr, 0, start, nullptr, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

TEST_F(SimCom, AThreadCanStartWithCOMInEitherModel) {
  struct Case { DWORD model; HRESULT init; winsim::Apartment found; };
  for (const Case& c : {Case{COINIT_MULTITHREADED, S_FALSE, winsim::Apartment::MultiThreaded},
                        Case{COINIT_APARTMENTTHREADED, RPC_E_CHANGED_MODE, winsim::Apartment::SingleThreaded}}) {
    SCOPED_TRACE(c.model == COINIT_MULTITHREADED ? "multithreaded" : "single-threaded");
    StartedThread seen;
    g_started = &seen;
    machine.com().threadsStartInitialised(c.model);
    RunThread(EntersMultithreaded);
    EXPECT_EQ(c.init, seen.init);
    EXPECT_EQ(c.found, seen.before);
    EXPECT_EQ(c.found, seen.after) << "the thread's own initialisation is undone, the one it found stays";
    EXPECT_EQ(winsim::Apartment::None, machine.com().apartment()) << "the test's thread is not touched";
    EndCase(c.model == COINIT_MULTITHREADED ? "multithreaded" : "single-threaded");
  }
}

TEST_F(SimCom, UndoingAnInitialisationTheThreadFoundIsAProblem) {
  machine.com().threadsStartInitialised(COINIT_APARTMENTTHREADED);
  RunThread(UninitialisesWhatItFound);
  EXPECT_THAT(machine.problems(), ElementsAre(HasSubstr("undoes an initialisation that its code did not make")));
  winsim::Machine::fresh();
}

TEST_F(SimCom, SecurityIsSetOncePerProcess) {
  auto secure = [] {
    return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  };
  EXPECT_EQ(CO_E_NOTINITIALIZED, secure());
  ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  EXPECT_EQ(S_OK, secure());
  EXPECT_EQ(RPC_E_TOO_LATE, secure());
  EXPECT_TRUE(machine.com().securitySet());
  CoUninitialize();

  winsim::Machine::fresh();
  machine.com().securitySetBefore();
  ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  EXPECT_EQ(RPC_E_TOO_LATE, secure());
  CoUninitialize();
}

TEST_F(SimCom, CreationNeedsCOMARegisteredClassAndAnInterfaceItHas) {
  struct Case { const char* what; bool initialised; CLSID clsid; IID iid; HRESULT hr; };
  for (const Case& c : {Case{"no COM", false, winsim::kTaskSchedulerClass, winsim::kIidTaskService, CO_E_NOTINITIALIZED},
                        Case{"unknown class", true, kUnknownClass, winsim::kIidTaskService, REGDB_E_CLASSNOTREG},
                        Case{"interface it lacks", true, winsim::kTaskSchedulerClass, winsim::kIidTaskFolder, E_NOINTERFACE}}) {
    SCOPED_TRACE(c.what);
    if (c.initialised) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* object = &object;
    EXPECT_EQ(c.hr, CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, &object));
    EXPECT_EQ(nullptr, object);
    if (c.initialised) CoUninitialize();
    EndCase(c.what);
  }
}

TEST_F(SimCom, AnObjectIsALeakUntilReleasedAndMayNotOutliveCOM) {
  ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  ITaskService* service = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(winsim::kTaskSchedulerClass, nullptr, CLSCTX_INPROC_SERVER, winsim::kIidTaskService,
                                   reinterpret_cast<void**>(&service)));
  EXPECT_THAT(machine.leaks(), UnorderedElementsAre(HasSubstr("COM object ITaskService"), HasSubstr("COM initialisation")));
  EXPECT_EQ(2u, service->AddRef());
  EXPECT_EQ(1u, service->Release());
  CoUninitialize();
  EXPECT_THAT(machine.problems(), ElementsAre(HasSubstr("ITaskService still held when COM ended")));
  EXPECT_EQ(0u, service->Release());
  EXPECT_EQ(0u, service->Release());
  EXPECT_THAT(machine.problems(), SizeIs(2));
  EXPECT_THAT(machine.problems()[1], HasSubstr("ITaskService::Release called on an object already released"));
  EXPECT_THAT(machine.leaks(), IsEmpty());
  winsim::Machine::fresh();
}

TEST_F(SimCom, AnAutomationStringCopiesItsTextAfterItsLengthInBytes) {
  BSTR s = SysAllocString(L"Pelmo Rastik");
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(std::wstring(L"Pelmo Rastik"), s);
  EXPECT_EQ(12 * sizeof(WCHAR), static_cast<size_t>(s[-1]));
  EXPECT_THAT(machine.leaks(), ElementsAre(HasSubstr("\"Pelmo Rastik\" from SysAllocString")));
  SysFreeString(s);
  SysFreeString(nullptr);
  EXPECT_EQ(nullptr, SysAllocString(nullptr));
  BSTR empty = SysAllocString(L"");
  ASSERT_NE(nullptr, empty) << "an empty text is a string all the same";
  SysFreeString(empty);
}

TEST_F(SimCom, AStringThatCannotBeMadeIsNullAndASecondFreeIsAProblem) {
  machine.fail("SysAllocString", L"\\", E_OUTOFMEMORY);
  EXPECT_EQ(nullptr, SysAllocString(L"\\"));
  BSTR s = SysAllocString(L"other");
  ASSERT_NE(nullptr, s);
  SysFreeString(s);
  EXPECT_THAT(machine.problems(), IsEmpty());
  SysFreeString(s);
  EXPECT_THAT(machine.problems(), ElementsAre(HasSubstr("SysFreeString: unknown or already closed automation string")));
  winsim::Machine::fresh();
}

TEST_F(SimCom, ClearingAVariantReleasesWhatItHolds) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(VT_EMPTY, v.vt);
  EXPECT_EQ(S_OK, VariantClear(&v));
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(L"held");
  EXPECT_EQ(S_OK, VariantClear(&v));
  EXPECT_EQ(VT_EMPTY, v.vt);
  EXPECT_THAT(machine.leaks(), IsEmpty());
  v.vt = 0x7777;
  EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&v));
  EXPECT_THAT(machine.calls("VariantClear")[1].args, ElementsAre(L"\"held\""));
}

}  // namespace
