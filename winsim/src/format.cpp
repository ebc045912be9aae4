// Wide formatting of the simulated machine with the Windows meaning of its directives:
// "%s" takes a wide string ("%hs" and "%S" a narrow one), "%c" a wide character, "%d", "%i",
// "%u", "%x" and "%X" a 32-bit integer whatever the "l" or "h" before them; flags "-", "0" and
// "#", a width and, for strings, a precision. A null string prints as "(null)".
// wnsprintfW and wvnsprintfW write at most the given count of characters, the terminator
// included; a text that does not fit is cut, terminated, and the result is -1.
#include <windows.h>
#include <shlwapi.h>

#include <string>

namespace {

struct Directive {
  bool left = false, zero = false, alternate = false;
  int width = 0;
  int precision = -1;
  bool narrow = false;  // "%hs", "%S"
};

void pad(std::wstring& out, const std::wstring& text, const Directive& d, bool numeric) {
  int fill = d.width - static_cast<int>(text.size());
  if (fill <= 0) {
    out += text;
  } else if (d.left) {
    out += text;
    out.append(fill, L' ');
  } else if (d.zero && numeric) {
    size_t sign = (!text.empty() && text[0] == L'-') ? 1 : (text.compare(0, 2, L"0x") == 0 || text.compare(0, 2, L"0X") == 0) ? 2 : 0;
    out += text.substr(0, sign);
    out.append(fill, L'0');
    out += text.substr(sign);
  } else {
    out.append(fill, L' ');
    out += text;
  }
}

std::wstring stringArgument(const Directive& d, va_list& args) {
  std::wstring text;
  if (d.narrow) {
    const char* s = va_arg(args, const char*);
    if (s == nullptr) s = "(null)";
    for (; *s; ++s) text += static_cast<WCHAR>(static_cast<unsigned char>(*s));
  } else {
    const WCHAR* s = va_arg(args, const WCHAR*);
    text = s ? s : L"(null)";
  }
  if (d.precision >= 0 && text.size() > static_cast<size_t>(d.precision)) text.resize(d.precision);
  return text;
}

std::wstring numberText(uint32_t value, unsigned base, bool upper) {
  const WCHAR* digits = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring text;
  do {
    text.insert(text.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return text;
}

// Formats one directive starting after its '%'; returns the position after it.
const WCHAR* formatDirective(const WCHAR* p, va_list& args, std::wstring& out) {
  Directive d;
  for (;; ++p) {
    if (*p == L'-') d.left = true;
    else if (*p == L'0') d.zero = true;
    else if (*p == L'#') d.alternate = true;
    else break;
  }
  for (; *p >= L'0' && *p <= L'9'; ++p) d.width = d.width * 10 + (*p - L'0');
  if (*p == L'.') {
    d.precision = 0;
    for (++p; *p >= L'0' && *p <= L'9'; ++p) d.precision = d.precision * 10 + (*p - L'0');
  }
  if (*p == L'h') { d.narrow = true; ++p; }
  else if (*p == L'l' || *p == L'w') ++p;
  switch (*p) {
    case L'%': out += L'%'; break;
    case L'S': d.narrow = true; [[fallthrough]];
    case L's': pad(out, stringArgument(d, args), d, false); break;
    case L'c': case L'C': pad(out, std::wstring(1, static_cast<WCHAR>(va_arg(args, int))), d, false); break;
    case L'd': case L'i': {
      int32_t v = va_arg(args, int32_t);
      std::wstring text = numberText(v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v), 10, false);
      pad(out, v < 0 ? L"-" + text : text, d, true);
      break;
    }
    case L'u': pad(out, numberText(va_arg(args, uint32_t), 10, false), d, true); break;
    case L'x': case L'X': {
      bool upper = *p == L'X';
      std::wstring text = numberText(va_arg(args, uint32_t), 16, upper);
      pad(out, d.alternate ? (upper ? L"0X" : L"0x") + text : text, d, true);
      break;
    }
    case L'\0': return p;  // a lone '%' at the end prints nothing
    default: out += *p; break;  // unknown directive: the character itself
  }
  return p + 1;
}

std::wstring formatWide(LPCWSTR format, va_list args) {
  std::wstring out;
  va_list own;
  va_copy(own, args);
  for (const WCHAR* p = format; *p;) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    p = formatDirective(p + 1, own, out);
  }
  va_end(own);
  return out;
}

}  // namespace

int WINAPI wvnsprintfW(PWSTR pszDest, int cchDest, PCWSTR pszFmt, va_list arglist) {
  if (pszDest == nullptr || cchDest <= 0 || pszFmt == nullptr) return -1;
  std::wstring text = formatWide(pszFmt, arglist);
  size_t room = static_cast<size_t>(cchDest) - 1;
  size_t n = text.size() < room ? text.size() : room;
  text.copy(pszDest, n);
  pszDest[n] = L'\0';
  return text.size() <= room ? static_cast<int>(n) : -1;
}

int WINAPIV wnsprintfW(PWSTR pszDest, int cchDest, PCWSTR pszFmt, ...) {
  va_list args;
  va_start(args, pszFmt);
  int n = wvnsprintfW(pszDest, cchDest, pszFmt, args);
  va_end(args);
  return n;
}
