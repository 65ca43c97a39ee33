/*
 * Smoke check that pi links and is greater than 3.
 */
#include "type/type.h"

#include <gtest/gtest.h>

TEST(Constants, Placeholder) { EXPECT_GT(pi, RL(3.0)); }
