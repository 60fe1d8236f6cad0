#include "Global/src/ai/aipuck.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"

tPuck* pPuck = nullptr;
bVector3 g_v3PuckDropVelocity(0.0f, 0.0f, -2.0f);
bVector3 g_v3PuckDropImpactPoint(0.1f, 0.1f, 0.1f);
float gFaceoffPuckSmokeTime = 1.5f;
float gPuckSparksIVelocityX = 0.0f;
float gPuckSparksIVelocityY = 0.0f;
float gPuckSparksIVelocityZ = 2.0f;
float nHline1 = -Hline1;
float nHline2 = -Hline2;
float Xpos_adj = 0.0f;
float Xneg_adj = 0.0f;
float Ypos_adj = 0.0f;
float Yneg_adj = 0.0f;

bVector3 PuckPosition()
{
    if (pPuck == nullptr)
        return bVector3(0.0f, 0.0f, 0.0f);
    const bVector4& at = pPuck->Current().v4Position;
    return bVector3(at.x, at.y, at.z);
}

namespace {

// Long enough never to end within a match: the clock is a stopwatch.
constexpr float kStopwatch = 10000.0f;
constexpr float kDumpTime = 0.5f;
constexpr float kPassTime = 1.5f;
constexpr float kShotTime = 2.0f;
constexpr float kRecentShotTime = 10.0f;
constexpr float kStealTime = 1.5f;
// The weight of each older sample of the smoothed position.
constexpr float kBlendFalloff = 0.7f;

tClock* MakeClock(bool realTime)
{
    return new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, realTime);
}

int Column(float x, float adj)
{
    if (x < -ZoneColumnLineX + adj)
        return 0;
    if (x < adj)
        return 1;
    if (x < ZoneColumnLineX + adj)
        return 2;
    return 3;
}

int Row(float y, float adj)
{
    if (y < -ZoneGoalLineY + adj)
        return 0;
    if (y < nHline1 + adj)
        return 1;
    if (y < nHline2 + adj)
        return 2;
    if (y < adj)
        return 3;
    if (y <= Hline2 + adj)
        return 4;
    if (y <= Hline1 + adj)
        return 5;
    if (y <= ZoneGoalLineY + adj)
        return 6;
    return 7;
}

bVector2 CarrierVelocity(const tPlayer* p)
{
    const tBipedState& s = p->SV[p->nCurrState];
    return bVector2(s.b.v4Velocity.x, s.b.v4Velocity.y);
}

}  // namespace

bool IsShotRelease(tReleaseType type)
{
    return (type >= RT_WRISTSHOT && type <= RT_BREAKAWAY) || type == RT_WRAPAROUND;
}

tPuck::tPuck()
{
    for (bVector2& v : m_v2PositionBlendQueue)
        v = bVector2(0.0f, 0.0f);
    Xpos_adj = Xneg_adj = Ypos_adj = Yneg_adj = 0.0f;
    m_pDumpClock = MakeClock(false);
    m_pOffensiveZonePossessionClock = MakeClock(false);
    m_pPassClock = MakeClock(false);
    m_pPossessionClock = MakeClock(true);
    m_pReboundClock = MakeClock(false);
    m_pShotClock = MakeClock(false);
    m_pTimeSinceLastShotClock = MakeClock(false);
    m_pStealClock = MakeClock(false);
    m_pTeamPossessionClock = MakeClock(false);
    m_pSkateCollisionClock = MakeClock(false);
    m_pSkateCollisionClock->CompletionCallback = ResetSkateCollisions;
    m_pSkateCollisionClock->ulCallbackParam1 = reinterpret_cast<unsigned long>(this);
    tPhysicsBiped::CarriedPuckBody = &PuckBody;
    if (pVtab != nullptr)
        m_VThandle = pVtab->RegisterPuck(this);
    Teleport(bVector3(0.0f, 0.0f, rHalfHeight));
    SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    bVisible = 0;
}

tPuck::~tPuck()
{
    if (pOwner != nullptr)
        ClearOwner(RT_NONE);
    if (pVtab != nullptr && m_VThandle >= 0)
        pVtab->UnregisterObject(m_VThandle);
    tClock** clocks[] = {&m_pDumpClock,   &m_pOffensiveZonePossessionClock, &m_pPassClock,   &m_pPossessionClock,
                         &m_pReboundClock, &m_pShotClock, &m_pTimeSinceLastShotClock,      &m_pStealClock,
                         &m_pTeamPossessionClock, &m_pSkateCollisionClock};
    for (tClock** c : clocks) {
        delete *c;
        *c = nullptr;
    }
    if (pPuck == this)
        pPuck = nullptr;
}

void tPuck::ResetSkateCollisions(unsigned long puck, unsigned long)
{
    reinterpret_cast<tPuck*>(puck)->bCanCollideWithSkates = 1;
}

void tPuck::StopClocks()
{
    tClock* clocks[] = {m_pDumpClock,   m_pOffensiveZonePossessionClock, m_pPassClock,   m_pPossessionClock,
                        m_pReboundClock, m_pShotClock, m_pTimeSinceLastShotClock,     m_pStealClock,
                        m_pTeamPossessionClock, m_pSkateCollisionClock};
    for (tClock* c : clocks)
        c->Stop();
}

void tPuck::Teleport(const bVector3& position)
{
    tPhysicsPuck::Teleport(position);
    bIsPuckHungUpOnNet = 0;
    m_nPositionBlendQueueTimeStamp = 0;
    m_nPositionBlendQueueCycle = 0;
}

void tPuck::CalcDirection()
{
    const tRigidBodyState& s = Current();
    m_aDirection = bATan(s.v4Velocity.x, s.v4Velocity.y);
    m_fLastDcalc = gfRealTime;
}

bool tPuck::ShotReleased() const
{
    return IsShotRelease(m_eReleaseType) && ClockRunning(m_pShotClock);
}

bool tPuck::IsIntendedReceiver(const tPlayer* p) const
{
    return ClockRunning(m_pPassClock) && p == m_pPassTarget;
}

void tPuck::InvalidatePositionEntry()
{
    if (pVtab != nullptr && m_VThandle >= 0)
        pVtab->InvalidateEntry(m_VThandle);
}

void tPuck::Shoot(const bVector3& velocity, const bVector3& offset)
{
    bVector3 v = velocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (speed > rMaxPuckSpeed) {
        const float k = rMaxPuckSpeed / speed;
        v = bVector3(v.x * k, v.y * k, v.z * k);
    }
    const tRigidBodyState& s = Current();
    const bVector3 J((v.x - s.v4Velocity.x) * rMass, (v.y - s.v4Velocity.y) * rMass, (v.z - s.v4Velocity.z) * rMass);
    const bVector3 at(s.v4Position.x + offset.x, s.v4Position.y + offset.y, s.v4Position.z + offset.z);
    AddWorldSpaceImpulse(at, J, nCurrState);
    InvalidatePositionEntry();
}

float tPuck::ShootAt(const bVector3& target, const bVector3& offset, float speed)
{
    const float s = std::fmin(speed, rMaxPuckSpeed);
    const float g = rPuckGravity;
    const tRigidBodyState& st = Current();
    const bVector3 d(target.x - st.v4Position.x, target.y - st.v4Position.y, target.z - st.v4Position.z);
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    // (-g^2/4) T^2 + (s^2 - d.z g) T - |d|^2 = 0 in T = t^2.
    const float a = -0.25f * g * g;
    const float b = s * s - d.z * g;
    float T;
    if (a == 0.0f) {
        // No gravity: a straight line at the speed.
        if (b <= 0.0f)
            return -1.0f;
        T = dd / b;
    } else {
        const float disc = b * b + 4.0f * a * dd;
        if (disc < 0.0f)
            return -1.0f;
        const float root = std::sqrt(disc);
        const float t1 = (-b + root) / (2.0f * a);
        const float t2 = (-b - root) / (2.0f * a);
        const float lo = std::fmin(t1, t2);
        const float hi = std::fmax(t1, t2);
        if (lo >= 0.0f)
            T = lo;
        else if (hi >= 0.0f)
            T = hi;
        else
            return -1.0f;
    }
    const float t = std::sqrt(T);
    if (t <= 0.0f) {
        // Already there: nothing to fly.
        Shoot(bVector3(0.0f, 0.0f, 0.0f), offset);
        return 0.0f;
    }
    float vz = d.z / t + 0.5f * g * t;
    if ((d.z >= 0.0f && d.z < 0.005f) || (st.v4Position.z < 0.02f && d.z < 0.0f))
        vz = 0.0f;
    Shoot(bVector3(d.x / t, d.y / t, vz), offset);
    return t;
}

int PuckGetZone(tPuck* puck)
{
    const tRigidBodyState& s = puck->Current();
    bVector2 motion(s.v4Velocity.x, s.v4Velocity.y);
    if (puck->pOwner != nullptr)
        motion = CarrierVelocity(puck->pOwner);
    const float xAdj = motion.x > 0.0f ? Xpos_adj : Xneg_adj;
    const float yAdj = motion.y > 0.0f ? Ypos_adj : Yneg_adj;
    const int column = Column(s.v4Position.x, xAdj);
    const int row = Row(s.v4Position.y, yAdj);
    // Once a line is crossed it moves a metre back behind the puck, so a
    // puck sitting on it does not flicker between zones.
    if (column != puck->m_nZone % 4) {
        if (motion.x > 0.0f) {
            Xpos_adj = 0.0f;
            Xneg_adj = -1.0f;
        } else {
            Xneg_adj = 0.0f;
            Xpos_adj = 1.0f;
        }
    }
    if (row != puck->m_nZone / 4) {
        if (motion.y > 0.0f) {
            Ypos_adj = 0.0f;
            Yneg_adj = -1.0f;
        } else {
            Yneg_adj = 0.0f;
            Ypos_adj = 1.0f;
        }
    }
    return 4 * row + column;
}

// ---- ownership and the rules --------------------------------------------

namespace {

// The time a fresh pass passes through skates: the better the passer the
// longer, shortened by the interception setting (less so for a side without
// pads, whose passes the humans should be able to read).
float SkateFreeTime(tPlayer* passer)
{
    float interceptions = 0.0f;
    if (cDBGame::mDBGameInstance != nullptr && cDBGame::mDBGameInstance->GetGameSettings() != nullptr)
        interceptions = cDBGame::mDBGameInstance->GetAdvancedSettings()->passInterceptions;
    if (passer->m_pTeam->m_nNumberControllers == 0)
        interceptions *= 0.2f;
    const float rating = static_cast<float>(passer->AdjustAttribute(eATTRIB_PASSING));
    return (rating / 100.0f * 0.5f) / (1.0f + 10.0f * interceptions);
}

int UserIdOf(const tPlayer* p)
{
    return p->m_pController != nullptr ? p->m_pController->GetUserID() : 8;
}

int SideOf(const tPlayer* p)
{
    return p->m_pTeam == pHome ? 0 : 1;
}

bool IsGoalie(const tPlayer* p)
{
    return p->m_ePosition == pGoal;
}

// Where y lies seen from a side: positive in the half it attacks.
float Attacking(const tTeam* team, float y)
{
    return y * static_cast<float>(team->m_nDirection);
}

void BlowWhistle(tNormalGame* game, tFaceoffReason reason)
{
    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    game->eFaceoffReason = reason;
}

}  // namespace

void tPuck::ApplyRules(tPlayer* p)
{
    tNormalGame* game = RegularMatch();
    if (game == nullptr)
        return;
    const int side = SideOf(p);
    if (game->IsRuleOffsidesOn() && ((game->m_eDelayedOffside == eDOF_HOME && side == 0) ||
                                     (game->m_eDelayedOffside == eDOF_AWAY && side == 1))) {
        BlowWhistle(game, FR_OFFSIDE);
        game->nOffendingTeam = side;
    }
    if (game->IsRuleIcingOn() && (m_eIcingFlag == eIF_ICING_HOME || m_eIcingFlag == eIF_ICING_AWAY)) {
        const int otherSide = m_eIcingFlag == eIF_ICING_HOME ? 1 : 0;
        if (!IsGoalie(p) && side == otherSide) {
            BlowWhistle(game, FR_ICING);
            game->m_eFaceoffZone = tNormalGame::GetIcingFaceoffZone(m_v2ReleaseXY.x, m_v2ReleaseXY.y);
        }
        if (tEvent* e = PostEvent(ET_PUCK_ICING_POTENTIAL))
            e->SubType = ICING_RESOLVED;
    }
    if (game->IsRuleTwoLinePassOn() && p->m_bTwoLinePassFlag) {
        BlowWhistle(game, FR_TWO_LINE_PASS);
        game->m_eFaceoffZone = tNormalGame::GetIcingFaceoffZone(m_v2ReleaseXY.x, m_v2ReleaseXY.y);
    }
}

int tPuck::SetOwner(tPlayer* p)
{
    int result = -1;
    if (pOwner != nullptr && pOwner != p)
        pOwner->pMyPuck = nullptr;

    ApplyRules(p);
    m_eIcingFlag = eIF_NONE;
    m_nTwoLinePassFlag = -1;
    if (pHome != nullptr)
        pHome->ClearTwoLinePassFlags();
    if (pAway != nullptr)
        pAway->ClearTwoLinePassFlags();

    if (!(ClockRunning(m_pPassClock) && p == m_pPassTarget))
        m_bGiveAndGo = false;
    rPuckGravity = 9.8f;
    if (!m_bPickupOK)
        return -1;

    tTeam* team = p->m_pTeam;
    if (!team->m_bOnFire)
        uDrawAttributes &= ~0x4u;
    result = ET_PUCK_PICKED_UP;
    if (pOwner != nullptr)
        m_pPrevOwner = pOwner;
    pOwner = p;
    p->pMyPuck = this;
    p->m_pPassTarget = nullptr;
    p->m_pDesireClock->Stop();
    p->uDrawAttributes |= 0x8000u;

    if (team != m_pTeamInControl)
        RestartClock(m_pTeamPossessionClock, kStopwatch);
    m_pTeamInControl = team;

    if (team == m_pReleaseTeam) {
        if (ClockRunning(m_pPassClock)) {
            // Back so soon it was never really given: no give and go.
            if (m_pPassClock->counter < 0.2f)
                m_bGiveAndGo = false;
            result = ET_PASSCOMPLETED;
            team->m_pLastPassReceiver = p;
        }
        team->GoalCreditsChange(p->nRosterNumber);
    } else {
        if (m_pPrevOwner != nullptr && m_pPrevOwner->m_pTeam != team && !IsGoalie(p)) {
            if (ClockRunning(m_pStealClock))
                result = ET_PUCK_STOLEN;
            else if (!(IsShotRelease(m_eReleaseType) && ClockRunning(m_pShotClock)))
                result = ClockRunning(m_pPassClock) ? ET_PASSINTERCEPTED : ET_TURNOVER;
        }
        team->GoalCreditsReset(p->nRosterNumber);
    }

    m_pPassTarget = nullptr;
    m_eReleaseType = RT_NONE;
    m_bIsBreakawayShot = false;
    m_pShotClock->Stop();
    m_pPassClock->Stop();
    m_pStealClock->Stop();
    RestartClock(m_pPossessionClock, kStopwatch);

    const tBipedState& s = p->SV[p->nCurrState];
    if (Attacking(team, s.a.v4Position.y) <= 0.0f && p->m_eCurrentAction != A_REACH_FOR_PUCK &&
        p->m_eCurrentAction != A_RECEIVEPASS)
        RestartClock(p->m_pShotDelayClock, 0.5f);
    return result;
}

void tPuck::RaiseReleased(tPlayer* owner, tReleaseType type)
{
    tEvent* e = PostEvent(ET_PUCK_RELEASED);
    if (e == nullptr)
        return;
    e->SubType = type;
    e->Team = SideOf(owner);
    e->d.EightBytes[0] = static_cast<unsigned char>(UserIdOf(owner));
    e->SubType2 = (owner->uDrawAttributes & (1u << 22)) != 0 ? 1 : 0;
    e->Players[0] = owner->nRosterNumber;
    e->Intensity = m_pPossessionClock->counter;
}

void tPuck::KnockLoose(tPlayer* owner)
{
    const tBipedState& s = owner->SV[owner->nCurrState];
    const unsigned short travel = bATan(s.b.v4Velocity.x, s.b.v4Velocity.y);
    const int turn = GameRandomDebug(0x4000, __FILE__, __LINE__) + 0x2000;
    const unsigned short a = static_cast<unsigned short>((turn & 1) ? travel - turn : travel + turn);
    const float speed = 0.6f * s.fSpeed;
    const float z = Current().v4Velocity.z;
    SetVelocityVector(bVector3(speed * bCos(a), speed * bSin(a), z));
    RestartClock(m_pStealClock, kStealTime);
    if (tEvent* e = PostEvent(ET_FIREWORKS)) {
        const tRigidBodyState& st = Current();
        e->SubType = 20;
        e->SubType2 = 0;
        e->Team = 0;
        e->v3Location = bVector3(st.v4Position.x, st.v4Position.y, st.v4Position.z);
        e->v3ExtraVector = bVector3(-0.1f * st.v4Velocity.x, -0.1f * st.v4Velocity.y, 0.5f);
    }
    owner->m_pBrainPC = nullptr;
}

void tPuck::ClearOwner(tReleaseType type)
{
    m_bGiveAndGo = false;
    if (tPlayer* owner = pOwner) {
        tTeam* team = owner->m_pTeam;
        const tRigidBodyState& st = Current();
        if (m_eIcingFlag == eIF_ICING_HOME || m_eIcingFlag == eIF_ICING_AWAY) {
            if (tEvent* e = PostEvent(ET_PUCK_ICING_POTENTIAL))
                e->SubType = ICING_RESOLVED;
        }
        m_eIcingFlag = eIF_NONE;

        tNormalGame* game = RegularMatch();
        const bool shot = IsShotRelease(type);
        const bool icingRule = game != nullptr && game->IsRuleIcingOn();
        const bool twoLineRule = game != nullptr && game->IsRuleTwoLinePassOn();
        const bool clearing = type == RT_PASS || type == RT_DUMP;
        const float y = Attacking(team, st.v4Position.y);
        // A short-handed side may clear the puck the length of the ice.
        if (((icingRule && shot) || clearing) && y < 0.0f && team->m_pOtherTeam != nullptr &&
            team->m_nNumOnIcePlayers >= team->m_pOtherTeam->m_nNumOnIcePlayers)
            m_eIcingFlag = SideOf(owner) == 0 ? eIF_RELEASED_HOME : eIF_RELEASED_AWAY;
        m_nTwoLinePassFlag = -1;
        if (((twoLineRule && shot) || clearing) && y <= -RINK_BLUE_LINE_Y)
            m_nTwoLinePassFlag = SideOf(owner);

        m_pPossessionClock->Stop();
        RaiseReleased(owner, type);

        if (type == RT_KNOCKEDLOOSE) {
            KnockLoose(owner);
        } else {
            const tBipedState& s = owner->SV[owner->nCurrState];
            SetVelocityVector(bVector3(s.b.v4Velocity.x, s.b.v4Velocity.y, s.b.v4Velocity.z));
        }

        m_eReleaseType = type;
        m_pReleaseTeam = team;
        m_v2ReleaseXY = bVector2(Current().v4Position.x, Current().v4Position.y);
        owner->pMyPuck = nullptr;
        owner->uDrawAttributes &= ~0x8000u;
        owner->m_pDesireClock->Stop();
        m_pPrevOwner = owner;

        const bool human = owner->m_pController != nullptr;
        if (type == RT_PASS) {
            m_bPassedThisFrame = true;
            if (human) {
                m_bGiveAndGo = true;
                team->GoalCreditsChange(owner->nRosterNumber);
            }
            RestartClock(m_pPassClock, kPassTime);
            if (!m_bBadPass) {
                bCanCollideWithSkates = 0;
                RestartClock(m_pSkateCollisionClock, SkateFreeTime(owner));
            }
        } else if (shot) {
            if (human)
                team->GoalCreditsChange(owner->nRosterNumber);
            RestartClock(m_pShotClock, kShotTime);
            RestartClock(m_pTimeSinceLastShotClock, kRecentShotTime);
            ++team->m_nNumShotsThisPossession;
        } else if (type == RT_DUMP) {
            RestartClock(m_pDumpClock, kDumpTime);
        }
        if (tGame::ePlaySubState == PSS_SHOOTOUT && !IsGoalie(owner) && tGame::pSubStateClock != nullptr)
            RestartClock(tGame::pSubStateClock, 1.5f);
        RestartClock(owner->m_pCleanCheckClock, g_fCleanCheckTime);
    }
    if (!(type == RT_PASS && m_pPassTarget != nullptr)) {
        if (m_pTeamInControl != nullptr && ClockRunning(m_pTeamPossessionClock))
            m_pTeamPossessionClock->Stop();
        m_pTeamInControl = nullptr;
    }
    pOwner = nullptr;
    m_nCollidedSinceRelease = 0;
}

bool tPuck::IsPassInProgress()
{
    return m_pPassTarget != nullptr && m_eReleaseType == RT_PASS && m_nCollidedSinceRelease == 0 &&
           m_pPassTarget->IsPassReceivable(false);
}

bool tPuck::IsOneTimeLoosePuck() const
{
    return m_pPassTarget != nullptr && m_pPassTarget->m_eCurrentAction == A_ONETIME_LOOSE_PUCK;
}

bool tPuck::BehindNet(int side)
{
    const tTeam* team = side == 0 ? pHome : pAway;
    if (team == nullptr)
        return false;
    const float y = Current().v4Position.y;
    return team->m_nDirection < 0 ? y > 24.031f : y < -24.031f;
}

void tPuck::LoseControl()
{
    if (ClockRunning(m_pTeamPossessionClock))
        m_pTeamPossessionClock->Stop();
    m_pTeamInControl = nullptr;
    m_pPassTarget = nullptr;
}

void tPuck::UpdateDampenedPosition()
{
    if (m_nPositionBlendQueueCycle == 0) {
        const bVector2 now(Current().v4Position.x, Current().v4Position.y);
        const uint32_t frame = static_cast<uint32_t>(tPhysicsEngine::nFrameNumber);
        if (m_nPositionBlendQueueTimeStamp != 0 && m_nPositionBlendQueueTimeStamp + 1 == frame) {
            for (int i = POSITION_BLEND_QUEUE - 1; i > 0; --i)
                m_v2PositionBlendQueue[i] = m_v2PositionBlendQueue[i - 1];
            m_v2PositionBlendQueue[0] = now;
        } else {
            for (bVector2& v : m_v2PositionBlendQueue)
                v = now;
        }
        float w = 1.0f, sum = 0.0f, x = 0.0f, y = 0.0f;
        for (const bVector2& v : m_v2PositionBlendQueue) {
            x += v.x * w;
            y += v.y * w;
            sum += w;
            w *= kBlendFalloff;
        }
        m_v2DampenedPosition = bVector2(x / sum, y / sum);
    }
    m_nPositionBlendQueueCycle = (m_nPositionBlendQueueCycle + 1) % 3;
    m_nPositionBlendQueueTimeStamp = static_cast<uint32_t>(tPhysicsEngine::nFrameNumber);
}

void tPuck::Update()
{
    if (bIsPuckHungUpOnNet && pOwner != nullptr) {
        pOwner->PuckKnockedAway();
        SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    }
    if (tGame::ePlaySubState == PSS_GAME_PLAY && m_pPuckPushedThroughNet != nullptr) {
        // The side defending that end gets it back.
        const bool plusEnd = Current().v4Position.y > 0.0f;
        tTeam* side = nullptr;
        for (tTeam* t : {pHome, pAway})
            if (t != nullptr && (plusEnd ? t->m_nDirection < 0 : t->m_nDirection > 0))
                side = t;
        if (pOwner != nullptr)
            pOwner->PuckKnockedAway();
        SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        if (side != nullptr) {
            if (tPlayer* goalie = side->GetGoalie())
                SetOwner(goalie);
            else
                Teleport(bVector3(0.0f, -ZoneGoalLineY * static_cast<float>(side->m_nDirection), 0.0f));
        }
    }
    if (IsPassInProgress() && m_pPassTarget->IsDown()) {
        m_pPassTarget = nullptr;
        if (m_pPrevOwner != nullptr)
            m_pPrevOwner->m_pPassTarget = nullptr;
        m_pPassClock->Stop();
        m_pSkateCollisionClock->Stop();
        bCanCollideWithSkates = 1;
    }
    bIceFriction = IsPassInProgress() ? 0 : 1;
    m_nZone = PuckGetZone(this);

    const float y0 = m_v3PrevPosition.y;
    const float y1 = Current().v4Position.y;
    if ((y0 < 0.0f) != (y1 < 0.0f) || y0 == 0.0f || y1 == 0.0f) {
        if (pHome != nullptr)
            pHome->UpdateTimeInOffensiveZone();
        if (pAway != nullptr)
            pAway->UpdateTimeInOffensiveZone();
        RestartClock(m_pOffensiveZonePossessionClock, kStopwatch);
    }
    if ((pOwner == nullptr && !ClockRunning(m_pPassClock)) ||
        (m_pPassTarget != nullptr && !m_pPassTarget->IsPassReceivable(true)))
        LoseControl();
    UpdateDampenedPosition();
}

void tPuck::DropPuck()
{
    m_pPrevOwner = nullptr;
    ClearOwner(RT_NONE);
    bVector3 spot(0.0f, 0.0f, 0.0f);
    if (pTheGame != nullptr)
        tNormalGame::GetFaceoffXY(pTheGame->m_eFaceoffZone, spot);
    Teleport(bVector3(spot.x, spot.y, 0.9f));
    SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    SetAngularVelocity(bVector3(0.0f, 0.0f, 0.0f));
    // Unrotated; a default-made quaternion holds whatever was there before.
    tRigidBody::Teleport(tQuaternion(1.0f, 0.0f, 0.0f, 0.0f));
    const tRigidBodyState& st = Current();
    const bVector3 at(st.v4Position.x + g_v3PuckDropImpactPoint.x, st.v4Position.y + g_v3PuckDropImpactPoint.y,
                      st.v4Position.z + g_v3PuckDropImpactPoint.z);
    AddWorldSpaceImpulse(at,
                         bVector3(g_v3PuckDropVelocity.x * rMass, g_v3PuckDropVelocity.y * rMass,
                                  g_v3PuckDropVelocity.z * rMass),
                         nCurrState);
    m_bPickupOK = true;
    InvalidatePositionEntry();
    bVisible = 1;
    bCanCollideWithBoards = 1;
    if (tEvent* e = PostEvent(ET_FIREWORKS)) {
        e->SubType = 50;
        e->SubType2 = 2;
        e->Team = 0;
        e->Intensity = gFaceoffPuckSmokeTime;
        e->v3Location = bVector3(st.v4Position.x, st.v4Position.y, st.v4Position.z);
        e->v3ExtraVector = bVector3(gPuckSparksIVelocityX, gPuckSparksIVelocityY, gPuckSparksIVelocityZ);
    }
}

bool tPuck::IsSmothered()
{
    if (pOwner == nullptr || pOwner->ObjectType != GOALIE)
        return false;
    tGoalie* goalie = static_cast<tGoalie*>(pOwner);
    const float held = m_pPossessionClock != nullptr ? m_pPossessionClock->counter : 0.0f;
    if (!goalie->m_bIsOutofCrease && held > 5.0f)
        return true;
    if (goalie->m_eCurrentStateMachine == SM_SMOTHER)
        return (goalie->m_fActionTemp == 1.0f && held > 0.5f) || held > 2.75f;
    if (goalie->m_bIsOutofCrease)
        return false;
    // Late in a period a goalie under pressure freezes the puck sooner; the
    // window is ten seconds a minute of period, at most a minute. Without
    // match settings the window is the full minute.
    const tGameSettings* settings =
        cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameSettings() : nullptr;
    const float window = settings != nullptr ? std::min(10.0f * settings->periodLength, 60.0f) : 60.0f;
    if (tGame::pGameClock == nullptr || tGame::pGameClock->counter > window)
        return false;
    if (goalie->m_fLastPCalc < gfRealTime)
        goalie->CalcPressure();
    return goalie->m_nPressure < P_LOW_DIST && held > 1.5f;
}

bool tPuck::IsOnPathThroughCrease(tNet* net, unsigned short direction)
{
    if (net == nullptr)
        return false;
    const bVector4& at = Current().v4Position;
    const float w = static_cast<float>(net->nWhichEndOfIce);
    const unsigned short toFirst = bATan(0.879f * w - at.x, net->m_fGoalLine - at.y);
    const unsigned short toSecond = bATan(-0.879f * w - at.x, net->m_fGoalLine - at.y);
    // Strictly inside the angle the two posts make seen from the puck,
    // however it straddles zero.
    const int span = static_cast<int16_t>(static_cast<unsigned short>(toSecond - toFirst));
    const int off = static_cast<int16_t>(static_cast<unsigned short>(direction - toFirst));
    return span > 0 ? off > 0 && off < span : off < 0 && off > span;
}
