// Probe: lstrcmpiW's answers, which letters it takes as equal, wsprintfW with "%s" and "%u" and
// with a text longer than its limit, and what wnsprintfW and wvnsprintfW write and return when
// the text is cut to the buffer. A text that fills the buffer exactly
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

  // Whether two texts are equal, not how unequal ones are ordered (that follows the linguistic
  // sort, which the simulation does not rebuild). No answer of Wine's here is known to differ
  // from Windows': the Kelvin and Angstrom signs sort as "K" and "A" with a ring, sharp s as
  // "ss"; the dotted capital I and the dotless i are letters of their own; the micro sign is no mu.
  const wchar_t* equalities[][2] = {
      {L"\u212a", L"k"}, {L"\u212a", L"K"},            // Kelvin sign
      {L"\u212b", L"\u00e5"},                           // Angstrom sign, a with ring
      {L"\u0130", L"i"}, {L"\u0130", L"I"},             // capital I with dot
      {L"\u0131", L"i"}, {L"\u0131", L"I"},             // dotless i
      {L"\u00ff", L"\u0178"},                           // y with diaeresis
      {L"\u00b5", L"\u039c"}, {L"\u00b5", L"\u03bc"},  // micro sign, mu
      {L"\u017f", L"s"},                                // long s
      {L"\u00df", L"ss"}, {L"\u00df", L"SS"},           // sharp s
      {L"\u00e9", L"e"},                                // accent
      {L"R\u00e9sum\u00e9.TXT", L"r\u00c9SUM\u00c9.txt"}};
  for (auto& p : equalities)
    Say(L"lstrcmpiW " + Quote(p[0]) + L" " + Quote(p[1]) + L": " + (lstrcmpiW(p[0], p[1]) == 0 ? L"equal" : L"different"));

  WCHAR line[64];
  int length = wsprintfW(line, L"[%s|%u|%s]", L"wide", 508u, L"");
  Say(L"wsprintfW: result " + Number(length) + L" text " + Quote(line));
  // What wsprintfW writes of a long text: 1023 characters at most, and the null. What it returns
  // then is left out: Wine answers 1024 (for 1023 characters too), where Windows' documentation
  // gives the number of characters written.
  for (size_t size : {1023u, 1024u, 2000u}) {
    std::wstring text(size, L'w');
    std::vector<WCHAR> out(1100, L'#');
    wsprintfW(out.data(), L"%s", text.c_str());
    Say(L"wsprintfW of " + Number(static_cast<long long>(size)) + L" characters: " + Number(lstrlenW(out.data())) +
        L" written, from the 1022nd on " + Quote(&out[1021], 5));
  }

  for (bool listForm : {false, true}) {
    Cut(listForm, 8, L"%s%u", L"abcdefg", 1);   // 8 characters and the null in 8: cut
    Cut(listForm, 8, L"%s%u", L"abcde", 1);     // 6 characters and the null: fits
    Cut(listForm, 8, L"%s%u", L"abc", 123456);  // cut inside the number
    Cut(listForm, 1, L"%s%u", L"abc", 1);       // room for the null alone
  }
  return 0;
}
