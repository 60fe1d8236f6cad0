// People posed from synthetic skeletons, for the person collision tests.
// Every joint is a plain translation relative to the body (no rotation), so
// sphere i sits at its own offset plus its joint's translation plus the
// body's position. One interval runs from 0 to Dt(), the whole frame.
#pragma once

#include <memory>
#include <vector>

#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/CollisionContact.h"
#include "puck_fixture.h"

class BipedFixture : public RinkFixture {
protected:
    static constexpr float Dt() { return 1.0f / 60.0f; }
    // Where parked joints sit above the body: out of reach of the puck and
    // of other people's spheres, still above the body for the boards.
    static constexpr float PARK_HEIGHT = 10.0f;

    void SetUp() override
    {
        RinkFixture::SetUp();
        SetInterval(Dt());
        savedPlayerBody = tPhysicsBiped::PlayerBody;
        tPhysicsBiped::PlayerBody = BodyOfPlayer;
        Links().clear();
    }
    void TearDown() override
    {
        // The engine deletes bodies still registered at its shutdown: ours go
        // first.
        for (tPhysicsBiped* b : people)
            delete b;
        people.clear();
        for (tPhysicsPuck* p : pucks)
            delete p;
        pucks.clear();
        players.clear();
        Links().clear();
        tPhysicsBiped::PlayerBody = savedPlayerBody;
        RinkFixture::TearDown();
    }

    static void SetInterval(float dt)
    {
        tPhysicsEngine::rFrameTime = dt;
        tPhysicsEngine::rT0 = 0.0f;
        tPhysicsEngine::rT1 = dt;
        tPhysicsEngine::rIntervalTime = dt;
        tPhysicsEngine::rOneOverIntervalTime = 1.0f / dt;
        tPhysicsEngine::rNormalizedT0 = 0.0f;
        tPhysicsEngine::rNormalizedT1 = 1.0f;
    }

    // A person standing still at `at` with every joint parked overhead.
    tPhysicsBiped* MakeBiped(eObjectType type, const bVector3& at)
    {
        tPhysicsBiped* b = new tPhysicsBiped(type);
        people.push_back(b);
        ParkJoints(b);
        Move(b, at, at);
        return b;
    }

    // The body at p0 at the start of the interval and p1 at its end, moving
    // at the matching constant velocity, heading 0.
    static void Move(tPhysicsBiped* b, const bVector3& p0, const bVector3& p1)
    {
        const float inv = 1.0f / Dt();
        const bVector4 v((p1.x - p0.x) * inv, (p1.y - p0.y) * inv, (p1.z - p0.z) * inv, 0.0f);
        b->Current().a.v4Position = bVector4(p0.x, p0.y, p0.z, 1.0f);
        b->Trial().a.v4Position = bVector4(p1.x, p1.y, p1.z, 1.0f);
        for (tBipedState* s : {&b->Current(), &b->Trial()}) {
            s->b.v4Velocity = v;
            b->CalculateDerrivedQuantities(s == &b->Current() ? b->nCurrState : b->nTrialState);
        }
        b->aTheta = b->aAITheta = b->aPrevTheta = 0;
        b->WorldMatrix = &b->WorldMatrixBuffers[b->nCurrState];
        b->RebuildWorldMatrix(b->Current().a.v4Position, 0);
        b->WorldMatrix = &b->WorldMatrixBuffers[b->nTrialState];
        b->RebuildWorldMatrix(b->Trial().a.v4Position, 0);
        b->m_bSpheresOrientationAndPositionDirty = 1;
    }

    // Every joint of both buffers straight above the body.
    static void ParkJoints(tPhysicsBiped* b, float height = PARK_HEIGHT)
    {
        for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
            PlaceJoint(b, j, bVector3(0.0f, 0.0f, height), bVector3(0.0f, 0.0f, height));
    }

    // Joint j at rel0 from the body at the start and rel1 at the end.
    static void PlaceJoint(tPhysicsBiped* b, int j, const bVector3& rel0, const bVector3& rel1)
    {
        b->JointMatrixBuffers[b->nJointBufferIndexT0][j] = Translation(rel0);
        b->JointMatrixBuffers[b->nJointBufferIndexT1][j] = Translation(rel1);
        b->nObjectSpaceCollisionSpheresValid[0] = b->nObjectSpaceCollisionSpheresValid[1] = 0;
        b->m_bSpheresOrientationAndPositionDirty = 1;
    }

    // Moves sphere i's joint so that the sphere's centre is at w0 at the
    // start and w1 at the end (world space; call after Move). Other spheres
    // on the same joint move with it.
    static void PlaceSphere(tPhysicsBiped* b, int i, const bVector3& w0, const bVector3& w1)
    {
        const tHeirarchicalSphere& s = b->CollisionSphereList[i];
        const bVector4& p0 = b->Current().a.v4Position;
        const bVector4& p1 = b->Trial().a.v4Position;
        const bVector4& o = s.v4Location;
        PlaceJoint(b, s.nJointIndex, bVector3(w0.x - p0.x - o.x, w0.y - p0.y - o.y, w0.z - p0.z - o.z),
                   bVector3(w1.x - p1.x - o.x, w1.y - p1.y - o.y, w1.z - p1.z - o.z));
    }

    // A loose puck from p0 to p1 over the interval, flat on its face.
    tPhysicsPuck* MakePuck(const bVector3& p0, const bVector3& p1)
    {
        tPhysicsPuck* puck = new tPhysicsPuck();
        pucks.push_back(puck);
        MovePuck(puck, p0, p1);
        return puck;
    }
    static void MovePuck(tPhysicsPuck* puck, const bVector3& p0, const bVector3& p1)
    {
        const float inv = 1.0f / Dt();
        const bVector4 v((p1.x - p0.x) * inv, (p1.y - p0.y) * inv, (p1.z - p0.z) * inv, 0.0f);
        for (tRigidBodyState* s : {&puck->Current(), &puck->Trial()}) {
            s->v4Velocity = v;
            s->v4AngularVelocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        }
        puck->Current().v4Position = bVector4(p0.x, p0.y, p0.z, 1.0f);
        puck->Trial().v4Position = bVector4(p1.x, p1.y, p1.z, 1.0f);
    }

    // A player whose body is b, for carriers (the puck's pOwner). The bodies
    // only hand players to the body hook, so a bare address stands for one.
    tPlayer* PlayerOf(tPhysicsBiped* b)
    {
        players.push_back(std::make_unique<char>());
        tPlayer* p = reinterpret_cast<tPlayer*>(players.back().get());
        Links().push_back({p, b});
        return p;
    }

    // The contacts allocated since the collision engine started, newest first.
    static std::vector<tCollisionContact*> Contacts()
    {
        std::vector<tCollisionContact*> out;
        for (bNode* n = tBaseCollisionEngine::ContactList.GetHead(); n != tBaseCollisionEngine::ContactList.EndOfList();
             n = n->GetNext())
            out.push_back(static_cast<tCollisionContact*>(n));
        return out;
    }
    // Drops every contact (and resets the id tables) by restarting the
    // collision engine.
    static void ClearContacts()
    {
        tCollisionEngine::Shutdown();
        tCollisionEngine::Initialize();
    }

    std::vector<tPhysicsBiped*> people;
    std::vector<tPhysicsPuck*> pucks;
    std::vector<std::unique_ptr<char>> players;

private:
    struct Link {
        const tPlayer* player;
        tPhysicsBiped* body;
    };
    static std::vector<Link>& Links()
    {
        static std::vector<Link> links;
        return links;
    }
    static tPhysicsBiped* BodyOfPlayer(const tPlayer* player)
    {
        for (const Link& l : Links())
            if (l.player == player)
                return l.body;
        return nullptr;
    }
    static bMatrix4x4 Translation(const bVector3& t)
    {
        bMatrix4x4 m{};
        m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
        m.m41 = t.x;
        m.m42 = t.y;
        m.m43 = t.z;
        return m;
    }

    tPhysicsBiped* (*savedPlayerBody)(const tPlayer*) = nullptr;
};
