// The simulated machine's own checks where the product relies on Windows' exact behaviour.
#include <windows.h>

#include "machine_test.h"

using ::testing::ElementsAre;

using SimSystem = MachineTest;

// A module path that does not fit with its null: Windows XP fills the buffer without a
// terminator and leaves the last error; Vista and later write a terminated cut and set
// ERROR_INSUFFICIENT_BUFFER. Both return the buffer's size.
TEST_F(SimSystem, ModulePathThatDoesNotFitIsCutAsTheWindowsVersionCutsIt) {
  struct Case { DWORD major; DWORD size; DWORD result; const WCHAR* written; DWORD error; };
  for (const Case& c : std::initializer_list<Case>{
           {5, 18, 17, L"C:\\Kits\\Setup.exe\0#", ERROR_SUCCESS},  // 17 characters: fits with its null
           {5, 17, 17, L"C:\\Kits\\Setup.exe##", 0xDEAD},
           {5, 4, 4, L"C:\\K###############", 0xDEAD},
           {5, 0, 0, L"###################", 0xDEAD},
           {6, 18, 17, L"C:\\Kits\\Setup.exe\0#", ERROR_SUCCESS},
           {6, 17, 17, L"C:\\Kits\\Setup.ex\0##", ERROR_INSUFFICIENT_BUFFER},
           {6, 4, 4, L"C:\\\0###############", ERROR_INSUFFICIENT_BUFFER},
           {6, 1, 1, L"\0##################", ERROR_INSUFFICIENT_BUFFER},
           {6, 0, 0, L"###################", ERROR_INSUFFICIENT_BUFFER}}) {
    machine.system().programPath(L"C:\\Kits\\Setup.exe").version(c.major, 1, c.major == 5 ? 2600 : 7601);
    WCHAR buf[19];
    std::fill(std::begin(buf), std::end(buf), L'#');
    SetLastError(0xDEAD);
    EXPECT_EQ(c.result, GetModuleFileNameW(nullptr, buf, c.size)) << c.major << " size " << c.size;
    EXPECT_EQ(std::wstring(c.written, 19), std::wstring(buf, 19)) << c.major << " size " << c.size;
    EXPECT_EQ(c.error, GetLastError()) << c.major << " size " << c.size;
    EndCase("version " + std::to_string(c.major) + ", size " + std::to_string(c.size));
  }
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

// PostQuitMessage queues nothing: it marks the thread, and one WM_QUIT with the last code given
// comes when no posted message is left, also after messages posted later; a peek that does not
// remove it leaves it, and it comes once.
TEST_F(SimSystem, QuitComesOnceAfterEveryPostedMessageWithTheLastCode) {
  PostQuitMessage(3);
  machine.messages().post(WM_USER + 1);
  PostQuitMessage(5);
  EXPECT_EQ(1u, machine.messages().pending().size());
  MSG m = {};
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), m.message);
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  EXPECT_EQ(FALSE, GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  EXPECT_EQ(5u, m.wParam);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

// The quit comes to a call whose range leaves out the messages still queued.
TEST_F(SimSystem, QuitComesToARangeThatLeavesOutTheQueuedMessages) {
  machine.messages().post(WM_USER + 1);
  PostQuitMessage(7);
  MSG m = {};
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  EXPECT_EQ(7u, m.wParam);
  EXPECT_EQ(TRUE, GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), m.message);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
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
