// The skeleton tree walk and the skeleton driver on small hand-made trees:
// concatenation with pushes and pops, joint scaling, blending samples into
// the nodes, local matrices with mirroring and head tracking, and the
// deferred (two-stage) frame update.
#include "AnimTestSupport.h"

#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

using namespace animtest;

namespace {

// The rotation matrix of a quaternion for row vectors, written out
// independently of the driver. Decoded keys are not quite unit length, so
// the diagonal must be 1 - 2(...) exactly as the game builds it.
bMatrix4x4 Expected(const arQUATERNION& q, const bVector3& t)
{
    const double r = q.r, i = q.i, j = q.j, k = q.k;
    const double m[3][3] = {
        {1 - 2 * (j * j + k * k), 2 * (i * j - r * k), 2 * (i * k + r * j)},
        {2 * (i * j + r * k), 1 - 2 * (i * i + k * k), 2 * (j * k - r * i)},
        {2 * (i * k - r * j), 2 * (j * k + r * i), 1 - 2 * (i * i + j * j)},
    };
    bMatrix4x4 out = Identity();
    float* e = &out.m11;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            e[4 * row + c] = static_cast<float>(m[row][c]);
    out.m41 = t.x;
    out.m42 = t.y;
    out.m43 = t.z;
    return out;
}

arQUATERNION Unit(float r, float i, float j, float k)
{
    const float n = std::sqrt(r * r + i * i + j * j + k * k);
    return {r / n, i / n, j / n, k / n};
}

class TreeWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP];
        DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP] = Identity();
        pHackJointScale = nullptr;
    }
    void TearDown() override
    {
        DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP] = saved;
        pHackJointScale = nullptr;
    }
    bMatrix4x4 saved;
};

TEST_F(TreeWalk, PushesAndPopsReturnToTheParent)
{
    // 0 root, 1 and 3 its children, 2 child of 1, 4 has no local matrix.
    HandTree h(5);
    const uint32_t flags[5] = {0x40, 0x50, 0x60, 0x40, 0x00};
    const float offsets[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 5}, {7, 7, 7}};
    for (int n = 0; n < 5; ++n) {
        h.nodes[n].FLAGS = flags[n];
        h.nodes[n].MatrixNodeES = Translation(offsets[n][0], offsets[n][1], offsets[n][2]);
    }
    bMatrix4x4 out[5];
    h.tree.Update(out);
    EXPECT_TRUE(MatrixNear(out[0], Translation(1, 0, 0), 0));
    EXPECT_TRUE(MatrixNear(out[1], Translation(1, 1, 0), 0));
    EXPECT_TRUE(MatrixNear(out[2], Translation(1, 1, 1), 0));
    EXPECT_TRUE(MatrixNear(out[3], Translation(1, 0, 5), 0));
    // Without the transform flag a node passes its parent's matrix on.
    EXPECT_TRUE(MatrixNear(out[4], out[3], 0));
    EXPECT_EQ(vus::StackDepth, 0);

    // Results are relative to the matrix system's current matrix.
    DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP] = Translation(0, 0, 10);
    h.tree.Update(out);
    EXPECT_TRUE(MatrixNear(out[2], Translation(1, 1, 11), 0));
}

TEST_F(TreeWalk, ChildrenTurnWithTheirParent)
{
    HandTree h(2);
    h.nodes[0].FLAGS = h.nodes[1].FLAGS = 0x40;
    bBuildMatrixRotZ(&h.nodes[0].MatrixNodeES, 16384);   // a quarter turn
    h.nodes[1].MatrixNodeES = Translation(1, 0, 0);
    bMatrix4x4 out[2];
    h.tree.Update(out);
    EXPECT_NEAR(out[1].m41, 0.0f, 1e-4f);
    EXPECT_NEAR(out[1].m42, 1.0f, 1e-4f);
    EXPECT_NEAR(out[1].m11, 0.0f, 1e-4f);
    EXPECT_NEAR(out[1].m12, 1.0f, 1e-4f);
    EXPECT_NEAR(out[1].m21, -1.0f, 1e-4f);
}

TEST_F(TreeWalk, PushesDeeperThanTheSaveSlotsSaveNothing)
{
    HandTree h(9);
    for (int n = 0; n < 6; ++n) {
        h.nodes[n].FLAGS = 0x50;
        h.nodes[n].MatrixNodeES = Translation(1, 0, 0);
    }
    h.nodes[6].FLAGS = h.nodes[7].FLAGS = 0x60;
    h.nodes[6].MatrixNodeES = h.nodes[7].MatrixNodeES = Translation(0, 1, 0);
    h.nodes[8].FLAGS = 0x40;
    h.nodes[8].MatrixNodeES = Translation(0, 0, 1);
    bMatrix4x4 out[9];
    h.tree.Update(out);
    EXPECT_TRUE(MatrixNear(out[5], Translation(6, 0, 0), 0));
    EXPECT_TRUE(MatrixNear(out[6], Translation(6, 1, 0), 0));
    // The sixth push had no slot, so its pop keeps the running matrix;
    // the next pop restores what the fifth push saved.
    EXPECT_TRUE(MatrixNear(out[7], Translation(6, 2, 0), 0));
    EXPECT_TRUE(MatrixNear(out[8], Translation(4, 0, 1), 0));
    EXPECT_EQ(vus::StackDepth, 4);
}

TEST_F(TreeWalk, JointScaleAloneOrInherited)
{
    struct Case {
        int bScale;
        float childX;   // where the child lands
    };
    for (const Case c : {Case{0, 1.0f}, Case{1, 1.0f}, Case{2, 2.0f}}) {
        SCOPED_TRACE(c.bScale);
        HandTree h(2);
        h.nodes[0].FLAGS = h.nodes[1].FLAGS = 0x40;
        h.nodes[0].MatrixNodeES = Identity();
        h.nodes[1].MatrixNodeES = Translation(1, 0, 0);
        tJointScale scale[2] = {};
        scale[0].vScale = bVector3(2, 3, 4);
        scale[0].bScale = c.bScale;
        pHackJointScale = scale;
        bMatrix4x4 out[2];
        h.tree.Update(out);
        EXPECT_EQ(out[0].m11, c.bScale ? 2.0f : 1.0f);
        EXPECT_EQ(out[0].m22, c.bScale ? 3.0f : 1.0f);
        EXPECT_EQ(out[0].m33, c.bScale ? 4.0f : 1.0f);
        EXPECT_EQ(out[0].m44, 1.0f);
        EXPECT_EQ(out[1].m41, c.childX);
        EXPECT_EQ(out[1].m11, c.bScale == 2 ? 2.0f : 1.0f);
    }
}

TEST_F(TreeWalk, NoOutputNoWork)
{
    HandTree h(1);
    h.nodes[0].FLAGS = 0x50;
    vus::StackDepth = 3;
    h.tree.Update(nullptr);
    EXPECT_EQ(vus::StackDepth, 3);
}

TEST(TreeNodes, InitAllocatesOnlyWhatIsMissing)
{
    cTreeNodeES node;
    EXPECT_EQ(node.pVertIndexList, nullptr);
    EXPECT_EQ(node.IniCallBack, nullptr);
    node.Init(0, 0);
    EXPECT_EQ(node.pVertIndexList, nullptr);
    EXPECT_EQ(node.pNodeGeoList, nullptr);
    node.Init(4, 2);
    ASSERT_NE(node.pVertIndexList, nullptr);
    ASSERT_NE(node.pNodeGeoList, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node.pVertIndexList) % 16, 0u);
    uint32_t* first = node.pVertIndexList;
    node.Init(8, 1);
    EXPECT_EQ(node.pVertIndexList, first);
}

TEST(TranslationJoints, TheSixNamedJoints)
{
    for (const char* name : {"Bip01", "stick", "Bip01 Head Prop", "puck", "Bip01 L Prop", "Bip01 R Prop"})
        EXPECT_TRUE(JointHasTranslationData(static_cast<int>(bStringHash(name)))) << name;
    for (const char* name : {"Bip01 Pelvis", "Bip01 Head", "Bip01 L Hand", "Puck", "bip01"})
        EXPECT_FALSE(JointHasTranslationData(static_cast<int>(bStringHash(name)))) << name;
}

TEST(MirrorTable, TwinsAndCentreJoints)
{
    const int pairs[][2] = {{3, 6}, {4, 7}, {5, 8}, {14, 23}, {15, 24}, {16, 25}, {17, 26},
                            {18, 27}, {19, 28}, {20, 29}, {21, 30}, {22, 31}};
    for (const auto& p : pairs) {
        EXPECT_EQ(JointMirrorTable[p[0]], p[1]);
        EXPECT_EQ(JointMirrorTable[p[1]], p[0]);
    }
    for (int centre : {0, 1, 2, 9, 10, 11, 12, 13, 32})
        EXPECT_EQ(JointMirrorTable[centre], centre);
}

// A driver over a hand-made tree and animation.
class Driver : public ::testing::Test {
protected:
    static constexpr unsigned kJoints = 33;
    HandAnimation h{2.0f, kJoints};
    HandTree tree{kJoints};
    DadiAnimSkeletonDriverQ driver;
    _DRIVERCONTEXTALPHA context;

    void SetUp() override
    {
        aHackHeadTilt = aHackHeadSpin = 0;
        tree.nodes[0].ID = bStringHash("Bip01");
        tree.nodes[13].ID = bStringHash("Bip01 Head Prop");
        tree.nodes[1].ID = bStringHash("Bip01 Pelvis");
        for (unsigned n = 0; n < kJoints; ++n) {
            // Three frames about z: 0, 40 and 80 degrees, scaled by joint.
            for (int f = 0; f < 3; ++f)
                h.rot[n].push_back(KeyAboutZ(0.0174533 * 40 * f * (1 + n % 3)));
            tree.nodes[n].TRANS = bVector3(0.5f, 0.25f, static_cast<float>(n));
        }
        for (unsigned n : {0u, 13u})
            for (int f = 0; f < 3; ++f)
                h.trans[n].push_back(T(10.0f * f, 1.0f, 2.0f + n));
        h.Link();
        h.anim.JointDataFormat = 0x33;
        driver.SetAnimObjectFormat(&h.anim, &tree.tree);
        driver.pDriverContext = &context;
    }
    void TearDown() override { aHackHeadTilt = aHackHeadSpin = 0; }

    // Gives every node a distinct pose to mirror.
    void DistinctPoses()
    {
        for (unsigned n = 0; n < kJoints; ++n) {
            tree.nodes[n].ROTQ = Unit(1.0f + n, 0.1f * n, -0.2f, 0.05f * (n % 5));
            tree.nodes[n].TRANS = bVector3(1.0f + n, 2.0f * n, -0.5f * n);
        }
    }
};

TEST_F(Driver, BindingSetsTheTreeFormat)
{
    EXPECT_EQ(driver.pAnimObject, &h.anim);
    EXPECT_EQ(driver.pTree, &tree.tree);
    EXPECT_EQ(tree.tree.ID, 0x33u);
}

TEST_F(Driver, NormalisedTimeRunsToTheEndOfTheInterval)
{
    driver.SetFrame(1.0f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    EXPECT_EQ(driver.GetFrame(), 2.0f);
    EXPECT_EQ(h.anim.ObjectCurrentFrame, 2.0f);
    EXPECT_TRUE(SameRotation(tree.nodes[4].ROTQ, Decode(h.rot[4][2]), 0));
    driver.SetFrame(0.25f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    EXPECT_EQ(driver.GetFrame(), 0.5f);
    // The start of the interval is not used: an interval ending at 0 always
    // samples frame 0.
    h.anim.Interval = {5.0f, 0.0f};
    driver.SetFrame(0.75f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    EXPECT_EQ(driver.GetFrame(), 0.0f);
    EXPECT_TRUE(SameRotation(tree.nodes[4].ROTQ, Decode(h.rot[4][0]), 0));
}

TEST_F(Driver, FullWeightTakesTheSample)
{
    driver.SetFrame(0.5f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    for (unsigned n = 0; n < kJoints; ++n)
        EXPECT_TRUE(SameRotation(tree.nodes[n].ROTQ, Decode(h.rot[n][1]), 0)) << n;
    // Translation joints take the sample; the rest keep the tree's.
    EXPECT_EQ(tree.nodes[0].TRANS.x, 10.0f);
    EXPECT_EQ(tree.nodes[0].TRANS.z, 2.0f);
    EXPECT_EQ(tree.nodes[13].TRANS.z, 15.0f);
    EXPECT_EQ(tree.nodes[1].TRANS.x, 0.5f);
    EXPECT_EQ(tree.nodes[5].TRANS.z, 5.0f);
}

TEST_F(Driver, PartialWeightBlendsFromTheCurrentPose)
{
    driver.SetFrame(0.0f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    const arQUATERNION before = tree.nodes[2].ROTQ;
    driver.SetFrame(1.0f, arBLENDTWO, 0.25f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    // Joint 2 goes from 0 to 240 degrees' keys: a quarter of the way along
    // the shorter arc (which is 120 degrees the other way).
    arQUATERNION target = Decode(h.rot[2][2]);
    arQUATERNION expected;
    arQUATERNION from = before;
    QuaternionSphericalLinearInterpolate(&expected, &from, &target, 0.25f);
    EXPECT_TRUE(SameRotation(tree.nodes[2].ROTQ, expected, 0));
    // Translation: sample x weight + tree x (1 - weight).
    EXPECT_FLOAT_EQ(tree.nodes[0].TRANS.x, 20.0f * 0.25f + 0.0f * 0.75f);
    EXPECT_FLOAT_EQ(tree.nodes[13].TRANS.z, 15.0f);
}

TEST_F(Driver, WithoutABaseTheRootTakesTheSampleWhole)
{
    driver.SetFrame(0.0f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    driver.SetFrame(1.0f, arBLENDTWO, 0.5f, arBLENDBASE_NO, arMIRRORNONE, nullptr);
    EXPECT_TRUE(SameRotation(tree.nodes[0].ROTQ, Decode(h.rot[0][2]), 0));
    EXPECT_FALSE(SameRotation(tree.nodes[3].ROTQ, Decode(h.rot[3][2]), 1e-3f));
    // Its translation still blends.
    EXPECT_FLOAT_EQ(tree.nodes[0].TRANS.x, 10.0f);
}

TEST_F(Driver, TranslationJointsWithoutKeysKeepTheirPose)
{
    tree.nodes[31].ID = bStringHash("Bip01 R Prop");
    driver.SetFrame(1.0f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    EXPECT_EQ(tree.nodes[31].TRANS.z, 31.0f);
}

TEST_F(Driver, LocalMatricesFromTheNodes)
{
    DistinctPoses();
    driver.SetFrame(0.0f, arBLENDONE, 0.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    // (The head also takes the head adjustment, which at angle 0 is the
    // identity to within the sine table.)
    for (unsigned n = 0; n < kJoints; ++n)
        EXPECT_TRUE(MatrixNear(tree.nodes[n].MatrixNodeES, Expected(tree.nodes[n].ROTQ, tree.nodes[n].TRANS),
                               n == 12 ? 1e-5f : 1e-6f))
            << n;
    // A quarter turn about z, exactly.
    tree.nodes[3].ROTQ = {std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)};
    driver.Update(arBLENDONE, arMIRRORNONE, nullptr);
    EXPECT_NEAR(tree.nodes[3].MatrixNodeES.m12, -1.0f, 1e-6f);
    EXPECT_NEAR(tree.nodes[3].MatrixNodeES.m21, 1.0f, 1e-6f);
    EXPECT_EQ(tree.nodes[3].MatrixNodeES.m44, 1.0f);
    EXPECT_EQ(tree.nodes[3].MatrixNodeES.m14, 0.0f);
}

TEST_F(Driver, MirroringTakesTheTwinWithReflectedSigns)
{
    DistinctPoses();
    driver.Update(arBLENDONE, arMIRRORX, nullptr);
    for (unsigned n = 0; n < kJoints; ++n) {
        SCOPED_TRACE(n);
        const cTreeNodeES& twin = tree.nodes[JointMirrorTable[n]];
        const arQUATERNION s = twin.ROTQ;
        const bVector3& p = twin.TRANS;
        arQUATERNION q;
        bVector3 t;
        if (n == 13)
            q = s;
        else if (n == 1)
            q = {-s.j, -s.k, -s.r, -s.i};
        else if (n == 0 || n == 32)
            q = {s.r, -s.i, s.j, -s.k};
        else
            q = {s.r, -s.i, -s.j, s.k};
        if (n == 0 || n == 32)
            t = bVector3(p.x, -p.y, p.z);
        else
            t = bVector3(p.x, p.y, -p.z);
        EXPECT_TRUE(MatrixNear(tree.nodes[n].MatrixNodeES, Expected(q, t), n == 12 ? 1e-5f : 1e-6f));
    }
}

TEST_F(Driver, OnlyMirrorXMirrors)
{
    DistinctPoses();
    driver.Update(arBLENDONE, arMIRRORNONE, nullptr);
    std::vector<bMatrix4x4> plain;
    for (const cTreeNodeES& n : tree.nodes)
        plain.push_back(n.MatrixNodeES);
    for (DadiAnimMirroringMode mode : {arMIRRORY, arMIRRORZ, arMIRRORXY}) {
        SCOPED_TRACE(mode);
        driver.Update(arBLENDONE, arMIRRORX, nullptr);
        driver.Update(arBLENDONE, mode, nullptr);
        for (unsigned n = 0; n < kJoints; ++n)
            EXPECT_TRUE(MatrixNear(tree.nodes[n].MatrixNodeES, plain[n], 0)) << n;
    }
}

TEST_F(Driver, HeadTiltSpinAndTrackingMatrix)
{
    DistinctPoses();
    const bMatrix4x4 animated = Expected(tree.nodes[12].ROTQ, tree.nodes[12].TRANS);
    aHackHeadTilt = 3000;
    aHackHeadSpin = 60000;
    bMatrix4x4 z, x, adjust, expected;
    bBuildMatrixRotZ(&z, 3000);
    bBuildMatrixRotX(&x, 60000);
    bMultMatrices(&adjust, &z, &x);
    bMultMatrices(&expected, &adjust, &animated);

    driver.Update(arBLENDONE, arMIRRORNONE, nullptr);
    EXPECT_TRUE(MatrixNear(tree.nodes[12].MatrixNodeES, expected, 1e-5f));
    // Only the head turns.
    EXPECT_TRUE(MatrixNear(tree.nodes[11].MatrixNodeES, Expected(tree.nodes[11].ROTQ, tree.nodes[11].TRANS), 1e-6f));

    // With a head matrix the caller gets the animated head, the node the adjusted one.
    bMatrix4x4 head = Translation(9, 9, 9);
    driver.Update(arBLENDONE, arMIRRORNONE, &head);
    EXPECT_TRUE(MatrixNear(head, animated, 1e-6f));
    EXPECT_TRUE(MatrixNear(tree.nodes[12].MatrixNodeES, expected, 1e-5f));

    // Rotation helpers: a quarter turn about z and about x.
    bBuildMatrixRotZ(&z, 16384);
    EXPECT_NEAR(z.m12, 1.0f, 1e-4f);
    EXPECT_NEAR(z.m21, -1.0f, 1e-4f);
    bBuildMatrixRotX(&x, 16384);
    EXPECT_NEAR(x.m23, 1.0f, 1e-4f);
    EXPECT_NEAR(x.m32, -1.0f, 1e-4f);
    EXPECT_EQ(x.m11, 1.0f);
}

TEST_F(Driver, DeferredFrameRunsTheStageInTheContext)
{
    DistinctPoses();
    for (cTreeNodeES& n : tree.nodes)
        n.MatrixNodeES = Translation(0, 0, 0);

    // Stage one does nothing to the nodes' matrices.
    context = {};
    context.bIsValid = 1;
    context.step = 1;
    context.frm = 0.5f;
    context.aabm = arBLENDONE;
    driver.SetFrame();
    EXPECT_EQ(context.bIsValid, 0);
    EXPECT_EQ(driver.GetFrame(), 1.0f);
    EXPECT_TRUE(MatrixNear(tree.nodes[5].MatrixNodeES, Translation(0, 0, 0), 0));

    // Stage two builds them, mirrored as the record says.
    context.bIsValid = 1;
    context.step = 2;
    context.aamm = arMIRRORX;
    driver.SetFrame();
    EXPECT_EQ(context.bIsValid, 0);
    const cTreeNodeES& twin = tree.nodes[8];
    arQUATERNION q = {twin.ROTQ.r, -twin.ROTQ.i, -twin.ROTQ.j, twin.ROTQ.k};
    EXPECT_TRUE(MatrixNear(tree.nodes[5].MatrixNodeES, Expected(q, bVector3(twin.TRANS.x, twin.TRANS.y, -twin.TRANS.z)),
                           1e-6f));

    // A blend in the record blends, whatever the step.
    context.aabm = arBLENDTWO;
    context.bt = 1.0f;
    context.bb = arBLENDBASE_YES;
    context.frm = 1.0f;
    context.step = 0;
    driver.SetFrame();
    EXPECT_TRUE(SameRotation(tree.nodes[6].ROTQ, Decode(h.rot[6][2]), 0));
    EXPECT_EQ(context.bIsValid, 0);
}

TEST_F(Driver, InitPosesFrameZeroAtFullWeight)
{
    DistinctPoses();
    // Init builds local matrices; give the nodes the frame-0 sample first,
    // as the set-up's blend would.
    driver.SetFrame(0.0f, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    driver.SetFrame(1.0f, arBLENDNONE, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    driver.Init();
    EXPECT_EQ(driver.GetFrame(), 0.0f);
    for (unsigned n = 0; n < kJoints; ++n)
        EXPECT_TRUE(MatrixNear(tree.nodes[n].MatrixNodeES, Expected(tree.nodes[n].ROTQ, tree.nodes[n].TRANS),
                               n == 12 ? 1e-5f : 1e-6f))
            << n;
}

} // namespace
