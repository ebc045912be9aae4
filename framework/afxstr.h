// The framework's wide string: reference-counted, copy on write. Every operation that needs
// memory and cannot get it throws the framework's out-of-memory exception (CMemoryException*),
// as the application framework does; an impossible length throws CInvalidArgException*.
#pragma once

#include <windows.h>

class CString {
 public:
  CString();
  CString(const CString& other);
  CString(LPCWSTR text);  // null gives the empty string
  ~CString();
  CString& operator=(const CString& other);
  CString& operator=(LPCWSTR text);

  int GetLength() const;
  bool IsEmpty() const;
  void Empty();
  operator LPCWSTR() const;  // never null
  LPCWSTR GetString() const;

  // A writable buffer of at least nMinBufLength characters plus a terminator, holding the
  // current text; the string is unshared while the buffer is out.
  LPWSTR GetBuffer(int nMinBufLength);
  // Ends the buffer access: the length becomes nNewLength, or with -1 the length of the text
  // up to the first null, at most the buffer's size.
  void ReleaseBuffer(int nNewLength = -1);

  int Find(WCHAR ch, int start = 0) const;  // index or -1
  int ReverseFind(WCHAR ch) const;           // index of the last occurrence or -1
  CString Left(int nCount) const;            // nCount clamped to 0..length
  CString Mid(int first, int count) const;   // clamped likewise

  // printf-style formatting with the Windows meaning: "%s" takes a wide string, "%u" an
  // unsigned 32-bit number. The result has whatever length the text needs.
  void Format(LPCWSTR format, ...);

 private:
  struct Data;
  Data* data_;
};
