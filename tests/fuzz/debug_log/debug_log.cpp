// Fuzz target: WriteDebugLog with every format Setup logs with (collected from Setup's sources)
// and arbitrary arguments.
// Input: one byte that picks the format, then one argument per directive in order: a text for
// "%s", four bytes for "%u".
// Checks: exactly one line is sent; it is terminated (AddressSanitizer watches the line's
// buffer), at most 255 characters long, and equal to the reference model's line.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug_log.h"
#include "fuzz_input.h"
#include "winsim/machine.h"

namespace {

const WCHAR* const kFormats[] = {
#include "log_formats.inc"
};
constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);
constexpr size_t kMaxArguments = 4;  // the most directives one format may hold here
constexpr size_t kLineChars = 255;   // the longest line, its terminator not counted

struct Argument {
  std::unique_ptr<fuzz::ExactText> text;  // "%s"; null for "%u"
  DWORD number = 0;
};

// The directives of a format in order: 's' or 'u'. The model knows these and "%%" alone.
std::wstring Directives(const std::wstring& format) {
  std::wstring kinds;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') continue;
    const WCHAR kind = ++i < format.size() ? format[i] : L'\0';
    fuzz::Require(kind == L's' || kind == L'u' || kind == L'%',
                  "Setup logs with a directive the model does not know: \"" + fuzz::Show(format) + "\"");
    if (kind != L'%') kinds.push_back(kind);
  }
  fuzz::Require(kinds.size() <= kMaxArguments, "a format with more than " + std::to_string(kMaxArguments) +
                                                   " directives: \"" + fuzz::Show(format) + "\"");
  return kinds;
}

// The reference model, from the rules: the tag, then the format with "%s" replaced by the
// argument's text up to its null and "%u" by the number in decimal, all cut after the 255th
// character.
std::wstring ModelLine(const std::wstring& format, const std::vector<Argument>& arguments) {
  std::wstring line;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') {
      line.push_back(format[i]);
      continue;
    }
    const WCHAR kind = format[++i];
    if (kind == L'%') line.push_back(L'%');
    else if (kind == L's') line += arguments[next++].text->str();
    else line += std::to_wstring(arguments[next++].number);
  }
  return fuzz::SetupLogLine(line);
}

// Calls WriteDebugLog with the arguments as a caller would pass them: a wide text pointer for
// each "%s", a DWORD for each "%u".
template <typename... Passed>
void Send(const WCHAR* format, const std::vector<Argument>& arguments, size_t next, Passed... passed) {
  if constexpr (sizeof...(Passed) < kMaxArguments) {
    if (next < arguments.size()) {
      const Argument& a = arguments[next];
      if (a.text) Send(format, arguments, next + 1, passed..., static_cast<const WCHAR*>(a.text->get()));
      else Send(format, arguments, next + 1, passed..., a.number);
      return;
    }
  }
  WriteDebugLog(format, passed...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winsim::Machine& machine = winsim::Machine::fresh();
  fuzz::Input input(data, size);
  const std::wstring format = kFormats[input.byte() % kFormatCount];
  std::vector<Argument> arguments;
  for (WCHAR kind : Directives(format)) {
    Argument a;
    if (kind == L's') a.text = std::make_unique<fuzz::ExactText>(input.text());
    else a.number = input.dword();
    arguments.push_back(std::move(a));
  }

  Send(format.c_str(), arguments, 0);

  const std::vector<std::wstring> lines = machine.debugLines();
  fuzz::Require(lines.size() == 1, std::to_string(lines.size()) + " lines sent for \"" + fuzz::Show(format) + "\"");
  fuzz::Require(lines[0].size() <= kLineChars, "a line of " + std::to_string(lines[0].size()) + " characters");
  fuzz::RequireEqual(ModelLine(format, arguments), lines[0], "the line for \"" + fuzz::Show(format) + "\"");
  fuzz::RequireMachineClean();
  return 0;
}
