// The collision core: the pair tables, the response passes over the contact
// list, the stable sort, and the box-pair cache.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/PhysicsObject.h"

namespace {

// What the scripted pair functions saw.
struct Log {
    // Holds one entry per response in call order, so a contact answered in several passes appears
    // several times.
    std::vector<const tCollisionContact*> responded;
    // Parallel to responded: entry i is the flag passed with the i-th response.
    std::vector<bool> penetrationFlags;
    // Counts both kinds of detect call, those with a contact and the test calls without one.
    int detections = 0;
    int exceptions = 0;
    int exceptionListSize = 0;
    std::vector<std::pair<int, int>> testedPairs;  // ids of o1, o2 on test calls
};
// Global because the scripted functions have no context argument to carry it. It has to be reset
// before each count that is checked.
Log g_Log;

// Each contact carries its scripted answer in nExtraInfo.
eCollisionState ScriptedDetect(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    // A null contact marks a plain pair test: the ids are logged in the order given and the pair
    // reports free. With a contact, the scripted answer is stored in ContactType as well as
    // returned, because SortContactList orders by that field.
    ++g_Log.detections;
    if (!c) {
        g_Log.testedPairs.push_back({o1->id, o2->id});
        return ecs_Free;
    }
    c->ContactType = static_cast<eCollisionState>(c->nExtraInfo);
    return c->ContactType;
}

// Only records the call. The contact keeps its scripted answer, so a penetration stays a
// penetration on each later pass unless a test installs another response.
void ScriptedRespond(tCollisionContact* c, bool penetration)
{
    g_Log.responded.push_back(c);
    g_Log.penetrationFlags.push_back(penetration);
}

// Takes the list size while the contacts are still linked; once CollisionResponse returns, the
// list is empty.
void CountException(bList* contacts)
{
    ++g_Log.exceptions;
    g_Log.exceptionListSize = contacts->CountElements();
}

// Lives outside Log, so resetting g_Log does not clear it; CaptureCounts empties it before filling
// it.
std::vector<int> g_CountsAtException;

// Copies each nResponseCount in list order from inside the exception call, the last point at which
// a test can read them before the contacts are freed.
void CaptureCounts(bList* contacts)
{
    CountException(contacts);
    g_CountsAtException.clear();
    for (bNode* n = contacts->GetHead(); n != contacts->EndOfList(); n = n->GetNext())
        g_CountsAtException.push_back(static_cast<tCollisionContact*>(n)->nResponseCount);
}

// Gives each test a freshly initialized engine with one scripted pair, biped against puck. A test
// that needs other pairs or another response registers them itself after SetUp.
class ContactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Log = Log();
        tBaseCollisionEngine::_Initialize(oidNumID);
        tBaseCollisionEngine::SetPairFunctions(oidBiped, oidPuck, ScriptedDetect, ScriptedRespond);
    }
    void TearDown() override { tBaseCollisionEngine::Shutdown(); }

    // Queues a biped-puck contact with a scripted answer. The answer goes into nExtraInfo, so
    // ContactType stays ecs_Free until a detection pass copies it over. Each new contact becomes
    // the list head, so a test creates them in reverse of the order it wants them visited.
    tCollisionContact* Contact(eCollisionState answer, bool real = false)
    {
        tCollisionContact* c = tBaseCollisionEngine::AllocateCollisionContact(&biped, &puck);
        c->nExtraInfo = answer;
        c->bRealPenetration = real;
        return c;
    }

    // Snapshots the list from head to tail. EndOfList is the end marker rather than a contact, so
    // the walk must stop before casting it.
    std::vector<tCollisionContact*> ListOrder()
    {
        std::vector<tCollisionContact*> out;
        bList& l = tBaseCollisionEngine::ContactList;
        for (bNode* n = l.GetHead(); n != l.EndOfList(); n = n->GetNext())
            out.push_back(static_cast<tCollisionContact*>(n));
        return out;
    }

    // Contacts keep pointers to these two objects, so they belong to the fixture and outlive the
    // contacts a test makes.
    tBasePhysicsObject biped{oidBiped};
    tBasePhysicsObject puck{oidPuck};
};

}  // namespace

TEST_F(ContactsTest, AllocateLinksAtTheHeadWithCleanState)
{
    tCollisionContact* a = Contact(ecs_Free);
    tCollisionContact* b = Contact(ecs_Free);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 2);
    EXPECT_EQ(ListOrder(), (std::vector<tCollisionContact*>{b, a}));
    EXPECT_EQ(b->o1, &biped);
    EXPECT_EQ(b->o2, &puck);
    EXPECT_EQ(b->nResponseCount, 0);
    EXPECT_EQ(b->rPenetrationDepth, 0.0f);
    EXPECT_EQ(b->ContactType, ecs_Free);
}

TEST_F(ContactsTest, EmptyListSettlesWithoutCallingAnything)
{
    EXPECT_TRUE(tBaseCollisionEngine::CollisionResponse());
    EXPECT_EQ(g_Log.detections, 0);
    EXPECT_TRUE(g_Log.responded.empty());
}

// Which answers get a response, and with which penetration flag.
TEST_F(ContactsTest, ResponsePerDetectionAnswer)
{
    struct Case {
        const char* name;
        eCollisionState answer;
        bool real;
        int responses;
        // Compared only when a response is expected; otherwise no flag has been recorded to index.
        bool flag;
    };
    const Case cases[] = {
        {"free", ecs_Free, false, 0, false},
        {"separating contact", ecs_SeparatingContact, false, 0, false},
        {"colliding", ecs_Colliding, false, 1, false},
        {"resting", ecs_RestingContact, false, 1, false},
        {"separating penetration", ecs_SeparatingPenetration, false, 1, true},
        // Re-tested but not answered, and it does not force another pass.
        {"penetrating, not real", ecs_Penetrating, false, 0, false},
    };
    for (const Case& c : cases) {
        // All cases share one test and therefore one SetUp, so the log is cleared by hand. The
        // contact list needs no such step, because CollisionResponse empties it at the end of each
        // case.
        g_Log = Log();
        Contact(c.answer, c.real);
        EXPECT_TRUE(tBaseCollisionEngine::CollisionResponse()) << c.name;
        // A single detection means a single pass: none of these answers, not even the separating
        // penetration, asks for a second one.
        EXPECT_EQ(g_Log.detections, 1) << c.name;
        ASSERT_EQ(static_cast<int>(g_Log.responded.size()), c.responses) << c.name;
        if (c.responses) {
            EXPECT_EQ(g_Log.penetrationFlags[0], c.flag) << c.name;
        }
        EXPECT_EQ(tBaseCollisionEngine::nContactCount, 0) << c.name;
        EXPECT_TRUE(tBaseCollisionEngine::ContactList.IsEmpty()) << c.name;
    }
}

TEST_F(ContactsTest, RealPenetrationThatNeverSettlesGoesToTheExceptionOnce)
{
    // The response counts have to be captured in the exception function, since the contacts are
    // gone when CollisionResponse returns.
    tBaseCollisionEngine::MultipleContactException = CaptureCounts;
    Contact(ecs_Penetrating, true);
    // This contact would settle in one pass alone, but the real penetration beside it forces
    // further passes, and it is tested and answered again in each: 2 contacts x 10 passes = 20
    // responses.
    Contact(ecs_RestingContact);

    EXPECT_FALSE(tBaseCollisionEngine::CollisionResponse());
    EXPECT_EQ(g_Log.exceptions, 1);
    EXPECT_EQ(g_Log.exceptionListSize, 2);
    // Both contacts were answered in every one of the ten passes.
    EXPECT_EQ(g_CountsAtException, (std::vector<int>{10, 10}));
    EXPECT_EQ(g_Log.responded.size(), 20u);
    EXPECT_EQ(g_Log.detections, 20);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 0);
}

TEST_F(ContactsTest, WithoutAnExceptionFunctionUnsettledContactsAreStillFreed)
{
    Contact(ecs_Penetrating, true);
    EXPECT_FALSE(tBaseCollisionEngine::CollisionResponse());
    // One contact answered once in each of the ten passes; the pass limit does not depend on an
    // exception function being set.
    EXPECT_EQ(g_Log.responded.size(), 10u);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 0);
}

// A response that clears the penetration lets the next pass settle.
TEST_F(ContactsTest, SettlesOnTheFirstCleanPass)
{
    // Logs the call first and then rewrites the scripted answer, so the next detection of the same
    // contact returns resting instead of penetrating.
    struct Fix {
        static void Respond(tCollisionContact* c, bool p)
        {
            ScriptedRespond(c, p);
            c->nExtraInfo = ecs_RestingContact;
        }
    };
    tBaseCollisionEngine::SetPairFunctions(oidBiped, oidPuck, ScriptedDetect, Fix::Respond);
    Contact(ecs_Penetrating, true);
    EXPECT_TRUE(tBaseCollisionEngine::CollisionResponse());
    // Pass 1 answers the penetration, pass 2 the resting contact and settles.
    ASSERT_EQ(g_Log.responded.size(), 2u);
    EXPECT_TRUE(g_Log.penetrationFlags[0]);
    EXPECT_FALSE(g_Log.penetrationFlags[1]);
}

TEST_F(ContactsTest, SortPutsPenetratingFirstKeepingOrder)
{
    // Allocation links at the head, so make k4 first to read k1..k4 in order.
    tCollisionContact* k4 = Contact(ecs_Free);
    tCollisionContact* k3 = Contact(ecs_Free);
    tCollisionContact* k2 = Contact(ecs_Free);
    tCollisionContact* k1 = Contact(ecs_Free);
    // Set directly because no detection runs in this test and the sort reads ContactType, not
    // nExtraInfo.
    k1->ContactType = ecs_Penetrating;
    k2->ContactType = ecs_Colliding;
    k3->ContactType = ecs_Penetrating;
    k4->ContactType = ecs_RestingContact;
    ASSERT_EQ(ListOrder(), (std::vector<tCollisionContact*>{k1, k2, k3, k4}));
    tBaseCollisionEngine::SortContactList();
    // k1 and k3 move to the front in their old order, and k2 and k4 follow in theirs. Sorting
    // again must change nothing.
    EXPECT_EQ(ListOrder(), (std::vector<tCollisionContact*>{k1, k3, k2, k4}));
    tBaseCollisionEngine::SortContactList();
    EXPECT_EQ(ListOrder(), (std::vector<tCollisionContact*>{k1, k3, k2, k4}));
}

TEST_F(ContactsTest, RetestStopsAtTheFirstPenetration)
{
    Contact(ecs_Colliding);     // last in the list
    Contact(ecs_Penetrating);   // middle
    Contact(ecs_Free);          // head
    EXPECT_EQ(tBaseCollisionEngine::RetestContacts(), ecs_Penetrating);
    // The walk tests the free head, then the penetrating middle contact, and stops there; the
    // colliding one is not reached.
    EXPECT_EQ(g_Log.detections, 2);
    g_Log.detections = 0;
    // The retest has just stored ecs_Penetrating in the middle contact's ContactType, so the sort
    // brings it to the head and the next retest ends after one detection.
    tBaseCollisionEngine::SortContactList();
    EXPECT_EQ(tBaseCollisionEngine::RetestContacts(), ecs_Penetrating);
    EXPECT_EQ(g_Log.detections, 1);
    // Drains the list. The penetration is not marked real, so this settles in one pass.
    tBaseCollisionEngine::CollisionResponse();
}

TEST_F(ContactsTest, RetestReportsTheLastAnswerThatWasNotFree)
{
    Contact(ecs_RestingContact);
    Contact(ecs_Free);
    Contact(ecs_Colliding);
    // From the head the answers are colliding, free, resting. With no penetration to stop at, all
    // three are tested, and the resting one is the last that is not free.
    EXPECT_EQ(tBaseCollisionEngine::RetestContacts(), ecs_RestingContact);
    EXPECT_EQ(g_Log.detections, 3);
    tBaseCollisionEngine::CollisionResponse();
}

// Every pair of the partition is offered with the lower kind first; equal
// kinds keep partition order; pairs without a function are skipped.
TEST_F(ContactsTest, TestCollisionsOrdersPairsByKind)
{
    // Together with the biped-puck pair from SetUp this makes three known pairs. Nothing is
    // registered for the ice, or for boards against biped, so those must not show up in the log.
    tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, ScriptedDetect, ScriptedRespond);
    tBaseCollisionEngine::SetPairFunctions(oidBiped, oidBiped, ScriptedDetect, ScriptedRespond);
    tBasePhysicsObject boards{oidBoards}, ice{oidIceSurface}, biped2{oidBiped};
    tWorldPartition p;
    // Static objects come first in the array and the dynamic ones follow; the counts below have to
    // match this layout.
    p.Objects[0] = &boards;
    p.Objects[1] = &ice;
    p.Objects[2] = &puck;
    p.Objects[3] = &biped;
    p.Objects[4] = &biped2;
    p.nNumStaticObjects = 2;
    p.nNumDynamicObjects = 3;
    p.nNumObjects = 5;
    // Zero means no penetration: ScriptedDetect answers free to each test call.
    EXPECT_EQ(tBaseCollisionEngine::TestCollisions(p), 0);
    // Puck (index 2) comes before both bipeds (3 and 4) in the partition, yet those pairs are
    // logged as biped, puck. The biped-biped pair comes last, as indices 3 and 4 are the last pair
    // reached.
    const std::vector<std::pair<int, int>> expected = {
        {oidBoards, oidPuck}, {oidBiped, oidPuck}, {oidBiped, oidPuck}, {oidBiped, oidBiped}};
    EXPECT_EQ(g_Log.testedPairs, expected);
}

TEST_F(ContactsTest, TestCollisionsReportsAnyPenetrationAfterTestingAllPairs)
{
    // Logs before it decides, so the log holds exactly one pair during the first call. That call
    // reports penetrating and later ones colliding, which puts the penetration ahead of a milder
    // answer.
    struct Pen {
        static eCollisionState Detect(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
        {
            ScriptedDetect(o1, o2, c);
            return o2->id == oidPuck && g_Log.testedPairs.size() == 1 ? ecs_Penetrating : ecs_Colliding;
        }
    };
    tBaseCollisionEngine::SetPairFunctions(oidBiped, oidPuck, Pen::Detect, ScriptedRespond);
    tBasePhysicsObject puck2{oidPuck};
    tWorldPartition p;
    p.Objects[0] = &biped;
    p.Objects[1] = &puck;
    p.Objects[2] = &puck2;
    p.nNumStaticObjects = 0;
    p.nNumDynamicObjects = 3;
    p.nNumObjects = 3;
    // The later colliding answer does not hide the earlier penetration, and the penetration does
    // not end the walk: biped is tested against both pucks. Puck against puck has no function.
    EXPECT_EQ(tBaseCollisionEngine::TestCollisions(p), 1);
    EXPECT_EQ(g_Log.testedPairs.size(), 2u);
}

class BoxCacheTest : public ContactsTest {
protected:
    // Takes the centre and the half extents, so Box(5, 0, 0, 1, 1, 1) spans x from 4 to 6.
    static tAABB Box(float x, float y, float z, float hx, float hy, float hz)
    {
        tAABB b;
        b.v4Pos = bVector4(x, y, z, 1.0f);
        b.v4Dim = bVector4(hx, hy, hz, 0.0f);
        return b;
    }
};

TEST_F(BoxCacheTest, EitherOrderFindsTheSameRecord)
{
    tAABB a = Box(0, 0, 0, 1, 1, 1), b = Box(5, 0, 0, 1, 1, 1), c = Box(0, 5, 0, 1, 1, 1);
    tBBCollisionInfo* ab = tBaseCollisionEngine::GetBBInfo(&a, &b);
    EXPECT_EQ(tBaseCollisionEngine::GetBBInfo(&b, &a), ab);
    // The record keeps the order of the first request, even after a lookup with the boxes swapped.
    // This matters to callers because the sweep's displacement is relative to that order.
    EXPECT_EQ(ab->bb0, &a);
    EXPECT_EQ(ab->bb1, &b);
    EXPECT_EQ(ab->nSeparatingAxis, 0);
    EXPECT_NE(tBaseCollisionEngine::GetBBInfo(&a, &c), ab);
    EXPECT_EQ(tBaseCollisionEngine::CountHashTableEntries(), 2);
}

TEST_F(BoxCacheTest, SweepCases)
{
    struct Case {
        const char* name;
        tAABB b1;
        // Motion of the second box relative to the first over the interval: from x = 5, a
        // displacement of -3.5 ends at x = 1.5.
        bVector4 displacement;
        int cachedAxis;
        bool cachedOnly;
        bool overlap;
        int axisAfter;
        eBBFlags flags;
        // Centre distance minus the summed half extents, so overlap is negative: 1.5 - (1 + 1) =
        // -0.5. Free results give 0, and the value is not checked for an overshoot.
        float depth;
    };
    const tAABB far = Box(5, 0, 0, 1, 1, 1);
    const Case cases[] = {
        {"apart along x throughout", far, bVector4(-1, 0, 0, 0), 0, false, false, 0, eBB_Free, 0.0f},
        // Ends 1.5 apart on x: x does not separate; y and z overlap too.
        {"comes into overlap", far, bVector4(-3.5f, 0, 0, 0), 0, false, true, 0, eBB_Overlap, -0.5f},
        {"overlapping from the start", Box(1.5f, 0, 0, 1, 1, 1), bVector4(0, 0, 0, 0), 0, false, true, 0,
         eBB_OverlapAtStartOfInterval, -0.5f},
        {"passes through", far, bVector4(-10, 0, 0, 0), 0, false, true, 0, eBB_Overshot, 0.0f},
        // Cached y separates at once.
        {"cached y separates", Box(0, 5, 0, 1, 1, 1), bVector4(0, 0, 0, 0), 1, true, false, 1, eBB_Free, 0.0f},
        // Only the cached axis y is looked at; it overlaps, x would have separated.
        {"cached only, x not tried", Box(5, 0.5f, 0, 1, 1, 1), bVector4(0, 0, 0, 0), 1, true, true, 1,
         eBB_OverlapAtStartOfInterval, -1.5f},
        // Without the restriction x is tried after y and becomes the cached axis.
        {"falls through to x", Box(5, 0.5f, 0, 1, 1, 1), bVector4(0, 0, 0, 0), 1, false, false, 0, eBB_Free, 0.0f},
        {"z separates", Box(0, 0, 3, 1, 1, 0.5f), bVector4(0, 0, 0, 0), 0, false, false, 2, eBB_Free, 0.0f},
    };
    tAABB a = Box(0, 0, 0, 1, 1, 1);
    for (const Case& c : cases) {
        tAABB b = c.b1;
        tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(&a, &b);
        info->nSeparatingAxis = c.cachedAxis;
        // An impossible depth, so a sweep that failed to write the field would be noticed, also
        // where 0 is expected.
        info->rPenetrationDepth = 99.0f;
        EXPECT_EQ(tBaseCollisionEngine::SweepTestAABBIntersection(c.displacement, info, c.cachedOnly), c.overlap)
            << c.name;
        EXPECT_EQ(info->nSeparatingAxis, c.axisAfter) << c.name;
        EXPECT_EQ(info->flags, c.flags) << c.name;
        if (c.flags != eBB_Overshot) {
            EXPECT_FLOAT_EQ(info->rPenetrationDepth, c.depth) << c.name;
        }
        EXPECT_EQ(info->nTimeStamp, static_cast<unsigned>(tPhysicsEngine::nFrameNumber)) << c.name;
        // The record is keyed by the addresses of a and b, and b may get the same address in the
        // next iteration. Clearing the cache gives each case a new record.
        tBaseCollisionEngine::DeleteAllHashTableEntries();
    }
}

TEST_F(BoxCacheTest, RecordsLiveThroughTwoMoreFrames)
{
    // The frame number is shared by the whole program, so it is put back at the end for other
    // tests.
    const int saved = tPhysicsEngine::nFrameNumber;
    tAABB a = Box(0, 0, 0, 1, 1, 1), b = Box(5, 0, 0, 1, 1, 1);
    const int n = 10;
    tPhysicsEngine::nFrameNumber = n;
    tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(&a, &b);
    // Stamps the record with frame 10, from which its age is counted.
    tBaseCollisionEngine::SweepTestAABBIntersection(bVector4(0, 0, 0, 0), info, false);
    // Ages 0, 1 and 2 survive. The clean-up does not renew the stamp, so repeated calls do not
    // prolong a record's life: kept at frames 10, 11 and 12, gone at 13.
    for (int frame = n; frame <= n + 2; ++frame) {
        tPhysicsEngine::nFrameNumber = frame;
        tBaseCollisionEngine::DeleteOldHashTableEntries();
        EXPECT_EQ(tBaseCollisionEngine::CountHashTableEntries(), 1) << "frame " << frame;
    }
    tPhysicsEngine::nFrameNumber = n + 3;
    tBaseCollisionEngine::DeleteOldHashTableEntries();
    EXPECT_EQ(tBaseCollisionEngine::CountHashTableEntries(), 0);
    tPhysicsEngine::nFrameNumber = saved;
}

// The box-pair cache is keyed by addresses; the boxes' placement in memory
// must not change anything a caller sees.
TEST_F(BoxCacheTest, ResultsDoNotDependOnWhereTheBoxesLie)
{
    // Sweeps each pair once per step and records hit, axis and flags. Records persist between
    // steps, so the axis found in one step is where the next begins and the results depend on
    // history as well as on the boxes. Eight boxes make 28 pairs, hence 28 x 6 x 3 = 504 values to
    // compare.
    auto run = [](tAABB* boxes, int count) {
        std::vector<int> out;
        for (int step = 0; step < 6; ++step) {
            for (int i = 0; i < count; ++i) {
                for (int j = i + 1; j < count; ++j) {
                    tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(&boxes[i], &boxes[j]);
                    // Runs from -2.1 to 1.4 and passes through 0 at step 3, so pairs are pushed
                    // both ways along each axis.
                    const float s = 0.7f * static_cast<float>(step - 3);
                    // About a third of the sweeps look at the cached axis alone, where a wrongly
                    // remembered axis would change the answer.
                    bool hit = tBaseCollisionEngine::SweepTestAABBIntersection(bVector4(s, -s, 0.5f * s, 0), info,
                                                                               (i + j + step) % 3 == 0);
                    out.push_back(hit);
                    out.push_back(info->nSeparatingAxis);
                    out.push_back(info->flags);
                }
            }
        }
        // The second run has to start without any axes remembered from the first.
        tBaseCollisionEngine::DeleteAllHashTableEntries();
        return out;
    };
    const int count = 8;
    // Both arrays are alive at once, so their boxes have different addresses; the 37 unused boxes
    // shift the second set further.
    std::vector<tAABB> first(count), second(count + 37);
    for (int i = 0; i < count; ++i) {
        // Neighbours are 1.3 apart on x with half extents adding to 1.6, so they overlap at rest;
        // boxes two places apart (2.6) do not. The sweeps therefore give a mix of answers.
        first[i] = Box(1.3f * i, 0.4f * (i % 3), 0.2f * (i % 2), 0.8f, 0.6f, 0.5f);
        second[37 + i] = first[i];
    }
    EXPECT_EQ(run(first.data(), count), run(second.data() + 37, count));
}
