// Toy bodies for the engine's tests and benchmark: balls that fly in straight
// lines (or fall), fixed walls, and scripted pair functions that bounce them.
#pragma once

#include <cmath>
#include <vector>

#include "Global/src/physics/AABBTree.h"
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/physics/PhysicsObject.h"

// State slot: position, velocity | d(position), d(velocity).
struct alignas(16) tToyBallState {
    bVector4 v4Position;
    bVector4 v4Velocity;
    bVector4 v4PositionDot;
    bVector4 v4VelocityDot;
};

class tToyBall : public tDynamicPhysicsObject {
public:
    // Every slot gets the same start, at rest at the origin, before the integrator is given the
    // array. The integrator works on SV in place with sizeof(tToyBallState) as the stride, so SV
    // must stay inside the ball and the slots must stay contiguous.
    explicit tToyBall(eObjectID kind = oidPuck, float radius = 0.25f)
        : tDynamicPhysicsObject(kind, 8, eit_Euler), rRadius(radius)
    {
        for (tToyBallState& s : SV) {
            s.v4Position = bVector4(0, 0, 0, 1);
            s.v4Velocity = bVector4(0, 0, 0, 0);
            s.v4PositionDot = bVector4(0, 0, 0, 0);
            s.v4VelocityDot = bVector4(0, 0, 0, 0);
        }
        AttachToIntegrator(sizeof(tToyBallState), reinterpret_cast<unsigned long*>(SV));
    }
    ~tToyBall() override
    {
        if (pDestroyed)
            ++*pDestroyed;
    }

    // The interval is logged before the step is taken, so a test can read back how the engine
    // divided a frame. The log belongs to the caller and must outlive the ball's last step.
    void Integrate(float dt) override
    {
        if (pIntervals)
            pIntervals->push_back(dt);
        ExplicitEulerStep(dt);
    }
    // Height is dropped: the partitioning position comes from the current slot's x and y with z
    // fixed at 0, so a ball falling under rGravity does not move in it.
    void BuildWorldPartitioningInfo() override
    {
        const bVector4& p = SV[nCurrState].v4Position;
        _v3Position = bVector3(p.x, p.y, 0.0f);
    }
    // Gravity acts along z only, while the wall and ball tests below use x and y, so a falling
    // ball still travels in a straight line as far as collisions are concerned.
    void CalculateDerrivatives(int s) override
    {
        SV[s].v4PositionDot = SV[s].v4Velocity;
        SV[s].v4VelocityDot = bVector4(0, 0, rGravity, 0);
    }
    void CalculateDerrivedQuantities(int) override {}

    // All three slots are written, so the current and trial states agree whichever indices the
    // integrator holds at that moment.
    void Place(float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        for (int s = 0; s < 3; ++s) {
            SV[s].v4Position = bVector4(x, y, 0, 1);
            SV[s].v4Velocity = bVector4(vx, vy, 0, 0);
        }
    }
    tToyBallState& Current() { return SV[nCurrState]; }
    tToyBallState& Trial() { return SV[nTrialState]; }

    tToyBallState SV[3];
    float rRadius;
    float rGravity = 0.0f;
    tAABB Box;
    std::vector<float>* pIntervals = nullptr;
    // Incremented by the destructor when set, which lets a test see whether and how often the
    // engine deletes its bodies. The counter must outlive the ball.
    int* pDestroyed = nullptr;
};

// A straight board across axis nAxis (0 x, 1 y) at rX, facing -axis
// (rSide = +1) or +axis (rSide = -1).
class tToyWall : public tBasePhysicsObject {
public:
    tToyWall(float x, float side, int axis = 0) : tBasePhysicsObject(oidBoards), rX(x), rSide(side), nAxis(axis) {}
    ~tToyWall() override
    {
        if (pDestroyed)
            ++*pDestroyed;
    }
    float rX, rSide;
    int nAxis;
    int* pDestroyed = nullptr;
};

namespace toy {

constexpr float TOLERANCE = 0.005f;

// Negative depth means overlap and negative vn means approach. Depth -0.05 with vn 2 gives
// ecs_SeparatingPenetration, the same depth with vn -2 gives ecs_Penetrating, and depth 0.003 with
// vn 0 gives ecs_Colliding, since zero speed does not count as separating. Callers sort out depths
// above TOLERANCE first.
inline eCollisionState Classify(float depth, float vn)
{
    if (vn > 0.0f)
        return depth < -TOLERANCE ? ecs_SeparatingPenetration : ecs_SeparatingContact;
    if (depth < -TOLERANCE)
        return ecs_Penetrating;
    return ecs_Colliding;
}

// Boards (o1) against a ball (o2), from the ball's trial slot.
inline eCollisionState WallBall(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tToyWall* wall = static_cast<tToyWall*>(o1);
    tToyBall* ball = static_cast<tToyBall*>(o2);
    const tToyBallState& s = ball->Trial();
    const float p = wall->nAxis ? s.v4Position.y : s.v4Position.x;
    const float v = wall->nAxis ? s.v4Velocity.y : s.v4Velocity.x;
    // Multiplying by rSide makes one formula serve both facings. With rX 10, rSide 1, radius 0.25
    // and the ball at 9.8, depth is 0.2 - 0.25 = -0.05; a velocity of 3 towards the board gives vn
    // -3.
    const float depth = wall->rSide * (wall->rX - p) - ball->rRadius;
    const float vn = -wall->rSide * v;
    // Only a first test may leave early, and it does so before allocating. A contact passed in is
    // being re-tested, so its fields are refreshed even when the ball has moved clear, and its
    // type then becomes ecs_Free.
    if (!c && depth > TOLERANCE)
        return ecs_Free;
    if (!c)
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    c->v4Normal = wall->nAxis ? bVector4(0, -wall->rSide, 0, 0) : bVector4(-wall->rSide, 0, 0, 0);
    c->v4Location = wall->nAxis ? bVector4(s.v4Position.x, wall->rX, 0, 1) : bVector4(wall->rX, s.v4Position.y, 0, 1);
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    c->ContactType = depth > TOLERANCE ? ecs_Free : Classify(depth, vn);
    return c->ContactType;
}

// An elastic bounce; the hit is reported as a puck-boards event.
inline void WallBallResponse(tCollisionContact* c, bool penetration)
{
    tToyBall* ball = static_cast<tToyBall*>(c->o2);
    tToyBallState& s = ball->Trial();
    // The normal lies along exactly one axis, so a non-zero y component is enough to tell which
    // coordinate of the trial state to change.
    float& v = c->v4Normal.y != 0.0f ? s.v4Velocity.y : s.v4Velocity.x;
    float& p = c->v4Normal.y != 0.0f ? s.v4Position.y : s.v4Position.x;
    const float n = c->v4Normal.y != 0.0f ? c->v4Normal.y : c->v4Normal.x;
    // The velocity is reversed only while the ball is approaching; flipping a separating ball
    // would send it back into the board.
    if (c->rNormalSpeed < 0.0f)
        v = -v;
    // Moves the ball out along the normal by the overlap. For depth -0.05 and normal -1, a ball at
    // 9.8 goes to 9.75, where a radius of 0.25 just touches the board at 10.
    if (penetration)
        p += n * -c->rPenetrationDepth;
    // When the event pool is used up GetEvent returns null; the bounce still stands and just goes
    // unreported.
    if (tPhysicsEvent* e = tPhysicsEventSystem::GetEvent()) {
        e->nEventType = 2;  // ET_PUCKHITBOARDS
        e->o1 = c->o1;
        e->o2 = c->o2;
        e->v3Location = bVector3(c->v4Location.x, c->v4Location.y, c->v4Location.z);
        e->rIntensity = -c->rNormalSpeed;
        e->nExtraInfo = 0;
    }
}

// Two balls, with the box cache as the broad phase: each ball's box sits at
// its current position and the sweep covers the relative travel.
inline eCollisionState BallBall(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    tToyBall* a = static_cast<tToyBall*>(o1);
    tToyBall* b = static_cast<tToyBall*>(o2);
    const tToyBallState& sa = a->Trial();
    const tToyBallState& sb = b->Trial();
    if (!c) {
        for (tToyBall* ball : {a, b}) {
            // The boxes are padded by TOLERANCE because the exact test below accepts gaps up to
            // that size; unpadded boxes could reject such a pair too early.
            const float r = ball->rRadius + TOLERANCE;
            ball->Box.v4Pos = ball->Current().v4Position;
            ball->Box.v4Dim = bVector4(r, r, r, 0);
        }
        tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(&a->Box, &b->Box);
        // The cached pair may hold the two boxes in either order, and the displacement must be
        // that of the second box relative to the first. If a travels 1 and b travels -2 along x,
        // that is -3 when bb0 is a's box and +3 when it is b's.
        const float sign = info->bb0 == &a->Box ? 1.0f : -1.0f;
        const tToyBallState& ca = a->Current();
        const tToyBallState& cb = b->Current();
        const bVector4 disp(sign * ((sb.v4Position.x - cb.v4Position.x) - (sa.v4Position.x - ca.v4Position.x)),
                            sign * ((sb.v4Position.y - cb.v4Position.y) - (sa.v4Position.y - ca.v4Position.y)), 0, 0);
        if (!tBaseCollisionEngine::SweepTestAABBIntersection(disp, info, false))
            return ecs_Free;
    }
    const float dx = sb.v4Position.x - sa.v4Position.x;
    const float dy = sb.v4Position.y - sa.v4Position.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float depth = d - (a->rRadius + b->rRadius);
    if (!c && depth > TOLERANCE)
        return ecs_Free;
    // Coincident centres have no direction between them, so the x axis is used instead of dividing
    // by zero.
    const float nx = d > 0.0f ? dx / d : 1.0f;
    const float ny = d > 0.0f ? dy / d : 0.0f;
    const float vn = (sb.v4Velocity.x - sa.v4Velocity.x) * nx + (sb.v4Velocity.y - sa.v4Velocity.y) * ny;
    if (!c)
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    c->v4Normal = bVector4(nx, ny, 0, 0);
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->ContactType = depth > TOLERANCE ? ecs_Free : Classify(depth, vn);
    return c->ContactType;
}

inline int nBallBallBounces = 0;

// Equal masses: the normal components of the velocities are exchanged.
inline void BallBallResponse(tCollisionContact* c, bool)
{
    tToyBall* a = static_cast<tToyBall*>(c->o1);
    tToyBall* b = static_cast<tToyBall*>(c->o2);
    // Balls already moving apart are left alone and not counted. The contact's speed is not
    // updated here, so it must be re-tested before it is resolved again, or the same impulse would
    // be applied twice.
    if (c->rNormalSpeed >= 0.0f)
        return;
    tToyBallState& sa = a->Trial();
    tToyBallState& sb = b->Trial();
    // With normal (1, 0), a at 2 and b at -1, the normal speed is -3, so a becomes -1 and b
    // becomes 2. The tangential parts are untouched, and overlap is not corrected.
    const float jx = c->rNormalSpeed * c->v4Normal.x, jy = c->rNormalSpeed * c->v4Normal.y;
    sa.v4Velocity.x += jx;
    sa.v4Velocity.y += jy;
    sb.v4Velocity.x -= jx;
    sb.v4Velocity.y -= jy;
    ++nBallBallBounces;
}

// The registered order fixes the roles: WallBall casts o1 to a wall and o2 to a ball without
// checking. Bodies with these ids must therefore be toys, and a ball built with another kind gets
// no pair functions here.
inline void RegisterPairs()
{
    tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, WallBall, WallBallResponse);
    tBaseCollisionEngine::SetPairFunctions(oidPuck, oidPuck, BallBall, BallBallResponse);
}

}  // namespace toy
