// The forced removal of a folder tree: refused and unlistable paths, the walk and its order,
// read-only bits, owners and access lists forced before deletion, links removed as links, what
// stays behind, the Administrators group as the one grantee, paths that outgrow the buffer, and
// the deepest tree walked.
#include "folder_removal.h"

#include <algorithm>
#include <map>

#include "forced_removal_test.h"

namespace forced {
namespace {

class FolderRemoval : public ForcedRemovalTest {
 protected:
  void Remove(const std::wstring& path) { RemoveFolder(path.c_str()); }
  // The calls made on `path` by the steps that every object goes through, in order.
  std::vector<std::wstring> StepsOn(const std::wstring& path) const {
    std::vector<std::wstring> steps;
    for (const winsim::Call& c : machine.journal()) {
      if (c.args.empty() || c.args[0] != path) continue;
      if (c.api == "SetFileSecurityW")
        steps.push_back(c.args[1] == L"0x1" ? L"owner" : L"access list");
      else if (c.api == "SetFileAttributesW" || c.api == "DeleteFileW" || c.api == "RemoveDirectoryW")
        steps.push_back(std::wstring(c.api.begin(), c.api.end()));
    }
    return steps;
  }
  // A tree of an earlier release: files and a sub-folder with a file, in this staging order.
  void StageRelease() {
    machine.files().file(kRelease + L"\\PelmoRastik.exe");
    machine.files().file(kRelease + L"\\bin\\driver.sys");
    machine.files().file(kRelease + L"\\readme.txt");
  }
};

// ---- paths that are refused or cannot be listed ----

TEST_F(FolderRemoval, RefusesPathsOfThreeCharactersOrFewer) {
  struct Case { std::wstring path; bool refused; };
  for (const Case& c : std::initializer_list<Case>{{L"", true}, {L"C:", true}, {L"C:\\", true}, {L"C:\\a", false}}) {
    machine.files().file(L"C:\\a\\b.txt");
    Remove(c.path);
    if (c.refused) {
      EXPECT_THAT(machine.debugLines(), ElementsAre(Tagged(L"RemoveFolder, ignore \"" + c.path + L"\" folder\n")));
      EXPECT_THAT(ObjectCallNames(), ElementsAre("OutputDebugStringW")) << "nothing else happens";
      EXPECT_TRUE(Exists(L"C:\\a\\b.txt"));
    } else {
      EXPECT_THAT(machine.debugLines(), IsEmpty());
      EXPECT_FALSE(Exists(L"C:\\a"));
    }
    EndCase(Narrow(c.path));
  }
}

TEST_F(FolderRemoval, RefusedLineIsExact) {
  Remove(L"C:\\");
  EXPECT_THAT(machine.debugLines(), ElementsAre(L"<PelmoRastik><Dravelin> RemoveFolder, ignore \"C:\\\" folder\n"));
}

// A file, a missing folder and a folder that refuses listing end at the search: no log line, no
// change of attributes, owner or access list, nothing removed.
TEST_F(FolderRemoval, LeavesAPathThatCannotBeListedUntouched) {
  const std::wstring program = kRelease + L"\\PelmoRastik.exe";
  struct Case { const char* what; std::wstring path; bool refusesListing; };
  for (const Case& c : std::initializer_list<Case>{
           {"a file", program, false},
           {"a missing folder", kRelease + L"\\missing", false},
           {"a folder on a missing path", L"D:\\Nowhere\\Pelmo Rastik", false},
           {"a folder that refuses listing", kRelease, true},
       }) {
    StageRelease();
    machine.files().file(program).readOnly();
    if (c.refusesListing)
      machine.files().folder(kRelease).owner(sids::kTrustedInstaller).access({Allow(sids::kSystem, FILE_ALL_ACCESS)});
    const winsim::FileSecurity before = machine.files().security(kRelease);
    const std::vector<std::wstring> tree = machine.files().tree(kRelease);

    Remove(c.path);
    EXPECT_THAT(ObjectCallNames(), ElementsAre("FindFirstFileW")) << c.what;
    EXPECT_THAT(machine.debugLines(), IsEmpty()) << c.what;
    EXPECT_EQ(tree, machine.files().tree(kRelease)) << c.what;
    EXPECT_EQ(before.owner, Owner(kRelease)) << c.what;
    EXPECT_EQ(before.access, Access(kRelease)) << c.what;
    EXPECT_NE(0u, machine.files().attributes(program) & FILE_ATTRIBUTE_READONLY) << c.what;
    EndCase(c.what);
  }
}

// ---- the walk ----

// The search gives only "." and "..": the folder itself is treated (its read-only bit cleared
// from its own attribute word) and removed.
TEST_F(FolderRemoval, RemovesAnEmptyFolder) {
  for (bool readOnly : {false, true}) {
    auto folder = machine.files().folder(kRelease);
    if (readOnly) folder.readOnly();
    Remove(kRelease);
    EXPECT_FALSE(Exists(kRelease));
    EXPECT_TRUE(Exists(L"C:\\Program Files\\Vornak Utility"));
    std::vector<std::wstring> steps = {L"owner", L"access list", L"RemoveDirectoryW"};
    if (readOnly) steps.insert(steps.begin(), L"SetFileAttributesW");
    EXPECT_EQ(steps, StepsOn(kRelease));
    if (readOnly) {
      EXPECT_EQ(L"0x10", machine.calls("SetFileAttributesW").at(0).args[1]);
    }
    EndCase(readOnly ? "read-only" : "plain");
  }
}

// Entries are dealt with in the order the file system lists them, a sub-folder's whole tree
// before the next entry; every object goes through the same steps in the same order, and a
// sub-folder gets its owner and list twice (as an entry, then before its removal).
TEST_F(FolderRemoval, WalksDepthFirstInListingOrderWithTheSameStepsForEveryObject) {
  machine.files().file(kRelease + L"\\b.txt").readOnly();
  machine.files().file(kRelease + L"\\sub\\x.txt");
  machine.files().file(kRelease + L"\\sub\\y.txt");
  machine.files().file(kRelease + L"\\a.txt");
  Remove(kRelease);

  EXPECT_FALSE(Exists(kRelease));
  std::vector<std::wstring> removed;
  for (const winsim::Call& c : machine.journal())
    if (c.api == "DeleteFileW" || c.api == "RemoveDirectoryW") removed.push_back(c.args[0]);
  EXPECT_THAT(removed, ElementsAre(kRelease + L"\\b.txt", kRelease + L"\\sub\\x.txt", kRelease + L"\\sub\\y.txt",
                                   kRelease + L"\\sub", kRelease + L"\\a.txt", kRelease));
  EXPECT_THAT(StepsOn(kRelease + L"\\b.txt"),
              ElementsAre(L"SetFileAttributesW", L"owner", L"access list", L"DeleteFileW"));
  EXPECT_THAT(StepsOn(kRelease + L"\\a.txt"), ElementsAre(L"owner", L"access list", L"DeleteFileW"));
  EXPECT_THAT(StepsOn(kRelease + L"\\sub"),
              ElementsAre(L"owner", L"access list", L"owner", L"access list", L"RemoveDirectoryW"));
  EXPECT_THAT(StepsOn(kRelease), ElementsAre(L"owner", L"access list", L"RemoveDirectoryW"));
  // The read-only bit is cleared from the word the search returned, other bits kept.
  EXPECT_EQ(L"0x20", machine.calls("SetFileAttributesW").at(0).args[1]);
  // The group's name is found once per folder walked, and its SID freed each time.
  EXPECT_EQ(2u, machine.calls("AllocateAndInitializeSid").size());
  EXPECT_EQ(2u, machine.calls("FreeSid").size());
}

// The walk of a folder ends at the first failure of FindNextFileW, whatever its reason: the
// entries after it stay (and so does their folder), while the parent's walk goes on.
TEST_F(FolderRemoval, FailingSearchEndsTheWalkOfThatFolder) {
  machine.files().file(kRelease + L"\\sub\\x.txt");
  machine.files().file(kRelease + L"\\sub\\y.txt");
  machine.files().file(kRelease + L"\\z.txt");
  machine.fail("FindNextFileW", kRelease + L"\\sub\\*.*", ERROR_NOT_ENOUGH_MEMORY, 1);  // right after "."
  Remove(kRelease);
  EXPECT_EQ(machine.files().tree(kRelease),
            std::vector<std::wstring>({kRelease + L"\\sub", kRelease + L"\\sub\\x.txt", kRelease + L"\\sub\\y.txt"}));
}

// Names that begin with a dot are entries like any other. A path that ends in dots means, to
// Windows, the folder before it: "...\\..." would reach the folder, not the file, so no step is
// taken on the file, and it and its folder stay; under an extended-length path (taken as
// written) it goes like any other.
TEST_F(FolderRemoval, DotNamesAreEntriesLikeAnyOther) {
  const std::wstring extended = L"\\\\?\\" + kRelease;
  for (const std::wstring& root : {kRelease, extended}) {
    machine.files().file(kRelease + L"\\.config\\.settings");
    machine.files().file(kRelease + L"\\...");
    machine.files().file(kRelease + L"\\..a");
    Remove(root);
    if (root == extended) {
      EXPECT_EQ(1u, CallsOn("DeleteFileW", root + L"\\..."));
      EXPECT_FALSE(Exists(kRelease));
    } else {
      EXPECT_FALSE(Touched(root + L"\\..."));
      EXPECT_THAT(machine.files().tree(kRelease), ElementsAre(kRelease + L"\\..."));
    }
    EndCase(Narrow(root));
  }
}

// The folder handed in, read-only, holding read-only files and a read-only sub-folder of
// read-only files: all of it goes.
TEST_F(FolderRemoval, RemovesAReadOnlyTreeOfReadOnlyFiles) {
  machine.files().folder(kRelease).readOnly();
  machine.files().file(kRelease + L"\\PelmoRastik.exe").attributes(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  machine.files().folder(kRelease + L"\\data").readOnly();
  machine.files().file(kRelease + L"\\data\\settings.ini").readOnly();
  Remove(kRelease);
  EXPECT_FALSE(Exists(kRelease));
  EXPECT_EQ(1u, CallsOn("SetFileAttributesW", kRelease + L"\\PelmoRastik.exe"));
  auto attributeCalls = machine.calls("SetFileAttributesW");
  ASSERT_FALSE(attributeCalls.empty());
  EXPECT_EQ(L"0x2", attributeCalls[0].args[1]) << "hidden stays, read-only goes";
}

// ---- what stays ----

// A read-only file whose list refuses the attribute change keeps its bit (it is not tried again
// after the owner and list change), so it stays, owned by Setup's user with the single entry,
// and so do the folders above it; a file held open stays likewise.
TEST_F(FolderRemoval, WhatCannotBeDeletedStaysWithTheFoldersAboveIt) {
  const std::wstring stuck = kRelease + L"\\data\\stuck.dat";
  struct Case { const char* what; bool readOnlyRefused; };
  for (const Case& c : std::initializer_list<Case>{{"read-only, attribute change refused", true}, {"held open", false}}) {
    StageRelease();
    auto file = machine.files().file(stuck);
    if (c.readOnlyRefused)
      file.readOnly().owner(sids::kTrustedInstaller).access(kReadOnlyForAdministrators);
    else
      file.heldOpen();
    machine.files().file(kRelease + L"\\data\\other.dat");
    Remove(kRelease);

    EXPECT_EQ(machine.files().tree(kRelease), std::vector<std::wstring>({kRelease + L"\\data", stuck})) << c.what;
    for (const std::wstring& path : {stuck, kRelease + L"\\data", kRelease}) {
      EXPECT_EQ(sids::kSetupUser, Owner(path)) << c.what << " " << Narrow(path);
      EXPECT_EQ(kAdministratorsOnly, Access(path)) << c.what << " " << Narrow(path);
    }
    EXPECT_EQ(c.readOnlyRefused, (machine.files().attributes(stuck) & FILE_ATTRIBUTE_READONLY) != 0) << c.what;
    EXPECT_EQ(c.readOnlyRefused ? 1u : 0u, CallsOn("SetFileAttributesW", stuck)) << c.what;
    EndCase(c.what);
  }
}

// ---- security ----

// A sub-folder that refuses listing is listed after its parent gave it owner and list.
TEST_F(FolderRemoval, SubFolderThatRefusesListingIsListedAfterItsParentOpenedIt) {
  const std::wstring locked = kRelease + L"\\locked";
  machine.files().file(locked + L"\\secret.dat");
  machine.files().folder(locked).owner(sids::kTrustedInstaller).access({Allow(sids::kSystem, FILE_ALL_ACCESS)});
  Remove(kRelease);
  EXPECT_FALSE(Exists(kRelease));
  // Owner and list first, then the listing.
  auto names = machine.journal();
  auto at = [&](const char* api, const std::wstring& arg) {
    return std::find_if(names.begin(), names.end(), [&](const winsim::Call& c) { return c.api == api && c.args[0] == arg; }) -
           names.begin();
  };
  EXPECT_LT(at("SetFileSecurityW", locked), at("FindFirstFileW", locked + L"\\*.*"));
}

// Full access goes to the built-in Administrators group, found by its SID and named as this
// system names it, never to the world account.
TEST_F(FolderRemoval, GrantsFullAccessToAdministratorsUnderTheirLocalName) {
  machine.security().account(sids::kAdministrators, L"VORDEFINIERT", L"Administratoren", SidTypeAlias);
  StageRelease();
  machine.files().file(kRelease + L"\\PelmoRastik.exe").heldOpen();
  Remove(kRelease);
  EXPECT_EQ(kAdministratorsOnly, Access(kRelease + L"\\PelmoRastik.exe"));
  EXPECT_EQ(kAdministratorsOnly, Access(kRelease));
  for (const winsim::Call& c : machine.calls("LookupAccountNameW")) EXPECT_EQ(L"Administratoren", c.args[1]);
  auto sids = machine.calls("AllocateAndInitializeSid");
  ASSERT_FALSE(sids.empty());
  EXPECT_EQ(L"S-1-5-32-544", sids[0].args[0]);
}

// Without the group's SID or name there is no grant at all (an empty name would be looked up as
// this computer's own account); owners are still taken and what may go, goes.
TEST_F(FolderRemoval, MakesNoGrantWhenTheGroupCannotBeNamed) {
  struct Case { const char* what; const char* failing; bool noAccount; };
  for (const Case& c : std::initializer_list<Case>{{"SID cannot be built", "AllocateAndInitializeSid", false},
                                                   {"lookup fails", "LookupAccountSidW", false},
                                                   {"no such account", nullptr, true}}) {
    StageRelease();
    machine.files().file(kRelease + L"\\PelmoRastik.exe").heldOpen();
    if (c.failing) machine.fail(c.failing, ERROR_NOT_ENOUGH_MEMORY);
    if (c.noAccount) machine.security().withoutAccount(sids::kAdministrators);
    Remove(kRelease);
    EXPECT_THAT(machine.calls("LookupAccountNameW"), IsEmpty()) << c.what;
    for (const winsim::Call& call : machine.calls("SetFileSecurityW")) EXPECT_EQ(L"0x1", call.args[1]) << c.what;
    EXPECT_EQ(sids::kSetupUser, Owner(kRelease + L"\\PelmoRastik.exe")) << c.what;
    EXPECT_EQ(machine.files().tree(kRelease), std::vector<std::wstring>({kRelease + L"\\PelmoRastik.exe"})) << c.what;
    EndCase(c.what);
  }
}

// A token without the take-ownership privilege: no owner is written, every other privilege keeps
// its state, and the grants are made wherever Setup's user may change the list (as a member of
// the owning Administrators group).
TEST_F(FolderRemoval, TokenWithoutTakeOwnershipStillGrantsWhereItMay) {
  machine.security().privilege(L"SeTakeOwnershipPrivilege", PrivilegeState::Absent)
      .privilege(L"SeBackupPrivilege", PrivilegeState::Enabled);
  const auto privileges = machine.security().privileges();
  StageRelease();
  const std::wstring foreign = kRelease + L"\\foreign.dat";
  machine.files().file(foreign).heldOpen().owner(sids::kTrustedInstaller).access(kReadOnlyForAdministrators);
  Remove(kRelease);

  EXPECT_EQ(privileges, machine.security().privileges());
  EXPECT_EQ(machine.files().tree(kRelease), std::vector<std::wstring>({foreign}));
  EXPECT_EQ(sids::kTrustedInstaller, Owner(foreign));
  EXPECT_EQ(kReadOnlyForAdministrators, Access(foreign)) << "no right to change its list";
  EXPECT_EQ(sids::kAdministrators, Owner(kRelease));
  EXPECT_EQ(kAdministratorsOnly, Access(kRelease)) << "granted as the owning group's member";
  for (const winsim::Call& call : machine.calls("SetFileSecurityW")) EXPECT_NE(L"0x1", call.args[1]);
}

// ---- links ----

// A junction, a directory link and a file link inside the tree are removed as links; their
// targets, with their contents, owners and lists, are untouched.
TEST_F(FolderRemoval, RemovesLinksAsLinksAndLeavesTheirTargets) {
  const std::wstring shared = L"C:\\Shared\\Data";
  machine.files().file(shared + L"\\keep.dat").readOnly();
  machine.files().folder(shared).owner(sids::kTrustedInstaller).access(kReadOnlyForAdministrators);
  machine.files().file(L"C:\\Shared\\note.txt").owner(sids::kSystem);
  StageRelease();
  machine.files().folderLink(kRelease + L"\\data", shared);
  machine.files().folderLink(kRelease + L"\\bin\\empty", L"C:\\Shared\\Nowhere");
  machine.files().fileLink(kRelease + L"\\note.txt", L"C:\\Shared\\note.txt");
  const std::vector<std::wstring> sharedTree = machine.files().tree(L"C:\\Shared");
  const winsim::FileSecurity sharedSecurity = machine.files().security(shared);
  Remove(kRelease);

  EXPECT_FALSE(Exists(kRelease));
  EXPECT_EQ(sharedTree, machine.files().tree(L"C:\\Shared"));
  EXPECT_EQ(sharedSecurity.owner, Owner(shared));
  EXPECT_EQ(sharedSecurity.access, Access(shared));
  EXPECT_EQ(sids::kSystem, Owner(L"C:\\Shared\\note.txt"));
  EXPECT_NE(0u, machine.files().attributes(shared + L"\\keep.dat") & FILE_ATTRIBUTE_READONLY);
  EXPECT_THAT(StepsOn(kRelease + L"\\data"), ElementsAre(L"RemoveDirectoryW"));
  EXPECT_THAT(StepsOn(kRelease + L"\\note.txt"), ElementsAre(L"DeleteFileW"));
  EXPECT_FALSE(Touched(kRelease + L"\\data\\keep.dat"));
}

// Windows reads a path that is not in the extended form without the trailing dots and blanks
// of its last name: "b." (or "b ", "b. .") would name the link "b" beside it, and the steps
// taken on it would give the link's target outside the tree a new owner and access list and
// walk it. Such an entry stays, with its folder; under the extended form it goes like any
// other, and the target stays untouched either way.
TEST_F(FolderRemoval, LeavesAnEntryWhosePathWouldNameAnotherObject) {
  const std::wstring outside = L"C:\\Outside";
  const std::wstring extended = L"\\\\?\\" + kRelease;
  for (const std::wstring& name : {L"b.", L"b ", L"b. ."}) {
    for (const std::wstring& root : {kRelease, extended}) {
      machine.files().file(outside + L"\\keep.dat").readOnly();
      machine.files().folder(outside).owner(sids::kTrustedInstaller);
      machine.files().file(kRelease + L"\\" + name + L"\\inner.txt");
      machine.files().folderLink(kRelease + L"\\b", outside);
      const winsim::FileSecurity before = machine.files().security(outside);
      Remove(root);

      const std::string label = Narrow(name) + " under " + Narrow(root);
      EXPECT_EQ(before.owner, Owner(outside)) << label;
      EXPECT_EQ(before.access, Access(outside)) << label;
      EXPECT_THAT(machine.files().tree(outside), ElementsAre(outside + L"\\keep.dat")) << label;
      if (root == extended) {
        EXPECT_FALSE(Exists(kRelease)) << label;
      } else {
        EXPECT_FALSE(Touched(root + L"\\" + name)) << label << ": no step on the entry or below it";
        EXPECT_THAT(machine.files().tree(kRelease),
                    ElementsAre(kRelease + L"\\" + name, kRelease + L"\\" + name + L"\\inner.txt"))
            << label << ": the entry and its folder stay, the link goes";
      }
      EndCase(label);
    }
  }
}

// ---- limits ----

// No step acts on an entry whose path, or for a folder whose search pattern, would not fit the
// 1024-character buffer: it stays, and so does the folder above it. Such paths need the
// extended-length form.
TEST_F(FolderRemoval, LeavesEntriesWhosePathWouldNotFitTheBuffer) {
  const std::wstring root = L"\\\\?\\C:\\r\\" + std::wstring(900, L'p');  // 909 characters
  const std::wstring staged = root.substr(4);
  struct Case { const char* what; size_t pathLength; bool folder; bool removed; };
  for (const Case& c : std::initializer_list<Case>{
           {"file path of 1023 characters", 1023, false, true},
           {"file path of 1024 characters", 1024, false, false},
           {"folder whose pattern takes 1023 characters", 1019, true, true},
           {"folder whose pattern would take 1024", 1020, true, false},
       }) {
    const std::wstring name(c.pathLength - root.size() - 1, L'n');
    if (c.folder)
      machine.files().folder(staged + L"\\" + name);
    else
      machine.files().file(staged + L"\\" + name);
    Remove(root);
    EXPECT_EQ(c.removed, !Exists(staged)) << c.what;
    EXPECT_EQ(!c.removed, Exists(staged + L"\\" + name)) << c.what;
    if (!c.removed) {
      // No step on the entry, nor on a shortened path of it: below the root, only its search.
      for (const winsim::Call& call : ObjectCalls())
        for (const std::wstring& arg : call.args)
          if (arg.compare(0, root.size() + 1, root + L"\\") == 0) {
            EXPECT_EQ(root + L"\\*.*", arg) << call.api;
          }
      EXPECT_EQ(sids::kAdministrators, Owner(staged + L"\\" + name)) << c.what;
    }
    EndCase(c.what);
  }
}

TEST_F(FolderRemoval, LeavesAFolderWhosePatternWouldNotFitUntouched) {
  const std::wstring root = L"\\\\?\\C:\\r\\" + std::wstring(1011, L'p');  // 1020 characters
  machine.files().file(root.substr(4) + L"\\a.txt");
  Remove(root);
  EXPECT_THAT(ObjectCalls(), IsEmpty());
  EXPECT_TRUE(Exists(root.substr(4) + L"\\a.txt"));
}

// The walk goes kRemoveFolderDepth levels below the folder handed in and no further: a chain of
// that depth goes entirely; one level more leaves the deepest folder untouched, and the chain
// above it, while every file of the levels walked goes. Each level holds a file.
TEST_F(FolderRemoval, WalksTheDeepestTreeItAllows) {
  const std::wstring root = L"C:\\deep";
  for (int levels : {kRemoveFolderDepth, kRemoveFolderDepth + 1}) {
    std::wstring folder = root;
    std::vector<std::wstring> chain;
    for (int level = 1; level <= levels; ++level) {
      folder += L"\\d";
      chain.push_back(folder);
      machine.files().file(folder + L"\\f.txt");
    }
    Remove(L"\\\\?\\" + root);
    const bool tooDeep = levels > kRemoveFolderDepth;
    EXPECT_EQ(tooDeep, Exists(root)) << levels;
    if (tooDeep) {
      std::vector<std::wstring> expected(chain);
      expected.push_back(chain.back() + L"\\f.txt");
      EXPECT_EQ(expected, machine.files().tree(root)) << "files of the levels walked are gone";
      EXPECT_FALSE(Touched(L"\\\\?\\" + chain.back()));
      EXPECT_EQ(sids::kAdministrators, Owner(chain.back()));
    }
    EXPECT_EQ(static_cast<size_t>(std::min(levels, kRemoveFolderDepth) + 1), machine.calls("FindClose").size());
    EndCase(std::to_string(levels) + " levels");
  }
}

// The access list's allocation can throw the framework's exception through the walk: every
// search is closed and every SID freed on the way out.
TEST_F(FolderRemoval, ReleasesEverySearchWhenTheFrameworkThrows) {
  machine.files().file(kRelease + L"\\a\\b\\c.txt");
  machine.fail("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_THROW(Remove(kRelease), CMemoryException*);
  EXPECT_EQ(machine.calls("FindFirstFileW").size(), machine.calls("FindClose").size());
}

}  // namespace
}  // namespace forced
