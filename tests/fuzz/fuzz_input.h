// What every fuzz target shares: reading the fuzzer's bytes as the inputs of a staged machine,
// and the checks that end each input.
//
// Wide texts are made from the bytes two at a time, little-endian, as UTF-16 code units, so
// that an input means on the host what it would on Windows (where WCHAR is 2 bytes). A text
// ends at the code unit U+FFFF (a noncharacter, never part of a text) or at the end of the
// input; any other unit, U+0000 included, belongs to the text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  // The next byte; 0 once the input is used up.
  uint8_t byte();
  // Two bytes, little-endian; missing bytes read as 0.
  WORD word();
  // Four bytes, little-endian; missing bytes read as 0.
  DWORD dword();
  // Code units up to the next U+FFFF (which is consumed) or the end. A last odd byte is
  // left for byte().
  std::wstring text();
  // Everything that is left, as code units (a last odd byte is dropped).
  std::wstring rest();

 private:
  bool unit(WCHAR& u);

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A text up to its first null, copied into a heap block of exactly its length and terminator,
// so that AddressSanitizer stops any read past the terminator.
class ExactText {
 public:
  explicit ExactText(const std::wstring& text);
  WCHAR* get() const { return chars_.get(); }
  std::wstring str() const { return std::wstring(chars_.get()); }

 private:
  std::unique_ptr<WCHAR[]> chars_;
};

// The text up to its first null (what a C string holds).
std::wstring UpToNull(const std::wstring& text);

// Printable text for a failure report: ASCII as it is, everything else as \x{...}.
std::string Show(const std::wstring& text);

// A debug line as Setup's WriteDebugLog sends `message`: its tag in front, and the whole cut
// after the 255th character.
std::wstring SetupLogLine(const std::wstring& message);

// Stops the run with a report on stderr when `ok` is false: libFuzzer keeps the input.
void Require(bool ok, const std::string& what);
void RequireEqual(const std::wstring& expected, const std::wstring& actual, const std::string& what);
// The debug-output lines sent, against those expected, line by line.
void RequireLines(const std::vector<std::wstring>& expected, const std::vector<std::wstring>& actual);

// The end of every input: the simulated machine's reports of what was left open and of
// misuse must be empty.
void RequireMachineClean();

}  // namespace fuzz
