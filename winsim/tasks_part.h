// Test-facing: the simulated tasks. Filled in as the product needs it.
#pragma once

#include <windows.h>

namespace winsim {

class TasksPart {};

}  // namespace winsim
