/*
 * Checks the order in which a match step calls its people, and what the brain decides for a single
 * skater. The fixture creates an arcade match, then puts its own teams and referee into the
 * globals pHome, pAway and pReferee. Their overrides log through gCalls into the fixture's vector,
 * which the first test compares with the expected order. The second test calls pBrain directly,
 * and sets the clock and play state itself. TearDown takes the fixture's objects out of the
 * globals before the match is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/fe/FEManager.h"

namespace {

std::vector<std::string>* gCalls = nullptr;

// Does nothing while gCalls is null, so a call made outside a fixture's lifetime is dropped.
void Record(const std::string& who, const char* what)
{
    if (gCalls != nullptr)
        gCalls->push_back(who + "." + what);
}

// A skater who notes when the match step asks him to get ready and to think.
class tNotingSkater : public tSkater {
public:
    tNotingSkater(int side, int index, std::string name) : tSkater(side, index, index), mName(std::move(name)) {}
    void PreThink() override { Record(mName, "PreThink"); }
    // The base version is not called, so a step logs the skater's turn without any decision being
    // made for him.
    int Think() override
    {
        Record(mName, "Think");
        return 0;
    }
    std::string mName;
};

class tNotingReferee : public tPerson {
public:
    tNotingReferee() : tPerson(REFEREE) {}
    int Think() override
    {
        Record("ref", "Think");
        return 0;
    }
};

class MatchStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls = &calls;
        savedFE = pFEManager;
        pFEManager = &frontEnd;
        frontEnd.mFEArea = eFE_ARCADE;
        // Has to follow the choice of area, and to come before the referee is swapped, so that
        // matchReferee holds the one belonging to this match.
        CreateGame();
        for (int side = 0; side < 2; ++side) {
            teams[side].m_nTeamType = side;
            teams[side].m_nDirection = side == 0 ? 1 : -1;
            for (int i = 0; i < 2; ++i) {
                // Names are built from side and slot, such as "away1" for side 1, slot 1; the
                // expected order below relies on them.
                skaters[side][i] = new tNotingSkater(side, i, std::string(side == 0 ? "home" : "away") + char('0' + i));
                teams[side].m_aNowPlaying[i] = skaters[side][i];
            }
            teams[side].m_nNumOnIcePlayers = teams[side].m_nNumOnIceSkaters = 2;
        }
        pHome = &teams[0];
        pAway = &teams[1];
        // The match's own referee waits aside while this one notes his calls.
        matchReferee = pReferee;
        referee = new tNotingReferee;
        pReferee = referee;
    }
    void TearDown() override
    {
        // The match gets its own referee back before DestroyGame, and the noting one is deleted
        // here by the fixture that made it.
        pReferee = matchReferee;
        delete referee;
        for (auto& side : skaters)
            for (tNotingSkater* s : side)
                delete s;
        // The slots are taken by reference so that the teams themselves lose their pointers to the
        // skaters just deleted.
        for (tTeam& t : teams)
            for (tPlayer*& p : t.m_aNowPlaying)
                p = nullptr;
        pHome = pAway = nullptr;
        DestroyGame();
        pFEManager = savedFE;
        // The vector dies with the fixture, so the global must not go on pointing at it.
        gCalls = nullptr;
    }

    std::vector<std::string> calls;
    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
    tPerson* matchReferee = nullptr;
    tTeam teams[2];
    tNotingSkater* skaters[2][2] = {};
    tNotingReferee* referee = nullptr;
};

TEST_F(MatchStep, HomeBeforeAwayEveryoneGetsReadyThenThinksThenTheReferee)
{
    MainGameLoop(nullptr, 1.0f, 1.0f / 60.0f);
    // Both sides finish PreThink before anyone thinks. Comparing the whole list also catches a
    // call that is missing or made twice.
    const std::vector<std::string> expected = {
        "home0.PreThink", "home1.PreThink", "away0.PreThink", "away1.PreThink",
        "home0.Think",    "home1.Think",    "away0.Think",    "away1.Think", "ref.Think",
    };
    EXPECT_EQ(calls, expected);
}

}  // namespace

namespace {

class BrainWithoutScript : public MatchStep {};

TEST_F(BrainWithoutScript, SkatesToHisSpotThenWaitsAndWaitsWhileTheClockIsStopped)
{
    tNotingSkater* skater = skaters[0][0];
    tGameClock clock(600.0f, 0.0f, -1.0f, -1, nullptr, true);
    tGameClock* savedClock = tGame::pGameClock;
    tGame::pGameClock = &clock;
    const tPlaySubState savedState = tGame::ePlaySubState;
    tGame::ePlaySubState = PSS_GAME_PLAY;

    struct Case {
        bool clockRunning;
        float x, y;  // where he is; his spot is (0, 5)
        int idea;
        bool desireClockRestarted;
    };
    // The distance to the spot decides: (0.3, 5.4) is 0.5 m away and waits, the limit of 1 m still
    // waits, and 1.01 m skates.
    const Case cases[] = {
        {true, 0.0f, 0.0f, actSKATE, true},
        {true, 0.3f, 5.4f, actWAIT, false},  // within 1 m
        {true, 0.0f, 6.0f, actWAIT, false},  // exactly 1 m
        {true, 0.0f, 6.01f, actSKATE, true},
        {false, 0.0f, 0.0f, actWAIT, false},  // the clock stands: nothing is decided
    };
    for (const Case& c : cases) {
        if (c.clockRunning)
            clock.Start();
        else
            clock.Stop();
        skater->m_vDesiredXY = bVector2{0.0f, 5.0f};
        skater->Current().a.v4Position = bVector4(c.x, c.y, 0.0f, 1.0f);
        // Wipes the action of the case before, so that the result checked must come from this
        // Update.
        skater->m_eCurrentSmackAction = -1;
        // The end of 9 is a marker: a decision to skate restarts the clock with an end of 0.1,
        // while waiting leaves the 9 in place. Before the first Update the skater may have no such
        // clock yet.
        if (skater->m_pDesireClock != nullptr)
            skater->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
        pBrain->Update(skater);
        EXPECT_EQ(skater->m_eCurrentSmackAction, c.idea) << c.x << ", " << c.y;
        ASSERT_NE(skater->m_pDesireClock, nullptr);
        if (c.desireClockRestarted) {
            EXPECT_EQ(skater->m_pDesireClock->eStatus, CLOCK_ON);
            EXPECT_FLOAT_EQ(skater->m_pDesireClock->end, 0.1f);
        } else {
            EXPECT_EQ(skater->m_pDesireClock->end, 9.0f);
        }
    }

    // A fight is decided with the clock stopped.
    clock.Stop();
    tGame::ePlaySubState = PSS_FIGHT;
    // Same position and stopped clock as in the last case, which waited, so it is the fight state
    // that makes him skate.
    skater->Current().a.v4Position = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    pBrain->Update(skater);
    EXPECT_EQ(skater->m_eCurrentSmackAction, actSKATE);

    tGame::ePlaySubState = savedState;
    tGame::pGameClock = savedClock;
}

}  // namespace
