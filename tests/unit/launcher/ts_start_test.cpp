// Vista and later: the Launcher writes one debug line and starts "ts.exe" from its own folder,
// hidden, with its command line exactly as the start-up handed it over.
#include <shellapi.h>

#include "launcher_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::wstring kQuotedLauncher = L"\"" + kLauncherPath + L"\"";
const std::wstring kTsPath = kLauncherFolder + L"\\ts.exe";

class TsStart : public LauncherTest {
 protected:
  void StageLauncher() override {
    LauncherTest::StageLauncher();
    machine.system().version(6, 0, 6002);
  }
  // The one launch is "ts.exe" at `tsPath`, opened hidden with `parameters` and no folder
  // (so it inherits the Launcher's current folder), and the one debug line names both.
  void ExpectTsStarted(const std::wstring& tsPath, const std::wstring& parameters) {
    auto launches = machine.shell().launches();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("ShellExecuteW", launches[0].api);
    EXPECT_FALSE(launches[0].owner);
    EXPECT_EQ(L"open", launches[0].verb);
    EXPECT_EQ(Narrow(tsPath), Narrow(launches[0].file));
    EXPECT_EQ(Narrow(parameters), Narrow(launches[0].parameters));
    EXPECT_EQ(L"(null)", launches[0].directory);
    EXPECT_EQ(SW_HIDE, launches[0].show);
    EXPECT_THAT(machine.debugLines(), ElementsAre(kLogTag + tsPath + L" " + parameters + L"\n"));
  }
};

TEST_F(TsStart, HandsOverTheCommandLineAfterTheProgramName) {
  struct Case { std::wstring commandLine, parameters; };
  for (const Case& c : std::initializer_list<Case>{
           {kQuotedLauncher, L""},  // no arguments: the line ends in the blank before "\n"
           {kQuotedLauncher + L" --device 3", L"--device 3"},
           // Blanks after the name are dropped; inner quotes and trailing blanks stay.
           {kQuotedLauncher + L"   \t/q \"a b\"  ", L"/q \"a b\"  "},
           // The quoted name runs on to the first blank outside the quotes.
           {kQuotedLauncher + L"/x", L""},
           {kQuotedLauncher + L"/x /y", L"/y"},
           // The program is found from the module, not from the name on the command line.
           {L"Launcher\t\t-v", L"-v"},
       }) {
    EXPECT_EQ(0, Launch(c.commandLine));
    ExpectTsStarted(kTsPath, c.parameters);
    EndCase(Narrow(c.commandLine));
  }
}

TEST_F(TsStart, TsIsBesideTheLauncher) {
  struct Case { std::wstring modulePath, tsPath; };
  const std::wstring deepFolder = L"C:\\" + std::wstring(249, L'd');  // 252 characters
  for (const Case& c : std::initializer_list<Case>{
           {L"C:\\Launcher.exe", L"C:\\ts.exe"},                   // a drive's root: "C:" is the folder
           {L"Launcher.exe", L"Launcher.exe\\ts.exe"},             // no backslash: the path stays whole
           {deepFolder + L"\\L.exe", deepFolder + L"\\ts.exe"},    // 259 characters still fit
       }) {
    machine.system().programPath(c.modulePath);
    // A relative path is found from the current folder, C:\Kits.
    machine.files().file(c.tsPath.find(L':') == std::wstring::npos ? L"C:\\Kits\\" + c.tsPath : c.tsPath);
    EXPECT_EQ(0, LaunchWith(L"-a"));
    ExpectTsStarted(c.tsPath, L"-a");
    EndCase(Narrow(c.modulePath));
  }
}

TEST_F(TsStart, LongLogLineIsCutWhileTsGetsTheWholeCommandLine) {
  const std::wstring arguments = L"/data " + std::wstring(1100, L'x');
  EXPECT_EQ(0, LaunchWith(arguments));
  auto launches = machine.shell().launches();
  ASSERT_EQ(1u, launches.size());
  EXPECT_EQ(arguments, launches[0].parameters);
  const std::wstring whole = kLogTag + kTsPath + L" " + arguments + L"\n";
  EXPECT_THAT(machine.debugLines(), ElementsAre(whole.substr(0, 1023)));
}

// The shell refuses, or "ts.exe" is not beside the Launcher: the line is written all the same.
TEST_F(TsStart, FailedStartGoesUnnoticed) {
  for (bool tsMissing : {false, true}) {
    const char* label = tsMissing ? "ts.exe missing" : "the shell refuses";
    if (tsMissing)
      machine.files().remove(kTsPath);
    else
      machine.fail("ShellExecuteW", kTsPath, SE_ERR_FNF);
    EXPECT_EQ(0, LaunchWith(L"--device 3")) << label;
    EXPECT_THAT(machine.debugLines(), ElementsAre(kLogTag + kTsPath + L" --device 3\n")) << label;
    EXPECT_THAT(machine.shell().launches(), IsEmpty()) << label;
    EndCase(label);
  }
}

// A path that was cut names another file: nothing is logged or started.
TEST_F(TsStart, NothingStartsFromAPathThatWasCutOrNeverRead) {
  for (const PathThatDoesNotFit& c : PathsThatDoNotFit(L"ts.exe")) {
    StagePath(c);
    EXPECT_EQ(0, LaunchWith(L"--device 3 --port COM4")) << c.what;
    EXPECT_THAT(machine.shell().launches(), IsEmpty()) << c.what;
    EXPECT_THAT(machine.debugLines(), IsEmpty()) << c.what;
    EndCase(c.what);
  }
}

}  // namespace
