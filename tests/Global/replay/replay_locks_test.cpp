// Locked replays and playback handles: locks that grow and are cut at a
// faceoff, frames written around while locked, and a ring that refuses new
// frames rather than overwrite what is locked.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/Global/replay/ReplayRing.h"

using namespace replaytest;

namespace {

// Frame k begins at about k * 0.1, summed in floats, so times are compared with a tolerance. Lock
// bounds such as 0.35 or 1.05 fall midway between frames, where rounding cannot move a frame
// across them.
constexpr float kStep = 0.1f;

// Lock ids are single bits: 1 marks the live recording and 2, 4 and up mark locks, so any value of
// 2 or more carries at least one lock. A frame held by two locks counts once, which is how the
// tests expect mnNumFramesLocked to count too.
int LockedFrames(const std::vector<const tFrameHeader*>& chain)
{
    int n = 0;
    for (const tFrameHeader* f : chain)
        n += f->mnLockId >= 2;
    return n;
}

}  // namespace

class ReplayLocks : public ReplayRing {
protected:
    // Every packet of the frame is the one stored for its frame number.
    void ExpectWhole(const tFrameHeader* frame, unsigned objects, unsigned size, unsigned char fill)
    {
        // The expected frame number comes from the first packet itself, so this proves that the
        // packets belong together and are undamaged, not which frame it is. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        const std::vector<Bytes> read = PacketsOf(frame);
        ASSERT_EQ(read.size(), objects) << "frame at " << frame->mfTime;
        for (unsigned o = 0; o < objects; ++o)
            ASSERT_EQ(read[o], Payload(FrameNumberOf(read[0]), o, size, fill)) << "frame at " << frame->mfTime;
    }
};

TEST_F(ReplayLocks, ARangeOlderThanTheOldestKeptFrameIsNotLocked)
{
    for (int f = 0; f < 80; ++f)
        ASSERT_TRUE(Frame(kStep, 3, 60, rleType));
    ASSERT_GT(buffer.fEarliestPlaybackTime, 1.0f) << "the ring must have dropped frames";
    // The end of the range is still in the ring, so only the lost start can be the reason for the
    // refusal, reported as id 0.
    EXPECT_EQ(locker.LockBuffer(0.5f, buffer.fEarliestPlaybackTime + 0.5f), 0);
    EXPECT_EQ(LockedFrames(Chain()), 0);
    EXPECT_EQ(buffer.mnNumFramesLocked, 0);
    for (const cLockedReplay& lock : locker.mReplays)
        EXPECT_FALSE(lock.mbAlive);
}

TEST_F(ReplayLocks, ALockGrowsWhileItsEndIsAheadAndIsCutAtAFaceoff)
{
    for (int f = 0; f < 10; ++f)
        ASSERT_TRUE(Frame(kStep, 1, 8, rleType));
    // The end at 50 s is far ahead of the recording, so the lock stays open and takes in later
    // frames.
    const int id = locker.LockBuffer(0.45f, 50.0f);
    ASSERT_EQ(id, 2);
    // From the frame just before the start (0.4) to the newest (0.9).
    EXPECT_EQ(Set(id).size(), 6u);
    EXPECT_NEAR(Set(id).front()->mfTime, 0.4f, 1e-5f);
    for (int f = 0; f < 5; ++f) {
        ASSERT_TRUE(Frame(kStep, 1, 8, rleType));
        EXPECT_TRUE(buffer.mpCurframe->mnLockId & id) << "a new frame joins the lock";
    }
    // Six frames at the time of locking and the five recorded since.
    EXPECT_EQ(buffer.mnNumFramesLocked, 11);
    // The faceoff takes effect with the next frame marked, which starts at the faceoff's time.
    // That frame's time is therefore what the lock's end, until now 50, must have become.
    buffer.MarkFaceoff();
    ASSERT_TRUE(Frame(kStep, 1, 8, rleType));
    const float faceoff = buffer.mpCurframe->mfTime;
    EXPECT_EQ(locker.mReplays[0].mfEnd, faceoff);
    EXPECT_FALSE(buffer.mpCurframe->mnLockId & id) << "no lock reaches past a faceoff";
    ASSERT_TRUE(Frame(kStep, 1, 8, rleType));
    EXPECT_EQ(buffer.mpCurframe->mnLockId, 1);
    for (const tFrameHeader* f : Set(id))
        EXPECT_LE(f->mfTime, faceoff);
}

TEST_F(ReplayLocks, OverlappingLocksKeepTheirFramesUntilTheLastIsFreed)
{
    for (int f = 0; f < 20; ++f)
        ASSERT_TRUE(Frame(kStep, 1, 8, rleType));
    // This lock takes the frames from 0.3 to 1.0 and the next one those from 0.8 to 1.5, eight
    // each. Three are shared, so 13 different frames are locked.
    const int a = locker.LockBuffer(0.35f, 1.05f);
    const int b = locker.LockBuffer(0.85f, 1.55f);
    ASSERT_EQ(a, 2);
    ASSERT_EQ(b, 4);
    int both = 0;
    for (const tFrameHeader* f : Chain())
        both += (f->mnLockId & (a | b)) == (a | b);
    EXPECT_EQ(both, 3) << "0.8 (just before 0.85) to 1.0";
    const int locked = LockedFrames(Chain());
    EXPECT_EQ(buffer.mnNumFramesLocked, locked);
    // Freeing the first lock clears only its own bit: the three shared frames stay locked through
    // the second, and the count drops from 13 to 8.
    locker.UnlockBuffer(a);
    EXPECT_EQ(Set(a).size(), 0u);
    EXPECT_EQ(buffer.mnNumFramesLocked, static_cast<int>(Set(b).size()));
    EXPECT_EQ(buffer.mnNumFramesLocked, LockedFrames(Chain()));
    EXPECT_EQ(locker.LockBuffer(0.35f, 0.45f), a) << "the freed lock is taken again";
    locker.UnlockBuffer(a);
    locker.UnlockBuffer(b);
    EXPECT_EQ(buffer.mnNumFramesLocked, 0);
    EXPECT_EQ(LockedFrames(Chain()), 0);
}

TEST_F(ReplayLocks, LockedFramesAreWrittenAroundAndTheFrameIsSplitAroundThem)
{
    const unsigned objects = 3, size = 60;
    const unsigned char fill = 0x63;  // escapes: the packets grow
    for (int f = 0; f < 12; ++f)
        ASSERT_TRUE(Frame(kStep, objects, size, rleType, fill));
    // Counted from the oldest frame, the range runs from 0.15 to 0.35. The frame just before the
    // start is included, so those at 0.1, 0.2 and 0.3 are locked and the oldest is left out.
    const float start = buffer.fEarliestPlaybackTime + 0.15f;
    const int id = locker.LockBuffer(start, start + 0.2f);
    ASSERT_EQ(id, 2);
    std::vector<unsigned> lockedNumbers;
    for (const tFrameHeader* f : Set(id))
        lockedNumbers.push_back(FrameNumberOf(PacketsOf(f).at(0)));
    ASSERT_EQ(lockedNumbers.size(), 3u);

    bool splitSeen = false;
    // Enough frames to go round the small ring repeatedly, so the writer meets the locked frames
    // again and again.
    for (int f = 0; f < 120; ++f) {
        ASSERT_TRUE(Frame(kStep, objects, size, rleType, fill)) << f;
        const std::vector<const tFrameHeader*> chain = Chain();
        // The locked frames are all still there, whole.
        std::vector<unsigned> numbers;
        for (const tFrameHeader* l : Set(id)) {
            ExpectWhole(l, objects, size, fill);
            numbers.push_back(FrameNumberOf(PacketsOf(l).at(0)));
        }
        ASSERT_EQ(numbers, lockedNumbers) << f;
        // The live recording runs forward in time; a split part has its
        // frame's time and holds the rest of its packets.
        const std::vector<const tFrameHeader*> live = Set(1);
        // Starts at 1 because each frame is compared with the one before it, and leaves out the
        // last, which is still being written.
        for (size_t i = 1; i + 1 < live.size(); ++i) {
            if (live[i]->mnSplit != 1) {
                EXPECT_GT(live[i]->mfTime, live[i - 1]->mfTime);
                continue;
            }
            splitSeen = true;
            EXPECT_EQ(live[i]->mfTime, live[i - 1]->mfTime);
            // Joins the first part's packets with those of the split part; together they must be
            // the full set, in the order stored.
            std::vector<Bytes> all = PacketsOf(live[i - 1]);
            const std::vector<Bytes> rest = PacketsOf(live[i]);
            all.insert(all.end(), rest.begin(), rest.end());
            ASSERT_EQ(all.size(), objects);
            for (unsigned o = 0; o < objects; ++o)
                EXPECT_EQ(all[o], Payload(FrameNumberOf(all[0]), o, size, fill));
            EXPECT_FALSE(live[i - 1]->mnLockId & id);
        }
        // Whole frames, away from splits and the frame being written.
        for (size_t i = 0; i + 1 < live.size(); ++i)
            if (live[i]->mnSplit != 1 && live[i + 1]->mnSplit != 1)
                ExpectWhole(live[i], objects, size, fill);
    }
    // Without a split the checks above would pass without having tested anything.
    EXPECT_TRUE(splitSeen);
    // Live playback over the time of the locked frames finds none of them.
    const std::vector<const tFrameHeader*> kept = Set(id);
    // Membership is tested by frame address, since a time alone would not tell a locked frame from
    // a live one.
    const std::set<const tFrameHeader*> locked(kept.begin(), kept.end());
    for (const tFrameHeader* f : Set(1))
        EXPECT_EQ(locked.count(f), 0u);
    EXPECT_EQ(buffer.mnNumFramesLocked, 3);
}

TEST_F(ReplayLocks, WhenOnlyLockedFramesLieAheadNewFramesAreRefused)
{
    const unsigned objects = 2, size = 40;
    ASSERT_TRUE(Frame(kStep, objects, size, rleType));
    const int id = locker.LockBuffer(0.0f, 1.0e6f);  // grows with every frame
    ASSERT_NE(id, 0);
    int refused = 0;
    size_t lockedWhenFull = 0;
    for (int f = 0; f < 400; ++f) {
        if (!Frame(kStep, objects, size, rleType)) {
            // Only the first refusal records the size of the locked set; the later attempts must
            // not change it.
            if (refused++ == 0)
                lockedWhenFull = Set(id).size();
        }
    }
    ASSERT_GT(refused, 0) << "the ring never filled";
    EXPECT_EQ(Set(id).size(), lockedWhenFull) << "nothing locked was overwritten";
    const std::vector<const tFrameHeader*> kept = Set(id);
    // The newest frame is left out because the ring may have filled while its packets were being
    // stored.
    for (size_t i = 0; i + 1 < kept.size(); ++i)
        ExpectWhole(kept[i], objects, size, 0);
    EXPECT_EQ(buffer.mnNumFramesLocked, LockedFrames(Chain()));
    EXPECT_EQ(buffer.OpenPacket(rleType, 0, 0.0f), nullptr);

    locker.UnlockBuffer(id);
    EXPECT_EQ(buffer.mnNumFramesLocked, 0);
    ASSERT_TRUE(Frame(kStep, objects, size, rleType));
    // A second frame is needed so that the first one after unlocking is finished and can be read
    // back as the previous frame.
    ASSERT_TRUE(Frame(kStep, objects, size, rleType));
    ExpectWhole(buffer.Prev(buffer.mpCurframe), objects, size, 0);
}

TEST_F(ReplayLocks, OneLockPastTheCapFillsTheRingWithoutEndlessRoomMaking)
{
    // A larger ring, so that the number of locked frames passes the cap before the space runs out.
    Remake(64 * 1024);
    ASSERT_TRUE(Frame(kStep, 1, 8, rleType));
    const int id = locker.LockBuffer(0.0f, 1.0e6f);
    ASSERT_NE(id, 0);
    int refused = 0;
    for (int f = 0; f < 3000 && refused < 10; ++f)
        refused += !Frame(kStep, 1, 8, rleType);
    ASSERT_EQ(refused, 10) << "the ring never filled";
    // The cap does not stop an existing lock from growing; it only makes a request for another
    // lock fail, as checked below.
    EXPECT_GT(buffer.mnNumFramesLocked, gnMaxFramesLocked);
    EXPECT_EQ(buffer.mnNumFramesLocked, LockedFrames(Chain()));
    EXPECT_EQ(static_cast<int>(Set(id).size()), buffer.mnNumFramesLocked);
    // The whole range is in the ring, so the refusal cannot come from lost frames.
    EXPECT_EQ(locker.LockBuffer(buffer.fEarliestPlaybackTime, buffer.fLatestPlaybackTime), 0) << "the cap";
    const std::vector<const tFrameHeader*> kept = Set(id);
    for (size_t i = 0; i + 1 < kept.size(); ++i)
        ExpectWhole(kept[i], 1, 8, 0);
}

TEST_F(ReplayLocks, HandlesSeekAndPlayWithinTheirSet)
{
    for (int f = 0; f < 30; ++f)
        ASSERT_TRUE(Frame(kStep, 1, 8, rleType));
    cReplayHandle handle;
    handle.Seek(eRS_SeekAbs, 1.0f, false);
    EXPECT_EQ(handle.mfPlaybackTime, -1.0f) << "a handle without a buffer";
    // Id 0 opens the live recording, whose set is 1. It has no end frame because it is still
    // growing.
    handle.OpenLocked(&buffer, 0);
    ASSERT_EQ(handle.mpBuffer, &buffer);
    EXPECT_EQ(handle.mnLockId, 1);
    EXPECT_EQ(handle.mpStart, buffer.Head());
    EXPECT_EQ(handle.mpEnd, nullptr);
    EXPECT_EQ(buffer.mnOpenHandle, 1);

    handle.Seek(eRS_SeekAbs, 5.0f, false);
    EXPECT_NEAR(handle.mfPlaybackTime, 2.9f, 1e-5f) << "clamped to the newest frame";
    // Seeking clamps to the oldest frame at 0.0, whereas playing backwards below stops 0.25 s
    // above it.
    handle.Seek(eRS_SeekCur, -100.0f, false);
    EXPECT_EQ(handle.mfPlaybackTime, 0.0f);
    handle.Seek(eRS_SeekStart, 1.0f, false);
    EXPECT_NEAR(handle.mfPlaybackTime, 1.0f, 1e-5f);

    handle.SetPlaySpeed(-1.0f);
    // Forty steps of 0.1 s back from 1.0 would reach -3.0, so the floor must stop them. Reaching
    // it does not mark the handle as done.
    for (int i = 0; i < 40; ++i)
        handle.Update(0.0f, kStep, false);
    EXPECT_NEAR(handle.mfPlaybackTime, 0.25f, 1e-5f) << "the live floor above the oldest frame";
    EXPECT_FALSE(handle.mbIsDone);
    handle.Play();
    // Play runs forward again: 4 s from 0.25 would pass the newest frame at 2.9, where the handle
    // stops and is done.
    for (int i = 0; i < 40; ++i)
        handle.Update(0.0f, kStep, false);
    EXPECT_EQ(handle.mfPlaybackTime, buffer.fLatestPlaybackTime);
    EXPECT_TRUE(handle.mbIsDone);

    // A lock id that no lock carries leaves the handle on its set.
    handle.OpenLocked(&buffer, 512);
    EXPECT_EQ(handle.mnLockId, 1);
    // Locks the frames from 1.0 to 1.5, which become the handle's start and end.
    const int id = locker.LockBuffer(1.05f, 1.55f);
    handle.OpenLocked(&buffer, id);
    EXPECT_EQ(handle.mnLockId, id);
    EXPECT_TRUE(buffer.mbReadLockedMode);
    ASSERT_NE(handle.mpStart, nullptr);
    ASSERT_NE(handle.mpEnd, nullptr);
    EXPECT_NEAR(handle.mpStart->mfTime, 1.0f, 1e-5f);
    EXPECT_NEAR(handle.mpEnd->mfTime, 1.5f, 1e-5f);
    // The offset points 10 s past the end, so the seek is held at the locked set's last frame, not
    // at the recording's newest.
    handle.Seek(eRS_SeekEnd, 10.0f, true);
    EXPECT_NEAR(handle.mfPlaybackTime, 1.5f, 1e-5f);
}
