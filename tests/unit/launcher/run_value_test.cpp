// Before Vista: the Launcher sets the Run value "PelmoRastik" to the bare path of
// "PelmoRastik.exe" in its folder when its command line is longer than 16 characters, and
// deletes the value otherwise. It writes no debug line and starts nothing.
#include "launcher_test.h"

#include <cstring>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::wstring kOldTarget = L"D:\\Old\\PelmoRastik.exe";
const std::wstring kRunTarget = kLauncherFolder + L"\\PelmoRastik.exe";
const std::wstring k16 = L"--port COM4 -q 1";   // 16 characters
const std::wstring k17 = L"--port COM4 -q 12";  // 17 characters

// The bytes Windows keeps for a REG_SZ value: the text and its terminating null.
std::vector<BYTE> StringBytes(const std::wstring& text) {
  std::vector<BYTE> bytes((text.size() + 1) * sizeof(WCHAR));
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

class RunValue : public LauncherTest {
 protected:
  void StageLauncher() override {
    LauncherTest::StageLauncher();
    machine.system().version(5, 1, 2600);
    if (withRunKey) machine.registry().key(kRunKeyPath).string(L"Other", L"C:\\Other.exe");
  }
  bool withRunKey = true;  // the Run key with one other program's value in it
  void ExpectValue(const std::wstring& path, const std::string& what) {
    winsim::RegistryValue v = machine.registry().value(kRunKeyPath, L"PelmoRastik");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), v.type) << what;
    EXPECT_EQ(StringBytes(path), v.bytes) << what;
  }
  void ExpectNoValue(const std::string& what) {
    EXPECT_FALSE(machine.registry().hasValue(kRunKeyPath, L"PelmoRastik")) << what;
  }
  void ExpectOnlyTheRunValueTouched(const std::string& what) {
    EXPECT_EQ(L"C:\\Other.exe", machine.registry().value(kRunKeyPath, L"Other").text()) << what;
    EXPECT_THAT(machine.shell().launches(), IsEmpty()) << what;
    EXPECT_THAT(machine.debugLines(), IsEmpty()) << what;
  }
};

TEST_F(RunValue, LengthOfTheCommandLineDecides) {
  const std::wstring quoted = L"\"" + kLauncherPath + L"\"";
  struct Case { const char* what; std::wstring commandLine; bool earlier, set; };
  for (const Case& c : std::initializer_list<Case>{
           {"no arguments", quoted, true, false},
           {"no arguments, no value", quoted, false, false},
           {"16 characters", quoted + L" " + k16, true, false},
           {"16 with trailing blanks", quoted + L" --port COM4 -q  ", true, false},
           {"blanks before the arguments do not count", quoted + L"    \t" + k16, true, false},
           {"17 characters overwrite", quoted + L" " + k17, true, true},
           {"17 characters, no value before", quoted + L" " + k17, false, true},
           {"17 with trailing blanks", quoted + L" --port COM4 -q 1 ", true, true},
       }) {
    if (c.earlier) machine.registry().key(kRunKeyPath).string(L"PelmoRastik", kOldTarget);
    EXPECT_EQ(0, Launch(c.commandLine)) << c.what;
    if (c.set)
      ExpectValue(kRunTarget, c.what);
    else
      ExpectNoValue(c.what);
    ExpectOnlyTheRunValueTouched(c.what);
    EndCase(c.what);
  }
}

TEST_F(RunValue, TargetIsBesideTheLauncher) {
  struct Case { std::wstring modulePath, runTarget; };
  const std::wstring deepFolder = L"C:\\" + std::wstring(240, L'd');  // 243 characters
  for (const Case& c : std::initializer_list<Case>{
           {L"C:\\Launcher.exe", L"C:\\PelmoRastik.exe"},              // a drive's root
           {L"Launcher.exe", L"Launcher.exe\\PelmoRastik.exe"},        // no backslash: the path stays whole
           {deepFolder + L"\\L.exe", deepFolder + L"\\PelmoRastik.exe"},  // 259 characters still fit
       }) {
    machine.system().programPath(c.modulePath);
    EXPECT_EQ(0, LaunchWith(k17));
    ExpectValue(c.runTarget, Narrow(c.modulePath));
    EndCase(Narrow(c.modulePath));
  }
}

TEST_F(RunValue, KeyIsOpenedForReadAndWriteInTheProgramsOwnView) {
  LaunchWith(k17);
  auto opens = machine.calls("RegOpenKeyExW");
  ASSERT_EQ(1u, opens.size());
  EXPECT_THAT(opens[0].args, ElementsAre(kRunKeyPath, L"0x0", L"0x2001f"));
  EXPECT_EQ(0u, machine.registry().accessAsked() & (KEY_WOW64_32KEY | KEY_WOW64_64KEY));
}

// A user without write access to the machine's Run key changes nothing.
TEST_F(RunValue, KeyThatCannotBeOpenedForWritingEndsTheRun) {
  for (const std::wstring& arguments : {k16, k17}) {
    machine.registry().key(kRunKeyPath).string(L"PelmoRastik", kOldTarget).refuse(KEY_SET_VALUE);
    EXPECT_EQ(0, LaunchWith(arguments));
    ExpectValue(kOldTarget, Narrow(arguments));
    ExpectOnlyTheRunValueTouched(Narrow(arguments));
    EndCase(Narrow(arguments));
  }
}

// A machine without the Run key: the Launcher does not create it.
class RunValueWithoutRunKey : public RunValue {
 protected:
  RunValueWithoutRunKey() { withRunKey = false; }
};

TEST_F(RunValueWithoutRunKey, MissingKeyIsNotCreated) {
  for (const std::wstring& arguments : {k16, k17}) {
    machine.registry().key(kRunKeyPath.substr(0, kRunKeyPath.rfind(L'\\')));
    EXPECT_EQ(0, LaunchWith(arguments));
    EXPECT_FALSE(machine.registry().exists(kRunKeyPath)) << Narrow(arguments);
    EndCase(Narrow(arguments));
  }
}

// A path that was cut names another file: it is never stored, while a short command line
// still deletes the value, which needs no path.
TEST_F(RunValue, NoValueIsSetFromAPathThatWasCutOrNeverRead) {
  for (const PathThatDoesNotFit& c : PathsThatDoNotFit(L"PelmoRastik.exe")) {
    machine.registry().key(kRunKeyPath).string(L"PelmoRastik", kOldTarget);
    StagePath(c);
    EXPECT_EQ(0, LaunchWith(k17)) << c.what;
    ExpectValue(kOldTarget, c.what);

    EXPECT_EQ(0, LaunchWith(k16)) << c.what;
    ExpectNoValue(c.what);
    ExpectOnlyTheRunValueTouched(c.what);
    EndCase(c.what);
  }
}

}  // namespace
