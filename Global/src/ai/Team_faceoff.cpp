// A side around stoppages: who lines up where for a faceoff, and what its
// players do at the whistle, the drop and a new period.
#include <algorithm>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/eventman/EventManager.h"

namespace {

const tPosition aFaceoffPositions[6] = {pCentre, pLeftDef, pRightDef, pLeftWing, pRightWing, pGoal};
const tPosition aFaceoffPositionsGoaliePulled[6] = {pCentre,   pLeftDef,   pRightDef,
                                                    pLeftWing, pRightWing, pExtraSkater};
const tPosition aFaceoffPositionsOffsettingPenalties[6] = {pCentre, pLeftWing, pRightWing,
                                                           pLeftDef, pRightDef, pGoal};

// A side short of players facing off in its own half: by faceoff zone 0-8.
constexpr int NUM_PENALTY_KILL_ZONES = 9;
const tPosition aPenaltyKill3Zone0[6] = {pCentre, pLeftWing, pRightWing, pLeftDef, pRightDef, pGoal};
const tPosition aPenaltyKill4[6] = {pCentre, pLeftWing, pRightDef, pLeftDef, pRightWing, pGoal};

const tPosition* DefensiveZoneFaceoffPositionsPenaltyKill3(int zone)
{
    return zone == 0 ? aPenaltyKill3Zone0 : aFaceoffPositions;
}

const tPosition* DefensiveZoneFaceoffPositionsPenaltyKill4(int zone)
{
    return zone == 1 || zone == 4 ? aFaceoffPositions : aPenaltyKill4;
}

}  // namespace

const tPosition* tTeam::GetFaceoffPositions(bool live) const
{
    if (m_eIsGoaliePulled != GPR_IN_NET)
        return aFaceoffPositionsGoaliePulled;
    if (live)
        return aFaceoffPositions;
    const int shortBy = m_pOtherTeam != nullptr ? m_nNumOnIcePlayers - m_pOtherTeam->m_nNumOnIcePlayers : 0;
    if (shortBy < 0) {
        const int zone = pTheGame != nullptr ? static_cast<int>(pTheGame->m_eFaceoffZone) : 0;
        bVector3 spot;
        tNormalGame::GetFaceoffXY(static_cast<tFaceoffZone>(zone), spot);
        // Zones beyond the nine spots are all at centre ice, which is not
        // the side's own half: they line up as usual.
        if (zone < NUM_PENALTY_KILL_ZONES && spot.y * static_cast<float>(m_nDirection) <= 0.0f)
            return m_nNumOnIceSkaters == 3 ? DefensiveZoneFaceoffPositionsPenaltyKill3(zone)
                                           : DefensiveZoneFaceoffPositionsPenaltyKill4(zone);
        return aFaceoffPositions;
    }
    if (shortBy == 0 && m_pPenaltyBox != nullptr && m_pPenaltyBox->nNumActivePenalties > 0)
        return aFaceoffPositionsOffsettingPenalties;
    return aFaceoffPositions;
}

void tTeam::AssignPlayersToPositions(bool live)
{
    const tPosition* positions = GetFaceoffPositions(live);
    for (int i = 0; i < m_nNumOnIceSkaters && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->m_ePosition = positions[i];
}

void tTeam::PrepareForFaceoff()
{
    m_nNumShotsThisPossession = 0;
    const tPosition* positions = GetFaceoffPositions(false);
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p == nullptr)
            continue;
        if (p->ObjectType == GOALIE) {
            p->m_ePosition = p->m_ePreferredPosition = pGoal;
        } else {
            p->m_ePosition = positions[i];
            p->m_ePreferredPosition = aFaceoffPositionsGoaliePulled[i];
        }
        p->m_pDisablePickup->Stop();
    }
    if (m_aNowPlaying[0] != nullptr)
        GoalCreditsReset(m_aNowPlaying[0]->nRosterNumber);
}

void tTeam::RestartPlayClock()
{
    if (m_pPlayClock == nullptr)
        return;
    m_pPlayClock->Reset(0.0f, m_pCurrentPlay != nullptr ? m_pCurrentPlay->fExpireTime : 1.0f, 1.0f);
    m_pPlayClock->Start();
}

void tTeam::WarpToFaceoff()
{
    RestartPlayClock();
    AssignPlayersToPositions(true);
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->WarpToFaceoff();
    const tAdvancedSettings* advanced =
        m_pDBGame != nullptr && m_pDBGame->GetGameSettings() != nullptr ? m_pDBGame->GetAdvancedSettings() : nullptr;
    if (tEffectDirector::IsFireVisualEffectOn(m_nTeamType, advanced)) {
        if (pEventManager != nullptr)
            if (tEvent* e = pEventManager->MakeEvent(ET_TEAM_ON_FIRE))
                e->Team = m_nTeamType;
        for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
            if (m_aNowPlaying[i] != nullptr)
                m_aNowPlaying[i]->SetOnFire(1);
    }
}

void tTeam::WhistleBlown()
{
    RestartPlayClock();
    AssignPlayersToPositions(true);
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p != nullptr && (p->m_eCurrentDesire & (D_CELEBRATE_GOAL | D_DISAPPOINTMENT)) == 0)
            p->InitiatePostWhistleSkate();
    }
}

void tTeam::EndFaceoff()
{
    if (pCameraManager != nullptr)
        pCameraManager->Init();
    if (m_pCurrentPlay != nullptr && m_pCurrentPlay->ePlayId == 0)
        ResetPlay();
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p == nullptr)
            continue;
        p->m_eCurrentDesire &= ~D_FACEOFF;
        p->bCanCollideWithPuck = p->bCanCollideWithBipeds = p->bCanCollideWithBoards = 1;
    }
    if (pEventManager != nullptr)
        if (tEvent* e = pEventManager->MakeEvent(ET_FACEOFF_OVER))
            e->Team = m_nTeamType;
}

void tTeam::StartPeriod()
{
    if (m_pDBGame != nullptr)
        m_pDBGame->ResetFatigue(static_cast<eSIDES>(m_nTeamType));
    m_fInfractionMeter = 0.0f;
}
