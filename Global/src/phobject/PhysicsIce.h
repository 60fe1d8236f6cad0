// The rink's two static bodies. They carry no motion: they exist so that the
// engine runs the ice and boards pair functions against everything that
// moves. The ice is the plane z = 0; the boards' shape is the rink geometry
// of the collision engine.
#pragma once

#include "Global/src/physics/CollisionTests.h"
#include "Global/src/physics/PhysicsObject.h"

class tIceSurface : public tBasePhysicsObject {
public:
    // Registers itself as a static body.
    tIceSurface();
    ~tIceSurface() override;

    tPlane plane;
};

class tPhysicsBoards : public tBasePhysicsObject {
public:
    tPhysicsBoards();
    ~tPhysicsBoards() override;
};

extern tIceSurface* ice;
extern tPhysicsBoards* boards;

// Called by the match's constructor after tPhysicsEngine::Initialize and
// tCollisionEngine::Initialize.
void InitStaticPhysicsObjects();
// Called first by the match's destructor, before tCollisionEngine::Shutdown
// and tPhysicsEngine::Shutdown.
void CleanupStaticPhysicsObjects();
