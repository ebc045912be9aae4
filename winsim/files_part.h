// Test-facing: the simulated files. Filled in as the product needs it.
#pragma once

#include <windows.h>

namespace winsim {

class FilesPart {};

}  // namespace winsim
