// Posing people beyond a plain frame: the big-head enlargement around each
// skeleton update, and the blend of two poses that replays use to pose a
// person between two recorded frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/BodyScale.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "tests/Global/gRender/BipedPoseFixture.h"

namespace {

float AxisLength(const bMatrix4x4& m, int row)
{
    const float* r = &m.m11 + 4 * row;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

const bMatrix4x4& Current(const tDrawableBiped& b, int joint)
{
    return b.PhysicsMatrixBuffers[b.nJointBufferIndexT1][joint];
}

// A created player of average size whose head sliders give the head record
// a scale of its own, so that a record put back as 1, 1, 1 shows.
tFEPlayer BigHeadedPlayer()
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.uid = static_cast<uint16_t>(CREATED_PLAYER_UID);
    p.heightCm = 185;
    p.weightLbs = 200;
    p.headID = 255;
    p.packedJoint[0] = static_cast<uint8_t>(64);
    p.packedJoint[1] = static_cast<uint8_t>(-64);
    p.packedJoint[2] = static_cast<uint8_t>(127);
    return p;
}

using BigHeadPoseTest = BipedPoseTest;

// Every state and both ways of posing, three frames each: the head is as
// much larger than a twin's as the settings say in every frame (once, not
// compounded), the front end's own update leaves heads alone, and after each
// frame the head's scale record holds what it held before. The viewer does
// not recompute the records, so there a scale left behind would compound
// into the next frame's pose.
TEST_F(BigHeadPoseTest, TheHeadGrowsForEachUpdateAndTheRecordIsPutBack)
{
    cDBGame game;
    tAdvancedSettings* settings = game.GetAdvancedSettings();
    enum Path { kAnimate, kFromOutside };
    struct Case {
        int state;
        Path path;
        int team, player;
        unsigned users;  // attribute bits 0-7
        float factor;
    };
    const Case cases[] = {
        {nTS_INGAME, kAnimate, 2, 0, 0, 2.5f},
        {nTS_INGAME, kAnimate, 1, 0, 0, 1.5f},
        {nTS_INGAME, kAnimate, 0, 1, 0x04, 1.5f},
        {nTS_INGAME, kAnimate, 0, 2, 0, 1.0f},  // nobody controls him
        {nTS_VIEWER, kAnimate, 2, 0, 0, 2.5f},
        {nTS_USERREPLAY, kAnimate, 1, 0, 0, 1.5f},
        {nTS_FRONTEND, kAnimate, 2, 0, 0, 1.0f},
        {nTS_FRONTEND, kFromOutside, 2, 0, 0, 2.5f},
        {nTS_VIEWER, kFromOutside, 0, 1, 0x80, 1.5f},
        {nTS_AUTOREPLAY, kFromOutside, 1, 0, 0, 1.5f},
    };
    tFEPlayer player = BigHeadedPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " path " << c.path << " team " << c.team
                                        << " player " << c.player);
        tasks->nPendingState = c.state;
        tDrawableBiped big(SKATER), twin(SKATER);
        big.uDrawAttributes = twin.uDrawAttributes = c.users;
        for (tDrawableBiped* b : {&big, &twin}) {
            b->pRosterEntry = &player;
            b->CalcScaleFactors();
            Play(*b, ANM_SKATE_WP, 0.3f);
        }
        const tJointScale before = big.pJointScale[eBJI_Head];
        ASSERT_EQ(before.bScale, 2);
        ASSERT_NE(before.vScale.x, 1.0f);

        auto pose = [&](tDrawableBiped& b, int team, int playerSetting) {
            settings->bigHeadTeam = team;
            settings->bigHeadPlayer = playerSetting;
            if (c.path == kAnimate) {
                b.Animate();
            } else {
                b.AnimateQuats();
                b.AnimatePose();
            }
        };
        for (int frame = 0; frame < 3; ++frame) {
            pose(twin, 0, 0);
            pose(big, c.team, c.player);
            for (int axis = 0; axis < 3; ++axis) {
                const float plain = AxisLength(Current(twin, eBJI_Head), axis);
                ASSERT_GT(plain, 0.1f);
                EXPECT_NEAR(AxisLength(Current(big, eBJI_Head), axis) / plain, c.factor, 1e-4f)
                    << "frame " << frame << " axis " << axis;
            }
            // Only the head grows; the neck below it is the twin's.
            EXPECT_TRUE(Near(Current(big, eBJI_Neck), Current(twin, eBJI_Neck), 1e-5f)) << "frame " << frame;
            const tJointScale& after = big.pJointScale[eBJI_Head];
            EXPECT_EQ(after.vScale.x, before.vScale.x) << "frame " << frame;
            EXPECT_EQ(after.vScale.y, before.vScale.y) << "frame " << frame;
            EXPECT_EQ(after.vScale.z, before.vScale.z) << "frame " << frame;
            EXPECT_EQ(after.bScale, before.bScale) << "frame " << frame;
        }
    }
}

// A stand-in for the shared skeleton tree with more nodes than the blend
// table holds, so that the cap shows. Node n's stored pose is a turn of
// 10n degrees about z and a translation (n, 0, 0); its current pose a turn
// of 10n + 60 degrees and (n, 1, -2).
class BlendTree {
public:
    static constexpr int kNodes = 45;

    BlendTree()
    {
        nodes.resize(kNodes);
        for (int n = 0; n < kNodes; ++n)
            nodes[n].ID = 0x1000u + static_cast<uint32_t>(n);
        // The joints whose animations carry translation, by their names'
        // hashes, one of them beyond the table's 40 nodes.
        nodes[0].ID = JOINTID_BIP01;
        nodes[13].ID = JOINTID_HEAD_PROP;
        nodes[22].ID = JOINTID_L_PROP;
        nodes[30].ID = JOINTID_STICK;
        nodes[31].ID = JOINTID_R_PROP;
        nodes[32].ID = JOINTID_PUCK;
        nodes[42].ID = JOINTID_PUCK;
        tree.NumNodes = kNodes;
        tree.pNodeList = nodes.data();
    }

    static float StoredDegrees(int n) { return 10.0f * static_cast<float>(n); }
    static float CurrentDegrees(int n) { return StoredDegrees(n) + 60.0f; }

    static arQUATERNION TurnZ(float degrees)
    {
        const float half = degrees * 3.14159265f / 360.0f;
        return arQUATERNION{std::cos(half), 0.0f, 0.0f, std::sin(half)};
    }

    void SetStored()
    {
        for (int n = 0; n < kNodes; ++n) {
            nodes[n].ROTQ = TurnZ(StoredDegrees(n));
            nodes[n].TRANS = bVector3(static_cast<float>(n), 0.0f, 0.0f);
        }
    }

    void SetCurrent()
    {
        for (int n = 0; n < kNodes; ++n) {
            nodes[n].ROTQ = TurnZ(CurrentDegrees(n));
            nodes[n].TRANS = bVector3(static_cast<float>(n), 1.0f, -2.0f);
        }
    }

    std::vector<cTreeNodeES> nodes;
    DadiTreeES tree;
};

// Restores the shared trees the animation layer poses into.
class SharedTrees {
public:
    SharedTrees() : skater(pTES_01s), goalie(pTES_01g) {}
    ~SharedTrees()
    {
        pTES_01s = skater;
        pTES_01g = goalie;
    }

private:
    DadiTreeES* skater;
    DadiTreeES* goalie;
};

// The turn about z that q makes, in degrees in [0, 360), whatever its sign
// or length: the animation layer's slerp works with short series and does
// not renormalise.
float TurnDegrees(const arQUATERNION& q)
{
    float d = 2.0f * std::atan2(q.k, q.r) * 180.0f / 3.14159265f;
    d = std::fmod(d, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

float AngleApart(float a, float b)
{
    const float d = std::fabs(std::fmod(a - b + 540.0f, 360.0f) - 180.0f);
    return d;
}

// The stored pose at t = 0, the current at 1, the turn and the translation
// of the translation joints in proportion between; the other joints keep
// their current translation, nodes past the table's 40 are not touched, and
// a goalie blends on the goalie tree alone.
TEST(BlendQuats, StoredToCurrentByWeightOnTheFirstFortyNodes)
{
    SharedTrees keep;
    struct Case {
        eObjectType kind;
        float t;
    };
    const Case cases[] = {{SKATER, 0.0f}, {SKATER, 1.0f}, {SKATER, 0.25f}, {SKATER, 0.5f},
                          {GOALIE, 0.0f}, {GOALIE, 0.75f}, {REFEREE, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " t " << c.t);
        BlendTree skater, goalie;
        pTES_01s = &skater.tree;
        pTES_01g = &goalie.tree;
        BlendTree& used = c.kind == GOALIE ? goalie : skater;
        BlendTree& other = c.kind == GOALIE ? skater : goalie;
        tDrawableBiped b(c.kind);

        used.SetStored();
        b.BlendQuats(0.0f, true);
        used.SetCurrent();
        other.SetCurrent();
        b.BlendQuats(c.t, false);

        for (int n = 0; n < BlendTree::kNodes; ++n) {
            const cTreeNodeES& node = used.nodes[n];
            const bVector3 current(static_cast<float>(n), 1.0f, -2.0f);
            if (n >= 40) {
                EXPECT_EQ(std::memcmp(&node.ROTQ, &other.nodes[n].ROTQ, sizeof node.ROTQ), 0) << "node " << n;
                EXPECT_EQ(node.TRANS.y, current.y) << "node " << n;
                EXPECT_EQ(node.TRANS.z, current.z) << "node " << n;
                continue;
            }
            const float degrees = BlendTree::StoredDegrees(n) * (1.0f - c.t) + BlendTree::CurrentDegrees(n) * c.t;
            // The ends are exact; between, the series' error stays under
            // 2.5 degrees of the 60 apart.
            const float tolerance = c.t == 0.0f || c.t == 1.0f ? 1e-3f : 2.5f;
            EXPECT_EQ(node.ROTQ.i, 0.0f) << "node " << n;
            EXPECT_EQ(node.ROTQ.j, 0.0f) << "node " << n;
            EXPECT_LT(AngleApart(TurnDegrees(node.ROTQ), std::fmod(degrees, 360.0f)), tolerance) << "node " << n;
            const bool moves = JointHasTranslationData(static_cast<int>(node.ID));
            const float s = moves ? c.t : 1.0f;
            EXPECT_NEAR(node.TRANS.x, current.x, 1e-6f) << "node " << n;
            EXPECT_NEAR(node.TRANS.y, current.y * s, 1e-6f) << "node " << n;
            EXPECT_NEAR(node.TRANS.z, current.z * s, 1e-6f) << "node " << n;
        }
        // The other kind's tree is as it was left.
        for (int n = 0; n < BlendTree::kNodes; ++n)
            EXPECT_EQ(other.nodes[n].TRANS.y, 1.0f) << "node " << n;
    }
}

using BlendPoseTest = BipedPoseTest;

// A replay pose between two recorded frames, through the real package and
// trees: the first frame's animation evaluated and stored, the second's
// evaluated and blended, then the joint matrices built. Weight 0 gives the
// first frame's pose, 1 the second's, and half-way puts the root (a joint
// that carries translation) half-way.
TEST_F(BlendPoseTest, AReplayPoseBetweenTwoFramesFollowsTheWeight)
{
    struct Frame {
        eAnimIndex row;
        float t;
    };
    const Frame first{ANM_SKATE_WP, 0.2f}, second{ANM_STOP_FORWARD, 0.7f};
    auto alone = [&](const Frame& f, bMatrix4x4* out) {
        tDrawableBiped b(SKATER);
        Play(b, f.row, f.t);
        b.AnimateQuats();
        b.AnimatePose();
        std::memcpy(out, b.PhysicsMatrixBuffers[b.nJointBufferIndexT1], sizeof(bMatrix4x4) * NUM_BIPED_JOINTS);
    };
    bMatrix4x4 a[NUM_BIPED_JOINTS], z[NUM_BIPED_JOINTS];
    alone(first, a);
    alone(second, z);
    const float rootApart = std::fabs(a[eBJI_Bip01].m41 - z[eBJI_Bip01].m41) +
                            std::fabs(a[eBJI_Bip01].m42 - z[eBJI_Bip01].m42) +
                            std::fabs(a[eBJI_Bip01].m43 - z[eBJI_Bip01].m43);
    ASSERT_GT(rootApart, 0.01f) << "the two frames must put the root in different places";
    ASSERT_FALSE(Near(a[eBJI_R_Hand], z[eBJI_R_Hand], 1e-3f));

    for (float t : {0.0f, 1.0f, 0.5f}) {
        tDrawableBiped b(SKATER);
        Play(b, first.row, first.t);
        b.AnimateQuats();
        b.BlendQuats(0.0f, true);
        Play(b, second.row, second.t);
        b.AnimateQuats();
        b.BlendQuats(t, false);
        b.AnimatePose();
        const bMatrix4x4* pose = b.PhysicsMatrixBuffers[b.nJointBufferIndexT1];
        if (t == 0.0f || t == 1.0f) {
            const bMatrix4x4* want = t == 0.0f ? a : z;
            for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
                EXPECT_TRUE(Near(pose[j], want[j], 1e-4f)) << "t " << t << " joint " << j;
            continue;
        }
        EXPECT_NEAR(pose[eBJI_Bip01].m41, 0.5f * (a[eBJI_Bip01].m41 + z[eBJI_Bip01].m41), 1e-4f);
        EXPECT_NEAR(pose[eBJI_Bip01].m42, 0.5f * (a[eBJI_Bip01].m42 + z[eBJI_Bip01].m42), 1e-4f);
        EXPECT_NEAR(pose[eBJI_Bip01].m43, 0.5f * (a[eBJI_Bip01].m43 + z[eBJI_Bip01].m43), 1e-4f);
        EXPECT_FALSE(Near(pose[eBJI_R_Hand], a[eBJI_R_Hand], 1e-3f));
        EXPECT_FALSE(Near(pose[eBJI_R_Hand], z[eBJI_R_Hand], 1e-3f));
    }
}

// Storing drops the first stage's pending update: the store is no pose, and
// the second stage after it builds nothing.
TEST_F(BlendPoseTest, StoringDropsThePendingUpdate)
{
    tDrawableBiped b(SKATER);
    Play(b, ANM_SKATE_WP, 0.4f);
    b.AnimateQuats();
    b.BlendQuats(0.0f, true);
    bMatrix4x4* pose = b.PhysicsMatrixBuffers[b.nJointBufferIndexT1];
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        std::memset(&pose[j], 0, sizeof pose[j]);
    AnimatorUpdateS2();
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        EXPECT_EQ(AxisLength(pose[j], 0), 0.0f) << "joint " << j;

    // Without the store the same stage poses him.
    b.AnimateQuats();
    AnimatorUpdateS2();
    EXPECT_GT(AxisLength(b.PhysicsMatrixBuffers[b.nJointBufferIndexT1][eBJI_Head], 0), 0.5f);
}

}  // namespace
