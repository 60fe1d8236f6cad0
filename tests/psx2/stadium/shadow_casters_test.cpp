// Who casts shadows and how strongly: four lights over the rink's corners,
// a shadow fading to nothing 45 m from its light, weak ones left out, bench
// figures and hidden people casting none, at most 76 a frame with the
// weakest giving way; and the figure the shadow program is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/RenderGame.h"
#include "psx2/src/stadium/Shadow.h"

namespace {

// A person whose every joint stands at the given offsets from his feet at
// (x, y).
void Stand(tDrawableBiped& b, float x, float y)
{
    b.WorldMatrix->m41 = x;
    b.WorldMatrix->m42 = y;
    b.WorldMatrix->m43 = 0.0f;
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
        bMatrix4x4& m = b.JointMatrixBuffers[b.nJointBufferIndexT1][j];
        m = bMatrix4x4{};
        m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
        m.m41 = 0.01f * static_cast<float>(j);
        m.m42 = 0.0f;
        m.m43 = 1.0f;
    }
}

struct Queued {
    int grey;
    float lightX, lightY;
};

std::vector<Queued> Queue()
{
    std::vector<Queued> out;
    for (int i = 0; i < nShadowsQueued; ++i)
        out.push_back({shadowArray[i].nGreyValue, shadowArray[i].lightPos.x, shadowArray[i].lightPos.y});
    return out;
}

class ShadowCasters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pFEManager, nullptr) << "the options without a front end: no blur";
        RenderTweak::SetOptionsForThisFrame();
        ASSERT_FALSE(RenderTweak::PerformShadowBlur());
        nShadowsQueued = 0;
        savedLeast = fShadowLevelCullingValue;
    }
    void TearDown() override
    {
        nShadowsQueued = 0;
        fShadowLevelCullingValue = savedLeast;
    }

    float savedLeast = 0.0f;
};

// Strengths out of 128 scaled by 0.15 (no blur), whole parts, lights in
// order: (-14, 33), (14, 33), (14, -33), (-14, -33).
TEST_F(ShadowCasters, StrengthFallsWithDistanceFromEachLight)
{
    const struct {
        float x, y;
        std::vector<int> greys;   // per light, 0 for none queued
    } cases[] = {
        {-13.9896f, 32.9184f, {19, 7, 0, 0}},    // right under a light: 128 x 0.15
        {0.0f, 0.0f, {3, 3, 3, 3}},              // centre ice, 35.8 m from each
        {0.0f, -60.0f, {0, 0, 6, 6}},            // 45 m or more from the far two
        {-13.9896f, -8.5816f, {0, 0, 3, 8}},     // 1 of 128 from the first: not above the least
    };
    for (const auto& c : cases) {
        nShadowsQueued = 0;
        tDrawableBiped b(SKATER);
        Stand(b, c.x, c.y);
        AddBipedToShadowArray(&b);
        std::vector<int> got(4, 0);
        for (const Queued& q : Queue()) {
            for (int light = 0; light < 4; ++light)
                if (q.lightX == fourShadows.lightPosition[light][0] && q.lightY == fourShadows.lightPosition[light][1])
                    got[light] = q.grey;
        }
        EXPECT_EQ(got, c.greys) << c.x << ", " << c.y;
        for (int i = 0; i < nShadowsQueued; ++i) {
            EXPECT_EQ(shadowArray[i].pBiped, &b);
            EXPECT_EQ(shadowArray[i].lightPos.z, 24.0f);
        }
    }
}

TEST_F(ShadowCasters, HiddenPeopleAndBenchFiguresCastNone)
{
    tDrawableBiped hidden(SKATER), bench(SKATER), seen(SKATER);
    for (tDrawableBiped* b : {&hidden, &bench, &seen})
        Stand(*b, -13.9896f, 32.9184f);
    hidden.bVisible = 0;
    bench.bIsBenchGuy = 1;
    AddBipedToShadowArray(&hidden);
    AddBipedToShadowArray(&bench);
    EXPECT_EQ(nShadowsQueued, 0);
    AddBipedToShadowArray(&seen);
    EXPECT_EQ(nShadowsQueued, 2);
}

TEST_F(ShadowCasters, TrackingLightsTakeTheCastersY)
{
    fourShadows.bTrackY = true;
    tDrawableBiped b(SKATER);
    Stand(b, 0.0f, 10.0f);
    AddBipedToShadowArray(&b);
    fourShadows.bTrackY = false;
    // 14 m away across the rink from every light: 1 - 14/45 of 128 x 0.15.
    ASSERT_EQ(nShadowsQueued, 4);
    for (const Queued& q : Queue()) {
        EXPECT_EQ(q.lightY, 10.0f);
        EXPECT_EQ(q.grey, 13);
    }
}

TEST_F(ShadowCasters, AtMost76AndTheWeakestGiveWay)
{
    // Twenty people across the middle of the rink, each casting four
    // shadows of his own strengths, however faint: eighty in all.
    fShadowLevelCullingValue = 0.0f;
    std::vector<std::unique_ptr<tDrawableBiped>> people;
    std::vector<int> all;
    for (int i = 0; i < 20; ++i) {
        people.push_back(std::make_unique<tDrawableBiped>(SKATER));
        Stand(*people.back(), -3.0f + 0.3f * static_cast<float>(i), -5.0f + 0.5f * static_cast<float>(i));
        nShadowsQueued = 0;
        AddBipedToShadowArray(people.back().get());
        ASSERT_EQ(nShadowsQueued, 4) << i;
        for (const Queued& q : Queue())
            all.push_back(q.grey);
    }
    nShadowsQueued = 0;
    for (auto& p : people)
        AddBipedToShadowArray(p.get());
    ASSERT_EQ(nShadowsQueued, MAX_SHADOWS);
    std::vector<int> kept;
    for (const Queued& q : Queue())
        kept.push_back(q.grey);
    std::sort(all.begin(), all.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<int>(all.end() - MAX_SHADOWS, all.end()));
}

TEST_F(ShadowCasters, TheFigureFollowsTheSkeletonAndDropsTheStickInAFight)
{
    tDrawableBiped b(SKATER);
    Stand(b, 2.0f, 3.0f);
    bVector3 points[SHADOW_POINTS];
    const tPlaySubState saved = tGame::ePlaySubState;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    GetShadowPoints(&b, points);
    // The pelvis (joint 1) is point 13; the stick's blade runs 1.52 m down
    // the prop joint's y.
    EXPECT_FLOAT_EQ(points[13].x, 2.0f + 0.01f * static_cast<float>(eBJI_Pelvis));
    EXPECT_FLOAT_EQ(points[13].z, 1.0f);
    EXPECT_FLOAT_EQ(points[0].x, 2.0f + 0.01f * static_cast<float>(eBJI_R_Prop));
    EXPECT_FLOAT_EQ(points[1].y, 3.0f - 1.52f);
    EXPECT_FLOAT_EQ(points[2].x, 2.0f + 0.01f * static_cast<float>(eBJI_R_Prop) + 0.24f);
    EXPECT_FLOAT_EQ(points[21].y, 3.0f + 0.35f) << "the right toe";
    tGame::ePlaySubState = PSS_FIGHT;
    GetShadowPoints(&b, points);
    tGame::ePlaySubState = saved;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(points[i].x, 100.0f);
        EXPECT_EQ(points[i].y, 100.0f);
        EXPECT_EQ(points[i].z, 0.0f);
    }
    EXPECT_FLOAT_EQ(points[13].z, 1.0f) << "the rest of him still casts";
}

} // namespace
