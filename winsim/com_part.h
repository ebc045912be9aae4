// Test-facing: the simulated com. Filled in as the product needs it.
#pragma once

#include <windows.h>

namespace winsim {

class ComPart {};

}  // namespace winsim
