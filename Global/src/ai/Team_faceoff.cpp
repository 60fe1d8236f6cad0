// A side around stoppages: who lines up where for a faceoff, and what its
// players do at the whistle, the drop, a new period, a fight and the
// cinematics.
#include <algorithm>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/BenchSystem.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/nis/AnimaticLoader.h"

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
    RestoreGoalieEnergy();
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
    RestartClock(m_pPlayClock, m_pCurrentPlay != nullptr ? m_pCurrentPlay->fExpireTime : 1.0f);
}

void tTeam::WarpToFaceoff()
{
    TakePlay(MATCH_PLAY_FACEOFF);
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
    TakePlay(MATCH_PLAY_FACEOFF);
    RestartPlayClock();
    SetGoaliePullAtWhistle();
    AssignPlayersToPositions(true);
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p != nullptr && (p->m_eCurrentDesire & (D_CELEBRATE_GOAL | D_DISAPPOINTMENT)) == 0)
            p->InitiatePostWhistleSkate();
    }
    SaveGoalieEnergy();
}

void tTeam::EndFaceoff()
{
    if (pCameraManager != nullptr)
        tCameraManager::Init();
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

namespace {

// The cinematic kinds (eAnimaticType) that change what a side does.
bool IsBeginFightCinematic(int kind)
{
    return kind == ANIMATIC_HOME_BEGIN_FIGHT || kind == ANIMATIC_AWAY_BEGIN_FIGHT;
}

// The scenes of a fight: its start, its end, the punches and the results.
bool IsFightCinematic(int kind)
{
    return (kind >= ANIMATIC_HOME_BEGIN_FIGHT && kind <= ANIMATIC_END_FIGHT) ||
           (kind >= ANIMATIC_FIGHT_PUNCH && kind <= ANIMATIC_END_FIGHT_DRAW);
}

// A fight going on, or a player switch around one: the pads keep their
// players through the scene.
bool KeepsPadsThroughCinematic(int kind)
{
    return (kind >= ANIMATIC_HOME_BEGIN_FIGHT && kind <= ANIMATIC_SWITCH_HOME_PLAYER) ||
           (kind >= ANIMATIC_FIGHT_PUNCH && kind <= ANIMATIC_END_FIGHT_DRAW);
}

// After these the fight itself goes on.
bool LeadsIntoFight(int kind)
{
    return IsBeginFightCinematic(kind) || (kind >= ANIMATIC_HOME_FIGHT_PUNCH && kind <= ANIMATIC_AWAY_FIGHT_PUNCH_3);
}

bool IsTrophyCinematic(int kind)
{
    return kind >= ANIMATIC_END_GAME_DUNMAR && kind <= ANIMATIC_END_GAME_VELMONT2;
}

bool IsPeriodEndCinematic(int kind)
{
    return kind >= ANIMATIC_END_PERIOD_HOME_WINNER && kind <= ANIMATIC_END_PERIOD_AWAY_LOSER;
}

// The draw attributes that put a pad's marker over a player, and the one
// that turns his body-size scaling off.
constexpr unsigned MARKER_ATTRIBUTES = 0x880FF;
constexpr unsigned SCALE_OFF_ATTRIBUTE = 1u << 13;

void SetPlayCollisions(tPlayer& p, unsigned char on)
{
    p.bCanCollideWithBipeds = p.bCanCollideWithPuck = p.bCanCollideWithBoards = on;
}

}  // namespace

void tTeam::FightStarting()
{
    // The side's play stops for the fight and its play clock starts again.
    ResetPlay();
    TakePlay(MATCH_PLAY_FIGHT);
    RestartPlayClock();
    // A fight's stoppage has no whistle of its own for the side: the goalie's
    // energy is kept for the faceoff after it here.
    SaveGoalieEnergy();
    const bVector2 spot = pFightManager != nullptr ? pFightManager->vLocation : bVector2(0.0f, 0.0f);
    tPlayer* opponent = pFightManager != nullptr && m_pOtherTeam != nullptr
                            ? pFightManager->GetFighter(m_pOtherTeam->m_nTeamType)
                            : nullptr;
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p == nullptr)
            continue;
        p->ClearObjectOfInterest();
        p->m_eCurrentAction = A_NONE;
        p->m_bTurboAction = 0;
        if ((p->m_eCurrentDesire & D_FIGHT) == 0) {
            p->m_eCurrentDesire |= D_WATCH_FIGHT;
            p->Hide();
            continue;
        }
        // Each fighter a step back into his own half, facing the other.
        const float d = static_cast<float>(m_nDirection);
        p->Teleport(bVector3(spot.x, spot.y - d * gFighterDistanceApart, 0.0f));
        p->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        p->m_fDesiredSpeed = 0.0f;
        const unsigned short facing = m_nDirection == 1 ? 0x4000 : 0xC000;
        p->SetOrientationT1(facing);
        p->m_aCurrentBodyDirection = p->m_aDesiredBodyDirection = facing;
        p->m_aDesiredDirection = p->m_aActualDirection = facing;
        if (opponent != nullptr)
            p->InitiateFight(opponent);
        if (p->m_pController != nullptr && pEventManager != nullptr) {
            if (tEvent* e = pEventManager->MakeEvent(ET_RUMBLE_HIT)) {
                e->SubType = p->m_pController->nPadNumber;
                e->Intensity = 0.5f;
                e->d.TwoLongs[0] = 0;
            }
        }
    }
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->StressRelease(gStressReliefFromFight);
}

void tTeam::NISStart(int kind, bool hideBench)
{
    if (hideBench)
        BenchSystem::HideBenchPlayers(m_nTeamType);
    else
        BenchSystem::ShowBenchPlayers(m_nTeamType);
    const bool faceoff = IsFaceoffAnimatic(kind);
    if (!KeepsPadsThroughCinematic(kind)) {
        tEffectDirector::ShowIndicators = false;
        FreeAllControllers();
    }
    // The pads take their players for the coming faceoff now, so that a
    // user sees whom he drives when the scene hands over.
    if (faceoff) {
        tEffectDirector::ShowIndicators = true;
        ClaimControllers();
        AssignFreeControllers();
        if (m_pDBGame != nullptr)
            m_pDBGame->ResetUserTurbo();
    }
    if (kind == ANIMATIC_END_FIGHT) {
        if (pFightManager != nullptr)
            pFightManager->CleanupAfterFight();
        for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
            if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->ObjectType != GOALIE)
                m_aNowPlaying[i]->m_eCurrentDesire &= ~(D_FIGHT | D_WATCH_FIGHT);
    }

    const bool beginFight = IsBeginFightCinematic(kind);
    const tPlayer* fighter = pFightManager != nullptr ? pFightManager->GetFighter(m_nTeamType) : nullptr;
    for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
        tPlayer* p = m_aNowPlaying[slot];
        if (p == nullptr)
            continue;
        p->ClearObjectOfInterest();
        if (beginFight && p != fighter)
            p->uDrawAttributes &= ~MARKER_ATTRIBUTES;
        if (IsTrophyCinematic(kind))
            p->bCanCollideWithProps = 0;
        if (beginFight) {
            if (p->ObjectType == GOALIE) {
                p->AttachProp(ebp_Helmet);
            } else if ((p->m_eCurrentDesire & D_BENCH_GUY) == 0) {
                p->AttachProp(ebp_LeftGlove);
                p->AttachProp(ebp_RightGlove);
                p->AttachProp(ebp_Stick);
            }
        }
        const bool cast = p->m_eCurrentAction == A_NISCONTROL;
        if (slot >= m_nNumOnIcePlayers) {
            if (cast) {
                SetPlayCollisions(*p, 0);
                p->Show();
            } else if (hideBench) {
                p->Hide();
            }
            continue;
        }
        SetPlayCollisions(*p, 0);
        if (cast) {
            p->Show();
            continue;
        }
        p->m_eCurrentAction = A_WATCHNIS;
        p->m_bTurboAction = 0;
        p->Hide();
        p->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        p->m_fDesiredSpeed = 0.0f;
    }
}

void tTeam::NISEnd(int kind)
{
    tEffectDirector::ShowIndicators = true;
    BenchSystem::ShowBenchPlayers(m_nTeamType);
    if (LeadsIntoFight(kind))
        FightStarting();

    const bool faceoff = IsFaceoffAnimatic(kind);
    // After these the players stay out of each other's way: the faceoff's
    // own end, the fight and the period's end give them back their bodies.
    // The fight goes on after its start and after each punch, with the two
    // squared up closer than their bodies allow.
    const bool keepApart = faceoff || LeadsIntoFight(kind) || IsPeriodEndCinematic(kind);
    const tPosition* live = GetFaceoffPositions(true);
    for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
        tPlayer* p = m_aNowPlaying[slot];
        if (p == nullptr)
            continue;
        if (p->uDrawAttributes & SCALE_OFF_ATTRIBUTE)
            p->SetScaleOn();
        if (slot < m_nNumOnIcePlayers) {
            if (!keepApart)
                SetPlayCollisions(*p, 1);
            if (faceoff && p->m_eCurrentDesire != D_BENCH_GUY)
                p->m_eCurrentDesire = D_NONE;
            p->Show();
            p->m_eCurrentAction = A_NONE;
            p->m_bTurboAction = 0;
            // The goalie keeps the pose and machine he had: his ready stance
            // after a cinematic is his own to take.
            if (p->ObjectType == GOALIE)
                continue;
            if (faceoff) {
                if (slot < MAX_ON_ICE)
                    p->m_ePosition = live[slot];
                p->SetFaceoffIdleAnimation();
            } else {
                p->NewAnimState(IsFightCinematic(kind) ? ANM_MED_FIGHT_IDLE : ANM_STAND, true, false);
            }
        } else if (slot >= FIRST_BENCH_SLOT) {
            if (p->m_eCurrentAction == A_NISCONTROL)
                p->NewAnimState(ANM_BNCH_SIT_ON_BENCH, true, false);
            p->Hide();
        } else {
            // Between the players on the ice and the bench: in the box.
            p->InitiatePenaltyLogic();
        }
    }
}
