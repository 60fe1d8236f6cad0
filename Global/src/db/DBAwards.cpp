// The match logic settled at the final whistle (game-winning and game-tying
// goals, the goalies' wins, losses, ties and shutouts), the player of the
// game with the reason shown for him, the impact players a season carries
// into its next matches, and the fatigue that decides when a hit fells a
// player.
#include "Global/src/db/DBAwards.h"

#include "Global/src/ai/player.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/fe/FEManager.h"

namespace {

// A negative index becomes a huge number when converted to unsigned, so one comparison rejects
// both ends.
bool ValidSlot(unsigned slot)
{
    return slot < static_cast<unsigned>(cDBGame::NUM_ROSTER_SLOTS);
}

bool ValidSide(int side)
{
    return side == eHOME || side == eAWAY;
}

// May return null for a valid side too, when that team does not exist, so callers test the result.
const tTeam* TeamOfSide(int side)
{
    return side == eHOME ? pHome : side == eAWAY ? pAway : nullptr;
}

// Players of the side's roster in the league table; the match copies hold
// the same players in the same slots.
int RosterPlayerCount(const cDBGame* g, int side)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (rosters == nullptr)
        return 0;
    int n = rosters->GetPlayerCount(g->mGameTeams[side], eALL_TYPE);
    // Capped so that callers can use each number below the result as a slot in the match arrays.
    return n < cDBGame::NUM_ROSTER_SLOTS ? n : cDBGame::NUM_ROSTER_SLOTS;
}

// Hits-to-fall for a fatigue; below the bottom level the counter stays as
// it is.
void DeriveHitsToFall(tPlayerGameStats* s)
{
    // The levels are tested from the top down and must be in descending order. A value exactly on
    // level 2 or level 3 belongs to the range below it, while one exactly on the bottom level
    // still gets a count.
    float f = s->fFatiguePercent;
    if (f > Fatigue::fHitFatigueLevel2)
        s->nHitsToFall = Fatigue::nHitsToFallLevel1;
    else if (f > Fatigue::fHitFatigueLevel3)
        s->nHitsToFall = Fatigue::nHitsToFallLevel2;
    else if (f >= Fatigue::fHitFatigueLevelBottom)
        s->nHitsToFall = Fatigue::nHitsToFallLevel3;
}

}  // namespace

// Settles a decided match in the first half and a tie after overtime in the second. Wins, losses,
// ties and shutouts are added to, not set, so it must run once per match. Run it before
// PickPlayerOfTheGame, whose scores use the goals marked here.
void cDBGame::SetEndOfGameStats()
{
    const tGameData* data = mGameData;
    const int homeScore = data->score[eHOME];
    const int awayScore = data->score[eAWAY];
    const uint32_t goals = mSummary.mGoalsSummary.mCurrentSize;

    if (homeScore != awayScore) {
        const int winner = homeScore > awayScore ? eHOME : eAWAY;
        // Relies on the two sides being numbered 0 and 1.
        const int loser = winner ^ 1;
        // The winning goal is the winner's first beyond the loser's final total: at 5 to 2 it is
        // the winner's third. If the summary holds fewer goals of the winner than that, nobody is
        // credited.
        const int n = data->score[loser] + 1;
        int counted = 0;
        for (uint32_t i = 0; i < goals; ++i) {
            const tGoalSummary goal = mSummary.GetGoal(i);
            // The count goes up for the winner's goals alone, because the team test comes first
            // and cuts the expression short.
            if (goal.team != winner || ++counted != n)
                continue;
            if (ValidSlot(goal.goalPlayerIndex)) {
                tPlayerGameStats* scorer = &mPlayerGameStats[winner][goal.goalPlayerIndex];
                scorer->gwg = 1;
                // Periods from the fourth on are overtime. Such a goal carries both marks, and
                // both count in GetPlayerScore.
                if (goal.period >= 4)
                    scorer->gwgOT = 1;
            }
            // The goalies in net when the winner went ahead for good; an
            // empty net has nobody to credit.
            if (ValidSlot(goal.goalie)) {
                tPlayerGameStats* winning = &mPlayerGameStats[winner][goal.goalie];
                ++winning->u.g.wins;
                if (data->score[loser] == 0)
                    ++winning->u.g.shutout;
            }
            if (ValidSlot(goal.opposingGoalie))
                ++mPlayerGameStats[loser][goal.opposingGoalie].u.g.losses;
            break;
        }
    }

    // Decided matches end here, as do level scores with no overtime period reached.
    if (homeScore != awayScore || data->period < 4)
        return;

    // Tied after overtime: the goal that tied the match at its final score.
    const int finalScore = homeScore;
    // Running scores while the goals are replayed in order. With a final 2-2 scored home, away,
    // away, home, the fourth goal brings both to 2 and is the tying one. A 0-0 match has no goals
    // and marks nobody.
    int h = 0;
    int a = 0;
    for (uint32_t i = 0; i < goals; ++i) {
        const tGoalSummary goal = mSummary.GetGoal(i);
        const bool home = goal.teamIndex == mGameTeams[eHOME];
        const int side = home ? eHOME : eAWAY;
        bool tying = false;
        if (home)
            tying = ++h == finalScore && a == finalScore;
        else
            tying = ++a == finalScore && h == finalScore;
        if (tying && ValidSlot(goal.goalPlayerIndex))
            mPlayerGameStats[side][goal.goalPlayerIndex].gtg = 1;
    }
    for (int side = 0; side < 2; ++side) {
        const tTeam* team = TeamOfSide(side);
        if (team == nullptr)
            continue;
        // A tie is credited to the goalie in net at the time of the call, so the team must still
        // be in its final state. Any slot other than 0 or 1 gets no credit.
        int slot = team->m_nCurrentGoalieRosterIndex;
        if (slot != 0 && slot != 1)
            continue;
        tPlayerGameStats* goalie = &mPlayerGameStats[side][slot];
        ++goalie->u.g.ties;
        // In a level match, no goals at all means that both sides kept a clean sheet.
        if (goals == 0)
            ++goalie->u.g.shutout;
    }
}

// Picks from the winning side, or from the home side when the score is level. The strict
// comparison keeps the lower slot when two players score the same, and slot 0 is chosen if nobody
// scores above zero.
tPlayerRelation cDBGame::PickPlayerOfTheGame()
{
    const int side = mGameData->score[eHOME] < mGameData->score[eAWAY] ? eAWAY : eHOME;
    const int n = RosterPlayerCount(this, side);
    int best = 0;
    float bestScore = 0.0f;
    for (int slot = 0; slot < n; ++slot) {
        float score = GetPlayerScore(&mPlayers[side][slot], &mPlayerGameStats[side][slot]);
        if (score > bestScore) {
            bestScore = score;
            best = slot;
        }
    }
    mPlayerGameStats[side][best].gameStar = 1;
    mStarPlayer.relation.rosterIndex = static_cast<uint32_t>(best);
    // This holds the side, 0 or 1, not the team's number in the league.
    mStarPlayer.relation.teamIndex = static_cast<uint32_t>(side);
    mStarPlayer.reason = GetPlayerReason(&mPlayers[side][best], &mPlayerGameStats[side][best], bestScore);
    return mStarPlayer.relation;
}

// Adds weighted match statistics into one number. An overtime winner alone is worth 16 before
// shots: 3 for the goal, 3 as the game winner and 10 for overtime. Penalties count against the
// player.
float cDBGame::GetPlayerScore(tFEPlayer* player, tPlayerGameStats* s)
{
    // A player who never took the ice gets zero, which cannot beat the starting best in
    // PickPlayerOfTheGame.
    if (s->timeOnIce <= 0.0f)
        return 0.0f;
    float score = 3.0f * s->gwg + 10.0f * s->gwgOT + 8.0f * s->gtg + 3.0f * s->goals + s->assists +
                  0.1f * s->shots + 0.1f * s->hits - s->penalties + s->ppGoals + 0.5f * s->ppAssists +
                  2.0f * s->shGoals + s->shAssists;
    // Position 0 is the goalie, whose figures are in u.g; all others use u.p. Reading must follow
    // the position here and in GetPlayerReason.
    if (player->position != 0) {
        score += s->fightsWon + s->u.p.blockPasses + s->u.p.blockShots + 0.25f * s->u.p.plusMinus;
        return score;
    }
    // Keeping a clean sheet against a handful of shots is no feat.
    if (s->u.g.goalsAgainst == 0 && s->u.g.shotsAgainst > MIN_SHOTS_FOR_SO_PTS)
        score += SHUTOUT_BONUS;
    // 30 shots with 2 goals against give 0.33 * 28, or 9.24, and the goals then take off 2,
    // leaving 7.24.
    score += 0.33f * (s->u.g.shotsAgainst - s->u.g.goalsAgainst);
    score -= s->u.g.goalsAgainst;
    return score;
}

// Gives each reason that applies a weight, leaves the others at zero and returns the heaviest. The
// default starts at 0.5, so a reason that does not apply can never win.
eSTAR_PLAYER_REASON cDBGame::GetPlayerReason(tFEPlayer* player, tPlayerGameStats* s, float)
{
    float r[eGAMESTAR_MAX] = {};
    r[eGAMESTAR_DEFAULT] = 0.5f + 3.0f * s->gwg;
    if (player->position == 0) {
        if (s->u.g.goalsAgainst == 0)
            r[eGAMESTAR_SHUTOUT] = 10.0f;
        else
            r[eGAMESTAR_GOALIE_WIN] = 5.0f;
    } else {
        const int home = mGameData->score[eHOME];
        const int away = mGameData->score[eAWAY];
        const int margin = home > away ? home - away : away - home;
        const int total = home + away;
        const int goals = s->goals;
        // Meant for close, low-scoring matches: fewer than five goals in all and a margin below
        // three.
        if (total < 5 && goals > 0 && margin < 3)
            r[eGAMESTAR_OFFENSIVE_STAR] = 3.0f * goals + 0.1f * s->shots;
        if (margin >= 5)
            r[eGAMESTAR_MANY_GOALS] = 3.0f * goals;
        if (goals > 0 && s->hits >= 8)
            r[eGAMESTAR_GOAL_HITS] = 3.0f * goals + 0.1f * s->hits;
        // Exactly three goals take this branch. Four goals in a match won by two go to the next
        // one and weigh 12.
        if (goals == 3)
            r[eGAMESTAR_HAT_TRICK] = 9.0f;
        else if (margin < goals && goals >= 2)
            r[eGAMESTAR_MORE_GOALS_THAN_MARGIN] = 3.0f * goals;
        // Two power-play goals and no others weigh 2 + 6 = 8, ahead of the 6 for outscoring the
        // margin.
        if (s->ppGoals >= 2)
            r[eGAMESTAR_PP_GOALS] = s->ppGoals + 3.0f * goals;
        if (s->fightsWon > 0) {
            r[eGAMESTAR_FIGHT_WIN] = s->fightsWon;
            r[eGAMESTAR_GOAL_FIGHT] = s->fightsWon + 3.0f * goals;
        }
        r[eGAMESTAR_MANY_SHOTS] = 0.1f * s->shots;
        r[eGAMESTAR_OT_GOAL] = 10.0f * s->gwgOT;
        r[eGAMESTAR_ASSISTS] = s->assists + 0.5f * s->ppAssists + s->shAssists;
        r[eGAMESTAR_DEFENSIVE] = s->u.p.blockPasses + 0.1f * s->hits + s->u.p.blockShots;
    }
    // Ties go to the higher reason.
    int best = eGAMESTAR_DEFAULT;
    for (int i = 1; i < eGAMESTAR_MAX; ++i)
        if (r[i] >= r[best])
            best = i;
    return static_cast<eSTAR_PLAYER_REASON>(best);
}

// Gathers the candidates of both sides first and rebuilds the lists afterwards, so
// IsFEImpactPlayer is asked before the old lists are emptied. It does nothing outside a season or
// playoff.
void cDBGame::PickImpactPlayers()
{
    if (pFEManager == nullptr || (pFEManager->mFEArea != eFE_SEASON && pFEManager->mFEArea != eFE_PLAYOFF))
        return;

    int chosen[2][tFEImpactPlayer::MAX_IMPACT_PLAYERS];
    int count[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const int n = RosterPlayerCount(this, side);
        for (int slot = 0; slot < n; ++slot) {
            const tPlayerGameStats& s = mPlayerGameStats[side][slot];
            // Two points qualify a player, but one who is already an impact player is passed over.
            if (s.goals + s.assists < 2 || IsFEImpactPlayer(mPlayers[side][slot].uid))
                continue;
            // Slots are taken in roster order, so when a list is full the later qualifiers miss
            // out, however many points they have.
            if (count[side] == tFEImpactPlayer::MAX_IMPACT_PLAYERS)
                break;
            chosen[side][count[side]++] = slot;
        }
    }

    // Called while the lists still hold the earlier players, since the reset below removes those
    // entries.
    UnBoostImpactPlayersAttributes();
    tFEImpactPlayer* lists[2] = {gHomeImpactPlayerList, gAwayImpactPlayerList};
    for (int side = 0; side < 2; ++side) {
        if (lists[side] == nullptr)
            continue;
        // Emptied even when nobody qualified, so earlier impact players do not carry over.
        lists[side]->ResetTeamImpactPlayers();
        for (int i = 0; i < count[side]; ++i)
            lists[side]->AddImpactPlayer(&mPlayers[side][chosen[side][i]]);
    }
}

// The percentage is freshness: 100 is fully rested, it falls on the ice and rises on the bench.
// The rates are multiplied by dt, so the result does not hang on the frame rate.
void cDBGame::UpdateFatigue(eSIDES side, float dt)
{
    if (!ValidSide(side))
        return;
    const tTeam* team = TeamOfSide(side);
    // Without a team nobody counts as playing and the whole roster recovers. The limits of 0 and 5
    // bound the loop over the on-ice skaters below.
    int onIce = team != nullptr ? team->m_nNumOnIceSkaters : 0;
    if (onIce > 5)
        onIce = 5;
    if (onIce < 0)
        onIce = 0;
    for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot) {
        tPlayerGameStats* s = &mPlayerGameStats[side][slot];
        bool playing = false;
        for (int i = 0; i < onIce; ++i)
            playing = playing || mOnIce[side].skaters[i] == slot;
        if (playing) {
            // A player on the ice keeps his hits-to-fall until he rests.
            s->fFatiguePercent -= Fatigue::fFatigueDecay * dt;
            if (s->fFatiguePercent < Fatigue::fHitFatigueLevelBottom)
                s->fFatiguePercent = Fatigue::fHitFatigueLevelBottom;
        } else {
            s->fFatiguePercent += Fatigue::fFatigueRecovery * dt;
            if (s->fFatiguePercent > 100.0f)
                s->fFatiguePercent = 100.0f;
            // Derived after the recovery step, so a single update on the bench already gives back
            // the full count for his present level.
            DeriveHitsToFall(s);
        }
    }
}

void cDBGame::ResetFatigue(eSIDES side)
{
    if (!ValidSide(side))
        return;
    for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot) {
        tPlayerGameStats* s = &mPlayerGameStats[side][slot];
        // The percentage is set first because the hit count is derived from it.
        s->fFatiguePercent = 100.0f;
        DeriveHitsToFall(s);
    }
}

// Counts the hit as well as answering, so call it once per hit. A hit below the strength threshold
// returns false and leaves the counter alone.
bool cDBGame::WillHitFatigue(eSIDES side, unsigned rosterSlot, char strength)
{
    if (!ValidSide(side) || !ValidSlot(rosterSlot) || strength < g_nHitLevel1FatigueAmount)
        return false;
    tPlayerGameStats* s = &mPlayerGameStats[side][rosterSlot];
    // A player who fell and has not rested since falls again at the next
    // strong hit; the counter does not wrap round to a fresh player's.
    if (s->nHitsToFall == 0)
        return true;
    // With a count of 3, two strong hits return false and the third returns true and leaves 0,
    // where the counter stays until rest or a reset restores it.
    return --s->nHitsToFall == 0;
}

int cDBGame::GetHitsToFullFatigue(eSIDES side, unsigned rosterSlot)
{
    if (!ValidSide(side) || !ValidSlot(rosterSlot))
        return 0;
    const tPlayerGameStats* s = &mPlayerGameStats[side][rosterSlot];
    // Starts from the hits left at his present level, then adds the full count of each lower level
    // he has yet to reach: both when he is above level 2, the last one when he is between levels 3
    // and 2, none below that.
    int hits = s->nHitsToFall;
    if (s->fFatiguePercent > Fatigue::fHitFatigueLevel2)
        hits += Fatigue::nHitsToFallLevel2;
    if (s->fFatiguePercent > Fatigue::fHitFatigueLevel3)
        hits += Fatigue::nHitsToFallLevel3;
    return hits;
}
