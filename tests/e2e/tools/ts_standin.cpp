// Stands in for the product's "ts.exe" in the end-to-end tests: records the command line it was
// given (what its wWinMain receives) as UTF-8 in "ts-received.txt" beside itself, and ends.
#include <windows.h>

#include <string>

#include "tool_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int) {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  std::wstring record(path);
  record = record.substr(0, record.rfind(L'\\') + 1) + L"ts-received.txt";
  HANDLE file = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::string text = e2e::Utf8(lpCmdLine ? lpCmdLine : L"");
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
