// The match-wide side of the live statistics: periods and their roll-up,
// arena entry and exit, pauses, disconnected pads, the arcade winnings and
// the shootout that counts nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/ai/control.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBStats.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "tests/Global/db/MatchScript.h"

namespace {

using dbtest::MatchTest;
using dbtest::Users;

constexpr int HOME = eHOME;
constexpr int AWAY = eAWAY;

// Puts the front end in an area for one test.
class StatsAreaTest : public MatchTest {
protected:
    // The base goes first so that the match stands before the front end is published. The area
    // itself is chosen in each test, ahead of the events that depend on it.
    void SetUp() override
    {
        MatchTest::SetUp();
        pFEManager = &fe;
    }
    // The reverse order of SetUp. The global points at a member of this fixture, so it must be
    // cleared before the fixture is destroyed.
    void TearDown() override
    {
        pFEManager = nullptr;
        MatchTest::TearDown();
    }
    cFEManager fe;
};

// Intermission copies the running period figures into that period's block, clears them and moves
// the period on. The whole-match figures are kept separately and must come through unchanged.
TEST_F(MatchTest, EachIntermissionStoresThePeriodAndStartsAfresh)
{
    // Period 1: two home shots and a goal; period 2: an away hit.
    m->At(1, 15, 0);
    m->Shot(HOME, 3);
    m->At(1, 9, 30);
    m->Shot(HOME, 4);
    m->Goal(HOME, 4);
    m->Intermission();
    EXPECT_EQ(m->data->period, 2);
    m->At(2, 18, 0);
    m->Hit(AWAY, 7, 3);
    m->Shot(AWAY, 8);
    m->Intermission();
    EXPECT_EQ(m->data->period, 3);

    // The blocks are indexed from zero, so period 1 is [0]; the query at the end takes the period
    // number itself.
    const tTeamPeriodStats& first = m->game->mTeamsPeriodsStats[HOME][0];
    EXPECT_EQ(first.shots, 2);
    EXPECT_EQ(first.goals, 1);
    EXPECT_EQ(first.hits, 0);
    // The later of the two home shots, at 9:30, overwrites the one at 15:00: 9 * 60 + 30 = 570.
    EXPECT_FLOAT_EQ(first.lastShotTime, 9 * 60 + 30);
    const tTeamPeriodStats& second = m->game->mTeamsPeriodsStats[AWAY][1];
    EXPECT_EQ(second.shots, 1);
    EXPECT_EQ(second.hits, 1);
    EXPECT_EQ(m->game->mTeamsPeriodsStats[HOME][1].shots, 0);
    // The period figures start again; the match's stay.
    EXPECT_EQ(m->CP(HOME).shots, 0);
    EXPECT_EQ(m->CP(AWAY).hits, 0);
    EXPECT_EQ(m->PG(AWAY, 0).u.g.shotsAgainst, 0);
    EXPECT_EQ(m->PG(HOME, 0).u.g.shotsAgainst, 0);
    // The goalie faced two shots in period 1; his match figure keeps them although his period
    // figure is back at 0.
    EXPECT_EQ(m->G(AWAY, 0).u.g.shotsAgainst, 2);
    EXPECT_EQ(m->T(HOME).shots, 2);
    // The store's query reads the blocks by period.
    EXPECT_EQ(m->game->GetTeamPeriodStats(HOME, 1)->goals, 1);
}

// Every period from the fourth on is added to block [3]. Period 4 brings one shot and one goal,
// period 5 two shots, one goal and one hit, so the block ends with 3, 2 and 1.
TEST_F(MatchTest, OvertimePeriodsShareTheLastBlock)
{
    m->At(3, 0, 1);
    m->Shot(AWAY, 5);
    m->Intermission();
    // Overtime: period 4, then period 5 (the tie breaker is off).
    m->At(4, 4, 0);
    m->Shot(HOME, 2);
    m->Goal(HOME, 2);
    m->Intermission();
    m->At(5, 2, 0);
    m->Shot(HOME, 3);
    m->Shot(HOME, 3);
    m->Hit(HOME, 3, 9);
    m->Goal(HOME, 3);
    // Not yet in the block: the fifth period is added when it ends.
    EXPECT_EQ(m->game->mTeamsPeriodsStats[HOME][3].goals, 1);
    m->Intermission();

    const tTeamPeriodStats& overtime = m->game->mTeamsPeriodsStats[HOME][3];
    EXPECT_EQ(overtime.shots, 3);
    EXPECT_EQ(overtime.goals, 2);
    EXPECT_EQ(overtime.hits, 1);
    // Times are not summed like the counts: the shots at 4:00 and 2:00 leave 0 in the shared
    // block.
    EXPECT_FLOAT_EQ(overtime.lastShotTime, 0.0f);
    EXPECT_EQ(m->game->mTeamsPeriodsStats[AWAY][2].shots, 1);
    EXPECT_EQ(m->data->period, 6);
}

TEST_F(MatchTest, APossessionRunningAtTheSirenCountsForItsUser)
{
    tPlayer& carrier = *m->players[HOME][1];
    // The human on the pad of user 2 drives him.
    tGlobalPadManager pads;
    tController controller(2);
    // Pins pad 2 to user 2, since the expectations below read that user's figures.
    ASSERT_EQ(pads.m_aPads[2]->m_nGlobalPadNumber, 2);
    carrier.m_pController = &controller;
    m->puck.pOwner = &carrier;
    m->puck.m_pPossessionClock->counter = 4.5f;
    // A starting value shows that the open possession is added and does not replace what was
    // there: 10 + 4.5 = 14.5.
    m->U(2).timeOfPossesion = 10.0f;
    m->Intermission();
    EXPECT_FLOAT_EQ(m->U(2).timeOfPossesion, 14.5f);

    // A computer carrier, or nobody, adds nothing.
    carrier.m_pController = nullptr;
    m->Intermission();
    m->puck.pOwner = nullptr;
    m->Intermission();
    EXPECT_FLOAT_EQ(m->U(2).timeOfPossesion, 14.5f);
}

TEST_F(MatchTest, TheShootoutCountsNothingButItsWhistleEndsTheMatch)
{
    // With the tie breaker on, period 4 is a shootout. In the overtime test it is off and the same
    // period counts as ordinary play.
    m->data->tieBreaker = 1;
    m->Goal(HOME, 4);
    m->At(3, 0, 40);
    m->Goal(AWAY, 9);
    m->At(4, 0, 0);
    m->Human(0, HOME);
    m->Shot(HOME, 5, 0);
    m->Goal(HOME, 5, -1, -1, Users{0});
    m->Penalty(AWAY, 6, ePR_CHARGING);
    m->Hit(AWAY, 6, 5);
    m->Faceoff(HOME, 2, 2);

    // The score is still the 1-1 from regulation, and the summary keeps just those two goals.
    EXPECT_EQ(m->Score(HOME), 1);
    EXPECT_EQ(m->Score(AWAY), 1);
    EXPECT_EQ(m->T(HOME).shots, 0);
    EXPECT_EQ(m->G(HOME, 5).goals, 0);
    EXPECT_EQ(m->U(0).shots, 0);
    EXPECT_EQ(m->T(AWAY).pims, 0);
    EXPECT_EQ(m->T(AWAY).hits, 0);
    EXPECT_EQ(m->T(HOME).faceoffsAttempted, 0);
    EXPECT_EQ(m->game->mSummary.mGoalsSummary.mCurrentSize, 2u);
    EXPECT_EQ(m->game->mSummary.mPIMsSummary.mCurrentSize, 0u);

    m->Whistle(FR_SHOOTOUT_GAME_OVER);
    // Tied after overtime: the away goal tied it, both goalies share a tie.
    EXPECT_EQ(m->G(AWAY, 9).gtg, 1);
    EXPECT_EQ(m->G(HOME, 0).u.g.ties, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.ties, 1);
    EXPECT_EQ(m->game->mStarPlayer.relation.teamIndex, static_cast<uint32_t>(HOME));
    // The test does not fix which home player is chosen; whoever the store names as the star must
    // also carry the mark in his own figures.
    EXPECT_EQ(m->G(HOME, m->game->mStarPlayer.relation.rosterIndex).gameStar, 1);
}

TEST_F(MatchTest, OnlyTheWhistlesThatEndTheMatchStartTheEndOfMatchWork)
{
    m->Goal(HOME, 4);
    // The goal by slot 4 is the only one of the match, so if any of these whistles started the
    // end-of-match work, it would already be marked as the winner.
    for (int reason : {0, 1, 6, 8, 10}) {
        m->Whistle(reason);
        EXPECT_EQ(m->G(HOME, 4).gwg, 0) << "reason " << reason;
    }
    m->Whistle(FR_GAME_OVER);
    EXPECT_EQ(m->G(HOME, 4).gwg, 1);
    EXPECT_EQ(m->G(HOME, 0).u.g.wins, 1);
    // Away never scored, so the win is a shutout as well.
    EXPECT_EQ(m->G(HOME, 0).u.g.shutout, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.losses, 1);
}

TEST_F(MatchTest, TheFinalWhistleCarriesTheMatchIntoTheUsersProfiles)
{
    cDBUsers users;
    users.CreateUser("Ana");
    users.CreateUser("Bo");
    // The third argument is the profile index, following the order of the CreateUser calls above.
    m->Human(0, HOME, 0);
    m->Human(1, AWAY, 1);
    m->Human(2, AWAY);  // a guest without a profile
    m->Shot(HOME, 4, 0);
    m->Goal(HOME, 4, -1, -1, Users{0});
    m->Shot(AWAY, 5, 1);
    m->Whistle(FR_GAME_OVER);

    const tFEUser* ana = users.GetUser(0);
    const tFEUser* bo = users.GetUser(1);
    EXPECT_EQ(ana->gamesPlayed, 1);
    EXPECT_EQ(ana->goals, 1);
    // The goal event adds no shot of its own, so the one shot event is all that reaches the
    // profile.
    EXPECT_EQ(ana->shots, 1);
    EXPECT_EQ(ana->wins, 1);
    EXPECT_EQ(bo->gamesPlayed, 1);
    EXPECT_EQ(bo->shots, 1);
    EXPECT_EQ(bo->goalsAgainst, 1);
    EXPECT_EQ(bo->losingStreak, 1);
    EXPECT_EQ(bo->wins, 0);
}

TEST_F(MatchTest, PeriodStartFillsTheTurboAndStartsTheFirstPeriod)
{
    m->data->period = 0;
    for (float& t : m->data->turbo)
        t = 12.0f;
    // A period start only lifts the period from 0 to 1. Later periods are advanced by the
    // intermission, which is why 3 stays 3 below.
    m->PeriodStart();
    EXPECT_EQ(m->data->period, 1);
    for (float t : m->data->turbo)
        EXPECT_FLOAT_EQ(t, 100.0f);
    m->data->period = 3;
    m->PeriodStart();
    EXPECT_EQ(m->data->period, 3);
    // Outside the arcade no winnings are set.
    m->data->period = 2;
    // Period 2 is where the arcade would set its winnings, so a 0 here is due to the area and not
    // to the period.
    m->PeriodStart();
    EXPECT_EQ(m->data->gameWinnings, 0u);
}

TEST_F(StatsAreaTest, ArcadeWinningsAreSetInTheSecondPeriodAndOnlyFall)
{
    fe.mFEArea = eFE_ARCADE;
    m->game->mGameSettings->skillLevel = 3;
    m->At(1, 20, 0);
    m->PeriodStart();
    EXPECT_EQ(m->data->gameWinnings, 0u);
    m->At(2, 20, 0);
    m->PeriodStart();
    EXPECT_EQ(m->data->gameWinnings, 250u);
    EXPECT_EQ(m->data->winningsLevel, 3u);

    // The difficulty event is routed to the overlay only; the handler is
    // asked directly, as a listener of that event would.
    tEvent e;
    e.m_type = ET_DIFFICULTY_LEVEL_CHANGED;
    struct Case {
        int skill;
        unsigned winnings;
        unsigned level;
    };
    // The rows run on one match and build on each other. Skill 4 is above the stored level 3 and
    // changes nothing, 1 lowers the winnings to 150, 2 cannot raise them again, and 0 brings them
    // to 100.
    const Case cases[] = {{4, 250, 3}, {1, 150, 1}, {2, 150, 1}, {0, 100, 0}};
    for (const Case& c : cases) {
        m->game->mGameSettings->skillLevel = static_cast<uint8_t>(c.skill);
        EXPECT_EQ(cDBGame::StatsEventHandler(&e), 0);
        EXPECT_EQ(m->data->gameWinnings, c.winnings) << "skill " << c.skill;
        EXPECT_EQ(m->data->winningsLevel, c.level) << "skill " << c.skill;
    }
    // Before the second period a lower difficulty changes nothing.
    m->data->winningsLevel = 3;
    m->data->gameWinnings = 250;
    m->data->period = 1;
    cDBGame::StatsEventHandler(&e);
    EXPECT_EQ(m->data->gameWinnings, 250u);
}

TEST_F(StatsAreaTest, ArenaEntryNamesTheUsersAndClearsTheSummary)
{
    fe.mFEArea = eFE_SEASON;
    cDBUsers users;
    users.CreateUser("Gretzkyyyy");
    ASSERT_EQ(users.CreateUser("Skip"), 1);
    // Index 1 on purpose: pad 0 is given profile 1 below, so a name looked up by pad number would
    // come out wrong.
    int skip = users.GetUserIndex("Skip");
    ASSERT_EQ(skip, 1);
    // Gives the goal and penalty lists something for the arena entry to clear.
    m->Goal(HOME, 3);
    m->Penalty(HOME, 3, ePR_ROUGHING);
    m->Human(0, HOME, static_cast<uint32_t>(skip));
    m->Human(1, AWAY);
    // Pad 2 is active but on no side.
    m->data->usersActive |= 1 << 2;
    m->game->mGameSettings->tieBreaker = 1;
    m->game->mStoryCompletedAlready = 1;
    m->EnterArena();

    EXPECT_STREQ(m->U(0).name, "Skip");
    // Without a profile the name is the slot number plus one, and slot 7 gets one even though no
    // human sits there.
    EXPECT_STREQ(m->U(1).name, "USER 2");
    EXPECT_STREQ(m->U(7).name, "USER 8");
    EXPECT_EQ(m->game->mSummary.mGoalsSummary.mCurrentSize, 0u);
    EXPECT_EQ(m->game->mSummary.mPIMsSummary.mCurrentSize, 0u);
    EXPECT_EQ(m->data->tieBreaker, 1u);
    EXPECT_EQ(m->data->initialPadSides[0], HOME);
    EXPECT_EQ(m->data->initialPadSides[1], AWAY);
    EXPECT_EQ(m->data->initialPadSides[2], eNO_SIDES);
    // Bits 0 and 1 stay for the pads that have a side, while bit 2, set by hand above, is dropped.
    EXPECT_EQ(m->data->usersActive, 0x3);
    EXPECT_EQ(m->game->mStoryCompletedAlready, 0);
}

TEST_F(StatsAreaTest, ArenaEntryInAFranchiseRemembersAFinishedStory)
{
    cDBStory stories("fe\\no_such_table.db");
    stories.CreateStory(nullptr);
    stories.SetCurrentCustomTeamIndex(0);
    tScheduleDataFranchise& schedule = stories.GetStory(0)->schedule;
    // With a single game on the schedule, its outcome alone decides whether the story is finished.
    schedule.mDefaultGamesCount = 1;
    schedule.mGamesDB[0].outcome = tFEGame::NOT_PLAYED;

    for (eFE_AREAS area : {eFE_FRANCHISE, eFE_SEASON}) {
        fe.mFEArea = area;
        schedule.mGamesDB[0].outcome = tFEGame::NOT_PLAYED;
        // The flag is worked out anew at every entry. When the season's turn comes it is still 1
        // from the franchise, so this entry also has to clear it.
        m->EnterArena();
        EXPECT_EQ(m->game->mStoryCompletedAlready, 0) << area;
        schedule.mGamesDB[0].outcome = 1;
        m->EnterArena();
        EXPECT_EQ(m->game->mStoryCompletedAlready, area == eFE_FRANCHISE ? 1 : 0) << area;
    }
}

TEST_F(MatchTest, LeavingTheArenaHealsEveryone)
{
    m->data->injured[HOME][4] = 1;
    m->data->injured[AWAY][22] = 1;
    m->LeaveArena();
    // Both full rosters are swept, so the check covers more than the two slots that were set.
    for (int side = 0; side < 2; ++side)
        for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
            EXPECT_EQ(m->data->injured[side][slot], 0);
}

TEST_F(MatchTest, IceTimeClocksStopForAPauseInLivePlay)
{
    // The five skaters and the goalie on the ice.
    auto status = [this](int side, int i) { return m->teams[side].m_aNowPlaying[i]->m_pTimeOnIceClock->eStatus; };
    m->Resume();
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(status(side, i), CLOCK_ON) << side << " " << i;
    m->Pause();
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(status(side, i), CLOCK_OFF) << side << " " << i;

    // After the whistle the clocks are the match's business, not the pause's.
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    m->Resume();
    EXPECT_EQ(status(HOME, 0), CLOCK_OFF);
    // A shootout counts as live play here, so the clocks start, unlike after the whistle.
    tGame::ePlaySubState = PSS_SHOOTOUT;
    m->Resume();
    EXPECT_EQ(status(HOME, 0), CLOCK_ON);
    // The play state is static and outlives this test, so it is put back for the ones that follow.
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

TEST_F(MatchTest, ADisconnectedPadLeavesItsSide)
{
    m->Human(3, AWAY);
    m->Human(4, HOME);
    m->Disconnect(3);
    EXPECT_EQ(m->game->mPadSides[3], eNO_SIDES);
    EXPECT_EQ(m->game->mPadSides[4], HOME);
    // A reconnection (status 1) changes nothing; a pad beyond the eight is ignored.
    tEvent* e = m->Post(ET_CONTROLLER_STATUS_CHANGED);
    // SubType is the status, with 0 for a lost pad, and SubType2 is the pad number. Pad 4 keeps
    // its side because the status is 1.
    e->SubType = 1;
    e->SubType2 = 4;
    m->Deliver();
    EXPECT_EQ(m->game->mPadSides[4], HOME);
    e = m->Post(ET_CONTROLLER_STATUS_CHANGED);
    e->SubType = 0;
    e->SubType2 = 8;
    m->Deliver();
    EXPECT_EQ(m->game->mPadSides[4], HOME);
}

}  // namespace
