// The test disc's playbooks in the match's play engine, over a staged rink:
// each side picks, from the book of its number of skaters, the play for who
// has the puck and where it is, seen from its own end whichever way it
// attacks, and a play with the puck in hand ends when the puck is shot, not
// when it is passed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/Global/ai/disc_ai_fixture.h"

namespace aitest {
namespace {

class DiscPlays : public DiscAIScene {
protected:
    void SetUp() override
    {
        DiscAIScene::SetUp();
        GiveClocks();
    }
    void GiveClocks()
    {
        for (int side = 0; side < 2; ++side) {
            // The side owns its play clock, as one the match makes does.
            Side(side).m_pPlayClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);
            Side(side).m_pPlayClock->Reset(0.0f, 30.0f, 1.0f);
            Side(side).m_pPlayClock->Start();
        }
    }
    enum eHolder { NOBODY, US, THEM };
    // The puck at (0.5, y) seen from the side's own end: loose, or on the
    // stick of the side's centre or of the other side's.
    void PuckAt(int side, eHolder holder, float y)
    {
        pPuck->ClearOwner(RT_NONE);
        pPuck->m_pTeamInControl = nullptr;
        const float d = Dir(side);
        if (holder == NOBODY) {
            Loose(d * 0.5f, d * y);
        } else {
            tPlayer& carrier = Skater(holder == US ? side : 1 - side, C);
            PlaceSeen(side, carrier, 0.5f, y);
            GivePuck(carrier);
            // Picked up, as the puck's own pickup leaves it.
            pPuck->m_eReleaseType = RT_NONE;
            pPuck->m_pPassTarget = nullptr;
            PuckZoneWhereItIs();
        }
        NextTableCycle();
    }
    // The zone the puck's own step keeps for it.
    static void PuckZoneWhereItIs()
    {
        const bVector4& at = pPuck->Current().v4Position;
        pPuck->m_nZone = GetZoneFromV2(bVector2(at.x, at.y));
    }
};

TEST_F(DiscPlays, EachSidePicksThePlayForWhoHasThePuckAndWhereItIs)
{
    const struct {
        const char* what;
        eHolder holder;
        float y;  // seen from the picking side's end
        std::set<int> plays;
    } cases[] = {
        {"ours in our end", US, -20.0f, {PLAY_BREAKOUT}},
        {"ours in the neutral zone", US, 2.0f, {PLAY_RUSH}},
        {"ours in their end", US, 18.0f, {PLAY_CYCLE, PLAY_POINT_SHOT}},
        {"theirs in their end", THEM, 18.0f, {PLAY_FORECHECK}},
        {"theirs in the neutral zone", THEM, -2.0f, {PLAY_TRAP}},
        {"theirs in our end", THEM, -18.0f, {PLAY_DEFEND_ZONE}},
        {"loose in our end", NOBODY, -18.0f, {PLAY_LOOSE_CHASE, PLAY_LOOSE_OWN_END}},
        {"loose in their end", NOBODY, 18.0f, {PLAY_LOOSE_CHASE}},
    };
    // Five skaters a side pick from the first book, four from the second,
    // three from the third.
    for (int book = 0; book < NUM_DISC_PLAYBOOKS; ++book) {
        Stage(book);
        GiveClocks();
        StageBoth(kSpread);
        for (const auto& c : cases)
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(std::string(c.what) + (side == 0 ? ", home, " : ", away, ") + std::to_string(5 - book) +
                             " skaters");
                PuckAt(side, c.holder, c.y);
                const tPlay* play = pPlayEngine->PickNewPlay(&Side(side));
                ASSERT_NE(play, nullptr);
                EXPECT_TRUE(c.plays.count(play->ePlayId)) << "picked " << play->ePlayId;
                EXPECT_EQ(play->ePlaySet, book);
                StageBoth(kSpread);
            }
        pPuck->ClearOwner(RT_NONE);
    }
}

// The side with the puck runs its breakout: a pass to a teammate keeps the
// play; a shot, a dump or a puck knocked loose ends it, and so does the
// other side coming up with the puck. The other side's forecheck ends the
// same way when the puck is shot, or when this side keeps it after all.
TEST_F(DiscPlays, APlayWithThePuckInHandEndsOnAShotNotOnAPass)
{
    StageBoth(kSpread);
    const struct {
        const char* what;
        tReleaseType release;
        bool toTeammate;
        bool ends;
    } cases[] = {
        {"pass", RT_PASS, true, false},
        {"wrist shot", RT_WRISTSHOT, false, true},
        {"dump", RT_DUMP, false, true},
        {"knocked loose", RT_KNOCKEDLOOSE, false, true},
    };
    for (const auto& c : cases)
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(std::string(c.what) + (side == 0 ? ", home" : ", away"));
            PuckAt(side, US, -20.0f);
            tPlay* breakout = &books[0]->book.pPlays[PLAY_BREAKOUT];
            tPlay* forecheck = &books[0]->book.pPlays[PLAY_FORECHECK];
            EXPECT_FALSE(pPlayEngine->ShouldAbortPlay(&Side(side), breakout));
            EXPECT_FALSE(pPlayEngine->ShouldAbortPlay(&Side(1 - side), forecheck));
            if (c.toTeammate)
                pPuck->SetIntendedReceiver(&Skater(side, RD));
            pPuck->ClearOwner(c.release);
            PuckZoneWhereItIs();
            NextTableCycle();
            EXPECT_EQ(pPlayEngine->ShouldAbortPlay(&Side(side), breakout), c.ends);
            // The side without it keeps forechecking a pass; a shot ends its
            // play as well.
            EXPECT_EQ(pPlayEngine->ShouldAbortPlay(&Side(1 - side), forecheck), c.ends);
        }
    // The puck changes hands: the breakout of the side that lost it is
    // over, and so is the forecheck of the side that won it.
    PuckAt(0, THEM, -20.0f);
    EXPECT_TRUE(pPlayEngine->ShouldAbortPlay(&Side(0), &books[0]->book.pPlays[PLAY_BREAKOUT]));
    PuckAt(0, US, 20.0f);
    EXPECT_TRUE(pPlayEngine->ShouldAbortPlay(&Side(0), &books[0]->book.pPlays[PLAY_FORECHECK]));
    EXPECT_FALSE(pPlayEngine->ShouldAbortPlay(&Side(0), &books[0]->book.pPlays[PLAY_CYCLE]));
    pPuck->ClearOwner(RT_NONE);
}

// The play that puts the centre in front of the net on a loose puck in our
// end is only for a side whose goalie is in it; with the goalie pulled the
// side chases the puck as anywhere else.
TEST_F(DiscPlays, TheLoosePuckPlayForOurEndWantsOurGoalieInNet)
{
    StageBoth(kSpread);
    std::set<int> picked[2];
    for (eGoaliePullReason pulled : {GPR_IN_NET, GPR_EXTRA_ATTACKER}) {
        Side(0).m_eIsGoaliePulled = pulled;
        // The pick among the loose-puck plays is a draw: enough of them
        // that both can come up.
        for (int n = 0; n < 40; ++n) {
            PuckAt(0, NOBODY, -18.0f);
            picked[pulled == GPR_IN_NET].insert(pPlayEngine->PickNewPlay(&Side(0))->ePlayId);
            StageBoth(kSpread);
        }
    }
    Side(0).m_eIsGoaliePulled = GPR_IN_NET;
    EXPECT_EQ(picked[1], (std::set<int>{PLAY_LOOSE_CHASE, PLAY_LOOSE_OWN_END}));
    EXPECT_EQ(picked[0], (std::set<int>{PLAY_LOOSE_CHASE}));
}

// A loose-puck play ends the moment somebody has the puck: a skater of
// either side, or either goalie; a loose puck keeps it.
TEST_F(DiscPlays, ALoosePuckPlayEndsWhenAnybodyHasThePuck)
{
    StageBoth(kSpread);
    tPlay* loose = &books[0]->book.pPlays[PLAY_LOOSE_CHASE];
    const struct {
        const char* who;
        tPlayer* carrier;
    } cases[] = {
        {"nobody", nullptr},
        {"our centre", &Skater(0, C)},
        {"their centre", &Skater(1, C)},
        {"our goalie", scene->goalies[0]},
        {"their goalie", scene->goalies[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        PuckAt(0, NOBODY, 2.0f);
        if (c.carrier != nullptr)
            GivePuck(*c.carrier);
        NextTableCycle();
        EXPECT_EQ(pPlayEngine->ShouldAbortPlay(&Side(0), loose), c.carrier != nullptr);
        pPuck->ClearOwner(RT_NONE);
    }
}

}  // namespace
}  // namespace aitest
