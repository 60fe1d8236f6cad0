/*
 * Pins one FEHashUpper result to a fixed unsigned constant.
 */
#include <gtest/gtest.h>

#include "Global/src/FEng/FEHash.h"

TEST(FEHash, HashOfEmptyStringIsAllBitsSet)
{
    EXPECT_EQ(FEHashUpper(""), 0xFFFFFFFFu);
}
