// The line-up check the whole-match tests put every faceoff through: a
// side squared up at a dot passes, and each way of standing off one's spot
// is reported.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "tests/system/match/MatchDriver.h"

namespace {

// Both sides at a dot, the home side attacking +y; the spots are a little
// off the ideal, as skaters stand.
tFaceoffLineup LinedUpAt(float dotX, float dotY)
{
    tFaceoffLineup l{};
    l.dotX = dotX;
    l.dotY = dotY;
    // The sign is the way a side attacks along y. LineupFaults multiplies by it as well, so the
    // same limits serve both sides.
    l.direction[0] = 1;
    l.direction[1] = -1;
    struct Spot {
        int position;
        float across, along;  // to the player's right and towards the end he attacks
    };
    // Each spot keeps a margin inside LineupFaults' limits: the centre is about 0.51 from the dot
    // where 1.0 is allowed, the nearer winger 3.6 across where 2.0 is needed, the nearer
    // defenceman 4.1 back where 2.5 is needed.
    const Spot spots[] = {{pCentre, 0.1f, -0.5f},   {pLeftWing, -3.6f, -0.8f}, {pRightWing, 4.3f, -1.2f},
                          {pLeftDef, -2.2f, -5.0f}, {pRightDef, 2.7f, -4.1f}};
    for (int side = 0; side < 2; ++side) {
        // Scaling both offsets by d turns the away side half a circle about the dot: its left
        // wing, 3.6 to his own left, stands at dotX + 3.6.
        const float d = static_cast<float>(l.direction[side]);
        // Angles are 16-bit, 0x4000 towards +y and 0xC000 towards -y. Skaters are turned a further
        // 0x200, within the 0x1000 allowed.
        const unsigned short facing = side == 0 ? 0x4000 : 0xC000;
        int slot = 0;
        for (const Spot& s : spots)
            l.players.push_back({side, slot++, s.position, false, true, dotX + d * s.across, dotY + d * s.along,
                                 static_cast<unsigned short>(facing + 0x200)});
        // The goalie's place ignores the dot: home at y = -22.9, away at 22.9, whichever faceoff
        // it is.
        l.players.push_back({side, 5, pGoal, true, true, 0.3f, -d * 22.9f, facing});
    }
    l.refereeVisible = true;
    l.refereeX = dotX + 1.1f;
    l.refereeY = dotY + 0.2f;
    return l;
}

// The reference points into l.players, so it holds only until that vector grows.
tLinedUpPlayer& Of(tFaceoffLineup& l, int side, int position)
{
    for (tLinedUpPlayer& p : l.players)
        if (p.side == side && p.position == position)
            return p;
    // Without a match this is the home centre, so ask only for a side and position LinedUpAt has
    // filled in.
    return l.players.front();
}

TEST(LineupFaults, SidesSquaredUpAtAnyDotPass)
{
    for (const auto& dot : {std::pair{0.0f, 0.0f}, std::pair{5.938f, 18.375f}, std::pair{-6.035f, -6.035f}}) {
        SCOPED_TRACE(testing::Message() << "dot " << dot.first << ", " << dot.second);
        // Faults are gathered as text, one line apiece, so an empty string means no check failed.
        EXPECT_EQ(cMatchDriver::LineupFaults(LinedUpAt(dot.first, dot.second)), "");
    }
}

TEST(LineupFaults, EachWayOffTheSpotsIsReported)
{
    // The dot is at 0, 0 here, so the coordinates set below are also offsets from it.
    const struct {
        const char* what;
        std::function<void(tFaceoffLineup&)> change;
        const char* reported;
    } cases[] = {
        {"the centre a step off the dot", [](tFaceoffLineup& l) { Of(l, 0, pCentre).x += 1.5f; }, "centre"},
        {"the centre past the dot", [](tFaceoffLineup& l) { Of(l, 1, pCentre).y = -0.5f; }, "centre"},
        {"a left wing on the right", [](tFaceoffLineup& l) { Of(l, 0, pLeftWing).x = 3.5f; }, "winger"},
        {"the away left wing on home's left", [](tFaceoffLineup& l) { Of(l, 1, pLeftWing).x = -4.0f; }, "winger"},
        {"a winger back with the defence", [](tFaceoffLineup& l) { Of(l, 0, pRightWing).y = -4.0f; }, "winger"},
        {"a winger tight on the dot", [](tFaceoffLineup& l) { Of(l, 1, pRightWing).x = -1.0f; }, "winger"},
        {"a defenceman level with the dot", [](tFaceoffLineup& l) { Of(l, 0, pLeftDef).y = -1.0f; }, "defenceman"},
        {"the away right defenceman on its left", [](tFaceoffLineup& l) { Of(l, 1, pRightDef).x = 2.0f; },
         "defenceman"},
        {"a goalie out of his crease", [](tFaceoffLineup& l) { Of(l, 0, pGoal).y = -15.0f; }, "crease"},
        {"a goalie behind his goal line", [](tFaceoffLineup& l) { Of(l, 1, pGoal).y = 24.5f; }, "crease"},
        {"a skater facing his own end", [](tFaceoffLineup& l) { Of(l, 0, pRightDef).facing = 0xC000; }, "facing"},
        {"a skater out of sight", [](tFaceoffLineup& l) { Of(l, 1, pLeftDef).visible = false; }, "out of sight"},
        {"a skater off the ice", [](tFaceoffLineup& l) { Of(l, 0, pLeftWing).x = -12.0f; }, "off the ice"},
        {"two on one spot",
         [](tFaceoffLineup& l) {
             Of(l, 1, pCentre).x = Of(l, 0, pCentre).x;
             // The away centre lands at (0.1, -0.2), 0.3 from the home one and under the 0.8
             // required. That is also past the dot for him, so a centre fault is reported too.
             Of(l, 1, pCentre).y = Of(l, 0, pCentre).y + 0.3f;
         },
         "on top"},
        {"a skater without a faceoff position", [](tFaceoffLineup& l) { Of(l, 0, pRightWing).position = pNoPosition; },
         "no faceoff position"},
        {"the referee out of sight", [](tFaceoffLineup& l) { l.refereeVisible = false; }, "referee is out of sight"},
        {"the referee along the boards", [](tFaceoffLineup& l) { l.refereeX = -10.6f; }, "referee is not at the dot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tFaceoffLineup lineup = LinedUpAt(0.0f, 0.0f);
        c.change(lineup);
        // A change can raise several faults, so the text is searched for the expected words, not
        // compared whole.
        EXPECT_NE(cMatchDriver::LineupFaults(lineup).find(c.reported), std::string::npos)
            << cMatchDriver::LineupFaults(lineup);
    }
}

}  // namespace
