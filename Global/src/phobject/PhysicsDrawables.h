// The drawing halves of the puck, the nets and the loose props, as far as
// their physics bodies touch them: the world matrix the body writes, the
// carrier it reads, and the replay packets it asks for. The renderer's own
// drawing code lives elsewhere and reads these same fields.
#pragma once

#include "Global/src/physics/AABBTree.h"
#include "Global/src/physics/CollisionTests.h"
#include "bWare/inc/bVector.h"

class tPlayer;
class tNetMesh;
class tPhysicsProp;
class tDrawableBiped;

enum ePropType {
    ebp_RightGlove = 0,
    ebp_LeftGlove = 1,
    ebp_Stick = 2,
    ebp_Helmet = 3,
    ebp_WaterBottle = 4,
    ebp_NumProps = 5,
};

class tDrawablePuck {
public:
    tDrawablePuck();
    virtual ~tDrawablePuck();
    tDrawablePuck(const tDrawablePuck&) = delete;
    tDrawablePuck& operator=(const tDrawablePuck&) = delete;

    // Stores the puck's replay packet for intra-frame time t; a look-ahead
    // puck never records.
    void StoreReplayPacket(float t);

    bMatrix4x4 WorldMatrix;
    tPlayer* pOwner = nullptr;  // the carrier, or null
    unsigned char bIsVirtualPuck = 0;
    int nReplayPackets = 0;  // packets stored so far
    float rLastPacketTime = 0.0f;

    // A regulation puck: three inches across, one inch thick.
    static float rRadius;
    static float rHalfHeight;
    static bVector3 v3Scale;
};

class tDrawableNet {
public:
    explicit tDrawableNet(int whichEnd);
    virtual ~tDrawableNet();
    tDrawableNet(const tDrawableNet&) = delete;
    tDrawableNet& operator=(const tDrawableNet&) = delete;

    bMatrix4x4 WorldMatrix;
    tCollisionFace4 NetOpening;  // the goal-mouth face
    tNetMesh* pNetMeshes[2] = {nullptr, nullptr};  // 0 side panel, 1 top panel
    tAABBTree* pAABBTree = nullptr;
    tPhysicsProp* pWaterBottle = nullptr;
    int nWhichEndOfIce;  // +1 or -1
};

class tDrawableProp {
public:
    tDrawableProp(tDrawableBiped* owner, ePropType type);
    virtual ~tDrawableProp();
    tDrawableProp(const tDrawableProp&) = delete;
    tDrawableProp& operator=(const tDrawableProp&) = delete;

    // Gathers t and stores a packet once a quarter second has gathered.
    void StoreReplayPacket(float t);

    tDrawableBiped* pBiped;
    ePropType PropID;
    bMatrix4x4 WorldMatrix;
    unsigned char bVisible = 1;
    float rTimeSinceLastPacket = 0.0f;
    int nReplayPackets = 0;
};
