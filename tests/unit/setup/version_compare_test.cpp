// The comparison of dotted version texts: hexadecimal fields, a leading V, ten fields at most.
#include "previous_version.h"

#include "setup_test.h"

using VersionCompare = MachineTest;

TEST_F(VersionCompare, ReadsDottedHexFields) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    int older;
  };
  for (const Case& c : std::initializer_list<Case>{
           {L"2.0", L"2.0.4", 1},
           {L"2.0.4", L"2.0", 0},
           {L"2.0.4", L"2.0.4", 0},
           {L"2.0.4.0", L"2.0.4", 0},
           {L"02.00.04", L"2.0.4", 0},
           {L"V2.0.3", L"2.0.4", 1},
           {L"v2.0.3", L"2.0.4", 1},
           {L"VV3.0", L"2.0.4", 1},
           {L"2.0.10", L"2.0.4", 0},
           {L"2.0.a", L"2.0.4", 0},
           {L"2.0.3b", L"2.0.4", 0},
           {L"2.0.4a", L"2.0.5", 0},
           {L"2.0.3 beta", L"2.0.4", 1},
           {L"2.0.x", L"2.0.4", 1},
           {L"2,0,9", L"2.0.4", 1},
           {L"2..4", L"2.0.4", 0},
           {L"2. .4", L"2.0.4", 0},
           {L"", L"2.0.4", 1},
           {L"2.0.4", L"", 0},
           {L"", L"", 0},
           {nullptr, L"2.0.4", 0},
           {L"2.0.4", nullptr, 0},
           {L"-1", L"0", 1},
           {L"1.2.3.4.5.6.7.8.9.1", L"1.2.3.4.5.6.7.8.9.2", 1},
           {L"1.2.3.4.5.6.7.8.9.10.1", L"1.2.3.4.5.6.7.8.9.10.2", 0},
           {L"1.80000000", L"1.7FFFFFFF", 0},
           {L"2.0.0x4", L"2.0.4", 0},
           // Clamping at 32 bits, not at the width of the host's long.
           {L"1.100000000", L"1.7FFFFFFF", 0},
           {L"1.-100000000", L"1.-80000000", 0},
           {L"1.-7FFFFFFF", L"1.-80000000", 0},
           {L"1.-80000000", L"1.-7FFFFFFF", 1},
           {L" +3.beta", L"3.be", 0},
           {L".2.", L"2", 0},
       }) {
    const std::string label = Narrow(c.a ? c.a : L"(null)") + " vs " + Narrow(c.b ? c.b : L"(null)");
    EXPECT_EQ(c.older, IsVersionOlder(c.a, c.b)) << label;
    EndCase(label);
  }
}

TEST_F(VersionCompare, AnswersNotOlderWithoutMemoryForItsWorkingCopy) {
  machine.fail("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
  EXPECT_EQ(0, IsVersionOlder(L"2.0", L"2.0.4"));
  EXPECT_EQ(1, IsVersionOlder(L"2.0", L"2.0.4"));
}
