/*
 * Checks that the process-wide version reads back as set, negatives included, then restores it.
 */
#include <gtest/gtest.h>

#include "CoreState.h"

TEST(CoreState, VersionAccessorsRoundTrip) {
  const int before = FORMULA_GetVersion();
  FORMULA_SetVersion(13);
  EXPECT_EQ(FORMULA_GetVersion(), 13);
  FORMULA_SetVersion(-1);
  EXPECT_EQ(FORMULA_GetVersion(), -1);
  FORMULA_SetVersion(before);
}
