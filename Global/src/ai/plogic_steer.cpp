// Steering a player: where he aims, how he goes round people and nets,
// staying onside and how fast he turns.

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

float gfAvoidanceDistanceWeightHard = 6.0f;

namespace {

// Farther than 4 m he aims where he will be a quarter of a second on, so a
// fast skater does not swing wide of a far spot; closer than 3 m a sharp
// turn brakes him so that he does not orbit the spot.
constexpr float kLeadDistanceSquared = 16.0f;
constexpr float kLeadTime = 0.25f;
constexpr float kBrakeDistanceSquared = 9.0f;
constexpr float kBrakeTest = 0.95f;
constexpr float kBrakeFactor = 0.85f;
constexpr int kSharpTurn = 0x2000;

// People within 2 m of where he is going are what he is going to, not in
// his way. The look-ahead reads how close somebody will be a moment on.
constexpr float kAvoidanceRange = 2.0f;
constexpr float kAvoidanceLookAhead = 0.15f;
// Pushed a little off the straight line away, he swings round a man rather
// than bouncing back off him.
constexpr int kPushTurn = 0x4B0;
constexpr float kBlendDecay = 0.7f;

// The circles round the cages a player's path must not cross. A goalie, or
// a skater charging one, goes round a tighter circle set half a metre
// deeper into the cage, so he may work close to the goal mouth.
constexpr float kNetRadius = 1.5f;
constexpr float kNetCentreY = RINK_GOAL_LINE_Y;
constexpr float kGoalieNetRadius = 1.35f;
constexpr float kGoalieNetCentreY = 24.331f;
constexpr float kNetAvoidanceRange = 5.0f;
constexpr float kGoalieGoalLineBand = 23.431f;

constexpr float kOnsideSpot = 4.37f;
constexpr float kOnsideNear = 0.7f;
constexpr float kOffsideTrail = 0.5f;

// How far the head may turn after the man or puck it follows; a receiver is
// looked for over the whole half turn.
constexpr unsigned short kHeadTurnLimit = 0x58E3;
constexpr unsigned short kReceiverHeadTurnLimit = 0x8000;

constexpr float kNoOpponent = 1000.0f;

// Slow players turn a little more readily than the rating alone gives.
constexpr float kTurnSpeedTerm = 0.0015f;

inline int AngleApart(unsigned short a, unsigned short b)
{
    const int d = bAngleDelta(a, b);
    return d < 0 ? -d : d;
}

inline bVector2 PlanarPosition(tPhysicsBiped* body)
{
    const bVector4& at = body->Current().a.v4Position;
    return bVector2(at.x, at.y);
}

inline bool Registered(int handle) { return pVtab != nullptr && pVtab->IsRegistered(handle); }

}  // namespace

bPolar EntryBetween(int from, const bVector2& fromAt, int to, const bVector2& toAt)
{
    if (Registered(from) && Registered(to))
        return *pVtab->GetEntry(from, to);
    const bVector2 d(toAt.x - fromAt.x, toAt.y - fromAt.y);
    bPolar polar;
    bToPolar(&polar, &d);
    return polar;
}

namespace {

bPolar EntryToPlayer(tPlayer* from, tPlayer* to)
{
    return EntryBetween(from->m_VThandle, PlanarPosition(from), to->m_VThandle, PlanarPosition(to));
}

bPolar EntryToPuck(tPlayer* from, tPuck* puck)
{
    const bVector4& at = puck->Current().v4Position;
    return EntryBetween(from->m_VThandle, PlanarPosition(from), puck->m_VThandle, bVector2(at.x, at.y));
}

bPolar EntryToNet(tPlayer* from, tNet* net)
{
    return EntryBetween(from->m_VThandle, PlanarPosition(from), net->m_VThandle, net->GetPositionVector2());
}

// d x y > line: beyond the line towards the end his side attacks.
inline bool Beyond(float y, int direction, float line) { return static_cast<float>(direction) * y > line; }


tPlayer* PuckCarrier() { return pPuck != nullptr ? pPuck->pOwner : nullptr; }

// The one turn-rate rule of the four: L at rating 0 to U at rating 100.
float SeekPercent(const tPlayer* p, float lower, float upper)
{
    const float rating = static_cast<float>(p->pRosterEntry->speed[0]);
    const float speed = const_cast<tPlayer*>(p)->Current().fSpeed;
    // A player given no top speed yet stands: he gets the whole slow bonus
    // rather than a division by zero.
    const float share = p->m_fMaxSpeed > 0.0f ? speed / p->m_fMaxSpeed : 0.0f;
    return lower + rating / 100.0f * (upper - lower) + kTurnSpeedTerm * (1.0f - share);
}

int MaxStep(const tPlayer* p, int lower, int upper)
{
    const int rating = p->pRosterEntry->speed[0];
    return lower + (rating * (upper - lower)) / 100;
}

}  // namespace

void tPlayer::SetDesiredDirectionToSpot(const bVector2& spot)
{
    const bVector2 at = PlanarPosition(this);
    const float dx = spot.x - at.x, dy = spot.y - at.y;
    const float s = dx * dx + dy * dy;
    if (AvoidNetToDest(spot))
        return;
    const tBipedState& now = Current();
    if (s > kLeadDistanceSquared) {
        const float px = at.x + kLeadTime * now.b.v4Velocity.x;
        const float py = at.y + kLeadTime * now.b.v4Velocity.y;
        m_aDesiredDirection = bATan(spot.x - px, spot.y - py);
        return;
    }
    m_aDesiredDirection = bATan(dx, dy);
    const float speed = now.fSpeed;
    if (AngleApart(m_aCurrentBodyDirection, m_aDesiredDirection) > kSharpTurn && speed > STAND_DESIRED_SPEED &&
        s < kBrakeDistanceSquared && s / speed < kBrakeTest) {
        const bVector4& v = now.b.v4Velocity;
        SetVelocity(bVector3(kBrakeFactor * v.x, kBrakeFactor * v.y, kBrakeFactor * v.z));
    }
}

// Whether a candidate in his way is really what he is going after, tested
// by his desires in their order of importance.
static bool GoingForSomethingNearer(tPlayer* me, tPlayer* candidate, float closing, bool opponent)
{
    const int desire = me->m_eCurrentDesire;
    if ((desire & D_ATTACK_PLAYER) && me->m_pAttackTarget != nullptr) {
        if (opponent && candidate == me->m_pAttackTarget)
            return true;
        return EntryToPlayer(me, me->m_pAttackTarget).r <= closing;
    }
    if (desire & D_GET_PUCK) {
        if (candidate->HasPuck())
            return true;
        return pPuck != nullptr && EntryToPuck(me, pPuck).r <= closing;
    }
    if ((desire & D_GUARD) && me->m_pGuardTarget != nullptr) {
        if (opponent && candidate == me->m_pGuardTarget)
            return true;
        return EntryToPlayer(me, me->m_pGuardTarget).r <= closing;
    }
    return false;
}

// The push a candidate gives the steering vector, if he is near enough.
static void AddAvoidance(tPlayer* me, tPlayer* candidate, const bVector2& dest, bool opponent, bVector2& v)
{
    if (candidate == nullptr || candidate == me || !Registered(candidate->m_VThandle))
        return;
    const bVector2 at = PlanarPosition(candidate);
    const float ddx = at.x - dest.x, ddy = at.y - dest.y;
    if (ddx * ddx + ddy * ddy <= kAvoidanceRange * kAvoidanceRange)
        return;
    const float c = pVtab->GetClosingSpeedEntry(candidate->m_VThandle, me->m_VThandle);
    if (c <= 0.0f)
        return;
    const bPolar toMe = *pVtab->GetEntry(candidate->m_VThandle, me->m_VThandle);
    const float soon = toMe.r - kAvoidanceLookAhead * c;
    if (GoingForSomethingNearer(me, candidate, soon, opponent))
        return;
    if (soon > kAvoidanceRange)
        return;
    const unsigned short away = static_cast<unsigned short>(toMe.a + kPushTurn);
    const float push = gfAvoidanceDistanceWeightHard * (kAvoidanceRange - soon);
    v.x += push * bCos(away);
    v.y += push * bSin(away);
}

void tPlayer::SetToDestWithZigCheck(const bVector2& dest)
{
    SetDesiredDirectionToSpot(dest);
    const float length = std::fabs(m_fDesiredSpeed) <= 0.001f ? 0.001f : m_fDesiredSpeed;
    bVector2 v(length * bCos(m_aDesiredDirection), length * bSin(m_aDesiredDirection));

    if (m_pTeam != nullptr && Registered(m_VThandle)) {
        if (const tTeam* them = m_pTeam->m_pOtherTeam) {
            for (int i = 0; i < them->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i)
                AddAvoidance(this, them->m_aNowPlaying[i], dest, true, v);
        }
        const float mySpeed = Current().fSpeed;
        for (int i = 0; i < m_pTeam->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
            tPlayer* mate = m_pTeam->m_aNowPlaying[i];
            // A faster teammate gets out of his way by himself; a human may not.
            if (mate != nullptr && (mate->Current().fSpeed <= mySpeed || mate->m_pController != nullptr))
                AddAvoidance(this, mate, dest, false, v);
        }
    }

    const uint32_t frame = static_cast<uint32_t>(tPhysicsEngine::nFrameNumber);
    const int32_t apart = static_cast<int32_t>(frame - m_nDirectionBlendQueueTimeStamp);
    if (apart > -2 && apart < 2) {
        for (int i = DIRECTION_BLEND_QUEUE - 1; i > 0; --i)
            m_v2DirectionBlendQueue[i] = m_v2DirectionBlendQueue[i - 1];
        m_v2DirectionBlendQueue[0] = v;
    } else {
        for (bVector2& entry : m_v2DirectionBlendQueue)
            entry = v;
    }
    float w = 1.0f, sum = 0.0f, x = 0.0f, y = 0.0f;
    for (const bVector2& entry : m_v2DirectionBlendQueue) {
        x += w * entry.x;
        y += w * entry.y;
        sum += w;
        w *= kBlendDecay;
    }
    m_nDirectionBlendQueueTimeStamp = frame;
    m_aDesiredDirection = bATan(x / sum, y / sum);
}

bool tPlayer::AvoidNetToDest(const bVector2& dest)
{
    const bVector2 at = PlanarPosition(this);
    const bool tight = ObjectType == GOALIE || (m_eCurrentDesire == D_ATTACK_PLAYER && m_pAttackTarget != nullptr &&
                                                m_pAttackTarget->ObjectType == GOALIE);
    const float radius = tight ? kGoalieNetRadius : kNetRadius;
    const float sign = at.y < 0.0f ? -1.0f : 1.0f;
    const bVector2 centre(0.0f, sign * (tight ? kGoalieNetCentreY : kNetCentreY));
    tNet* net = at.y < 0.0f ? pNegativeNet : pPositiveNet;

    if (net == nullptr || EntryToNet(this, net).r >= kNetAvoidanceRange)
        return false;
    if (ObjectType == GOALIE && std::fabs(dest.y) < kGoalieGoalLineBand && std::fabs(at.y) < kGoalieGoalLineBand)
        return false;
    if (!WillSegmentIntersectSphere(bVector3(centre.x, centre.y, 0.0f), radius, bVector3(at.x, at.y, 0.0f),
                                    bVector3(dest.x, dest.y, 0.0f)))
        return false;

    const float vx = centre.x - at.x, vy = centre.y - at.y;
    const float d2 = vx * vx + vy * vy;
    if (d2 <= radius * radius) {
        // Inside the circle no tangent touches it: the way out is straight
        // away from the cage, or towards centre ice from its very middle.
        m_aDesiredDirection = d2 > 0.0f ? bATan(-vx, -vy) : bATan(0.0f, -sign);
        return true;
    }
    const float D = std::sqrt(d2);
    const float t = std::sqrt(d2 - radius * radius);
    const unsigned short half = static_cast<unsigned short>(0x4000 - bASin(t / D));
    const unsigned short toCentre = bATan(vx, vy);
    const unsigned short first = static_cast<unsigned short>(toCentre + half);
    const unsigned short second = static_cast<unsigned short>(toCentre - half);

    unsigned short reference = m_aActualDirection;
    if (ObjectType == GOALIE && !(m_eCurrentDesire & D_GET_PUCK))
        reference = AttackDirection(*this) == -1 ? 0xC000 : 0x4000;
    m_aDesiredDirection = AngleApart(first, reference) < AngleApart(second, reference) ? first : second;
    return true;
}

void tPlayer::EnsureOnside(bVector2& spot)
{
    const int d = AttackDirection(*this);
    spot.y = kOnsideSpot * static_cast<float>(d);
    if (NearPoint(spot, kOnsideNear) && !Beyond(PlanarPosition(this).y, d, RINK_BLUE_LINE_Y))
        m_fDesiredSpeed = 0.0f;
    else
        m_fDesiredSpeed = m_fMaxSpeed;
}

bool tPlayer::IsDesiredPositionOffside(const bVector2& pos)
{
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL || pPuck == nullptr || m_pTeam == nullptr)
        return false;
    const tNormalGame* game = static_cast<const tNormalGame*>(pTheGame);
    if (!game->IsRuleOffsidesOn())
        return false;
    const int d = AttackDirection(*this);
    const bool home = m_pTeam == pHome;
    const bool away = m_pTeam == pAway;
    if ((game->m_eDelayedOffside == eDOF_HOME && home) || (game->m_eDelayedOffside == eDOF_AWAY && away))
        return Beyond(pos.y, d, RINK_BLUE_LINE_Y);

    const tRigidBodyState& puck = pPuck->Current();
    if (Beyond(puck.v4Position.y, d, RINK_BLUE_LINE_Y))
        return false;
    const float fd = static_cast<float>(d);
    const bool carrying = HasPuck();
    const bool level = fd * puck.v4Position.y - kOffsideTrail < fd * PlanarPosition(this).y;
    const bool comingBack = fd * puck.v4Velocity.y < 0.0f;
    if (!carrying && !level && !comingBack)
        return false;
    if (!Beyond(pos.y, d, RINK_BLUE_LINE_Y))
        return false;
    if (!carrying)
        return true;
    for (int i = 0; i < m_pTeam->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        const tPlayer* mate = m_pTeam->m_aNowPlaying[i];
        if (mate != nullptr && mate->m_bOverBlueLine)
            return true;
    }
    return false;
}

bool tPlayer::IsOverLine(float line)
{
    const int d = AttackDirection(*this);
    const float y = PlanarPosition(this).y;
    if (!Beyond(y, d, line - 1.0f))
        return false;
    if (Beyond(y, d, line + 1.0f))
        return true;
    // On the line itself it is the skates that count.
    return Beyond(GetJointCentre(eBJI_L_Foot).y, d, line) && Beyond(GetJointCentre(eBJI_R_Foot).y, d, line);
}

bool tPlayer::BetweenPoints(const bVector2& a, const bVector2& b)
{
    return ::BetweenPoints(PlanarPosition(this), a, b);
}

bool tPlayer::IsInFrontOfNet(int whichNet, float maxDist, unsigned short angle)
{
    const tNet* net = whichNet == 1 ? pPositiveNet : pNegativeNet;
    return net != nullptr && net->IsPersonInFrontOfNet(this, maxDist, angle);
}

void tPlayer::SetObjectOfInterestForSkating()
{
    if (pPuck == nullptr)
        return;
    tPlayer* carrier = PuckCarrier();
    if (carrier == this) {
        if (Beyond(PlanarPosition(this).y, AttackDirection(*this), RINK_BLUE_LINE_Y)) {
            const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
            if (tPlayer* goalie = them != nullptr ? them->GetGoalie() : nullptr)
                SetObjectOfInterest(goalie->GetJointCentre(eBJI_Neck), kHeadTurnLimit);
            return;
        }
        m_aPassDirection = m_aCurrentBodyDirection;
        if (tPlayer* receiver = PickPassReceiver())
            SetObjectOfInterest(receiver->GetJointCentre(eBJI_Neck), kReceiverHeadTurnLimit);
        return;
    }
    if (carrier != nullptr) {
        SetObjectOfInterest(carrier->GetJointCentre(eBJI_Neck), kHeadTurnLimit);
        return;
    }
    const tRigidBodyState& puck = pPuck->Current();
    SetObjectOfInterest(bVector3(puck.v4Position.x, puck.v4Position.y, puck.v4Position.z), kHeadTurnLimit);
}

unsigned short tPlayer::GetAngleToNet()
{
    tNet* net = GetTheirNet();
    return net != nullptr ? EntryToNet(this, net).a : 0;
}

tPlayer* tPlayer::GetClosestOpponent()
{
    const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    if (them == nullptr)
        return nullptr;
    tPlayer* closest = nullptr;
    float best = kNoOpponent;
    for (int i = 0; i < them->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* p = them->m_aNowPlaying[i];
        if (p == nullptr)
            continue;
        const float r = EntryToPlayer(this, p).r;
        if (r < best) {
            best = r;
            closest = p;
        }
    }
    return closest;
}

int tPlayer::GetTurnMaxStep()
{
    if (pRosterEntry == nullptr)
        return tPerson::GetTurnMaxStep();
    return HasPuck() ? MaxStep(this, g_nPuckCarrierTurnMaxStepLowerBound, g_nPuckCarrierTurnMaxStepUpperBound)
                     : MaxStep(this, g_nTurnMaxStepLowerBound, g_nTurnMaxStepUpperBound);
}

int tPlayer::GetTurnBodyMaxStep()
{
    if (pRosterEntry == nullptr)
        return tPerson::GetTurnBodyMaxStep();
    return HasPuck()
               ? MaxStep(this, g_nPuckCarrierTurnBodyMaxStepLowerBound, g_nPuckCarrierTurnBodyMaxStepUpperBound)
               : MaxStep(this, g_nTurnBodyMaxStepLowerBound, g_nTurnBodyMaxStepUpperBound);
}

float tPlayer::GetTurnSeekPercent()
{
    if (pRosterEntry == nullptr)
        return tPerson::GetTurnSeekPercent();
    return HasPuck()
               ? SeekPercent(this, g_fPuckCarrierTurnSeekPercentLowerBound, g_fPuckCarrierTurnSeekPercentUpperBound)
               : SeekPercent(this, g_fTurnSeekPercentLowerBound, g_fTurnSeekPercentUpperBound);
}

float tPlayer::GetTurnBodySeekPercent()
{
    if (pRosterEntry == nullptr)
        return tPerson::GetTurnBodySeekPercent();
    return HasPuck() ? SeekPercent(this, g_fPuckCarrierTurnBodySeekPercentLowerBound,
                                   g_fPuckCarrierTurnBodySeekPercentUpperBound)
                     : SeekPercent(this, g_fTurnBodySeekPercentLowerBound, g_fTurnBodySeekPercentUpperBound);
}

void tPlayer::dStayInRing()
{
    if (m_bCheckReactions) {
        const tDekeType deke = ShouldDeke();
        if (deke == DT_DEKE_STICKCHECK)
            InitiateGuardPuck();
        else if (deke == DT_DEKE_BODYCHECK)
            InitiateDeke();
        // Any other answer is a threat he meets some other way: he does
        // nothing more this frame either.
        if (deke != DT_NONE)
            return;
    }

    if (NearPoint(m_vDesiredXY, 2.0f)) {
        m_eCurrentDesire &= ~D_STAY_IN_RING;
        m_fDesiredSpeed = 0.0f;
        if (Current().fSpeed < STAND_DESIRED_SPEED) {
            aWaiting();
            return;
        }
    } else {
        m_fDesiredSpeed = m_fMaxSpeed;
    }

    SetToDestWithZigCheck(m_vDesiredXY);
    m_aDesiredBodyDirection = static_cast<unsigned short>(m_aDesiredDirection + (m_bBackwards ? 0x8000 : 0));

    if (m_fLastPCalc < gfRealTime)
        CalcPressure();
    SetDesireTurbo(m_nPressure < P_MED_DIST);

    SetObjectOfInterestForSkating();
    NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}
