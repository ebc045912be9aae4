// Probe: how GetVersion packs the version and how GetVersionExW fills the plain structure, on
// Windows XP and Windows 7 (the run's argument; under Wine the runner sets the version).
#include "probe.h"

int ProbeMain(const std::vector<std::wstring>& args) {
  ProbeBegin(L"C:\\Probes\\version.exe");
  const std::wstring label = StageVersionOfLabel(args);
  Say(label + L": GetVersion " + Hex(GetVersion()));
  union {
    OSVERSIONINFOW plain;
    BYTE room[1024];
  } info = {};
  info.plain.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  BOOL result = GetVersionExW(&info.plain);
  Say(label + L": GetVersionExW " + Number(result) + L" major " + Number(info.plain.dwMajorVersion) + L" minor " +
      Number(info.plain.dwMinorVersion) + L" build " + Number(info.plain.dwBuildNumber) + L" platform " +
      Number(info.plain.dwPlatformId));
  info.plain.dwOSVersionInfoSize = 0;
  Say(label + L": GetVersionExW with size 0: " + Number(GetVersionExW(&info.plain)));
  return 0;
}
