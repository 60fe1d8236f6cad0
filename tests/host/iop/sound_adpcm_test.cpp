// The ADPCM definition that the sound module plays and the test disc writes:
// frames decoded by hand from the format's rules, exact round trips for every
// filter, the loop flags, and the stereo interleave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/iop/sound/Adpcm.h"

namespace {

// A frame from its parts, written from the format's table: header byte,
// flag byte, 28 nibbles low first.
std::vector<uint8_t> Frame(int filter, int shift, uint8_t flags, const std::vector<int>& nibbles)
{
    std::vector<uint8_t> f(16, 0);
    f[0] = static_cast<uint8_t>(filter << 4 | shift);
    f[1] = flags;
    for (size_t i = 0; i < nibbles.size() && i < 28; ++i)
        f[2 + i / 2] |= static_cast<uint8_t>((nibbles[i] & 0xF) << ((i & 1) ? 4 : 0));
    return f;
}

TEST(Adpcm, DecodesAFrameByTheFormatsRules)
{
    // Filter 1 (60/64 of the last sample), shift 0: one step of +1 (4096)
    // then zeros decays by 60/64 each sample, truncated.
    std::vector<uint8_t> f = Frame(1, 0, 0, {1, 0, 0, -1});
    int16_t out[28];
    AdpcmHistory h;
    adpcmDecodeFrame(f.data(), out, h);
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[1], 3840);
    EXPECT_EQ(out[2], 3600);
    EXPECT_EQ(out[3], -4096 + 3375);
    EXPECT_EQ(h.s1, out[27]);
    EXPECT_EQ(h.s2, out[26]);

    // Filter 2 (115, -52) from a history; a shift of 12 leaves nibbles as
    // they are.
    f = Frame(2, 12, 0, {3});
    h.s1 = 1000;
    h.s2 = 500;
    adpcmDecodeFrame(f.data(), out, h);
    EXPECT_EQ(out[0], 3 + ((1000 * 115 + 500 * -52) >> 6));
    EXPECT_EQ(out[1], (out[0] * 115 + 1000 * -52) >> 6);

    // Large steps clamp to 16 bits instead of wrapping.
    f = Frame(4, 0, 0, {7, 7, 7, -8, -8, -8, -8});
    h = AdpcmHistory();
    adpcmDecodeFrame(f.data(), out, h);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], 32767);
    EXPECT_LT(out[6], 0);
    EXPECT_GE(out[6], -32768);
}

TEST(Adpcm, DamagedHeadersStayInsideTheTables)
{
    // Filter 7 decodes as filter 0, shift 15 as shift 12.
    std::vector<int> nibbles = {1, 2, 3, -4, 5, -6, 7};
    int16_t damaged[28], plain[28];
    AdpcmHistory a{900, -300}, b{900, -300};
    std::vector<uint8_t> bad = Frame(7, 15, 0, nibbles);
    std::vector<uint8_t> good = Frame(0, 12, 0, nibbles);
    adpcmDecodeFrame(bad.data(), damaged, a);
    adpcmDecodeFrame(good.data(), plain, b);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(damaged[i], plain[i]) << i;
}

// Samples that a frame sequence of one filter produces can be encoded without
// any error: the encoder must find them again, for every filter.
TEST(Adpcm, EncodesWhatOneFilterMakesExactlyForEveryFilter)
{
    for (int filter = 0; filter < ADPCM_FILTERS; ++filter) {
        std::vector<uint8_t> made;
        uint32_t x = 12345u + static_cast<uint32_t>(filter);
        for (int frame = 0; frame < 6; ++frame) {
            std::vector<int> nibbles(28);
            for (int& n : nibbles) {
                x = x * 1103515245u + 12345u;
                n = static_cast<int>((x >> 16) % 7) - 3;
            }
            std::vector<uint8_t> f = Frame(filter, 6 + frame % 3, 0, nibbles);
            made.insert(made.end(), f.begin(), f.end());
        }
        std::vector<int16_t> samples = adpcmDecode(made.data(), made.size());
        std::vector<uint8_t> encoded = adpcmEncode(samples.data(), samples.size(), AdpcmLoop{});
        ASSERT_EQ(encoded.size(), made.size());
        std::vector<int16_t> again = adpcmDecode(encoded.data(), encoded.size());
        EXPECT_EQ(again, samples) << "filter " << filter;
    }
}

TEST(Adpcm, EncodesAToneClosely)
{
    std::vector<int16_t> tone(1000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(i * 2.0 * M_PI * 440.0 / 22050.0)));
    std::vector<uint8_t> encoded = adpcmEncode(tone.data(), tone.size(), AdpcmLoop{});
    ASSERT_EQ(encoded.size(), adpcmEncodedBytes(tone.size()));
    ASSERT_EQ(encoded.size(), 36u * 16u);  // 1000 samples need 36 frames
    std::vector<int16_t> decoded = adpcmDecode(encoded.data(), encoded.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < tone.size(); ++i) {
        signal += double(tone[i]) * tone[i];
        noise += double(decoded[i] - tone[i]) * (decoded[i] - tone[i]);
    }
    EXPECT_GT(10.0 * std::log10(signal / noise), 30.0) << "signal to noise in dB";
    EXPECT_EQ(adpcmEncodedBytes(0), 16u);
}

TEST(Adpcm, MarksTheLoopAndTheEnd)
{
    std::vector<int16_t> samples(28 * 5, 1000);
    struct Case {
        AdpcmLoop loop;
        uint8_t flags[5];
    } cases[] = {
        {AdpcmLoop{false, 0}, {0, 0, 0, 0, ADPCM_LOOP_END}},
        {AdpcmLoop{true, 0}, {ADPCM_LOOP_START, 0, 0, 0, ADPCM_LOOP_END | ADPCM_LOOP}},
        {AdpcmLoop{true, 2}, {0, 0, ADPCM_LOOP_START, 0, ADPCM_LOOP_END | ADPCM_LOOP}},
        {AdpcmLoop{true, 9}, {0, 0, 0, 0, ADPCM_LOOP_START | ADPCM_LOOP_END | ADPCM_LOOP}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> encoded = adpcmEncode(samples.data(), samples.size(), c.loop);
        ASSERT_EQ(encoded.size(), 5u * 16u);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(encoded[f * 16 + 1], c.flags[f]) << "loop " << c.loop.loop << " from " << c.loop.loopStartFrame
                                                        << ", frame " << f;
    }
}

TEST(Adpcm, InterleavesStereoInWholeBlocks)
{
    std::vector<uint8_t> left(48, 0x11), right(16, 0x22);
    std::vector<uint8_t> out = adpcmInterleaveStereo(left, right, 32);
    ASSERT_EQ(out.size(), 128u);  // two pairs of 32-byte blocks
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[31], 0x11);
    EXPECT_EQ(out[32], 0x22);
    EXPECT_EQ(out[47], 0x22);
    EXPECT_EQ(out[48], 0x00) << "the right channel's first block is padded";
    EXPECT_EQ(out[64], 0x11);
    EXPECT_EQ(out[79], 0x11);
    EXPECT_EQ(out[80], 0x00) << "the left channel's second block is padded";
    EXPECT_EQ(out[96], 0x00);
    // A track size that is not whole frames is taken down to whole frames.
    EXPECT_EQ(adpcmInterleaveStereo(left, right, 40).size(), 128u);
}

} // namespace
