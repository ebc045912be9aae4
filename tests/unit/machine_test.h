// The base of every host test: a fresh simulated machine before each test, and after it a
// check that the product released everything it acquired and misused no handle; the same check
// after each case of a table test, named after the case.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winsim/machine.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { winsim::Machine::fresh(); }
  void TearDown() override { ExpectAllReleased("by the end of the test"); }

  // Ends one case of a table test; every case of a table that runs product code calls it last,
  // the last case included. What the case named `label` left open or misused fails the test
  // under that name, and the next case starts on a fresh machine, so a leak in a middle case is
  // not wiped out unseen. (The simulation's own tables, whose cases share one staged machine and
  // one open key, never make it fresh: TearDown sees what any of their cases left.)
  void EndCase(const std::string& label) {
    ExpectAllReleased("in case \"" + label + "\"");
    winsim::Machine::fresh();
  }

  winsim::Machine& machine = winsim::machine();

 private:
  void ExpectAllReleased(const std::string& when) const {
    EXPECT_THAT(machine.leaks(), ::testing::IsEmpty()) << "left open by the product " << when;
    EXPECT_THAT(machine.problems(), ::testing::IsEmpty()) << "misused by the product " << when;
  }
};

// gtest prints wide strings poorly; compare through narrow text where a message helps.
using winsim::Narrow;
