// The detection functions of every pair that holds the puck or a look-ahead
// puck, except a person and the puck. Called with no contact they find and
// allocate contacts; called with one they re-evaluate it. The net-puck test
// is also where a goal is found: the puck's path through the goal mouth is
// reported as a contact that the response turns into the goal.
#pragma once

#include "Global/src/physics/CollisionContact.h"
#include "bWare/inc/bVector.h"

class tBasePhysicsObject;

eCollisionState CT_IcePuck(tBasePhysicsObject* ice, tBasePhysicsObject* puck, tCollisionContact* contact);
eCollisionState CT_IceVirtualPuck(tBasePhysicsObject* ice, tBasePhysicsObject* vpuck, tCollisionContact* contact);
eCollisionState CT_BoardsPuck(tBasePhysicsObject* boards, tBasePhysicsObject* puck, tCollisionContact* contact);
eCollisionState CT_BoardsVirtualPuck(tBasePhysicsObject* boards, tBasePhysicsObject* vpuck,
                                     tCollisionContact* contact);
eCollisionState CT_NetPuck(tBasePhysicsObject* net, tBasePhysicsObject* puck, tCollisionContact* contact);
eCollisionState CT_PropPuck(tBasePhysicsObject* prop, tBasePhysicsObject* puck, tCollisionContact* contact);

class tPlayer;

// What the puck's tests ask of the rest of the game: whether a puck over the
// glass is out of play, and whether a carrier may push the puck through the
// goal mouth. The match wiring points these at the match settings and the
// biped bodies; the defaults read the match database when one exists, and
// treat every carrier as one that may not push the puck in.
struct tPuckCollisionQueries {
    bool (*PuckOutOfPlay)();
    bool (*CarrierCanPushThroughNetOpening)(const tPlayer* carrier);
};
extern tPuckCollisionQueries PuckCollisionQueries;

// Glass height where the arena has no pane.
constexpr float DEFAULT_GLASS_HEIGHT = 3.4f;
