// The detection functions of a loose prop against the ice, the boards and a
// net's netting. A prop touches through its collision spheres, and every
// touching sphere gets a contact of its own, so a stick landing flat can rest
// on two points at once. Called with no contact they find and allocate
// contacts; called with one they re-evaluate the sphere it names.
#pragma once

#include "Global/src/physics/CollisionContact.h"

class tBasePhysicsObject;

// The prop is always the second body.
eCollisionState CT_IceProp(tBasePhysicsObject* ice, tBasePhysicsObject* prop, tCollisionContact* contact);
eCollisionState CT_BoardsProp(tBasePhysicsObject* boards, tBasePhysicsObject* prop, tCollisionContact* contact);
eCollisionState CT_NetProp(tBasePhysicsObject* net, tBasePhysicsObject* prop, tCollisionContact* contact);
