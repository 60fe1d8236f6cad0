// The replay ring: the stored layout byte for byte, the recording clock,
// wrapping, making room without touching kept frames, and playback's pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/Global/replay/ReplayRing.h"

using namespace replaytest;

namespace {

void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Two frames made by hand: frame A at 0 (time 0, 0.5 s long) holds the
// run-length packets of objects 7 ("abzzz", at +0.5 s) and 8 ("q"); frame B
// at 56 (time 0.5) is the one being written. Bytes 37..39 and 53..55 pad the
// packets' data to 4 bytes and are never read.
Bytes HandMadeFrames(unsigned type)
{
    Bytes b(76, 0);
    PutU32(b, 0, 0x00000000);            // A: time 0.0
    PutU32(b, 4, nReplayNullLink);       // no previous frame
    PutU32(b, 8, 56);                    // B
    PutU32(b, 12, 2);                    // two packets
    PutU16(b, 16, 0);                    // not split
    PutU16(b, 18, 1);                    // live
    PutU32(b, 20, 0x3F000000);           // +0.5 s
    PutU32(b, 24, type << 26 | 7);
    PutU16(b, 28, 5);                    // 5 bytes
    PutU16(b, 30, 40);                   // 40 bits
    const unsigned char abzzz[] = {'a', 'b', 0x63, 'z', 3};
    std::memcpy(&b[32], abzzz, 5);
    PutU32(b, 40, 0x00000000);           // +0
    PutU32(b, 44, type << 26 | 8);
    PutU16(b, 48, 1);
    PutU16(b, 50, 8);
    b[52] = 'q';
    PutU32(b, 56, 0x3F000000);           // B: time 0.5
    PutU32(b, 60, 0);                    // after A
    PutU32(b, 64, nReplayNullLink);      // the newest
    PutU32(b, 68, 0);
    PutU16(b, 72, 0);
    PutU16(b, 74, 1);
    return b;
}

bool SameOutsidePadding(const unsigned char* stored, const Bytes& fixture)
{
    for (size_t i = 0; i < fixture.size(); ++i) {
        if ((i >= 37 && i < 40) || (i >= 53 && i < 56))
            continue;
        if (stored[i] != fixture[i])
            return false;
    }
    return true;
}

}  // namespace

TEST_F(ReplayRing, TheWriterLaysOutFramesAndPacketsAsTheHandMadeBytes)
{
    buffer.MyMarkFrame(0.5f);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(buffer.Head()), buffer.mpData) << "the first frame starts the area";
    ASSERT_TRUE(Store(rleType, 7, 0.5f, {'a', 'b', 'z', 'z', 'z'}));
    ASSERT_TRUE(Store(rleType, 8, 0.0f, {'q'}));
    buffer.MyMarkFrame(1.0f / 60.0f);
    EXPECT_TRUE(SameOutsidePadding(buffer.mpData, HandMadeFrames(rleType)));
}

TEST_F(ReplayRing, HandMadeBytesPlayBackAsTheirPayloads)
{
    const Bytes bytes = HandMadeFrames(rleType);
    std::memcpy(buffer.mpData, bytes.data(), bytes.size());
    buffer.mpHead = reinterpret_cast<tFrameHeader*>(buffer.mpData);
    buffer.mpCurframe = reinterpret_cast<tFrameHeader*>(buffer.mpData + 56);
    buffer.mpCurpos = buffer.mpData + bytes.size();
    buffer.fLatestPlaybackTime = 0.5f;

    bool atEnd = true;
    EXPECT_EQ(buffer.SetPlaybackTime(0.5f, 1, &atEnd), 0.5f);
    EXPECT_FALSE(atEnd);
    buffer.SendThePackets();
    ASSERT_EQ(rle.posed.size(), 2u);
    const KeepingHandler::Posed* seven = rle.For(7);
    const KeepingHandler::Posed* eight = rle.For(8);
    ASSERT_NE(seven, nullptr);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(seven->uid, rleType << 26 | 7);
    EXPECT_EQ(seven->before, (Bytes{'a', 'b', 'z', 'z', 'z'}));
    EXPECT_EQ(seven->after, seven->before) << "no later packet: the earlier stands for both";
    EXPECT_EQ(eight->before, Bytes{'q'});
    EXPECT_EQ(seven->t, 0.0f);
}

TEST_F(ReplayRing, FramesCarryTheTimeTheyBeganAndPlaybackFindsTheNewest)
{
    const float steps[] = {0.25f, 0.5f, 0.125f, 1.0f};
    float began = 0.0f;
    for (float dt : steps) {
        buffer.MyMarkFrame(dt);
        EXPECT_EQ(buffer.mpCurframe->mfTime, began);
        EXPECT_EQ(buffer.fLatestPlaybackTime, began);
        began += dt;
    }
    EXPECT_EQ(buffer.mnFramenum, 4u);
    bool atEnd = false;
    EXPECT_EQ(buffer.SetPlaybackTime(30.0f, 1, &atEnd), 0.875f);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(buffer.SetPlaybackTime(0.3f, 1, &atEnd), 0.3f);
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(buffer.mpFrameHeader0->mfTime, 0.25f);
    EXPECT_EQ(buffer.mpFrameHeader1->mfTime, 0.75f);
    // The live recording is never played closer than 0.25 s to its oldest frame.
    EXPECT_EQ(buffer.SetPlaybackTime(0.0f, 1, &atEnd), 0.25f);
}

TEST_F(ReplayRing, NothingIsStoredOutsideAMatchOrWhileNotRecording)
{
    buffer.MyMarkFrame(0.1f);
    tasks->nPendingState = nTS_USERREPLAY;
    EXPECT_EQ(buffer.OpenPacket(rleType, 1, 0.0f), nullptr);
    EXPECT_FALSE(buffer.ClosePacket(4));
    buffer.MyMarkFrame(0.1f);
    EXPECT_EQ(buffer.mnFramenum, 1u);
    tasks->nPendingState = nTS_INGAME;
    buffer.mbRecording = 0;
    EXPECT_EQ(buffer.OpenPacket(rleType, 1, 0.0f), nullptr);
    buffer.mbRecording = 1;
    EXPECT_NE(buffer.OpenPacket(rleType, 1, 0.0f), nullptr);
}

TEST_F(ReplayRing, OversizedPayloadsAndUnknownTypesAreRefused)
{
    buffer.MyMarkFrame(0.1f);
    ASSERT_NE(buffer.OpenPacket(rleType, 1, 0.0f), nullptr);
    EXPECT_FALSE(buffer.ClosePacket(nReplayPacketBytes + 1));
    EXPECT_EQ(buffer.mpCurframe->mNumPackets, 0);
    EXPECT_FALSE(buffer.ClosePacket(4)) << "the refused packet is no longer open";
    EXPECT_EQ(buffer.OpenPacket(buffer.uCurrentTypeUID, 1, 0.0f), nullptr);
    EXPECT_EQ(buffer.OpenPacket(nReplayMaxTypes, 1, 0.0f), nullptr);
    ASSERT_NE(buffer.OpenPacket(rleType, 1, 0.0f), nullptr);
    EXPECT_TRUE(buffer.ClosePacket(nReplayPacketBytes));
}

// Frames of packets that grow under their coder (all escapes, rare bytes) go
// round a small ring many times: every kept frame reads back whole, frames
// that wrap are read across the end, and the kept frames are the newest.
TEST_F(ReplayRing, WrappingKeepsEveryKeptFrameWhole)
{
    const struct {
        const char* name;
        bool huffman;
        unsigned char fill;
        unsigned objects, size;
    } cases[] = {
        {"run-length escapes", false, 0x63, 3, 100},
        {"run-length, one packet of 512", false, 0x63, 1, 512},
        {"huffman rare bytes", true, 82, 3, 150},
        {"small packets", false, 9, 5, 12},
    };
    for (const auto& k : cases) {
        buffer.ResetRecordingState();
        buffer.mbRecording = 1;
        bool wrappedFrameSeen = false;
        for (int f = 0; f < 60; ++f) {
            ASSERT_TRUE(Frame(1.0f / 30.0f, k.objects, k.size, k.huffman ? huffType : rleType, k.fill)) << k.name;
            const std::vector<const tFrameHeader*> chain = Chain();
            ASSERT_EQ(chain.back(), buffer.mpCurframe);
            // Every frame but the newest reads back as it was stored.
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                const unsigned number = buffer.mnFramenum - static_cast<unsigned>(chain.size() - 1 - i);
                std::vector<Bytes> read = PacketsOf(chain[i]);
                ASSERT_EQ(read.size(), k.objects) << k.name << " frame " << number;
                for (unsigned o = 0; o < k.objects; ++o)
                    ASSERT_EQ(read[o], Payload(number, o, k.size, k.fill)) << k.name << " frame " << number;
                cPacketWalker walker(&buffer, chain[i]);
                while (walker.GetNextPacketHeader())
                    wrappedFrameSeen |= walker.mpCurData < reinterpret_cast<const unsigned char*>(chain[i]);
            }
            EXPECT_EQ(buffer.fEarliestPlaybackTime, chain.front()->mfTime);
        }
        EXPECT_TRUE(wrappedFrameSeen) << k.name;
        EXPECT_LT(Chain().size(), 60u) << k.name << ": the ring is too large to wrap";
    }
}

TEST_F(ReplayRing, PairsAreTheNearestPacketsEitherSideWithinTheWindow)
{
    // Object 1 stores every 0.1 s, object 2 once at the start, object 3 only
    // late; packets carry the frame step, so they stamp the frame's end.
    for (int f = 0; f < 40; ++f) {
        buffer.MyMarkFrame(0.1f);
        ASSERT_TRUE(Store(rleType, 1, 0.1f, Payload(f, 1, 8, 0)));
        if (f == 0) {
            ASSERT_TRUE(Store(rleType, 2, 0.1f, Payload(f, 2, 8, 0)));
        }
        if (f == 35) {
            ASSERT_TRUE(Store(rleType, 3, 0.1f, Payload(f, 3, 8, 0)));
        }
    }
    bool atEnd = false;
    const float t = buffer.SetPlaybackTime(2.025f, 1, &atEnd);
    ASSERT_EQ(t, 2.025f);
    buffer.SendThePackets();
    const KeepingHandler::Posed* one = rle.For(1);
    ASSERT_NE(one, nullptr);
    // Frame 19 began at 1.9 and its packet stamps 2.0; frame 20's stamps 2.1.
    EXPECT_EQ(FrameNumberOf(one->before), 19u);
    EXPECT_EQ(FrameNumberOf(one->after), 20u);
    EXPECT_NEAR(one->t, 0.25f, 1e-4f);
    EXPECT_EQ(rle.For(2), nullptr) << "its only packet lies more than 1.25 s back";
    EXPECT_EQ(rle.For(3), nullptr) << "its only packet lies after the playback time";
    EXPECT_EQ(rle.posed.size(), 1u);
}

TEST_F(ReplayRing, AtMostSixtyThreeObjectsArePosedTheFirstMetKeepTheirPairs)
{
    for (int f = 0; f < 3; ++f) {
        buffer.MyMarkFrame(0.1f);
        for (unsigned o = 0; o < 70; ++o)
            ASSERT_TRUE(Store(rleType, o, 0.0f, Payload(f, o, 4, 0)));
    }
    bool atEnd = false;
    buffer.SetPlaybackTime(0.25f, 1, &atEnd);
    buffer.SendThePackets();
    ASSERT_EQ(rle.posed.size(), static_cast<size_t>(nReplayMaxTypes));
    for (unsigned o = 0; o < static_cast<unsigned>(nReplayMaxTypes); ++o)
        EXPECT_NE(rle.For(o), nullptr) << o;
}

TEST_F(ReplayRing, AFaceoffSeparatesThePlayAndRaisesTheFloor)
{
    // Objects 1 and 2 store every frame until the faceoff; after it only 2.
    for (int f = 0; f < 20; ++f) {
        buffer.MyMarkFrame(0.1f);
        ASSERT_TRUE(Store(rleType, 1, 0.0f, Payload(f, 1, 8, 0)));
        ASSERT_TRUE(Store(rleType, 2, 0.0f, Payload(f, 2, 8, 0)));
    }
    buffer.mbPlaybackEnabled = 0;  // the match clears it before the faceoff
    buffer.MarkFaceoff();
    const float floor = buffer.mfLastFaceoffTime;
    EXPECT_NEAR(floor, 1.9f + 0.1f, 1e-5f);
    const unsigned before = buffer.mnFramenum;
    buffer.MyMarkFrame(0.1f);
    EXPECT_EQ(buffer.mnFramenum, before + 2) << "the faceoff frame and this call's";
    const tFrameHeader* faceoff = buffer.Prev(buffer.mpCurframe);
    ASSERT_NE(faceoff, nullptr);
    EXPECT_EQ(faceoff->mNumPackets, -1);
    EXPECT_EQ(faceoff->mfTime, buffer.mpCurframe->mfTime);
    EXPECT_FALSE(buffer.mbPlaybackEnabled);
    ASSERT_TRUE(Store(rleType, 2, 0.0f, Payload(100, 2, 8, 0)));
    for (int f = 0; f < 10; ++f) {
        const bool late = buffer.mfTime > floor + 0.25f;
        buffer.MyMarkFrame(0.1f);
        ASSERT_TRUE(Store(rleType, 2, 0.0f, Payload(101 + f, 2, 8, 0)));
        EXPECT_EQ(buffer.mbPlaybackEnabled != 0, late) << f;
    }
    bool atEnd = false;
    EXPECT_NEAR(buffer.SetPlaybackTime(0.5f, 1, &atEnd), floor + 0.25f, 1e-5f);
    buffer.SendThePackets();
    EXPECT_EQ(rle.For(1), nullptr) << "its packets all lie before the faceoff";
    const KeepingHandler::Posed* two = rle.For(2);
    ASSERT_NE(two, nullptr);
    EXPECT_GE(FrameNumberOf(two->before), 100u) << "never paired across the faceoff";
    EXPECT_GE(FrameNumberOf(two->after), 100u);
}
