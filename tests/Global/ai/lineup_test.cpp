// The side's line-up from its lines, whether a computer side wants a line
// change, the infraction meter, the on-fire state, ice time and play style.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/net.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/PlayerFixture.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::PlayerFixture;
using aitest::Scene;
using aitest::SceneFixture;

// No such file: every table starts empty and the test fills the team it needs.
const char* const kNoFile = "fe\\no_such_table.db";
constexpr int EMPTY = 0xFFFF;

// The home side of a match between two teams of the tables, with the
// team's roster in slots 0 (goalie), 1 (goalie) and 2 to 17 (skaters).
class LineupTest : public ::testing::Test {
protected:
    static constexpr unsigned HOME_TEAM = 17;
    static constexpr int SKATERS = 16;

    void SetUp() override
    {
        players = new cDBPlayers(kNoFile);
        rosters = new cDBRosters(kNoFile, players);
        lines = new cDBLines(kNoFile);
        lineups = new cDBLineups(kNoFile);
        for (int slot = 0; slot < 2 + SKATERS; ++slot)
            uids[slot] = AddPlayer(slot, slot < 2 ? 0 : 1 + slot % 3, 90 - slot);
        game = new cDBGame;
        team.m_nTeamType = 0;
        team.m_nCurrentGoalieRosterIndex = EMPTY;
        box = new tPenaltyBox(&team);
        team.m_pPenaltyBox = box;
        // Forward lines of slots 2-4, 5-7, 8-10, 11-13 (centre, left, right);
        // defence pairs 14-15, 16-17, 2-3.
        tFELineup& l = Lineup();
        for (int f = 0; f < 4; ++f)
            for (int m = 0; m < 3; ++m)
                l.forwards[f].skaters[m] = uids[2 + 3 * f + m];
        const int pairs[3][2] = {{14, 15}, {16, 17}, {2, 3}};
        for (int d = 0; d < 3; ++d)
            for (int m = 0; m < 2; ++m)
                l.defense[d].skaters[m] = uids[pairs[d][m]];
        l.goalie = uids[1];
    }
    void TearDown() override
    {
        team.m_pPenaltyBox = nullptr;  // the test's, not the side's
        delete box;
        delete game;
        delete lineups;
        delete lines;
        delete rosters;
        delete players;
    }

    uint16_t AddPlayer(int slot, int position, int overall)
    {
        tFEPlayer p;
        std::memset(&p, 0, sizeof(p));
        p.position = static_cast<uint8_t>(position);
        p.overall = static_cast<uint8_t>(overall);
        const int index = players->CreatePlayer(&p, false);
        rosters->GetRoster(HOME_TEAM)->players[slot] = static_cast<uint16_t>(index);
        return p.uid;
    }
    tFELineup& Lineup() { return *lineups->GetLineup(HOME_TEAM); }
    const tOnIce& OnIce() const { return game->mOnIce[0]; }
    void ExpectSkaters(const int (&expected)[5], const char* what)
    {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(OnIce().skaters[i], expected[i]) << what << ", skater slot " << i;
    }
    void Penalties(std::initializer_list<int> rosterNumbers)
    {
        box->nNumActivePenalties = 0;
        for (int r : rosterNumbers)
            box->aActivePenalties[box->nNumActivePenalties++]->nRosterNumber = r;
    }

    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
    cDBLines* lines = nullptr;
    cDBLineups* lineups = nullptr;
    cDBGame* game = nullptr;
    tTeam team;
    tPenaltyBox* box = nullptr;
    uint16_t uids[23] = {};
};

TEST_F(LineupTest, TheForwardLineAndDefencePairFillTheSkaterSlots)
{
    const struct {
        eForward line;
        eDefensive pair;
        int skaters[5];
    } cases[] = {
        {SC1, DP1, {2, 14, 15, 3, 4}},
        {SC2, DP2, {5, 16, 17, 6, 7}},
        {Fourth, DP1, {11, 14, 15, 12, 13}},
        // Pair 3 is forwards 2 and 3 of line 1; with line 2 on they defend.
        {SC2, DP3, {5, 2, 3, 6, 7}},
    };
    for (const auto& c : cases) {
        team.m_eForwardLine = c.line;
        team.m_eDefensiveLine = c.pair;
        team.SetPlayersOnIce();
        ExpectSkaters(c.skaters, "line");
    }
}

TEST_F(LineupTest, ADefenderAlreadyPlayingForwardGivesWayToTheNextPair)
{
    // Pair 3 is the first line's centre and left wing: with line 1 on, each
    // side of the pair comes from the pair after it, wrapping to pair 1.
    team.m_eForwardLine = SC1;
    team.m_eDefensiveLine = DP3;
    team.SetPlayersOnIce();
    ExpectSkaters({2, 14, 15, 3, 4}, "pair 3 all forwards");

    // Only the right side is a forward: the left stays, the right moves on.
    Lineup().defense[2].skaters[0] = uids[16];
    team.SetPlayersOnIce();
    ExpectSkaters({2, 16, 15, 3, 4}, "right side a forward");

    // Every pair's right side is a forward: after three pairs the last one
    // tried stands, and the same player is on the line twice.
    Lineup().defense[0].skaters[1] = uids[3];
    Lineup().defense[1].skaters[1] = uids[4];
    team.SetPlayersOnIce();
    EXPECT_EQ(OnIce().skaters[1], 16);
    EXPECT_EQ(OnIce().skaters[2], 4);
}

TEST_F(LineupTest, APenalizedPlayerNeverTakesTheFaceoff)
{
    const struct {
        std::initializer_list<int> penalized;
        int skaters[5];
        const char* what;
    } cases[] = {
        {{2}, {3, 14, 15, 2, 4}, "centre in the first entry swaps with the left wing"},
        {{9, 2}, {4, 14, 15, 9, 2}, "centre in the second entry swaps with the right wing"},
        {{9}, {2, 14, 15, 9, 4}, "one off the line takes the left wing's place"},
        {{9, 10}, {2, 14, 15, 9, 10}, "two off the line take both wings"},
        {{3, 9}, {2, 14, 15, 3, 9}, "the left wing is taken: the other goes to the right"},
        {{2, 9}, {3, 14, 15, 2, 9}, "the centre on the left wing keeps his place"},
        {{14}, {2, 14, 15, 3, 4}, "a penalized defender stays where he is"},
        // A skater serves a goalie's penalty: no goalie is dressed as one.
        {{1}, {2, 14, 15, 3, 4}, "a goalie's penalty"},
        {{0, 9}, {2, 14, 15, 9, 4}, "a goalie's and another forward's"},
    };
    team.m_eForwardLine = SC1;
    team.m_eDefensiveLine = DP1;
    for (const auto& c : cases) {
        Penalties(c.penalized);
        team.SetPlayersOnIce();
        ExpectSkaters(c.skaters, c.what);
    }
}

TEST_F(LineupTest, EmptyPlacesTakeTheFirstFitSkaterNotOnTheIce)
{
    team.m_eForwardLine = SC2;
    team.m_eDefensiveLine = DP1;
    game->GetGameData()->injured[0][2] = 1;
    Lineup().forwards[1].skaters[2] = EMPTY;
    team.SetPlayersOnIce();
    ExpectSkaters({5, 14, 15, 6, 3}, "an empty wing");

    Lineup().forwards[1].skaters[2] = uids[7];
    Lineup().defense[0].skaters[0] = 0x4321;  // nobody on this roster
    team.SetPlayersOnIce();
    ExpectSkaters({5, 3, 15, 6, 7}, "a defender missing from the roster");

    // Both missing: an empty defence place reads as one a forward already
    // holds, so the next pair's defender comes first.
    Lineup().forwards[1].skaters[2] = EMPTY;
    team.SetPlayersOnIce();
    ExpectSkaters({5, 16, 15, 6, 3}, "both missing");

    // A roster slot without a player is passed over too.
    Lineup().forwards[1].skaters[2] = uids[7];
    rosters->GetRoster(HOME_TEAM)->players[3] = EMPTY;
    game->SetTeamIndex(eHOME, HOME_TEAM);
    team.SetPlayersOnIce();
    ExpectSkaters({5, 4, 15, 6, 7}, "an empty roster slot");
}

TEST_F(LineupTest, TheGoalieIsChosenOnceFromTheLineup)
{
    team.SetPlayersOnIce();
    EXPECT_EQ(OnIce().goalie, 1);
    EXPECT_EQ(team.m_nCurrentGoalieRosterIndex, 1);
    // The bench follows the new line-up: the other goalie sits first.
    EXPECT_EQ(OnIce().bench[0], 0);

    Lineup().goalie = uids[0];
    team.SetPlayersOnIce();
    EXPECT_EQ(OnIce().goalie, 1);

    // A line-up goalie missing from the roster: the better one plays.
    team.m_nCurrentGoalieRosterIndex = EMPTY;
    Lineup().goalie = EMPTY;
    team.SetPlayersOnIce();
    EXPECT_EQ(OnIce().goalie, 0);
}

TEST_F(LineupTest, AnInjuredGoalieIsReplacedOnlyByAFitGoalieOfTheRoster)
{
    team.m_nCurrentGoalieRosterIndex = 1;
    game->GetGameData()->injured[0][1] = 1;
    team.SetPlayersOnIce();
    EXPECT_EQ(OnIce().goalie, 0);
    EXPECT_EQ(team.m_nCurrentGoalieRosterIndex, 0);

    // Both hurt: the one in net stays rather than nobody.
    game->GetGameData()->injured[0][0] = 1;
    team.SetPlayersOnIce();
    EXPECT_EQ(OnIce().goalie, 0);

    // The other slot is empty: whatever player id its number reads as, there
    // is no goalie to bring in.
    game->GetGameData()->injured[0][1] = 0;
    rosters->GetRoster(HOME_TEAM)->players[1] = EMPTY;
    game->SetTeamIndex(eHOME, HOME_TEAM);
    team.SetPlayersOnIce();
    EXPECT_EQ(OnIce().goalie, 0);
}

TEST_F(LineupTest, WhenTheMatchIsOverThePlayerOfTheGameTakesTheIce)
{
    tNormalGame match;
    tGame* savedMatch = pTheGame;
    pTheGame = &match;
    tGameData* data = game->GetGameData();
    const struct {
        int side;        // whose player is the star
        int star;        // his roster slot
        int skaters[5];
        int goalie;
        const char* what;
    } cases[] = {
        {0, 9, {9, 14, 15, 3, 4}, 1, "a skater off the line takes the centre"},
        {0, 3, {3, 14, 15, 2, 4}, 1, "the line's left wing moves to centre"},
        {0, 0, {2, 14, 15, 3, 4}, 0, "the other goalie goes in"},
        {1, 9, {2, 14, 15, 3, 4}, 1, "the other side's star stays off this side's ice"},
    };
    for (const auto& c : cases) {
        // Sudden death decided: the side of the star won it.
        data->period = 4;
        data->score[c.side] = 1;
        data->score[1 - c.side] = 0;
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
                *game->GetPlayerGameStats(side, slot) = tPlayerGameStats{};
        tPlayerGameStats* s = game->GetPlayerGameStats(c.side, c.star);
        s->timeOnIce = 0.5f;
        s->goals = 3;
        team.SetPlayersOnIce();
        ExpectSkaters(c.skaters, c.what);
        EXPECT_EQ(OnIce().goalie, c.goalie) << c.what;
    }
    // Not over yet: the line-up is the line's.
    data->period = 2;
    team.SetPlayersOnIce();
    ExpectSkaters({2, 14, 15, 3, 4}, "during the match");
    EXPECT_EQ(OnIce().goalie, 1);
    pTheGame = savedMatch;
}

TEST_F(LineupTest, PenalizedPlayersAreDressedForTheFaceoffAndThenTakenToTheBox)
{
    tNormalGame match;
    tGame* savedMatch = pTheGame;
    pTheGame = &match;
    const struct {
        int penalized;
        int faceoff;  // who takes the draw
        const char* what;
    } cases[] = {
        {2, 3, "the line's centre"},
        {9, 2, "a forward of another line"},
    };
    for (const auto& c : cases) {
        tTeam side(0);
        // The side's own box when it makes one, else the test's.
        std::unique_ptr<tPenaltyBox> own;
        if (side.m_pPenaltyBox == nullptr) {
            own = std::make_unique<tPenaltyBox>(&side);
            side.m_pPenaltyBox = own.get();
        }
        tPenaltyBox& sideBox = *side.m_pPenaltyBox;
        sideBox.nNumActivePenalties = 1;
        sideBox.aActivePenalties[0]->nRosterNumber = c.penalized;

        side.ResetOnIceData();
        ASSERT_NE(side.GetOnIcePlayerFromRosterNumber(c.penalized), nullptr) << c.what;
        sideBox.AddPenalizedPlayers();

        tPlayer* served = sideBox.aActivePenalties[0]->pPlayer;
        ASSERT_NE(served, nullptr) << c.what;
        EXPECT_EQ(served->nRosterNumber, c.penalized) << c.what;
        EXPECT_EQ(side.GetOnIcePlayerFromRosterNumber(c.penalized), nullptr) << c.what;
        EXPECT_EQ(side.m_nNumOnIceSkaters, 4) << c.what;
        ASSERT_NE(side.m_aNowPlaying[0], nullptr);
        EXPECT_EQ(side.m_aNowPlaying[0]->nRosterNumber, c.faceoff) << c.what;
        EXPECT_NE(side.GetGoalie(), nullptr) << c.what;

        side.KillOnIceData();
        if (own != nullptr)
            side.m_pPenaltyBox = nullptr;
    }
    delete pPuck;
    pPuck = nullptr;
    pTheGame = savedMatch;
}

// The side is dressed again for the star of the game with no faceoff (and
// so no new play) after it: the receiver of its last pass goes with the
// players that go, and nothing names them afterwards.
TEST_F(LineupTest, DressingTheSideAgainForgetsTheLastPassReceiver)
{
    tNormalGame match;
    tGame* savedMatch = pTheGame;
    pTheGame = &match;
    {
        tTeam side(0);
        side.ResetOnIceData();
        ASSERT_NE(side.m_aNowPlaying[1], nullptr);
        side.m_pLastPassReceiver = side.m_aNowPlaying[1];
        side.ResetOnIceData();
        EXPECT_EQ(side.m_pLastPassReceiver, nullptr);
        ASSERT_NE(side.m_aNowPlaying[1], nullptr);
        side.m_pLastPassReceiver = side.m_aNowPlaying[1];
        side.KillOnIceData();
        EXPECT_EQ(side.m_pLastPassReceiver, nullptr);
    }
    delete pPuck;
    pPuck = nullptr;
    pTheGame = savedMatch;
}

// A regular match of the fixture's two small sides (two skaters and a
// goalie each), with the two goals and the match database.
class TeamMeterTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &game;
        match = new tNormalGame;
        pTheGame = match;
        PlayerFixture::SetUp();
        CreateNets();
        savedAmounts[0] = g_fInfractionAmountInterference;
        savedAmounts[1] = g_fInfractionAmountPassInterference;
        savedAmounts[2] = g_fInfractionAmountLoosePuckInterference;
        savedAmounts[3] = g_fInfracitonAmountCheckFromBehind;
        savedAmounts[4] = g_fInfractionMeterLossPerSecond;
        g_fInfractionAmountInterference = 50.0f;
        g_fInfractionAmountPassInterference = 60.0f;
        g_fInfractionAmountLoosePuckInterference = 10.0f;
        g_fInfracitonAmountCheckFromBehind = 5.0f;
        g_fInfractionMeterLossPerSecond = 1.0f;
        for (int side = 0; side < 2; ++side) {
            fire[side] = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, &tTeam::FireCallback, false);
            fire[side]->ulCallbackParam1 = reinterpret_cast<unsigned long>(&teams[side]);
            teams[side].m_pOnFireClock = fire[side];
        }
        // The away goalie in his crease, the puck nobody's.
        const bVector2& net = pPositiveNet->GetPositionVector2();
        goalies[1]->m_ePosition = pGoal;
        goalies[1]->Teleport(bVector3(net.x, net.y - 1.0f, 0.0f));
    }
    void TearDown() override
    {
        for (int side = 0; side < 2; ++side) {
            teams[side].m_pOnFireClock = nullptr;
            delete fire[side];
        }
        g_fInfractionAmountInterference = savedAmounts[0];
        g_fInfractionAmountPassInterference = savedAmounts[1];
        g_fInfractionAmountLoosePuckInterference = savedAmounts[2];
        g_fInfracitonAmountCheckFromBehind = savedAmounts[3];
        g_fInfractionMeterLossPerSecond = savedAmounts[4];
        DestroyNets();
        PlayerFixture::TearDown();
        pTheGame = nullptr;
        delete match;
        cDBGame::mDBGameInstance = savedGame;
    }

    // He plays that animation (only its row matters to the referee).
    void Playing(tPlayer& p, eAnimIndex anim)
    {
        infos[next].eAnimId = anim;
        p.pAnimations[0]->pAnimInfo = &infos[next];
        next = (next + 1) % 4;
    }
    void Moving(tPlayer& p, float speed) { p.SetVelocity(bVector3(0.0f, speed, 0.0f)); }
    // The away goalie this far in front of his net.
    void GoalieOut(float metres)
    {
        const bVector2& net = pPositiveNet->GetPositionVector2();
        goalies[1]->Teleport(bVector3(net.x, net.y - metres, 0.0f));
        ++tPositionTable::VectorCacheCycle;
    }
    tPlayer& Offender() { return *skaters[0][0]; }
    tPlayer& Victim() { return *skaters[1][0]; }

    cDBGame game;
    cDBGame* savedGame = nullptr;
    tNormalGame* match = nullptr;
    tClock* fire[2] = {};
    tAnimInfo infos[4];
    int next = 0;
    float savedAmounts[5] = {};
};

TEST_F(TeamMeterTest, EachFoulAddsItsAmountAndAFullMeterStaysFull)
{
    const struct {
        eInfractionType type;
        float before, after;
    } cases[] = {
        {eIT_INTERFERENCE, 0.0f, 50.0f},
        {eIT_PASS_INTERFERENCE, 10.0f, 70.0f},
        {eIT_LOOSE_PUCK_INTERFERENCE, 10.0f, 20.0f},
        {eIT_CHECK_FROM_BEHIND, 10.0f, 15.0f},
        {eIT_TEST, 10.0f, 10.0f},
        // Reaching the maximum calls a penalty; the meter then stands at it
        // until the match serves the penalty.
        {eIT_INTERFERENCE, 50.0f, 100.0f},
        {eIT_PASS_INTERFERENCE, 90.0f, 100.0f},
        {eIT_LOOSE_PUCK_INTERFERENCE, 99.0f, 100.0f},
        // After a call the meter drains from its maximum: a foul worth at
        // least what it has lost since calls again, a smaller one does not.
        {eIT_LOOSE_PUCK_INTERFERENCE, 90.0f, 100.0f},
        {eIT_LOOSE_PUCK_INTERFERENCE, 85.0f, 95.0f},
    };
    for (const auto& c : cases) {
        teams[0].m_fInfractionMeter = c.before;
        EXPECT_FALSE(teams[0].AddInfraction(c.type, &Offender(), &Victim()));
        EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, c.after) << c.type << " from " << c.before;
    }
}

TEST_F(TeamMeterTest, FoulsOutsideRunningPlayOrByAGoalieOrAgainstASideTwoShortAreIgnored)
{
    const auto expectIgnored = [&](const char* what) {
        teams[0].m_fInfractionMeter = 20.0f;
        EXPECT_FALSE(teams[0].AddInfraction(eIT_INTERFERENCE, &Offender(), &Victim()));
        EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, 20.0f) << what;
    };
    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    expectIgnored("after the whistle");
    tGame::ePlaySubState = PSS_GAME_PLAY;

    teams[0].m_fInfractionMeter = 20.0f;
    EXPECT_FALSE(teams[0].AddInfraction(eIT_INTERFERENCE, goalies[0], &Victim()));
    EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, 20.0f) << "by a goalie";

    teams[0].m_nNumOnIcePlayers = 1;
    expectIgnored("two short");
    teams[0].m_nNumOnIcePlayers = 2;
    teams[0].m_fInfractionMeter = 20.0f;
    teams[0].AddInfraction(eIT_INTERFERENCE, &Offender(), &Victim());
    EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, 70.0f) << "one short";
    teams[0].m_nNumOnIcePlayers = 3;

    pTheGame = nullptr;
    expectIgnored("outside a regular match");
    pTheGame = match;
}

TEST_F(TeamMeterTest, RunningTheGoalieOverInHisCreaseIsInterferenceAtOnce)
{
    const struct {
        float out;        // the goalie's distance from his net
        float heldPuck;   // seconds he has had it; 0 when not his
        float before, after;
        bool commentary;  // "no penalty" for hitting the goalie
    } cases[] = {
        {1.0f, 0.0f, 20.0f, 120.0f, false},
        {2.5f, 0.0f, 0.0f, 100.0f, false},
        {2.6f, 0.0f, 20.0f, 20.0f, true},
        {6.0f, 0.0f, 60.0f, 60.0f, true},
        // Far out with the meter already full: a check penalty instead.
        {6.0f, 0.0f, 100.0f, 100.0f, true},
        {1.0f, 2.0f, 20.0f, 120.0f, false},
        // Out to play the puck and kept it: fair game.
        {1.0f, 3.5f, 20.0f, 20.0f, true},
    };
    for (const auto& c : cases) {
        GoalieOut(c.out);
        puck->m_pPrevOwner = c.heldPuck > 0.0f ? goalies[1] : nullptr;
        puck->m_pPossessionClock->counter = c.heldPuck;
        teams[0].m_fInfractionMeter = c.before;
        Deliver();
        EXPECT_FALSE(teams[0].AddInfraction(eIT_HITTING_GOALIE, &Offender(), goalies[1]));
        EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, c.after) << c.out << " m, puck " << c.heldPuck << " s";
        const std::vector<aitest::Heard> h = Deliver();
        int noPenalty = 0;
        for (const aitest::Heard& e : h)
            noPenalty += e.type == ET_COMMENTARY_GENERIC && e.subType == eCOMMENT_CC_NoPenalty_HitTheGoalie;
        EXPECT_EQ(noPenalty, c.commentary ? 1 : 0) << c.out << " m, puck " << c.heldPuck << " s";
    }
}

TEST_F(TeamMeterTest, ACheckPenaltyIsNamedByWhatTheVictimAndOffenderAreDoing)
{
    const struct {
        eAnimIndex victim, offender;
        float speed;
        ePenaltyReason reason;
    } cases[] = {
        {ANM_STUMBLE_FROM_F, ANM_SKATE, 12.0f, ePR_NUM_PENALTY_REASONS},
        {ANM_STUMBLE_FROM_L, ANM_SKATE, 0.0f, ePR_NUM_PENALTY_REASONS},
        {ANM_STUMBLE_FROM_B, ANM_SKATE, 0.0f, ePR_NUM_PENALTY_REASONS},
        {ANM_STUMBLE_FROM_R, ANM_SKATE, 0.0f, ePR_NUM_PENALTY_REASONS},
        {ANM_HIT_BOARDS_FRONT, ANM_SKATE, 12.0f, ePR_BOARDING},
        {ANM_HIT_BOARDS_BACK, ANM_SKATE, 0.0f, ePR_BOARDING},
        {ANM_HIT_OVER_BOARDS_FRONT, ANM_SKATE, 0.0f, ePR_BOARDING},
        {ANM_HIT_OVER_BOARDS_BACK, ANM_SKATE, 0.0f, ePR_BOARDING},
        {ANM_SKATE, ANM_GRAB_FROM_BEHIND_0300, 10.0f, ePR_CHARGING},
        {ANM_SKATE, ANM_GRAB_FROM_BEHIND_0300, 9.9f, ePR_ROUGHING},
        {ANM_SKATE, ANM_GRAB_FROM_BEHIND_0900, 0.0f, ePR_ROUGHING},
        {ANM_SKATE, ANM_SKATE, 9.9f, ePR_INTERFERENCE},
    };
    for (const auto& c : cases) {
        Playing(Victim(), c.victim);
        Playing(Offender(), c.offender);
        Moving(Offender(), c.speed);
        EXPECT_EQ(tTeam::ChooseCheckPenalty(&Offender(), &Victim()), c.reason)
            << "victim " << c.victim << ", offender " << c.offender << " at " << c.speed;
    }
}

TEST_F(TeamMeterTest, ACrossCheckIsSeenHalfTheTimeByTheMatchsOwnDraw)
{
    Playing(Victim(), ANM_SKATE);
    Moving(Offender(), 0.0f);
    int crossChecks = 0, interference = 0;
    const eAnimIndex checks[] = {ANM_CROSSCHECK_STANDING, ANM_CROSSCHECK_1200_PHASE_L, ANM_CROSSCHECK_1200_PHASE_R};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Playing(Offender(), checks[seed % 3]);
        g_unGameRandomSeed = seed;
        const bool seen = GameRandomDebug(2, __FILE__, __LINE__) != 0;
        g_unGameRandomSeed = seed;
        const ePenaltyReason r = tTeam::ChooseCheckPenalty(&Offender(), &Victim());
        EXPECT_EQ(r, seen ? ePR_CROSSCHECK : ePR_INTERFERENCE) << seed;
        crossChecks += r == ePR_CROSSCHECK;
        interference += r == ePR_INTERFERENCE;
    }
    EXPECT_GT(crossChecks, 10);
    EXPECT_GT(interference, 10);
}

TEST_F(TeamMeterTest, ACheckOnAStumblingVictimCallsNothingButFillsTheMeter)
{
    Playing(Victim(), ANM_STUMBLE_FROM_F);
    teams[0].m_fInfractionMeter = 60.0f;
    EXPECT_FALSE(teams[0].AddInfraction(eIT_INTERFERENCE, &Offender(), &Victim()));
    EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, 100.0f);
}

TEST_F(TeamMeterTest, TheMeterEmptiesOverTimeButNeverBelowZero)
{
    teams[0].m_fInfractionMeter = 30.0f;
    teams[0].UpdateInfractionMeter(2.0f);
    EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, 28.0f);
    g_fInfractionMeterLossPerSecond = 0.5f;
    teams[0].UpdateInfractionMeter(10.0f);
    EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, 23.0f);
    teams[0].UpdateInfractionMeter(100.0f);
    EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, 0.0f);
}

TEST_F(TeamMeterTest, AComputerSideWantsAChangeForASpentGoalieOrTwoTiredSkaters)
{
    tGameSettings* s = game.GetGameSettings();
    game.GetAdvancedSettings()->g_fatigue = 1.0f;  // tiring = the other side's multiplier
    const struct {
        int controllers;
        bool goalieOn;
        float goalieEnergy, otherMultiplier;
        int lineChanges;
        int hitsLeft[2];
        bool wanted;
    } cases[] = {
        {0, true, 50.0f, 1.0f, 1, {5, 5}, false},
        {0, true, 9.0f, 1.1f, 0, {5, 5}, true},
        {0, true, 10.0f, 1.1f, 0, {5, 5}, false},
        // Against a side that tires him faster his energy does not count.
        {0, true, 9.0f, 1.25f, 0, {5, 5}, false},
        // Pulled for an extra attacker: he is not on the ice to change.
        {0, false, 9.0f, 1.0f, 0, {5, 5}, false},
        {0, true, 50.0f, 1.0f, 1, {1, 1}, true},
        {0, true, 50.0f, 1.0f, 1, {1, 2}, false},
        {0, true, 50.0f, 1.0f, 0, {0, 0}, false},
        {1, true, 9.0f, 1.0f, 1, {0, 0}, false},
    };
    for (const auto& c : cases) {
        teams[0].m_nNumberControllers = c.controllers;
        teams[0].m_nNumOnIcePlayers = c.goalieOn ? 3 : 2;
        goalies[0]->m_ePosition = pGoal;
        goalies[0]->m_fFatigueMeter = c.goalieEnergy;
        teams[1].m_fFatigueMultiplier = c.otherMultiplier;
        s->lineChangeHome = static_cast<uint8_t>(c.lineChanges);
        for (int i = 0; i < 2; ++i) {
            tPlayerGameStats* st = game.GetPlayerGameStats(0, skaters[0][i]->nRosterNumber);
            st->fFatiguePercent = 0.0f;
            st->nHitsToFall = static_cast<uint8_t>(c.hitsLeft[i]);
        }
        EXPECT_EQ(teams[0].NeedsLineChange(), c.wanted)
            << c.controllers << " pads, goalie " << c.goalieEnergy << ", hits " << c.hitsLeft[0] << c.hitsLeft[1];
    }
    teams[0].m_nNumberControllers = 0;
    teams[0].m_nNumOnIcePlayers = 3;
}

TEST_F(TeamMeterTest, AnOpponentPenaltysFireDoesNotTimeOutAWonFightsDoes)
{
    teams[1].m_bOnFire = 1;
    teams[0].InitiateFire(FC_OPPONENT_PENALTY);
    EXPECT_TRUE(teams[0].m_bOnFire);
    EXPECT_FALSE(teams[1].m_bOnFire);
    teams[0].StartOnFireClocks();
    RunClocks(40.0f);
    EXPECT_TRUE(teams[0].m_bOnFire);

    // The other side's turn: a won fight burns for 30 s of play.
    teams[1].InitiateFire(FC_WIN_FIGHT);
    EXPECT_FALSE(teams[0].m_bOnFire);
    EXPECT_FLOAT_EQ(fire[1]->end, 30.0f);
    teams[1].StartOnFireClocks();
    RunClocks(20.0f);
    teams[1].StopOnFireClocks();
    RunClocks(20.0f);
    EXPECT_TRUE(teams[1].m_bOnFire);
    teams[1].StartOnFireClocks();
    RunClocks(11.0f);
    EXPECT_FALSE(teams[1].m_bOnFire);

    // A side off fire does not start its clock.
    teams[1].StartOnFireClocks();
    EXPECT_NE(fire[1]->eStatus, CLOCK_ON);
}

TEST_F(TeamMeterTest, WhatSetsASideOnFireDecidesHowLongItBurns)
{
    const struct {
        tFireContributors contributor;
        float end, scale;
    } cases[] = {
        {FC_OPPONENT_PENALTY, 30.0f, 0.0f},
        {FC_WIN_FIGHT, 30.0f, 1.0f},
        {FC_TIMEOUT, 30.0f, 1.0f},
        // Anything else lights the fire on the clock as it stands.
        {FC_HIT, 7.0f, -2.0f},
        {FC_SCORE_SHORTHANDED, 7.0f, -2.0f},
    };
    for (const auto& c : cases) {
        teams[0].KillFire();
        teams[1].m_bOnFire = 1;
        fire[0]->Reset(3.0f, 7.0f, -2.0f);
        teams[0].InitiateFire(c.contributor);
        EXPECT_TRUE(teams[0].m_bOnFire) << c.contributor;
        EXPECT_FALSE(teams[1].m_bOnFire) << c.contributor;
        EXPECT_FLOAT_EQ(fire[0]->end, c.end) << c.contributor;
        EXPECT_FLOAT_EQ(fire[0]->fTimeScale, c.scale) << c.contributor;
        EXPECT_FLOAT_EQ(fire[0]->counter, c.end == 7.0f ? 3.0f : 0.0f) << c.contributor;
    }
}

TEST_F(TeamMeterTest, ASideAlreadyOnFireKeepsItsClock)
{
    teams[0].InitiateFire(FC_TIMEOUT);
    fire[0]->counter = 12.0f;
    teams[0].InitiateFire(FC_OPPONENT_PENALTY);
    EXPECT_FLOAT_EQ(fire[0]->counter, 12.0f);
    EXPECT_FLOAT_EQ(fire[0]->fTimeScale, 1.0f);
    teams[0].KillFire();
    EXPECT_FALSE(teams[0].m_bOnFire);
    // Contributions are not counted.
    teams[0].UpdateFireMeter(FC_HIT);
    teams[0].CheckOnFireConditions();
    EXPECT_EQ(teams[0].m_nFireMeter, 0);
    EXPECT_FALSE(teams[0].m_bOnFire);
}

TEST_F(TeamMeterTest, IceTimeIsCreditedAsAShareOfTheMatch)
{
    game.GetGameSettings()->periodLength = 5;  // a 900-second match
    tPlayerGameStats* st = game.GetPlayerGameStats(0, skaters[0][1]->nRosterNumber);
    st->timeOnIce = 0.0f;
    const tClock* clock = skaters[0][1]->m_pTimeOnIceClock;
    teams[0].StartTimeOnIceClocks();
    RunClocks(9.0f);
    const float first = clock->counter;
    EXPECT_NEAR(first, 9.0f, 0.5f);
    teams[0].StopTimeOnIceClocks();
    EXPECT_FLOAT_EQ(st->timeOnIce, first / 900.0f);
    EXPECT_EQ(clock->eStatus, CLOCK_OFF);
    // Stopped: a pause adds nothing, and stopping twice credits once.
    RunClocks(5.0f);
    teams[0].StopTimeOnIceClocks();
    EXPECT_FLOAT_EQ(st->timeOnIce, first / 900.0f);
    // The next shift counts from zero and adds to the first.
    teams[0].StartTimeOnIceClocks();
    EXPECT_FLOAT_EQ(clock->counter, 0.0f);
    RunClocks(4.5f);
    const float second = clock->counter;
    teams[0].StopTimeOnIceClocks();
    EXPECT_FLOAT_EQ(st->timeOnIce, first / 900.0f + second / 900.0f);
}

TEST_F(TeamMeterTest, OffensiveZoneTimeGoesToTheSideThatAttackedTheHalf)
{
    const struct {
        tPlaySubState state;
        float puckY;
        float home, away;  // seconds credited
    } cases[] = {
        // At a whistle: the half the puck is in now.
        {PSS_BLOW_WHISTLE, 10.0f, 4.0f, 0.0f},
        {PSS_BLOW_WHISTLE, -10.0f, 0.0f, 4.0f},
        // In running play the puck has just left the half it was in.
        {PSS_GAME_PLAY, 10.0f, 0.0f, 4.0f},
        {PSS_GAME_PLAY, -10.0f, 4.0f, 0.0f},
        {PSS_POST_WHISTLE, 10.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        tGame::ePlaySubState = c.state;
        puck->Teleport(bVector3(0.0f, c.puckY, 0.1f));
        puck->m_pOffensiveZonePossessionClock->counter = 4.0f;
        for (tTeam& t : teams) {
            t.m_fTimeInOffensiveZone = 1.0f;
            t.UpdateTimeInOffensiveZone();
        }
        EXPECT_FLOAT_EQ(teams[0].m_fTimeInOffensiveZone, 1.0f + c.home) << c.state << " at " << c.puckY;
        EXPECT_FLOAT_EQ(teams[1].m_fTimeInOffensiveZone, 1.0f + c.away) << c.state << " at " << c.puckY;
    }
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

TEST_F(TeamMeterTest, AComputerSideTwoUpInTheThirdPlaysSafe)
{
    tGameSettings* s = game.GetGameSettings();
    const struct {
        int skill, controllers, period, goals, against, style;
    } cases[] = {
        {2, 0, 3, 3, 1, 1}, {3, 0, 3, 4, 1, 1}, {2, 0, 3, 2, 1, 0}, {2, 0, 2, 3, 1, 0},
        {2, 0, 3, 1, 3, 0}, {1, 0, 3, 3, 1, 7}, {2, 1, 3, 3, 1, 7},
    };
    for (const auto& c : cases) {
        s->skillLevel = static_cast<uint8_t>(c.skill);
        teams[0].m_nNumberControllers = c.controllers;
        game.GetGameData()->period = c.period;
        game.GetTeamGameStats(0)->goals = static_cast<uint8_t>(c.goals);
        game.GetTeamGameStats(1)->goals = static_cast<uint8_t>(c.against);
        teams[0].m_nTeamPlayStyle = 7;  // untouched where the style is kept
        teams[0].UpdatePlayStyle();
        EXPECT_EQ(teams[0].m_nTeamPlayStyle, c.style)
            << "skill " << c.skill << ", period " << c.period << ", " << c.goals << "-" << c.against;
    }
    teams[0].m_nNumberControllers = 0;
}

// On the rink the goalie's distance from his net comes from the match's
// position table, refreshed each frame.
class RinkInfractionTest : public SceneFixture {};

TEST_F(RinkInfractionTest, TheGoaliesDistanceFromHisNetIsTheTablesOnTheRink)
{
    Scene& s = Build(2);
    tGoalie& goalie = *s.goalies[1];
    tTeam& offenders = s.teams[0];
    ASSERT_TRUE(pVtab->IsRegistered(goalie.m_VThandle));
    ASSERT_TRUE(pVtab->IsRegistered(pPositiveNet->m_VThandle));
    const struct {
        float y;  // where the away goalie stands, his net at the +y end
        float after;
    } cases[] = {
        {22.5f, 110.0f},
        {17.0f, 10.0f},
    };
    for (const auto& c : cases) {
        Scene::Place(goalie, 0.0f, c.y, 0xC000, ANM_STAND);
        s.Run(2);
        const float measured = pVtab->GetEntry(goalie.m_VThandle, pPositiveNet->m_VThandle)->r;
        EXPECT_EQ(measured <= 2.5f, c.after > 100.0f) << "measured " << measured << " at y " << c.y;
        offenders.m_fInfractionMeter = 10.0f;
        EXPECT_FALSE(offenders.AddInfraction(eIT_HITTING_GOALIE, s.skaters[0][0], &goalie));
        EXPECT_FLOAT_EQ(offenders.m_fInfractionMeter, c.after) << "at y " << c.y;
    }
}

}  // namespace
