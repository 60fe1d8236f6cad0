/*
 * Covers what happens to a puck or prop after a collision has been found. The ResponseTest cases
 * build a contact by hand, pass it to a CR_ function and check the trial state, the netting and
 * the reported events. Events arrive by two routes: records in tPhysicsEventSystem::pEvents,
 * counted by Reported, and posted events, counted by CountPosted. The GoalPlayTest cases build no
 * contacts; they shoot a puck at real nets and let the simulation run, so detection and response
 * are tried together.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "Global/src/phobject/CollisionResponse.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/VirtualPuck.h"
#include "Global/src/sound/Sound.h"
#include "puck_fixture.h"

namespace {

// Supplies a puck and one net on top of the rink. Tests call Place first and Contact second,
// because Contact copies the puck's trial position.
class ResponseTest : public RinkFixture {
protected:
    void SetUp() override
    {
        RinkFixture::SetUp();
        puck = new tPhysicsPuck();
        net = new tPhysicsNet(1);
        // Starts the record array afresh, so pEvents[0] is the first event the test causes.
        tPhysicsEventSystem::nCurrEventIndex = 0;
    }
    void TearDown() override
    {
        delete net;
        delete puck;
        // The rink goes last because the puck and net were created after it.
        RinkFixture::TearDown();
    }
    // The puck at p moving at v, as the trial slot of an interval.
    void Place(const bVector4& p, const bVector4& v)
    {
        puck->Teleport(bVector3(p.x, p.y, p.z));
        puck->SetVelocityVector(bVector3(v.x, v.y, v.z));
        // Teleport and SetVelocityVector leave the result in the current state, but the responses
        // work on the trial state, so it is copied across.
        puck->State(puck->nTrialState) = puck->Current();
    }
    // The puck is always o2 and n points from o1 towards it. A negative vn means approaching and a
    // negative depth means overlapping. Feature indices and nExtraInfo are left for the test to
    // fill in.
    tCollisionContact Contact(tBasePhysicsObject* o1, const bVector4& n, float vn, float depth, eCollisionState type)
    {
        tCollisionContact c;
        c.o1 = o1;
        c.o2 = puck;
        c.v4Normal = n;
        c.v4Location = puck->Trial().v4Position;
        c.rNormalSpeed = vn;
        c.rPenetrationDepth = depth;
        c.ContactType = type;
        return c;
    }
    // Counts records since nCurrEventIndex was last reset, so a test with several cases has to
    // zero the index between them.
    static int Reported(int type)
    {
        int n = 0;
        for (int i = 0; i < tPhysicsEventSystem::nCurrEventIndex; ++i)
            n += tPhysicsEventSystem::pEvents[i].nEventType == type;
        return n;
    }

    tPhysicsPuck* puck = nullptr;
    tPhysicsNet* net = nullptr;
};

TEST_F(ResponseTest, IcePuckBouncesRestsAndReports)
{
    const bVector4 up(0, 0, 1, 0);
    // A tiny bounce still leaves the ice at 0.09 m/s.
    Place(bVector4(0, 0, 0.01f, 1), bVector4(1, 0, -0.01f, 0));
    tCollisionContact c = Contact(ice, up, -0.01f, 0.0f, ecs_Colliding);
    CR_IcePuck(&c, false);
    // A rebound of 0.2 times 0.01 m/s would leave 0.002 m/s, so this value shows that weak bounces
    // have a floor.
    EXPECT_FLOAT_EQ(puck->Trial().v4Velocity.z, 0.09f);
    EXPECT_NEAR(puck->Trial().v4Momentum.z, 0.09f * puck->rMass, 1e-7f);
    // The flag holds one bit per collision state, at the position given by the state's value.
    EXPECT_TRUE(puck->nRestingContactFlag & (1u << ecs_Colliding));
    EXPECT_TRUE(puck->bSetRollingOrFlatMode);
    EXPECT_EQ(Reported(ET_PUCKHITICE), 0);
    EXPECT_EQ(recorder.CountFor(puck->uReplayUID), 1);

    // A hard landing is reported with the impulse as its strength.
    Place(bVector4(0, 0, 0.01f, 1), bVector4(0, 0, -3.0f, 0));
    c = Contact(ice, up, -3.0f, 0.0f, ecs_Colliding);
    CR_IcePuck(&c, false);
    ASSERT_EQ(Reported(ET_PUCKHITICE), 1);
    // The factor 1.2 is 1 to stop the puck plus 0.2 to send it back, which is why 3 m/s down
    // becomes 0.6 m/s up. The soft bounce before reported nothing, so this is record 0.
    EXPECT_NEAR(tPhysicsEventSystem::pEvents[0].rIntensity, 1.2f * 3.0f * puck->rMass, 1e-4f);
    EXPECT_NEAR(puck->Trial().v4Velocity.z, 0.6f, 1e-5f);

    // Resting: flat on its face or up on its rim.
    struct {
        int feature;
        float height;
        bool rolling;
    } rest[] = {{0, tDrawablePuck::rHalfHeight, true}, {1, tDrawablePuck::rRadius, true}, {2, 0.5f, false}};
    for (const auto& r : rest) {
        Place(bVector4(0, 0, 0.5f, 1), bVector4(2, 0, -0.2f, 0));
        // The bounces above set this flag; without the reset, feature 2 would seem to set it too.
        puck->bSetRollingOrFlatMode = 0;
        c = Contact(ice, up, -0.2f, 0.0f, ecs_RestingContact);
        c.nExtraInfo = r.feature;
        CR_IcePuck(&c, false);
        EXPECT_FLOAT_EQ(puck->Trial().v4Velocity.z, 0.0f);
        // Feature 2 is neither face nor rim, so no resting height is expected for it.
        if (r.feature != 2) {
            EXPECT_FLOAT_EQ(puck->Trial().v4Position.z, r.height);
        }
        EXPECT_EQ(puck->bSetRollingOrFlatMode, r.rolling) << "feature " << r.feature;
    }
}

TEST_F(ResponseTest, BoardsPuckReportsBoardsOrGlassByHeight)
{
    struct {
        float z, vn;
        int expected;  // 0 = nothing
    } cases[] = {
        {1.2f, -10.0f, ET_PUCKHITBOARDS},
        {1.21f, -10.0f, ET_PUCKHITGLASS},
        {0.3f, -0.9f, 0},  // 0.49 of impulse: too soft to report
    };
    for (const auto& k : cases) {
        tPhysicsEventSystem::nCurrEventIndex = 0;
        // The puck moves along +x against a normal of -x, which makes its velocity agree with the
        // negative vn in the contact.
        Place(bVector4(11.6f, 0, k.z, 1), bVector4(-k.vn, 0, 0, 0));
        tCollisionContact c = Contact(boards, bVector4(-1, 0, 0, 0), k.vn, -0.01f, ecs_Colliding);
        CR_BoardsPuck(&c, false);
        // The puck is moved out along the normal by the overlap: 11.6 - 0.01 = 11.59.
        EXPECT_NEAR(puck->Trial().v4Position.x, 11.59f, 1e-5f);
        EXPECT_LT(puck->Trial().v4Velocity.x, 0.0f);
        // Summing both types also catches a hit reported as boards and glass at once.
        EXPECT_EQ(Reported(ET_PUCKHITBOARDS) + Reported(ET_PUCKHITGLASS), k.expected ? 1 : 0) << k.z;
        if (k.expected) {
            EXPECT_EQ(tPhysicsEventSystem::pEvents[0].nEventType, k.expected);
        }
    }
    // A carried puck is only pushed out.
    tPhysicsEventSystem::nCurrEventIndex = 0;
    // Any non-null address makes the puck count as carried. This one is not a player and must not
    // be used as one.
    puck->pOwner = reinterpret_cast<tPlayer*>(puck);
    Place(bVector4(11.6f, 0, 0.5f, 1), bVector4(5, 0, 0, 0));
    tCollisionContact c = Contact(boards, bVector4(-1, 0, 0, 0), -5.0f, -0.01f, ecs_Colliding);
    CR_BoardsPuck(&c, false);
    EXPECT_NEAR(puck->Trial().v4Position.x, 11.59f, 1e-5f);
    EXPECT_FLOAT_EQ(puck->Trial().v4Velocity.x, 5.0f);
    EXPECT_EQ(tPhysicsEventSystem::nCurrEventIndex, 0);
    puck->pOwner = nullptr;
}

TEST_F(ResponseTest, GoalMouthPostsTheGoalAndNothingElse)
{
    Place(bVector4(0, 24.0f, 0.02f, 1), bVector4(0, 20, 0, 0));
    puck->pMyNet = net;
    tCollisionContact c = Contact(net, bVector4(0, 0, 0, 0), 0.0f, 0.0f, ecs_Colliding);
    // Feature 3 stands for the goal mouth, which has no surface: the normal is zero and the puck's
    // speed must come through unchanged.
    c.nFeatureIndex2 = 3;
    CR_NetPuck(&c, false);
    EXPECT_TRUE(puck->bGoalPending);
    EXPECT_FLOAT_EQ(puck->Trial().v4Velocity.y, 20.0f);
    ASSERT_EQ(CountPosted(ET_PUCK_WENT_IN_NET), 1);
    const tPhysicsNet* scored = nullptr;
    // The event carries the net's address as raw bytes; memcpy reads it without alignment or
    // aliasing trouble.
    std::memcpy(&scored, FirstPosted(ET_PUCK_WENT_IN_NET)->d.EightBytes, sizeof(scored));
    EXPECT_EQ(scored, net);
    EXPECT_EQ(tPhysicsEventSystem::nCurrEventIndex, 0);
}

TEST_F(ResponseTest, ASlowPuckBouncesOffThePost)
{
    const bVector4& post = net->PostOBB[1].v4Pos;
    Place(bVector4(post.x, post.y - 0.08f, 0.02f, 1), bVector4(0, 0.1f, 0, 0));
    tCollisionContact c = Contact(net, bVector4(0, -1, 0, 0), -0.1f, 0.0f, ecs_Colliding);
    // With feature 2 in nFeatureIndex2 the contact is with a post, and nFeatureIndex1 says which
    // one, matching PostOBB[1] above.
    c.nFeatureIndex1 = 1;
    c.nFeatureIndex2 = 2;
    CR_NetPuck(&c, false);
    // The response raises the approach speed in the contact itself, from 0.1 to at least 0.5 m/s,
    // so even a creeping puck gets clear of the post.
    EXPECT_FLOAT_EQ(c.rNormalSpeed, -0.5f);
    EXPECT_LT(puck->Trial().v4Velocity.y, 0.0f);
    EXPECT_EQ(Reported(ET_PUCKHITPOST) + Reported(ET_PUCKHITNET), 0);  // 0.5 m/s is too soft to report

    tPhysicsEventSystem::nCurrEventIndex = 0;
    Place(bVector4(post.x, post.y - 0.08f, 0.02f, 1), bVector4(0, 25.0f, 0, 0));
    c = Contact(net, bVector4(0, -1, 0, 0), -25.0f, 0.0f, ecs_Colliding);
    c.nFeatureIndex1 = 1;
    c.nFeatureIndex2 = 2;
    CR_NetPuck(&c, false);
    ASSERT_EQ(Reported(ET_PUCKHITPOST), 1);
    EXPECT_EQ(tPhysicsEventSystem::pEvents[0].nExtraInfo, NM_Post);
    EXPECT_LT(puck->Trial().v4Velocity.y, 0.0f);
}

TEST_F(ResponseTest, APuckLyingOnTheRoofIsStuck)
{
    struct {
        float speed;
        bool stuck;
    } cases[] = {{0.5f, true}, {2.0f, false}};
    for (const auto& k : cases) {
        // Cleared for each case, or the fast puck would inherit the flag from the slow one.
        puck->bStuckOnTopOfNet = 0;
        Place(bVector4(0, 24.4f, 1.22f, 1), bVector4(k.speed, 0, -0.1f, 0));
        tCollisionContact c = Contact(net, bVector4(0, 0, 1, 0), -0.1f, -0.001f, ecs_RestingContact);
        c.nFeatureIndex2 = 1;
        CR_NetPuck(&c, false);
        EXPECT_FLOAT_EQ(puck->Trial().v4Velocity.z, 0.0f);
        // The push is the 1 mm of overlap plus a further 0.1 mm, leaving the puck just above the
        // netting.
        EXPECT_NEAR(puck->Trial().v4Position.z, 1.22f + 0.0011f, 1e-5f);
        EXPECT_EQ(puck->bStuckOnTopOfNet, k.stuck);
    }
}

// Finds the tree index of the leaf with the given tag, or -1 if there is none. Net contacts name a
// leaf by index, so tests that know the tag have to look it up. Inner nodes are skipped because a
// leaf is a node with both children at -1.
int LeafWithTag(const tAABBTree* tree, unsigned tag)
{
    for (unsigned i = 0; i <= tree->uCurrIndex && i < tree->uMaxElements; ++i) {
        const tAABBTreeElement& e = tree->pTree[i];
        if (e.nLeftChild == -1 && e.nRightChild == -1 && e.uTag == tag)
            return static_cast<int>(i);
    }
    return -1;
}

TEST_F(ResponseTest, TheNettingRipplesWhereItWasHit)
{
    tNetMesh* side = net->pNetMeshes[0];
    const int leaf0 = LeafWithTag(net->pAABBTree, 0);
    // Tags number the cells of the panel, 16 to a row, so this is row 2, column 8.
    const int leaf40 = LeafWithTag(net->pAABBTree, 2 * 16 + 8);
    ASSERT_GE(leaf0, 0);
    ASSERT_GE(leaf40, 0);

    Place(bVector4(0, 24.7f, 0.6f, 1), bVector4(0, 12.0f, 0, 0));
    tCollisionContact c = Contact(net, bVector4(0, -1, 0, 0), -12.0f, 0.0f, ecs_Colliding);
    c.nFeatureIndex1 = static_cast<unsigned>(leaf0);
    c.nFeatureIndex2 = 1;
    CR_NetPuck(&c, false);
    EXPECT_TRUE(side->bIsRippling);
    // Cell 0 sits in the corner of the panel and has a single moving particle, number 0. It takes
    // on the puck's approach speed.
    EXPECT_FLOAT_EQ(side->V[0].y, 12.0f);
    for (unsigned i = 1; i < side->V.uDimension; ++i)
        EXPECT_FLOAT_EQ(side->V[i].y, 0.0f) << "particle " << i;
    EXPECT_LT(puck->Trial().v4Velocity.y, 12.0f);

    // A second hit in the same frame finds the panel rippling already.
    Place(bVector4(0, 24.7f, 0.6f, 1), bVector4(0, 12.0f, 0, 0));
    c = Contact(net, bVector4(0, -1, 0, 0), -12.0f, 0.0f, ecs_Colliding);
    c.nFeatureIndex1 = static_cast<unsigned>(leaf40);
    c.nFeatureIndex2 = 1;
    CR_NetPuck(&c, false);
    // This is a corner of the cell just hit. It stays still because a panel takes one hit until
    // the net's next PrePhysicsTask.
    EXPECT_FLOAT_EQ(side->V[1 * 15 + 7].y, 0.0f);

    // Next frame the panel is free again: a middle cell moves its four corners.
    side->V.ResetToZeroVector();
    // Lets the panel ripple again; without this call the next hit would be ignored like the second
    // one. The velocities were zeroed first so that the count below sees this hit alone.
    tPhysicsNet::PrePhysicsTask(net, 1.0f / 60.0f);
    Place(bVector4(0, 24.7f, 0.6f, 1), bVector4(0, 90.0f, 0, 0));
    c = Contact(net, bVector4(0, -1, 0, 0), -90.0f, 0.0f, ecs_Colliding);
    c.nFeatureIndex1 = static_cast<unsigned>(leaf40);
    c.nFeatureIndex2 = 1;
    CR_NetPuck(&c, false);
    int moved = 0;
    for (unsigned i = 0; i < side->V.uDimension; ++i)
        moved += side->V[i].y != 0.0f;
    // Particles run 15 to a row, and cell (2, 8) has its corners at rows 1 and 2, columns 7 and 8:
    // numbers 22, 23, 37 and 38.
    EXPECT_EQ(moved, 4);
    EXPECT_FLOAT_EQ(side->V[1 * 15 + 7].y, 40.0f);  // limited to 40 m/s
    EXPECT_FLOAT_EQ(side->V[2 * 15 + 8].y, 40.0f);
    // Particle 54 lies one step further along the diagonal, outside the cell.
    EXPECT_FLOAT_EQ(side->V[3 * 15 + 9].y, 0.0f);
}

TEST_F(ResponseTest, AShotIntoTheRoofKnocksTheWaterBottle)
{
    tPhysicsProp* bottle = net->pWaterBottle;
    const bVector4 b = bottle->Current().v4Position;
    Place(bVector4(b.x, b.y, 1.25f, 1), bVector4(0, 0, -15.0f, 0));
    // Place put both states at the same point. Overwriting the trial position makes the interval
    // end 0.15 m below the bottle's centre.
    puck->State(puck->nTrialState).v4Position = bVector4(b.x, b.y, b.z - 0.15f, 1);
    tCollisionContact c = Contact(net, bVector4(0, 0, 1, 0), -15.0f, 0.0f, ecs_Colliding);
    c.nFeatureIndex1 = static_cast<unsigned>(LeafWithTag(net->pAABBTree, tNetMesh::TOP_MESH_TAG));
    c.nFeatureIndex2 = 1;
    CR_NetPuck(&c, false);
    EXPECT_FALSE(bottle->bNoIntegrate);
    // The bottle hit is posted while the hit on the net goes into the record array, so the two are
    // counted differently.
    EXPECT_EQ(CountPosted(ET_PUCKHITWATERBOTTLE), 1);
    EXPECT_EQ(Reported(ET_PUCKHITNET), 1);
}

TEST_F(ResponseTest, ThePuckHittingTheBottleReportsWhereAndHowHard)
{
    tPhysicsProp* bottle = net->pWaterBottle;
    // Put to sleep on purpose, so that the check below shows the hit waking it.
    bottle->bSleepingFlag = 1;
    // A record left over from an earlier frame.
    tPhysicsEventSystem::pEvents[0].v3Location = bVector3(99.0f, 99.0f, 99.0f);
    // With nCurrEventIndex at 0, the next event reuses this slot. Values this far off reveal a
    // field that the response fails to overwrite.
    tPhysicsEventSystem::pEvents[0].rIntensity = 77.0f;
    const bVector4 b = bottle->Current().v4Position;
    Place(bVector4(b.x, b.y - 0.1f, b.z, 1), bVector4(0, 10.0f, 0, 0));
    tCollisionContact c = Contact(bottle, bVector4(0, -1, 0, 0), -10.0f, -0.01f, ecs_Colliding);
    // Replaces the puck's centre, which Contact filled in, with a separate point that the event
    // must report.
    c.v4Location = bVector4(b.x, b.y - 0.07f, b.z, 1);
    CR_PropPuck(&c, false);
    EXPECT_FALSE(bottle->bSleepingFlag || bottle->bNoIntegrate);
    ASSERT_EQ(Reported(ET_PUCKHITWATERBOTTLE), 1);
    const tPhysicsEvent& e = tPhysicsEventSystem::pEvents[0];
    EXPECT_FLOAT_EQ(e.v3Location.y, b.y - 0.07f);
    EXPECT_GT(e.rIntensity, 0.5f);
    EXPECT_LT(e.rIntensity, 77.0f);
    EXPECT_EQ(e.o1, static_cast<tBasePhysicsObject*>(bottle));
    // The bottle takes up momentum in the puck's direction and the puck slows down.
    EXPECT_GT(bottle->Trial().v4Momentum.y, 0.0f);
    EXPECT_LT(puck->Trial().v4Velocity.y, 10.0f);
}

TEST_F(ResponseTest, LookAheadPuckResponses)
{
    Place(bVector4(11.6f, 0, 0.0127f, 1), bVector4(5, 0, 0, 0));
    tVirtualPuck look(puck);
    // The look-ahead puck takes its starting state from the real one, so Place has to come before
    // its construction. Its trial state must then be filled in as well.
    look.State(look.nTrialState) = look.Current();
    tCollisionContact c;
    c.o1 = boards;
    c.o2 = &look;
    c.v4Normal = bVector4(-1, 0, 0, 0);
    c.rNormalSpeed = -5.0f;
    c.rPenetrationDepth = -0.02f;
    CR_BoardsVirtualPuck(&c, false);
    EXPECT_NEAR(look.Trial().a.v4Position.x, 11.58f, 1e-5f);
    // The factor 1.1 leaves a rebound of a tenth: 5 - 5.5 = -0.5 m/s.
    EXPECT_NEAR(look.Trial().b.v4Velocity.x, 5.0f - 1.1f * 5.0f, 1e-5f);

    // The same contact is reused for the ice, so the fields that matter there are set again.
    c.o1 = ice;
    c.v4Normal = bVector4(0, 0, 1, 0);
    c.rNormalSpeed = -0.01f;
    c.rPenetrationDepth = -0.001f;
    c.ContactType = ecs_Colliding;
    CR_IceVirtualPuck(&c, false);
    // The same smallest bounce as the real puck gets in IcePuckBouncesRestsAndReports.
    EXPECT_FLOAT_EQ(look.Trial().b.v4Velocity.z, 0.09f);
    c.ContactType = ecs_RestingContact;
    CR_IceVirtualPuck(&c, false);
    EXPECT_FLOAT_EQ(look.Trial().b.v4Velocity.z, 0.0f);
    EXPECT_FLOAT_EQ(look.Trial().a.v4Position.z, tDrawablePuck::rHalfHeight);
    EXPECT_TRUE(look.nRestingContactFlag & (1u << ecs_RestingContact));
}

// Stands in for the sound manager and keeps the type and strength of each effect, so that tests
// can count them.
class SoundListener : public tSFXManager {
public:
    void PlaySoundEffect(tSoundEventType type, const bVector3&, unsigned intensity, int, int) override
    {
        played.push_back({type, intensity});
    }
    std::vector<std::pair<tSoundEventType, unsigned>> played;
};

TEST_F(ResponseTest, PropsOnTheIceSoundAndSettle)
{
    SoundListener listener;
    pSndFX = &listener;
    tMatrix3x3 R;
    R.SetIdentity();
    // Gloves are silent at 1.0 m/s and heard at 1.6, while the water bottle makes no sound even at
    // 5 m/s.
    struct {
        ePropType type;
        float vn;
        bool sound;
    } cases[] = {
        {ebp_RightGlove, -1.6f, true}, {ebp_LeftGlove, -1.0f, false}, {ebp_Stick, -3.0f, true},
        {ebp_Helmet, -3.0f, true},     {ebp_WaterBottle, -5.0f, false},
    };
    for (const auto& k : cases) {
        listener.played.clear();
        tPhysicsProp prop(R, bVector4(0, 0, 0.3f, 1), k.type);
        prop.bSleepingFlag = 1;
        prop.SetVelocityVector(bVector3(0, 0, k.vn));
        prop.State(prop.nTrialState) = prop.Current();
        tCollisionContact c;
        // Against the ice the prop is o2, whereas against the puck it is o1.
        c.o1 = ice;
        c.o2 = &prop;
        c.v4Normal = bVector4(0, 0, 1, 0);
        c.v4Location = prop.Current().v4Position;
        c.rNormalSpeed = k.vn;
        c.rPenetrationDepth = 0.0f;
        c.ContactType = ecs_Colliding;
        CR_IceProp(&c, false);
        EXPECT_FALSE(prop.bSleepingFlag);
        EXPECT_GT(prop.Trial().v4Velocity.z, 0.0f);
        EXPECT_EQ(listener.played.size(), k.sound ? 1u : 0u) << "prop " << k.type;
    }
    // The listener is a local, so the global pointer must be cleared before the test returns.
    pSndFX = nullptr;

    tPhysicsProp helmet(R, bVector4(0, 0, 0.5f, 1), ebp_Helmet);
    helmet.fExtraScale = 1.25f;
    tCollisionContact c;
    c.o1 = ice;
    c.o2 = &helmet;
    c.v4Normal = bVector4(0, 0, 1, 0);
    c.rNormalSpeed = -0.1f;
    c.ContactType = ecs_RestingContact;
    CR_IceProp(&c, false);
    // The resting height grows with the prop's scale: 1.25 * 0.12 = 0.15 m, down from the 0.5 m it
    // started at.
    EXPECT_FLOAT_EQ(helmet.Trial().v4Position.z, 1.25f * 0.12f);
}

struct GoalShot {
    float x, y, vx, vy;
    int goals;
    const char* what;
};

// Plays with both nets in place. The puck is deleted before them because it can hold pointers to a
// net.
class GoalPlayTest : public RinkFixture {
protected:
    void SetUp() override
    {
        RinkFixture::SetUp();
        CreateNets();
        puck = new tPhysicsPuck();
    }
    void TearDown() override
    {
        delete puck;
        DestroyNets();
        // DestroyNets has to clear the global pointer as well, or later code could reach a deleted
        // net.
        EXPECT_EQ(pPositiveNet, nullptr);
        RinkFixture::TearDown();
    }
    tPhysicsPuck* puck = nullptr;
};

TEST_F(GoalPlayTest, ShotsFromATableOfPlaces)
{
    // The angled shot covers 4 m sideways for every 5.8 m forward, so from (-4, 18) it crosses x =
    // 0 at y = 23.8.
    const GoalShot shots[] = {
        {0.0f, 15.0f, 0.0f, 25.0f, 1, "straight in"},
        {0.5f, 18.0f, 0.0f, 12.0f, 1, "slow, inside the right post"},
        {0.0f, -15.0f, 0.0f, -30.0f, 1, "into the other net"},
        {-4.0f, 18.0f, 3.5f * 4.0f / 5.8f, 3.5f * 1.0f, 1, "angled"},
        {0.93f, 15.0f, 0.0f, 25.0f, 0, "off the post"},
        {3.0f, 15.0f, 0.0f, 25.0f, 0, "wide"},
        {0.0f, 27.0f, 0.0f, -5.0f, 0, "into the back of the net"},
    };
    for (const GoalShot& s : shots) {
        puck->Teleport(bVector3(s.x, s.y, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(s.vx, s.vy, 0.0f));
        // One puck plays the whole table, so spin left from the previous shot has to be removed.
        puck->SetAngularVelocity(bVector3(0, 0, 0));
        pEventManager->FlushEventQueue();
        int goals = 0;
        for (int frame = 0; frame < 150; ++frame) {
            Run(1);
            goals += CountPosted(ET_PUCK_WENT_IN_NET);
            // Flushing after each count keeps a goal from being counted again in the next frame. A
            // goal posted twice would still show up as 2.
            pEventManager->FlushEventQueue();
        }
        EXPECT_EQ(goals, s.goals) << s.what;
        // The x range singles out the shot at the post, x = 0.93.
        if (s.goals == 0 && s.x > 0.9f && s.x < 1.0f) {
            EXPECT_LT(puck->Current().v4Velocity.y, 0.0f) << "the post sends the puck back";
        }
    }
}

TEST_F(GoalPlayTest, AGoalRipplesTheNettingAndStaysIn)
{
    puck->Teleport(bVector3(0.3f, 18.0f, tDrawablePuck::rHalfHeight));
    puck->SetVelocityVector(bVector3(0.0f, 30.0f, 0.0f));
    // Rippling and the stopping net are gathered over all frames, as either may have been cleared
    // again by the last one.
    bool rippled = false;
    tPhysicsNet* stoppedIn = nullptr;
    for (int frame = 0; frame < 120; ++frame) {
        Run(1);
        rippled |= pPositiveNet->pNetMeshes[0]->bIsRippling != 0;
        if (puck->m_pPuckPushedThroughNet)
            stoppedIn = puck->m_pPuckPushedThroughNet;
    }
    EXPECT_TRUE(rippled);
    EXPECT_EQ(stoppedIn, pPositiveNet);
    EXPECT_TRUE(pPositiveNet->IsPointInsideNet(puck->Current().v4Position));
    EXPECT_FALSE(pNegativeNet->pNetMeshes[0]->bIsRippling);
}

TEST_F(GoalPlayTest, APuckDroppedOnTheRoofStaysThere)
{
    // Panel 1 is the roof. This is a reference into the mesh, so the y compared at the end is
    // where the netting is by then.
    const bVector4& top = pPositiveNet->pNetMeshes[1]->X[20];
    puck->Teleport(bVector3(top.x, top.y, 1.6f));
    puck->SetVelocityVector(bVector3(0, 0, 0));
    int stuckFrames = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Run(1);
        // One frame with the flag set is enough for the check below; it need not hold throughout.
        stuckFrames += puck->bStuckOnTopOfNet;
    }
    const bVector4& p = puck->Current().v4Position;
    EXPECT_NEAR(p.z, 1.2192f + tDrawablePuck::rHalfHeight, 0.03f);
    EXPECT_NEAR(p.y, top.y, 0.2f);
    EXPECT_LT(puck->Current().rSpeed, 0.5f);
    EXPECT_GT(stuckFrames, 0);
    EXPECT_EQ(CountPosted(ET_PUCK_WENT_IN_NET), 0);
}

}  // namespace
