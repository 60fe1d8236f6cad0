// People against people, the boards, the nets and loose props: how far they
// are pushed, who takes the impulse, and which hits are reported.
#include <cmath>
#include <initializer_list>

#include "Global/src/ai/aipuck.h"
#include "Global/src/phobject/PersonResponse.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "puck_fixture.h"

namespace {

// A person whose logic decides about checks itself.
class CheckingBiped : public tPhysicsBiped {
public:
    explicit CheckingBiped(eObjectType type) : tPhysicsBiped(type) {}
    // Keeps the arguments it is called with and hands back the preset impulse and verdict. The
    // impulse is written to jn whether or not hit is set, so a case can ask for a push without a
    // report.
    bool TriggerContactEvent(const tPhysicsBiped* o, const tCollisionContact* c, float invMassSum, float e,
                             float& jn) override
    {
        ++calls;
        other = o;
        contact = c;
        sum = invMassSum;
        restitution = e;
        jn = impulse;
        // The result decides whether a hit is reported; it does not hold back the impulse.
        return hit;
    }
    bool hit = false;
    float impulse = 0.0f;
    int calls = 0;
    const tPhysicsBiped* other = nullptr;
    const tCollisionContact* contact = nullptr;
    float sum = 0.0f;
    float restitution = 0.0f;
};

// Stand-ins for the match's players; only their addresses are used.
tPlayer* const kPlayerA = reinterpret_cast<tPlayer*>(0x1000);
// BodyOf compares these addresses and never reads through them, so they need not point at real
// players.
tPlayer* const kPlayerB = reinterpret_cast<tPlayer*>(0x2000);
tPlayer* const kSomeoneElse = reinterpret_cast<tPlayer*>(0x3000);
// Point at bodies that live on a test's stack. They are set again for each case that uses them and
// cleared in TearDown.
tPhysicsBiped* gBodyA = nullptr;
tPhysicsBiped* gBodyB = nullptr;

// Installed as tPhysicsBiped::PlayerBody, the hook that turns a pass target into a body. A player
// that is neither A nor B gives null, which is how the pass to someone else ends up protecting
// nobody here.
tPhysicsBiped* BodyOf(const tPlayer* player)
{
    if (player == kPlayerA)
        return gBodyA;
    if (player == kPlayerB)
        return gBodyB;
    return nullptr;
}

class PersonBodyResponse : public RinkFixture {
protected:
    void SetUp() override
    {
        RinkFixture::SetUp();
        // Reported counts from the start of the event list, so the list has to be empty before a
        // test begins.
        tPhysicsEventSystem::nCurrEventIndex = 0;
        // The pass receiver test replaces the global puck, so the old pointer is kept for
        // TearDown.
        savedPuck = pPuck;
        tPhysicsBiped::PlayerBody = BodyOf;
    }
    void TearDown() override
    {
        // The hook and the body pointers go before the base class tears down, so nothing can ask
        // for a body that no longer exists.
        tPhysicsBiped::PlayerBody = nullptr;
        gBodyA = gBodyB = nullptr;
        pPuck = savedPuck;
        RinkFixture::TearDown();
    }
    // The person at p moving at v, as the trial slot of an interval.
    static void Place(tPhysicsBiped& person, const bVector3& p, const bVector3& v)
    {
        // The lock flag is cleared here because the impulse test reads it afterwards as the sign
        // that a response changed the velocity.
        person.Teleport(p);
        person.bLockVelocity = 0;
        person.SetVelocity(v);
        // ExpectAt and ExpectMoving read the trial slot, so it has to start as a copy of the state
        // just set up.
        person.Trial() = person.Current();
    }
    // Fills a contact by hand. The normal speed is whatever the case asks for and need not agree
    // with the velocities of the two bodies, so expected results are worked out from vn alone.
    static tCollisionContact Contact(tBasePhysicsObject* o1, tBasePhysicsObject* o2, const bVector4& n, float vn,
                                     float depth, int answers = 0)
    {
        tCollisionContact c;
        c.o1 = o1;
        c.o2 = o2;
        c.v4Normal = n;
        c.rNormalSpeed = vn;
        c.rPenetrationDepth = depth;
        // A fixed location that the event checks look for again as x = 1 and y = 2.
        c.v4Location = bVector4(1.0f, 2.0f, 0.0f, 1.0f);
        c.nResponseCount = answers;
        // A speed of exactly 0 counts as separating here, not as colliding.
        c.ContactType = vn < 0.0f ? ecs_Colliding : ecs_SeparatingPenetration;
        // The prop test relies on this being more than a quarter of a second.
        c.rIntraFrameTime = 0.3f;
        return c;
    }
    // Counts the events of one type written since the index was last set to 0; events of other
    // types are passed over.
    static int Reported(int type)
    {
        int n = 0;
        for (int i = 0; i < tPhysicsEventSystem::nCurrEventIndex; ++i)
            n += tPhysicsEventSystem::pEvents[i].nEventType == type;
        return n;
    }
    static bool Finite(const bVector4& v)
    {
        // Infinity fails this as well as NaN, so a division by zero shows up in either form.
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
    }
    static void ExpectAt(const tPhysicsBiped& person, float x, float y, float z)
    {
        // Reads the trial slot, which is where the response leaves its result, not the current
        // state.
        const bVector4& p = person.SV[person.nTrialState].a.v4Position;
        EXPECT_NEAR(p.x, x, 1e-6f);
        EXPECT_NEAR(p.y, y, 1e-6f);
        EXPECT_NEAR(p.z, z, 1e-6f);
    }
    static void ExpectMoving(const tPhysicsBiped& person, float x, float y)
    {
        const bVector4& v = person.SV[person.nTrialState].b.v4Velocity;
        EXPECT_NEAR(v.x, x, 1e-5f);
        EXPECT_NEAR(v.y, y, 1e-5f);
        // Compared exactly: a response between people must not leave even a rounding error of
        // vertical speed.
        EXPECT_EQ(v.z, 0.0f);
    }

    tPuck* savedPuck = nullptr;
};

// Works out the push from overlap and closing speed and checks how it is split. For the level case
// s = -(0.004 + 0.001) = -0.005, so h = (-0.003, -0.004). Half of it takes a to (-0.0015, -0.002),
// and the opposite half takes b from (0.6, 0.8) to (0.6015, 0.802).
TEST_F(PersonBodyResponse, PeopleArePushedApartHorizontally)
{
    struct Case {
        const char* name;
        eObjectType kindA, kindB;
        bVector4 n;
        float vn, depth;
        // An overlap deeper than 0.01 is cut to 0.01 and written back, so whoever reads the
        // contact afterwards sees the smaller value. A depth of -0.004 stays as it was.
        float written;   // the depth left in the contact
        // Two skaters, or two referees, take half each with opposite signs. Against a goalie or a
        // referee the skater takes the whole push and the other stays put.
        float share[2];  // of the push h = n * s, for a and for b
        // Negative because the normal points from a to b and a has to go back against it. The
        // overlap counts while the closing speed is from 0 up to but not including 1 m/s;
        // otherwise just the 0.001 margin is used. The deep case gives -(0.01 + 0.001) = -0.011.
        float s;         // the push
    };
    const bVector4 flat(0.6f, 0.8f, 0.0f, 0.0f);
    // Of unit length with a vertical part. The horizontal part is used as it is, not stretched
    // back to unit length: y moves by 0.8 * 0.005 = 0.004 in all, and z stays at 0.
    const bVector4 tilted(0.0f, 0.8f, 0.6f, 0.0f);
    const Case cases[] = {
        {"overlapping 0.05 counts as 0.01", SKATER, SKATER, flat, -0.5f, -0.05f, -0.01f, {0.5f, -0.5f}, -0.011f},
        {"closing at 0.5 m/s: overlap + 0.001", SKATER, SKATER, flat, -0.5f, -0.004f, -0.004f, {0.5f, -0.5f},
         -0.005f},
        {"level: overlap + 0.001", SKATER, SKATER, flat, 0.0f, -0.004f, -0.004f, {0.5f, -0.5f}, -0.005f},
        {"closing at 2 m/s: 0.001", SKATER, SKATER, flat, -2.0f, -0.004f, -0.004f, {0.5f, -0.5f}, -0.001f},
        {"closing at exactly 1 m/s: 0.001", SKATER, SKATER, flat, -1.0f, -0.004f, -0.004f, {0.5f, -0.5f},
         -0.001f},
        {"separating: 0.001", SKATER, SKATER, flat, 0.5f, -0.004f, -0.004f, {0.5f, -0.5f}, -0.001f},
        {"never up or down", REFEREE, REFEREE, tilted, -0.5f, -0.004f, -0.004f, {0.5f, -0.5f}, -0.005f},
        {"skater into a goalie", SKATER, GOALIE, flat, -0.5f, -0.004f, -0.004f, {1.0f, 0.0f}, -0.005f},
        {"goalie into a skater", GOALIE, SKATER, flat, -0.5f, -0.004f, -0.004f, {0.0f, -1.0f}, -0.005f},
        {"skater into a referee", SKATER, REFEREE, flat, -0.5f, -0.004f, -0.004f, {1.0f, 0.0f}, -0.005f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tPhysicsBiped a(k.kindA);
        tPhysicsBiped b(k.kindB);
        Place(a, bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        Place(b, bVector3(0.6f, 0.8f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        // Marked as a later answer, so no hit is reported and the case is about positions and the
        // written depth.
        tCollisionContact c = Contact(&a, &b, k.n, k.vn, k.depth, 1);
        CR_BipedBiped(&c, false);
        EXPECT_FLOAT_EQ(c.rPenetrationDepth, k.written);
        const float hx = k.n.x * k.s;
        const float hy = k.n.y * k.s;
        ExpectAt(a, hx * k.share[0], hy * k.share[0], 0.0f);
        ExpectAt(b, 0.6f + hx * k.share[1], 0.8f + hy * k.share[1], 0.0f);
    }
}

// Checks the bounce and its report together. Two skaters at 2 m/s: jn = 1.1 * 2 / (1/90 + 1/90) =
// 99, and 99 / 90 = 1.1 m/s each. With a goalie one inverse mass drops out: jn = 1.1 * 2 * 90 =
// 198, and the skater alone changes by 2.2 m/s.
TEST_F(PersonBodyResponse, TheImpulseGoesToWhoeverCanMove)
{
    struct Case {
        const char* name;
        eObjectType kindA, kindB;
        float vn;
        int answers;
        float dvA, dvB;  // along n
        // The 0.2 m/s bump has an impulse of 1.1 * 0.2 * 45 = 9.9. It still moves both skaters but
        // is too weak to be reported.
        bool reported;
        float intensity;
    };
    // The push is 90 kg each; -(1 + 0.1) vn over the inverse masses.
    const Case cases[] = {
        {"two skaters closing at 2 m/s", SKATER, SKATER, -2.0f, 0, -1.1f, 1.1f, true, 99.0f},
        {"a bump is not a hit", SKATER, SKATER, -0.2f, 0, -0.11f, 0.11f, false, 0.0f},
        {"reported on the first answer only", SKATER, SKATER, -2.0f, 1, -1.1f, 1.1f, false, 0.0f},
        {"separating", SKATER, SKATER, 0.5f, 0, 0.0f, 0.0f, false, 0.0f},
        {"skater into a goalie takes it all", SKATER, GOALIE, -2.0f, 0, -2.2f, 0.0f, true, 198.0f},
        {"goalie into a skater gives it all", GOALIE, SKATER, -2.0f, 0, 0.0f, 2.2f, true, 198.0f},
    };
    const bVector4 n(0.6f, 0.8f, 0.0f, 0.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The checks below read the first event, so what an earlier case wrote has to be dropped.
        tPhysicsEventSystem::nCurrEventIndex = 0;
        tPhysicsBiped a(k.kindA);
        tPhysicsBiped b(k.kindB);
        Place(a, bVector3(0.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
        Place(b, bVector3(0.6f, 0.8f, 0.0f), bVector3(0.0f, -1.0f, 0.0f));
        tCollisionContact c = Contact(&a, &b, n, k.vn, -0.004f, k.answers);
        CR_BipedBiped(&c, false);
        // The starting velocities differ from zero and from each other, so a response that
        // overwrote the velocity instead of adding to it would fail here.
        ExpectMoving(a, 1.0f + n.x * k.dvA, n.y * k.dvA);
        ExpectMoving(b, n.x * k.dvB, -1.0f + n.y * k.dvB);
        // The velocity is locked for exactly those who received an impulse; a goalie who is spared
        // it stays unlocked.
        EXPECT_EQ(a.bLockVelocity, k.dvA != 0.0f);
        EXPECT_EQ(b.bLockVelocity, k.dvB != 0.0f);
        // An assertion that stops the test, because the event read next exists only if this count
        // is right.
        ASSERT_EQ(Reported(ET_PERSONHITPERSON), k.reported ? 1 : 0);
        if (k.reported) {
            const tPhysicsEvent& ev = tPhysicsEventSystem::pEvents[0];
            EXPECT_NEAR(ev.rIntensity, k.intensity, 1e-3f);
            EXPECT_EQ(ev.o1, static_cast<tBasePhysicsObject*>(&a));
            EXPECT_EQ(ev.o2, static_cast<tBasePhysicsObject*>(&b));
            EXPECT_EQ(ev.v3Location.x, 1.0f);
            EXPECT_EQ(ev.v3Location.y, 2.0f);
        }
    }
}

// The one a pass is meant for is not knocked off course, while the other still takes the ordinary
// impulse. The impulse is not doubled to make up for it: the one kicked changes by 1.65 m/s
// whether or not his partner is spared.
TEST_F(PersonBodyResponse, APassReceiverKeepsItsMotion)
{
    struct Case {
        const char* name;
        bool puck;
        tPlayer* target;
        bool aKicked, bKicked;
    };
    const Case cases[] = {
        {"no puck", false, nullptr, true, true},
        {"no pass", true, nullptr, true, true},
        {"pass to the second", true, kPlayerB, true, false},
        {"pass to the first", true, kPlayerA, false, true},
        {"pass to someone else", true, kSomeoneElse, true, true},
    };
    const bVector4 n(1.0f, 0.0f, 0.0f, 0.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tPhysicsBiped a(SKATER);
        tPhysicsBiped b(SKATER);
        // The hook has to know this case's bodies before the response runs, as both are built anew
        // in each pass of the loop.
        gBodyA = &a;
        gBodyB = &b;
        tPuck gamePuck;
        gamePuck.m_pPassTarget = k.target;
        pPuck = k.puck ? &gamePuck : nullptr;
        Place(a, bVector3(0.0f, 0.0f, 0.0f), bVector3(3.0f, 0.0f, 0.0f));
        Place(b, bVector3(0.9f, 0.0f, 0.0f), bVector3(0.0f, 2.0f, 0.0f));
        // Here the normal speed does agree with the bodies: (0 - 3) * 1 + (2 - 0) * 0 = -3.
        tCollisionContact c = Contact(&a, &b, n, -3.0f, -0.1f);
        CR_BipedBiped(&c, false);
        // jn = 1.1 * 3 * 45 = 148.5, 1.65 m/s each.
        ExpectMoving(a, k.aKicked ? 3.0f - 1.65f : 3.0f, 0.0f);
        ExpectMoving(b, k.bKicked ? 1.65f : 0.0f, 2.0f);
        // The puck lives on the stack of this pass, so the global pointer has to let go of it
        // before the scope ends.
        pPuck = nullptr;
    }
}

// When the first person's own logic answers, its impulse replaces the usual one. At 0.3 m/s the
// ordinary bounce between two skaters would be 1.1 * 0.3 * 45 = 14.85, a value that none of these
// cases uses, so the result can only come from the override.
TEST_F(PersonBodyResponse, ThePersonsLogicJudgesTheCheck)
{
    struct Case {
        const char* name;
        eObjectType kindB;
        // Decides the report by itself: an impulse of 40 stays quiet when this is false, and -1 is
        // still reported when it is true.
        bool hit;
        // Applied as it stands when positive, so 5 changes a by 5 / 90 m/s. A negative value moves
        // nobody.
        float impulse;
        // A goalie does not give way to a skater, so his inverse mass is left out and the sum is
        // 1/90 instead of 2/90.
        float sum;  // the inverse masses it is given
        float dvA;  // a's change along n
    };
    const float k90 = 1.0f / 90.0f;
    const Case cases[] = {
        {"a check it reports", SKATER, true, 5.0f, 2.0f * k90, -5.0f * k90},
        {"a hard bump it keeps quiet", SKATER, false, 40.0f, 2.0f * k90, -40.0f * k90},
        {"no impulse at all", SKATER, true, -1.0f, 2.0f * k90, 0.0f},
        {"against a goalie only one body moves", GOALIE, false, 9.0f, k90, -9.0f * k90},
    };
    const bVector4 n(0.0f, 1.0f, 0.0f, 0.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        CheckingBiped a(SKATER);
        tPhysicsBiped b(k.kindB);
        a.hit = k.hit;
        a.impulse = k.impulse;
        Place(a, bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        Place(b, bVector3(0.0f, 0.95f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        tCollisionContact c = Contact(&a, &b, n, -0.3f, -0.05f);
        CR_BipedBiped(&c, false);
        // Asked once per response. The person with the override is the contact's first object.
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.other, &b);
        // The logic receives the caller's own contact, not a copy.
        EXPECT_EQ(a.contact, &c);
        EXPECT_FLOAT_EQ(a.sum, k.sum);
        EXPECT_FLOAT_EQ(a.restitution, 0.1f);
        ExpectMoving(a, 0.0f, k.dvA);
        ASSERT_EQ(Reported(ET_PERSONHITPERSON), k.hit ? 1 : 0);
        if (k.hit) {
            // Exact, since the reported intensity is the impulse the logic wrote and is not worked
            // out again.
            EXPECT_EQ(tPhysicsEventSystem::pEvents[0].rIntensity, k.impulse);
        }
    }
}

// One body moves, so jn = 1.1 * 90 * |vn| = 99 * |vn|. The first two cases sit close to either
// side of the limit: 1.0101 m/s gives about 100 and stays quiet, 101 / 99 m/s gives 101 and is
// reported.
TEST_F(PersonBodyResponse, BoardsBounceAPersonAndReportHardHits)
{
    struct Case {
        const char* name;
        float vn;
        int answers;
        bool reported;
    };
    const Case cases[] = {
        {"an impulse of 100 is not reported", -1.01010108f, 0, false},
        {"101 is", -101.0f / 99.0f, 0, true},
        {"nor on a later answer", -3.0f, 1, false},
        {"moving away: pushed out only", 0.5f, 0, false},
    };
    // Points from the boards to the person, who is moved along it; between two people the first is
    // moved against the normal.
    const bVector4 n(-0.6f, -0.8f, 0.0f, 0.0f);
    const float depth = -0.03f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        tPhysicsBiped skater(SKATER);
        Place(skater, bVector3(10.0f, 20.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        tCollisionContact c = Contact(&skater, boards, n, k.vn, depth, k.answers);
        CR_BipedBoards(&c, false);
        // The whole overlap plus a margin of 0.0001, with no cap at 0.01 as between people. Here
        // it is 0.0301, so x goes from 10 to 10 - 0.6 * 0.0301 = 9.98194.
        const float push = 0.0001f - depth;
        ExpectAt(skater, 10.0f + n.x * push, 20.0f + n.y * push, 0.0f);
        // The world matrix has to follow the push, or it would still hold the place from before
        // it.
        EXPECT_EQ(skater.WorldMatrix->m42, skater.Trial().a.v4Position.y);
        // The push out happens at any normal speed, but the bounce needs a closing one: 3 m/s
        // gives 3.3, while 0.5 m/s outwards adds nothing.
        const float dv = k.vn < 0.0f ? -1.1f * k.vn : 0.0f;
        ExpectMoving(skater, n.x * dv, n.y * dv);
        ASSERT_EQ(Reported(ET_PLAYERHITBOARDS), k.reported ? 1 : 0);
        if (k.reported) {
            const tPhysicsEvent& ev = tPhysicsEventSystem::pEvents[0];
            // A fixed number is enough because a single case in the table is reported.
            EXPECT_NEAR(ev.rIntensity, 101.0f, 1e-3f);
            EXPECT_EQ(ev.o1, static_cast<tBasePhysicsObject*>(&skater));
            EXPECT_EQ(ev.o2, static_cast<tBasePhysicsObject*>(boards));
            EXPECT_EQ(ev.v3Location.y, 2.0f);
        }
    }
}

// Same bounce factor as the boards, so 4 m/s gives 4.4, but the margin is 0.001 and no event is
// written. At 4 m/s the impulse is 396, far above what the boards would report. The goalie is
// moved here, although he does not give way to a skater.
TEST_F(PersonBodyResponse, NetsPushAPersonOutQuietly)
{
    struct Case {
        float vn;
        float dv;
    };
    const Case cases[] = {{-4.0f, 4.4f}, {-0.1f, 0.11f}, {0.3f, 0.0f}};
    const bVector4 n(0.0f, -1.0f, 0.0f, 0.0f);
    tPhysicsNet net(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vn);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        tPhysicsBiped goalie(GOALIE);
        Place(goalie, bVector3(0.0f, 24.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        tCollisionContact c = Contact(&goalie, &net, n, k.vn, -0.2f);
        CR_BipedNet(&c, false);
        // Depth and margin together are 0.201, which takes y from 24 to 23.799.
        ExpectAt(goalie, 0.0f, 24.0f - (0.001f + 0.2f), 0.0f);
        ExpectMoving(goalie, 0.0f, -k.dv);
        EXPECT_EQ(tPhysicsEventSystem::nCurrEventIndex, 0);
    }
}

// Only the prop is checked. Its speed gain is 1.01 * min(|vn|, 0.1), so a contact at 3 m/s gives
// 0.101 and not 3.03. Moving apart gives no speed, but the prop is still pushed out and woken.
TEST_F(PersonBodyResponse, APersonNudgesALooseProp)
{
    struct Case {
        const char* name;
        // Changes the impulse and with it the report, not the speed gain: the same 0.101 m/s is
        // quiet at the prop's own mass and reported at 10 kg.
        float mass;  // 0: the prop's own
        float vn;
        int answers;
        float dv;
        bool reported, woken;
    };
    const Case cases[] = {
        {"slow", 0.0f, -0.05f, 0, 1.01f * 0.05f, false, true},
        {"fast contacts are answered at 0.1 m/s", 0.0f, -3.0f, 0, 1.01f * 0.1f, false, true},
        {"moving apart", 0.0f, 1.0f, 0, 0.0f, false, true},
        {"heavy enough to report", 10.0f, -1.0f, 0, 1.01f * 0.1f, true, true},
        {"a later answer wakes nothing", 10.0f, -1.0f, 1, 1.01f * 0.1f, false, false},
    };
    const bVector4 n(0.0f, 0.0f, 1.0f, 0.0f);
    // Never placed: the normal, speed and depth that the expected values rest on all come from the
    // contact.
    tPhysicsBiped skater(SKATER);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        tMatrix3x3 I;
        I.SetIdentity();
        tPhysicsProp prop(I, bVector4(1.0f, 2.0f, 0.5f, 1.0f), ebp_Helmet);
        if (k.mass > 0.0f)
            prop.SetMass(k.mass);
        prop.SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        prop.Trial() = prop.Current();
        // Put to sleep after the state is set up, so that waking can be seen as both flags going
        // back to 0.
        prop.bSleepingFlag = 1;
        prop.bNoIntegrate = 1;
        // Taken before the response, because packets recorded earlier for this prop must not
        // count.
        const int packets = recorder.CountFor(prop.uReplayUID);
        const float z = prop.Trial().v4Position.z;
        tCollisionContact c = Contact(&skater, &prop, n, k.vn, -0.01f, k.answers);
        CR_BipedProp(&c, false);
        // The prop is the second object and goes along the normal by 0.01 + 0.0001. This holds for
        // a later answer too; what that answer leaves out is the waking, the packet and the
        // report.
        EXPECT_NEAR(prop.Trial().v4Position.z, z + 0.0101f, 1e-6f);
        EXPECT_NEAR(prop.Trial().v4Velocity.z, k.dv, 1e-6f);
        EXPECT_EQ(prop.Trial().v4Velocity.x, 0.0f);
        EXPECT_EQ(prop.bSleepingFlag, k.woken ? 0 : 1);
        EXPECT_EQ(prop.bNoIntegrate, k.woken ? 0 : 1);
        // 0.3 s gathered is past the prop recorder's quarter second.
        EXPECT_EQ(recorder.CountFor(prop.uReplayUID), packets + (k.woken ? 1 : 0));
        ASSERT_EQ(Reported(ET_PROPHITPLAYER), k.reported ? 1 : 0);
        if (k.reported) {
            const tPhysicsEvent& ev = tPhysicsEventSystem::pEvents[0];
            // 10 kg * 1.01 * 0.1 m/s = 1.01.
            EXPECT_NEAR(ev.rIntensity, 1.01f, 1e-5f);
            // The extra value tells which kind of prop was hit, as given to its constructor.
            EXPECT_EQ(ev.nExtraInfo, ebp_Helmet);
            EXPECT_EQ(ev.o2, static_cast<tBasePhysicsObject*>(&prop));
        }
    }
}

// With inverse masses of 0 the impulse formula would divide by a zero sum, and a normal of length
// 0 gives no direction to push in. The first pass has the masses alone, the second adds the zero
// normal.
TEST_F(PersonBodyResponse, ImmovableBodiesAndZeroNormalsLeaveNoNaN)
{
    const bVector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    const bVector4 n(1.0f, 0.0f, 0.0f, 0.0f);
    for (const bVector4& normal : {n, zero}) {
        SCOPED_TRACE(normal.x);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        tPhysicsBiped a(SKATER);
        tPhysicsBiped b(SKATER);
        tPhysicsBiped goalie(GOALIE);
        // Just the inverse masses are zeroed; they are what the impulse is divided by.
        a.rOneOverMass = b.rOneOverMass = goalie.rOneOverMass = 0.0f;
        Place(a, bVector3(0.0f, 0.0f, 0.0f), bVector3(2.0f, 0.0f, 0.0f));
        Place(b, bVector3(0.9f, 0.0f, 0.0f), bVector3(-2.0f, 0.0f, 0.0f));
        Place(goalie, bVector3(0.0f, 0.9f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));

        tCollisionContact pair = Contact(&a, &b, normal, -4.0f, -0.1f);
        CR_BipedBiped(&pair, false);
        // Goalie first, so the uneven split is covered as well as the even one. Skater a carries
        // on from the response before.
        tCollisionContact mixed = Contact(&goalie, &a, normal, -4.0f, -0.1f);
        CR_BipedBiped(&mixed, false);
        tCollisionContact wall = Contact(&a, boards, normal, -4.0f, -0.1f);
        CR_BipedBoards(&wall, false);
        // The boards serve as second object for the net response too; the test asks for finite
        // results, not for a particular push.
        tCollisionContact net = Contact(&b, boards, normal, -4.0f, -0.1f);
        CR_BipedNet(&net, false);

        tMatrix3x3 I;
        I.SetIdentity();
        tPhysicsProp prop(I, bVector4(1.0f, 2.0f, 0.5f, 1.0f), ebp_Stick);
        prop.SetMass(0.0f);
        prop.SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        prop.Trial() = prop.Current();
        tCollisionContact loose = Contact(&a, &prop, normal, -4.0f, -0.1f);
        CR_BipedProp(&loose, false);

        // Checked after all the responses: a NaN stays a NaN through further additions, so an
        // early one would still be here.
        for (const tPhysicsBiped* p : {&a, &b, &goalie}) {
            EXPECT_TRUE(Finite(p->SV[p->nTrialState].a.v4Position));
            EXPECT_TRUE(Finite(p->SV[p->nTrialState].b.v4Velocity));
            EXPECT_TRUE(std::isfinite(p->SV[p->nTrialState].fSpeed));
        }
        EXPECT_TRUE(Finite(prop.Trial().v4Position));
        EXPECT_TRUE(Finite(prop.Trial().v4Velocity));
        EXPECT_TRUE(Finite(prop.Trial().v4Momentum));
        EXPECT_TRUE(std::isfinite(pair.rPenetrationDepth));
        // No body can move, so nobody was hit.
        EXPECT_EQ(Reported(ET_PERSONHITPERSON), 0);
        // The boards and the prop may have written events, which is allowed as long as their
        // intensities are finite.
        for (int i = 0; i < tPhysicsEventSystem::nCurrEventIndex; ++i)
            EXPECT_TRUE(std::isfinite(tPhysicsEventSystem::pEvents[i].rIntensity));
    }
}

}  // namespace
