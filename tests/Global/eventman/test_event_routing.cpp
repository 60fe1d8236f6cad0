// The routing table and the event type numbers.
#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"

// These checks run at compile time, so an enumerator added or dropped in the middle shifts the
// later numbers and stops the build. The count is one past the last type, ET_EXIT_DEMO at 412,
// which makes 0 to 412 the valid table indexes.
static_assert(_ET_NUMBER_OF_EVENTS_ == 413);
// Two names share number 260 and so one table entry; the ET_TURBO_HIDE row below covers both.
static_assert(ET_SOUND_UPDATE == 260 && ET_TURBO_HIDE == 260);
static_assert(ET_NEW_STATE == 131);
static_assert(ET_EXIT_DEMO == 412);
static_assert(ED_HIGHLIGHT_MANAGER == 0x40000 && ED_ALL == -1 && ED_NONE == 0);

namespace {

class EventRouting : public ::testing::Test {
protected:
    void SetUp() override { manager = new tEventManager; }
    void TearDown() override { delete manager; }
    tEventManager* manager = nullptr;
};

// The number repeats the enumerator's value as a literal, so a renumbered type fails apart from a
// wrong mask.
struct RouteCase {
    tEventType type;
    int number;
    int mask;
};

// Picked across the whole range of types, written from the game's list.
const RouteCase kRoutes[] = {
    {ET_NONE, 0, ED_ALL},
    {ET_NETHITBOARDS, 1, 0x10},
    {ET_PUCKHITPLAYER, 4, 0x9811},
    {ET_PUCK_WENT_IN_NET, 13, 0x1},
    {ET_FACEOFFLINEUP, 18, 0x4087C},
    {ET_HIT_SUCCEEDED, 23, 0xB839},
    {ET_SHOT, 33, 0xB835},
    {ET_PERIOD_START, 114, 0x58FD},
    {ET_NEW_STATE, 131, ED_ALL},
    {ET_ANIM_CROWD_FLAGWAVE_START, 150, 0x40},
    {ET_FIGHT_LOAD_FINISHED, 160, 0x80},
    {ET_SPLIT_SHOW, 164, 0x4},
    {ET_STICKHITPLAYER, 190, 0x1},
    {ET_SHOT_DEFLECTED, 193, 0x9000},
    {ET_TURBO_HIDE, 260, 0x4},
    {ET_SHOW_HOTSPOTS, 289, ED_ALL},
    {ET_REPLAY_GOAL, 293, 0x808},
    {ET_PENALTY, 303, 0x12F4},
    {ET_ANIM_PLAYER_OF_THE_GAME_OVERLAY, 340, 0x14},
    {ET_ANIMS_SWAPPED, 343, 0x80},
    {ET_PUCK_DEFAULT, 357, 0x800},
    {ET_START_DIRECTOR, 373, 0x10000},
    {ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN, 393, 0x10004},
    {ET_PULL_GOALIE, 395, ED_NONE},
    {ET_GOALIE_TO_BENCH, 396, ED_NONE},
    {ET_FIGHT_HUDPUNCH_DONE, 398, 0x5},
    {ET_TUTORIAL_SUCCESS_OVERLAY_ABORT, 411, 0x5},
    {ET_EXIT_DEMO, 412, ED_ALL},
};

// These numbers have no enumerator, so they are kept as plain ints and index the table directly.
const int kUnnamed[] = {151, 152, 153, 154, 155, 156, 157, 158, 159, 163,
                        192, 197, 290, 291, 292, 306, 341, 342, 356};

TEST_F(EventRouting, SpotChecksAcrossTheTable)
{
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(static_cast<int>(c.type), c.number);
        EXPECT_EQ(manager->m_EventDestinations[c.type], c.mask);
    }
}

TEST_F(EventRouting, UnnamedTypesRouteToEveryone)
{
    for (int type : kUnnamed)
        EXPECT_EQ(manager->m_EventDestinations[type], ED_ALL) << type;
}

TEST_F(EventRouting, EveryEntryIsAKnownMask)
{
    const int knownBits = 0x7FFFF;  // the 19 destination bits
    // Counting the ED_ALL entries catches a type that slips to or from ED_ALL, which the checks on
    // single entries would accept.
    int everyone = 0;
    for (int type = 0; type < _ET_NUMBER_OF_EVENTS_; ++type) {
        SCOPED_TRACE(type);
        int mask = manager->m_EventDestinations[type];
        // ED_ALL must be taken out first: as -1 it has the bits above the 19 set too, and would
        // fail the known-bits check.
        if (mask == ED_ALL) {
            ++everyone;
            continue;
        }
        EXPECT_EQ(mask & ~knownBits, 0);
        // Just these two types may have an empty mask; a zero anywhere else is a lost route.
        if (type == ET_PULL_GOALIE || type == ET_GOALIE_TO_BENCH)
            EXPECT_EQ(mask, ED_NONE);
        else
            EXPECT_NE(mask, ED_NONE);
    }
    // 44 named types go to everyone, and so do the 19 unnamed ones.
    EXPECT_EQ(everyone, 63);
}

TEST_F(EventRouting, MadeEventsCarryTheirTypesDestinations)
{
    for (const RouteCase& c : kRoutes) {
        tEvent* event = manager->MakeEvent(c.type);
        EXPECT_EQ(event->m_type, c.type);
        EXPECT_EQ(event->m_dest, c.mask) << c.number;
    }
    // 306 is one of the unnamed types, so the cast is the way to pass it to MakeEvent.
    tEvent* unnamed = manager->MakeEvent(static_cast<tEventType>(306));
    EXPECT_EQ(unnamed->m_dest, ED_ALL);
}

TEST_F(EventRouting, TypeOutsideTheTableReachesNobody)
{
    // 413 is the first number past the table and 500 lies well beyond it; both must still give an
    // event, with no destinations.
    EXPECT_EQ(manager->MakeEvent(_ET_NUMBER_OF_EVENTS_)->m_dest, ED_NONE);
    EXPECT_EQ(manager->MakeEvent(static_cast<tEventType>(500))->m_dest, ED_NONE);
}

}  // namespace
