// A shot leaving the stick: its speed, the point of the goal mouth it is
// aimed at, how far it strays, what it is worth to the goalie's fatigue and
// scoring, the launch, the goalie's reading of it, the shot event and sound,
// and the short block on the shooter taking the puck straight back.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/phobject/BipedSpheres.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bMath.h"

// Turns a decision to shoot into a moving puck, a reacting goalie and a shot event. ReleaseShot
// drives the sequence: it settles speed and target while the shooter still owns the puck, clears
// the ownership, launches, and then reports the shot. ChooseBestShotTarget scores points on the
// net's face grid, and AdjustShotForAccuracy pushes a chosen point off by a random angle.
// CalcShotFatigueBonus rates the chance from distance, defenders and situation. The methods share
// their results through the m_fLastShot and m_bLastShot fields of the one global puck, so those
// fields must be filled before the steps that read them.
const float ShotAccuracy[NUM_SHOT_TYPES] = {5.0f, 2.0f, 2.0f, 5.0f, 5.0f, 12.0f, 40.0f, 40.0f};

// This limit does two jobs in CalcShotFatigueBonus: shots from farther out earn nothing, and it
// also scales the curve that rewards closeness. Changing it moves both.
float gfFatigueValidDistance = 23.831f;
float gfFatigueMinDistance = 2.5f;
float gPlayerDownFatigueBonus = 10.0f;
float gfFatigueHotSpotBonus = 10.0f;
float gfFatigueOneTimerBonus = 4.0f;
float gfFatigueFakeShotBonus = 2.0f;
float gfFatigueSlapShotBonus = 4.0f;
// The breakaway bonus is interpolated by dividing by the difference of these two distances, so
// they must not be equal. The same holds for the open distances below.
float gfMinBreakawayDistance = 2.5f;
float gfMaxBreakawayDistance = 3.75f;
float gfMinFatigueBreakawayBonus = 10.0f;
float gfMaxFatigueBreakawayBonus = 25.0f;
float gfMinOpenDistance = 0.7f;
float gfMaxOpenDistance = 6.0f;
float gfMaxFatigueOpenBonus = 30.0f;
float gfMaxFatigueAttributeBonus = 10.0f;

namespace {

// Angles here are 16-bit, with 65536 to a full turn, so unsigned short arithmetic wraps by itself.
// 16384 is a quarter turn, the heading of +y, and 49152 is the heading of -y.
constexpr unsigned short kUpIcePositive = 16384;
constexpr unsigned short kUpIceNegative = 49152;

// Shots so close lose the run-up they would need: a metre of speed for every
// metre inside nine, as long as there is speed to lose.
constexpr float kCloseShotDistance = 9.0f;
// Of the top speed this much is chance rather than the rating.
constexpr float kRandomShotSpeed = 2.0f;
constexpr float kInCloseSpeedDeviation = 3.0f;

// The face's edges: the posts and the crossbar with the grid's margin.
constexpr float kFaceEdgeX = tNet::POST_X + tNet::sfNetSizeOffset;
constexpr float kFaceTop = tNet::CROSSBAR_HEIGHT + tNet::sfNetSizeOffset;
constexpr int kLastRow = tNet::NUM_FACE_ROWS - 1;
constexpr int kLastColumn = tNet::NUM_FACE_COLUMNS - 1;
// A defender's lane counts when he stands within 22.5 degrees of the line to
// the net; his distance from the shot is taken as a squared clearance, scaled
// down like the diagonal of a unit square.
constexpr int kLaneAngle = 4096;
constexpr float kLaneScale = 1.41421356f;

// No shot flies higher than half a metre over the crossbar.
constexpr float kMaxShotHeight = 1.7192f;
// A miss angle of a quarter turn would send the puck off to infinity sideways.
constexpr int kMaxMissAngle = 16383;

// Skaters within this distance of the attacked net's position count as being in the zone, so it is
// a circle round the net and not a line across the ice.
constexpr float kZoneDepth = 16.461f;
constexpr float kScreenDistance = 3.0f;
// 2048 of 65536 is 11.25 degrees to either side of the goalie's line to the puck.
constexpr int kScreenAngle = 2048;
// 24576 of 65536 is 135 degrees to either side, so only the quarter turn directly behind the
// reference direction falls outside it.
constexpr int kOpenShotAngle = 24576;
constexpr float kOneTimerOpenSlack = 0.5f;
constexpr float kOneTimerPressureDistance = 2.5f;
constexpr float kNoDefenderDistance = 100.0f;
constexpr float kTwoOnOneBreakawayBonus = 17.5f;

// The goalie ignores a shot whose line passes him this far along the ice.
constexpr float kGoalieReadReach = 1.3f;
constexpr float kOnGoalLine = 0.05f;
constexpr float kWideOfNetX = 1.179f;
constexpr float kFreshForLongShots = 65.0f;
constexpr float kLongShotDistance = 4.0f;

// The shot clock counts a shot soon after another between these two ages.
constexpr float kQuickShotMin = 0.1f;
constexpr float kQuickShotMax = 5.0f;
// This bit and the hot-spot bit are combined in the shot event's SubType2, so they must stay
// distinct.
constexpr int kQuickShotFlag = 0x200;
constexpr int kHotSpotFlag = 0x100;
constexpr unsigned int kLoudShot = 127;

// The tuning in force, or the defaults when there is no game database or it has no game settings.
// Callers can therefore use the reference without a null test.
const tAdvancedSettings& Advanced()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? *db->GetAdvancedSettings() : gDefaultAdvancedSettings;
}

bVector3 PuckPosition(tPuck& puck)
{
    const bVector4& at = puck.Current().v4Position;
    return bVector3(at.x, at.y, at.z);
}

// Returns the distance in r and the heading in a, as a 16-bit angle, for the step from the first
// point to the second. Swapping the arguments turns the heading round by half a turn.
bPolar Between(const bVector2& from, const bVector2& to)
{
    const bVector2 d(to.x - from.x, to.y - from.y);
    bPolar polar;
    bToPolar(&polar, &d);
    return polar;
}

float Length(const bVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

tReleaseType ReleaseTypeOf(tShotType type)
{
    switch (type) {
    case SHOT_WRIST:
    case SHOT_BACKHAND:
        return RT_WRISTSHOT;
    case SHOT_ONETIMER:
    case SHOT_ONETIMER_INCLOSE:
    case SHOT_ONETIMER_DIVING:
        return RT_ONETIMER;
    case SHOT_DEFLECTION:
        return RT_DEFLECTED;
    case SHOT_WRAPAROUND:
        return RT_WRAPAROUND;
    default:
        return RT_SLAPSHOT;
    }
}

// These types take their speed from the pass speed range in CalcShotSpeed, where neither the
// shooter's rating nor the power boost counts.
bool IsInCloseShot(tShotType type)
{
    return type == SHOT_ONETIMER_INCLOSE || type == SHOT_ONETIMER_DIVING || type == SHOT_DEFLECTION;
}

// The goal line's plane at the end a side attacks.
bVector4 GoalLinePlane(int dir) { return bVector4(0.0f, -static_cast<float>(dir), 0.0f, RINK_GOAL_LINE_Y); }

// The rows and columns of the face a shot may be aimed at, both ends
// included.
struct tBand {
    int firstRow, lastRow, firstColumn, lastColumn;
};

// The zone flags as rows and columns; left and right are the goalie's, and
// a goalie attacking +y guards the -y net.
tBand BandOfZone(int zone, bool goalieAttacksPositive, tBand band)
{
    // The narrow bands cover roughly the outer fifth at either end. The casts round down, so if
    // kLastRow were 10 the top band would be rows 0 to 2 and the bottom band rows 9 to 10.
    const int narrowTop = static_cast<int>(kLastRow * 0.2f);
    const int narrowBottom = static_cast<int>(kLastRow * 0.8f) + 1;
    const int narrowLow = static_cast<int>(kLastColumn * 0.2f);
    const int narrowHigh = static_cast<int>(kLastColumn * 0.8f) + 1;
    const bool height = (zone & szHeightMask) != 0;
    const bool side = (zone & szSideMask) != 0;
    // Row 0 is the top of the face. With neither a top nor a bottom flag the rows passed in stay
    // as they are, and the columns likewise without a side flag.
    if (zone & szTop) {
        band.firstRow = 0;
        band.lastRow = height ? narrowTop : 8;
    } else if (zone & szBottom) {
        band.firstRow = height ? narrowBottom : 1;
        band.lastRow = kLastRow;
    }
    // The goalie's left and right swap ends of the grid with the net he guards. For a goalie
    // attacking +y, left means the low columns; for one attacking -y, it means the high ones.
    const bool lowColumns = (zone & szLeft) ? goalieAttacksPositive : !goalieAttacksPositive;
    if (zone & (szLeft | szRight)) {
        if (lowColumns) {
            band.firstColumn = 0;
            band.lastColumn = side ? narrowLow : 7;
        } else {
            band.firstColumn = side ? narrowHigh : 12;
            band.lastColumn = kLastColumn;
        }
    }
    return band;
}

// The goalie's body and stick as he stands, placed in the world.
int CurrentGoalieSpheres(tGoalie& goalie, tGoalieSphere* out, int capacity)
{
    if (goalie.CollisionSphereList == nullptr)
        return 0;
    // The count is cut to the caller's array, so spheres past its capacity are dropped rather than
    // written. Body and stick spheres are read as one run from the same list.
    const int count = std::min(goalie.nNumBodyCollisionSpheres + goalie.nNumStickCollisionSpheres, capacity);
    for (int i = 0; i < count; ++i) {
        const tHeirarchicalSphere& s = goalie.CollisionSphereList[i];
        // A sphere is stored relative to its joint, so it has to pass through the joint's current
        // pose before it can be compared with a shot line in world space.
        out[i].pos = goalie.GetPosition(static_cast<eBipedJointIndex>(s.nJointIndex),
                                        bVector3(s.v4Location.x, s.v4Location.y, s.v4Location.z));
        out[i].radius = s.rRadius;
    }
    return count;
}

// How much a defender in the lane spoils each column: his predicted place
// when the shot reaches him, as a squared clearance from the line to the
// column's foot.
void LaneFactors(const tPlayer& shooter, const bVector3& shotStart, tNet& net, const tBand& band,
                 float (&lane)[tNet::NUM_FACE_COLUMNS])
{
    const tTeam* them = shooter.m_pTeam != nullptr ? shooter.m_pTeam->m_pOtherTeam : nullptr;
    if (them == nullptr || pPuck == nullptr)
        return;
    const bVector2 puck(pPuck->Current().v4Position.x, pPuck->Current().v4Position.y);
    const bPolar puckToNet = Between(puck, net.GetPositionVector2());
    // The flight time comes from the distance and speed last stored on the puck. With no speed
    // stored it is zero, and the defenders are then judged where they stand.
    const float t = pPuck->m_fLastShotSpeed > 0.0f ? pPuck->m_fLastShotDistanceFromNet / pPuck->m_fLastShotSpeed : 0.0f;
    static const tPosition kSkaters[] = {pCentre, pLeftDef, pRightDef, pLeftWing, pRightWing};
    for (tPosition position : kSkaters) {
        tPlayer* d = them->GetPlayerFromPosition(position);
        if (d == nullptr)
            continue;
        // A defender matters only if he is nearer to the puck than the net is and close to its
        // direction. One beyond the net or well off to the side leaves the factors alone.
        const bPolar puckToDefender = Between(puck, PlanarOf(*d));
        if (!(puckToDefender.r < puckToNet.r) || bAngleDistance(puckToDefender.a, puckToNet.a) > kLaneAngle)
            continue;
        const bVector4& at = d->Current().a.v4Position;
        const bVector4& v = d->Current().b.v4Velocity;
        const bVector3 predicted(at.x + v.x * t, at.y + v.y * t, at.z + v.z * t);
        for (int c = band.firstColumn; c <= band.lastColumn; ++c) {
            const bVector3 foot(net.NetVerts[kLastRow][c].pos.x, net.m_fGoalLine, 0.0f);
            // The factors start at 1 and can only go down. A predicted clearance of 1 metre gives
            // 1 / 1.414 = 0.71, while 1.2 metres gives 1.02 and changes nothing. With several
            // defenders the tightest clearance counts for the column.
            const float q = CalcDistSquaredFromRayToPoint(shotStart, foot, predicted) / kLaneScale;
            lane[c] = std::min(lane[c], q);
        }
    }
}

// The goalie's read of the shot just launched: a shot that crosses in front
// of him keeps his save; one going wide he may let go, and a save prepared
// to catch a long shot he had already given up on is dropped.
void GoalieReadsShot(tGoalie& goalie, const bVector3& from, bVector3 target, int dir)
{
    const bVector4& g = goalie.Current().a.v4Position;
    // The plane faces along x and passes through the goalie, so the intersection shows where the
    // shot is along y when it draws level with him sideways. The normal's sign follows the side of
    // the rink the puck is on.
    const bVector3 normal(from.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
    bVector3 hit(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    const bool crossesHim = CalculateRayPlaneIntersect(normal, bVector3(g.x, g.y, g.z), from, target, hit, t) &&
                            std::fabs(hit.y - g.y) <= kGoalieReadReach;
    if (!crossesHim) {
        // A target off the goal line is carried on to it first, so that the width test below
        // compares x where the shot would cross the line. The target is passed by value, so the
        // caller's copy does not change.
        if (std::fabs(std::fabs(target.y) - RINK_GOAL_LINE_Y) > kOnGoalLine &&
            CalculateRayPlaneIntersect(GoalLinePlane(dir), from, target, hit, t))
            target = hit;
        const tSaveAnimData* save = goalie.m_pCurrentSaveInfo;
        // All three conditions are needed to give up the save: a fatigue meter above 65, a line
        // wide of the net, and a shot from more than 4 metres out.
        if (goalie.m_fFatigueMeter > kFreshForLongShots && std::fabs(target.x) > kWideOfNetX && pPuck != nullptr &&
            pPuck->m_fLastShotDistanceFromNet > kLongShotDistance)
            goalie.m_pCurrentSaveInfo = nullptr;
        else if (save != nullptr && save->eSaveState == eReadyCatchPuck && goalie.m_nNextActionSubState == 1)
            goalie.m_pCurrentSaveInfo = nullptr;
    }
    // If a save survives, the goalie's desired spot is fixed where he stands and turning is
    // switched off, so that positioning does not pull him away during the save. This applies
    // whether or not the shot crosses him.
    if (goalie.m_pCurrentSaveInfo != nullptr) {
        goalie.m_vDesiredXY = bVector2(g.x, g.y);
        goalie.m_bUpdateDesiredXY = false;
        goalie.m_bAllowBodyRotation = false;
    }
}

// The desires a goalie drops when a shot comes; the rest he keeps.
constexpr int kSaveClearsDesires = D_OUT_OF_CREASE | D_GET_PUCK | D_SKATING | D_GET_OPEN | D_GUARD | D_GUARD_CORNER |
                                   D_ATTACK_PLAYER | D_BLOCKPASS | D_GET_INFRONT_OF_NET | D_RECOVER;

tSoundEventType ShotSound(tShotType type, bool hotSpot)
{
    // The hot spot wins over the shot type, so the switch is reached only for other shots.
    if (hotSpot)
        return ET_SE_HOTSPOTSHOT;
    switch (type) {
    case SHOT_WRIST:
    case SHOT_WRAPAROUND:
        return ET_SE_ANIM_WRISTSHOT;
    case SHOT_BACKHAND:
        return ET_SE_BACKHANDSHOT;
    case SHOT_ONETIMER_INCLOSE:
    case SHOT_ONETIMER_DIVING:
        return ET_SE_PASSCOMPLETED;
    case SHOT_DEFLECTION:
        return ET_SE_ANIM_DEFLECTION;
    default:
        return ET_SE_ANIM_SLAPSHOT;
    }
}

}  // namespace

// Builds the speed from the shooting rating plus a random share, then scales it by the power
// boost. At rating 100 the fixed part is gShotSpeedHighBound minus 2, which leaves the last 2 to
// chance. In-close types use a bell curve round the top pass speed instead. ReleaseShot and
// CalcShotFatigueBonus both call this, and two calls with the same arguments can differ.
float tPlayer::CalcShotSpeed(tShotType nShotType, float fPowerBoost)
{
    float speed;
    if (IsInCloseShot(nShotType)) {
        speed = gPassSpeedHighBound + GaussianRandom(0.0f, kInCloseSpeedDeviation);
    } else {
        const float shooting = static_cast<float>(AdjustAttribute(eATTRIB_SHOOTING));
        speed = (gShotSpeedLowBound +
                 shooting / 100.0f * (gShotSpeedHighBound - kRandomShotSpeed - gShotSpeedLowBound) +
                 GameRandomDebug(kRandomShotSpeed, __FILE__, __LINE__)) *
                (1.0f + fPowerBoost);
    }
    tNet* net = GetTheirNet();
    if (net != nullptr && pPuck != nullptr) {
        const bVector4& at = pPuck->Current().v4Position;
        const float distance = EntryBetween(pPuck->m_VThandle, bVector2(at.x, at.y), net->m_VThandle,
                                            net->GetPositionVector2())
                                   .r;
        // From 4 metres the shot loses 9 - 4 = 5. The loss is never more than 9, and it is taken
        // only from speeds above 9, so the result stays positive.
        if (distance < kCloseShotDistance && speed > kCloseShotDistance)
            speed -= kCloseShotDistance - distance;
    }
    return speed;
}

// Scans the allowed part of the face and picks the point with the most room round it: room to the
// posts and crossbar, and room to the goalie's spheres. Returns false when no point is open, with
// the target at the middle of the goal line on the ice. The scan also writes its marks into the
// net's own vertices.
bool tPlayer::ChooseBestShotTarget(bVector3& shotTarget, const bVector3& shotStart, bool bUseFutureGoaliePosition,
                                   tSubZones zone)
{
    tGoalie* goalie = OpposingGoalie(*this);
    tNet* net = GetTheirNet();
    // Without a goalie there is nothing to aim round, so the net's position is the target; without
    // a net, the middle of the attacked goal line is. Both count as a found target.
    if (goalie == nullptr || net == nullptr) {
        if (net != nullptr) {
            const bVector4& at = net->Current().v4Position;
            shotTarget = bVector3(at.x, at.y, at.z);
        } else {
            shotTarget = bVector3(0.0f, RINK_GOAL_LINE_Y * static_cast<float>(AttackDirection(*this)), 0.0f);
        }
        return true;
    }

    tBand band{0, kLastRow, 0, kLastColumn};
    if (zone & szMiddleMask)
        band = {4, 8, 6, 12};
    int firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
    // A manual choice replaces the zone flags, but only while the goalie can recover for a save.
    // Its end row and end column lie one past the last allowed, hence the -1 to fit the inclusive
    // band.
    if (goalie->CanRecoverForSave(nullptr, nullptr) && ChooseManualShotZone(firstColumn, endColumn, firstRow, endRow))
        band = {firstRow, endRow - 1, firstColumn, endColumn - 1};
    else
        band = BandOfZone(zone, AttackDirection(*goalie) == 1, band);
    // The band indexes NetVerts and the lane array directly, so it is held to the grid whatever
    // zone was asked for. If the first index ends up beyond the last, the scan visits no point and
    // the method returns false.
    band.firstRow = std::max(band.firstRow, 0);
    band.lastRow = std::min(band.lastRow, kLastRow);
    band.firstColumn = std::max(band.firstColumn, 0);
    band.lastColumn = std::min(band.lastColumn, kLastColumn);

    // Without a save to predict, the goalie's spheres are where he stands.
    tGoalieSphere standing[MAX_BIPED_COLLISION_SPHERES];
    const tGoalieSphere* spheres = standing;
    int numSpheres;
    if (bUseFutureGoaliePosition) {
        spheres = goalie->m_v4SaveCollisionSpheres;
        numSpheres = spheres != nullptr
                         ? goalie->nNumBodyCollisionSpheres + goalie->nNumStickCollisionSpheres + 1
                         : 0;
    } else {
        numSpheres = CurrentGoalieSpheres(*goalie, standing, MAX_BIPED_COLLISION_SPHERES);
    }

    // A factor of 1 leaves a column's score untouched. Defenders are weighed only together with
    // the predicted goalie, so a choice made against the standing goalie ignores them.
    float lane[tNet::NUM_FACE_COLUMNS];
    std::fill(std::begin(lane), std::end(lane), 1.0f);
    if (bUseFutureGoaliePosition)
        LaneFactors(*this, shotStart, *net, band, lane);

    float best = 0.0f;
    shotTarget = bVector3(0.0f, net->m_fGoalLine, 0.0f);
    for (int r = band.firstRow; r <= band.lastRow; ++r) {
        for (int c = band.firstColumn; c <= band.lastColumn; ++c) {
            tNetFaceVert& v = net->NetVerts[r][c];
            v.occluded = 0;
            // The distance to the nearest of the two posts and the top edge, squared, caps the
            // score. The ice is not counted as an edge, so a low point loses nothing for being
            // low.
            const float toPost = std::min(std::fabs(v.pos.x + kFaceEdgeX), std::fabs(v.pos.x - kFaceEdgeX));
            const float edge = std::min(toPost, std::fabs(v.pos.z - kFaceTop));
            float score = lane[c] * edge * edge;
            for (int s = 0; s < numSpheres; ++s) {
                // Coverage is measured from the shot line to the sphere's centre. A sphere of
                // radius 0.1 whose centre is 0.2 off the line does not block, since 0.04 exceeds
                // 0.01, but it cuts the score to 0.04 times the lane factor. A point 0.3 from the
                // nearest edge would otherwise score 0.09.
                const float d2 = CalcDistSquaredFromRayToPoint(shotStart, v.pos, spheres[s].pos);
                if (d2 <= spheres[s].radius * spheres[s].radius) {
                    v.occluded = 1;
                    break;
                }
                score = std::min(score, d2 * lane[c]);
            }
            v.closestDistSquared = score;
            // The strict comparison means the first of several equal points wins, in row and then
            // column order, and a point scoring 0 is not chosen.
            if (!v.occluded && score > best) {
                best = score;
                shotTarget = v.pos;
            }
        }
    }
    if (best > 0.0f)
        return true;
    shotTarget = bVector3(0.0f, net->m_fGoalLine, 0.0f);
    return false;
}

// Moves the aim by a random angle away from the line of the shot, then carries the new line on to
// the goal line. The target passed in is overwritten. The accuracy divisor on the puck must
// already be set for this shot, as it widens the spread.
void tPlayer::AdjustShotForAccuracy(bVector3& v3GoalTarget, tShotType wristslap)
{
    if (pPuck == nullptr)
        return;
    const int dir = AttackDirection(*this);
    const bVector3 from = PuckPosition(*pPuck);
    const bVector3 aim = v3GoalTarget;
    const bVector3 d(aim.x - from.x, aim.y - from.y, aim.z - from.z);
    // Subtracting the up-ice heading leaves 0 for a shot straight up the ice. The result is a
    // quarter turn off the shot's own direction at either end, so its cosine and sine give the
    // level direction square to the shot.
    const unsigned short heading =
        static_cast<unsigned short>(bATan(d.x, d.y) - (dir == 1 ? kUpIcePositive : kUpIceNegative));
    const float length = Length(d);

    const float shooting = static_cast<float>(AdjustAttribute(eATTRIB_SHOOTING));
    const int kind = wristslap >= 0 && wristslap < NUM_SHOT_TYPES ? wristslap : SHOT_SLAP;
    // The spread is in degrees. With the accuracy setting at its maximum, a divisor of 1 and a
    // table value of 5, rating 100 gives 0.25 * 5 = 1.25 degrees, and rating 50 gives 1.25 / 0.55
    // = 2.27. The 0.1 keeps the division finite at rating 0.
    const float spread = (1.0f + gMaxSettings.shotAccuracy - Advanced().shotAccuracy) /
                         (0.1f + 0.9f * shooting / 100.0f) * 0.25f * pPuck->m_fLastShotAccuracySpeedDivisor *
                         ShotAccuracy[kind];

    const float err = GaussianRandom(0.0f, spread);
    // Converts degrees to 16-bit units: 3 degrees becomes 546. Passing through 16 bits wraps large
    // errors into half a turn either way, and the clamp then keeps them short of a quarter turn,
    // where the cosine below would reach zero.
    int angle = static_cast<int16_t>(static_cast<unsigned short>(static_cast<int>(65536.0f * err) / 360));
    angle = std::clamp(angle, -kMaxMissAngle, kMaxMissAngle);
    const unsigned short a = static_cast<unsigned short>(angle);
    // This is the length times the tangent of the miss angle: 10 metres at 3 degrees strays about
    // 0.52. The sign is dropped because the roll decides the direction of the miss.
    const float e = std::fabs(length / bCos(a) * bSin(a));

    // The roll is a direction round the shot line. Its cosine shares the miss out sideways and its
    // negated sine up or down, so setting the top bit sends the puck upward and clearing it sends
    // the puck downward.
    unsigned short roll = static_cast<unsigned short>(GameRandomDebug(-1, __FILE__, __LINE__) & 0xFFFF);
    int side = 0;
    tGoalie* goalie = OpposingGoalie(*this);
    if (goalie != nullptr && goalie->m_pCurrentSaveInfo != nullptr) {
        // Misses go where the goalie's save leaves the net open: over a low
        // save, under a high one, and to the side he is not covering.
        const int z = tSaveAnimData::nSaveZone;
        if (z % 2 != 0)
            roll = static_cast<unsigned short>(roll | 0x8000);
        else
            roll = static_cast<unsigned short>(roll & 0x7FFF);
        if (z < eMiddleHigh)
            side = -1;
        else if (z >= eNearLeftHigh)
            side = 1;
    }

    const float across = e * bCos(roll);
    bVector3 miss(across * bCos(heading), across * bSin(heading), -e * bSin(roll));
    // Only the size of the sideways miss is kept; its sign comes from the side chosen above.
    // Multiplying by dir mirrors that side for the opposite end of the rink.
    if (side != 0)
        miss.x = static_cast<float>(side * dir) * std::fabs(miss.x);

    const bVector3 moved(aim.x + miss.x, aim.y + miss.y, aim.z + miss.z);
    bVector3 hit(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    // The moved point is generally off the goal line, so the line through it is followed to the
    // plane. If there is no intersection, the point is placed on the goal line by setting its y.
    if (CalculateRayPlaneIntersect(GoalLinePlane(dir), from, moved, hit, t)) {
        v3GoalTarget = hit;
    } else {
        v3GoalTarget = moved;
        v3GoalTarget.y = RINK_GOAL_LINE_Y * static_cast<float>(dir);
    }
    if (v3GoalTarget.z > kMaxShotHeight)
        v3GoalTarget.z = kMaxShotHeight;
}

// Rates the shot and returns a bonus between 0 and gfMaxFatigueBonus. It also records on the puck
// how open, screened and pressured the shooter was, and may lower the stored power and speed. The
// shot's distance and power must be on the puck beforehand.
float tPlayer::CalcShotFatigueBonus(tGoalie* g)
{
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return 0.0f;
    const int dir = AttackDirection(*this);
    tPlayer* passer = puck->m_pPrevOwner;
    // 100 stands for no defender found. If nobody lowers it, both values lie above their upper
    // limits and the shot is treated as a full breakaway.
    puck->m_fLastShotPlayerOpenDistance = kNoDefenderDistance;
    puck->m_fLastBreakawayDistance = kNoDefenderDistance;
    puck->m_bLastShotOneTimer = m_eCurrentAction == A_ONETIMER;
    puck->m_bLastShotFakeShot = ClockRunning(m_pFakeShotClock);
    puck->m_bLastShotFakePass =
        passer != nullptr && passer->m_pTeam == m_pTeam && ClockRunning(passer->m_pFakeShotClock);
    puck->m_bIsBreakawayShot = pGameMonitor != nullptr && pGameMonitor->mCurrentSituation == PSIT_BREAKAWAY;

    tNet* net = GetTheirNet();
    const float shotDistance = puck->m_fLastShotDistanceFromNet;
    if (shotDistance > gfFatigueValidDistance)
        return 0.0f;
    const tPlayer* owner = puck->pOwner;
    // For a one-timer the passer must be in range of the net as well; otherwise the shot earns
    // nothing, however close the shooter is.
    if (owner != nullptr && owner->m_eCurrentAction == A_ONETIMER && passer != nullptr) {
        tNet* passersNet = passer->GetTheirNet();
        if (passersNet != nullptr && Between(PlanarOf(*passer), passersNet->GetPositionVector2()).r > gfFatigueValidDistance)
            return 0.0f;
    }

    const bVector2 netAt = net != nullptr ? net->GetPositionVector2() : bVector2(0.0f, RINK_GOAL_LINE_Y * dir);
    const bVector2 puckAt(puck->Current().v4Position.x, puck->Current().v4Position.y);
    const bool oneTimer = m_eCurrentAction == A_ONETIMER;

    // The shooter's side: who is in the zone, who is down, who screens.
    puck->m_nNumberOfOffendersInZone = 0;
    puck->m_nNumberOfDefendersInZone = 0;
    puck->m_bLastShotGoalieScreened = false;
    int down = 0;
    if (m_pTeam != nullptr) {
        const bVector2 goalieAt = g != nullptr ? PlanarOf(*g) : netAt;
        const bPolar goalieToPuck = Between(goalieAt, puckAt);
        for (int i = 0; i < m_pTeam->m_nNumOnIceSkaters && i < tTeam::MAX_ON_ICE; ++i) {
            tPlayer* mate = m_pTeam->m_aNowPlaying[i];
            if (mate == nullptr || Between(PlanarOf(*mate), netAt).r > kZoneDepth)
                continue;
            ++puck->m_nNumberOfOffendersInZone;
            // Each team-mate down in the zone adds 10 to the bonus, but one-timers do not get
            // this.
            if (mate->IsDown() && !oneTimer)
                ++down;
            if (mate == this || g == nullptr)
                continue;
            const bPolar goalieToMate = Between(goalieAt, PlanarOf(*mate));
            // A screen is a team-mate within 3 metres of the goalie, nearer to him than the puck,
            // and almost on his line to it. The shooter himself is left out.
            if (goalieToMate.r <= kScreenDistance && goalieToMate.r < goalieToPuck.r &&
                bAngleDistance(goalieToMate.a, goalieToPuck.a) <= kScreenAngle)
                puck->m_bLastShotGoalieScreened = true;
        }
    }
    float bonus = static_cast<float>(down) * gPlayerDownFatigueBonus;

    // The other side: who is in the zone, how much room he has, how far
    // ahead of the nearest defender to the net.
    const bVector2 me = PlanarOf(*this);
    const unsigned short toNet = Between(me, netAt).a;
    unsigned short defenderDirection = 0;
    const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    for (int i = 0; them != nullptr && i < them->m_nNumOnIceSkaters && i < tTeam::MAX_ON_ICE; ++i) {
        tPlayer* d = them->m_aNowPlaying[i];
        if (d == nullptr)
            continue;
        const bVector2 at = PlanarOf(*d);
        const float dToNet = Between(at, netAt).r;
        if (dToNet <= kZoneDepth)
            ++puck->m_nNumberOfDefendersInZone;
        const bPolar fromMe = Between(me, at);
        // The shooter's room is the distance to the nearest opponent who is not directly behind
        // him. That opponent's direction is kept for the one-timer test further down.
        if (fromMe.r < puck->m_fLastShotPlayerOpenDistance && bAngleDistance(fromMe.a, toNet) <= kOpenShotAngle) {
            puck->m_fLastShotPlayerOpenDistance = fromMe.r;
            defenderDirection = fromMe.a;
        }
        // The lead is how much farther from the net a defender is than the shot. A shot from 6
        // metres with the nearest defender 9 metres from the net has a lead of 3. A defender
        // nearer to the net than the shot makes it 0.
        const float lead = std::max(dToNet - shotDistance, 0.0f);
        puck->m_fLastBreakawayDistance = std::min(puck->m_fLastBreakawayDistance, lead);
    }

    // A one-timer taken with a defender close on the passing side loses
    // power and accuracy.
    puck->m_fLastShotAccuracySpeedDivisor = 1.0f;
    if (oneTimer && passer != nullptr) {
        // The first half metre of room counts as none. With no defender found the room is still
        // 99.5, so the pressure test fails and the unset direction does not matter.
        const float o = std::max(puck->m_fLastShotPlayerOpenDistance - kOneTimerOpenSlack, 0.0f);
        const int k = bAngleDistance(defenderDirection, Between(puckAt, PlanarOf(*passer)).a);
        if (o <= kOneTimerPressureDistance && k <= kOpenShotAngle) {
            const float near = o - kOneTimerPressureDistance;
            const float off = static_cast<float>(k - kOpenShotAngle) / static_cast<float>(kOpenShotAngle);
            // The divisor runs from 1 at the limits of pressure to 3 with a defender on top of the
            // shooter in line with the passer. Room of 1.75 metres at 67.5 degrees gives 1 + 0.25
            // + 0.25 = 1.5.
            const float divisor = 0.5f + near * near / 6.25f + 0.5f + off * off;
            puck->m_fLastShotAccuracySpeedDivisor = divisor;
            puck->m_fLastShotPower /= divisor;
            // The speed is worked out again because the power has just changed. A save already in
            // progress holds its own copy of the shot speed, which has to be brought into line.
            puck->m_fLastShotSpeed = CalcShotSpeed(SHOT_ONETIMER, puck->m_fLastShotPower);
            if (g != nullptr && g->m_pCurrentSaveInfo != nullptr)
                tSaveAnimData::fShotSpeed = puck->m_fLastShotSpeed;
        }
    }

    // Closer in is worth more, a wrap-around only a quarter as much.
    const float r = std::max(shotDistance - gfFatigueMinDistance, 0.0f);
    // The fourth power makes the reward fall off fast. Within 2.5 metres it is the full 35; at
    // about 14.4 metres x is -0.5 and only 2.2 remains.
    const float x = (r - gfFatigueValidDistance) / gfFatigueValidDistance;
    float term = 35.0f * x * x * x * x;
    if (m_eCurrentAction == A_WRAPAROUND)
        term *= 0.25f;
    bonus += term;

    const tAdvancedSettings& settings = Advanced();
    if (puck->m_bLastShotHitHotSpot)
        bonus += gfFatigueHotSpotBonus * settings.unused_hotSpotBonus;
    // Order matters here: the one-timer and fake-shot settings multiply all that has been added so
    // far, while the power, breakaway and rating terms come later and are not scaled by them.
    if (puck->m_bLastShotOneTimer)
        bonus = settings.g_fatigueBonusOneTimer * (bonus + gfFatigueOneTimerBonus);
    if (puck->m_bLastShotFakeShot)
        bonus = settings.fakeShotBonus * (bonus + gfFatigueFakeShotBonus);
    bonus += settings.g_fatigueBonusShots * gfFatigueSlapShotBonus * puck->m_fLastShotPower;

    if (tGame::ePlaySubState != PSS_SHOOTOUT && BeyondLine(me.y, dir, RINK_BLUE_LINE_Y)) {
        const float lead = puck->m_fLastBreakawayDistance;
        const float open = puck->m_fLastShotPlayerOpenDistance;
        if (lead >= gfMaxBreakawayDistance) {
            bonus += gfMaxFatigueBreakawayBonus * settings.breakAwayBonus;
        } else if (lead >= gfMinBreakawayDistance) {
            // The bonus rises in a straight line from 10 to 25 between the two distances, so a
            // lead of 3.125 gives 17.5 before the setting is applied.
            bonus += settings.breakAwayBonus *
                     (gfMinFatigueBreakawayBonus + (gfMaxFatigueBreakawayBonus - gfMinFatigueBreakawayBonus) *
                                                       (lead - gfMinBreakawayDistance) /
                                                       (gfMaxBreakawayDistance - gfMinBreakawayDistance));
        } else {
            // Without a clear lead, a two-on-one and the shooter's open room can both add to the
            // bonus. Room of 3.35 metres is halfway between the limits and gives 15 before the
            // setting.
            if (pGameMonitor != nullptr && pGameMonitor->mCurrentSituation == PSIT_2ON1)
                bonus += settings.breakAwayBonus * kTwoOnOneBreakawayBonus;
            if (open >= gfMaxOpenDistance)
                bonus += gfMaxFatigueOpenBonus * settings.openShotBonus;
            else if (open >= gfMinOpenDistance)
                bonus += settings.openShotBonus * gfMaxFatigueOpenBonus * (open - gfMinOpenDistance) /
                         (gfMaxOpenDistance - gfMinOpenDistance);
        }
    }

    const float shooting = static_cast<float>(AdjustAttribute(eATTRIB_SHOOTING));
    // The rating can take away as well as add: 100 gives +20, 50 gives -10 and 0 gives -40, with
    // the balance at two thirds. The final clamp keeps the total from going below zero.
    bonus += 2.0f * gfMaxFatigueAttributeBonus * (3.0f * shooting / 100.0f - 2.0f);

    const float multiplier = m_pTeam != nullptr ? m_pTeam->m_fFatigueMultiplier : 1.0f;
    // The scale shrinks as the fatigue setting approaches its maximum and is zero there, which
    // removes the bonus altogether.
    bonus *= multiplier * (gMaxSettings.g_fatigue - settings.g_fatigue) * 0.33f;
    return std::clamp(bonus, 0.0f, gfMaxFatigueBonus);
}

// Carries out the whole release and does nothing unless the shooter has the puck. Start position,
// speed and target are taken before ownership is cleared; the event, the pickup block and the
// goalie's save follow the launch.
void tPlayer::ReleaseShot(float fPowerBoost, tShotType nShotType)
{
    tPuck* puck = pPuck;
    if (puck == nullptr || !HasPuck())
        return;
    const tReleaseType release = ReleaseTypeOf(nShotType);
    const int dir = AttackDirection(*this);

    // A team-mate in the lane may tip it on its way.
    tPlayer* deflector = nullptr;
    bVector3 impulse(0.0f, 0.0f, 0.0f);
    bVector3 deflectTarget(0.0f, 0.0f, 0.0f);
    for (int i = 0; m_pTeam != nullptr && i < m_pTeam->m_nNumOnIceSkaters && i < tTeam::MAX_ON_ICE; ++i) {
        tPlayer* mate = m_pTeam->m_aNowPlaying[i];
        // The first team-mate who accepts the deflection ends the search, and the impulse and
        // target he fills in replace the shooter's own speed and aim.
        if (mate != nullptr && mate != this && mate->InitiateDeflection(impulse, deflectTarget)) {
            deflector = mate;
            break;
        }
    }

    // Cleared here so that a hot spot from an earlier shot does not count for this one; the bonus,
    // the event flag and the sound all read it.
    puck->m_bLastShotHitHotSpot = false;
    const bVector3 from = PuckPosition(*puck);
    bVector3 target(0.0f, 0.0f, 0.0f);
    tGoalie* goalie = OpposingGoalie(*this);
    if (goalie != nullptr) {
        if (deflector == nullptr) {
            puck->m_fLastShotSpeed = CalcShotSpeed(nShotType, fPowerBoost);
            ChooseBestShotTarget(target, from, false, szMiddle);
        } else {
            target = deflectTarget;
            puck->m_fLastShotSpeed = Length(impulse);
        }
        // From behind his own goal line the shot goes to the far side and
        // he does not read it.
        const float goalieY = goalie->Current().a.v4Position.y;
        // Equal signs of y mean that puck and goalie are at the same end, and the second test puts
        // the puck behind that goal line.
        if (from.y * goalieY > 0.0f && std::fabs(from.y) > RINK_GOAL_LINE_Y) {
            target.x = -target.x;
        } else {
            // The goalie's fatigue is updated first because the roll it returns is passed on to
            // the choice of save and goal targets.
            const float roll = goalie->AddShotFatigue(this, fPowerBoost);
            bVector3 saveTarget(0.0f, 0.0f, 0.0f);
            bVector3 goalTarget(0.0f, 0.0f, 0.0f);
            const int zone = nShotType == SHOT_WRAPAROUND ? (szHeightMask | szBottom) : szMiddle;
            goalie->PickSaveAndGoalTargets(this, target, saveTarget, goalTarget, roll, deflector != nullptr,
                                           nShotType, zone);
        }
    } else {
        // With no goalie to settle the outcome, the shooter's own error decides where the puck
        // goes, so the aim is adjusted here directly.
        puck->m_fLastShotSpeed = CalcShotSpeed(nShotType, fPowerBoost);
        ChooseBestShotTarget(target, from, false, szMiddle);
        AdjustShotForAccuracy(target, nShotType);
    }

    // The z spin is zero for an unhurried shot and grows with the one-timer pressure: a divisor of
    // 3 gives -0.02.
    bVector3 spin(0.001f, 0.0f, -0.01f * (puck->m_fLastShotAccuracySpeedDivisor - 1.0f));
    puck->ClearOwner(release);
    // A deflected shot leaves with the impulse itself, whereas a normal one is aimed at the target
    // with the stored speed. Only the normal one goes through GoalieReadsShot.
    if (deflector != nullptr) {
        puck->Shoot(impulse, spin);
        puck->m_eReleaseSubType = nShotType;
    } else {
        if (nShotType == SHOT_ONETIMER_INCLOSE || nShotType == SHOT_ONETIMER_DIVING) {
            spin.x += GameRandomDebug(1.0f, __FILE__, __LINE__);
            spin.y += GameRandomDebug(1.0f, __FILE__, __LINE__);
            spin.z += GameRandomDebug(1.0f, __FILE__, __LINE__);
        }
        puck->ShootAt(target, spin, puck->m_fLastShotSpeed);
        puck->m_eReleaseSubType = nShotType;
        // A goalie in the middle of a throwing save is left to finish it, so his save is neither
        // dropped nor fixed in place by the reading.
        if (goalie != nullptr && goalie->m_eCurrentAction != A_THROWSAVE)
            GoalieReadsShot(*goalie, from, target, dir);
    }
    MakeShotEvents(nShotType, release);

    // He cannot take it straight back, nor touch it on its way.
    SetDisablePickup(gShotDisablePickupMaxTime, false);

    // This comes after the goalie's reading, which may have dropped his save. The conflicting
    // desires are cleared before the save desire is set, and the save behaviour then runs at once.
    if (goalie != nullptr && goalie->ShouldSave()) {
        goalie->m_eCurrentDesire = (goalie->m_eCurrentDesire & ~kSaveClearsDesires) | D_SAVE_PUCK;
        goalie->dSavePuck();
    }
    fpBipedPuckResolveCallback = nullptr;
    bCanCollideWithPuckJointSphere = 0;
    fPuckJointRadius = 0.0f;
    m_bIsManualShot = false;
}

// Fills in a shot event from the puck's stored values, so it must run after the speed is final.
// Without an event manager or a free event it returns early, and the sound is not played either.
void tPlayer::MakeShotEvents(tShotType wristslap, int rtShot)
{
    tPuck* puck = pPuck;
    if (puck == nullptr || pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_SHOT);
    if (e == nullptr)
        return;
    const tClock* recent = puck->m_pTimeSinceLastShotClock;
    // Both limits are exclusive and the clock must be running, so a shot 2 seconds after the last
    // one sets the flag, and one after exactly 5 seconds does not.
    e->SubType2 = ClockRunning(recent) && recent->counter > kQuickShotMin && recent->counter < kQuickShotMax
                      ? kQuickShotFlag
                      : 0;
    if (puck->m_bLastShotHitHotSpot)
        e->SubType2 |= kHotSpotFlag;

    if (pSndFX != nullptr) {
        const bool loud = (m_pTeam != nullptr && m_pTeam->m_bOnFire) || m_bTurboAction;
        pSndFX->PlaySoundEffect(ShotSound(wristslap, puck->m_bLastShotHitHotSpot), PuckPosition(*puck),
                                loud ? kLoudShot : 0, -1, -1);
    }

    e->Team = nTeamType;
    e->Players[0] = nRosterNumber;
    e->Intensity = puck->m_fLastShotSpeed;
    e->SubType = wristslap;
    const bool lesson = pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL;
    // Outside the tutorial a breakaway replaces the shot type in SubType, except for one-timers.
    // The release type is still sent unchanged in the second data byte.
    if (!lesson && puck->m_bIsBreakawayShot && rtShot != RT_ONETIMER)
        e->SubType = RT_BREAKAWAY;
    e->v3Location = GetStickBladeInWorldSpace();
    const bVector4& v = Current().b.v4Velocity;
    // A tenth of the skater's velocity, reversed, with a fixed upward part: skating at 8 along x
    // gives -0.8 in x and 0.5 in z.
    e->v3ExtraVector = bVector3(-0.1f * v.x, -0.1f * v.y, 0.5f);
    e->d.EightBytes[0] = static_cast<unsigned char>(GetUserNumber());
    e->d.EightBytes[1] = static_cast<unsigned char>(rtShot);
}
