// The story lines the presentation tells at some stoppages: a fixed table of
// observations about the match so far, each scored against the statistics,
// the best one not told yet handed to the cut-scene and the overlay.
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/sortscor.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/sound/BroadcastSentences.h"
#include "bWare/inc/bMath.h"

// The row number doubles as the story's index: the score list ranks row numbers and
// CheckForGameStory indexes the table with the winner. Rows must therefore stay in order and in
// step with the ROW_ constants and the cases of TeamRowSide. The float is the base score; the team
// and player here are placeholders that Enter overwrites.
tStoryEvent GameStoryList[NUM_GAME_STORIES] = {
    {0, 9.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_BigLeadP1},
    {1, 9.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_BigLeadP2},
    {2, 9.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_BigLeadP3},
    {3, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_LosingLead},
    {4, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_TakeLeadP1},
    {5, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_TakeLeadP2},
    {6, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_TakeLeadP3},
    {7, 6.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_DrawEvenP1},
    {8, 6.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_DrawEvenP2},
    {9, 6.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_DrawEvenP3},
    {10, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_BackInGame},
    {11, 6.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_BackInPeriodP2},
    {12, 6.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_BackInPeriodP3},
    {13, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_LongWayToGo},
    {14, 9.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_PPGood},
    {15, 6.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_PPBad},
    {16, 1.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_PassGood},
    {17, 1.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_PenTrouble},
    {18, 6.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_HittingGood},
    {19, 9.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_GoalieChased},
    {20, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_ShootingGood},
    {21, 1.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_ShootingBad},
    // Possession has no line of its own in the speech.
    {22, 1.0f, 0, STORY_TEAM, 0, 0, nullptr},
    {23, 9.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_ControlGood},
    {24, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_ControlBad},
    {25, 1.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_FaceoffsGood},
    {26, 3.0f, 0, STORY_TEAM, 0, 0, &CC_TeamStory_Stoppages},
    {27, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_Average},
    {28, 3.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_Good},
    {29, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_BreakawayGoal},
    {30, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_Easy},
    {31, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_BigEasy},
    {32, 3.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_Outshot},
    {33, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_EarlyOutshot},
    {34, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_NotOutshot},
    {35, 3.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_Great},
    {36, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_Posts},
    {37, 8.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_MidShutout},
    {38, 9.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_LateShutout},
    {39, 6.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Trail_LateGood},
    {40, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_BreakawayStop},
    {41, 6.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_BreakawayAll},
    {42, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Lead_Save},
    {43, 3.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Bad},
    {44, 3.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Trail_Bad},
    {45, 6.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Trail_BadGoal},
    {46, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Trail_Average},
    {47, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Trail_NotOutshot},
    {48, 1.0f, 0, STORY_GOALIE, 0, 0, &CC_GStory_Trail_BreakawayGoal},
    {49, 9.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_GoAheadGoal},
    {50, 6.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_HatTrick},
    {51, 7.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_ThreePlusGoals},
    {52, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_Shots},
    {53, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_Assists},
    {54, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_UpByTwo},
    {55, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_TwoGoals},
    {56, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_OneGoal},
    {57, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_OneAssist},
    {58, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_TwoPoints},
    {59, 3.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_ThreePoints},
    {60, 5.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_WonFight},
    {61, 3.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_Hits},
    {62, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_Faceoffs},
    {63, 3.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_TrailGoal},
    {64, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_BreakawayFail},
    {65, 4.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_PenaltyGoal},
    {66, 3.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_Penalties},
    {67, 6.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_TyingGoal},
    {68, 5.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_NoPointsFightLost},
    {69, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_NoPoints},
    {70, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_ShotsNoGoal},
    {71, 1.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_Post},
    {72, 3.0f, 0, STORY_PLAYER, 0, 0, &CC_PStory_Checked},
};

namespace {

// The rows the choice reads by name.
constexpr int ROW_BIG_LEAD_P1 = 0;
// First of two rows, one for each period from the second on. TeamRowSide works the period out from
// the offset: row 6 gives 6 - 5 + 2 = 3.
constexpr int ROW_TAKE_LEAD_P2 = 5;
// First of three rows for periods 1 to 3, so row 9 gives 9 - 7 + 1 = 3.
constexpr int ROW_DRAW_EVEN_P1 = 7;
constexpr int ROW_BACK_IN_PERIOD_P2 = 11;
// Rows up to this one are judged by TeamRowSide, the later ones player by player in PlayerStory.
constexpr int LAST_GOALIE_ROW = 48;
constexpr int ROW_GO_AHEAD_GOAL = 49;
constexpr int ROW_HAT_TRICK = 50;
constexpr int ROW_THREE_PLUS_GOALS = 51;
constexpr int ROW_SHOTS = 52;
constexpr int ROW_ASSISTS = 53;
constexpr int ROW_UP_BY_TWO = 54;
constexpr int ROW_TWO_GOALS = 55;
constexpr int ROW_ONE_GOAL = 56;
constexpr int ROW_ONE_ASSIST = 57;
constexpr int ROW_TWO_POINTS = 58;
constexpr int ROW_THREE_POINTS = 59;
constexpr int ROW_WON_FIGHT = 60;
constexpr int ROW_HITS = 61;
constexpr int ROW_FACEOFFS = 62;
constexpr int ROW_TRAIL_GOAL = 63;
constexpr int ROW_BREAKAWAY_FAIL = 64;
constexpr int ROW_PENALTIES = 66;
constexpr int ROW_TYING_GOAL = 67;
constexpr int ROW_NO_POINTS_FIGHT_LOST = 68;
constexpr int ROW_NO_POINTS = 69;
constexpr int ROW_SHOTS_NO_GOAL = 70;
constexpr int ROW_CHECKED = 72;

// The ranked list keeps the best five; the noise only breaks ties between
// equal base scores, never lifts a story over a better one.
constexpr int RANKED_STORIES = 5;
// Different base scores in the table lie at least 1.0 apart, so noise of this size cannot reorder
// them. A new base score has to keep clear of its neighbours by more than this.
constexpr float SCORE_NOISE = 0.1f;
// A player needs this overall rating for his quiet game to be news.
constexpr int STAR_RATING = 80;

// These serve as indexes into the score, goalie and statistics pairs and are stored as a story's
// nTeam, so the values 0 and 1 matter.
constexpr int HOME = 0;
constexpr int AWAY = 1;
// Means no side as well as no player. Being negative, it cannot match a valid roster number.
constexpr int NOBODY = -1;

// What the choice knows of the match when it is asked.
struct tStoryFacts {
    int P = 1;  // the current period
    int score[2] = {};
    // Positive when home leads. The away half of each test in TeamRowSide is therefore written
    // with the signs turned round.
    int S = 0;  // home minus away
    // Goals in the current period by side, and their difference.
    int H = 0, A = 0, D = 0;
    // Home minus away at the end of periods 1 to 3 (E[0] = 0), overtime
    // counted with the third.
    int E[4] = {};
    int tyingScorer = NOBODY;
    // Kept along with the roster number because both sides may have a player wearing the same one.
    int tyingSide = NOBODY;
    int goAheadScorer = NOBODY;
    tPlayer* goalie[2] = {};
    float sv[2] = {};  // the goalies' save fractions
    const tTeamGameStats* stats[2] = {};
    float clockCounter = 0.0f;
    float periodLength = 0.0f;
    // Stays false without a clock, which rules out the one row that asks for the time.
    bool clockKnown = false;
};

tTeam* SideTeam(int side)
{
    return side == HOME ? pHome : pAway;
}

// Roster numbers index the statistics, so they are checked here before each lookup.
bool ValidRoster(int roster)
{
    return roster >= 0 && roster < cDBGame::NUM_ROSTER_SLOTS;
}

// The cast is only valid for a goalie object, so the type is checked first; a null or a skater
// gives null, which the two callers take as "no such goal".
const tGoalie* AsGoalie(const tPlayer* p)
{
    return p != nullptr && p->ObjectType == GOALIE ? static_cast<const tGoalie*>(p) : nullptr;
}

bool AllowedBreakawayGoal(const tPlayer* p)
{
    const tGoalie* g = AsGoalie(p);
    return g != nullptr && g->m_bAllowedBreakawayGoal;
}

bool AllowedBadGoal(const tPlayer* p)
{
    const tGoalie* g = AsGoalie(p);
    return g != nullptr && g->m_bAllowedBadGoal;
}

float SaveFraction(cDBGame* db, int side, const tPlayer* goalie)
{
    if (goalie == nullptr || !ValidRoster(goalie->nRosterNumber))
        return 0.0f;
    const tPlayerGameStats* st = db->GetPlayerGameStats(side, goalie->nRosterNumber);
    const int shots = st->u.g.shotsAgainst;
    // Without shots the fraction is 0 rather than a division by zero, so an untested goalie does
    // not reach the rows that ask for a good night.
    if (shots == 0)
        return 0.0f;
    // For example 20 shots and 3 goals give 17 / 20 = 0.85.
    return static_cast<float>(shots - st->u.g.goalsAgainst) / static_cast<float>(shots);
}

// The goal summary walked in scoring order: the current period's goals, the
// difference at the end of each period, and who scored the tying and the
// go-ahead goals.
void WalkGoals(cDBGame* db, tStoryFacts& f)
{
    // Net goals of each period, plus for home and minus for away, before they are added up into E.
    // Slot 0 stays empty.
    int slot[4] = {};
    const cArray<tGoalSummary>& goals = db->mSummary.mGoalsSummary;
    for (uint32_t n = 0; n < goals.mCurrentSize; ++n) {
        const tGoalSummary& goal = goals[n];
        const int side = goal.team != 0 ? AWAY : HOME;
        // WalkGoals reads f.P, so the period must have been filled in before the walk.
        if (goal.period == f.P) {
            if (side == HOME)
                ++f.H;
            else
                ++f.A;
            f.D = f.H - f.A;
        }
        // A goal of no period has no slot to count in.
        if (goal.period >= 1)
            slot[goal.period >= 3 ? 3 : goal.period] += side == HOME ? 1 : -1;
        if (f.D == 0) {
            f.tyingScorer = goal.goalPlayerIndex;
            f.tyingSide = side;
            f.goAheadScorer = NOBODY;
        } else if (f.D >= -2 && f.D <= 2) {
            // D is the difference within the current period only. A goal that takes it to three or
            // more either way changes neither name.
            f.goAheadScorer = goal.goalPlayerIndex;
            f.tyingScorer = NOBODY;
        }
    }
    f.E[0] = 0;
    // A running sum: period differences of +2, -1 and 0 make E = 0, 2, 1, 1.
    for (int k = 1; k < 4; ++k)
        f.E[k] = f.E[k - 1] + slot[k];
}

// Fills the facts, or returns false when the database or a team is missing. The caller must stop
// then, since TeamRowSide reads through the statistics pointers without a check.
bool GatherFacts(tStoryFacts& f)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->GetGameData() == nullptr || db->GetTeamGameStats() == nullptr || pHome == nullptr ||
        pAway == nullptr)
        return false;
    const tGameData* data = db->GetGameData();
    f.P = data->period;
    f.score[HOME] = data->score[HOME];
    f.score[AWAY] = data->score[AWAY];
    f.S = f.score[HOME] - f.score[AWAY];
    WalkGoals(db, f);
    for (int side = HOME; side <= AWAY; ++side) {
        // A side may have no goalie; his pointer is then null and his save fraction 0, and the
        // rows have to allow for it.
        f.goalie[side] = SideTeam(side)->GetGoalie();
        f.sv[side] = SaveFraction(db, side, f.goalie[side]);
        f.stats[side] = db->GetTeamGameStats(side);
    }
    // The clock is optional: without it the facts are still good for all the rows but the
    // mid-period one.
    if (const tGameClock* clock = tGame::pGameClock) {
        f.clockKnown = true;
        f.clockCounter = clock->counter;
        f.periodLength = clock->m_fPeriodLen;
    }
    return true;
}

// 100 x part / whole compared exactly, without the rounding of a division;
// a zero whole makes the percentage 0.
bool PercentAbove(int part, int whole, int percent)
{
    // Strictly above: 1 of 4 against 25 compares 100 with 100 and fails, 2 of 7 compares 200 with
    // 175 and passes.
    return whole != 0 && 100 * part > percent * whole;
}

bool PercentAtLeast(int part, int whole, int percent)
{
    // The limit itself counts here: 9 of 10 against 90 compares 900 with 900 and passes.
    return whole != 0 && 100 * part >= percent * whole;
}

// The side a team or goalie row qualifies for, NOBODY when neither.
int TeamRowSide(int row, const tStoryFacts& f)
{
    const int S = f.S, H = f.H, A = f.A, D = f.D, P = f.P;
    const int home = f.score[HOME], away = f.score[AWAY];
    const tTeamGameStats& hs = *f.stats[HOME];
    const tTeamGameStats& as = *f.stats[AWAY];
    // The rows that read a save fraction ask for this, so that a missing goalie's 0 is not taken
    // for a real figure.
    const bool both = f.goalie[HOME] != nullptr && f.goalie[AWAY] != nullptr;
    // Home is asked first, so it would win if both tests held. Most pairs exclude each other
    // through the sign of S.
    auto pick = [](bool forHome, bool forAway) { return forHome ? HOME : forAway ? AWAY : NOBODY; };
    // The difference when the current period began: 0 in the first, E[1] in the second. Outside
    // periods 1 to 4 it is 0, which keeps the index within E.
    const int prev = P >= 1 && P <= 4 ? f.E[P - 1] : 0;

    switch (row) {
    case 0:
    case 1:
    case 2: {
        const int period = row - ROW_BIG_LEAD_P1 + 1;
        // A lead of three or more does not suffice; the leader must also have outscored the other
        // side in this period.
        return pick(P == period && S >= 3 && H > A, P == period && S <= -3 && A > H);
    }
    case 3:
        // A narrow lead after outscoring the others by three or more in this period: S = 1 with D
        // = 3 means home began it two goals behind.
        return pick(S >= 1 && S <= 2 && D >= 3, S >= -2 && S <= -1 && D <= -3);
    case 4:
        return pick(P == 1 && S > 0, P == 1 && S < 0);
    case 5:
    case 6: {
        const int period = row - ROW_TAKE_LEAD_P2 + 2;
        if (P != period)
            return NOBODY;
        // Away needs no tie at the period's start.
        return pick(prev == 0 && S >= 1 && S <= 2 && H > 0 && H >= A, S >= -2 && S <= -1 && A > 0 && A >= H);
    }
    case 7:
    case 8:
    case 9: {
        const int period = row - ROW_DRAW_EVEN_P1 + 1;
        // Only away can get this row. Level now and with more goals in the period, it must have
        // begun the period behind.
        return pick(false, P == period && S == 0 && A > H && prev != 0);
    }
    case 10:
        // The reverse of row 3, told of the side now behind: S = -1 with D = -3 means home began
        // the period two goals up.
        return pick(S >= -2 && S <= -1 && D <= -3, S >= 1 && S <= 2 && D >= 3);
    case 11:
    case 12: {
        const int period = row - ROW_BACK_IN_PERIOD_P2 + 2;
        if (P != period)
            return NOBODY;
        // Three or more behind when the period began and now within two: from prev = -4, two
        // unanswered goals bring home to S = -2 and the row applies.
        return pick(S >= -2 && S <= -1 && prev <= -3 && H > A, S >= 1 && S <= 2 && prev >= 3 && A > H);
    }
    case 13:
        // Still three or more down, yet winning the current period.
        return pick(S <= -3 && H > A, S >= 3 && A > H);
    case 14:
        return pick(S > 0 && hs.ppGoals > 0 && PercentAbove(hs.ppGoals, hs.ppChances, 25),
                    S < 0 && as.ppGoals > 0 && PercentAbove(as.ppGoals, as.ppChances, 25));
    case 15:
        // Needs at least two chances, so a single wasted power play is no story.
        return pick(S < 0 && hs.ppGoals == 0 && hs.ppChances >= 2, S > 0 && as.ppGoals == 0 && as.ppChances >= 2);
    case 16:
        return pick(S > 0 && PercentAtLeast(hs.passesSucceeded, hs.passesAttempted, 90),
                    S < 0 && PercentAtLeast(as.passesSucceeded, as.passesAttempted, 90));
    case 17:
        return pick(S < 0 && hs.shChances >= 3 && as.shChances < 3, S > 0 && as.shChances >= 3 && hs.shChances < 3);
    case 18:
        // Written as a product so that no hits on the other side need no special case: one hit
        // against none already passes.
        return pick(S > 0 && hs.hits > 2 * as.hits, S < 0 && as.hits > 2 * hs.hits);
    case 20:
        return pick(S > 0 && hs.shots > 2 * as.shots, S < 0 && as.shots > 2 * hs.shots);
    case 22:
        return pick(S > 0 && hs.possessionTime > 1.75f * as.possessionTime,
                    S < 0 && as.possessionTime > 1.75f * hs.possessionTime);
    case 25:
        return pick(S > 0 && PercentAbove(hs.faceoffsSucceeded, hs.faceoffsAttempted, 65),
                    S < 0 && PercentAbove(as.faceoffsSucceeded, as.faceoffsAttempted, 65));
    case 27:
        return pick(both && S > 0 && f.sv[HOME] > 0.75f && f.sv[HOME] < 0.9f,
                    both && S < 0 && f.sv[AWAY] > 0.75f && f.sv[AWAY] < 0.9f);
    case 28:
        // The limit on goals let in grows by two with each period: four are still allowed in the
        // second.
        return pick(both && S > 0 && away <= 2 * P && f.sv[HOME] > 0.75f,
                    both && S < 0 && home <= 2 * P && f.sv[AWAY] > 0.75f);
    case 29:
        return pick(S >= 1 && AllowedBreakawayGoal(f.goalie[HOME]), S < 0 && AllowedBreakawayGoal(f.goalie[AWAY]));
    case 30:
    case 34:
        // Two rows share this test, so both can enter; their base scores are equal and the noise
        // decides between them.
        return pick(S > 0 && hs.shots > as.shots, S < 0 && as.shots > hs.shots);
    case 31:
        // Four times the other side's goals, as in 4-1 or 8-2. The second condition keeps out 0-0,
        // which would pass the first.
        return pick(home >= 4 * away && home >= 4, away >= 4 * home && away >= 4);
    case 32:
        return pick(S > 0 && hs.shots < as.shots, S < 0 && as.shots < hs.shots);
    case 33:
        return pick(P == 1 && S > 0 && hs.shots < as.shots, P == 1 && S < 0 && as.shots < hs.shots);
    case 35:
        return pick(both && S > 0 && f.sv[HOME] >= 0.9f, both && S < 0 && f.sv[AWAY] >= 0.9f);
    case 36:
        // The posts were hit by the opponent's shooters, so the home goalie's luck is read from
        // the away team.
        return pick(S >= 1 && pAway->m_nPostHits >= 2, S < 0 && pHome->m_nPostHits >= 2);
    case 37: {
        // The counter holds the time left, so this is the second half of the second period.
        const bool midPeriod = P == 2 && f.clockKnown && f.clockCounter < 0.5f * f.periodLength;
        return pick(S >= 1 && away == 0 && midPeriod, S < 0 && home == 0 && midPeriod);
    }
    case 38:
        return pick(S >= 1 && away == 0 && P == 3, S < 0 && home == 0 && P == 3);
    case 39:
        return pick(both && S < 0 && P == 3 && f.sv[HOME] >= 0.9f, both && S > 0 && P == 3 && f.sv[AWAY] >= 0.9f);
    case 41:
        // The goalie's side is judged by what the opponents did: they had breakaways and scored on
        // none.
        return pick(S >= 1 && as.breakawayAttempts > 0 && as.breakawayGoals == 0,
                    S < 0 && hs.breakawayAttempts > 0 && hs.breakawayGoals == 0);
    case 43:
        // Both goalies can have had a bad night; the away one is told of.
        if (home >= 3 * P)
            return AWAY;
        return away >= 3 * P ? HOME : NOBODY;
    case 44:
    case 47:
        return pick(S < 0 && hs.shots > as.shots, S >= 1 && as.shots > hs.shots);
    case 45:
        return pick(S < 0 && AllowedBadGoal(f.goalie[HOME]), S >= 1 && AllowedBadGoal(f.goalie[AWAY]));
    case 46:
        return pick(both && S < 0 && hs.shots < as.shots && f.sv[HOME] >= 0.75f && f.sv[HOME] < 0.9f,
                    both && S > 0 && as.shots < hs.shots && f.sv[AWAY] >= 0.75f && f.sv[AWAY] < 0.9f);
    case 48:
        return pick(S < 0 && AllowedBreakawayGoal(f.goalie[HOME]), S >= 1 && AllowedBreakawayGoal(f.goalie[AWAY]));
    default:
        // 19, 21, 23, 24, 26, 40 and 42 are never told.
        return NOBODY;
    }
}

// Adds a row to the ranked list unless it has been told, naming the side
// and player it is about.
void Enter(tScoreList& list, int row, int side, int player)
{
    tStoryEvent& story = GameStoryList[row];
    // A told row is dropped without a sign to the caller; PlayerStory looks at bUsed itself where
    // it wants to fall back on another row.
    if (story.bUsed != 0)
        return;
    list.Add2ScoreList(row, story.fScore + GameRandomDebug(SCORE_NOISE, __FILE__, __LINE__));
    // A row has room for one side and one player, so a later entry of the same row replaces the
    // name left by an earlier one.
    story.nTeam = static_cast<uint8_t>(side);
    story.nPlayerId = static_cast<int8_t>(player);
}

// Rows are offered in table order, each for one side at most. The ranking, not this order, settles
// which is told.
void TeamAndGoalieStories(const tStoryFacts& f, tScoreList& list)
{
    for (int row = 0; row <= LAST_GOALIE_ROW; ++row) {
        const int side = TeamRowSide(row, f);
        // A side without a goalie is passed over for the team rows as well as the goalie rows.
        if (side == NOBODY || f.goalie[side] == nullptr)
            continue;
        const int player = GameStoryList[row].nType == STORY_GOALIE ? f.goalie[side]->nRosterNumber : NOBODY;
        Enter(list, row, side, player);
    }
}

void PlayerStory(const tStoryFacts& f, tScoreList& list, int side, tPlayer& p)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    const int roster = p.nRosterNumber;
    if (!ValidRoster(roster))
        return;
    const tPlayerGameStats& st = *db->GetPlayerGameStats(side, roster);
    // The lead seen from the player's own bench: with S = -2 an away player has Ld = 2.
    const int Ld = side == HOME ? f.S : -f.S;
    const int P = f.P;
    const int goals = st.goals, assists = st.assists, points = goals + assists;
    auto enter = [&](int row) { Enter(list, row, side, roster); };
    // Lets the goal rows step past one already told. With four goals and row 51 told the chain
    // ends at ROW_ONE_GOAL, because the rows between ask for exactly three or two.
    auto untold = [](int row) { return GameStoryList[row].bUsed == 0; };

    if (Ld == 0) {
        // The side is compared too, or the opponent with the same number would get the credit.
        if (roster == f.tyingScorer && side == f.tyingSide && P >= 2 && P <= 4)
            enter(ROW_TYING_GOAL);
    } else if (Ld < 0) {
        // Goals are news for a trailing side only while it is within two.
        if (Ld >= -2 && goals > 0)
            enter(ROW_TRAIL_GOAL);
        if (st.u.p.breakaways > 0 && st.u.p.breakAwayGoals == 0)
            enter(ROW_BREAKAWAY_FAIL);
        if (st.penalties >= 3)
            enter(ROW_PENALTIES);
    } else {
        // From here on the player's side leads. One player may enter several rows, and the score
        // list sorts them out.
        if (goals > 0) {
            if (Ld == 1 && roster == f.goAheadScorer && P >= 2)
                enter(ROW_GO_AHEAD_GOAL);
            else if (Ld == 2 && roster == f.goAheadScorer)
                enter(ROW_UP_BY_TWO);
            // The most he has done that has not been told yet.
            if (goals >= 4 && untold(ROW_THREE_PLUS_GOALS))
                enter(ROW_THREE_PLUS_GOALS);
            else if (goals == 3 && untold(ROW_HAT_TRICK))
                enter(ROW_HAT_TRICK);
            else if (goals == 2 && untold(ROW_TWO_GOALS))
                enter(ROW_TWO_GOALS);
            else
                enter(ROW_ONE_GOAL);
            // Shots count only for a player who has scored; those of a pointless star are dealt
            // with at the end.
            if (st.shots >= 6)
                enter(ROW_SHOTS);
        }
        // The higher total is asked first, so a player enters one of the two point rows and not
        // both.
        if (points >= 3)
            enter(ROW_THREE_POINTS);
        else if (points >= 2)
            enter(ROW_TWO_POINTS);
        if (assists >= 2)
            enter(ROW_ASSISTS);
        else if (assists == 1)
            enter(ROW_ONE_ASSIST);
        if (st.fightsWon > 0 && st.fightsLost == 0)
            enter(ROW_WON_FIGHT);
        if (st.hits >= 16)
            enter(ROW_HITS);
        // At least five taken and more than 80% won: 4 of 5 compares 400 with 400 and fails, 5 of
        // 6 compares 500 with 480 and passes.
        if (st.u.p.faceoffsTaken >= 5 && PercentAbove(st.u.p.faceoffsWon, st.u.p.faceoffsTaken, 80))
            enter(ROW_FACEOFFS);
    }

    // Stands outside the branches on the lead, so a star without a point is news whether his side
    // is ahead, level or behind.
    if (points == 0 && p.AdjustAttribute(eATTRIB_OVERALL) >= STAR_RATING) {
        // A lost fight makes the stronger story and replaces the plain one, which waits for the
        // third period.
        if (st.fightsLost > 0 && st.fightsWon == 0)
            enter(ROW_NO_POINTS_FIGHT_LOST);
        else if (P >= 3)
            enter(ROW_NO_POINTS);
        if (st.shots >= 3 && P >= 2)
            enter(ROW_SHOTS_NO_GOAL);
        if (st.hitsReceived >= 11)
            enter(ROW_CHECKED);
    }
}

void PlayerStories(const tStoryFacts& f, tScoreList& list)
{
    for (int side = HOME; side <= AWAY; ++side) {
        tTeam* team = SideTeam(side);
        // Capped at the size of m_aNowPlaying, so a larger count cannot run past its end.
        const int onIce = team->m_nNumOnIcePlayers < tTeam::MAX_PLAYERS ? team->m_nNumOnIcePlayers : tTeam::MAX_PLAYERS;
        for (int i = 0; i < onIce; ++i) {
            tPlayer* p = team->m_aNowPlaying[i];
            // Goalies have their own rows, and PlayerStory reads the skater part of the
            // statistics, u.p, where a goalie's figures are kept in u.g.
            if (p == nullptr || p->ObjectType == GOALIE)
                continue;
            // A player in the penalty box is not told of, even if he is still listed in the
            // line-up.
            if (team->m_pPenaltyBox != nullptr && team->m_pPenaltyBox->IsPlayerPenalized(p->nRosterNumber))
                continue;
            PlayerStory(f, list, side, *p);
        }
    }
}

}  // namespace

tTeam* tGameStory::GetTeam() const
{
    if (pStory == nullptr)
        return nullptr;
    return pStory->nTeam != 0 ? pAway : pHome;
}

tPlayer* tGameStory::GetPlayer() const
{
    tTeam* team = GetTeam();
    // A team is returned only when a story is set, so pStory can be read here. A team row carries
    // -1 as its player, so callers should expect no skater for it.
    return team != nullptr ? team->GetPlayerFromRosterNumber(pStory->nPlayerId) : nullptr;
}

// Makes each row tellable again. Teams and players of earlier stories stay in the rows until Enter
// writes new ones, and the count of told stories is not touched here.
void tGameMonitor::ResetStoryLine()
{
    for (tStoryEvent& story : GameStoryList)
        story.bUsed = 0;
}

void tGameMonitor::PickUpAndPlayStory()
{
    const int side = bRandom(100, &bDefaultSeed) >= 50 ? AWAY : HOME;
    tTeam* team = SideTeam(side);
    // Leaving early is enough to tell nothing, because CheckForGameStory has already cleared
    // pStory.
    if (team == nullptr || team->m_nNumOnIceSkaters <= 0)
        return;
    // The draw below indexes m_aNowPlaying, so the skater count is capped at the array's size
    // first.
    const int skaters = team->m_nNumOnIceSkaters < tTeam::MAX_PLAYERS ? team->m_nNumOnIceSkaters : tTeam::MAX_PLAYERS;
    tPlayer* p = team->m_aNowPlaying[bRandom(skaters, &bDefaultSeed)];
    if (p == nullptr)
        return;
    // The go-ahead row is borrowed and its bUsed left alone, which is why it can serve again at
    // the next call.
    tStoryEvent& story = GameStoryList[ROW_GO_AHEAD_GOAL];
    story.nTeam = static_cast<uint8_t>(side);
    story.nPlayerId = static_cast<int8_t>(p->nRosterNumber);
    mGameStory.pStory = &story;
}

// The result is the monitor's own object and not null; whether there is a story shows in its
// pStory. The next call overwrites it, so it should be read before asking again.
tGameStory* tGameMonitor::CheckForGameStory()
{
    mGameStory.pStory = nullptr;
    // A pick-up game tells no story of its own: it praises a skater of a
    // side drawn at random, as often as it is asked.
    if (tNormalGame::IsPickUpAndPlay()) {
        PickUpAndPlayStory();
        return &mGameStory;
    }
    // StoryLineWindow sets this flag while play is on, so a stoppage finds the value of the last
    // frame played.
    if (bStoryLineActive == 0)
        return &mGameStory;
    tStoryFacts facts;
    if (!GatherFacts(facts))
        return &mGameStory;
    // Both passes below feed the same list, so team, goalie and player stories compete on one
    // scale.
    tScoreList list(HIGH_BEST, RANKED_STORIES);
    TeamAndGoalieStories(facts, list);
    PlayerStories(facts, list);
    const int top = list.GetIndexOfRank(0);
    // Covers the case that no row qualified, and keeps an odd index out of the table.
    if (top < 0 || top >= NUM_GAME_STORIES)
        return &mGameStory;
    mGameStory.pStory = &GameStoryList[top];
    // Marked only now that it is chosen: the rows that lost stay untold and may win at a later
    // stoppage.
    GameStoryList[top].bUsed = 1;
    // This is the count StoryLineWindow checks; after the second story it no longer opens the
    // window.
    ++ColorCommentaryMemory.nNumStoryLineComments;
    return &mGameStory;
}
