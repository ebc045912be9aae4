// The probes' build-specific part on the host: a fresh simulated machine, staged through the
// test-facing API, and a plain main().
#include <cstdio>

#include "probe.h"
#include "winsim/machine.h"

void ProbeBegin(const std::wstring& programPath) {
  winsim::Machine::fresh();
  winsim::machine().system().programPath(programPath).commandLine(L"\"" + programPath + L"\"");
}

void StageKey(const std::wstring& path) { winsim::machine().registry().key(path); }

void StageString(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text, bool withNull) {
  winsim::RegistryKey key = winsim::machine().registry().key(keyPath);
  if (withNull)
    key.string(name, text);
  else
    key.stringNoNull(name, text);
}

void StageVersion(DWORD major, DWORD minor, DWORD build) { winsim::machine().system().version(major, minor, build); }

void StageFolder(const std::wstring& path) { winsim::machine().files().folder(path); }

void StageFile(const std::wstring& path, DWORD attributes) {
  winsim::FileEntry file = winsim::machine().files().file(path);
  if (attributes != 0) file.attributes(attributes);
}

DWORD StageProcess(const std::wstring& path) { return winsim::machine().processes().running(path).pid(); }

bool RunAsStagedProcess(const std::vector<std::wstring>&) { return false; }

void Say(const std::wstring& line) {
  std::string utf8;
  for (wchar_t c : line) {
    unsigned u = static_cast<unsigned>(c);
    if (u < 0x80) {
      utf8 += static_cast<char>(u);
    } else if (u < 0x800) {
      utf8 += static_cast<char>(0xC0 | (u >> 6));
      utf8 += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (u >> 12));
      utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  std::printf("%s\n", utf8.c_str());
}

int main(int argc, char** argv) {
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i], argv[i] + std::char_traits<char>::length(argv[i]));
  return ProbeMain(args);
}
