// advapi32's security calls of the simulated machine (tokens, SIDs, access lists).
// Filled in as the product needs them; definitions in winsim/src/security.cpp.
#pragma once

#include "types.h"
