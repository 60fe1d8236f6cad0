// The penalty box through the real sides and frames: how long penalties
// last, players taken off the ice to their seats and back through the door
// when their time is up, a power-play goal ending the oldest penalty, all
// penalties cancelled at once, and the side's fire going with the power play.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

// A tenth of this is a minor's 1 s; a fight's quarter 2.5 s.
constexpr float PERIOD_LENGTH = 10.0f;
constexpr int FRAMES_PER_SECOND = 60;

class PenaltyBoxTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(4);
        MakeBoxes();
        expiryRecorder = events->AddEventHandler(RecordExpiry, this, 1000, ED_ALL, 1);
    }
    void TearDown() override
    {
        events->RemoveEventHandler(expiryRecorder);
        DropBoxes();
        SceneFixture::TearDown();
    }

    // The boxes are the test's: a side lets go of its box before it goes.
    // Penalties are timed by the scene's match's period.
    void MakeBoxes()
    {
        ASSERT_NE(tGame::pGameClock, nullptr);
        tGame::pGameClock->m_fPeriodLen = PERIOD_LENGTH;
        for (int side = 0; side < 2; ++side) {
            boxes[side] = new tPenaltyBox(&scene->teams[side]);
            scene->teams[side].m_pPenaltyBox = boxes[side];
        }
    }
    void DropBoxes()
    {
        for (int side = 0; side < 2; ++side) {
            scene->teams[side].m_pPenaltyBox = nullptr;
            delete boxes[side];
            boxes[side] = nullptr;
        }
    }

    tTeam& Home() { return scene->teams[0]; }
    tTeam& Away() { return scene->teams[1]; }
    tSkater& HomeSkater(int i) { return *scene->skaters[0][i]; }

    // Frames of the match with the boxes updated as the match step does.
    void Frames(int n)
    {
        // The match step updates both boxes every frame.
        for (int i = 0; i < n; ++i)
            scene->Frame();
    }
    // Penalties on these home skaters, taken to the box and their clocks running.
    void Penalize(std::initializer_list<std::pair<int, ePenaltyReason>> who)
    {
        for (auto [skater, reason] : who)
            ASSERT_TRUE(boxes[0]->AddPlayerToBox(&HomeSkater(skater), reason));
        boxes[0]->AddPenalizedPlayers();
        boxes[0]->StartPenaltyClocks();
    }
    static bool OnIce(const tTeam& t, const tPlayer* p)
    {
        for (int i = 0; i < t.m_nNumOnIcePlayers; ++i)
            if (t.m_aNowPlaying[i] == p)
                return true;
        return false;
    }
    // Expiries of the home side's penalties delivered so far for that player.
    int Expired(int rosterNumber) const
    {
        int n = 0;
        for (const auto& [team, player] : expiries)
            n += team == 0 && player == rosterNumber;
        return n;
    }
    static int RecordExpiry(void* self, tEvent* e)
    {
        if (e->m_type == ET_PENALTY_EXPIRED)
            static_cast<PenaltyBoxTest*>(self)->expiries.emplace_back(e->Team, e->Players[0]);
        return 0;
    }

    tPenaltyBox* boxes[2] = {};
    std::vector<std::pair<int, int>> expiries;  // side, roster number
    tEventHandlerNode* expiryRecorder = nullptr;
};

TEST_F(PenaltyBoxTest, AFightCostsAQuarterOfThePeriodAndAnythingElseATenth)
{
    const struct {
        ePenaltyReason reason;
        float length;
    } cases[] = {
        {ePR_INTERFERENCE, 1.0f}, {ePR_GOALIE_INTERFERENCE, 1.0f}, {ePR_ROUGHING, 1.0f}, {ePR_BOARDING, 1.0f},
        {ePR_CROSSCHECK, 1.0f},   {ePR_CHARGING, 1.0f},            {ePR_FIGHTING, 2.5f},
    };
    for (const auto& c : cases) {
        tPenaltyBox box(&Home());
        tSkater& offender = HomeSkater(1);
        ASSERT_TRUE(box.AddPlayerToBox(&offender, c.reason)) << c.reason;
        const tPenaltyBoxEntry* entry = box.aActivePenalties[0];
        EXPECT_EQ(box.nNumActivePenalties, 1);
        EXPECT_FLOAT_EQ(entry->pPenaltyClock->end, c.length) << c.reason;
        EXPECT_FLOAT_EQ(entry->pPenaltyClock->counter, 0.0f);
        EXPECT_EQ(entry->ePenaltyType, c.reason);
        EXPECT_EQ(entry->nRosterNumber, offender.nRosterNumber);
        // Called, not yet seated: he plays on until the faceoff.
        EXPECT_EQ(entry->pPlayer, nullptr);
        EXPECT_EQ(offender.m_pPenaltyBoxEntry, entry);
        EXPECT_TRUE(box.IsPlayerPenalized(offender.nRosterNumber));
        EXPECT_FALSE(box.IsPlayerPenalized(HomeSkater(0).nRosterNumber));
        offender.m_pPenaltyBoxEntry = nullptr;
    }
}

TEST_F(PenaltyBoxTest, SeatsAreBesideTheTimekeeperOnEachSidesHalf)
{
    for (int side = 0; side < 2; ++side)
        for (int seat = 0; seat < tPenaltyBox::MAX_PENALTIES; ++seat) {
            const bVector3& at = boxes[side]->aActivePenalties[seat]->v3Location;
            EXPECT_FLOAT_EQ(at.x, -13.428f);
            EXPECT_FLOAT_EQ(at.y, (side == 0 ? -1.0f : 1.0f) * (seat == 0 ? 2.4f : 3.4f)) << side << seat;
            EXPECT_FLOAT_EQ(at.z, 0.0f);
        }
}

TEST_F(PenaltyBoxTest, AThirdPenaltyIsRefused)
{
    ASSERT_TRUE(boxes[0]->AddPlayerToBox(&HomeSkater(0), ePR_ROUGHING));
    ASSERT_TRUE(boxes[0]->AddPlayerToBox(&HomeSkater(1), ePR_CHARGING));
    EXPECT_FALSE(boxes[0]->AddPlayerToBox(&HomeSkater(2), ePR_BOARDING));
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 2);
    EXPECT_EQ(HomeSkater(2).m_pPenaltyBoxEntry, nullptr);
    EXPECT_FALSE(boxes[0]->IsPlayerPenalized(HomeSkater(2).nRosterNumber));
    EXPECT_FALSE(boxes[0]->AddPlayerToBox(nullptr, ePR_ROUGHING));
}

TEST_F(PenaltyBoxTest, ThePenalizedSkaterLeavesTheIceForHisSeat)
{
    tSkater& offender = HomeSkater(1);
    Penalize({{1, ePR_ROUGHING}});
    const tPenaltyBoxEntry* entry = boxes[0]->aActivePenalties[0];
    EXPECT_EQ(entry->pPlayer, &offender);
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 3);
    EXPECT_EQ(Home().m_nNumOnIcePlayers, 4);
    EXPECT_FALSE(OnIce(Home(), &offender));
    EXPECT_EQ(Home().m_aNowPlaying[4], &offender);
    EXPECT_EQ(offender.m_nIndex, 4);
    EXPECT_EQ(offender.m_ePosition, pNoPosition);
    const bVector4& at = offender.Current().a.v4Position;
    EXPECT_NEAR(at.x, -13.428f, 1e-4f);
    EXPECT_NEAR(at.y, -2.4f, 1e-4f);
    // Seated again at the next faceoff: nothing moves twice.
    boxes[0]->AddPenalizedPlayers();
    EXPECT_EQ(Home().m_nNumOnIcePlayers, 4);
}

TEST_F(PenaltyBoxTest, APenaltyOnAPlayerOffTheIceIsServedByTheLastSkaterOnIt)
{
    // The spare on the bench took the penalty; he is not on the ice at the
    // faceoff, so somebody who is goes in his place.
    tSkater* spare = scene->AddSpare(0, 20);
    ASSERT_NE(spare, nullptr);
    ASSERT_TRUE(boxes[0]->AddPlayerToBox(spare, ePR_CROSSCHECK));
    tSkater& last = HomeSkater(3);
    boxes[0]->AddPenalizedPlayers();
    const tPenaltyBoxEntry* entry = boxes[0]->aActivePenalties[0];
    EXPECT_EQ(entry->pPlayer, &last);
    EXPECT_EQ(entry->nRosterNumber, last.nRosterNumber);
    EXPECT_EQ(last.m_pPenaltyBoxEntry, entry);
    EXPECT_FALSE(OnIce(Home(), &last));
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 3);
}

TEST_F(PenaltyBoxTest, WhenTimeIsUpHeComesBackThroughTheDoorAndThePowerPlayEnds)
{
    tSkater& offender = HomeSkater(2);
    Penalize({{2, ePR_INTERFERENCE}});
    Away().InitiateFire(FC_OPPONENT_PENALTY);
    ASSERT_TRUE(Away().m_bOnFire);

    Frames(FRAMES_PER_SECOND - 5);
    EXPECT_FALSE(OnIce(Home(), &offender));
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 1);
    EXPECT_TRUE(Away().m_bOnFire);

    // Out on the frame his time is up, at the box door (the boards have
    // had one physics step to push him off them).
    for (int i = 0; i < 10 && boxes[0]->nNumActivePenalties > 0; ++i)
        Frames(1);
    EXPECT_NEAR(offender.Current().a.v4Position.x, -11.658f, 0.3f);
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 0);
    EXPECT_TRUE(OnIce(Home(), &offender));
    EXPECT_EQ(Home().m_aNowPlaying[0], &offender);
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 4);
    EXPECT_EQ(Home().m_nNumOnIcePlayers, 5);
    EXPECT_EQ(offender.m_pPenaltyBoxEntry, nullptr);
    EXPECT_FALSE(Away().m_bOnFire);
    // His shift starts afresh.
    EXPECT_EQ(offender.m_pTimeOnIceClock->eStatus, CLOCK_ON);
    EXPECT_LT(offender.m_pTimeOnIceClock->counter, 0.5f);
    Frames(1);
    EXPECT_EQ(Expired(offender.nRosterNumber), 1);
}

TEST_F(PenaltyBoxTest, APenaltyThatRunsOutBeforeHeIsSeatedLeavesHimOwingNothing)
{
    tSkater& offender = HomeSkater(1);
    ASSERT_TRUE(boxes[0]->AddPlayerToBox(&offender, ePR_ROUGHING));
    boxes[0]->StartPenaltyClocks();
    Frames(FRAMES_PER_SECOND + 5);
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 0);
    EXPECT_EQ(offender.m_pPenaltyBoxEntry, nullptr);
    EXPECT_TRUE(OnIce(Home(), &offender));
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 4);
    Frames(1);
    EXPECT_EQ(Expired(offender.nRosterNumber), 1);
}

TEST_F(PenaltyBoxTest, TheRemainingPenaltyMovesFirstWhenTheFirstOneEnds)
{
    tSkater& minor = HomeSkater(0);
    tSkater& fighter = HomeSkater(1);
    Penalize({{0, ePR_CHARGING}, {1, ePR_FIGHTING}});
    tPenaltyBoxEntry* fight = boxes[0]->aActivePenalties[1];
    Away().InitiateFire(FC_OPPONENT_PENALTY);

    Frames(FRAMES_PER_SECOND + 5);
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 1);
    EXPECT_EQ(boxes[0]->aActivePenalties[0], fight);
    EXPECT_EQ(fight->pPlayer, &fighter);
    EXPECT_TRUE(OnIce(Home(), &minor));
    EXPECT_FALSE(OnIce(Home(), &fighter));
    EXPECT_TRUE(boxes[0]->IsPlayerPenalized(fighter.nRosterNumber));
    EXPECT_FALSE(boxes[0]->IsPlayerPenalized(minor.nRosterNumber));
    // Still a man short: the other side keeps its fire.
    EXPECT_TRUE(Away().m_bOnFire);

    // The fight's 2.5 s.
    Frames(FRAMES_PER_SECOND + FRAMES_PER_SECOND / 2);
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 0);
    EXPECT_TRUE(OnIce(Home(), &fighter));
    EXPECT_FALSE(Away().m_bOnFire);
    Frames(1);
    EXPECT_EQ(Expired(minor.nRosterNumber), 1);
    EXPECT_EQ(Expired(fighter.nRosterNumber), 1);
}

TEST_F(PenaltyBoxTest, BothPenaltiesEndingInOneFrameBringBothBack)
{
    Penalize({{0, ePR_ROUGHING}, {3, ePR_BOARDING}});
    Away().InitiateFire(FC_OPPONENT_PENALTY);
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 2);
    Frames(FRAMES_PER_SECOND + 5);
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 0);
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 4);
    EXPECT_TRUE(OnIce(Home(), &HomeSkater(0)));
    EXPECT_TRUE(OnIce(Home(), &HomeSkater(3)));
    EXPECT_FALSE(Away().m_bOnFire);
    Frames(1);
    EXPECT_EQ(Expired(HomeSkater(0).nRosterNumber), 1);
    EXPECT_EQ(Expired(HomeSkater(3).nRosterNumber), 1);
}

TEST_F(PenaltyBoxTest, StoppedClocksKeepPlayersInTheBox)
{
    Penalize({{1, ePR_ROUGHING}});
    Frames(FRAMES_PER_SECOND / 2);
    boxes[0]->StopPenaltyClocks();
    const float served = boxes[0]->aActivePenalties[0]->pPenaltyClock->counter;
    Frames(2 * FRAMES_PER_SECOND);
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 1);
    EXPECT_FLOAT_EQ(boxes[0]->aActivePenalties[0]->pPenaltyClock->counter, served);
    boxes[0]->StartPenaltyClocks();
    Frames(FRAMES_PER_SECOND);
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 0);
}

// A power-play goal: which of two penalties ends, by their kinds and how
// long each has run.
TEST_F(PenaltyBoxTest, APowerPlayGoalEndsTheLongestRunningPenaltyButNeverAFight)
{
    const struct {
        ePenaltyReason first, second;
        float firstServed, secondServed;
        int ended;  // entry that ends, -1 for none
    } cases[] = {
        {ePR_ROUGHING, ePR_CHARGING, 0.6f, 0.2f, 0},
        {ePR_ROUGHING, ePR_CHARGING, 0.2f, 0.6f, 1},
        {ePR_FIGHTING, ePR_CHARGING, 0.6f, 0.2f, 1},
        {ePR_FIGHTING, ePR_FIGHTING, 0.6f, 0.2f, -1},
        // A penalty called this very moment has not begun: it stays.
        {ePR_ROUGHING, ePR_CHARGING, 0.0f, 0.0f, -1},
        {ePR_FIGHTING, ePR_CHARGING, 0.5f, 0.0f, -1},
    };
    for (const auto& c : cases) {
        DropBoxes();
        Build(4);
        MakeBoxes();

        tSkater* players[2] = {&HomeSkater(0), &HomeSkater(1)};
        Penalize({{0, c.first}, {1, c.second}});
        boxes[0]->StopPenaltyClocks();
        boxes[0]->aActivePenalties[0]->pPenaltyClock->counter = c.firstServed;
        boxes[0]->aActivePenalties[1]->pPenaltyClock->counter = c.secondServed;
        tPenaltyBoxEntry* kept = c.ended == 0 ? boxes[0]->aActivePenalties[1] : boxes[0]->aActivePenalties[0];

        boxes[0]->RemoveOldestPenalty();
        if (c.ended < 0) {
            EXPECT_EQ(boxes[0]->nNumActivePenalties, 2);
            EXPECT_EQ(Home().m_nNumOnIceSkaters, 2);
            continue;
        }
        EXPECT_EQ(boxes[0]->nNumActivePenalties, 1);
        EXPECT_EQ(boxes[0]->aActivePenalties[0], kept) << c.first << c.second;
        EXPECT_TRUE(OnIce(Home(), players[c.ended]));
        EXPECT_FALSE(OnIce(Home(), players[1 - c.ended]));
        EXPECT_EQ(Home().m_nNumOnIceSkaters, 3);
        EXPECT_EQ(players[c.ended]->m_pPenaltyBoxEntry, nullptr);
        // A goal is not an expiry: nothing is posted.
        Frames(1);
        EXPECT_EQ(Expired(players[c.ended]->nRosterNumber), 0);
    }
}

TEST_F(PenaltyBoxTest, CancellingBringsEveryoneBackAndPutsTheOtherSidesFireOut)
{
    Penalize({{0, ePR_FIGHTING}, {2, ePR_ROUGHING}});
    Away().InitiateFire(FC_OPPONENT_PENALTY);
    boxes[0]->CancelAllPenalties();
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 0);
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 4);
    EXPECT_TRUE(OnIce(Home(), &HomeSkater(0)));
    EXPECT_TRUE(OnIce(Home(), &HomeSkater(2)));
    EXPECT_FALSE(Away().m_bOnFire);
    EXPECT_FALSE(boxes[0]->IsPlayerPenalized(HomeSkater(0).nRosterNumber));
    Frames(1);
    EXPECT_EQ(Expired(HomeSkater(0).nRosterNumber), 1);
    EXPECT_EQ(Expired(HomeSkater(2).nRosterNumber), 1);
}

TEST_F(PenaltyBoxTest, RemovingThePlayersKeepsThePenalties)
{
    Penalize({{1, ePR_ROUGHING}});
    boxes[0]->RemovePenalizedPlayers();
    EXPECT_EQ(boxes[0]->nNumActivePenalties, 1);
    EXPECT_EQ(boxes[0]->aActivePenalties[0]->pPlayer, nullptr);
    EXPECT_TRUE(boxes[0]->IsPlayerPenalized(HomeSkater(1).nRosterNumber));
    EXPECT_TRUE(OnIce(Home(), &HomeSkater(1)));
    EXPECT_EQ(Home().m_nNumOnIceSkaters, 4);
}

TEST_F(PenaltyBoxTest, GoalieInterferencePutsTheSidesOwnFireOut)
{
    Home().InitiateFire(FC_WIN_FIGHT);
    ASSERT_TRUE(boxes[0]->AddPlayerToBox(&HomeSkater(0), ePR_ROUGHING));
    EXPECT_TRUE(Home().m_bOnFire);
    ASSERT_TRUE(boxes[0]->AddPlayerToBox(&HomeSkater(1), ePR_GOALIE_INTERFERENCE));
    EXPECT_FALSE(Home().m_bOnFire);
}

}  // namespace
