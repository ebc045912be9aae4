// Text helpers of the end-to-end test tools: the command line after the tool's own name, and
// UTF-8 output on the standard output (Wine hands it to the Linux side unchanged).
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace e2e {

// The process command line less the program name and the blanks after it, split as the C
// run-time does for wWinMain: the name ends at the first blank or tab outside double quotes.
inline const wchar_t* ArgumentsOf(const wchar_t* line) {
  bool quoted = false;
  while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
    if (*line == L'"') quoted = !quoted;
    ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

// The first blank-separated word of `args` (no quoting), and `args` moved past it and its blanks.
inline std::wstring NextWord(const wchar_t*& args) {
  const wchar_t* start = args;
  while (*args && *args != L' ' && *args != L'\t') ++args;
  std::wstring word(start, args);
  while (*args == L' ' || *args == L'\t') ++args;
  return word;
}

// The words of the process command line as the shell splits them, the program's name first.
inline std::vector<std::wstring> CommandLineWords() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> all(words, words + count);
  LocalFree(words);
  return all;
}

inline std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
  return out;
}

inline void Print(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

inline void PrintLine(const std::wstring& text) { Print(Utf8(text) + "\n"); }

// A text as a JSON string: in double quotes, with \\, \", \n, \r, \t and other control
// characters (\u00HH) escaped, so that a line feed inside or at the end of a text stays visible.
inline std::wstring Quoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'"': out += L"\\\""; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (c < 0x20) {
          wchar_t hex[8];
          wsprintfW(hex, L"\\u%04X", static_cast<unsigned>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + L"\"";
}

}  // namespace e2e
