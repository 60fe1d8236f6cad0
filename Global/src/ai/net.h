// A goal as the players see it: the cage's body plus its goal line, its row
// in the match's position table, a grid of aiming points over the goal mouth
// and the tests of whether something stands in front of it.
#pragma once

#include <cstdint>

#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/Rink.h"

class tPerson;
class tPuck;

// One aiming point over the goal mouth. The shot-target choice marks the
// points a body hides and keeps the nearest such body's squared distance.
struct tNetFaceVert {
    bVector3 pos;
    int32_t occluded;
    float closestDistSquared;
};

class tNet : public tPhysicsNet {
public:
    static constexpr int NUM_FACE_ROWS = 14;  // from the crossbar down to the ice
    static constexpr int NUM_FACE_COLUMNS = 20;
    static constexpr float GOAL_LINE_Y = RINK_GOAL_LINE_Y;
    static constexpr float POST_X = 0.879f;
    static constexpr float CROSSBAR_HEIGHT = 1.2192f;
    // The grid reaches this far past the posts and the crossbar, so that a
    // shot aimed at the edge of the face still finds points to choose from.
    static constexpr float sfNetSizeOffset = 0.05f;

    // whichEnd: +1 for the goal at the +y end, -1 for the -y end.
    explicit tNet(int whichEnd);
    ~tNet() override;

    void BuildNetFace();

    // Within maxDist of the net (polar.r, the object-to-net entry) and in the
    // region in front of the goal line bounded by a line through each post
    // at `angle` to the goal line: 0 admits the whole half of the ice in
    // front of the line, 0x4000 only the strip straight out from the mouth.
    bool IsObjectInFrontOfNet(float maxDist, unsigned short angle, const bVector2& pos, const bPolar& polar) const;
    // A goalie within 1 m of the net is in front whatever the angles.
    bool IsPersonInFrontOfNet(tPerson* person, float maxDist, unsigned short angle) const;
    bool IsPuckInFrontOfNet(tPuck* puck, float maxDist, unsigned short angle) const;

    float m_fGoalLine;
    int32_t m_VThandle;  // -1 when the net has no row in the position table
    tNetFaceVert NetVerts[NUM_FACE_ROWS][NUM_FACE_COLUMNS];

private:
    // The object-to-net entry of a registered object; without a table row on
    // either side it is worked out from the two positions.
    bPolar EntryTo(int handle, const bVector2& pos) const;
};

// The goals at the +y and -y ends; null outside a match.
extern tNet* pPositiveNet;
extern tNet* pNegativeNet;

// The match makes both goals when play is set up and destroys them at its
// end, while the physics engine still holds them.
void CreateNets();
void DestroyNets();
