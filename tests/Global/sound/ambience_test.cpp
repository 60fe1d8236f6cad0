/*
 * Runs the arena ambience frame by frame and checks what its looping and one-shot objects do to
 * real samples, then checks separately how goals are logged. An ambience test creates objects,
 * calls Step to move the clocks, the ambience and the library on together, and reads the state
 * from the objects and samples. The tests therefore measure time in frames rather than real
 * seconds. The goal tests need no sound: they swap the global match database and game clock for
 * their own, set the displayed time, and compare the arrays LogGoal fills.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/Ambience.h"
#include "Global/src/taskman/TaskMan.h"
#include "bSound/src/Psx2/bSource.h"
#include "bWare/inc/bMath.h"
#include "tests/bSound/SoundLibraryFixture.h"

namespace {

// At this step 60 frames make one second, so the frame counts in the tests convert directly: 600
// frames are 10 s and 30 frames are 0.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// The arena's ambience over the test disc's library-test samples, its clocks
// stepped the way the frame steps them.
class AmbienceTest : public sndtest::SoundLibraryTest {
protected:
    void SetUp() override
    {
        SoundLibraryTest::SetUp();
        // A fixed seed makes draws from bDefaultSeed repeat from run to run, which the tests that
        // count random outcomes need to stay stable.
        bSetRandomSeed(4321, &bDefaultSeed);
        region = LoadRegion(kSoundTestRegion);
        // A fatal failure in SetUp makes gtest skip the test body, so a missing region or sample
        // is reported here instead of being used through a null pointer. TearDown still runs.
        ASSERT_NE(region, nullptr);
        loop = region->Sample("ToneLoop");
        tone = region->Sample("Tone440");
        placed = region->Sample("TonePositioned");
        ASSERT_NE(loop, nullptr);
        ASSERT_NE(tone, nullptr);
        ASSERT_NE(placed, nullptr);
        SetTaskState(nTS_INGAME);
    }
    void TearDown() override
    {
        // The ambience objects hold pointers to the region's samples, so they are released before
        // the base fixture takes the sound library down.
        ambience.Cleanup();
        SoundLibraryTest::TearDown();
    }

    // The clocks count only in the states of their mask.
    static void SetTaskState(int state)
    {
        tEvent e;
        e.m_type = ET_NEW_STATE;
        e.SubType = state;
        tClockManager::EventHandler(&e);
    }

    // One frame: the clocks, the ambience, the library.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            // The clocks move first so that the ambience sees this frame's time, and the library
            // runs last so that it acts on what the ambience has just set.
            tClockManager::Update(nullptr, 0.0f, kFrame);
            ambience.Update();
            Frame();
        }
    }

    // Frames until the looping object is in the state (the limit if never).
    int FramesUntil(const cAmbienceLooping& object, eAMBLOOPSTATE state, int limit = 2000)
    {
        // The state is tested before stepping, so an object already there gives 0 and one that
        // gets there on the third step gives 3. The default limit of 2000 frames is about 33 s,
        // well beyond the longest phase used here.
        for (int i = 0; i < limit; ++i) {
            if (object.m_state == state)
                return i;
            Step();
        }
        return limit;
    }

    // Gives the object at position i from the head of the active list, or null when the list is
    // shorter than that. Looping(0) takes no step and returns the head.
    cAmbienceLooping* Looping(int i)
    {
        cAmbienceLooping* l = ambience.m_activeLoopList.GetFirst();
        while (l != nullptr && i-- > 0)
            l = ambience.m_activeLoopList.GetNextOf(l);
        return l;
    }

    cAmbienceSE ambience;
    bRegion* region = nullptr;
    bSample* loop = nullptr;
    bSample* tone = nullptr;
    bSample* placed = nullptr;
};

TEST_F(AmbienceTest, ALoopIsQuietThenSwellsSoundsAndFadesInTurnWithoutStopping)
{
    bVector3 at(3.0f, -2.0f, 1.0f);
    // Quiet 10 s, fade in over 1 s to 0.8, sound 5 s, fade out over 0.5 s to 0.1.
    ambience.CreateLoopingObject(loop, 5.0f, 0.0f, 10.0f, 0.0f, 0.8f, 0.0f, 0.1f, 0.0f, 1.0f, 0.5f, &at);
    cAmbienceLooping* object = Looping(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_state, eAL_WAITING);
    // Fade times are passed in seconds and kept in whole milliseconds: 1.0 becomes 1000 and 0.5
    // becomes 500.
    EXPECT_EQ(object->m_uFadeInTime, 1000u);
    EXPECT_EQ(object->m_uFadeOutTime, 500u);
    EXPECT_EQ(loop->m_CallbackData, reinterpret_cast<uintptr_t>(object));
    EXPECT_TRUE(loop->IsPlaying());
    // The first quiet phase is at volume 0, not at the 0.1 that later quiet phases have. That is
    // why the first row below expects 0.0 and the last one 0.1.
    EXPECT_EQ(loop->m_fCurrentVolume, 0.0f);

    struct Phase {
        eAMBLOOPSTATE next;
        int frames;  // in the phase before the next
        float volumeAfter;
    };
    const Phase cycle[] = {
        {eAL_ATTACK, 600, 0.0f},   // 10 s of quiet
        {eAL_SUSTAIN, 60, 0.8f},   // the fade in
        {eAL_DECAY, 300, 0.8f},    // 5 s of sound after the fade
        {eAL_WAITING, 30, 0.1f},   // the fade out
        {eAL_ATTACK, 600, 0.1f},   // and quiet again
    };
    // The phases are measured end to end: FramesUntil returns as soon as it sees the new state, so
    // the next count starts at that change.
    for (const Phase& p : cycle) {
        SCOPED_TRACE(testing::Message() << "until state " << p.next);
        const int frames = FramesUntil(*object, p.next);
        EXPECT_NEAR(frames, p.frames, 2);
        // The fade in moves 0.8 over 60 frames, about 0.013 a frame, and the fade out 0.7 over 30
        // frames, about 0.023, so 0.03 allows for one step of either.
        EXPECT_NEAR(loop->m_fCurrentVolume, p.volumeAfter, 0.03f);  // within a step of the fade
        EXPECT_TRUE(loop->IsPlaying()) << "the loop never stops";
    }
}

TEST_F(AmbienceTest, APauseHoldsTheCycleWhereItWas)
{
    ambience.CreateLoopingObject(loop, 5.0f, 0.0f, 10.0f, 0.0f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, nullptr);
    ambience.CreateOneShotObject(2.0f, 0.0f, 0.5f, 0.0f);
    ambience.AddOneShotSample(tone, nullptr);
    cAmbienceLooping* object = Looping(0);
    // 300 frames use up 5 s of the 10 s quiet, leaving the cycle halfway through its first phase.
    Step(300);
    ambience.Pause(true);
    SetTaskState(nTS_USERPAUSE);
    // This is twice the whole quiet phase and ten times the one-shot's 2 s wait, so both would
    // have come due if either kept counting.
    Step(1200);  // 20 s of menus
    EXPECT_EQ(object->m_state, eAL_WAITING);
    EXPECT_FALSE(tone->IsPlaying()) << "the one-shot waits too";

    SetTaskState(nTS_INGAME);
    ambience.Pause(false);
    EXPECT_NEAR(FramesUntil(*object, eAL_ATTACK), 300, 2) << "the other 5 s";
}

TEST_F(AmbienceTest, OneShotsComeDueAfterTheirDrawAndAtOnceNeverInTheSameFrame)
{
    struct Case {
        float freq, freqMod;
        float wait;
    };
    // A wait of 0 or less becomes 0.05 s, which is about three frames, so the object cannot come
    // due in the frame that made it.
    const Case cases[] = {{3.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.05f}, {-1.0f, 0.0f, 0.05f}, {-2.5f, 0.0f, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "freq " << c.freq);
        ambience.CreateOneShotObject(c.freq, c.freqMod, 0.5f, 0.0f);
        ASSERT_NE(ambience.m_pLastOneShotCreated, nullptr);
        EXPECT_FLOAT_EQ(ambience.m_pLastOneShotCreated->m_pTriggerClock->end, c.wait);
        EXPECT_EQ(ambience.m_pLastOneShotCreated->m_pTriggerClock->eStatus, CLOCK_ON);
        // Fired and re-armed by the frame's update.
        ambience.AddOneShotSample(tone, nullptr);
        // For a wait of 3 s this is 180 + 2 frames. The two extra cover the cast rounding down and
        // the frame in which the clock is seen to have run out.
        Step(static_cast<int>(c.wait / kFrame) + 2);
        EXPECT_EQ(ambience.m_pLastOneShotCreated->m_pTriggerClock->eStatus, CLOCK_ON);
        ambience.Cleanup();
    }
    // A spread draws around the centre, never below the shortest wait.
    std::set<float> waits;
    // A centre of 3 with a spread of 5 draws between -2 and 8. Some draws thus fall at or below 0
    // and are raised to 0.05, while the others should differ from one another.
    for (int i = 0; i < 40; ++i) {
        ambience.CreateOneShotObject(3.0f, 5.0f, 0.5f, 0.0f);
        const float wait = ambience.m_pLastOneShotCreated->m_pTriggerClock->end;
        EXPECT_GT(wait, 0.0f);
        EXPECT_LT(wait, 8.0f);
        waits.insert(wait);
        // The object has to go back before the next round. With only five to hand out, a sixth
        // creation would fail and leave the pointer on the fifth, repeating its wait.
        ambience.Cleanup();
    }
    EXPECT_GT(waits.size(), 20u);
    // A set keeps one copy of equal values, so a count of 1 shows that at least one draw was
    // raised to the shortest wait.
    EXPECT_EQ(waits.count(0.05f), 1u) << "draws of 0 or less all give the shortest wait";
}

TEST_F(AmbienceTest, AOneShotPlaysOneOfItsSamplesAtItsPlaceAndLouderByItsSpread)
{
    bVector3 at(5.0f, 6.0f, -1.0f);
    ambience.CreateOneShotObject(0.5f, 0.0f, 0.4f, 0.3f);
    ambience.AddOneShotSample(tone, nullptr);
    ambience.AddOneShotSample(placed, &at);
    ASSERT_NE(placed->m_pSource, nullptr);
    int tones = 0, placings = 0;
    for (int fire = 0; fire < 24; ++fire) {
        // Both samples are silenced and the source is moved to the origin, so that a playing
        // sample or a changed position can only come from the firing that follows.
        tone->Stop();
        placed->Stop();
        placed->m_pSource->SetPosition(bVector3(0.0f, 0.0f, 0.0f));
        // The wait is 0.5 s, or 30 frames, so 40 frames leave room for the firing and still end
        // the loop if none comes.
        for (int frame = 0; frame < 40 && !tone->IsPlaying() && !placed->IsPlaying(); ++frame)
            Step();
        const bool t = tone->IsPlaying(), p = placed->IsPlaying();
        // Unequal flags mean exactly one sample plays. The check fails if both play and also if
        // the loop above ran out with neither.
        ASSERT_NE(t, p) << "one sample a firing";
        bSample* played = t ? tone : placed;
        // The volume spread only adds: 0.4 with a spread of 0.3 gives 0.4 up to 0.7. The spread of
        // the wait, by contrast, goes both ways from its centre.
        EXPECT_GE(played->m_fCurrentVolume, 0.4f);
        EXPECT_LT(played->m_fCurrentVolume, 0.7f);
        tones += t;
        if (p) {
            ++placings;
            EXPECT_EQ(placed->m_pSource->m_position.x, 5.0f);
            EXPECT_EQ(placed->m_pSource->m_position.y, 6.0f);
        }
    }
    EXPECT_GT(tones, 4);
    EXPECT_GT(placings, 4);
}

TEST_F(AmbienceTest, FiveObjectsOfEachKindAndSamplesGoToTheLastOneMade)
{
    // Adding before any object exists does nothing.
    ambience.AddOneShotSample(tone, nullptr);
    EXPECT_EQ(ambience.m_pLastOneShotCreated, nullptr);

    // The return value is the number of loop objects still free, so five creations give 4, 3, 2,
    // 1, 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ambience.CreateLoopingObject(loop, 1, 0, 1, 0, 1, 0, 0, 0, 0.1f, 0.1f, nullptr), 4 - i);
    // A refused sixth also returns 0, the same as the successful fifth, so the list count and the
    // silent tone are what show that nothing was made.
    EXPECT_EQ(ambience.CreateLoopingObject(tone, 1, 0, 1, 0, 1, 0, 0, 0, 0.1f, 0.1f, nullptr), 0);
    EXPECT_EQ(ambience.m_activeLoopList.CountElements(), 5);
    EXPECT_FALSE(tone->IsPlaying()) << "a sixth loop makes nothing";

    for (int i = 0; i < 5; ++i)
        ambience.CreateOneShotObject(10.0f, 0.0f, 1.0f, 0.0f);
    // Objects move between the active and unused lists instead of being deleted, so this pointer
    // can still be read after Cleanup.
    cAmbienceOneShot* fifth = ambience.m_pLastOneShotCreated;
    ambience.CreateOneShotObject(10.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(ambience.m_pLastOneShotCreated, fifth);
    EXPECT_EQ(ambience.m_activeOneShotList.CountElements(), 5);
    // After the failed sixth the samples go to the fifth, and no more than ten.
    bVector3 at(1.0f, 2.0f, 3.0f);
    // Calls 0 to 9 fill the ten slots and the last two are refused. Call 11 offers a different
    // sample, so overwriting a slot with it would show up in the loop below.
    for (int i = 0; i < 12; ++i)
        ambience.AddOneShotSample(i == 11 ? placed : tone, i == 2 ? &at : nullptr);
    EXPECT_EQ(fifth->m_nOneShotSampleCount, cAmbienceOneShot::MAX_SAMPLES);
    EXPECT_EQ(fifth->m_v3SamplePos[2].y, 2.0f);
    for (bSample* s : fifth->m_pSample)
        EXPECT_EQ(s, tone);

    ambience.Cleanup();
    EXPECT_TRUE(ambience.m_activeLoopList.IsEmpty());
    EXPECT_TRUE(ambience.m_activeOneShotList.IsEmpty());
    EXPECT_EQ(ambience.m_unusedLoopList.CountElements(), 5);
    EXPECT_EQ(ambience.m_unusedOneShotList.CountElements(), 5);
    EXPECT_EQ(ambience.m_pLastOneShotCreated, nullptr);
    EXPECT_EQ(fifth->m_nOneShotSampleCount, 0);
    EXPECT_EQ(fifth->m_pTriggerClock, nullptr);
    ambience.AddOneShotSample(tone, nullptr);  // nothing made since the clean-up
    EXPECT_EQ(fifth->m_nOneShotSampleCount, 0);
    // Freed, the objects are made again.
    EXPECT_EQ(ambience.CreateLoopingObject(loop, 1, 0, 1, 0, 1, 0, 0, 0, 0.1f, 0.1f, nullptr), 4);
}

// LogGoal takes the period and the displayed time from two globals, which this fixture points at
// its own members and puts back in TearDown before those members are destroyed.
class GoalLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDb = cDBGame::mDBGameInstance;
        savedClock = tGame::pGameClock;
        cDBGame::mDBGameInstance = &db;
        tGame::pGameClock = &clock;
        // A period of 300 s shown at a ratio of 0.6 gives 180 displayed seconds, the 3:00 the goal
        // times below count down from.
        clock.m_fPeriodLen = 300.0f;
        clock.m_fDisplayRatio = 0.6f;
    }
    void TearDown() override
    {
        cDBGame::mDBGameInstance = savedDb;
        tGame::pGameClock = savedClock;
    }
    cDBGame db;
    tGameClock clock{0.0f, 0.0f, -1.0f, nTS_INGAME, nullptr, true};
    cGoalTimeKeeper log;

private:
    cDBGame* savedDb = nullptr;
    tGameClock* savedClock = nullptr;
};

TEST_F(GoalLogTest, GoalsAreLoggedWithTheirMatchTimeSideAndLead)
{
    struct Goal {
        int side;
        int period, minutes, seconds;
        int time;
    };
    // Earlier periods count 180 displayed seconds each; within the period
    // the clock counts down from 3:00.
    const Goal goals[] = {
        {eHOME, 1, 2, 30, 30},
        {eAWAY, 2, 1, 0, 180 + 120},
        {eHOME, 3, 0, 5, 360 + 175},
    };
    // The away goal at 1:00 in period 2 is logged at 180 + (180 - 60) = 300, and the home goal at
    // 0:05 in period 3 at 360 + 175 = 535.
    for (const Goal& g : goals) {
        db.GetGameData()->period = g.period;
        clock.m_nDisplayMinutes = g.minutes;
        clock.m_nDisplaySeconds = g.seconds;
        log.LogGoal(g.side);
    }
    ASSERT_EQ(log.m_nNumGoals, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.m_nTime[i], goals[i].time) << i;
        EXPECT_EQ(log.m_nSide[i], goals[i].side) << i;
        EXPECT_EQ(log.m_nPeriod[i], goals[i].period) << i;
    }
    // The score runs 1-0, 1-1, 2-1, so home's biggest lead is 1. The away entry is its mirror, -1,
    // and not the 0 of the level score.
    EXPECT_EQ(log.m_nBiggestLead[eHOME], 1);
    EXPECT_EQ(log.m_nBiggestLead[eAWAY], -1);
    EXPECT_EQ(log.m_nScore[eHOME], 2);
    EXPECT_EQ(log.m_nScore[eAWAY], 1);
    EXPECT_EQ(log.m_nSideScoredLast, eHOME);
    // The side scored on is the opposite of the scorer, here away, whose index is 1.
    EXPECT_EQ(log.m_nSideScoredOnLast, 1);
    EXPECT_EQ(log.m_nCurrentGoal, 2);
}

TEST_F(GoalLogTest, SixtyFourGoalsAtMostAndOnlyOfTheTwoSides)
{
    log.LogGoal(2);
    log.LogGoal(-1);
    EXPECT_EQ(log.m_nNumGoals, 0);
    // The last six of the 70 goals are dropped whole: the score stops at 64 along with the count,
    // and the current goal stays on the last index, 63.
    for (int i = 0; i < 70; ++i)
        log.LogGoal(eAWAY);
    EXPECT_EQ(log.m_nNumGoals, cGoalTimeKeeper::MAX_GOALS);
    EXPECT_EQ(log.m_nScore[eAWAY], 64);
    EXPECT_EQ(log.m_nBiggestLead[eHOME], -64);
    EXPECT_EQ(log.m_nCurrentGoal, 63);
    EXPECT_EQ(log.m_nSideScoredOnLast, 0);
}

} // namespace
