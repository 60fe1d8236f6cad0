// One touching feature pair of two physics bodies: filled by the pair
// detection functions, answered by the pair response functions, and thrown
// away at the end of the interval in which it was found.
#pragma once

#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class tBasePhysicsObject;

enum eCollisionState {
    ecs_Free = 0,
    ecs_Penetrating = 1,
    ecs_Colliding = 2,
    ecs_RestingContact = 3,
    ecs_SeparatingPenetration = 4,
    ecs_SeparatingContact = 5,
};

class tCollisionContact : public bTNode<tCollisionContact> {
public:
    tBasePhysicsObject* o1 = nullptr;  // the row body of the pair tables
    tBasePhysicsObject* o2 = nullptr;
    bVector4 v4Normal;
    bVector4 v4Location;
    bVector4 v4TangentialVelocity;
    float rNormalSpeed = 0.0f;       // negative while approaching
    float rPenetrationDepth = 0.0f;  // negative when the bodies overlap
    float rIntraFrameTime = 0.0f;    // the detection functions store rT1
    unsigned nFeatureIndex1 = 0;
    unsigned nFeatureIndex2 = 0;
    int nExtraInfo = 0;
    int nResponseCount = 0;
    eCollisionState ContactType = ecs_Free;
    unsigned char bRealPenetration = 0;

    tCollisionContact()
        : v4Normal(0.0f, 0.0f, 0.0f, 0.0f), v4Location(0.0f, 0.0f, 0.0f, 0.0f),
          v4TangentialVelocity(0.0f, 0.0f, 0.0f, 0.0f)
    {
    }

    // A response that pushes a body moves the point of contact with it (x,
    // y and z; the location's w stays 1).
    void MoveLocation(const bVector4& d)
    {
        v4Location.x += d.x;
        v4Location.y += d.y;
        v4Location.z += d.z;
    }
};

// The state of a contact whose bodies overlap: separating unless they are
// still approaching; then a real penetration when it is deep enough, an
// ordinary collision when it is not.
inline void ClassifyOverlap(tCollisionContact* c, bool approaching, bool realPenetration)
{
    if (!approaching) {
        c->ContactType = ecs_SeparatingPenetration;
    } else if (realPenetration) {
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 1;
    } else {
        c->ContactType = ecs_Colliding;
    }
}

// What a detection function returns when a pair does not touch: a refresh
// call also marks its contact free, so the contact always holds what the
// call returned.
inline eCollisionState FreeContact(tCollisionContact* contact)
{
    if (contact)
        contact->ContactType = ecs_Free;
    return ecs_Free;
}

// The answer of a detection function that looks at several spheres or
// points: a penetration wins (the step must be cut), otherwise the last one
// that spoke.
inline void MergeContactState(eCollisionState& result, eCollisionState state)
{
    if (result != ecs_Penetrating)
        result = state;
}
