// Played-back and linked animations moving people on the real rink: the
// played-back root track turned to the body's heading (mirrored for a
// right-hander), the body turned by the root rotation, and the linked half of
// a hip check placed beside its partner, at most 0.2 m and 4096 a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr float kPi = 3.14159265358979f;
constexpr float kDt = 1.0f / 60.0f;

float Radians(int units)
{
    return static_cast<float>(units) * 2.0f * kPi / 65536.0f;
}

int Wrap(int units)
{
    return static_cast<int16_t>(static_cast<uint16_t>(units));
}

struct Vec {
    float x, y;
};

// v turned anticlockwise by `units`.
Vec Turn(Vec v, int units)
{
    const float c = std::cos(Radians(units)), s = std::sin(Radians(units));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

class PlaybackTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(1);
        gfElapsedTime = kDt;
    }

    // Slot 0 plays `row` moving on from tPrev to tNow (shares of its length).
    static void Playing(tPlayer& p, eAnimIndex row, float tPrev, float tNow)
    {
        Play(p, row, tNow);
        p.pAnimations[0]->fPrevTvalue = tPrev;
    }
    static DadiAnimSkeletonQ* Track(eAnimIndex row) { return gAnimController.pAnimList[row]->pAASQ; }
    static Vec RootAt(eAnimIndex row, float t)
    {
        DadiAnimSkeletonQ* a = Track(row);
        bVector2 v;
        a->GetRootTranslation(&v, t * a->Interval.end);
        return {v.x, v.y};
    }
    static int RotationAt(eAnimIndex row, float t)
    {
        DadiAnimSkeletonQ* a = Track(row);
        unsigned short r;
        a->GetRootRotation(&r, t * a->Interval.end);
        return r;
    }
    static Vec At(tPlayer& p) { return {p.Current().a.v4Position.x, p.Current().a.v4Position.y}; }
    static Vec Velocity(tPlayer& p) { return {p.Current().b.v4Velocity.x, p.Current().b.v4Velocity.y}; }
};

TEST_F(PlaybackTest, PlaybackFollowsTheRootTrackTurnedToHisHeadingMirroredForARightHander)
{
    tPlayer& p = *scene->skaters[0][0];
    struct Case {
        unsigned short heading;
        uint8_t handedness;
        float tPrev, tNow;
        Vec additive;
    };
    const Case cases[] = {
        {0x0000, 0, 0.30f, 0.35f, {0, 0}},
        {0x4000, 0, 0.50f, 0.55f, {0, 0}},
        {0xA000, 0, 0.70f, 0.75f, {0, 0}},
        {0x2345, 0, 0.45f, 0.50f, {1.0f, -0.5f}},
        {0x0000, 1, 0.30f, 0.35f, {0, 0}},
        {0x4000, 1, 0.50f, 0.55f, {0, 0}},
        {0xA000, 1, 0.70f, 0.75f, {0, 0}},
        {0x2345, 1, 0.45f, 0.50f, {1.0f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " hand " << int(c.handedness) << " t "
                                        << c.tNow);
        Scene::Place(p, 0.0f, 0.0f, c.heading, ANM_STAND);
        p.bHandedness = c.handedness;
        Playing(p, ANM_HIT_SMALL_F, c.tPrev, c.tNow);
        p.m_v3PlaybackAdditiveVelocity = bVector3(c.additive.x, c.additive.y, 0.0f);
        p.m_eMoveState = MS_PLAYBACK;
        p.ProcessMovementState();

        // The root's step seen from the root's own facing: how far ahead
        // and how far to its left it went. A right-hander goes as far to
        // his right.
        const Vec a = RootAt(ANM_HIT_SMALL_F, c.tPrev), b = RootAt(ANM_HIT_SMALL_F, c.tNow);
        const Vec local = Turn({b.x - a.x, b.y - a.y}, -RotationAt(ANM_HIT_SMALL_F, c.tPrev));
        ASSERT_GT(std::fabs(local.y), 0.002f) << "the step must have a side to mirror";
        const Vec step = Turn({local.x, c.handedness ? -local.y : local.y}, c.heading);
        const Vec want = {step.x / kDt + c.additive.x, step.y / kDt + c.additive.y};
        const Vec got = Velocity(p);
        EXPECT_NEAR(got.x, want.x, 0.01f);
        EXPECT_NEAR(got.y, want.y, 0.01f);
    }
    p.m_v3PlaybackAdditiveVelocity = bVector3(0.0f, 0.0f, 0.0f);
    p.bHandedness = 0;
}

TEST_F(PlaybackTest, TheRootRotationTurnsHisBodyTheOtherWayForARightHander)
{
    tPlayer& p = *scene->skaters[0][0];
    struct Case {
        unsigned short heading;
        uint8_t handedness;
        float tPrev, tNow;
    };
    const Case cases[] = {
        {0x0000, 0, 0.40f, 0.50f}, {0xF000, 0, 0.60f, 0.65f}, {0x4000, 1, 0.40f, 0.50f}, {0x0800, 1, 0.60f, 0.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " hand " << int(c.handedness));
        Scene::Place(p, 0.0f, 0.0f, c.heading, ANM_STAND);
        p.bHandedness = c.handedness;
        Playing(p, ANM_HIT_SMALL_F, c.tPrev, c.tNow);
        p.m_eMoveState = MS_PLAYBACK;
        p.TurnBodyToDesired(kDt);
        const int change = Wrap(RotationAt(ANM_HIT_SMALL_F, c.tNow) - RotationAt(ANM_HIT_SMALL_F, c.tPrev));
        ASSERT_GT(change, 100);
        const int want = Wrap(c.heading + (c.handedness ? -change : change));
        EXPECT_EQ(Wrap(p.m_aCurrentBodyDirection), want);
        EXPECT_EQ(Wrap(p.m_aDesiredBodyDirection), want);
        EXPECT_EQ(Wrap(p.GetOrientationT1()), want);
    }
    p.bHandedness = 0;
}

// The thrower's half of the hip check placed beside the receiver, who
// plays his own half at the same time.
class LinkedPlaybackTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        thrower = scene->skaters[0][0];
        receiver = scene->skaters[1][0];
    }
    void TearDown() override
    {
        thrower->m_pLinkedPerson = nullptr;
        receiver->m_eCurrentAction = A_NONE;
        thrower->bHandedness = receiver->bHandedness = 0;
        PlaybackTest::TearDown();
    }
    // The receiver at `partner` facing `heading`, the thrower at `from`
    // facing `body`, both at share t of their halves; one linked step.
    void Step(Vec partner, unsigned short heading, Vec from, unsigned short body, float t, uint8_t hand,
              bool partnerLinked = true)
    {
        Scene::Place(*receiver, partner.x, partner.y, heading, ANM_STAND);
        Scene::Place(*thrower, from.x, from.y, body, ANM_STAND);
        receiver->bHandedness = thrower->bHandedness = hand;
        Playing(*receiver, ANM_RECEIVE_HIPCHECK_0300, t - 0.03f, t);
        Playing(*thrower, ANM_THROW_HIPCHECK_0300, t - 0.03f, t);
        receiver->m_eCurrentAction = partnerLinked ? A_LINKED_ANIMATION : A_WAIT;
        receiver->m_eMoveState = MS_PLAYBACK;
        thrower->m_eCurrentAction = A_LINKED_ANIMATION;
        thrower->m_pLinkedPerson = receiver;
        thrower->m_eMoveState = MS_PLAYBACK_LINKED;
        thrower->ProcessMovementState();
    }
    // Where the thrower belongs for a left-handed pair: his offset from the
    // receiver in the animation's space, turned from the receiver's root
    // facing to the receiver's heading.
    static Vec Target(Vec partner, unsigned short heading, float t)
    {
        const Vec pS = RootAt(ANM_THROW_HIPCHECK_0300, t), pP = RootAt(ANM_RECEIVE_HIPCHECK_0300, t);
        const Vec off = Turn({pS.x - pP.x, pS.y - pP.y}, heading - RotationAt(ANM_RECEIVE_HIPCHECK_0300, t));
        return {partner.x + off.x, partner.y + off.y};
    }
    static int TargetHeading(unsigned short heading, float t)
    {
        return Wrap(RotationAt(ANM_THROW_HIPCHECK_0300, t) - RotationAt(ANM_RECEIVE_HIPCHECK_0300, t) + heading);
    }

    tPlayer* thrower = nullptr;
    tPlayer* receiver = nullptr;
};

TEST_F(LinkedPlaybackTest, TheThrowerIsPlacedWhereHisHalfStandsBesideTheReceiverMirroredForRightHanders)
{
    struct Case {
        unsigned short heading;
        float t;
        Vec partner;
    };
    const Case cases[] = {
        {0x0000, 0.20f, {0.0f, 0.0f}},
        {0x4000, 0.55f, {3.0f, -2.0f}},
        {0x9000, 0.90f, {-6.0f, 5.0f}},
        {0xE123, 0.70f, {10.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " t " << c.t);
        const Vec target = Target(c.partner, c.heading, c.t);
        const int facing = TargetHeading(c.heading, c.t);
        const Vec start = {target.x + 0.06f, target.y - 0.05f};
        const unsigned short body = static_cast<unsigned short>(facing + 1000);

        Step(c.partner, c.heading, start, body, c.t, 0);
        EXPECT_NEAR(At(*thrower).x, target.x, 2e-3f);
        EXPECT_NEAR(At(*thrower).y, target.y, 2e-3f);
        EXPECT_NEAR(Wrap(thrower->m_aCurrentBodyDirection), facing, 2);
        EXPECT_NEAR(Velocity(*thrower).x, 0.0f, 1e-6f);
        EXPECT_NEAR(Velocity(*thrower).y, 0.0f, 1e-6f);

        // The right-handed pair is the left-handed one seen in a mirror
        // along the rink's length: every place and heading reflected.
        Step({c.partner.x, -c.partner.y}, static_cast<unsigned short>(-c.heading), {start.x, -start.y},
             static_cast<unsigned short>(-body), c.t, 1);
        EXPECT_NEAR(At(*thrower).x, target.x, 2e-3f);
        EXPECT_NEAR(At(*thrower).y, -target.y, 2e-3f);
        EXPECT_NEAR(Wrap(thrower->m_aCurrentBodyDirection), Wrap(-facing), 2);
    }
}

TEST_F(LinkedPlaybackTest, AFrameMovesHimAtMostTwentyCentimetresAndTurnsHimAtMost4096)
{
    struct Case {
        Vec away;       // his start from where he belongs
        int turnedBy;   // his body from where it belongs
        float moved;    // metres this frame
        int turned;     // units this frame, towards where he belongs
    };
    const Case cases[] = {
        {{5.0f, 0.0f}, 10000, 0.2f, -4096},
        {{-3.0f, 4.0f}, -10000, 0.2f, 4096},
        {{0.0f, -0.25f}, 4097, 0.2f, -4096},
        {{0.1f, 0.1f}, -4000, 0.1414f, 4000},
        {{0.0f, 0.0f}, 0, 0.0f, 0},
    };
    const Vec partner = {2.0f, 1.0f};
    const unsigned short heading = 0x3000;
    const float t = 0.6f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "away " << c.away.x << "," << c.away.y << " turned " << c.turnedBy);
        const Vec target = Target(partner, heading, t);
        const int facing = TargetHeading(heading, t);
        const Vec start = {target.x + c.away.x, target.y + c.away.y};
        const unsigned short body = static_cast<unsigned short>(facing + c.turnedBy);
        Step(partner, heading, start, body, t, 0);
        const Vec at = At(*thrower);
        const float moved = std::hypot(at.x - start.x, at.y - start.y);
        EXPECT_NEAR(moved, c.moved, 2e-3f);
        if (c.moved > 0.0f) {
            // Straight towards where he belongs.
            const float gap = std::hypot(c.away.x, c.away.y);
            EXPECT_NEAR((at.x - start.x) / moved, -c.away.x / gap, 1e-2f);
            EXPECT_NEAR((at.y - start.y) / moved, -c.away.y / gap, 1e-2f);
        }
        EXPECT_NEAR(Wrap(thrower->m_aCurrentBodyDirection - body), c.turned, 2);
    }
}

TEST_F(LinkedPlaybackTest, NothingMovesWhileThePartnerIsNotInTheLinkedAnimation)
{
    const Vec start = {4.0f, -3.0f};
    Step({0.0f, 0.0f}, 0x1000, start, 0x8000, 0.5f, 0, false);
    EXPECT_FLOAT_EQ(At(*thrower).x, start.x);
    EXPECT_FLOAT_EQ(At(*thrower).y, start.y);
    EXPECT_EQ(thrower->m_aCurrentBodyDirection, 0x8000);
    // And the body is left to the linked playback: no turn of its own.
    thrower->m_eMoveState = MS_PLAYBACK_LINKED;
    thrower->m_nTurnHint = 3;
    thrower->TurnBodyToDesired(kDt);
    EXPECT_EQ(thrower->m_aCurrentBodyDirection, 0x8000);
    EXPECT_EQ(thrower->m_nTurnHint, 3);
}

}  // namespace

namespace {

// A whole played-back hit through the match's frames: the body goes where
// the root track goes, turned from the root's start to his heading (mirrored
// for a right-hander), and ends turned by the track's whole rotation.
TEST_F(PlaybackTest, AWholePlayedBackHitThroughTheFramesFollowsTheTrack)
{
    tPlayer& p = *scene->skaters[0][0];
    const Vec start = RootAt(ANM_HIT_SMALL_F, 0.0f), end = RootAt(ANM_HIT_SMALL_F, 1.0f);
    const int r0 = RotationAt(ANM_HIT_SMALL_F, 0.0f);
    const int turn = Wrap(RotationAt(ANM_HIT_SMALL_F, 1.0f) - r0);
    const Vec local = Turn({end.x - start.x, end.y - start.y}, -r0);
    ASSERT_GT(std::hypot(local.x, local.y), 0.5f) << "the hit must travel to show where it goes";
    ASSERT_GT(std::abs(turn), 8000);
    struct Case {
        unsigned short heading;
        uint8_t handedness;
    } cases[] = {{0x0000, 0}, {0x5000, 0}, {0x2000, 1}, {0xC000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " hand " << int(c.handedness));
        Scene::Place(p, 0.0f, 0.0f, c.heading, ANM_STAND);
        p.bHandedness = c.handedness;
        p.NewAnimState(ANM_HIT_SMALL_F, true, false);
        p.m_eCurrentAction = A_INCIDENTALANIM;
        // Until the hit reaches its link point.
        int frames = 0;
        while (p.pAnimations[0]->pAnimInfo == gAnimController.pAnimList[ANM_HIT_SMALL_F] &&
               p.pAnimations[0]->fTvalue < 0.999f && frames < 600) {
            scene->Frame();
            ++frames;
        }
        ASSERT_LT(frames, 600);
        const float t = p.pAnimations[0]->pAnimInfo == gAnimController.pAnimList[ANM_HIT_SMALL_F]
                            ? p.pAnimations[0]->fTvalue
                            : 1.0f;
        const Vec reached = RootAt(ANM_HIT_SMALL_F, t);
        const Vec part = Turn({reached.x - start.x, reached.y - start.y}, -r0);
        const Vec want = Turn({part.x, c.handedness ? -part.y : part.y}, c.heading);
        const Vec got = At(p);
        EXPECT_NEAR(got.x, want.x, 0.01f);
        EXPECT_NEAR(got.y, want.y, 0.01f);
        const int turned = Wrap(RotationAt(ANM_HIT_SMALL_F, t) - r0);
        EXPECT_NEAR(Wrap(p.GetOrientationT1() - c.heading), c.handedness ? -turned : turned, 300);
        p.m_eCurrentAction = A_NONE;
    }
    p.bHandedness = 0;
}

}  // namespace
