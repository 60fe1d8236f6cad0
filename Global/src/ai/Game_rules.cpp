// The match's rules called from the play flow: offside with the delayed
// offside, icing and two-line passes in play; the penalty queue from the call
// through the delayed penalty to the box at the whistle; injuries at the
// faceoff.
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

namespace {

// A delayed offside the attackers cannot clear in this long is whistled.
constexpr float DELAYED_OFFSIDE_TIME = 8.0f;
// Close enough to the net the penalised side attacks for a loose puck on
// its way in to count as theirs: a goal they may not score.
constexpr float DELAYED_PENALTY_NET_RANGE = 5.0f;
constexpr int NO_USER = 8;
constexpr int MAX_PADS = 8;
constexpr int MAX_PENALTIES_SERVED = 2;

const tGameSettings* Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

float PuckY() { return pPuck->Current().v4Position.y; }

// The zone beyond the blue line the side attacks.
bool InOffensiveZone(const tTeam& side, float y)
{
    return side.m_nDirection == 1 ? y > RINK_BLUE_LINE_Y : y < -RINK_BLUE_LINE_Y;
}

// Beyond the goal line at the end the side attacks.
bool PastGoalLineAttacked(const tTeam& side, float y)
{
    return side.m_nDirection == 1 ? y > RINK_GOAL_LINE_Y : y < -RINK_GOAL_LINE_Y;
}

bool ClockDone(const tClock* clock)
{
    return clock != nullptr && clock->eStatus == CLOCK_DONE;
}

bVector3 PositionOf(tPlayer& p)
{
    const bVector4& at = p.Current().a.v4Position;
    return bVector3(at.x, at.y, at.z);
}

// Where the offender is now, or where he was called when he is gone.
bVector3 OffenderPosition(const tPenalty& penalty)
{
    tTeam* side = SideOf(penalty.nTeam);
    tPlayer* offender = side != nullptr ? side->GetPlayerFromRosterNumber(penalty.nRosterNumber) : nullptr;
    return offender != nullptr ? PositionOf(*offender) : penalty.vLocation;
}

float PuckDistanceTo(tNet& net)
{
    if (pVtab != nullptr && pVtab->IsRegistered(pPuck->m_VThandle) && pVtab->IsRegistered(net.m_VThandle))
        return pVtab->GetEntry(pPuck->m_VThandle, net.m_VThandle)->r;
    const bVector4& at = pPuck->Current().v4Position;
    const bVector2& n = net.GetPositionVector2();
    return std::hypot(n.x - at.x, n.y - at.y);
}

// A loose puck close to the net the side attacks and heading through its
// crease.
bool LoosePuckGoingIn(const tTeam& side)
{
    tNet* net = side.m_nDirection == 1 ? pPositiveNet : pNegativeNet;
    if (net == nullptr || pPuck->pOwner != nullptr || PuckDistanceTo(*net) >= DELAYED_PENALTY_NET_RANGE)
        return false;
    const bVector4& v = pPuck->Current().v4Velocity;
    return pPuck->IsOnPathThroughCrease(net, bATan(v.x, v.y));
}

// A whistle already blown for one of these gives way to a penalty.
bool PenaltyTakesOver(tFaceoffReason reason)
{
    switch (reason) {
    case FR_TWO_LINE_PASS:
    case FR_OFFSIDE:
    case FR_INJURY:
    case FR_PUCK_ON_NET:
    case FR_ICING:
        return true;
    default:
        return false;
    }
}

int OnIce(const tTeam* side) { return side != nullptr ? side->m_nNumOnIcePlayers : 0; }

// Who takes the injured player's place: the first fit spare who plays his
// position, a goalie for a goalie and a skater for a skater.
tPlayer* ReplacementFor(const tTeam& side, const tPlayer& injured)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    for (int slot = tTeam::FIRST_BENCH_SLOT; slot < tTeam::MAX_PLAYERS; ++slot) {
        tPlayer* p = side.m_aNowPlaying[slot];
        if (p == nullptr || p == &injured || p->ObjectType != injured.ObjectType)
            continue;
        const bool hurt = db != nullptr && db->GetGameData() != nullptr && p->nRosterNumber >= 0 &&
                          p->nRosterNumber < cDBGame::NUM_ROSTER_SLOTS &&
                          db->IsPlayerInjured(side.m_nTeamType, p->nRosterNumber);
        if (!hurt)
            return p;
    }
    return nullptr;
}

}  // namespace

tPenalty* tNormalGame::QueuedPenaltyOf(int side)
{
    for (bPNode* n = m_aPenaltyQueue.GetHead(); n != m_aPenaltyQueue.EndOfList(); n = n->GetNext()) {
        tPenalty* penalty = bPList<tPenalty>::ObjectOf(n);
        if (penalty != nullptr && penalty->nTeam == side)
            return penalty;
    }
    return nullptr;
}

int tNormalGame::CheckOffside(tTeam* team)
{
    if (team == nullptr || pPuck == nullptr)
        return 0;
    const bool over = team->SetBlueLineFlag();
    const float y = PuckY();

    const bool delayed = (m_eDelayedOffside == eDOF_HOME && team == pHome) ||
                         (m_eDelayedOffside == eDOF_AWAY && team == pAway);
    if (delayed) {
        if (ClockDone(m_pDelayedOffsideClock))
            return 3;
        if (!InOffensiveZone(*team, y)) {
            cOLHud::ClearMiniBarMessage(MiniBM_DELAYEDOFFSIDE);
            m_eDelayedOffside = eDOF_NONE;
            if (m_pDelayedOffsideClock != nullptr)
                m_pDelayedOffsideClock->Stop();
        }
    }

    // The side without the puck cannot be offside.
    if (pPuck->m_pTeamInControl != nullptr && pPuck->m_pTeamInControl != team)
        return 0;
    if (!InOffensiveZone(*team, y))
        return over ? 1 : 0;
    if (InOffensiveZone(*team, pPuck->m_v3PrevPosition.y) || !over)
        return 0;

    // The puck has just crossed the line with a player of the side ahead of
    // it. Carried or shot in, it is offside at once; passed, dumped or loose,
    // the attackers are given time to clear the zone.
    if (pPuck->pOwner != nullptr || IsShotRelease(pPuck->m_eReleaseType))
        return 3;
    cOLHud::PostMessageToMiniBar(MiniBM_DELAYEDOFFSIDE, true);
    return 2;
}

void tNormalGame::CheckRules()
{
    if (pPuck == nullptr || pHome == nullptr || pAway == nullptr)
        return;

    if (IsRuleOffsidesOn()) {
        const int h = CheckOffside(pHome);
        const int a = CheckOffside(pAway);
        auto startDelayed = [this](eDelayedOffsideFlag side) {
            if (m_eDelayedOffside == side)
                return;
            m_eDelayedOffside = side;
            if (m_pDelayedOffsideClock != nullptr) {
                RestartClock(m_pDelayedOffsideClock, DELAYED_OFFSIDE_TIME);
            }
        };
        if (h == 2) {
            startDelayed(eDOF_HOME);
        } else if (a == 2) {
            startDelayed(eDOF_AWAY);
        } else if (h >= 3 || a >= 3) {
            ePlaySubState = PSS_BLOW_WHISTLE;
            nOffendingTeam = h >= 3 ? 0 : 1;
            eFaceoffReason = FR_OFFSIDE;
        } else if (h == 1 || a == 1) {
            cOLHud::PostMessageToMiniBar(MiniBM_PLAYERSOFFSIDE, true);
            bOffside = 1;
        } else if (bOffside) {
            cOLHud::ClearMiniBarMessage(MiniBM_PLAYERSOFFSIDE);
            bOffside = 0;
        }
    }

    if (IsRuleIcingOn()) {
        // A side short of players may ice the puck.
        const float y = PuckY();
        if (pPuck->m_eIcingFlag == eIF_RELEASED_HOME && PastGoalLineAttacked(*pHome, y) &&
            OnIce(pAway) <= OnIce(pHome)) {
            pPuck->m_eIcingFlag = eIF_ICING_HOME;
            MakeClearedEvent(ET_PUCK_ICING_POTENTIAL, 0, 0);
        } else if (pPuck->m_eIcingFlag == eIF_RELEASED_AWAY && PastGoalLineAttacked(*pAway, y) &&
                   OnIce(pHome) <= OnIce(pAway)) {
            pPuck->m_eIcingFlag = eIF_ICING_AWAY;
            MakeClearedEvent(ET_PUCK_ICING_POTENTIAL, 1, 1);
        }
    }

    if (IsRuleTwoLinePassOn()) {
        pHome->CheckTwoLinePass();
        pAway->CheckTwoLinePass();
    }
}

bool tNormalGame::QueuePenalty(ePenaltyReason reason, tPlayer* offender)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameSettings* settings = Settings();
    if (offender == nullptr || settings == nullptr || settings->penalties == 0)
        return false;
    if (reason == ePR_FIGHTING && db->GetAdvancedSettings()->losingFightsPenalty == 0)
        return false;
    const int side = offender->nTeamType;
    // One call a side waits for the whistle, and a side already two men
    // short has nobody left to send to the box.
    if (QueuedPenaltyOf(side) != nullptr)
        return false;
    tTeam* team = SideOf(side);
    if (team == nullptr || team->m_pPenaltyBox == nullptr ||
        team->m_pPenaltyBox->nNumActivePenalties >= MAX_PENALTIES_SERVED)
        return false;

    tPenalty* penalty = new tPenalty;
    penalty->eReason = reason;
    penalty->nTeam = side;
    penalty->nRosterNumber = offender->nRosterNumber;
    penalty->nUser = offender->m_pController != nullptr ? offender->m_pController->GetUserID() : NO_USER;
    penalty->vLocation = PositionOf(*offender);
    m_aPenaltyQueue.AddTail(penalty);

    if (tEvent* e = MakeClearedEvent(ET_CALL_PENALTY, side, reason)) {
        e->Players[0] = penalty->nRosterNumber;
        e->v3Location = penalty->vLocation;
    }
    return true;
}

void tNormalGame::CheckForPenalties()
{
    if (pPuck == nullptr)
        return;
    for (bPNode* n = m_aPenaltyQueue.GetHead(); n != m_aPenaltyQueue.EndOfList(); n = n->GetNext()) {
        tPenalty* penalty = bPList<tPenalty>::ObjectOf(n);
        tTeam* side = penalty != nullptr ? SideOf(penalty->nTeam) : nullptr;
        if (side == nullptr)
            continue;
        const bool goingIn = LoosePuckGoingIn(*side);

        if (ePlaySubState == PSS_BLOW_WHISTLE && PenaltyTakesOver(eFaceoffReason)) {
            eFaceoffReason = FR_PENALTY;
            nOffendingTeam = penalty->nTeam;
        }
        // The penalised side touches the puck, or is about to score a goal
        // it may not have: play stops.
        const bool theirPuck = pPuck->pOwner != nullptr && pPuck->pOwner->nTeamType == penalty->nTeam;
        if (ePlaySubState == PSS_GAME_PLAY && (goingIn || theirPuck)) {
            ePlaySubState = PSS_BLOW_WHISTLE;
            nOffendingTeam = penalty->nTeam;
            eFaceoffReason = FR_PENALTY;
            return;
        }

        if (!bDelayedPenalty) {
            cOLHud::PostMessageToMainBar(MainBM_DELAYED_PENALTY);
            if (tEvent* e = MakeClearedEvent(ET_DELAYED_PENALTY, penalty->nTeam, penalty->eReason)) {
                e->Players[0] = penalty->nRosterNumber;
                e->v3Location = OffenderPosition(*penalty);
            }
            bDelayedPenalty = 1;
        }
    }
}

void tNormalGame::ProcessPenalties()
{
    int served[2] = {0, 0};
    bool fighting = false;
    int batch = 0;
    while (!m_aPenaltyQueue.IsEmpty()) {
        tPenalty* penalty = m_aPenaltyQueue.RemoveHead();
        tTeam* side = penalty != nullptr ? SideOf(penalty->nTeam) : nullptr;
        tPlayer* offender = side != nullptr ? side->GetPlayerFromRosterNumber(penalty->nRosterNumber) : nullptr;
        // Only a penalty somebody sits for is announced and counted.
        if (offender != nullptr && side->m_pPenaltyBox != nullptr &&
            side->m_pPenaltyBox->AddPlayerToBox(offender, penalty->eReason)) {
            side->m_fInfractionMeter = 0.0f;
            ++served[penalty->nTeam];
            fighting = fighting || penalty->eReason == ePR_FIGHTING;
            if (tEvent* e = MakeClearedEvent(ET_PENALTY, penalty->nTeam, penalty->eReason)) {
                e->Players[0] = penalty->nRosterNumber;
                e->SubType2 = ++batch;
                e->v3Location = penalty->vLocation;
                e->d.EightBytes[0] = static_cast<unsigned char>(penalty->nUser);
            }
        }
        delete penalty;
    }
    bDelayedPenalty = 0;

    // A fight is not a foul that turns the game: nobody's fire goes out.
    for (int k = 0; k < 2 && !fighting; ++k)
        if (served[k] > 0)
            if (tTeam* side = SideOf(k))
                side->KillFire();

    // The side the calls leave with more players catches fire, unless it
    // had that lead already.
    if (pHome == nullptr || pAway == nullptr)
        return;
    const int lead = OnIce(pHome) - OnIce(pAway);
    const int d = (OnIce(pHome) - served[0]) - (OnIce(pAway) - served[1]);
    if (d > 0 && lead < d)
        pHome->InitiateFire(FC_OPPONENT_PENALTY);
    else if (-d > 0 && -lead < -d)
        pAway->InitiateFire(FC_OPPONENT_PENALTY);
}

void tNormalGame::ProcessInjuries()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    while (!m_aInjuryQueue.IsEmpty()) {
        tInjury* injury = m_aInjuryQueue.RemoveHead();
        tTeam* side = injury != nullptr ? SideOf(injury->nTeam) : nullptr;
        tPlayer* injured = side != nullptr ? side->GetPlayerFromRosterNumber(injury->nRosterNumber) : nullptr;
        tPlayer* replacement = injured != nullptr ? ReplacementFor(*side, *injured) : nullptr;
        if (replacement != nullptr && db != nullptr) {
            // The replacement takes the injured player's own entry of the
            // side's line-up: his skater place or the net.
            tOnIce& onIce = db->mOnIce[injury->nTeam];
            for (int32_t& skater : onIce.skaters)
                if (skater == injury->nRosterNumber)
                    skater = replacement->nRosterNumber;
            if (onIce.goalie == injury->nRosterNumber)
                onIce.goalie = replacement->nRosterNumber;
            // A pad locked onto the injured player follows his replacement;
            // one that has gone over to the other side since is not his.
            if (tGameData* data = db->GetGameData())
                for (int pad = 0; pad < MAX_PADS; ++pad)
                    if (side->m_nPlayerLocked[pad] == injury->nRosterNumber && data->padSides[pad] == injury->nTeam)
                        data->playerLocked[pad] = replacement->GetControllerLockIndex();
        }
        delete injury;
    }
}
