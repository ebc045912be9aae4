// Reference model of the start-up's split of the process command line, shared by the targets
// of both programs (Setup's framework forms m_lpCmdLine so, and the run-time start-up forms the
// Launcher's lpCmdLine so).
#pragma once

#include <string>

#include "fuzz_input.h"

namespace fuzz {

// From the rules: the command line is the text up to its first null; the program name ends at
// the first character at or below U+0020 that stands outside double quotes (each double quote
// switches between inside and outside), or at the end; every character from U+0001 to U+0020
// after it is skipped; the rest is what the program is handed.
inline std::wstring ModelArguments(const std::wstring& commandLine) {
  const std::wstring line = UpToNull(commandLine);
  size_t at = 0;
  for (bool quoted = false; at < line.size(); ++at) {
    if (line[at] == L'"') quoted = !quoted;
    else if (!quoted && line[at] <= 0x20) break;
  }
  while (at < line.size() && line[at] >= 0x01 && line[at] <= 0x20) ++at;
  return line.substr(at);
}

}  // namespace fuzz
