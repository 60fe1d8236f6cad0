// The computer skater's desires: what he skates to and how fast, where he
// faces and which skating machine runs, the quick decisions he asks before
// moving, what a carrier does first, and the way into the decision scripts.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/ai/skater.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/tutorial/Tutorial.h"
#include "bWare/inc/bMath.h"

using plogic::Planar;
using plogic::PlanarVelocity;

// The four posts of a ring of skaters round centre ice, by index.
const float fDesiredX[4] = {2.0f, -2.0f, 2.0f, -2.0f};
const float fDesiredY[4] = {-2.0f, -2.0f, 2.0f, 2.0f};
const int goalCelebrationAnims[3] = {ANM_GOAL_CELEB_3, ANM_GOAL_CELEB_4, ANM_GOAL_CELEB_5};
const int disappointmentAnims[2] = {ANM_DISAPPOINTMENT_1, ANM_DISAPPOINTMENT_1};

namespace {

// How far the head may turn towards what he watches (about 125 degrees).
constexpr unsigned short kHeadTurnLimit = 22755;
// The spot up the ice a puck carrier heads for when nothing better is
// chosen, and where chasers go while a fresh shot is still in flight.
constexpr float kCarryTargetY = 19.831f;
constexpr float kScreenY = tNet::GOAL_LINE_Y;
constexpr float kScreenX = tNet::POST_X;
constexpr float kScreenDistance = 3.0f;
// A goalie holding the puck this long in front of his net is left alone.
constexpr float kGoalieHoldTime = 2.0f;
constexpr float kGoalieCheckTime = 3.0f;
constexpr float kFastPlay = 3.0f;
constexpr float kGuardNetRing = 2.0f;
constexpr float kSkatePoint = 1.0f;
constexpr float kWaitingGlide = 3.0f;
constexpr float kWaitingBrake = 0.8f;
// A glide after the whistle turns along the boards by 45 degrees; the
// factor is the one the game has always used, a shade under cos 45.
constexpr float kBoardTurn = 0.7017f;
constexpr float kBoardGlideLength = 5.0f;
constexpr float kBoardNear = 1.5f;
constexpr float kPostWhistleAheadLength = 10.0f;
constexpr float kPostWhistleAttackTime = 10.0f;
constexpr unsigned short kUpIceCone = 0x2000;


int SmackRandom(int range) { return GameRandomDebug(range, __FILE__, __LINE__); }
float SmackRandom(float range) { return GameRandomDebug(range, __FILE__, __LINE__); }

float TimeLeft(const tClock* clock) { return clock->end - clock->counter; }

float Length(const bVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The unit vector along v; zero for a vector too short to have a direction.
bVector2 Unit(const bVector2& v)
{
    const float len = Length(v);
    return len > 1e-6f ? bVector2(v.x / len, v.y / len) : bVector2(0.0f, 0.0f);
}

unsigned short Bearing(const bVector2& from, const bVector2& to) { return bATan(to.x - from.x, to.y - from.y); }

bVector2 PuckAt()
{
    const bVector4& at = pPuck->Current().v4Position;
    return bVector2(at.x, at.y);
}

bVector2 PuckVelocity()
{
    const bVector4& v = pPuck->Current().v4Velocity;
    return bVector2(v.x, v.y);
}

bVector3 Point3(const bVector2& p, float z = 0.0f) { return bVector3(p.x, p.y, z); }

bVector3 PuckPoint()
{
    const bVector4& at = pPuck->Current().v4Position;
    return bVector3(at.x, at.y, at.z);
}

bool IsEasyComputerSide(const tTeam* team)
{
    return team != nullptr && team->m_nNumberControllers <= 0 && team->GetDifficultyLevel() <= gDifficultyLevelBase[1];
}

// How much an easy computer side favours guarding over chasing: 1 at level
// 0, none at base[1].
float Easiness(const tTeam* team)
{
    return 1.0f - static_cast<float>(team->GetDifficultyLevel()) / static_cast<float>(gDifficultyLevelBase[1]);
}

bool IsGoalieInFrontOfOwnNet(tPlayer* p)
{
    if (p->m_ePosition != pGoal)
        return false;
    // His own net lies behind him: the -y one for a side attacking +y.
    return p->IsInFrontOfNet(AttackDirection(*p) == 1 ? -1 : 1, gGInFrontOfNetDistance, gGInFrontOfNetAngle);
}

bool IsTwoManIdea(tSmackAction idea) { return idea == actGUARDMULTI || idea == actGUARDFARMULTI; }

// The body faces the way he skates: ahead, or behind him skating backwards.
void FaceTravel(tSkater& p)
{
    p.m_aDesiredBodyDirection = static_cast<unsigned short>(p.m_aDesiredDirection + (p.m_bBackwards ? 0x8000 : 0));
}

}  // namespace

// The skating tail most desires end with, after the target and the speed
// are set: steer, face, pick up a loose puck in reach, turbo, the head, the
// machine and the body's turn.
void tSkater::SkateToTarget(const bVector2& target, bool turbo, const bVector3* lookAt)
{
    SetToDestWithZigCheck(target);
    FaceTravel(*this);
    StickPickup();
    SetDesireTurbo(turbo);
    if (lookAt != nullptr)
        SetObjectOfInterest(*lookAt, kHeadTurnLimit);
    else
        SetObjectOfInterestForSkating();
    RunSkatingMachine();
}

void tSkater::RunSkatingMachine()
{
    NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

bool tSkater::DesireInterrupted()
{
    if (ShouldBlockShot()) {
        InitiateBlockShot();
        return true;
    }
    if (ShouldBlockPass()) {
        InitiateBlockPass();
        return true;
    }
    const tAvoidType avoid = ShouldAvoidShot();
    if (avoid != AT_NONE) {
        InitiateAvoidShot(avoid);
        return true;
    }
    return false;
}

bool tSkater::ReachedForPuck()
{
    switch (ShouldReachForPuck()) {
    case RCH_PICKUP:
        InitiatePokeCheck(false);
        return true;
    case RCH_SHOOT:
        InitiateOneTimeLoosePuck(15.0f);
        // A one-timer that would not go is still a reach for the puck.
        if (m_eCurrentAction == A_NONE)
            InitiatePokeCheck(false);
        return true;
    default:
        return false;
    }
}

void tSkater::dGetPuck()
{
    tPuck* puck = pPuck;
    tPlayer* owner = puck != nullptr ? puck->pOwner : nullptr;

    // An easy computer side lets a fresh carrier come and marks him instead.
    if (owner != nullptr && IsEasyComputerSide(m_pTeam) &&
        puck->m_pPossessionClock->counter < 2.5f + 5.0f * Easiness(m_pTeam)) {
        m_pGuardTarget = owner;
        dGuard();
        return;
    }
    if (DesireInterrupted() || ReachedForPuck())
        return;
    if (puck == nullptr || m_pDesireClock->eStatus != CLOCK_ON || (owner != nullptr && owner->m_pTeam == m_pTeam)) {
        m_eCurrentDesire &= ~D_GET_PUCK;
        return;
    }

    const bVector2 me = Planar(*this);
    bVector2 target;
    bool turbo = false;
    if (owner == nullptr) {
        const bool freshShot = puck->m_nCollidedSinceRelease == 0 && puck->m_pShotClock->eStatus == CLOCK_ON &&
                               puck->m_pShotClock->counter < 0.5f;
        if (freshShot) {
            // A shot that has touched nothing yet may still go in or come
            // out long: he heads up the ice for the outlet.
            target = bVector2(0.0f, kCarryTargetY * static_cast<float>(AttackDirection(*this)));
            turbo = true;
        } else {
            target = PuckAt();
            const float distance = Length(bVector2(target.x - me.x, target.y - me.y));
            if (distance > 1.0f) {
                const float lead = m_fMaxSpeed > 0.0f ? std::min(0.5f, distance / m_fMaxSpeed) : 0.5f;
                const bVector2 v = PuckVelocity();
                target = bVector2(target.x + lead * v.x, target.y + lead * v.y);
                turbo = true;
            }
        }
        m_fDesiredSpeed = m_fMaxSpeed;
    } else {
        if (IsGoalieInFrontOfOwnNet(owner) && puck->m_pTeamPossessionClock->counter < kGoalieHoldTime) {
            m_eCurrentDesire &= ~D_GET_PUCK;
            return;
        }
        const tCheckType check = ShouldCheck(owner);
        if (check != CHK_NONE) {
            InitiateCheck(check, owner, false);
            return;
        }
        const bPolar e = plogic::EntryToPlayer(owner, this);
        target = CarrierLead(owner, e.r, e.a, &turbo);
        m_fDesiredSpeed = StandOffSpeed(owner, e.r);
    }
    if (IsDesiredPositionOffside(target))
        EnsureOnside(target);
    m_vDesiredXY = target;
    const bVector3 look = PuckPoint();
    SkateToTarget(target, turbo, &look);
}

bVector2 tSkater::CarrierLead(tPlayer* carrier, float distance, unsigned short bearing, bool* turbo)
{
    // Cut him off rather than follow him: the more he skates across the
    // line to the chaser, the farther ahead the chaser aims.
    const int delta = std::abs(static_cast<int>(static_cast<int16_t>(bearing - carrier->m_aActualDirection)));
    const float across = delta < 0x4000 ? bSin(static_cast<unsigned short>(delta)) : 1.0f;
    float lead = std::max(0.15f, m_fMaxSpeed > 0.0f ? distance / m_fMaxSpeed : 0.15f) * across;
    *turbo = !m_bBackwards;
    lead = std::max(m_bBackwards ? 0.25f : 0.15f, lead);
    const bVector2 at = Planar(*carrier);
    const bVector2 v = PlanarVelocity(*carrier);
    return bVector2(at.x + lead * v.x, at.y + lead * v.y);
}

float tSkater::StandOffSpeed(tPlayer* target, float distance)
{
    // Next to a man who stands still he waits for his check to come round
    // rather than skate into him.
    if (distance <= 2.0f && std::fabs(target->m_fDesiredSpeed) <= 0.001f && TimeLeft(m_pCheckClock) >= 0.25f)
        return 0.0f;
    return m_fMaxSpeed;
}

void tSkater::dGuard()
{
    if (m_pDesireClock->eStatus != CLOCK_ON)
        m_eCurrentDesire &= ~D_GUARD;
    if (DesireInterrupted() || ReachedForPuck())
        return;
    if (ShouldDeke() != DT_NONE) {
        InitiateDeke();
        return;
    }

    tSmackAction idea = m_eCurrentSmackAction;
    float tightness;
    switch (idea) {
    case actGUARDFAR:
    case actGUARDFARPOS:
        tightness = 0.27f;
        break;
    case actGUARDNET:
        tightness = 0.4f;
        break;
    case actGUARDFARMULTI:
        tightness = 0.43f;
        break;
    case actGUARDMULTI:
        tightness = 0.2f;
        break;
    default:
        tightness = 0.16f;
        break;
    }
    if (IsEasyComputerSide(m_pTeam))
        tightness += 0.05f * Easiness(m_pTeam);

    tPuck* puck = pPuck;
    tPlayer* first = m_pGuardTarget;
    tPlayer* second = m_pGuardTargetSec;
    if ((idea == actGUARDPOS || idea == actGUARDFARPOS) && first == nullptr)
        idea = actGUARDFAR;
    if (idea == actGUARD || idea == actGUARDFAR || idea == actGUARDNET) {
        first = puck != nullptr ? puck->pOwner : nullptr;
        if (first == nullptr && puck != nullptr && puck->IsPassInProgress() && puck->m_pPassTarget != nullptr) {
            first = m_pGuardTarget = puck->m_pPassTarget;
            idea = actGUARDPOS;
        }
    }
    if (first == nullptr || (IsTwoManIdea(idea) && second == nullptr)) {
        m_eCurrentDesire &= ~D_GUARD;
        dWaiting();
        return;
    }

    if (CheckOnTheWay(first, second))
        return;

    tNet* net = GetMyNet();
    const bVector2 netAt = net != nullptr ? net->GetPositionVector2() : bVector2(0.0f, 0.0f);
    bVector2 p = Planar(*first);
    bVector2 v = PlanarVelocity(*first);
    if (IsTwoManIdea(idea)) {
        const bVector2 s = Planar(*second);
        const bVector2 m(0.5f * (s.x + p.x), 0.5f * (s.y + p.y));
        const bVector2 toFirst = Unit(bVector2(p.x - m.x, p.y - m.y));
        const bVector2 toNet = Unit(bVector2(netAt.x - m.x, netAt.y - m.y));
        // The man nearer the net's line matters more.
        const float w = 0.5f + 0.5f * (toFirst.x * toNet.x + toFirst.y * toNet.y);
        const bVector2 sv = PlanarVelocity(*second);
        p = bVector2(s.x + w * (p.x - s.x), s.y + w * (p.y - s.y));
        v = bVector2(sv.x + w * (v.x - sv.x), sv.y + w * (v.y - sv.y));
    }
    const bVector2 target = GuardPoint(p, netAt, tightness);
    m_vDesiredXY = target;

    bool turbo = false;
    if (m_nPointSeekState == 0) {
        if (NearPoint(target, 0.5f))
            m_fDesiredSpeed = 0.0f;
        else
            m_nPointSeekState = 1;
    } else {
        float distance = 0.0f;
        m_fDesiredSpeed = (1.0f - tightness) * Length(v);
        if (NearPoint(target, 0.25f, &distance) && m_fDesiredSpeed < STAND_DESIRED_SPEED) {
            m_fDesiredSpeed = 0.0f;
            m_nPointSeekState = 0;
        } else if (NearPoint(target, 1.0f)) {
            m_fDesiredSpeed = std::max(m_fDesiredSpeed, STAND_DESIRED_SPEED);
        } else {
            m_fDesiredSpeed = m_fMaxSpeed;
            turbo = true;
        }
    }

    HoldOrSkateTo(target, true, p, turbo, first->GetJointCentre(eBJI_Neck));
}

void tSkater::HoldOrSkateTo(const bVector2& target, bool roundPeople, const bVector2& faceWhenStill, bool turbo,
                            const bVector3& lookAt)
{
    if (m_fDesiredSpeed != 0.0f) {
        if (roundPeople)
            SetToDestWithZigCheck(target);
        else
            SetDesiredDirectionToSpot(target);
        FaceTravel(*this);
    } else {
        m_aDesiredBodyDirection = Bearing(Planar(*this), faceWhenStill);
    }
    StickPickup();
    SetDesireTurbo(turbo);
    SetObjectOfInterest(lookAt, kHeadTurnLimit);
    RunSkatingMachine();
}

bool tSkater::CheckOnTheWay(tPlayer* first, tPlayer* second)
{
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return false;
    tPlayer* owner = puck->pOwner;
    if (owner != nullptr &&
        !(owner->m_ePosition == pGoal && puck->m_pPossessionClock->counter <= kGoalieCheckTime)) {
        const tCheckType check = ShouldCheck(owner);
        if (check != CHK_NONE) {
            InitiateCheck(check, owner, false);
            return true;
        }
    }
    tPlayer* receiver = puck->m_pPassTarget;
    if (puck->IsPassInProgress() && receiver != nullptr &&
        puck->m_pPassClock->counter > gfHitPassReceiverReactionTime &&
        (receiver->m_ePosition == first->m_ePosition ||
         (second != nullptr && receiver->m_ePosition == second->m_ePosition))) {
        const tCheckType check = ShouldCheck(receiver);
        if (check != CHK_NONE) {
            InitiateCheck(check, receiver, false);
            return true;
        }
    }
    return false;
}

bVector2 GuardPoint(const bVector2& guarded, const bVector2& net, float tightness)
{
    bVector2 target(guarded.x + tightness * (net.x - guarded.x), guarded.y + tightness * (net.y - guarded.y));
    const bVector2 out(target.x - net.x, target.y - net.y);
    const float distance = Length(out);
    if (distance >= kGuardNetRing)
        return target;
    // Never into the crease: out to the ring along the same line, or
    // straight out from the goal when the man stands on the net itself.
    bVector2 along = Unit(out);
    if (along.x == 0.0f && along.y == 0.0f)
        along = bVector2(0.0f, net.y > 0.0f ? -1.0f : 1.0f);
    return bVector2(net.x + kGuardNetRing * along.x, net.y + kGuardNetRing * along.y);
}

void tSkater::dGetOpen() { dSkating(); }

void tSkater::dGetInfrontOfNet()
{
    if (m_pDesireClock->eStatus != CLOCK_ON)
        m_eCurrentDesire &= ~D_GET_INFRONT_OF_NET;
    if (pPuck == nullptr)
        return;
    const int direction = AttackDirection(*this);
    const bVector2 puck = PuckAt();
    const bVector3 look = PuckPoint();
    if (plogic::Beyond(puck.y, direction, kScreenY)) {
        // Behind the net there is nobody to screen: he holds where he is.
        m_fDesiredSpeed = 0.0f;
        StickPickup();
        SetDesireTurbo(false);
        SetObjectOfInterest(look, kHeadTurnLimit);
        NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
        CallStateMachine();
        return;
    }

    const float d = static_cast<float>(direction);
    const bVector2 spot(d * (bHandedness ? kScreenX : -kScreenX), kScreenY * d);
    const bVector2 toPuck(puck.x - spot.x, puck.y - spot.y);
    const float reach = Length(toPuck);
    // A puck on the spot itself leaves the line undefined: he screens from
    // straight out in front.
    const bVector2 along = reach > 1e-6f ? bVector2(toPuck.x / reach, toPuck.y / reach) : bVector2(0.0f, -d);
    bVector2 target(spot.x + kScreenDistance * along.x, spot.y + kScreenDistance * along.y);
    if (IsDesiredPositionOffside(target))
        EnsureOnside(target);
    m_vDesiredXY = target;

    // How fast the screen point slides as the puck moves across the net.
    const bVector2 pv = PuckVelocity();
    const float alongPart = pv.x * along.x + pv.y * along.y;
    const float scale = reach > 1e-6f ? kScreenDistance / reach : 0.0f;
    const bVector2 lateral((pv.x - alongPart * along.x) * scale, (pv.y - alongPart * along.y) * scale);
    const float slide = Length(lateral);

    const bVector3 zero(0.0f, 0.0f, 0.0f);
    if (m_nPointSeekState == 0) {
        if (NearPoint(target, 1.0f)) {
            m_fDesiredSpeed = 0.0f;
            SetVelocity(zero);
        } else {
            m_nPointSeekState = 1;
        }
    } else if (NearPoint(target, 0.5f) && slide < STAND_DESIRED_SPEED) {
        m_fDesiredSpeed = 0.0f;
        SetVelocity(zero);
        m_nPointSeekState = 0;
    } else if (NearPoint(target, 1.5f)) {
        m_fDesiredSpeed = std::max(slide, STAND_DESIRED_SPEED);
    } else {
        m_fDesiredSpeed = m_fMaxSpeed;
    }

    HoldOrSkateTo(target, false, puck, false, look);
}

void tSkater::dAttackPlayer()
{
    tPlayer* target = m_pAttackTarget;
    if (target == nullptr || target->IsDown() || m_pDesireClock->eStatus != CLOCK_ON) {
        m_eCurrentDesire &= ~D_ATTACK_PLAYER;
        return;
    }
    const tCheckType check = ShouldCheck(target);
    if (check != CHK_NONE) {
        InitiateCheck(check, target, false);
        return;
    }
    if (ShouldDeke() != DT_NONE) {
        // He gets out of the way only of a man who is checking him.
        if (target->m_eCurrentAction == A_THROWCHECK)
            InitiateDeke();
        return;
    }
    m_bDisableBackwards = 1;
    bVector2 aim = Planar(*target);
    const bPolar e = plogic::EntryToPlayer(this, target);
    bool turbo = false;
    if (e.r > 1.0f) {
        const bVector2 v = PlanarVelocity(*target);
        aim = bVector2(aim.x + 0.5f * v.x, aim.y + 0.5f * v.y);
        turbo = true;
    }
    m_fDesiredSpeed = StandOffSpeed(target, e.r);
    if (IsDesiredPositionOffside(aim))
        EnsureOnside(aim);
    m_vDesiredXY = aim;
    const bVector3 head = target->GetJointCentre(eBJI_Head);
    SkateToTarget(aim, turbo, &head);
}

void tSkater::dSkating()
{
    if (ShouldStartWithPuckAction() || DesireInterrupted())
        return;
    const bool offside = IsDesiredPositionOffside(m_vDesiredXY);
    const float slowDown = offside ? 5.0f : 4.0f;
    m_fDesiredSpeed = m_fMaxSpeed;
    float r = 0.0f;
    NearPoint(m_vDesiredXY, 0.0f, &r);
    if (r <= kSkatePoint) {
        m_fDesiredSpeed = 0.0f;
        // Waiting on a point still offside would skate again, and wait
        // again, without end: he stands where he is instead.
        if (Current().fSpeed < STAND_DESIRED_SPEED && !offside) {
            dWaiting();
            return;
        }
    } else if (r <= slowDown && !HasPuck() && !(IsPlayFast() && !offside)) {
        // Brake so as to stop on the point: once he is faster than the
        // curve that reaches half his top speed at the edge of the band.
        const float speed = Current().fSpeed;
        if (speed * speed > 0.25f * m_fMaxSpeed * m_fMaxSpeed * r / slowDown) {
            m_fDeceleration = speed * speed / (2.0f * r);
            m_fDesiredSpeed = 0.0f;
        }
    }

    SetToDestWithZigCheck(m_vDesiredXY);
    FaceTravel(*this);
    StickPickup();
    if (gfRealTime > m_fLastPCalc)
        CalcPressure();
    SetDesireTurbo(m_nPressure < P_LOW_DIST);
    SetObjectOfInterestForSkating();
    RunSkatingMachine();
}

bool tSkater::IsPlayFast()
{
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return false;
    if (puck->pOwner != nullptr)
        return puck->pOwner->Current().fSpeed > kFastPlay;
    return Length(PuckVelocity()) > kFastPlay;
}

void tSkater::dWaiting()
{
    if (IsDesiredPositionOffside(m_vDesiredXY)) {
        dSkating();
        return;
    }
    if (gLogic && ShouldStartWithPuckAction())
        return;
    if (DesireInterrupted())
        return;

    if (tPuck* puck = pPuck) {
        const bVector2 me = Planar(*this);
        tPlayer* owner = puck->pOwner;
        const int direction = AttackDirection(*this);
        if (owner == this) {
            if (pTheGame == nullptr || pTheGame->GetGameType() != GT_TUTORIAL) {
                m_aDesiredDirection = GetAngleToNet();
            } else if (static_cast<tTutorial*>(pTheGame)->eTutorialType == eTUTORIAL_BLOCKPASS && m_pTeam != nullptr &&
                       m_pTeam->m_aNowPlaying[1] != nullptr) {
                m_aDesiredDirection = Bearing(me, Planar(*m_pTeam->m_aNowPlaying[1]));
            }
        } else if (owner != nullptr && owner->m_pTeam == m_pTeam && GetTheirNet() != nullptr &&
                   plogic::Beyond(me.y - Planar(*owner).y, direction, 0.0f) &&
                   !plogic::Beyond(me.y, direction, std::fabs(GetTheirNet()->m_fGoalLine))) {
            // Ahead of his own carrier he shows himself to him facing the net.
            m_aDesiredDirection = Bearing(me, GetTheirNet()->GetPositionVector2());
        } else {
            m_aDesiredDirection = Bearing(me, owner != nullptr ? Planar(*owner) : PuckAt());
        }
    }

    FaceTravel(*this);
    m_fDesiredSpeed = 0.0f;
    // Coming in fast he bleeds speed off a little every frame.
    if (Current().fSpeed > kWaitingGlide) {
        const bVector4& v = Current().b.v4Velocity;
        SetVelocity(bVector3(v.x * kWaitingBrake, v.y * kWaitingBrake, v.z * kWaitingBrake));
    }
    StickPickup();
    NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
    SetObjectOfInterestForSkating();
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tSkater::dPostWhistleSkate()
{
    if (m_pHitClock->eStatus == CLOCK_ON) {
        m_eCurrentDesire |= D_ATTACK_PLAYER;
        RestartClock(m_pDesireClock, kPostWhistleAttackTime);
    }
    // Everybody glides at his own pace, so that they do not move as a block.
    m_fDesiredSpeed = 2.0f + 2.0f * static_cast<float>(m_nIndex) / 5.0f;

    const bVector4& at4 = Current().a.v4Position;
    const bVector3 at(at4.x, at4.y, at4.z);
    bool nearBoards = false;
    bVector3 normal(0.0f, 0.0f, 0.0f);
    const int zone = tCollisionEngine::CalculateCollisionZone(at, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    if (zone != tCollisionEngine::OPEN_ICE_ZONE)
        nearBoards =
            tCollisionEngine::CalculateBoardContactInformation(normal, at, zone,
                                                               tCollisionEngine::SKATER_BOARD_RADIUS) <= kBoardNear;

    if (nearBoards) {
        // Off the boards at an angle, aimed afresh every frame.
        const float k = kBoardGlideLength * kBoardTurn;
        m_vDesiredXY = bVector2(at.x + k * (normal.x - normal.y), at.y + k * (normal.y + normal.x));
    } else if (m_pDesireClock->eStatus != CLOCK_ON) {
        RestartClock(m_pDesireClock, 1.0f);
        m_vDesiredXY = bVector2(at.x + kPostWhistleAheadLength * bCos(m_aActualDirection),
                                at.y + kPostWhistleAheadLength * bSin(m_aActualDirection));
    }

    SetToDestWithZigCheck(m_vDesiredXY);
    FaceTravel(*this);
    SetObjectOfInterestForSkating();
    RunSkatingMachine();
}

void tSkater::dFaceoff()
{
    if (m_ePosition == pCentre && pReferee != nullptr && pReferee->m_eCurrentAction == A_DROP_PUCK) {
        RestartClock(m_pActionClock, 1.0f + SmackRandom(0.2f));
        const int direction = AttackDirection(*this);
        const tFaceoffZone zone = pTheGame != nullptr ? pTheGame->m_eFaceoffZone : FACEOFF_ZONE_1;
        // Off the dots in the zone he attacks a centre may fire straight at
        // the net from the draw.
        const bool shootingZone = direction == 1 ? (zone == FACEOFF_ZONE_4 || zone == FACEOFF_ZONE_5)
                                                 : (zone == FACEOFF_ZONE_2 || zone == FACEOFF_ZONE_3);
        const bool lastMinute = tGame::pGameClock != nullptr && tGame::pGameClock->m_nDisplayMinutes == 0;
        m_eCurrentAction = shootingZone && (lastMinute || SmackRandom(15) == 0) ? A_FACEOFF_SHOOT : A_FACEOFF_DRAW;
        m_bTurboAction = 0;
    }
    NewStateMachine(SM_FACEOFF, m_nStateVariable);
}

void tSkater::dCelebrateGoal()
{
    m_fDesiredSpeed = 0.0f;
    if (m_pDesireClock->eStatus != CLOCK_DONE) {
        Glide();
        return;
    }
    m_eCurrentAction = A_CELEBRATE_GOAL;
    NewAnimState(goalCelebrationAnims[SmackRandom(3)], false, true);
    EndCelebration(D_CELEBRATE_GOAL);
}

void tSkater::dDisappointment()
{
    m_fDesiredSpeed = 0.0f;
    if (m_pDesireClock->eStatus == CLOCK_ON) {
        Glide();
        return;
    }
    m_eCurrentAction = A_DISAPPOINTMENT;
    NewAnimState(disappointmentAnims[SmackRandom(2)], false, true);
    EndCelebration(D_DISAPPOINTMENT);
}

void tSkater::Glide()
{
    SetObjectOfInterestForSkating();
    NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tSkater::EndCelebration(int desire)
{
    m_bTurboAction = 0;
    NewStateMachine(SM_NONE, 0);
    m_eCurrentDesire &= ~desire;
    m_eCurrentDesire |= D_POSTWHISTLE_SKATE;
}

void tSkater::dWatchFight() { Hide(); }

void tPlayer::dBenchGuy()
{
    if (SmackRandom(1000) == 0) {
        RestartClock(m_pDesireClock, 1.5f);
        const int pick = SmackRandom(6);
        tTeam* side = pick < 3 ? pAway : pHome;
        m_pAttackTarget = side != nullptr ? side->m_aNowPlaying[pick % 3] : nullptr;
    }
    if (m_pDesireClock->eStatus == CLOCK_ON && m_pAttackTarget != nullptr)
        SetObjectOfInterest(Point3(Planar(*m_pAttackTarget)), kHeadTurnLimit);
    else if (pPuck != nullptr)
        SetObjectOfInterest(PuckPoint(), kHeadTurnLimit);
    CallStateMachine();
}

bool tSkater::ShouldStartWithPuckAction()
{
    if (pMyPuck != nullptr) {
        const int direction = AttackDirection(*this);
        const unsigned short upIce = direction == 1 ? 0x4000 : 0xC000;
        const int facing = std::abs(static_cast<int>(static_cast<int16_t>(m_aCurrentBodyDirection - upIce)));
        // Out of his own end for a change: put the puck deep and go.
        if (PuckAt().y * static_cast<float>(direction) < 0.0f && facing < kUpIceCone && m_pTeam != nullptr &&
            m_pTeam->NeedsLineChange()) {
            InitiateDump();
            return true;
        }
        switch (m_eCurrentSmackAction) {
        case actFAKESHOTONETIMER:
        case actFAKESHOTPASS:
        case actLEADPASS:
        case actONETIMERPASS:
        case actONETIMERSHOT:
        case actPASS:
            if (m_pPassTarget == nullptr)
                m_vDesiredXY = bVector2(0.0f, kCarryTargetY * static_cast<float>(direction));
            break;
        default:
            break;
        }
        const tShotType shot = ShouldShoot();
        if (shot == SHOT_SLAP) {
            InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, true);
            return true;
        }
        if (shot != SHOT_NONE) {
            InitiateWristShot();
            return true;
        }
        if (tPlayer* receiver = ShouldPass()) {
            m_pPassTarget = receiver;
            if (StartCompPass(false, false, false))
                return true;
        }
    }
    if (IsDesiredPositionOffside(m_vDesiredXY)) {
        EnsureOnside(m_vDesiredXY);
        return false;
    }
    switch (ShouldDeke()) {
    case DT_NONE:
        return false;
    case DT_DEKE_STICKCHECK:
        InitiateGuardPuck();
        return true;
    case DT_DEKE_BODYCHECK:
        InitiateDeke();
        return true;
    default:
        return true;
    }
}

void tSkater::RunSmack()
{
    if (pBrain == nullptr)
        return;
    pBrain->Update(this);
    RespondToSmackAction();
}

void tSkater::RespondToSmackAction()
{
    switch (m_eCurrentSmackAction) {
    case actATTACK:
        m_eCurrentDesire |= D_ATTACK_PLAYER;
        break;
    case actCALLFORLEADPASS:
        RequestPass(true);
        break;
    case actCALLFORPASS:
        RequestPass(false);
        break;
    case actCHECK:
        m_eCurrentDesire |= D_GET_PUCK;
        break;
    case actGETINFRONTOFNET:
        m_eCurrentDesire |= D_GET_INFRONT_OF_NET;
        break;
    case actDUMP:
        InitiateDump();
        break;
    case actFAKESHOT:
    case actFAKESHOTONETIMER:
    case actFAKESHOTPASS:
        InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, false);
        // The shot actions read which fake this is.
        m_nActionTemp = m_eCurrentSmackAction == actFAKESHOT ? 1 : m_eCurrentSmackAction == actFAKESHOTPASS ? 2 : 3;
        break;
    case actGETOPEN:
        dGetOpen();
        break;
    case actGUARD:
    case actGUARDFAR:
    case actGUARDNET:
    case actGUARDPOS:
    case actGUARDFARPOS:
    case actGUARDMULTI:
    case actGUARDFARMULTI:
        m_eCurrentDesire |= D_GUARD;
        break;
    case actGUARDPASS:
        m_eCurrentDesire |= D_BLOCKPASS;
        break;
    case actLEADPASS:
        CompPassOrSkate(true);
        break;
    case actONETIMERPASS:
    case actONETIMERSHOT:
    case actPASS:
        CompPassOrSkate(false);
        break;
    case actSHOOT: {
        unsigned short toFace = 0;
        int handScale = 1;
        if (const tWrapAroundGlue* glue = ShouldWrapAround(toFace, handScale))
            InitiateWrapAround(toFace, handScale, glue);
        else if (!ShouldWristShot())
            InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, false);
        else
            InitiateWristShot();
        break;
    }
    case actSKATE:
        dSkating();
        break;
    case actSTOP:
        aStopping();
        break;
    case actWAIT:
        dWaiting();
        break;
    case actSTAYINRING:
        InitiateStayInRing();
        break;
    default:
        m_fDesiredSpeed = 0.0f;
        break;
    }
}

void tSkater::CompPassOrSkate(bool leadPass)
{
    if (StartCompPass(leadPass, false, false))
        return;
    // The play the pass belonged to is off: let the side pick another.
    if (m_pTeam != nullptr && m_pTeam->m_pPlayClock != nullptr)
        m_pTeam->m_pPlayClock->Stop();
    dSkating();
}

void tSkater::InitiateStayInRing()
{
    // Four posts round the dot; a fifth or sixth skater doubles up on one
    // rather than reading past the table.
    const int post = ((m_nIndex % 4) + 4) % 4;
    m_vDesiredXY = bVector2(fDesiredX[post], fDesiredY[post]);
    m_eCurrentDesire |= D_STAY_IN_RING;
}

void tSkater::InitiatePostWhistleSkate()
{
    m_eCurrentDesire &= ~(D_OUT_OF_CREASE | D_GET_PUCK | D_SKATING | D_GET_OPEN | D_GUARD | D_GUARD_CORNER |
                          D_ATTACK_PLAYER | D_BLOCKPASS | D_GET_INFRONT_OF_NET | D_SAVE_PUCK | D_RECOVER);
    m_eCurrentDesire |= D_POSTWHISTLE_SKATE;
    // Stopped, so that the glide picks its first point at once.
    m_pDesireClock->Stop();
}
