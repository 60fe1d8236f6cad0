// The detection functions of every pair that holds a person's body: against
// the puck, a net, the boards, another person and a loose prop. The person is
// always the first body. The person-puck test is the heart of puck handling:
// it finds which of the body, stick and puck-joint spheres the puck meets
// within the interval, when, and from which side. Called with no contact they
// find and allocate contacts; called with one they re-evaluate it.
#pragma once

#include "Global/src/physics/CollisionContact.h"
#include "bWare/inc/bVector.h"

class tBasePhysicsObject;

// The puck radius factor for goalies (everyone else uses the match's
// puckCollisions setting).
extern float tkGoaliePuckRadiusFudge;

// The match's puck radius factor for everyone but goalies (the advanced
// setting puckCollisions). The default reads the match store, and answers 1
// (the puck's own size) when there is none.
extern float (*PuckCollisionsSetting)();

// Two spheres moving linearly from A0 to A1 and from B0 to B1 over the
// interval (0 at its start, 1 at its end): t1 and t2 receive the times at
// which they come into and go out of contact, t1 <= t2, both 0 when they
// already touch at the start. Times outside [0, 1] are returned as they are.
// False when they never touch; t1 and t2 are then left alone.
bool SphereSphereSweep(float rA, const bVector3& A0, const bVector3& A1, float rB, const bVector3& B0,
                       const bVector3& B1, float& t1, float& t2);

eCollisionState CT_BipedPuck(tBasePhysicsObject* person, tBasePhysicsObject* puck, tCollisionContact* contact);
eCollisionState CT_BipedNet(tBasePhysicsObject* person, tBasePhysicsObject* net, tCollisionContact* contact);
eCollisionState CT_BipedBoards(tBasePhysicsObject* person, tBasePhysicsObject* boards, tCollisionContact* contact);
eCollisionState CT_BipedBiped(tBasePhysicsObject* a, tBasePhysicsObject* b, tCollisionContact* contact);
// People and loose props never make contacts.
eCollisionState CT_BipedProp(tBasePhysicsObject* person, tBasePhysicsObject* prop, tCollisionContact* contact);
