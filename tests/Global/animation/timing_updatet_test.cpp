// Normalised time and blend-in of a playing animation.
#include <gtest/gtest.h>

#include <string>

#include "Global/src/animation/Animation.h"

namespace {

// Checks how a tAnimation moves its normalised time and its blend weight, one update at a time.
// The UpdateT tests point a tAnimation at a tAnimInfo on the stack, step it, and compare the new
// time, the previous time and the returned event. The BlendRiser tests need no record: they set
// the stage and blend speed directly and watch the stage become a weight. For mixes, a callback
// reports back through a probe whose address travels as an integer parameter.
struct UpdateTCase {
    const char* what;
    tPlayDescriptor pd;
    // Goes into the shared record, while timeScale belongs to the one playing instance; a step is
    // dt x tscale x timeScale, so 0.2 x 2 x 0.5 moves 0.1 to 0.3.
    float tscale;
    float timeScale;
    float t0;
    float dt;
    float t1;
    int result;
};

class UpdateT : public ::testing::TestWithParam<UpdateTCase> {};

TEST_P(UpdateT, AdvancesAndReports)
{
    const UpdateTCase& c = GetParam();
    tAnimInfo info;
    info.PlayDescriptor = c.pd;
    info.fTscale = c.tscale;
    tAnimation a;
    a.pAnimInfo = &info;
    a.fTimeScale = c.timeScale;
    a.fTvalue = c.t0;
    EXPECT_EQ(a.UpdateT(c.dt), c.result);
    EXPECT_NEAR(a.fTvalue, c.t1, 1e-6f);
    // The previous time is kept as it was before the step, so after a wrap it is the larger one:
    // 0.95 against 0.05.
    EXPECT_EQ(a.fPrevTvalue, c.t0);
}

// At speed 1 the link point is 1 - 4/30 = 0.867, so 0.85 falls short and 0.87 is past it. Link and
// hold report again on later steps at the end, not just on the crossing.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, UpdateT,
    ::testing::Values(
        UpdateTCase{"cycle wraps", PD_CYCLE, 1.0f, 1.0f, 0.95f, 0.1f, 0.05f, ANIMT_LOOPED},
        UpdateTCase{"cycle runs", PD_CYCLE, 1.0f, 1.0f, 0.5f, 0.1f, 0.6f, ANIMT_NOTHING},
        UpdateTCase{"cycle stops at exactly one", PD_CYCLE, 2.0f, 1.0f, 0.5f, 0.25f, 1.0f, ANIMT_NOTHING},
        UpdateTCase{"cycle time scale", PD_CYCLE, 2.0f, 0.5f, 0.1f, 0.2f, 0.3f, ANIMT_NOTHING},
        UpdateTCase{"link before the point", PD_LINK, 1.0f, 1.0f, 0.8f, 0.05f, 0.85f, ANIMT_NOTHING},
        UpdateTCase{"link at the point", PD_LINK, 1.0f, 1.0f, 0.85f, 0.02f, 0.87f, ANIMT_LINK_POINT},
        UpdateTCase{"link clamps", PD_LINK, 1.0f, 1.0f, 0.95f, 0.1f, 1.0f, ANIMT_LINK_POINT},
        UpdateTCase{"link repeats at the end", PD_LINK, 1.0f, 1.0f, 1.0f, 0.1f, 1.0f, ANIMT_LINK_POINT},
        // The point is 4/30 s before the end at the animation's own speed:
        // 1 - 0.1333 x 2; the slowed-down instance does not move it.
        UpdateTCase{"link point ignores time scale", PD_LINK, 2.0f, 0.5f, 0.7f, 0.05f, 0.75f, ANIMT_LINK_POINT},
        UpdateTCase{"link short of a fast point", PD_LINK, 2.0f, 0.5f, 0.65f, 0.05f, 0.7f, ANIMT_NOTHING},
        UpdateTCase{"hold crosses", PD_HOLD, 1.0f, 1.0f, 0.95f, 0.1f, 1.0f, ANIMT_HELD},
        UpdateTCase{"hold stays", PD_HOLD, 1.0f, 1.0f, 1.0f, 0.1f, 1.0f, ANIMT_HELD},
        UpdateTCase{"hold without a step", PD_HOLD, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, ANIMT_NOTHING},
        UpdateTCase{"hold runs", PD_HOLD, 1.0f, 1.0f, 0.5f, 0.1f, 0.6f, ANIMT_NOTHING},
        UpdateTCase{"none stands", PD_NONE, 1.0f, 1.0f, 0.3f, 0.5f, 0.3f, ANIMT_NOTHING}),
    [](const ::testing::TestParamInfo<UpdateTCase>& info) {
        // gtest accepts only letters, digits and underscores in these names and needs them unique,
        // so a new row's text must differ from the others and use no other punctuation.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(UpdateTTiming, ThirtyOneFramesTakeOneSecond)
{
    tAnimInfo info;
    info.PlayDescriptor = PD_HOLD;
    info.fTscale = 1.0f;
    tAnimation a;
    a.pAnimInfo = &info;
    int held = 0;
    for (int frame = 0; frame < 30; ++frame)
        held += a.UpdateT(1.0f / 30.0f) == ANIMT_HELD;
    EXPECT_NEAR(a.fTvalue, 1.0f, 1e-5f);
    // Thirty rounded additions of 1/30 may end just below or just at 1, so the thirtieth step may
    // or may not report the hold; the next one must.
    EXPECT_LE(held, 1);
    EXPECT_EQ(a.UpdateT(1.0f / 30.0f), ANIMT_HELD);
    EXPECT_EQ(a.fTvalue, 1.0f);
}

TEST(UpdateTTiming, WithoutARecordNothingMoves)
{
    tAnimation a;
    a.fTvalue = 0.4f;
    EXPECT_EQ(a.UpdateT(1.0f), ANIMT_NOTHING);
    EXPECT_EQ(a.fTvalue, 0.4f);
    EXPECT_EQ(a.fPrevTvalue, 0.4f);
}

TEST(BlendRiser, SmoothStepOverATenthOfASecond)
{
    tAnimation a;
    a.fOneOverBlendSpeed = 10.0f;
    EXPECT_FALSE(a.UpdateBlendRiser(0.05f));
    EXPECT_FLOAT_EQ(a.fBlendStage, 0.5f);
    EXPECT_FLOAT_EQ(a.fBlendRiser, 0.5f);
    // The step that fills the stage still returns false; completion is reported by the following
    // call.
    EXPECT_FALSE(a.UpdateBlendRiser(0.05f));
    EXPECT_FLOAT_EQ(a.fBlendStage, 1.0f);
    EXPECT_FLOAT_EQ(a.fBlendRiser, 1.0f);
    EXPECT_TRUE(a.UpdateBlendRiser(0.05f));
    EXPECT_EQ(a.fBlendRiser, 1.0f);
}

TEST(BlendRiser, QuarterStageIsSmoothNotLinear)
{
    tAnimation a;
    a.fOneOverBlendSpeed = 1.0f;
    a.UpdateBlendRiser(0.25f);
    // The weight is s x s x (3 - 2s), here 0.15625. Stage 0.5 cannot tell this curve from a
    // straight line, as both give 0.5.
    EXPECT_FLOAT_EQ(a.fBlendRiser, 0.25f * 0.25f * 2.5f);
}

TEST(BlendRiser, OvershootingStageGivesFullWeightStillRunning)
{
    tAnimation a;
    a.fBlendStage = 0.9f;
    a.fOneOverBlendSpeed = 100.0f;
    EXPECT_FALSE(a.UpdateBlendRiser(0.1f));
    EXPECT_GT(a.fBlendStage, 1.0f);
    // The stage runs on to 10.9, where the curve would be far below zero, so the weight has to be
    // capped.
    EXPECT_EQ(a.fBlendRiser, 1.0f);
    EXPECT_TRUE(a.UpdateBlendRiser(0.1f));
}

struct MixProbe {
    float factor;
    uint64_t seenParam = 0;
    float seenDt = 0.0f;
    int calls = 0;
};

float Mix(uint64_t param, float dt)
{
    // The parameter must be the address of a MixProbe that is still alive during the update.
    MixProbe* p = reinterpret_cast<MixProbe*>(param);
    p->seenParam = param;
    p->seenDt = dt;
    ++p->calls;
    return p->factor;
}

TEST(BlendRiser, FirstOfAMixScalesByTheCallbackAndNeverCompletes)
{
    MixProbe probe{0.5f};
    tAnimation a;
    a.fBlendStage = 1.0f;
    a.eAnimMixType = ANIMMIX_FIRST;
    a.AnimMixCallback = Mix;
    a.ulAnimMixCallbackParam = reinterpret_cast<uint64_t>(&probe);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(a.UpdateBlendRiser(0.02f));
        // The weight is worked out afresh from the stage each time; scaling the last result would
        // give 0.25 on the second pass.
        EXPECT_FLOAT_EQ(a.fBlendRiser, 0.5f);
    }
    EXPECT_EQ(probe.calls, 3);
    EXPECT_EQ(probe.seenParam, reinterpret_cast<uint64_t>(&probe));
    EXPECT_FLOAT_EQ(probe.seenDt, 0.02f);
}

TEST(BlendRiser, SecondOfAMix)
{
    struct Case {
        float stage;
        float factor;
        float riser;
    };
    // The riser is 1 once the stage is complete; while it runs the stage
    // sets it before the mix reshapes it.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f},                      // p = 1
        {1.0f, 0.5f, (1.0f - 0.5f) / (1.0f - 0.5f)},
        {0.0f, 1.0f, 0.0f},                      // stage 0.5: riser 0.5, p = r, so (r - r) / (1 - r)
    };
    for (const Case& c : cases) {
        MixProbe probe{c.factor};
        tAnimation a;
        a.fBlendStage = c.stage;
        a.fOneOverBlendSpeed = 10.0f;
        a.eAnimMixType = ANIMMIX_SECOND;
        a.AnimMixCallback = Mix;
        a.ulAnimMixCallbackParam = reinterpret_cast<uint64_t>(&probe);
        // With weight r and p = r x factor, the result is (r - p) / (1 - p); p = 1 needs its own
        // answer, as it would divide zero by zero.
        a.UpdateBlendRiser(0.05f);
        EXPECT_FLOAT_EQ(a.fBlendRiser, c.riser) << "stage " << c.stage << " factor " << c.factor;
    }
}

TEST(BlendRiser, SecondOfAMixWithoutCallbackUsesOne)
{
    tAnimation a;
    a.fBlendStage = 1.0f;
    a.eAnimMixType = ANIMMIX_SECOND;
    // Unlike the first of a mix, the second does report completion.
    EXPECT_TRUE(a.UpdateBlendRiser(0.05f));
    EXPECT_EQ(a.fBlendRiser, 1.0f);
}

}  // namespace
