/*
 * Turns loose equipment into free rigid bodies. A constructor sets mass, pose and launch velocity
 * from tables indexed by prop type, then Launch registers the body and builds its collision
 * spheres. Around the integration, PrePhysicsTask sets the reach, ForceFunction supplies gravity
 * and drag, and PostPhysicsTask rebuilds the world matrix and may put the prop to sleep. The
 * body's position is its centre of mass, so the offset from the model's origin is added on
 * creation and taken off for drawing.
 */
#include "Global/src/phobject/PhysicsProp.h"

#include <cmath>

#include "Global/src/animation/Animator.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/ps2math.h"
#include "bWare/inc/bMemory.h"

// This and the tables below are indexed by ePropType, so a new type needs an entry in the same
// place in all of them, kSpheres included.
const int tPhysicsProp::JointID[ebp_NumProps] = {eBJI_R_Hand, eBJI_L_Hand, eBJI_R_Prop, eBJI_Head, eBJI_Head};
const float tPhysicsProp::rRadii[ebp_NumProps] = {0.05f, 0.05f, 0.7f, 0.12f, 0.075f};
const float tPhysicsProp::rMasses[ebp_NumProps] = {0.5f, 0.5f, 2.0f, 1.0f, 1.0f};
const float tPhysicsProp::tkPropLinearDrag[ebp_NumProps] = {0.684f, 0.684f, 1.0f, 0.684f, 0.84f};
const float tPhysicsProp::tkPropAngularDrag[ebp_NumProps] = {0.01f, 0.01f, 0.05f, 0.01f, 0.002f};
const float tPhysicsProp::tkPropGravity[ebp_NumProps] = {9.8f, 9.8f, 9.8f, 9.8f, 9.8f};
const float tPhysicsProp::tkRestEnergy[ebp_NumProps] = {0.27f, 0.27f, 7.0f, 0.27f, 0.27f};
bVector4 tPhysicsProp::v4CentreOfMassOffset[ebp_NumProps] = {
    {0, 0, 0, 1}, {0, 0, 0, 1}, {0.048149f, -1.0041f, 0, 1}, {0.15f, -0.018f, -0.004f, 1}, {0, 0, 0.225f, 1},
};
// In the frame of the joint or the given orientation: the constructors rotate it into the world,
// and only a prop knocked off a person adds that person's velocity.
bVector4 tPhysicsProp::v4LaunchVelocity[ebp_NumProps] = {
    {2, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, {1.5f, 0, 0, 0}, {0, 0, 0, 0},
};
bVector3 tPhysicsProp::v3LaunchAngularVelocity[ebp_NumProps] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {14.4f, -10.7f, 6.5f}, {0, 0, 0},
};

namespace {

constexpr float kWaterBottleScale = 1.5f;
// Scale gained per second: growing from 1.0 to 1.5 takes half a second. The limit is tested before
// the step is added, so the last step may end slightly above it.
constexpr float fHelmetScaleSpeed = 1.0f;
constexpr float fHelmetMaxScale = 1.5f;
constexpr float kSleepGravity = 9.8f;
// A stick lying flat is this close to the ice; standing on its blade it
// can hold little energy and still be about to fall.
constexpr float kStickRestHeight = 0.03f;
constexpr unsigned kRestingBit = 1u << ecs_RestingContact;

struct tSphereSet {
    unsigned n;
    bVector4 centres[3];
    float radii[3];
};

const tSphereSet kSpheres[ebp_NumProps] = {
    {2, {{-0.1f, 0, 0, 1}, {0.1f, 0, 0, 1}, {0, 0, 0, 1}}, {0.05f, 0.05f, 0}},
    {2, {{-0.1f, 0, 0, 1}, {0.1f, 0, 0, 1}, {0, 0, 0, 1}}, {0.05f, 0.05f, 0}},
    {3, {{-0.024f, 0.936f, 0, 1}, {-0.024f, -0.664f, 0, 1}, {0.216f, -0.744f, 0, 1}}, {0.02f, 0.02f, 0.02f}},
    {1, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}, {0.12f, 0, 0}},
    {2, {{0, 0, -0.15f, 1}, {0, 0, 0.15f, 1}, {0, 0, 0, 1}}, {0.075f, 0.075f, 0}},
};

// A goalie's mask sits forward and low on the head and wraps the jaw.
const tSphereSet kGoalieMaskSpheres = {
    2, {{0.007f, -0.056f, -0.001f, 1}, {-0.005f, -0.133f, -0.118f, 1}, {0, 0, 0, 1}}, {0.133f, 0.084f, 0}};

static_assert(tPhysicsProp::MAX_COLLISION_SPHERES == 3, "the sphere tables hold three entries");

}  // namespace

tPhysicsProp::tPhysicsProp(tPhysicsBiped* person, ePropType type)
    : tPhysicsProp(person, *person->WorldMatrix, person->Current().b.v4Velocity, type)
{
}

// Mass is set before the inertia tensor, which for types other than the stick is scaled by it.
// Launch comes last because it reads the finished pose.
tPhysicsProp::tPhysicsProp(tDrawableBiped* person, const bMatrix4x4& personWorld, const bVector4& personVelocity,
                           ePropType type)
    : tDrawableProp(person, type)
{
    PrePhysicsFunction = PrePhysicsTask;
    PostPhysicsFunction = PostPhysicsTask;
    nJointID = JointID[type];
    SetMass(rMasses[type]);
    SetInertiaTensor(type);

    // The joint's world matrix in the pose the animator wrote last.
    bMatrix4x4 joint;
    Mult(joint, person->PhysicsMatrixBuffers[person->nJointBufferIndexT1][nJointID], personWorld);
    tMatrix3x3 R;
    bVector3 translation;
    // Scale is split off so that R is a pure rotation fit for the quaternion; RebuildWorldMatrix
    // puts the scale back for drawing.
    DecomposeMatrix(R, v3ScaleComponents, translation, joint);
    fExtraScale = 1.0f;

    bVector4 com;
    Mult(com, v4CentreOfMassOffset[type], joint);
    Teleport(bVector3(com.x, com.y, com.z));
    tQuaternion q;
    MatrixToQuaternion(q, R);
    Teleport(q);
    bVector4 launch;
    Mult(launch, v4LaunchVelocity[type], R);
    SetVelocityVector(bVector3(launch.x + personVelocity.x, launch.y + personVelocity.y, launch.z + personVelocity.z));
    // The helmet's spin is the same whichever way the head faced.
    SetAngularVelocity(v3LaunchAngularVelocity[type]);
    Launch();
}

// The position given is the model's origin, not its centre of mass: an upright bottle placed at
// height 1.2 gets its body at 1.2 + 0.225 = 1.425.
tPhysicsProp::tPhysicsProp(const tMatrix3x3& orientation, const bVector4& position, ePropType type)
    : tDrawableProp(nullptr, type)
{
    PrePhysicsFunction = PrePhysicsTask;
    PostPhysicsFunction = PostPhysicsTask;
    SetMass(rMasses[type]);
    SetInertiaTensor(type);
    const float s = type == ebp_WaterBottle ? kWaterBottleScale : 1.0f;
    v3ScaleComponents = bVector3(s, s, s);
    fExtraScale = 1.0f;

    bVector4 offset;
    Mult(offset, v4CentreOfMassOffset[type], orientation);
    Teleport(bVector3(position.x + offset.x, position.y + offset.y, position.z + offset.z));
    tQuaternion q;
    MatrixToQuaternion(q, orientation);
    Teleport(q);
    bVector4 v;
    Mult(v, v4LaunchVelocity[type], orientation);
    SetVelocityVector(bVector3(v.x, v.y, v.z));
    SetAngularVelocity(v3LaunchAngularVelocity[type]);

    Launch();
}

// Needs the type and pose already in place, since the world matrix and the spheres are built from
// the current state.
void tPhysicsProp::Launch()
{
    UserForceFunction = ForceFunction;
    id = oidProp;
    tPhysicsEngine::AddObject(this, false, false);
    RebuildWorldMatrix(nCurrState);
    bSleepingFlag = 0;
    InitCollisionSpheres();
}

tPhysicsProp::~tPhysicsProp()
{
    bFree(pv4ObjectSpaceCollisionSpheres);
    bFree(pv4WorldSpaceCollisionSpheresT0);
    bFree(pv4WorldSpaceCollisionSpheresT1);
    bFree(prCollisionSphereRadii);
    tPhysicsEngine::RemoveObject(this);
}

// The stick's tensor has off-diagonal terms, so its inverse is written out as well and the two
// must change together: for m33, 1 / 0.5960653 = 1.677669. Neither is computed from rMass, so a
// new stick mass needs new numbers here. Other types count as solid cylinders along z.
void tPhysicsProp::SetInertiaTensor(ePropType type)
{
    if (type == ebp_Stick) {
        tMatrix3x3 I, IInv;
        I.SetZero();
        IInv.SetZero();
        I.m11 = 0.5826042f, I.m12 = 0.05509693f, I.m21 = 0.05509693f, I.m22 = 0.01346108f, I.m33 = 0.5960653f;
        IInv.m11 = 2.800418f, IInv.m12 = -11.46226f, IInv.m21 = -11.46226f, IInv.m22 = 121.2039f, IInv.m33 = 1.677669f;
        SetBodyInertiaTensor(I);
        SetInverseBodyInertiaTensor(IInv);
        return;
    }
    float length = 0.2f, radius = 0.05f;
    if (type == ebp_Helmet)
        length = 0.12f, radius = 0.12f;
    else if (type == ebp_WaterBottle)
        length = 0.45f, radius = 0.075f;
    bVector3 k2;
    RadiiOfGyration_SolidCylinderZ(k2, length, radius);
    SetBodyInertiaTensor(k2.x * rMass, k2.y * rMass, k2.z * rMass);
}

// Call it once per prop: it allocates new arrays each time and only the destructor frees them.
// They hold exactly n entries, so loops must stop at uNumCollisionSpheres.
void tPhysicsProp::InitCollisionSpheres()
{
    // Only a helmet asks who wore it; a prop made without a person (the
    // water bottle, or a helmet in a test) takes the skater's shape.
    const bool mask = PropID == ebp_Helmet && pBiped && pBiped->ObjectType == GOALIE;
    const tSphereSet& set = mask ? kGoalieMaskSpheres : kSpheres[PropID];
    uNumCollisionSpheres = set.n;
    const int bytes = static_cast<int>(set.n * sizeof(bVector4));
    pv4ObjectSpaceCollisionSpheres = static_cast<bVector4*>(bMalloc(bytes, 0x10));
    pv4WorldSpaceCollisionSpheresT0 = static_cast<bVector4*>(bMalloc(bytes, 0x10));
    pv4WorldSpaceCollisionSpheresT1 = static_cast<bVector4*>(bMalloc(bytes, 0x10));
    prCollisionSphereRadii = static_cast<float*>(bMalloc(static_cast<int>(set.n * sizeof(float)), 0x10));
    for (unsigned i = 0; i < set.n; ++i) {
        pv4ObjectSpaceCollisionSpheres[i] = set.centres[i];
        prCollisionSphereRadii[i] = set.radii[i];
    }
    BuildCollisionSpheres(0, set.n - 1);
}

static void BuildSpheres(const tPhysicsProp& prop, const tRigidBodyState& st, bVector4* out, unsigned first,
                         unsigned last)
{
    for (unsigned i = first; i <= last && i < prop.uNumCollisionSpheres; ++i) {
        // A lone sphere is taken to sit on the centre of mass, so rotation can't move it and its
        // table centre is not read. A one-sphere entry must therefore have a zero centre.
        if (prop.uNumCollisionSpheres == 1) {
            out[i] = st.v4Position;
            continue;
        }
        bVector4 c;
        Mult(c, prop.pv4ObjectSpaceCollisionSpheres[i], st.mOrientation);
        out[i] = bVector4(c.x + st.v4Position.x, c.y + st.v4Position.y, c.z + st.v4Position.z, 1.0f);
    }
}

void tPhysicsProp::BuildCollisionSpheres(unsigned first, unsigned last)
{
    BuildSpheres(*this, SV[nCurrState], pv4WorldSpaceCollisionSpheresT0, first, last);
    BuildSpheres(*this, SV[nTrialState], pv4WorldSpaceCollisionSpheresT1, first, last);
}

void tPhysicsProp::BuildCollisionSpheresT1(unsigned first, unsigned last)
{
    BuildSpheres(*this, SV[nTrialState], pv4WorldSpaceCollisionSpheresT1, first, last);
}

// The offset is fixed in the prop, so it is rotated before it is taken off: an upright bottle with
// its body at 1.425 is drawn from 1.425 - 0.225 = 1.2.
void tPhysicsProp::RebuildWorldMatrix(int slot)
{
    const tRigidBodyState& st = SV[slot];
    const bVector4& com = v4CentreOfMassOffset[PropID];
    bVector4 back;
    Mult(back, bVector4(-com.x, -com.y, -com.z, 1.0f), st.mOrientation);
    const bVector3 origin(st.v4Position.x + back.x, st.v4Position.y + back.y, st.v4Position.z + back.z);
    const bVector3 scale(v3ScaleComponents.x * fExtraScale, v3ScaleComponents.y * fExtraScale,
                         v3ScaleComponents.z * fExtraScale);
    RecomposeMatrix(WorldMatrix, st.mOrientation, scale, origin);
}

// Shifts the trial position and the T1 spheres by the same amount, which keeps them in step
// without a rebuild because the orientation is untouched.
void tPhysicsProp::AdjustPositionVector(const bVector4& d)
{
    tRigidBodyState& st = Trial();
    st.v4Position.x += d.x;
    st.v4Position.y += d.y;
    st.v4Position.z += d.z;
    for (unsigned i = 0; i < uNumCollisionSpheres; ++i) {
        pv4WorldSpaceCollisionSpheresT1[i].x += d.x;
        pv4WorldSpaceCollisionSpheresT1[i].y += d.y;
        pv4WorldSpaceCollisionSpheresT1[i].z += d.z;
    }
}

void tPhysicsProp::ForceFunction(tDynamicPhysicsObject& body, int slot)
{
    tPhysicsProp& prop = *FromBody(&body);
    const ePropType type = prop.PropID;
    tRigidBodyState& st = prop.SV[slot];
    const tRigidBodyState& cur = prop.Current();
    float fz = 0.0f;
    if (!prop.bSleepingFlag && !(prop.nRestingContactFlag & kRestingBit))
        fz = -tkPropGravity[type] * prop.rMass;
    const float drag = tkPropLinearDrag[type];
    st.v4Force = bVector4(-cur.v4Velocity.x * drag, -cur.v4Velocity.y * drag, fz - cur.v4Velocity.z * drag, 0.0f);
    const float spin = tkPropAngularDrag[type];
    st.v4Torque = bVector4(-cur.v4AngularVelocity.x * spin, -cur.v4AngularVelocity.y * spin,
                           -cur.v4AngularVelocity.z * spin, 0.0f);
}

void tPhysicsProp::PrePhysicsTask(tBasePhysicsObject* object, float dt)
{
    tPhysicsProp* prop = FromBody(object);
    if (prop->PropID == ebp_Helmet && prop->fExtraScale < fHelmetMaxScale) {
        prop->fExtraScale += fHelmetScaleSpeed * dt;
        for (unsigned i = 0; i < prop->uNumCollisionSpheres; ++i) {
            const bVector4& p = prop->Current().v4Position;
            const float lowest = prop->fExtraScale * prop->prCollisionSphereRadii[i];
            // Growth would push the sphere through the ice at height 0, so the body is lifted to
            // the grown radius: at scale 1.25, a radius of 0.12 needs a height of 0.15.
            if (p.z < lowest)
                prop->Teleport(bVector3(p.x, p.y, lowest));
        }
    }
    // Uses the scale just updated and adds the distance covered in the step at the current speed.
    prop->rRadiusOfInfluence = prop->fExtraScale * rRadii[prop->PropID] + dt * prop->Current().rSpeed;
}

void tPhysicsProp::PostPhysicsTask(tBasePhysicsObject* object)
{
    tPhysicsProp* prop = FromBody(object);
    if (prop->bNoIntegrate)
        return;
    prop->RebuildWorldMatrix(prop->nCurrState);
    // A prop with a single sphere is never put to sleep here; it goes on being simulated.
    if (prop->uNumCollisionSpheres == 1)
        return;
    if (!(prop->GetEnergy(kSleepGravity, prop->nCurrState) < tkRestEnergy[prop->PropID]))
        return;
    // Lying flat, the stick rests on spheres of radius 0.02, which puts its centre below the 0.03
    // limit.
    if (prop->PropID == ebp_Stick && prop->Current().v4Position.z > kStickRestHeight)
        return;
    // ForceFunction drops gravity while this is set, and with both velocities zero its drag is
    // zero too.
    prop->bSleepingFlag = 1;
    prop->SetVelocityVector(bVector3(0, 0, 0));
    prop->SetAngularVelocity(bVector3(0, 0, 0));
}
