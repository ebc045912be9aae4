// advapi32's security calls of the simulated machine (tokens, SIDs, access lists).
// Filled in as the product needs them.
#pragma once

#include "types.h"
