// What a fidelity probe uses on either build: one probe program is built against the simulated
// machine (host) and for Windows (run under Wine), and both print the same observations when
// the simulation behaves as Windows does. The staging calls make the same state on both: on the
// host through the simulated machine, on Windows through the real API.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The probe's own part: called with the run's arguments (a label such as "xp" or none).
int ProbeMain(const std::vector<std::wstring>& args);

// Begins a run as the program `programPath` (under Wine the runner places the program there;
// the host machine is made fresh with that path).
void ProbeBegin(const std::wstring& programPath);
// Registry staging under HKLM: the key (and its parents) created, and a REG_SZ value stored
// with or without its terminating null. Paths are "HKLM\\SOFTWARE\\...".
void StageKey(const std::wstring& path);
void StageString(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text, bool withNull);
// The Windows version that the run reports (host only: under Wine the runner sets it).
void StageVersion(DWORD major, DWORD minor, DWORD build);
// The run's label ("xp", "win7" or none) from its arguments, with the version staged to match:
// Windows XP SP3 (5.1.2600) or Windows 7 SP1 (6.1.7601).
std::wstring StageVersionOfLabel(const std::vector<std::wstring>& args);

// A running process of the image `path` (a copy of the probe under Wine, started with the
// argument "sleep" and waited for until its module name can be read); its identifier, 0 when
// it cannot be started. The probe ends it.
DWORD StageProcess(const std::wstring& path);
// True in such a copy (under Wine), after it has slept long enough to be examined: the probe
// then does nothing else. False in the probe itself.
bool RunAsStagedProcess(const std::vector<std::wstring>& args);

// One line of observations on the standard output, UTF-8.
void Say(const std::wstring& line);
// `count` characters as a JSON string, nulls and other control characters escaped.
std::wstring Quote(const WCHAR* text, size_t count);
std::wstring Quote(const std::wstring& text);
std::wstring Number(long long value);
std::wstring Hex(DWORD value);

// ---- files (the files probe) ----
// Makes the folder `path` and the folders above it.
void StageFolder(const std::wstring& path);
// Makes an empty file at `path` (a drive path or an extended one; its folder exists) and, when
// `attributes` is not 0, sets them.
void StageFile(const std::wstring& path, DWORD attributes);

// Registry paths below HKLM\SOFTWARE\Probes, and the key opened for reading (0 on failure).
HKEY OpenProbeKey(const std::wstring& path, REGSAM access);
