/*
 * Creates the ice and the boards, which add themselves to the engine when constructed and remove
 * themselves when destroyed, so the init and cleanup functions need only new and delete them.
 * Cleanup leaves both globals null.
 */
#include "Global/src/phobject/PhysicsIce.h"

#include "Global/src/physics/PhysicsEngine.h"

tIceSurface* ice = nullptr;
tPhysicsBoards* boards = nullptr;

tIceSurface::tIceSurface() : tBasePhysicsObject(oidIceSurface)
{
    plane.v4Normal = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    plane.v4Point = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    tPhysicsEngine::AddObject(this, true, false);
}

tIceSurface::~tIceSurface()
{
    tPhysicsEngine::RemoveObject(this);
}

tPhysicsBoards::tPhysicsBoards() : tBasePhysicsObject(oidBoards)
{
    tPhysicsEngine::AddObject(this, true, false);
}

tPhysicsBoards::~tPhysicsBoards()
{
    tPhysicsEngine::RemoveObject(this);
}

void InitStaticPhysicsObjects()
{
    ice = new tIceSurface();
    boards = new tPhysicsBoards();
}

void CleanupStaticPhysicsObjects()
{
    delete boards;
    boards = nullptr;
    delete ice;
    ice = nullptr;
}
