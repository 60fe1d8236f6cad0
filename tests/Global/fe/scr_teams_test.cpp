// The team choice with the test disc's league: up and down pick the side,
// left and right step that side's team round the league (the home team
// brings its arena), accept goes on to the sides, which start with the
// accepting pad on the picked side and any other pad used on the screen on
// the other, then to the team options and the match-up.
#include <vector>

#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/PKChooseTeams.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "tools/mkdisc/League.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

class ScrTeamsTest : public ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        StartOnLeagueDisc();
        pk = cPKManager::mpPKManagerInstance;
        db = new cDBManager;
        game = cDBGame::mDBGameInstance;
        teams = db->mDBTeams;
    }
    void TearDown() override
    {
        DeleteDBManagerForTest(db);
        ScrTest::TearDown();
    }

    unsigned Arena(unsigned team) { return teams->GetTeam(static_cast<int>(team))->stadiumIndex; }

    cDBManager* db = nullptr;
    cDBGame* game = nullptr;
    cDBTeams* teams = nullptr;
};

TEST_F(ScrTeamsTest, SidesAndTeamsChangeRoundTheLeagueAndTheHomeTeamBringsItsArena)
{
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->mGameTeams[eHOME], 17u);
    ASSERT_EQ(game->mGameTeams[eAWAY], 0u);
    const unsigned count = teams->mDefaultTeamCount;
    ASSERT_GE(count, 30u);
    ASSERT_NE(Arena(17), Arena(18)) << "the steps below must move the arena";
    ASSERT_NE(Open("choose_teams.fng"), nullptr);
    auto* screen = dynamic_cast<cPKChooseTeams*>(pk->FindPackage("choose_teams.fng"));
    ASSERT_NE(screen, nullptr);

    const struct {
        unsigned pad;
        uint32_t button;
        int side;
        unsigned home, away;
    } steps[] = {
        {0, FE_RIGHT, eHOME, 18, 0},
        {0, FE_LEFT, eHOME, 17, 0},
        {1, FE_LEFT, eHOME, 16, 0},
        {0, FE_DOWN, eAWAY, 16, 0},
        {0, FE_LEFT, eAWAY, 16, count - 1},  // round the end of the league
        {3, FE_RIGHT, eAWAY, 16, 0},
        {0, FE_RIGHT, eAWAY, 16, 1},
        {0, FE_UP, eHOME, 16, 1},
        {0, FE_RIGHT, eHOME, 17, 1},
    };
    for (const auto& s : steps) {
        Tap(s.pad, s.button);
        EXPECT_EQ(screen->mSide, s.side);
        EXPECT_EQ(game->mGameTeams[eHOME], s.home);
        EXPECT_EQ(game->mGameTeams[eAWAY], s.away);
        // The match takes the chosen teams' records and the home arena.
        EXPECT_EQ(game->GetTeam(eHOME)->id, teams->GetTeam(static_cast<int>(s.home))->id);
        EXPECT_EQ(game->GetTeam(eAWAY)->id, teams->GetTeam(static_cast<int>(s.away))->id);
        EXPECT_EQ(manager.mArenaIndex, Arena(s.home)) << "home " << s.home;
        EXPECT_EQ(TextOf("choose_teams.fng", "picked_side"), s.side == eHOME ? "HOME" : "AWAY");
        EXPECT_EQ(TextOf("choose_teams.fng", "home_name"), game->GetTeam(eHOME)->fullName);
        EXPECT_EQ(TextOf("choose_teams.fng", "away_name"), game->GetTeam(eAWAY)->fullName);
    }
}

TEST_F(ScrTeamsTest, AcceptSeatsTheAcceptingPadOnThePickedSideAndShowsTheMatchup)
{
    tGameData* data = game->GetGameData();
    ASSERT_NE(data, nullptr);
    for (int pad = 0; pad < 8; ++pad) {
        // Sides left over from an earlier match.
        data->padSides[pad] = pad % 2 == 0 ? eAWAY : eHOME;
        game->mPadSides[pad] = static_cast<uint8_t>(data->padSides[pad]);
    }
    ASSERT_NE(Open("choose_teams.fng"), nullptr);
    Tap(5, FE_ACCEPT);
    Tick(1.0f / 60);
    // The sides are the next screen's: it starts from the team choice.
    ASSERT_NE(Active("choosesides.fng"), nullptr);
    for (int pad = 0; pad < 8; ++pad) {
        int expected = pad == 5 ? eHOME : eNO_SIDES;
        EXPECT_EQ(data->padSides[pad], expected) << pad;
        EXPECT_EQ(game->mPadSides[pad], expected) << pad;
    }
    // One accept keeps those sides, one more the jerseys.
    // The team options back out when a pad on a side is pulled out.
    PluggedPads plugged;
    Tap(5, FE_ACCEPT);
    // The team options read both teams' players as they open: a few frames.
    for (int frame = 0; frame < 60 && Active("teamoptions.fng") == nullptr; ++frame)
        Tick(1.0f / 60);
    ASSERT_NE(Active("teamoptions.fng"), nullptr);
    Tap(5, FE_ACCEPT);
    Tick(1.0f / 60);
    Tick(1.0f / 60);
    ASSERT_NE(Active("begin_loading.fng"), nullptr);
    EXPECT_EQ(TextOf("begin_loading.fng", "home_name"), game->GetTeam(eHOME)->fullName);
    EXPECT_EQ(TextOf("begin_loading.fng", "away_name"), game->GetTeam(eAWAY)->fullName);
    EXPECT_NE(TextOf("begin_loading.fng", "home_name"), "");
    // The match-up's accept asks for the match.
    Tap(5, FE_ACCEPT);
    EXPECT_EQ(Requested(), eFE_EXIT_FRONT);
}

TEST_F(ScrTeamsTest, TheAcceptingPadPlaysThePickedSideAndAnotherPadUsedOnTheScreenTheOther)
{
    struct Press {
        unsigned pad;
        uint32_t button;
    };
    const struct {
        const char* what;
        std::vector<Press> presses;  // the last one is the accept
        int sides[8];
    } cases[] = {
        {"away picked by pad 0", {{0, FE_DOWN}, {0, FE_ACCEPT}}, {1, 3, 3, 3, 3, 3, 3, 3}},
        {"pad 1 steps a team, pad 0 takes home",
         {{1, FE_RIGHT}, {0, FE_ACCEPT}},
         {0, 1, 3, 3, 3, 3, 3, 3}},
        {"pad 3 picks away and accepts, pad 0 moved first",
         {{0, FE_LEFT}, {3, FE_DOWN}, {3, FE_ACCEPT}},
         {0, 3, 3, 1, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Open("choose_teams.fng"), nullptr) << c.what;
        for (const Press& p : c.presses)
            Tap(p.pad, p.button);
        Tick(1.0f / 60);
        tGameData* data = game->GetGameData();
        for (int pad = 0; pad < 8; ++pad) {
            EXPECT_EQ(data->padSides[pad], c.sides[pad]) << c.what << ", pad " << pad;
            EXPECT_EQ(game->mPadSides[pad], c.sides[pad]) << c.what << ", pad " << pad;
        }
        pk->FreeAllPackages();
    }
}

TEST_F(ScrTeamsTest, LinkedTwoPadsAcceptingOnOneFrameSeatTheMastersManOnBothConsoles)
{
    // This console's pads are 0-3, the other's 4-7: the master's man is
    // pad 0 on the master and pad 4 on the slave.
    const bool savedConnected = cNetPadManager::m_bConnected;
    const int savedRole = cSession::m_role;
    const struct {
        const char* what;
        bool connected;
        int role;
        int sides[8];
    } cases[] = {
        {"the master", true, cSession::kRoleMaster, {0, 3, 3, 3, 1, 3, 3, 3}},
        {"the slave", true, cSession::kRoleSlave, {1, 3, 3, 3, 0, 3, 3, 3}},
        {"no link: the lowest pad", false, cSession::kRoleSlave, {0, 3, 3, 3, 1, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        cNetPadManager::m_bConnected = c.connected;
        cSession::m_role = c.role;
        ASSERT_NE(Open("choose_teams.fng"), nullptr) << c.what;
        Tick(1.0f / 60, {{0, FE_ACCEPT}, {4, FE_ACCEPT}});
        Tick(1.0f / 60);
        const tGameData* data = game->GetGameData();
        for (int pad = 0; pad < 8; ++pad)
            EXPECT_EQ(data->padSides[pad], c.sides[pad]) << c.what << ", pad " << pad;
        pk->FreeAllPackages();
    }
    cNetPadManager::m_bConnected = savedConnected;
    cSession::m_role = savedRole;
}

}  // namespace
