// Memory of the simulated machine: LocalAlloc and LocalFree. Every block is an entry of the
// handle table under its own address, so a block the product never frees shows as a leak and
// a second LocalFree as a problem. A block not asked to be zeroed starts filled with 0xCD
// bytes, so reliance on fresh memory being empty shows. Fault target of LocalAlloc: the byte
// count asked, in decimal (fail("LocalAlloc", L"8192", ERROR_NOT_ENOUGH_MEMORY)).
#include <windows.h>

#include <cstring>
#include <vector>

#include "core.h"

namespace winsim {
namespace {

struct Block : Object {
  explicit Block(SIZE_T size) : bytes(size == 0 ? 1 : size) {}
  std::string describe() const override { return "LocalAlloc block of " + std::to_string(bytes.size()) + " bytes"; }
  std::vector<BYTE> bytes;
};

}  // namespace
}  // namespace winsim

using namespace winsim;

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  Guard g(machineLock());
  record("LocalAlloc", {hex(uFlags), dec(static_cast<int64_t>(uBytes))});
  if (auto code = fault("LocalAlloc", dec(static_cast<int64_t>(uBytes)))) {
    setLastError(static_cast<DWORD>(*code));
    return nullptr;
  }
  auto block = std::make_shared<Block>(uBytes);
  std::memset(block->bytes.data(), (uFlags & LMEM_ZEROINIT) ? 0 : 0xCD, block->bytes.size());
  void* address = block->bytes.data();
  addObjectAt(address, Kind::Allocation, block);
  return address;
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  Guard g(machineLock());
  record("LocalFree", {ptr(hMem)});
  if (hMem == nullptr) return nullptr;
  if (!removeObject(hMem, Kind::Allocation, "LocalFree")) {
    setLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  return nullptr;
}
