// The test disc's people data as the loaders build it: the skater and goalie
// skeleton trees and the generated animation package, posed through the
// skeleton driver alone (no animator): a whole biped, seamless cycles,
// smooth motion, true mirror images, root motion with the heading wrap,
// events and hand keys, and a streamed cinematic that crosses its blocks.
#include "AnimTestSupport.h"

#include <algorithm>
#include <string>

#include "Global/src/animation/animlist.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/AnimationFiles.h"

using namespace animtest;

namespace {

constexpr uint32_t kEventChannel = 0xA72F5BD4u;

struct Pose {
    bVector3 at[kBipedJoints];   // joint positions in the body frame
};

class AnimationDisc : public DiscAnimationsTest {
protected:
    DadiAnimSkeletonQ* Animation(int row)
    {
        const char* name = AnimRowAnimName(row);
        return name ? anims->FindAnimation(name) : nullptr;
    }

    static bool IsGoalieKind(AnimKind k)
    {
        return k == AnimKind::GoalieStance || k == AnimKind::GoalieSkate || k == AnimKind::GoalieSaveHigh ||
               k == AnimKind::GoalieSaveLow || k == AnimKind::GoalieButterfly || k == AnimKind::Cinematic;
    }

    // Joint positions of the tree's current nodes.
    Pose Walk(DadiTreeES* tree, DadiAnimMirroringMode mirror)
    {
        driver.pTree = tree;
        driver.Update(arBLENDONE, mirror, nullptr);
        bMatrix4x4 out[kBipedJoints];
        tree->Update(out);
        Pose p;
        for (int n = 0; n < kBipedJoints; ++n)
            p.at[n] = bVector3(out[n].m41, out[n].m42, out[n].m43);
        return p;
    }

    Pose PoseAt(DadiAnimSkeletonQ* a, DadiTreeES* tree, float t, DadiAnimMirroringMode mirror = arMIRRORNONE)
    {
        driver.SetAnimObjectFormat(a, tree);
        driver.SetFrame(t, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
        return Walk(tree, mirror);
    }

    // The rest pose straight from the tree's nodes, as loaded.
    Pose RestPose(DadiTreeES* tree) { return Walk(tree, arMIRRORNONE); }
};

float Distance(const bVector3& a, const bVector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Positions relative to the root, so that root motion does not count as movement.
bVector3 Relative(const Pose& p, int n)
{
    return p.at[n] - p.at[0];
}

TEST_F(AnimationDisc, TheTreesAreThe33JointBiped)
{
    std::vector<uint32_t> translationIds;
    for (DadiTreeES* tree : {skater, goalie}) {
        const bool isGoalie = tree == goalie;
        SCOPED_TRACE(isGoalie ? "goalie" : "skater");
        ASSERT_EQ(tree->NumNodes, 33u);
        int depth = 0, deepest = 0;
        for (int n = 0; n < kBipedJoints; ++n) {
            const cTreeNodeES& node = tree->pNodeList[n];
            EXPECT_EQ(node.ID, bStringHash(BipedJointName(n, isGoalie))) << n;
            EXPECT_TRUE(node.FLAGS & TREENODE_TRANSFORM) << n;
            if (node.FLAGS & TREENODE_PUSH)
                deepest = std::max(deepest, ++depth);
            if (node.FLAGS & TREENODE_POP)
                --depth;
            EXPECT_GE(depth, 0) << n;
            if (JointHasTranslationData(static_cast<int>(node.ID)))
                translationIds.push_back(node.ID);
        }
        EXPECT_EQ(depth, 0);
        EXPECT_LE(deepest, 5);
    }
    std::sort(translationIds.begin(), translationIds.end());
    translationIds.erase(std::unique(translationIds.begin(), translationIds.end()), translationIds.end());
    EXPECT_EQ(translationIds.size(), 6u);
}

TEST_F(AnimationDisc, RestPoseStandsOnTheIce)
{
    for (bool isGoalie : {false, true}) {
        SCOPED_TRACE(isGoalie ? "goalie" : "skater");
        Pose p = RestPose(isGoalie ? goalie : skater);
        EXPECT_NEAR(p.at[0].z, 0.95f, 1e-4f);
        for (int foot : {5, 8}) {
            EXPECT_GT(p.at[foot].z, 0.0f);
            EXPECT_LT(p.at[foot].z, 0.15f);
        }
        EXPECT_GT(p.at[12].z, 1.45f);
        EXPECT_GT(p.at[13].z, p.at[12].z);
        EXPECT_NEAR(p.at[32].z, 0.02f, 1e-3f);
        // Left is +y in the body frame, and the two sides are mirror images.
        for (int left : {3, 4, 5, 14, 15, 16, 17, 22}) {
            const int right = JointMirrorTable[left];
            EXPECT_GT(p.at[left].y, 0.02f) << left;
            EXPECT_NEAR(p.at[right].y, -p.at[left].y, 1e-4f) << left;
            EXPECT_NEAR(p.at[right].x, p.at[left].x, 1e-4f) << left;
            EXPECT_NEAR(p.at[right].z, p.at[left].z, 1e-4f) << left;
        }
    }
}

TEST_F(AnimationDisc, EveryGeneratedAnimationIsWhole)
{
    int streamed = 0;
    for (const GeneratedAnimation& g : GeneratedAnimations()) {
        SCOPED_TRACE(AnimIndexName(g.row));
        DadiAnimSkeletonQ* a = Animation(g.row);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->ID, bStringHash(AnimRowAnimName(g.row)));
        EXPECT_EQ(a->NumJoints, 33u);
        EXPECT_EQ(a->Interval.start, 0.0f);
        EXPECT_EQ(a->Interval.end, static_cast<float>(g.frames - 1));
        EXPECT_TRUE(a->KeysCoverInterval());
        EXPECT_EQ(a->NumRootRotationKeys, static_cast<uint32_t>(g.frames));
        EXPECT_EQ(a->NumRootTranslationKeys, static_cast<uint32_t>(g.frames));
        // Every joint the animation drives by translation has keys.
        for (int n : {0, 13, 22, 31, 32})
            EXPECT_GE(a->NumTransKeys[n], 1u) << n;
        if (a->Streamed == 1) {
            ++streamed;
            // The second block has arrived behind the first.
            EXPECT_EQ(a->Locked, 0);
            ASSERT_NE(a->pNextSkeletonJointDataCQ, nullptr);
            EXPECT_NE(a->pNextSkeletonJointDataCQ[0], a->pSkeletonJointDataCQ[0]);
        }
    }
    EXPECT_EQ(streamed, 1);
    EXPECT_NE(anims->FindAnimation(kDefaultAnimName), nullptr);
}

TEST_F(AnimationDisc, CyclesEndWhereTheyBegin)
{
    int cycles = 0;
    for (const GeneratedAnimation& g : GeneratedAnimations()) {
        if (animLink[g.row][ALC_PLAY_DESCRIPTOR] != PD_CYCLE)
            continue;
        SCOPED_TRACE(AnimIndexName(g.row));
        ++cycles;
        DadiTreeES* tree = IsGoalieKind(g.kind) ? goalie : skater;
        Pose first = PoseAt(Animation(g.row), tree, 0.0f);
        Pose last = PoseAt(Animation(g.row), tree, 1.0f);
        for (int n = 0; n < kBipedJoints; ++n)
            EXPECT_LT(Distance(first.at[n], last.at[n]), 1e-3f) << n;
    }
    EXPECT_GE(cycles, 8);
}

TEST_F(AnimationDisc, MotionHasNoPops)
{
    for (const GeneratedAnimation& g : GeneratedAnimations()) {
        SCOPED_TRACE(AnimIndexName(g.row));
        DadiAnimSkeletonQ* a = Animation(g.row);
        if (a->Streamed == 1)
            continue;   // sampled through its stream counter below
        DadiTreeES* tree = IsGoalieKind(g.kind) ? goalie : skater;
        // Quarter frames: no joint moves faster than a slap shot's hands
        // (8 cm a step, under 10 m/s) or changes its velocity abruptly.
        const int steps = 4 * (g.frames - 1);
        float worstBend = 0;
        std::string fault;
        std::vector<Pose> poses;
        for (int s = 0; s <= steps; ++s)
            poses.push_back(PoseAt(a, tree, static_cast<float>(s) / steps));
        for (int n = 1; n < kBipedJoints; ++n) {
            std::vector<float> step;
            for (int s = 1; s <= steps; ++s)
                step.push_back(Distance(Relative(poses[s], n), Relative(poses[s - 1], n)));
            for (size_t s = 0; s < step.size(); ++s)
                if (step[s] >= 0.08f && !fault.size())
                    fault = "joint " + std::to_string(n) + " too fast at step " + std::to_string(s);
            // The change of velocity from one step to the next.
            for (int s = 1; s < steps; ++s) {
                const bVector3 a0 = Relative(poses[s - 1], n), a1 = Relative(poses[s], n), a2 = Relative(poses[s + 1], n);
                const float bend = std::hypot(a2.x - 2 * a1.x + a0.x, a2.y - 2 * a1.y + a0.y, a2.z - 2 * a1.z + a0.z);
                worstBend = std::max(worstBend, bend);
            }
        }
        EXPECT_LT(worstBend, 0.035f);
        // Across every key the pose is continuous: just before and just
        // after a whole frame are the same pose.
        for (int f = 1; f < g.frames - 1; ++f) {
            const float t = static_cast<float>(f) / (g.frames - 1), e = 0.001f / (g.frames - 1);
            Pose before = PoseAt(a, tree, t - e), at = PoseAt(a, tree, t), after = PoseAt(a, tree, t + e);
            for (int n = 0; n < kBipedJoints; ++n)
                if ((Distance(before.at[n], at.at[n]) >= 1e-3f || Distance(after.at[n], at.at[n]) >= 1e-3f) &&
                    !fault.size())
                    fault = "joint " + std::to_string(n) + " jumps at frame " + std::to_string(f);
        }
        EXPECT_EQ(fault, "");
    }
}

TEST_F(AnimationDisc, LeftHandersAreTrueMirrorImages)
{
    for (eAnimIndex row : {ANM_SKATE, ANM_WRISTSHOT_1200, ANM_TURN_L, ANM_BIG_HIT1_FRONT,
                           ANM_RDYRDY_SAVE_LOW_BLOCKER_NEAR}) {
        SCOPED_TRACE(AnimIndexName(row));
        DadiTreeES* tree = row == ANM_RDYRDY_SAVE_LOW_BLOCKER_NEAR ? goalie : skater;
        for (float t : {0.0f, 0.37f, 0.8f}) {
            Pose right = PoseAt(Animation(row), tree, t);
            Pose left = PoseAt(Animation(row), tree, t, arMIRRORX);
            // Each joint stands where its twin stood, reflected across the
            // body's forward-up plane.
            for (int n = 0; n < kBipedJoints; ++n) {
                const bVector3& twin = right.at[JointMirrorTable[n]];
                EXPECT_NEAR(left.at[n].x, twin.x, 1e-3f) << n;
                EXPECT_NEAR(left.at[n].y, -twin.y, 1e-3f) << n;
                EXPECT_NEAR(left.at[n].z, twin.z, 1e-3f) << n;
            }
        }
    }
}

TEST_F(AnimationDisc, RootMotion)
{
    // Skating forwards runs along x at the stride's speed.
    DadiAnimSkeletonQ* skate = Animation(ANM_SKATE);
    bVector2 p0, p1;
    skate->GetRootTranslation(&p0, 0.0f);
    skate->GetRootTranslation(&p1, skate->Interval.end);
    EXPECT_NEAR(p1.x - p0.x, 6.0f * skate->Interval.end / 30.0f, 1e-3f);
    EXPECT_EQ(p1.y, 0.0f);
    DadiAnimSkeletonQ* back = Animation(ANM_SKATEBACKWARDS);
    back->GetRootTranslation(&p1, back->Interval.end);
    EXPECT_LT(p1.x, -1.0f);

    // A right turn's heading runs down through 0 and wraps, smoothly.
    for (eAnimIndex row : {ANM_TURN_L, ANM_TURN_R, ANM_STOP_FORWARD}) {
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Animation(row);
        unsigned short previous;
        a->GetRootRotation(&previous, 0.0f);
        EXPECT_EQ(previous, 0);
        int travelled = 0;
        for (float f = 0.25f; f <= a->Interval.end; f += 0.25f) {
            unsigned short h;
            a->GetRootRotation(&h, f);
            const int step = static_cast<int16_t>(static_cast<uint16_t>(h - previous));
            EXPECT_LE(std::abs(step), 600) << f;
            travelled += step;
            previous = h;
        }
        EXPECT_NEAR(travelled, row == ANM_TURN_R ? -8192 : row == ANM_TURN_L ? 8192 : 16384, 4);
    }
    unsigned short end;
    Animation(ANM_TURN_R)->GetRootRotation(&end, Animation(ANM_TURN_R)->Interval.end);
    EXPECT_EQ(end, 65536 - 8192);
}

TEST_F(AnimationDisc, EventsAndHands)
{
    struct Case {
        eAnimIndex row;
        int event;   // 0: none
        bool hands;
    };
    const Case cases[] = {
        {ANM_WRISTSHOT_1200, ET_STICK_SWIPE, true},
        {ANM_PASS0300, ET_STICK_SWIPE, true},
        {ANM_STOP_FORWARD, ET_SKATESPRAY, true},
        {ANM_SKATE, 0, true},
        {ANM_RDY_IDLE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Animation(c.row);
        int values[4];
        const int n = a->GetChannelValue(kEventChannel, 0.0f, a->Interval.end, values, nullptr, nullptr, 4);
        if (c.event) {
            ASSERT_EQ(n, 1);
            EXPECT_EQ(values[0], c.event);
            // Delivered once: in the window that holds its frame only.
            const float half = a->Interval.end / 2;
            EXPECT_EQ(a->GetChannelValue(kEventChannel, 0.0f, half, values, nullptr, nullptr, 4) +
                          a->GetChannelValue(kEventChannel, half, a->Interval.end, values, nullptr, nullptr, 4),
                      1);
        } else {
            EXPECT_EQ(n, 0);
        }
        EXPECT_EQ(a->NumHandyLeft > 0, c.hands);
        if (c.hands) {
            EXPECT_EQ(a->pHandyLeft[0].inHand, 1);
        }
    }
    // Going down, the skater lets go of the stick with the top hand.
    DadiAnimSkeletonQ* fall = Animation(ANM_BIG_HIT1_FRONT);
    ASSERT_EQ(fall->NumHandyLeft, 2u);
    EXPECT_EQ(fall->pHandyLeft[1].inHand, 0);
    EXPECT_GT(fall->pHandyLeft[1].frame, 0.0f);
}

TEST_F(AnimationDisc, StreamedCinematicCrossesItsBlocksSmoothly)
{
    DadiAnimSkeletonQ* nis = Animation(ANM_NIS_PLAYER1);
    ASSERT_NE(nis, nullptr);
    ASSERT_EQ(nis->Streamed, 1u);
    nis->StreamCounter = 0.0f;
    Pose previous = PoseAt(nis, goalie, 0.0f);
    float worst = 0.0f, atSwap = 0.0f;
    int swaps = 0, held = 0;
    for (int step = 0; step < 4 * 70; ++step) {
        const float before = nis->StreamCounter;
        const bool swapped = nis->UpdateStreamCounter(0.25f);
        swaps += swapped;
        held += !swapped && nis->StreamCounter == before;
        Pose p = PoseAt(nis, goalie, 0.0f);
        float largest = 0.0f;
        for (int n = 1; n < kBipedJoints; ++n)
            largest = std::max(largest, Distance(Relative(p, n), Relative(previous, n)));
        (swapped ? atSwap : worst) = std::max(swapped ? atSwap : worst, largest);
        previous = p;
    }
    // One swap into the delivered block, then the animation holds at the
    // end of it: nothing further has been delivered.
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(nis->Locked, 1);
    EXPECT_GT(held, 4 * 70 - 4 * 2 * 29 - 4);
    EXPECT_GT(worst, 0.0f);
    EXPECT_LE(atSwap, 1.5f * worst + 1e-4f);
}

} // namespace
