// A light look-ahead copy of the puck: a particle that a computer player
// steps privately, on its own partition of the static bodies, to see where
// the real puck is going.
#pragma once

#include "Global/src/physics/Particle.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/gRender/DrawablePuck.h"

class tPhysicsPuck;

class tVirtualPuck : public tParticle, public tDrawablePuck {
public:
    // The collision functions get the physics part.
    static tVirtualPuck* FromBody(tBasePhysicsObject* body)
    {
        return static_cast<tVirtualPuck*>(static_cast<tParticle*>(static_cast<tDynamicPhysicsObject*>(body)));
    }
    explicit tVirtualPuck(tPhysicsPuck* real);
    ~tVirtualPuck() override;

    static void PrePhysicsTask(tBasePhysicsObject* object, float dt);
    static void PostPhysicsTask(tBasePhysicsObject* object);
    static void VirtualPuckForceFunction(tDynamicPhysicsObject& object, int state);

    // Steps the look-ahead puck alone by dt; the second argument is unused.
    void Update(float dt, float);

    tParticleState& Current() { return SV[nCurrState]; }
    tParticleState& Trial() { return SV[nTrialState]; }

    tPhysicsPuck* pRealPuck;
    tWorldPartition Partition;
};
