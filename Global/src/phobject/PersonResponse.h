// The responses of the pairs that hold a person's body: the puck bouncing
// off a body, stick or puck joint (or being taken by the person's logic), a
// person pushed out of a net or the boards, two people bumping or checking,
// and the person-prop pair. The person's logic takes part through the body's
// BipedPuckCallback and TriggerContactEvent.
#pragma once

#include "Global/src/phobject/BipedSpheres.h"
#include "Global/src/physics/CollisionContact.h"

struct PhysicalProperties {
    float cr;  // restitution
    float cf;  // friction
};

extern const float gfTweakBipedPuckCoeffRest;
extern const float tkBipedPuckFriction;
extern const float tkBipedBipedCoefficientOfRestitution;
// The puck on each goalie joint, by eBipedJointIndex; both values are halved
// when used.
extern const PhysicalProperties aGoalieJointProperties[eBJI_NumJoints];

// o1 is always the person.
void CR_BipedPuck(tCollisionContact* c, bool penetration);
void CR_BipedNet(tCollisionContact* c, bool penetration);
void CR_BipedBoards(tCollisionContact* c, bool penetration);
void CR_BipedBiped(tCollisionContact* c, bool penetration);
void CR_BipedProp(tCollisionContact* c, bool penetration);
