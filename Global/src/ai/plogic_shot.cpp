// Shooting: the computer's choice to shoot and of which shot, the shot
// button, the slap shot with its windup and its fakes, the wrist shot, the
// wrap-around, and the line a shot takes as the players in its way see it.
// Every shot leaves the stick through ReleaseShot.

#include "Global/src/ai/plogic_shot.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/phobject/Rink.h"
#include "bWare/inc/bMath.h"

// Decides whether a skater shoots, then plays the shot as an animation whose release frame lets
// the puck go. ShouldShoot only names a kind of shot; dShoot and aChooseShot pick which Initiate
// method starts one. Each Initiate method chooses an animation row by the net's or the body's
// direction and stores it in the player's action fields. The matching aSlapShot, aWristShot or
// aWrapAround reads those fields as the action runs, so it relies on the Initiate call having come
// first. A fake leaves the slap shot's path at the release frame, and the other side's goalie
// reacts to windups, fakes and wrap-arounds.
tWrapAroundState tWrapAroundGlue::s_eWrapAroundState = WRAPAROUND_BEHIND;

// The row number is the sector from SlapShotWindupSector, and ReleaseState equals the row's own
// index, which aSlapShot relies on. Only the last row has an angle: 16384 is a quarter turn, so
// there the body settles 90 degrees off the aim, while in the others it turns straight onto it.
const tSlapShotWindupGlue SlapShotWindupStates[NUM_SLAPSHOT_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_WINDUP_1200, ANM_SLAPSHOT_WINDUP_1200, ANM_SLAPSHOT_WINDUP_1200, 0, 0, 0},
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_WINDUP_0900, ANM_SLAPSHOT_WINDUP_0900, ANM_SLAPSHOT_WINDUP_0900, 0, 1, 1},
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_WINDUP_0700, ANM_SLAPSHOT_WINDUP_0700, ANM_SLAPSHOT_WINDUP_0700, 0, 2, 2},
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_WINDUP_0500, ANM_SLAPSHOT_WINDUP_0500, ANM_SLAPSHOT_WINDUP_0500, 0, 3, 3},
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_WINDUP_0300, ANM_SLAPSHOT_WINDUP_0300, ANM_SLAPSHOT_WINDUP_0300, 16384, 4,
     4},
};

const tSlapShotReleaseGlue SlapShotReleaseStates[NUM_SLAPSHOT_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_RELEASE_1200, 3.0f}, {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_RELEASE_0900, 3.0f},
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_RELEASE_0700, 3.0f}, {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_RELEASE_0500, 3.0f},
    {&tPlayer::Joy_Shooting, ANM_SLAPSHOT_RELEASE_0300, 3.0f},
};

// Mirrors a windup sector for a right-hander: the sectors on one side swap with those on the other
// (1 with 4, 2 with 3) and straight ahead stays 0.
const int mapWindupsLeftToRight[NUM_SLAPSHOT_ROWS] = {0, 4, 3, 2, 1};

// Rows step round the body by an eighth of a turn, 8192, in the order WristShotSector numbers
// them. AngleAdj undoes the step: a net 8192 round from the body gives row 1, whose -8192 added to
// the net's angle is the heading he already has.
const tWristShotGlue WristShotStates[NUM_WRISTSHOT_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_1200, 0, 4.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_1030, -8192, 4.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0900, -16384, 4.0f, SHOT_BACKHAND},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0730, -24576, 6.5f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0600, -32768, 7.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0430, 24576, 7.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0300, 16384, 5.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_0130, 8192, 4.0f, SHOT_WRIST},
};

// Same order of rows as WristShotStates, since one index serves either table, but each row lets
// the puck go at an earlier frame than its counterpart.
const tWristShotGlue WristShotInCloseStates[NUM_WRISTSHOT_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_1200, 0, 3.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_1030, -8192, 3.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0900, -16384, 2.5f, SHOT_BACKHAND},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0730, -24576, 4.5f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0600, -32768, 4.5f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0430, 24576, 4.5f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0300, 16384, 3.0f, SHOT_WRIST},
    {&tPlayer::Joy_Shooting, ANM_WRISTSHOT_CLOSE_0130, 8192, 3.0f, SHOT_WRIST},
};

// Mirrors a row for a right-hander: row r becomes 8 - r, and rows 0 and 4, dead ahead and dead
// behind, stay put.
const int gMapWristShotAnimsLeftToRight[NUM_WRISTSHOT_ROWS] = {0, 7, 6, 5, 4, 3, 2, 1};

namespace {

// Behind the net the two rows face opposite ways along x and aim for opposite posts. FlipHand is
// set, so a right-hander plays them mirrored and takes his heading from RightAngleAdj.
const tWrapAroundGlue WrapAroundBehindStates[NUM_WRAPAROUND_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_WRAPAROUND_BEHIND_FORE, 0, -32768, 9.0f, SHOT_WRAPAROUND, 0.0f, 25.431f, 1, 1, -0.1f},
    {&tPlayer::Joy_Shooting, ANM_WRAPAROUND_BEHIND_BACK, -32768, 0, 7.0f, SHOT_WRAPAROUND, -0.5f, 24.831f, -1, 1,
     -0.1f},
};
// From the side both rows face the net along x and share a post, so the choice between them
// changes only the animation and the release spot. FlipHand is 0 because the side of the net fixes
// the direction, not the hand.
const tWrapAroundGlue WrapAroundLeftSideStates[NUM_WRAPAROUND_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_WRAPAROUND_SIDE_BACK, -32768, -32768, 4.5f, SHOT_WRAPAROUND, 2.05f, 25.251f, 1, 0,
     -0.5f},
    {&tPlayer::Joy_Shooting, ANM_WRAPAROUND_SIDE_FORE, -32768, -32768, 4.5f, SHOT_WRAPAROUND, 2.35f, 25.001f, 1, 0,
     -0.5f},
};
const tWrapAroundGlue WrapAroundRightSideStates[NUM_WRAPAROUND_ROWS] = {
    {&tPlayer::Joy_Shooting, ANM_WRAPAROUND_SIDE_BACK, 0, 0, 4.5f, SHOT_WRAPAROUND, -2.05f, 25.251f, -1, 0, -0.5f},
    {&tPlayer::Joy_Shooting, ANM_WRAPAROUND_SIDE_FORE, 0, 0, 4.5f, SHOT_WRAPAROUND, -2.35f, 25.001f, -1, 0, -0.5f},
};

}  // namespace

// Indexed by tWrapAroundState, so the order must follow that enum.
const tWrapAroundGlue* const WrapAroundStates[NUM_WRAPAROUND_BOXES] = {
    WrapAroundBehindStates, WrapAroundLeftSideStates, WrapAroundRightSideStates};

const int gMapWrapAroundAnimsLeftToRight[NUM_WRAPAROUND_ROWS] = {1, 0};

// The boxes do not overlap: the middle one reaches x = 1.379 and the side ones begin at 3.0 -
// 1.379 = 1.621. A player therefore stands in one box at most, and in the gaps between them no
// wrap-around starts.
const tWrapAroundBox WrapAroundGrid[NUM_WRAPAROUND_BOXES] = {
    {0.0f, 26.6315f, 1.379f, 2.8005f, WRAPAROUND_BEHIND},
    {3.0f, 26.6315f, 1.379f, 2.8005f, WRAPAROUND_LEFT_SIDE},
    {-3.0f, 26.6315f, 1.379f, 2.8005f, WRAPAROUND_RIGHT_SIDE},
};

namespace {

// Angles are 16-bit fractions of a turn, 65536 to the full circle, so they wrap by themselves.
// 16384 is 90 degrees, straight along +y, and 49152 points along -y.
constexpr unsigned short kUpIcePositive = 16384;
constexpr unsigned short kUpIceNegative = 49152;

// The computer's read of a shot from in front: it counts within 21 m of the
// net and 6144 (33.75 degrees) off the goal line past the posts.
constexpr float kShotRange = 21.0f;
constexpr unsigned short kShotRangeAngle = 6144;
constexpr float kAngleFadeDistance = 14.0f;
constexpr float kAlwaysOnTargetDistance = 5.0f;
constexpr float kWristShotDistance = 8.0f;
constexpr float kWristShotPressure = 1.5f;
constexpr float kEmptyNetSlapDistance = 20.0f;
// From far out at difficulty 0 the next decision waits up to 5 s; the top
// level takes 4.7 s off that.
constexpr float kMaxShootDecisionDelay = 5.0f;
constexpr float kShootDecisionDifficultyCut = 4.7f;

// The goalie is as good as beaten when he is this tired this close.
constexpr float kTiredGoalieFreshness = 60.0f;
constexpr float kTiredGoalieDistance = 6.5f;
// 78.75 degrees either side of straight out from the net.
constexpr int kOpenNetAngle = 14336;
constexpr float kOffensiveHalfSlotY = 9.37f;
constexpr float kDeepEmptyNetY = 22.831f;
constexpr float kLastSecondsOfPeriod = 2.0f;

constexpr float kCloseForWristShot = 4.5f;
// A slap shot is wound up while the net stays within 80 degrees of straight
// up the ice.
constexpr int kWindupArcLow = 1820;
// 1820 is 10 degrees and 30947 is 170, which leaves 80 degrees on each side of 16384.
constexpr int kWindupArcHigh = 30947;

constexpr float kChooseShotWindow = 0.2f;
// Just behind the goal line a shot button pressed as the puck arrives is a
// fumble, not a shot.
constexpr float kBehindGoalLineY = 23.881f;

constexpr float kDumpCornerX = 13.0f;
constexpr float kWindupDone = 0.9999f;
constexpr float kFakeShotPassTime = 2.5f;
constexpr float kFakeShotTime = 1.5f;
// A goalie this worn (freshness below 62 x his side's multiplier) drops to
// his knees as the windup comes.
constexpr float kButterflyFreshness = 62.0f;

constexpr float kInCloseDistance = 8.0f;
constexpr int kWristShotRowOffset = 4096;
constexpr int kForwardStateBlueline = 20;

constexpr float kWrapAroundReach = 5.601f;
constexpr int kWrapAroundFacingSlack = 8192;
constexpr float kAnimationFramesPerSecond = 30.0f;
// A wrap-around goes for a post: half of 1.758 m either side of the middle.
constexpr float kWrapAroundPostX = 1.758f / 2.0f;
constexpr float kWrapAroundSaveOffset = 0.2f;

// A shot is read as a line no further out than 60 degrees either side of its
// direction: a player behind the shooter is never in its way.
constexpr int kShotCorridorHalfAngle = 10922;

// The entry runs from the player to the net, so its angle is the way he must look.
// ShouldShootOnEmptyNet asks for the reverse order when it needs his bearing as seen from the net.
bPolar PlayerToNet(tPlayer& p, tNet& net)
{
    return EntryBetween(p.m_VThandle, PlanarOf(p), net.m_VThandle, net.GetPositionVector2());
}

bPolar PuckToNet(tPuck& puck, tNet& net)
{
    return EntryBetween(puck.m_VThandle, PlanarOf(puck), net.m_VThandle, net.GetPositionVector2());
}

bool IsLesson() { return pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL; }

bool MonitorSees(int situation) { return pGameMonitor != nullptr && pGameMonitor->mCurrentSituation == situation; }

// The pressure on him, worked out afresh once a frame.
float FreshPressure(tPlayer& p)
{
    // The stamp is compared with the present time, so several callers in one frame share one
    // calculation. The value behaves like a distance: the smaller it is, the harder he is pressed.
    if (p.m_fLastPCalc < gfRealTime)
        p.CalcPressure();
    return p.m_nPressure;
}

// A fake takes the goalie in: the save he had set himself for is dropped.
void GoalieBitesOnFake(tPlayer& shooter)
{
    // Only a save chosen but not yet begun is dropped; a goalie already in an action carries on
    // with it.
    tGoalie* goalie = OpposingGoalie(shooter);
    if (goalie != nullptr && shooter.GetTheirNet() != nullptr && goalie->m_pCurrentSaveInfo != nullptr &&
        goalie->m_eCurrentAction == A_NONE)
        goalie->m_pCurrentSaveInfo = nullptr;
}

void PostFake(const tPlayer& shooter, tEventType type)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(type);
    if (e == nullptr)
        return;
    e->Team = shooter.nTeamType;
    // Team and roster number are packed into one value: team 1, number 17 gives 1 * 256 + 17 =
    // 273.
    e->Players[0] = shooter.nTeamType * 256 + shooter.nRosterNumber;
    if (pPuck != nullptr) {
        const bVector4& at = pPuck->Current().v4Position;
        e->v3Location = bVector3(at.x, at.y, at.z);
    }
}

// After a shot he stands if he was hardly moving, else skates on.
void FollowUpAnimation(tPlayer& p)
{
    const bool stand = p.m_fDesiredSpeed < STAND_DESIRED_SPEED;
    p.m_eNextAnim = stand ? ANM_STAND : ANM_SKATE;
    p.m_nNextStateVariable = stand ? 0 : 1;
}

// The tables are written for a left-hander, so a right-hander's angle changes sign. A half turn,
// -32768, comes back as itself through the cast, which is right because it is the same heading
// either way.
int16_t HandedAngle(const tPlayer& p, int16_t angle)
{
    return static_cast<int16_t>(p.bHandedness == 1 ? -angle : angle);
}

// m_nStateVariable also serves the skating machines, so an index outside the table is possible; it
// falls back to row 0 instead of reading past the end.
template <typename Row>
const Row& RowOf(const Row* table, int count, int index)
{
    return table[index >= 0 && index < count ? index : 0];
}

}  // namespace

bVector2 PlanarOf(tPhysicsBiped& body)
{
    const bVector4& at = body.Current().a.v4Position;
    return bVector2(at.x, at.y);
}

bVector2 PlanarOf(tPuck& puck)
{
    const bVector4& at = puck.Current().v4Position;
    return bVector2(at.x, at.y);
}

// The ObjectType test must come before the cast, since GetGoalie hands back a plain tPlayer. Null
// covers a missing team, a missing opponent and an empty net, and callers take it to mean that
// nobody is in goal.
tGoalie* OpposingGoalie(const tPlayer& p)
{
    const tTeam* them = p.m_pTeam != nullptr ? p.m_pTeam->m_pOtherTeam : nullptr;
    tPlayer* goalie = them != nullptr ? them->GetGoalie() : nullptr;
    return goalie != nullptr && goalie->ObjectType == GOALIE ? static_cast<tGoalie*>(goalie) : nullptr;
}

// The difference is taken in 16 bits so that it wraps: aim 1000 and body 65000 give 1536, not
// -64000, and so sector 0. Sector 0 is 45 degrees either side; 1 and 2 follow on the positive
// side, 4 and 3 on the negative, parted at 135 degrees.
int SlapShotWindupSector(unsigned short aim, unsigned short body)
{
    const int rel = static_cast<int16_t>(static_cast<unsigned short>(aim - body));
    if (std::abs(rel) <= 8192)
        return 0;
    if (rel > 24576)
        return 2;
    if (rel > 8192)
        return 1;
    if (rel < -24576)
        return 3;
    return 4;
}

// Eight sectors of 8192 each. An offset of 4096 centres them, so row 0 covers 22.5 degrees either
// side of the body. A net at -8192 gives -4096, which shifts to -1 and masks to row 7.
int WristShotSector(unsigned short toNet, unsigned short body, int offset)
{
    const int16_t rel = static_cast<int16_t>(static_cast<unsigned short>(offset + toNet - body));
    return (rel >> 13) & 7;
}

// An empty or beaten net is tested first and skips both the decision clock and the dice. Otherwise
// he scores his chance, rolls against it, and must wait before he may roll again. The result is
// only a choice; no shot is started here.
tShotType tSkater::ShouldShoot()
{
    tNet* net = GetTheirNet();
    tGoalie* goalie = OpposingGoalie(*this);
    if (ShouldShootOnEmptyNet()) {
        const float d = net != nullptr ? PlayerToNet(*this, *net).r : 0.0f;
        // The wrist shot is quicker to let go, so the slap shot is kept for the long try from 20 m
        // or more while the goalie is at home or there is none.
        return (goalie != nullptr && goalie->m_bIsOutofCrease) || d < kEmptyNetSlapDistance ? SHOT_WRIST : SHOT_SLAP;
    }
    // The clock is restarted after a refusal as well as after a shot, so a frame-by-frame caller
    // cannot roll until the dice come up.
    if (pPuck == nullptr || pPuck->pOwner != this || ClockRunning(m_pShouldShootClock))
        return SHOT_NONE;

    float closeness = 1.0f;
    tShotType result = SHOT_NONE;
    if (goalie != nullptr && net != nullptr && IsInFrontOfNet(net == pPositiveNet ? 1 : -1, kShotRange, kShotRangeAngle) &&
        !IsDesiredPositionOffside(net->GetPositionVector2())) {
        const bPolar toNet = PuckToNet(*pPuck, *net);
        const float d = toNet.r;
        // Squared, so the worth falls off fast: at 7 m it is 0.44, at 10.5 m 0.25 and at 21 m
        // nothing.
        closeness = (1.0f - d / kShotRange) * (1.0f - d / kShotRange);

        float angle = 0.0f;
        // Within 5 m the angle counts in full, up to 14 m it fades with the cosine off straight up
        // the ice, and beyond that it adds nothing.
        if (d <= kAlwaysOnTargetDistance) {
            angle = 1.0f;
        } else if (d <= kAngleFadeDistance) {
            const unsigned short upIce = AttackDirection(*this) == 1 ? kUpIcePositive : kUpIceNegative;
            angle = bCos(static_cast<unsigned short>(bAngleDistance(toNet.a, upIce)));
        }
        angle *= angle;

        const float side = std::fmin(goalie->m_fSideDist2BestSavePosition, 1.0f);
        const float wide = side * side;
        const float worn = 1.0f - goalie->m_fFatigueMeter / 100.0f;
        const float tired = worn * worn;
        // A pressure value of 0 gives the full 1 and a value of 4 or more gives 0, so a
        // hard-pressed player is keener to get rid of the puck.
        const float pressed = 1.0f - std::fmin(FreshPressure(*this) / 4.0f, 1.0f);
        const float breakaway = MonitorSees(PSIT_BREAKAWAY) ? 1.0f : 0.0f;

        // The score is compared with a roll up to 100, so a total above that shoots for certain.
        // At 10.5 m closeness alone gives 25, about one roll in four; a breakaway takes 50 off,
        // which makes him carry the puck closer.
        const float score =
            100.0f * closeness + 15.0f * angle + 25.0f * wide + 50.0f * tired + 30.0f * pressed - 50.0f * breakaway;
        // m_nPressure can be read directly in the next test because FreshPressure has just brought
        // it up to date.
        const float r = GameRandomDebug(100.0f, __FILE__, __LINE__);
        if (r < score)
            result = m_nPressure < kWristShotPressure || d < kWristShotDistance ? SHOT_WRIST : SHOT_SLAP;
    }
    const int level = m_pTeam != nullptr ? m_pTeam->GetDifficultyLevel() : 0;
    // The further out, the longer the wait. At 10.5 m closeness is 0.25, so difficulty 0 waits
    // 0.75 * 5 = 3.75 s and the top level 0.75 * 0.3 = 0.225 s. When he was not in front of the
    // net closeness is still 1 and the wait is 0, so he may look again at once.
    const float delay = (1.0f - closeness) * (kMaxShootDecisionDelay - kShootDecisionDifficultyCut *
                                                                           static_cast<float>(level) /
                                                                           static_cast<float>(gDifficultyLevelMax));
    RestartClock(m_pShouldShootClock, delay);
    return result;
}

// With a goalie on the ice the puck must be past the shooter's own blue line but short of the goal
// line, and the goalie must be out, tired and near, or unable to recover. With none, it must be
// past centre while he is pressed, or past 9.37 m regardless. If neither holds, the end of the
// period can still say yes.
bool tSkater::ShouldShootOnEmptyNet()
{
    const int dir = AttackDirection(*this);
    if (HasPuck() && pPuck != nullptr && !IsLesson()) {
        const float puckY = pPuck->Current().v4Position.y;
        tNet* net = GetTheirNet();
        if (tGoalie* goalie = OpposingGoalie(*this)) {
            if (net != nullptr && BeyondLine(puckY, dir, -RINK_BLUE_LINE_Y) && !BeyondLine(puckY, dir, RINK_GOAL_LINE_Y)) {
                const bPolar fromNet = EntryBetween(net->m_VThandle, net->GetPositionVector2(), m_VThandle, PlanarOf(*this));
                if (goalie->m_bIsOutofCrease ||
                    (goalie->m_fFatigueMeter < kTiredGoalieFreshness && fromNet.r <= kTiredGoalieDistance))
                    return true;
                // The way the goalie's own side attacks is the way out of his net, so the
                // shooter's bearing from the net is measured against it.
                const unsigned short out = AttackDirection(*goalie) == -1 ? kUpIceNegative : kUpIcePositive;
                if (BeyondLine(puckY, dir, RINK_BLUE_LINE_Y) && bAngleDistance(fromNet.a, out) < kOpenNetAngle &&
                    !goalie->CanRecoverForSave(nullptr, nullptr))
                    return true;
            }
        } else if (((BeyondLine(puckY, dir, 0.0f) && FreshPressure(*this) < P_LOW_DIST) ||
                    BeyondLine(puckY, dir, kOffensiveHalfSlotY)) &&
                   !BeyondLine(puckY, dir, kDeepEmptyNetY)) {
            return true;
        }
    }

    // In the last seconds of a period anything goes at the net.
    if (!HasPuck() || tGame::pGameClock == nullptr || tGame::pGameClock->counter > kLastSecondsOfPeriod ||
        pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL ||
        (pFEManager != nullptr && pFEManager->mFEArea == eFE_PICKUP_AND_PLAY))
        return false;
    // This test uses the skater's own position, not the puck's, and keeps the desperate shot
    // inside the attacking zone and in front of the goal line.
    const float y = Current().a.v4Position.y;
    return BeyondLine(y, dir, RINK_BLUE_LINE_Y) && !BeyondLine(y, dir, RINK_GOAL_LINE_Y);
}

// Being pressed or in a shootout settles it without looking at the net. Otherwise distance
// decides, now or as it will be half a second on: at 8 m and closing at 7 m/s, 8 - 3.5 = 4.5 is
// just close enough.
bool tPlayer::ShouldWristShot()
{
    if (FreshPressure(*this) < P_MED_DIST || tGame::ePlaySubState == PSS_SHOOTOUT)
        return true;
    tNet* net = GetTheirNet();
    if (net == nullptr)
        return false;
    const float d = PlayerToNet(*this, *net).r;
    float closing = 0.0f;
    // The closing speed is asked for only when both handles are registered; otherwise it stays 0
    // and distance alone counts.
    if (pVtab != nullptr && pVtab->IsRegistered(m_VThandle) && pVtab->IsRegistered(net->m_VThandle))
        closing = pVtab->GetClosingSpeedEntry(m_VThandle, net->m_VThandle);
    return d <= kCloseForWristShot || d - 0.5f * closing <= kCloseForWristShot;
}

// Stands in for the computer's finger on the button: he lets go when he would now take a wrist
// shot, or when the net has left the arc ahead of him.
bool tPlayer::ShouldReleaseSlapShot()
{
    if (ShouldWristShot())
        return true;
    // Multiplying by the direction mirrors a side attacking -y onto the same arc: 49152 * -1 wraps
    // to 16384, straight ahead.
    const int a = static_cast<unsigned short>(GetAngleToNet() * AttackDirection(*this));
    return !(a > kWindupArcLow && a < kWindupArcHigh);
}

void tPlayer::dShoot()
{
    if (HasPuck()) {
        if (ShouldWristShot())
            InitiateWristShot();
        else
            InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, false);
    }
    // The desire is cleared even without the puck, so it cannot set off a shot when he next gets
    // one.
    m_eCurrentDesire &= ~D_SHOOT;
}

// Opens a 0.2 s window in which aChooseShot tells a tap from a held button.
void tPlayer::InitiateChooseShot()
{
    m_eCurrentAction = A_CHOOSE_SHOT;
    m_bTurboAction = 0;
    m_bClearActionOnLink = 0;
    RestartClock(m_pActionClock, kChooseShotWindow);
}

// The order of the tests matters. A wrap-around wins over both shots, a button let go inside the
// window means a wrist shot, and one still held when the clock runs out means a slap shot. Until
// one of these happens he skates on.
void tPlayer::aChooseShot()
{
    if (m_pController == nullptr) {
        m_eCurrentAction = A_NONE;
        m_bTurboAction = 0;
        return;
    }
    const bool turbo = m_pController->IsPressed(PAD_TURBO);
    tGlobalPad* pad = m_pController->GetPad();

    unsigned short toFace = 0;
    int handScale = 1;
    if (const tWrapAroundGlue* glue = ShouldWrapAround(toFace, handScale)) {
        InitiateWrapAround(toFace, handScale, glue);
    } else if (pad != nullptr && pad->JustReleased(PAD_SHOT, 1) != 0) {
        // A release within 0.2 s of winning the puck may belong to a press made before he had it.
        // Behind the goal line it only ends the action; elsewhere it still shoots.
        const bool freshlyWon = pPuck != nullptr && pPuck->m_pPossessionClock != nullptr &&
                                pPuck->m_pPossessionClock->counter < kChooseShotWindow;
        if (freshlyWon && pPuck != nullptr && std::fabs(pPuck->Current().v4Position.y) > kBehindGoalLineY) {
            m_eCurrentAction = A_NONE;
            m_bTurboAction = 0;
        } else {
            InitiateWristShot();
        }
    } else if (m_pActionClock->eStatus == CLOCK_DONE) {
        InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, turbo);
    } else {
        // The skating machine runs inside this action, so the flag is put back to 0 to keep a
        // linked skating animation from ending it before the shot is chosen.
        m_bClearActionOnLink = 0;
        NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
        CallStateMachine();
    }
}

// Sets up the stage, the clock, the aim and the row for aSlapShot. A computer player does nothing
// during a give-and-go, so callers cannot count on the action having changed.
void tPlayer::InitiateSlapShot(tSlapShotState state, float windupTime, bool bDesireTurbo)
{
    if (m_pController == nullptr && pPuck != nullptr && pPuck->m_bGiveAndGo)
        return;
    NewStateMachine(SM_NONE, 0);
    m_eCurrentAction = A_SLAPSHOT;
    m_bTurboAction = 0;
    // The action ends with the release animation however the machine stood.
    m_bClearActionOnLink = 1;

    const int level = m_pTeam != nullptr ? m_pTeam->GetDifficultyLevel() : 0;
    // The computer's boost is paid for out of its stored turbo as the shot starts; aSlapShot later
    // turns the flag into full power.
    if (bDesireTurbo && m_pController == nullptr && level > gDifficultyLevelBase[2] &&
        m_fComputerTurbo >= gTurboRequiredForBigShot) {
        m_fComputerTurbo -= gTurboRequiredForBigShot;
        m_bTurboAction = 1;
    }

    m_nActionSubState = state;
    RestartClock(m_pActionClock, windupTime);
    // Each slap shot starts as a real one; a fake is written over this value later, before the
    // release frame.
    m_nActionTemp = SLAPSHOT_REAL;

    unsigned short aim;
    if (state == SLAPSHOT_DUMP || state == SLAPSHOT_DUMP_ACROSS) {
        const bVector2 me = PlanarOf(*this);
        // The near corner is the one on his own side of the middle, and x = 0 counts as the
        // positive side. SLAPSHOT_DUMP_ACROSS flips the sign: from x = -4 he aims at +13 instead
        // of -13.
        float x = me.x < 0.0f ? -kDumpCornerX : kDumpCornerX;
        if (state == SLAPSHOT_DUMP_ACROSS)
            x = -x;
        m_v2ActionXY = bVector2(x, RINK_GOAL_LINE_Y * static_cast<float>(AttackDirection(*this)));
        aim = bATan(m_v2ActionXY.x - me.x, m_v2ActionXY.y - me.y);
    } else {
        aim = GetAngleToNet();
    }

    // The row is mirrored before it is stored, so m_nStateVariable already allows for his hand and
    // aSlapShot must not map it again.
    int row = SlapShotWindupSector(aim, m_aCurrentBodyDirection);
    if (bHandedness == 1)
        row = mapWindupsLeftToRight[row];
    m_nStateVariable = row;

    const tSlapShotWindupGlue& windup = SlapShotWindupStates[row];
    const bVector4& v = Current().b.v4Velocity;
    int anim = windup.Left;
    // When he is moving, the windup has to match the skate he is on, or the legs would jump.
    if (std::sqrt(v.x * v.x + v.y * v.y) > STAND_DESIRED_SPEED)
        anim = GetSkatePhase() == 1 ? windup.LeftPhaseRight : windup.LeftPhaseLeft;
    NewAnimState(anim, false, true);
    m_pControllerContext = nullptr;
}

namespace {

// The human's fake turned into a pass: along his stick, or along his body
// with the stick at rest, to whoever stands best that way.
void PassOutOfFake(tPlayer& p)
{
    bPolar stick;
    p.m_aPassDirection = p.m_pController != nullptr && p.m_pController->GetShotDirection(&stick)
                             ? stick.a
                             : p.m_aCurrentBodyDirection;
    // The direction is stored before the receiver is picked. With nobody to receive, the pass
    // still goes along it, so a human's fake always ends in a pass attempt.
    p.m_pPassTarget = p.PickPassReceiver();
    if (p.m_pPassTarget != nullptr)
        p.InitiatePass(EntryBetween(p.m_VThandle, PlanarOf(p), p.m_pPassTarget->m_VThandle, PlanarOf(*p.m_pPassTarget)).a,
                       false, false);
    else
        p.InitiatePass(p.m_aPassDirection, false, true);
}

// The release frame of a slap shot: the shot, or the fake it was turned into.
void SlapShotReleaseFrame(tPlayer& p)
{
    // m_nActionTemp has its last say here. The fakes keep the puck from being shot and start
    // m_pFakeShotClock; whatever is not a fake falls to the default and shoots with the power
    // aSlapShot stored in m_fActionTemp.
    switch (p.m_nActionTemp) {
    case SLAPSHOT_FAKE_INTO_PASS:
        RestartClock(p.m_pFakeShotClock, kFakeShotPassTime);
        GoalieBitesOnFake(p);
        PostFake(p, ET_FAKESHOTPASS);
        if (p.m_pController != nullptr) {
            PassOutOfFake(p);
        } else if (!p.StartCompPass(false, false, true)) {
            // With no pass to make, the computer's action is ended here, since neither a shot nor
            // a pass will do it.
            p.m_eCurrentAction = A_NONE;
            p.m_bTurboAction = 0;
        }
        break;
    case SLAPSHOT_COMPUTER_FAKE_PASS:
        GoalieBitesOnFake(p);
        p.m_bTurboAction = 0;
        p.StartCompPass(false, false, true);
        RestartClock(p.m_pFakeShotClock, kFakeShotPassTime);
        break;
    case SLAPSHOT_FAKE:
        GoalieBitesOnFake(p);
        p.m_eCurrentAction = A_INCIDENTALANIM;
        p.NewAnimState(ANM_SLAPSHOT_FAKE, false, true);
        p.m_bTurboAction = 0;
        RestartClock(p.m_pFakeShotClock, kFakeShotTime);
        PostFake(p, ET_FAKESHOT);
        break;
    default:
        p.ReleaseShot(p.m_fActionTemp, SHOT_SLAP);
        p.m_pControllerContext = &tPlayer::Joy_Shooting;
        break;
    }
}

// A worn goalie who sees the windup coming in front of his net goes down
// early.
void GoalieReadsWindup(tPlayer& p)
{
    // Written as a negated less-than so that a puck on or behind the goal line is left out too.
    if (pPuck == nullptr || !p.HasPuck() || !(std::fabs(pPuck->Current().v4Position.y) < RINK_GOAL_LINE_Y))
        return;
    tGoalie* goalie = OpposingGoalie(p);
    if (goalie == nullptr || p.GetTheirNet() == nullptr || goalie->m_pCurrentSaveInfo != nullptr ||
        goalie->m_eCurrentAction != A_NONE)
        return;
    // With a multiplier of 1.0 he drops below a freshness of 62; at 0.5 only below 31. The earlier
    // test for a save in hand keeps this from choosing afresh on later frames.
    const float multiplier = goalie->m_pTeam != nullptr ? goalie->m_pTeam->m_fFatigueMultiplier : 1.0f;
    if (goalie->m_fFatigueMeter < kButterflyFreshness * multiplier)
        goalie->ChooseButterflySave();
}

// A human may still turn a shot he has not let go of into a fake.
void HumanFakes(tPlayer& p)
{
    if (p.m_pController == nullptr)
        return;
    if (p.m_pController->JustPressed(PAD_PASS) && p.CanFakeShotPass())
        p.m_nActionTemp = SLAPSHOT_FAKE_INTO_PASS;
    else if (p.m_pController->JustPressed(PAD_BODYCHECK))
        p.m_nActionTemp = SLAPSHOT_FAKE;
}

}  // namespace

// The stages run from windup through transition to release; a dump skips the first and so never
// waits for a button. Each call works out the aim again, so he follows the net, or the dump
// corner, as he moves.
void tPlayer::aSlapShot()
{
    const bool dumping = m_nActionSubState == SLAPSHOT_DUMP || m_nActionSubState == SLAPSHOT_DUMP_ACROSS;
    const bVector2 me = PlanarOf(*this);
    const unsigned short aim = dumping ? bATan(m_v2ActionXY.x - me.x, m_v2ActionXY.y - me.y) : GetAngleToNet();
    // The release row carries the windup row's index, so one lookup serves
    // both stages.
    const tSlapShotWindupGlue& windup = RowOf(SlapShotWindupStates, NUM_SLAPSHOT_ROWS, m_nStateVariable);
    // Up ice at 16384, a left-hander in the last row turns to 32768 and a right-hander to 0, each
    // side-on to the target.
    m_aDesiredBodyDirection = static_cast<unsigned short>(aim + HandedAngle(*this, windup.AngleAdj));

    switch (m_nActionSubState) {
    case SLAPSHOT_WINDUP:
        // Letting go only moves the stage on; the windup animation still plays to its end, so a
        // short press does not cut it off.
        if (m_pActionClock->eStatus == CLOCK_DONE ||
            (m_pController != nullptr ? !m_pController->IsPressed(PAD_SHOT) : ShouldReleaseSlapShot()))
            m_nActionSubState = SLAPSHOT_TRANSITION_TO_RELEASE;
        break;
    case SLAPSHOT_TRANSITION_TO_RELEASE:
    case SLAPSHOT_DUMP:
    case SLAPSHOT_DUMP_ACROSS:
        // The swing starts only once the windup animation is complete, so the two join without a
        // jump. The power is fixed at that moment: a clock at half of gMaxSlapShotWindupTime gives
        // half of gMaxSlapShotPowerBoostPercent, while turbo gives 1.0 whatever the clock says.
        if (pAnimations[0] != nullptr && pAnimations[0]->fTvalue >= kWindupDone) {
            m_nStateVariable = windup.ReleaseState;
            NewAnimState(RowOf(SlapShotReleaseStates, NUM_SLAPSHOT_ROWS, m_nStateVariable).Left, false, true);
            m_nActionSubState = SLAPSHOT_RELEASE;
            // The power is what the windup had when it was complete.
            m_fActionTemp = m_bTurboAction ? 1.0f
                                           : gMaxSlapShotPowerBoostPercent *
                                                 (m_pActionClock->counter / gMaxSlapShotWindupTime);
        }
        HumanFakes(*this);
        break;
    case SLAPSHOT_RELEASE:
        // The trigger is tested before the fakes are read, so a button pressed on the release
        // frame itself comes too late.
        if (CheckTrigger(RowOf(SlapShotReleaseStates, NUM_SLAPSHOT_ROWS, m_nStateVariable).ReleaseFrame)) {
            SlapShotReleaseFrame(*this);
        } else {
            GoalieReadsWindup(*this);
            HumanFakes(*this);
        }
        FollowUpAnimation(*this);
        break;
    default:
        break;
    }
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}

void tPlayer::InitiateWristShot()
{
    if (m_pController == nullptr && pPuck != nullptr && pPuck->m_bGiveAndGo)
        return;
    tNet* net = GetTheirNet();
    const bool bothNets = pPositiveNet != nullptr && pNegativeNet != nullptr;
    // This and the offset below read m_nStateVariable as the skating machine left it, so both must
    // be worked out before NewStateMachine and before the row is stored in the same field.
    const bool inClose = m_bNearBlueline || m_nStateVariable == kForwardStateBlueline || m_bBackwards ||
                         (bothNets && net != nullptr && PlayerToNet(*this, *net).r < kInCloseDistance);
    int offset = kWristShotRowOffset;
    // Turns the sectors by the current blend instead of the fixed 4096: a blend of 0.5 gives the
    // same 4096, and 1.0 gives 8192, a whole row.
    if (m_nStateVariable == kForwardStateBlueline)
        offset = std::abs(static_cast<int>(-0.5f * g_fAnimTestBlend * 16384.0f));

    NewStateMachine(SM_NONE, 0);
    m_eCurrentAction = A_WRISTSHOT;
    m_bTurboAction = 0;
    m_bClearActionOnLink = 1;
    // Remembers which table the row belongs to; aWristShot must read the release frame from the
    // same table the animation came from.
    m_nActionSubState = inClose ? 1 : 0;

    int row = WristShotSector(GetAngleToNet(), m_aCurrentBodyDirection, offset);
    if (bHandedness == 1)
        row = gMapWristShotAnimsLeftToRight[row];
    m_nStateVariable = row;

    // This handler holds only until aWristShot finds the puck still on his stick and clears it; if
    // he has lost the puck before the release, it stays.
    m_pControllerContext = &tPlayer::Joy_Falling;
    const tWristShotGlue* table = inClose ? WristShotInCloseStates : WristShotStates;
    NewAnimState(table[row].Left, false, true);
}

void tPlayer::aWristShot()
{
    const tWristShotGlue& row = RowOf(m_nActionSubState == 1 ? WristShotInCloseStates : WristShotStates,
                                      NUM_WRISTSHOT_ROWS, m_nStateVariable);
    // The power is 0 because a wrist shot has no windup to draw it from. After the release the
    // puck is gone, so the branch below no longer clears the handler just set.
    if (CheckTrigger(row.ReleaseFrame)) {
        ReleaseShot(0.0f, row.eShotType);
        m_pControllerContext = &tPlayer::Joy_Shooting;
    } else if (HasPuck()) {
        m_pControllerContext = nullptr;
    }
    FollowUpAnimation(*this);
    m_aDesiredBodyDirection = static_cast<unsigned short>(GetAngleToNet() + HandedAngle(*this, row.AngleAdj));
    CallControllerContext();
    // He turns at three times the slap shot's rate, as the release comes within a few frames.
    TurnBodyToDesired(3.0f * gfElapsedTime);
}

// Finds the box he stands in, picks the row by his hand and heading, and refuses it unless he is
// within 45 degrees of the heading it needs. The two outputs are for InitiateWrapAround and mean
// something only when a row is returned.
const tWrapAroundGlue* tPlayer::ShouldWrapAround(unsigned short& aToFace, int& nHandScale)
{
    nHandScale = 1;
    tNet* net = GetTheirNet();
    if (net == nullptr || PlayerToNet(*this, *net).r > kWrapAroundReach)
        return nullptr;
    const int dir = AttackDirection(*this);
    const bVector2 me = PlanarOf(*this);
    const unsigned short facingNow = GetOrientationT1();
    for (const tWrapAroundBox& box : WrapAroundGrid) {
        // Only y turns with the side; x does not, so the left and right boxes keep their place on
        // the ice at both ends.
        const float cy = box.y * static_cast<float>(dir);
        if (!(std::fabs(me.x - box.x) < box.halfX && std::fabs(me.y - cy) < box.halfY))
            continue;
        // Written as soon as a box holds him, before the heading is tested, and shared by all
        // players. InitiateWrapAround reads it, so it should follow directly on the successful
        // call.
        tWrapAroundGlue::s_eWrapAroundState = box.state;
        const tWrapAroundGlue* table = WrapAroundStates[box.state];
        const bool behind = box.state == WRAPAROUND_BEHIND;
        // Which half-turn he faces picks the forehand or the backhand row.
        const unsigned short half =
            static_cast<unsigned short>(facingNow + 16384 + (dir == -1 ? 32768 : 0));
        // Attacking +y, a heading with positive x gives 0 and one with negative x gives 1: 0 +
        // 16384 has a clear top bit, 32768 + 16384 has it set. Attacking -y swaps the two.
        int entry = (half >> 15) & 1;
        int facing;
        int scale = 1;
        if (bHandedness == 1) {
            entry = gMapWrapAroundAnimsLeftToRight[entry];
            facing = behind ? table[entry].RightAngleAdj : table[entry].AngleAdj;
            if (table[entry].FlipHand != 0)
                scale = -1;
        } else {
            facing = table[entry].AngleAdj;
        }
        // InitiateWrapAround multiplies x by both the scale and the direction. For a side box the
        // two signs must cancel, so that 2.05 stays at +2.05 beside the box he is in; behind the
        // net x is meant to turn over, and so is the heading.
        if (dir == -1) {
            if (behind)
                facing += 32768;
            else
                scale = -scale;
        }
        aToFace = static_cast<unsigned short>(facing);
        nHandScale = scale;
        if (bAngleDistance(aToFace, facingNow) > kWrapAroundFacingSlack || table[entry].Left == -1)
            continue;
        return &table[entry];
    }
    return nullptr;
}

void tPlayer::InitiateWrapAround(unsigned short angleAdjust, int nHandScale, const tWrapAroundGlue* pGlue)
{
    if (pGlue == nullptr)
        return;
    m_pGlue = pGlue;
    m_eCurrentAction = A_WRAPAROUND;
    m_bTurboAction = 0;
    // The action ends with its animation, whatever the skating machine left.
    m_bClearActionOnLink = 1;
    // Keeps the box as this player's own, since the static may change with the next player's test.
    m_nActionSubState = tWrapAroundGlue::s_eWrapAroundState;
    SetOrientationT1(angleAdjust);
    m_aDesiredBodyDirection = angleAdjust;

    const float dir = static_cast<float>(AttackDirection(*this));
    const bVector2 me = PlanarOf(*this);
    // The slide is a speed, not a place, although it sits in m_v3ActionXY. With a release at frame
    // 9, t is 0.3 s; from (0.6, 26.031) to (0, 25.431) it is -2 m/s on both axes, and he arrives
    // as the puck leaves.
    const float t = pGlue->ReleaseFrame / kAnimationFramesPerSecond;
    m_v3ActionXY = bVector3((pGlue->fXIdeal * static_cast<float>(nHandScale) * dir - me.x) / t,
                            (pGlue->fYIdeal * dir - me.y) / t, 0.0f);
    NewAnimState(pGlue->Left, false, true);
    m_pControllerContext = nullptr;

    tGoalie* goalie = OpposingGoalie(*this);
    if (goalie == nullptr)
        return;
    // The goalie is given the post, the shot's speed and the time left until the release, so his
    // save is chosen as the wrap-around begins. A throw save already under way is not replaced.
    const bVector3 post(static_cast<float>(pGlue->ReleaseSide) * static_cast<float>(nHandScale) * dir * kWrapAroundPostX,
                        RINK_GOAL_LINE_Y * dir, 0.0f);
    const float speed = CalcShotSpeed(pGlue->eShotType, pGlue->PowerBoost);
    m_v2ActionXY = bVector2(post.x, post.y - kWrapAroundSaveOffset * dir);
    goalie->SetDefaultSavePosition(true);
    if (goalie->m_eCurrentAction != A_THROWSAVE)
        goalie->ChooseSave(this, post, speed, t);
}

void tPlayer::aWrapAround()
{
    const tWrapAroundGlue* glue = static_cast<const tWrapAroundGlue*>(m_pGlue);
    // Without a row there is no release frame to wait for, so the action is ended rather than left
    // hanging.
    if (glue == nullptr) {
        m_eCurrentAction = A_NONE;
        m_bTurboAction = 0;
        return;
    }
    if (CheckTrigger(glue->ReleaseFrame)) {
        ReleaseShot(glue->PowerBoost, glue->eShotType);
        m_pControllerContext = &tPlayer::Joy_Shooting;
    }
    // Until the puck goes he slides to where the row lets it go.
    if (!CheckTriggerGreaterThan(glue->ReleaseFrame))
        m_v3PlaybackAdditiveVelocity = m_v3ActionXY;
    FollowUpAnimation(*this);
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}

// A slap shot counts only in its release stage and only while it is still real: as soon as
// HumanFakes changes the intent this turns false. The other two count for the whole action.
bool tPlayer::IsReleasingShot() const
{
    return m_eCurrentAction == A_WRAPAROUND || m_eCurrentAction == A_WRISTSHOT ||
           (m_eCurrentAction == A_SLAPSHOT && m_nActionSubState == SLAPSHOT_RELEASE &&
            m_nActionTemp == SLAPSHOT_REAL);
}

// Gives the vector from this player to the nearest point on the shot's line, so its length is his
// distance from it. On the two early exits retval is left untouched; when only the angle fails it
// has already been written, so the return value must be checked first.
bool tPlayer::CalcDistance2ShotCorridor(bVector2& retval)
{
    if (pPuck == nullptr)
        return false;
    const bVector4& at = pPuck->Current().v4Position;
    const tPlayer* carrier = pPuck->pOwner;
    // With a carrier the line runs to the net he attacks, whether or not he is shooting; a loose
    // puck is followed along its velocity.
    tNet* net = carrier != nullptr ? carrier->GetTheirNet() : nullptr;

    bVector2 v;
    if (net != nullptr) {
        const bVector2 goal = net->GetPositionVector2();
        v = bVector2(goal.x - at.x, goal.y - at.y);
    } else {
        const bVector4& velocity = pPuck->Current().v4Velocity;
        v = bVector2(velocity.x, velocity.y);
    }
    // A puck at rest with nobody on it is going nowhere: there is no line to
    // measure against.
    const float vv = v.x * v.x + v.y * v.y;
    if (!(vv > 0.0f))
        return false;

    const bVector4& me = Current().a.v4Position;
    const bVector2 r(me.x - at.x, me.y - at.y);
    // The share of v at which he is level with the line, not held to the range 0 to 1, so the line
    // runs on past the net. With v = (0, 10) and r = (3, 4) it is 0.4, and retval becomes (-3, 0).
    const float along = (r.x * v.x + r.y * v.y) / vv;
    retval = bVector2(v.x * along - r.x, v.y * along - r.y);

    return bAngleDistance(bATan(r.x, r.y), bATan(v.x, v.y)) <= kShotCorridorHalfAngle;
}
