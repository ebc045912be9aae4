// What the tests of the step-by-step removal share.
#pragma once

#include "setup_test.h"

// Ends one case of a table: the case fails when it left anything open or misused a handle;
// the next case starts on a fresh machine.
inline void EndCase() {
  winsim::Machine& machine = winsim::machine();
  EXPECT_THAT(machine.leaks(), ::testing::IsEmpty()) << "left open by the product";
  EXPECT_THAT(machine.problems(), ::testing::IsEmpty());
  winsim::Machine::fresh();
}
