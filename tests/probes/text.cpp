// Probe: lstrcmpiW's answers, wsprintfW with "%s" and "%u", and what wnsprintfW and wvnsprintfW
// write and return when the text is cut to the buffer. A text that fills the buffer exactly
// (its null in the last place) is left out: Wine answers -1 there, which Windows may not.
#include <shlwapi.h>

#include <cstdarg>

#include "probe.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int CallWvnsprintfW(PWSTR buffer, int size, PCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int result = wvnsprintfW(buffer, size, format, args);
  va_end(args);
  return result;
}

void Cut(bool listForm, int size, const wchar_t* format, const wchar_t* text, unsigned number) {
  WCHAR buffer[16];
  for (WCHAR& c : buffer) c = L'#';
  int result = listForm ? CallWvnsprintfW(buffer, size, format, text, number) : wnsprintfW(buffer, size, format, text, number);
  Say(std::wstring(listForm ? L"wvnsprintfW" : L"wnsprintfW") + L" size " + Number(size) + L" " + Quote(format) + L" " + Quote(text) + L" " +
      Number(number) + L": result " + Number(result) + L" buffer " + Quote(buffer, 12));
}

}  // namespace

int ProbeMain(const std::vector<std::wstring>&) {
  ProbeBegin(L"C:\\Probes\\text.exe");
  const wchar_t* pairs[][2] = {
      {L"Vornak Pelmo Rastik", L"VORNAK PELMO RASTIK"}, {L"Vornak Pelmo Rastik", L"Vornak Pelmo Rastik "},
      {L"a", L"B"}, {L"B", L"a"}, {L"abc", L"ab"}, {L"", L"a"}, {L"", L""}, {L"\u00c9t\u00e9", L"\u00e9T\u00c9"},
      {L"PelmoRastik.exe", L"pelmorastik.EXE"}, {L"a_b", L"aB"}, {L"2.0.4", L"2.0.10"}};
  for (auto& p : pairs) Say(L"lstrcmpiW " + Quote(p[0]) + L" " + Quote(p[1]) + L": " + Number(Sign(lstrcmpiW(p[0], p[1]))));

  WCHAR line[64];
  int length = wsprintfW(line, L"[%s|%u|%s]", L"wide", 508u, L"");
  Say(L"wsprintfW: result " + Number(length) + L" text " + Quote(line));

  for (bool listForm : {false, true}) {
    Cut(listForm, 8, L"%s%u", L"abcdefg", 1);   // 8 characters and the null in 8: cut
    Cut(listForm, 8, L"%s%u", L"abcde", 1);     // 6 characters and the null: fits
    Cut(listForm, 8, L"%s%u", L"abc", 123456);  // cut inside the number
    Cut(listForm, 1, L"%s%u", L"abc", 1);       // room for the null alone
  }
  return 0;
}
