// People playing the test disc's animations: the keys of the celebration
// fire once each as their frames pass, and a look at a joint in another
// animation's pose leaves the person's own slots and pose as they were.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/person.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/sound/Sound.h"
#include "tests/Global/gRender/BipedPoseFixture.h"
#include "tools/mkdisc/AnimationFiles.h"

namespace {

// Records the events that the person under test posts. The handler is registered with the fixture
// as its user pointer and notes each delivered event's type, plus the subtype when the event is a
// facial one. Deliver flushes the queue on request, so a test can tie an event to the frame that
// posted it.
class PersonDiscTest : public BipedPoseTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the handler is both added and removed
        // while the base's setup stands.
        BipedPoseTest::SetUp();
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
    }
    void TearDown() override
    {
        events->RemoveEventHandler(recorder);
        BipedPoseTest::TearDown();
    }
    // Only `heard` starts afresh on each call. `facial` keeps growing for the whole test, which
    // lets the test count its entries at the end.
    std::vector<int> Deliver()
    {
        heard.clear();
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        return heard;
    }
    static int Record(void* self, tEvent* e)
    {
        static_cast<PersonDiscTest*>(self)->heard.push_back(e->m_type);
        if (e->m_type == ET_ANIM_PLAY_FACIAL_ANIMATION)
            static_cast<PersonDiscTest*>(self)->facial.push_back(e->SubType);
        return 0;
    }

    tEventHandlerNode* recorder = nullptr;
    std::vector<int> heard;
    std::vector<int> facial;
};

TEST_F(PersonDiscTest, TheCelebrationsKeysFireOnceEachAsTheirFramesPass)
{
    tSFXManager sounds;
    pSndFX = &sounds;
    tPerson p(SKATER);
    p.bVisible = 1;
    p.nRosterNumber = 9;
    p.NewAnimState(ANM_GOAL_CELEB_3, true, false);
    DadiAnimSkeletonQ* skeleton = p.pAnimations[0]->pAASQActive;
    ASSERT_NE(skeleton, nullptr);
    // The interval is in frames at 30 a second: an end of 90 would be 3 seconds. The loop below
    // steps at 60 a second, so each animation frame gets two updates.
    const float seconds = skeleton->Interval.end / 30.0f;
    // Delivers what starting the animation posted, so that the first pass of the loop is not
    // credited with it.
    Deliver();

    float peak = 0.0f;
    int soundFrames = 0, facialFrames = 0;
    const float dt = 1.0f / 60.0f;
    for (float t = 0.0f; t < seconds - dt; t += dt) {
        const int before = sounds.NumRequests();
        p.UpdateAnimLogic(dt);
        // Counts frames that made a request, not requests. A total of one with no frame counted
        // would mean that the sound came from NewAnimState, before any frame had passed.
        soundFrames += sounds.NumRequests() > before;
        const size_t facialBefore = facial.size();
        Deliver();
        facialFrames += facial.size() > facialBefore;
        peak = std::max(peak, p.pMorphNormalized[FIRST_EXPRESSION_MORPH + kCelebrateExpression]);
    }
    // `sounds` is a local, so the global must let go of it before the ASSERTs below can leave the
    // function.
    pSndFX = nullptr;

    ASSERT_EQ(sounds.NumRequests(), 1);
    EXPECT_EQ(soundFrames, 1);
    EXPECT_EQ(sounds.Request(0)->type, kCelebrateSound);
    ASSERT_EQ(facial.size(), 1u);
    EXPECT_EQ(facialFrames, 1);
    EXPECT_EQ(facial[0], kCelebrateFacialAnim);
    // The smile came and went.
    EXPECT_EQ(peak, 1.0f);
    EXPECT_EQ(p.pMorphNormalized[FIRST_EXPRESSION_MORPH + kCelebrateExpression], 0.0f);
}

TEST_F(PersonDiscTest, AJointInAnotherAnimationsPoseLeavesThePersonAsHeWas)
{
    tPerson p(SKATER);
    p.NewAnimState(ANM_STAND, true, false);
    p.pAnimations[0]->fTvalue = 0.25f;
    p.Animate();
    const bVector3 head = p.GetJointCentre(eBJI_Head);
    const bVector3 hand = p.GetJointCentre(eBJI_R_Hand);

    struct Slot {
        tAnimation* record;
        tAnimInfo* info;
        float t;
        uint8_t active;
    } before[NUM_BIPED_ANIMATIONS];
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
        before[i] = {p.pAnimations[i], p.pAnimations[i]->pAnimInfo, p.pAnimations[i]->fTvalue,
                     p.pAnimations[i]->bActive};
    // Three values that starting an animation overwrites. They are given other contents first, so
    // that the checks at the end of the test can see the change.
    p.fpAnimCleanupCallback = &tPerson::AfterDeke;
    p.SetExpression(kCelebrateExpression, 1.0f);
    p.m_eMoveState = MS_HITTING;

    const eAnimIndex probe = ANM_GOAL_CELEB_3;
    DadiAnimSkeletonQ* skeleton = gAnimController.pAnimList[probe]->pAASQ;
    ASSERT_NE(skeleton, nullptr);
    // Half the track's length, in frames. Dividing by the same length further down gives Play the
    // share 0.5: a length of 60 gives frame 30, and 30 / 60 = 0.5.
    const float frame = 0.5f * (skeleton->Interval.end - skeleton->Interval.start);
    bVector3 out(0.0f, 0.0f, 0.0f);
    p.GetJointCentreFuture(probe, frame, eBJI_R_Hand, out);

    // His own slots and pose are untouched.
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i) {
        EXPECT_EQ(p.pAnimations[i], before[i].record) << i;
        EXPECT_EQ(p.pAnimations[i]->pAnimInfo, before[i].info) << i;
        EXPECT_EQ(p.pAnimations[i]->fTvalue, before[i].t) << i;
        EXPECT_EQ(p.pAnimations[i]->bActive, before[i].active) << i;
    }
    // Read again without another Animate, so the pose left by the first one must itself still be
    // there.
    const bVector3 headAfter = p.GetJointCentre(eBJI_Head);
    EXPECT_FLOAT_EQ(headAfter.x, head.x);
    EXPECT_FLOAT_EQ(headAfter.y, head.y);
    EXPECT_FLOAT_EQ(headAfter.z, head.z);

    // The answer is the hand of someone playing that frame.
    tPerson q(SKATER);
    Play(q, probe, frame / (skeleton->Interval.end - skeleton->Interval.start));
    q.Animate();
    const bVector3 expected = q.GetJointCentre(eBJI_R_Hand);
    EXPECT_NEAR(out.x, expected.x, 1e-4f);
    EXPECT_NEAR(out.y, expected.y, 1e-4f);
    EXPECT_NEAR(out.z, expected.z, 1e-4f);
    // Guards the comparison above: if the probe's hand stood where the standing hand was, an
    // answer taken from the wrong pose would pass as well.
    EXPECT_GT(std::fabs(out.x - hand.x) + std::fabs(out.y - hand.y) + std::fabs(out.z - hand.z), 1e-3f);

    // What starting the probe animation does anyway: no callback, no
    // expression, and the probe's movement state.
    EXPECT_EQ(p.fpAnimCleanupCallback, nullptr);
    EXPECT_EQ(p.pMorphNormalized[FIRST_EXPRESSION_MORPH + kCelebrateExpression], 0.0f);
    EXPECT_EQ(p.m_eMoveState, gAnimController.pAnimList[probe]->MovementState);
}

}  // namespace
