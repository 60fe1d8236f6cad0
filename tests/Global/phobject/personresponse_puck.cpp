// The puck against a person's body, stick or puck joint: deflections and
// their limits, the goalie's joint materials, the person's logic taking the
// puck, the push out and the hit report.
#include <algorithm>
#include <cmath>

#include "Global/src/phobject/PersonResponse.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "puck_fixture.h"

namespace {

// A person whose logic may take the puck, writing an impulse of its choice.
class CatchingBiped : public tPhysicsBiped {
public:
    explicit CatchingBiped(eObjectType type) : tPhysicsBiped(type) {}
    // Keeps the impulse found on entry before overwriting it, and writes its own value whether or
    // not it takes the puck. The case that declines can thus show that the written value is
    // dropped.
    bool BipedPuckCallback(const tCollisionContact*, float& jn) override
    {
        ++calls;
        seen = jn;
        jn = written;
        return takes;
    }
    bool takes = false;
    float written = 0.0f;
    // Starts at -1 so that a 0 seen by the test must have come from a call.
    float seen = -1.0f;
    int calls = 0;
};

class PersonPuckResponse : public RinkFixture {
protected:
    void SetUp() override
    {
        RinkFixture::SetUp();
        // Made after the base fixture is set up and deleted before it is torn down, so the puck
        // never outlives what the base provides.
        puck = new tPhysicsPuck();
        tPhysicsEventSystem::nCurrEventIndex = 0;
    }
    void TearDown() override
    {
        delete puck;
        RinkFixture::TearDown();
    }
    // The puck at p moving at v, as the trial slot of an interval.
    void Place(const bVector3& p, const bVector3& v)
    {
        puck->Teleport(p);
        puck->SetVelocityVector(v);
        // The responses work on the trial slot, so it is filled with the same position and
        // velocity as the current one.
        puck->State(puck->nTrialState) = puck->Current();
    }
    // A contact as the detection leaves it: the sphere is at rest, so the
    // relative velocity is the puck's own; the location is the puck's centre,
    // where the impulse has no lever arm.
    tCollisionContact Contact(tPhysicsBiped* person, unsigned sphere, const bVector4& n, float depth,
                              eCollisionState type = ecs_Colliding)
    {
        tCollisionContact c;
        c.o1 = person;
        c.o2 = puck;
        c.v4Normal = n;
        // Read from the trial slot, so Place has to be called before Contact or the speeds belong
        // to an earlier case.
        const bVector4& v = puck->Trial().v4Velocity;
        c.rNormalSpeed = n.x * v.x + n.y * v.y + n.z * v.z;
        // What is left of the velocity once the part along n is removed. For v = (-4, 3, 0) and n
        // = (1, 0, 0) the normal speed is -4 and the slide is (0, 3, 0).
        c.v4TangentialVelocity = bVector4(v.x - n.x * c.rNormalSpeed, v.y - n.y * c.rNormalSpeed,
                                          v.z - n.z * c.rNormalSpeed, 0.0f);
        c.v4Location = puck->Trial().v4Position;
        c.rPenetrationDepth = depth;
        // The sphere index says which part of the person was hit. It selects the material, tells
        // the puck joint from the rest and ends up in the hit event.
        c.nFeatureIndex1 = sphere;
        c.ContactType = type;
        // The recorder test expects this time in the packet.
        c.rIntraFrameTime = 0.25f;
        return c;
    }
    // Counts events of one type up to the current index, so a test that runs several cases has to
    // reset the index between them.
    static int Reported(int type)
    {
        int n = 0;
        for (int i = 0; i < tPhysicsEventSystem::nCurrEventIndex; ++i)
            n += tPhysicsEventSystem::pEvents[i].nEventType == type;
        return n;
    }
    static bool Finite(const bVector4& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
    }
    // First sphere of the person's list that rides on `joint`.
    static unsigned SphereOn(const tPhysicsBiped& person, int joint)
    {
        // Body and stick spheres are searched together. The puck joint is not among them: its
        // index is the one just past this count.
        const int count = person.nNumBodyCollisionSpheres + person.nNumStickCollisionSpheres;
        for (int i = 0; i < count; ++i)
            if (person.CollisionSphereList[i].nJointIndex == joint)
                return static_cast<unsigned>(i);
        // Marks the test as failed but lets it go on with sphere 0, so the remaining cases still
        // run.
        ADD_FAILURE() << "no sphere on joint " << joint;
        return 0;
    }
    // Undoes the soft limit of one component.
    static float Unlimit(float v, float limit) { return limit * v / (limit - std::fabs(v)); }

    tPhysicsPuck* puck = nullptr;
};

// Rebuilds the unlimited bounce by hand and then applies the limit v = L * r / (L + |r|), with L =
// 18 across the ice and 12 upwards. The grazing case shows it alone: no impulse, yet 30 m/s
// becomes 18 * 30 / 48 = 11.25 in x and in y.
TEST_F(PersonPuckResponse, DeflectionsAreSoftLimitedAndFlattenedAwayFromTheGoal)
{
    struct Case {
        const char* name;
        // The sign tells which end the person stands at, and with it which y direction leads away
        // from the near goal.
        float personY;
        bVector3 v0;
        bVector4 n;
        // Set where the puck rises and its y speed leads away from the near goal. The shot along x
        // also rises at the negative end, but has no y speed and keeps its height.
        bool flattened;
    };
    const Case cases[] = {
        {"head-on shot onto the stick", 0.0f, bVector3(30, 0, 0), bVector4(-1, 0, 0, 0), false},
        {"shot glancing up off a pad", -20.0f, bVector3(30, 0, 0), bVector4(-0.6f, 0, 0.8f, 0), false},
        {"rising towards the goal at the positive end", 20.0f, bVector3(0, 30, 0),
         bVector4(0, -0.6f, 0.8f, 0), false},
        {"rising away from the goal at the negative end", -20.0f, bVector3(0, 30, 0), bVector4(0, -0.6f, 0.8f, 0),
         true},
        {"rising away from the goal at the positive end", 20.0f, bVector3(0, -30, 0), bVector4(0, 0.6f, 0.8f, 0),
         true},
        {"grazing: no impulse, still limited", 0.0f, bVector3(30, 30, 0), bVector4(0, 0, 1, 0), false},
        {"dropping onto a pad", 5.0f, bVector3(-30, 0, -30), bVector4(0, 0, 1, 0), false},
    };
    tPhysicsBiped skater(SKATER);
    // Read from the tuning values instead of being written out, so retuning them does not break
    // this test.
    const float e = gfTweakBipedPuckCoeffRest;
    const float mu = tkBipedPuckFriction;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        skater.Teleport(bVector3(0.0f, k.personY, 0.0f));
        Place(bVector3(1.0f, k.personY + 1.0f, 0.5f), k.v0);
        tCollisionContact c = Contact(&skater, 40, k.n, 0.0f);

        // What an unlimited bounce would give.
        const float m = puck->rMass;
        const float vn = c.rNormalSpeed;
        // A puck that is not closing gets no impulse, and so no friction either.
        const float jn = vn < 0.0f ? -(1.0f + e) * vn * m : 0.0f;
        const bVector4& t = c.v4TangentialVelocity;
        const float tl = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        // Friction is mu * jn but at most m * tl, the impulse that stops the slide, so it can
        // never reverse it. Dividing by tl turns it into a factor for the vector t; with no slide
        // the factor is 0, which avoids 0 / 0.
        const float f = tl > 0.0f ? std::min(mu * jn, m * tl) / tl : 0.0f;
        const float raw[3] = {k.v0.x + (k.n.x * jn - f * t.x) / m, k.v0.y + (k.n.y * jn - f * t.y) / m,
                              k.v0.z + (k.n.z * jn - f * t.z) / m};

        CR_BipedPuck(&c, false);
        const bVector4& v = puck->Trial().v4Velocity;
        EXPECT_LE(std::fabs(v.x), 18.0f);
        EXPECT_LE(std::fabs(v.y), 18.0f);
        // Upwards only; a downward speed is covered by the exact comparison further down.
        EXPECT_LE(v.z, 12.0f);
        EXPECT_NEAR(v.x, 18.0f * raw[0] / (18.0f + std::fabs(raw[0])), 1e-3f);
        EXPECT_NEAR(v.y, 18.0f * raw[1] / (18.0f + std::fabs(raw[1])), 1e-3f);
        if (k.flattened) {
            // Exactly 0, not merely small: the vertical part is removed after the bounce.
            EXPECT_EQ(v.z, 0.0f);
        } else {
            EXPECT_NEAR(v.z, 12.0f * raw[2] / (12.0f + std::fabs(raw[2])), 1e-3f);
        }
        // The momentum must match the limited velocity, otherwise the two would describe different
        // motions.
        EXPECT_NEAR(puck->Trial().v4Momentum.x, v.x * m, 1e-4f);
    }
}

// Gets restitution and friction back out of the resulting velocity. Blocker hand: -4 m/s bounces
// to 0.15 * 4 = 0.6, and the slide falls from 3 to 3 - 0.025 * 1.15 * 4 = 2.885. The limit then
// makes 0.6 into about 0.58, which the test has to undo first.
TEST_F(PersonPuckResponse, GoalieJointsSetTheBounceOfAFastPuck)
{
    tPhysicsBiped goalie(GOALIE);
    tPhysicsBiped skater(SKATER);
    struct Case {
        const char* name;
        tPhysicsBiped* person;
        int joint;
        // Scales both components, so the angle is the same and speed alone picks the material. At
        // 0.5 m/s the goalie's hands and the skater's hand all give 0.25 and 0.1.
        float speedScale;  // 1: 5 m/s, 0.1: 0.5 m/s
        float e, mu;
    };
    const Case cases[] = {
        {"goalie blocker hand", &goalie, eBJI_R_Hand, 1.0f, 0.15f, 0.025f},
        {"goalie catching hand", &goalie, eBJI_L_Hand, 1.0f, 0.025f, 0.175f},
        {"goalie stick", &goalie, eBJI_R_Prop, 1.0f, 0.15f, 0.0f},
        {"goalie pad", &goalie, eBJI_L_Calf, 1.0f, 0.1f, 0.025f},
        {"slow puck on the blocker", &goalie, eBJI_R_Hand, 0.1f, 0.25f, 0.1f},
        {"slow puck on the catching hand", &goalie, eBJI_L_Hand, 0.1f, 0.25f, 0.1f},
        {"skater's hand", &skater, eBJI_R_Hand, 1.0f, 0.25f, 0.07f},
        {"slow puck on a skater", &skater, eBJI_R_Hand, 0.1f, 0.25f, 0.1f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Into a sphere facing +x, sliding across it along +y.
        const float vx = -4.0f * k.speedScale;
        // Fast enough that friction never stops the slide: the strongest case takes 0.175 * 1.025
        // * 4, about 0.72 of the 3 m/s. Were it stopped, the friction could not be read back.
        const float vy = 3.0f * k.speedScale;
        Place(bVector3(3.0f, 0.0f, 0.5f), bVector3(vx, vy, 0.0f));
        tCollisionContact c = Contact(k.person, SphereOn(*k.person, k.joint), bVector4(1, 0, 0, 0), 0.0f);
        CR_BipedPuck(&c, false);

        const bVector4& v = puck->Trial().v4Velocity;
        // The limit works on each component by itself, so each can be undone by itself with L * v
        // / (L - |v|).
        const float outX = Unlimit(v.x, 18.0f);
        const float outY = Unlimit(v.y, 18.0f);
        const float e = -outX / vx;
        EXPECT_NEAR(e, k.e, 1e-4f);
        // The slide lost, divided by the change in normal speed. The mass is in both and cancels
        // out.
        EXPECT_NEAR((vy - outY) / ((1.0f + e) * -vx), k.mu, 1e-4f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST_F(PersonPuckResponse, ThePersonTakingThePuckLeavesItsVelocityAlone)
{
    CatchingBiped skater(SKATER);
    struct Case {
        bool takes;
        float written;
        bool reported;
    };
    const Case cases[] = {
        {true, 0.6f, true},
        {true, 0.5f, false},
        {true, 0.0f, false},
        // Not taken: the deflection's own impulse replaces what was written,
        // and a soft touch is not worth a report.
        {false, 100.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.written);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        skater.takes = k.takes;
        skater.written = k.written;
        // The same skater serves all the cases, so the count has to start again to prove one call
        // per contact.
        skater.calls = 0;
        Place(bVector3(0.0f, 1.0f, 0.5f), bVector3(0.0f, -0.5f, 0.0f));
        tCollisionContact c = Contact(&skater, 45, bVector4(0, 1, 0, 0), -0.002f);
        CR_BipedPuck(&c, false);
        EXPECT_EQ(skater.calls, 1);
        // The logic is asked before the deflection's impulse exists, so it finds 0 here.
        EXPECT_EQ(skater.seen, 0.0f);
        const bVector4& v = puck->Trial().v4Velocity;
        if (k.takes) {
            // Exact: neither the bounce nor the speed limit may touch a puck that was taken.
            EXPECT_EQ(v.y, -0.5f);
        } else {
            EXPECT_GT(v.y, 0.0f);
        }
        EXPECT_EQ(Reported(ET_PUCKHITPLAYER), k.reported ? 1 : 0);
        if (k.reported) {
            const tPhysicsEvent& ev = tPhysicsEventSystem::pEvents[0];
            EXPECT_EQ(ev.rIntensity, k.written);
            EXPECT_EQ(ev.o1, static_cast<tBasePhysicsObject*>(&skater));
            EXPECT_EQ(ev.o2, static_cast<tBasePhysicsObject*>(puck));
            // The event carries the index of the sphere that was hit, as given to Contact.
            EXPECT_EQ(ev.nExtraInfo, 45);
            EXPECT_EQ(ev.v3Location.y, puck->Trial().v4Position.y);
        }
    }
}

// A repeated answer within the contact still bounces the puck but writes neither an event nor a
// replay packet, so one hit is not shown or counted twice.
TEST_F(PersonPuckResponse, AHardHitIsReportedOnTheFirstAnswerOnly)
{
    tPhysicsBiped goalie(GOALIE);
    for (int answer = 0; answer < 2; ++answer) {
        SCOPED_TRACE(answer);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        // Taken in each pass, since the first pass adds a packet for the same puck.
        const int packets = recorder.CountFor(puck->uReplayUID);
        Place(bVector3(0.0f, 20.0f, 0.5f), bVector3(0.0f, 25.0f, 0.0f));
        tCollisionContact c = Contact(&goalie, 21, bVector4(0, -1, 0, 0), 0.0f);
        c.nResponseCount = answer;
        CR_BipedPuck(&c, false);
        // Bounced either way.
        EXPECT_LT(puck->Trial().v4Velocity.y, 0.0f);
        if (answer == 0) {
            ASSERT_EQ(Reported(ET_PUCKHITPLAYER), 1);
            // Off the goalie's chest: restitution 0.1 halved.
            EXPECT_NEAR(tPhysicsEventSystem::pEvents[0].rIntensity, 1.05f * 25.0f * puck->rMass, 1e-4f);
            EXPECT_EQ(tPhysicsEventSystem::pEvents[0].nExtraInfo, 21);
            EXPECT_EQ(recorder.CountFor(puck->uReplayUID), packets + 1);
            // Stops the test before the next line reads through a null pointer.
            ASSERT_NE(recorder.LastFor(puck->uReplayUID), nullptr);
            // The packet is stamped with the contact's time within the frame, not with 0.
            EXPECT_EQ(recorder.LastFor(puck->uReplayUID)->time, 0.25f);
            // The matrix is brought up to date with the trial state as part of the first answer.
            EXPECT_EQ(puck->WorldMatrix.m42, puck->Trial().v4Position.y);
        } else {
            EXPECT_EQ(tPhysicsEventSystem::nCurrEventIndex, 0);
            EXPECT_EQ(recorder.CountFor(puck->uReplayUID), packets);
        }
    }
}

// Separates three results: the push, the bounce and the replay packet. The puck joint bounces and
// records without a push, while a separating contact is pushed but neither bounces nor records.
TEST_F(PersonPuckResponse, PuckIsPushedOutExceptFromThePuckJoint)
{
    tPhysicsBiped skater(SKATER);
    // One past the last body and stick sphere, which is the index that stands for the puck joint.
    const unsigned puckJoint =
        static_cast<unsigned>(skater.nNumBodyCollisionSpheres + skater.nNumStickCollisionSpheres);
    struct Case {
        const char* name;
        unsigned sphere;
        eCollisionState type;
        bool pushed, bounced, answered;
    };
    const Case cases[] = {
        {"body sphere", 12, ecs_Colliding, true, true, true},
        {"stick sphere", 40, ecs_Penetrating, true, true, true},
        {"puck joint", puckJoint, ecs_Colliding, false, true, true},
        {"separating", 12, ecs_SeparatingPenetration, true, false, false},
    };
    const bVector4 n(0.6f, 0.8f, 0.0f, 0.0f);
    const float depth = -0.02f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int packets = recorder.CountFor(puck->uReplayUID);
        // The speed along n is 0.6 * -3 + 0.8 * -4 = -5 in all the cases. The separating one
        // therefore stays unbounced because of its contact type, not because of its speed.
        Place(bVector3(2.0f, 2.0f, 0.5f), bVector3(-3.0f, -4.0f, 0.0f));
        tCollisionContact c = Contact(&skater, k.sphere, n, depth, k.type);
        // Overlap plus margin is 0.0201, so a pushed puck goes from (2, 2) to (2.01206, 2.01608).
        const float push = 0.0001f - depth;
        CR_BipedPuck(&c, false);
        const bVector4& p = puck->Trial().v4Position;
        EXPECT_NEAR(p.x, 2.0f + (k.pushed ? n.x * push : 0.0f), 1e-6f);
        EXPECT_NEAR(p.y, 2.0f + (k.pushed ? n.y * push : 0.0f), 1e-6f);
        // The contact's location moves along with the puck. If it stayed behind, the impulse would
        // get a lever arm from the push alone.
        EXPECT_NEAR(c.v4Location.x, 2.0f + (k.pushed ? n.x * push : 0.0f), 1e-6f);
        EXPECT_NEAR(c.v4Location.y, 2.0f + (k.pushed ? n.y * push : 0.0f), 1e-6f);
        const bVector4& v = puck->Trial().v4Velocity;
        if (k.bounced) {
            // A positive speed along n means the puck now leaves the person.
            EXPECT_GT(v.x * n.x + v.y * n.y, 0.0f);
        } else {
            EXPECT_EQ(v.x, -3.0f);
            EXPECT_EQ(v.y, -4.0f);
        }
        EXPECT_EQ(recorder.CountFor(puck->uReplayUID), packets + (k.answered ? 1 : 0));
    }
}

TEST_F(PersonPuckResponse, ASqueezedPuckIsLeftAlone)
{
    CatchingBiped skater(SKATER);
    puck->bBeingSqueezed = 1;
    const int packets = recorder.CountFor(puck->uReplayUID);
    Place(bVector3(0.0f, 0.0f, 0.5f), bVector3(10.0f, 0.0f, 0.0f));
    tCollisionContact c = Contact(&skater, 3, bVector4(-1, 0, 0, 0), -0.05f);
    CR_BipedPuck(&c, false);
    EXPECT_EQ(puck->Trial().v4Position.x, 0.0f);
    EXPECT_EQ(puck->Trial().v4Velocity.x, 10.0f);
    EXPECT_EQ(skater.calls, 0);
    EXPECT_EQ(recorder.CountFor(puck->uReplayUID), packets);
    EXPECT_EQ(tPhysicsEventSystem::nCurrEventIndex, 0);
}

// Covers a mass of 0, an inverse mass of 0 and a normal without length, each of which could put a
// division by zero into the impulse or the limits.
TEST_F(PersonPuckResponse, BrokenMassesAndNormalsLeaveNoNaN)
{
    tPhysicsBiped goalie(GOALIE);
    struct Case {
        const char* name;
        // A negative value is a marker that asks for SetMass(0); it is never used as a mass.
        float mass;             // 0: the puck keeps its own
        // Zeroes the inverse mass and leaves the mass alone, so the two no longer belong together.
        bool infiniteMass;      // no inverse mass at all
        bVector4 n;
        float vn;
    };
    const Case cases[] = {
        {"weightless puck", -1.0f, false, bVector4(-1, 0, 0, 0), -10.0f},
        {"immovable puck", 0.0f, true, bVector4(-1, 0, 0, 0), -10.0f},
        {"zero normal", 0.0f, false, bVector4(0, 0, 0, 0), -10.0f},
        {"zero normal, weightless", -1.0f, false, bVector4(0, 0, 0, 0), -10.0f},
    };
    // One puck serves all the cases, so its own values are kept and put back at the end of each.
    const float mass = puck->rMass;
    const float inverse = puck->rOneOverMass;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tPhysicsEventSystem::nCurrEventIndex = 0;
        if (k.mass < 0.0f)
            puck->SetMass(0.0f);
        if (k.infiniteMass)
            puck->rOneOverMass = 0.0f;
        Place(bVector3(0.0f, 0.0f, 0.5f), bVector3(10.0f, 0.0f, 0.0f));
        tCollisionContact c = Contact(&goalie, 1, k.n, -0.01f);
        // With a zero normal Contact works out a speed of 0. It is overwritten so that the contact
        // still claims to close at 10 m/s and the impulse is really worked out.
        c.rNormalSpeed = k.vn;
        CR_BipedPuck(&c, false);
        const tRigidBodyState& st = puck->Trial();
        EXPECT_TRUE(Finite(st.v4Position));
        EXPECT_TRUE(Finite(st.v4Velocity));
        EXPECT_TRUE(Finite(st.v4Momentum));
        // The spin is checked too, since the impulse also acts on it through the lever arm.
        EXPECT_TRUE(Finite(st.v4AngularMomentum));
        EXPECT_TRUE(std::isfinite(st.rSpeed));
        for (int i = 0; i < tPhysicsEventSystem::nCurrEventIndex; ++i)
            EXPECT_TRUE(std::isfinite(tPhysicsEventSystem::pEvents[i].rIntensity));
        // Both are restored directly, so that the zero normal case runs with an ordinary puck and
        // tests the normal alone.
        puck->rMass = mass;
        puck->rOneOverMass = inverse;
    }
}

}  // namespace
