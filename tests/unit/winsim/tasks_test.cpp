// The simulated Task Scheduler: folders of named tasks behind ITaskService and ITaskFolder,
// its answers, its faults, and the gate that holds a call until the test lets it go.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>

#include <thread>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A missing folder or task answers with this, the Win32 file-not-found error as an HRESULT.
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
// GetFolder answers with this before Connect has succeeded.
const HRESULT kNotConnected = static_cast<HRESULT>(0x800704E3);

// A test that talks to the Task Scheduler from its own thread, in the multithreaded apartment.
class SimTasks : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // COM is entered before the service is made; TearDown releases the service and then ends COM,
    // since ending it while an object is held is a problem.
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    ASSERT_EQ(S_OK, CoCreateInstance(winsim::kTaskSchedulerClass, nullptr, CLSCTX_INPROC_SERVER, winsim::kIidTaskService,
                                     reinterpret_cast<void**>(&service)));
  }
  void TearDown() override {
    // The check is needed because the path-problem test releases the service itself and sets it to
    // null.
    if (service) service->Release();
    CoUninitialize();
    MachineTest::TearDown();
  }
  // All four arguments are empty VARIANTs, and the machine records each as "empty".
  HRESULT Connect() {
    VARIANT empty;
    VariantInit(&empty);
    return service->Connect(empty, empty, empty, empty);
  }
  // GetFolder with its path as an automation string.
  HRESULT GetFolder(const WCHAR* path, ITaskFolder** folder) {
    // The path is passed as a real automation string, because the service rejects a plain wide
    // string; the string is freed once the call returns.
    BSTR s = SysAllocString(path);
    HRESULT hr = service->GetFolder(s, folder);
    SysFreeString(s);
    return hr;
  }
  HRESULT DeleteTask(ITaskFolder* folder, const WCHAR* name) {
    BSTR s = SysAllocString(name);
    HRESULT hr = folder->DeleteTask(s, 0);
    SysFreeString(s);
    return hr;
  }
  ITaskService* service = nullptr;
};

TEST_F(SimTasks, DeletesANamedTaskOfOneFolderOnly) {
  // The same name is staged in two folders, so deleting it from the root must leave the \Vornak
  // task in place.
  machine.tasks().task(L"\\", L"Pelmo Rastik").task(L"\\", L"Kept").task(L"\\Vornak", L"Pelmo Rastik");
  ASSERT_EQ(S_OK, Connect());
  ITaskFolder* root = nullptr;
  ASSERT_EQ(S_OK, GetFolder(L"\\", &root));
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(S_OK, DeleteTask(root, L"PELMO rastik")) << "names compare without regard to case";
  // The first delete removed the task, so deleting it again finds nothing; an empty name finds
  // nothing either.
  EXPECT_EQ(kNotFound, DeleteTask(root, L"Pelmo Rastik"));
  EXPECT_EQ(kNotFound, DeleteTask(root, L""));
  root->Release();
  EXPECT_THAT(machine.tasks().tasks(L"\\"), ElementsAre(L"Kept"));
  EXPECT_TRUE(machine.tasks().exists(L"\\Vornak", L"Pelmo Rastik"));
  // The recorded arguments keep the name as the caller spelt it, with the flags as "0".
  EXPECT_THAT(machine.calls("ITaskFolder::DeleteTask")[0].args, ElementsAre(L"PELMO rastik", L"0"));
}

TEST_F(SimTasks, FoldersAreGivenOnlyAfterConnectAndOnlyWhenTheyExist) {
  ITaskFolder* folder = nullptr;
  EXPECT_EQ(kNotConnected, GetFolder(L"\\", &folder));
  EXPECT_EQ(S_OK, Connect());
  EXPECT_EQ(kNotFound, GetFolder(L"\\Vornak", &folder));
  // A refused GetFolder leaves the out-pointer null.
  EXPECT_EQ(nullptr, folder);
  // Staging a task creates its folder, so the next GetFolder finds it even after Connect.
  machine.tasks().task(L"\\Vornak", L"Pelmo Rastik");
  EXPECT_EQ(S_OK, GetFolder(L"\\Vornak", &folder));
  ASSERT_NE(nullptr, folder);
  EXPECT_EQ(S_OK, DeleteTask(folder, L"Pelmo Rastik"));
  folder->Release();
  EXPECT_THAT(machine.calls("ITaskService::Connect")[0].args, ElementsAre(L"empty", L"empty", L"empty", L"empty"));
}

TEST_F(SimTasks, APathThatIsNotAnAutomationStringIsAProblem) {
  ASSERT_EQ(S_OK, Connect());
  WCHAR plain[] = L"\\";
  ITaskFolder* folder = nullptr;
  EXPECT_EQ(E_INVALIDARG, service->GetFolder(plain, &folder));
  EXPECT_THAT(machine.problems(), ElementsAre(HasSubstr("not an automation string")));
  // The service is released and COM is ended before Machine::fresh() drops the recorded problem;
  // COM is then entered again so that TearDown's CoUninitialize has an initialisation to undo.
  service->Release();
  service = nullptr;
  CoUninitialize();
  winsim::Machine::fresh();
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // for TearDown
}

TEST_F(SimTasks, StagedAnswersComeBeforeTheCallActs) {
  machine.tasks().task(L"\\", L"Pelmo Rastik");
  // With a count of 1 only the first Connect is refused, and the second one connects.
  machine.fail("ITaskService::Connect", E_ACCESSDENIED, 1);
  EXPECT_EQ(E_ACCESSDENIED, Connect());
  EXPECT_EQ(S_OK, Connect());
  machine.fail("ITaskService::GetFolder", L"\\", S_OK, 1);
  // The out-pointer starts at its own address, so any write by the staged S_OK answer would show.
  ITaskFolder* folder = reinterpret_cast<ITaskFolder*>(&folder);
  EXPECT_EQ(S_OK, GetFolder(L"\\", &folder));
  EXPECT_EQ(reinterpret_cast<ITaskFolder*>(&folder), folder) << "a staged answer leaves the out-pointer alone";
  ASSERT_EQ(S_OK, GetFolder(L"\\", &folder));
  // The staged fault names the task in lower case and still catches the mixed-case call; because
  // the answer comes before the call acts, the task survives.
  machine.fail("ITaskFolder::DeleteTask", L"pelmo rastik", E_ACCESSDENIED);
  EXPECT_EQ(E_ACCESSDENIED, DeleteTask(folder, L"Pelmo Rastik"));
  folder->Release();
  EXPECT_TRUE(machine.tasks().exists(L"\\", L"Pelmo Rastik"));
}

TEST_F(SimTasks, AGateHoldsACallUntilReleasedWithTheMachineFreeMeanwhile) {
  machine.tasks().hold("ITaskService::Connect");
  HRESULT held = E_FAIL;
  std::thread caller([&] {
    // Apartments are per thread, so the worker enters its own multithreaded apartment before it
    // calls Connect.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    held = Connect();
    CoUninitialize();
  });
  ASSERT_TRUE(machine.tasks().waitUntilHeld("ITaskService::Connect"));
  // The held call is recorded, and the machine answers other calls meanwhile.
  EXPECT_EQ(1u, machine.calls("ITaskService::Connect").size());
  // GetVersion answers while Connect is held, which shows the held call does not keep the machine
  // to itself.
  EXPECT_EQ(6u, LOBYTE(GetVersion()));
  machine.tasks().release("ITaskService::Connect");
  // The worker is joined before `held` is read, so its write is complete and visible.
  caller.join();
  EXPECT_EQ(S_OK, held);
  EXPECT_EQ(S_OK, Connect()) << "an open gate holds nothing";
}

}  // namespace
