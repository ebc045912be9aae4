// Setup's Vista test: the NT platform from major version 6 on, read with the plain version
// structure; 0 when the version cannot be read.
#include "package_removal.h"
#include "setup_test.h"

namespace {

using VistaTest = MachineTest;

TEST_F(VistaTest, VistaMeansNtFromMajorVersionSix) {
  struct Case {
    const char* what;
    DWORD major, minor, platform;
    bool fails;
    int vista;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"XP", 5, 1, VER_PLATFORM_WIN32_NT, false, 0},
           {"Server 2003", 5, 2, VER_PLATFORM_WIN32_NT, false, 0},
           {"Vista", 6, 0, VER_PLATFORM_WIN32_NT, false, 1},
           {"Windows 10", 10, 0, VER_PLATFORM_WIN32_NT, false, 1},
           {"a major version with its top bit set", 0x80000006u, 0, VER_PLATFORM_WIN32_NT, false, 1},
           {"not NT", 6, 0, VER_PLATFORM_WIN32_WINDOWS, false, 0},
           {"version unreadable", 10, 0, VER_PLATFORM_WIN32_NT, true, 0},
       }) {
    machine.system().version(c.major, c.minor, 1000, c.platform);
    if (c.fails) machine.fail("GetVersionExW", ERROR_INVALID_PARAMETER);
    EXPECT_EQ(c.vista, IsVistaOrLater()) << c.what;
    const auto calls = machine.calls("GetVersionExW");
    ASSERT_EQ(1u, calls.size()) << c.what;
    EXPECT_EQ(std::to_wstring(sizeof(OSVERSIONINFOW)), calls[0].args[0]) << c.what << ": the plain structure's size";
    EndCase(c.what);
  }
}

}  // namespace
