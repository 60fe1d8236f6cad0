/*
 * Runs a marker arrow as a rigid body in the physics engine and ties it to a player's body. The
 * constructor hooks three callbacks: one sets the force for a step, one runs before physics and
 * one after it, where the angles and position become the WorldMatrix that Draw later uses. Draw
 * either shows the arrow or, when its position is clipped, leaves a direction on the player's
 * body. The pre-physics task and Draw both clear the same indicator bits in that body's
 * uDrawAttributes.
 */
#include "Global/src/phobject/PhysicsArrow.h"

#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"

namespace {

void SetIdentity(bMatrix4x4& m)
{
    m = bMatrix4x4{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

float& At(bMatrix4x4& m, int r, int c)
{
    // Relies on sixteen contiguous floats stored row by row: row 3, column 0 is index 12, which is
    // m41.
    return (&m.m11)[r * 4 + c];
}

float At(const bMatrix4x4& m, int r, int c)
{
    return (&m.m11)[r * 4 + c];
}

// out = a x b (row vectors: a applies first).
void MultMatrices(bMatrix4x4& out, const bMatrix4x4& a, const bMatrix4x4& b)
{
    // The product is built in a local because PostPhysicsTask passes the same matrix as out and a;
    // writing straight to out would spoil rows still being read.
    bMatrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += At(a, i, k) * At(b, k, j);
            At(r, i, j) = sum;
        }
    out = r;
}

void BuildRotX(bMatrix4x4& m, unsigned short angle)
{
    const float c = bCos(angle), s = bSin(angle);
    SetIdentity(m);
    At(m, 1, 1) = c;
    At(m, 2, 2) = c;
    // With row vectors, a quarter turn takes +y to +z.
    At(m, 1, 2) = s;
    At(m, 2, 1) = -s;
}

void BuildRotY(bMatrix4x4& m, unsigned short angle)
{
    const float c = bCos(angle), s = bSin(angle);
    SetIdentity(m);
    At(m, 0, 0) = c;
    At(m, 2, 2) = c;
    At(m, 0, 2) = -s;
    At(m, 2, 0) = s;
}

void BuildRotZ(bMatrix4x4& m, unsigned short angle)
{
    const float c = bCos(angle), s = bSin(angle);
    SetIdentity(m);
    At(m, 0, 0) = c;
    At(m, 1, 1) = c;
    At(m, 0, 1) = s;
    At(m, 1, 0) = -s;
}

tArrow* AsArrow(tBasePhysicsObject* o)
{
    // The casts are unchecked, so this may only be given a body that really is a tArrow.
    return static_cast<tArrow*>(static_cast<tRigidBody*>(static_cast<tDynamicPhysicsObject*>(o)));
}

}  // namespace

tArrow::tArrow(bVector3 position)
{
    id = oidArrow;
    SetIdentity(WorldMatrix);
    PrePhysicsFunction = PrePhysicsTask;
    PostPhysicsFunction = PostPhysicsTask;
    SetMass(1.0f);
    SetBodyInertiaTensor(1.0f, 1.0f, 1.0f);
    UserForceFunction = ArrowForceFunction;
    tPhysicsEngine::AddObject(this, false, false);
    SetOrientation(tQuaternion(1.0f, 0.0f, 0.0f, 0.0f));
    Teleport(position);
}

tArrow::~tArrow()
{
    tPhysicsEngine::RemoveObject(this);
}

void tArrow::ArrowForceFunction(tDynamicPhysicsObject& object, int state)
{
    tArrow& arrow = static_cast<tArrow&>(static_cast<tRigidBody&>(object));
    tRigidBodyState& s = arrow.SV[state];
    // Gravity is scaled by mass, so the fall rate doesn't depend on it. The force is assigned, not
    // added, replacing what this state held.
    s.v4Force = arrow.bBounce ? bVector4(0.0f, 0.0f, -ARROW_GRAVITY * arrow.rMass, 0.0f)
                              : bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    s.v4Torque = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

tPhysicsBiped* tArrow::PlayerDrawable() const
{
    // PlayerBody is a hook that may be unset, so callers must handle null.
    if (!pPlayer || !tPhysicsBiped::PlayerBody)
        return nullptr;
    return tPhysicsBiped::PlayerBody(pPlayer);
}

void tArrow::PrePhysicsTask(tBasePhysicsObject* object, float)
{
    tArrow* arrow = AsArrow(object);
    if (arrow->bIsActive)
        return;
    if (tPhysicsBiped* drawable = arrow->PlayerDrawable())
        drawable->uDrawAttributes &= ~INDICATOR_DRAW_BITS;
}

void tArrow::PostPhysicsTask(tBasePhysicsObject* object)
{
    tArrow* arrow = AsArrow(object);
    bMatrix4x4 m, r;
    SetIdentity(m);
    BuildRotX(r, arrow->aXRotation);
    MultMatrices(m, m, r);
    BuildRotY(r, arrow->aYRotation);
    MultMatrices(m, m, r);
    BuildRotZ(r, arrow->aZRotation);
    MultMatrices(m, m, r);
    const bVector4& p = arrow->Current().v4Position;
    // Translation goes in the fourth row after the rotations, so they turn the arrow about its own
    // origin.
    m.m41 = p.x;
    m.m42 = p.y;
    m.m43 = p.z;
    arrow->WorldMatrix = m;
}

void tArrow::Draw()
{
    // An inactive arrow keeps its last bArrowOnScreen value.
    if (!bIsActive)
        return;
    // With the model transform the identity the clip test sees the arrow's
    // world position as the camera does.
    bMatrix4x4 identity;
    SetIdentity(identity);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::RebuildCTM(0);
    const bVector4& p = Current().v4Position;
    bVector3 position(p.x, p.y, p.z);
    tPhysicsBiped* drawable = PlayerDrawable();
    if (!DadiMatrixSystem::IsLocalClipped(&position, nullptr)) {
        bArrowOnScreen = 1;
        if (drawable)
            drawable->uDrawAttributes &= ~INDICATOR_DRAW_BITS;
        DrawArrow(WorldMatrix);
        return;
    }
    bArrowOnScreen = 0;
    if (!drawable)
        return;
    const bVector4& at = drawable->Current().a.v4Position;
    // Height is ignored: an arrow at (3, 4) and a body at (1, 1) give bATan(2, 3).
    drawable->aArrowAngle = bATan(p.x - at.x, p.y - at.y);
}
