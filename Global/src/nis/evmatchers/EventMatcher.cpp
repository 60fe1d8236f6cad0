/*
 * Gives the event matchers their shared tools: reading game events into tEvmEventData, judging
 * whether play can be replayed, locking highlights and writing camera scripts for replays. The
 * Extract functions turn an event into side, player, place and time, stamped with the replay
 * buffer's clock, so a matcher's times can serve directly as seek points or highlight bounds. The
 * goal helpers move a matcher's mnCurstate when a goal arrives. The BasicReplay methods build
 * shots from the small writers in dir, passing along a script time that some of them advance.
 */
#include "Global/src/nis/evmatchers/EventMatcher.h"

#include <cmath>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"

// Play must have run longer than this since the last faceoff, by the replay buffer's clock. After
// a faceoff at 20.0, IsReplayable turns true only past 24.75.
float gfMinPlayTimeForReplay = 4.75f;

// Eight directions an eighth of a turn apart, starting at +y and turning through +x, each with the
// same z of 1. They are not unit vectors, so scaling one gives an offset longer than the scale.
const bVector3 cEventMatcher::v3CamAngles[8] = {
    {0.0f, 1.0f, 1.0f},  {0.7f, 0.7f, 1.0f},   {1.0f, 0.0f, 1.0f},  {0.7f, -0.7f, 1.0f},
    {0.0f, -1.0f, 1.0f}, {-0.7f, -0.7f, 1.0f}, {-1.0f, 0.0f, 1.0f}, {-0.7f, 0.7f, 1.0f},
};

namespace {

constexpr float BLUE_LINE = 7.37f;
constexpr float DEFAULT_HALF_WINDOW = 2.0f;

// The origin stands in when there is no puck, so callers cannot tell that case from a puck at
// centre.
bVector3 PuckPos()
{
    if (pPuck == nullptr)
        return bVector3(0.0f, 0.0f, 0.0f);
    const bVector4& p = pPuck->Current().v4Position;
    return bVector3(p.x, p.y, p.z);
}

bVector3 PlayerPos(tPlayer* p)
{
    if (p == nullptr)
        return bVector3(0.0f, 0.0f, 0.0f);
    const bVector4& v = p->Current().a.v4Position;
    return bVector3(v.x, v.y, v.z);
}

// Zero is the home side; any other value is away.
tTeam* SideFromTeamWord(int team)
{
    return team != 0 ? pAway : pHome;
}

// Keeps the replay id and roster number beside the pointer; without a player both become 0.
void SetPlayer(tEvmEventData& d, tPlayer* p)
{
    d.mpPlayer = p;
    d.muReplayUid = p != nullptr ? p->uReplayUID : 0;
    d.mnRosterId = p != nullptr ? p->nRosterNumber : 0;
}

// The side from Team; the player by the roster number in the low byte.
void FromTeamAndRoster(tEvmEventData& d, tEvent* e)
{
    d.mpTeam = SideFromTeamWord(e->Team);
    SetPlayer(d, d.mpTeam != nullptr ? d.mpTeam->GetPlayerFromRosterNumber(e->Players[0] & 0xFF) : nullptr);
}

// The code carries side and player together, unlike the Team word and roster number that
// FromTeamAndRoster reads.
void FromCode(tEvmEventData& d, int code)
{
    tTeam* team = nullptr;
    tPlayer* player = nullptr;
    DecodeTeamAndPlayer(code, &team, &player);
    d.mpTeam = team;
    SetPlayer(d, player);
}

}  // namespace

// The clock of the recording, not of the match; 0 without a buffer.
float EvmNow()
{
    return pNewReplayBuffer != nullptr ? pNewReplayBuffer->mfTime : 0.0f;
}

// Answers -1 when the event has no side.
int tEvmEventData::Team() const
{
    return mpTeam != nullptr ? mpTeam->m_nTeamType : -1;
}

// Measured in the team's own direction and inclusive at both ends: with a margin of 3, y must lie
// from 7.37 to 10.37 after TeamY has turned it.
bool tEvmEventData::IsOnPoint(float margin) const
{
    const float y = TeamY(mpTeam, mv3Loc.y);
    return y >= BLUE_LINE && y <= BLUE_LINE + margin;
}

void tEvmEventData::ExtractCoolMoveEvent(tEvent* e)
{
    FromTeamAndRoster(*this, e);
    mv3Loc = PuckPos();
    mfTime = EvmNow();
}

void ExtractReleasePuckEventData(tEvmEventData& d, tEvent* e)
{
    FromTeamAndRoster(d, e);
    d.mv3Loc = PuckPos();
    d.mfTime = EvmNow();
}

void ExtractPassReleasedData(tEvmEventData& d, tEvent* e)
{
    ExtractReleasePuckEventData(d, e);
}

void ExtractShotEventData(tEvmEventData& d, tEvent* e)
{
    FromTeamAndRoster(d, e);
    // Replaces the number SetPlayer stored with the event's whole word, so a number remains even
    // when no player was found.
    d.mnRosterId = e->Players[0];
    d.mv3Loc = PuckPos();
    d.mfTime = EvmNow();
}

// In a hit event Players[1] holds the code of the player who hits and Players[0] that of the
// player who is hit. The place is that player's own position, not the puck's.
void ExtractHitterEventData(tEvmEventData& d, tEvent* e)
{
    FromCode(d, e->Players[1]);
    d.mv3Loc = PlayerPos(d.mpPlayer);
    d.mfTime = EvmNow();
}

void ExtractHitteeEventData(tEvmEventData& d, tEvent* e)
{
    FromCode(d, e->Players[0]);
    d.mv3Loc = PlayerPos(d.mpPlayer);
    d.mfTime = EvmNow();
}

// Players[0] is a combined code here, whereas the release events keep a roster number in its low
// byte.
void ExtractPassReceivedData(tEvmEventData& d, tEvent* e)
{
    FromCode(d, e->Players[0]);
    d.mv3Loc = PuckPos();
    d.mfTime = EvmNow();
}

void ExtractGetPuckEventData(tEvmEventData& d, tEvent* e)
{
    ExtractPassReceivedData(d, e);
}

void ExtractSaveEventData(tEvmEventData& d, tEvent* e)
{
    d.mpTeam = SideFromTeamWord(e->Team);
    FromCode(d, e->Players[0]);
    // The place comes from the event itself, not from where the puck is now.
    d.mv3Loc = e->v3Location;
    d.mfTime = EvmNow();
}

// Fills in side, place and time only; the player fields keep what they held before.
void ExtractGoalEventData(tEvmEventData& d, tEvent* e)
{
    d.mpTeam = SideFromTeamWord(e->Team);
    d.mv3Loc = PuckPos();
    d.mfTime = EvmNow();
}

// Such an event names nobody, so the player is cleared and mpTeam is left as it was.
void ExtractPuckEventData(tEvmEventData& d, tEvent*)
{
    d.mpPlayer = nullptr;
    d.mv3Loc = PuckPos();
    d.mfTime = EvmNow();
}

int ExtractShotReleaseType(tEvent* e)
{
    return e->d.EightBytes[1];
}

// Turns y so that both sides can be tested against the same positive lines. With direction 1 it
// stays as it is; otherwise, and for a null team, it is negated, so -8 becomes 8.
float TeamY(const tTeam* team, float y)
{
    return team != nullptr && team->m_nDirection == 1 ? y : -y;
}

// The distance d is not limited to the gap between the points, so the result may lie beyond the
// target. From (0,0,0) towards (3,4,0) with d = 10, the length is 5, k is 2 and the result is
// (6,8,0).
void GetPointTowardsPoint(const bVector3* from, const bVector3* to, bVector3* out, float d)
{
    const float dx = to->x - from->x, dy = to->y - from->y, dz = to->z - from->z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Two equal points give no direction; returning the start avoids a division by zero.
    if (len <= 0.0f) {
        *out = *from;
        return;
    }
    const float k = d / len;
    *out = bVector3(from->x + dx * k, from->y + dy * k, from->z + dz * k);
}

// Adds to script time t the time that a stretch d of the recording takes at the given speed: 2
// units at half speed take 4. At speed 0 the stretch is added unscaled, which avoids the division.
float GetARTime(float t, float d, float speed)
{
    return speed != 0.0f ? t + d / speed : t + d;
}

cEventMatcher::cEventMatcher(eEVMatcher kind, const char* name) : pName(name), meEMType(kind) {}

bool cEventMatcher::IsReplayable() const
{
    if (pNewReplayBuffer == nullptr)
        return false;
    return pNewReplayBuffer->mfTime - pNewReplayBuffer->mfLastFaceoffTime > gfMinPlayTimeForReplay;
}

// Returns 1 when the highlight was made and 0 otherwise. A negative start or end asks for the
// default, two units either side of now: at 30 the stretch is 28 to 32. The end may thus lie ahead
// of what has been recorded so far.
int cEventMatcher::CreateHighlight(int priority, int type, float start, float end)
{
    if (pHighlightManager == nullptr || pReplayLocker == nullptr)
        return 0;
    cHighlight* slot = pHighlightManager->GetFreeHighlight(priority);
    if (slot == nullptr)
        return 0;
    const float now = EvmNow();
    if (end < 0.0f)
        end = now + DEFAULT_HALF_WINDOW;
    if (start < 0.0f)
        start = now - DEFAULT_HALF_WINDOW;
    int lock = pReplayLocker->LockBuffer(start, end);
    // A lock below 1 means the stretch could not be held. Highlights of lower priority are given
    // up one at a time, with a new try after each, until the lock succeeds or none is left to
    // remove.
    while (lock < 1) {
        if (pHighlightManager->RemoveLowerHighlight(priority) == nullptr)
            return 0;
        lock = pReplayLocker->LockBuffer(start, end);
    }
    if (!slot->Create(lock, this, priority, type)) {
        // Without the copy nothing could ever free the stretch.
        pReplayLocker->UnlockBuffer(lock);
        return 0;
    }
    return 1;
}

// Without completion the matcher starts over at state 0 and goal is left untouched. Otherwise the
// given state is kept even when the result is false because too little has been played since the
// faceoff.
bool cEventMatcher::CompleteOnGoal(bool completes, tEvmEventData& goal, tEvent* e, int state)
{
    if (!completes) {
        mnCurstate = 0;
        return false;
    }
    ExtractGoalEventData(goal, e);
    mnCurstate = state;
    return IsReplayable();
}

bool cEventMatcher::CompleteOnGoalBy(bool ready, const tTeam* side, tEvmEventData& goal, tEvent* e, int state)
{
    // Reset first, so both early returns leave the matcher at its start.
    mnCurstate = 0;
    if (!ready)
        return false;
    ExtractGoalEventData(goal, e);
    // The side must be read from the event before it can be compared, so goal is already
    // overwritten when the wrong team has scored.
    if (goal.mpTeam != side)
        return false;
    mnCurstate = state;
    return IsReplayable();
}

void cEventMatcher::AddReplay(int priority, tCanReplayFunc canReplay, tBuildReplayFunc build)
{
    if (pAutoReplayManager == nullptr)
        return;
    cAutoReplay* r = new cAutoReplay(this, priority, canReplay, build);
    // The manager keeps the replay only when Add accepts it; a refused one is still ours to
    // delete.
    if (!pAutoReplayManager->Add(r))
        delete r;
}

namespace dir {

void Op(cDirScript* s, float t, int inst, std::initializer_list<tDirInst> ops)
{
    s->Write(t, inst, ops.begin(), static_cast<int>(ops.size()));
}
void Speed(cDirScript* s, float t, float v) { Op(s, t, eDI_SetPlaySpeed, {DirF(v)}); }
void SeekAbs(cDirScript* s, float t, float v) { Op(s, t, eDI_SeekAbs, {DirF(v)}); }
void SeekRel(cDirScript* s, float t, float v) { Op(s, t, eDI_SeekRel, {DirF(v)}); }
// Codes from 0 up name a player; any negative code means the puck. The BasicReplay methods rely on
// this for their target arguments.
void Target(cDirScript* s, float t, int code)
{
    if (code >= 0)
        TargetPlayer(s, t, code);
    else
        TargetPuck(s, t);
}
void TargetPlayer(cDirScript* s, float t, int code) { Op(s, t, eDI_SetCamTarget_Player, {DirI(code)}); }
void TargetPuck(cDirScript* s, float t) { Op(s, t, eDI_SetCamTarget_Puck); }
void TargetPoint(cDirScript* s, float t, bVector3 p)
{
    Op(s, t, eDI_SetCamTarget_Point, {DirF(p.x), DirF(p.y), DirF(p.z)});
}
void PointCam(cDirScript* s, float t) { Op(s, t, eDI_SetCamType, {DirI(eDC_Pointcam)}); }
void CamPos(cDirScript* s, float t, bVector3 p) { Op(s, t, eDI_SetCamPos, {DirF(p.x), DirF(p.y), DirF(p.z)}); }
void FovDist(cDirScript* s, float t, float d) { Op(s, t, eDI_SetCamFovDist, {DirF(d)}); }
void ZoomFov(cDirScript* s, float t, float a, float b) { Op(s, t, eDI_ZoomCamFovDist, {DirF(a), DirF(b)}); }
void Zoom(cDirScript* s, float t, float a, float b) { Op(s, t, eDI_ZoomCamera, {DirF(a), DirF(b)}); }
void HoldCam(cDirScript* s, float t) { Op(s, t, eDI_HoldCam); }
void HoldTarget(cDirScript* s, float t) { Op(s, t, eDI_HoldCamTarget); }
void Cut(cDirScript* s, float t) { Op(s, t, eDI_DoCameraCut); }
void CrossFade(cDirScript* s, float t) { Op(s, t, eDI_CrossFade); }
void SeekSpeed(cDirScript* s, float t, float x, float y, float z)
{
    Op(s, t, eDI_SetCameraSeekSpeed, {DirF(x), DirF(y), DirF(z)});
}
void Follow(cDirScript* s, float t, int who, bVector3 o)
{
    Op(s, t, eDI_SetCamType, {DirI(eDC_Followcam), DirI(who), DirF(o.x), DirF(o.y), DirF(o.z)});
}
void Rot(cDirScript* s, float t, float turns, float seconds)
{
    Op(s, t, eDI_SetCamType, {DirI(eDC_Rotcam), DirF(turns), DirF(seconds)});
}
void Rail(cDirScript* s, float t, int mode, bVector3 to, float seconds)
{
    Op(s, t, eDI_SetCamType, {DirI(eDC_Railcam), DirI(mode), DirF(to.x), DirF(to.y), DirF(to.z), DirF(seconds)});
}
void UserCam(cDirScript* s, float t) { Op(s, t, eDI_SetCamType, {DirI(eDC_Usercam)}); }
// The instruction's words are the camera type, the seconds and the number of points, then x, y and
// z for each point. The array has room for eight points.
void Spline(cDirScript* s, float t, float seconds, std::initializer_list<bVector3> points)
{
    tDirInst words[3 + 3 * 8];
    int n = 0;
    words[n++] = DirI(eDC_Splinecam);
    words[n++] = DirF(seconds);
    words[n++] = DirI(static_cast<int>(points.size()));
    for (const bVector3& p : points) {
        if (n + 3 > static_cast<int>(sizeof words / sizeof words[0]))
            break;
        words[n++] = DirF(p.x);
        words[n++] = DirF(p.y);
        words[n++] = DirF(p.z);
    }
    s->Write(t, eDI_SetCamType, words, n);
}

}  // namespace dir

using namespace dir;

namespace {

// The common opening: speed, seek, target.
void Open(cDirScript* s, float t, float speed, float seek, int target)
{
    Speed(s, t, speed);
    SeekAbs(s, t, seek);
    Target(s, t, target);
}

}  // namespace

// Writes everything at *t and does not move it, so what the caller adds next falls on the same
// moment, as with BasicReplay_StaticObject.
void cEventMatcher::BasicReplay_FollowObject(cDirScript* s, float* t, float speed, float seek, bVector3 o, int g)
{
    Open(s, *t, speed, seek, g);
    Follow(s, *t, -2, o);
}

void cEventMatcher::BasicReplay_StaticObject(cDirScript* s, float* t, float speed, float seek, bVector3 k, int g,
                                             float d)
{
    Open(s, *t, speed, seek, g);
    PointCam(s, *t);
    CamPos(s, *t, k);
    FovDist(s, *t, d);
}

// seek, z and h are times in the recording, and GetARTime turns the gaps between them into script
// time. With *t = 0, seek 10, z 12, h 13 and speed 0.5, the zoom starts at 4 and camera and target
// are held from 6, where *t is left. Note that q2 is declared before q1.
void cEventMatcher::BasicReplay_StaticObject_Zoom_Hold(cDirScript* s, float* t, float speed, float seek, bVector3 k,
                                                       int g, float z, float q2, float q1, float h)
{
    Open(s, *t, speed, seek, g);
    PointCam(s, *t);
    CamPos(s, *t, k);
    *t = GetARTime(*t, z - seek, speed);
    Zoom(s, *t, q1, q2);
    SeekSpeed(s, *t, 0.4f, 0.4f, 0.1f);
    *t = GetARTime(*t, h - z, speed);
    HoldCam(s, *t);
    HoldTarget(s, *t);
}

// Follows the target and slows down between recording times b and e. With *t = 0, seek 10, b 12, e
// 13, speed 1 and s2 0.5, the zoom and the slow stretch start at 2 and normal speed returns at 4.
void cEventMatcher::BasicReplay_Fov_FollowObject_SlowZoom(cDirScript* s, float* t, float speed, float seek,
                                                          bVector3 o, int g, float d, float b, float q2, float q1,
                                                          float s2, float e)
{
    Speed(s, *t, speed);
    Cut(s, *t);
    SeekAbs(s, *t, seek);
    Target(s, *t, g);
    Follow(s, *t, -2, o);
    FovDist(s, *t, d);
    *t = GetARTime(*t, b - seek, speed);
    ZoomFov(s, *t, q1, q2);
    Speed(s, *t, s2);
    *t = GetARTime(*t, e - b, s2);
    Speed(s, *t, speed);
}

// Sets a first zoom with q0 at once and the second when the recording reaches z, leaving *t there.
void cEventMatcher::BasicReplay_StaticObjectZoomed_Zoom(cDirScript* s, float* t, float speed, float seek, bVector3 k,
                                                        int g, float q0, float z, float q2, float q1)
{
    Open(s, *t, speed, seek, g);
    PointCam(s, *t);
    CamPos(s, *t, k);
    Zoom(s, *t, q0, 0.0f);
    *t = GetARTime(*t, z - seek, speed);
    Zoom(s, *t, q1, q2);
}

// Aims at the fixed point p, which is why it writes its own opening: Open can only target a player
// or the puck. Here q1 is declared before q2, the reverse of the other zoom shots.
void cEventMatcher::BasicReplay_Fov_StaticPoint_Zoom(cDirScript* s, float* t, float speed, float seek, bVector3 k,
                                                     bVector3 p, float d, float z, float q1, float q2)
{
    Speed(s, *t, speed);
    SeekAbs(s, *t, seek);
    TargetPoint(s, *t, p);
    PointCam(s, *t);
    CamPos(s, *t, k);
    FovDist(s, *t, d);
    *t = GetARTime(*t, z - seek, speed);
    ZoomFov(s, *t, q1, q2);
}

// Two fixed cameras: the first watches g from k1 until recording time w, the second watches the
// point p from k2. The recording runs on across the change, as there is no second seek, and *t
// ends at the moment of the cut.
void cEventMatcher::BasicReplay_StaticObject_StaticPoint(cDirScript* s, float* t, float speed, float seek,
                                                         bVector3 k1, int g, float d1, float w, bVector3 k2,
                                                         bVector3 p, float d2)
{
    Open(s, *t, speed, seek, g);
    PointCam(s, *t);
    CamPos(s, *t, k1);
    FovDist(s, *t, d1);
    *t = GetARTime(*t, w - seek, speed);
    CamPos(s, *t, k2);
    TargetPoint(s, *t, p);
    FovDist(s, *t, d2);
    Cut(s, *t);
}

// Like BasicReplay_StaticObject_StaticPoint, but the second camera follows a player or the puck,
// so one shot can pass from a shooter to the puck with a negative g2.
void cEventMatcher::BasicReplay_StaticObject_StaticObject(cDirScript* s, float* t, float speed, float seek,
                                                          bVector3 k1, int g1, float d1, float w, bVector3 k2,
                                                          int g2, float d2)
{
    Open(s, *t, speed, seek, g1);
    PointCam(s, *t);
    CamPos(s, *t, k1);
    FovDist(s, *t, d1);
    *t = GetARTime(*t, w - seek, speed);
    CamPos(s, *t, k2);
    FovDist(s, *t, d2);
    Target(s, *t, g2);
    Cut(s, *t);
}
