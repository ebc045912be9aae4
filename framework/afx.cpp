// The framework's exceptions: the static objects behind AfxThrowMemoryException and
// AfxThrowInvalidArgException.
#include "afx.h"

namespace {

CMemoryException g_memoryException;
CInvalidArgException g_invalidArgException;

}  // namespace

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

void AfxThrowMemoryException() { throw &g_memoryException; }

void AfxThrowInvalidArgException() { throw &g_invalidArgException; }
