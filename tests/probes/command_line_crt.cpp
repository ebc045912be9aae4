// Probe: the lpCmdLine that the C run-time's start-up hands a Unicode wWinMain (-municode), for
// each of the cases; on the host, what the simulated machine's start-up gives.
#include "command_line_cases.h"
#include "probe.h"

#ifdef PROBE_HOST
#include "winsim/machine.h"

int ProbeMain(const std::vector<std::wstring>&) {
  for (const std::wstring& line : CommandLineCases()) {
    ProbeBegin(L"C:\\Probes\\command_line_crt.exe");
    winsim::machine().system().commandLine(line);
    Say(L"case " + Quote(line));
    Say(L"  -> " + Quote(winsim::machine().system().startupArguments()));
  }
  return 0;
}
#else
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int) {
  if (!RunCasesAsChildren()) Say(L"  -> " + Quote(lpCmdLine));
  return 0;
}
#endif
