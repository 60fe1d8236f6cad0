// A computer side's management of its goalie: pulling him late for an extra
// attacker and calling him back, changing him after bad goals, his energy
// at stoppages and how fast the goalies tire.
#include <algorithm>
#include <limits>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/Rink.h"

float gfTimeToPullGoalie = 60.0f;
float gfTimeToPullGoalieStdDev = 7.5f;
int gHomeGoalieHandicap = 0;
int gMaxHandicap = 10;

namespace {

constexpr int GOAL = 1;
constexpr int SAVE = 2;

// A faceoff deeper than this in the side's own end is no time for an empty
// net: two metres inside its blue line.
constexpr float OWN_END_FACEOFF_Y = 9.37f;
// Where the side's players leave the ice for the bench.
constexpr float BENCH_DOOR_X = RINK_HALF_WIDTH;
constexpr float BENCH_DOOR_Y = 3.0f;

constexpr float FRESH_GOALIE = 100.0f;
// A goalie's rest over a stoppage: a floor plus a fifth more than he had.
constexpr float REST_FLOOR = 30.0f;
constexpr float REST_SCALE = 1.2f;

constexpr int NO_GOALIE = 0xFFFF;
constexpr int NO_SIDE = 3;
constexpr int NO_USER = 8;
constexpr int SEASON_PULL_DEFICIT = 1;
constexpr int PULL_DEFICIT = 2;

// The standing: a shot that beat a fresh goalie's odds, and the ways a
// goalie loses his coach's trust.
constexpr float HARD_SAVE_CHANCE = 0.7f;
constexpr float SOFT_GOAL_CHANCE = 0.1f;
constexpr float SAVE_BONUS = 10.0f;
constexpr float BIG_SAVE_BONUS = 10.0f;
constexpr int GOALS_FOR_A_STREAK = 3;
constexpr float STREAK_SECONDS = 120.0f;
constexpr float STREAK_COST = 80.0f;
constexpr float QUICK_GOAL_SECONDS = 30.0f;
constexpr float QUICK_GOAL_COST = 30.0f;
constexpr int GOALS_BEFORE_SAVE_RATIO = 5;
constexpr float POOR_SAVE_RATIO = 0.85f;
constexpr float POOR_SAVE_RATIO_COST = 70.0f;
constexpr float SOFT_GOAL_COST = 30.0f;
constexpr int LAST_PERIOD_FOR_A_CHANGE = 2;
constexpr float BETTER_STARTER_WEIGHT = 5.0f;
constexpr float CHANGE_DRAW_SIGMA = 20.0f;
constexpr float AFTER_CHANGE_MEAN = 20.0f;
constexpr float AFTER_CHANGE_SIGMA = 20.0f;

// The pull time falls from a minute as the game gets faster and the shots
// more accurate.
constexpr float LONGEST_PULL_TIME = 60.0f;
constexpr float PULL_TIME_RANGE = 42.0f;
constexpr float FASTEST_GAME_SPEED = 20.0f;
constexpr float ACCURACY_WEIGHT = 20.0f;
constexpr float PULL_TIME_SCALE = 90.0f;

const tGameData* MatchData()
{
    return cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameData() : nullptr;
}

const tGameSettings* MatchSettings()
{
    return cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameSettings() : nullptr;
}

int Period()
{
    const tGameData* data = MatchData();
    return data != nullptr ? data->period : 1;
}

bool IsSide(int side) { return side == 0 || side == 1; }

// The clock's count as the time left; a clock counting up (pick-up-and-play)
// has no end to be near.
float TimeLeftInPeriod()
{
    const tGameClock* clock = tGame::pGameClock;
    if (clock == nullptr || clock->m_bCountDown == 0)
        return std::numeric_limits<float>::infinity();
    return clock->counter;
}

float PeriodStartTime()
{
    const float length = tGame::pGameClock != nullptr ? tGame::pGameClock->m_fPeriodLen : 0.0f;
    return static_cast<float>(Period() - 1) * length;
}

// Seconds of the match played, over all periods.
float MatchTime()
{
    const tGameClock* clock = tGame::pGameClock;
    if (clock == nullptr)
        return 0.0f;
    return PeriodStartTime() + (clock->m_fPeriodLen - clock->counter);
}

tGoalie* OnIceGoalie(const tTeam& side)
{
    tPlayer* p = side.GetGoalie();
    return p != nullptr && p->ObjectType == GOALIE ? static_cast<tGoalie*>(p) : nullptr;
}

// How far the last shot was beyond what the goalie should stop: its
// scoring chance against his energy.
float ChanceAgainst(const tGoalie& goalie)
{
    const float chance = pPuck != nullptr ? pPuck->m_fLastShotScoringChancePct : 0.0f;
    return chance / (1.0f + 3.0f * goalie.m_fFatigueMeter);
}

// The goalie's saves over shots against this match; 0 before any shot.
float SaveRatio(int side, const tPlayer& goalie)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || !IsSide(side) || goalie.nRosterNumber < 0 || goalie.nRosterNumber >= cDBGame::NUM_ROSTER_SLOTS)
        return 0.0f;
    const tPlayerGameStats* stats = db->GetPlayerGameStats(side, goalie.nRosterNumber);
    const int shots = stats->u.g.shotsAgainst;
    if (shots == 0)
        return 0.0f;
    return static_cast<float>(shots - stats->u.g.goalsAgainst) / static_cast<float>(shots);
}

int Overall(const tPlayer& p) { return p.pRosterEntry != nullptr ? p.pRosterEntry->overall : 0; }

// The home goalie's handicap (taken off for away) as a scale of how fast
// the side's goalie tires: 1 without one, from a quarter at the lowest to
// three and a quarter at the highest.
float HandicapScale(const tTeam& side)
{
    if (gMaxHandicap <= 0)
        return 1.0f;
    const int handicap = side.m_nTeamType == 0 ? gHomeGoalieHandicap : -gHomeGoalieHandicap;
    const float h = static_cast<float>(std::clamp(handicap, -gMaxHandicap, gMaxHandicap));
    const float x = (h + static_cast<float>(gMaxHandicap)) / static_cast<float>(gMaxHandicap);
    return 0.25f + 3.0f * x * x / 4.0f;
}

// Each side's multiplier is its base scaled by its own handicap once, so
// asking again any number of times, from either side, gives the same.
void SetFatigueMultiplier(tTeam& side, float base)
{
    side.m_fBaseFatigueMultiplier = base;
    side.m_fFatigueMultiplier = base * HandicapScale(side);
}

void ClearGoalieChange()
{
    tGoaliePerformance::s_bGoalieChangePending = false;
    tGoaliePerformance::s_nNewGoalieRosterNumber = NO_GOALIE;
    tGoaliePerformance::s_nOldGoalieRosterNumber = NO_GOALIE;
    tGoaliePerformance::s_nTeamType = NO_SIDE;
}

}  // namespace

void tTeam::ResetGoaliePerformance()
{
    mGoaliePerformance = tGoaliePerformance{};
    // A change the last match left unannounced is no news in this one.
    ClearGoalieChange();
}

bool tTeam::ShouldPullGoalie()
{
    const tNormalGame* game = RegularMatch();
    const tGameData* data = MatchData();
    if (game == nullptr || data == nullptr || m_nNumberControllers > 0 || !IsSide(m_nTeamType) || data->period != 3)
        return false;
    const int behindBy = data->score[1 - m_nTeamType] - data->score[m_nTeamType];
    const int mostBehind = tNormalGame::IsRegularSeason() ? SEASON_PULL_DEFICIT : PULL_DEFICIT;
    if (behindBy < 1 || behindBy > mostBehind)
        return false;

    const float d = m_nDirection < 0 ? -1.0f : 1.0f;
    if (tGame::ePlaySubState != PSS_GAME_PLAY) {
        bVector3 spot;
        tNormalGame::GetFaceoffXY(game->m_eFaceoffZone, spot);
        if (spot.y * d <= -OWN_END_FACEOFF_Y)
            return false;
    } else {
        // Only with the puck in hand deep in the other end.
        if (pPuck == nullptr || pPuck->m_pTeamInControl != this || pPuck->Current().v4Position.y * d <= RINK_BLUE_LINE_Y)
            return false;
    }
    return TimeLeftInPeriod() < static_cast<float>(behindBy) * gfTimeToPullGoalie;
}

void tTeam::SetGoaliePullAtWhistle()
{
    if (m_nNumberControllers > 0) {
        // A human side's goalie stays out only when its player sent him.
        if (m_eIsGoaliePulled != GPR_USER_PULL)
            m_eIsGoaliePulled = GPR_IN_NET;
        return;
    }
    m_eIsGoaliePulled = ShouldPullGoalie() ? GPR_EXTRA_ATTACKER : GPR_IN_NET;
}

void tTeam::CallGoalieBack()
{
    if (tGame::ePlaySubState != PSS_GAME_PLAY || RegularMatch() == nullptr)
        return;
    if (m_eIsGoaliePulled != GPR_IN_NET || GetGoalie() != nullptr)
        return;
    // Somebody going off without the goalie waiting on the bench to come on
    // for him would only leave the side short.
    if (GetExtraAttackerFromBench(SKATER) == nullptr)
        return;
    for (const tPlayer* p : m_aNowPlaying)
        if (p != nullptr && (p->m_eCurrentAction == A_SKATE_TO_BENCH || p->m_eCurrentAction == A_HOP_OVER_BOARDS))
            return;

    const bVector2 door(BENCH_DOOR_X, m_nTeamType == 0 ? -BENCH_DOOR_Y : BENCH_DOOR_Y);
    tPlayer* nearest = nullptr;
    float best = 0.0f;
    for (int i = 0; i < m_nNumOnIceSkaters && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        // The carrier plays on: he would drop the trip at once and be sent
        // again every frame.
        if (p == nullptr || p->ObjectType == GOALIE || p->m_pController != nullptr || p->HasPuck())
            continue;
        const bVector4& at = p->Current().a.v4Position;
        const float dx = at.x - door.x, dy = at.y - door.y;
        const float d2 = dx * dx + dy * dy;
        if (nearest == nullptr || d2 < best) {
            nearest = p;
            best = d2;
        }
    }
    if (nearest != nullptr)
        nearest->InitiateSkateToBench();
}

void tTeam::SaveGoalieEnergy()
{
    if (!IsSide(m_nTeamType))
        return;
    const tNormalGame* game = RegularMatch();
    const tGoalie* goalie = OnIceGoalie(*this);
    const bool keep = game != nullptr && game->eFaceoffReason != FR_GOAL && goalie != nullptr;
    gfGoalieFatigue[m_nTeamType] = keep ? goalie->m_fFatigueMeter : FRESH_GOALIE;
}

void tTeam::RestoreGoalieEnergy()
{
    tGoalie* goalie = OnIceGoalie(*this);
    if (goalie == nullptr || !IsSide(m_nTeamType))
        return;
    const float saved = gfGoalieFatigue[m_nTeamType];
    const tNormalGame* game = RegularMatch();
    const tFaceoffReason reason = game != nullptr ? game->eFaceoffReason : FR_NONE;
    // The puck out of play, on the net or a fight is over too soon for a
    // rest: the goalie takes up the faceoff as he stood at the whistle. The
    // line-up makes him anew, so his energy is given back either way.
    const bool noRest = reason == FR_OVER_GLASS || reason == FR_PUCK_ON_NET || reason == FR_FIGHT;
    goalie->m_fFatigueMeter = noRest ? saved : REST_FLOOR + REST_SCALE * saved;
}

void tTeam::UpdateGoaliePerformance(int kind, int side)
{
    if (tNormalGame::IsPickUpAndPlay())
        return;
    tGoaliePerformance& record = mGoaliePerformance;
    if (kind == GOAL && !IsSide(side))
        return;
    if (kind == GOAL && side == m_nTeamType) {
        // The streak ends when the side scores, whoever is in net.
        record.m_nGoalsInARow = 0;
        return;
    }
    tGoalie* goalie = OnIceGoalie(*this);
    if (goalie == nullptr)
        return;

    const float chance = ChanceAgainst(*goalie);
    if (kind == SAVE) {
        if (chance > HARD_SAVE_CHANCE)
            record.m_fOverallScore += SAVE_BONUS;
        if (tSaveAnimData::bIsBigSave)
            record.m_fOverallScore += BIG_SAVE_BONUS;
        return;
    }
    if (kind != GOAL)
        return;

    const float t = MatchTime();
    const float saveRatio = SaveRatio(m_nTeamType, *goalie);
    ++record.m_nGoals;
    record.m_fTimeOfGoal[record.m_nGoalsInARow % 10] = t;
    ++record.m_nGoalsInARow;
    if (record.m_nGoalsInARow >= GOALS_FOR_A_STREAK) {
        // The first of the last three goals, always inside the ring.
        const float first = record.m_fTimeOfGoal[(record.m_nGoalsInARow - GOALS_FOR_A_STREAK) % 10];
        if (t - first < STREAK_SECONDS || first >= PeriodStartTime())
            record.m_fOverallScore -= STREAK_COST;
    }
    if (record.m_nGoals >= 2 && t - record.m_fTimeOfLastGoal < QUICK_GOAL_SECONDS)
        record.m_fOverallScore -= QUICK_GOAL_COST;
    if (record.m_nGoals >= GOALS_BEFORE_SAVE_RATIO && saveRatio < POOR_SAVE_RATIO)
        record.m_fOverallScore -= POOR_SAVE_RATIO_COST;
    if (chance < SOFT_GOAL_CHANCE)
        record.m_fOverallScore -= SOFT_GOAL_COST;
    record.m_fTimeOfLastGoal = t;

    if (m_nNumberControllers > 0 || record.m_nNumGoalieChanges > 0 || Period() > LAST_PERIOD_FOR_A_CHANGE)
        return;
    tPlayer* backup = nullptr;
    for (int i = FIRST_BENCH_SLOT; i < MAX_PLAYERS && backup == nullptr; ++i)
        if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->ObjectType == GOALIE)
            backup = m_aNowPlaying[i];
    if (backup == nullptr)
        return;
    // A starter who rates higher keeps the net five times as long as his
    // edge; a weaker one loses only what he lacks.
    const int edge = Overall(*goalie) - Overall(*backup);
    const float decision = record.m_fOverallScore + (edge > 0 ? BETTER_STARTER_WEIGHT * static_cast<float>(edge)
                                                               : static_cast<float>(edge)) +
                           record.m_fScoreAdjustForGameSituation;
    if (GaussianRandom(0.0f, CHANGE_DRAW_SIGMA) <= decision)
        return;

    tGoaliePerformance::s_bGoalieChangePending = true;
    tGoaliePerformance::s_nNewGoalieRosterNumber = backup->nRosterNumber;
    tGoaliePerformance::s_nOldGoalieRosterNumber = goalie->nRosterNumber;
    tGoaliePerformance::s_nTeamType = m_nTeamType;
    m_nCurrentGoalieRosterIndex = backup->nRosterNumber;
    const int changes = record.m_nNumGoalieChanges;
    const float adjust = record.m_fScoreAdjustForGameSituation;
    record = tGoaliePerformance{};
    record.m_nNumGoalieChanges = changes + 1;
    // The coach sticks with the new man longer.
    record.m_fScoreAdjustForGameSituation = adjust + GaussianRandom(AFTER_CHANGE_MEAN, AFTER_CHANGE_SIGMA);
}

bool tTeam::IsGoalieChangePending() { return tGoaliePerformance::s_bGoalieChangePending; }

void tTeam::SetupGoalieChangeEventData(tEvent** event)
{
    // Without an event to fill the change stays pending for the next ask.
    if (event == nullptr || *event == nullptr)
        return;
    tEvent& e = **event;
    e.Players[0] = tGoaliePerformance::s_nNewGoalieRosterNumber;
    e.Players[1] = tGoaliePerformance::s_nOldGoalieRosterNumber;
    e.Team = tGoaliePerformance::s_nTeamType;
    e.d.EightBytes[0] = NO_USER;
    ClearGoalieChange();
}

void tTeam::UpdateGoalieFatigueMultiplier()
{
    const tGameSettings* settings = MatchSettings();
    tTeam* other = m_pOtherTeam;
    const bool mine = m_nNumberControllers > 0;
    const bool theirs = other != nullptr && other->m_nNumberControllers > 0;
    switch (settings != nullptr ? settings->skillLevel : 0) {
    case 1:
        if (mine) {
            SetFatigueMultiplier(*this, gFatigueRookieMultiplier);
            if (other != nullptr)
                SetFatigueMultiplier(*other, theirs ? gFatigueRookieMultiplier : gFatigueProMultiplier);
        } else if (theirs) {
            SetFatigueMultiplier(*other, gFatigueRookieMultiplier);
            SetFatigueMultiplier(*this, gFatigueProMultiplier);
        } else {
            SetFatigueMultiplier(*this, m_fBaseFatigueMultiplier);
        }
        break;
    case 2:
        SetFatigueMultiplier(*this, gFatigueProMultiplier);
        break;
    case 3:
        SetFatigueMultiplier(*this, gFatigueAllstarMultiplier);
        break;
    default:
        if (mine && theirs) {
            SetFatigueMultiplier(*this, gFatigueBeginnerMultiplier);
            SetFatigueMultiplier(*other, gFatigueBeginnerMultiplier);
        } else if (mine || theirs) {
            SetFatigueMultiplier(*this, mine ? gFatigueBeginnerMultiplier : gFatigueAllstarMultiplier);
            if (other != nullptr)
                SetFatigueMultiplier(*other, theirs ? gFatigueBeginnerMultiplier : gFatigueAllstarMultiplier);
        } else {
            SetFatigueMultiplier(*this, m_fBaseFatigueMultiplier);
        }
        break;
    }

    if (settings == nullptr)
        return;
    const float speed = std::min(static_cast<float>(settings->speed), FASTEST_GAME_SPEED);
    const float accuracy =
        std::clamp(settings->advanced.shotAccuracy, gMinSettings.shotAccuracy, gMaxSettings.shotAccuracy);
    const float t = LONGEST_PULL_TIME -
                    PULL_TIME_RANGE * ((speed + ACCURACY_WEIGHT * (accuracy - gMinSettings.shotAccuracy)) /
                                       PULL_TIME_SCALE);
    gfTimeToPullGoalieStdDev = t / 8.0f;
    gfTimeToPullGoalie = std::max(GaussianRandom(t, gfTimeToPullGoalieStdDev), t / 2.0f);
}
