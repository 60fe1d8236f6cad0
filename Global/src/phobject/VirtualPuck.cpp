/*
 * Sets up a particle copy of a real puck, starting from its position and velocity, and moves it
 * through a partition of its own. The constructor installs the static functions as the body's
 * callbacks, registers the body with the engine, then fills the partition that Update steps. The
 * callbacks receive the physics base and use FromBody to get back to the whole object. The
 * destructor unregisters the body.
 */
#include "Global/src/phobject/VirtualPuck.h"

#include <cmath>

#include "Global/src/physics/CollisionContact.h"
#include "Global/src/phobject/PhysicsPuck.h"

namespace {

constexpr float kPuckMass = 0.454f;
constexpr unsigned kRestingBit = 1u << ecs_RestingContact;

void PlaceInWorldMatrix(bMatrix4x4& m, const bVector4& p)
{
    // No rotation, with the position in the fourth row. Later moves rewrite only m41 to m43, so
    // the rest must be right from here on.
    m = bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p.x, p.y, p.z, 1};
}

}  // namespace

tVirtualPuck::tVirtualPuck(tPhysicsPuck* real) : pRealPuck(real)
{
    id = oidVirtualPuck;
    PrePhysicsFunction = PrePhysicsTask;
    PostPhysicsFunction = PostPhysicsTask;
    UserForceFunction = VirtualPuckForceFunction;
    const float s = v3Scale.x;
    // Mass follows volume, taking the x scale for all three axes: a scale of 2 gives 0.454 * 8 =
    // 3.632.
    rMass = kPuckMass * s * s * s;
    rOneOverMass = 1.0f / rMass;

    const tRigidBodyState& src = real->Current();
    tParticleState& cur = Current();
    cur.a.v4Position = src.v4Position;
    SetVelocityVector(bVector3(src.v4Velocity.x, src.v4Velocity.y, src.v4Velocity.z));

    tPhysicsEngine::AddObject(this, false, true);
    bIsVirtualPuck = 1;
    PlaceInWorldMatrix(WorldMatrix, cur.a.v4Position);
    tPhysicsEngine::BuildSingleObjectPartition(Partition, this);
}

tVirtualPuck::~tVirtualPuck()
{
    tPhysicsEngine::RemoveObject(this);
}

void tVirtualPuck::PrePhysicsTask(tBasePhysicsObject* object, float dt)
{
    tVirtualPuck* vp = tVirtualPuck::FromBody(object);
    // Reach is the radius plus the distance covered in dt at the current speed: at 30 m/s and dt =
    // 0.02 it grows by 0.6.
    vp->rRadiusOfInfluence = rRadius + dt * vp->Current().rSpeed;
}

void tVirtualPuck::PostPhysicsTask(tBasePhysicsObject* object)
{
    tVirtualPuck* vp = tVirtualPuck::FromBody(object);
    const bVector4& p = vp->Current().a.v4Position;
    vp->WorldMatrix.m41 = p.x;
    vp->WorldMatrix.m42 = p.y;
    vp->WorldMatrix.m43 = p.z;
}

void tVirtualPuck::VirtualPuckForceFunction(tDynamicPhysicsObject& object, int state)
{
    tVirtualPuck& vp = *tVirtualPuck::FromBody(&object);
    tParticleState& st = vp.SV[state];
    if (vp.nRestingContactFlag & kRestingBit) {
        // The ice carries the puck: the vertical force is left as it was.
        const bool drag = vp.pRealPuck && vp.pRealPuck->bIceFriction;
        // Drag is proportional to velocity and opposes it. If the real puck has ice friction off,
        // or there is no real puck, the copy slides without slowing.
        st.b.v4Force.x = drag ? -tkPuckFriction * st.b.v4Velocity.x : 0.0f;
        st.b.v4Force.y = drag ? -tkPuckFriction * st.b.v4Velocity.y : 0.0f;
    } else {
        st.b.v4Force.x = 0.0f;
        st.b.v4Force.y = 0.0f;
        st.b.v4Force.z = -rPuckGravity * vp.rMass;
    }
    st.b.v4Force.w = 0.0f;
}

void tVirtualPuck::Update(float dt, float)
{
    tPhysicsEngine::Update(Partition, dt);
    const bVector4& p = Current().a.v4Position;
    WorldMatrix.m41 = p.x;
    WorldMatrix.m42 = p.y;
    WorldMatrix.m43 = p.z;
}
