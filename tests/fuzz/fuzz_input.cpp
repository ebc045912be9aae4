// Reading fuzz inputs, and the checks that end each one.
#include "fuzz_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "winsim/machine.h"

namespace fuzz {

namespace {

constexpr WCHAR kTextEnd = 0xFFFF;
const WCHAR kSetupLogTag[] = L"<PelmoRastik><Dravelin> ";
constexpr size_t kSetupLogLineChars = 255;  // the terminator not counted

}  // namespace

uint8_t Input::byte() { return at_ < size_ ? data_[at_++] : 0; }

WORD Input::word() { return static_cast<WORD>(byte() | (byte() << 8)); }

DWORD Input::dword() {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(byte()) << (8 * i);
  return v;
}

bool Input::unit(WCHAR& u) {
  if (size_ - at_ < 2) return false;  // at_ never passes size_
  u = static_cast<WCHAR>(data_[at_] | (data_[at_ + 1] << 8));
  at_ += 2;
  return true;
}

std::wstring Input::text() {
  std::wstring t;
  for (WCHAR u; unit(u) && u != kTextEnd;) t.push_back(u);
  return t;
}

std::wstring Input::rest() {
  std::wstring t;
  for (WCHAR u; unit(u);) t.push_back(u);
  return t;
}

ExactText::ExactText(const std::wstring& text) {
  const std::wstring whole = UpToNull(text);
  chars_.reset(new WCHAR[whole.size() + 1]);
  std::copy(whole.begin(), whole.end(), chars_.get());
  chars_[whole.size()] = L'\0';
}

std::wstring UpToNull(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

std::string Show(const std::wstring& text) {
  std::string s;
  for (WCHAR c : text) {
    if (c >= 0x20 && c < 0x7F && c != L'\\') {
      s.push_back(static_cast<char>(c));
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "\\x{%X}", static_cast<unsigned>(c));
      s += code;
    }
  }
  return s;
}

std::wstring SetupLogLine(const std::wstring& message) {
  return (kSetupLogTag + message).substr(0, kSetupLogLineChars);
}

void Require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
  std::abort();
}

void RequireEqual(const std::wstring& expected, const std::wstring& actual, const std::string& what) {
  if (expected == actual) return;  // the report is made only when it is needed
  Require(false, what + "\n    expected: \"" + Show(expected) + "\"\n    actual:   \"" + Show(actual) + "\"");
}

void RequireLines(const std::vector<std::wstring>& expected, const std::vector<std::wstring>& actual) {
  const size_t common = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < common; ++i) RequireEqual(expected[i], actual[i], "debug line " + std::to_string(i + 1));
  if (actual.size() > common) RequireEqual(L"(none)", actual[common], "a debug line more than expected");
  if (expected.size() > common) RequireEqual(expected[common], L"(none)", "a debug line missing");
}

void RequireMachineClean() {
  winsim::Machine& machine = winsim::machine();
  std::string report;
  for (const std::string& leak : machine.leaks()) report += "\n    left open: " + leak;
  for (const std::string& problem : machine.problems()) report += "\n    misuse: " + problem;
  Require(report.empty(), "the simulated machine's reports are not empty" + report);
}

}  // namespace fuzz
