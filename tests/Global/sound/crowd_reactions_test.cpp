// The home crowd's answers to the match: goals, whistles, shots, hits,
// penalties and the start and end of its periods.
#include "crowd_fixture.h"

#include <cstring>

#include "Global/src/monitor/GameMonitor.h"

namespace {

using crowdtest::Category;
using crowdtest::CrowdTest;

class CrowdReactions : public CrowdTest {
protected:
    std::string StreamCategory() const
    {
        const std::string s = Streaming();
        // For an idle player the string is empty, find gives npos and the result is "" again, so a
        // table can use "" for no stream.
        return s.substr(0, s.find('/'));
    }
    // Events change the target at once, while the level only follows in UpdateEmotions. That is
    // why the reactions are read here.
    float Target(eEmotionType e) const { return crowd->m_fEmotionTarget[e]; }
    // A new library and crowd for the next case of a table.
    void Fresh()
    {
        // Replaces the crowd, clock and library, so a pointer or reference taken from them before
        // this call is dead after it.
        TearDown();
        SetUp();
    }
};

TEST_F(CrowdReactions, AHomeGoalPlaysItsSongLocksTheCrowdAndCheersOnce)
{
    // The big song needs a later period and a close score. A lead of one or a level score gets it,
    // while a lead of four or a deficit of three falls back to the ordinary song, as the first
    // period does at 3-2.
    const struct {
        int home, away, period;
        const char* stream;
    } cases[] = {
        {3, 2, 2, "GoalOtHome"},  // close after the first period: the big song
        {2, 2, 3, "GoalOtHome"},
        {3, 2, 1, "GoalHome"},    // the first period
        {5, 1, 2, "GoalHome"},    // a rout
        {1, 4, 2, "GoalHome"},
    };
    for (const auto& c : cases) {
        Fresh();  // a fresh library and crowd for each goal
        Score(c.home, c.away, c.period);
        EXPECT_EQ(Send(ET_GOAL, 0), 0);
        EXPECT_EQ(StreamCategory(), c.stream) << c.home << "-" << c.away << " in period " << c.period;
        EXPECT_TRUE(crowd->m_bEmotionLocked[EMOTION_EXCITEMENT]);
        EXPECT_FLOAT_EQ(crowd->m_bEmotionLockedMaxVolume[EMOTION_EXCITEMENT], 0.95f);
        EXPECT_TRUE(crowd->m_bEmotionLocked[EMOTION_PLEASED]);
        EXPECT_FLOAT_EQ(crowd->m_bEmotionLockedMaxVolume[EMOTION_PLEASED], 0.475f);
        // The target starts at 0.5 and this one event adds 0.05 and 0.25, which makes 0.8. Nothing
        // has drained yet because no update has run.
        EXPECT_NEAR(Target(EMOTION_EXCITEMENT), 0.5f + 0.05f + 0.25f, 1e-6f);
        // The handler only counts the cheer as owed; Update plays it and takes it off the count.
        EXPECT_EQ(crowd->m_nTriggerCheerCount, 1);
        EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 0);  // the cheer waits for the update

        crowd->Update(1.0f / 30.0f);
        EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);
        EXPECT_EQ(crowd->m_nTriggerCheerCount, 0);
    }
}

TEST_F(CrowdReactions, GoalLocksHoldUntilThePuckIsDropped)
{
    Score(3, 2, 2);
    Send(ET_GOAL, 0);
    // UpdateEmotions does nothing before the start, so the flag is set by hand.
    crowd->m_bStarted = true;
    // 300 steps of 0.1 s are 30 s, long enough for both levels to reach their locked volume and to
    // show that they stay there.
    for (int i = 0; i < 300; ++i)
        crowd->UpdateEmotions(0.1f);
    EXPECT_NEAR(crowd->m_fEmotionCurrent[EMOTION_EXCITEMENT], 0.95f, 1e-4f);
    EXPECT_NEAR(crowd->m_fEmotionCurrent[EMOTION_PLEASED], 0.475f, 1e-4f);

    // Raised by hand so that the check for 0.2 shows the drop of the puck restoring the floor.
    crowd->m_fEmotionMinimum[EMOTION_EXCITEMENT] = 0.4f;
    Send(ET_PUCKDROPPED);
    // The drop clears the lock of each emotion, not just the two that the goal had set.
    for (bool locked : crowd->m_bEmotionLocked)
        EXPECT_FALSE(locked);
    EXPECT_FLOAT_EQ(crowd->m_fEmotionMinimum[EMOTION_EXCITEMENT], 0.2f);
    // The song is faded and not cut, so the player is in neither its playing nor its stopped state
    // here.
    EXPECT_EQ(crowd->m_pJukeBox->m_StatePlay, static_cast<uint32_t>(JUKEBOX_FADING_OUT));
    for (int i = 0; i < 10; ++i)
        crowd->UpdateEmotions(0.1f);
    EXPECT_LT(crowd->m_fEmotionCurrent[EMOTION_EXCITEMENT], 0.95f);
}

TEST_F(CrowdReactions, AnAwayGoalGroansAndPlaysTheAwayStream)
{
    Score(2, 3, 2);
    Send(ET_GOAL, 1);
    EXPECT_EQ(StreamCategory(), "GoalAway");
    // The groan sounds within the event itself, unlike the cheer for a home goal, which waits for
    // Update.
    EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 1);
    // A new bank plays its first sample first, so the groan is in slot 0.
    EXPECT_FLOAT_EQ(crowd->m_arryCrowdBank[EMOTION_DISAPPOINTMENT].OneShot(0)->m_fCurrentVolume, 0.85f);
    EXPECT_FALSE(crowd->m_bEmotionLocked[EMOTION_EXCITEMENT]);
    EXPECT_EQ(crowd->m_nTriggerCheerCount, 0);
}

TEST_F(CrowdReactions, TheFinalWhistleCelebratesAHomeWin)
{
    // The song needs a win in the third period, but two cheers and the lock come with a win in
    // overtime too. A home loss plays the away stream, and a draw brings nothing.
    const struct {
        int home, away, period;
        const char* stream;
        int cheers;
        bool locked;
    } cases[] = {
        {4, 1, 3, "GoalOtHome", 2, true},
        {4, 1, 4, "", 2, true},  // won in overtime: cheers but no song
        {1, 4, 3, "GoalAway", 0, false},
        {2, 2, 3, "", 0, false},
    };
    for (const auto& c : cases) {
        Fresh();
        Score(c.home, c.away, c.period);
        // The subtype carries the reason for the whistle; with FR_PERIOD_OVER the same event picks
        // a period-end tune instead.
        Send(ET_WHISTLE_BLOWN, 0, FR_GAME_OVER);
        EXPECT_EQ(StreamCategory(), c.stream) << c.home << "-" << c.away << " in period " << c.period;
        EXPECT_EQ(crowd->m_nTriggerCheerCount, c.cheers);
        EXPECT_EQ(crowd->m_bEmotionLocked[EMOTION_EXCITEMENT], c.locked);
    }
}

TEST_F(CrowdReactions, TheTwoWinningCheersComeHalfASecondApart)
{
    Score(4, 1, 3);
    Send(ET_WHISTLE_BLOWN, 0, FR_GAME_OVER);
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);
    EXPECT_EQ(crowd->m_nTriggerCheerCount, 1);
    // The gap between cheers is timed by the clock manager and not by the step passed to the
    // crowd's Update, so the manager has to be advanced by hand. Two steps give 0.2 s, and four
    // more give 0.6 s, past the half second.
    tClockManager::Update(nullptr, 0.0f, 0.1f);
    tClockManager::Update(nullptr, 0.0f, 0.1f);
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);  // 0.2 s: still waiting
    for (int i = 0; i < 4; ++i)
        tClockManager::Update(nullptr, 0.0f, 0.1f);
    crowd->Update(1.0f / 30.0f);
    // Both are counted because the first cheer is still sounding and the bank has a second sample
    // for the next one.
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 2);
    EXPECT_EQ(crowd->m_nTriggerCheerCount, 0);
}

// Adds nothing to the base: the league cartridge already has five Period tunes, and the class only
// gives these tests their own name beside the two-tune set.
class FivePeriodEndTunes : public CrowdTest {};
class TwoPeriodEndTunes : public CrowdTest {
protected:
    // Period is cut to two tunes, so the higher tune numbers have nothing to point at. Amb is the
    // only other category this cartridge has.
    void SetUp() override { Boot({{"Amb", {"amb_a"}}, {"Period", {"per_0", "per_1"}}}); }
};

struct PeriodEndCase {
    int home, away;
    const char* tune;
};

TEST_F(FivePeriodEndTunes, ThePeriodEndTuneFollowsTheScore)
{
    // The goal difference picks the tune: behind gives 0, a lead of one or two gives 4, and a
    // level score or a lead of four or more gives 3.
    const PeriodEndCase cases[] = {
        {2, 2, "Period/per_3"}, {3, 1, "Period/per_4"}, {1, 2, "Period/per_0"}, {4, 0, "Period/per_3"},
        {6, 1, "Period/per_3"}, {2, 1, "Period/per_4"}, {0, 5, "Period/per_0"},
    };
    for (const PeriodEndCase& c : cases) {
        Score(c.home, c.away, 1);
        // There is no Fresh between rows, so each whistle must also replace the tune left by the
        // one before.
        Send(ET_WHISTLE_BLOWN, 0, FR_PERIOD_OVER);
        EXPECT_EQ(Streaming(), c.tune) << c.home << "-" << c.away;
        // Leading at the end of a period is not a win, so no cheer is owed.
        EXPECT_EQ(crowd->m_nTriggerCheerCount, 0);
    }
}

TEST_F(TwoPeriodEndTunes, ATuneBeyondTheSetPlaysTheSecond)
{
    // A level score asks for tune 3 and a small lead for tune 4. Both lie beyond a set of two and
    // end at per_1, while tune 0 exists and is played as asked.
    const PeriodEndCase cases[] = {{2, 2, "Period/per_1"}, {3, 1, "Period/per_1"}, {1, 2, "Period/per_0"}};
    for (const PeriodEndCase& c : cases) {
        Score(c.home, c.away, 2);
        Send(ET_WHISTLE_BLOWN, 0, FR_PERIOD_OVER);
        EXPECT_EQ(Streaming(), c.tune) << c.home << "-" << c.away;
    }
}

TEST_F(CrowdReactions, OnlyOneGroanASecondPassesTheGate)
{
    Send(ET_PBYP_POKECHECK_SUCCEEDED, 1);
    EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 1);
    // Stopped so that the next count can only include a new groan.
    StopOneShots(EMOTION_DISAPPOINTMENT);
    RunClock(0.5f);
    Send(ET_PBYP_POKECHECK_SUCCEEDED, 1);
    EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0);
    // This makes 1.1 s since the first groan but only 0.6 s since the refused one. The groan that
    // follows shows that a refused attempt does not restart the second.
    RunClock(0.6f);
    Send(ET_PBYP_POKECHECK_SUCCEEDED, 1);
    EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 1);

    // A home poke check is cheered, whatever the gate says.
    Send(ET_PBYP_POKECHECK_SUCCEEDED, 0);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);
}

TEST_F(CrowdReactions, AHomeMissWellBehindGroansNotButStillStampsTheGate)
{
    Score(0, 4, 2);
    // Four goals behind, the crowd does not groan at the miss, yet the gate is stamped. The away
    // poke check half a second later is therefore refused, although it would be groaned at on its
    // own.
    Send(ET_PBYP_SHOT_RESULT, 0, SHOT_RESULT_SAVED);
    EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0);
    RunClock(0.5f);
    Send(ET_PBYP_POKECHECK_SUCCEEDED, 1);
    EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0);

    // Level or nearly: the miss is groaned.
    const struct {
        // The volume depends on the goal difference: 0.85 from two behind up to four ahead, 0.7 at
        // five ahead, and no groan at three behind.
        int home, away;
        float groan;  // 0: none
    } cases[] = {{1, 1, 0.85f}, {0, 2, 0.85f}, {4, 0, 0.85f}, {6, 1, 0.7f}, {0, 3, 0.0f}};
    for (const auto& c : cases) {
        StopOneShots(EMOTION_DISAPPOINTMENT);
        // The clock does not move between rows, so without this the gate stamped by one row would
        // silence the next.
        crowd->ResetFrequencyTimers();
        Score(c.home, c.away, 2);
        Send(ET_PBYP_SHOT_RESULT, 0, SHOT_RESULT_SAVED);
        tCrowdSampleBank& groans = crowd->m_arryCrowdBank[EMOTION_DISAPPOINTMENT];
        if (c.groan == 0.0f) {
            EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0) << c.home << "-" << c.away;
            continue;
        }
        ASSERT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 1) << c.home << "-" << c.away;
        // The index has already moved on to the sample that plays next. With two groans the one
        // just played is the other slot: next 1 means slot 0, and next 0 means slot 1.
        const unsigned int last = (groans.m_nNextSampleToPlay + 1) % 2;
        EXPECT_FLOAT_EQ(groans.OneShot(last)->m_fCurrentVolume, c.groan) << c.home << "-" << c.away;
    }
    // A goal is no miss.
    StopOneShots(EMOTION_DISAPPOINTMENT);
    crowd->ResetFrequencyTimers();
    // Tried for both sides, since a goal has its own event and must not be groaned at here as
    // well.
    Send(ET_PBYP_SHOT_RESULT, 0, SHOT_RESULT_GOAL);
    Send(ET_PBYP_SHOT_RESULT, 1, SHOT_RESULT_GOAL);
    EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0);
}

TEST_F(CrowdReactions, HitsAreCheeredForTheHomeSideAndGroanedAgainstIt)
{
    // The sides are not mirror images. A home hit needs flag 2 or 4 to be cheered, and 16 together
    // with 4 doubles the excitement to 0.4. An away hit is groaned at even with no flags, adding
    // 0.75, unless flag 1 is set.
    const struct {
        int team, flags;
        float excitement;  // added to the target
        int cheers, groans;
    } cases[] = {
        {0, 4, 0.2f, 1, 0},  {0, 4 | 16, 0.4f, 1, 0}, {0, 2, 0.2f, 1, 0}, {0, 0, 0.0f, 0, 0},
        {0, 1, 0.0f, 0, 0},  {1, 0, 0.75f, 0, 1},     {1, 16, 0.75f, 0, 1}, {1, 1, 0.0f, 0, 0},
        {1, 1 | 4, 0.0f, 0, 0},
    };
    for (const auto& c : cases) {
        Fresh();
        // Taken after Fresh, so the difference is what this single hit added.
        const float before = Target(EMOTION_EXCITEMENT);
        Send(ET_PBYP_BODYCHECK_SUCCEEDED, c.team, c.flags);
        EXPECT_NEAR(Target(EMOTION_EXCITEMENT) - before, c.excitement, 1e-6f) << c.team << " " << c.flags;
        EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), c.cheers) << c.team << " " << c.flags;
        EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), c.groans) << c.team << " " << c.flags;
    }
}

TEST_F(CrowdReactions, TheCrowdStartsWithTheFirstPeriodAndAgainAtEachLaterOne)
{
    Send(ET_READY_TO_ROCK);
    EXPECT_TRUE(crowd->m_bStarted);
    EXPECT_TRUE(crowd->m_bStartDelayedSamples);
    EXPECT_EQ(StreamCategory(), "IntroHome");
    // During the intro, excitement rises at half its usual 0.05 and pleasure at a third of its
    // usual 0.3. The faceoff line-up restores both rates.
    EXPECT_FLOAT_EQ(crowd->m_fEmotionRaisePerSecond[EMOTION_EXCITEMENT], 0.025f);
    EXPECT_FLOAT_EQ(crowd->m_fEmotionRaisePerSecond[EMOTION_PLEASED], 0.1f);
    EXPECT_TRUE(crowd->m_bEmotionLocked[EMOTION_EXCITEMENT]);
    EXPECT_FLOAT_EQ(crowd->m_bEmotionLockedMaxVolume[EMOTION_EXCITEMENT], 0.9f);
    EXPECT_FLOAT_EQ(crowd->m_bEmotionLockedMaxVolume[EMOTION_PLEASED], 0.5f);
    // The start is delayed, so the boosts of the start itself are not taken.
    EXPECT_FLOAT_EQ(Target(EMOTION_EXCITEMENT), 0.5f);
    Send(ET_FACEOFFLINEUP);
    EXPECT_FLOAT_EQ(crowd->m_fEmotionRaisePerSecond[EMOTION_EXCITEMENT], 0.05f);
    EXPECT_FLOAT_EQ(crowd->m_fEmotionRaisePerSecond[EMOTION_PLEASED], 0.3f);

    // The end of the game stops it; the second period starts it again.
    Send(ET_GAMEOVER);
    EXPECT_FALSE(crowd->m_bStarted);
    Score(1, 1, 2);
    // An odd value planted so that the check below can tell that the period start reset it.
    crowd->m_fLastHeckleTime = 5.0f;
    Send(ET_READY_TO_ROCK);
    EXPECT_FALSE(crowd->m_bStarted);  // only the first period starts here
    Send(ET_PERIOD_START);
    EXPECT_TRUE(crowd->m_bStarted);
    EXPECT_EQ(crowd->m_fLastHeckleTime, 100000000.0f);
    // A later period starts without the lock that the opening intro puts on excitement.
    EXPECT_FALSE(crowd->m_bEmotionLocked[EMOTION_EXCITEMENT]);
}

TEST_F(CrowdReactions, OnlyAGoalSongVolumeInRangeIsTaken)
{
    // A volume is taken only for CT_CROWD with subtype 2 and a value within range. One outside the
    // range is refused and not clamped: 1.5 leaves 0.9 and 1.0 as they were. Zero is a valid
    // volume.
    const struct {
        int subType, subType2;
        float intensity;
        bool taken;
    } cases[] = {
        {CT_CROWD, 2, 1.5f, false}, {CT_CROWD, 2, -0.1f, false}, {CT_CROWD, 1, 0.5f, false},
        {CT_SFX, 2, 0.5f, false},   {CT_CROWD, 2, 0.5f, true},   {CT_CROWD, 2, 0.0f, true},
    };
    for (const auto& c : cases) {
        crowd->m_arryCrowdStream[eCJ_GOAL_HOME]->m_fStreamVolume = 0.9f;
        crowd->m_arryCrowdStream[eCJ_BIG_GOAL_HOME]->m_fStreamVolume = 1.0f;
        // The volume is kept in the stream and in the global table, so both are reset for each row
        // and both are checked below.
        gStreamVolumes[eCJ_GOAL_HOME] = 0.9f;
        gStreamVolumes[eCJ_BIG_GOAL_HOME] = 1.0f;
        Send(ET_SET_VOLUME, 0, c.subType, c.subType2, c.intensity);
        const float home = c.taken ? c.intensity : 0.9f;
        const float big = c.taken ? c.intensity : 1.0f;
        EXPECT_FLOAT_EQ(crowd->m_arryCrowdStream[eCJ_GOAL_HOME]->m_fStreamVolume, home) << c.intensity;
        EXPECT_FLOAT_EQ(crowd->m_arryCrowdStream[eCJ_BIG_GOAL_HOME]->m_fStreamVolume, big) << c.intensity;
        EXPECT_FLOAT_EQ(gStreamVolumes[eCJ_GOAL_HOME], home);
        EXPECT_FLOAT_EQ(gStreamVolumes[eCJ_BIG_GOAL_HOME], big);
        // The ambient volume has to stay put, which shows that the event touches the goal songs
        // alone.
        EXPECT_FLOAT_EQ(gStreamVolumes[eCJ_AMBIENT], 0.65f);
    }
}

TEST_F(CrowdReactions, PenaltiesAndShootoutsTakeSides)
{
    // The team means different things by event: a shootout goal with team 1 angers the home crowd,
    // while a save with team 1 excites it. A penalty on team 0 brings anger and the MildAnger
    // stream only when the home side is behind. The fight winner is cheered here even with team 1.
    const struct {
        tEventType type;
        int team;
        int home, away;
        float excitement, anger;
        int cheers, groans;
        const char* stream;
    } cases[] = {
        {ET_PENALTY, 0, 1, 1, 0.1f, 0.0f, 0, 1, ""},
        {ET_PENALTY, 0, 1, 2, 0.1f, 0.2f, 0, 1, "MildAnger"},
        {ET_DELAYED_PENALTY, 0, 0, 2, 0.1f, 0.2f, 0, 1, "MildAnger"},
        {ET_DELAYED_PENALTY, 1, 0, 0, 0.25f, 0.0f, 1, 0, ""},
        {ET_SHOOTOUT_GOAL, 0, 2, 2, 0.4f, 0.0f, 1, 0, ""},
        {ET_SHOOTOUT_GOAL, 1, 2, 2, 0.1f, 0.2f, 0, 1, "MildAnger"},
        {ET_SHOOTOUT_SAVE, 1, 2, 2, 0.4f, 0.0f, 0, 0, ""},
        {ET_SHOOTOUT_SAVE, 0, 2, 2, 0.1f, 0.2f, 0, 1, "MildAnger"},
        {ET_CROWD_AGGREVATE, 0, 2, 2, 0.1f, 0.1f, 0, 0, "MildAnger"},
        {ET_FIGHT_WINNER, 1, 2, 2, 0.3f, 0.0f, 1, 0, ""},
    };
    for (const auto& c : cases) {
        Fresh();
        Score(c.home, c.away, 2);
        const float excitement = Target(EMOTION_EXCITEMENT);
        Send(c.type, c.team);
        EXPECT_NEAR(Target(EMOTION_EXCITEMENT) - excitement, c.excitement, 1e-6f) << c.type << " " << c.team;
        // Anger starts from a target of 0 in a fresh crowd, so it is compared directly and not as
        // a difference.
        EXPECT_NEAR(Target(EMOTION_ANGER), c.anger, 1e-6f) << c.type << " " << c.team;
        EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), c.cheers) << c.type << " " << c.team;
        EXPECT_EQ(OneShotsPlaying(EMOTION_DISAPPOINTMENT), c.groans) << c.type << " " << c.team;
        EXPECT_EQ(StreamCategory(), c.stream) << c.type << " " << c.team;
    }
}

TEST_F(CrowdReactions, TheGoesWildCueBoostsAndTheShootoutRaisesTheFloors)
{
    Send(ET_ANIM_CROWD_GOES_WILD);
    // The boost stays in its field because no update has run to take it.
    EXPECT_FLOAT_EQ(crowd->m_fEmotionBoostAmount[EMOTION_EXCITEMENT], 0.25f);
    EXPECT_FLOAT_EQ(crowd->m_fEmotionBoostAmount[EMOTION_PLEASED], 0.25f);
    // The cue also raises the target at once, from 0.5 to 0.9, separately from the boost still
    // waiting.
    EXPECT_NEAR(Target(EMOTION_EXCITEMENT), 0.9f, 1e-6f);
    Send(ET_SHOOTOUT_START);
    // The usual floor for excitement is 0.2; the shootout doubles it and leaves anticipation
    // alone.
    EXPECT_FLOAT_EQ(crowd->m_fEmotionMinimum[EMOTION_EXCITEMENT], 0.4f);
    EXPECT_FLOAT_EQ(crowd->m_fEmotionMinimum[EMOTION_PLEASED], 0.4f);
    EXPECT_FLOAT_EQ(crowd->m_fEmotionMinimum[EMOTION_ANTICIPATION], 0.0f);
    // Recognised and left alone.
    float before[EMOTION_SIZE];
    std::memcpy(before, crowd->m_fEmotionTarget, sizeof before);
    for (tEventType t : {ET_PBYP_IN_ALL_ALONE, ET_CONTROLLER_CROWD_CHEER, ET_CONTROLLER_CROWD_BOO, ET_BREAKAWAY})
        EXPECT_EQ(Send(t), 0);
    // Compares the bytes of all the targets, so even the smallest change to one of them fails.
    EXPECT_EQ(std::memcmp(before, crowd->m_fEmotionTarget, sizeof before), 0);
    EXPECT_EQ(Streaming(), "");
}

TEST_F(CrowdReactions, NothingIsHeardInTheHockeySchool)
{
    cFEManager fe;
    fe.mFEArea = eFE_TUTORIAL;
    // This points at a local object, so it must be cleared before the test ends.
    pFEManager = &fe;
    const float before = Target(EMOTION_EXCITEMENT);
    Send(ET_CROWD_EXCITE);
    Send(ET_CROWD_PLEASE, 0, 1, 0, 0.9f);
    Send(ET_FIGHT_WINNER);
    EXPECT_EQ(Target(EMOTION_EXCITEMENT), before);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 0);
    pFEManager = nullptr;
    // The same event as above now gets its cheer, so the earlier silence came from the tutorial
    // area and not from the event or the gate.
    Send(ET_CROWD_PLEASE, 0, 1, 0, 0.9f);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);
}

} // namespace
