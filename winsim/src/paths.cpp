// The full form of paths on the simulated machine (GetFullPathNameW): from the text alone, as
// Wine forms it, shares and the "\\?\" and "\\.\" prefixes included.
#include <windows.h>

#include <vector>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

// A path cut into its root ("C:\", "\\server\share", "\\.\") and its segments.
struct SplitPath {
  std::wstring root;
  std::vector<std::wstring> segments;
  bool trailingSeparator = false;
};

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Cuts `rest` at its separators (runs count as one) into `into`.
void addSegments(const std::wstring& rest, std::vector<std::wstring>& into) {
  std::wstring segment;
  for (wchar_t c : rest) {
    if (isSeparator(c)) {
      if (!segment.empty()) into.push_back(segment);
      segment.clear();
    } else {
      segment.push_back(c);
    }
  }
  if (!segment.empty()) into.push_back(segment);
}

// The root of an absolute path and the length of the text it takes; the relative forms are
// first joined to the current folder or its drive.
SplitPath split(const std::wstring& given) {
  SplitPath p;
  std::wstring path = given;
  const std::wstring current = machine().system().currentFolder();
  if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
      isSeparator(path[3])) {
    // "\\.\" and "\\?\": the prefix is the root, what follows is resolved below it.
    p.root = std::wstring(L"\\\\") + path[2] + L"\\";
    path = path.substr(4);
  } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // "\\server\share": the first two segments are the root, with its separator when more follows.
    std::vector<std::wstring> parts;
    addSegments(path.substr(2), parts);
    p.root = L"\\\\" + (parts.size() > 0 ? parts[0] : L"") + (parts.size() > 1 ? L"\\" + parts[1] : L"");
    size_t skip = 2, seen = 0;
    while (skip < path.size() && seen < 2) {
      while (skip < path.size() && isSeparator(path[skip])) ++skip;
      while (skip < path.size() && !isSeparator(path[skip])) ++skip;
      ++seen;
    }
    path = path.substr(skip);
    if (!path.empty()) p.root += L"\\";
  } else if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == L':') {
    p.root = path.substr(0, 2) + L"\\";
    bool sameDrive = current.size() >= 2 && sameText(current.substr(0, 2), path.substr(0, 2));
    if (path.size() >= 3 && isSeparator(path[2]))
      path = path.substr(3);
    else  // "C:x" is relative to the current folder when that is on drive C:
      path = (sameDrive ? current.substr(3) + (path.size() > 2 ? L"\\" : L"") : std::wstring()) + path.substr(2);
  } else if (!path.empty() && isSeparator(path[0])) {
    p.root = current.substr(0, 2) + L"\\";
  } else {
    p.root = current.substr(0, 3);
    path = current.substr(3) + L"\\" + path;
  }
  p.trailingSeparator = !path.empty() && isSeparator(path.back());
  addSegments(path, p.segments);
  return p;
}

// "." and ".." resolved, never above the root; one trailing dot of a segment that is not all
// dots dropped.
std::vector<std::wstring> resolve(const std::vector<std::wstring>& segments) {
  std::vector<std::wstring> out;
  for (std::wstring s : segments) {
    if (s == L".") continue;
    if (s == L"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    if (s.back() == L'.' && s.find_first_not_of(L'.') != std::wstring::npos) s.pop_back();
    out.push_back(s);
  }
  return out;
}

std::wstring join(const std::wstring& root, const std::vector<std::wstring>& segments) {
  std::wstring path = root;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += segments[i];
  }
  return path;
}

std::wstring fullPath(const std::wstring& given) {
  SplitPath p = split(given);
  std::wstring path = join(p.root, resolve(p.segments));
  if (p.trailingSeparator && path.size() > p.root.size()) return path + L"\\";
  // The path's trailing dots and blanks go, but never into the root.
  while (path.size() > p.root.size() && (path.back() == L'.' || path.back() == L' ')) path.pop_back();
  return path;
}

// Hands `text` out as the Get*PathNameW calls do: its length when it fits, else the size
// needed with the null and nothing written.
DWORD handOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
  return static_cast<DWORD>(text.size());
}

}  // namespace

}  // namespace winsim

using namespace winsim;

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  StandIn call("GetFullPathNameW", {str(lpFileName), dec(nBufferLength)});
  if (call.fails(str(lpFileName))) return 0;
  if (!lpFileName || !*lpFileName) {
    setLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::wstring full = fullPath(lpFileName);
  DWORD result = handOut(full, lpBuffer, nBufferLength);
  if (lpFilePart && result < nBufferLength) {
    size_t last = full.rfind(L'\\');
    *lpFilePart = last + 1 < full.size() ? lpBuffer + last + 1 : nullptr;
  }
  return result;
}
