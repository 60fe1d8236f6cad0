// Body-size scaling: the overall scale, build class and per-joint records a
// person's height, weight, body sliders and fantasy head give, and the
// big-head enlargement around one skeleton update.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/BodyScale.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "psx2/dadi/inc/DadiTreeES.h"

namespace {

// Checks the numbers behind body scaling without loading any animation. The plain functions come
// first, each against a small table of inputs that includes its boundaries. After that, records
// are bound to bipeds and CalcScaleFactors is run, and the tests read back the overall scale, the
// build class and the scale and kind of the joints. Most records use 185 cm and 200 lb, where
// height scale and bulk are both exactly 1, or move away from that to bring out one effect. The
// order matters: display mode and scale-off bit are set before the binding that reads them.
constexpr unsigned STOCK_UID = 100;
// 16384 is the lowest uid whose sliders count; 16383 is still treated as a stock player.
constexpr unsigned CREATED_UID = 16384;

// Zeroing the record first puts all sliders at rest, where their factor is 1. Head 255 means no
// fantasy head; 0 would not do, since it is a valid entry in the head table.
tFEPlayer MakePlayer(unsigned uid, int heightCm, int weightLbs)
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.uid = static_cast<uint16_t>(uid);
    p.heightCm = static_cast<uint8_t>(heightCm);
    p.weightLbs = static_cast<uint16_t>(weightLbs);
    p.headID = 255;
    return p;
}

// The joints that the weight-for-height bulk widens: 1 to 31 without the head and the three prop
// joints. Joint 0 and those above 31 stay at rest.
bool IsBulkJoint(int j)
{
    return j >= 1 && j <= 31 && j != eBJI_Head && j != eBJI_Head_Prop && j != eBJI_L_Prop && j != eBJI_R_Prop;
}

// The three factors may differ by float rounding, but the kind must match exactly. The label is
// there because the callers run through tables of cases and joints, where a bare failure would not
// say which one broke.
void ExpectScale(const tJointScale& s, float x, float y, float z, int kind, const char* what)
{
    EXPECT_FLOAT_EQ(s.vScale.x, x) << what;
    EXPECT_FLOAT_EQ(s.vScale.y, y) << what;
    EXPECT_FLOAT_EQ(s.vScale.z, z) << what;
    EXPECT_EQ(s.bScale, kind) << what;
}

class BodyScaleTest : public ::testing::Test {
protected:
    // Sets both inputs before CalcScaleFactors runs: the record and the fantasy index, which the
    // biped holds in a field of its own. The biped keeps a pointer to the caller's record, so the
    // record has to live as long as the biped still uses it.
    void Bind(tDrawableBiped& biped, tFEPlayer& player)
    {
        biped.pRosterEntry = &player;
        biped.nFantasyIndex = player.headID;
        biped.CalcScaleFactors();
    }
};

}  // namespace

TEST(BodyScaleSums, SliderFactorsReachTheirBoundsAndAreOneAtZero)
{
    // A slider runs in a straight line from 1 at zero to its own bound on each side, and the two
    // sides differ in length, 128 steps down and 127 up. Slider 3 at -64 is half of the way down,
    // so 0.85 puts its lower bound at 0.7.
    struct Case {
        int slider;
        int8_t value;
        float factor;
    } cases[] = {
        {0, 0, 1.0f},     {27, 0, 1.0f},
        {0, -128, 0.85f}, {0, 127, 1.35f},
        {5, 127, 1.16f},  {20, 127, 1.6f},
        {21, -128, 0.5f}, {11, -128, 0.75f},
        // Halfway on each side is halfway to the bound.
        {3, -64, 0.85f},  {15, 127, 1.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BodySliderFactor(c.slider, c.value), c.factor) << "slider " << c.slider << " = " << int(c.value);
    // Exactly 1, not merely close: an untouched slider must leave the
    // joint's record bit-for-bit at rest.
    for (int k = 0; k < NUM_BODY_SLIDERS; ++k)
        EXPECT_EQ(BodySliderFactor(k, 0), 1.0f) << k;
}

TEST(BodyScaleSums, BuildClassFromHeightTimesWeight)
{
    // The class comes from centimetres times pounds: above 37800 is 1, below 31500 is 2, and
    // anything between, both limits included, is 0.
    struct Case {
        int height, weight;
        int16_t type;
    } cases[] = {
        {185, 200, 0},  // 37000
        {180, 210, 0},  // exactly 37800 is not large
        {190, 200, 1},  // 38000
        {175, 180, 0},  // exactly 31500 is not small
        {157, 200, 2},  // 31400
        {200, 250, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BodyTypeOf(c.height, c.weight), c.type) << c.height << " cm, " << c.weight << " lb";
}

TEST(BodyScaleSums, FantasyHeadScalesStopAtTheTable)
{
    // Heads 0 to 31 have a scale of their own. Numbers outside that range, negative ones too, give
    // 1 and must not index the table.
    struct Case {
        int head;
        float scale;
    } cases[] = {
        {0, 0.7619140f}, {3, 0.8999940f}, {24, 0.6301360f}, {31, 1.0399960f},
        {32, 1.0f},      {200, 1.0f},     {254, 1.0f},      {-1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FantasyHeadNormalScale(c.head), c.scale) << "head " << c.head;
}

TEST(BodyScaleSums, BigHeadFactorBySettingsAndUser)
{
    // User -1 stands for nobody in control, which disables the player setting but not the team
    // one. With both set, as in team 2, player 1, the result is 2.5 and not the product 3.75.
    struct Case {
        int team, player, user;
        float factor;
    } cases[] = {
        {0, 0, 0, 1.0f},  {1, 0, -1, 1.5f}, {2, 0, -1, 2.5f}, {2, 1, 3, 2.5f},
        {0, 1, 0, 1.5f},  {0, 2, 7, 2.5f},  {0, 1, -1, 1.0f}, {0, 2, -1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BigHeadScaleFactor(c.team, c.player, c.user), c.factor)
            << "team " << c.team << " player " << c.player << " user " << c.user;
}

// The overall scale, build class and bulk of skaters and goalies.
TEST_F(BodyScaleTest, HeightWeightAndKindGiveScaleBuildAndBulk)
{
    // Bulk compares pounds per centimetre with 200 / 185 and keeps a fifth of the difference. At
    // 200 cm and 200 lb that is 37000 / 40000 = 0.925, so 1 - 0.075 * 0.2 = 0.985. A goalie gets
    // build class and bulk like a skater but no height scale.
    struct Case {
        const char* what;
        eObjectType kind;
        int height, weight;
        bool scaleOff;
        float scaleFactor;
        int16_t bodyType;
        float bulk;
    } cases[] = {
        {"average skater", SKATER, 185, 200, false, 1.0f, 0, 1.0f},
        {"tall skater", SKATER, 200, 200, false, 1.0f + (200.0f / 185.0f - 1.0f) * 1.1f, 1,
         1.0f + (200.0f * 185.0f / (200.0f * 200.0f) - 1.0f) * 0.2f},
        {"tall goalie", GOALIE, 200, 200, false, 1.0f, 1, 1.0f + (200.0f * 185.0f / (200.0f * 200.0f) - 1.0f) * 0.2f},
        {"heavy skater, scaling off", SKATER, 185, 250, true, 1.0f, 1, 1.05f},
        {"short light skater", SKATER, 170, 170, false, 1.0f + (170.0f / 185.0f - 1.0f) * 1.1f, 2,
         1.0f + (170.0f * 185.0f / (170.0f * 200.0f) - 1.0f) * 0.2f},
    };
    for (const Case& c : cases) {
        tDrawableBiped biped(c.kind);
        // Must come before Bind, because CalcScaleFactors runs inside it and looks at the bit.
        if (c.scaleOff)
            biped.uDrawAttributes |= 1u << 13;
        tFEPlayer player = MakePlayer(STOCK_UID, c.height, c.weight);
        Bind(biped, player);
        EXPECT_FLOAT_EQ(biped.rScaleFactor, c.scaleFactor) << c.what;
        EXPECT_EQ(biped.nBodyType, c.bodyType) << c.what;
        // The head is of kind 2 even when all its factors are 1, and bulk never touches it, so it
        // is checked apart from the loop.
        ExpectScale(biped.pJointScale[eBJI_Head], 1.0f, 1.0f, 1.0f, 2, c.what);
        for (int j = 0; j < eBJI_NumJoints; ++j) {
            // Bulk widens y and z only; x stays at 1, so a heavy person gets thicker but no
            // longer.
            if (IsBulkJoint(j))
                ExpectScale(biped.pJointScale[j], 1.0f, c.bulk, c.bulk, 1, c.what);
            else if (j != eBJI_Head)
                ExpectScale(biped.pJointScale[j], 1.0f, 1.0f, 1.0f, 0, c.what);
        }
    }
    // The table repeats the formula, so one result is also held against a plain number: 0.0811 *
    // 1.1 = 0.0892.
    EXPECT_NEAR(1.0f + (200.0f / 185.0f - 1.0f) * 1.1f, 1.0892f, 1e-4f);
}

TEST_F(BodyScaleTest, ScaleOffAndOnSwitchTheHeightScaleOnly)
{
    tDrawableBiped biped(SKATER);
    // Tall and heavy at once, so both effects are away from 1: the height scale is about 1.089 and
    // the bulk 1 + (44400 / 40000 - 1) * 0.2 = 1.022.
    tFEPlayer player = MakePlayer(STOCK_UID, 200, 240);
    Bind(biped, player);
    const float tall = biped.rScaleFactor;
    const float bulk = biped.pJointScale[eBJI_Pelvis].vScale.y;
    // Without these two the checks below could pass on a body that had nothing to switch off.
    ASSERT_GT(tall, 1.05f);
    ASSERT_GT(bulk, 1.0f);

    biped.SetScaleOff();
    EXPECT_TRUE(biped.uDrawAttributes & (1u << 13));
    EXPECT_EQ(biped.rScaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(biped.pJointScale[eBJI_Pelvis].vScale.y, bulk);

    // The height scale has to come back from the record already bound, with no second Bind.
    biped.SetScaleOn();
    EXPECT_FALSE(biped.uDrawAttributes & (1u << 13));
    EXPECT_FLOAT_EQ(biped.rScaleFactor, tall);
}

TEST_F(BodyScaleTest, OnlyCreatedPlayersGetTheirSliders)
{
    struct Case {
        unsigned uid;
        bool shaped;
    } cases[] = {{STOCK_UID, false}, {CREATED_UID - 1, false}, {CREATED_UID, true}, {0x6000, true}};
    for (const Case& c : cases) {
        tDrawableBiped biped(SKATER);
        // At 185 cm and 200 lb the bulk is exactly 1, so the factors below are the sliders' alone.
        tFEPlayer player = MakePlayer(c.uid, 185, 200);
        player.packedJoint[0] = static_cast<uint8_t>(127);   // head x: max 1.35
        // Sliders are signed values kept in unsigned bytes: -128 is stored as 0x80 and has to be
        // read back as signed to reach the lower bound.
        player.packedJoint[1] = static_cast<uint8_t>(-128);  // head y: min 0.85
        player.packedJoint[2] = 0;                           // head z
        player.packedJoint[15] = static_cast<uint8_t>(127);  // thighs y: 1.5
        player.packedJoint[16] = static_cast<uint8_t>(-128); // thighs z: 0.8
        player.packedJoint[19] = static_cast<uint8_t>(127);  // feet y: 1.25
        player.packedJoint[21] = static_cast<uint8_t>(127);  // not applied
        Bind(biped, player);
        const char* what = c.shaped ? "created" : "stock";
        if (c.shaped) {
            ExpectScale(biped.pJointScale[eBJI_Head], 1.35f, 0.85f, 1.0f, 2, what);
            ExpectScale(biped.pJointScale[eBJI_L_Thigh], 1.0f, 1.5f, 0.8f, 1, what);
            ExpectScale(biped.pJointScale[eBJI_R_Thigh], 1.0f, 1.5f, 0.8f, 1, what);
            // The bulk pass turns the feet from kind 2 into kind 1.
            ExpectScale(biped.pJointScale[eBJI_L_Foot], 1.0f, 1.25f, 1.0f, 1, what);
            ExpectScale(biped.pJointScale[eBJI_R_Foot], 1.0f, 1.25f, 1.0f, 1, what);
        } else {
            // Only the factors are compared. The kinds are not at rest even here, since the bulk
            // pass marks its joints with kind 1 although its factor is 1.
            for (int j = 0; j < eBJI_NumJoints; ++j) {
                EXPECT_EQ(biped.pJointScale[j].vScale.x, 1.0f) << what << " joint " << j;
                EXPECT_EQ(biped.pJointScale[j].vScale.y, 1.0f) << what << " joint " << j;
                EXPECT_EQ(biped.pJointScale[j].vScale.z, 1.0f) << what << " joint " << j;
            }
        }
    }
}

TEST_F(BodyScaleTest, SetJointScaleValuesGivesEverySliderItsJoints)
{
    tDrawableBiped biped(SKATER);
    tFEPlayer player = MakePlayer(CREATED_UID, 185, 200);
    for (int k = 0; k < NUM_BODY_SLIDERS; ++k)
        player.packedJoint[k] = static_cast<uint8_t>(127);
    // Bind is avoided on purpose: it would run the bulk pass too, which turns the feet from kind 2
    // into kind 1.
    biped.pRosterEntry = &player;
    biped.SetJointScaleValues();
    // At 127 a slider's factor is its upper bound, so the table of maxima serves directly as the
    // expected values.
    auto mx = [](int k) { return jointScaleMax[k]; };
    // Left and right joints share one pair of sliders, and so do Spine1 and Spine2. Only the head
    // has a slider for x. The last four joints have none and stay at kind 0.
    struct Case {
        eBipedJointIndex joint;
        float x, y, z;
        int kind;
    } cases[] = {
        {eBJI_Head, mx(0), mx(1), mx(2), 2},
        {eBJI_Spine1, 1.0f, mx(3), mx(4), 1},     {eBJI_Spine2, 1.0f, mx(3), mx(4), 1},
        {eBJI_Spine, 1.0f, mx(5), mx(6), 1},      {eBJI_Pelvis, 1.0f, mx(7), mx(8), 1},
        {eBJI_L_Clavicle, 1.0f, mx(9), mx(10), 1}, {eBJI_R_Clavicle, 1.0f, mx(9), mx(10), 1},
        {eBJI_L_UpperArm, 1.0f, mx(11), mx(12), 1}, {eBJI_R_UpperArm, 1.0f, mx(11), mx(12), 1},
        {eBJI_L_Forearm, 1.0f, mx(13), mx(14), 1}, {eBJI_R_Forearm, 1.0f, mx(13), mx(14), 1},
        {eBJI_L_Thigh, 1.0f, mx(15), mx(16), 1},  {eBJI_R_Thigh, 1.0f, mx(15), mx(16), 1},
        {eBJI_L_Calf, 1.0f, mx(17), mx(18), 1},   {eBJI_R_Calf, 1.0f, mx(17), mx(18), 1},
        {eBJI_L_Foot, 1.0f, mx(19), mx(20), 2},   {eBJI_R_Foot, 1.0f, mx(19), mx(20), 2},
        {eBJI_Neck, 1.0f, 1.0f, 1.0f, 0},         {eBJI_L_Hand, 1.0f, 1.0f, 1.0f, 0},
        {eBJI_Bip01, 1.0f, 1.0f, 1.0f, 0},        {eBJI_Puck, 1.0f, 1.0f, 1.0f, 0},
    };
    for (const Case& c : cases)
        ExpectScale(biped.pJointScale[c.joint], c.x, c.y, c.z, c.kind, "joint");
}

TEST_F(BodyScaleTest, FantasyHeadsShapeTheUpperBodyWithoutBulk)
{
    // Heads 32 and 254 are past the table and scale by 1, yet they still count as fantasy heads:
    // Spine2 becomes kind 2 and bulk stays away.
    struct Case {
        int head;
        float spine2;
    } cases[] = {{3, 0.8999940f}, {24, 0.6301360f}, {31, 1.0399960f}, {32, 1.0f}, {254, 1.0f}};
    for (const Case& c : cases) {
        tDrawableBiped biped(SKATER);
        // Heavy on purpose: 260 lb would give a bulk of 1 + 0.3 * 0.2 = 1.06, so a bulk pass that
        // ran by mistake would be seen.
        tFEPlayer player = MakePlayer(STOCK_UID, 185, 260);
        player.headID = static_cast<uint8_t>(c.head);
        biped.nDisplayMode = 1;
        Bind(biped, player);
        ExpectScale(biped.pJointScale[eBJI_Spine2], c.spine2, c.spine2, c.spine2, 2, "spine2");
        for (int j = 0; j < eBJI_NumJoints; ++j)
            if (j != eBJI_Spine2)
                ExpectScale(biped.pJointScale[j], 1.0f, 1.0f, 1.0f, 0, "no bulk under a fantasy head");
    }

    // No head, or the ordinary display mode: the bulk pass runs.
    for (int mode : {0, 1}) {
        tDrawableBiped biped(SKATER);
        tFEPlayer player = MakePlayer(STOCK_UID, 185, 260);
        // Each round takes away one of the two conditions: mode 0 has a valid head but the
        // ordinary display, mode 1 the right display but no head.
        player.headID = static_cast<uint8_t>(mode == 0 ? 3 : 255);
        biped.nDisplayMode = mode;
        Bind(biped, player);
        ExpectScale(biped.pJointScale[eBJI_Spine2], 1.0f, 1.06f, 1.06f, 1, "bulk");
    }
}

TEST_F(BodyScaleTest, NothingChangesWithoutAUsableRecord)
{
    // Uid 0xFFFF marks an empty record, so its 200 cm must have no effect. In the next one the
    // height is 0, which the bulk sum would otherwise divide by.
    tFEPlayer empty = MakePlayer(0xFFFF, 200, 200);
    tFEPlayer noHeight = MakePlayer(STOCK_UID, 0, 200);
    tFEPlayer* records[] = {nullptr, &empty, &noHeight};
    for (tFEPlayer* record : records) {
        tDrawableBiped biped(SKATER);
        // Set by hand because Bind takes a reference and reads the head from it, which the null
        // record cannot offer.
        biped.pRosterEntry = record;
        biped.CalcScaleFactors();
        EXPECT_EQ(biped.rScaleFactor, 1.0f);
        EXPECT_EQ(biped.nBodyType, 0);
        // Kind 0 is expected for the head as well, although a usable record makes it 2: an
        // unusable one must leave every joint untouched.
        for (int j = 0; j < eBJI_NumJoints; ++j)
            ExpectScale(biped.pJointScale[j], 1.0f, 1.0f, 1.0f, 0, "unbound");
    }
}

TEST_F(BodyScaleTest, BigHeadsLastOneUpdate)
{
    struct Case {
        int team, player;
        unsigned attributes;  // bits 0-7: the controlling user
        float factor;
    } cases[] = {
        {2, 0, 0, 2.5f}, {1, 0, 0, 1.5f}, {0, 1, 0x04, 1.5f}, {0, 1, 0, 1.0f}, {0, 2, 0x80, 2.5f}, {0, 0, 0x01, 1.0f},
    };
    for (const Case& c : cases) {
        tDrawableBiped biped(SKATER);
        tFEPlayer player = MakePlayer(CREATED_UID, 185, 200);
        // Gives the head a slider of its own, so the factor is measured against the record's scale
        // and not simply against 1.
        player.packedJoint[1] = static_cast<uint8_t>(127);
        Bind(biped, player);
        // Assigned after Bind and replacing the whole word, so the user bits are the only
        // attributes set when the rule runs.
        biped.uDrawAttributes = c.attributes;
        // A copy, while head below is a reference: the later checks see the live record change and
        // can still compare it with this.
        const tJointScale before = biped.pJointScale[eBJI_Head];

        // Returns the scale from before the enlargement. The caller has to hand it to
        // RestoreHeadScale, or the head would grow again at the next update.
        const bVector3 saved = ApplyBigHeadRule(&biped, c.team, c.player);
        const tJointScale& head = biped.pJointScale[eBJI_Head];
        EXPECT_FLOAT_EQ(head.vScale.x, before.vScale.x * c.factor);
        EXPECT_FLOAT_EQ(head.vScale.y, before.vScale.y * c.factor);
        EXPECT_FLOAT_EQ(head.vScale.z, before.vScale.z * c.factor);
        // Only the head grows.
        ExpectScale(biped.pJointScale[eBJI_Neck], 1.0f, 1.0f, 1.0f, 1, "neck");

        RestoreHeadScale(&biped, saved);
        // Compared exactly, since the saved values are put back; dividing by the factor instead
        // could leave a rounding error that builds up frame by frame.
        EXPECT_EQ(head.vScale.x, before.vScale.x);
        EXPECT_EQ(head.vScale.y, before.vScale.y);
        EXPECT_EQ(head.vScale.z, before.vScale.z);
        EXPECT_EQ(head.bScale, before.bScale);
    }
}
