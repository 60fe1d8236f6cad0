// The skater's actions: picking the puck up, reaching for a pass, stopping,
// falling, going to the bench and the small actions that only hold a pose.
// The faceoffs and blocks, and the carrier's guard, deke and dumps, have
// files of their own beside this one.

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

float gfPickupRadius = 0.5f;
int g_nBigDumpTriggerValue = 128;

const tPassGlue gPassAnimLookup[NUM_DIRECTION_SECTORS] = {
    {ANM_PASS1200, 5.0f}, {ANM_PASS1030, 5.0f}, {ANM_PASS0900, 5.0f}, {ANM_PASS0730, 5.0f},
    {ANM_PASS0600, 5.0f}, {ANM_PASS0430, 5.0f}, {ANM_PASS0300, 5.0f}, {ANM_PASS0130, 5.0f},
};
const int gMapPassAnimsLeftToRight[NUM_DIRECTION_SECTORS] = {0, 7, 6, 5, 4, 3, 2, 1};

const tReceivePassGlue StickPickupStates[NUM_DIRECTION_SECTORS] = {
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_1200, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_1030, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_0900, 6.0f},
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_0730, 7.0f},
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_0600, 7.0f},
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_0430, 7.0f},
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_0300, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_PICKUP_PUCK_0130, 4.0f},
};
const tReceivePassGlue GlovePickupStates[NUM_DIRECTION_SECTORS] = {
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_1200, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_0900, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_0900, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_0900, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_0300, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_0300, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_0300, 4.0f},
    {&tPlayer::Joy_SkateForward, ANM_GRAB_PUCK_1200, 4.0f},
};
const int MapPickupStatesLeftToRight[NUM_DIRECTION_SECTORS] = {0, 7, 6, 5, 4, 3, 2, 1};

int DirectionSector(unsigned short direction, unsigned short body)
{
    // Half a sector added first, so that each row's sector is centred on it.
    const int16_t off = static_cast<int16_t>(static_cast<unsigned short>(direction - body + 0x1000));
    return (off >> 13) & 7;
}

namespace {

// Where the opposing goalie starts to read a carrier as a shooter: past the
// blue line and not behind the goal line, within this of him.
constexpr float kGoalieBraceRadius = 6.0f;

float PlanarDistance(const bVector3& a, const bVector4& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The position table's distance from the player to the puck; a body the
// table does not hold is measured directly.
float TableDistanceToPuck(tPlayer& p, tPuck& puck)
{
    if (pVtab != nullptr && pVtab->IsRegistered(p.m_VThandle) && pVtab->IsRegistered(puck.m_VThandle))
        return pVtab->GetEntry(p.m_VThandle, puck.m_VThandle)->r;
    const bVector4& at = p.Current().a.v4Position;
    return PlanarDistance(bVector3(at.x, at.y, at.z), puck.Current().v4Position);
}

struct tReach {
    float stick, body;
};

// How far a loose puck may be from the blade and from the body to be taken,
// the first case that applies.
tReach PickupReach(const tPlayer& p, tPuck& puck)
{
    const tClock* pass = puck.m_pPassClock;
    if (puck.m_bBadPass && ClockRunning(pass) && pass->counter > 0.16f && pass->counter < 1.5f &&
        puck.m_nCollidedSinceRelease == 0 && puck.m_pPassTarget != &p)
        return {1.0f, 0.0f};
    if (puck.m_pPassTarget != nullptr && puck.m_pPassTarget->m_eCurrentAction == A_ONETIME_LOOSE_PUCK)
        return {0.6f, 0.0f};
    if (ClockRunning(puck.m_pReboundClock))
        return {1.0f, 0.5f};
    const bVector4& at = puck.Current().v4Position;
    // Along the boards the puck sits in the skates' and the stick's way, so
    // it is easier to take there.
    if (tCollisionEngine::CalculateCollisionZone(bVector3(at.x, at.y, at.z), 4.5f) != 4)
        return {1.0f, 1.6f};
    const bool reaching = p.m_eCurrentAction == A_ONETIMER || p.m_eCurrentAction == A_REACH_FOR_PUCK;
    return {reaching ? 1.0f : 0.5f, 1.1f};
}

// A fresh shot, a pass meant for somebody else and a fresh dump cannot be
// taken yet.
bool PickupLockedOut(const tPlayer& p, const tPuck& puck)
{
    if (ClockRunning(puck.m_pShotClock) && puck.m_pShotClock->counter < 0.5f)
        return true;
    const tClock* pass = puck.m_pPassClock;
    const bool oldBadPass = puck.m_bBadPass && ClockRunning(pass) && pass->counter > 0.16f;
    if (ClockRunning(pass) && pass->counter < 1.5f && puck.m_nCollidedSinceRelease == 0 && !oldBadPass &&
        puck.m_pPassTarget != &p)
        return true;
    return ClockRunning(puck.m_pDumpClock) && puck.m_pDumpClock->counter < 0.25f && puck.m_nCollidedSinceRelease <= 1;
}

// A skater taking the puck near the opposing goalie makes him commit to a
// save at once, so that a quick shot off the pickup still finds him set.
void BraceOpposingGoalie(tPlayer& carrier, tPuck& puck)
{
    const tTeam* side = carrier.m_pTeam;
    if (side == nullptr || side->m_pOtherTeam == nullptr)
        return;
    tPlayer* keeper = side->m_pOtherTeam->GetGoalie();
    if (keeper == nullptr || keeper->ObjectType != GOALIE)
        return;
    tGoalie& goalie = *static_cast<tGoalie*>(keeper);
    if (goalie.m_bIsOutofCrease)
        return;
    const bVector4& at = puck.Current().v4Position;
    const bVector4& g = goalie.Current().a.v4Position;
    if (std::hypot(at.x - g.x, at.y - g.y) > kGoalieBraceRadius)
        return;
    const float y = at.y * static_cast<float>(side->m_nDirection);
    if (!(y > RINK_BLUE_LINE_Y) || y > RINK_GOAL_LINE_Y)
        return;
    goalie.m_nActionSubState = 1;
}

}  // namespace

tPuck* tPlayer::StickPickup()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || puck->pOwner != nullptr || !CanPickupPuck())
        return nullptr;
    const bVector3 blade = GetStickBladeInWorldSpace();
    const bVector4& at = puck->Current().v4Position;
    if (std::fabs(blade.z - at.z) >= 0.35f)
        return nullptr;

    const tReach reach = PickupReach(*this, *puck);
    bool skatePickup = false;
    if (PlanarDistance(blade, at) > reach.stick) {
        if (TableDistanceToPuck(*this, *puck) > reach.body)
            return nullptr;
        skatePickup = true;
    }
    if (PickupLockedOut(*this, *puck))
        return nullptr;
    if (!PickupPuck(puck, true))
        return nullptr;
    if (ObjectType == SKATER && !IsDown())
        BraceOpposingGoalie(*this, *puck);
    if (skatePickup)
        m_eAnimHint = AH_SKATE_PICKUP;
    return puck;
}

void tSkater::aReachForPuck()
{
    tPuck* puck = pPuck;
    m_eNextAnim = m_fDesiredSpeed <= STAND_DESIRED_SPEED ? ANM_STAND : ANM_SKATE;
    m_nNextStateVariable = -1;
    if (!HasPuck() && !IsPassReceivable(false))
        m_fDesiredSpeed = 0.0f;

    if (puck != nullptr && puck->pOwner == nullptr && CanPickupPuck() && m_fActionTemp == 1.0f &&
        PickupPuck(puck, true)) {
        // The stick carries the puck on at the stick's own pace.
        const bVector4& v = Current().b.v4Velocity;
        puck->SetVelocityVector(bVector3(v.x, v.y, v.z));
        RestartClock(m_pActionClock, 0.2f);
        if (m_pController != nullptr) {
            if (pEventManager != nullptr) {
                if (tEvent* e = pEventManager->MakeEvent(ET_RUMBLE))
                    e->SubType = GetUserNumber();
            }
        } else {
            const bVector4& at = Current().a.v4Position;
            const float dir = m_pTeam != nullptr ? static_cast<float>(m_pTeam->m_nDirection) : 1.0f;
            const float speed = std::hypot(v.x, v.y);
            if (speed < 2.0f) {
                tNet* own = GetMyNet();
                tNet* theirs = GetTheirNet();
                const bool defence = m_ePosition == pLeftDef || m_ePosition == pRightDef;
                if (defence && !(at.y * dir > 4.37f) && m_pTeam != nullptr) {
                    if (m_fLastPCalc != gfRealTime)
                        CalcPressure();
                }
                const bool behindOwnNet =
                    (defence && !(at.y * dir > 4.37f) && m_nPressure < 6.5f) || !(at.y * dir > -RINK_GOAL_LINE_Y);
                if (behindOwnNet && own != nullptr) {
                    m_vDesiredXY = bVector2(own->Current().v4Position.x, -26.432f * dir);
                } else if (theirs != nullptr) {
                    const bVector4& n = theirs->Current().v4Position;
                    m_vDesiredXY = bVector2(n.x, n.y);
                }
            } else {
                m_vDesiredXY.x += v.x;
                m_vDesiredXY.y += v.y;
            }
            m_fDesiredSpeed = m_fMaxSpeed;
            m_aDesiredBodyDirection = m_aDesiredDirection;
        }
    }

    if (!HasPuck()) {
        SetCollideWithPuckJoint(true, gfPickupRadius, fpBipedPuckResolveCallback);
        m_pControllerContext = &tPlayer::Joy_ReachForPuck;
        return;
    }
    if (m_eNextAction == A_WRISTSHOT) {
        InitiateWristShot();
        return;
    }
    const bVector4& v = Current().b.v4Velocity;
    const float speed = std::hypot(v.x, v.y);
    if (speed > m_fDesiredSpeed && speed > 0.0f) {
        const float k = m_fDesiredSpeed / speed;
        SetVelocity(bVector3(v.x * k, v.y * k, v.z));
    }
    m_pControllerContext = &tPlayer::Joy_SkateForward;
    TurnBodyToDesired(gfElapsedTime);
}

void tSkater::aStopping()
{
    m_fDesiredSpeed = 0.0f;
    const bVector4& v = Current().b.v4Velocity;
    if (std::hypot(v.x, v.y) <= 2.0f) {
        SetVelocity(bVector3(v.x * 0.7f, v.y * 0.7f, v.z * 0.7f));
        if (HasPuck()) {
            const bVector4& at = Current().a.v4Position;
            m_aDesiredBodyDirection = bATan(-at.x, -at.y);
        }
    } else {
        m_eAnimHint = AH_STOP;
    }
    StickPickup();
    NewStateMachine(SM_FORWARDSKATING, 0);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tSkater::aCelebrateGoal()
{
    m_eNextAnim = ANM_STAND;
    m_nNextStateVariable = 0;
    m_fDesiredSpeed = 0.0f;
    m_fDeceleration = 6.0f;
    TurnBodyToDesired(gfElapsedTime);
}

void tSkater::aDisappointment()
{
    m_eNextAnim = ANM_STAND;
    m_nNextStateVariable = 0;
    m_fDesiredSpeed = 0.0f;
    TurnBodyToDesired(gfElapsedTime);
}

void tSkater::aWaiting()
{
}

void tPlayer::aLinkedAnim()
{
    if (m_pLinkedPerson != nullptr)
        tCollisionEngine::SetValidBipedBipedCollision(nCollisionEngineUniqueID,
                                                      m_pLinkedPerson->nCollisionEngineUniqueID, 0);
    m_pControllerContext = &tPlayer::Joy_Falling;
    CallControllerContext();
    if (m_eMoveState == MS_PLAYBACK)
        TurnBodyToDesired(gfElapsedTime);
}

void tPlayer::aOffIce()
{
    bVisible = 0;
    bCanCollideWithBipeds = 0;
    bCanCollideWithPuck = 0;
}

void tPlayer::aWatchNIS()
{
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
}

namespace {

// The kinds of hit a knocked-down player carries in his sub-state that
// throw him at the boards.
constexpr int kHitBoards = 4;
constexpr int kHitOverBoards = 5;
constexpr int GLASSBREAK_NUMBER_OF_PARTICLES = 289;
constexpr int GLASS_BROKEN_BY_PLAYER = 0;
// The side boards, and how far inside them the glass still breaks onto them.
constexpr float kGlassNearX = 11.058f;

void BreakGlass(const bVector3& head)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_BREAK_GLASS);
    if (e == nullptr)
        return;
    e->SubType = GLASSBREAK_NUMBER_OF_PARTICLES;
    e->SubType2 = GLASS_BROKEN_BY_PLAYER;
    e->Team = 1;
    e->Intensity = 3.0f;
    bVector3 at = head;
    // The shards fly from the glass, not from wherever his head has got to.
    if (std::fabs(at.x) > kGlassNearX)
        at.x = at.x > 0.0f ? RINK_HALF_WIDTH : -RINK_HALF_WIDTH;
    e->v3Location = at;
}

}  // namespace

void tPlayer::aFalldown()
{
    fpAnimCleanupCallback = &tPerson::AfterFalldown;
    if (m_nActionSubState == kHitOverBoards) {
        const bVector3 head = GetPosition(eBJI_Head, bVector3(0.0f, 0.0f, 0.0f));
        const int zone = tCollisionEngine::CalculateCollisionZone(head, 4.5f);
        bVector3 normal(0.0f, 0.0f, 0.0f);
        if (m_nActionTemp != 1 && zone != 4 &&
            tCollisionEngine::CalculateBoardContactInformation(normal, head, zone, 0.3f) < 0.8f) {
            m_nActionTemp = 1;
            BreakGlass(head);
        }
        rOneOverMass = 1.0f / gOverBoardsMass;
        m_nNextActionSubState = 0;
        m_fActionTemp = -1.0f;
    } else if (m_nActionSubState == kHitBoards) {
        rOneOverMass = 1.0f / gOverBoardsMass;
    }
    CallStateMachine();
    CallControllerContext();
    m_fDesiredSpeed = 0.0f;
    TurnBodyToDesired(gfElapsedTime);
}

namespace {

// Where a side's players leave the ice: the gate of its bench.
constexpr float kBenchGateY = 3.0f;
constexpr float kBenchReach = 2.0f;
// Where the hop over the boards starts, just inside them.
constexpr float kHopX = 11.008f;

void PostChangeOnTheFly(const tPlayer& leaving, const tPlayer* replacement)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_CHANGE_PLAYERS_ONTHEFLY);
    if (e == nullptr)
        return;
    e->Players[0] = leaving.nRosterNumber;
    e->Players[1] = replacement != nullptr ? replacement->nRosterNumber : -1;
    e->Team = leaving.nTeamType;
    e->d.EightBytes[0] = 8;
}

}  // namespace

void tPlayer::InitiateSkateToBench()
{
    m_eCurrentAction = A_SKATE_TO_BENCH;
    m_bTurboAction = 0;
    const bool away = m_pTeam != nullptr && m_pTeam->m_nTeamType != 0;
    const bVector2 gate(RINK_HALF_WIDTH, away ? kBenchGateY : -kBenchGateY);
    m_vDesiredXY = gate;
    m_v2ActionXY = gate;
    NewStateMachine(SM_FORWARDSKATING, 0);
    NewAnimState(ANM_STAND, false, true);
}

void tPlayer::aSkateToBench()
{
    // A player who picks the puck up on his way off plays on.
    if (HasPuck()) {
        m_eCurrentAction = A_NONE;
        m_bTurboAction = 0;
        return;
    }
    const bVector4& at = Current().a.v4Position;
    // The skating machine's starts and turns link as he goes; none of them
    // may end the change before he reaches the boards.
    m_bClearActionOnLink = 0;
    if (!NearPoint(m_v2ActionXY, kBenchReach)) {
        SetToDestWithZigCheck(m_v2ActionXY);
        m_fDesiredSpeed = m_fMaxSpeed;
        m_aDesiredBodyDirection = static_cast<unsigned short>(m_aDesiredDirection + (m_bBackwards ? 0x8000 : 0));
        NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
    } else {
        m_fDesiredSpeed = 0.0f;
        tPlayer* replacement = m_pTeam != nullptr ? m_pTeam->GetExtraAttackerFromBench(ObjectType) : nullptr;
        PostChangeOnTheFly(*this, replacement);
        m_eCurrentAction = A_HOP_OVER_BOARDS;
        m_bTurboAction = 0;
        NewAnimState(ANM_HIT_OVER_BOARDS_FRONT, true, false);
        if (pAnimations[0] != nullptr)
            pAnimations[0]->fTvalue = 0.75f;
        NewStateMachine(SM_HOP_OVER_BOARDS, 0);
        SetOrientationT1(0);
        Teleport(bVector3(kHopX, at.y, 0.0f));
    }
    CallStateMachine();
    // The machine may have switched between forwards and backwards, which
    // would otherwise end the trip at its next link.
    if (m_eCurrentAction == A_SKATE_TO_BENCH)
        m_bClearActionOnLink = 0;
    SetDesireTurbo(true);
    SetObjectOfInterestForSkating();
    TurnBodyToDesired(gfElapsedTime);
}
