#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "host/ee/HostRandom.h"

namespace {

// Two draws of 64 bytes from the operating system's source: both filled,
// and (with odds of 2^-512 against) different.
TEST(HostRandom, FillsEveryByteWithFreshValues)
{
    std::array<uint8_t, 64> a{}, b{};
    ASSERT_TRUE(eeRandomBytes(a.data(), a.size()));
    ASSERT_TRUE(eeRandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    std::array<uint8_t, 4096> large{};
    ASSERT_TRUE(eeRandomBytes(large.data(), large.size()));
    int zeros = 0;
    for (uint8_t v : large)
        zeros += v == 0;
    EXPECT_LT(zeros, 64) << "the tail was left unfilled";
    EXPECT_TRUE(eeRandomBytes(nullptr, 0));
}

}  // namespace
