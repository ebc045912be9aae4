// Probe: the command line that Setup's framework start-up stores in m_lpCmdLine, for each of
// the cases. Under Windows the framework's own entry runs; on the host the same split is made
// from the simulated machine's GetCommandLineW.
#include <afxwin.h>

#include "command_line_cases.h"
#include "probe.h"

#ifdef PROBE_HOST
int ProbeMain(const std::vector<std::wstring>&) {
  return SayCasesOnHost(L"C:\\Probes\\command_line_framework.exe",
                        [] { return std::wstring(AfxSkipProgramName(GetCommandLineW())); });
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
