// Fuzz target: Setup started with an arbitrary process command line, through the framework's
// entry, which forms m_lpCmdLine from GetCommandLineW.
// Input: the whole input is the command line (UTF-16 code units; a null in it ends it, as it
// ends the text that GetCommandLineW hands out).
// Checks: m_lpCmdLine and the parameters with which the package is opened are the reference
// model's split of the line; the exit code is 0; nothing is left open.
#include <afxwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "startup_model.h"
#include "winsim/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winsim::Machine& machine = winsim::Machine::fresh();
  const std::wstring commandLine = fuzz::Input(data, size).rest();
  machine.system().commandLine(commandLine);
  machine.files().file(L"C:\\Kits\\data\\409.msi");  // the package beside Setup, which a start needs

  WCHAR unused[] = L"";
  const int exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, unused, SW_SHOWNORMAL);

  const std::wstring expected = fuzz::ModelArguments(commandLine);
  const std::string line = " of the command line \"" + fuzz::Show(commandLine) + "\"";
  fuzz::Require(exitCode == 0, "Setup's exit code is " + std::to_string(exitCode));
  fuzz::RequireEqual(expected, AfxGetApp()->m_lpCmdLine, "m_lpCmdLine" + line);
  const std::vector<winsim::ShellLaunch> launches = machine.shell().launches();
  fuzz::Require(launches.size() == 1, "the package was opened " + std::to_string(launches.size()) + " times");
  fuzz::RequireEqual(expected, launches[0].parameters, "the package's parameters" + line);
  fuzz::RequireMachineClean();
  return 0;
}
