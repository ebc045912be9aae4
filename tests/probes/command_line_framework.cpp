// Probe: the command line that Setup's framework start-up stores in m_lpCmdLine, for each of
// the cases. Under Windows the framework's own entry runs; on the host the same split is made
// from the simulated machine's GetCommandLineW.
#include <afxwin.h>

#include "command_line_cases.h"
#include "probe.h"

#ifdef PROBE_HOST
#include "winsim/machine.h"

int ProbeMain(const std::vector<std::wstring>&) {
  for (const std::wstring& line : CommandLineCases()) {
    ProbeBegin(L"C:\\Probes\\command_line_framework.exe");
    winsim::machine().system().commandLine(line);
    Say(L"case " + Quote(line));
    Say(L"  -> " + Quote(AfxSkipProgramName(GetCommandLineW())));
  }
  return 0;
}
#else
class CProbeApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    if (!RunCasesAsChildren()) Say(L"  -> " + Quote(m_lpCmdLine));
    return FALSE;
  }
};

CProbeApp theApp;
#endif
