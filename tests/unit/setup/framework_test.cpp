// The framework's start-up as Setup runs it: the command line less the program name, the
// application object's message map, the message loop and its exit code, and the end of the
// program when memory runs out.
#include <afxwin.h>

#include <string>

#include "dravelin_app.h"
#include "setup_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Framework = MachineTest;
using FrameworkCommandLine = MachineTest;

TEST_F(FrameworkCommandLine, SkipsTheProgramNameAndTheBlanksAfterIt) {
  struct Case {
    const WCHAR* line;
    const WCHAR* rest;
  };
  for (const Case& c : std::initializer_list<Case>{
           {L"\"C:\\Kits\\Setup.exe\" /passive", L"/passive"},
           {L"\"C:\\Program Files\\Kits\\Setup.exe\"   /qn  /x \"a b\"", L"/qn  /x \"a b\""},
           {L"C:\\Kits\\Setup.exe /passive", L"/passive"},
           {L"\"C:\\Kits\\Setup.exe\"", L""},
           {L"\"C:\\Kits\\Setup.exe\"   ", L""},
           {L"", L""},
           {L"C:\\My\" \"Kits\\Setup.exe /a", L"/a"},  // each quote switches, wherever it stands
           {L"\"C:\\Kits\\Setup.exe /a", L""},         // an unclosed quote runs to the end
           {L"Setup.exe\x01\x1f\t\r\n /a \x01", L"/a \x01"},
           {L"Setup.exe\x00A0/a", L""},  // U+00A0 is no blank
       }) {
    std::wstring line = c.line;
    EXPECT_STREQ(c.rest, AfxSkipProgramName(line.data())) << Narrow(c.line);
    EndCase(Narrow(c.line));
  }
}

TEST_F(Framework, StoresTheStartInTheApplicationObject) {
  machine.system().commandLine(L"\"C:\\Kits\\Setup.exe\"  /passive");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WCHAR runtimeLine[] = L"not used";
  EXPECT_EQ(0, wWinMain(instance, nullptr, runtimeLine, SW_SHOWMINIMIZED));
  ASSERT_EQ(&theApp, AfxGetApp());
  EXPECT_STREQ(L"/passive", theApp.m_lpCmdLine);
  EXPECT_EQ(instance, theApp.m_hInstance);
  EXPECT_EQ(SW_SHOWMINIMIZED, theApp.m_nCmdShow);
}

TEST_F(Framework, TheHelpCommandIsTheOnlyEntryOfSetupsMessageMap) {
  const AFX_MSGMAP* map = CDravelinApp::GetThisMessageMap();
  EXPECT_EQ(map, static_cast<CWinApp&>(theApp).GetMessageMap());
  EXPECT_EQ(CWinApp::GetThisMessageMap(), map->pfnGetBaseMap());
  EXPECT_EQ(CCmdTarget::GetThisMessageMap(), CWinApp::GetThisMessageMap()->pfnGetBaseMap());
  EXPECT_EQ(nullptr, CCmdTarget::GetThisMessageMap()->pfnGetBaseMap);

  const AFX_MSGMAP_ENTRY& help = map->lpEntries[0];
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), help.nMessage);
  EXPECT_EQ(0u, help.nCode);
  EXPECT_EQ(0xE146u, help.nID);
  EXPECT_EQ(0xE146u, help.nLastID);
  EXPECT_TRUE(help.pfn == static_cast<AFX_PMSG>(&CWinApp::OnHelp));
  EXPECT_EQ(static_cast<UINT_PTR>(AfxSig_end), map->lpEntries[1].nSig);
  EXPECT_EQ(nullptr, map->lpEntries[1].pfn);
}

TEST_F(Framework, RunServesTheQueueAndEndsWithTheQuitMessagesCode) {
  machine.messages().post(WM_USER + 1, 2, 3);
  EXPECT_EQ(0, RunSetup(L"\"C:\\Kits\\Setup.exe\""));
  ASSERT_EQ(1u, machine.messages().dispatched().size());
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), machine.messages().dispatched()[0].message);
  ASSERT_EQ(1u, machine.calls("PostQuitMessage").size());
  EXPECT_EQ(L"0", machine.calls("PostQuitMessage")[0].args[0]);
  EXPECT_THAT(machine.messages().pending(), IsEmpty());

  // The code is the one of the quit message that ended the loop, not a fixed 0.
  machine.messages().post(WM_QUIT, 7);
  EXPECT_EQ(7, RunSetup(L"\"C:\\Kits\\Setup.exe\""));
}

TEST_F(Framework, OutOfMemoryEndsTheProgramWithOneLineAndOpensNothing) {
  machine.fail("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(-1, RunSetup(L"\"C:\\Kits\\Setup.exe\" /passive"));
  EXPECT_THAT(machine.debugLines(),
              ElementsAre(Tagged(L"Start Dravelin\n"), Tagged(L"Install new version\n"),
                          L"AfxWinMain: out of memory, the application ends\n"));
  EXPECT_THAT(machine.shell().launches(), IsEmpty());
  EXPECT_THAT(machine.calls("PostQuitMessage"), IsEmpty());
}
