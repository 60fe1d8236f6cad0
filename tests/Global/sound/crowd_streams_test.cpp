// The crowd's streams and samples: sets made by category prefix, goal songs,
// the rotation of PlayStream, the banks and their one-shots, the outdoor
// crowds' second player, and the crowd's stop and close.
#include "crowd_fixture.h"

#include <cstring>

namespace {

using crowdtest::Category;
using crowdtest::CrowdTest;
using crowdtest::kCartridge;
using crowdtest::kRegion;

// Runs a tCrowdSound over a small cartridge and sample region and reads back its sets, banks and
// players. StoreStreamReferences fills the stream sets, PlayStream takes a tune from a set to a
// jukebox, and Streaming() tells which tune that jukebox has. ProcessEvent moves the emotion
// targets and starts one-shots from the banks, while Update keeps the ambient bed going once
// m_bStarted is set. OutdoorCrowd repeats part of this for a crowd with two players. Several tests
// change static state such as m_bCrowdOn or the game's play state, which outlives a single crowd.
class CrowdStreams : public CrowdTest {};

TEST_F(CrowdStreams, EachCategoryTakesTheCartridgeCategoryItsPrefixNames)
{
    const struct {
        eStreamCategory category;
        const char* cartridgeCategory;  // null: no set
        unsigned int count;
    } cases[] = {
        {eCJ_AMBIENT, "Amb", 2},           {eCJ_INTRO_HOME, "IntroHome", 1},
        {eCJ_INTRO_AWAY, "IntroAway", 1},  {eCJ_GOAL_AWAY, "GoalAway", 2},
        {eCJ_RALLY, "Rally", 3},           {eCJ_PERIOD_END, "Period", 5},
        {eCJ_MILD_ANGER, "MildAnger", 1},  {eCJ_ORGAN_CLAP, "Organ", 1},
        {eCJ_HECKLE_HIT, "HeckleHit", 2},  {eCJ_HECKLE_SHOOT, "HeckleShoot", 1},
        {eCJ_HECKLE_CLEAR_IT, "HeckleClear", 1}, {eCJ_HECKLE_GENERIC, "HeckleGeneric", 1},
        // "goalhome" is not a prefix of "GoalOtHome": each song set has its own.
        {eCJ_GOAL_HOME, "GoalHome", 2},    {eCJ_BIG_GOAL_HOME, "GoalOtHome", 2},
        {eCJ_DISAPPOINTED, nullptr, 0},
    };
    for (const auto& c : cases) {
        // The array is indexed by stream category, and a null entry stands for a category without
        // a set, so it has to be tested before any field is read.
        const tCrowdStreamSet* set = crowd->m_arryCrowdStream[c.category];
        if (c.cartridgeCategory == nullptr) {
            EXPECT_EQ(set, nullptr) << c.category;
            continue;
        }
        ASSERT_NE(set, nullptr) << c.category;
        EXPECT_EQ(static_cast<int>(set->m_nCategoryNum), CategoryNumber(c.cartridgeCategory)) << c.category;
        EXPECT_EQ(set->m_nStreamCount, c.count) << c.category;
        EXPECT_FLOAT_EQ(set->m_fStreamVolume, gStreamVolumes[c.category]) << c.category;
        EXPECT_EQ(set->m_nFadeTime, gStreamFades[c.category]) << c.category;
        // With no tune prefix the positions simply count up: the three rally tunes are stored as
        // 0, 1, 2.
        for (unsigned int t = 0; t < c.count; ++t)
            EXPECT_EQ(set->m_streamPosArray[t], t);
        // Only the range is checked, because a set may begin on a random tune: for the period set
        // any of 0 to 4 passes.
        EXPECT_LT(set->m_nNextStreamToPlay, c.count) << c.category;
    }
    // The loop compares with gStreamFades and so would follow a change to that table; the literal
    // pins the rally fade itself.
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_RALLY]->m_nFadeTime, 1500u);
}

TEST_F(CrowdStreams, TheGoalSongIsTheOneTuneNamedByTheAbbreviation)
{
    // The last argument keeps only the tunes whose names start with it, and the fifth, false here,
    // asks for no random start.
    crowd->StoreStreamReferences(eCJ_GOAL_HOME, "goalhome", 0.9f, 0, false, "AAA");
    crowd->StoreStreamReferences(eCJ_BIG_GOAL_HOME, "goalothome", 1.0f, 0, false, "AAA");
    const tCrowdStreamSet* song = crowd->m_arryCrowdStream[eCJ_GOAL_HOME];
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->m_nStreamCount, 1u);
    // For a song set this field holds a tune number, not an index below m_nStreamCount: the count
    // is 1, yet AAA_goal is number 1 of its category. The rule that next stays below count holds
    // for unfiltered sets only.
    EXPECT_EQ(song->m_nNextStreamToPlay, 1u);  // the tune's own number in its category
    ASSERT_NE(crowd->m_arryCrowdStream[eCJ_BIG_GOAL_HOME], nullptr);
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_BIG_GOAL_HOME]->m_nNextStreamToPlay, 0u);

    // Every request, in rotation or by number, plays that song.
    for (unsigned int tune : {5u, 5u, 0u, 3u}) {
        // 5 asks for the next tune in rotation, while 0 and 3 ask for a tune by number. Asking
        // twice with 5 shows that the rotation does not step off the song.
        crowd->PlayStream(eCJ_GOAL_HOME, tune);
        EXPECT_EQ(Streaming(), "GoalHome/AAA_goal") << tune;
    }
    crowd->PlayStream(eCJ_BIG_GOAL_HOME, 5);
    EXPECT_EQ(Streaming(), "GoalOtHome/AAA_big");

    // The tune prefix keeps its case; a prefix no tune has leaves the set alone.
    crowd->StoreStreamReferences(eCJ_GOAL_HOME, "goalhome", 0.9f, 0, false, "aaa");
    // "aaa" matches no tune, so the very same set object must still be in place. After the next
    // call the set is read through the array again, not through song.
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_GOAL_HOME], song);
    crowd->StoreStreamReferences(eCJ_GOAL_HOME, "goalhome", 0.9f, 0, false, "BBB");
    ASSERT_NE(crowd->m_arryCrowdStream[eCJ_GOAL_HOME], nullptr);
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_GOAL_HOME]->m_nNextStreamToPlay, 0u);
}

TEST_F(CrowdStreams, GoalSongsOfTeamsWithoutOneAreBorrowed)
{
    const struct {
        unsigned int id;
        // Tested ids up to 29 keep their own song. Above that, 44, 46 and 52 borrow from 24, 29
        // and 20, and the other ids listed fall back to team 0.
        unsigned int lender;
    } cases[] = {{0, 0}, {7, 7}, {29, 29}, {30, 0}, {37, 0}, {38, 0}, {44, 24}, {46, 29}, {52, 20}, {53, 0}, {60, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tCrowdSound::GoalSongTeamIndex(c.id), c.lender) << c.id;

    tFETeam team{};
    team.id = 12;
    std::strcpy(team.abbr, "XYZ");
    EXPECT_STREQ(tCrowdSound::GoalSongAbbreviation(&team), "XYZ");
    // Without the team table a borrowed song has no name to look for.
    team.id = 40;
    // The result can be null, so a caller must be ready for it. StoreStreamReferences takes a null
    // tune prefix as no filter at all.
    EXPECT_EQ(tCrowdSound::GoalSongAbbreviation(&team), nullptr);
}

TEST_F(CrowdStreams, PlayStreamTurnsThroughTheSetAndScalesAllButTheGoalSongs)
{
    // The start may be random, so it is set to 0 to make the expected order certain.
    crowd->m_arryCrowdStream[eCJ_AMBIENT]->m_nNextStreamToPlay = 0;
    const char* expected[] = {"Amb/amb_a", "Amb/amb_b", "Amb/amb_a"};
    for (const char* e : expected) {
        // Each request plays the next tune and then steps on: 0 plays amb_a, 1 plays amb_b, and
        // the step past 1 wraps to 0 for amb_a again.
        crowd->PlayStream(eCJ_AMBIENT, 5);
        EXPECT_EQ(Streaming(), e);
    }
    // The set's volume is multiplied by a common factor, 0.65 * 0.65 = 0.4225. The goal song below
    // skips the factor and keeps its full 0.9.
    EXPECT_FLOAT_EQ(crowd->m_pJukeBox->m_fVolume, 0.65f * 0.65f);

    crowd->PlayStream(eCJ_GOAL_HOME, 5);
    EXPECT_FLOAT_EQ(crowd->m_pJukeBox->m_fVolume, 0.9f);
    crowd->PlayStream(eCJ_RALLY, 5);
    EXPECT_FLOAT_EQ(crowd->m_pJukeBox->m_fVolume, 0.65f);
    // The fade time travels with the set, so the player takes over the rally's value when the
    // rally starts.
    EXPECT_EQ(crowd->m_pJukeBox->m_nFadeTime, 1500u);

    // A one-tune set stays on its tune.
    crowd->PlayStream(eCJ_INTRO_HOME, 5);
    crowd->PlayStream(eCJ_INTRO_HOME, 5);
    EXPECT_EQ(Streaming(), "IntroHome/introhome_a");
    // With a count of 1 the step from 0 wraps straight back to 0.
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_INTRO_HOME]->m_nNextStreamToPlay, 0u);
}

TEST_F(CrowdStreams, ATuneAskedByNumberStartsDirectly)
{
    // No row uses 5, since that asks for the rotation. The period set has tunes 0 to 4, so 7 falls
    // back to tune 1; the away goal set has two tunes, so 3 gives tune 1 as well, which is
    // goalaway_b.
    const struct {
        eStreamCategory category;
        unsigned int tune;
        const char* expected;
    } cases[] = {
        {eCJ_PERIOD_END, 3, "Period/per_3"},
        {eCJ_PERIOD_END, 0, "Period/per_0"},
        {eCJ_PERIOD_END, 4, "Period/per_4"},
        {eCJ_PERIOD_END, 7, "Period/per_1"},  // beyond the set: tune 1
        {eCJ_GOAL_AWAY, 3, "GoalAway/goalaway_b"},
        {eCJ_INTRO_AWAY, 3, "IntroAway/introaway_a"},  // a one-tune set has only that tune
        {eCJ_INTRO_AWAY, 1, "IntroAway/introaway_a"},
    };
    for (const auto& c : cases) {
        // Saved before the call, because a tune asked by number must leave the rotation where it
        // was.
        const unsigned int next = crowd->m_arryCrowdStream[c.category]->m_nNextStreamToPlay;
        crowd->PlayStream(c.category, c.tune);
        EXPECT_EQ(Streaming(), c.expected) << c.category << " " << c.tune;
        EXPECT_EQ(crowd->m_arryCrowdStream[c.category]->m_nNextStreamToPlay, next);  // rotation untouched
    }
}

TEST_F(CrowdStreams, TheLastMatchingCategoryMakesTheSetAndARandomStartStaysInIt)
{
    // The framework calls TearDown once more after the body, and that second call takes down the
    // crowd booted here.
    TearDown();  // the default crowd makes way for one over another cartridge
    Boot({{"Amb", {"a0"}}, {"AMBIENT", {"b0", "b1", "b2"}}, {"HeckleHitA", {"h0", "h1", "h2", "h3"}},
          {"hecklehitb", {}}});
    const tCrowdStreamSet* amb = crowd->m_arryCrowdStream[eCJ_AMBIENT];
    ASSERT_NE(amb, nullptr);
    // Both "Amb" and "AMBIENT" match, as category prefixes ignore case, and the later one replaces
    // the earlier: three tunes instead of one.
    EXPECT_EQ(static_cast<int>(amb->m_nCategoryNum), CategoryNumber("AMBIENT"));
    EXPECT_EQ(amb->m_nStreamCount, 3u);
    // A matching category without tunes makes no set and replaces nothing.
    const tCrowdStreamSet* hit = crowd->m_arryCrowdStream[eCJ_HECKLE_HIT];
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(static_cast<int>(hit->m_nCategoryNum), CategoryNumber("HeckleHitA"));
    EXPECT_LT(hit->m_nNextStreamToPlay, 4u);
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_RALLY], nullptr);
    crowd->PlayStream(eCJ_RALLY, 5);  // no set: nothing, no harm
    EXPECT_EQ(Streaming(), "");

    // Random starts are spread over the set.
    bool seen[4] = {};
    // If starts are even and independent, the chance that 40 draws miss a given tune is 0.75^40,
    // about 1 in 100,000, so a failure here points to a start that is not spread out.
    for (int i = 0; i < 40; ++i) {
        crowd->StoreStreamReferences(eCJ_HECKLE_HIT, "hecklehit", 0.9f, 0, true, nullptr);
        seen[crowd->m_arryCrowdStream[eCJ_HECKLE_HIT]->m_nNextStreamToPlay] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(CrowdStreams, TheBanksHoldTheRegionSamplesAndTheirClones)
{
    bRegion* region = bSnd->Region(kRegion);
    tCrowdSampleBank* banks = crowd->m_arryCrowdBank;
    EXPECT_EQ(banks[EMOTION_EXCITEMENT].m_nLoopSampleCount, 1u);
    // Pointer equality shows that the bank refers to the region's own sample and not to a copy.
    EXPECT_EQ(banks[EMOTION_EXCITEMENT].Loop(0), region->Sample("Excited01"));
    EXPECT_EQ(banks[EMOTION_PLEASED].Loop(0), region->Sample("Pleased01"));
    EXPECT_EQ(banks[EMOTION_ANTICIPATION].Loop(0), region->Sample("Anticipate01"));
    EXPECT_EQ(banks[EMOTION_ANTICIPATION].m_nOneShotSampleCount, 0u);
    EXPECT_EQ(banks[EMOTION_ANGER].m_nLoopSampleCount + banks[EMOTION_ANGER].m_nOneShotSampleCount, 0u);

    // Two one-shots: the first matching sample and a clone of it.
    for (eEmotionType e : {EMOTION_PLEASED, EMOTION_DISAPPOINTMENT}) {
        tCrowdSampleBank& bank = banks[e];
        ASSERT_EQ(bank.m_nOneShotSampleCount, 2u) << e;
        EXPECT_TRUE(bank.m_bIsClonedBank);
        // The region also has Dis02, but a bank made with a count takes only the first match and
        // fills its remaining slot with a clone of it.
        EXPECT_EQ(bank.OneShot(0), region->Sample(e == EMOTION_PLEASED ? "Cheer01" : "Dis01"));
        // The clone has the same name as its source, so only the address tells them apart. It has
        // to be a separate object for two cheers to sound at once.
        EXPECT_NE(bank.OneShot(1), bank.OneShot(0));
        EXPECT_STREQ(bank.OneShot(1)->GetName(), bank.OneShot(0)->GetName());
        EXPECT_EQ(bank.OneShot(1)->m_Category, static_cast<uint32_t>(CT_CROWD));
    }

    // Without a count every matching sample joins, none cloned.
    crowd->CreateBankClones(EMOTION_ANGER, "dis", 0, true);
    EXPECT_EQ(banks[EMOTION_ANGER].m_nOneShotSampleCount, 2u);
    EXPECT_FALSE(banks[EMOTION_ANGER].m_bIsClonedBank);
    EXPECT_EQ(banks[EMOTION_ANGER].OneShot(1), region->Sample("Dis02"));
}

TEST_F(CrowdStreams, OneShotsAreSpacedBySecondsOfRunningGameClock)
{
    tCrowdSampleBank& cheers = crowd->m_arryCrowdBank[EMOTION_PLEASED];
    clock->Start();
    // Reaction 16 starts a one-shot of the pleased bank at the given volume and moves the bank on
    // to its other sample.
    crowd->ProcessEvent(16, 0.5f);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);
    EXPECT_EQ(cheers.m_nNextSampleToPlay, 1u);
    EXPECT_FLOAT_EQ(cheers.OneShot(0)->m_fCurrentVolume, 0.5f);
    RunClock(0.5f);
    crowd->ProcessEvent(16, 0.5f);
    EXPECT_EQ(cheers.m_nNextSampleToPlay, 1u);  // too soon: nothing
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);
    // 0.5 + 0.6 makes 1.1 seconds since the first cheer, enough for another, where 0.5 was not. A
    // refused request therefore uses up neither a sample nor the waiting time.
    RunClock(0.6f);
    crowd->ProcessEvent(16, 2.0f);  // capped at full volume
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 2);
    EXPECT_EQ(cheers.m_nNextSampleToPlay, 0u);  // wrapped
    EXPECT_FLOAT_EQ(cheers.OneShot(1)->m_fCurrentVolume, 1.0f);

    // With the clock stopped nothing holds them back.
    StopOneShots(EMOTION_PLEASED);
    clock->Stop();
    crowd->ProcessEvent(16, 0.5f);
    crowd->ProcessEvent(16, 0.5f);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 2);

    // Nor does a reset of the timers wait for the clock.
    StopOneShots(EMOTION_PLEASED);
    clock->Start();
    // The clock runs again but is not advanced before the next reaction, so that cheer depends on
    // the reset alone and not on time passed.
    crowd->ResetFrequencyTimers();
    crowd->ProcessEvent(16, 0.5f);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 1);
}

TEST_F(CrowdStreams, ACrowdSwitchedOffIsSilentAndReactionsOutOfRangeDoNothing)
{
    // The switch is static and shared by all crowds, so it is turned on again further down.
    tCrowdSound::m_bCrowdOn = false;
    crowd->PlayStream(eCJ_AMBIENT, 5);
    crowd->ProcessEvent(16, 0.9f);
    crowd->ProcessEvent(14, 0.9f);
    EXPECT_EQ(Streaming(), "");
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED) + OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0);
    // The emotions still move: only sound needs the crowd on.
    crowd->ProcessEvent(12, 0.3f);
    EXPECT_NEAR(crowd->m_fEmotionTarget[EMOTION_EXCITEMENT], 0.8f, 1e-6f);

    tCrowdSound::m_bCrowdOn = true;
    float before[EMOTION_SIZE];
    // The whole array is copied, so the memcmp below catches a change to any emotion, even the
    // smallest.
    std::memcpy(before, crowd->m_fEmotionTarget, sizeof before);
    // 16 is a valid reaction, so 17 tests just past it, and -16 tests that the sign is not lost on
    // the way to a lookup.
    for (int reaction : {-1, -16, 17, 100})
        crowd->ProcessEvent(reaction, 0.9f);
    EXPECT_EQ(std::memcmp(before, crowd->m_fEmotionTarget, sizeof before), 0);
    EXPECT_EQ(Streaming(), "");
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED) + OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0);
}

TEST_F(CrowdStreams, TheAmbientBedRunsWhileTheCrowdIsStartedAndStopFadesIt)
{
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming(), "");  // not started yet
    crowd->m_bStarted = true;
    crowd->Update(1.0f / 30.0f);
    // rfind with position 0 is a starts-with test; either ambient tune may come first, so only the
    // category is compared.
    EXPECT_EQ(Streaming().rfind("Amb/", 0), 0u) << Streaming();

    // The loop is started by hand so that Stop has one to silence. Stop ends loops at once but
    // lets the stream fade out.
    crowd->m_arryCrowdBank[EMOTION_EXCITEMENT].Loop(0)->Play(0.5f, 0.0f, 0.0f);
    crowd->Stop();
    EXPECT_FALSE(crowd->m_bStarted);
    EXPECT_EQ(crowd->m_pJukeBox->m_StatePlay, static_cast<uint32_t>(JUKEBOX_FADING_OUT));
    EXPECT_FALSE(crowd->m_arryCrowdBank[EMOTION_EXCITEMENT].Loop(0)->IsPlaying());
    // Stopped, the bed is not started again.
    for (int i = 0; i < 60; ++i) {
        // Sixty steps of 1/30 come to two seconds, in which Update would have had every chance to
        // restart the bed.
        crowd->Update(1.0f / 30.0f);
        Frame();
    }
    EXPECT_NE(crowd->m_pJukeBox->m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
}

TEST_F(CrowdStreams, CloseLetsGoOfThePlayersAndTheHandler)
{
    // The bus exists before the crowd makes its handler, and as a local it outlasts the
    // crowd.reset() below.
    tEventManager bus;
    crowd = std::make_unique<tCrowdSound>();
    crowd->InitializeTKBCrowd(kCartridge, kRegion, nullptr);
    ASSERT_NE(crowd->m_pEventHandler, nullptr);
    EXPECT_EQ(crowd->m_pEventHandler->m_Priority, 1000);
    EXPECT_EQ(crowd->m_pEventHandler->m_DestMask, static_cast<int>(ED_CROWD));

    // Reactions arrive through the bus, the post included.
    crowd->m_fEmotionTarget[EMOTION_EXCITEMENT] = 0.0f;
    // Posted events wait in the bus until SendAllPostedEvents delivers them; 0.3 is what the two
    // add together to a target set to zero.
    bus.MakeEvent(ET_CROWD_EXCITE);
    bus.MakeEvent(ET_PUCKHITPOST);
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    EXPECT_NEAR(crowd->m_fEmotionTarget[EMOTION_EXCITEMENT], 0.3f, 1e-6f);

    crowd->Close();
    EXPECT_EQ(crowd->m_pEventHandler, nullptr);
    EXPECT_EQ(crowd->m_pJukeBox, nullptr);
    EXPECT_FALSE(crowd->m_bInitialized);
    bus.MakeEvent(ET_CROWD_EXCITE);
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    // A third excite event leaves the target at 0.3, which shows that Close took the handler off
    // the bus.
    EXPECT_NEAR(crowd->m_fEmotionTarget[EMOTION_EXCITEMENT], 0.3f, 1e-6f);
    crowd->PlayStream(eCJ_AMBIENT, 5);  // no player: nothing, no harm
    crowd->Update(1.0f / 30.0f);
    crowd.reset();
    EXPECT_EQ(tCrowdSound::m_pCrowdInstance, nullptr);
}

class OutdoorCrowd : public CrowdTest {
protected:
    // The base set-up must come first, as it prepares the sound system; its crowd is then replaced
    // by an outdoor one. pFEManager points into this fixture, so it is good only while the test
    // object lives.
    void SetUp() override
    {
        CrowdTest::SetUp();
        crowd = std::make_unique<tCrowdSound>();
        crowd->InitializePondCrowd(kCartridge, kRegion, nullptr, nullptr);
        fe.mFEArea = eFE_PICKUP_AND_PLAY;
        pFEManager = &fe;
    }
    cFEManager fe;
};

TEST_F(OutdoorCrowd, GoalStreamsUseTheSecondPlayerWhileTheBedGoesOn)
{
    ASSERT_NE(crowd->m_pAlternateJukeBox, nullptr);
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_INTRO_HOME], nullptr);  // outdoor crowds have four sets
    EXPECT_EQ(crowd->m_arryCrowdStream[eCJ_PERIOD_END], nullptr);
    EXPECT_EQ(crowd->m_arryCrowdBank[EMOTION_ANTICIPATION].m_nLoopSampleCount, 0u);
    // Indoors this emotion has a loop and no one-shots; outdoors it is the other way round.
    EXPECT_EQ(crowd->m_arryCrowdBank[EMOTION_ANTICIPATION].m_nOneShotSampleCount, 2u);

    crowd->m_bStarted = true;
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming().rfind("Amb/", 0), 0u);
    for (eStreamCategory goal : {eCJ_GOAL_HOME, eCJ_GOAL_AWAY}) {
        crowd->PlayStream(goal, 5);
        EXPECT_EQ(Streaming(crowd->m_pAlternateJukeBox).rfind(goal == eCJ_GOAL_HOME ? "GoalHome/" : "GoalAway/", 0),
                  0u);
        // The first player must still be on the ambient bed after each goal, or the goal stream
        // took the wrong player.
        EXPECT_EQ(Streaming().rfind("Amb/", 0), 0u);
    }

    // Reactions are not heard here.
    const float before = crowd->m_fEmotionTarget[EMOTION_EXCITEMENT];
    // Indoors, reaction 12 raises excitement and 16 starts a cheer, so these two would show both
    // effects if they were heard.
    crowd->ProcessEvent(12, 0.5f);
    crowd->ProcessEvent(16, 0.5f);
    EXPECT_EQ(crowd->m_fEmotionTarget[EMOTION_EXCITEMENT], before);
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED), 0);
}

TEST_F(OutdoorCrowd, TheRallyChantComesWhenItsClockRunsOutInPlay)
{
    ASSERT_NE(crowd->m_arryCrowdStream[eCJ_RALLY], nullptr);
    // The play state is static, so it is saved here and put back at the end. The only ASSERT comes
    // before this point, so no early return can skip the restoring.
    const tGeneralPlayState state = tGame::eGeneralPlayState;
    const tPlaySubState subState = tGame::ePlaySubState;
    tGame::eGeneralPlayState = GPS_NORMAL;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    // Setting the status by hand saves running the clock down; the chant also needs normal play,
    // set just above.
    crowd->m_pRallyClock->eStatus = CLOCK_DONE;
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming(crowd->m_pAlternateJukeBox).rfind("Rally/", 0), 0u);
    // While the chant plays the clock waits; afterwards it counts again.
    EXPECT_EQ(crowd->m_pRallyClock->eStatus, CLOCK_OFF);
    crowd->m_pAlternateJukeBox->Stop();
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(crowd->m_pRallyClock->eStatus, CLOCK_ON);
    // The clock begins a fresh count to 15 once the second player is silent.
    EXPECT_EQ(crowd->m_pRallyClock->end, 15.0f);
    tGame::eGeneralPlayState = state;
    tGame::ePlaySubState = subState;
}

} // namespace
