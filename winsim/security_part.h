// Test-facing: the simulated security. Filled in as the product needs it.
#pragma once

#include <windows.h>

namespace winsim {

class SecurityPart {};

}  // namespace winsim
