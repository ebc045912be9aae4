// The Launcher takes the "ts.exe" branch on the Windows NT platform from major version 6 on,
// and the Run-value branch on NT 5.x, on any other platform, and when the version cannot be read.
#include "launcher_test.h"

#include "launcher/launcher.h"

namespace {

using VersionBranch = LauncherTest;

TEST_F(VersionBranch, VistaMeansNtFromMajorVersionSix) {
  struct Case { const char* what; DWORD major, minor, platform; bool fails; int vista; };
  for (const Case& c : std::initializer_list<Case>{
           {"XP", 5, 1, VER_PLATFORM_WIN32_NT, false, 0},
           {"Server 2003", 5, 2, VER_PLATFORM_WIN32_NT, false, 0},
           {"Vista", 6, 0, VER_PLATFORM_WIN32_NT, false, 1},
           {"Windows 10", 10, 0, VER_PLATFORM_WIN32_NT, false, 1},
           {"not NT", 6, 0, VER_PLATFORM_WIN32_WINDOWS, false, 0},
           {"version unreadable", 10, 0, VER_PLATFORM_WIN32_NT, true, 0},
       }) {
    machine.system().version(c.major, c.minor, 1000, c.platform);
    if (c.fails) machine.fail("GetVersionExW", ERROR_INVALID_PARAMETER);
    machine.registry().key(kRunKeyPath);
    EXPECT_EQ(c.vista, IsVistaOrLater()) << c.what;
    EXPECT_EQ(0, LaunchWith(L"--device 3 --port COM4")) << c.what;
    EXPECT_EQ(c.vista ? 1u : 0u, machine.shell().launches().size()) << c.what;
    EXPECT_EQ(c.vista ? 1u : 0u, machine.debugLines().size()) << c.what;
    EXPECT_EQ(!c.vista, machine.registry().hasValue(kRunKeyPath, L"PelmoRastik")) << c.what;
    EndCase(c.what);
  }
}

}  // namespace
