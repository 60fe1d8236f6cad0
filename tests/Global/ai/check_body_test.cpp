// The body check on the real rink with the test disc's animations: which
// animation by the quarter the man is in, the checker's hand, speed and the
// boards; the lunge; the checker's frames until the check links out; the
// goalie's check; and the hip check and grab from behind two players play
// together.
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/control.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr unsigned short kUp = 0x4000;
constexpr unsigned short kDown = 0xC000;
constexpr unsigned short kEast = 0x0000;

int Playing(const tPlayer& p) { return p.pAnimations[0]->pAnimInfo->eAnimId; }

class BodyCheckTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Scene& s = Build(2);
        // Everybody parked at the far ends; each test brings in whom it needs.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 2; ++i)
                Put(*s.skaters[side][i], -10.0f + 5.0f * i + 10.0f * side, side == 0 ? -15.0f : 15.0f,
                    side == 0 ? kUp : kDown);
        savedSounds = pSndFX;
        pSndFX = &sounds;
    }
    void TearDown() override
    {
        pSndFX = savedSounds;
        SceneFixture::TearDown();
    }

    static void Put(tPlayer& p, float x, float y, unsigned short facing, int anim = ANM_STAND)
    {
        Scene::Place(p, x, y, facing, anim);
        ++tPositionTable::VectorCacheCycle;
    }
    static void Moving(tPlayer& p, float vx, float vy)
    {
        p.SetVelocity(bVector3(vx, vy, 0.0f));
        p.Current().fSpeed = std::hypot(vx, vy);
        p.m_aActualDirection = bATan(vx, vy);
        ++tPositionTable::VectorCacheCycle;
    }
    static float Speed(tPlayer& p)
    {
        const bVector4& v = p.Current().b.v4Velocity;
        return std::hypot(v.x, v.y);
    }
    static unsigned short Heading(tPlayer& p)
    {
        const bVector4& v = p.Current().b.v4Velocity;
        return bATan(v.x, v.y);
    }

    // He takes the puck onto his stick where he stands.
    void Carry(tPlayer& p)
    {
        const bVector4& at = p.Current().a.v4Position;
        p.m_pDisablePickup->Stop();
        scene->puck->pOwner = nullptr;
        scene->puck->Teleport(bVector3(at.x, at.y, 0.02f));
        ASSERT_TRUE(p.PickupPuck(scene->puck, false));
    }

    tSkater& Me() { return *scene->skaters[0][0]; }
    tSkater& Mate() { return *scene->skaters[0][1]; }
    tSkater& Him() { return *scene->skaters[1][0]; }
    tSkater& Other() { return *scene->skaters[1][1]; }

    tSFXManager sounds;
    tSFXManager* savedSounds = nullptr;
};

TEST_F(BodyCheckTest, TheAnimationByTheQuarterTheManIsInAndTheCheckersHand)
{
    struct Case {
        float dx, dy;   // the man from me, facing across my path
        int hand;       // bHandedness
        int quarter;
        int anim;       // in skate phase 1 (standing, at the start of his animation)
    };
    const Case cases[] = {
        {0.0f, 1.8f, 0, 0, ANM_CROSSCHECK_STANDING},         // ahead, standing: the standing check
        {-1.8f, 0.0f, 0, 1, ANM_BODYCHECK_0900_PHASE_R},     // on my left
        {0.0f, -1.8f, 0, 2, ANM_BODYCHECK_0900_PHASE_R},     // behind: as the left
        {1.8f, 0.0f, 0, 3, ANM_BODYCHECK_0300_PHASE_R},      // on my right
        {-1.8f, 0.0f, 1, 3, ANM_BODYCHECK_0300_PHASE_R},     // a right-hander mirrors them
        {1.8f, 0.0f, 1, 1, ANM_BODYCHECK_0900_PHASE_R},
        {-1.3f, 1.3f, 0, 1, ANM_BODYCHECK_0900_PHASE_R},     // 45 degrees left is the left quarter
        {-1.2f, 1.4f, 0, 0, ANM_CROSSCHECK_STANDING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " hand " << c.hand);
        Put(Me(), 0.0f, 0.0f, kUp);
        Put(Him(), c.dx, c.dy, kEast);
        Me().bHandedness = Him().bHandedness = static_cast<unsigned char>(c.hand);
        Me().InitiateCheck(CHK_BODY, &Him(), false);
        EXPECT_EQ(Me().m_eCurrentAction, A_THROWCHECK);
        EXPECT_EQ(Me().m_nStateVariable, c.quarter);
        EXPECT_EQ(Playing(Me()), c.anim);
        EXPECT_EQ(Me().m_pActionOpponent, &Him());
        EXPECT_EQ(Him().m_pActionOpponent, &Me());
        EXPECT_EQ(Me().m_eNextAnim, ANM_STAND);
        EXPECT_EQ(Me().m_eCurrentStateMachine, SM_NONE);
        Me().m_eCurrentAction = A_NONE;
        Me().m_pActionOpponent = Him().m_pActionOpponent = nullptr;
    }
    Me().bHandedness = Him().bHandedness = 0;
}

TEST_F(BodyCheckTest, SkatingHeChecksWithTheRegularCheckOffTheFootHeIsOn)
{
    Put(Me(), 0.0f, 0.0f, kUp, ANM_SKATE);
    Moving(Me(), 0.0f, 3.0f);
    Put(Him(), 0.0f, 2.0f, kEast);
    for (const auto& [t, anim] : {std::pair{0.1f, ANM_CROSSCHECK_1200_PHASE_R}, std::pair{0.5f, ANM_CROSSCHECK_1200_PHASE_L}}) {
        Me().NewAnimState(ANM_SKATE, true, false);
        Moving(Me(), 0.0f, 3.0f);
        Me().pAnimations[0]->fTvalue = t;
        Me().InitiateBodyCheck(&Him(), false);
        EXPECT_EQ(Playing(Me()), anim) << t;
        EXPECT_EQ(Me().m_pGlue, gRegularBodyChecks);
    }
}

TEST_F(BodyCheckTest, AManBetweenHimAndTheBoardsIsPinnedThere)
{
    // Near the right-hand boards facing them, the man between.
    const float boards = RINK_HALF_WIDTH;
    for (const auto& [gap, pinned] : {std::pair{1.8f, true}, std::pair{4.0f, false}}) {
        Put(Me(), boards - gap - 1.0f, 0.0f, kEast);
        Put(Him(), boards - gap + 0.2f, 0.0f, kUp);
        Me().InitiateBodyCheck(&Him(), false);
        EXPECT_EQ(Me().m_pGlue, pinned ? gBoardBodyChecks : gStandingBodyChecks) << gap;
        if (pinned) {
            EXPECT_EQ(Playing(Me()), ANM_BOARDCHECK_1200);
        }
        Me().m_eCurrentAction = A_NONE;
    }
    // The man off to the side of the line from the boards: not pinned.
    Put(Me(), boards - 2.8f, 0.0f, kEast);
    Put(Him(), boards - 2.0f, 1.2f, kEast);
    Me().InitiateBodyCheck(&Him(), false);
    EXPECT_NE(Me().m_pGlue, gBoardBodyChecks);
}

TEST_F(BodyCheckTest, TheStartIsAnnouncedWithTheCheckersNumberAndPad)
{
    Put(Me(), 0.0f, 0.0f, kUp);
    Put(Him(), 0.0f, 1.8f, kEast);
    sounds.ClearRequests();
    Me().InitiateBodyCheck(&Him(), false);
    scene->Frame();
    const Posted* e = Last(ET_BODY_CHECK_INITIATED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->team, Me().nTeamType);
    EXPECT_EQ(e->player0, Me().nRosterNumber);
    EXPECT_EQ(e->bytes[0], 8);
    bool heard = false;
    for (int k = 0; k < sounds.NumRequests() && k < tSFXManager::MAX_KEPT_REQUESTS; ++k)
        heard |= sounds.Request(k)->type == ET_SE_HIT_ATTEMPTED && sounds.Request(k)->rosterNumber == Me().nRosterNumber;
    EXPECT_TRUE(heard);
}

TEST_F(BodyCheckTest, TheLungeSpeedAndDirection)
{
    struct Case {
        const char* what;
        float mySpeed;
        bool backwards;
        float manY;
        float want;   // lunge speed; 0: no lunge
    };
    const float cap = std::min((gSpeedHighBound + gTurboBurstAdjust) *
                                   (1.0f + 0.4f * gDefaultAdvancedSettings.hittingPower / gMaxSettings.hittingPower),
                               8.0f * (1.0f + gDefaultAdvancedSettings.hittingPower / 2.0f));
    const Case cases[] = {
        {"from standing", 0.0f, false, 1.5f, gMinCheckingSpeed},
        {"skating, the man 1.5 m off: 10 m/s or the cap", 3.0f, false, 1.5f, std::min(10.0f, cap)},
        {"skating, the man close: never slower than he goes", 3.0f, false, 0.3f, 3.0f},
        {"backwards", 3.0f, true, 1.5f, 6.0f},
        {"the man out of reach", 3.0f, false, 3.5f, 0.0f},
    };
    for (const Case& c : cases) {
        Put(Me(), 0.0f, 0.0f, kUp, c.mySpeed > 0.0f ? ANM_SKATE : ANM_STAND);
        Me().m_fMaxSpeed = 8.0f;
        Moving(Me(), 0.0f, c.backwards ? -c.mySpeed : c.mySpeed);
        Me().m_aActualDirection = c.backwards ? kDown : kUp;
        Me().m_bBackwards = c.backwards ? 1 : 0;
        Put(Him(), 0.0f, c.manY, kEast);
        Me().InitiateBodyCheck(&Him(), false);
        if (c.want > 0.0f) {
            EXPECT_NEAR(Speed(Me()), c.want, 1e-3f) << c.what;
            EXPECT_LE(bAngleDistance(Heading(Me()), kUp), 2) << c.what;
        } else {
            EXPECT_NEAR(Speed(Me()), c.mySpeed, 1e-3f) << c.what;
        }
        Me().m_eCurrentAction = A_NONE;
        Me().m_bBackwards = 0;
    }
    // A man on his left: his body turns side-on, the man at his left
    // shoulder, whichever hand plays the mirrored animation.
    for (const auto& [hand, body] : {std::pair{0, 0x4000}, std::pair{1, 0x4000}}) {
        Put(Me(), 0.0f, 0.0f, kUp);
        Me().bHandedness = Him().bHandedness = static_cast<unsigned char>(hand);
        Put(Him(), -1.5f, 0.0f, kUp);
        Me().InitiateBodyCheck(&Him(), false);
        EXPECT_LE(bAngleDistance(Me().m_aDesiredBodyDirection, static_cast<unsigned short>(body)), 2) << hand;
        Me().m_eCurrentAction = A_NONE;
    }
    Me().bHandedness = Him().bHandedness = 0;
}

TEST_F(BodyCheckTest, WithoutAManHeLooksForOneEachFrameAndTheCheckLinksOut)
{
    Put(Me(), 0.0f, 0.0f, kUp);
    Me().InitiateBodyCheck(nullptr, false);
    EXPECT_EQ(Me().m_eCurrentAction, A_THROWCHECK);
    EXPECT_EQ(Me().m_pGlue, gRegularBodyChecks);
    EXPECT_EQ(Playing(Me()), ANM_CROSSCHECK_1200_PHASE_R);
    scene->Frame();
    EXPECT_EQ(Me().m_pActionOpponent, nullptr);

    // A man skates into reach: the check takes him and lunges.
    Put(Him(), 0.0f, 1.5f, kEast);
    scene->Frame();
    EXPECT_EQ(Me().m_pActionOpponent, &Him());
    EXPECT_GT(Speed(Me()), 1.0f);

    int frames = 0;
    while (Me().m_eCurrentAction == A_THROWCHECK && frames < 120) {
        scene->Frame();
        ++frames;
    }
    EXPECT_EQ(Me().m_eCurrentAction, A_NONE);
    EXPECT_EQ(Me().m_pActionOpponent, nullptr) << "the check lets go of the man at its end";
    EXPECT_EQ(Playing(Me()), ANM_STAND);
}

TEST_F(BodyCheckTest, AGoaliesCheckStartsPastItsFirstFrames)
{
    tGoalie& g = *scene->goalies[0];
    Put(g, 0.0f, -21.0f, kUp);
    Put(Him(), 0.0f, -19.5f, kDown);
    for (const auto& [inPosition, anim] : {std::pair{true, ANM_GCHECK_FORWARDS}, std::pair{false, ANM_CROSSCHECK_STANDING}}) {
        g.m_bInPositionForSave = inPosition;
        Put(g, 0.0f, -21.0f, kUp);
        g.InitiateBodyCheck(&Him(), false);
        EXPECT_EQ(Playing(g), anim);
        const tAnimation* slot = g.pAnimations[0];
        EXPECT_FLOAT_EQ(slot->fTvalue * slot->pAASQActive->Interval.end, 2.5f);
        EXPECT_FLOAT_EQ(slot->fPrevTvalue, slot->fTvalue);
        g.m_eCurrentAction = A_NONE;
    }
    // Farther than his reach, the dive.
    g.m_bInPositionForSave = true;
    Put(Him(), 0.0f, -18.9f, kDown);
    g.InitiateBodyCheck(&Him(), false);
    EXPECT_EQ(Playing(g), ANM_GCHECK_DIVE_FORWARDS);
}

// --- The linked checks -----------------------------------------------------

TEST_F(BodyCheckTest, AHipCheckOnAManComingTheOtherWay)
{
    struct Case {
        float dx;    // the man beside me: + on my right
        int hand;
        int mine, his;
    };
    const Case cases[] = {
        {1.5f, 0, ANM_THROW_HIPCHECK_0300, ANM_RECEIVE_HIPCHECK_0300},
        {-1.5f, 0, ANM_THROW_HIPCHECK_0900, ANM_RECEIVE_HIPCHECK_0900},
        {1.5f, 1, ANM_THROW_HIPCHECK_0900, ANM_RECEIVE_HIPCHECK_0900},
        {-1.5f, 1, ANM_THROW_HIPCHECK_0300, ANM_RECEIVE_HIPCHECK_0300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " hand " << c.hand);
        Put(Me(), 0.0f, 0.0f, kUp);
        // He attacks -y: skating down the ice is up the ice for his side.
        Put(Him(), c.dx, 0.5f, kDown, ANM_SKATE);
        Moving(Him(), 0.0f, -3.0f);
        Me().bHandedness = Him().bHandedness = static_cast<unsigned char>(c.hand);
        Carry(Him());
        heard.clear();
        posted.clear();
        Me().InitiateBodyCheck(&Him(), false);
        EXPECT_EQ(Me().m_eCurrentAction, A_LINKED_ANIMATION);
        EXPECT_EQ(Him().m_eCurrentAction, A_LINKED_ANIMATION);
        EXPECT_EQ(Playing(Me()), c.mine);
        EXPECT_EQ(Playing(Him()), c.his);
        EXPECT_EQ(Me().m_pLinkedPerson, &Him());
        EXPECT_EQ(Him().m_pLinkedPerson, &Me());
        EXPECT_EQ(Me().bCanCollideWithBipeds, 0);
        EXPECT_EQ(Him().bCanCollideWithBipeds, 0);
        EXPECT_EQ(scene->puck->pOwner, nullptr) << "the hit knocks the puck off him";
        EXPECT_EQ(Him().pMyPuck, nullptr);
        EXPECT_TRUE(ClockRunning(Him().m_pDisablePickup)) << "he cannot take it straight back";
        // A computer side at level 10 gets to it again a tenth sooner.
        EXPECT_NEAR(Him().m_pDisablePickup->end, gPokeDisablePickupMaxTime - gPickupDifficultyModifier * 0.5f, 1e-5f);
        EXPECT_FLOAT_EQ(Me().m_fLastSuccessfulHitTime, tGame::pGameClock->counter);
        Me().m_fLastSuccessfulHitTime = -1.0f;
        scene->Frame();
        const Posted* hit = Last(ET_HIT_SUCCEEDED);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->players[0], Him().nRosterNumber + 256 * Him().nTeamType);
        EXPECT_EQ(hit->players[1], Me().nRosterNumber + 256 * Me().nTeamType);
        EXPECT_EQ(hit->team, Me().nTeamType);
        EXPECT_EQ(hit->bytes[0], 8);
        EXPECT_EQ(hit->bytes[1], 8);
        for (tPlayer* p : {static_cast<tPlayer*>(&Me()), static_cast<tPlayer*>(&Him())}) {
            p->m_eCurrentAction = A_NONE;
            p->m_pLinkedPerson = nullptr;
        }
    }
    Me().bHandedness = Him().bHandedness = 0;
}

TEST_F(BodyCheckTest, AGrabFromBehindOnASlowMan)
{
    struct Case {
        float dx;
        float speed;
        int mine;     // 0: no linked check
    };
    const Case cases[] = {
        {-0.5f, 5.0f, ANM_GRAB_FROM_BEHIND_0900},
        {0.5f, 5.0f, ANM_GRAB_FROM_BEHIND_0300},
        {-0.5f, 5.1f, 0},
    };
    for (const Case& c : cases) {
        Put(Me(), 0.0f, 0.0f, kUp);
        Put(Him(), c.dx, 1.5f, kUp, ANM_SKATE);
        Moving(Him(), 0.0f, c.speed);
        Me().InitiateBodyCheck(&Him(), false);
        if (c.mine != 0) {
            EXPECT_EQ(Me().m_eCurrentAction, A_LINKED_ANIMATION) << c.dx;
            EXPECT_EQ(Playing(Me()), c.mine) << c.dx;
        } else {
            EXPECT_EQ(Me().m_eCurrentAction, A_THROWCHECK) << c.speed;
        }
        for (tPlayer* p : {static_cast<tPlayer*>(&Me()), static_cast<tPlayer*>(&Him())})
            p->m_eCurrentAction = A_NONE;
    }
}

TEST_F(BodyCheckTest, NoLinkedCheckAcrossHandsWithAGoalieOrOnADeke)
{
    struct Case {
        const char* what;
        int myHand, hisHand;
        eAction his;
        float dx;
    };
    const Case cases[] = {
        {"hands differ", 0, 1, A_NONE, 1.5f},
        {"he dekes", 0, 0, A_DEKE, 1.5f},
        {"he is 2.1 m off", 0, 0, A_NONE, 2.05f},
    };
    for (const Case& c : cases) {
        Put(Me(), 0.0f, 0.0f, kUp);
        Put(Him(), c.dx, 0.5f, kDown, ANM_SKATE);
        Moving(Him(), 0.0f, -3.0f);
        Me().bHandedness = static_cast<unsigned char>(c.myHand);
        Him().bHandedness = static_cast<unsigned char>(c.hisHand);
        Him().m_eCurrentAction = c.his;
        EXPECT_FALSE(Me().InitiateLinkedBodyCheck(&Him())) << c.what;
        EXPECT_EQ(Him().m_eCurrentAction, c.his) << c.what;
        Him().m_eCurrentAction = A_NONE;
    }
    Me().bHandedness = Him().bHandedness = 0;
    tGoalie& g = *scene->goalies[1];
    Put(g, 1.5f, 0.5f, kDown);
    g.bHandedness = 0;
    EXPECT_FALSE(Me().InitiateLinkedBodyCheck(&g));
    EXPECT_FALSE(Me().InitiateLinkedBodyCheck(nullptr));
}

}  // namespace

namespace {

// The goalie's forward check with no frames in which a body contact counts.
const tBodyCheckGlue kNoBodyWindow[NUM_BODY_CHECK_QUADRANTS] = {
    {ANM_GCHECK_FORWARDS, ANM_GCHECK_FORWARDS, 0, -1.0f, -1.0f},
    {ANM_GCHECK_GLOVE_SIDE, ANM_GCHECK_GLOVE_SIDE, 0, -1.0f, -1.0f},
    {ANM_GCHECK_GLOVE_SIDE, ANM_GCHECK_GLOVE_SIDE, 0, -1.0f, -1.0f},
    {ANM_GCHECK_BLOCKER_SIDE, ANM_GCHECK_BLOCKER_SIDE, 0, -1.0f, -1.0f},
};

TEST_F(BodyCheckTest, TheGoaliesHandsLandOnceAndSendThePuckOnItsWay)
{
    tGoalie& g = *scene->goalies[0];
    tPuck& puck = *scene->puck;
    // The man straight out in front; wherever his shoulders come within
    // the goalie's reach the hit lands.
    int landed = 0;
    for (float gap = 0.3f; gap <= 1.5f && landed == 0; gap += 0.1f) {
        Put(g, 0.0f, -21.0f, kUp);
        g.m_bInPositionForSave = true;
        Put(Him(), 0.0f, -21.0f + gap, kDown);
        // The bodies meeting in the check would put him down before the
        // hands arrive: he shrugs off every hit, so that only the hands are
        // tried here.
        Him().m_eCurrentDesire = D_FIGHT;
        puck.pOwner = nullptr;
        puck.Teleport(bVector3(3.0f, -19.0f, 0.02f));
        puck.SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        g.m_pDisablePickup->Stop();
        g.InitiateBodyCheck(&Him(), false);
        // Only his hands count here: the bodies' contact is left out of the
        // check (it would put the man down first).
        g.m_pGlue = kNoBodyWindow;
        for (int f = 0; f < 20 && g.m_eCurrentAction == A_THROWCHECK; ++f) {
            scene->Frame();
            if (g.m_nActionSubState == 1 && landed == 0) {
                landed = f + 1;
                // 8 m/s along the line from him to the puck.
                const bVector4& v = puck.Current().v4Velocity;
                EXPECT_NEAR(std::hypot(v.x, v.y), 8.0f, 0.5f);
                EXPECT_GT(v.x, 0.0f);
                EXPECT_TRUE(ClockRunning(g.m_pDisablePickup));
            }
        }
    }
    Him().m_eCurrentDesire = D_NONE;
    ASSERT_GT(landed, 0) << "the hands never reached the man's shoulders";
    // Once a check: the puck is not pushed again however long they stay
    // together.
    const bVector4& v = puck.Current().v4Velocity;
    EXPECT_LT(std::hypot(v.x, v.y), 8.5f);

    // A man lying down is not hit.
    Put(g, 0.0f, -21.0f, kUp);
    Put(Him(), 0.0f, -20.4f, kDown);
    Him().m_eCurrentAction = A_FALLDOWN;
    g.InitiateBodyCheck(&Him(), false);
    for (int f = 0; f < 10; ++f) {
        g.aThrowCheck();
        EXPECT_EQ(g.m_nActionSubState, 0);
    }
    Him().m_eCurrentAction = A_NONE;
}

TEST_F(BodyCheckTest, TheCheckerFollowsThroughOnlyWhileTheManGoesDown)
{
    Put(Me(), 0.0f, 0.0f, kUp);
    Put(Him(), 0.3f, 1.5f, kEast);
    Me().InitiateBodyCheck(&Him(), false);
    struct Case {
        eAction his;
        int subState;
        tMoveState mine;
    };
    for (const Case& c : {Case{A_FALLDOWN, 1, MS_HITTING}, Case{A_FALLDOWN, 0, MS_SKATING}}) {
        Him().m_eCurrentAction = c.his;
        Him().m_nActionSubState = c.subState;
        Me().aThrowCheck();
        EXPECT_EQ(Me().m_eMoveState, c.mine) << c.subState;
        EXPECT_FLOAT_EQ(Me().rOneOverMass, 1.0f / gCheckMass);
    }
    Him().m_eCurrentAction = A_NONE;
}

}  // namespace
