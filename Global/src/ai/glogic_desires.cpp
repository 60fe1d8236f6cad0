// What the goalie wants besides his crease logic, and the few things he
// does: leaving the crease for a loose puck and skating back, skating with
// the puck, hugging a post, going down across a pass, the idle after a
// whistle, celebrating or lamenting a goal, waiting, blocking a pass with
// his stick and passing the puck.

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/PlayFile.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/glogic_save.h"
#include "Global/src/ai/gmachine.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "bWare/inc/bMath.h"

namespace {

using namespace glogic;

// The puck nearer than this is chased where it is, not where it is going.
constexpr float kChaseAheadDistance = 2.0f;
// With the puck he heads this far out from his goal line; from behind the
// net, this far out and this far to the side.
constexpr float kCarryOutFromGoalLine = 1.0f;
constexpr float kCarryOutFromBehind = 1.5f;
constexpr float kCarrySideFromBehind = 3.0f;
constexpr float kCarryLeadTime = 0.6f;
// Back in the crease: near enough to the net, and within this of his spot.
constexpr float kCreaseReturnRadius = 1.0f;
// A pass this far either side of his heading still goes up the middle.
constexpr int kPassMiddleHalfWidth = 6000;

const int disappointAnims[4] = {ANM_RDY_LAMENT_GOAL, ANM_RDY_LAMENT_GOAL2, ANM_RDY_LAMENT_GOAL3,
                                ANM_RDY_LAMENT_GOAL4};

// Sides without a play of their own count as a play that keeps him home.
bool PlayLetsGoalieLeave(const tTeam* side)
{
    return side != nullptr && side->m_pCurrentPlay != nullptr &&
           (side->m_pCurrentPlay->eType & PLAY_TYPE_GOALIE_IN_NET) != 0;
}

bool NeedsChange(tTeam* side) { return side != nullptr && side->NeedsLineChange(); }

}  // namespace

float gShotPickupDelay = 0.49f;

// ---------------------------------------------------------------------------
// Taking the puck.

tPuck* tGoalie::StickPickup()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || HasPuck() || !CanPickupPuck())
        return nullptr;
    // In a save he takes nothing until well after its contact frame.
    const bool saving = m_eCurrentAction == A_THROWSAVE && m_pCurrentSaveInfo != nullptr;
    if (saving && !CheckTriggerGreaterThan(m_pCurrentSaveInfo->fImpactFrame + 10.0f))
        return nullptr;
    const bVector3 at = PuckAt(*puck);
    const float speed = PuckSpeed(*puck);
    if ((speed > 2.0f && at.z > 0.25f) || at.z > tNet::CROSSBAR_HEIGHT)
        return nullptr;
    const bVector3 blade = GetStickBladeInWorldSpace();
    const bool chasing = (m_eCurrentDesire & D_GET_PUCK) != 0;
    if (speed >= 2.0f && std::fabs(blade.z - at.z) >= 0.25f && !chasing)
        return nullptr;

    tPlayer* carrier = puck->pOwner;
    // A carrier of his own side is left alone.
    if (carrier != nullptr && carrier->m_pTeam == m_pTeam)
        return nullptr;
    float stick = carrier != nullptr ? 0.3f : 0.5f;
    float body = carrier != nullptr ? 0.4f : 0.6f;
    const float foot = carrier != nullptr ? 0.4f : 0.3f;
    if (saving)
        stick = 0.0f;
    tNet* net = GetMyNet();
    const bool inner = tCollisionEngine::CalculateCollisionZone(at, 4.5f) == 4;
    if (!inner && !m_bInPositionForSave) {
        stick = 1.0f;
        body = 1.6f;
    } else if (carrier == nullptr) {
        if (puck->m_fLastDcalc < gfRealTime)
            puck->CalcDirection();
        if (chasing || (net != nullptr && puck->IsOnPathThroughCrease(net, puck->m_aDirection))) {
            stick = 1.0f;
            body = 1.1f;
        }
    }
    // A fresh shot is his only once it has met something.
    const tClock* shot = puck->m_pShotClock;
    if (ClockRunning(shot) && shot->counter < gShotPickupDelay) {
        if (shot->counter < gShotPickupDelay - 0.2f || puck->m_nCollidedSinceRelease == 0)
            return nullptr;
        stick = 0.3f;
        body = 0.5f;
    }

    const bPolar toPuck = ToPuck(*this, *puck);
    if (std::hypot(blade.x - at.x, blade.y - at.y) > stick && toPuck.r > body) {
        bool byFoot = false;
        for (eBipedJointIndex j : {eBJI_R_Foot, eBJI_L_Foot}) {
            const bVector3 f = GetJointCentre(j);
            byFoot = byFoot || std::sqrt((f.x - at.x) * (f.x - at.x) + (f.y - at.y) * (f.y - at.y) +
                                         (f.z - at.z) * (f.z - at.z)) <= foot;
        }
        if (!byFoot)
            return nullptr;
    }
    if (toPuck.r >= 0.15f && std::abs(static_cast<int>(Turn(toPuck.a, m_aCurrentBodyDirection))) > 0x4000)
        return nullptr;

    if (carrier == nullptr)
        return PickupPuck(puck, true) ? puck : nullptr;
    // He strips the carrier; the puck is his when it is heading for his net.
    carrier->SetDisablePickup(2.0f * gPokeDisablePickupMaxTime, true);
    puck->ClearOwner(RT_KNOCKEDLOOSE);
    const bVector3 v = PuckVelocity(*puck);
    if (net != nullptr && puck->IsOnPathThroughCrease(net, bATan(v.x, v.y)))
        return PickupPuck(puck, true) ? puck : nullptr;
    SetDisablePickup(gPokeDisablePickupMaxTime, true);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Out of the crease and back.

void tGoalie::dGetPuck()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || puck->pOwner != nullptr || !PlayLetsGoalieLeave(m_pTeam)) {
        m_eCurrentDesire &= ~D_GET_PUCK;
        return;
    }
    m_pDisablePickup->Stop();
    if (ShouldSmother() && InitiateSmother(false))
        return;
    const tCheckType check = ShouldCheck(nullptr);
    if (check == CHK_POKE || check == CHK_DIVING_POKE) {
        InitiatePokeCheck(false);
        return;
    }

    tNet* net = GetMyNet();
    if (puck->m_fLastDcalc < gfRealTime)
        puck->CalcDirection();
    const bool throughCrease = net != nullptr && puck->IsOnPathThroughCrease(net, puck->m_aDirection);
    // Still set in his crease, a puck coming through it is a shot to save.
    if (m_eCurrentStateMachine == SM_CREASE_MOVEMENT && throughCrease) {
        dGoalieLogic();
        return;
    }
    if (m_eCurrentStateMachine != SM_FORWARDSKATING && m_eCurrentStateMachine != SM_BACKWARDSKATING)
        SetVelocity(bVector3(0.0f, 0.0f, 0.0f));

    const bVector3 at = PuckAt(*puck);
    const bVector2 me = Planar(*this);
    const bPolar toPuck = EntryBetween(m_VThandle, me, puck->m_VThandle, bVector2(at.x, at.y));
    float lookAhead = m_fMaxSpeed > 0.0f ? toPuck.r / m_fMaxSpeed : gGMaxPuckLookAhead;
    if (lookAhead > gGMaxPuckLookAhead)
        lookAhead = gGMaxPuckLookAhead;

    bVector2 target(at.x, at.y);
    if (throughCrease) {
        // Cut it off on its way across the crease rather than chase it.
        const bVector2& cage = net->GetPositionVector2();
        const unsigned short fromNet = bATan(at.x - cage.x, at.y - cage.y);
        if (std::abs(static_cast<int>(static_cast<int16_t>(static_cast<unsigned short>(fromNet - toPuck.a)))) >
            0x1000)
            target = bVector2(cage.x + gGInFrontOfNetDistance * bCos(fromNet),
                              cage.y + gGInFrontOfNetDistance * bSin(fromNet));
    } else if (toPuck.r > kChaseAheadDistance) {
        const bVector4& v = puck->Current().v4Velocity;
        target = bVector2(at.x + lookAhead * v.x, at.y + lookAhead * v.y);
    }
    m_vDesiredXY = target;
    dSkating();
}

void tGoalie::dSkating()
{
    if (CanSkate()) {
        if (ShouldSkateToBench()) {
            InitiateSkateToBench();
            return;
        }
        const int dir = AttackDirection(*this);
        const float goalLine = -static_cast<float>(dir) * kGoalLineY;
        const bVector4& at = Current().a.v4Position;
        if (HasPuck()) {
            SetDefaultSavePosition(true);
            m_vDesiredXY = bVector2(0.0f, goalLine + static_cast<float>(dir) * kCarryOutFromGoalLine);
            if (!m_bInPositionForSave && std::fabs(at.y) > kGoalLineY) {
                const bVector4& v = Current().b.v4Velocity;
                m_vDesiredXY.x = at.x + kCarryLeadTime * v.x < 0.0f ? -kCarrySideFromBehind : kCarrySideFromBehind;
                m_vDesiredXY.y = goalLine + static_cast<float>(dir) * kCarryOutFromBehind;
            }
            // Tired, or his side wants fresh legs: he covers it up.
            if ((m_fFatigueMeter < gfGoalieMaxFatigueToSmother || NeedsChange(m_pTeam)) && InitiateSmother(false))
                return;
        }

        if (!NearPoint(m_vDesiredXY, gGLooseTolerance)) {
            SetToDestWithZigCheck(m_vDesiredXY);
            m_aDesiredDirection = bATan(m_vDesiredXY.x - at.x, m_vDesiredXY.y - at.y);
            if (HasPuck() && m_bInPositionForSave)
                m_aDesiredBodyDirection = ClampDesiredDirection(m_aDesiredBodyDirection, 0x2000);
            m_fDesiredSpeed = m_fMaxSpeed;
        } else {
            m_fDesiredSpeed = 0.0f;
            if (!HasPuck() && pPuck != nullptr) {
                const bVector3 puck = PuckAt(*pPuck);
                m_aDesiredDirection = bATan(puck.x - at.x, puck.y - at.y);
            }
        }

        StickPickup();
        if (!m_bBackwards) {
            m_aDesiredBodyDirection = m_aDesiredDirection;
            NewStateMachine(SM_FORWARDSKATING, 0);
        } else {
            m_aDesiredBodyDirection = static_cast<unsigned short>(m_aDesiredDirection + 0x8000);
            NewStateMachine(SM_BACKWARDSKATING, 0);
        }
    }
    CallControllerContext();
    CallStateMachine();
    RefreshPressure(*this);
    SetObjectOfInterestForSkating();
    TurnBodyToDesired(gfElapsedTime);
}

void tGoalie::dOutOfCrease()
{
    if (HasPuck())
        m_eCurrentDesire &= ~D_OUT_OF_CREASE;
    if (ShouldSkateToBench()) {
        InitiateSkateToBench();
        return;
    }
    // Back to a metre in front of his goal line, across from where he
    // would stand.
    SetDefaultSavePosition(false);
    m_vDesiredXY.y = AttackDirection(*this) == -1 ? kGoalLineY - 1.0f : -(kGoalLineY - 1.0f);
    if (IsInFrontOfNet(-AttackDirection(*this), gGInFrontOfNetDistance - 0.15f, gGInFrontOfNetAngle) &&
        NearPoint(m_vDesiredXY, kCreaseReturnRadius)) {
        m_eCurrentDesire &= ~D_OUT_OF_CREASE;
        InitiateCreaseMovement(false);
        return;
    }
    dSkating();
}

// ---------------------------------------------------------------------------
// At a post, and down across a pass.

// The saves that come before hugging the post or blocking the lane: a slide
// across to the other post, or the save of a shot already coming.
bool tGoalie::SaveBeforePostPlay()
{
    if (ShouldSavePostToPost()) {
        SetDefaultSavePosition(true);
        if (InitiatePostToPostSave())
            return true;
    }
    if (ShouldSave()) {
        m_eCurrentDesire |= D_SAVE_PUCK;
        dSavePuck();
        return true;
    }
    return false;
}

// Falling on the puck, or poking it off the carrier.
bool tGoalie::SmotherOrPoke()
{
    if (ShouldSmother() && InitiateSmother(false))
        return true;
    if (ShouldCheck(pPuck != nullptr ? pPuck->pOwner : nullptr) == CHK_POKE) {
        InitiatePokeCheck(false);
        return true;
    }
    return false;
}

void tGoalie::dGuardCorner()
{
    if (SaveBeforePostPlay())
        return;
    if (ShouldSkateToBench()) {
        InitiateSkateToBench();
        return;
    }
    if (ShouldButterfly(false)) {
        SetDefaultSavePosition(true);
        InitiateButterfly();
        return;
    }
    if (!ShouldGuardCorner(true)) {
        InitiateCreaseMovement(false);
        return;
    }
    if (SmotherOrPoke())
        return;
    // Not while sliding from one post to the other.
    if (m_nStateVariable != 2 && m_nStateVariable != 3) {
        bVector2 toCorridor(0.0f, 0.0f);
        bVector2 passDirection(0.0f, 0.0f);
        if (ShouldBlockPass(toCorridor, passDirection)) {
            InitiateBlockPass();
            return;
        }
    }
    SetGuardCornerSavePosition();
    StickPickup();
    LookAtPuck(*this);
    NewStateMachine(SM_GUARD_CORNER, 0);
    CallControllerContext();
    CallStateMachine();
    m_bAllowBodyRotation = true;
    TurnBodyToDesired(gfElapsedTime);
}

void tGoalie::dBlockPass()
{
    if (SaveBeforePostPlay() || SmotherOrPoke())
        return;
    StickPickup();
    LookAtPuck(*this);
    NewStateMachine(SM_BLOCKPASS, 0);
    CallControllerContext();
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

// ---------------------------------------------------------------------------
// Whistles and goals.

void tGoalie::dPostWhistleSkate()
{
    int state = 1;
    int anim = ANM_RDY_TO_PAS;
    switch (m_eCurrentStateMachine) {
    case SM_POSTWHISTLE:
        if (tPlayer* target = PickCheckTarget(0.5f)) {
            InitiateBodyCheck(target, false);
            return;
        }
        anim = ANM_NONE;
        break;
    case SM_SMOTHER:
        if (m_fActionTemp == 1.0f) {
            state = 5;
            anim = ANM_ASS_TO_RDY;
        } else {
            state = 4;
            anim = ANM_BUT_TO_RDY;
        }
        break;
    case SM_BUTTERFLY_TO_ONSIDE:
    case SM_ONASS_MOVEMENT:
    case SM_SAVE_ONASS:
        state = 5;
        anim = ANM_ASS_TO_RDY;
        break;
    case SM_BUTTERFLY_MOVEMENT:
    case SM_READYTOBUTTERFLY:
    case SM_SAVE_BUTTERFLY:
        state = 4;
        anim = ANM_BUT_TO_RDY;
        break;
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_SAVE_BLOCKERSIDE:
        state = 3;
        anim = ANM_SDG_TO_RDY;
        break;
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_SAVE_GLOVESIDE:
        state = 2;
        anim = ANM_SDB_TO_RDY;
        break;
    default:
        break;
    }
    if (anim != ANM_NONE) {
        NewStateMachine(SM_POSTWHISTLE, state);
        NewAnimState(anim, false, true);
    }
    m_fDesiredSpeed = 0.0f;
    CallStateMachine();
}

void tGoalie::dCelebrateGoal()
{
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    if (ShouldRecover()) {
        m_eCurrentDesire |= D_RECOVER;
        dRecover();
        return;
    }
    if (m_pDesireClock->eStatus != CLOCK_DONE)
        return;
    m_eCurrentAction = A_CELEBRATE_GOAL;
    m_bTurboAction = 0;
    NewAnimState(ANM_RDY_CELEBRATE_GOAL, false, true);
    NewStateMachine(SM_NONE, 0);
    m_eCurrentDesire = (m_eCurrentDesire & ~D_CELEBRATE_GOAL) | D_POSTWHISTLE_SKATE;
}

void tGoalie::dDisappointment()
{
    if (ShouldRecover()) {
        m_eCurrentDesire |= D_RECOVER;
        dRecover();
        return;
    }
    if (!ClockRunning(m_pDesireClock)) {
        m_eCurrentAction = A_DISAPPOINTMENT;
        m_bTurboAction = 0;
        NewAnimState(disappointAnims[GameRandomDebug(4, __FILE__, __LINE__)], false, true);
        m_eCurrentDesire = (m_eCurrentDesire & ~D_DISAPPOINTMENT) | D_POSTWHISTLE_SKATE;
        NewStateMachine(SM_NONE, 0);
    }
    m_fDesiredSpeed = 0.0f;
    CallStateMachine();
}

void tGoalie::dWatchFight() { Hide(); }

void tGoalie::aCelebrateGoal()
{
    m_eNextAnim = ANM_RDY_IDLE;
    m_nNextStateVariable = 0;
    m_fDesiredSpeed = 0.0f;
    CallStateMachine();
}

void tGoalie::aDisappointment()
{
    m_eNextAnim = ANM_PAS_IDLE;
    m_nNextStateVariable = 0;
    m_fDesiredSpeed = 0.0f;
    CallStateMachine();
}

// ---------------------------------------------------------------------------
// Waiting and the stick-down pass block.

void tGoalie::aWaiting()
{
    m_fDesiredSpeed = 0.0f;
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    SetDefaultSavePosition(true);
    SetDesiredFacingDirection(true);
    if (HasPuck() && (m_fFatigueMeter < gfGoalieMaxFatigueToSmother || NeedsChange(m_pTeam)) &&
        InitiateSmother(false))
        return;

    // He waits in the stance he is in; one getting up (14) goes on getting up.
    const bool gettingUp = m_nStateVariable == 14;
    switch (m_eCurrentStateMachine) {
    case SM_SMOTHER:
        NewStateMachine(SM_SMOTHER, 15);
        break;
    case SM_FORWARDSKATING:
        NewStateMachine(SM_FORWARDSKATING, 0);
        break;
    case SM_ONASS_MOVEMENT:
    case SM_SAVE_ONASS:
        NewStateMachine(SM_ONASS_MOVEMENT, gettingUp ? 14 : 15);
        break;
    case SM_BUTTERFLY_MOVEMENT:
    case SM_READYTOBUTTERFLY:
    case SM_SAVE_BUTTERFLY:
        NewStateMachine(SM_BUTTERFLY_MOVEMENT, gettingUp ? 14 : 0);
        break;
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_SAVE_BLOCKERSIDE:
        NewStateMachine(SM_ONBLOCKERSIDE_MOVEMENT, gettingUp ? 14 : 15);
        break;
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_SAVE_GLOVESIDE:
        NewStateMachine(SM_ONGLOVESIDE_MOVEMENT, gettingUp ? 14 : 15);
        break;
    case SM_BUTTERFLY_TO_ONSIDE:
        break;
    default:
        NewStateMachine(SM_CREASE_MOVEMENT, 1);
        break;
    }
    CallControllerContext();
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tGoalie::aBlockPass()
{
    const int row = m_nStateVariable >= 0 && m_nStateVariable < NUM_BLOCK_PASS_ROWS ? m_nStateVariable : 0;
    const tBlockPassGlue& glue = g_BlockPassGlue[row];
    const bool human = m_pController != nullptr;
    const bool held = human && m_pController->IsPressed(PAD_BLOCKPUCK);

    bool stayDown = true;
    if (m_nActionSubState == 2) {
        if (human) {
            stayDown = held;
        } else if (tPuck* puck = pPuck) {
            if (puck->pOwner != nullptr) {
                // Up once the lane has moved away from him or out of reach;
                // with no lane at all he stays down.
                bVector2 u(0.0f, 0.0f);
                bVector2 w(0.0f, 0.0f);
                if (CalcDistance2PassCorridor(u, w)) {
                    const float f0 = bCos(m_aCurrentBodyDirection), f1 = bSin(m_aCurrentBodyDirection);
                    const float lu = std::sqrt(u.x * u.x + u.y * u.y);
                    const float lw = std::sqrt(w.x * w.x + w.y * w.y);
                    stayDown = !(lu >= 2.0f || lw >= 7.0f || f0 * u.x + f1 * u.y <= 0.0f);
                }
            } else {
                const bool closing = pVtab != nullptr && pVtab->IsRegistered(m_VThandle) &&
                                     pVtab->IsRegistered(puck->m_VThandle) &&
                                     pVtab->GetClosingSpeedEntry(puck->m_VThandle, m_VThandle) < 0.0f;
                stayDown = m_pActionClock->eStatus != CLOCK_DONE && !(closing && m_pActionClock->counter >= 0.0f);
            }
        }
    }
    BlockDownHoldUp(glue.LeftIdle, glue.LeftUp, human && !held, stayDown);

    LookAtPuck(*this);
    m_pControllerContext = HasPuck() ? &tPlayer::Joy_SkateForward : &tPlayer::Joy_BlockPass;
    CallControllerContext();
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

// ---------------------------------------------------------------------------
// Passing.

void tGoalie::InitiatePass(unsigned short direction, bool turbo, bool fakeShot)
{
    (void)turbo, (void)fakeShot;
    if (pPuck != nullptr)
        pPuck->SetIntendedReceiver(m_pPassTarget);
    m_aPassDirection = direction;
    const int off = static_cast<int16_t>(static_cast<unsigned short>(direction - m_aCurrentBodyDirection));
    // 0 glove side, 1 up the middle, 2 blocker side.
    const int row = off < -kPassMiddleHalfWidth ? 2 : off <= kPassMiddleHalfWidth ? 1 : 0;
    const tPassGlue* table = m_eCurrentStateMachine == SM_SMOTHER ? GoalieSmotherPassAnims : GoalieReadyPassAnims;
    m_pGlue = table;
    NewStateMachine(SM_PASSING, row);
    m_nStateVariable = row;
    NewAnimState(table[row].Left, false, true);
    m_eCurrentAction = A_PASSING;
    m_bTurboAction = 0;
    m_nActionTemp = 0;
    m_bClearActionOnLink = 1;
}

void tGoalie::aPassing()
{
    CallStateMachine();
    const tPassGlue* table = static_cast<const tPassGlue*>(m_pGlue);
    if (table == nullptr || m_nStateVariable < 0 || m_nStateVariable >= NUM_GOALIE_PASS_ANIMS)
        return;
    tPuck* puck = pPuck;
    if (puck == nullptr || !CheckTrigger(table[m_nStateVariable].ReleaseFrame))
        return;
    // The puck leaves from his stick, at the height it has.
    const bVector3 joint = GetJointCentre(eBJI_Puck);
    puck->Teleport(bVector3(joint.x, joint.y, puck->Current().v4Position.z));
    ReleasePass(true);
}
