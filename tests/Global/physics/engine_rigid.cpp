// Real bodies through the whole step: a puck (rigid body) dropped on the ice
// bounces at the time of impact and comes to rest on it, and a look-ahead
// style particle flies alone beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/CollisionTests.h"
#include "Global/src/physics/Particle.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/RigidBody.h"

namespace {

constexpr float R = 0.0381f;
constexpr float H = 0.0127f;
constexpr float G = 9.8f;
constexpr float RESTITUTION = 0.5f;

void PuckGravity(tDynamicPhysicsObject& o, int s)
{
    tRigidBody& b = static_cast<tRigidBody&>(o);
    b.SV[s].v4Force = bVector4(0.0f, 0.0f, -G * b.rMass, 0.0f);
    b.SV[s].v4Torque = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

int g_Bounces;

eCollisionState IcePuck(tBasePhysicsObject* ice, tBasePhysicsObject* puck, tCollisionContact* c)
{
    tRigidBody& b = *static_cast<tRigidBody*>(puck);
    tCylinder cyl;
    cyl.v4Axis = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    cyl.rRadius = R;
    cyl.rHalfHeight = H;
    tPlane plane;
    plane.v4Normal = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    plane.v4Point = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    tCollisionContact* contact = c;
    eCollisionState r = tBaseCollisionEngine::TestCylinderPlane(&contact, b, cyl, plane);
    if (contact && !c) {
        contact->o1 = ice;
        contact->o2 = puck;
    }
    if (contact)
        contact->bRealPenetration = b.SV[b.nCurrState].v4Position.z - H < -0.005f;
    return r;
}

void IcePuckResponse(tCollisionContact* c, bool penetration)
{
    tRigidBody& b = *static_cast<tRigidBody*>(c->o2);
    const float vn = c->rNormalSpeed;
    if (vn < 0.0f) {
        const float e = c->ContactType == ecs_Colliding ? RESTITUTION : 0.0f;
        if (e > 0.0f)
            ++g_Bounces;
        b.AddWorldSpaceImpulseCM(bVector3(0.0f, 0.0f, -(1.0f + e) * vn * b.rMass), b.nTrialState);
    }
    if (penetration)
        b.SV[b.nTrialState].v4Position.z -= c->rPenetrationDepth;
}

struct Trace {
    std::vector<float> z, vz;
    std::vector<uint32_t> bits;
};

Trace DropPuck(float height, float vx, int frames)
{
    Trace t;
    g_Bounces = 0;
    tPhysicsEngine::Initialize();
    tBaseCollisionEngine::_Initialize(oidNumID);
    tBaseCollisionEngine::SetPairFunctions(oidIceSurface, oidPuck, IcePuck, IcePuckResponse);
    tBasePhysicsObject ice(oidIceSurface);
    tRigidBody puck;
    puck.id = oidPuck;
    puck.SetMass(0.17f);
    puck.SetBodyInertiaTensor(8.5e-5f, 8.5e-5f, 1.2e-4f);
    puck.UserForceFunction = PuckGravity;
    puck.Teleport(bVector3(0.0f, 0.0f, H + height));
    puck.SetVelocityVector(bVector3(vx, 0.0f, 0.0f));
    tPhysicsEngine::AddObject(&ice, true, false);
    tPhysicsEngine::AddObject(&puck, false, false);
    for (int f = 0; f < frames; ++f) {
        tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
        const tRigidBodyState& s = puck.SV[puck.nCurrState];
        t.z.push_back(s.v4Position.z);
        t.vz.push_back(s.v4Velocity.z);
        for (float v : {s.v4Position.x, s.v4Position.z, s.v4Velocity.x, s.v4Velocity.z}) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            t.bits.push_back(u);
        }
    }
    tPhysicsEngine::RemoveObject(&puck);
    tPhysicsEngine::RemoveObject(&ice);
    tPhysicsEngine::Shutdown();
    tBaseCollisionEngine::Shutdown();
    return t;
}

}  // namespace

TEST(EngineRigid, DroppedPuckBouncesAndSettlesOnTheIce)
{
    const float h = 0.5f;
    Trace t = DropPuck(h, 2.0f, 240);
    float lowest = 1.0f;
    for (float z : t.z) {
        ASSERT_FALSE(std::isnan(z));
        lowest = std::fmin(lowest, z);
    }
    // Never deeper than the contact tolerance into the ice.
    EXPECT_GT(lowest, H - 0.0055f);
    // 3.1 m/s at the first landing bounces; the rebound lands at 1.6 m/s,
    // slower than the 1.8 m/s the flat puck needs to count as colliding, and
    // stops dead.
    EXPECT_EQ(g_Bounces, 1);
    // The first rebound rises to about e^2 of the drop.
    const int firstImpactFrame = static_cast<int>(std::sqrt(2.0f * h / G) * 60.0f);
    float rebound = 0.0f;
    for (size_t f = firstImpactFrame + 2; f < t.z.size() && f < static_cast<size_t>(firstImpactFrame + 40); ++f)
        rebound = std::fmax(rebound, t.z[f] - H);
    EXPECT_NEAR(rebound, RESTITUTION * RESTITUTION * h, 0.02f);
    // At rest on the ice at the end.
    EXPECT_NEAR(t.z.back(), H, 0.0055f);
    EXPECT_NEAR(t.vz.back(), 0.0f, 0.05f);
}

TEST(EngineRigid, SameDropSameBits)
{
    Trace a = DropPuck(0.3f, 1.5f, 120);
    Trace b = DropPuck(0.3f, 1.5f, 120);
    EXPECT_TRUE(a.bits == b.bits);
}

// The look-ahead puck is a particle stepped alone; with no pair functions it
// flies straight, midpoint-integrated over each whole frame.
TEST(EngineRigid, IsolatedParticleFliesAlone)
{
    tPhysicsEngine::Initialize();
    tBaseCollisionEngine::_Initialize(oidNumID);
    tParticle p;
    p.SetVelocityVector(bVector3(3.0f, -1.0f, 0.0f));
    tPhysicsEngine::AddObject(&p, false, true);
    for (int f = 0; f < 30; ++f)
        tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    const tParticleState& s = p.SV[p.nCurrState];
    EXPECT_NEAR(s.a.v4Position.x, 1.5f, 1e-4f);
    EXPECT_NEAR(s.a.v4Position.y, -0.5f, 1e-4f);
    EXPECT_EQ(p.nWorldPartitionNumber, -1);
    tPhysicsEngine::RemoveObject(&p);
    tPhysicsEngine::Shutdown();
    tBaseCollisionEngine::Shutdown();
}
