// Probe: what a folder search gives ("." and ".." first, the stored case, the end), and the
// refusals that a forced removal meets: a read-only file, a folder that is not empty, the wrong kind of object, missing objects,
// and a path whose last segment is all dots. Only the directory bit of attributes is shown in
// listings. Known differences of Wine: it marks names that begin with a dot hidden, and keeps no
// read-only bit on a folder (so it removes one).
#include <algorithm>

#include "probe.h"

namespace {

const std::wstring kRoot = L"C:\\Probes\\fs";

std::wstring Result(BOOL ok) { return ok ? L"ok" : L"error " + Number(GetLastError()); }

std::wstring AttributesOf(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return L"error " + Number(GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? L"folder" : L"file";
}

// The names a search gives: the first two as they come, the others sorted (the order of a
// folder's entries is the file system's own), then how the search ended.
void SayListing(const std::wstring& pattern) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return Say(L"search " + Quote(pattern) + L": error " + Number(GetLastError()));
  std::vector<std::wstring> names;
  do names.push_back(Quote(data.cFileName) + ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? L"/" : L""));
  while (FindNextFileW(search, &data));
  const DWORD end = GetLastError();
  FindClose(search);
  if (names.size() > 2) std::sort(names.begin() + 2, names.end());
  std::wstring line = L"search " + Quote(pattern) + L":";
  for (const std::wstring& n : names) line += L" " + n;
  Say(line + L"; ends with error " + Number(end));
}

}  // namespace

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\files.exe");
  StageFolder(kRoot + L"\\sub");
  StageFile(kRoot + L"\\sub\\inner.txt", 0);
  StageFile(kRoot + L"\\Cafe.txt", 0);
  StageFile(kRoot + L"\\.config", 0);
  StageFile(kRoot + L"\\readonly.txt", FILE_ATTRIBUTE_READONLY);
  StageFile(L"\\\\?\\" + kRoot + L"\\...", 0);

  SayListing(kRoot + L"\\CAFE.TXT");
  SayListing(kRoot + L"\\READONLY.TXT");
  SayListing(kRoot + L"\\*.*");
  SayListing(kRoot + L"\\sub\\*.*");
  SayListing(kRoot + L"\\missing\\*.*");

  // A drive's root lists no "." or "..".
  WIN32_FIND_DATAW first;
  HANDLE search = FindFirstFileW(L"C:\\*", &first);
  Say(std::wstring(L"root's first entry is a dot: ") + (first.cFileName[0] == L'.' ? L"yes" : L"no"));
  if (search != INVALID_HANDLE_VALUE) FindClose(search);

  Say(L"delete read-only file: " + Result(DeleteFileW((kRoot + L"\\readonly.txt").c_str())));
  Say(L"clear its read-only bit: " + Result(SetFileAttributesW((kRoot + L"\\readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL)));
  Say(L"delete it then: " + Result(DeleteFileW((kRoot + L"\\readonly.txt").c_str())));
  Say(L"remove folder that is not empty: " + Result(RemoveDirectoryW((kRoot + L"\\sub").c_str())));
  Say(L"remove a file as folder: " + Result(RemoveDirectoryW((kRoot + L"\\sub\\inner.txt").c_str())));
  Say(L"delete a folder as file: " + Result(DeleteFileW((kRoot + L"\\sub").c_str())));
  Say(L"delete missing file: " + Result(DeleteFileW((kRoot + L"\\missing.txt").c_str())));
  Say(L"delete file in missing folder: " + Result(DeleteFileW((kRoot + L"\\missing\\x.txt").c_str())));
  Say(L"remove missing folder: " + Result(RemoveDirectoryW((kRoot + L"\\missing").c_str())));
  Say(L"attributes of missing file: " + AttributesOf(kRoot + L"\\missing.txt"));
  Say(L"attributes of file in missing folder: " + AttributesOf(kRoot + L"\\missing\\x.txt"));

  const DWORD dotAttributes = GetFileAttributesW((kRoot + L"\\.config").c_str());
  Say(std::wstring(L".config is hidden: ") + ((dotAttributes & FILE_ATTRIBUTE_HIDDEN) ? L"yes" : L"no"));
  StageFolder(kRoot + L"\\locked");
  SetFileAttributesW((kRoot + L"\\locked").c_str(), FILE_ATTRIBUTE_READONLY);
  const DWORD folderAttributes = GetFileAttributesW((kRoot + L"\\locked").c_str());
  Say(std::wstring(L"folder keeps its read-only bit: ") + ((folderAttributes & FILE_ATTRIBUTE_READONLY) ? L"yes" : L"no"));
  Say(L"remove read-only folder: " + Result(RemoveDirectoryW((kRoot + L"\\locked").c_str())));
  SetFileAttributesW((kRoot + L"\\locked").c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW((kRoot + L"\\locked").c_str());

  // A last segment of dots names the folder before it, unless the path is extended.
  Say(L"attributes of fs\\...: " + AttributesOf(kRoot + L"\\..."));
  Say(L"delete fs\\...: " + Result(DeleteFileW((kRoot + L"\\...").c_str())));
  Say(L"delete \\\\?\\...\\fs\\...: " + Result(DeleteFileW((L"\\\\?\\" + kRoot + L"\\...").c_str())));

  Say(L"delete inner file: " + Result(DeleteFileW((kRoot + L"\\sub\\inner.txt").c_str())));
  Say(L"remove the emptied folder: " + Result(RemoveDirectoryW((kRoot + L"\\sub").c_str())));
  SayListing(kRoot + L"\\*.*");
  return 0;
}
