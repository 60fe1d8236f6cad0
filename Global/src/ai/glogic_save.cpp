// The goalie's saves as they play: waiting out the predicted time, starting
// the chosen save, running it to its end and handing him to the stance it
// ends in, and the contact that decides between a catch and a rebound; the
// early drop into the butterfly, the slide onto a side and from post to
// post.

#include <cmath>

#include "Global/src/ai/glogic_save.h"
#include "Global/src/ai/gmachine.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "bWare/inc/bMath.h"

// Only the catch stance opens the glove wide enough to pluck a long shot
// out of the air.
const float afGloveRadius[eNumSaveStates] = {0.2f, 0.2f, 0.2f, 0.33f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};

float gCatchPuckSpeedScale = 0.2f;

namespace {

using namespace glogic;

bool IsExtremeZone(int zone)
{
    return zone == eExtremeRightHigh || zone == eExtremeRightLow || zone == eExtremeLeftHigh || zone == eExtremeLeftLow;
}

bool IsWideZone(int zone)
{
    return (zone >= eExtremeRightHigh && zone <= eFarRightLow) || (zone >= eFarLeftHigh && zone <= eExtremeLeftLow);
}

// From t = 0.75 on, once the save's contact frame has gone by, the body
// stops following the animation's turn so that he comes out of it facing
// where he went down.
void FollowSaveRotation(tGoalie& g, bool always)
{
    tAnimation* slot = g.pAnimations[0];
    const tSaveAnimData* save = g.m_pCurrentSaveInfo;
    if (slot == nullptr || slot->pAnimInfo == nullptr || save == nullptr)
        return;
    // The switch is the animation's own, shared by everybody who plays it:
    // only the save's animation is touched, never whatever else plays.
    const int anim = g.PickSaveAnim(save);
    if (anim <= 0 || anim >= tAnimController::NUM_ANIMS || slot->pAnimInfo != gAnimController.pAnimList[anim])
        return;
    const float impact = save->fImpactFrame;
    const bool off = !always && slot->fTvalue >= 0.75f && !g.CheckTriggerRange(0.0f, impact);
    slot->pAnimInfo->nApplyRootRotation = off ? 0 : 1;
}

// Every save machine keeps his place updated and its state inside its
// lookup.
void SaveMachineFrame(tGoalie& g, bool capState)
{
    g.m_bUpdateDesiredXY = true;
    if (capState && g.m_nStateVariable > 15)
        g.m_nStateVariable = 15;
}

}  // namespace

// ---------------------------------------------------------------------------
// Waiting for the shot and starting the save.

void tGoalie::dSavePuck()
{
    if (m_pCurrentSaveInfo == nullptr || ShouldAbortSave()) {
        InitiateCreaseMovement(false);
        return;
    }
    if (!ClockRunning(m_pSaveDelayClock)) {
        const float wait = CalculateSaveTimeAndPosition(true, true);
        if (wait <= gGMinSaveDelayTime) {
            InitiateSave();
            return;
        }
        RestartCountdown(m_pSaveDelayClock, wait);
    }

    StickPickup();
    RefreshPressure(*this);
    LookAtPuck(*this);
    if (pPuck != nullptr && !pPuck->ShotReleased()) {
        SetDefaultSavePosition(false);
        SetDesiredFacingDirection(true);
        if (m_bAllowBodyRotation)
            TurnBodyToDesired(gfElapsedTime);
    }

    // He waits in the stance he is in.
    switch (m_eCurrentStateMachine) {
    case SM_FORWARDSKATING:
    case SM_BUTTERFLY_TO_ONSIDE:
        break;
    case SM_ONASS_MOVEMENT:
    case SM_SAVE_ONASS:
        NewStateMachine(SM_ONASS_MOVEMENT, 0);
        break;
    case SM_BUTTERFLY_MOVEMENT:
    case SM_READYTOBUTTERFLY:
    case SM_SAVE_BUTTERFLY:
        NewStateMachine(SM_BUTTERFLY_MOVEMENT, 0);
        break;
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_SAVE_BLOCKERSIDE:
        NewStateMachine(SM_ONBLOCKERSIDE_MOVEMENT, 0);
        break;
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_SAVE_GLOVESIDE:
        NewStateMachine(SM_ONGLOVESIDE_MOVEMENT, 0);
        break;
    default:
        NewStateMachine(SM_CREASE_MOVEMENT, 0);
        break;
    }
    CallControllerContext();
    CallStateMachine();
}

void tGoalie::InitiateSave()
{
    const tSaveAnimData* save = m_pCurrentSaveInfo;
    if (save == nullptr)
        return;
    fpBipedPuckResolveCallback = save->pCallback;
    m_eCurrentAction = A_THROWSAVE;
    m_bTurboAction = 0;
    m_eCurrentDesire = D_NONE;

    // Before the shot leaves the stick he squares up to it; a slide across
    // the crease keeps the heading it was started with.
    if ((pPuck == nullptr || !pPuck->ShotReleased()) && save->eSaveState != ePostToPost) {
        SetDesiredFacingDirection(IsWideZone(tSaveAnimData::nSaveZone));
        const bool allowed = m_bAllowBodyRotation;
        m_bAllowBodyRotation = true;
        TurnBodyToDesired(2.0f * gfElapsedTime);
        m_bAllowBodyRotation = allowed;
    }

    m_nActionTemp = 0;
    m_nActionSubState = 0;
    m_pSaveDelayClock->Stop();
    NewStateMachine(save->eStateMachine, 0);
    m_nStateVariable = save->nStateVariable;
    m_pControllerContext = nullptr;
    // A record without an animation keeps what he plays.
    const int anim = PickSaveAnim(save);
    if (anim > 0)
        NewAnimState(anim, true, true);
    CalculateWorld2LocalAndLocal2World(s_m4World2LocalFromSaveStart, s_m4Local2WorldFromSaveStart);
    m_pLastSaveInfo = save;
}

void tGoalie::InitiateButterfly()
{
    m_aInitialMoveStateAngle = m_aCurrentBodyDirection;
    if (ChooseButterflySave() != nullptr)
        InitiateSave();
}

bool tGoalie::InitiateSaveTransitionToOnSide()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || !(m_fSideDist2BestSavePosition > gGNearButterflyDistance))
        return false;

    const bVector2 me = Planar(*this);
    const bVector3 at = PuckAt(*puck);
    const bVector3 v = PuckVelocity(*puck);
    const unsigned short u =
        static_cast<unsigned short>(m_aCurrentBodyDirection - bATan(m_vDesiredXY.x - me.x, m_vDesiredXY.y - me.y));
    const int away = std::abs(static_cast<int>(Turn(m_aCurrentBodyDirection, bATan(v.x, v.y))));
    const float d = ToPuck(*this, *puck).r;
    tPlayer* owner = puck->pOwner;

    // A carrier in tight at the post, about to cut across in front of him.
    bool threat = false;
    if (owner != nullptr && d < 4.0f && owner->m_pTeam != m_pTeam) {
        const bVector4& ov = owner->Current().b.v4Velocity;
        const bVector2 owner0 = Planar(*owner);
        const bVector2 ownerAhead(owner0.x + 0.1f * ov.x, owner0.y + 0.1f * ov.y);
        threat = std::fabs(at.y) < kGoalLineY && std::fabs(at.y + 0.1f * ov.y) < kGoalLineY &&
                 std::fabs(me.y) > kGoalLineY - 0.4f && kPostX - std::fabs(me.x) < 0.6f &&
                 ownerAhead.x * me.x < 0.0f;
    }

    // A loose puck nobody is coming for is no reason to go down.
    if (owner == nullptr) {
        if (tPlayer* closest = GetClosestOpponent()) {
            const float toMe = EntryBetween(m_VThandle, me, closest->m_VThandle, Planar(*closest)).r;
            const float toPuck = ToPuck(*closest, *puck).r - 0.15f * Closing(closest->m_VThandle, puck->m_VThandle);
            if (toMe > 6.0f && toPuck > 3.0f)
                return false;
        }
    }

    tPlayer* target = puck->m_pPassTarget;
    const bool pressing =
        threat || (d < 4.0f &&
                   (owner != nullptr || (target != nullptr && target->m_eCurrentAction == A_ONETIME_LOOSE_PUCK) ||
                    (PuckSpeed(*puck) < 15.0f && away > 0x2000)) &&
                   m_fSideDist2BestSavePosition > gGMedButterflyDistance);

    if (u > 0x6FFF || u < 0x1001 || m_fSideDist2BlockerPost <= gMaxPostDistForNearStep) {
        if (u > 0x9000 && u < 0xF000 && m_fSideDist2GlovePost > gMaxPostDistForNearStep && pressing &&
            (threat || m_fSideDist2GlovePost > gMaxPostDistForFarStep)) {
            m_pCurrentSaveInfo = &TransitionToButterflySaveAnimData[0];
            tSaveAnimData::fShotSpeed = gShotSpeedLowBound;
            tSaveAnimData::nSaveZone = eFarLeftLow;
            InitiateSave();
            return true;
        }
        return false;
    }
    if (pressing && (threat || m_fSideDist2BlockerPost > gMaxPostDistForFarStep)) {
        m_pCurrentSaveInfo = &TransitionToButterflySaveAnimData[1];
        tSaveAnimData::fShotSpeed = gShotSpeedLowBound;
        tSaveAnimData::nSaveZone = eFarRightLow;
        InitiateSave();
        return true;
    }
    return false;
}

bool tGoalie::InitiatePostToPostSave()
{
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return false;
    tPlayer* owner = puck->pOwner;
    tPlayer* target = puck->m_pPassTarget;

    // Where the puck will be played from across the crease.
    float X;
    if (owner != nullptr && owner->m_eCurrentAction == A_WRAPAROUND)
        X = owner->m_v2ActionXY.x;
    else if (owner != nullptr)
        X = PuckAt(*puck).x;
    else if (target != nullptr && puck->IsPassInProgress())
        X = target->m_v2ActionXY.x;
    else
        return false;
    tSaveAnimData::nSaveZone = eMiddleLow;

    const int dir = AttackDirection(*this);
    const float g = Planar(*this).x;
    int entry;
    if (g * X >= 0.0f && std::fabs(g) >= 0.38f) {
        entry = 0;
    } else if (std::fabs(g) < 0.38f) {
        return false;
    } else {
        entry = (X > 0.0f && dir == 1) || (X <= 0.0f && dir == -1) ? 3 : 2;
        tSaveAnimData::nSaveZone = entry == 3 ? eExtremeRightLow : eExtremeLeftLow;
    }

    m_aInitialMoveStateAngle = m_aCurrentBodyDirection;
    if (owner == nullptr) {
        tSaveAnimData::fShotSpeed = gShotSpeedLowBound;
    } else {
        switch (owner->m_eCurrentAction) {
        case A_WRAPAROUND:
            tSaveAnimData::fShotSpeed = owner->CalcShotSpeed(SHOT_WRAPAROUND, 0.0f);
            break;
        case A_SLAPSHOT:
            tSaveAnimData::fShotSpeed = owner->CalcShotSpeed(SHOT_SLAP, 0.6f);
            break;
        case A_ONETIMER:
            tSaveAnimData::fShotSpeed = owner->CalcShotSpeed(SHOT_ONETIMER, 0.6f);
            break;
        default:
            tSaveAnimData::fShotSpeed = owner->CalcShotSpeed(SHOT_WRIST, 0.0f);
            break;
        }
    }

    // He slides facing up the ice turned an eighth towards his own side of
    // the rink, his back to the post he leaves.
    const unsigned short h = bATan(g > 0.0f ? 1.0f : -1.0f, static_cast<float>(dir));
    if (std::abs(static_cast<int>(Turn(h, m_aCurrentBodyDirection))) >= 0x2000) {
        m_pCurrentSaveInfo = nullptr;
        return false;
    }
    m_aDesiredBodyDirection = h;
    SetOrientationT1(h);
    m_bAllowBodyRotation = false;
    m_pCurrentSaveInfo = &PostToPostSaveAnimData[entry];
    InitiateSave();
    return true;
}

void tGoalie::aThrowSave()
{
    const tSaveAnimData* save = m_pCurrentSaveInfo;
    tPuck* puck = pPuck;
    tPlayer* owner = puck != nullptr ? puck->pOwner : nullptr;
    // A save without its record, or a shot turned into a pass, is over.
    if (save == nullptr ||
        (owner != nullptr && owner->m_eCurrentAction == A_SLAPSHOT && owner->m_nActionTemp == 2)) {
        EndAction(*this);
        InitiateCreaseMovement(false);
        return;
    }

    if (owner == nullptr)
        SetCollideWithPuckJoint(true, afGloveRadius[save->eSaveState], fpBipedPuckResolveCallback);
    StickPickup();

    if (HasPuck()) {
        m_vDesiredXY = Planar(*this);
    } else {
        SetDefaultSavePosition(false);
        if (puck != nullptr && Live() && m_eCurrentStateMachine == SM_SAVE_READY &&
            !IsExtremeZone(tSaveAnimData::nSaveZone) && PuckAt(*puck).z < 1.0f && PuckVelocity(*puck).z < 0.5f) {
            const bPolar toPuck = ToPuck(*this, *puck);
            const int off = std::abs(static_cast<int>(Turn(toPuck.a, m_aCurrentBodyDirection)));
            tPlayer* target = puck->m_pPassTarget;
            bool end = false;
            if (save->eSaveState == ePostToPost) {
                end = (ClockRunning(puck->m_pReboundClock) && puck->m_pReboundClock->counter > 0.1f) ||
                      m_nActionSubState > 0;
            } else if (m_nActionSubState == 1) {
                // The puck is loose at his feet: he drops on it.
                if ((target != nullptr && target->m_eCurrentAction == A_ONETIME_LOOSE_PUCK) || toPuck.r < 0.5f ||
                    (toPuck.r < 1.8f && off > 0x3800)) {
                    m_pCurrentSaveInfo = nullptr;
                    NewStateMachine(SM_BUTTERFLY_MOVEMENT, 0);
                    EndAction(*this);
                    return;
                }
            } else if (m_nActionSubState >= 2) {
                end = toPuck.r > 1.8f && off > 0x1800;
            }
            if (end) {
                EndAction(*this);
                InitiateCreaseMovement(true);
                CallStateMachine();
                return;
            }
        }
    }

    if (m_eCurrentStateMachine == SM_SAVE_BUTTERFLY || m_eCurrentStateMachine == SM_READYTOBUTTERFLY) {
        if (InitiateSmotherToOnAss() || InitiateSaveTransitionToOnSide())
            return;
    }

    SetDesiredFacingDirection(true);
    LookAtPuck(*this);
    TurnBodyToDesired(gfElapsedTime);
    if (m_pCurrentSaveInfo != nullptr && m_pCurrentSaveInfo->eStateMachine != m_eCurrentStateMachine) {
        NewStateMachine(m_pCurrentSaveInfo->eStateMachine, 0);
        m_nStateVariable = m_pCurrentSaveInfo->nStateVariable;
    }
    CallStateMachine();
}

// ---------------------------------------------------------------------------
// The save machines.

void tGoalie::smSaveReady()
{
    SaveMachineFrame(*this, true);
    const int sv = m_nStateVariable;
    FollowSaveRotation(*this, sv == 0 || sv == 6 || sv == 7 || sv == 13);
    const float t = AnimT(*this);
    const float impact = m_pCurrentSaveInfo != nullptr ? m_pCurrentSaveInfo->fImpactFrame : 0.0f;

    if (t > kAnimEnd) {
        EndAction(*this);
        NewStateMachine(SM_NONE, 0);
        m_pCurrentSaveInfo = nullptr;
        if (HasPuck()) {
            m_eCurrentDesire &= ~D_MOVEMENT_MASK;
            NewStateMachine(SM_FORWARDSKATING, 0);
            NewAnimState(ANM_GPUCK_HANDLE, false, true);
        } else {
            InitiateCreaseMovement(false);
        }
        return;
    }

    const bool past = !CheckTriggerRange(0.0f, impact);
    // Well after the contact frame a loose puck at his feet is fallen on,
    // and a carrier in reach has it poked away.
    if (CheckTriggerGreaterThan(impact + 6.0f)) {
        if (ShouldSmother() && InitiateSmother(false))
            return;
        tPlayer* owner = pPuck != nullptr ? pPuck->pOwner : nullptr;
        if (owner != nullptr && ShouldCheck(owner) == CHK_POKE) {
            InitiatePokeCheck(false);
            return;
        }
    }
    if (t > 0.75f && past)
        m_nActionSubState = 2;
    else if (t <= 0.35f)
        m_nActionSubState = 0;
    else
        m_nActionSubState = past ? 1 : 0;
}

// The saves played down: the save's lookup keeps its animation and pad
// handler playing, and at the end he is left in the butterfly, getting up
// when the play lets him.
void tGoalie::PlayDownSave(const tCreaseGlue* lookup, bool followRotation)
{
    SaveMachineFrame(*this, true);
    if (followRotation)
        FollowSaveRotation(*this, false);
    const int sv = m_nStateVariable >= 0 ? m_nStateVariable : 0;
    if (AnimT(*this) > kAnimEnd) {
        m_pCurrentSaveInfo = nullptr;
        InitiateCreaseMovement(false);
        NewStateMachine(SM_BUTTERFLY_MOVEMENT, 0);
        if (ShouldRecover()) {
            m_nStateVariable = 1;
            m_eCurrentDesire |= D_RECOVER;
        } else {
            m_nStateVariable = 0;
        }
        EndAction(*this);
        const tCreaseGlue& next = ButterflyLookup[m_nStateVariable];
        NewAnimState(next.ani, true, false);
        m_pControllerContext = next.ControllerContext;
        return;
    }
    const tCreaseGlue& entry = lookup[sv];
    m_pControllerContext = entry.ControllerContext;
    if (entry.ani >= 0)
        NewAnimState(entry.ani, false, true);
}

void tGoalie::smSaveButterfly() { PlayDownSave(SaveButterflyLookup, true); }

void tGoalie::smReadyToButterfly()
{
    const bool slide = m_pCurrentSaveInfo != nullptr && m_pCurrentSaveInfo->eSaveState == ePostToPost;
    PlayDownSave(slide ? PostToPost : SaveReadyToButterflyLookup, true);
}

void tGoalie::smSavePokeCheck() { PlayDownSave(SavePokeCheckLookup, false); }

// A save that leaves him lying on a side: at its end he lies on, in the
// position the save's lookup says it ends in.
void tGoalie::EndSideSave(const tCreaseGlue* lookup, tStateMachine machine)
{
    SaveMachineFrame(*this, true);
    FollowSaveRotation(*this, false);
    if (AnimT(*this) <= kAnimEnd)
        return;
    const int sv = m_nStateVariable >= 0 ? m_nStateVariable : 0;
    int recover = lookup[sv].recover;
    tStateMachine next = machine;
    // A save from the seat may roll him onto a side.
    if (machine == SM_ONASS_MOVEMENT) {
        if (recover == ANM_SDB_IDLE) {
            next = SM_ONGLOVESIDE_MOVEMENT;
        } else if (recover == ANM_SDG_IDLE) {
            next = SM_ONBLOCKERSIDE_MOVEMENT;
        } else {
            recover = lookup[sv].ani;
        }
        m_aInitialMoveStateAngle = m_aCurrentBodyDirection;
    }
    m_pCurrentSaveInfo = nullptr;
    m_bUpdateDesiredXY = true;
    EndAction(*this);
    m_eCurrentDesire = D_NONE;
    SetDefaultSavePosition(true);
    SetDesiredFacingDirection(true);
    NewStateMachine(next, 15);
    NewAnimState(recover, false, true);
}

void tGoalie::smSaveGloveSide() { EndSideSave(SaveGloveSideLookup, SM_ONGLOVESIDE_MOVEMENT); }

void tGoalie::smSaveBlockerSide() { EndSideSave(SaveBlockerSideLookup, SM_ONBLOCKERSIDE_MOVEMENT); }

void tGoalie::smSaveOnAss() { EndSideSave(SaveOnAssLookup, SM_ONASS_MOVEMENT); }

void tGoalie::smButterflyToOnSide()
{
    m_bUpdateDesiredXY = true;
    // Only its two slides are known; anything else starts the blocker-side one.
    if (m_nStateVariable >= 2 || m_nStateVariable < 0)
        m_nStateVariable = 0;
    const bool glove = m_nStateVariable == 1;
    if (pPuck != nullptr && pPuck->ShotReleased())
        m_bAllowBodyRotation = false;
    else
        m_bAllowBodyRotation = AnimT(*this) <= 0.15f;
    FollowSaveRotation(*this, false);

    if (AnimT(*this) > kAnimEnd) {
        m_pCurrentSaveInfo = nullptr;
        EndAction(*this);
        m_eCurrentDesire = D_NONE;
        SetDefaultSavePosition(true);
        SetDesiredFacingDirection(true);
        m_aInitialMoveStateAngle = m_aCurrentBodyDirection;
        NewStateMachine(glove ? SM_ONGLOVESIDE_MOVEMENT : SM_ONBLOCKERSIDE_MOVEMENT, 15);
        NewAnimState(glove ? ANM_SDB_IDLE : ANM_SDG_IDLE, false, true);
        return;
    }
    m_eNextAnim = glove ? SaveGloveSideLookup[15].ani : SaveBlockerSideLookup[15].ani;
    m_nNextStateVariable = 15;
    m_pControllerContext = &tPlayer::Joy_SkateForward;
    NewAnimState(TransitionButterflyToOnSide[m_nStateVariable].ani, false, true);
}

void tGoalie::smFalldown()
{
    m_pControllerContext = &tPlayer::Joy_Falling;
    if (m_eCurrentStateMachine == SM_ONASS_MOVEMENT) {
        m_eNextAnim = ANM_ASS_IDLE;
        m_nNextStateVariable = 15;
    } else if (m_bIsOutofCrease) {
        if (m_nStateVariable == 3 || m_nStateVariable == 4) {
            m_eNextAnim = ANM_STAND;
            m_nNextStateVariable = -1;
            m_bClearActionOnLink = 1;
        } else if (m_nStateVariable == 2) {
            m_eNextAnim = ANM_STAND;
            m_nNextStateVariable = -1;
        }
    } else {
        m_eNextAnim = ANM_RDY_IDLE;
        m_nNextStateVariable = -1;
    }
}

// ---------------------------------------------------------------------------
// The puck meeting him during a save.

bool tGoalie::StickSaveCallback(const tCollisionContact* c, float& rJ)
{
    gCatchPuckSpeedScale = 1.0f;
    return SaveCallback(c, rJ);
}

bool tGoalie::BlockerSaveCallback(const tCollisionContact* c, float& rJ)
{
    gCatchPuckSpeedScale = 1.0f;
    return SaveCallback(c, rJ);
}

bool tGoalie::PadSaveCallback(const tCollisionContact* c, float& rJ)
{
    gCatchPuckSpeedScale = 1.2f;
    return SaveCallback(c, rJ);
}

// The glove is made to hold a hard shot: its speed counts half.
bool tGoalie::GloveSaveCallback(const tCollisionContact* c, float& rJ)
{
    gCatchPuckSpeedScale = 0.5f;
    return SaveCallback(c, rJ);
}

bool tGoalie::SaveCallback(const tCollisionContact* c, float& rJ)
{
    (void)rJ;
    if (m_eCurrentAction != A_THROWSAVE) {
        fpBipedPuckResolveCallback = nullptr;
        SetCollideWithPuckJoint(false, 0.0f, nullptr);
        return false;
    }
    // Off his body, pads or stick the puck bounces as the physics has it.
    if (c == nullptr || c->nFeatureIndex1 != static_cast<unsigned>(nNumBodyCollisionSpheres + nNumStickCollisionSpheres))
        return false;

    fpBipedPuckResolveCallback = nullptr;
    SetCollideWithPuckJoint(false, 0.0f, nullptr);
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return true;
    if (CatchesPuck(*puck)) {
        if (pEventManager != nullptr) {
            if (tEvent* e = pEventManager->MakeEvent(ET_GOALIE_SAVE)) {
                const int team = m_pTeam != nullptr ? m_pTeam->m_nTeamType : nTeamType;
                e->Team = team;
                e->Players[0] = team * 256 + nRosterNumber;
                e->d.TwoLongs[0] = m_pCurrentSaveInfo != nullptr ? m_pCurrentSaveInfo->nJointIndex : -1;
                e->v3Location = PuckAt(*puck);
            }
        }
        puck->ClearOwner(RT_KNOCKEDLOOSE);
        PickupPuck(puck, false);
    }
    return true;
}

bool tGoalie::CatchesPuck(tPuck& puck)
{
    const float x = puck.m_fLastShotDistanceFromNet / (0.1f + gCatchPuckSpeedScale * PuckSpeed(puck));
    // A rebound rating of 0 (a custom player's, say) counts as the least
    // rating there is rather than dividing by nothing.
    int s = pRosterEntry != nullptr ? pRosterEntry->shooting[0] : 0;
    if (s <= 0)
        s = 1;
    float m = (10.0f / static_cast<float>(s) + 0.25f) * Advanced().g_rebounds;
    if (puck.m_eReleaseType == RT_ONETIMER)
        m += GaussianRandom(0.05f, 0.05f);
    const float r = GaussianRandom(m + 0.5f * (1.0f - m_fFatigueMeter / 100.0f), 0.1f);
    return puck.m_fLastShotDistanceFromNet > gfFatigueValidDistance || r <= x;
}
