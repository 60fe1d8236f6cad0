// The live-play rules of the match step: offside (at once for a carried or
// shot entry, delayed for a pass, dump or loose puck, and the warning while
// players wait over the line), icing with its short-handed exemption, and the
// two-line pass, judged on the real rink and shown on the heads-up display.
#include <gtest/gtest.h>

#include "Global/src/ai/aipuck.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/ai/rules_fixture.h"

namespace {

using aitest::RulesFixture;

// Puts the puck and skaters by hand and calls the rule check directly, so a row tests one
// judgement with no frame run. DelayedOffsideTest below steps the match instead.
class RulesOffsideTest : public RulesFixture {
protected:
    // The puck released by `side` with that kind of release.
    static void ReleasedBy(tTeam& side, tReleaseType type)
    {
        // Owner, release type and releasing team are set together. The team in control is left
        // alone, so a caller that needs it sets it as well.
        pPuck->pOwner = nullptr;
        pPuck->m_eReleaseType = type;
        pPuck->m_pReleaseTeam = &side;
    }
    bool Whistled() const { return tGame::ePlaySubState == PSS_BLOW_WHISTLE; }
};

// Each row gives the puck's last and present y and where home's other skater waits, runs one
// CheckRules, then reads the result from the game's state and the display.
TEST_F(RulesOffsideTest, AnEntryOverTheBlueLineIsJudgedByHowThePuckCameIn)
{
    enum Entry { CARRIED, RELEASED };
    // WHISTLE shows in the play sub-state, DELAYED in m_eDelayedOffside and WARNING in bOffside.
    // All three are checked in each row, so an outcome that sets two of them fails.
    enum Outcome { NOTHING, WHISTLE, DELAYED, WARNING };
    struct Case {
        const char* what;
        float aheadY;      // where home's other skater waits
        Entry entry;
        tReleaseType release;
        // The pair decides whether the puck entered in this step: 7.2 to 7.6 crosses the blue
        // line, while 7.6 to 8.0 starts beyond it and is no entry.
        float puckY, prevY;
        // Replaces home as the side in control after the release is set up. The pass from 7.2 to
        // 7.6 then gives no delay, and the puck at 2.0 gives no warning.
        bool awayInControl;
        Outcome outcome;
    } cases[] = {
        {"carried in behind a teammate", 9.0f, CARRIED, RT_NONE, 7.8f, 7.0f, false, WHISTLE},
        {"wrist shot in", 9.0f, RELEASED, RT_WRISTSHOT, 7.6f, 7.2f, false, WHISTLE},
        {"slap shot in", 9.0f, RELEASED, RT_SLAPSHOT, 7.6f, 7.2f, false, WHISTLE},
        {"deflected in", 9.0f, RELEASED, RT_DEFLECTED, 7.6f, 7.2f, false, WHISTLE},
        {"wrapped around in", 9.0f, RELEASED, RT_WRAPAROUND, 7.6f, 7.2f, false, WHISTLE},
        {"passed in", 9.0f, RELEASED, RT_PASS, 7.6f, 7.2f, false, DELAYED},
        {"dumped in", 9.0f, RELEASED, RT_DUMP, 7.6f, 7.2f, false, DELAYED},
        {"knocked in loose", 9.0f, RELEASED, RT_KNOCKEDLOOSE, 7.6f, 7.2f, false, DELAYED},
        {"nobody ahead of the puck", 3.0f, RELEASED, RT_PASS, 7.6f, 7.2f, false, NOTHING},
        {"carried in with nobody ahead", 3.0f, CARRIED, RT_NONE, 7.8f, 7.0f, false, NOTHING},
        {"already in the zone last step", 9.0f, RELEASED, RT_PASS, 8.0f, 7.6f, false, NOTHING},
        {"crossing the other side's blue line", 9.0f, RELEASED, RT_PASS, -7.6f, -7.2f, false, WARNING},
        {"over the line, puck in the neutral zone", 9.0f, RELEASED, RT_PASS, 2.0f, 1.0f, false, WARNING},
        {"away has the puck", 9.0f, RELEASED, RT_PASS, 7.6f, 7.2f, true, NOTHING},
        {"away has the puck outside the zone", 9.0f, RELEASED, RT_PASS, 2.0f, 1.0f, true, NOTHING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One match serves all the rows, so what the last row left is cleared first. A whistle
        // still standing would make Whistled() true for a row that called nothing.
        tGame::ePlaySubState = PSS_GAME_PLAY;
        game->eFaceoffReason = FR_NONE;
        // Starts as the wrong side, so finding 0 after a whistle proves that the check wrote the
        // offender.
        game->nOffendingTeam = 1;
        game->m_eDelayedOffside = eDOF_NONE;
        game->bOffside = 0;
        hud->currentMiniMessage = MiniBM_none;
        // A carried row leaves the puck with this skater; the link is cut before the next row sets
        // up its own entry.
        skater(0, 0).pMyPuck = nullptr;
        Stand(skater(0, 1), -8.0f, c.aheadY);
        PuckAt(0.0f, c.puckY, c.prevY);
        if (c.entry == CARRIED) {
            // The carrier stands 0.8 behind the puck: for a puck at 7.8 he is at 7.0, still
            // outside the zone, so the waiting teammate is the one offside.
            Stand(skater(0, 0), 0.0f, c.puckY - 0.8f);
            GivePuck(skater(0, 0));
            pPuck->Teleport(bVector3(0.0f, c.puckY, 0.0f));
            // Written again after the hand-over and the teleport, so that the entry is judged from
            // the row's own prevY whatever those calls leave there.
            pPuck->m_v3PrevPosition = bVector3(0.0f, c.prevY, 0.0f);
        } else {
            // The releaser stays well back at -3, which leaves the other skater as the one home
            // skater who can be over the line.
            Stand(skater(0, 0), 0.0f, -3.0f);
            ReleasedBy(home(), c.release);
            pPuck->m_pTeamInControl = &home();
        }
        if (c.awayInControl)
            pPuck->m_pTeamInControl = &away();

        game->CheckRules();

        EXPECT_EQ(Whistled(), c.outcome == WHISTLE);
        // Without a whistle nOffendingTeam still holds the 1 set above, so it is read for whistled
        // rows alone.
        if (c.outcome == WHISTLE) {
            EXPECT_EQ(game->eFaceoffReason, FR_OFFSIDE);
            EXPECT_EQ(game->nOffendingTeam, 0);
        }
        EXPECT_EQ(game->m_eDelayedOffside, c.outcome == DELAYED ? eDOF_HOME : eDOF_NONE);
        EXPECT_EQ(game->bOffside, c.outcome == WARNING ? 1 : 0);
        const eMiniBarMessage shown = c.outcome == DELAYED   ? MiniBM_DELAYEDOFFSIDE
                                      : c.outcome == WARNING ? MiniBM_PLAYERSOFFSIDE
                                                             : MiniBM_none;
        EXPECT_EQ(hud->currentMiniMessage, shown);
        // The reset at the top of the loop clears the message field but not the stage, so the
        // script is checked just where this row should have started it.
        if (shown != MiniBM_none) {
            EXPECT_EQ(hudPackage->Script("UNDER SCOREBOARD"), "APPEAR FLASH");
        }
    }
}

TEST_F(RulesOffsideTest, AwaysEntryIsJudgedTowardsMinusYAndBlamesAway)
{
    // The mirror of home's carried entry: the teammate waits at -9, the carrier is outside at
    // -6.5, and the puck goes from -7.0 to -7.8.
    Stand(skater(1, 1), 8.0f, -9.0f);
    Stand(skater(1, 0), 0.0f, -6.5f);
    GivePuck(skater(1, 0));
    pPuck->Teleport(bVector3(0.0f, -7.8f, 0.0f));
    pPuck->m_v3PrevPosition = bVector3(0.0f, -7.0f, 0.0f);

    game->CheckRules();

    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_OFFSIDE);
    EXPECT_EQ(game->nOffendingTeam, 1);
}

TEST_F(RulesOffsideTest, TheWarningGoesWhenThePlayersComeBackOnside)
{
    Stand(skater(0, 1), -8.0f, 9.0f);
    PuckAt(0.0f, 2.0f, 1.0f);
    game->CheckRules();
    ASSERT_EQ(game->bOffside, 1);
    ASSERT_EQ(hud->currentMiniMessage, MiniBM_PLAYERSOFFSIDE);
    // Shown once, however long they wait there.
    hudPackage->Rest("UNDER SCOREBOARD");
    // The puck and the forward have not moved. A second announcement would put "APPEAR FLASH" back
    // in place of "Init".
    game->CheckRules();
    EXPECT_EQ(hudPackage->Script("UNDER SCOREBOARD"), "Init");

    // From 9.0 back to 5.0 takes him out of the zone while the puck stays at 2.0, so his move
    // alone ends the warning.
    Stand(skater(0, 1), -8.0f, 5.0f);
    game->CheckRules();
    EXPECT_EQ(game->bOffside, 0);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
    EXPECT_EQ(hudPackage->Script("UNDER SCOREBOARD"), "LEAVE");
    EXPECT_NE(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
}

TEST_F(RulesOffsideTest, OffsideIsNotJudgedWithTheRuleOff)
{
    // The rest matches the carried entry that is whistled in the table above, so the switch is the
    // one difference.
    settings().offsides = 0;
    Stand(skater(0, 1), -8.0f, 9.0f);
    Stand(skater(0, 0), 0.0f, 7.0f);
    GivePuck(skater(0, 0));
    pPuck->Teleport(bVector3(0.0f, 7.8f, 0.0f));
    pPuck->m_v3PrevPosition = bVector3(0.0f, 7.0f, 0.0f);
    game->CheckRules();
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    EXPECT_EQ(game->bOffside, 0);
}

// The delayed offside through the match step: a pass slides over the line
// past a forward who is already there; the linesman's arm goes up, and the
// whistle follows eight seconds later unless the puck has left the zone.
class DelayedOffsideTest : public RulesOffsideTest {
protected:
    void PassOverTheLine()
    {
        // The forward at 10.0 is in the zone before the puck, which starts at 6.6 and slides at 4
        // a second. It needs roughly 0.6 to 1.0 to reach the line, some 9 to 15 frames at 60 a
        // second before any slowing.
        Stand(skater(0, 1), -8.0f, 10.0f);
        Stand(skater(0, 0), -3.0f, -3.0f);
        pPuck->Teleport(bVector3(0.0f, 6.6f, 0.0127f));
        pPuck->Shoot(bVector3(0.0f, 4.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        // Set after the shot, so the release counts as home's pass whatever Shoot records.
        ReleasedBy(home(), RT_PASS);
        pPuck->m_pTeamInControl = &home();
        // Stops at the first frame with a delayed offside, or gives up after 30. It reports
        // nothing, so callers must assert the state themselves.
        for (int i = 0; i < 30 && game->m_eDelayedOffside == eDOF_NONE; ++i)
            scene->Frame();
    }
    // Plays until the whistle is heard or for `seconds`; answers the frames
    // the whistle came after the delayed-offside clock ran out (-1: before).
    int PlayUntilWhistle(float seconds)
    {
        // The clock is read before each frame. The first frame begun with it done makes this 0,
        // the next 1, and it goes on counting even if the status changes. It also stays -1 if the
        // clock never finishes in the time allowed.
        int sinceDone = -1;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f) && Last(ET_WHISTLE_BLOWN) == nullptr; ++frame) {
            if (sinceDone >= 0 || game->m_pDelayedOffsideClock->eStatus == CLOCK_DONE)
                ++sinceDone;
            scene->Frame();
        }
        return sinceDone;
    }
};

TEST_F(DelayedOffsideTest, APassOverTheLineIsWhistledAfterEightSecondsInTheZone)
{
    PassOverTheLine();
    ASSERT_EQ(game->m_eDelayedOffside, eDOF_HOME);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_DELAYEDOFFSIDE);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN), nullptr);

    // Ten seconds is 600 frames, enough for the eight-second clock and the few frames after it.
    const int late = PlayUntilWhistle(10.0f);
    const Posted* whistle = Last(ET_WHISTLE_BLOWN);
    ASSERT_NE(whistle, nullptr);
    EXPECT_EQ(whistle->subType, FR_OFFSIDE);
    EXPECT_EQ(whistle->team, 0);
    // Not before the eight seconds, and on the next step's check after them.
    EXPECT_GE(late, 0);
    // 0 to 2 means the whistle was heard in one of the first three frames begun with the clock
    // done.
    EXPECT_LE(late, 2);
    // The display swaps the warning for the call.
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
    EXPECT_EQ(hud->currentMainMessage, MainBM_OFFSIDE);
    EXPECT_EQ(hudPackage->Text("MESSAGE 2"), "offside");
    EXPECT_EQ(game->m_eDelayedOffside, eDOF_NONE);
}

TEST_F(DelayedOffsideTest, ThePuckLeavingTheZoneEndsTheDelayedOffside)
{
    PassOverTheLine();
    ASSERT_EQ(game->m_eDelayedOffside, eDOF_HOME);
    scene->Run(60);
    // Back at centre ice, outside the zone, while the forward is left at 10.0.
    LayPuck(3.0f, 0.0f);
    scene->Frame();
    EXPECT_EQ(game->m_eDelayedOffside, eDOF_NONE);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_PLAYERSOFFSIDE)
        << "the forward still waits over the line: the warning follows";
    // Nine seconds outlasts the eight, so a clock that was still running would have blown the
    // whistle by now.
    PlayUntilWhistle(9.0f);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN), nullptr);
}

TEST_F(DelayedOffsideTest, ASecondEntryDoesNotRestartTheDelayedOffsideClock)
{
    PassOverTheLine();
    ASSERT_EQ(game->m_eDelayedOffside, eDOF_HOME);
    // 240 frames are four seconds: the counter should be past 3, yet well short of the eight that
    // would end the delay.
    scene->Run(240);
    const float counted = game->m_pDelayedOffsideClock->counter;
    ASSERT_GT(counted, 3.0f);
    // Another release crosses the line while the arm is up.
    PuckAt(2.0f, 7.5f, 7.2f);
    ReleasedBy(home(), RT_DUMP);
    game->CheckRules();
    EXPECT_EQ(game->m_eDelayedOffside, eDOF_HOME);
    // No frame runs between the two readings, so an equal counter passes, while a restarted one
    // would fall below the value saved.
    EXPECT_GE(game->m_pDelayedOffsideClock->counter, counted);
}

// The puck's icing flag carries the state. A test writes a RELEASED value, and CheckRules turns it
// into the matching ICING value and posts the potential-icing event when the call stands.
class IcingTest : public RulesOffsideTest {
protected:
    // Home's release at its own end has slid past the goal line it
    // attacks; away's past the one it attacks.
    void IcedBy(int side)
    {
        pPuck->m_eIcingFlag = side == 0 ? eIF_RELEASED_HOME : eIF_RELEASED_AWAY;
        // The goal lines are near 23.8 and -23.8, so 23.0 to 24.5 goes past home's target and the
        // negated pair past away's.
        PuckAt(2.0f, side == 0 ? 24.5f : -24.5f, side == 0 ? 23.0f : -23.0f);
        // Clears the events heard so far, so the counts that follow belong to this row's check.
        Forget();
    }
};

TEST_F(IcingTest, AReleasePastTheFarGoalLineBecomesIcingUnlessTheSideIsShortHanded)
{
    struct Case {
        const char* what;
        int side;
        int homeOnIce, awayOnIce;
        bool icing;
    } cases[] = {
        {"home, even strength", 0, 3, 3, true},
        {"away, even strength", 1, 3, 3, true},
        {"home a man short", 0, 2, 3, false},
        {"away a man short", 1, 3, 2, false},
        {"home on the power play", 0, 3, 2, true},
        {"away on the power play", 1, 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home().m_nNumOnIcePlayers = c.homeOnIce;
        away().m_nNumOnIcePlayers = c.awayOnIce;
        IcedBy(c.side);
        game->CheckRules();
        // Posted events are not counted as heard until they are delivered.
        Deliver();
        const tIcingFlag released = c.side == 0 ? eIF_RELEASED_HOME : eIF_RELEASED_AWAY;
        const tIcingFlag iced = c.side == 0 ? eIF_ICING_HOME : eIF_ICING_AWAY;
        // An exempt release keeps its RELEASED flag; it is not reset to none.
        EXPECT_EQ(pPuck->m_eIcingFlag, c.icing ? iced : released);
        ASSERT_EQ(Heard(ET_PUCK_ICING_POTENTIAL), c.icing ? 1 : 0);
        if (c.icing) {
            EXPECT_EQ(Last(ET_PUCK_ICING_POTENTIAL)->subType, c.side);
            EXPECT_EQ(hud->currentMiniMessage, MiniBM_ICINGPOTENTIAL);
        }
        // Otherwise a later row could pass on the message left by this one.
        hud->currentMiniMessage = MiniBM_none;
    }
    home().m_nNumOnIcePlayers = away().m_nNumOnIcePlayers = 3;
}

TEST_F(IcingTest, OnlyThePuckPastTheGoalLineOfTheReleasersAttackCounts)
{
    // With the lines near 23.8, 23.5 is just short and 24.5 is past. The last row is past the line
    // too, but without a release there is nothing to call.
    struct Case {
        const char* what;
        tIcingFlag flag;
        float y;
        bool icing;
    } cases[] = {
        {"home's release short of the line", eIF_RELEASED_HOME, 23.5f, false},
        {"home's release past its own goal line", eIF_RELEASED_HOME, -24.5f, false},
        {"away's release short of the line", eIF_RELEASED_AWAY, -23.5f, false},
        {"away's release past its own goal line", eIF_RELEASED_AWAY, 24.5f, false},
        {"no release", eIF_NONE, 24.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pPuck->m_eIcingFlag = c.flag;
        PuckAt(2.0f, c.y, c.y);
        Forget();
        game->CheckRules();
        Deliver();
        EXPECT_EQ(pPuck->m_eIcingFlag, c.flag);
        EXPECT_EQ(Heard(ET_PUCK_ICING_POTENTIAL), 0);
    }
}

TEST_F(IcingTest, SwappedEndsMoveTheLineThatCounts)
{
    // Both directions are turned so that the sides still attack opposite ends. Home now attacks
    // -y, and -24.5, which was no icing for it before, becomes icing.
    home().m_nDirection = -1;
    away().m_nDirection = 1;
    pPuck->m_eIcingFlag = eIF_RELEASED_HOME;
    PuckAt(2.0f, -24.5f, -23.0f);
    game->CheckRules();
    EXPECT_EQ(pPuck->m_eIcingFlag, eIF_ICING_HOME);
    home().m_nDirection = 1;
    away().m_nDirection = -1;
}

TEST_F(IcingTest, IcingIsNotCalledWithTheRuleOff)
{
    settings().icing = 0;
    IcedBy(0);
    game->CheckRules();
    Deliver();
    EXPECT_EQ(pPuck->m_eIcingFlag, eIF_RELEASED_HOME);
    EXPECT_EQ(Heard(ET_PUCK_ICING_POTENTIAL), 0);
}

// A two-line pass: home's pass from its own end crosses the red line with a
// forward already beyond it, who is marked; the rule's switch decides.
TEST_F(RulesOffsideTest, APassOverTheRedLineMarksTheForwardsBeyondItWhenTheRuleIsOn)
{
    // The forward at 4.0 is beyond the red line but short of the blue line, so offside plays no
    // part as the puck goes from -0.3 to 0.3.
    for (int on = 0; on < 2; ++on) {
        SCOPED_TRACE(on ? "rule on" : "rule off");
        settings().twoLinesPass = static_cast<uint8_t>(on);
        // Both flags, the skater's and the puck's, are cleared on each pass so that neither result
        // depends on the one before.
        skater(0, 1).m_bTwoLinePassFlag = false;
        Stand(skater(0, 1), -8.0f, 4.0f);
        PuckAt(0.0f, 0.3f, -0.3f);
        ReleasedBy(home(), RT_PASS);
        pPuck->m_nTwoLinePassFlag = 0;
        game->CheckRules();
        EXPECT_EQ(skater(0, 1).m_bTwoLinePassFlag, on == 1);
    }
}

}  // namespace
