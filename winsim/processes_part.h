// Test-facing: the simulated processes. Filled in as the product needs it.
#pragma once

#include <windows.h>

namespace winsim {

class ProcessesPart {};

}  // namespace winsim
