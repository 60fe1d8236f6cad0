// Scenes through the real rink, frame by frame as the match runs them: a
// skater sent off skating, a shot at a goal, a faceoff drop, and a whole
// scene repeated from its seed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Global/src/ai/handling.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

class SceneTest : public SceneFixture {};

int AngleBetween(unsigned short a, unsigned short b)
{
    return std::abs(static_cast<int16_t>(static_cast<unsigned short>(a - b)));
}

TEST_F(SceneTest, ASkaterSentOffAcceleratesAndHisPositionFollows)
{
    struct Case {
        int side, index;
        unsigned short heading;  // where he is sent; he faces his attacking end
    };
    const Case cases[] = {
        {0, 0, 0x4000},  // straight ahead
        {1, 0, 0xC000},  // straight ahead the other way
        {0, 0, 0x2000},  // half a right angle to his right
        {1, 1, 0x0000},  // a right angle to his left, into open ice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Scene& s = Build();
        tPlayer& p = *s.skaters[c.side][c.index];
        const bVector4 start = p.Current().a.v4Position;
        Scene::SkateOff(p, 8.0f, c.heading);
        int hard = 0, stride = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const bVector4 before = p.Current().a.v4Position;
            const float speedBefore = p.Current().fSpeed;
            s.Frame();
            const tBipedState& now = p.Current();
            const float top = p.m_fMaxSpeed;  // from his ratings, below the 8 asked for
            ASSERT_LT(top, 8.0f);
            // The frame's step moves him by the frame's velocity.
            EXPECT_NEAR(now.a.v4Position.x - before.x, now.b.v4Velocity.x * Scene::FRAME, 1e-5f) << frame;
            EXPECT_NEAR(now.a.v4Position.y - before.y, now.b.v4Velocity.y * Scene::FRAME, 1e-5f) << frame;
            EXPECT_EQ(now.a.v4Position.z, 0.0f) << frame;
            // A hard push from a stand to half his top speed, then strides,
            // never past the top.
            const float accel = (now.fSpeed - speedBefore) / Scene::FRAME;
            EXPECT_LE(now.fSpeed, top * 1.00001f) << frame;
            if (now.fSpeed >= top * 0.99999f)
                continue;
            if (speedBefore < 0.5f * top) {
                EXPECT_NEAR(accel, g_fTuneStandStillAccel, 0.01f) << frame;
                ++hard;
            } else {
                EXPECT_NEAR(accel, tweakAcceleration, 0.01f) << frame;
                ++stride;
            }
        }
        EXPECT_GE(hard, 8);
        EXPECT_GE(stride, 15);
        // A second at most reaches his top speed, travelling where he was sent.
        const tBipedState& end = p.Current();
        EXPECT_NEAR(end.fSpeed, p.m_fMaxSpeed, 1e-4f);
        EXPECT_LE(AngleBetween(bATan(end.b.v4Velocity.x, end.b.v4Velocity.y), c.heading), 64);
        const float travelled = std::hypot(end.a.v4Position.x - start.x, end.a.v4Position.y - start.y);
        EXPECT_GT(travelled, 2.5f);
        EXPECT_LT(travelled, p.m_fMaxSpeed);
        // Nobody else was asked to move.
        EXPECT_EQ(s.skaters[c.side][1 - c.index]->Current().fSpeed, 0.0f);
    }
}

TEST_F(SceneTest, AShotAtAPointInsideTheNetGoesInOnce)
{
    struct Case {
        float x, z;  // where it is aimed, half a metre behind the goal line
        int goals;
    };
    const Case cases[] = {
        {0.0f, 0.3f, 1},
        {-0.5f, 0.8f, 1},
        {0.6f, 0.1f, 1},
        {1.6f, 0.3f, 0},   // wide of the post
        {0.0f, 1.7f, 0},   // over the crossbar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        Scene& s = Build();
        // The goalie of the +y end stands aside.
        Scene::Place(*s.goalies[1], 6.0f, 20.0f, 0xC000, ANM_STAND);
        s.puck->Teleport(bVector3(0.0f, 14.0f, tDrawablePuck::rHalfHeight));
        s.Frame();
        const bVector3 target(c.x, tNet::GOAL_LINE_Y + 0.5f, c.z);
        ASSERT_GT(s.puck->ShootAt(target, bVector3(0.0f, 0.0f, 0.0f), 25.0f), 0.0f);
        // How far past the goal line it got inside the cage.
        float deepest = 0.0f;
        for (int frame = 0; frame < 120; ++frame) {
            s.Frame();
            const bVector4& at = s.puck->Current().v4Position;
            if (std::fabs(at.x) < tNet::POST_X && at.z < tNet::CROSSBAR_HEIGHT && at.y < tNet::GOAL_LINE_Y + 1.0f)
                deepest = std::fmax(deepest, at.y - tNet::GOAL_LINE_Y);
        }
        EXPECT_EQ(Heard(ET_PUCK_WENT_IN_NET), c.goals);
        // A goal is the puck in the cage; a miss may still land on its roof.
        if (c.goals == 1) {
            EXPECT_GT(deepest, 0.1f);
        }
    }
}

TEST_F(SceneTest, AFaceoffDropFallsOntoTheSpotAndLies)
{
    const tFaceoffZone zones[] = {FACEOFF_ZONE_1, FACEOFF_ZONE_4, FACEOFF_ZONE_7};
    for (tFaceoffZone zone : zones) {
        SCOPED_TRACE(zone);
        Scene& s = Build();
        pTheGame->m_eFaceoffZone = zone;
        bVector3 spot;
        tNormalGame::GetFaceoffXY(zone, spot);
        s.puck->DropPuck();
        EXPECT_NEAR(s.puck->Current().v4Position.z, 0.9f, 1e-6f);
        EXPECT_LT(s.puck->Current().v4Velocity.z, 0.0f);
        float lowest = 1.0f;
        for (int frame = 0; frame < 90; ++frame) {
            s.Frame();
            lowest = std::fmin(lowest, s.puck->Current().v4Position.z);
        }
        const tRigidBodyState& st = s.puck->Current();
        // It came down on the spot and stays there, on the ice.
        EXPECT_NEAR(st.v4Position.x, spot.x, 0.25f);
        EXPECT_NEAR(st.v4Position.y, spot.y, 0.25f);
        EXPECT_NEAR(st.v4Position.z, tDrawablePuck::rHalfHeight, 0.01f);
        EXPECT_GE(lowest, 0.0f);
        EXPECT_LT(std::hypot(st.v4Velocity.x, st.v4Velocity.y, st.v4Velocity.z), 0.5f);
        EXPECT_EQ(s.puck->pOwner, nullptr);
        EXPECT_EQ(Heard(ET_FIREWORKS), 1);
        EXPECT_EQ(Heard(ET_PUCK_WENT_IN_NET), 0);
    }
}

// Every body's state after a busy scene, as bytes: both state slots and the
// posed joints of each person, the puck's state.
std::vector<uint8_t> Snapshot(const Scene& s)
{
    std::vector<uint8_t> out;
    auto add = [&out](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    for (int i = 0; i < s.NumPeople(); ++i) {
        const tPlayer* p = s.Person(i);
        add(p->SV, sizeof p->SV);
        add(p->PhysicsMatrixBuffers, sizeof p->PhysicsMatrixBuffers);
        add(p->JointMatrixBuffers, sizeof p->JointMatrixBuffers);
        add(&p->aAITheta, sizeof p->aAITheta);
        add(&p->m_aActualDirection, sizeof p->m_aActualDirection);
        for (int k = 0; k < NUM_BIPED_ANIMATIONS; ++k)
            add(&p->pAnimations[k]->fTvalue, sizeof(float));
    }
    for (int slot = 0; slot < 2; ++slot) {
        const tRigidBodyState& st = s.puck->SV[slot];
        for (const bVector4* v : {&st.v4Position, &st.v4Momentum, &st.v4AngularMomentum, &st.v4Velocity,
                                   &st.v4AngularVelocity})
            add(v, sizeof *v);
        add(&st.qOrientation, sizeof st.qOrientation);
    }
    return out;
}

// Six a side skate off across each other's paths, two of them head-on, and
// the puck is shot across the ice.
std::vector<uint8_t> BusyScene(Scene& s, float nudge)
{
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < s.numSkaters; ++i) {
            const unsigned short heading =
                static_cast<unsigned short>((side == 0 ? 0x4000 : 0xC000) + (i - 2) * 0x0900);
            Scene::SkateOff(*s.skaters[side][i], 8.0f, heading);
        }
    const bVector4& at = s.skaters[0][0]->Current().a.v4Position;
    s.skaters[0][0]->Teleport(bVector3(at.x + nudge, at.y, at.z));
    s.puck->ShootAt(bVector3(-12.0f, 10.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f), 14.0f);
    s.Run(150);
    return Snapshot(s);
}

class SceneRepeat : public SceneFixture {
protected:
    std::vector<uint8_t> Play(unsigned seed, float nudge, int* hits)
    {
        Scene& s = Build(6, seed);
        std::vector<uint8_t> out = BusyScene(s, nudge);
        *hits = Heard(ET_PERSONHITPERSON);
        return out;
    }
};

TEST_F(SceneRepeat, TheSameSeedRepeatsTheSceneBitForBit)
{
    int hits1 = 0, hits2 = 0, hits3 = 0;
    const std::vector<uint8_t> first = Play(1234, 0.0f, &hits1);
    const std::vector<uint8_t> second = Play(1234, 0.0f, &hits2);
    // The scene is busy: people ran into each other.
    EXPECT_GE(hits1, 1);
    EXPECT_EQ(hits1, hits2);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
    // The comparison sees the least change: one skater starting a
    // millimetre aside.
    const std::vector<uint8_t> nudged = Play(1234, 0.001f, &hits3);
    EXPECT_NE(std::memcmp(first.data(), nudged.data(), first.size()), 0);
}

}  // namespace
