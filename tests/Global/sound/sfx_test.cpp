/*
 * Checks sound rules that need no loaded samples: which animation sounds are limited by range, how
 * the effects manager logs requests, and which events commentary and music cues post. The event
 * tests work without a fixture. Each saves the global event manager, creates its own, compares
 * what stands in the static posted list, then deletes its manager and restores the global. Nothing
 * delivers the posted events in between, so they pile up and the music tests compare counts before
 * and after a call.
 */
#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/Sound.h"

namespace {

TEST(AnimationSounds, HitsAndFallsSoundAnywhereOtherSoundsOnlyNearThePuck)
{
    struct Case {
        tSoundEventType type;
        bool capped;
    };
    const Case cases[] = {
        {ET_SE_ANIM_BIG_HIT2_FRONT, false},     {ET_SE_ANIM_BIG_HIT1_BACK, false},
        {ET_SE_ANIM_HIT_BOARDS_FRONT, false},   {ET_SE_ANIM_HIT_SMALL_R, false},
        {ET_SE_ANIM_STUMBLE_FROM_F, false},     {ET_SE_ANIM_HIT_OVER_BOARDS_BACK, false},
        {ET_SE_ANIM_GOALIE_POKE, false},        {ET_SE_ANIM_PULL_DOWN, false},
        {ET_SE_ANIM_HIP_CHECK, false},          {static_cast<tSoundEventType>(51), true},
        {static_cast<tSoundEventType>(72), true}, {ET_SE_ANIM_WRISTSHOT, true},
        {ET_SE_ANIM_STICK_SCRAPE, true},        {ET_SE_ANIM_PUCK_HIT_POST_SOFT, true},
        {ET_SE_NONE, true},
    };
    // The sweep over every event number catches a type that gains or loses its exemption without
    // being in the table, which names only nine of the 23 uncapped types.
    int uncapped = 0;
    for (int t = 0; t < _ET_SE_NUMBER_OF_EVENTS_; ++t)
        if (!tSFXManager::AnimSoundEffectDoCapRange(static_cast<tSoundEventType>(t)))
            ++uncapped;
    EXPECT_EQ(uncapped, 23);
    for (const Case& c : cases)
        EXPECT_EQ(tSFXManager::AnimSoundEffectDoCapRange(c.type), c.capped) << c.type;
}

TEST(Commentary, AGenericTopicIsPostedAsItsSubType)
{
    tEventManager* saved = pEventManager;
    tEventManager* manager = new tEventManager;
    SendCommentaryEvent(eCOMMENT_CC_NoPenalty_HitTheGoalie);
    SendCommentaryEvent(eCOMMENT_CC_Hit_HelmetOffAPlayer);
    // Newest first.
    tEvent* newest = tEventManager::PostedEventList.GetHead();
    // The end of the list is told by EndOfList, not by null, so each event is checked against it
    // before its fields are read.
    ASSERT_NE(newest, tEventManager::PostedEventList.EndOfList());
    EXPECT_EQ(newest->m_type, ET_COMMENTARY_GENERIC);
    EXPECT_EQ(newest->SubType, eCOMMENT_CC_Hit_HelmetOffAPlayer);
    tEvent* older = newest->GetNext();
    ASSERT_NE(older, tEventManager::PostedEventList.EndOfList());
    EXPECT_EQ(older->SubType, eCOMMENT_CC_NoPenalty_HitTheGoalie);
    delete manager;
    pEventManager = saved;

    // No expectation follows: this part passes if the call returns with no event manager to post
    // to.
    pEventManager = nullptr;
    SendCommentaryEvent(eCOMMENT_CC_MidPeriod);  // no bus: nothing happens
    pEventManager = saved;
}

}  // namespace

namespace {

TEST(SoundRequests, TheManagerKeepsTheLatestRequestsInOrder)
{
    tSFXManager sfx;
    EXPECT_EQ(sfx.Request(0), nullptr);
    sfx.PlaySoundEffect(ET_SE_ANIM_WRISTSHOT, bVector3(1.0f, 2.0f, 0.5f), 100, 7, 1);
    sfx.PlaySoundEffect(ET_SE_PASSCOMPLETED, bVector3(0.0f, 0.0f, 0.0f), 50, -1, -1);
    ASSERT_EQ(sfx.NumRequests(), 2);
    // Request counts back from the newest: after two calls, 0 is the second, 1 the first, and 2 is
    // past the end and gives null.
    const tSoundRequest* latest = sfx.Request(0);
    const tSoundRequest* first = sfx.Request(1);
    ASSERT_NE(latest, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(latest->type, ET_SE_PASSCOMPLETED);
    EXPECT_EQ(latest->rosterNumber, -1);
    EXPECT_EQ(first->type, ET_SE_ANIM_WRISTSHOT);
    EXPECT_EQ(first->position.y, 2.0f);
    EXPECT_EQ(first->level, 100u);
    EXPECT_EQ(first->rosterNumber, 7);
    EXPECT_EQ(first->side, 1);
    EXPECT_EQ(sfx.Request(2), nullptr);

    // Past the kept number the oldest go first.
    for (int i = 0; i < tSFXManager::MAX_KEPT_REQUESTS + 5; ++i)
        sfx.PlaySoundEffect(static_cast<tSoundEventType>(100 + i), bVector3(0.0f, 0.0f, 0.0f), 1, -1, -1);
    // The count includes requests that are no longer kept: 2 from above plus MAX_KEPT_REQUESTS + 5
    // from the loop.
    EXPECT_EQ(sfx.NumRequests(), tSFXManager::MAX_KEPT_REQUESTS + 7);
    EXPECT_EQ(sfx.Request(0)->type, 100 + tSFXManager::MAX_KEPT_REQUESTS + 4);
    // Seven requests have dropped out: the first two and the loop's types 100 to 104. The oldest
    // one left is therefore 105.
    EXPECT_EQ(sfx.Request(tSFXManager::MAX_KEPT_REQUESTS - 1)->type, 105);
    EXPECT_EQ(sfx.Request(tSFXManager::MAX_KEPT_REQUESTS), nullptr);
    sfx.ClearRequests();
    EXPECT_EQ(sfx.NumRequests(), 0);
    EXPECT_EQ(sfx.Request(0), nullptr);
}

}  // namespace

namespace {

// Events of the type posted and not yet delivered.
int PostedOfType(tEventType type)
{
    // Only reads the list, so calling it before and after an action shows how many events that
    // action posted, as long as none is delivered in between.
    int n = 0;
    for (tEvent* e = tEventManager::PostedEventList.GetHead(); e != tEventManager::PostedEventList.EndOfList();
         e = e->GetNext())
        n += e->m_type == type;
    return n;
}

// Without a jukebox the player counts as switched off: the intro cue is
// answered at once, in either music mode, so that the intro cinematic goes
// on; no other cue says anything.
TEST(Music, TheIntroCueReportsItsMusicBegunAtOnceWithoutAJukebox)
{
    tEventManager* saved = pEventManager;
    tEventManager* manager = new tEventManager;
    cKrexMusicManager music;
    for (eMUSIC_MODE mode : {eMM_NORMAL, eMM_SOUNDTRACK}) {
        music.SetMusicMode(mode);
        for (int cue = MUSIC_INTRO; cue < MUSIC_NUM_CATEGORIES; ++cue) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " cue " << cue);
            // Taken afresh for every cue because earlier events stay posted: the second mode's
            // intro cue already finds the one from the first mode.
            const int before = PostedOfType(ET_INTRO_MUSIC_BEGUN);
            music.PlayArenaStream(static_cast<eMUSIC_TYPE>(cue));
            EXPECT_EQ(PostedOfType(ET_INTRO_MUSIC_BEGUN) - before, cue == MUSIC_INTRO ? 1 : 0);
        }
    }
    delete manager;
    pEventManager = saved;
}

// The sound system plays the intro when the cinematic asks with data word 0.
TEST(Music, TheSoundSystemAsksForTheIntroOnTheCinematicsRequest)
{
    tEventManager* saved = pEventManager;
    cKrexMusicManager* savedMusic = g_pMusicManager;
    tEventManager* manager = new tEventManager;
    cKrexMusicManager music;
    g_pMusicManager = &music;
    // The second case changes only the word and the third only the music manager, so each shows
    // that its one condition is enough to prevent the event.
    const struct {
        int word;
        bool withMusic;
        int begun;
    } cases[] = {{0, true, 1}, {1, true, 0}, {0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "word " << c.word << (c.withMusic ? "" : ", no music manager"));
        g_pMusicManager = c.withMusic ? &music : nullptr;
        // The request is handed directly to the handler and never posted, so the list gains only
        // what the handler posts in answer.
        tEvent status;
        status.m_type = ET_INTRO_MUSIC_STATUS;
        status.d.TwoLongs[0] = c.word;
        const int before = PostedOfType(ET_INTRO_MUSIC_BEGUN);
        tSound::EventHandler(&status);
        EXPECT_EQ(PostedOfType(ET_INTRO_MUSIC_BEGUN) - before, c.begun);
    }
    delete manager;
    // The music manager is a local object, so the global must stop pointing at it before the
    // function ends.
    g_pMusicManager = savedMusic;
    pEventManager = saved;
}

}  // namespace
