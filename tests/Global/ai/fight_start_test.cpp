// Stress from hits and goals, a hit that starts a fight, and the fight
// staged: where, who is fighter 0, heights brought within reach and given
// back, the animation sets, the starting health, the stoppage it calls; and
// the bell: the fight sub-state, the fighters squared up, their pads noted,
// the countdown and the fight on.
#include <gtest/gtest.h>

#include <algorithm>

#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animator.h"
#include "tests/Global/ai/fight_fixture.h"

namespace aitest {
namespace {

using FightStart = FightFixture;

// Packs a player the way events carry him: roster number in the low byte, team type above it.
// Number 15 of team type 1 gives 15 + 256 = 271.
int Word(const tPlayer& p) { return p.nRosterNumber + 256 * p.nTeamType; }

// Queues a hit; nothing reacts until the test calls Deliver, which is why the fields can be filled
// in after the event is made. The man hit goes first and the hitter second, and swapping them
// would credit the stress to the wrong man.
void PostHit(tEventType type, tPlayer& hit, tPlayer& hitter, int subType2 = 0)
{
    tEvent* e = MakeClearedEvent(type);
    ASSERT_NE(e, nullptr);
    e->Players[0] = Word(hit);
    e->Players[1] = Word(hitter);
    e->SubType2 = subType2;
}

// A big hit is worth 5 and a stumble 3 to the man hit. Being hit without the puck adds 3, and a
// goalie on either end adds 5. The hitter gains only when his victim is a goalie, and then the
// full 10.
TEST_F(FightStart, HitsBuildStress)
{
    struct Row {
        const char* what;
        tEventType type;
        bool hitCarries;
        int hitterSide, hitterSlot;  // slot 2 is the goalie
        int hitSide, hitSlot;
        int hitGains, hitterGains;
    } rows[] = {
        {"a big hit on the carrier", ET_HIT_SUCCEEDED, true, 0, 1, 1, 1, 5, 0},
        {"a stumble of the carrier", ET_HIT_CAUSED_STUMBLE, true, 0, 1, 1, 1, 3, 0},
        {"a big hit off the puck", ET_HIT_SUCCEEDED, false, 0, 1, 1, 1, 5 + 3, 0},
        {"a stumble off the puck", ET_HIT_CAUSED_STUMBLE, false, 0, 1, 1, 1, 3 + 3, 0},
        {"hit by a goalie", ET_HIT_SUCCEEDED, true, 0, 2, 1, 1, 5 + 5, 0},
        {"a goalie hit", ET_HIT_SUCCEEDED, true, 0, 1, 1, 2, 5 + 5, 5 + 5},
    };
    for (const Row& r : rows) {
        // Looked up by slot so that one table can hold skaters and goalies alike.
        tPlayer& hitter = *scene->teams[r.hitterSide].m_aNowPlaying[r.hitterSlot];
        tPlayer& hit = *scene->teams[r.hitSide].m_aNowPlaying[r.hitSlot];
        // Each row starts from nothing, so the gains do not add up from row to row.
        hitter.m_nStressLevel = hit.m_nStressLevel = 0;
        if (r.hitCarries)
            GivePuck(hit);
        else
            pPuck->pOwner = nullptr;
        PostHit(r.type, hit, hitter);
        Deliver();
        EXPECT_EQ(hit.m_nStressLevel, r.hitGains) << r.what;
        EXPECT_EQ(hitter.m_nStressLevel, r.hitterGains) << r.what;
        // Possession is noted on both sides, in the puck and in the player. Both must be cleared,
        // or the next row would start with a stale carrier.
        pPuck->pOwner = nullptr;
        hit.pMyPuck = nullptr;
    }
    // No row may have built up enough to start a fight, which would have called a stoppage.
    EXPECT_EQ(Heard(ET_BREAKINPLAY), 0);
}

TEST_F(FightStart, GoalsStressTheSideScoredOnAndEaseTheScorers)
{
    // Starting from 10 makes a fall as visible as a rise: the side scored on goes to 12, the
    // scorers to 9.
    for (tTeam& side : scene->teams)
        for (int i = 0; i < side.m_nNumOnIcePlayers; ++i)
            side.m_aNowPlaying[i]->m_nStressLevel = 10;
    tPlayer* spare = home().m_aNowPlaying[7];
    spare->m_nStressLevel = 10;
    // The 1 is the scoring side, here the away team.
    MakeClearedEvent(ET_GOAL, 1);
    Deliver();
    for (int i = 0; i < home().m_nNumOnIcePlayers; ++i)
        EXPECT_EQ(home().m_aNowPlaying[i]->m_nStressLevel, 12) << "home " << i;
    for (int i = 0; i < away().m_nNumOnIcePlayers; ++i)
        EXPECT_EQ(away().m_aNowPlaying[i]->m_nStressLevel, 9) << "away " << i;
    EXPECT_EQ(spare->m_nStressLevel, 10) << "nobody on the bench takes it";
}

TEST_F(FightStart, AHitBetweenTheReadyStartsAFight)
{
    // 40 + 40 = 80 is past the starting threshold of 70 before toughness is even counted.
    skater(0, 0).m_nStressLevel = 40;
    skater(1, 0).m_nStressLevel = 40;
    // The away centre hits the human: the hitter starts it.
    PostHit(ET_HIT_SUCCEEDED, skater(0, 0), skater(1, 0));
    Deliver();
    const Posted* stop = Last(ET_BREAKINPLAY);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->subType, FR_FIGHT);
    // The stoppage names the man who started it first, the reverse of the hit event, where the man
    // hit comes first.
    EXPECT_EQ(stop->player0, Word(skater(1, 0)));
    EXPECT_EQ(stop->player1, Word(skater(0, 0)));
    EXPECT_EQ(manager->pInitiator, &skater(1, 0));
    EXPECT_EQ(manager->pInitiatee, &skater(0, 0));
    // Staged, but not yet on: that takes the bell and the end of the countdown.
    EXPECT_EQ(fight().eFightState, FS_INITIALIZED);
    // The stoppage is the match's: it blows the whistle.
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_FIGHT);
}

TEST_F(FightStart, AHitMarkedForTheCommentaryOnlyOrOnAGoalieStartsNone)
{
    skater(0, 0).m_nStressLevel = 40;
    skater(1, 0).m_nStressLevel = 40;
    // With fights forced, only the mark on the first hit and the goalie in the second are left to
    // prevent one.
    gAlwaysFight = 1;
    PostHit(ET_HIT_SUCCEEDED, skater(0, 0), skater(1, 0), 1);
    PostHit(ET_HIT_SUCCEEDED, goalie(1), skater(0, 0));
    Deliver();
    EXPECT_EQ(Heard(ET_BREAKINPLAY), 0);
    EXPECT_EQ(fight().eFightState, FS_NOT_STARTED);
}

// The spot depends on the initiator's y alone: at 7.3 he is far enough up the rink for the spot at
// 12, at 7.2 the fight goes to the middle. The sides are mirrored, and x is 0 though he stands at
// 3.
TEST_F(FightStart, TheFightIsStagedInTheEndOfTheInitiator)
{
    struct Row {
        float y;
        float spotY;
    } rows[] = {{7.3f, 12.0f}, {-7.3f, -12.0f}, {7.2f, 0.0f}, {-7.2f, 0.0f}, {0.0f, 0.0f}, {20.0f, 12.0f}};
    for (const Row& r : rows) {
        Scene::Place(skater(1, 0), 3.0f, r.y, 0xC000, ANM_STAND);
        // StartFight does not ask the gates, so the six rows can stage one fight after another
        // though the settings allow two.
        manager->StartFight(&skater(1, 0), &skater(0, 0));
        EXPECT_FLOAT_EQ(manager->vLocation.x, 0.0f) << r.y;
        EXPECT_FLOAT_EQ(manager->vLocation.y, r.spotY) << r.y;
    }
}

TEST_F(FightStart, StagingSetsUpBothFighters)
{
    // Stress, health and energy all start from values that staging must overwrite, so a field left
    // alone would show below.
    skater(0, 0).m_nStressLevel = 30;
    skater(1, 0).m_nStressLevel = 30;
    health(0) = health(1) = 0.0f;
    energy(0) = energy(1) = 5.0f;
    // The away player starts it: home is fighter 0 all the same.
    manager->StartFight(&skater(1, 0), &skater(0, 0));
    // The fighter's index is his side, whoever started it; the initiator is kept separately.
    EXPECT_EQ(manager->GetFighter(0), &skater(0, 0));
    EXPECT_EQ(manager->GetFighter(1), &skater(1, 0));
    // An index beyond the two fighters gives null.
    EXPECT_EQ(manager->GetFighter(2), nullptr);
    EXPECT_EQ(skater(0, 0).m_nActionSubState, 0) << "the medium set";
    EXPECT_EQ(skater(1, 0).m_nActionSubState, 2) << "the small set";
    for (int side = 0; side < 2; ++side) {
        EXPECT_FLOAT_EQ(health(side), 3.0f);
        EXPECT_FLOAT_EQ(energy(side), 0.0f);
        EXPECT_EQ(manager->GetFighter(side)->m_nStressLevel, 0);
    }
    EXPECT_FLOAT_EQ(manager->fWait, 2.0f);
    EXPECT_EQ(manager->mSpinState, eSpinState_None);
    // A fight counts as in progress from its staging, before the bell has gone.
    EXPECT_TRUE(manager->IsFightInProgress());
}

// A lead of 6, 56 over 50, is not marked; a lead of 7 is, whether the away man has it (57 over 50)
// or the home man (60 over 53). Two men of no toughness count as even.
TEST_F(FightStart, AnUnevenFightIsMarkedForTheCommentary)
{
    struct Row {
        int a, b, marked;
    } rows[] = {{50, 56, 0}, {50, 57, 1}, {60, 53, 1}, {0, 0, 0}};
    for (const Row& r : rows) {
        roster(skater(0, 0)).aggressive[0] = static_cast<uint8_t>(r.a);
        roster(skater(1, 0)).aggressive[0] = static_cast<uint8_t>(r.b);
        // Drops the previous row's stoppage, so that Last can only find the one called now.
        Forget();
        manager->StartFight(&skater(0, 0), &skater(1, 0));
        Deliver();
        const Posted* stop = Last(ET_BREAKINPLAY);
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->subType2, r.marked) << r.a << " against " << r.b;
    }
}

// It is the shorter man who changes: he is raised until 10 cm separate them, so 170 against 190
// fights as 180 against 190. A gap of exactly 10 is left as it is.
TEST_F(FightStart, AMuchTallerManIsBroughtWithinReachForTheFightOnly)
{
    struct Row {
        int home, away;
        int fightHome, fightAway;
    } rows[] = {{170, 190, 180, 190}, {190, 170, 190, 180}, {180, 190, 180, 190}, {175, 175, 175, 175}};
    for (const Row& r : rows) {
        roster(skater(0, 0)).heightCm = static_cast<uint8_t>(r.home);
        roster(skater(1, 0)).heightCm = static_cast<uint8_t>(r.away);
        // This writes to the roster entries themselves, so the clean-up has to put the true
        // heights back.
        manager->StartFight(&skater(1, 0), &skater(0, 0));
        EXPECT_EQ(roster(skater(0, 0)).heightCm, r.fightHome) << r.home << "/" << r.away;
        EXPECT_EQ(roster(skater(1, 0)).heightCm, r.fightAway) << r.home << "/" << r.away;
        // The bell normally sets the opponent. It has not gone here, so he is set by hand to show
        // that the clean-up clears him.
        skater(0, 0).m_pActionOpponent = &skater(1, 0);
        manager->CleanupAfterFight();
        EXPECT_EQ(roster(skater(0, 0)).heightCm, r.home);
        EXPECT_EQ(roster(skater(1, 0)).heightCm, r.away);
        EXPECT_EQ(skater(0, 0).m_pActionOpponent, nullptr);
        // Only once: a second clean-up gives back nothing it did not keep.
        roster(skater(0, 0)).heightCm = 150;
        // 150 is no height from the table, so a second give-back would overwrite it and be seen.
        manager->CleanupAfterFight();
        EXPECT_EQ(roster(skater(0, 0)).heightCm, 150);
    }
}

TEST_F(FightStart, PlayersMadeAnewAreForgottenAfterTheirLooksAreGivenBack)
{
    roster(skater(0, 0)).heightCm = 170;
    roster(skater(1, 0)).heightCm = 190;
    Stage();
    EXPECT_EQ(roster(skater(0, 0)).heightCm, 180);
    // The order inside matters: the height goes back first, because once the fighter is dropped
    // his roster entry can no longer be reached through him. Only the given side is forgotten; the
    // away man stays both fighter and initiatee.
    manager->ForgetPlayersOf(0);
    EXPECT_EQ(roster(skater(0, 0)).heightCm, 170);
    EXPECT_EQ(manager->GetFighter(0), nullptr);
    EXPECT_EQ(manager->GetFighter(1), &skater(1, 0));
    EXPECT_EQ(manager->pInitiator, nullptr);
    EXPECT_EQ(manager->pInitiatee, &skater(1, 0));
}

TEST_F(FightStart, TheBellSquaresTheFightersUp)
{
    Stage();
    // Switched on beforehand so that the bell can be seen to switch it off.
    bAnimationMirroring = 1;
    MakeClearedEvent(ET_FIGHT_START);
    Deliver();
    EXPECT_EQ(tGame::ePlaySubState, PSS_FIGHT);
    EXPECT_EQ(bAnimationMirroring, 0);
    EXPECT_TRUE(ClockRunning(tGame::pSubStateClock));
    EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, 1000.0f);
    for (int side = 0; side < 2; ++side) {
        tPlayer& p = *manager->GetFighter(side);
        // The desire is a set of flags, so only the fight bit is tested.
        EXPECT_NE(p.m_eCurrentDesire & D_FIGHT, 0) << side;
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_FIGHTING) << side;
        EXPECT_EQ(p.m_pActionOpponent, manager->GetFighter(1 - side)) << side;
        EXPECT_EQ(p.bCanCollideWithBipeds, 0) << side;
        EXPECT_EQ(fight().FighterData[side].mnNumPunches, 0);
    }
    // The human's pad is noted; the computer fighter has none.
    EXPECT_EQ(fight().FighterData[0].mnControllerId, 0);
    EXPECT_EQ(fight().FighterData[0].mnTeamControllerId, 0);
    EXPECT_EQ(fight().FighterData[0].mnUserId, 0);
    // Without a pad both controller numbers are -1, while the user number is 8.
    EXPECT_EQ(fight().FighterData[1].mnControllerId, -1);
    EXPECT_EQ(fight().FighterData[1].mnTeamControllerId, -1);
    EXPECT_EQ(fight().FighterData[1].mnUserId, 8);
    const Posted* camera = Last(ET_CAMERA_SELECT);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->subType, 2);
    // The overlay counts down, and at the end of its countdown the fight is on.
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_COUNTDOWN);
    // The bell alone does not put the fight on; the countdown has to run out first.
    EXPECT_EQ(Heard(ET_FIGHT_COUNTDOWN_FINISHED), 0);
    CountDown();
    // Gives the position of the first such event, or the length of the list if there was none, so
    // the counts are checked before the order is trusted.
    const auto at = [&](tEventType type) { return std::find(heard.begin(), heard.end(), type) - heard.begin(); };
    EXPECT_EQ(Heard(ET_FIGHT_COUNTDOWN), 1);
    EXPECT_EQ(Heard(ET_FIGHT_COUNTDOWN_FINISHED), 1);
    EXPECT_LT(at(ET_FIGHT_COUNTDOWN), at(ET_FIGHT_COUNTDOWN_FINISHED));
    EXPECT_EQ(fight().eFightState, FS_ACTIVE);
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_INPROGRESS);
}

// Both signals arrive with no fight staged. Neither may move the match or the fight out of its
// resting state.
TEST_F(FightStart, ABellWithNobodySquaredUpStartsNothing)
{
    MakeClearedEvent(ET_FIGHT_START);
    MakeClearedEvent(ET_FIGHT_COUNTDOWN_FINISHED);
    Deliver();
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    EXPECT_EQ(fight().eFightState, FS_NOT_STARTED);
    EXPECT_EQ(Heard(ET_FIGHT_COUNTDOWN), 0);
}

TEST_F(FightStart, TheDropOfTheNextFaceoffEndsTheFight)
{
    StageAndStart();
    // Set by hand in place of fighting it out. While it stays at this state PerhapsFight refuses
    // every new fight, so the drop has to clear it.
    fight().eFightState = FS_OVER;
    game->DropPuck();
    EXPECT_EQ(fight().eFightState, FS_NOT_STARTED);
    EXPECT_FALSE(manager->IsFightInProgress());
}

}  // namespace
}  // namespace aitest
