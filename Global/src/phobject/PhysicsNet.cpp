/*
 * Builds a goal from its measurements, places it at its end of the rink and sorts contacts by the
 * part that was hit. The tables are in the net's own space; ResetPositionAndOrientation carries
 * them through WorldMatrix into the world-space posts, opening and outline that later queries
 * read, so it must run before any of those. The net also owns its two meshes, their tree and the
 * water bottle on top, which rests until WaterBottleHitByPuck sets it free and ResetWaterBottle
 * puts it back.
 */
#include "Global/src/phobject/PhysicsNet.h"

#include <cmath>
#include <cstring>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/ps2math.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PhysicsProp.h"

float rHalfNetWidth = 0.879f;
float rNetPostRadius = 0.0375f;
float fPositionOffsetY = 0.5f;
// The opening's half width plus the post's radius puts the post centres at 0.9165 to either side,
// the figure also used for the post boxes.
float fNegativePostX = -(0.879f + 0.0375f);
float fPositivePostX = 0.879f + 0.0375f;
float fPostOffsetY = -0.5f + 0.0375f;

// The outline at ice level, from one post round the back to the other. The order of the points
// matters: IsPointInsideNet expects the interior on the same side of every edge.
bVector4 v4VertexBottom[17] = {
    {-0.879f, -0.461f, -0.1f, 1.0f}, {-0.981f, -0.192f, -0.1f, 1.0f}, {-1.011f, 0.0f, -0.1f, 1.0f},
    {-0.952f, 0.189f, -0.1f, 1.0f},  {-0.838f, 0.336f, -0.1f, 1.0f},  {-0.641f, 0.435f, -0.1f, 1.0f},
    {-0.475f, 0.47f, -0.1f, 1.0f},   {-0.238f, 0.47f, -0.1f, 1.0f},   {0.0f, 0.47f, -0.1f, 1.0f},
    {0.238f, 0.47f, -0.1f, 1.0f},    {0.475f, 0.47f, -0.1f, 1.0f},    {0.641f, 0.435f, -0.1f, 1.0f},
    {0.838f, 0.336f, -0.1f, 1.0f},   {0.952f, 0.189f, -0.1f, 1.0f},   {1.011f, 0.0f, -0.1f, 1.0f},
    {0.981f, -0.192f, -0.1f, 1.0f},  {0.879f, -0.461f, -0.1f, 1.0f},
};

// The top outline begins and ends at the same posts but reaches back only to y = 0.103, against
// 0.47 at the bottom, so the netting slopes.
bVector4 v4VertexTop[17] = {
    {-0.879f, -0.461f, 1.2192f, 1.0f}, {-0.859f, -0.297f, 1.2192f, 1.0f}, {-0.826f, -0.166f, 1.2192f, 1.0f},
    {-0.74f, -0.019f, 1.2192f, 1.0f},  {-0.599f, 0.071f, 1.2192f, 1.0f},  {-0.452f, 0.103f, 1.2192f, 1.0f},
    {-0.226f, 0.103f, 1.2192f, 1.0f},  {-0.113f, 0.103f, 1.2192f, 1.0f},  {0.0f, 0.103f, 1.2192f, 1.0f},
    {0.113f, 0.103f, 1.2192f, 1.0f},   {0.226f, 0.103f, 1.2192f, 1.0f},   {0.452f, 0.103f, 1.2192f, 1.0f},
    {0.599f, 0.071f, 1.2192f, 1.0f},   {0.74f, -0.019f, 1.2192f, 1.0f},   {0.826f, -0.166f, 1.2192f, 1.0f},
    {0.859f, -0.297f, 1.2192f, 1.0f},  {0.879f, -0.461f, 1.2192f, 1.0f},
};

// In the net's own space; a height of 1.3 is just above the crossbar at 1.2192.
bVector4 v4WaterBottleOffset(-0.2f, -0.1f, 1.3f, 1.0f);
bVector4 tkWBImpulse(1.1f, 4.1f, 2.1f, 1.0f);
bVector4 tkWBImpactPoint(0.005f, 0.005f, 0.01f, 1.0f);

namespace {

constexpr float kNetMass = 50.0f;
// The goal line sits this far in from the end boards' reference; the net's
// reference point is half a metre behind it.
constexpr float kGoalLineOffset = RINK_GOAL_LINE_Y;
constexpr float kCrossbarHeight = 1.2192f;
constexpr float kPostHalfHeight = 0.6096f;
constexpr float kNetRadiusOfInfluence = 1.5f;
// The rims of the netting: contacts this low hit the bottom bar, this high
// the back bar.
constexpr float kBottomBarHeight = 0.05f;
constexpr float kBackBarHeight = 1.1192f;

void SetRows(tMatrix3x3& m, const bVector3& a, const bVector3& b, const bVector3& c)
{
    m.m11 = a.x, m.m12 = a.y, m.m13 = a.z, m.pad1 = 0.0f;
    m.m21 = b.x, m.m22 = b.y, m.m23 = b.z, m.pad2 = 0.0f;
    m.m31 = c.x, m.m32 = c.y, m.m33 = c.z, m.pad3 = 0.0f;
}

}  // namespace

// Sets w to 1 on the way in, so that the translation applies whatever the caller's w was, and
// again on the way out.
bVector4 TransformPoint(const bVector4& p, const bMatrix4x4& m)
{
    bVector4 q(p.x, p.y, p.z, 1.0f);
    bVector4 out;
    Mult(out, q, m);
    out.w = 1.0f;
    return out;
}

tPhysicsNet::tPhysicsNet(int whichEnd) : tDrawableNet(whichEnd)
{
    PrePhysicsFunction = PrePhysicsTask;
    PostPhysicsFunction = PostPhysicsTask;
    SetMass(kNetMass);
    SetBodyInertiaTensor(kNetMass, kNetMass, kNetMass);
    // Must come before the bottle is made, since the bottle's place is worked out through
    // WorldMatrix.
    ResetPositionAndOrientation();
    bNoIntegrate = 1;
    id = oidNet;
    tPhysicsEngine::AddObject(this, false, false);

    pAABBTree = new tAABBTree(NUM_TREE_QUADS, NUM_TREE_ELEMENTS);
    pNetMeshes[0] = new tNetMesh(this);
    pNetMeshes[0]->InitAsSideMesh();
    pNetMeshes[1] = new tNetMesh(this);
    pNetMeshes[1]->InitAsTopMesh();

    tMatrix3x3 R;
    SetRows(R, bVector3(0, 0, 1), bVector3(0, 1, 0), bVector3(-1, 0, 0));
    pWaterBottle = new tPhysicsProp(R, TransformPoint(v4WaterBottleOffset, WorldMatrix), ebp_WaterBottle);
    pWaterBottle->bNoIntegrate = 1;

    // Built only after both meshes have been initialised; the quad list is released once the tree
    // exists.
    pAABBTree->Build();
    pAABBTree->FreeQuadList();
}

tPhysicsNet::~tPhysicsNet()
{
    tPhysicsEngine::RemoveObject(this);
    delete pNetMeshes[0];
    delete pNetMeshes[1];
    pNetMeshes[0] = pNetMeshes[1] = nullptr;
    delete pWaterBottle;
    pWaterBottle = nullptr;
    delete pAABBTree;
    pAABBTree = nullptr;
}

void tPhysicsNet::ResetPositionAndOrientation()
{
    // One end keeps the identity orientation and the other is turned half round the vertical axis,
    // so both nets share the same tables. The position then uses nWhichEndOfIce as a sign, which
    // therefore has to be 1 or -1.
    Teleport(nWhichEndOfIce >= 0 ? tQuaternion(1.0f, 0.0f, 0.0f, 0.0f) : tQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    const bVector3 position(0.0f, static_cast<float>(nWhichEndOfIce) * (kGoalLineOffset + fPositionOffsetY), 0.0f);
    Teleport(position);
    RecomposeMatrix(WorldMatrix, Current().mOrientation, position);

    const float postY = -fPositionOffsetY + 0.05f - rNetPostRadius;
    // The boxes are the two posts, the crossbar and a slab filling the mouth. Sizes are half
    // extents: a post centred at 0.6096 with half height 0.6096 runs from 0 to 1.2192.
    // GetCollisionMaterial relies on the crossbar being index 2.
    const bVector4 centres[4] = {
        {-0.9165f, postY, kPostHalfHeight, 1.0f},
        {0.9165f, postY, kPostHalfHeight, 1.0f},
        {0.0f, -fPositionOffsetY, kCrossbarHeight + rNetPostRadius, 1.0f},
        {0.0f, -fPositionOffsetY, kPostHalfHeight, 1.0f},
    };
    const bVector4 dims[4] = {
        {0.05f, 0.05f, kPostHalfHeight, 0.0f},
        {0.05f, 0.05f, kPostHalfHeight, 0.0f},
        {rHalfNetWidth, 0.05f, 0.05f, 0.0f},
        {rHalfNetWidth, rNetPostRadius, kPostHalfHeight, 0.0f},
    };
    for (int k = 0; k < 4; ++k) {
        PostOBB[k].v4Pos = TransformPoint(centres[k], WorldMatrix);
        PostOBB[k].v4Dim = dims[k];
    }
    // The posts are turned 45 degrees about the vertical and the crossbar 45 degrees about its
    // length. These axes are not passed through WorldMatrix, because a half turn about the
    // vertical maps each box onto itself.
    SetRows(PostOBB[0].mOrientation, bVector3(0.707f, 0.707f, 0), bVector3(-0.707f, 0.707f, 0), bVector3(0, 0, 1));
    PostOBB[1].mOrientation = PostOBB[0].mOrientation;
    SetRows(PostOBB[2].mOrientation, bVector3(1, 0, 0), bVector3(0, 0.707f, 0.707f), bVector3(0, -0.707f, 0.707f));
    PostOBB[3].mOrientation.SetIdentity();

    // The face stands just inside the posts' front, so a puck has to be wholly
    // over the line to cross it.
    const float y0 = 2.0f * rOfficialPuckRadius + 0.025f - fPositionOffsetY;
    bVector4 c1 = TransformPoint(bVector4(-rHalfNetWidth, y0, kCrossbarHeight, 1.0f), WorldMatrix);
    bVector4 c2 = TransformPoint(bVector4(rHalfNetWidth, y0, kCrossbarHeight, 1.0f), WorldMatrix);
    bVector4 c3 = TransformPoint(bVector4(rHalfNetWidth, y0, -0.1f, 1.0f), WorldMatrix);
    bVector4 c4 = TransformPoint(bVector4(-rHalfNetWidth, y0, -0.1f, 1.0f), WorldMatrix);
    InitCollisionFace(&NetOpening, c1, c2, c3, c4);

    const bVector4 offsets[3] = {{-0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, 0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        v4BipedCollisionOffsetVectors[i] = TransformPoint(offsets[i], WorldMatrix);
    for (int i = 0; i < NUM_OUTLINE_POINTS; ++i)
        v4TransformedVertexBottom[i] = TransformPoint(v4VertexBottom[i], WorldMatrix);
}

// Checks the plan position against each edge, the last of which closes the mouth; height is
// ignored and a point exactly on an edge is outside. For that closing edge, in the net's own
// space, the value is 1.758 * (y + 0.461): y = 0 gives 0.81 and passes, y = -1 gives -0.95 and
// fails. Testing edges one by one like this needs a convex outline.
bool tPhysicsNet::IsPointInsideNet(const bVector4& p) const
{
    for (int i = 0; i < NUM_OUTLINE_POINTS; ++i) {
        const bVector4& a = v4TransformedVertexBottom[i];
        const bVector4& b = v4TransformedVertexBottom[(i + 1) % NUM_OUTLINE_POINTS];
        const float z = (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
        if (!(z > 0.0f))
            return false;
    }
    return true;
}

eNetMaterialType tPhysicsNet::GetCollisionMaterial(const tCollisionContact* c) const
{
    // A second feature index of 1 marks the netting. Its rims count as bars only when touched from
    // outside; a contact inside the outline is mesh at any height. Other contacts are told apart
    // by the box index.
    if (c->nFeatureIndex2 == 1) {
        if (!IsPointInsideNet(c->v4Location)) {
            if (c->v4Location.z <= kBottomBarHeight)
                return NM_BottomBar;
            if (c->v4Location.z >= kBackBarHeight)
                return NM_BackBar;
        }
        return NM_NetMesh;
    }
    return c->nFeatureIndex1 == 2 ? NM_CrossBar : NM_Post;
}

void tPhysicsNet::ResetWaterBottle()
{
    if (!pWaterBottle)
        return;
    tMatrix3x3 R;
    SetRows(R, bVector3(0, 0, -1), bVector3(0, 1, 0), bVector3(1, 0, 0));
    tQuaternion q;
    MatrixToQuaternion(q, R);
    pWaterBottle->SetOrientation(q);
    const bVector4 p = TransformPoint(v4WaterBottleOffset, WorldMatrix);
    pWaterBottle->Teleport(bVector3(p.x, p.y, p.z));
    // Both velocities are cleared so that the bottle does not resume its old flight when it is
    // next set free.
    pWaterBottle->SetVelocityVector(bVector3(0, 0, 0));
    pWaterBottle->SetAngularVelocity(bVector3(0, 0, 0));
    pWaterBottle->bNoIntegrate = 1;
    pWaterBottle->RebuildWorldMatrix(pWaterBottle->nCurrState);
}

// The hit's own strength and place are not used: every hit gives the bottle the same fixed
// impulse.
void tPhysicsNet::WaterBottleHitByPuck(float, bVector4&)
{
    if (!pWaterBottle)
        return;
    tRigidBodyState& st = pWaterBottle->Trial();
    // The y part follows the end of the rink, 4.1 at one and -4.1 at the other, so the bottle
    // always flies away from centre ice.
    const bVector3 J(tkWBImpulse.x, tkWBImpulse.y * static_cast<float>(nWhichEndOfIce), tkWBImpulse.z);
    // The point lies slightly off the bottle's position, so the impulse also makes it tumble.
    const bVector3 at(st.v4Position.x + tkWBImpactPoint.x, st.v4Position.y + tkWBImpactPoint.y,
                      st.v4Position.z + tkWBImpactPoint.z);
    pWaterBottle->AddWorldSpaceImpulse(at, J, pWaterBottle->nTrialState);
    pWaterBottle->bNoIntegrate = 0;
    if (pEventManager) {
        tEvent* ev = pEventManager->MakeEvent(ET_PUCKHITWATERBOTTLE);
        const tPhysicsProp* bottle = pWaterBottle;
        // The event carries the pointer itself, not a copy of the bottle, so whoever handles it
        // must read those bytes back as a pointer while the bottle still exists.
        std::memcpy(ev->d.EightBytes, &bottle, sizeof(bottle));
        ev->v3Location = bVector3(at.x, at.y, at.z);
    }
}

bVector2& tPhysicsNet::GetPositionVector2()
{
    // The static is shared by both nets and overwritten by the next call, so copy the result
    // before asking again. GetVelocityVector2 works the same way.
    static bVector2 v;
    v = bVector2(Current().v4Position.x, Current().v4Position.y);
    return v;
}

bVector2& tPhysicsNet::GetVelocityVector2()
{
    static bVector2 v;
    v = bVector2(Current().v4Velocity.x, Current().v4Velocity.y);
    return v;
}

void tPhysicsNet::PrePhysicsTask(tBasePhysicsObject* object, float dt)
{
    tPhysicsNet* net = tPhysicsNet::FromBody(object);
    // The distance covered in dt is added to the fixed reach, so a moving net is still found by
    // bodies it could meet during the step.
    net->rRadiusOfInfluence = kNetRadiusOfInfluence + dt * net->Current().rSpeed;
    for (tNetMesh* mesh : net->pNetMeshes)
        if (mesh)
            mesh->Ripple(dt);
}

void tPhysicsNet::PostPhysicsTask(tBasePhysicsObject* object)
{
    tPhysicsNet* net = tPhysicsNet::FromBody(object);
    // A resting net keeps the matrix set by ResetPositionAndOrientation; only one that has been
    // freed needs it rebuilt from its state.
    if (net->bNoIntegrate)
        return;
    const tRigidBodyState& st = net->Current();
    RecomposeMatrix(net->WorldMatrix, st.mOrientation, bVector3(st.v4Position.x, st.v4Position.y, st.v4Position.z));
}
