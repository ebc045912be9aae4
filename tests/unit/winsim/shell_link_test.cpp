// The simulated shell link: a link file loads and hands out its stored target, raw or expanded;
// another file does not load.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "machine_test.h"

namespace {

const wchar_t kLink[] = L"C:\\Links\\Tool.lnk";

class SimShellLink : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // COM is entered before the object is made, and TearDown undoes it; an initialisation the
    // thread does not undo shows in the machine's leaks.
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link_)));
    // Load goes through this interface of the same object, so what it loads is what GetPath on
    // link_ hands out.
    ASSERT_EQ(S_OK, link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_)));
  }
  void TearDown() override {
    // Both objects are released before CoUninitialize, because ending COM while an object the
    // thread made is still held is a problem.
    file_->Release();
    link_->Release();
    CoUninitialize();
    MachineTest::TearDown();
  }
  // GetPath into `chars` characters: the result and the text.
  std::pair<HRESULT, std::wstring> Path(int chars, DWORD flags) {
    // One more place than the bound holds the null set below, so the text read back stops after
    // `chars` characters even when GetPath writes nothing; for example, Path(6, ...) holds six '#'
    // and a null.
    std::vector<WCHAR> buffer(chars + 1, L'#');
    buffer[chars] = L'\0';  // a failed call writes nothing
    // The bound given to GetPath is `chars`, not the buffer's size, so a cut is measured against
    // the caller's number.
    HRESULT hr = link_->GetPath(buffer.data(), chars, nullptr, flags);
    return {hr, buffer.data()};
  }
  IShellLinkW* link_ = nullptr;
  IPersistFile* file_ = nullptr;
};

TEST_F(SimShellLink, HandsOutTheStoredTargetRawOrExpanded) {
  machine.system().environment(L"ProgramFiles", L"C:\\Program Files");
  // One variable is set and one is not, so expansion is seen to replace %ProgramFiles% and leave
  // %Missing% as written.
  machine.shell().link(kLink, L"%ProgramFiles%\\Vornak\\%Missing%\\Tool.exe");
  ASSERT_EQ(S_OK, file_->Load(kLink, STGM_READ));
  EXPECT_EQ(std::make_pair(S_OK, std::wstring(L"%ProgramFiles%\\Vornak\\%Missing%\\Tool.exe")), Path(MAX_PATH, SLGP_RAWPATH));
  EXPECT_EQ(std::make_pair(S_OK, std::wstring(L"C:\\Program Files\\Vornak\\%Missing%\\Tool.exe")), Path(MAX_PATH, 0));
  // A bound of 6 takes five characters and the null, and the cut still answers S_OK.
  EXPECT_EQ(std::make_pair(S_OK, std::wstring(L"%Prog")), Path(6, SLGP_RAWPATH)) << "cut to the buffer";
}

TEST_F(SimShellLink, AnEmptyTargetGivesSFalseAndAStagedResultIsAnswered) {
  machine.shell().link(kLink, L"");
  ASSERT_EQ(S_OK, file_->Load(kLink, STGM_READ));
  EXPECT_EQ(std::make_pair(S_FALSE, std::wstring()), Path(MAX_PATH, SLGP_RAWPATH));
  // The third argument stages the result GetPath gives, and the link is loaded again so the new
  // record is read.
  machine.shell().link(kLink, L"C:\\Tool.exe", S_FALSE);
  ASSERT_EQ(S_OK, file_->Load(kLink, STGM_READ));
  EXPECT_EQ(std::make_pair(S_FALSE, std::wstring(L"C:\\Tool.exe")), Path(MAX_PATH, SLGP_RAWPATH));
}

TEST_F(SimShellLink, OnlyALinkFileLoads) {
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), file_->Load(kLink, STGM_READ)) << "no file";
  // A plain file now exists at the path, so Load finds it but answers E_FAIL because it is not a
  // link.
  machine.files().file(kLink);
  EXPECT_EQ(E_FAIL, file_->Load(kLink, STGM_READ)) << "not a link";
  EXPECT_EQ(std::make_pair(S_FALSE, std::wstring()), Path(MAX_PATH, SLGP_RAWPATH)) << "nothing loaded";
}

TEST_F(SimShellLink, EachCallCanBeMadeToFail) {
  machine.shell().link(kLink, L"C:\\Tool.exe");
  // A count of 1 fails only the next Load of kLink, which is why the Load after it succeeds.
  machine.fail("IPersistFile::Load", kLink, E_ACCESSDENIED, 1);
  EXPECT_EQ(E_ACCESSDENIED, file_->Load(kLink, STGM_READ));
  ASSERT_EQ(S_OK, file_->Load(kLink, STGM_READ));
  // Without a count the fault stays for every GetPath on kLink.
  machine.fail("IShellLinkW::GetPath", kLink, E_OUTOFMEMORY);
  EXPECT_EQ(E_OUTOFMEMORY, Path(MAX_PATH, SLGP_RAWPATH).first);
  machine.fail("ShellLink::QueryInterface", IID_IPersistFile, E_NOINTERFACE);
  // The out-pointer starts non-null, so the check after the call shows that a refused
  // QueryInterface clears it.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, link_->QueryInterface(IID_IPersistFile, &other));
  EXPECT_EQ(nullptr, other);
}

}  // namespace
