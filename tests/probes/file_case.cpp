// Probe: file names that differ only in the case of an accented letter are one name, as the file
// system folds case; the search gives the name as it was made.
#include "probe.h"

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\file_case.exe");
  const std::wstring root = L"C:\\Probes\\case";
  StageFolder(root);
  StageFile(root + L"\\Caf\u00E9.txt", 0);
  for (const wchar_t* name : {L"CAF\u00C9.TXT", L"caf\u00C9.txt", L"Caf\u00E9.txt", L"CAFE.TXT"}) {
    const std::wstring path = root + L"\\" + name;
    DWORD attributes = GetFileAttributesW(path.c_str());
    std::wstring line = Quote(name) + L": ";
    line += attributes == INVALID_FILE_ATTRIBUTES ? L"error " + Number(GetLastError()) : std::wstring(L"found");
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(path.c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
      line += L", listed as " + Quote(data.cFileName);
      FindClose(search);
    }
    Say(line);
  }
  return 0;
}
