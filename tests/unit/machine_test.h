// The base of every host test: a fresh simulated machine before each test, and after it a
// check that the product released everything it acquired and misused no handle.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winsim/machine.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { winsim::Machine::fresh(); }
  void TearDown() override {
    EXPECT_THAT(machine.leaks(), ::testing::IsEmpty()) << "left open by the product";
    EXPECT_THAT(machine.problems(), ::testing::IsEmpty());
  }
  winsim::Machine& machine = winsim::machine();
};

// gtest prints wide strings poorly; compare through narrow text where a message helps.
using winsim::Narrow;
