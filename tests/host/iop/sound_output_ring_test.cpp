// The ring between the sound module's fields and the audio device: the
// device starts once a cushion is in, plays silence and waits for a cushion
// again when the ring runs dry, a field that does not fit is dropped whole,
// and a writer and a reader on two threads see every frame once, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/iop/sound/SoundOutput.h"

namespace {

// `count` stereo frames whose samples count up from `first` (left, right).
std::vector<int16_t> Counting(int first, int count)
{
    std::vector<int16_t> frames(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count * 2; ++i)
        frames[static_cast<size_t>(i)] = static_cast<int16_t>(first + i);
    return frames;
}

std::vector<int16_t> Pull(SndOutputRing& ring, int count)
{
    std::vector<int16_t> out(static_cast<size_t>(count) * 2, -1);
    ring.pull(out.data(), count);
    return out;
}

TEST(SndOutputRing, TheDeviceWaitsForACushionAndAgainAfterRunningDry)
{
    SndOutputRing ring(100, 30);
    EXPECT_EQ(Pull(ring, 10), std::vector<int16_t>(20, 0)) << "nothing in: silence";
    ASSERT_TRUE(ring.push(Counting(1, 20).data(), 20));
    EXPECT_EQ(Pull(ring, 10), std::vector<int16_t>(20, 0)) << "less than the cushion: still silence";
    EXPECT_EQ(ring.queuedFrames(), 20);
    ASSERT_TRUE(ring.push(Counting(41, 20).data(), 20));
    EXPECT_EQ(Pull(ring, 25), Counting(1, 25)) << "a cushion in: the frames in order";
    EXPECT_EQ(ring.underruns(), 0);

    // 15 left: a pull of 20 plays them and then silence, once.
    std::vector<int16_t> dry = Pull(ring, 20);
    std::vector<int16_t> expected = Counting(51, 15);
    expected.resize(40, 0);
    EXPECT_EQ(dry, expected);
    EXPECT_EQ(ring.underruns(), 1);

    // A field that comes in after the ring ran dry waits for the cushion:
    // the device does not stutter frame by frame on a late game.
    ASSERT_TRUE(ring.push(Counting(1000, 10).data(), 10));
    EXPECT_EQ(Pull(ring, 5), std::vector<int16_t>(10, 0));
    ASSERT_TRUE(ring.push(Counting(1020, 20).data(), 20));
    EXPECT_EQ(Pull(ring, 30), Counting(1000, 30));
    EXPECT_EQ(ring.underruns(), 1);
}

TEST(SndOutputRing, AFieldThatDoesNotFitIsDroppedWhole)
{
    SndOutputRing ring(50, 0);
    ASSERT_TRUE(ring.push(Counting(1, 40).data(), 40));
    EXPECT_FALSE(ring.push(Counting(500, 20).data(), 20));
    EXPECT_EQ(ring.dropped(), 1);
    EXPECT_EQ(ring.queuedFrames(), 40);
    EXPECT_TRUE(ring.push(Counting(81, 10).data(), 10)) << "what fits still goes in";
    EXPECT_EQ(Pull(ring, 50), Counting(1, 50));
}

TEST(SndOutputRing, FramesGoRoundTheRingInOrder)
{
    // Fields of 801 frames through a ring that is not a multiple of them,
    // read in the device's own sizes.
    SndOutputRing ring(2000, 801);
    int next = 1, expected = 1;
    for (int field = 0; field < 40; ++field) {
        ASSERT_TRUE(ring.push(Counting(next, 801).data(), 801));
        next += 801 * 2;
        if (field == 0)
            continue;
        std::vector<int16_t> got = Pull(ring, 801);
        for (int16_t sample : got) {
            ASSERT_EQ(sample, static_cast<int16_t>(expected)) << "field " << field;
            ++expected;
        }
    }
    EXPECT_EQ(ring.underruns(), 0);
}

// The game's thread writes while the device's reads: every frame reaches
// the reader once, whole and in order, and silence only where the ring was
// empty.
TEST(SndOutputRing, AWriterAndAReaderOnTwoThreadsSeeEveryFrameOnce)
{
    constexpr int kFields = 3000, kField = 160;
    SndOutputRing ring(4 * kField, 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        uint32_t value = 1;
        for (int field = 0; field < kFields; ++field) {
            std::vector<int16_t> frames(kField * 2);
            for (int16_t& sample : frames) {
                sample = static_cast<int16_t>(value % 30000 + 1);
                ++value;
            }
            while (!ring.push(frames.data(), kField))
                std::this_thread::yield();
        }
        done = true;
    });
    uint32_t expected = 1;
    uint64_t received = 0;
    std::vector<int16_t> out(128 * 2);
    while (!done || ring.queuedFrames() > 0) {
        ring.pull(out.data(), 128);
        for (size_t i = 0; i < out.size(); i += 2) {
            if (out[i] == 0 && out[i + 1] == 0)
                continue;  // silence: the ring was empty
            ASSERT_EQ(out[i], static_cast<int16_t>(expected % 30000 + 1));
            ASSERT_EQ(out[i + 1], static_cast<int16_t>((expected + 1) % 30000 + 1));
            expected += 2;
            ++received;
        }
    }
    writer.join();
    EXPECT_EQ(received, static_cast<uint64_t>(kFields) * kField);
}

} // namespace
