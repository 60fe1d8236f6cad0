// What the collision responses want to tell the game, gathered during the
// sub-stepped physics step in a fixed pool and turned into game events and
// puck sounds once the step is over.
#pragma once

#include "bWare/inc/bVector.h"

class tBasePhysicsObject;

struct tPhysicsEvent {
    int nEventType;  // a tEventType
    tBasePhysicsObject* o1;
    tBasePhysicsObject* o2;
    bVector3 v3Location;
    float rIntensity;  // also the sound's volume, truncated
    int nExtraInfo;    // meaning per type
};

// The person behind a body, for the event kinds that name people. The biped
// body answers these; until it is registered every person id is -1 and every
// body sphere maps to the stick hand.
struct tPhysicsPersonQueries {
    // Roster number + 256 x team type of the body's person.
    int (*PersonId)(const tBasePhysicsObject* body) = nullptr;
    // True when the body is a goalie (it uses the goalie sphere list).
    bool (*IsGoalie)(const tBasePhysicsObject* body) = nullptr;
    // The joint index of entry `sphere` of the body's sphere list.
    int (*SphereJoint)(const tBasePhysicsObject* body, int sphere) = nullptr;
};

class tPhysicsEventSystem {
public:
    // Body spheres come first in each list; the entries after them belong to
    // the stick, which reports the stick hand's prop joint.
    static constexpr int NUM_GOALIE_BODY_SPHERES = 61;
    static constexpr int NUM_PLAYER_BODY_SPHERES = 34;
    static constexpr int eBJI_R_Prop = 31;
    // Puck-boards hits at or below this height of the puck sound low.
    static constexpr float LOW_BOARDS_HEIGHT = 0.24f;

    // The volume of a contact's sound: its strength, truncated.
    static unsigned SoundVolume(float intensity);

    static void Init(int n);
    static void Shutdown();
    // The next free record, or null once nMaxEvents - 1 have been handed out
    // this frame. Records are not cleared.
    static tPhysicsEvent* GetEvent();
    // Fills the next free record; when the pool is used up the report is
    // dropped, and nothing else happens.
    static void Report(int type, tBasePhysicsObject* o1, tBasePhysicsObject* o2, const bVector3& location,
                       float intensity, int extraInfo);
    // Posts one game event per record handed out, plays the puck sounds, and
    // frees every record for the next frame.
    static void ProcessEvents();

    static tPhysicsEvent* pEvents;
    static int nMaxEvents;
    static int nCurrEventIndex;
    static tPhysicsPersonQueries PersonQueries;
};
