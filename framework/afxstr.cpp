// The framework's wide string. The text lives in one block from LocalAlloc: a small header
// (number of strings sharing it, length, capacity) followed by the characters and a terminator.
// A string without a block is the empty string. Copies share the block; a change to a shared
// block first makes the changed string its own block.
#include "afxstr.h"

#include <shlwapi.h>

#include <cstdarg>
#include <new>

#include "afx.h"

namespace {

// The longest text whose block size can still be counted in an int.
constexpr int kMaxLength = static_cast<int>((0x7FFFFFFF - 64) / sizeof(WCHAR)) - 1;
// Format gives up growing its buffer here and reports an impossible length.
constexpr int kMaxFormatted = 1 << 22;
constexpr int kFirstFormatCapacity = 128;

int LengthOf(LPCWSTR text) {
  if (text == nullptr) return 0;
  SIZE_T length = 0;
  while (text[length] != L'\0') ++length;
  if (length > static_cast<SIZE_T>(kMaxLength)) AfxThrowMemoryException();
  return static_cast<int>(length);
}

void CopyChars(WCHAR* to, LPCWSTR from, int count) {
  for (int i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

struct CString::Data {
  int refs;      // strings sharing this block
  int length;    // characters before the terminator
  int capacity;  // characters the block holds, the terminator's place not counted

  WCHAR* text() { return reinterpret_cast<WCHAR*>(this + 1); }

  // A new unshared block with room for `capacity` characters, holding the empty text.
  static Data* Allocate(int capacity) {
    if (capacity < 0) AfxThrowInvalidArgException();
    if (capacity > kMaxLength) AfxThrowMemoryException();
    SIZE_T bytes = sizeof(Data) + (static_cast<SIZE_T>(capacity) + 1) * sizeof(WCHAR);
    void* block = LocalAlloc(LMEM_FIXED, bytes);
    if (block == nullptr) AfxThrowMemoryException();
    Data* data = new (block) Data{1, 0, capacity};
    data->text()[0] = L'\0';
    return data;
  }

  // A block holding the first `length` characters of `text`, or none for the empty text.
  static Data* FromText(LPCWSTR text, int length) {
    if (length == 0) return nullptr;
    Data* data = Allocate(length);
    CopyChars(data->text(), text, length);
    data->SetLength(length);
    return data;
  }

  // The formatted text in a block of its own, grown until the whole text fits.
  static Data* Formatted(LPCWSTR format, va_list args) {
    for (int capacity = kFirstFormatCapacity; capacity <= kMaxFormatted; capacity *= 2) {
      Data* data = Allocate(capacity);
      va_list copy;
      va_copy(copy, args);
      int written = wvnsprintfW(data->text(), capacity + 1, format, copy);
      va_end(copy);
      // One place to spare proves the text was not cut, whatever a cut returns.
      if (written >= 0 && written < capacity) {
        data->SetLength(written);
        return data;
      }
      Release(data);
    }
    AfxThrowInvalidArgException();
  }

  void SetLength(int newLength) {
    length = newLength;
    text()[newLength] = L'\0';
  }

  static void Release(Data* data) {
    if (data != nullptr && --data->refs == 0) LocalFree(data);
  }
};

CString::CString() : data_(nullptr) {}

CString::CString(const CString& other) : data_(other.data_) {
  if (data_ != nullptr) ++data_->refs;
}

CString::CString(LPCWSTR text) : data_(Data::FromText(text, LengthOf(text))) {}

CString::~CString() { Data::Release(data_); }

CString& CString::operator=(const CString& other) {
  if (other.data_ != nullptr) ++other.data_->refs;
  Data::Release(data_);
  data_ = other.data_;
  return *this;
}

CString& CString::operator=(LPCWSTR text) {
  // The new block is made first: `text` may lie in this string's own block.
  Data* fresh = Data::FromText(text, LengthOf(text));
  Data::Release(data_);
  data_ = fresh;
  return *this;
}

int CString::GetLength() const { return data_ != nullptr ? data_->length : 0; }

bool CString::IsEmpty() const { return GetLength() == 0; }

void CString::Empty() {
  Data::Release(data_);
  data_ = nullptr;
}

CString::operator LPCWSTR() const { return GetString(); }

LPCWSTR CString::GetString() const { return data_ != nullptr ? data_->text() : L""; }

LPWSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength < 0) AfxThrowInvalidArgException();
  int length = GetLength();
  if (data_ == nullptr || data_->refs > 1 || data_->capacity < nMinBufLength) {
    Data* own = Data::Allocate(nMinBufLength > length ? nMinBufLength : length);
    CopyChars(own->text(), GetString(), length);
    own->SetLength(length);
    Data::Release(data_);
    data_ = own;
  }
  return data_->text();
}

void CString::ReleaseBuffer(int nNewLength) {
  if (data_ == nullptr) {
    if (nNewLength > 0) AfxThrowInvalidArgException();
    return;
  }
  if (data_->refs > 1) GetBuffer(0);
  if (nNewLength == -1) {
    nNewLength = 0;
    while (nNewLength < data_->capacity && data_->text()[nNewLength] != L'\0') ++nNewLength;
  } else if (nNewLength < 0 || nNewLength > data_->capacity) {
    AfxThrowInvalidArgException();
  }
  data_->SetLength(nNewLength);
}

int CString::Find(WCHAR ch, int start) const {
  LPCWSTR text = GetString();
  for (int i = start < 0 ? 0 : start; i < GetLength(); ++i)
    if (text[i] == ch) return i;
  return -1;
}

int CString::ReverseFind(WCHAR ch) const {
  LPCWSTR text = GetString();
  for (int i = GetLength() - 1; i >= 0; --i)
    if (text[i] == ch) return i;
  return -1;
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Mid(int first, int count) const {
  int length = GetLength();
  if (first < 0) first = 0;
  if (first > length) first = length;
  if (count < 0) count = 0;
  if (count > length - first) count = length - first;
  CString part;
  part.data_ = Data::FromText(GetString() + first, count);
  return part;
}

void CString::Format(LPCWSTR format, ...) {
  if (format == nullptr) AfxThrowInvalidArgException();
  va_list args;
  va_start(args, format);
  Data* formatted = nullptr;
  try {
    formatted = Data::Formatted(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  Data::Release(data_);
  data_ = formatted;
}
