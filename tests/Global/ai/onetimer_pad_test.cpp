// One-timers a human asks for on pad 0, through whole frames of the real
// rink with nobody in the net: the shot button pressed while a pass comes
// to him is a one-timer off it; the stick-check button near a loose puck in
// front of the net lunges at it and shoots.
#include <cmath>
#include <string>

#include "Global/src/gRender/DrawablePuck.h"
#include "tests/Global/ai/ScenePads.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kNetBodyY;
using shottest::kUp;
using shottest::ShotFixture;

class OneTimerPad : public ShotFixture {
protected:
    void SetUp() override
    {
        ShotFixture::SetUp();
        savedGoals = gAllowGoals;
        gAllowGoals = 1;
    }
    void TearDown() override
    {
        scenePads.End(scene.get());
        scene.reset();
        gAllowGoals = savedGoals;
        ShotFixture::TearDown();
    }

    // The scene with the away net empty and pad 0, locked to him, playing
    // `script` for the home centre.
    tSkater& Human(const std::string& script)
    {
        Ice(2, 7);
        EmptyNet(1);
        Advanced().shooting = 0;
        Advanced().shotAccuracy = 5.0f;
        scene->rosters[0][1].shooting[0] = 100;
        std::string error;
        EXPECT_TRUE(scenePads.Start(script, "onetimer.pads", &error)) << error;
        for (int i = 0; i < 5; ++i)
            scenePads.Frame(*scene);
        scene->teams[0].ClaimControllers();
        scene->teams[0].AssignFreeControllers();
        scenePads.pads->m_aPads[0]->m_Locked = 1;
        tSkater& me = Home(0);
        EXPECT_NE(me.m_pController, nullptr);
        return me;
    }
    void RunTo(int scriptFrame)
    {
        while (scenePads.frame < scriptFrame)
            scenePads.Frame(*scene);
    }

    aitest::ScenePads scenePads;
    int savedGoals = 1;
};

// The computer mate passes; the shot button goes down while the puck is on
// its way: he one-times it into the net.
TEST_F(OneTimerPad, TheShotButtonWhileAPassComesIsAOneTimer)
{
    tSkater& me = Human("0 0 -\n100 0 square\n104 0 -\n");
    tSkater& passer = Home(1);
    Put(me, 3.0f, 13.0f, kUp);
    Put(passer, -9.0f, 5.0f, kUp);
    RunTo(20);
    const bVector3 blade = passer.GetStickBladeInWorldSpace();
    pPuck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
    pPuck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(passer.PickupPuck(pPuck, true));
    RunTo(80);
    passer.m_pPassTarget = &me;
    // His pad is locked to him: the pass is one he called for.
    ASSERT_TRUE(passer.StartCompPass(false, true, false));
    bool receiving = false, oneTiming = false;
    while (scenePads.frame < 100) {
        scenePads.Frame(*scene);
        receiving |= me.m_eCurrentAction == A_RECEIVEPASS;
    }
    ASSERT_TRUE(receiving) << "the pass on its way when the button goes down";
    ASSERT_EQ(Heard(ET_SHOT), 0);
    while (scenePads.frame < 200 && Heard(ET_SHOT) == 0) {
        scenePads.Frame(*scene);
        oneTiming |= me.m_eCurrentAction == A_ONETIMER;
    }
    EXPECT_TRUE(oneTiming);
    const Posted* shot = Last(ET_SHOT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->subType, SHOT_ONETIMER);
    EXPECT_EQ(shot->player0, me.nRosterNumber);
    EXPECT_EQ(shot->bytes[0], me.GetUserNumber()) << "his pad's shot";
    RunTo(scenePads.frame + 120);
    EXPECT_EQ(Heard(ET_GOAL), 1);
}

// Without the puck, the stick-check button near a loose puck lying in front
// of the net (within 12 m of it) is a loose-puck one-timer, not a poke.
TEST_F(OneTimerPad, TheStickCheckButtonAtALoosePuckInFrontOfTheNetShootsIt)
{
    struct Case {
        const char* what;
        float puckFromNet;
        bool shoots;
    };
    const Case cases[] = {{"10 m from the net", 10.0f, true}, {"13 m from the net", 13.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scenePads.End(scene.get());
        tSkater& me = Human("0 0 -\n40 0 square\n44 0 -\n");
        Put(me, 0.0f, kNetBodyY - c.puckFromNet - 3.0f, kUp);
        PuckAt(0.0f, kNetBodyY - c.puckFromNet);
        Settle();
        bool lunged = false;
        while (scenePads.frame < 60) {
            scenePads.Frame(*scene);
            lunged |= me.m_eCurrentAction == A_ONETIME_LOOSE_PUCK;
        }
        EXPECT_EQ(lunged, c.shoots);
        RunTo(200);
        EXPECT_EQ(Heard(ET_SHOT), c.shoots ? 1 : 0);
        EXPECT_EQ(Heard(ET_GOAL), c.shoots ? 1 : 0);
    }
}

}  // namespace
