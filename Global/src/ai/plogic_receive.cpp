// The receiving end of a pass: where the receiver meets the puck, the puck
// sent there, his skate to the spot and his reach, the stick's contact that
// takes it, and whether he can still take the pass under way.

#include <algorithm>
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/phobject/VirtualPuck.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

bVector2 g_v2ReceivePassLocation(0.0f, 0.0f);

namespace {

using plogic::Beyond;
using plogic::EntryToPuck;
using plogic::Planar;
using plogic::PlanarVelocity;
using plogic::RegularMatch;

// The meeting-point search steps 1/120 s at a time for at most 419 steps.
constexpr float kSearchStep = 1.0f / 120.0f;
constexpr int kSearchSteps = 419;
// A receiver this far inside his own blue line, or this far short of the
// red line, is the one the offside and two-line guards watch.
constexpr float kOnsideReceiver = 5.87f;
constexpr float kTwoLineReceiver = 1.5f;
constexpr float kSideBoards = 10.908f;
// Near the end boards the net may lie in the puck's way.
constexpr float kNetGuardPuckY = 22.831f;
constexpr float kNetGuardMeetY = 20.831f;
constexpr float kNetGuardClearanceSquared = 9.0f;
// A computer receiver skating towards his own end is not trusted to carry on.
constexpr float kComputerAheadShare = 0.9f;
constexpr float kComputerBackShare = 0.25f;
constexpr float kReceiveTime = 3.0f;
constexpr float kSaucerShare = 0.45f;
constexpr float kSaucerMinTravel = 2.0f;
// The look-ahead: 1/60 s steps for at most 1.5 s, starting once the puck is
// eight frames from the spot; it must pass within half a metre of it.
constexpr float kLookStep = 1.0f / 60.0f;
constexpr int kLookSteps = 90;
constexpr float kLookAheadFrames = 8.0f;
constexpr float kLookMiss = 0.5f;
// Farther than anything on the ice: where the look-ahead's distances start.
constexpr float kFarAway = 1000.0f;
constexpr float kFastestReach = 30.0f;
constexpr unsigned short kWatchPuckLimit = 0x58E3;
constexpr float kKeepsPassDistance = 2.0f;
constexpr float kClosingLookAhead = 0.0666f;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

void GiveUp(tPlayer& p, tPuck* puck)
{
    if (puck != nullptr)
        puck->SetIntendedReceiver(nullptr);
    p.m_eCurrentAction = A_NONE;
    p.m_bTurboAction = 0;
}

void PostPassFailed(tPuck* puck)
{
    const tPlayer* passer = puck != nullptr ? puck->m_pPrevOwner : nullptr;
    if (pEventManager == nullptr || passer == nullptr)
        return;
    if (tEvent* e = pEventManager->MakeEvent(ET_PASSFAILED)) {
        e->Team = passer->nTeamType;
        e->Players[0] = PersonWord(*passer);
    }
}

void SwitchPuckJointOff(tPlayer& p)
{
    p.bCanCollideWithPuckJointSphere = 0;
    p.fPuckJointRadius = 0.0f;
}

// How long the look-ahead puck takes to its closest approach to the spot,
// and how close that is; 1.5 s when it has not come and gone by then.
float TimeToClosest(tPuck& puck, const bVector2& spot, float& closest)
{
    tVirtualPuck ahead(&puck);
    float current = kFarAway;
    for (int n = 0; n < kLookSteps; ++n) {
        const float t = static_cast<float>(n) * kLookStep;
        const bVector4& at = ahead.Current().a.v4Position;
        const bVector4& v = ahead.Current().b.v4Velocity;
        const float rx = at.x - spot.x, ry = at.y - spot.y;
        const float previous = current;
        current = Length(rx, ry);
        closest = current;
        if (rx * v.x + ry * v.y >= 0.0f) {
            if (n == 0)
                return t;
            // Between the last two samples, weighted by how far each was.
            return (t - kLookStep) + kLookStep * previous / (current + previous);
        }
        ahead.Update(kLookStep, 0.0f);
    }
    return static_cast<float>(kLookSteps) * kLookStep;
}

}  // namespace

bool tPlayer::InitiateReceivePass(float passSpeed, bVector3& impulse, bool saucerPass)
{
    tPuck* puck = pPuck;
    if (puck == nullptr || !(passSpeed > 0.0f))
        return false;
    const bVector4& puck3 = puck->Current().v4Position;
    const bVector2 P0(puck3.x, puck3.y);
    const bVector2 at = Planar(*this);
    bVector2 R = at;
    const int direction = m_pTeam != nullptr ? m_pTeam->m_nDirection : 1;

    float share = 1.0f;
    if (m_pController == nullptr)
        share = static_cast<unsigned short>(m_aActualDirection * direction) <= 0x8000 ? kComputerAheadShare
                                                                                      : kComputerBackShare;
    const bVector2 v = PlanarVelocity(*this);
    const bVector2 s(v.x * kSearchStep * share, v.y * kSearchStep * share);

    m_nNextActionSubState = 1;
    int row = DirectionSector(EntryToPuck(this, puck).a, m_aCurrentBodyDirection);
    if (bHandedness == 1)
        row = MapPickupStatesLeftToRight[row];
    const tReceivePassGlue& glue = StickPickupStates[row];
    bVector3 blade(0.0f, 0.0f, 0.0f);
    GetJointCentreFuture(glue.Left, glue.PickupFrame, eBJI_Puck, blade);
    const bVector2 off(blade.x - at.x, blade.y - at.y);

    bool offsideGuard = false;
    bool twoLineGuard = false;
    if (tNormalGame* game = RegularMatch()) {
        offsideGuard = game->IsRuleOffsidesOn() && !Beyond(P0.y, direction, RINK_BLUE_LINE_Y) &&
                       !Beyond(at.y, direction, kOnsideReceiver);
        twoLineGuard = game->IsRuleTwoLinePassOn() && !Beyond(P0.y, direction, -RINK_BLUE_LINE_Y) &&
                       !Beyond(at.y, direction, -kTwoLineReceiver);
    }
    bool netGuard = true;
    tNet* net = GetTheirNet();

    float best = 0.0f;
    bool stopped = false;
    bool found = false;
    bVector2 Q(0.0f, 0.0f);
    float D = 0.0f;
    float travel = 0.0f;
    int i = 0;
    for (; i < kSearchSteps; ++i) {
        Q = bVector2(R.x + off.x, R.y + off.y);
        D = Length(Q.x - P0.x, Q.y - P0.y);
        travel = passSpeed * static_cast<float>(i) * kSearchStep;
        const float err = std::fabs(D - travel);
        if (i > 0 && err > best) {
            // Closest already: the puck gets there first from here on.
            stopped = true;
        } else {
            best = err;
            const unsigned short heading = m_aActualDirection;
            const bool boards = (R.x < -kSideBoards && heading > 0x4000 && heading < 0xC000) ||
                                (R.x > kSideBoards && (heading < 0x4000 || heading > 0xC000));
            bool netInTheWay = false;
            if (netGuard && net != nullptr && std::fabs(P0.y) < kNetGuardPuckY && std::fabs(Q.y) >= kNetGuardMeetY) {
                const bVector2& n = net->GetPositionVector2();
                netInTheWay = CalcDistSquaredFromRayToPoint(bVector3(puck3.x, puck3.y, puck3.z),
                                                            bVector3(Q.x, Q.y, 0.0f), bVector3(n.x, n.y, 0.0f)) <
                              kNetGuardClearanceSquared;
                // A pass that starts with the net in its line is not
                // guarded against it at all.
                if (netInTheWay && i == 0) {
                    netGuard = false;
                    netInTheWay = false;
                }
            }
            if (boards || (offsideGuard && Beyond(R.y, direction, RINK_BLUE_LINE_Y)) ||
                (twoLineGuard && Beyond(R.y, direction, 0.0f)) || netInTheWay) {
                R = bVector2(R.x - s.x, R.y - s.y);
                stopped = true;
            }
            if (err <= gPassTolerance)
                found = true;
        }
        if (stopped || found)
            break;
        R = bVector2(R.x + s.x, R.y + s.y);
    }
    if (!stopped && !found)
        return false;

    g_v2ReceivePassLocation = Q;
    float t = stopped ? D / passSpeed : static_cast<float>(i) * kSearchStep;
    t = std::max(t, glue.PickupFrame / 30.0f);
    impulse = bVector3((Q.x - P0.x) / t, (Q.y - P0.y) / t, 0.0f);
    if (saucerPass && travel >= kSaucerMinTravel) {
        // Up half a metre and down again at nine tenths of the flight.
        const float rise = kSaucerShare * t;
        rPuckGravity = 1.0f / (rise * rise);
        impulse.z = 1.0f / rise;
    }

    if (CanReceivePass()) {
        m_eCurrentAction = A_RECEIVEPASS;
        m_bTurboAction = 0;
        m_nActionTemp = row;
        RestartClock(m_pActionClock, kReceiveTime);
        m_v2ActionXY = Q;
        m_vDesiredXY = R;
        SetVelocity(bVector3((R.x - at.x) / t, (R.y - at.y) / t, 0.0f));
        m_fDesiredSpeed = Current().fSpeed;
        m_aDesiredDirection = m_aActualDirection;
        m_aDesiredBodyDirection = m_aCurrentBodyDirection;
        m_bClearActionOnLink = 0;
        m_eNextAction = A_NONE;
    }
    return true;
}

void tSkater::aReceivePass()
{
    tPuck* puck = pPuck;
    if (!IsPassReceivable(false)) {
        PostPassFailed(puck);
        GiveUp(*this, puck);
        return;
    }
    const int row = m_nActionTemp >= 0 && m_nActionTemp < NUM_DIRECTION_SECTORS ? m_nActionTemp : 0;
    const tReceivePassGlue& glue = m_nNextActionSubState == 1 ? StickPickupStates[row] : GlovePickupStates[row];

    const bVector4& puckAt = puck->Current().v4Position;
    const bVector4& puckV = puck->Current().v4Velocity;
    const float speed = Length(puckV.x, puckV.y);
    if (speed <= 0.0f) {
        // It has stopped: take it if it lies at the stick, else let it go.
        if (StickPickup() == nullptr)
            puck->SetIntendedReceiver(nullptr);
        m_eCurrentAction = A_NONE;
        m_bTurboAction = 0;
        return;
    }
    const float frames = 30.0f * Length(puckAt.x - m_v2ActionXY.x, puckAt.y - m_v2ActionXY.y) / speed;
    if (frames <= kLookAheadFrames) {
        float closest = kFarAway;
        const float t = TimeToClosest(*puck, m_v2ActionXY, closest);
        if (t == 0.0f) {
            if (StickPickup() == nullptr)
                puck->SetIntendedReceiver(nullptr);
            m_eCurrentAction = A_NONE;
            m_bTurboAction = 0;
            return;
        }
        if (t >= static_cast<float>(kLookSteps) * kLookStep || closest > kLookMiss) {
            GiveUp(*this, puck);
            return;
        }
        if (30.0f * t <= glue.PickupFrame) {
            m_eCurrentAction = A_REACH_FOR_PUCK;
            m_bTurboAction = 0;
            m_fActionTemp = 0.0f;
            fpBipedPuckResolveCallback = &tPlayer::BipedPuckReceivePassCallback;
            NewStateMachine(SM_NONE, 0);
            NewAnimState(glue.Left, false, true);
            const bVector2 at = Planar(*this);
            const float dx = m_vDesiredXY.x - at.x, dy = m_vDesiredXY.y - at.y;
            const float gap = Length(dx, dy);
            const float reach = std::min(gap / t, kFastestReach);
            SetVelocity(gap > 0.0f ? bVector3(dx / gap * reach, dy / gap * reach, 0.0f) : bVector3(0.0f, 0.0f, 0.0f));
            return;
        }
    }

    m_bClearActionOnLink = 0;
    SetObjectOfInterest(bVector3(puckAt.x, puckAt.y, puckAt.z), kWatchPuckLimit);
    NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
    CallStateMachine();
    m_pControllerContext = &tPlayer::Joy_ReceivePass;
    CallControllerContext();
}

bool tPlayer::BipedPuckReceivePassCallback(const tCollisionContact* c, float&)
{
    tPuck* puck = pPuck;
    if (puck != nullptr && puck->pOwner == nullptr &&
        (m_eCurrentAction == A_REACH_FOR_PUCK || m_eCurrentAction == A_ONETIMER)) {
        const unsigned firstStick = static_cast<unsigned>(nNumBodyCollisionSpheres);
        const unsigned puckJoint = firstStick + static_cast<unsigned>(nNumStickCollisionSpheres);
        if (c->nFeatureIndex1 == puckJoint) {
            // The puck reached the blade's pocket: from now the stick itself
            // stops it.
            m_fActionTemp = 1.0f;
            SwitchPuckJointOff(*this);
            bDetectPuckStickCollisions = 1;
            return true;
        }
        if (c->nFeatureIndex1 >= firstStick && c->nFeatureIndex1 < puckJoint) {
            m_fActionTemp = 1.0f;
            puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
            fpBipedPuckResolveCallback = nullptr;
            SwitchPuckJointOff(*this);
            return true;
        }
        return false;
    }
    fpBipedPuckResolveCallback = nullptr;
    SwitchPuckJointOff(*this);
    return false;
}

bool tPlayer::IsPassReceivable(bool checkOnlyIntended)
{
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return false;
    if (checkOnlyIntended && !puck->IsIntendedReceiver(this))
        return true;
    if (!ClockRunning(puck->m_pPassClock))
        return false;
    if (puck->pOwner != nullptr && puck->pOwner->m_eCurrentAction == A_PASSING)
        return true;
    if (m_eCurrentAction == A_RECEIVEPASS && m_pActionClock->eStatus == CLOCK_DONE)
        return false;
    const float d = EntryToPuck(this, puck).r;
    if (d <= kKeepsPassDistance)
        return true;

    const bVector2 me = Planar(*this);
    const bVector2 mine = PlanarVelocity(*this);
    const bVector4& puckAt = puck->Current().v4Position;
    const bVector4& puckV = puck->Current().v4Velocity;
    float closing;
    if (pVtab != nullptr && pVtab->IsRegistered(m_VThandle) && pVtab->IsRegistered(puck->m_VThandle)) {
        closing = pVtab->GetClosingSpeedEntry(m_VThandle, puck->m_VThandle);
    } else {
        const float rx = puckAt.x - me.x, ry = puckAt.y - me.y;
        const float r = Length(rx, ry);
        closing = r > 0.0f ? -((puckV.x - mine.x) * rx + (puckV.y - mine.y) * ry) / r : 0.0f;
    }
    if (closing < gReceivePassBailoutVelocity)
        return false;
    const float gx = (puckAt.x + puckV.x * kClosingLookAhead) - (me.x + mine.x * kClosingLookAhead);
    const float gy = (puckAt.y + puckV.y * kClosingLookAhead) - (me.y + mine.y * kClosingLookAhead);
    return Length(gx, gy) <= d;
}
