// The impulses that answer a contact, and the responses of the puck, the
// look-ahead puck and the loose props against the ice, the boards, the nets
// and each other. The goal is found here: the puck's path through the goal
// mouth posts the goal event straight to the bus.
#pragma once

#include "Global/src/physics/CollisionContact.h"

class tRigidBody;

extern const float tkIcePuckCoeffOfRestitution;
extern const float tkIcePropCoeffOfRestitution;
extern const float tkBoardsPropCoefficientOfRestitution;
extern const float tkPropPuckCoefficientOfRestitution;
extern const float gfNetCoefficientOfRestitution;
extern const float gfPostCoefficientOfRestitution;
extern const float tkNetPuckFriction;
extern const float tkGoalPostPuckFriction;

// Against an immovable object, with friction; 0 and J unwritten when the
// contact is not approaching.
float CalculateCollisionImpulse(tRigidBody* body, const tCollisionContact* c, float e, float mu, bVector4& J);
// Frictionless, applied at once; 0 and nothing applied when not approaching.
float ApplyCollisionImpulse(tRigidBody* body, const tCollisionContact* c, float e);
// Between two bodies; n must point from b towards a.
float ApplyCollisionImpulse(tRigidBody* a, tRigidBody* b, const tCollisionContact* c, float e);

// o1 is the first-named kind of each pair (ice, boards, net, prop).
void CR_IcePuck(tCollisionContact* c, bool penetration);
void CR_IceVirtualPuck(tCollisionContact* c, bool penetration);
void CR_BoardsPuck(tCollisionContact* c, bool penetration);
void CR_BoardsVirtualPuck(tCollisionContact* c, bool penetration);
void CR_NetPuck(tCollisionContact* c, bool penetration);
void CR_PropPuck(tCollisionContact* c, bool penetration);
void CR_IceProp(tCollisionContact* c, bool penetration);
void CR_BoardsProp(tCollisionContact* c, bool penetration);
void CR_NetProp(tCollisionContact* c, bool penetration);
