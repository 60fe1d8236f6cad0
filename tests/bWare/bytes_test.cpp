// The file readers' values: low byte first, at any alignment, signed where
// asked, and a float as its bit pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "bWare/inc/bBytes.h"

TEST(Bytes, ValuesAreReadLowByteFirstAtAnyAlignment)
{
    // The same bytes at every offset an unaligned field can take.
    const uint8_t field[4] = {0x78, 0x56, 0x34, 0x92};
    for (int offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        uint8_t buffer[12] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        for (int i = 0; i < 4; ++i)
            buffer[offset + i] = field[i];
        const uint8_t* at = buffer + offset;
        EXPECT_EQ(bLoad16(at), 0x5678u);
        EXPECT_EQ(bLoadS16(at + 2), static_cast<int16_t>(-0x6DCC));  // 0x9234
        EXPECT_EQ(bLoad32(at), 0x92345678u);
        EXPECT_EQ(bLoadS32(at), -0x6DCBA988);
    }
}

TEST(Bytes, FloatIsItsBitPattern)
{
    const struct {
        uint8_t bytes[4];
        float value;
    } cases[] = {
        {{0x00, 0x00, 0x80, 0x3F}, 1.0f},
        {{0x00, 0xC0, 0x0A, 0x44}, 555.0f},
        {{0x00, 0x80, 0x26, 0xC4}, -666.0f},
        {{0x00, 0x00, 0x00, 0x80}, -0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const float f = bLoadFloat(c.bytes);
        EXPECT_EQ(f, c.value);
        EXPECT_EQ(std::signbit(f), std::signbit(c.value));
    }
}
