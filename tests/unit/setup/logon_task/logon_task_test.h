// What the logon-task module's tests share: the task name Setup passes and the worker's steps
// as the journal names them.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine_test.h"
#include "setup/logon_task/logon_start.h"

inline const WCHAR kTask[] = L"Pelmo Rastik";
inline const WCHAR kRoot[] = L"\\";

class LogonStartTest : public MachineTest {
 protected:
  // The worker's COM and Task Scheduler steps and its releases, in the order they were made.
  std::vector<std::string> Steps() const {
    static const std::vector<std::string> kSteps = {
        "CoInitializeEx",        "CoInitializeSecurity",    "CoCreateInstance",
        "ITaskService::Connect", "ITaskService::GetFolder", "ITaskFolder::DeleteTask",
        "ITaskService::Release", "ITaskFolder::Release",    "CoUninitialize"};
    std::vector<std::string> steps;
    for (const std::string& name : machine.callNames())
      if (std::find(kSteps.begin(), kSteps.end(), name) != kSteps.end()) steps.push_back(name);
    return steps;
  }
  size_t Count(const char* api) const { return machine.calls(api).size(); }
};
