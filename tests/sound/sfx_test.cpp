/*
 * Checks which animation sounds are capped by range, and how commentary topics travel over the
 * event bus. The first test needs no set-up, as it asks a static function about each event type.
 * The second swaps the global event manager for its own, reads the shared posted list, and puts
 * the old manager back.
 */
#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"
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
    // The table samples only some types; the total over the whole enumeration also catches a
    // change to a type it leaves out.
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
    ASSERT_NE(newest, tEventManager::PostedEventList.EndOfList());
    EXPECT_EQ(newest->m_type, ET_COMMENTARY_GENERIC);
    EXPECT_EQ(newest->SubType, eCOMMENT_CC_Hit_HelmetOffAPlayer);
    // Posting puts an event at the head, so the topic sent first is the second node.
    tEvent* older = newest->GetNext();
    ASSERT_NE(older, tEventManager::PostedEventList.EndOfList());
    EXPECT_EQ(older->SubType, eCOMMENT_CC_NoPenalty_HitTheGoalie);
    delete manager;
    pEventManager = saved;

    // The only check here is that the call returns without following the null pointer.
    pEventManager = nullptr;
    SendCommentaryEvent(eCOMMENT_CC_MidPeriod);  // no bus: nothing happens
    pEventManager = saved;
}

}  // namespace
