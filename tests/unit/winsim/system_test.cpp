// The simulated machine's own checks where the product relies on Windows' exact behaviour.
#include <windows.h>

#include "machine_test.h"

using ::testing::ElementsAre;

using SimSystem = MachineTest;

TEST_F(SimSystem, ModulePathThatDoesNotFitFillsTheBufferWithoutTerminator) {
  machine.system().programPath(L"C:\\Kits\\Setup.exe");
  WCHAR buf[8];
  std::fill(std::begin(buf), std::end(buf), L'#');
  EXPECT_EQ(4u, GetModuleFileNameW(nullptr, buf, 4));
  EXPECT_EQ(std::wstring(L"C:\\K####"), std::wstring(buf, 8));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

TEST_F(SimSystem, FaultsAreNamedAndCounted) {
  machine.fail("GetWindowsDirectoryW", ERROR_ACCESS_DENIED, 1);
  WCHAR buf[MAX_PATH];
  EXPECT_EQ(0u, GetWindowsDirectoryW(buf, MAX_PATH));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_EQ(10u, GetWindowsDirectoryW(buf, MAX_PATH));
  EXPECT_EQ(std::wstring(L"C:\\Windows"), buf);
  EXPECT_THAT(machine.callNames(), ElementsAre("GetWindowsDirectoryW", "GetWindowsDirectoryW"));
}

TEST_F(SimSystem, QuitMessageEndsGetMessage) {
  machine.messages().post(WM_USER + 1);
  PostQuitMessage(3);
  MSG m;
  EXPECT_EQ(TRUE, GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), m.message);
  EXPECT_EQ(FALSE, GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(3u, m.wParam);
}

TEST_F(SimSystem, GetVersionPacksMajorMinorAndBuild) {
  machine.system().version(5, 1, 2600);
  EXPECT_EQ(0x0A280105u, GetVersion());
  machine.system().version(4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS);
  EXPECT_EQ(0x80000A04u, GetVersion() & 0x8000FFFFu);
}

// A staged command line holding a null ends there for the run-time start-up as it does for
// GetCommandLineW: nothing behind the null reaches lpCmdLine.
TEST_F(SimSystem, StartupArgumentsEndAtTheCommandLinesFirstNull) {
  using namespace std::string_literals;
  struct Case { std::wstring line, arguments; };
  for (const Case& c : std::initializer_list<Case>{
           {L"\0"s, L""},
           {L"\"a\0\" b"s, L""},
           {L"a\0 b"s, L""},
           {L"a b\0c"s, L"b"},
           {L"a \0 b"s, L""},
       }) {
    machine.system().commandLine(c.line);
    EXPECT_EQ(c.arguments, machine.system().startupArguments()) << Narrow(c.line);
    EXPECT_EQ(c.line.substr(0, c.line.find(L'\0')), std::wstring(GetCommandLineW()));
  }
}
