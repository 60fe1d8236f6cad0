// A human on pad 0 plays the home centre through whole frames: a pad script
// in the form the command line takes, played by the host's scripted pads,
// read by the pad library and the pad manager, then the match step, posing
// and physics of a rink scene.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "Global/src/ai/control.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/zones/PositionTable.h"
#include "host/ee/ee.h"
#include "host/iop/pad/PadHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/pad/PlatPad.h"
#include "tests/ai/SceneFixture.h"

namespace {

using aitest::SceneFixture;

// Frames the pads need to come up (configuration, then the ignored presses
// after a plug) before the script's first line that moves anything.
constexpr int kSettle = 90;

int AngleApart(unsigned short a, unsigned short b)
{
    const int d = static_cast<int16_t>(static_cast<unsigned short>(a - b));
    return d < 0 ? -d : d;
}

unsigned short HeadingOf(float vx, float vy)
{
    return static_cast<unsigned short>(std::lround(std::atan2(vy, vx) * 32768.0 / 3.14159265358979) & 0xFFFF);
}

class PadSceneTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedConnected = cNetPadManager::m_bConnected;
        savedView = tBaseCameraController::aPrevAngle;
    }
    void TearDown() override
    {
        StopPads();
        padHostReset();
        cNetPadManager::m_bConnected = savedConnected;
        tBaseCameraController::aPrevAngle = savedView;
        SceneFixture::TearDown();
    }

    // The sides let their pads go and the pads' tasks and manager go.
    void StopPads()
    {
        if (scene) {
            for (tTeam& t : scene->teams) {
                t.FreeAllControllers();
                for (tController*& c : t.m_aControllers) {
                    delete c;
                    c = nullptr;
                }
                t.m_nNumberControllers = 0;
            }
        }
        if (hardwareTask != nullptr)
            pTaskManager->DeleteTask(hardwareTask);
        if (padTask != nullptr)
            pTaskManager->DeleteTask(padTask);
        delete pads;
        hardwareTask = padTask = nullptr;
        pads = nullptr;
        frame = 0;
    }

    // The scene, then the pads playing `script` from this frame on: read by
    // the hardware task and the pad manager's task ahead of the match step.
    // Pad 0 plays for the home side and takes its centre.
    void Start(const std::string& script)
    {
        Build(2, 7);
        cNetPadManager::m_bConnected = false;
        cSession::m_role = 0;
        tBaseCameraController::aPrevAngle = 0;
        padHostReset();
        std::string error;
        ASSERT_TRUE(padHostLoadScriptText(script, "centre.pads", &error)) << error;
        PadInit();
        pads = new tGlobalPadManager;
        hardwareTask = pTaskManager->CreateTask(PadUpdate, "HardwarePads", 3, -1);
        padTask = pTaskManager->CreateTask(tGlobalPadManager::Update, "Update Pads", 3, -1);
        pads->m_aPads[0]->m_nWhichTeam = 0;
        // The centre stands in the home end with room all round.
        aitest::Scene::Place(Centre(), 0.0f, -12.0f, 0x4000, ANM_STAND);
        Run(5);
        ASSERT_TRUE(pads->m_aPads[0]->IsValid());
        scene->teams[0].ClaimControllers();
        scene->teams[0].AssignFreeControllers();
        ASSERT_EQ(Centre().m_pController, scene->teams[0].m_aControllers[0]);
    }

    // One frame of the game: the vertical blank the pads are read against,
    // then every task of the frame.
    void Frame()
    {
        eeWaitVBlank();
        ++frame;
        scene->Frame();
        if (Centre().m_eCurrentStateMachine == SM_FORWARDSKATING)
            forwardStates.insert(Centre().m_nStateVariable);
    }
    // The forward machine's states seen from now on.
    std::set<int> Seen(int scriptFrame)
    {
        forwardStates.clear();
        RunTo(scriptFrame);
        return forwardStates;
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    void RunTo(int scriptFrame)
    {
        while (frame < scriptFrame)
            Frame();
    }

    tSkater& Centre() { return *scene->skaters[0][0]; }
    bVector2 At() { return bVector2(Centre().Current().a.v4Position.x, Centre().Current().a.v4Position.y); }
    float Speed()
    {
        const bVector4& v = Centre().Current().b.v4Velocity;
        return std::sqrt(v.x * v.x + v.y * v.y);
    }
    unsigned short Travel()
    {
        const bVector4& v = Centre().Current().b.v4Velocity;
        return HeadingOf(v.x, v.y);
    }

    tGlobalPadManager* pads = nullptr;
    tTask* hardwareTask = nullptr;
    tTask* padTask = nullptr;
    int frame = 0;
    std::set<int> forwardStates;
    bool savedConnected = false;
    unsigned short savedView = 0;
};

TEST_F(PadSceneTest, TheCentreSkatesUpTheIceTurnsStopsAndBacksUp)
{
    // Stick up, then right, then let go; then pulled back towards his own
    // end, then up again, then round to down and left. Each line holds
    // until the next.
    Start("0   0 -\n"
          "90  0 - 128 0 128 128\n"
          "150 0 - 255 128 128 128\n"
          "200 0 -\n"
          "300 0 - 128 255 128 128\n"
          "400 0 - 128 0 128 128\n"
          "480 0 - 0 255 128 128\n");
    // The puck lies loose far up the ice, out of his way.
    scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));

    RunTo(kSettle);
    const bVector2 start = At();
    EXPECT_LT(Speed(), 0.5f) << "a centred stick leaves him standing";

    RunTo(150);
    EXPECT_GT(At().y - start.y, 2.0f) << "up the ice";
    EXPECT_GT(Speed(), 3.0f);
    EXPECT_LE(AngleApart(Travel(), 0x4000), 0x0800);
    EXPECT_EQ(Centre().m_eCurrentStateMachine, SM_FORWARDSKATING);

    // A quarter turn at speed: more than the 60 degrees that start a turn,
    // less than the 110 of a crossover.
    const std::set<int> turning = Seen(200);
    EXPECT_TRUE(turning.count(4)) << "the turn to the negative side";
    EXPECT_FALSE(turning.count(5) || turning.count(6)) << "no crossover";
    EXPECT_LE(AngleApart(Travel(), 0), 0x1800) << "turned towards the stick, to the right";
    const float xAfterTurn = At().x;
    EXPECT_GT(xAfterTurn, start.x + 1.0f);

    // Let go, he means to stand: the machine stands him and he brakes to a halt.
    const std::set<int> stopping = Seen(290);
    EXPECT_EQ(stopping, std::set<int>{0});
    EXPECT_LT(Speed(), 0.5f) << "stopped once the stick was let go";
    EXPECT_EQ(Centre().m_fDesiredSpeed, 0.0f);

    // Pulled back towards his own goal with the puck up the ice: he skates
    // backwards, facing the play.
    RunTo(360);
    EXPECT_TRUE(Centre().m_bBackwards);
    EXPECT_EQ(Centre().m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_LE(AngleApart(Centre().m_aCurrentBodyDirection, 0x4000), 0x2000) << "his chest to the play";
    RunTo(400);
    EXPECT_LE(AngleApart(Travel(), 0xC000), 0x1000) << "moving towards his own end";

    // Up again: forwards.
    RunTo(470);
    EXPECT_FALSE(Centre().m_bBackwards);
    EXPECT_EQ(Centre().m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_LE(AngleApart(Travel(), 0x4000), 0x1000);

    // Flat out, the stick pulled round 135 degrees: a crossover turn.
    const std::set<int> crossing = Seen(540);
    EXPECT_TRUE(crossing.count(5)) << "the crossover to the positive side; saw " << ::testing::PrintToString(crossing);
    EXPECT_LE(AngleApart(Travel(), 0xA000), 0x1800);
}

TEST_F(PadSceneTest, AtTheDropTheCentreWaitsForHisButtonThenTakesTheDraw)
{
    Start("0   0 -\n"
          "100 0 cross\n"
          "104 0 -\n");
    // Over the dropped puck at centre ice, the puck at his blade.
    aitest::Scene::Place(Centre(), 0.0f, -0.4f, 0x4000, ANM_STAND);
    Frame();
    const bVector3 blade = Centre().GetStickBladeInWorldSpace();
    scene->puck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
    scene->puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    tGame::ePlaySubState = PSS_DOING_FACEOFF;

    RunTo(99);
    EXPECT_EQ(Centre().m_eCurrentAction, A_NONE) << "a human waits for his button";
    EXPECT_EQ(Centre().m_eCurrentStateMachine, SM_FACEOFF);
    EXPECT_EQ(scene->puck->pOwner, nullptr);
    RunTo(103);
    EXPECT_EQ(Centre().m_eCurrentAction, A_FACEOFF_DRAW);
    RunTo(200);
    EXPECT_EQ(Heard(ET_WINS_DRAW), 1);
    EXPECT_EQ(scene->puck->m_pPrevOwner, &Centre()) << "drawn back off his stick";
}

TEST_F(PadSceneTest, TheSameScriptPlaysTheSameSkatingBitForBit)
{
    const char* script = "0   0 -\n"
                         "90  0 r1 128 0 128 128\n"
                         "130 0 - 255 40 128 128\n"
                         "170 0 -\n"
                         "200 0 - 60 255 128 128\n";
    bVector4 end[2];
    for (int run = 0; run < 2; ++run) {
        StopPads();
        Start(script);
        scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
        RunTo(260);
        end[run] = Centre().Current().a.v4Position;
    }
    EXPECT_EQ(end[0].x, end[1].x);
    EXPECT_EQ(end[0].y, end[1].y);
    EXPECT_GT(std::fabs(end[0].y + 12.0f), 1.0f) << "he went somewhere";
}

TEST_F(PadSceneTest, HoldingTurboSkatesFaster)
{
    float speeds[2] = {};
    for (int turbo = 0; turbo < 2; ++turbo) {
        StopPads();
        Start(std::string("0  0 -\n") + "90 0 " + (turbo ? "r1" : "-") + " 128 0 128 128\n");
        scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
        RunTo(150);
        EXPECT_EQ(Centre().m_bTurbo != 0, turbo == 1);
        speeds[turbo] = Speed();
    }
    EXPECT_GT(speeds[1], speeds[0] + 0.5f);
}

TEST_F(PadSceneTest, TheStickFollowsTheCamerasView)
{
    // The view turned a quarter to the left: pushing up skates towards -x.
    Start("0  0 -\n"
          "90 0 - 128 0 128 128\n");
    scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
    tBaseCameraController::aPrevAngle = 0x4000;
    RunTo(150);
    EXPECT_GT(Speed(), 3.0f);
    EXPECT_LE(AngleApart(Travel(), 0x8000), 0x0800);
}

TEST_F(PadSceneTest, TheCentreSkatesOntoThePuckAndStickHandlesWithTheFirstStick)
{
    // Up onto the puck lying ahead, let go, then work the first stick and
    // let it go.
    Start("0   0 -\n"
          "90  0 - 128 0 128 128\n"
          "130 0 -\n"
          "200 0 - 128 128 255 128\n"
          "230 0 -\n");
    scene->puck->Teleport(bVector3(0.0f, -9.0f, tDrawablePuck::rHalfHeight));

    RunTo(200);
    ASSERT_TRUE(Centre().HasPuck()) << "skated onto it with the stick";
    EXPECT_EQ(Heard(ET_PUCK_PICKED_UP), 1);

    RunTo(215);
    EXPECT_EQ(Centre().m_nStateVariable, FORWARD_STATE_STICK_HANDLING);
    EXPECT_TRUE(Centre().HasPuck());

    // Let go: back to standing after a short hold.
    RunTo(260);
    EXPECT_NE(Centre().m_nStateVariable, FORWARD_STATE_STICK_HANDLING);
    EXPECT_TRUE(Centre().HasPuck());
}

TEST_F(PadSceneTest, TheCarriersButtonsDekeGuardAndDump)
{
    struct Case {
        const char* button;
        tEventType event;
    };
    const Case cases[] = {
        {"triangle", ET_DEKE_INITIATED},
        {"circle", ET_GUARD_PUCK_INITIATED},
        {"l1", ET_PUCK_DUMPED},
    };
    for (const Case& c : cases) {
        StopPads();
        // Up onto the puck, let go, then one press of the button.
        Start(std::string("0   0 -\n"
                          "90  0 - 128 0 128 128\n"
                          "130 0 -\n"
                          "200 0 ") +
              c.button + "\n" + "204 0 -\n");
        scene->puck->Teleport(bVector3(0.0f, -9.0f, tDrawablePuck::rHalfHeight));
        RunTo(199);
        ASSERT_TRUE(Centre().HasPuck()) << c.button;
        EXPECT_EQ(Heard(c.event), 0) << c.button;
        RunTo(260);
        EXPECT_EQ(Heard(c.event), 1) << c.button;
    }
}

TEST_F(PadSceneTest, ATapOfSelectSwitchesToTheWingAndAHoldGoesOnToTheGoalie)
{
    cDBGame game;
    cDBGame* saved = cDBGame::mDBGameInstance;
    cDBGame::mDBGameInstance = &game;
    struct Case {
        const char* what;
        int releasedAt;  // script frame; pressed at 100
        int skill;
        bool goalie;
    };
    const Case cases[] = {
        {"a tap", 104, 2, false},
        {"held a second", 160, 2, true},
        {"held a second below skill 2", 160, 1, false},
    };
    for (const Case& c : cases) {
        StopPads();
        game.GetGameSettings()->skillLevel = static_cast<uint8_t>(c.skill);
        Start("0   0 -\n"
              "100 0 cross\n" +
              std::to_string(c.releasedAt) + " 0 -\n");
        scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
        RunTo(180);
        EXPECT_EQ(Centre().m_pController, nullptr) << c.what;
        EXPECT_EQ(scene->skaters[0][1]->m_pController != nullptr, !c.goalie) << c.what;
        EXPECT_EQ(scene->goalies[0]->m_pController != nullptr, c.goalie) << c.what;
        EXPECT_EQ(Heard(ET_SWITCH_PLAYERS), 1) << c.what;
    }
    StopPads();
    cDBGame::mDBGameInstance = saved;
}

}  // namespace
