// Fuzz target: IsVersionOlder with two arbitrary texts.
// Input: one byte (bit 0: A is null, bit 1: B is null), then text A, then text B.
// Checks: each text is read only up to its terminator (it lies in a block of exactly that
// size) and is never written; the answer is the reference model's; nothing is left allocated.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "previous_version.h"
#include "winsim/machine.h"

namespace {

// The reference model, from the rules: after one leading V or v, the text is split at every
// dot; empty fields are passed over; the first ten fields are read as base-16 numbers (white
// space, a sign and 0x may lead; the number ends at the first character that is no hex digit;
// no digits reads 0; clamped to the signed 32-bit range); missing fields are 0. A is older
// when, at the first field that differs, its number is the smaller.
constexpr int kFields = 10;

bool IsWhiteSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r'; }

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return 10 + (c - L'a');
  if (c >= L'A' && c <= L'F') return 10 + (c - L'A');
  return -1;
}

int64_t FieldValue(const std::wstring& field) {
  size_t i = 0;
  while (i < field.size() && IsWhiteSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == L'+' || field[i] == L'-')) negative = field[i++] == L'-';
  if (i + 1 < field.size() && field[i] == L'0' && (field[i + 1] == L'x' || field[i + 1] == L'X')) i += 2;
  int64_t magnitude = 0;
  for (; i < field.size() && HexValue(field[i]) >= 0; ++i) {
    magnitude = magnitude * 16 + HexValue(field[i]);
    if (magnitude > (int64_t{1} << 32)) magnitude = int64_t{1} << 32;  // past either bound
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return value;
}

std::vector<int64_t> Fields(const std::wstring& text) {
  std::vector<int64_t> row(kFields, 0);
  std::wstring rest = text;
  if (!rest.empty() && (rest[0] == L'V' || rest[0] == L'v')) rest.erase(0, 1);
  int filled = 0;
  size_t start = 0;
  while (filled < kFields && start <= rest.size()) {
    size_t dot = rest.find(L'.', start);
    if (dot == std::wstring::npos) dot = rest.size();
    if (dot > start) row[filled++] = FieldValue(rest.substr(start, dot - start));
    start = dot + 1;
  }
  return row;
}

int ModelIsOlder(const std::wstring* a, const std::wstring* b) {
  if (a == nullptr || b == nullptr) return 0;
  std::vector<int64_t> rowA = Fields(*a), rowB = Fields(*b);
  for (int k = 0; k < kFields; ++k)
    if (rowA[k] != rowB[k]) return rowA[k] < rowB[k] ? 1 : 0;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winsim::Machine::fresh();
  fuzz::Input input(data, size);
  const uint8_t nulls = input.byte();
  const fuzz::ExactText a(input.text()), b(input.text());
  const std::wstring textA = a.str(), textB = b.str();

  const int older = IsVersionOlder((nulls & 1) ? nullptr : a.get(), (nulls & 2) ? nullptr : b.get());

  fuzz::RequireEqual(textA, a.str(), "IsVersionOlder wrote to text A");
  fuzz::RequireEqual(textB, b.str(), "IsVersionOlder wrote to text B");
  const int expected = ModelIsOlder((nulls & 1) ? nullptr : &textA, (nulls & 2) ? nullptr : &textB);
  fuzz::Require(older == expected, "IsVersionOlder(\"" + fuzz::Show(textA) + "\", \"" + fuzz::Show(textB) +
                                       "\") gave " + std::to_string(older) + ", the model " +
                                       std::to_string(expected) + " (null bits " + std::to_string(nulls & 3) + ")");
  fuzz::RequireMachineClean();
  return 0;
}
