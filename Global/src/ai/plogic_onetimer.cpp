// Shots at a puck the skater does not hold yet: the one-timer off a pass
// (he skates to where his stick will meet it and swings so that the blade
// arrives with the puck), the lunge or dive at a loose puck in front of the
// net, and the deflection of a team-mate's shot from in the lane.

#include <algorithm>
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

float g_MaxOneTimeLoosePuckPowerBoostPct = 0.3f;

// The big windup carries the whole one-timer boost, the small one half of
// it; the boost is a tuning value, so the powers are taken from it once
// the program starts.
const tOnetimerGlue BigWindupStates[NUM_ONETIMER_ROWS] = {
    {ANM_ONETIMER_BIG_1200, -1.0f, 6.7f, 0, gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_BIG_1200, -1.0f, 6.7f, 0, gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_BIG_1200, -1.0f, 6.7f, 0, gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_BIG_1200, -1.0f, 6.7f, 0, gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_BIG_0900, -1.0f, 9.1f, -16384, 0.0f},
    {ANM_ONETIMER_BIG_0900, -1.0f, 9.1f, -16384, 0.0f},
    {ANM_ONETIMER_BIG_0900, -1.0f, 9.1f, -16384, 0.0f},
    {ANM_ONETIMER_BIG_0900, -1.0f, 9.1f, -16384, 0.0f},
    {ANM_ONETIMER_BIG_0600, -1.0f, 7.2f, -32768, 0.0f},
    {ANM_ONETIMER_BIG_0600, -1.0f, 7.2f, -32768, 0.0f},
    {ANM_ONETIMER_BIG_0600, -1.0f, 7.2f, -32768, 0.0f},
    {ANM_ONETIMER_BIG_0600, -1.0f, 7.2f, -32768, 0.0f},
    {ANM_ONETIMER_BIG_0300, -1.0f, 6.5f, 16384, gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_BIG_0300, -1.0f, 6.5f, 16384, gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_BIG_0300, -1.0f, 6.5f, 16384, gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_BIG_0300, -1.0f, 6.5f, 16384, gMaxOneTimerPowerBoostPercent},
};

const tOnetimerGlue SmallWindupStates[NUM_ONETIMER_ROWS] = {
    {ANM_ONETIMER_SMALL_1200, 4.0f, 8.4f, 0, 0.5f * gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_SMALL_1200, 4.0f, 8.4f, 0, 0.5f * gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_SMALL_1200, 4.0f, 8.4f, 0, 0.5f * gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_SMALL_1200, 4.0f, 8.4f, 0, 0.5f * gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_SMALL_1200_0900, 4.0f, 11.4f, -16384, 0.0f},
    {ANM_ONETIMER_SMALL_0900, 4.0f, 11.7f, -16384, 0.0f},
    {ANM_ONETIMER_SMALL_0900, 4.0f, 11.7f, -16384, 0.0f},
    {ANM_ONETIMER_SMALL_0900, 4.0f, 11.7f, -16384, 0.0f},
    {ANM_ONETIMER_SMALL_0600, 3.5f, 11.3f, -32768, 0.0f},
    {ANM_ONETIMER_SMALL_0600, 3.5f, 11.3f, -32768, 0.0f},
    {ANM_ONETIMER_SMALL_0600, 3.5f, 11.3f, -32768, 0.0f},
    {ANM_ONETIMER_SMALL_0600, 3.5f, 11.3f, -32768, 0.0f},
    {ANM_ONETIMER_SMALL_0300, 4.0f, 10.8f, 16384, 0.5f * gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_SMALL_0300, 4.0f, 10.8f, 16384, 0.5f * gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_SMALL_0300, 4.0f, 10.8f, 16384, 0.5f * gMaxOneTimerPowerBoostPercent},
    {ANM_ONETIMER_SMALL_0300, 4.0f, 10.8f, 16384, 0.5f * gMaxOneTimerPowerBoostPercent},
};

const tOnetimerGlue DeflectionStates[NUM_ONETIMER_ROWS] = {
    {ANM_DEFLECTION_1200_1200, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0900_1200, -1.0f, 5.0f, 0, 0.0f},
    {ANM_DEFLECTION_0600_1200, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0300_1200, -1.0f, 5.0f, 0, 0.0f},
    {ANM_DEFLECTION_1200_0900, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0900_0900, -1.0f, 5.0f, 0, 0.0f},
    {ANM_DEFLECTION_0600_0900, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0300_0900, -1.0f, 5.0f, 0, 0.0f},
    {ANM_DEFLECTION_1200_0600, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0900_0600, -1.0f, 5.0f, 0, 0.0f},
    {ANM_DEFLECTION_0600_0600, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0300_0600, -1.0f, 5.0f, 0, 0.0f},
    {ANM_DEFLECTION_1200_0300, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0900_0300, -1.0f, 5.0f, 0, 0.0f},
    {ANM_DEFLECTION_0600_0300, -1.0f, 5.0f, 0, 0.0f}, {ANM_DEFLECTION_0300_0300, -1.0f, 5.0f, 0, 0.0f},
};

const int gMapOnetimersLeftToRight[4] = {0, 3, 2, 1};

const tOneTimeLoosePuckGlue OneTimeLoosePuckStates[NUM_OTL_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_1200, 0, 0, 4.0f, SHOT_ONETIMER},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_1030, -8192, 0, 4.0f, SHOT_ONETIMER},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0900, -16384, 0, 4.0f, SHOT_ONETIMER},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0730, -24576, 0, 6.5f, SHOT_ONETIMER},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0600, -32768, 0, 7.0f, SHOT_ONETIMER},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0430, 24576, 0, 7.0f, SHOT_ONETIMER},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0300, 16384, 0, 5.0f, SHOT_ONETIMER},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0130, 8192, 0, 4.0f, SHOT_ONETIMER},
};

const tOneTimeLoosePuckGlue OneTimeLoosePuckInCloseStates[NUM_OTL_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_1200, 0, 0, 3.0f, SHOT_ONETIMER_INCLOSE},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_1030, -8192, 0, 3.0f, SHOT_ONETIMER_INCLOSE},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0900, -16384, 0, 2.5f, SHOT_ONETIMER_INCLOSE},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0730, -24576, 0, 4.5f, SHOT_ONETIMER_INCLOSE},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0600, -32768, 0, 4.5f, SHOT_ONETIMER_INCLOSE},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0430, 24576, 0, 4.5f, SHOT_ONETIMER_INCLOSE},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0300, 16384, 0, 3.0f, SHOT_ONETIMER_INCLOSE},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0130, 8192, 0, 3.0f, SHOT_ONETIMER_INCLOSE},
};

// Nobody dives at a puck behind him.
const tOneTimeLoosePuckGlue DivingOneTimeLoosePuckStates[NUM_OTL_DIVING_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_OTL_DIVE_1200, 0, 0, 9.0f, SHOT_ONETIMER_DIVING},
    {&tPlayer::Joy_Shooting, ANM_OTL_DIVE_0900, -16384, 0, 9.0f, SHOT_ONETIMER_DIVING},
    {&tPlayer::Joy_Shooting, -1, -32768, 0, 10.0f, SHOT_ONETIMER_DIVING},
    {&tPlayer::Joy_Shooting, ANM_OTL_DIVE_0300, 16384, 0, 9.0f, SHOT_ONETIMER_DIVING},
};

const int gMapOneTimeLoosePuckAnimsLeftToRight4[NUM_OTL_DIVING_ROWS] = {0, 3, 2, 1};
const int gMapOneTimeLoosePuckAnimsLeftToRight8[NUM_OTL_ROWS] = {0, 7, 6, 5, 4, 3, 2, 1};

// szHeightMask | szBottom: the goalie is told to expect it low.
constexpr int kLowDeflectionZone = szHeightMask | szBottom;

const tDeflectionGlue gLowDeflectionAnimLookup[NUM_DEFLECTION_ROWS] = {
    {ANM_DEFLECTION_1200_1200, 8.0f, 0, -1},
    {ANM_DEFLECTION_1200_0600, 8.0f, 0, 0},
    {ANM_NONE, -1.0f, 0, 0},
    {ANM_DEFLECTION_0600_1200, 8.0f, kLowDeflectionZone, 0},
};

const tDeflectionGlue gHighDeflectionAnimLookup[NUM_DEFLECTION_ROWS] = {
    {ANM_DEFLECTION_1200, 9.0f, kLowDeflectionZone, 0},
    {ANM_DEFLECTION_0900, 8.0f, kLowDeflectionZone, 0},
    {ANM_NONE, 9.0f, kLowDeflectionZone, 0},
    {ANM_DEFLECTION_0300, 12.0f, kLowDeflectionZone, 0},
};

const tDeflectionGlue* const pDeflectionLookup[2] = {gLowDeflectionAnimLookup, gHighDeflectionAnimLookup};

const int g_nMapDeflectionAnimsLeftToRight[NUM_DEFLECTION_ROWS] = {0, 3, 2, 1};

int QuarterSector(unsigned short relative)
{
    return (static_cast<int16_t>(static_cast<unsigned short>(relative + 8192)) >> 14) & 3;
}

int EighthSector(unsigned short relative)
{
    return (static_cast<int16_t>(static_cast<unsigned short>(relative + 4096)) >> 13) & 7;
}

namespace {

using plogic::EntryToNet;
using plogic::EntryToPuck;
using plogic::Planar;
using plogic::PlanarVelocity;

constexpr float kAnimFrameRate = 30.0f;
// A puck slower than this has stopped: no time to contact can be told.
constexpr float kStoppedPuck = 0.001f;
// A swing is never played more than this many times its own speed, however
// little time is left before the puck arrives (a stopped puck leaves none).
constexpr float kMaxSwingSpeedUp = 4.0f;
// The one-timer is given up when the action clock runs this long past the
// puck's expected arrival.
constexpr float kOneTimerGrace = 1.5f;
// Within this of the net (squared) the one-timer is a stab from in close.
constexpr float kInCloseOneTimerSquared = 20.25f;
// The one-timer is given up on a puck closing slower than this from
// farther than kGiveUpDistance.
constexpr float kGiveUpClosing = 1.0f;
constexpr float kGiveUpDistance = 2.0f;
// The rink's zones from 28 on lie behind the goal line a side attacks.
constexpr int kFirstZoneBehindGoalLine = 28;
// The goalie expects a one-timer at the middle of the net when the shooter
// faces the net within this of the puck's travel, else at the far post.
constexpr unsigned short kStraightOnShot = 4096;
constexpr float kPostX = 0.879f;
// The highest a one-timer or a loose-puck shot is expected to rise: four feet.
constexpr float kShotExpectHeight = 1.2192f;
constexpr float kOneTimerJointRadius = 0.25f;

// The loose-puck one-timer's reach and tables.
constexpr float kLooseReach = 8.0f;
constexpr float kLooseLowPuck = 0.15f;
constexpr float kLooseLookAhead = 0.2f;
constexpr float kLooseInCloseReach = 1.5f;
constexpr float kLooseInCloseNet = 6.0f;
constexpr float kLooseNormalReach = 2.0f;
constexpr float kLooseFarNet = 9.0f;
constexpr float kLooseFarNetReach = 3.5f;
constexpr float kLooseDiveReach = 4.0f;
constexpr float kLooseSpeedMargin = 2.5f;
constexpr float kLooseLongestWait = 0.5f;
constexpr float kLooseJointRadius = 0.6f;
// Ten per cent of his speed lost each frame after the shot.
constexpr float kLooseSlowDown = 0.9f;

// The deflector: in front of the net, in the shot's lane, far enough from
// the shooter to see it coming.
constexpr float kDeflectInFront = 4.0f;
constexpr float kDeflectLeastDistance = 6.0f;
constexpr float kDeflectLaneSquared = 2.25f;
constexpr float kDeflectJointRadius = 0.2f;
constexpr float kHalfGravity = 4.9f;
constexpr float kDeflectSideX = 1.758f;
// The goalie does not read a deflection of a puck behind his own goal line.
constexpr float kGoalLine = tNet::GOAL_LINE_Y;
constexpr float kDeflectGoalieShotFatigue = 100.0f;

constexpr unsigned short kHeadTurnLimit = 22755;

float Length(const bVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
bVector2 Sub(const bVector2& a, const bVector2& b) { return bVector2(a.x - b.x, a.y - b.y); }

bVector2 Rotate(const bVector2& v, unsigned short a)
{
    const float c = bCos(a), s = bSin(a);
    return bVector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

bVector2 PuckVelocity(tPuck& puck)
{
    const bVector4& v = puck.Current().v4Velocity;
    return bVector2(v.x, v.y);
}

bVector3 PuckAt3(tPuck& puck)
{
    const bVector4& at = puck.Current().v4Position;
    return bVector3(at.x, at.y, at.z);
}

// Seconds until the puck reaches `spot` at its present speed; 0 for a
// stopped puck.
float TimeToContact(tPuck& puck, const bVector2& spot)
{
    const bVector2 v = PuckVelocity(puck);
    const float speed = Length(v);
    if (speed <= kStoppedPuck)
        return 0.0f;
    return Length(Sub(spot, PlanarOf(puck))) / speed;
}

float ClosingSpeed(tPlayer& p, tPuck& puck)
{
    if (pVtab != nullptr && pVtab->IsRegistered(p.m_VThandle) && pVtab->IsRegistered(puck.m_VThandle))
        return pVtab->GetClosingSpeedEntry(p.m_VThandle, puck.m_VThandle);
    const bVector2 r = Sub(PlanarOf(puck), Planar(p));
    const float d = Length(r);
    if (d <= 0.0f)
        return 0.0f;
    const bVector2 rel = Sub(PuckVelocity(puck), PlanarVelocity(p));
    return -(rel.x * r.x + rel.y * r.y) / d;
}

// The rink zone he stands in, numbered along the way his side attacks.
int AttackingZone(tPlayer& p)
{
    int zone = pVtab != nullptr && pVtab->IsRegistered(p.m_VThandle) ? pVtab->GetZoneEntry(p.m_VThandle)
                                                                      : GetZoneFromV2(Planar(p));
    if (zone < 0 || zone >= NUM_RINK_ZONES)
        return zone;
    if (AttackDirection(p) < 0)
        zone = zremap_direction[zone];
    return zone;
}

DadiAnimSkeletonQ* SkeletonOf(const tPerson& p, int anim)
{
    if (anim <= 0 || anim >= tAnimController::NUM_ANIMS)
        return nullptr;
    const tAnimInfo* info = gAnimController.pAnimList[anim];
    if (info == nullptr)
        return nullptr;
    return p.nBodyType == 1 ? info->pAASQ_L : p.nBodyType == 2 ? info->pAASQ_S : info->pAASQ;
}

// Where the body will have carried him, and where his puck joint will be
// relative to his body, at `frame` of the swing `anim`, seen in the world
// from where he stands now; a mirrored (right-handed) swing goes the other
// way round.
void ContactPose(tSkater& s, int anim, float frame, bVector2& m, bVector3& j)
{
    bVector3 joint(0.0f, 0.0f, 0.0f);
    s.GetJointCentreFuture(anim, frame, eBJI_Puck, joint);
    const bVector4& at = s.Current().a.v4Position;
    m = bVector2(0.0f, 0.0f);
    j = bVector3(joint.x - at.x, joint.y - at.y, joint.z - at.z);
    DadiAnimSkeletonQ* skeleton = SkeletonOf(s, anim);
    if (skeleton == nullptr)
        return;
    bVector2 p0, p1;
    unsigned short r0 = 0, r1 = 0;
    skeleton->GetRootTranslation(&p0, 0.0f);
    skeleton->GetRootTranslation(&p1, frame);
    skeleton->GetRootRotation(&r0, 0.0f);
    skeleton->GetRootRotation(&r1, frame);
    const bool mirrored = s.bHandedness == 1;
    const bVector2 move = Sub(p1, p0);
    unsigned short turn = static_cast<unsigned short>(s.GetOrientationT1() - r0);
    if (mirrored)
        turn = static_cast<unsigned short>(turn + 2 * (r0 - bATan(move.x, move.y)));
    m = Rotate(move, turn);
    const bVector2 flat = Rotate(bVector2(j.x, j.y), static_cast<unsigned short>(mirrored ? r0 - r1 : r1 - r0));
    j = bVector3(flat.x, flat.y, j.z);
}

bool IsInCloseRow(const tOnetimerGlue* row)
{
    for (const tOnetimerGlue& r : DeflectionStates)
        if (&r == row)
            return true;
    return false;
}

// The goalie the shot is at, when he can still pick a save for it.
tGoalie* ReadingGoalie(const tPlayer& p)
{
    tGoalie* g = OpposingGoalie(p);
    return g != nullptr && g->m_eCurrentAction != A_THROWSAVE ? g : nullptr;
}

float GoalLineOf(const tNet* net) { return net != nullptr ? net->m_fGoalLine : 0.0f; }

// A deflection row is played without its root rotation for this deflection
// only: the rows' own records stay as they are for everybody else, so the
// slot plays a private copy of the record.
constexpr int kDeflectionAnims[] = {
    ANM_DEFLECTION_1200_1200, ANM_DEFLECTION_1200_0300, ANM_DEFLECTION_1200_0600, ANM_DEFLECTION_1200_0900,
    ANM_DEFLECTION_0300_1200, ANM_DEFLECTION_0300_0300, ANM_DEFLECTION_0300_0600, ANM_DEFLECTION_0300_0900,
    ANM_DEFLECTION_0600_1200, ANM_DEFLECTION_0600_0300, ANM_DEFLECTION_0600_0600, ANM_DEFLECTION_0600_0900,
    ANM_DEFLECTION_0900_1200, ANM_DEFLECTION_0900_0300, ANM_DEFLECTION_0900_0600, ANM_DEFLECTION_0900_0900,
    ANM_DEFLECTION_1200,      ANM_DEFLECTION_0900,      ANM_DEFLECTION_0300,
};
constexpr int kNumDeflectionAnims = sizeof(kDeflectionAnims) / sizeof(kDeflectionAnims[0]);
tAnimInfo s_DeflectionPlayback[kNumDeflectionAnims];

void PlayWithoutRootRotation(tAnimation* slot)
{
    if (slot == nullptr || slot->pAnimInfo == nullptr)
        return;
    for (int i = 0; i < kNumDeflectionAnims; ++i) {
        if (slot->pAnimInfo->eAnimId != kDeflectionAnims[i])
            continue;
        tAnimInfo* shared = gAnimController.pAnimList[kDeflectionAnims[i]];
        if (shared == nullptr)
            return;
        if (slot->pAnimInfo != &s_DeflectionPlayback[i])
            s_DeflectionPlayback[i] = *shared;
        s_DeflectionPlayback[i].nApplyRootRotation = 0;
        slot->pAnimInfo = &s_DeflectionPlayback[i];
        return;
    }
}

}  // namespace

void tSkater::InitiateOneTimer()
{
    if (m_eCurrentAction == A_REACH_FOR_PUCK) {
        m_eNextAction = A_WRISTSHOT;
        return;
    }
    tPuck* puck = pPuck;
    if (m_eCurrentAction != A_RECEIVEPASS || puck == nullptr)
        return;
    const bVector2 R = m_v2ActionXY;
    if (!(std::fabs(R.y) < kGoalLine))
        return;

    const float t = TimeToContact(*puck, R);
    if (t == 0.0f) {
        if (StickPickup() != nullptr)
            InitiateWristShot();
        return;
    }

    tNet* net = GetTheirNet();
    bVector2 D;
    if (net != nullptr) {
        D = Sub(net->GetPositionVector2(), R);
    } else {
        bVector3 aim(0.0f, 0.0f, 0.0f);
        const bVector4& at = Current().a.v4Position;
        ChooseBestShotTarget(aim, bVector3(at.x, at.y, at.z), false, szMiddle);
        D = Sub(bVector2(aim.x, aim.y), R);
    }
    int shotSector = QuarterSector(static_cast<unsigned short>(bATan(D.x, D.y) - m_aCurrentBodyDirection));
    int puckSector = QuarterSector(static_cast<unsigned short>(EntryToPuck(this, puck).a - m_aCurrentBodyDirection));
    if (bHandedness == 1) {
        shotSector = gMapOnetimersLeftToRight[shotSector];
        puckSector = gMapOnetimersLeftToRight[puckSector];
    }
    const int index = puckSector + 4 * shotSector;

    const tOnetimerGlue* table = BigWindupStates;
    if (D.x * D.x + D.y * D.y <= kInCloseOneTimerSquared)
        table = DeflectionStates;
    else if (kAnimFrameRate * t <= BigWindupStates[index].ReleaseFrame)
        table = SmallWindupStates;
    const tOnetimerGlue& row = table[index];
    const float contactFrame = row.PickupFrame >= 0.0f ? row.PickupFrame : row.ReleaseFrame;

    bVector2 m;
    bVector3 j;
    ContactPose(*this, row.Left, contactFrame, m, j);

    const bVector2 at = Planar(*this);
    m_vDesiredXY = bVector2(R.x - m.x - j.x, R.y - m.y - j.y);
    const bVector3 v((m_vDesiredXY.x - at.x) / t, (m_vDesiredXY.y - at.y) / t, 0.0f);
    SetVelocity(v);
    m_v3ActionXY = v;
    m_aDesiredDirection = m_aActualDirection;
    m_aDesiredBodyDirection = m_aCurrentBodyDirection;
    m_fDesiredSpeed = Current().fSpeed;
    m_eMoveState = MS_NONE;

    m_eCurrentAction = A_ONETIMER;
    m_bTurboAction = 0;
    m_fActionTemp = 0.0f;
    fpBipedPuckResolveCallback = &tPlayer::BipedPuckReceivePassCallback;
    m_nActionSubState = 0;
    m_pGlue = &row;
    RestartClock(m_pActionClock, t + kOneTimerGrace);
    fpAnimCleanupCallback = &tPerson::AfterOneTimer;
    m_bClearActionOnLink = 0;
    m_pControllerContext = nullptr;

    // The goalie reads the shot from the pass: at the middle when the
    // shooter sees the net along the pass, else at the post it travels to.
    const float z = GameRandomDebug(kShotExpectHeight, __FILE__, __LINE__);
    tGoalie* goalie = ReadingGoalie(*this);
    if (goalie == nullptr)
        return;
    const bVector2 pv = PuckVelocity(*puck);
    float x = pv.x > 0.0f ? kPostX : -kPostX;
    if (net != nullptr && bAngleDistance(EntryToNet(this, net).a, bATan(pv.x, pv.y)) <= kStraightOnShot)
        x = 0.0f;
    const bVector3 target(x, GoalLineOf(net), z);
    const float speed = CalcShotSpeed(SHOT_SLAP, row.fShotPower);
    const float hold = row.PickupFrame > 0.0f ? (row.ReleaseFrame - row.PickupFrame) / kAnimFrameRate : 0.0f;
    goalie->SetDefaultSavePosition(true);
    goalie->ChooseSave(this, target, speed, t + hold);
}

void tSkater::aOneTimer()
{
    tPuck* puck = pPuck;
    const tOnetimerGlue* row = static_cast<const tOnetimerGlue*>(m_pGlue);
    if (puck == nullptr || row == nullptr) {
        m_eCurrentAction = A_NONE;
        m_bTurboAction = 0;
        return;
    }
    const tShotType type = IsInCloseRow(row) ? SHOT_ONETIMER_INCLOSE : SHOT_ONETIMER;
    const float t = TimeToContact(*puck, m_v2ActionXY);

    switch (m_nActionSubState) {
    case 0: {
        const bool stalled = ClosingSpeed(*this, *puck) < kGiveUpClosing && EntryToPuck(this, puck).r > kGiveUpDistance;
        if (stalled || AttackingZone(*this) >= kFirstZoneBehindGoalLine ||
            (puck->pOwner != nullptr && puck->pOwner != this) || puck->m_pTeamInControl != m_pTeam ||
            m_pActionClock->eStatus == CLOCK_DONE) {
            m_eCurrentAction = A_NONE;
            m_bTurboAction = 0;
            AfterOneTimer();
            return;
        }
        m_bClearActionOnLink = 0;
        m_eMoveState = MS_NONE;
        const float contact = (row->PickupFrame >= 0.0f ? row->PickupFrame : row->ReleaseFrame) / kAnimFrameRate;
        if (t <= contact) {
            NewStateMachine(SM_NONE, 0);
            // The swing's link point ends the action, whatever machine he
            // skated under.
            m_bClearActionOnLink = 1;
            NewAnimState(row->Left, false, true);
            if (pAnimations[0] != nullptr)
                pAnimations[0]->fTimeScale = t * kMaxSwingSpeedUp > contact ? contact / t : kMaxSwingSpeedUp;
            m_nActionSubState = 1;
            m_v3PlaybackAdditiveVelocity = m_v3ActionXY;
        }
        break;
    }
    case 1:
        m_v3PlaybackAdditiveVelocity = m_v3ActionXY;
        SetCollideWithPuckJoint(true, kOneTimerJointRadius, fpBipedPuckResolveCallback);
        if (m_fActionTemp == 1.0f) {
            if (HasPuck() || puck->pOwner == nullptr) {
                PickupPuck(puck, true);
                if (row->PickupFrame < 0.0f) {
                    ReleaseShot(row->fShotPower, type);
                    m_nActionSubState = 3;
                } else {
                    m_nActionSubState = 2;
                }
            } else {
                m_nActionSubState = 3;
            }
        } else {
            bDetectPuckStickCollisions = 0;
        }
        break;
    case 2:
        m_v3PlaybackAdditiveVelocity = bVector3(0.0f, 0.0f, 0.0f);
        if (HasPuck() && CheckTrigger(row->ReleaseFrame)) {
            ReleaseShot(row->fShotPower, type);
            m_nActionSubState = 3;
        }
        break;
    default:
        m_v3PlaybackAdditiveVelocity = bVector3(0.0f, 0.0f, 0.0f);
        break;
    }
    CallStateMachine();
    if (m_nActionSubState != 0)
        TurnBodyToDesired(gfElapsedTime);
}

bool tSkater::InitiateOneTimeLoosePuck(float fMaxDistance)
{
    tPuck* puck = pPuck;
    tNet* net = GetTheirNet();
    if (puck == nullptr || puck->pOwner != nullptr || net == nullptr)
        return false;
    const bPolar a = EntryToPuck(this, puck);
    if (!(a.r < kLooseReach) || puck->Current().v4Position.z > kLooseLowPuck ||
        !net->IsPuckInFrontOfNet(puck, fMaxDistance, 0))
        return false;

    // Where he will be in a fifth of a second.
    const float d = a.r - kLooseLookAhead * ClosingSpeed(*this, *puck);
    const float D = EntryToNet(this, net).r;
    const bVector2 puckAt = PlanarOf(*puck);
    const bPolar N = EntryBetween(puck->m_VThandle, puckAt, net->m_VThandle, net->GetPositionVector2());

    const tOneTimeLoosePuckGlue* table;
    if (d <= kLooseInCloseReach && D <= kLooseInCloseNet)
        table = OneTimeLoosePuckInCloseStates;
    else if (d <= kLooseNormalReach || (N.r >= kLooseFarNet && d <= kLooseFarNetReach))
        table = OneTimeLoosePuckStates;
    else if (d > kLooseDiveReach)
        return false;
    else
        table = DivingOneTimeLoosePuckStates;
    const bool diving = table == DivingOneTimeLoosePuckStates;

    // The turn from his approach to the shot.
    const unsigned short s = static_cast<unsigned short>(N.a - a.a);
    int index;
    if (diving) {
        index = QuarterSector(s);
        if (bHandedness == 1)
            index = gMapOneTimeLoosePuckAnimsLeftToRight4[index];
    } else {
        index = EighthSector(s);
        if (bHandedness == 1)
            index = gMapOneTimeLoosePuckAnimsLeftToRight8[index];
    }
    const tOneTimeLoosePuckGlue& row = table[index];
    if (row.Left == -1)
        return false;

    bVector3 P(0.0f, 0.0f, 0.0f);
    GetJointCentreFuture(row.Left, row.ReleaseFrame, eBJI_Puck, P);
    const bVector2 at = Planar(*this);
    const bVector2 o(P.x - at.x, P.y - at.y);

    // He lunges to where the puck will be at the release frame; when that
    // is too far to skate in time the animation is slowed to let him.
    const int passes = diving ? 1 : 2;
    const float vmax = m_fMaxSpeed + kLooseSpeedMargin;
    const bVector2 pv = PuckVelocity(*puck);
    float scale = 1.0f, tt = 0.0f;
    bVector2 q(0.0f, 0.0f), v(0.0f, 0.0f);
    for (int k = 0; k < passes; ++k) {
        tt = row.ReleaseFrame / kAnimFrameRate / scale;
        if (k == 1 && tt > kLooseLongestWait)
            return false;
        q = bVector2(puckAt.x + pv.x * tt, puckAt.y + pv.y * tt);
        m_vDesiredXY = Sub(q, o);
        v = bVector2((m_vDesiredXY.x - at.x) / tt, (m_vDesiredXY.y - at.y) / tt);
        const float speed = Length(v);
        if (k < passes - 1 && speed > m_fMaxSpeed) {
            scale = m_fMaxSpeed / speed;
            continue;
        }
        if (speed > vmax)
            return false;
        break;
    }
    const bVector2 mine = PlanarVelocity(*this);
    if (v.x * mine.x + v.y * mine.y < 0.0f)
        return false;

    m_eCurrentAction = A_ONETIME_LOOSE_PUCK;
    m_bTurboAction = 0;
    SetVelocity(bVector3(v.x, v.y, 0.0f));
    m_v3ActionXY = bVector3(v.x, v.y, 0.0f);
    m_aDesiredDirection = m_aActualDirection;
    m_aDesiredBodyDirection = a.a;
    NewAnimState(row.Left, false, true);
    if (pAnimations[0] != nullptr)
        pAnimations[0]->fTimeScale = scale;
    NewStateMachine(SM_NONE, 0);
    // The lunge's link point ends the action, whatever machine he skated
    // under.
    m_bClearActionOnLink = 1;
    m_nStateVariable = index;
    m_nActionTemp = 0;
    fpBipedPuckResolveCallback = &tPlayer::BipedPuckOneTimeLoosePuckResolveCallback;
    m_pGlue = table;
    m_pControllerContext = nullptr;

    const float z = GameRandomDebug(kShotExpectHeight, __FILE__, __LINE__);
    puck->m_pPassTarget = this;
    m_v2ActionXY = q;
    puck->m_nCollidedSinceRelease = 0;

    if (tGoalie* goalie = ReadingGoalie(*this)) {
        const bVector3 target(goalie->m_v2BestSavePosition.x, GoalLineOf(net), z);
        const float speed = CalcShotSpeed(row.eShotType, g_MaxOneTimeLoosePuckPowerBoostPct);
        goalie->SetDefaultSavePosition(true);
        goalie->ChooseSave(this, target, speed, tt / scale);
    }
    return true;
}

void tSkater::aOneTimeLoosePuck()
{
    tPuck* puck = pPuck;
    const tOneTimeLoosePuckGlue* table = static_cast<const tOneTimeLoosePuckGlue*>(m_pGlue);
    const int rows = table == DivingOneTimeLoosePuckStates ? NUM_OTL_DIVING_ROWS : NUM_OTL_ROWS;
    if (puck == nullptr || table == nullptr || m_nStateVariable < 0 || m_nStateVariable >= rows) {
        m_eCurrentAction = A_NONE;
        m_bTurboAction = 0;
        return;
    }
    const tOneTimeLoosePuckGlue& row = table[m_nStateVariable];

    bDetectPuckStickCollisions = 1;
    SetObjectOfInterest(PuckAt3(*puck), kHeadTurnLimit);
    // Beaten to the puck, or past the frame he should have met it, he no
    // longer drives on: the lunge dies away below.
    const bool lunging = (puck->pOwner == nullptr || puck->pOwner == this) && !CheckTriggerGreaterThan(row.ReleaseFrame);
    if (m_nActionTemp != 1) {
        if (!HasPuck()) {
            SetCollideWithPuckJoint(true, kLooseJointRadius, fpBipedPuckResolveCallback);
            if (lunging) {
                SetVelocity(m_v3ActionXY);
                m_aActualDirection = bATan(m_v3ActionXY.x, m_v3ActionXY.y);
            }
        } else if (row.QuickRelease == 0 && !CheckTriggerGreaterThan(row.ReleaseFrame)) {
            // Held on the blade until the stick comes through.
            SetCollideWithPuckJoint(false, 0.0f, nullptr);
            fpBipedPuckResolveCallback = nullptr;
        } else {
            m_nActionTemp = 1;
            ReleaseShot(g_MaxOneTimeLoosePuckPowerBoostPct, row.eShotType);
            fpBipedPuckResolveCallback = nullptr;
            m_pControllerContext =
                row.eShotType == SHOT_ONETIMER_DIVING ? &tPlayer::Joy_Falling : &tPlayer::Joy_Shooting;
        }
    }
    if (!lunging || m_nActionTemp == 1) {
        const bVector4& v = Current().b.v4Velocity;
        SetVelocity(bVector3(kLooseSlowDown * v.x, kLooseSlowDown * v.y, kLooseSlowDown * v.z));
        if (pAnimations[0] != nullptr)
            pAnimations[0]->fTimeScale = 1.0f;
    }
    TurnBodyToDesired(gfElapsedTime);
    CallControllerContext();
}

bool tPlayer::BipedPuckOneTimeLoosePuckResolveCallback(const tCollisionContact* c, float& impulse)
{
    tPuck* puck = pPuck;
    if (m_eCurrentAction == A_ONETIME_LOOSE_PUCK && puck != nullptr && puck->pOwner == nullptr) {
        const unsigned puckJoint = static_cast<unsigned>(nNumBodyCollisionSpheres + nNumStickCollisionSpheres);
        if (m_nActionTemp != 1 && c->nFeatureIndex1 == puckJoint) {
            puck->ClearOwner(RT_NONE);
            puck->SetOwner(this);
            impulse = 1.0f;
            fpBipedPuckResolveCallback = nullptr;
        }
    } else {
        fpBipedPuckResolveCallback = nullptr;
    }
    bCanCollideWithPuckJointSphere = 0;
    fPuckJointRadius = 0.0f;
    return true;
}

bool tSkater::InitiateDeflection(bVector3& v3Impulse, bVector3& v3Target)
{
    tPuck* puck = pPuck;
    tNet* net = GetTheirNet();
    if (m_eCurrentAction != A_NONE || puck == nullptr || net == nullptr || m_pTeam == nullptr)
        return false;
    if (!IsInFrontOfNet(m_pTeam->m_nDirection, kDeflectInFront, 0))
        return false;
    tGoalie* goalie = OpposingGoalie(*this);
    if (goalie == nullptr)
        return false;

    const bVector2 puckAt = PlanarOf(*puck);
    const bVector2 netAt = net->GetPositionVector2();
    bVector2 o(0.0f, 0.0f);
    CalcDistance2Corridor(Sub(puckAt, netAt), o);
    if (EntryToPuck(this, puck).r < kDeflectLeastDistance || o.x * o.x + o.y * o.y > kDeflectLaneSquared ||
        !BetweenPoints(puckAt, netAt))
        return false;
    int sector = QuarterSector(static_cast<unsigned short>(bATan(o.x, o.y) - m_aCurrentBodyDirection));
    if (sector == 2)
        return false;
    if (bHandedness == 1)
        sector = g_nMapDeflectionAnimsLeftToRight[sector];

    // The fresher the goalie, the more often the tip goes low.
    const int r = GameRandomDebug(100, __FILE__, __LINE__);
    const tDeflectionGlue* table = static_cast<float>(r) <= goalie->m_fFatigueMeter ? pDeflectionLookup[0]
                                                                                     : pDeflectionLookup[1];
    const tDeflectionGlue& row = table[sector];

    bVector3 P(0.0f, 0.0f, 0.0f);
    GetJointCentreFuture(row.nAnim, row.fImpactFrame, eBJI_Puck, P);
    const float T = row.fImpactFrame / kAnimFrameRate;
    const bVector4& from = puck->Current().v4Position;
    // A lob from the ice that meets the puck joint at the impact frame.
    v3Impulse = bVector3((P.x - from.x) / T, (P.y - from.y) / T, kHalfGravity * T + P.z / T);
    v3Target = P;

    m_eCurrentAction = A_DEFLECTION;
    m_bTurboAction = 0;
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    m_aDesiredDirection = m_aActualDirection;
    m_aDesiredBodyDirection = m_aCurrentBodyDirection;
    NewAnimState(row.nAnim, false, true);
    PlayWithoutRootRotation(pAnimations[0]);
    NewStateMachine(SM_NONE, 0);
    // The deflection's link point ends the action, whatever machine he
    // stood under.
    m_bClearActionOnLink = 1;
    m_nActionTemp = 0;
    fpBipedPuckResolveCallback = &tPlayer::BipedPuckDeflectionResolveCallback;
    m_pGlue = &row;
    m_pControllerContext = nullptr;
    return true;
}

void tSkater::aDeflection()
{
    tPuck* puck = pPuck;
    if (m_nActionTemp == 1) {
        fpBipedPuckResolveCallback = nullptr;
        m_nActionTemp = 0;
        m_pControllerContext = &tPlayer::Joy_SimpleButtons;
    } else {
        SetCollideWithPuckJoint(true, kDeflectJointRadius, fpBipedPuckResolveCallback);
        if (fpBipedPuckResolveCallback == nullptr && puck != nullptr) {
            // The chance has passed: the blade turns to the puck.
            const bVector3 blade = GetStickBladeInWorldSpace();
            const bVector4& at = puck->Current().v4Position;
            m_aDesiredBodyDirection = bATan(at.x - blade.x, at.y - blade.y);
        }
    }
    bDetectPuckStickCollisions = 0;
    if (puck != nullptr)
        SetObjectOfInterest(PuckAt3(*puck), kHeadTurnLimit);
    m_eNextAnim = ANM_STAND;
    m_nNextStateVariable = 0;
    CallControllerContext();
    PlayWithoutRootRotation(pAnimations[0]);
    TurnBodyToDesired(gfElapsedTime);
}

bool tPlayer::BipedPuckDeflectionResolveCallback(const tCollisionContact* c, float& impulse)
{
    tPuck* puck = pPuck;
    if (m_eCurrentAction != A_DEFLECTION || puck == nullptr || puck->pOwner != nullptr) {
        fpBipedPuckResolveCallback = nullptr;
        bCanCollideWithPuckJointSphere = 0;
        fPuckJointRadius = 0.0f;
        return true;
    }
    const unsigned puckJoint = static_cast<unsigned>(nNumBodyCollisionSpheres + nNumStickCollisionSpheres);
    const tDeflectionGlue* row = static_cast<const tDeflectionGlue*>(m_pGlue);
    if (m_nActionTemp == 1 || c->nFeatureIndex1 != puckJoint || row == nullptr)
        return true;
    // Out of play (a whistle, a side off the ice) the puck is not his to
    // redirect: it meets the stick and goes on.
    if (!PickupPuck(puck, false))
        return true;

    const bVector4& me = Current().a.v4Position;
    const bVector3 from = PuckAt3(*puck);
    tGoalie* goalie = OpposingGoalie(*this);
    // The goalie's side is read off a point across the mouth on the
    // deflector's side of the rink (the +x side when he stands on the middle).
    const float sideX = (me.x < 0.0f ? -1.0f : 1.0f) * kDeflectSideX * static_cast<float>(row->side);
    const bVector3 sidePoint(sideX, me.y, me.z);
    int zone = row->shotZone;
    if (goalie != nullptr)
        zone |= goalie->ChooseShotZone(sidePoint) & (szLeft | szRight);

    // It goes at the net he attacks; a goalie who reads it picks his save
    // against that aim and may move it.
    bVector3 target(0.0f, 0.0f, 0.0f);
    ChooseBestShotTarget(target, from, false, szMiddle);
    const bool behindHisLine = goalie != nullptr && from.y * goalie->Current().a.v4Position.y > 0.0f &&
                               std::fabs(from.y) > kGoalLine;
    if (goalie != nullptr && !behindHisLine) {
        bVector3 saveTarget(0.0f, 0.0f, 0.0f), goalTarget(0.0f, 0.0f, 0.0f);
        goalie->PickSaveAndGoalTargets(this, target, saveTarget, goalTarget, kDeflectGoalieShotFatigue, false,
                                       SHOT_DEFLECTION, zone);
    }

    // Half the incoming speed, less the sharper the turn; a turn of a right
    // angle or more leaves nothing to shoot with, and the puck drops dead
    // off the blade.
    const bVector4& pv = puck->Current().v4Velocity;
    const bVector3 toTarget(target.x - from.x, target.y - from.y, target.z - from.z);
    const float inLength = std::sqrt(pv.x * pv.x + pv.y * pv.y + pv.z * pv.z);
    const float outLength = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
    const float cosine = inLength > 0.0f && outLength > 0.0f
                             ? (pv.x * toTarget.x + pv.y * toTarget.y + pv.z * toTarget.z) / (inLength * outLength)
                             : 0.0f;
    const float speed = puck->m_fLastShotSpeed * 0.5f * cosine;
    m_nActionTemp = 1;
    impulse = 1.0f;
    if (!(speed > 0.0f)) {
        puck->ClearOwner(RT_NONE);
        return true;
    }
    puck->ClearOwner(RT_DEFLECTED);
    const float spinX = GameRandomDebug(0.2f, __FILE__, __LINE__) - 0.1f;
    const float spinY = GameRandomDebug(0.2f, __FILE__, __LINE__) - 0.1f;
    puck->ShootAt(target, bVector3(spinX, spinY, 0.1f), speed);
    MakeShotEvents(SHOT_DEFLECTION, RT_DEFLECTED);
    return true;
}
