// Strings and formatting of the simulated machine: the lstr* routines, CharLowerW and
// CharUpperW, and the wsprintf family with the Windows meaning of its directives ("%s" takes a
// wide string, "%S" and "%hs" a narrow one; integers are 32 bits unless "I64" says otherwise).
// CharLowerW and CharUpperW follow Unicode's simple case mapping. Comparisons are whole-text and
// give -1, 0 or 1. lstrcmpiW takes as equal what the linguistic sort takes as equal for the
// letters the simulation knows: case by the table Windows folds names with (so "I" with a dot
// and the dotless "i" stay apart from "i"), the Kelvin and Angstrom signs as "K" and "A" with a
// ring, sharp s as "ss"; it orders by the code units of the lower-case text, not by the
// linguistic sort. lstrcmpW orders a lower-case letter before its upper case, as Windows' word
// sort does. These calls cannot fail, so none asks the fault table; each is recorded in the
// journal.
#include <windows.h>
#include <shlwapi.h>

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>

#include "core.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

// Unicode case mapping, independent of the process's locale.
locale_t caseLocale() {
  static locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return l;
}

WCHAR toLower(WCHAR c) { return caseLocale() ? towlower_l(c, caseLocale()) : towlower(c); }
WCHAR toUpper(WCHAR c) { return caseLocale() ? towupper_l(c, caseLocale()) : towupper(c); }

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Null sorts before every text, and two nulls are equal.
bool compareNulls(LPCWSTR a, LPCWSTR b, int& result) {
  if (a && b) return false;
  result = !a && !b ? 0 : (!a ? -1 : 1);
  return true;
}

// The text as lstrcmpiW compares it (see the top of this file).
std::wstring comparisonKey(LPCWSTR text) {
  constexpr WCHAR kKelvinSign = 0x212A, kAngstromSign = 0x212B, kCapitalARing = 0x00C5, kSharpS = 0x00DF;
  std::wstring key;
  for (LPCWSTR p = text; *p; ++p) {
    WCHAR c = *p == kKelvinSign ? L'K' : (*p == kAngstromSign ? kCapitalARing : *p);
    if (c == kSharpS)
      key += L"ss";
    else
      key += downcase(upcase(c));
  }
  return key;
}

int compareIgnoringCase(LPCWSTR a, LPCWSTR b) { return sign(comparisonKey(a).compare(comparisonKey(b))); }

// ---- the formatter ----

// One directive: %[flags][width][.precision][size]type.
struct Directive {
  bool left = false, alternate = false, zeros = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
  enum Size { Default, Short, Long, Wide64 } size = Default;
  WCHAR type = 0;
};

size_t readNumber(LPCWSTR& p) {
  size_t n = 0;
  while (*p >= L'0' && *p <= L'9') n = n * 10 + static_cast<size_t>(*p++ - L'0');
  return n;
}

// Reads a directive after its '%'; p is left after the type character (or at the end).
Directive readDirective(LPCWSTR& p) {
  Directive d;
  for (;; ++p) {
    if (*p == L'-') d.left = true;
    else if (*p == L'#') d.alternate = true;
    else if (*p == L'0') d.zeros = true;
    else break;
  }
  d.width = readNumber(p);
  if (*p == L'.') {
    ++p;
    d.hasPrecision = true;
    d.precision = readNumber(p);
  }
  if (*p == L'h') {
    d.size = Directive::Short;
    ++p;
  } else if (*p == L'l' || *p == L'w') {
    d.size = Directive::Long;
    ++p;
  } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
    d.size = Directive::Wide64;
    p += 3;
  } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
    p += 3;
  }
  if (*p) d.type = *p++;
  return d;
}

void pad(std::wstring& out, const Directive& d, const std::wstring& body, const std::wstring& prefix, bool numeric) {
  size_t len = prefix.size() + body.size();
  size_t fill = d.width > len ? d.width - len : 0;
  if (d.left) {
    out += prefix + body + std::wstring(fill, L' ');
  } else if (d.zeros && numeric) {
    out += prefix + std::wstring(fill, L'0') + body;
  } else {
    out += std::wstring(fill, L' ') + prefix + body;
  }
}

std::wstring digits(uint64_t v, unsigned base, bool upperCase) {
  const wchar_t* set = upperCase ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring s;
  do {
    s.push_back(set[v % base]);
    v /= base;
  } while (v);
  std::reverse(s.begin(), s.end());
  return s;
}

void number(std::wstring& out, const Directive& d, uint64_t magnitude, bool negative, unsigned base, bool upperCase,
            const std::wstring& hexPrefix) {
  std::wstring body = d.hasPrecision && d.precision == 0 && magnitude == 0 ? L"" : digits(magnitude, base, upperCase);
  if (d.hasPrecision && body.size() < d.precision) body.insert(0, d.precision - body.size(), L'0');
  std::wstring prefix = negative ? L"-" : (d.alternate && magnitude != 0 ? hexPrefix : L"");
  pad(out, d, body, prefix, !d.hasPrecision);
}

std::wstring cutToPrecision(const Directive& d, std::wstring s) {
  if (d.hasPrecision && s.size() > d.precision) s.resize(d.precision);
  return s;
}

std::wstring narrowText(const char* s) {
  std::wstring w;
  for (; *s; ++s) w.push_back(static_cast<WCHAR>(static_cast<unsigned char>(*s)));
  return w;
}

void integer(std::wstring& out, const Directive& d, va_list& ap) {
  uint64_t u;
  bool negative = false;
  if (d.size == Directive::Wide64) {
    u = va_arg(ap, uint64_t);
  } else {
    uint32_t v = va_arg(ap, uint32_t);  // DWORD and int alike: 32 bits, whatever the host's long is
    u = d.size == Directive::Short ? static_cast<uint16_t>(v) : v;
  }
  if (d.type == L'd' || d.type == L'i') {
    int64_t s = d.size == Directive::Wide64 ? static_cast<int64_t>(u)
              : d.size == Directive::Short  ? static_cast<int16_t>(u)
                                            : static_cast<int32_t>(static_cast<uint32_t>(u));
    negative = s < 0;
    u = negative ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
  }
  if (d.type == L'x' || d.type == L'X')
    number(out, d, u, false, 16, d.type == L'X', d.type == L'X' ? L"0X" : L"0x");
  else
    number(out, d, u, negative, 10, false, L"");
}

// Formats as the wsprintf family does; the whole text, without bound.
std::wstring format(LPCWSTR fmt, va_list ap) {
  std::wstring out;
  va_list args;
  va_copy(args, ap);
  for (LPCWSTR p = fmt; p && *p;) {
    if (*p != L'%') {
      out.push_back(*p++);
      continue;
    }
    ++p;
    Directive d = readDirective(p);
    switch (d.type) {
      case 0:
        break;
      case L'c':
      case L'C': {
        bool wide = d.type == L'c' ? d.size != Directive::Short : d.size == Directive::Long;
        int c = va_arg(args, int);
        WCHAR ch = wide ? static_cast<WCHAR>(c) : static_cast<WCHAR>(static_cast<unsigned char>(c));
        pad(out, d, std::wstring(1, ch), L"", false);
        break;
      }
      case L's':
      case L'S': {
        bool wide = d.type == L's' ? d.size != Directive::Short : d.size == Directive::Long;
        std::wstring text;
        if (wide) {
          LPCWSTR s = va_arg(args, LPCWSTR);
          text = s ? s : L"(null)";
        } else {
          const char* s = va_arg(args, const char*);
          text = s ? narrowText(s) : L"(null)";
        }
        pad(out, d, cutToPrecision(d, text), L"", false);
        break;
      }
      case L'd':
      case L'i':
      case L'u':
      case L'x':
      case L'X':
        integer(out, d, args);
        break;
      case L'p': {
        Directive wide = d;
        wide.hasPrecision = true;
        wide.precision = 2 * sizeof(void*);
        number(out, wide, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, 16, true, L"");
        break;
      }
      default:  // "%%" and any character that is no directive stand for themselves
        out.push_back(d.type);
        break;
    }
  }
  va_end(args);
  return out;
}

// Copies text into a buffer of `room` characters, the null included; cut when it does not fit.
// Returns the length copied, or -1 when the text was cut.
int copyBounded(const std::wstring& text, LPWSTR dest, size_t room) {
  if (!dest || room == 0) return -1;
  size_t n = std::min(text.size(), room - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), dest);
  dest[n] = L'\0';
  return n == text.size() ? static_cast<int>(n) : -1;
}

// wsprintfW's output is at most this many characters, its null included.
constexpr size_t kWsprintfChars = 1024;

std::wstring charArg(LPCWSTR p) {
  uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return (v >> 16) == 0 ? hex(v) : str(p);
}

// CharLowerW and CharUpperW: a pointer whose high word is zero carries one character.
LPWSTR changeCase(LPWSTR p, WCHAR (*change)(WCHAR)) {
  uintptr_t v = reinterpret_cast<uintptr_t>(p);
  if ((v >> 16) == 0) return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(change(static_cast<WCHAR>(v))));
  for (LPWSTR c = p; *c; ++c) *c = change(*c);
  return p;
}

}  // namespace
}  // namespace winsim

using namespace winsim;

int WINAPI lstrlenW(LPCWSTR lpString) {
  record("lstrlenW", {str(lpString)});
  return lpString ? static_cast<int>(wcslen(lpString)) : 0;
}

LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  record("lstrcpyW", {str(lpString2)});
  if (!lpString1 || !lpString2) return nullptr;
  return wcscpy(lpString1, lpString2);
}

// Copies at most iMaxLength - 1 characters and always ends the copy with a null; a length of
// 0 writes nothing.
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  record("lstrcpynW", {str(lpString2), dec(iMaxLength)});
  if (!lpString1) return nullptr;
  if (iMaxLength < 0) {
    problem("lstrcpynW: negative length");
    return lpString1;
  }
  if (iMaxLength == 0) return lpString1;
  if (iMaxLength > 1 && !lpString2) return nullptr;
  int n = 0;
  for (; n < iMaxLength - 1 && lpString2[n]; ++n) lpString1[n] = lpString2[n];
  lpString1[n] = L'\0';
  return lpString1;
}

LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  record("lstrcatW", {str(lpString1), str(lpString2)});
  if (!lpString1 || !lpString2) return nullptr;
  return wcscat(lpString1, lpString2);
}

int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  record("lstrcmpW", {str(lpString1), str(lpString2)});
  int result;
  if (compareNulls(lpString1, lpString2, result)) return result;
  if (int r = compareIgnoringCase(lpString1, lpString2)) return r;
  for (LPCWSTR a = lpString1, b = lpString2; *a; ++a, ++b)
    if (*a != *b) return downcase(*a) == *a ? -1 : 1;
  return 0;
}

int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  record("lstrcmpiW", {str(lpString1), str(lpString2)});
  int result;
  if (compareNulls(lpString1, lpString2, result)) return result;
  return compareIgnoringCase(lpString1, lpString2);
}

LPWSTR WINAPI CharLowerW(LPWSTR lpsz) {
  record("CharLowerW", {charArg(lpsz)});
  return changeCase(lpsz, toLower);
}

LPWSTR WINAPI CharUpperW(LPWSTR lpsz) {
  record("CharUpperW", {charArg(lpsz)});
  return changeCase(lpsz, toUpper);
}

// Unbounded but capped as Windows caps it: at most 1023 characters, then the null. Returns the
// number of characters written before the null.
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  std::wstring text = format(lpFmt, ap);
  va_end(ap);
  record("wsprintfW", {str(lpFmt), text});
  if (text.size() >= kWsprintfChars) text.resize(kWsprintfChars - 1);
  copyBounded(text, lpOut, text.size() + 1);
  return static_cast<int>(text.size());
}

int WINAPI wvnsprintfW(PWSTR pszDest, int cchDest, PCWSTR pszFmt, va_list arglist) {
  std::wstring text = format(pszFmt, arglist);
  record("wvnsprintfW", {dec(cchDest), str(pszFmt), text});
  return copyBounded(text, pszDest, cchDest > 0 ? static_cast<size_t>(cchDest) : 0);
}

int WINAPIV wnsprintfW(PWSTR pszDest, int cchDest, PCWSTR pszFmt, ...) {
  va_list ap;
  va_start(ap, pszFmt);
  std::wstring text = format(pszFmt, ap);
  va_end(ap);
  record("wnsprintfW", {dec(cchDest), str(pszFmt), text});
  return copyBounded(text, pszDest, cchDest > 0 ? static_cast<size_t>(cchDest) : 0);
}
