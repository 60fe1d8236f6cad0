// A goal: a heavy body that stays where it is put, carrying the frame's
// collision geometry (posts, crossbar, goal-mouth face, base outline), the
// two cloth panels of its netting with the box tree over their quads, and the
// water bottle that sits on its roof.
#pragma once

#include "Global/src/physics/CollisionContact.h"
#include "Global/src/physics/RigidBody.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/gRender/DrawableProp.h"

// An oriented box: world centre, half-extents, rows of its orientation.
struct tOBB {
    bVector4 v4Pos;
    bVector4 v4Dim;
    tMatrix3x3 mOrientation;
};

enum eNetMaterialType {
    NM_Post = 0,
    NM_CrossBar = 1,
    NM_BackBar = 2,
    NM_BottomBar = 3,
    NM_NetMesh = 4,
};

extern float rHalfNetWidth;
extern float rNetPostRadius;
extern float fPositionOffsetY;
extern float fNegativePostX;
extern float fPositivePostX;
extern float fPostOffsetY;
extern bVector4 v4VertexBottom[17];
extern bVector4 v4VertexTop[17];
extern bVector4 v4WaterBottleOffset;
extern bVector4 tkWBImpulse;
extern bVector4 tkWBImpactPoint;

class tPhysicsNet : public tRigidBody, public tDrawableNet {
public:
    // The collision functions get the physics part.
    static tPhysicsNet* FromBody(tBasePhysicsObject* body)
    {
        return static_cast<tPhysicsNet*>(static_cast<tRigidBody*>(static_cast<tDynamicPhysicsObject*>(body)));
    }
    static constexpr int NUM_OUTLINE_POINTS = 17;
    static constexpr int NUM_TREE_QUADS = 95;
    static constexpr int NUM_TREE_ELEMENTS = 189;

    explicit tPhysicsNet(int whichEnd);
    ~tPhysicsNet() override;

    static void PrePhysicsTask(tBasePhysicsObject* object, float dt);
    static void PostPhysicsTask(tBasePhysicsObject* object);

    void ResetPositionAndOrientation();
    // Inside the base outline seen from above; an edge point is outside.
    bool IsPointInsideNet(const bVector4& p) const;
    eNetMaterialType GetCollisionMaterial(const tCollisionContact* c) const;
    void ResetWaterBottle();
    void WaterBottleHitByPuck(float, bVector4& d);
    bVector2& GetPositionVector2();
    bVector2& GetVelocityVector2();

    tRigidBodyState& Current() { return SV[nCurrState]; }

    tOBB PostOBB[4];  // left post, right post, crossbar, goal-mouth box
    bVector4 v4BipedCollisionOffsetVectors[3];
    bVector4 v4TransformedVertexBottom[NUM_OUTLINE_POINTS];
};

// p x M for a point (w = 1) with a row-vector matrix.
bVector4 TransformPoint(const bVector4& p, const bMatrix4x4& m);
