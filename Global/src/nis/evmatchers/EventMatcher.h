// The base of the event matchers: the records of a play's events, the
// making of a highlight, the readers of the events' data, the rink's
// geometry and timing, and the basic replay builders the matchers' scripts
// are made of.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/AutoReplayManager.h"
#include "bWare/inc/bVector.h"

class tEvent;
class tPlayer;
class tTeam;

enum eEVMatcher {
    eEVMATCHER_NONE = -1,
    eEVMATCHER_ONETIMER = 0,
    eEVMATCHER_BRKAWAY_GOAL = 1,
    eEVMATCHER_GENERIC_GOAL = 2,
    eEVMATCHER_BIGHIT = 3,
    eEVMATCHER_BIGSAVE = 4,
    eEVMATCHER_PENALTY = 5,
    eEVMATCHER_COOLGOAL = 6,
    eEVMATCHER_DEFLECTION = 7,
    eEVMATCHER_WRAPAROUND = 8,
    eEVMATCHER_PASSPLAY_GOAL = 9,
    eEVMATCHER_REBOUND_GOAL = 10,
    eEVMATCHER_GIVENGO_GOAL = 11,
    eEVMATCHER_BADANGLE_GOAL = 12,
    eEVMATCHER_EMPTYNET_GOAL = 13,
    eEVMATCHER_TURNOVER_GOAL = 14,
    eEVMATCHER_POINTSHOT_GOAL = 15,
    eEVMATCHER_CLOSEGOAL = 16,
    eEVMATCHER_PASSBLOCK = 17,
    eEVMATCHER_POKECHECK = 18,
    eEVMATCHER_GOALPOST = 19,
    eEVMATCHER_ONEMANRUSH_GOAL = 20,
    eEVMATCHER_QUICK_GOAL = 21,
    eEVMATCHER_BREAKOUT_GOAL = 22,
    eEVMATCHER_SAVES_GOAL = 23,
    eEVMATCHER_UNMATCHED_GOAL = 24,
    eEVMATCHER_NUM = 25,
};

// Seconds of play since the last faceoff before a play counts as replayable.
extern float gfMinPlayTimeForReplay;

// The replay buffer's recording time.
float EvmNow();

// One recorded event of a play.
struct tEvmEventData {
    tTeam* mpTeam = nullptr;
    tPlayer* mpPlayer = nullptr;
    uint32_t muReplayUid = 0;
    bVector3 mv3Loc{0.0f, 0.0f, 0.0f};
    float mfTime = 0.0f;
    int mnRosterId = 0;

    // The side's m_nTeamType, -1 without a side.
    int Team() const;
    // With y' the record's y toward the end its side attacks, whether
    // 7.37 <= y' <= 7.37 + margin (just inside the attacking blue line).
    bool IsOnPoint(float margin) const;
    void ExtractCoolMoveEvent(tEvent* e);
};

void ExtractReleasePuckEventData(tEvmEventData& d, tEvent* e);
void ExtractPassReleasedData(tEvmEventData& d, tEvent* e);
void ExtractShotEventData(tEvmEventData& d, tEvent* e);
void ExtractHitterEventData(tEvmEventData& d, tEvent* e);
void ExtractHitteeEventData(tEvmEventData& d, tEvent* e);
void ExtractPassReceivedData(tEvmEventData& d, tEvent* e);
void ExtractGetPuckEventData(tEvmEventData& d, tEvent* e);
void ExtractSaveEventData(tEvmEventData& d, tEvent* e);
void ExtractGoalEventData(tEvmEventData& d, tEvent* e);
void ExtractPuckEventData(tEvmEventData& d, tEvent* e);
// The shot's release type: the second byte of the payload.
int ExtractShotReleaseType(tEvent* e);

// y measured toward the end the side attacks.
float TeamY(const tTeam* team, float y);
void GetPointTowardsPoint(const bVector3* from, const bVector3* to, bVector3* out, float d);
// The director time after playing d seconds of recording at speed.
float GetARTime(float t, float d, float speed);

class cEventMatcher {
public:
    cEventMatcher(eEVMatcher kind, const char* name);
    cEventMatcher(const cEventMatcher&) = default;
    cEventMatcher& operator=(const cEventMatcher&) = default;
    // Highlights delete their copies through the base.
    virtual ~cEventMatcher() = default;

    virtual bool TriggerEvent(tEvent*) { return false; }
    virtual void QueueHighlight(int, cDirScript*, float*) {}
    virtual void Reset() { mnCurstate = 0; }
    virtual cEventMatcher* Duplicate() = 0;
    virtual int GetTeam() { return -1; }
    virtual int GetRosterNum() { return 0; }

    bool IsReplayable() const;
    // 1 when a highlight of the stretch start..end (negative: now -/+ 2 s)
    // was made.
    int CreateHighlight(int priority, int type, float start, float end);
    // The goal that may complete a pattern: when it does, the goal is kept,
    // the state becomes `state` and the match holds if the play is
    // replayable; otherwise the pattern starts again.
    bool CompleteOnGoal(bool completes, tEvmEventData& goal, tEvent* e, int state);
    // The same for patterns that start again at every goal: from `ready`
    // the goal is kept, and it completes the pattern when `side` scored it.
    bool CompleteOnGoalBy(bool ready, const tTeam* side, tEvmEventData& goal, tEvent* e, int state);
    // Registers one replay variant with the auto-replay manager.
    void AddReplay(int priority, tCanReplayFunc canReplay, tBuildReplayFunc build);

    static const bVector3 v3CamAngles[8];

    // The basic builders; each writes at *t.
    static void BasicReplay_FollowObject(cDirScript* s, float* t, float speed, float seek, bVector3 offset, int target);
    static void BasicReplay_StaticObject(cDirScript* s, float* t, float speed, float seek, bVector3 cam, int target,
                                         float dist);
    static void BasicReplay_StaticObject_Zoom_Hold(cDirScript* s, float* t, float speed, float seek, bVector3 cam,
                                                   int target, float zoomAt, float q2, float q1, float holdAt);
    static void BasicReplay_Fov_FollowObject_SlowZoom(cDirScript* s, float* t, float speed, float seek,
                                                      bVector3 offset, int target, float dist, float slowAt,
                                                      float q2, float q1, float slowSpeed, float slowEnd);
    static void BasicReplay_StaticObjectZoomed_Zoom(cDirScript* s, float* t, float speed, float seek, bVector3 cam,
                                                    int target, float q0, float zoomAt, float q2, float q1);
    static void BasicReplay_Fov_StaticPoint_Zoom(cDirScript* s, float* t, float speed, float seek, bVector3 cam,
                                                 bVector3 point, float dist, float zoomAt, float q1, float q2);
    static void BasicReplay_StaticObject_StaticPoint(cDirScript* s, float* t, float speed, float seek, bVector3 k1,
                                                     int target, float d1, float switchAt, bVector3 k2,
                                                     bVector3 point, float d2);
    static void BasicReplay_StaticObject_StaticObject(cDirScript* s, float* t, float speed, float seek, bVector3 k1,
                                                      int g1, float d1, float switchAt, bVector3 k2, int g2,
                                                      float d2);

    const char* pName = nullptr;
    tEvmEventData mWhistle;
    tEvmEventData mFaceoff;
    eEVMatcher meEMType = eEVMATCHER_NONE;
    int mnPriority = 0;
    int mnCurstate = 0;
    unsigned char mbIsOnPlay = 0;
    int mnNumReplays = 0;
    float mfMatchTime = 0.0f;
    unsigned char mbIsMatched = 0;
};

// Writing instructions: each writes one instruction at time t.
namespace dir {
void Op(cDirScript* s, float t, int inst, std::initializer_list<tDirInst> ops = {});
void Speed(cDirScript* s, float t, float v);
void SeekAbs(cDirScript* s, float t, float v);
void SeekRel(cDirScript* s, float t, float v);
// A player target for a code >= 0, else the puck.
void Target(cDirScript* s, float t, int code);
void TargetPlayer(cDirScript* s, float t, int code);
void TargetPuck(cDirScript* s, float t);
void TargetPoint(cDirScript* s, float t, bVector3 p);
void PointCam(cDirScript* s, float t);
void CamPos(cDirScript* s, float t, bVector3 p);
void FovDist(cDirScript* s, float t, float d);
void ZoomFov(cDirScript* s, float t, float a, float b);
void Zoom(cDirScript* s, float t, float a, float b);
void HoldCam(cDirScript* s, float t);
void HoldTarget(cDirScript* s, float t);
void Cut(cDirScript* s, float t);
void CrossFade(cDirScript* s, float t);
void SeekSpeed(cDirScript* s, float t, float x, float y, float z);
void Follow(cDirScript* s, float t, int who, bVector3 offset);
void Rot(cDirScript* s, float t, float turns, float seconds);
// Modes 1 and 3 (the rail's end only).
void Rail(cDirScript* s, float t, int mode, bVector3 to, float seconds);
void UserCam(cDirScript* s, float t);
void Spline(cDirScript* s, float t, float seconds, std::initializer_list<bVector3> points);
}  // namespace dir
