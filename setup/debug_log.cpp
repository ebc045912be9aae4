// Setup's debug-output lines.
#include "debug_log.h"

#include <shlwapi.h>

#include <cstdarg>

#include "product.h"

namespace {

constexpr int kLineSize = 256;  // characters, the terminator included

}  // namespace

void WriteDebugLog(LPCWSTR format, ...) {
  static const WCHAR kTag[] = LOG_TAG;
  constexpr int kTagLength = sizeof(kTag) / sizeof(WCHAR) - 1;
  WCHAR line[kLineSize] = {};
  for (int i = 0; i < kTagLength; ++i) line[i] = kTag[i];

  va_list args;
  va_start(args, format);
  wvnsprintfW(line + kTagLength, kLineSize - kTagLength, format, args);
  va_end(args);
  // A cut may leave no terminator behind it: the last place always holds one.
  line[kLineSize - 1] = L'\0';
  OutputDebugStringW(line);
}
