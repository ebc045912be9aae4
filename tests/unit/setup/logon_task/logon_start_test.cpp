// DisableLogonStartup on one caller: its refusals, the worker's steps and clean-up on every
// path, and its result.
#include "logon_task_test.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
const WCHAR kTaskSchedulerClass[] = L"{0F87369F-A4E5-4CFC-BD3E-73E6154572DD}";
const WCHAR kITaskService[] = L"{2FABA4C7-4DA9-4013-9697-20CC3FD40F85}";

using LogonStart = LogonStartTest;

TEST_F(LogonStart, DeletesTheTaskFromTheRootFolderOnAWorkerItWaitsForWithoutDispatching) {
  machine.tasks().task(kRoot, kTask).task(kRoot, L"Kept");
  machine.messages().post(WM_USER + 7);
  EXPECT_EQ(0, DisableLogonStartup(kTask));
  EXPECT_THAT(machine.tasks().tasks(kRoot), ElementsAre(L"Kept"));
  EXPECT_EQ(1u, machine.messages().pending().size()) << "the waiting caller dispatches nothing";
  EXPECT_EQ(0u, Count("PeekMessageW"));

  auto create = machine.calls("CreateThread");
  ASSERT_EQ(1u, create.size());
  EXPECT_THAT(create[0].args, ElementsAre(L"(null)", L"0", L"(null)", L"0x0"));
  auto wait = machine.calls("WaitForSingleObject");
  ASSERT_EQ(1u, wait.size());
  EXPECT_EQ(L"4294967295", wait[0].args[1]) << "no time-out";
  EXPECT_EQ(1u, Count("GetExitCodeThread"));
  EXPECT_EQ(1u, Count("CloseHandle"));

  // The worker: each string made just before the call that takes it and freed right after it,
  // the connection's VARIANTs cleared after it, the service released before the folder.
  std::vector<std::string> worker;
  for (const winsim::Call& c : machine.journal()) {
    if (c.api != "GetVersion" && c.api != "CreateThread" && c.api != "WaitForSingleObject" &&
        c.api != "GetExitCodeThread" && c.api != "CloseHandle")
      worker.push_back(c.api);
  }
  EXPECT_THAT(worker, ElementsAreArray({
      "CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance",
      "VariantInit", "VariantInit", "VariantInit", "VariantInit", "ITaskService::Connect",
      "VariantClear", "VariantClear", "VariantClear", "VariantClear",
      "SysAllocString", "ITaskService::GetFolder", "SysFreeString",
      "SysAllocString", "ITaskFolder::DeleteTask", "SysFreeString",
      "ITaskService::Release", "ITaskFolder::Release", "CoUninitialize"}));
  EXPECT_THAT(machine.calls("CoInitializeEx")[0].args, ElementsAre(L"(null)", L"0x0"));
  EXPECT_THAT(machine.calls("CoInitializeSecurity")[0].args,
              ElementsAre(L"(null)", L"-1", L"(null)", L"(null)", L"6", L"3", L"(null)", L"0x0", L"(null)"));
  EXPECT_THAT(machine.calls("CoCreateInstance")[0].args,
              ElementsAre(kTaskSchedulerClass, L"(null)", L"0x1", kITaskService));
  EXPECT_THAT(machine.calls("ITaskService::Connect")[0].args, ElementsAre(L"empty", L"empty", L"empty", L"empty"));
  EXPECT_THAT(machine.calls("ITaskService::GetFolder")[0].args, ElementsAre(L"\\"));
  EXPECT_THAT(machine.calls("ITaskFolder::DeleteTask")[0].args, ElementsAre(kTask, L"0"));
}

TEST_F(LogonStart, RefusesANullNameBeforeAskingTheVersion) {
  for (DWORD major : {6u, 5u}) {
    machine.system().version(major, 1);
    EXPECT_EQ(-1, DisableLogonStartup(nullptr));
    EXPECT_THAT(machine.callNames(), IsEmpty()) << "no version asked, no thread started";
    EndCase("Windows " + std::to_string(major));
  }
}

// Only the low byte of GetVersion counts: the major version, 6 or more.
TEST_F(LogonStart, RunsFromMajorVersionSixWhateverTheMinorVersionAndPlatform) {
  struct Case { DWORD major, minor, platform; int result; };
  for (const Case& c : {Case{5, 0, VER_PLATFORM_WIN32_NT, -1}, Case{5, 1, VER_PLATFORM_WIN32_NT, -1},
                        Case{5, 2, VER_PLATFORM_WIN32_NT, -1}, Case{6, 0, VER_PLATFORM_WIN32_NT, 0},
                        Case{6, 1, VER_PLATFORM_WIN32_NT, 0}, Case{6, 3, VER_PLATFORM_WIN32_NT, 0},
                        Case{10, 0, VER_PLATFORM_WIN32_NT, 0}, Case{6, 0, VER_PLATFORM_WIN32_WINDOWS, 0}}) {
    std::string label = std::to_string(c.major) + "." + std::to_string(c.minor) + " platform " + std::to_string(c.platform);
    machine.system().version(c.major, c.minor, 0, c.platform);
    machine.tasks().task(kRoot, kTask);
    EXPECT_EQ(c.result, DisableLogonStartup(kTask)) << label;
    EXPECT_EQ(c.result != 0, machine.tasks().exists(kRoot, kTask)) << label;
    EXPECT_EQ(c.result == 0 ? 1u : 0u, Count("CreateThread")) << label;
    EndCase(label);
  }
}

// Whatever the Task Scheduler answers to the deletion, the result is that it was asked.
TEST_F(LogonStart, ReturnsZeroOnceTheDeletionWasAsked) {
  struct Case { const char* what; const WCHAR* name; const WCHAR* stagedFolder; bool refused; bool staysStaged; };
  for (const Case& c : {Case{"no such task", kTask, nullptr, false, false},
                        Case{"deletion refused", kTask, kRoot, true, true},
                        Case{"empty name", L"", kRoot, false, true},
                        Case{"task in another folder only", kTask, L"\\Vornak", false, true}}) {
    if (c.stagedFolder) machine.tasks().task(c.stagedFolder, kTask);
    if (c.refused) machine.fail("ITaskFolder::DeleteTask", E_ACCESSDENIED);
    EXPECT_EQ(0, DisableLogonStartup(c.name)) << c.what;
    auto deletions = machine.calls("ITaskFolder::DeleteTask");
    ASSERT_EQ(1u, deletions.size()) << c.what;
    EXPECT_EQ(c.name, deletions[0].args[0]) << c.what;
    if (c.stagedFolder) {
      EXPECT_EQ(c.staysStaged, machine.tasks().exists(c.stagedFolder, kTask)) << c.what;
    }
    EndCase(c.what);
  }
}

// Each failing step ends the worker with its HRESULT: no later step is taken, and what had been
// acquired is given back. The guard is clear afterwards, so the next call deletes the task.
TEST_F(LogonStart, AFailingStepEndsTheWorkerWithItsResultAndCleansUp) {
  struct Case {
    const char* api;
    const WCHAR* target;
    HRESULT code;
    HRESULT result;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"CoInitializeEx", L"", E_OUTOFMEMORY, E_OUTOFMEMORY, {"CoInitializeEx"}},
      {"CoInitializeSecurity", L"", E_ACCESSDENIED, E_ACCESSDENIED,
       {"CoInitializeEx", "CoInitializeSecurity", "CoUninitialize"}},
      {"CoCreateInstance", kTaskSchedulerClass, REGDB_E_CLASSNOTREG, REGDB_E_CLASSNOTREG,
       {"CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance", "CoUninitialize"}},
      {"ITaskService::Connect", L"", E_ACCESSDENIED, E_ACCESSDENIED,
       {"CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance", "ITaskService::Connect", "ITaskService::Release",
        "CoUninitialize"}},
      {"ITaskService::GetFolder", kRoot, kNotFound, kNotFound,
       {"CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance", "ITaskService::Connect", "ITaskService::GetFolder",
        "ITaskService::Release", "CoUninitialize"}},
      // A success that gives no folder is no success.
      {"ITaskService::GetFolder", kRoot, S_OK, E_POINTER,
       {"CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance", "ITaskService::Connect", "ITaskService::GetFolder",
        "ITaskService::Release", "CoUninitialize"}},
      // The automation strings: the root folder's path, then the task's name.
      {"SysAllocString", kRoot, E_OUTOFMEMORY, E_OUTOFMEMORY,
       {"CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance", "ITaskService::Connect", "ITaskService::Release",
        "CoUninitialize"}},
      {"SysAllocString", kTask, E_OUTOFMEMORY, E_OUTOFMEMORY,
       {"CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance", "ITaskService::Connect", "ITaskService::GetFolder",
        "ITaskService::Release", "ITaskFolder::Release", "CoUninitialize"}},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.api) + " " + winsim::Narrow(c.target) + " answering " + std::to_string(c.code);
    machine.tasks().task(kRoot, kTask);
    machine.fail(c.api, c.target, c.code, 1);
    EXPECT_EQ(c.result, DisableLogonStartup(kTask)) << label;
    EXPECT_EQ(c.steps, Steps()) << label;
    EXPECT_TRUE(machine.tasks().exists(kRoot, kTask)) << label;
    EXPECT_EQ(1u, Count("CloseHandle")) << label;
    EXPECT_THAT(machine.leaks(), IsEmpty()) << label;

    EXPECT_EQ(0, DisableLogonStartup(kTask)) << label << ": the next call";
    EXPECT_FALSE(machine.tasks().exists(kRoot, kTask)) << label << ": the next call";
    EndCase(label);
  }
}

TEST_F(LogonStart, ASecondCallGoesOnPastSecuritySetAlready) {
  machine.tasks().task(kRoot, kTask).task(kRoot, L"Second");
  EXPECT_EQ(0, DisableLogonStartup(kTask));
  EXPECT_TRUE(machine.com().securitySet());
  EXPECT_EQ(0, DisableLogonStartup(L"Second"));  // its CoInitializeSecurity answers RPC_E_TOO_LATE
  EXPECT_THAT(machine.tasks().tasks(kRoot), IsEmpty());
  EXPECT_EQ(2u, Count("CoInitializeSecurity"));
  EXPECT_EQ(2u, Count("CloseHandle"));
}

// COM set up on the worker before the module's code runs: in the same model it is used as it
// is, security included, and the module's own initialisation undone; in another model it is
// left to whoever made it.
TEST_F(LogonStart, UsesCOMAlreadyOnTheWorkerInEitherModel) {
  struct Case { const char* what; DWORD model; std::vector<std::string> steps; };
  const std::vector<Case> cases = {
      {"multithreaded", COINIT_MULTITHREADED,
       {"CoInitializeEx", "CoCreateInstance", "ITaskService::Connect", "ITaskService::GetFolder",
        "ITaskFolder::DeleteTask", "ITaskService::Release", "ITaskFolder::Release", "CoUninitialize"}},
      {"single-threaded", COINIT_APARTMENTTHREADED,
       {"CoInitializeEx", "CoInitializeSecurity", "CoCreateInstance", "ITaskService::Connect",
        "ITaskService::GetFolder", "ITaskFolder::DeleteTask", "ITaskService::Release", "ITaskFolder::Release"}},
  };
  for (const Case& c : cases) {
    machine.com().threadsStartInitialised(c.model);
    machine.tasks().task(kRoot, kTask);
    EXPECT_EQ(0, DisableLogonStartup(kTask)) << c.what;
    EXPECT_EQ(c.steps, Steps()) << c.what;
    EXPECT_FALSE(machine.tasks().exists(kRoot, kTask)) << c.what;
    EndCase(c.what);
  }
}

// A worker that cannot be created gives its error as an HRESULT, not the 0 of a deletion asked,
// and leaves the module free for the next call.
TEST_F(LogonStart, AWorkerThatCannotBeCreatedGivesItsErrorAndLeavesTheModuleFree) {
  struct Case { DWORD error; HRESULT result; };
  for (const Case& c : {Case{ERROR_NOT_ENOUGH_MEMORY, HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)},
                        Case{ERROR_SUCCESS, E_FAIL}}) {
    std::string label = "last error " + std::to_string(c.error);
    machine.tasks().task(kRoot, kTask);
    machine.fail("CreateThread", static_cast<LONG>(c.error), 1);
    EXPECT_EQ(c.result, DisableLogonStartup(kTask)) << label;
    EXPECT_THAT(Steps(), IsEmpty()) << label;
    EXPECT_EQ(0u, Count("CloseHandle")) << label;
    EXPECT_EQ(0, DisableLogonStartup(kTask)) << label << ": the next call is not refused as busy";
    EXPECT_FALSE(machine.tasks().exists(kRoot, kTask)) << label;
    EndCase(label);
  }
}

}  // namespace
