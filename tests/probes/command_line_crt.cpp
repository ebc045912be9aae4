// Probe: the lpCmdLine that the C run-time's start-up hands a Unicode wWinMain (-municode), for
// each of the cases; on the host, what the simulated machine's start-up gives.
#include "command_line_cases.h"
#include "probe.h"

#ifdef PROBE_HOST
int ProbeMain(const std::vector<std::wstring>&) {
  return SayCasesOnHost(L"C:\\Probes\\command_line_crt.exe",
                        [] { return winsim::machine().system().startupArguments(); });
}
#else
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int) {
  if (!RunCasesAsChildren()) Say(L"  -> " + Quote(lpCmdLine));
  return 0;
}
#endif
