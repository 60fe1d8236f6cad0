/*
 * Checks the arena flag table, first by sampling arenas below 80 and reading 80 to 83, then by
 * counting two flags over all entries.
 */
#include <gtest/gtest.h>

#include "psx2/src/stadium/Stadium.h"

namespace {

TEST(StadiumFlags, TeamArenasThenTheFourSpecialRinks)
{
    struct Case {
        int arena;
        uint64_t flags;
    };
    const Case cases[] = {
        {0, 0x44}, {41, 0x44}, {79, 0x44}, {80, 0x41}, {81, 0x10}, {82, 0x08}, {83, 0xA0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gStadiumFlags[c.arena], c.flags) << "arena " << c.arena;

    int withBoards = 0, withoutIce = 0;
    for (int i = 0; i < NUM_STADIUMS; ++i) {
        withBoards += (gStadiumFlags[i] & STADIUM_BOARDS_AND_GLASS) != 0;
        withoutIce += (gStadiumFlags[i] & STADIUM_NO_ICE) != 0;
    }
    // The 80 arenas with 0x44 and arena 80, whose 0x41 shares bit 0x40, make 81.
    EXPECT_EQ(withBoards, 81) << "nobody goes over the boards at the park, the pond or the roller rink";
    EXPECT_EQ(withoutIce, 1);
}

}  // namespace
