// The five-hole watch: the puck's path of the frame as a line through the
// arch of the goalie's legs (the triangle of his feet on the ice and his
// pelvis), and the fact it leaves in the commentator's memory.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/monitor/memory_fixture.h"

namespace {

using aitest::MemoryFixture;

// The line of a puck moving from q to p.
cPluckerLine Line(const bVector3& q, const bVector3& p)
{
    cPluckerLine line;
    const float values[6] = {q.x * p.y - p.x * q.y, q.x * p.z - p.x * q.z, q.x - p.x,
                             q.y * p.z - p.y * q.z, q.z - p.z,             p.y - q.y};
    for (int i = 0; i < 6; ++i)
        line.plucker[i] = values[i];
    line.LengthApprox = std::fabs(q.x - p.x) + std::fabs(q.y - p.y);
    return line;
}

TEST(FiveHoleLine, ALineThroughTheTriangleEitherWayIntersectsIt)
{
    bVector3 a(-0.3f, 22.5f, -0.1f), h(0.0f, 22.5f, 0.8f), b(0.3f, 22.5f, -0.1f);
    struct Case {
        const char* what;
        bVector3 from, to;
        bool hit;
    } cases[] = {
        {"straight through", {0.0f, 21.0f, 0.2f}, {0.0f, 24.0f, 0.2f}, true},
        {"the other way", {0.0f, 24.0f, 0.2f}, {0.0f, 21.0f, 0.2f}, true},
        {"at a slant", {-0.2f, 21.0f, 0.0f}, {0.1f, 24.0f, 0.05f}, true},
        {"beside a leg", {0.5f, 21.0f, 0.2f}, {0.5f, 24.0f, 0.2f}, false},
        {"over the pelvis", {0.0f, 21.0f, 0.9f}, {0.0f, 24.0f, 0.9f}, false},
        {"a puck that did not move", {0.0f, 22.5f, 0.2f}, {0.00005f, 22.50004f, 0.2f}, false},
        // The line is endless: a puck short of the legs still points through.
        {"short of the legs", {0.0f, 20.0f, 0.2f}, {0.0f, 21.0f, 0.2f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cPluckerLine line = Line(c.from, c.to);
        EXPECT_EQ(line.Intersects(a, h, b), c.hit);
        EXPECT_EQ(line.Intersects(b, h, a), c.hit);  // the triangle either way round
    }
}

// The away goalie stands at (0, 22.5) in his crease, feet 0.6 m apart.
class FiveHole : public MemoryFixture {
protected:
    void SetUp() override
    {
        MemoryFixture::SetUp();
        Stand(*goalies[1], 0.0f, 22.5f);
        Legs(0.0f);
    }
    // The pelvis at x = pelvisX over the feet at -0.3 and 0.3.
    void Legs(float pelvisX)
    {
        tGoalie& g = *goalies[1];
        g.WorldMatrix->m41 = g.WorldMatrix->m42 = g.WorldMatrix->m43 = 0.0f;
        Joint(eBJI_L_Foot, -0.3f, 22.5f, 0.05f);
        Joint(eBJI_R_Foot, 0.3f, 22.5f, 0.05f);
        Joint(eBJI_Pelvis, pelvisX, 22.5f, 0.8f);
    }
    void Joint(eBipedJointIndex joint, float x, float y, float z)
    {
        bMatrix4x4& m = goalies[1]->JointMatrixBuffers[goalies[1]->nJointBufferIndexT1][joint];
        m.m41 = x;
        m.m42 = y;
        m.m43 = z;
    }
    // The watch's answers for the puck at each point in turn.
    std::vector<bool> Watch(const std::vector<bVector3>& path)
    {
        cCheckPuckWentFiveHole watch;
        watch.Team = 1;
        std::vector<bool> answers;
        for (const bVector3& at : path) {
            PuckAt(at);
            answers.push_back(watch.WentIn());
        }
        return answers;
    }
};

TEST_F(FiveHole, ThePuckGoesThroughWhenItCrossesTheArchOfTheLegs)
{
    struct Case {
        const char* what;
        bVector3 from, to;
        float pelvisX;
        bool through;
    } cases[] = {
        {"through the legs", {0.0f, 21.5f, 0.1f}, {0.0f, 23.5f, 0.1f}, 0.0f, true},
        {"back out the other way", {0.1f, 23.0f, 0.0f}, {-0.1f, 22.0f, 0.3f}, 0.0f, true},
        {"beside his skate", {0.5f, 21.5f, 0.1f}, {0.5f, 23.5f, 0.1f}, 0.0f, false},
        {"over his pads", {0.0f, 21.5f, 0.9f}, {0.0f, 23.5f, 0.9f}, 0.0f, false},
        {"stopped in front of him", {0.0f, 21.5f, 0.1f}, {0.0f, 22.4f, 0.1f}, 0.0f, false},
        {"on the pelvis line", {0.0f, 21.5f, 0.1f}, {0.0f, 22.5f, 0.1f}, 0.0f, true},
        {"leaning off his feet", {0.0f, 21.5f, 0.1f}, {0.0f, 23.5f, 0.1f}, 0.4f, false},
        {"pelvis right over a foot", {0.0f, 21.5f, 0.1f}, {0.0f, 23.5f, 0.1f}, 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Legs(c.pelvisX);
        EXPECT_EQ(Watch({c.from, c.to}), (std::vector<bool>{false, c.through}));
    }
}

TEST_F(FiveHole, ThePuckIsOnlyWatchedNearTheGoalie)
{
    // The first sighting has nothing to compare with; a puck beyond reach
    // loses the track, so coming back through needs two sightings again.
    EXPECT_EQ(Watch({{0.0f, 21.5f, 0.1f}, {0.0f, 25.6f, 0.1f}, {0.0f, 21.6f, 0.1f}, {0.0f, 23.0f, 0.1f}}),
              (std::vector<bool>{false, false, false, true}));
    // Under 3 m along and across together is near enough; 3 m is not.
    EXPECT_EQ(Watch({{0.0f, 19.6f, 0.1f}, {0.0f, 23.0f, 0.1f}}), (std::vector<bool>{false, true}));
    EXPECT_EQ(Watch({{0.0f, 19.5f, 0.1f}, {0.0f, 23.0f, 0.1f}}), (std::vector<bool>{false, false}));
    EXPECT_EQ(Watch({{0.3f, 20.0f, 0.1f}, {0.0f, 23.0f, 0.1f}}), (std::vector<bool>{false, true}));
}

TEST_F(FiveHole, NoGoalieNoWatch)
{
    const std::vector<bVector3> through = {{0.0f, 21.5f, 0.1f}, {0.0f, 23.5f, 0.1f}};
    Stand(*goalies[1], 0.0f, 0.0f);  // never placed on the ice
    EXPECT_EQ(Watch(through), (std::vector<bool>{false, false}));
    Stand(*goalies[1], 0.0f, 22.5f);
    teams[1].m_nNumOnIcePlayers = 2;  // pulled for an extra attacker
    EXPECT_EQ(Watch(through), (std::vector<bool>{false, false}));
    teams[1].m_nNumOnIcePlayers = 3;
    pAway = nullptr;
    EXPECT_EQ(Watch(through), (std::vector<bool>{false, false}));
    pAway = &teams[1];
}

TEST_F(FiveHole, APuckThroughTheLegsIsRememberedOnceForTheGoaliesSide)
{
    // Back and forth between the legs for three frames, out, then through
    // again.
    const float ys[] = {21.5f, 23.0f, 22.0f, 23.0f, 24.0f, 22.0f};
    for (float y : ys) {
        PuckAt(bVector3(0.0f, y, 0.1f));
        memory.Update();
    }
    EXPECT_EQ(FactsSince(0), (std::vector<Fact>{{1, CC_GOAL_INTO_FIVEHOLE}, {1, CC_GOAL_INTO_FIVEHOLE}}));
    EXPECT_EQ(memory.NumRecords, 2);
}

TEST_F(FiveHole, TheHolesAreOnlyWatchedInLivePlay)
{
    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    for (float y : {21.5f, 23.0f}) {
        PuckAt(bVector3(0.0f, y, 0.1f));
        memory.Update();
    }
    EXPECT_EQ(memory.NumRecords, 0);
}

}  // namespace

namespace {

// The watch on a goalie posed by the disc's animations in a match scene,
// the puck carried frame by frame across his crease.
class FiveHoleScene : public aitest::SceneFixture {
protected:
    // Facts the memory holds once the puck has been at each y in turn, at
    // x across the ice and just above it.
    std::vector<MemoryFixture::Fact> Carry(float x, std::initializer_list<float> ys)
    {
        aitest::Scene& s = Parked(2);
        s.Run(10);  // the away goalie set in his stance at (0, 22.5)
        cColorCommentaryMemory memory;
        memory.Erase();
        for (float y : ys) {
            s.Frame();
            pPuck->Teleport(bVector3(x, y, 0.0126f));
            memory.Update();
        }
        std::vector<MemoryFixture::Fact> facts;
        for (int slot = 0; slot < memory.NumRecords; ++slot)
            facts.push_back({memory.MemoryArr[slot].Team, memory.MemoryArr[slot].Event});
        return facts;
    }
};

TEST_F(FiveHoleScene, APuckBetweenTheSkatesOfAStandingGoalieGoesFiveHole)
{
    EXPECT_EQ(Carry(0.0f, {21.8f, 22.2f, 22.8f, 23.2f}),
              (std::vector<MemoryFixture::Fact>{{1, CC_GOAL_INTO_FIVEHOLE}}));
    // Outside his skates, or nowhere near him.
    EXPECT_TRUE(Carry(0.25f, {21.8f, 22.2f, 22.8f, 23.2f}).empty());
    // The home goalie's legs at the other end are his own.
    EXPECT_EQ(Carry(0.0f, {-23.2f, -22.8f, -22.2f, -21.8f}),
              (std::vector<MemoryFixture::Fact>{{0, CC_GOAL_INTO_FIVEHOLE}}));
    EXPECT_TRUE(Carry(4.0f, {21.8f, 22.2f, 22.8f, 23.2f}).empty());
}

}  // namespace
