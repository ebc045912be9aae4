// Setup's debug-output lines: tag, bounded formatting, and the 255-character limit.
#include "debug_log.h"

#include <string>

#include "setup_test.h"

using ::testing::ElementsAre;

using DebugLog = MachineTest;

TEST_F(DebugLog, SendsTagAndMessageAsOneLineOfAtMost255Characters) {
  const std::wstring tag = LOG_TAG;
  const size_t room = 255 - tag.size();  // characters of message that fit behind the tag
  // fits plus the line break makes exactly 255 characters with the tag; oneMore already fills all
  // 255 with the tag, so the break is what gets cut.
  const std::wstring fits(room - 1, L'f');
  const std::wstring oneMore(room, L'm');
  // 600 characters of path push the line far past 255, so the expected line is the whole text cut
  // to 255 characters.
  const std::wstring path = L"C:\\" + std::wstring(600, L'p') + L"\\data\\409.msi";
  struct Case {
    const char* what;
    const WCHAR* format;
    std::wstring argument;
    std::wstring line;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a line", L"Install new version\n", L"", tag + L"Install new version\n"},
           {"nothing added", L"Remove MSI-based package", L"", tag + L"Remove MSI-based package"},
           {"255 exactly", L"%s\n", fits, tag + fits + L"\n"},
           {"one more: the break is dropped", L"%s\n", oneMore, tag + oneMore},
           {"long path cut", L"Try to launch %s\n", path, (tag + L"Try to launch " + path).substr(0, 255)},
       }) {
    // Every case passes an argument, even the formats with no conversion, where it goes unused.
    WriteDebugLog(c.format, c.argument.c_str());
    EXPECT_THAT(machine.debugLines(), ElementsAre(c.line)) << c.what;
    EndCase(c.what);
  }
}

TEST_F(DebugLog, WritesUnsignedNumbersInDecimal) {
  // 508u is passed as an unsigned int, the type that %u reads from the arguments.
  WriteDebugLog(L"Process %u stopped\n", 508u);
  EXPECT_THAT(machine.debugLines(), ElementsAre(Tagged(L"Process 508 stopped\n")));
}
