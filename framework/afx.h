// The framework's root class and its exceptions. The framework throws a pointer to an
// exception object; the catcher ends its use with Delete(). The two exceptions that the
// framework raises for itself (out of memory, invalid argument) are single static objects, so
// that raising them never needs memory.
#pragma once

#include <windows.h>

class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  CObject() = default;
};

class CException : public CObject {
 public:
  // Ends the catcher's use of the exception: deletes it unless it is one of the static ones.
  void Delete();

 protected:
  explicit CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

 private:
  BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
 public:
  CMemoryException() : CException(FALSE) {}
};

class CInvalidArgException : public CException {
 public:
  CInvalidArgException() : CException(FALSE) {}
};

// Raise the framework's static out-of-memory or invalid-argument exception.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowInvalidArgException();
