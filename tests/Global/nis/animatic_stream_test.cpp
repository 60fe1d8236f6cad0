// Animatic streaming and casting on the test disc's pack, with the reads
// completed when the test says so: the first read and the dynamic blocks,
// stale completions, both streams, the clean-up modes, the online end, the
// cast with a person wanted twice, and the buffer counts that gate refills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/nis/AnimaticStream.h"
#include "Global/src/nis/ResLite.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tools/mkdisc/NisFiles.h"

namespace {

// The draw attribute of a person drawn without his size scaling.
constexpr unsigned SCALE_OFF = 1u << 13;
// Two whole dynamic blocks follow the first read, and then a tail of 0x100 bytes. The tail is
// shorter than a block, so a stream that reads whole blocks stops in front of it; the tests use it
// to show where reading ends.
constexpr int LONG_ITEM_SIZE = ANIMATIC_FIRST_READ_SIZE + 2 * ANIMATIC_DYNAMIC_SIZE + 0x100;

// Reads asked for by the loader stay open until a test calls DrainAll, so a test can look at a
// stream between the request and its completion. Events reach the Heard counts when Frame delivers
// them, which is why many checks run a frame first.
class AnimaticStreamTest : public aitest::SceneFixture {
protected:
    void SetUp() override
    {
        aitest::SceneFixture::SetUp();
        // The connected flag is a static that outlives the test. It is saved before a test can
        // change it and put back in TearDown, so that an online test does not leave the next one
        // online.
        savedConnected = cNetPadManager::m_bConnected;
        Build(4);
        tGame::ePlaySubState = PSS_NIS;
        AnimaticLoader::Initialize();
        ASSERT_NE(AnimaticLoader::stream[0], nullptr);
        ASSERT_NE(AnimaticLoader::stream[0]->streamFile, nullptr) << "the pack is on the test disc";
    }
    void TearDown() override
    {
        // The streams hold pointers to people of the scene, so they are shut down while the scene
        // still exists.
        AnimaticLoader::Shutdown();
        cNetPadManager::m_bConnected = savedConnected;
        aitest::SceneFixture::TearDown();
    }

    // The reference is good until the loader is shut down. A test that calls Shutdown and
    // Initialize has to fetch it again, and one that runs without streams must not call this.
    static AnimaticStream& Stream(int i) { return *AnimaticLoader::stream[i]; }
    // A frame of the match with the events it posts delivered.
    void Frame() { scene->Frame(); }
    // Frames, completing each read the frame asks for, until the condition
    // holds; false when it did not within the limit.
    template <class F>
    bool RunUntil(F done, int limit)
    {
        // The condition is tested before the reads are completed, so a state that already holds
        // costs no frame. A read requested during one frame is completed just before the next one,
        // which gives the stream at least one whole frame in which it waits.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            DrainAll();
            Frame();
        }
        // The last frame's result is still looked at, so the condition is evaluated up to limit +
        // 1 times: a limit of 2 gives test, frame, test, frame, test. A condition that counts its
        // own calls therefore counts one more than the frames run.
        return done();
    }
    // An animatic of that kind loaded and played on stream `expected`.
    void LoadAndPlay(eAnimaticType kind, eAnimaticCleanupMode mode, int expected)
    {
        // The load queue must be empty beforehand, because the check below compares its head with
        // the expected stream. A failed ASSERT here leaves this helper alone and not the calling
        // test, so later failures in a test may stem from this one.
        AnimaticLoader::LoadAnimatic(kind, mode);
        ASSERT_EQ(AnimaticLoader::pLoadQueue, &Stream(expected));
        DrainAll();
        ASSERT_EQ(Stream(expected).currentState, ASS_READY_TO_PLAY);
        AnimaticLoader::PlayLoadedAnimatic();
        ASSERT_EQ(AnimaticLoader::currentStream, expected);
    }
    // The people a stream cast, role by role.
    static std::vector<tPerson*> CastOf(const AnimaticStream& s)
    {
        // Roles without a person are skipped, so an index into the result is not a role number.
        // Tests that care about a particular role ask the stream's own CastOf instead.
        std::vector<tPerson*> people;
        for (int i = 0; i < MAX_ANIMATIC_ACTORS; ++i)
            if (s.CastOf(i) != nullptr)
                people.push_back(s.CastOf(i));
        return people;
    }
    // A database of these records alone, for casts the disc has no record of.
    static void UseRecords(const std::vector<Animatic>& records)
    {
        // A database is the bare records one after another, so its size is the record count times
        // the size of Animatic. Tests call this before they load, because a stream keeps a pointer
        // to the record it found in the database.
        std::vector<unsigned char> bytes(records.size() * sizeof(Animatic));
        std::memcpy(bytes.data(), records.data(), bytes.size());
        ASSERT_TRUE(AnimaticLoader::LoadDatabase(bytes.data(), bytes.size(), nullptr));
    }
    // The disc's record `index`.
    static Animatic DiscRecord(int index)
    {
        // The record is copied out of the bytes, so the caller may change it freely before passing
        // it to UseRecords. The index is not checked against the number of records.
        const Bytes bytes = MakeNisDatabase();
        Animatic a;
        std::memcpy(&a, bytes.data() + static_cast<size_t>(index) * sizeof(Animatic), sizeof a);
        return a;
    }

    bool savedConnected = false;
};

TEST_F(AnimaticStreamTest, TheLongItemIsReadInThreeReadsAndItsTailNever)
{
    AnimaticStream& s = Stream(0);
    // The count goes up by one with each read issued, so the difference at the end of the test
    // tells how many reads the animatic took.
    const int16_t before = s.incarnationID;
    AnimaticLoader::LoadAnimatic(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT);
    ASSERT_EQ(s.currentAnimatic, AnimaticLoader::GetAnimatic(kNisStreamingRecord));
    const ResLiteItem* item = s.resourceFile->FindItem(s.currentAnimatic->hashId);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->size, static_cast<unsigned>(LONG_ITEM_SIZE));
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FIRST_BUFFER_LOAD);
    EXPECT_EQ(s.FirstReadSize(), ANIMATIC_FIRST_READ_SIZE);
    DrainAll();
    EXPECT_EQ(s.currentState, ASS_READY_TO_PLAY);
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_LOAD_FINISHED), 1);

    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_DYNAMIC_LOAD) << "a whole block remains after the first read";
    const std::vector<tPerson*> cast = CastOf(s);
    ASSERT_EQ(cast.size(), 3u);
    // Each of the three people counts as one reader of buffer 0, the buffer the first read filled.
    // The buffer can take new data once this count is back to zero.
    EXPECT_EQ(s.streamBuffer[0].referenceCount, 3);

    // The people stream through every block and let go at their end.
    std::vector<int> buffersSeen;
    ASSERT_TRUE(RunUntil(
        [&] {
            // A buffer is noted when it differs from the last one noted, so the list holds the
            // changes and not one entry per frame.
            if (buffersSeen.empty() || buffersSeen.back() != s.currentBuffer)
                buffersSeen.push_back(s.currentBuffer);
            return Heard(ET_ANIMATIC_ENDED) > 0;
        },
        10 * 60));
    // The cast back to 16 bits keeps the difference right over the wrap of the count: from 32766,
    // three reads lead to -32767, the plain difference is -65533, and as a 16-bit number that is
    // 3.
    EXPECT_EQ(static_cast<int16_t>(s.incarnationID - before), 3) << "the first read and two blocks";
    // After two blocks 0x100 bytes remain, less than a whole block, so the position stays there
    // and no fourth read is issued.
    EXPECT_EQ(s.filePos, s.fileEnd - 0x100);
    // The two buffers take turns: the cast starts in buffer 0 with the first read's data, moves to
    // buffer 1 for the first block, and returns to buffer 0, refilled meanwhile, for the second.
    EXPECT_EQ(buffersSeen, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(s.currentState, ASS_IDLE);
    EXPECT_EQ(AnimaticLoader::currentStream, -1) << "cleaned up at its end";
    for (tPerson* p : cast)
        EXPECT_NE(p->m_eCurrentAction, A_NISCONTROL);
}

TEST_F(AnimaticStreamTest, ItsPeopleHoldAtABlockEndUntilTheNextBlockArrives)
{
    // No DrainAll follows the one inside LoadAndPlay, so the block requested when play began stays
    // under way for the three seconds of frames below.
    LoadAndPlay(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    // The block in flight is held back: the cast plays its first key block
    // (a second) and waits at its end.
    for (int i = 0; i < 3 * 60; ++i)
        Frame();
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_DYNAMIC_LOAD);
    // Nobody has moved on: all three still count as readers of buffer 0, which keeps its data in
    // place while they hold their last pose.
    EXPECT_EQ(s.streamBuffer[0].referenceCount, 3);
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 0);
    for (tPerson* p : CastOf(s))
        EXPECT_EQ(p->m_eCurrentAction, A_NISCONTROL);
    // Once it arrives they move on into it.
    DrainAll();
    // The people change over one by one, each taking one from buffer 0's count and adding one to
    // buffer 1's. Waiting for a count of three means waiting until the whole cast has crossed.
    ASSERT_TRUE(RunUntil([&] { return s.streamBuffer[1].referenceCount == 3; }, 2 * 60));
    EXPECT_EQ(s.streamBuffer[0].referenceCount, 0);
}

// The cast's animation, frame by frame, through the long animatic played on
// a console whose disc is serviced only every `discEvery` frames.
struct CastFrame {
    // The values of all people are appended in cast order, so equal positions in two recordings
    // belong to the same role. A value of -1 stands for a person without an animation or without
    // an active stream animation.
    std::vector<float> t, streamCounter, x, y;
    bool operator==(const CastFrame& o) const
    {
        // The floats are compared exactly, with no tolerance: linked consoles have to compute the
        // same frames, and a small difference would already be a parting.
        return t == o.t && streamCounter == o.streamCounter && x == o.x && y == o.y;
    }
};

TEST_F(AnimaticStreamTest, LinkedTheCastPlaysAlikeHoweverQuicklyTheDiscAnswers)
{
    auto playThrough = [&](int discEvery) {
        // The scene and the streams are made anew for each run, so both begin from the same state.
        // The stream reference is taken after Initialize, as the earlier streams are gone by then.
        Build(4);
        tGame::ePlaySubState = PSS_NIS;
        AnimaticLoader::Shutdown();
        AnimaticLoader::Initialize();
        AnimaticLoader::LoadAnimatic(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT);
        AnimaticStream& s = Stream(0);
        EXPECT_EQ(s.currentState, ASS_READY_TO_PLAY) << "linked, the first read is in at once";
        DrainAll();
        AnimaticLoader::PlayLoadedAnimatic();
        const std::vector<tPerson*> cast = CastOf(s);
        EXPECT_FALSE(cast.empty());
        std::vector<CastFrame> frames;
        // Online an animatic stops in this state and waits for the other console, so it marks the
        // end of play here. The frame limit keeps a stream that never gets there from hanging the
        // test.
        for (int i = 0; i < 10 * 60 && s.currentState != ASS_WAIT_NET_FINISHED; ++i) {
            // With discEvery 1 the reads are completed before each frame. With 90 that happens
            // first at i = 89 and then every 90 frames, so a block can be a second and a half
            // late.
            if ((i + 1) % discEvery == 0)
                DrainAll();
            Frame();
            CastFrame f;
            for (tPerson* p : cast) {
                const tAnimation* a = p->pAnimations[0];
                f.t.push_back(a != nullptr ? a->fTvalue : -1.0f);
                f.streamCounter.push_back(a != nullptr && a->pAASQActive != nullptr ? a->pAASQActive->StreamCounter
                                                                                     : -1.0f);
                f.x.push_back(p->Current().a.v4Position.x);
                f.y.push_back(p->Current().a.v4Position.y);
            }
            frames.push_back(f);
        }
        EXPECT_EQ(s.currentState, ASS_WAIT_NET_FINISHED) << "it played to its end";
        return frames;
    };
    // The flag has to be set before the streams are set up and the animatic is loaded, because
    // playThrough expects the linked behaviour from the first read on.
    cNetPadManager::m_bConnected = true;
    const std::vector<CastFrame> quick = playThrough(1);
    // A disc that answers a second and a half late, as a loaded console's may.
    const std::vector<CastFrame> slow = playThrough(90);
    // Equal lengths are required first, since the loop below indexes both recordings with one
    // counter.
    ASSERT_EQ(quick.size(), slow.size()) << "the animatic took as long";
    for (size_t i = 0; i < quick.size(); ++i)
        ASSERT_TRUE(quick[i] == slow[i]) << "the cast parted on frame " << i;
}

TEST_F(AnimaticStreamTest, StaleCompletionsChangeNothing)
{
    AnimaticLoader::LoadAnimatic(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT);
    AnimaticStream& s = Stream(0);
    // A read is identified by its stream in the lowest bit and its count above that. For stream 0
    // at count 5 the value is 10; 8 would be the read before it, and 11 a read of stream 1 with
    // the same count.
    const intptr_t current = s.streamID + 2 * s.incarnationID;
    // An older read of this stream, and a read of the other stream.
    AnimaticStream::LoadFirstBufferCallback(nullptr, current - 2);
    AnimaticStream::LoadFirstBufferCallback(nullptr, current + 1);
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FIRST_BUFFER_LOAD);
    // A completion of the right read in the wrong state.
    AnimaticStream::LoadDynamicCallback(nullptr, current);
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FIRST_BUFFER_LOAD);
    DrainAll();
    ASSERT_EQ(s.currentState, ASS_READY_TO_PLAY);

    // Forced to its end while a block is read: the block's arrival is
    // ignored.
    AnimaticLoader::PlayLoadedAnimatic();
    ASSERT_EQ(s.currentState, ASS_WAIT_FOR_DYNAMIC_LOAD);
    // With the default clean-up mode the stream is idle and no longer current as soon as this
    // returns, although its block is still being read. The DrainAll below then delivers that block
    // to a stream that has no use for it.
    AnimaticLoader::ForceAnimaticToFinish();
    EXPECT_EQ(s.currentState, ASS_IDLE);
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
    DrainAll();
    EXPECT_EQ(s.currentState, ASS_IDLE);
    Frame();
    EXPECT_EQ(s.currentState, ASS_IDLE);
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 1);

    // Reloaded while its first read is under way: only the second counts.
    AnimaticLoader::LoadAnimatic(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT);
    // The second load goes to stream 1 and is linked behind stream 0 in the queue. Stream 0 must
    // keep its count, because otherwise the read it is waiting for would be taken for a stale one.
    const int16_t first = s.incarnationID;
    AnimaticLoader::LoadAnimatic(ANIMATIC_BEGIN_PERIOD, ACM_DEFAULT);
    EXPECT_EQ(AnimaticLoader::pLoadQueue, &s);
    EXPECT_EQ(s.pNextLoad, &Stream(1)) << "stream 0 was busy loading";
    EXPECT_EQ(s.incarnationID, first);
    // This is the value of the read before stream 1's present one, so stream 1 must go on waiting
    // for its own.
    AnimaticStream::LoadFirstBufferCallback(nullptr, Stream(1).streamID + 2 * (Stream(1).incarnationID - 1));
    EXPECT_EQ(Stream(1).currentState, ASS_WAIT_FOR_FIRST_BUFFER_LOAD);
}

TEST_F(AnimaticStreamTest, LoadingWhileStreamZeroPlaysUsesStreamOneAndPlayingItEndsStreamZero)
{
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    const std::vector<tPerson*> first = CastOf(Stream(0));
    ASSERT_FALSE(first.empty());
    Frame();
    ASSERT_EQ(Stream(0).currentState, ASS_WAIT_FOR_FREE_BUFFER) << "an item of the first read alone has nothing more to read";

    AnimaticLoader::LoadAnimatic(ANIMATIC_BEGIN_PERIOD, ACM_DEFAULT);
    EXPECT_EQ(AnimaticLoader::pLoadQueue, &Stream(1));
    EXPECT_EQ(AnimaticLoader::NumQueued(), 1);
    DrainAll();
    EXPECT_EQ(Stream(1).currentState, ASS_READY_TO_PLAY);
    EXPECT_EQ(Stream(0).currentState, ASS_WAIT_FOR_FREE_BUFFER) << "still playing";
    for (tPerson* p : first)
        EXPECT_EQ(p->m_eCurrentAction, A_NISCONTROL);

    // The first animatic's events are dropped here, so the counts below speak of the change from
    // stream 0 to stream 1 alone.
    heard.clear();
    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_EQ(AnimaticLoader::currentStream, 1);
    EXPECT_EQ(AnimaticLoader::NumQueued(), 0);
    EXPECT_EQ(Stream(0).currentState, ASS_IDLE);
    EXPECT_EQ(Stream(0).NumHolders(), 0);
    const std::vector<tPerson*> second = CastOf(Stream(1));
    for (tPerson* p : first) {
        // A person may have a role in both animatics. He is then still under animatic control
        // after the change, through his new role, so the check expects control for exactly those
        // who are in the second cast.
        const bool recast = std::find(second.begin(), second.end(), p) != second.end();
        EXPECT_EQ(p->m_eCurrentAction == A_NISCONTROL, recast);
    }
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_STARTED), 1);
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 0) << "the first was cleaned up, not finished";
    EXPECT_EQ(Last(ET_ANIMATIC_STARTED)->subType2, ANIMATIC_BEGIN_PERIOD);
}

TEST_F(AnimaticStreamTest, OnlineTheEndWaitsForBothConsoles)
{
    cNetPadManager::m_bConnected = true;
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    // The state is reached once the cast has played out. Offline the animatic would end at this
    // point; online the stream keeps its cast and posts no ended event until DoFinishCurrent is
    // called.
    ASSERT_TRUE(RunUntil([&] { return s.currentState == ASS_WAIT_NET_FINISHED; }, 5 * 60));
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 0);
    // Forcing the end has no effect in this state, as one console must not finish ahead of the
    // other.
    AnimaticLoader::ForceAnimaticToFinish();
    EXPECT_EQ(s.currentState, ASS_WAIT_NET_FINISHED);
    const std::vector<tPerson*> cast = CastOf(s);
    ASSERT_FALSE(cast.empty());

    AnimaticLoader::DoFinishCurrent();
    EXPECT_EQ(s.currentState, ASS_IDLE);
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
    for (tPerson* p : cast)
        EXPECT_NE(p->m_eCurrentAction, A_NISCONTROL);
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 1);
    // Once is all.
    AnimaticLoader::DoFinishCurrent();
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 1);
}

TEST_F(AnimaticStreamTest, TheCleanUpModesDecideWhenTheCastGoesBack)
{
    // Left standing for the camera: the cast holds its last pose after the
    // end until the camera lets go.
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_CAMERA, 0);
    const std::vector<tPerson*> cast = CastOf(Stream(0));
    ASSERT_FALSE(cast.empty());
    ASSERT_TRUE(RunUntil([&] { return Heard(ET_ANIMATIC_ENDED) > 0; }, 5 * 60));
    Frame();
    EXPECT_TRUE(AnimaticLoader::CurrentStreamWaitsForCamera());
    EXPECT_EQ(AnimaticLoader::currentStream, 0);
    for (tPerson* p : cast)
        EXPECT_EQ(p->m_eCurrentAction, A_NISCONTROL);
    // The ended event was posted when the cast played out. The stream is still current, so this
    // call must see that the end is past and not post a second event.
    AnimaticLoader::ForceAnimaticToFinish();
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 1) << "an ended animatic is not ended again";
    AnimaticLoader::CleanupAnimatic();
    EXPECT_FALSE(AnimaticLoader::CurrentStreamWaitsForCamera());
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
    for (tPerson* p : cast)
        EXPECT_NE(p->m_eCurrentAction, A_NISCONTROL);

    // Left for the next animatic while it loads; handed back at once when
    // no other animatic is on its way.
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_ANIMATIC, 0);
    AnimaticLoader::LoadAnimatic(ANIMATIC_BEGIN_PERIOD, ACM_DEFAULT);
    ASSERT_EQ(AnimaticLoader::pLoadQueue, &Stream(1));
    // Stream 1 is in the load queue, so the finished stream 0 stays current and its cast stays in
    // place. PlayLoadedAnimatic below makes stream 1 current, which ends that waiting.
    AnimaticLoader::ForceAnimaticToFinish();
    EXPECT_EQ(AnimaticLoader::currentStream, 0) << "the next one is loading";
    EXPECT_FALSE(AnimaticLoader::CurrentStreamWaitsForCamera());
    DrainAll();
    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_EQ(AnimaticLoader::currentStream, 1);
    AnimaticLoader::ForceAnimaticToFinish();
    EXPECT_EQ(AnimaticLoader::currentStream, -1) << "a default animatic goes back at once";

    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_ANIMATIC, 0);
    AnimaticLoader::ForceAnimaticToFinish();
    EXPECT_EQ(AnimaticLoader::currentStream, -1) << "nothing else loads";
}

TEST_F(AnimaticStreamTest, APersonWantedForTwoRolesPlaysTheLaterOneAndASubstituteTheEarlier)
{
    // The disc's first intro has NISPlayer01 and NISPlayer02 in its item.
    Animatic twice = DiscRecord(0);
    // Both roles ask for the home centre but differ in all else: role 0 uses NISPlayer01 with a
    // prop and normal scaling, role 1 uses NISPlayer02 with no prop and scaleType 1. A mix-up of
    // the two shows in the checks at the end.
    twice.type = ANIMATIC_GENERIC_STOPPAGE;
    twice.numActors = 2;
    for (int i = 0; i < 2; ++i) {
        actorField& role = twice.actorList[i];
        role.actorType = ACTOR_CENTRE;
        role.teamType = TEAM_HOME;
        role.scaleType = i == 1 ? 1 : 0;
        role.propType = i == 0 ? 1 : 0;
        std::snprintf(role.animFile, sizeof role.animFile, "NISPlayer%02d", i + 1);
    }
    UseRecords({twice});
    tPlayer* centre = pHome->GetPlayerFromPosition(pCentre);
    ASSERT_NE(centre, nullptr);
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    EXPECT_EQ(s.CastOf(1), centre);
    tPerson* substitute = s.CastOf(0);
    ASSERT_NE(substitute, nullptr);
    ASSERT_NE(substitute, centre);
    EXPECT_EQ(static_cast<tPlayer*>(substitute)->m_pTeam, pHome);
    EXPECT_EQ(substitute->m_eCurrentAction, A_NISCONTROL);
    EXPECT_EQ(centre->pAnimations[0]->pAnimInfo->eAnimId, ANM_NIS_PLAYER2);
    EXPECT_EQ(substitute->pAnimations[0]->pAnimInfo->eAnimId, ANM_NIS_PLAYER1);
    // Each role's puck and size go with its body animation.
    EXPECT_EQ(pPuck->pOwner, substitute);
    // A scaleType of 1 turns the bit on for the centre, who plays role 1. The substitute, in role
    // 0, has it off.
    EXPECT_NE(centre->uDrawAttributes & SCALE_OFF, 0u);
    EXPECT_EQ(substitute->uDrawAttributes & SCALE_OFF, 0u);
    EXPECT_EQ(s.NumHolders(), 2);
    // The centre was wanted twice but reads the buffer once. A reader counted too many would never
    // let go and would keep the count from reaching zero.
    EXPECT_EQ(s.streamBuffer[0].referenceCount, 2);
}

TEST_F(AnimaticStreamTest, RolesWithoutAnAnimationAreLeftOut)
{
    Animatic record = DiscRecord(0);
    record.type = ANIMATIC_GENERIC_STOPPAGE;
    record.numActors = 3;
    const char* names[] = {"NISPlayer01", "Skate01", "NISPlayer09"};  // in the item, no slot, not in the item
    for (int i = 0; i < 3; ++i) {
        record.actorList[i].actorType = ACTOR_ANY;
        record.actorList[i].teamType = TEAM_AWAY;
        std::snprintf(record.actorList[i].animFile, sizeof record.actorList[i].animFile, "%s", names[i]);
    }
    UseRecords({record});
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    EXPECT_NE(s.CastOf(0), nullptr);
    EXPECT_EQ(s.CastOf(1), nullptr);
    EXPECT_EQ(s.CastOf(2), nullptr);
    // Roles left out are not counted as readers, so the buffer waits for the one person who does
    // play.
    EXPECT_EQ(s.streamBuffer[0].referenceCount, 1);
    // The slot plays the pack's animation at 30 frames a second.
    const tAnimInfo* info = gAnimController.pAnimList[ANM_NIS_PLAYER1];
    ASSERT_NE(info->pAASQ, nullptr);
    EXPECT_EQ(info->pAASQ, theInventory.FindInventory("nis")->FindAnimation("NISPlayer01"));
    // The scale is the animation's rate per second over its whole length: an interval of 30 frames
    // gives 1.0 and one of 60 frames gives 0.5.
    EXPECT_FLOAT_EQ(info->fTscale, 30.0f / (info->pAASQ->Interval.end - info->pAASQ->Interval.start));
    EXPECT_EQ(info->pAASQ->Locked, 1);
}

TEST_F(AnimaticStreamTest, AKindWithoutARecordIsAnEmptyAnimaticThatEndsAtOnce)
{
    UseRecords({DiscRecord(0)});
    // No record has this kind, so no read is issued and the stream is ready without a DrainAll.
    // The kind is still remembered, since the ended event below carries it in subType2.
    AnimaticLoader::LoadAnimatic(ANIMATIC_GOAL, ACM_DEFAULT);
    EXPECT_EQ(Stream(0).currentState, ASS_READY_TO_PLAY) << "nothing to read";
    EXPECT_EQ(Stream(0).currentAnimatic, nullptr);
    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_TRUE(CastOf(Stream(0)).empty());
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_LOAD_FINISHED), 1);
    EXPECT_EQ(Heard(ET_ANIMATIC_STARTED), 1);
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 1);
    EXPECT_EQ(Last(ET_ANIMATIC_ENDED)->subType2, ANIMATIC_GOAL);
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
}

TEST_F(AnimaticStreamTest, BufferCountsGateTheRefills)
{
    LoadAndPlay(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    ASSERT_EQ(s.streamBuffer[0].referenceCount, 3);
    DrainAll();
    // The block's arrival alone is not the end of the step: the stream's state machine has to run
    // before the stream waits for a free buffer. It is called directly, so no frame can move the
    // cast and alter the counts.
    s.StateMachine();
    ASSERT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER);
    const int16_t issued = s.incarnationID;

    // Two of three have moved on: the buffer they leave is still read.
    AnimaticLoader::SwapBuffer();
    // Each swap takes one reader from the current buffer and adds one to the other, so the counts
    // go from 3 and 0 to 1 and 2. As long as one reader is left in buffer 0, no read may overwrite
    // it.
    AnimaticLoader::SwapBuffer();
    s.StateMachine();
    EXPECT_EQ(s.streamBuffer[0].referenceCount, 1);
    EXPECT_EQ(s.streamBuffer[1].referenceCount, 2);
    EXPECT_EQ(s.incarnationID, issued);
    EXPECT_EQ(s.currentBuffer, 0);
    // The last one moves on: buffer 0 takes the next block.
    AnimaticLoader::SwapBuffer();
    // The counts are now 0 and 3. Buffer 1 becomes the current one, and the read of the second
    // block goes into buffer 0.
    s.StateMachine();
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_DYNAMIC_LOAD);
    EXPECT_EQ(s.incarnationID, issued + 1);
    EXPECT_EQ(s.currentBuffer, 1);
    // A release while the block is read still counts.
    AnimaticLoader::ReleaseBuffer();
    EXPECT_EQ(s.streamBuffer[1].referenceCount, 2);
    DrainAll();
    s.StateMachine();
    s.StateMachine();
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER);
    // A release takes a reader away without adding him to the other buffer. Buffer 1 went from 3
    // to 2 above, and these two calls bring it to 0 while buffer 0 has no readers either.
    AnimaticLoader::ReleaseBuffer();
    AnimaticLoader::ReleaseBuffer();
    s.StateMachine();
    EXPECT_EQ(s.currentState, ASS_IDLE) << "nobody reads either buffer: the animatic ended";
    EXPECT_EQ(s.incarnationID, issued + 1) << "nothing read after the last whole block";

    // With no stream current they change nothing.
    AnimaticLoader::SwapBuffer();
    // The animatic ended above, so there is no current stream. Without a check for that, the
    // counts of the finished stream would go below zero.
    AnimaticLoader::ReleaseBuffer();
    EXPECT_EQ(s.streamBuffer[0].referenceCount, 0);
    EXPECT_EQ(s.streamBuffer[1].referenceCount, 0);
}

TEST_F(AnimaticStreamTest, APersonWaitingForABlockThePackLacksLetsGo)
{
    LoadAndPlay(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    const std::vector<tPerson*> cast = CastOf(s);
    ASSERT_EQ(cast.size(), 3u);
    tPerson* waiting = cast[0];
    const int anim = waiting->pAnimations[0]->pAnimInfo->eAnimId;
    // This tells the loader directly, with no frame run, that the person is waiting at a block's
    // end in the animation he was cast with. The same call is made at three stages of the reading,
    // and what differs is how much data is still to come.
    auto waits = [&] { AnimaticLoader::PersonAnimated(waiting, anim, false, true, false); };

    // While blocks are still to come, waiting at a block's end is waiting.
    waits();
    EXPECT_TRUE(s.IsHolder(waiting)) << "the block is being read";
    DrainAll();
    s.StateMachine();
    ASSERT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER);
    waits();
    EXPECT_TRUE(s.IsHolder(waiting)) << "a block is still to be read";
    // All three readers leave buffer 0, which lets the state machine issue the read of the last
    // whole block.
    for (int i = 0; i < 3; ++i)
        AnimaticLoader::SwapBuffer();
    s.StateMachine();
    ASSERT_EQ(s.currentState, ASS_WAIT_FOR_DYNAMIC_LOAD);
    DrainAll();
    s.StateMachine();
    ASSERT_TRUE(s.HandedEverything());
    // Every block handed over: an animation still waiting has run past
    // what the pack holds, and is at its end.
    const int readers = s.streamBuffer[s.currentBuffer].referenceCount;
    waits();
    EXPECT_FALSE(s.IsHolder(waiting));
    EXPECT_EQ(s.streamBuffer[s.currentBuffer].referenceCount, readers - 1);
}

TEST_F(AnimaticStreamTest, TheOfficialsAreShownForTheirRolesAndPutAwayAfter)
{
    Animatic record = DiscRecord(0);
    record.type = ANIMATIC_PENALTY;
    record.numActors = 2;
    record.actorList[0].actorType = ACTOR_REFEREE;
    record.actorList[1].actorType = ACTOR_COACH;
    record.actorList[1].teamType = TEAM_AWAY;
    UseRecords({record});
    ASSERT_NE(pReferee, nullptr);
    ASSERT_NE(pAwayCoach, nullptr);
    // Both are hidden first, so that being visible after the animatic starts can come from their
    // casting alone.
    pReferee->bVisible = 0;
    pAwayCoach->bVisible = 0;
    LoadAndPlay(ANIMATIC_PENALTY, ACM_DEFAULT, 0);
    EXPECT_EQ(Stream(0).CastOf(0), pReferee);
    EXPECT_EQ(Stream(0).CastOf(1), pAwayCoach);
    for (tPerson* official : {pReferee, pAwayCoach}) {
        EXPECT_TRUE(official->bVisible);
        EXPECT_EQ(official->m_eCurrentAction, A_NISCONTROL);
    }
    Frame();
    ASSERT_NE(Last(ET_ANIMATIC_STARTED), nullptr);
    // The events carry the record's hash in subType and the animatic's kind in subType2, so a
    // listener can tell two animatics of one kind apart.
    EXPECT_EQ(static_cast<unsigned>(Last(ET_ANIMATIC_STARTED)->subType), record.hashId);
    EXPECT_EQ(Last(ET_ANIMATIC_STARTED)->subType2, ANIMATIC_PENALTY);

    ASSERT_TRUE(RunUntil([&] { return Heard(ET_ANIMATIC_ENDED) > 0; }, 5 * 60));
    EXPECT_EQ(static_cast<unsigned>(Last(ET_ANIMATIC_ENDED)->subType), record.hashId);
    for (tPerson* official : {pReferee, pAwayCoach}) {
        // An official leaves the ice with his role: he is hidden again and has no action, whereas
        // a player goes back to the game.
        EXPECT_FALSE(official->bVisible);
        EXPECT_EQ(official->m_eCurrentAction, A_NONE);
    }
}

TEST_F(AnimaticStreamTest, AnAnimaticWhoseCastStopsBeingAnimatedEndsWhenOverdue)
{
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    const std::vector<tPerson*> cast = CastOf(s);
    ASSERT_GE(cast.size(), 2u);
    // Hidden, he is no longer animated and never lets go.
    cast[0]->bVisible = 0;
    const float longest = 1.0f;  // the disc's roles last a second
    int frames = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            ++frames;
            return Heard(ET_ANIMATIC_ENDED) > 0;
        },
        20 * 60));
    EXPECT_EQ(s.NumHolders(), 0);
    // The counter includes the condition's very first call, before a frame has run, so it is one
    // frame more than was played. That is a sixtieth of a second, well inside the half second the
    // upper bound allows.
    const float seconds = static_cast<float>(frames) / 60.0f;
    EXPECT_GT(seconds, longest + ANIMATIC_OVERDUE_SECONDS);
    EXPECT_LT(seconds, longest + ANIMATIC_OVERDUE_SECONDS + 0.5f);
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
}

TEST_F(AnimaticStreamTest, AnAutomaticReplayDoesNotCountTowardsTheOverdue)
{
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    ASSERT_FALSE(CastOf(s).empty());
    // The times add up to 5.9 seconds, still within the length of the roles plus the overdue
    // allowance. The 0.2 seconds at the end of the test make it 6.1, which is past it.
    s.CountPlayTime(0.9f);
    s.CountPlayTime(5.0f);
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER) << "within its time";
    EXPECT_GT(s.NumHolders(), 0);
    // The replay's frames leave the cast alone however long they run.
    pTaskManager->SetState(nTS_AUTOREPLAY, 0);
    // Counted as play time, these ten seconds would carry the animatic far over its limit, so the
    // unchanged state shows that replay frames are left out.
    for (int i = 0; i < 10 * 60; ++i)
        pTaskManager->RunAllTasks();
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER);
    pTaskManager->SetState(nTS_INGAME, 0);
    s.CountPlayTime(0.2f);
    // The overdue end takes effect inside CountPlayTime: the holders are dropped and the state is
    // finished before another frame runs.
    EXPECT_EQ(s.currentState, ASS_FINISHED);
    EXPECT_EQ(s.NumHolders(), 0);
}

TEST_F(AnimaticStreamTest, LoadingIntoTheStreamLeftStandingHandsItsCastBackFirst)
{
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_CAMERA, 0);
    const std::vector<tPerson*> cast = CastOf(Stream(0));
    ASSERT_FALSE(cast.empty());
    AnimaticLoader::ForceAnimaticToFinish();
    ASSERT_TRUE(AnimaticLoader::CurrentStreamWaitsForCamera());
    // Stream 0 is idle again: the next load takes it, and its cast goes back
    // before the new data overwrite the old.
    AnimaticLoader::LoadAnimatic(ANIMATIC_BEGIN_PERIOD, ACM_DEFAULT);
    EXPECT_EQ(AnimaticLoader::pLoadQueue, &Stream(0));
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
    for (tPerson* p : cast)
        EXPECT_NE(p->m_eCurrentAction, A_NISCONTROL);
    // The inventory is removed when the new read is issued and not when it completes, because the
    // data under its objects may change from the moment the read starts.
    EXPECT_EQ(theInventory.FindInventory("nis"), nullptr) << "its objects pointed into the area being read";
    DrainAll();
    EXPECT_EQ(Stream(0).currentState, ASS_READY_TO_PLAY);
}

TEST_F(AnimaticStreamTest, ReadsAreKnownAcrossTheWrapOfTheirCount)
{
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        // The next read takes the 16-bit count from its largest value to its smallest, -32768. The
        // new reads are then known as -65536 and -65535, while the stale ones sent below are 65534
        // and 65535.
        Stream(id).incarnationID = 32767;
    }
    AnimaticLoader::LoadAnimatic(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT);
    AnimaticLoader::LoadAnimatic(ANIMATIC_BEGIN_PERIOD, ACM_DEFAULT);
    for (int id : {0, 1}) {
        EXPECT_EQ(Stream(id).incarnationID, -32768) << id;
        // A completion from before the wrap is not this read's.
        AnimaticStream::LoadFirstBufferCallback(nullptr, id + 2 * 32767);
        EXPECT_EQ(Stream(id).currentState, ASS_WAIT_FOR_FIRST_BUFFER_LOAD) << id;
    }
    DrainAll();
    EXPECT_EQ(Stream(0).currentState, ASS_READY_TO_PLAY);
    EXPECT_EQ(Stream(1).currentState, ASS_READY_TO_PLAY);
}

TEST_F(AnimaticStreamTest, ABlockReadForAnAnimaticEndedMeanwhileIsIgnored)
{
    AnimaticLoader::LoadAnimatic(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT);
    AnimaticLoader::LoadAnimatic(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT);
    DrainAll();
    AnimaticLoader::PlayLoadedAnimatic();
    // The intro's second block is requested as it starts to play. That read is still open when the
    // next animatic takes over, and the DrainAll further down completes it.
    ASSERT_EQ(Stream(0).currentState, ASS_WAIT_FOR_DYNAMIC_LOAD);
    // The second starts while the first's block is still being read into
    // the shared buffer.
    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_EQ(AnimaticLoader::currentStream, 1);
    EXPECT_EQ(Stream(0).currentState, ASS_IDLE);
    // The stoppage's item ends with the first read, so its stream has nothing to request and
    // simply waits for its cast to finish.
    ASSERT_EQ(Stream(1).currentState, ASS_WAIT_FOR_FREE_BUFFER);
    DrainAll();
    Stream(0).StateMachine();
    Stream(1).StateMachine();
    EXPECT_EQ(Stream(0).currentState, ASS_IDLE);
    EXPECT_EQ(Stream(1).currentState, ASS_WAIT_FOR_FREE_BUFFER);
    // The inventory holds the second's roles only.
    Inventory* nis = theInventory.FindInventory("nis");
    ASSERT_NE(nis, nullptr);
    const Animatic* second = Stream(1).currentAnimatic;
    int roles = 0;
    // The list ends at a sentinel node and not at null, so the walk compares with EndOfList. Roles
    // left over from the intro would make the count at the end too high.
    for (bPNode* n = nis->animations.GetHead(); n != nis->animations.EndOfList(); n = n->GetNext()) {
        const DadiAnimSkeletonQ* a = static_cast<const DadiAnimSkeletonQ*>(n->Object);
        EXPECT_EQ(a->Streamed, 0u) << a->AnimName;
        ++roles;
    }
    EXPECT_EQ(roles, second->numActors);
}

TEST_F(AnimaticStreamTest, TheKeptGoalGoesBackWhenAnAnimaticIsCleanedUp)
{
    tEvent goal;
    goal.m_type = ET_GOAL;
    // The event starts with one reference of the test's own. The count must be back to 1 at the
    // end, which shows that the loader gave back what it took to keep the goal.
    goal.m_ReferenceCount = 1;
    goal.Team = 0;
    goal.Players[0] = scene->skaters[0][0]->nRosterNumber;
    AnimaticLoader::EventHandler(&goal);
    ASSERT_EQ(AnimaticLoader::GoalEvent(), &goal);
    // Nothing current: nothing to clean up, and the goal stays kept for the
    // cinematic it was scored for.
    AnimaticLoader::CleanupAnimatic();
    EXPECT_EQ(AnimaticLoader::GoalEvent(), &goal);
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_CAMERA, 0);
    // Finishing with this mode leaves the stream current, so the goal is still kept. The clean-up
    // that hands the cast back also lets go of the goal.
    AnimaticLoader::ForceAnimaticToFinish();
    EXPECT_EQ(AnimaticLoader::GoalEvent(), &goal) << "left standing for the camera";
    AnimaticLoader::CleanupAnimatic();
    EXPECT_EQ(AnimaticLoader::GoalEvent(), nullptr);
    EXPECT_EQ(goal.m_ReferenceCount, 1);
}

// With the camera manager: the animatic's camera, and the camera that lets
// go of a cast left standing.
class AnimaticCameraTest : public AnimaticStreamTest {
protected:
    void SetUp() override
    {
        AnimaticStreamTest::SetUp();
        manager = new tCameraManager;
        tCameraManager::RegisterView(&view);
    }
    void TearDown() override
    {
        // The manager is shut down and deleted before the scene goes. The view is a member of this
        // fixture, so the static pointer to the active view is cleared, and the global manager
        // pointer is cleared because its object has been deleted.
        tCameraManager::Shutdown();
        tCameraManager::activeView = nullptr;
        delete manager;
        pCameraManager = nullptr;
        AnimaticStreamTest::TearDown();
    }
    static tMaxCameraController* AnimaticCamera()
    {
        tBaseCameraController* top = tCameraManager::GetCameraController();
        // The type is tested before the cast, so the result is null when there is no controller or
        // when another kind of camera is on top.
        return top != nullptr && top->GetType() == eCT_MAX ? static_cast<tMaxCameraController*>(top) : nullptr;
    }

    DadiView view;
    tCameraManager* manager = nullptr;
};

TEST_F(AnimaticCameraTest, TheAnimaticsCameraKnowsItsTargetDistanceOnlyWithDepthOfField)
{
    Animatic flat = DiscRecord(0);
    flat.type = ANIMATIC_GENERIC_STOPPAGE;
    flat.dof = 0;
    // The two records are the same but for the depth of field flag and the kind. The kinds must
    // differ, because an animatic is looked up by its kind and both records are in one database.
    Animatic deep = flat;
    deep.type = ANIMATIC_BEGIN_PERIOD;
    deep.dof = 1;
    UseRecords({flat, deep});
    for (const Animatic& record : {flat, deep}) {
        SCOPED_TRACE(record.dof);
        LoadAndPlay(static_cast<eAnimaticType>(record.type), ACM_DEFAULT, 0);
        const tMaxCameraController* camera = AnimaticCamera();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera->animation, nullptr) << "one of the item's cameras";
        EXPECT_EQ(camera->bValidTargetDistance, record.dof == 1 ? 1 : 0);
        AnimaticLoader::ForceAnimaticToFinish();
        EXPECT_EQ(AnimaticCamera(), nullptr) << "its end holds the last view";
    }
}

TEST_F(AnimaticCameraTest, TheGameplayCameraLetsGoOfACastLeftStanding)
{
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_CAMERA, 0);
    const std::vector<tPerson*> cast = CastOf(Stream(0));
    ASSERT_FALSE(cast.empty());
    ASSERT_TRUE(RunUntil([&] { return Heard(ET_ANIMATIC_ENDED) > 0; }, 5 * 60));
    // Another camera of the stoppage keeps them standing.
    pCameraManager->SelectController(eCT_EMERGENCY, 0, -1);
    EXPECT_TRUE(AnimaticLoader::CurrentStreamWaitsForCamera());
    for (tPerson* p : cast)
        EXPECT_EQ(p->m_eCurrentAction, A_NISCONTROL);
    // Choosing the gameplay camera does what CleanupAnimatic does in the other tests: the cast is
    // handed back and no stream is current. The emergency camera above did not, so it depends on
    // which controller is selected.
    pCameraManager->SelectController(eCT_GAMEPLAY, cs_SIDE, 0);
    EXPECT_FALSE(AnimaticLoader::CurrentStreamWaitsForCamera());
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
    for (tPerson* p : cast)
        EXPECT_NE(p->m_eCurrentAction, A_NISCONTROL);
}

TEST_F(AnimaticStreamTest, WithoutStreamsEveryAnimaticIsLoadedAtOnceAndEndsAsItPlays)
{
    // The hockey school sets no streams up.
    AnimaticLoader::Shutdown();
    ASSERT_EQ(AnimaticLoader::stream[0], nullptr);
    // With no streams there is nothing to queue or read, yet the finished event is still posted,
    // so code that waits for the load can go on.
    AnimaticLoader::LoadAnimatic(ANIMATIC_FACEOFF, ACM_DEFAULT);
    EXPECT_EQ(AnimaticLoader::NumQueued(), 0);
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_LOAD_FINISHED), 1);
    // These three calls must do nothing without streams. No started event is posted, and no stream
    // becomes current.
    AnimaticLoader::PlayLoadedAnimatic();
    AnimaticLoader::ForceAnimaticToFinish();
    AnimaticLoader::CleanupAnimatic();
    EXPECT_EQ(AnimaticLoader::currentStream, -1);
    EXPECT_FALSE(AnimaticLoader::CurrentStreamWaitsForCamera());
    Frame();
    EXPECT_EQ(Heard(ET_ANIMATIC_STARTED), 0);
}

TEST_F(AnimaticStreamTest, APropRoleHoldsThePuckAtItsSize)
{
    const struct {
        int propType;
        bool holds;
        uint32_t sizeClass;  // bits 5-7 of the puck's draw attributes
        bool markersOff;     // the holder stops drawing his markers
    } cases[] = {{0, false, 0, false}, {1, true, 0, false}, {2, true, 1, true}, {3, true, 2, true}, {4, true, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.propType);
        Animatic record = DiscRecord(0);
        record.type = ANIMATIC_GENERIC_STOPPAGE;
        record.numActors = 1;
        record.actorList[0].actorType = ACTOR_CENTRE;
        record.actorList[0].teamType = TEAM_HOME;
        record.actorList[0].propType = c.propType;
        UseRecords({record});
        tPlayer* centre = pHome->GetPlayerFromPosition(pCentre);
        ASSERT_NE(centre, nullptr);
        // The value is 0xFFFFFF3F: the six marker bits and the bits from 8 up are on, so a bit
        // that the role turns off can be seen to change.
        centre->uDrawAttributes = 0xFFFFFF00u | 0x3Fu;
        pPuck->bVisible = 0;
        pPuck->uDrawAttributes = 0;
        LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_CAMERA, 0);
        EXPECT_EQ(pPuck->pOwner == centre, c.holds);
        EXPECT_EQ(pPuck->bVisible != 0, c.holds);
        // Shifting by five brings bits 5 to 7 down to a number from 0 to 7. For propType 3 the
        // attributes hold 0x40 there, which gives size class 2.
        EXPECT_EQ((pPuck->uDrawAttributes >> 5) & 7u, c.sizeClass);
        EXPECT_EQ((centre->uDrawAttributes & 0x3Fu) == 0, c.markersOff);
        if (c.markersOff) {
            EXPECT_EQ(centre->uDrawAttributes & ((1u << 15) | (1u << 19)), 0u);
        }
        // The size class goes with the animatic.
        AnimaticLoader::ForceAnimaticToFinish();
        // The mode leaves the cast standing after the forced end, so the clean-up is a separate
        // step. After it the three size bits, mask 0xE0, must be zero again.
        AnimaticLoader::CleanupAnimatic();
        EXPECT_EQ(pPuck->uDrawAttributes & 0xE0u, 0u);
        // The puck may still have its owner after the clean-up. It is freed here, as the next
        // round of the loop checks who owns it.
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
    }
}

TEST_F(AnimaticStreamTest, ABenchPlayerIsTakenOffTheBenchForHisRole)
{
    tSkater* spare = scene->AddSpare(0, 40);
    ASSERT_NE(spare, nullptr);
    ASSERT_TRUE(spare->bIsBenchGuy);
    Animatic record = DiscRecord(0);
    record.type = ANIMATIC_GENERIC_STOPPAGE;
    record.numActors = 1;
    record.actorList[0].actorType = ACTOR_BENCH;
    record.actorList[0].teamType = TEAM_HOME;
    UseRecords({record});
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    EXPECT_EQ(Stream(0).CastOf(0), spare);
    // The flag goes off when he is cast, before a frame runs, and from then on he is treated like
    // the skaters on the ice.
    EXPECT_FALSE(spare->bIsBenchGuy);
    EXPECT_EQ(spare->m_eCurrentAction, A_NISCONTROL);
    // He plays his role to its end like anybody on the ice.
    ASSERT_TRUE(RunUntil([&] { return Heard(ET_ANIMATIC_ENDED) > 0; }, 5 * 60));
}

TEST_F(AnimaticStreamTest, APersonGivenAnotherAnimationLetsGoOfTheBuffers)
{
    LoadAndPlay(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT, 0);
    AnimaticStream& s = Stream(0);
    const std::vector<tPerson*> cast = CastOf(s);
    ASSERT_GE(cast.size(), 2u);
    const int readers = s.streamBuffer[0].referenceCount;
    ASSERT_EQ(readers, static_cast<int>(cast.size()));
    Frame();
    EXPECT_EQ(s.streamBuffer[0].referenceCount, readers) << "still in their roles";
    // The new animation is not his role's, and the next frame notices that. Were he still counted
    // as a reader, the buffer would not come free and the animatic would last until it is overdue.
    cast[0]->NewAnimState(ANM_STAND, true, false);
    Frame();
    EXPECT_EQ(s.streamBuffer[0].referenceCount, readers - 1);
    EXPECT_FALSE(s.IsHolder(cast[0]));
    EXPECT_TRUE(s.IsHolder(cast[1]));
    // The others play on to their end, and then it is over.
    ASSERT_TRUE(RunUntil([&] { return Heard(ET_ANIMATIC_ENDED) > 0; }, 5 * 60));
}

TEST_F(AnimaticStreamTest, PlayedBeforeItsDataArrivedItPlaysEmpty)
{
    AnimaticLoader::LoadAnimatic(ANIMATIC_REGULAR_INTRO, ACM_DEFAULT);
    AnimaticStream& s = Stream(0);
    ASSERT_EQ(s.currentState, ASS_WAIT_FOR_FIRST_BUFFER_LOAD);
    // The first read is still open, so there are no animations to give out. The stream starts with
    // an empty cast and moves on from waiting for the first buffer, which makes the late
    // completion one for the wrong state.
    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_TRUE(CastOf(s).empty());
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER) << "nothing more is read for it";
    const Inventory* nis = theInventory.FindInventory("nis");
    ASSERT_NE(nis, nullptr);
    EXPECT_TRUE(nis->animations.IsEmpty());
    // Its read arrives late and changes nothing; the animatic ends.
    DrainAll();
    Frame();
    EXPECT_EQ(s.currentState, ASS_IDLE);
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 1);
    EXPECT_TRUE(theInventory.FindInventory("nis")->animations.IsEmpty());
}

TEST_F(AnimaticStreamTest, TheShootoutSwitchBringsOnTheNextShooterAndMovesTheGoalie)
{
    tNormalGame& game = *static_cast<tNormalGame*>(pTheGame);
    Animatic record = DiscRecord(0);
    record.type = ANIMATIC_SHOOTOUT_SWITCH;
    // With no roles to cast, what happens to the teams' lists comes from the shootout switch
    // alone.
    record.numActors = 0;
    UseRecords({record});
    // The away side shoots; after its fifth shooter the order starts again.
    game.m_nShootoutTeamType = 1;
    // The index is at the fifth and last entry, so the next is (4 + 1) mod 5 = 0. The home order
    // has different skaters at 0 and 4, and the away order has another at 0, so a wrong index or
    // the wrong side brings on somebody else.
    game.m_nShootoutPlayerIndex = 4;
    tSkater* next = scene->skaters[0][2];
    game.m_nHomeShootoutRosterNumbers[0] = next->nRosterNumber;
    game.m_nHomeShootoutRosterNumbers[4] = scene->skaters[0][1]->nRosterNumber;
    game.m_nAwayShootoutRosterNumbers[0] = scene->skaters[1][3]->nRosterNumber;
    // The shooting side's goalie stands first in its list.
    tGoalie* awayGoalie = scene->goalies[1];
    const int skaters = pAway->m_nNumOnIceSkaters;
    // The goalie's place is just behind the skaters, at the index equal to their number. The swap
    // puts him first, and the switch has to bring him back.
    std::swap(pAway->m_aNowPlaying[0], pAway->m_aNowPlaying[skaters]);
    LoadAndPlay(ANIMATIC_SHOOTOUT_SWITCH, ACM_DEFAULT, 0);
    EXPECT_EQ(pHome->m_aNowPlaying[0], next) << "the home order, from its start";
    EXPECT_EQ(pAway->m_aNowPlaying[skaters], awayGoalie) << "moved to the goalie's place";
}

TEST(AnimaticPackTest, EveryRecordHasAnItemOfWholeBlocks)
{
    const Bytes database = MakeNisDatabase();
    const Bytes pack = MakeNisPack();
    RLFile index;
    index.LoadResLiteImage(pack.data(), static_cast<int>(pack.size()), "nis.pck");
    const size_t count = database.size() / sizeof(Animatic);
    ASSERT_GT(count, 0u);
    int streaming = 0;
    for (size_t r = 0; r < count; ++r) {
        SCOPED_TRACE(r);
        Animatic a;
        std::memcpy(&a, database.data() + r * sizeof a, sizeof a);
        const ResLiteItem* item = index.FindItem(a.hashId);
        ASSERT_NE(item, nullptr);
        // The streams read an item in pieces at fixed offsets, which works only when the bytes in
        // the pack are the plain data.
        EXPECT_EQ(item->compSize, 0u) << "read raw";
        // The first read's static block and D0, then whole dynamic blocks;
        // only the streaming item has more, and a tail that is never read.
        ASSERT_GE(item->size, static_cast<unsigned>(ANIMATIC_FIRST_READ_SIZE));
        // The size was checked against the first read just above. Without that, this unsigned
        // difference would wrap to a huge number for an item that is too short.
        const unsigned after = item->size - ANIMATIC_FIRST_READ_SIZE;
        const unsigned blocks = after / ANIMATIC_DYNAMIC_SIZE;
        // An item that ends with the first read has nothing after it. The long one has two blocks
        // and 0x100 bytes, so the division gives 2 and drops the tail, which has no header to
        // check.
        if (blocks > 0 || after != 0) {
            ++streaming;
            EXPECT_EQ(item->size, static_cast<unsigned>(LONG_ITEM_SIZE));
        }
        // Each block starts with the block header round its chunks.
        std::vector<std::pair<unsigned, unsigned>> starts = {{0, ANIMATIC_STATIC_SIZE},
                                                             {ANIMATIC_STATIC_SIZE, ANIMATIC_DYNAMIC_SIZE}};
        // Whole blocks lie one after another behind the first read, so block b starts b block
        // sizes after it.
        for (unsigned b = 0; b < blocks; ++b)
            starts.push_back({ANIMATIC_FIRST_READ_SIZE + b * ANIMATIC_DYNAMIC_SIZE, ANIMATIC_DYNAMIC_SIZE});
        for (const auto& [at, size] : starts) {
            uint32_t header[2];
            std::memcpy(header, pack.data() + item->offset + at, sizeof header);
            EXPECT_EQ(header[0], BCHUNK_ANIMATIC_BLOCK) << at;
            // The second word is the size of what follows the header, so the 8 bytes of the header
            // itself are added. A block may be filled up to its full size but not beyond it.
            EXPECT_LE(header[1] + 8u, size) << at;
        }
    }
    EXPECT_EQ(streaming, 1);
}

}  // namespace
