// The simulated file system: listings, path forms, the refusals of deletion, links, attribute
// changes and the searches the leak report names.
#include <windows.h>

#include <string>
#include <vector>

#include "machine_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using winsim::Allow;

namespace {

class SimFiles : public MachineTest {
 protected:
  // Every name a search of `pattern` gives, or the error it ends with ("error N").
  std::vector<std::wstring> List(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return {L"error " + std::to_wstring(GetLastError())};
    do names.push_back(data.cFileName);
    while (FindNextFileW(search, &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(search));
    return names;
  }
  // The attributes of `path`, or the error ("error N").
  std::wstring Attributes(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a == INVALID_FILE_ATTRIBUTES ? L"error " + std::to_wstring(GetLastError()) : std::to_wstring(a);
  }
  // The error a call ends with, 0 for success.
  static DWORD ErrorOf(BOOL ok) { return ok ? 0 : GetLastError(); }
};

TEST_F(SimFiles, ListsDotsFirstThenEntriesInStagedOrderWithTheirStoredCase) {
  machine.files().folder(L"C:\\x\\Zeta");
  machine.files().file(L"C:\\x\\alpha.txt");
  machine.files().file(L"C:\\x\\.config");
  EXPECT_THAT(List(L"c:\\X\\*.*"), ElementsAre(L".", L"..", L"Zeta", L"alpha.txt", L".config"));
  EXPECT_THAT(List(L"C:\\x\\*.txt"), ElementsAre(L"alpha.txt"));
  EXPECT_THAT(List(L"C:\\x\\ALPHA.TXT"), ElementsAre(L"alpha.txt"));
  EXPECT_THAT(List(L"C:\\*"), ElementsAre(L"x")) << "a drive's root lists no dots";
  EXPECT_THAT(List(L"C:\\x\\Zeta\\*.*"), ElementsAre(L".", L".."));
  EXPECT_THAT(List(L"C:\\x\\missing.txt"), ElementsAre(L"error 2"));
  EXPECT_THAT(List(L"C:\\nowhere\\*.*"), ElementsAre(L"error 3"));
  EXPECT_THAT(List(L"C:\\x\\alpha.txt\\*.*"), ElementsAre(L"error 267"));
}

TEST_F(SimFiles, SearchSkipsEntriesRemovedMeanwhileAndShowsWhileOpen) {
  machine.files().file(L"C:\\x\\a.txt");
  machine.files().file(L"C:\\x\\b.txt");
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(L"C:\\x\\*.*", &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  EXPECT_THAT(machine.leaks(), ElementsAre("search of C:\\x\\*.*"));
  EXPECT_TRUE(DeleteFileW(L"C:\\x\\a.txt"));
  ASSERT_TRUE(FindNextFileW(search, &data));
  ASSERT_TRUE(FindNextFileW(search, &data));
  EXPECT_EQ(std::wstring(L"b.txt"), data.cFileName);
  EXPECT_TRUE(FindClose(search));
  EXPECT_FALSE(FindClose(search));
  EXPECT_THAT(machine.problems(), ElementsAre("FindClose: unknown or already closed search"));
  winsim::Machine::fresh();
}

// Paths are normalised as the Win32 calls do; extended paths are taken as written.
TEST_F(SimFiles, NormalisesPathsAsWindowsDoes) {
  machine.files().file(L"C:\\x\\alpha.txt");
  machine.files().file(L"C:\\x\\...");
  machine.files().file(L"C:\\" + std::wstring(300, L'l') + L"\\deep.txt");
  machine.system().currentFolder(L"C:\\x");
  const std::wstring file = std::to_wstring(FILE_ATTRIBUTE_ARCHIVE);
  const std::wstring folder = std::to_wstring(FILE_ATTRIBUTE_DIRECTORY);
  struct Case { std::wstring path, attributes; };
  for (const Case& c : std::initializer_list<Case>{
           {L"C:\\x\\.\\alpha.txt", file},
           {L"C:\\x\\y\\..\\alpha.txt", file},
           {L"C:/x/alpha.txt", file},
           {L"C:\\x\\alpha.txt. .", file},       // trailing dots and blanks of the last segment
           {L"C:\\x.\\alpha.txt", file},         // one trailing dot of an inner segment
           {L"C:\\x\\...", folder},              // the last segment's dots: the folder before it
           {L"\\\\?\\C:\\x\\...", file},         // taken as written
           {L"\\\\?\\C:\\x\\.\\alpha.txt", L"error 3"},  // no "." segment there
           {L"alpha.txt", file},                 // the current folder's
           {L"\\x\\alpha.txt", file},            // the current drive's
           {L"C:\\" + std::wstring(300, L'l') + L"\\deep.txt", L"error 3"},  // beyond 259 characters
           {L"\\\\?\\C:\\" + std::wstring(300, L'l') + L"\\deep.txt", file},
           {L"C:\\x\\missing\\alpha.txt", L"error 3"},
           {L"C:\\x\\alpha.txt\\more", L"error 3"},
           {L"D:\\x", L"error 3"},
       }) {
    EXPECT_EQ(c.attributes, Attributes(c.path)) << Narrow(c.path);
  }
}

TEST_F(SimFiles, DeletionRefusalsAsOnWindows) {
  struct Case { const char* what; bool folder; DWORD error; };
  const std::wstring target = L"C:\\x\\target";
  for (const Case& c : std::initializer_list<Case>{
           {"plain file", false, 0},
           {"read-only file", false, ERROR_ACCESS_DENIED},
           {"file held open", false, ERROR_SHARING_VIOLATION},
           {"file, no right to delete it or in its folder", false, ERROR_ACCESS_DENIED},
           {"file, its folder may delete children", false, 0},
           {"empty folder", true, 0},
           {"read-only folder", true, ERROR_ACCESS_DENIED},
           {"folder not empty", true, ERROR_DIR_NOT_EMPTY},
           {"folder held open", true, ERROR_SHARING_VIOLATION},
       }) {
    const std::string what = c.what;
    auto entry = c.folder ? machine.files().folder(target) : machine.files().file(target);
    if (what.find("read-only") != std::string::npos) entry.readOnly();
    if (what.find("held open") != std::string::npos) entry.heldOpen();
    if (what == "folder not empty") machine.files().file(target + L"\\inner.txt");
    if (what.find("right") != std::string::npos || what.find("may delete") != std::string::npos) {
      entry.access({Allow(winsim::sids::kAdministrators, FILE_GENERIC_READ)});
      const ACCESS_MASK folderRights = what.find("may delete") != std::string::npos ? FILE_DELETE_CHILD : FILE_GENERIC_READ;
      machine.files().folder(L"C:\\x").access({Allow(winsim::sids::kAdministrators, folderRights)});
    }
    SetLastError(0);
    const DWORD error = ErrorOf(c.folder ? RemoveDirectoryW(target.c_str()) : DeleteFileW(target.c_str()));
    EXPECT_EQ(c.error, error) << what;
    EXPECT_EQ(c.error != 0, machine.files().exists(target)) << what;
    EndCase(what);
  }
}

TEST_F(SimFiles, WrongKindOrMissingObjectIsRefused) {
  machine.files().file(L"C:\\x\\file.txt");
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ErrorOf(DeleteFileW(L"C:\\x")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), ErrorOf(RemoveDirectoryW(L"C:\\x\\file.txt")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ErrorOf(DeleteFileW(L"C:\\x\\missing")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), ErrorOf(DeleteFileW(L"C:\\nowhere\\missing")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ErrorOf(RemoveDirectoryW(L"C:\\x\\missing")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ErrorOf(RemoveDirectoryW(L"C:\\")));
}

// A link leads paths through it to its target; removing it removes the link alone, whatever its
// target holds.
TEST_F(SimFiles, LinksLeadToTheirTargetsAndGoAlone) {
  machine.files().file(L"C:\\Shared\\Data\\keep.dat");
  machine.files().file(L"C:\\Shared\\note.txt");
  machine.files().folderLink(L"C:\\x\\data", L"C:\\Shared\\Data");
  machine.files().fileLink(L"C:\\x\\note.txt", L"C:\\Shared\\note.txt");
  EXPECT_EQ(std::to_wstring(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT), Attributes(L"C:\\x\\data"));
  EXPECT_EQ(std::to_wstring(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT), Attributes(L"C:\\x\\note.txt"));
  EXPECT_THAT(List(L"C:\\x\\data\\*.*"), ElementsAre(L".", L"..", L"keep.dat"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ErrorOf(DeleteFileW(L"C:\\x\\data")));
  EXPECT_TRUE(RemoveDirectoryW(L"C:\\x\\data"));
  EXPECT_TRUE(DeleteFileW(L"C:\\x\\note.txt"));
  EXPECT_THAT(machine.files().tree(L"C:\\Shared"),
              ElementsAre(L"C:\\Shared\\Data", L"C:\\Shared\\Data\\keep.dat", L"C:\\Shared\\note.txt"));
  EXPECT_THAT(machine.files().entries(L"C:\\x"), IsEmpty());
}

TEST_F(SimFiles, AttributeChangeNeedsItsRightAndKeepsTheKind) {
  machine.files().folder(L"C:\\x").readOnly();
  machine.files().file(L"C:\\x\\locked.txt").readOnly().access({Allow(winsim::sids::kAdministrators, FILE_GENERIC_READ)});
  EXPECT_TRUE(SetFileAttributesW(L"C:\\x", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN), machine.files().attributes(L"C:\\x"));
  EXPECT_TRUE(SetFileAttributesW(L"C:\\x", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), machine.files().attributes(L"C:\\x"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ErrorOf(SetFileAttributesW(L"C:\\x\\locked.txt", 0)));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE), machine.files().attributes(L"C:\\x\\locked.txt"));
}

TEST_F(SimFiles, ListingNeedsItsRight) {
  machine.files().file(L"C:\\x\\a.txt");
  machine.files().folder(L"C:\\x").access({Allow(winsim::sids::kAdministrators, FILE_TRAVERSE)});
  EXPECT_THAT(List(L"C:\\x\\*.*"), ElementsAre(L"error 5"));
  EXPECT_EQ(std::to_wstring(FILE_ATTRIBUTE_ARCHIVE), Attributes(L"C:\\x\\a.txt")) << "no traverse check";
}

}  // namespace
