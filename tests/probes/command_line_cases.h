// The command lines on which the probes watch the start-up split: blanks, tabs and control
// characters after the name, quotes that switch in and out, nothing after the name.
#pragma once

#include <string>
#include <vector>

#include "probe.h"

inline const std::vector<std::wstring>& CommandLineCases() {
  static const std::vector<std::wstring> cases = {
      L"\"C:\\Probes\\x.exe\" /qn",
      L"\"C:\\Probe Dir\\x.exe\"  MYPROP=a  /qn  ",
      L"C:\\Probes\\x.exe\t\targ",
      L"x.exe\x01\x1f arg",
      L"\"C:\\Pro\"be\"s x.exe\" rest",
      L"x\"y z\"w.exe tail",
      L"\"unclosed quote rest",
      L"x.exe",
      L"x.exe   ",
  };
  return cases;
}

#ifdef PROBE_HOST
#include "winsim/machine.h"

// On the host: each case made the simulated machine's command line, and `split()` printed.
template <class Split>
int SayCasesOnHost(const wchar_t* programPath, Split split) {
  for (const std::wstring& line : CommandLineCases()) {
    ProbeBegin(programPath);
    winsim::machine().system().commandLine(line);
    Say(L"case " + Quote(line));
    Say(L"  -> " + Quote(split()));
  }
  return 0;
}
#endif

// Under Windows: starts this program anew once per case, with the case as its whole command
// line, and lets each run print its split (it knows itself by PROBE_CHILD). Returns false in
// such a run, true in the run that started them.
bool RunCasesAsChildren();
