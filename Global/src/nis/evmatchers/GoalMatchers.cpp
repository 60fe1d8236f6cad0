// The goal matchers' patterns and their replay scripts.
#include <cmath>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/nis/evmatchers/EventMatchers.h"
#include "bWare/inc/bMath.h"

// Recognises kinds of goals from the stream of game events and builds the camera scripts that
// replay them. A matcher's TriggerEvent copies event data into its own records and, for patterns
// with several steps, moves mnCurstate along; it can return true only on ET_GOAL. The constructors
// register CreateScript callbacks that read those same records later, so the records must still
// describe the matched goal when a script is built. A script takes its start from *t, places
// commands at script times worked out from game times, and leaves in *t an end tied to the
// whistle.
bool gbEnableReplay_Breakaway = true;
float cEventMatcher_CloseGoal::mfCloseDtonet = 2.75f;
float cEventMatcher_ReboundGoal::mfMaxTime_SaveToPickup = 2.5f;
float cEventMatcher_ReboundGoal::mfMaxTime_PickupToShot2 = 2.5f;

using namespace dir;

namespace {

// Strict limit on the age of one chosen event when the goal arrives. Which event that is differs
// by pattern: the pass for a one-timer, the start for a breakaway, the second shot for a rebound.
constexpr float GOAL_WINDOW = 5.0f;
constexpr float BLUE = 7.37f;
// Distance of the net aim point from the centre along y; Sgn supplies the end. Several literals
// below sit a round amount from it, such as 15.831 (8 nearer the centre), 21.831 (2 nearer) and
// 28.831 (5 beyond), so a change here has to be carried into them by hand.
constexpr float NET_Y = 23.831f;
constexpr float gfCoolGoalMaxTime = 1.5f;
constexpr int PUCK = -1;

// Mirrors a positive distance to one side of the rink. Sgn(y <= 0, d) lands at the same end as y,
// with y = 0 counted as the negative end, while Sgn(x > 0, d) lands on the side opposite x: for x
// = 3 and d = 11.658 it gives -11.658.
float Sgn(bool negative, float v)
{
    return negative ? -v : v;
}

// Replay test that always refuses. It goes with a null script wherever it is used here, so the two
// belong together: an entry that gains a real script needs this test replaced as well.
int Never(void*)
{
    return 0;
}

// A record without a team matches nobody. Callers that negate the result therefore treat such a
// record as belonging to the opponents, which resets the one-timer on a pickup.
bool SameSide(const tEvmEventData& d, const tEvent* e)
{
    return d.mpTeam != nullptr && d.mpTeam->m_nTeamType == e->Team;
}

// Expresses y relative to the record's own team, which lets the breakout test below -BLUE for the
// pass and above BLUE for the shot without asking which way that team plays.
float YOf(const tEvmEventData& d)
{
    return TeamY(d.mpTeam, d.mv3Loc.y);
}

int Uid(const tEvmEventData& d)
{
    return static_cast<int>(d.muReplayUid);
}

// The cast from void* is unchecked. T must be the very matcher type whose constructor registered
// the callback, or the script reads unrelated memory.
template <class T>
T& M(void* m)
{
    return *static_cast<T*>(m);
}

// Game time at which the replays end. No TriggerEvent here writes mWhistle, so it has to be filled
// in before a script is built; a stale value would distort the length of the closing section.
float Whistle(const cEventMatcher& m)
{
    return m.mWhistle.mfTime;
}

}  // namespace

// Close goal.

cEventMatcher_CloseGoal::cEventMatcher_CloseGoal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    // With noReplays the matcher still follows events and fills its records, but it registers no
    // script. The other constructors follow the same rule.
    if (noReplays)
        return;
    AddReplay(1000, nullptr, CreateScript_0);
    AddReplay(1000, Never, nullptr);
    AddReplay(1000, nullptr, CreateScript_2);
}

bool cEventMatcher_CloseGoal::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    switch (e->m_type) {
    case ET_SHOT: {
        ExtractShotEventData(mShot, e);
        // Without a player or a net the goal line stays at 0, so the distance is then measured
        // from the middle of the rink instead of from a net.
        float g = 0.0f;
        if (mShot.mpPlayer != nullptr)
            if (const tNet* net = mShot.mpPlayer->GetTheirNet())
                g = net->m_fGoalLine;
        const float dx = mShot.mv3Loc.x, dy = mShot.mv3Loc.y - g, dz = mShot.mv3Loc.z;
        // Straight-line distance including height. Offsets of 1 across and 2 along at ice level
        // give about 2.24, which is under 2.75 and counts as close; 2 and 2 give about 2.83, which
        // does not.
        mfDtonet = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Each shot decides the state afresh, so a far shot cancels an earlier close one and only
        // the latest shot can lead to a match.
        mnCurstate = mfDtonet < mfCloseDtonet ? 1 : 0;
        break;
    }
    case ET_GOAL:
        return CompleteOnGoal(mnCurstate == 1 && now - mShot.mfTime < GOAL_WINDOW, mGoal, e, 2);
    default:
        break;
    }
    return false;
}

namespace {
// Shared by both close-goal scripts, which differ in the second camera k2 and its aim point p. The
// first camera stands across the rink from the shooter but at his end: a shot at (3, -20) puts it
// at (-11.658, -10.37). The switch comes 0.25 before the shot, and the closing span starts from
// that same moment, so both uses of tS - 0.25 must change together. With a shot at 10 and the
// whistle at 12, the span is 2.25.
void CloseGoalScript(cEventMatcher_CloseGoal& m, cDirScript* s, float* t, bVector3 k2, bVector3 p)
{
    const float x = m.mShot.mv3Loc.x, y = m.mShot.mv3Loc.y, tS = m.mShot.mfTime;
    cEventMatcher::BasicReplay_StaticObject_StaticPoint(
        s, t, 0.4f, tS - 2.5f, bVector3(Sgn(x > 0.0f, 11.658f), Sgn(y <= 0.0f, 10.37f), 5.0f), PUCK, -1.0f,
        tS - 0.25f, k2, p, -1.0f);
    *t = GetARTime(*t, Whistle(m) - (tS - 0.25f), 0.4f);
}
}  // namespace

// The second view is central, 8 in front of the net point, and looks straight at it.
void cEventMatcher_CloseGoal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_CloseGoal>(mp);
    const float y = m.mShot.mv3Loc.y;
    CloseGoalScript(m, s, t, bVector3(0.0f, Sgn(y <= 0.0f, 15.831f), 6.0f),
                    bVector3(0.0f, Sgn(y <= 0.0f, NET_Y), 0.0f));
}

// The second view stands 4 to the side opposite the shooter, level in y with its aim point, so it
// looks straight across the front of the net.
void cEventMatcher_CloseGoal::CreateScript_2(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_CloseGoal>(mp);
    const float x = m.mShot.mv3Loc.x, y = m.mShot.mv3Loc.y;
    CloseGoalScript(m, s, t, bVector3(Sgn(x > 0.0f, 4.0f), Sgn(y <= 0.0f, 21.831f), 3.0f),
                    bVector3(0.0f, Sgn(y <= 0.0f, 21.831f), 0.0f));
}

// One-timer.

cEventMatcher_Onetimer::cEventMatcher_Onetimer(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(50, nullptr, CreateScript_0);
    AddReplay(50, nullptr, CreateScript_1);
    AddReplay(50, Never, nullptr);
    AddReplay(50, Never, nullptr);
    AddReplay(50, Never, nullptr);
    AddReplay(50, nullptr, CreateScript_5);
}

// Needs a pass, then a one-timer by the same team, then a goal less than 5 after the pass. A new
// pass restarts the chain from any state, and a pickup by the other side breaks it.
bool cEventMatcher_Onetimer::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    case ET_PASSRELEASED:
        ExtractPassReleasedData(mPass, e);
        mnCurstate = 1;
        break;
    case ET_PUCK_PICKED_UP:
        if ((mnCurstate == 1 || mnCurstate == 2) && !SameSide(mPass, e))
            mnCurstate = 0;
        break;
    case ET_SHOT:
        // The state must still be 1, so a second shot after the one-timer clears the match rather
        // than replacing the stored shot.
        if (ExtractShotReleaseType(e) == RT_ONETIMER && mnCurstate == 1) {
            if (SameSide(mPass, e)) {
                ExtractShotEventData(mShot, e);
                mnCurstate = 2;
            } else {
                mnCurstate = 0;
            }
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_GOAL:
        return CompleteOnGoal(mnCurstate == 2 && EvmNow() - mPass.mfTime < GOAL_WINDOW, mGoal, e, 3);
    default:
        break;
    }
    return false;
}

void cEventMatcher_Onetimer::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Onetimer>(mp);
    const float tP = m.mPass.mfTime, tS = m.mShot.mfTime, tG = m.mGoal.mfTime, a = tP - 1.0f;
    // Script time and game time are separate clocks. Commands take script times counted from t0,
    // while the records hold game times, so GetARTime is given a game-time span and the speed it
    // plays at. At speed 0.5, one game second fills two script seconds.
    const float t0 = *t;
    Speed(s, t0, 0.5f);
    SeekAbs(s, t0, a);
    TargetPlayer(s, t0, Uid(m.mShot));
    Speed(s, t0, 0.5f);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(0.0f, 5.0f, 8.0f));
    FovDist(s, t0, 12.0f);
    // The camera leaves the shooter for the puck at the moment of the shot. The span starts at a,
    // the game time sought at t0; using another origin would make the change of target miss the
    // shot.
    const float t1 = GetARTime(t0, tS - a, 0.5f);
    TargetPuck(s, t1);
    ZoomFov(s, t1, 5.0f, 0.5f);
    // Measured again from t0 rather than from t1, which works because the speed is 0.5 over the
    // whole stretch.
    const float t2 = GetARTime(t0, tG - a, 0.5f);
    HoldTarget(s, t2);
    *t = GetARTime(t2, Whistle(m) - tG, 0.5f);
}

void cEventMatcher_Onetimer::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Onetimer>(mp);
    const bVector3 pass = m.mPass.mv3Loc, shot = m.mShot.mv3Loc, goal = m.mGoal.mv3Loc;
    const float tP = m.mPass.mfTime, tS = m.mShot.mfTime, tG = m.mGoal.mfTime, a = tP - 1.0f;
    // Horizontal direction of length 1. Two events at the same spot give a zero vector instead of
    // a division by zero, and the camera point then falls on the event itself.
    auto unit = [](float dx, float dy) {
        const float l = std::sqrt(dx * dx + dy * dy);
        return l > 0.0f ? bVector3(dx / l, dy / l, 0.0f) : bVector3(0.0f, 0.0f, 0.0f);
    };
    // u runs along the pass and v along the shot. P lies 8 behind the passer and Q 4 behind the
    // shooter, both looking along the puck's path: a pass from (0, 0) to a shot at (3, 4) gives u
    // = (0.6, 0.8) and P = (-4.8, -6.4).
    const bVector3 u = unit(shot.x - pass.x, shot.y - pass.y);
    const bVector3 v = unit(goal.x - shot.x, goal.y - shot.y);
    // The cast to unsigned short wraps the sum at 65536, which keeps the angle in range after the
    // addition.
    const unsigned short ang = static_cast<unsigned short>(bATan(shot.x - pass.x, shot.y - pass.y) + 16384);
    const bVector3 w(bCos(ang), bSin(ang), 0.0f);
    const bVector3 P(pass.x - 8.0f * u.x, pass.y - 8.0f * u.y, 0.0f);
    const bVector3 Q(shot.x - 4.0f * v.x, shot.y - 4.0f * v.y, 0.0f);
    // Midpoint of P and Q, shifted by 0.1 along w so that the middle control point is not simply
    // the average of the two ends.
    const bVector3 Mid((P.x + Q.x) / 2.0f + 0.1f * w.x, (P.y + Q.y) / 2.0f + 0.1f * w.y, 0.0f);
    const float t0 = *t;
    Speed(s, t0, 0.5f);
    FovDist(s, t0, -1.0f);
    SeekAbs(s, t0, a);
    TargetPuck(s, t0);
    Speed(s, t0, 0.5f);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(P.x, P.y, 6.0f));
    const float t1 = GetARTime(t0, tS - a, 0.5f);
    // Game time stands still at the shot while the camera travels from P to Q, dropping from
    // height 6 to 2. Playback resumes 0.7 script seconds later, before the spline's duration of
    // 1.0 has run out.
    Speed(s, t1, 0.0f);
    TargetPuck(s, t1);
    Spline(s, t1, 1.0f,
           {bVector3(P.x, P.y, 6.0f), bVector3(P.x, P.y, 6.0f), bVector3(Mid.x, Mid.y, 4.0f), bVector3(Q.x, Q.y, 2.0f),
            bVector3(Q.x, Q.y, 2.0f)});
    Speed(s, t1 + 0.7f, 0.5f);
    const float t2 = GetARTime(t0, 1.0f + tG - a, 0.5f);
    HoldTarget(s, t2);
    *t = GetARTime(t2, Whistle(m) - tG, 0.5f);
}

// Stays on one camera across from the passer, starting 2 before the pass. The change of view is
// placed at the shot, and the closing span is counted from tS for that reason.
void cEventMatcher_Onetimer::CreateScript_5(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Onetimer>(mp);
    const float tS = m.mShot.mfTime;
    BasicReplay_StaticObjectZoomed_Zoom(
        s, t, 0.5f, m.mPass.mfTime - 2.0f,
        bVector3(Sgn(m.mPass.mv3Loc.x > 0.0f, 11.658f), Sgn(m.mGoal.mv3Loc.y <= 0.0f, BLUE), 6.0f), PUCK, 20.0f, tS,
        0.25f, 8.0f);
    *t = GetARTime(*t, Whistle(m) - tS, 0.5f);
}

// Breakaway.

cEventMatcher_Brkaway::cEventMatcher_Brkaway(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(100, CanReplay_0, CreateScript_0);
    AddReplay(100, CanReplay_1, CreateScript_1);
    AddReplay(100, Never, nullptr);
}

// The order is breakaway, shot, goal, with both limits counted from the start of the breakaway. A
// pass, or the end of the breakaway, cancels the pattern even after the shot has been stored.
bool cEventMatcher_Brkaway::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    switch (e->m_type) {
    case ET_BREAKAWAY:
        ExtractPuckEventData(mBrkaway, e);
        mnCurstate = 1;
        break;
    case ET_SHOT:
        // Only the first shot in time is kept: once the state is 2, further shots leave the record
        // alone. A shot that comes too late changes nothing either.
        if (mnCurstate == 1 && now - mBrkaway.mfTime < GOAL_WINDOW) {
            ExtractShotEventData(mShot, e);
            // The goalie belongs to the team facing the shooter, so the lookup goes through the
            // shooter's team and yields null when either team link is absent.
            mpGoalie = mShot.mpTeam != nullptr && mShot.mpTeam->m_pOtherTeam != nullptr
                           ? mShot.mpTeam->m_pOtherTeam->GetGoalie()
                           : nullptr;
            mnCurstate = 2;
        }
        break;
    case ET_GOAL:
        return CompleteOnGoal(mnCurstate == 2 && now - mBrkaway.mfTime < GOAL_WINDOW, mGoal, e, 3);
    case ET_PASSRELEASED:
    case ET_BREAKAWAY_OVER:
        mnCurstate = 0;
        break;
    default:
        break;
    }
    return false;
}

// This test and the next split goals by end, so at most one of the two scripts is eligible. A goal
// recorded at exactly y = 0 gets neither.
int cEventMatcher_Brkaway::CanReplay_0(void* m)
{
    return gbEnableReplay_Breakaway && M<cEventMatcher_Brkaway>(m).mGoal.mv3Loc.y > 0.0f;
}

int cEventMatcher_Brkaway::CanReplay_1(void* m)
{
    return gbEnableReplay_Breakaway && M<cEventMatcher_Brkaway>(m).mGoal.mv3Loc.y < 0.0f;
}

namespace {
// end is 1 or -1 and has to agree with the sign of the goal's y, which the two CanReplay tests
// ensure. The first camera waits near the net and watches the shooter come; the second looks from
// behind him at the net.
void BreakawayScript(cEventMatcher_Brkaway& m, cDirScript* s, float* t, float end)
{
    const float tB = m.mBrkaway.mfTime, tS = m.mShot.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tB - 0.5f);
    TargetPlayer(s, t0, Uid(m.mShot));
    Speed(s, t0, 0.25f);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(0.0f, 23.0f * end, 2.0f));
    FovDist(s, t0, 8.0f);
    ZoomFov(s, t0 + 2.0f, 4.25f, 0.5f);
    // Two script seconds at speed 0.25 cover 0.5 of game time, from tB - 0.5 to tB. That is why
    // the span left until the shot is tS - tB; changing the 2.0 or the speed breaks this sum.
    const float t1 = GetARTime(t0 + 2.0f, tS - tB, 0.25f);
    const bVector3 net(0.0f, NET_Y * end, 0.0f);
    const bVector3 shot = m.mShot.mv3Loc;
    const float dx = shot.x - net.x, dy = shot.y - net.y, dz = shot.z - net.z;
    bVector3 B;
    // Asks for a point on the line from the net through the shot, 3.5 past the shot. For a shot 3
    // across and 4 out at ice level the distance is 5, so 8.5 is passed. Only x and y are kept;
    // the height is fixed at 2.
    GetPointTowardsPoint(&net, &shot, &B, std::sqrt(dx * dx + dy * dy + dz * dz) + 3.5f);
    PointCam(s, t1);
    CamPos(s, t1, bVector3(B.x, B.y, 2.0f));
    Speed(s, t1, 0.25f);
    FovDist(s, t1, -1.0f);
    Cut(s, t1);
    TargetPoint(s, t1, net);
    *t = GetARTime(t1, Whistle(m) - tS, 0.25f);
}
}  // namespace

void cEventMatcher_Brkaway::CreateScript_0(void* m, cDirScript* s, float* t)
{
    BreakawayScript(M<cEventMatcher_Brkaway>(m), s, t, 1.0f);
}

void cEventMatcher_Brkaway::CreateScript_1(void* m, cDirScript* s, float* t)
{
    BreakawayScript(M<cEventMatcher_Brkaway>(m), s, t, -1.0f);
}

// Cool goal: a goal right after a deke or a guarded puck.

cEventMatcher_CoolGoal::cEventMatcher_CoolGoal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(50, nullptr, CreateScript_0);
}

bool cEventMatcher_CoolGoal::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    // The multiplication by the team's direction turns the attacking end positive: with direction
    // -1, a y of -10 becomes 10 and passes the 7.37 limit. A record without a team fails.
    auto attacking = [](const tEvmEventData& d) {
        return d.mpTeam != nullptr && d.mv3Loc.y * static_cast<float>(d.mpTeam->m_nDirection) > BLUE;
    };
    switch (e->m_type) {
    case ET_GUARD_PUCK_SUCCEEDED:
    case ET_GUARD_PUCK_INITIATED:
    case ET_DEKE_SUCCEEDED:
    case ET_DEKE_INITIATED:
        mCool.ExtractCoolMoveEvent(e);
        if (attacking(mCool))
            mnCurstate = 1;
        break;
    case ET_SHOT:
        ExtractShotEventData(mShot, e);
        // The shot has to come less than 1.5 after the move, from the same player and team, and
        // from the attacking end. Failing any one of these clears the state, so a later shot
        // cannot use the old move.
        mnCurstate = mnCurstate == 1 && now - mCool.mfTime < gfCoolGoalMaxTime && mShot.mpTeam == mCool.mpTeam &&
                             mShot.mpPlayer == mCool.mpPlayer && attacking(mShot)
                         ? 2
                         : 0;
        break;
    case ET_GOAL:
        return CompleteOnGoal(mnCurstate == 2 && now - mCool.mfTime < GOAL_WINDOW, mGoal, e, 3);
    default:
        break;
    }
    return false;
}

void cEventMatcher_CoolGoal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_CoolGoal>(mp);
    const float tC = m.mCool.mfTime;
    // The camera starts on the side the player moves away from: going from x = -2 to a shot at x =
    // 3 puts it at x = -15.
    const bVector3 P0(Sgn(m.mCool.mv3Loc.x < m.mShot.mv3Loc.x, 15.0f), Sgn(m.mCool.mv3Loc.y <= 0.0f, 10.0f), 6.0f);
    bVector3 P1;
    // P1 lies 4 from the spot of the move in the direction of P0, so the rail at t1 brings the
    // camera in along its own line of sight.
    GetPointTowardsPoint(&m.mCool.mv3Loc, &P0, &P1, 4.0f);
    const float t0 = *t;
    SeekAbs(s, t0, tC - 1.0f);
    TargetPlayer(s, t0, Uid(m.mCool));
    FovDist(s, t0, -1.0f);
    Speed(s, t0, 0.6f);
    PointCam(s, t0);
    CamPos(s, t0, P0);
    const float t1 = GetARTime(t0, 1.0f, 0.6f);
    Speed(s, t1, 0.2f);
    Rail(s, t1, 1, P1, 0.75f);
    SeekSpeed(s, t1, 0.4f, 0.4f, 0.1f);
    // t1 is the moment of the move, and this slow part covers 0.15 of game time. The last span
    // therefore starts at tC + 0.15, and the two numbers must stay equal.
    const float t2 = GetARTime(t1, 0.15f, 0.2f);
    Speed(s, t2, 0.6f);
    TargetPuck(s, t2);
    Rail(s, t2, 1, bVector3(P1.x, P1.y, P1.z + 5.0f), 1.5f);
    *t = GetARTime(t2, Whistle(m) - (tC + 0.15f), 0.6f);
}

// Deflection.

cEventMatcher_DeflectionGoal::cEventMatcher_DeflectionGoal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(2000, Never, nullptr);
    AddReplay(2000, nullptr, CreateScript_2);
    AddReplay(2000, nullptr, CreateScript_3);
    AddReplay(2000, Never, nullptr);
    AddReplay(2000, Never, nullptr);
    AddReplay(2000, nullptr, CreateScript_6);
}

// A wrist or slap shot starts the pattern over from any state, and a deflection counts only
// straight after one. A second deflection clears it, as does any other kind of shot.
bool cEventMatcher_DeflectionGoal::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    case ET_SHOT: {
        const int type = ExtractShotReleaseType(e);
        if (type == RT_WRISTSHOT || type == RT_SLAPSHOT) {
            ExtractShotEventData(mShot, e);
            mnCurstate = 1;
        } else if (type == RT_DEFLECTED && mnCurstate == 1) {
            ExtractShotEventData(mDef, e);
            mnCurstate = 2;
        } else {
            mnCurstate = 0;
        }
        break;
    }
    case ET_GOAL:
        // The time limit runs from the original shot, not the deflection, and a deflection with no
        // known player is refused because a script needs him as its camera target.
        return CompleteOnGoal(mnCurstate == 2 && mDef.mpPlayer != nullptr && EvmNow() - mShot.mfTime < GOAL_WINDOW,
                              mGoal, e, 3);
    default:
        break;
    }
    return false;
}

void cEventMatcher_DeflectionGoal::CreateScript_2(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_DeflectionGoal>(mp);
    const float tS = m.mShot.mfTime, tD = m.mDef.mfTime;
    const float y2 = m.mShot.mv3Loc.y + 0.25f * (m.mDef.mv3Loc.y - m.mShot.mv3Loc.y);
    const float x = Sgn(m.mDef.mv3Loc.x > 0.0f, 10.0f);
    // The view passes from shooter to deflector 35 percent of the way between the two events. With
    // the shot at 10 and the deflection at 11, tm is 10.35, so the spans are 1.85 before the cut
    // and 0.65 after it.
    const float tm = tS + 0.35f * (tD - tS);
    const float t0 = *t;
    SeekAbs(s, t0, tS - 1.5f);
    TargetPlayer(s, t0, Uid(m.mShot));
    PointCam(s, t0);
    CamPos(s, t0, bVector3(x, y2, 4.0f));
    Speed(s, t0, 0.4f);
    const float t1 = GetARTime(t0, tm - (tS - 1.5f), 0.4f);
    TargetPlayer(s, t1, Uid(m.mDef));
    Zoom(s, t1, 5.0f, 0.0f);
    Cut(s, t1);
    const float t2 = GetARTime(t1, tD - tm, 0.4f);
    TargetPuck(s, t2);
    Rail(s, t2, 3, bVector3(0.0f, 0.0f, 10.0f), 1.5f);
    *t = GetARTime(t2, Whistle(m) - tD, 0.4f);
}

void cEventMatcher_DeflectionGoal::CreateScript_3(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_DeflectionGoal>(mp);
    const float tS = m.mShot.mfTime, tD = m.mDef.mfTime;
    const float x = Sgn(m.mDef.mv3Loc.x > 0.0f, 10.0f);
    const float y3 = (m.mShot.mv3Loc.y + m.mDef.mv3Loc.y) / 2.0f;
    const float t0 = *t;
    SeekAbs(s, t0, tS - 1.0f);
    TargetPlayer(s, t0, Uid(m.mShot));
    FovDist(s, t0, -1.0f);
    Speed(s, t0, 0.35f);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(x, y3, 4.0f));
    const float t1 = GetARTime(t0, 1.0f, 0.35f);
    // The speed is chosen so that the flight from shot to deflection fills 1.5 script seconds
    // whatever its real length, in step with the 1.5 given to the zoom. A gap of 0.6 gives a speed
    // of 0.4.
    const float s2 = (tD - tS) / 1.5f;
    Speed(s, t1, s2);
    TargetPuck(s, t1);
    Zoom(s, t1, 5.0f, 1.5f);
    const float t2 = GetARTime(t1, tD - tS, s2);
    Rail(s, t2, 3, bVector3(0.0f, 0.0f, 10.0f), 1.5f);
    *t = GetARTime(t2, Whistle(m) - tD, s2);
}

void cEventMatcher_DeflectionGoal::CreateScript_6(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_DeflectionGoal>(mp);
    const float tS = m.mShot.mfTime, tD = m.mDef.mfTime, tG = m.mGoal.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tS - 1.0f);
    TargetPuck(s, t0);
    Speed(s, t0, 0.5f);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(0.0f, Sgn(m.mGoal.mv3Loc.y <= 0.0f, 26.831f), 2.0f));
    // Stops 0.01 short of the deflection. One script second at speed 0.01 then covers exactly that
    // remainder while the camera turns and zooms, so game time is tD at t2 and the next span can
    // be tG - tD.
    const float t1 = GetARTime(t0, tD - 0.01f - (tS - 1.0f), 0.5f);
    Speed(s, t1, 0.01f);
    Rot(s, t1, 0.4f, 1.0f);
    Zoom(s, t1, 5.0f, 1.0f);
    const float t2 = t1 + 1.0f;
    Speed(s, t2, 0.5f);
    const float t3 = GetARTime(t2, tG - tD, 0.5f);
    HoldTarget(s, t3);
    Rail(s, t3, 3, bVector3(0.0f, 0.0f, 10.0f), 1.5f);
    *t = GetARTime(t3, Whistle(m) - tG, 0.5f);
}

// Turnover: a goal after the puck was knocked or checked loose.

cEventMatcher_Turnover_Goal::cEventMatcher_Turnover_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(50, nullptr, CreateScript_0);
    AddReplay(50, nullptr, CreateScript_1);
}

// The puck can come loose in two ways. A stick check gives state 2 and the release that follows
// gives 1; a knocked-loose release gives 3 and the matching hit gives 1. From there a pickup by
// the hitter's team leads to 4, a shot to 5 and the goal to 6, so the numbers do not follow the
// order of events.
bool cEventMatcher_Turnover_Goal::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    switch (e->m_type) {
    case ET_STICK_CHECK_SUCCEEDED:
        if (e->SubType == 3) {
            ExtractHitterEventData(mHitter, e);
            ExtractHitteeEventData(mHittee, e);
            mnCurstate = 2;
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_PUCK_RELEASED:
        if (mnCurstate == 2) {
            ExtractReleasePuckEventData(mRelPuck, e);
            mnCurstate = 1;
        } else if (e->SubType == RT_KNOCKEDLOOSE) {
            ExtractReleasePuckEventData(mRelPuck, e);
            mnCurstate = 3;
        } else if ((e->SubType == RT_WRISTSHOT || e->SubType == RT_SLAPSHOT) && mnCurstate == 4) {
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_HIT_SUCCEEDED:
        if (mnCurstate == 3) {
            ExtractHitteeEventData(mHittee, e);
            // Here the release is reported before the hit, and the two are paired by an exactly
            // equal time and the same player. A hit on somebody else leaves state 3 waiting.
            if (mHittee.mfTime == mRelPuck.mfTime && mHittee.mpPlayer == mRelPuck.mpPlayer) {
                ExtractHitterEventData(mHitter, e);
                mnCurstate = 1;
            }
        }
        break;
    case ET_TURNOVER:
    case ET_PUCK_STOLEN:
    case ET_PUCK_PICKED_UP:
        if (mnCurstate == 1) {
            ExtractGetPuckEventData(mPickup, e);
            // The hitter's own team has to gain the puck less than 2 after it came loose: a
            // release at 10 and a pickup at 11.9 go on, a pickup at 12 resets.
            mnCurstate = mPickup.mpTeam == mHitter.mpTeam && mPickup.mfTime - mRelPuck.mfTime < 2.0f ? 4 : 0;
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_SHOT:
        if (mnCurstate == 4) {
            ExtractShotEventData(mShot, e);
            mnCurstate = 5;
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_GOAL:
        if (mnCurstate == 5 && now - mHitter.mfTime < GOAL_WINDOW) {
            ExtractReleasePuckEventData(mGoal, e);
            // Second limit, counted from the release, in addition to the one from the hit. Failing
            // it falls through to the reset.
            if (mGoal.mfTime - mRelPuck.mfTime < GOAL_WINDOW) {
                mnCurstate = 6;
                return IsReplayable();
            }
        }
        mnCurstate = 0;
        break;
    default:
        break;
    }
    return false;
}

void cEventMatcher_Turnover_Goal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Turnover_Goal>(mp);
    const float tH = m.mHittee.mfTime, tK = m.mPickup.mfTime;
    const bVector3 H = m.mHittee.mv3Loc, K = m.mPickup.mv3Loc;
    const float dx = K.x - H.x, dy = K.y - H.y, dz = K.z - H.z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Camera offset of 10 in the direction from the hit to the pickup, at a fixed height of 6. A
    // hit at (0, 0, 0) and a pickup at (3, 4, 0) give (6, 8, 6). When both are at one spot the
    // camera sits directly above.
    const bVector3 o(l > 0.0f ? 10.0f * dx / l : 0.0f, l > 0.0f ? 10.0f * dy / l : 0.0f, 6.0f);
    const float t0 = *t;
    SeekAbs(s, t0, tH - 1.0f);
    TargetPlayer(s, t0, Uid(m.mHittee));
    Follow(s, t0, Uid(m.mHittee), o);
    Speed(s, t0, 0.4f);
    const float t1 = GetARTime(t0, 1.1f, 0.4f);
    Speed(s, t1, 0.1f);
    Rot(s, t1, 0.5f, 1.0f);
    Zoom(s, t1, 5.0f, 1.0f);
    for (float at : {t1 + 1.0f, t1 + 2.0f}) {
        Speed(s, at, 0.4f);
        TargetPuck(s, at);
    }
    const float t2 = GetARTime(t1 + 2.0f, tK - (tH + 0.3f), 0.4f);
    Zoom(s, t2, 5.0f, 0.25f);
    *t = GetARTime(t2, Whistle(m) - tK, 0.4f);
}

void cEventMatcher_Turnover_Goal::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Turnover_Goal>(mp);
    const float tH = m.mHittee.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tH - 0.5f);
    TargetPlayer(s, t0, Uid(m.mHitter));
    PointCam(s, t0);
    CamPos(s, t0, bVector3(Sgn(m.mHittee.mv3Loc.x > 0.0f, 8.0f), Sgn(m.mGoal.mv3Loc.y <= 0.0f, 5.0f), 8.0f));
    Speed(s, t0, 0.4f);
    Zoom(s, t0, 6.0f, 0.0f);
    // From 0.5 before the hit, 0.75 of game time ends at tH + 0.25, where the view changes from
    // hitter to puck and where the closing span begins.
    const float t1 = GetARTime(t0, 0.75f, 0.4f);
    TargetPuck(s, t1);
    Zoom(s, t1, 10.0f, 0.5f);
    *t = GetARTime(t1, Whistle(m) - (tH + 0.25f), 0.4f);
}

// Rebound.

cEventMatcher_ReboundGoal::cEventMatcher_ReboundGoal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(50, nullptr, CreateScript_0);
    AddReplay(50, nullptr, CreateScript_1);
    AddReplay(50, nullptr, CreateScript_2);
}

// The chain is shot, save by the other side, pickup by the shooting side, second shot, goal. A
// second shot taken without a recorded pickup does not count as a rebound and opens a new chain
// instead.
bool cEventMatcher_ReboundGoal::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    switch (e->m_type) {
    case ET_SHOT:
        if (mnCurstate == 3 && SameSide(mShot0, e) && now - mPickup.mfTime < mfMaxTime_PickupToShot2) {
            ExtractShotEventData(mShot1, e);
            mnCurstate = 4;
        } else {
            ExtractShotEventData(mShot0, e);
            mpTeam = mShot0.mpTeam;
            mnCurstate = 1;
        }
        break;
    case ET_EVM_SAVE:
        if ((mnCurstate == 1 || mnCurstate == 4) && !SameSide(mShot0, e)) {
            // A save on the second shot keeps the chain alive: that shot becomes the first one, so
            // another rebound can still match and the scripts start from the latest pair. The copy
            // is needed because mShot1 will be overwritten by the next shot.
            if (mnCurstate == 4)
                mShot0 = mShot1;
            ExtractSaveEventData(mSave, e);
            mnCurstate = 2;
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_PUCK_PICKED_UP:
        if (mnCurstate == 2 && SameSide(mShot0, e) && now - mSave.mfTime < mfMaxTime_SaveToPickup) {
            ExtractGetPuckEventData(mPickup, e);
            mnCurstate = 3;
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_GOAL:
        return CompleteOnGoal(mnCurstate == 4 && SameSide(mShot0, e) && now - mShot1.mfTime < GOAL_WINDOW, mGoal, e, 5);
    default:
        break;
    }
    return false;
}

namespace {
// Begins with a camera behind the net, at 26 against the net point's 23.831, and moves at game
// time switchAt to one in front of it at 14.37. Callers add the closing section themselves.
void ReboundScript(cEventMatcher_ReboundGoal& m, cDirScript* s, float* t, float k2x, float switchAt)
{
    const float Y = m.mGoal.mv3Loc.y;
    cEventMatcher::BasicReplay_StaticObject_StaticObject(
        s, t, 0.4f, m.mShot0.mfTime - 1.0f, bVector3(0.0f, Sgn(Y <= 0.0f, 26.0f), 2.5f), PUCK, -1.0f, switchAt,
        bVector3(k2x, Sgn(Y <= 0.0f, 14.37f), 3.0f), PUCK, -1.0f);
}
}  // namespace

void cEventMatcher_ReboundGoal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_ReboundGoal>(mp);
    const float X1 = m.mShot1.mv3Loc.x;
    // The second camera is 5 from the shooter towards the middle, and may cross it: a shot at x =
    // 6 gives 1, one at x = 2 gives -3.
    ReboundScript(m, s, t, X1 <= 0.0f ? X1 + 5.0f : X1 - 5.0f, m.mShot1.mfTime - 0.05f);
    *t = GetARTime(*t, Whistle(m) - (m.mPickup.mfTime + 0.05f), 0.4f);
}

void cEventMatcher_ReboundGoal::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_ReboundGoal>(mp);
    const float X1 = m.mShot1.mv3Loc.x;
    // The switch is tied to the save instead of the second shot, so the pickup is seen from the
    // front. The same save time plus 0.25 starts the closing span.
    ReboundScript(m, s, t, X1 <= 0.0f ? X1 + 4.0f : X1 - 4.0f, m.mSave.mfTime + 0.25f);
    *t = GetARTime(*t, Whistle(m) - (m.mSave.mfTime + 0.25f), 0.4f);
}

void cEventMatcher_ReboundGoal::CreateScript_2(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_ReboundGoal>(mp);
    const float a = m.mShot0.mfTime - 0.5f;
    const float t0 = *t;
    SeekAbs(s, t0, a);
    Cut(s, t0);
    Speed(s, t0, 0.5f);
    CamPos(s, t0, bVector3(0.0f, Sgn(m.mGoal.mv3Loc.y < 0.0f, 28.831f), 12.0f));
    TargetPuck(s, t0);
    *t = GetARTime(t0, Whistle(m) - a, 0.5f);
}

// Wraparound.

cEventMatcher_Wraparound::cEventMatcher_Wraparound(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(1001, nullptr, CreateScript_0);
    AddReplay(1001, nullptr, CreateScript_1);
    AddReplay(1001, nullptr, CreateScript_2);
}

bool cEventMatcher_Wraparound::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    case ET_SHOT:
        if (ExtractShotReleaseType(e) == RT_WRAPAROUND) {
            ExtractShotEventData(mShot, e);
            mpTeam = mShot.mpTeam;
            mnCurstate = 1;
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_GOAL:
        // The shot before the goal has to be the wraparound itself, since any other kind of shot
        // clears the state.
        if (mnCurstate == 1 && EvmNow() - mShot.mfTime < GOAL_WINDOW) {
            ExtractPuckEventData(mGoal, e);
            mnCurstate = 2;
            return IsReplayable();
        }
        mnCurstate = 0;
        break;
    default:
        break;
    }
    return false;
}

namespace {
// The scripts that share this supply two cameras and an aim point. The switch is at tS - 0.75, and
// that value appears again in the closing span, so the two must match.
void WrapScript(cEventMatcher_Wraparound& m, cDirScript* s, float* t, bVector3 k1, bVector3 k2, bVector3 p)
{
    const float tS = m.mShot.mfTime;
    cEventMatcher::BasicReplay_StaticObject_StaticPoint(s, t, 0.5f, tS - 3.0f, k1, PUCK, -1.0f, tS - 0.75f, k2, p,
                                                        -1.0f);
    *t = GetARTime(*t, Whistle(m) - (tS - 0.75f), 0.5f);
}
}  // namespace

void cEventMatcher_Wraparound::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Wraparound>(mp);
    const float x = m.mShot.mv3Loc.x, y = m.mShot.mv3Loc.y;
    WrapScript(m, s, t, bVector3(Sgn(x <= 0.0f, 10.0f), Sgn(y <= 0.0f, 12.37f), 8.0f),
               bVector3(0.0f, Sgn(y <= 0.0f, 23.331f), 6.0f), bVector3(0.0f, Sgn(y <= 0.0f, NET_Y), 0.0f));
}

// Starts behind the net on the shooter's side, then moves close to the opposite post area and aims
// 1 off centre towards the side he shot from.
void cEventMatcher_Wraparound::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Wraparound>(mp);
    const float x = m.mShot.mv3Loc.x, y = m.mShot.mv3Loc.y;
    WrapScript(m, s, t, bVector3(Sgn(x <= 0.0f, 9.0f), Sgn(y <= 0.0f, 25.0f), 5.0f),
               bVector3(Sgn(x > 0.0f, 2.5f), Sgn(y <= 0.0f, 24.081f), 2.0f),
               bVector3(Sgn(x <= 0.0f, 1.0f), Sgn(y <= 0.0f, NET_Y), 0.0f));
}

void cEventMatcher_Wraparound::CreateScript_2(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Wraparound>(mp);
    const float x = m.mShot.mv3Loc.x, y = m.mShot.mv3Loc.y, tS = m.mShot.mfTime, tG = m.mGoal.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tS - 2.0f);
    TargetPuck(s, t0);
    Speed(s, t0, 0.5f);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(Sgn(x > 0.0f, 9.0f), Sgn(y <= 0.0f, BLUE), 5.0f));
    // From tS - 2, a span of 1.75 ends at tS - 0.25, which is where the zoom begins and where the
    // span up to the goal is counted from.
    const float t1 = GetARTime(t0, 1.75f, 0.5f);
    Zoom(s, t1, 3.5f, 0.5f);
    const float t2 = GetARTime(t1, tG - (tS - 0.25f), 0.5f);
    HoldTarget(s, t2);
    HoldCam(s, t2);
    *t = GetARTime(t2, Whistle(m) - tG, 0.5f);
}

// Give-and-go: a pass, the return pass to the first passer, his shot and goal.

cEventMatcher_GiveNGo_Goal::cEventMatcher_GiveNGo_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(100, nullptr, CreateScript_1);
}

// State 1 is the first pass in flight, 2 received, 3 the return pass in flight, 4 received by the
// first passer and 5 his shot. A pass released in any state but 2 begins a new chain.
bool cEventMatcher_GiveNGo_Goal::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    switch (e->m_type) {
    case ET_PASSRELEASED:
        if (mnCurstate == 2) {
            ExtractPassReleasedData(mPass2, e);
            mnCurstate = 3;
        } else {
            ExtractPassReleasedData(mPass1, e);
            mnCurstate = 1;
        }
        break;
    case ET_PASSCOMPLETED:
        if (mnCurstate == 1) {
            ExtractPassReceivedData(mGetPuck1, e);
            mnCurstate = 2;
        } else if (mnCurstate == 3) {
            ExtractPassReceivedData(mGetPuck2, e);
            if (mGetPuck2.mpPlayer == mPass1.mpPlayer) {
                mnCurstate = 4;
            } else {
                // If the second pass goes to a third player, it becomes the first pass of a new
                // chain. After A to B to C the stored pass is B's, so a return from C to B still
                // completes the pattern. Both records move together, as the script places its
                // camera where the first pass was received.
                mnCurstate = 2;
                mPass1 = mPass2;
                mGetPuck1 = mGetPuck2;
            }
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_PUCK_RELEASED:
        // A pass or shot also releases the puck, so states 1, 3 and 4 let it through. In state 2 a
        // release resets, which means ET_PASSRELEASED for the return pass must arrive before its
        // ET_PUCK_RELEASED.
        if (mnCurstate != 1 && mnCurstate != 3 && mnCurstate != 4)
            mnCurstate = 0;
        break;
    case ET_SHOT:
        // The shot may come up to and including 4 after the first pass, and the goal must follow
        // less than 5 after that same pass.
        if (mnCurstate == 4 && now - mPass1.mfTime <= 4.0f) {
            ExtractShotEventData(mShot, e);
            mnCurstate = mShot.mpPlayer == mPass1.mpPlayer ? 5 : 0;
        } else {
            mnCurstate = 0;
        }
        break;
    case ET_GOAL:
        return CompleteOnGoal(mnCurstate == 5 && now - mPass1.mfTime < GOAL_WINDOW, mGoal, e, 6);
    default:
        break;
    }
    return false;
}

void cEventMatcher_GiveNGo_Goal::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_GiveNGo_Goal>(mp);
    const float tP1 = m.mPass1.mfTime, tS = m.mShot.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tP1 - 1.0f);
    TargetPlayer(s, t0, Uid(m.mShot));
    PointCam(s, t0);
    // The camera stands where the first pass was received and watches the eventual scorer, so the
    // return pass leaves from near the camera.
    CamPos(s, t0, bVector3(m.mGetPuck1.mv3Loc.x, m.mGetPuck1.mv3Loc.y, 3.5f));
    Speed(s, t0, 0.4f);
    const float t1 = GetARTime(t0, tS + 0.05f - (tP1 - 1.0f), 0.4f);
    TargetPoint(s, t1, bVector3(0.0f, Sgn(m.mGoal.mv3Loc.y <= 0.0f, NET_Y), 0.0f));
    Zoom(s, t1, 5.0f, 0.0f);
    Cut(s, t1);
    *t = GetARTime(t1, Whistle(m) - (tS + 0.05f), 0.4f);
}

// Bad angle.

cEventMatcher_BadAngle_Goal::cEventMatcher_BadAngle_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(1000, nullptr, CreateScript_0);
}

bool cEventMatcher_BadAngle_Goal::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    case ET_SHOT:
        ExtractShotEventData(mShot, e);
        // A shot within 2 of the centre line is never a bad angle. Beyond that it has to be taken
        // from more than 22.581 up the rink, 1.25 short of the net point: x = 3 at 23 qualifies, x
        // = 2 at 23 does not.
        if (std::fabs(mShot.mv3Loc.x) <= 2.0f)
            mnCurstate = 0;
        else
            mnCurstate = YOf(mShot) > 22.581f ? 1 : 0;
        break;
    case ET_GOAL:
        // No time limit is applied here; the state holds until the next shot, and the shooter's
        // team is handed over together with the goal event.
        return CompleteOnGoalBy(mnCurstate == 1, mShot.mpTeam, mGoal, e, 2);
    default:
        break;
    }
    return false;
}

void cEventMatcher_BadAngle_Goal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_BadAngle_Goal>(mp);
    const float x = m.mShot.mv3Loc.x, y = m.mShot.mv3Loc.y, tS = m.mShot.mfTime;
    BasicReplay_StaticObject_StaticPoint(s, t, 0.45f, tS - 2.0f, bVector3(0.0f, Sgn(y <= 0.0f, 13.831f), 4.0f), PUCK,
                                         -1.0f, tS, bVector3(Sgn(x > 0.0f, 5.0f), Sgn(y <= 0.0f, 21.331f), 3.0f),
                                         bVector3(Sgn(x <= 0.0f, 8.0f), Sgn(y <= 0.0f, NET_Y), 0.0f), -1.0f);
    *t = GetARTime(*t, Whistle(m) - tS, 0.45f);
}

// Point shot.

cEventMatcher_PointShot_Goal::cEventMatcher_PointShot_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(50, nullptr, CreateScript_0);
    AddReplay(50, Never, nullptr);
    AddReplay(50, Never, nullptr);
    AddReplay(50, nullptr, CreateScript_4);
}

bool cEventMatcher_PointShot_Goal::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    // Any pickup between the shot and the goal cancels the match, whichever team makes it.
    case ET_PUCK_PICKED_UP:
        mnCurstate = 0;
        break;
    case ET_SHOT:
        ExtractShotEventData(mShot, e);
        mnCurstate = mShot.IsOnPoint(5.0f) ? 1 : 0;
        break;
    case ET_GOAL:
        return CompleteOnGoalBy(mnCurstate == 1 && EvmNow() - mShot.mfTime < GOAL_WINDOW, mShot.mpTeam, mGoal, e, 2);
    default:
        break;
    }
    return false;
}

// One camera throughout, with the zoom placed 0.5 before the shot and the hold at the goal. The
// closing span starts at tG because that is the last time given to the helper.
void cEventMatcher_PointShot_Goal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_PointShot_Goal>(mp);
    const float tS = m.mShot.mfTime, tG = m.mGoal.mfTime;
    BasicReplay_StaticObject_Zoom_Hold(
        s, t, 0.5f, tS - 2.0f,
        bVector3(Sgn(m.mShot.mv3Loc.x > 0.0f, 11.658f), Sgn(m.mGoal.mv3Loc.y <= 0.0f, BLUE), 6.0f), PUCK, tS - 0.5f,
        0.25f, 5.0f, tG);
    *t = GetARTime(*t, Whistle(m) - tG, 0.5f);
}

void cEventMatcher_PointShot_Goal::CreateScript_4(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_PointShot_Goal>(mp);
    const float tS = m.mShot.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tS - 1.0f);
    Speed(s, t0, 0.5f);
    TargetPuck(s, t0);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(0.0f, Sgn(m.mGoal.mv3Loc.y < 0.0f, 28.831f), 3.0f));
    const float t1 = GetARTime(t0, 1.0f, 0.5f);
    Rail(s, t1, 3, bVector3(0.0f, 0.0f, 10.0f), 1.5f);
    *t = GetARTime(t1, Whistle(m) - tS, 0.5f);
}

// One-man rush.

cEventMatcher_OneManRush_Goal::cEventMatcher_OneManRush_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(100, nullptr, CreateScript_0);
}

// Every gain of the puck restarts the rush: deep in the player's own end it gives state 1,
// anywhere else it gives 0. A teammate receiving a pass further up therefore ends it.
bool cEventMatcher_OneManRush_Goal::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    case ET_PASSCOMPLETED:
    case ET_PUCK_PICKED_UP:
        ExtractGetPuckEventData(mGetPuck, e);
        mnCurstate = YOf(mGetPuck) < -BLUE ? 1 : 0;
        break;
    case ET_SHOT: {
        // The state is read and cleared before the checks, so a failed check leaves 0 without a
        // reset of its own. The goal case does the same.
        const int was = mnCurstate;
        mnCurstate = 0;
        if (was == 1) {
            ExtractShotEventData(mShot, e);
            if (mShot.mpTeam == mGetPuck.mpTeam && YOf(mShot) > 0.0f)
                mnCurstate = 4;
        }
        break;
    }
    case ET_GOAL: {
        const int was = mnCurstate;
        mnCurstate = 0;
        if (was == 4 && EvmNow() - mGetPuck.mfTime < 6.0f) {
            ExtractGoalEventData(mGoal, e);
            mnCurstate = 5;
            return IsReplayable();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void cEventMatcher_OneManRush_Goal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_OneManRush_Goal>(mp);
    const float tK = m.mGetPuck.mfTime, tS = m.mShot.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tK - 0.5f);
    // The camera is at the end away from the goal, 1 short of the net point there, so the rush
    // moves away from it.
    CamPos(s, t0, bVector3(0.0f, Sgn(m.mGoal.mv3Loc.y > 0.0f, 22.831f), 8.0f));
    TargetPuck(s, t0);
    Speed(s, t0, 0.5f);
    // One second of game time from tK - 0.5 ends at tK + 0.5, the origin of the next span. The
    // second zoom then falls 0.05 after the shot.
    const float t1 = GetARTime(t0, 1.0f, 0.5f);
    Zoom(s, t1, 8.0f, 0.5f);
    const float t2 = GetARTime(t1, tS + 0.05f - (tK + 0.5f), 0.5f);
    Zoom(s, t2, 4.0f, 0.25f);
    *t = GetARTime(t2, Whistle(m) - (tS + 0.05f), 0.5f);
}

// Breakout.

cEventMatcher_Breakout_Goal::cEventMatcher_Breakout_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(100, nullptr, CreateScript_0);
}

bool cEventMatcher_Breakout_Goal::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    case ET_PASSRELEASED: {
        // Read into a local first, so that a later pass from further up the rink does not
        // overwrite mPass1, which supplies the start of the time limit and the replay.
        tEvmEventData pass;
        ExtractPassReleasedData(pass, e);
        if (YOf(pass) < -BLUE) {
            mPass1 = pass;
            mnCurstate = 1;
        } else if (mnCurstate != 0 && pass.mpTeam != mPass1.mpTeam) {
            mnCurstate = 0;
        }
        break;
    }
    case ET_PUCK_PICKED_UP:
        if (mnCurstate != 0 && !SameSide(mPass1, e))
            mnCurstate = 0;
        break;
    case ET_TURNOVER:
    case ET_PUCK_STOLEN:
        mnCurstate = 0;
        break;
    case ET_SHOT: {
        const int was = mnCurstate;
        mnCurstate = 0;
        // State 2 is accepted as well, so a follow-up shot by the same team replaces the stored
        // one. One from outside the attacking end, or by the other team, drops the pattern.
        if (was == 1 || was == 2) {
            ExtractShotEventData(mShot, e);
            if (mShot.mpTeam == mPass1.mpTeam && YOf(mShot) > BLUE)
                mnCurstate = 2;
        }
        break;
    }
    case ET_GOAL: {
        const int was = mnCurstate;
        mnCurstate = 0;
        if (was == 2) {
            ExtractGoalEventData(mGoal, e);
            // The scorer's team must be the shooter's, and the whole move from the pass to the
            // goal has to take less than 6.
            if (mGoal.mpTeam == mShot.mpTeam && EvmNow() - mPass1.mfTime < 6.0f) {
                mnCurstate = 3;
                return IsReplayable();
            }
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void cEventMatcher_Breakout_Goal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Breakout_Goal>(mp);
    const float tP = m.mPass1.mfTime, tS = m.mShot.mfTime;
    const float xc = Sgn(m.mShot.mv3Loc.x > 0.0f, 13.658f);
    const float t0 = *t;
    SeekAbs(s, t0, tP - 0.5f);
    Speed(s, t0, 0.5f);
    TargetPuck(s, t0);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(xc, m.mPass1.mv3Loc.y, 6.0f));
    Zoom(s, t0, 12.5f, 0.0f);
    const float t1 = GetARTime(t0, 0.75f, 0.5f);
    // The rail runs alongside the play from the pass's y to the shot's y. Its duration is in
    // script time, so the game span is divided by the speed: a pass at 10 and a shot at 13 give
    // 2.75 / 0.5 = 5.5, which makes the camera arrive as the shot is taken.
    Rail(s, t1, 1, bVector3(xc, m.mShot.mv3Loc.y, 6.0f), (tS - (tP + 0.25f)) / 0.5f);
    *t = GetARTime(t1, Whistle(m) - (tP + 0.25f), 0.5f);
}

// Generic: every goal soon after a shot.

cEventMatcher_Generic_Goal::cEventMatcher_Generic_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(10, nullptr, CreateScript_0);
    AddReplay(10, nullptr, CreateScript_1);
    AddReplay(10, Never, nullptr);
    AddReplay(10, nullptr, CreateScript_3);
    for (int i = 0; i < 4; ++i)
        AddReplay(10, Never, nullptr);
    AddReplay(9999, CanReplay_UserReplay, CreateScript_UserReplay);
}

// Needs no state: the time of the latest shot is enough, and neither the team nor the kind of shot
// is examined.
bool cEventMatcher_Generic_Goal::TriggerEvent(tEvent* e)
{
    if (e->m_type == ET_SHOT) {
        ExtractShotEventData(mShot, e);
    } else if (e->m_type == ET_GOAL && EvmNow() - mShot.mfTime < GOAL_WINDOW) {
        ExtractGoalEventData(mGoal, e);
        return IsReplayable();
    }
    return false;
}

// Makes the user script eligible only while the manager exists and is running a user replay; the
// null check must come first.
int cEventMatcher_Generic_Goal::CanReplay_UserReplay(void*)
{
    return pAutoReplayManager != nullptr && pAutoReplayManager->mbIsUserReplay;
}

namespace {
// Follows from 3 before the goal, and the 3.0 span ends exactly at the goal, where the camera is
// held. The callers choose only the offset.
void GenericFollow(cEventMatcher_Generic_Goal& m, cDirScript* s, float* t, bVector3 offset)
{
    const float tG = m.mGoal.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tG - 3.0f);
    TargetPuck(s, t0);
    Speed(s, t0, 0.5f);
    Follow(s, t0, -2, offset);
    SeekSpeed(s, t0, 0.25f, 0.25f, 0.05f);
    const float t1 = GetARTime(t0, 3.0f, 0.5f);
    HoldCam(s, t1);
    *t = GetARTime(t1, Whistle(m) - tG, 0.5f);
}
}  // namespace

void cEventMatcher_Generic_Goal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Generic_Goal>(mp);
    GenericFollow(m, s, t, bVector3(Sgn(m.mShot.mv3Loc.x > 0.0f, 6.0f), 0.0f, 4.0f));
}

void cEventMatcher_Generic_Goal::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Generic_Goal>(mp);
    GenericFollow(m, s, t, bVector3(0.0f, Sgn(m.mGoal.mv3Loc.y > 0.0f, 8.0f), 4.0f));
}

void cEventMatcher_Generic_Goal::CreateScript_3(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Generic_Goal>(mp);
    const float tG = m.mGoal.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tG - 4.0f);
    TargetPuck(s, t0);
    Speed(s, t0, 0.5f);
    PointCam(s, t0);
    FovDist(s, t0, 12.0f);
    const float t1 = GetARTime(t0, 2.0f, 0.5f);
    PointCam(s, t1);
    FovDist(s, t1, 5.0f);
    const float t2 = GetARTime(t1, 4.0f, 0.5f);
    HoldTarget(s, t2);
    *t = GetARTime(t2, Whistle(m) - tG, 0.5f);
}

void cEventMatcher_Generic_Goal::CreateScript_UserReplay(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Generic_Goal>(mp);
    const float tG = m.mGoal.mfTime;
    // Takes the later of 4 before the goal and just after the faceoff, so the replay never reaches
    // back past the start of play. With a faceoff at 10 and a goal at 12, it starts at 10.05
    // rather than 8. The closing span uses the same value.
    const float a = tG - 4.0f > m.mFaceoff.mfTime + 0.05f ? tG - 4.0f : m.mFaceoff.mfTime + 0.05f;
    const float t0 = *t;
    SeekAbs(s, t0, a);
    TargetPuck(s, t0);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(15.0f, Sgn(m.mGoal.mv3Loc.y <= 0.0f, BLUE), 7.0f));
    Speed(s, t0, 0.4f);
    UserCam(s, t0);
    SeekSpeed(s, t0, 0.5f, 0.5f, 0.5f);
    *t = GetARTime(t0, Whistle(m) - a, 0.4f);
}

// Unmatched: every goal.

cEventMatcher_Unmatched_Goal::cEventMatcher_Unmatched_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(1, nullptr, CreateScript_0);
}

// Returns true for every goal without asking IsReplayable, so a goal is reported even when
// noReplays left the matcher without a script.
bool cEventMatcher_Unmatched_Goal::TriggerEvent(tEvent* e)
{
    if (e->m_type != ET_GOAL)
        return false;
    ExtractGoalEventData(mGoal, e);
    return true;
}

void cEventMatcher_Unmatched_Goal::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Unmatched_Goal>(mp);
    const float tG = m.mGoal.mfTime;
    const float t0 = *t;
    Cut(s, t0);
    SeekAbs(s, t0, tG - 3.0f);
    TargetPuck(s, t0);
    Speed(s, t0, 0.5f);
    Follow(s, t0, -2, bVector3(0.0f, Sgn(m.mGoal.mv3Loc.y > 0.0f, 15.0f), 5.0f));
    // The span equals the 3.0 of the seek, so the camera stops at the goal. Changing one means
    // changing the other.
    const float t1 = GetARTime(t0, 3.0f, 0.5f);
    HoldCam(s, t1);
    *t = GetARTime(t1, Whistle(m) - tG, 0.5f);
}

// Quick goal: soon after a faceoff.

cEventMatcher_Quick_Goal::cEventMatcher_Quick_Goal(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(2, Never, nullptr);
    AddReplay(2, nullptr, CreateScript_1);
}

// Gives the index of the team opposite the one stored in the goal record: 0 becomes 1 and 1
// becomes 0. A negative index, meaning no team, comes back as -1 rather than being turned into 2.
int cEventMatcher_Quick_Goal::GetTeam()
{
    const int scored = mGoal.Team();
    return scored < 0 ? -1 : 1 - scored;
}

bool cEventMatcher_Quick_Goal::TriggerEvent(tEvent* e)
{
    if (e->m_type == ET_SHOT) {
        ExtractShotEventData(mShot, e);
        // The limit for a quick goal is counted from the faceoff, and no shot is required: state 2
        // only records that one was seen.
        mnCurstate = 2;
    } else if (e->m_type == ET_GOAL && EvmNow() - mFaceoff.mfTime < 7.5f) {
        mShot.mpTeam = nullptr;
        if (mnCurstate == 2) {
            mShot.mpPlayer = nullptr;
            mShot.mnRosterId = 0;
        }
        ExtractGoalEventData(mGoal, e);
        mnCurstate = 3;
        return true;
    }
    return false;
}

void cEventMatcher_Quick_Goal::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Quick_Goal>(mp);
    const float tF = m.mFaceoff.mfTime;
    // Starts 0.1 after the faceoff, in line with its spot in x but at the end away from the goal:
    // for a goal at y = 20 the camera is at y = -23.831. The closing span begins at the same tF +
    // 0.1.
    BasicReplay_StaticObject(s, t, 0.4f, tF + 0.1f,
                             bVector3(m.mFaceoff.mv3Loc.x, Sgn(m.mGoal.mv3Loc.y > 0.0f, NET_Y), 10.0f), PUCK, 7.5f);
    *t = GetARTime(*t, Whistle(m) - (tF + 0.1f), 0.4f);
}
