// The cost of one physics frame for a rink-sized scene: twelve skaters and
// two goalies as clusters of spheres, a puck, two nets with their netting
// cloth and their quad trees, the boards and the ice. The hockey bodies and
// their pair functions are stood in for by small toys with the same shapes
// and the same kinds of tests (swept spheres, the puck's cylinder on the ice,
// quads of the nets found through the tree, the box-pair cache), so the
// engine's grouping, sub-stepping and contact passes do the work they will do
// in a match.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/physics/AABBTree.h"
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/Cloth.h"
#include "Global/src/physics/CollisionTests.h"
#include "Global/src/physics/IntStack.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/physics/RigidBody.h"

namespace {

constexpr float kTolerance = 0.005f;
constexpr float kBoardX = 11.658f;
constexpr float kBoardY = 27.432f;
constexpr float kCornerRadius = 7.685f;
constexpr float kCornerX = 3.973f;
constexpr float kCornerY = 19.747f;
constexpr float kPuckRadius = 0.0381f;
constexpr float kPuckHalfHeight = 0.0127f;
constexpr float kGravity = 9.8f;
constexpr float kNetY = 24.0f;

float Dot3(const bVector4& a, const bVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

eCollisionState Classify(float depth, float vn)
{
    if (depth > kTolerance)
        return ecs_Free;
    if (vn > 0.0f)
        return depth < -kTolerance ? ecs_SeparatingPenetration : ecs_SeparatingContact;
    if (depth < -kTolerance)
        return ecs_Penetrating;
    return vn < -0.5f ? ecs_Colliding : ecs_RestingContact;
}

// Clearance of a sphere to the rink's boards and the board normal into the
// rink: straight sides and ends joined by corner arcs.
float BoardClearance(const bVector4& p, float r, bVector4& n)
{
    const float sx = p.x < 0.0f ? -1.0f : 1.0f;
    const float sy = p.y < 0.0f ? -1.0f : 1.0f;
    const float ax = std::fabs(p.x), ay = std::fabs(p.y);
    if (ay > kCornerY && ax > kCornerX) {
        const float dx = ax - kCornerX, dy = ay - kCornerY;
        const float d = std::sqrt(dx * dx + dy * dy);
        n = bVector4(-sx * dx / d, -sy * dy / d, 0.0f, 0.0f);
        return kCornerRadius - (r + d);
    }
    const float side = kBoardX - (ax + r);
    const float end = kBoardY - (ay + r);
    if (side < end) {
        n = bVector4(-sx, 0.0f, 0.0f, 0.0f);
        return side;
    }
    n = bVector4(0.0f, -sy, 0.0f, 0.0f);
    return end;
}

// A simple pseudo-random walk for the skaters' targets: the same every run.
uint32_t g_Seed = 12345u;
float Random01()
{
    g_Seed = g_Seed * 1664525u + 1013904223u;
    return static_cast<float>(g_Seed >> 8) * (1.0f / 16777216.0f);
}

struct tBenchSphere {
    bVector4 v4Offset;  // from the body's centre, world axes (people do not tip over here)
    float rRadius;
};

class tBenchPuck;

class tBenchPerson : public tRigidBody {
public:
    tBenchPerson(float x, float y, bool goalie) : bGoalie(goalie)
    {
        id = oidBiped;
        SetMass(goalie ? 100.0f : 90.0f);
        SetBodyInertiaTensor(20.0f, 20.0f, 5.0f);
        Teleport(bVector3(x, y, 1.0f));
        v4Home = bVector4(x, y, 1.0f, 1.0f);
        v4Target = v4Home;
        rRadiusOfInfluence = 1.2f;
        UserForceFunction = Steer;
        PrePhysicsFunction = Think;
        // A column of spheres from the skates to the head, an arm and a
        // stick reaching forward; goalies are bulkier.
        const int rows = goalie ? 7 : 5;
        for (int i = 0; i < rows; ++i) {
            const float z = -0.8f + 1.6f * static_cast<float>(i) / static_cast<float>(rows - 1);
            Spheres.push_back({bVector4(0.0f, 0.0f, z, 0.0f), goalie ? 0.3f : 0.22f});
            if (goalie)
                Spheres.push_back({bVector4(i % 2 ? 0.35f : -0.35f, 0.0f, z, 0.0f), 0.2f});
        }
        Spheres.push_back({bVector4(0.3f, 0.2f, 0.3f, 0.0f), 0.12f});
        for (int i = 0; i < 3; ++i)
            Spheres.push_back({bVector4(0.2f, 0.4f + 0.3f * i, -0.9f + 0.03f * i, 0.0f), 0.05f});
    }

    // Skating: pulled towards the target, with drag; the ice carries the weight.
    static void Steer(tDynamicPhysicsObject& o, int s)
    {
        tBenchPerson& p = static_cast<tBenchPerson&>(o);
        tRigidBodyState& st = p.SV[s];
        const float k = p.bGoalie ? 300.0f : 400.0f;
        float fx = k * (p.v4Target.x - st.v4Position.x) - 80.0f * st.v4Velocity.x;
        float fy = k * (p.v4Target.y - st.v4Position.y) - 80.0f * st.v4Velocity.y;
        const float limit = 900.0f;
        const float f = std::sqrt(fx * fx + fy * fy);
        if (f > limit) {
            fx *= limit / f;
            fy *= limit / f;
        }
        st.v4Force = bVector4(fx, fy, 0.0f, 0.0f);
        st.v4Torque = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }

    static void Think(tBasePhysicsObject* o, float);

    bool bGoalie;
    bVector4 v4Home;
    bVector4 v4Target;
    std::vector<tBenchSphere> Spheres;
    tAABB Box;
};

class tBenchPuck : public tRigidBody {
public:
    tBenchPuck()
    {
        id = oidPuck;
        SetMass(0.17f);
        const float r2 = kPuckRadius * kPuckRadius, h2 = 4.0f * kPuckHalfHeight * kPuckHalfHeight;
        SetBodyInertiaTensor(0.17f * (3.0f * r2 + h2) / 12.0f, 0.17f * (3.0f * r2 + h2) / 12.0f, 0.17f * r2 / 2.0f);
        Teleport(bVector3(0.0f, 0.0f, kPuckHalfHeight));
        UserForceFunction = Gravity;
        PrePhysicsFunction = Think;
        Cylinder.v4Axis = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
        Cylinder.rRadius = kPuckRadius;
        Cylinder.rHalfHeight = kPuckHalfHeight;
    }

    static void Gravity(tDynamicPhysicsObject& o, int s)
    {
        tBenchPuck& p = static_cast<tBenchPuck&>(o);
        tRigidBodyState& st = p.SV[s];
        st.v4Force = bVector4(-0.05f * st.v4Velocity.x, -0.05f * st.v4Velocity.y, -kGravity * p.rMass, 0.0f);
        st.v4Torque = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // Shot every two seconds at a spot near one of the nets; the grouping
    // radius covers a frame's travel.
    static void Think(tBasePhysicsObject* o, float frameTime)
    {
        tBenchPuck& p = *static_cast<tBenchPuck*>(o);
        if (++p.nFrames % 120 == 1) {
            const float tx = 3.0f * (Random01() - 0.5f);
            const float ty = (p.nFrames / 120) % 2 ? kNetY - 1.0f : -kNetY + 1.0f;
            const tRigidBodyState& st = p.SV[p.nCurrState];
            const float dx = tx - st.v4Position.x, dy = ty - st.v4Position.y;
            const float d = std::sqrt(dx * dx + dy * dy) + 1e-3f;
            p.SetVelocityVector(bVector3(25.0f * dx / d, 25.0f * dy / d, 2.0f));
        }
        p.rRadiusOfInfluence = 0.2f + p.SV[p.nCurrState].rSpeed * frameTime;
    }

    int nFrames = 0;
    tCylinder Cylinder;
    tAABB Box;
};

tBenchPuck* g_Puck = nullptr;

void tBenchPerson::Think(tBasePhysicsObject* o, float)
{
    tBenchPerson& p = *static_cast<tBenchPerson*>(o);
    const tRigidBodyState& puck = g_Puck->SV[g_Puck->nCurrState];
    if (p.bGoalie) {
        // Shadow the puck across the crease.
        p.v4Target = bVector4(0.5f * puck.v4Position.x, p.v4Home.y, 1.0f, 1.0f);
        if (p.v4Target.x > 1.0f)
            p.v4Target.x = 1.0f;
        if (p.v4Target.x < -1.0f)
            p.v4Target.x = -1.0f;
        return;
    }
    // Half the skaters chase the puck, the others drift about their spots.
    if (p.v4Home.x < 0.0f)
        p.v4Target = bVector4(puck.v4Position.x + 2.0f * (Random01() - 0.5f),
                              puck.v4Position.y + 2.0f * (Random01() - 0.5f), 1.0f, 1.0f);
    else if (Random01() < 0.02f)
        p.v4Target = bVector4(p.v4Home.x + 6.0f * (Random01() - 0.5f), p.v4Home.y + 6.0f * (Random01() - 0.5f), 1.0f,
                              1.0f);
}

// A goal net: fixed in place, a box of netting quads in a tree, and two
// cloth meshes (roof and back) that settle under their own weight each frame.
class tBenchNet : public tRigidBody {
public:
    explicit tBenchNet(float end) : Tree(kQuads, 2 * kQuads - 1)
    {
        id = oidNet;
        bNoIntegrate = 1;
        Teleport(bVector3(0.0f, end * kNetY, 0.6f));
        rRadiusOfInfluence = 1.6f;
        PrePhysicsFunction = Think;
        // Back (y = end * (kNetY + 1)), two sides and the roof, as a grid.
        const float back = end * (kNetY + 1.0f), front = end * kNetY;
        unsigned tag = 0;
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 4; ++j) {
                const float x0 = -0.9f + 0.3f * i, z0 = 0.3f * j;
                AddQuad(bVector3(x0, back, z0), bVector3(x0 + 0.3f, back, z0), bVector3(x0 + 0.3f, back, z0 + 0.3f),
                        bVector3(x0, back, z0 + 0.3f), tag++);
            }
            const float y0 = front + end * (1.0f / 6.0f) * i, y1 = y0 + end * (1.0f / 6.0f);
            AddQuad(bVector3(-0.9f, y0, 1.2f), bVector3(0.9f, y0, 1.2f), bVector3(0.9f, y1, 1.2f),
                    bVector3(-0.9f, y1, 1.2f), tag++);
        }
        for (float side : {-0.9f, 0.9f})
            for (int j = 0; j < 4; ++j)
                AddQuad(bVector3(side, front, 0.3f * j), bVector3(side, back, 0.3f * j),
                        bVector3(side, back, 0.3f * j + 0.3f), bVector3(side, front, 0.3f * j + 0.3f), tag++);
        Tree.Build();
        Tree.FreeQuadList();
        Box = Tree.pTree[0].aabb;
        BuildCloth(Roof, front, back, true);
        BuildCloth(Back, front, back, false);
    }

    static constexpr unsigned kQuads = 6 * 4 + 6 + 2 * 4;
    static constexpr int kRows = 6, kCols = 10;

    void AddQuad(const bVector3& a, const bVector3& b, const bVector3& c, const bVector3& d, unsigned tag)
    {
        Tree.AddQuad(a, b, c, d, tag);
        bVector4 p[4] = {bVector4(a.x, a.y, a.z, 1.0f), bVector4(b.x, b.y, b.z, 1.0f), bVector4(c.x, c.y, c.z, 1.0f),
                         bVector4(d.x, d.y, d.z, 1.0f)};
        InitCollisionFace(&Faces[tag], p[0], p[1], p[2], p[3]);
    }

    // An interior grid of particles joined to their neighbours and anchored to
    // the frame at the border.
    static void BuildCloth(tPhysicsCloth& c, float front, float back, bool roof)
    {
        const int inRows = kRows - 2, inCols = kCols - 2, n = inRows * inCols;
        c.Init(n, 3 * n, 4 * n);
        auto at = [&](int r, int k) {
            const float u = -0.9f + 1.8f * static_cast<float>(k) / (kCols - 1);
            const float v = static_cast<float>(r) / (kRows - 1);
            return roof ? bVector3(u, front + (back - front) * v, 1.2f) : bVector3(u, back, 1.2f * (1.0f - v));
        };
        auto index = [&](int r, int k) { return static_cast<unsigned>((r - 1) * inCols + (k - 1)); };
        const float gap = 1.8f / (kCols - 1);
        for (int r = 1; r < kRows - 1; ++r)
            for (int k = 1; k < kCols - 1; ++k) {
                const bVector3 p = at(r, k);
                c.X[index(r, k)] = bVector4(p.x, p.y, p.z, 0.0f);
            }
        for (int r = 1; r < kRows - 1; ++r)
            for (int k = 1; k < kCols - 1; ++k) {
                const int dr[4] = {0, 1, 0, -1}, dk[4] = {1, 0, -1, 0};
                for (int d = 0; d < 4; ++d) {
                    const int r2 = r + dr[d], k2 = k + dk[d];
                    if (r2 == 0 || k2 == 0 || r2 == kRows - 1 || k2 == kCols - 1) {
                        bVector3 anchor = at(r2, k2);
                        c.AddClothElement(index(r, k), anchor, gap, 5000.0f, 6.0f);
                    } else if (d < 2) {
                        c.AddClothElement(index(r, k), index(r2, k2), gap, 5000.0f, 6.0f);
                    }
                }
            }
    }

    static void Think(tBasePhysicsObject* o, float frameTime)
    {
        tBenchNet& net = *static_cast<tBenchNet*>(o);
        net.Roof.Integrate(frameTime);
        net.Back.Integrate(frameTime);
    }

    tAABBTree Tree;
    tCollisionFace4 Faces[kQuads];
    tAABB Box;
    tPhysicsCloth Roof, Back;
};

// Pair functions. Each reads the trial slots (the state at rT1).

eCollisionState CT_PersonPerson(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tBenchPerson& a = *static_cast<tBenchPerson*>(o1);
    tBenchPerson& b = *static_cast<tBenchPerson*>(o2);
    const tRigidBodyState& sa = a.SV[a.nTrialState];
    const tRigidBodyState& sb = b.SV[b.nTrialState];
    unsigned bestI = c ? c->nFeatureIndex1 : 0, bestJ = c ? c->nFeatureIndex2 : 0;
    if (!c) {
        const float dx = sb.v4Position.x - sa.v4Position.x, dy = sb.v4Position.y - sa.v4Position.y;
        if (dx * dx + dy * dy > 1.6f * 1.6f)
            return ecs_Free;
        float best = 1e9f;
        for (unsigned i = 0; i < a.Spheres.size(); ++i) {
            for (unsigned j = 0; j < b.Spheres.size(); ++j) {
                const tBenchSphere& p = a.Spheres[i];
                const tBenchSphere& q = b.Spheres[j];
                const tRigidBodyState& ca = a.SV[a.nCurrState];
                const tRigidBodyState& cb = b.SV[b.nCurrState];
                bVector4 a0(ca.v4Position.x + p.v4Offset.x, ca.v4Position.y + p.v4Offset.y,
                            ca.v4Position.z + p.v4Offset.z, p.rRadius);
                bVector4 b0(cb.v4Position.x + q.v4Offset.x, cb.v4Position.y + q.v4Offset.y,
                            cb.v4Position.z + q.v4Offset.z, q.rRadius);
                bVector4 a1(sa.v4Position.x + p.v4Offset.x, sa.v4Position.y + p.v4Offset.y,
                            sa.v4Position.z + p.v4Offset.z, p.rRadius);
                bVector4 b1(sb.v4Position.x + q.v4Offset.x, sb.v4Position.y + q.v4Offset.y,
                            sb.v4Position.z + q.v4Offset.z, q.rRadius);
                eSphereSweepFlags flags;
                const float gap = SweepTestSpheres(a0, b0, a1, b1, &flags);
                if (gap < best) {
                    best = gap;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        if (best > kTolerance)
            return ecs_Free;
    }
    const tBenchSphere& p = a.Spheres[bestI];
    const tBenchSphere& q = b.Spheres[bestJ];
    const float dx = (sb.v4Position.x + q.v4Offset.x) - (sa.v4Position.x + p.v4Offset.x);
    const float dy = (sb.v4Position.y + q.v4Offset.y) - (sa.v4Position.y + p.v4Offset.y);
    const float dz = (sb.v4Position.z + q.v4Offset.z) - (sa.v4Position.z + p.v4Offset.z);
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bVector4 n = d > 0.0f ? bVector4(dx / d, dy / d, dz / d, 0.0f) : bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    const float depth = d - (p.rRadius + q.rRadius);
    const float vn = (sb.v4Velocity.x - sa.v4Velocity.x) * n.x + (sb.v4Velocity.y - sa.v4Velocity.y) * n.y;
    const eCollisionState state = Classify(depth, vn);
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
        c->nFeatureIndex1 = bestI;
        c->nFeatureIndex2 = bestJ;
    }
    const tRigidBodyState& ca = a.SV[a.nCurrState];
    const tRigidBodyState& cb = b.SV[b.nCurrState];
    const float ex = (cb.v4Position.x + q.v4Offset.x) - (ca.v4Position.x + p.v4Offset.x);
    const float ey = (cb.v4Position.y + q.v4Offset.y) - (ca.v4Position.y + p.v4Offset.y);
    const float ez = (cb.v4Position.z + q.v4Offset.z) - (ca.v4Position.z + p.v4Offset.z);
    c->bRealPenetration = std::sqrt(ex * ex + ey * ey + ez * ez) - (p.rRadius + q.rRadius) < -kTolerance;
    c->v4Normal = n;
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    c->ContactType = state;
    return state;
}

// Equal and opposite impulses along the normal, and a nudge apart when the
// bodies overlap.
void CR_PersonPerson(tCollisionContact* c, bool penetration)
{
    tBenchPerson& a = *static_cast<tBenchPerson*>(c->o1);
    tBenchPerson& b = *static_cast<tBenchPerson*>(c->o2);
    if (c->rNormalSpeed < 0.0f) {
        const float j = -1.3f * c->rNormalSpeed / (a.rOneOverMass + b.rOneOverMass);
        a.AddWorldSpaceImpulseCM(bVector3(-j * c->v4Normal.x, -j * c->v4Normal.y, 0.0f), a.nTrialState);
        b.AddWorldSpaceImpulseCM(bVector3(j * c->v4Normal.x, j * c->v4Normal.y, 0.0f), b.nTrialState);
        if (c->nResponseCount == 0 && -c->rNormalSpeed > 2.0f)
            if (tPhysicsEvent* e = tPhysicsEventSystem::GetEvent()) {
                e->nEventType = ET_PERSONHITPERSON;
                e->o1 = c->o1;
                e->o2 = c->o2;
                e->v3Location = bVector3(a.SV[a.nTrialState].v4Position.x, a.SV[a.nTrialState].v4Position.y, 1.0f);
                e->rIntensity = -c->rNormalSpeed;
                e->nExtraInfo = 0;
            }
    }
    if (penetration) {
        const float push = -0.5f * c->rPenetrationDepth;
        tRigidBodyState& sa = a.SV[a.nTrialState];
        tRigidBodyState& sb = b.SV[b.nTrialState];
        sa.v4Position.x -= push * c->v4Normal.x;
        sa.v4Position.y -= push * c->v4Normal.y;
        sb.v4Position.x += push * c->v4Normal.x;
        sb.v4Position.y += push * c->v4Normal.y;
    }
}

// A moving body against a fixed surface: the bounce and the push out.
void BounceOffFixed(tRigidBody& body, tCollisionContact* c, bool penetration, float restitution)
{
    tRigidBodyState& s = body.SV[body.nTrialState];
    if (c->rNormalSpeed < 0.0f) {
        const float j = -(1.0f + restitution) * c->rNormalSpeed * body.rMass;
        body.AddWorldSpaceImpulseCM(bVector3(j * c->v4Normal.x, j * c->v4Normal.y, j * c->v4Normal.z),
                                    body.nTrialState);
    }
    if (penetration) {
        s.v4Position.x -= c->rPenetrationDepth * c->v4Normal.x;
        s.v4Position.y -= c->rPenetrationDepth * c->v4Normal.y;
        s.v4Position.z -= c->rPenetrationDepth * c->v4Normal.z;
    }
}

eCollisionState CT_PersonBoards(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tBenchPerson& p = *static_cast<tBenchPerson*>(o1);
    const tRigidBodyState& s = p.SV[p.nTrialState];
    bVector4 n;
    const float depth = BoardClearance(s.v4Position, 0.45f, n);
    if (!c && depth > kTolerance)
        return ecs_Free;
    const float vn = Dot3(s.v4Velocity, n);
    if (!c)
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    bVector4 n0;
    c->bRealPenetration = BoardClearance(p.SV[p.nCurrState].v4Position, 0.45f, n0) < -kTolerance;
    c->v4Normal = n;
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->ContactType = Classify(depth, vn);
    return c->ContactType;
}

void CR_PersonBoards(tCollisionContact* c, bool penetration)
{
    BounceOffFixed(*static_cast<tBenchPerson*>(c->o1), c, penetration, 0.3f);
}

eCollisionState CT_PersonPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tBenchPerson& p = *static_cast<tBenchPerson*>(o1);
    tBenchPuck& k = *static_cast<tBenchPuck*>(o2);
    const tRigidBodyState& sp = p.SV[p.nTrialState];
    const tRigidBodyState& sk = k.SV[k.nTrialState];
    unsigned best = c ? c->nFeatureIndex1 : 0;
    if (!c) {
        const tRigidBodyState& cp = p.SV[p.nCurrState];
        const tRigidBodyState& ck = k.SV[k.nCurrState];
        float bestGap = 1e9f;
        for (unsigned i = 0; i < p.Spheres.size(); ++i) {
            const tBenchSphere& q = p.Spheres[i];
            const bVector4 a0(cp.v4Position.x + q.v4Offset.x, cp.v4Position.y + q.v4Offset.y,
                              cp.v4Position.z + q.v4Offset.z, 0.0f);
            const bVector4 b0(ck.v4Position.x, ck.v4Position.y, ck.v4Position.z, 0.0f);
            const bVector4 rel((sk.v4Position.x - ck.v4Position.x) - (sp.v4Position.x - cp.v4Position.x),
                               (sk.v4Position.y - ck.v4Position.y) - (sp.v4Position.y - cp.v4Position.y),
                               (sk.v4Position.z - ck.v4Position.z) - (sp.v4Position.z - cp.v4Position.z), 0.0f);
            eSphereSweepFlags flags;
            const float gap = SweepTestSpheresB(a0, b0, rel, q.rRadius + kPuckRadius, &flags);
            const float score = flags == eSS_PotentialPenetration ? -1.0f : gap;
            if (flags != eSS_Free && score < bestGap) {
                bestGap = score;
                best = i;
            }
        }
        if (bestGap > 1e8f)
            return ecs_Free;
    }
    const tBenchSphere& q = p.Spheres[best];
    const float dx = sk.v4Position.x - (sp.v4Position.x + q.v4Offset.x);
    const float dy = sk.v4Position.y - (sp.v4Position.y + q.v4Offset.y);
    const float dz = sk.v4Position.z - (sp.v4Position.z + q.v4Offset.z);
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bVector4 n = d > 0.0f ? bVector4(dx / d, dy / d, dz / d, 0.0f) : bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    const float depth = d - (q.rRadius + kPuckRadius);
    const float vn = (sk.v4Velocity.x - sp.v4Velocity.x) * n.x + (sk.v4Velocity.y - sp.v4Velocity.y) * n.y +
                     (sk.v4Velocity.z - sp.v4Velocity.z) * n.z;
    // A sweep that passed clean through the sphere is a penetration to
    // subdivide, whatever the end positions say.
    eCollisionState state = Classify(depth, vn);
    if (!c && state == ecs_Free)
        state = ecs_Penetrating;
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
        c->nFeatureIndex1 = best;
    }
    const tRigidBodyState& cp = p.SV[p.nCurrState];
    const tRigidBodyState& ck = k.SV[k.nCurrState];
    const float ex = ck.v4Position.x - (cp.v4Position.x + q.v4Offset.x);
    const float ey = ck.v4Position.y - (cp.v4Position.y + q.v4Offset.y);
    const float ez = ck.v4Position.z - (cp.v4Position.z + q.v4Offset.z);
    c->bRealPenetration = std::sqrt(ex * ex + ey * ey + ez * ez) - (q.rRadius + kPuckRadius) < -kTolerance;
    c->v4Normal = n;
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->nExtraInfo = static_cast<int>(best);
    c->ContactType = state;
    return state;
}

void CR_PersonPuck(tCollisionContact* c, bool penetration)
{
    tBenchPuck& k = *static_cast<tBenchPuck*>(c->o2);
    tRigidBodyState& s = k.SV[k.nTrialState];
    if (c->rNormalSpeed < 0.0f) {
        const float j = -1.4f * c->rNormalSpeed * k.rMass;
        k.AddWorldSpaceImpulseCM(bVector3(j * c->v4Normal.x, j * c->v4Normal.y, j * c->v4Normal.z), k.nTrialState);
        if (c->nResponseCount == 0)
            if (tPhysicsEvent* e = tPhysicsEventSystem::GetEvent()) {
                e->nEventType = ET_PUCKHITPLAYER;
                e->o1 = c->o1;
                e->o2 = c->o2;
                e->v3Location = bVector3(s.v4Position.x, s.v4Position.y, s.v4Position.z);
                e->rIntensity = -c->rNormalSpeed;
                e->nExtraInfo = c->nExtraInfo;
            }
    }
    if (penetration) {
        s.v4Position.x -= c->rPenetrationDepth * c->v4Normal.x;
        s.v4Position.y -= c->rPenetrationDepth * c->v4Normal.y;
        s.v4Position.z -= c->rPenetrationDepth * c->v4Normal.z;
    }
}

// People stay out of the nets: the box-pair cache answers most frames with
// one axis test.
eCollisionState CT_PersonNet(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tBenchPerson& p = *static_cast<tBenchPerson*>(o1);
    tBenchNet& net = *static_cast<tBenchNet*>(o2);
    const tRigidBodyState& cur = p.SV[p.nCurrState];
    const tRigidBodyState& tri = p.SV[p.nTrialState];
    p.Box.v4Pos = cur.v4Position;
    p.Box.v4Dim = bVector4(0.4f, 0.4f, 0.9f, 0.0f);
    tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(&net.Box, &p.Box);
    const bVector4 disp(tri.v4Position.x - cur.v4Position.x, tri.v4Position.y - cur.v4Position.y, 0.0f, 0.0f);
    const bool overlap = tBaseCollisionEngine::SweepTestAABBIntersection(disp, info, false);
    if (!c && !overlap)
        return ecs_Free;
    // Pushed out through the front of the net along y.
    const float front = net.Box.v4Pos.y - (net.Box.v4Pos.y > 0.0f ? net.Box.v4Dim.y : -net.Box.v4Dim.y);
    const float side = net.Box.v4Pos.y > 0.0f ? -1.0f : 1.0f;
    const float depth = side * (tri.v4Position.y - front) - 0.4f;
    const bVector4 n(0.0f, side, 0.0f, 0.0f);
    const float vn = tri.v4Velocity.y * side;
    if (!c)
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    c->v4Normal = n;
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->ContactType = overlap ? Classify(depth, vn) : ecs_Free;
    return c->ContactType;
}

void CR_PersonNet(tCollisionContact* c, bool penetration)
{
    BounceOffFixed(*static_cast<tBenchPerson*>(c->o1), c, penetration, 0.2f);
}

eCollisionState CT_BoardsPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tBenchPuck& k = *static_cast<tBenchPuck*>(o2);
    const tRigidBodyState& s = k.SV[k.nTrialState];
    bVector4 n;
    const float depth = BoardClearance(s.v4Position, kPuckRadius, n);
    if (!c && depth > kTolerance)
        return ecs_Free;
    const float vn = Dot3(s.v4Velocity, n);
    if (!c)
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    bVector4 n0;
    c->bRealPenetration = BoardClearance(k.SV[k.nCurrState].v4Position, kPuckRadius, n0) < -kTolerance;
    c->v4Normal = n;
    c->v4Location = s.v4Position;
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->ContactType = Classify(depth, vn);
    return c->ContactType;
}

void CR_BoardsPuck(tCollisionContact* c, bool penetration)
{
    tBenchPuck& k = *static_cast<tBenchPuck*>(c->o2);
    if (c->rNormalSpeed < -0.5f && c->nResponseCount == 0)
        if (tPhysicsEvent* e = tPhysicsEventSystem::GetEvent()) {
            e->nEventType = ET_PUCKHITBOARDS;
            e->o1 = c->o1;
            e->o2 = c->o2;
            e->v3Location = bVector3(c->v4Location.x, c->v4Location.y, c->v4Location.z);
            e->rIntensity = -c->rNormalSpeed;
            e->nExtraInfo = 0;
        }
    BounceOffFixed(k, c, penetration, 0.6f);
}

eCollisionState CT_IcePuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tBenchPuck& k = *static_cast<tBenchPuck*>(o2);
    tPlane ice;
    ice.v4Normal = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    ice.v4Point = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    tCollisionContact* contact = c;
    const eCollisionState state = tBaseCollisionEngine::TestCylinderPlane(&contact, k, k.Cylinder, ice);
    if (contact && !c) {
        contact->o1 = o1;
        contact->o2 = o2;
    }
    // Already in the ice at the start of the interval: no time of impact
    // will be found, so the penetration is answered as it is.
    if (contact)
        contact->bRealPenetration = k.SV[k.nCurrState].v4Position.z - kPuckHalfHeight < -kTolerance;
    return state;
}

void CR_IcePuck(tCollisionContact* c, bool penetration)
{
    tBenchPuck& k = *static_cast<tBenchPuck*>(c->o2);
    if (c->ContactType == ecs_Colliding && c->nResponseCount == 0 && c->rNormalSpeed < -1.0f)
        if (tPhysicsEvent* e = tPhysicsEventSystem::GetEvent()) {
            e->nEventType = ET_PUCKHITICE;
            e->o1 = c->o1;
            e->o2 = c->o2;
            e->v3Location = bVector3(c->v4Location.x, c->v4Location.y, 0.0f);
            e->rIntensity = -c->rNormalSpeed;
            e->nExtraInfo = 0;
        }
    BounceOffFixed(k, c, penetration, c->ContactType == ecs_Colliding ? 0.3f : 0.0f);
    k.nRestingContactFlag = 1;
}

// The netting: the puck's swept box against the tree, then the quads of the
// leaves it reaches as planes.
eCollisionState CT_NetPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tBenchNet& net = *static_cast<tBenchNet*>(o1);
    tBenchPuck& k = *static_cast<tBenchPuck*>(o2);
    const tRigidBodyState& cur = k.SV[k.nCurrState];
    const tRigidBodyState& tri = k.SV[k.nTrialState];
    unsigned face = c ? c->nFeatureIndex1 : 0;
    if (!c) {
        tAABB swept;
        swept.v4Pos = bVector4(0.5f * (cur.v4Position.x + tri.v4Position.x), 0.5f * (cur.v4Position.y + tri.v4Position.y),
                               0.5f * (cur.v4Position.z + tri.v4Position.z), 1.0f);
        swept.v4Dim = bVector4(0.5f * std::fabs(tri.v4Position.x - cur.v4Position.x) + kPuckRadius,
                               0.5f * std::fabs(tri.v4Position.y - cur.v4Position.y) + kPuckRadius,
                               0.5f * std::fabs(tri.v4Position.z - cur.v4Position.z) + kPuckRadius, 0.0f);
        tIntStack& stack = *tBaseCollisionEngine::OBBTreeStack;
        stack.Reset();
        stack.Push(0);
        float deepest = 1e9f;
        bool found = false;
        while (!stack.IsEmpty()) {
            const tAABBTreeElement& e = net.Tree.pTree[stack.Pop()];
            if (std::fabs(e.aabb.v4Pos.x - swept.v4Pos.x) > e.aabb.v4Dim.x + swept.v4Dim.x ||
                std::fabs(e.aabb.v4Pos.y - swept.v4Pos.y) > e.aabb.v4Dim.y + swept.v4Dim.y ||
                std::fabs(e.aabb.v4Pos.z - swept.v4Pos.z) > e.aabb.v4Dim.z + swept.v4Dim.z)
                continue;
            if (e.nLeftChild < 0 && e.nRightChild < 0) {
                const tCollisionFace4& f = net.Faces[e.uTag];
                const float d = std::fabs(Dot3(bVector4(tri.v4Position.x - f.P1.x, tri.v4Position.y - f.P1.y,
                                                        tri.v4Position.z - f.P1.z, 0.0f),
                                               f.UnitNormal));
                if (d < deepest) {
                    deepest = d;
                    face = e.uTag;
                    found = true;
                }
                continue;
            }
            if (e.nLeftChild >= 0)
                stack.Push(e.nLeftChild);
            if (e.nRightChild >= 0)
                stack.Push(e.nRightChild);
        }
        if (!found)
            return ecs_Free;
    }
    const tCollisionFace4& f = net.Faces[face];
    // The normal faces the side the puck came from.
    const float side0 = Dot3(bVector4(cur.v4Position.x - f.P1.x, cur.v4Position.y - f.P1.y, cur.v4Position.z - f.P1.z, 0.0f),
                             f.UnitNormal);
    const float s = side0 < 0.0f ? -1.0f : 1.0f;
    const bVector4 n(s * f.UnitNormal.x, s * f.UnitNormal.y, s * f.UnitNormal.z, 0.0f);
    const bVector4 rel(tri.v4Position.x - f.P1.x, tri.v4Position.y - f.P1.y, tri.v4Position.z - f.P1.z, 0.0f);
    const float depth = Dot3(rel, n) - kPuckRadius;
    const float vn = Dot3(tri.v4Velocity, n);
    tCollisionLine path;
    path.A = cur.v4Position;
    path.B = bVector4(tri.v4Position.x - cur.v4Position.x, tri.v4Position.y - cur.v4Position.y,
                      tri.v4Position.z - cur.v4Position.z, 0.0f);
    float t;
    const bool crossed = IntersectLineFace(f, path, t);
    const bVector4 onPlane(tri.v4Position.x - depth * n.x, tri.v4Position.y - depth * n.y,
                           tri.v4Position.z - depth * n.z, 1.0f);
    if (!c && !crossed && (depth > kTolerance || !PointInQuad(onPlane, f)))
        return ecs_Free;
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
        c->nFeatureIndex1 = face;
    }
    c->v4Normal = n;
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = crossed ? -kPuckRadius : depth;
    c->ContactType = Classify(c->rPenetrationDepth, vn);
    return c->ContactType;
}

void CR_NetPuck(tCollisionContact* c, bool penetration)
{
    BounceOffFixed(*static_cast<tBenchPuck*>(c->o2), c, penetration, 0.1f);
}

class tRinkScene {
public:
    tRinkScene()
    {
        g_Seed = 12345u;
        events = new tEventManager;
        tPhysicsEngine::Initialize();
        tBaseCollisionEngine::_Initialize(oidNumID);
        tBaseCollisionEngine::SetPairFunctions(oidBiped, oidBiped, CT_PersonPerson, CR_PersonPerson);
        tBaseCollisionEngine::SetPairFunctions(oidBiped, oidBoards, CT_PersonBoards, CR_PersonBoards);
        tBaseCollisionEngine::SetPairFunctions(oidBiped, oidNet, CT_PersonNet, CR_PersonNet);
        tBaseCollisionEngine::SetPairFunctions(oidBiped, oidPuck, CT_PersonPuck, CR_PersonPuck);
        tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, CT_BoardsPuck, CR_BoardsPuck);
        tBaseCollisionEngine::SetPairFunctions(oidIceSurface, oidPuck, CT_IcePuck, CR_IcePuck);
        tBaseCollisionEngine::SetPairFunctions(oidNet, oidPuck, CT_NetPuck, CR_NetPuck);

        ice = std::make_unique<tBasePhysicsObject>(oidIceSurface);
        boards = std::make_unique<tBasePhysicsObject>(oidBoards);
        tPhysicsEngine::AddObject(ice.get(), true, false);
        tPhysicsEngine::AddObject(boards.get(), true, false);
        for (int i = 0; i < 12; ++i) {
            const float x = (i % 2 ? 1.0f : -1.0f) * (2.0f + 3.0f * static_cast<float>(i % 3));
            const float y = -15.0f + 6.0f * static_cast<float>(i / 2);
            people.emplace_back(new tBenchPerson(x, y, false));
        }
        people.emplace_back(new tBenchPerson(0.0f, kNetY - 1.5f, true));
        people.emplace_back(new tBenchPerson(0.0f, -kNetY + 1.5f, true));
        puck = std::make_unique<tBenchPuck>();
        g_Puck = puck.get();
        nets.emplace_back(new tBenchNet(1.0f));
        nets.emplace_back(new tBenchNet(-1.0f));
        for (auto& p : people)
            tPhysicsEngine::AddObject(p.get(), false, false);
        tPhysicsEngine::AddObject(puck.get(), false, false);
        for (auto& n : nets)
            tPhysicsEngine::AddObject(n.get(), false, false);
    }

    ~tRinkScene()
    {
        for (auto& p : people)
            tPhysicsEngine::RemoveObject(p.get());
        tPhysicsEngine::RemoveObject(puck.get());
        for (auto& n : nets)
            tPhysicsEngine::RemoveObject(n.get());
        tPhysicsEngine::RemoveObject(ice.get());
        tPhysicsEngine::RemoveObject(boards.get());
        tPhysicsEngine::Shutdown();
        tBaseCollisionEngine::Shutdown();
        g_Puck = nullptr;
        people.clear();
        nets.clear();
        puck.reset();
        delete events;
    }

    // Returns the game events the frame posted.
    int Frame()
    {
        tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
        int posted = 0;
        for (tEvent* e = tEventManager::PostedEventList.GetFirst(); e; e = tEventManager::PostedEventList.GetNextOf(e))
            ++posted;
        events->FlushEventQueue();
        return posted;
    }

    bool Sane() const
    {
        const tRigidBodyState& s = puck->SV[puck->nCurrState];
        if (!std::isfinite(s.v4Position.x) || !std::isfinite(s.v4Position.y) || !std::isfinite(s.v4Position.z))
            return false;
        for (auto& p : people) {
            const tRigidBodyState& ps = p->SV[p->nCurrState];
            if (!std::isfinite(ps.v4Position.x) || !std::isfinite(ps.v4Position.y))
                return false;
        }
        return std::isfinite(nets[0]->Roof.X[5].z);
    }

    tEventManager* events;
    std::unique_ptr<tBasePhysicsObject> ice, boards;
    std::vector<std::unique_ptr<tBenchPerson>> people;
    std::unique_ptr<tBenchPuck> puck;
    std::vector<std::unique_ptr<tBenchNet>> nets;
};

void BM_PhysicsFrame(benchmark::State& state)
{
    tRinkScene scene;
    // Let the nets settle and play spread out before timing.
    for (int i = 0; i < 120; ++i)
        scene.Frame();
    if (!scene.Sane()) {
        state.SkipWithError("the scene blew up during warm-up");
        return;
    }
    int groups = 0, frames = 0, posted = 0;
    for (auto _ : state) {
        posted += scene.Frame();
        groups += static_cast<int>(tPhysicsEngine::uCurrentWorldNumber) + 1;
        ++frames;
    }
    if (!scene.Sane())
        state.SkipWithError("the scene blew up");
    state.counters["groups_per_frame"] = frames ? static_cast<double>(groups) / frames : 0.0;
    state.counters["events_per_frame"] = frames ? static_cast<double>(posted) / frames : 0.0;
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond);

// The netting alone: both meshes of one net, one frame.
void BM_NetClothFrame(benchmark::State& state)
{
    tBenchNet net(1.0f);
    for (int i = 0; i < 60; ++i)
        tBenchNet::Think(&net, 1.0f / 60.0f);
    for (auto _ : state)
        tBenchNet::Think(&net, 1.0f / 60.0f);
}
BENCHMARK(BM_NetClothFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
