#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "bWare/inc/bStrings.h"
#include "tests/Global/sound/sfx_fixture.h"

namespace sfxtest {
namespace {

// Each class lets one sound through per interval of sound-clock time; the
// second of a pair sounds only when the gap reaches the interval.
TEST_F(SfxFixture, EachImpactClassSoundsAtMostOncePerInterval)
{
    struct Case {
        tSoundEventType first, second;
        float gap;
        bool secondSounds;
    };
    const Case cases[] = {
        {ET_SE_PUCKHITGLASS, ET_SE_PUCKHITGLASS, 0.5f, false},
        {ET_SE_PUCKHITGLASS, ET_SE_PUCKHITGLASS, 1.0f, true},
        // High and low knocks on the boards share one timer.
        {ET_SE_PUCKHITBOARDS_HIGH, ET_SE_PUCKHITBOARDS_LOW, 0.9f, false},
        {ET_SE_PUCKHITBOARDS_LOW, ET_SE_PUCKHITBOARDS_HIGH, 1.0f, true},
        {ET_SE_ANIM_PLAYERHITBOARDS, ET_SE_ANIM_HIT_BOARDS_BACK, 0.9f, false},
        {ET_SE_ANIM_HIT_BOARDS_FRONT, ET_SE_ANIM_PLAYERHITBOARDS, 1.0f, true},
        {ET_SE_PUCKHITGOALIEGLOVE, ET_SE_PUCKHITGOALIEPAD, 0.15f, false},
        {ET_SE_BLOCK_SHOT, ET_SE_ANIM_PUCKHITPLAYERPAD, 0.25f, true},
        {ET_SE_PUCKHITICE, ET_SE_PUCKHITICE, 0.15f, false},
        {ET_SE_PUCKHITICE, ET_SE_PUCKHITICE, 0.25f, true},
        // Different classes do not hold each other back.
        {ET_SE_PUCKHITGLASS, ET_SE_PUCKHITBOARDS_LOW, 0.0f, true},
        // Posts and unlimited events have no timer at all.
        {ET_SE_ANIM_PUCK_HIT_POST, ET_SE_ANIM_PUCK_HIT_POST_SOFT, 0.0f, true},
        {ET_SE_WHISTLE_BLOWN, ET_SE_WHISTLE_BLOWN, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " after " << c.gap << " s");
        sfx->ResetFrequencyTimers();
        Frame();
        Play(c.first);
        Pass(c.gap);
        Frame();
        Play(c.second);
        const std::vector<Kept> passed = Passed();
        ASSERT_EQ(passed.size(), c.secondSounds ? 2u : 1u);
        EXPECT_EQ(passed[0].type, static_cast<unsigned>(c.first));
    }
}

TEST_F(SfxFixture, WeakKnocksAreRaisedOrDroppedByClass)
{
    struct Case {
        tSoundEventType type;
        unsigned int intensity;
        bool sounds;
        unsigned int recorded;
    };
    const Case cases[] = {
        {ET_SE_PUCKHITBOARDS_LOW, 2, true, 7},   {ET_SE_PUCKHITBOARDS_HIGH, 4, true, 9},
        {ET_SE_PUCKHITBOARDS_LOW, 5, true, 5},   {ET_SE_ANIM_PUCK_HIT_POST, 3, false, 0},
        {ET_SE_ANIM_PUCK_HIT_POST_SOFT, 4, true, 4}, {ET_SE_PUCKHITICE, 4, false, 0},
        {ET_SE_PUCKHITICE, 5, true, 5},          {ET_SE_PUCKHITGLASS, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.intensity);
        sfx->ResetFrequencyTimers();
        Frame();
        Play(c.type, c.intensity);
        const std::vector<Kept> passed = Passed();
        ASSERT_EQ(passed.size(), c.sounds ? 1u : 0u);
        if (c.sounds) {
            EXPECT_EQ(passed[0].intensity, c.recorded);
        }
    }
}

// However much time passes, the puck sounds on the ice once a frame.
TEST_F(SfxFixture, ThePuckSoundsOnTheIceOnceAFrame)
{
    Play(ET_SE_PUCKHITICE);
    Pass(0.5f);
    Play(ET_SE_PUCKHITICE);
    EXPECT_EQ(Passed().size(), 1u);
    Frame();
    Play(ET_SE_PUCKHITICE);
    EXPECT_EQ(Passed().size(), 1u);
}

// Body contacts are limited per player: the same man is not heard twice in
// 0.2 s, another man is.
TEST_F(SfxFixture, BodyContactsAreLimitedPerPlayer)
{
    const int home0 = skaters[0][0]->nRosterNumber;
    const int home1 = skaters[0][1]->nRosterNumber;
    const int away0 = skaters[1][0]->nRosterNumber;
    ASSERT_EQ(home0, away0);  // the same roster number on both sides
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, home0, 0);
    Pass(0.1f);
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, home0, 0);
    Play(ET_SE_ANIM_HIT_SMALL_L, 10, home0, 0);
    Play(ET_SE_ANIM_STICKHITPLAYER, 10, home1, 0);
    Play(ET_SE_ANIM_PLAYERHITPLAYER, 10, away0, 1);
    Play(ET_SE_ANIM_DEKE_SUCCESSFUL, 10, away0, 7);  // any side but 0 is the away side
    Pass(0.15f);
    Play(ET_SE_ANIM_BIG_HIT2_BACK, 10, home0, 0);
    std::vector<Kept> passed = Passed();
    ASSERT_EQ(passed.size(), 4u);
    EXPECT_EQ(passed[0].type, static_cast<unsigned>(ET_SE_ANIM_BIG_HIT1_FRONT));
    EXPECT_EQ(passed[1].type, static_cast<unsigned>(ET_SE_ANIM_STICKHITPLAYER));
    EXPECT_EQ(passed[2].type, static_cast<unsigned>(ET_SE_ANIM_PLAYERHITPLAYER));
    EXPECT_EQ(passed[3].type, static_cast<unsigned>(ET_SE_ANIM_BIG_HIT2_BACK));

    // No such player, or one whose index has no slot: no sound at all.
    sfx->ResetFrequencyTimers();
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, 99, 0);
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, away0, -1);  // any side but 0 is the away side: found
    skaters[0][1]->m_nIndex = tSFXManager::MAX_PLAYER_INDEX;
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, home1, 0);
    skaters[0][1]->m_nIndex = -1;
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, home1, 0);
    skaters[0][1]->m_nIndex = 1;
    passed = Passed();
    ASSERT_EQ(passed.size(), 1u);
}

// In the set pieces around play the puck's knocks are silent; people are
// still heard, and without a match nothing is muted.
TEST_F(SfxFixture, TheSetPiecesMuteOnlyThePucksSurroundings)
{
    const tPlaySubState muting[] = {PSS_GAME_NIS, PSS_START_COUNTDOWN, PSS_START, PSS_NIS};
    const tSoundEventType muted[] = {ET_SE_PUCKHITGLASS, ET_SE_PUCKHITBOARDS_HIGH, ET_SE_PUCKHITBOARDS_LOW,
                                     ET_SE_PUCKHITICE};
    InGame([] { return new tNormalGame; }, [&] {
        for (tPlaySubState state : muting) {
            tGame::ePlaySubState = state;
            for (tSoundEventType type : muted) {
                sfx->ResetFrequencyTimers();
                Frame();
                Play(type);
                EXPECT_TRUE(Passed().empty()) << "state " << state << " event " << type;
            }
            sfx->ResetFrequencyTimers();
            Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, skaters[0][0]->nRosterNumber, 0);
            Play(ET_SE_ANIM_PLAYERHITBOARDS);
            EXPECT_EQ(Passed().size(), 2u) << "state " << state;
        }
        tGame::ePlaySubState = PSS_GAME_PLAY;
        sfx->ResetFrequencyTimers();
        Play(ET_SE_PUCKHITBOARDS_LOW);
        EXPECT_EQ(Passed().size(), 1u);
    });
    ASSERT_EQ(pTheGame, nullptr);
    tGame::ePlaySubState = PSS_START_COUNTDOWN;
    sfx->ResetFrequencyTimers();
    Frame();
    Play(ET_SE_PUCKHITICE);
    EXPECT_EQ(Passed().size(), 1u);
}

// Right after a reset every class passes once, however recently it sounded.
TEST_F(SfxFixture, AResetLetsEveryClassThroughOnce)
{
    const tSoundEventType one[] = {ET_SE_PUCKHITGLASS, ET_SE_PUCKHITBOARDS_LOW, ET_SE_ANIM_PLAYERHITBOARDS,
                                   ET_SE_PUCKHITGOALIEMASK, ET_SE_PUCKHITICE};
    auto all = [&] {
        for (tSoundEventType type : one)
            Play(type);
        Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, skaters[1][1]->nRosterNumber, 1);
    };
    // A new manager starts reset.
    all();
    EXPECT_EQ(Passed().size(), 6u);
    Frame();
    all();
    EXPECT_TRUE(Passed().empty());
    sfx->ResetFrequencyTimers();
    EXPECT_EQ(sfx->m_fLastPlayerHitPlayerTime[1][5], SFX_TIMER_RESET_VALUE);
    EXPECT_EQ(sfx->m_fLastPuckHitPostTime, SFX_TIMER_RESET_VALUE);
    Frame();
    all();
    EXPECT_EQ(Passed().size(), 6u);
}

// Without a sound clock there is nothing to measure an interval by, and
// nothing is held back.
TEST_F(SfxFixture, WithoutASoundClockNoTimerHoldsASoundBack)
{
    sound->m_pSoundClock = nullptr;
    Play(ET_SE_PUCKHITGLASS);
    Play(ET_SE_PUCKHITGLASS);
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, skaters[0][0]->nRosterNumber, 0);
    Play(ET_SE_ANIM_BIG_HIT1_FRONT, 10, skaters[0][0]->nRosterNumber, 0);
    EXPECT_EQ(Passed().size(), 4u);
    tSound* const saved = pSound;
    pSound = nullptr;
    Play(ET_SE_PUCKHITGLASS);
    Play(ET_SE_PUCKHITGLASS);
    pSound = saved;
    EXPECT_EQ(Passed().size(), 2u);
}

// The switch silences everything, yet the request is still on the log that
// tells which sound the game chose.
TEST_F(SfxFixture, TheSwitchSilencesEffectsButNotTheRequestLog)
{
    g_bSFXEnabled = 0;
    Play(ET_SE_WHISTLE_BLOWN);
    EXPECT_TRUE(Passed().empty());
    ASSERT_EQ(sfx->NumRequests(), 1);
    EXPECT_EQ(sfx->Request(0)->type, ET_SE_WHISTLE_BLOWN);
    g_bSFXEnabled = 1;
    Play(ET_SE_WHISTLE_BLOWN);
    EXPECT_EQ(Passed().size(), 1u);
    // A request dropped by a limit is on the log too, with what was asked.
    Play(ET_SE_ANIM_PUCK_HIT_POST, 2);
    EXPECT_TRUE(Passed().empty());
    EXPECT_EQ(sfx->Request(0)->level, 2u);
}

// A stride over a manhole cover of the skills arena clanks first.
TEST_F(SfxFixture, AStrideOverAManholeAlsoPlaysTheManhole)
{
    struct Case {
        bVector3 at;
        bool manhole;
    };
    const Case cases[] = {
        {bVector3(4.75f, 10.6f, 0.0f), true},   {bVector3(-4.75f, 10.75f, 1.0f), true},
        {bVector3(4.75f, 11.54f, 0.0f), true},  // the cover reaches 0.8 m
        {bVector3(4.75f, 11.56f, 0.0f), false}, {bVector3(0.0f, 10.75f, 0.0f), false},
        {bVector3(4.75f, -10.75f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        EXPECT_EQ(g_soundMap.GetManholeTest(c.at), c.manhole);
        Play(ET_SE_ANIM_SKATE_STRIDE, 12, -1, -1, c.at);
        const std::vector<Kept> passed = Passed();
        ASSERT_EQ(passed.size(), c.manhole ? 2u : 1u);
        if (c.manhole) {
            EXPECT_EQ(passed[0].type, static_cast<unsigned>(ET_SE_SKILLS_MANHOLE));
            EXPECT_EQ(passed[0].intensity, 0u);
        }
        EXPECT_EQ(passed.back().type, static_cast<unsigned>(ET_SE_ANIM_SKATE_STRIDE));
        EXPECT_EQ(passed.back().intensity, 12u);
    }
}

TEST(SoundEvents, NamesHashToTheirFixedNumbers)
{
    struct Case {
        const char* name;
        unsigned int event;
    };
    const Case cases[] = {
        {"ET_SE_MENU_UP", 400},
        {"ET_SE_NETHITBOARDS", 1},
        {"ET_SE_SKILLS_MANHOLE", 203},
        {"ET_SE_TURBO_SKATE_STRIDE", 286},
        {"ET_SE_FANTASY_ARENA_5", 293},
        {"ET_SE_FIGHTHUD_PUNCH", 433},
        {"ET_SE_MENU_GEN_BUTTONS_APPEAR", 521},
        {"ET_SE_NONE", 0},
        {"_ET_SE_NUMBER_OF_EVENTS_", 0},
        {"et_se_menu_up", 0},  // the names are upper case
        {"ET_SE_MENU_UPX", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEventFromHash(bStringHash(c.name)), c.event) << c.name;
    EXPECT_EQ(GetEventFromHash(0x12345678u), 0u);
    EXPECT_EQ(_ET_SE_NUMBER_OF_EVENTS_, 522);
}

TEST(SoundMap, TenAreasAtMostTheRestIgnored)
{
    cSoundMap map;
    bVector3 red(255.0f, 0.0f, 0.0f);
    for (int i = 0; i < cSoundMap::MAX_AREAS + 2; ++i)
        map.AddSoundArea(static_cast<float>(i), -1.0f, 5.0f + i, red);
    ASSERT_EQ(map.NumActiveAreas(), cSoundMap::MAX_AREAS);
    const cSoundArea* first = map.ActiveArea(0);
    const cSoundArea* last = map.ActiveArea(cSoundMap::MAX_AREAS - 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->m_v3Pos.x, 0.0f);
    EXPECT_EQ(first->m_v3Pos.z, 0.01f);
    EXPECT_EQ(first->m_fTimeLeft, 2000.0f);
    EXPECT_EQ(first->m_v3Color.x, 255.0f);
    EXPECT_EQ(last->m_v3Pos.x, 9.0f);
    EXPECT_EQ(last->m_fRadius, 14.0f);
    EXPECT_EQ(map.ActiveArea(cSoundMap::MAX_AREAS), nullptr);
}

// The manager exists before any game code runs.
TEST(SoundEffects, TheManagerIsThereFromTheStart)
{
    EXPECT_NE(sndFXManager.m_pSkatingSound, nullptr);
    EXPECT_NE(sndFXManager.m_pPuckTravelSound, nullptr);
}

}  // namespace
}  // namespace sfxtest
