// A human on pad 0 plays the home centre through whole frames: a pad script
// in the form the command line takes, played by the host's scripted pads,
// read by the pad library and the pad manager, then the match step, posing
// and physics of a rink scene.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Global/src/ai/control.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/ai/ScenePads.h"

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

unsigned short Degrees(float degrees)
{
    return static_cast<unsigned short>(std::lround(degrees * 65536.0 / 360.0) & 0xFFFF);
}

// A script line from `scriptFrame` on: the movement stick pushed `radius`
// from its centre at `degrees` counter-clockwise from straight right.
std::string StickLine(int scriptFrame, float radius, float degrees, const char* buttons = "-")
{
    const double a = degrees * 3.14159265358979 / 180.0;
    const long x = std::clamp(128L + std::lround(radius * std::cos(a)), 0L, 255L);
    const long y = std::clamp(127L - std::lround(radius * std::sin(a)), 0L, 255L);
    return std::to_string(scriptFrame) + " 0 " + buttons + " " + std::to_string(x) + " " + std::to_string(y) +
           " 128 128\n";
}

class PadSceneTest : public SceneFixture {
protected:
    void TearDown() override
    {
        StopPads();
        scenePads.End(scene.get());
        SceneFixture::TearDown();
    }

    void StopPads() { scenePads.Stop(scene.get()); }

    // The scene, then the pads playing `script` from this frame on: read by
    // the hardware task and the pad manager's task ahead of the match step.
    // Pad 0 plays for the home side and takes its centre.
    void Start(const std::string& script)
    {
        Build(2, 7);
        std::string error;
        ASSERT_TRUE(scenePads.Start(script, "centre.pads", &error)) << error;
        // The centre stands in the home end with room all round.
        aitest::Scene::Place(Centre(), 0.0f, -12.0f, 0x4000, ANM_STAND);
        Run(5);
        ASSERT_TRUE(scenePads.pads->m_aPads[0]->IsValid());
        scene->teams[0].ClaimControllers();
        scene->teams[0].AssignFreeControllers();
        ASSERT_EQ(Centre().m_pController, scene->teams[0].m_aControllers[0]);
    }

    void Frame()
    {
        scenePads.Frame(*scene);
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

    // The script that sends him flat out at `heading` once the pads are up.
    static std::string RunUp(float heading) { return "0   0 -\n" + StickLine(kSettle, 127.0f, heading); }
    // The pads playing `script`, the centre quick on his skates (well past
    // the fast-gliding speed when flat out) standing at (-9, y) facing
    // `heading`, the puck out of his way.
    void StartQuick(const std::string& script, float y, float heading)
    {
        StopPads();
        Start(script);
        scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
        scene->rosters[0][1].speed[0] = 99;
        aitest::Scene::Place(Centre(), -9.0f, y, Degrees(heading), ANM_STAND);
    }
    // The script frame at which the run up from (-9, y) first reaches x,
    // found by running it once; -1 when it does not within 400 frames.
    int FrameReaching(float x, float y, float heading)
    {
        StartQuick(RunUp(heading), y, heading);
        while (frame < 400) {
            Frame();
            if (At().x >= x)
                return frame;
        }
        return -1;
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

    aitest::ScenePads scenePads;
    int& frame = scenePads.frame;  // of the script
    std::set<int> forwardStates;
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
    EXPECT_EQ(Centre().m_nStateVariable, FS_STICK_HANDLING);
    EXPECT_TRUE(Centre().HasPuck());

    // Let go: back to standing after a short hold.
    RunTo(260);
    EXPECT_NE(Centre().m_nStateVariable, FS_STICK_HANDLING);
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

TEST_F(PadSceneTest, SkatingHardAtTheBoardsAndPullingBackHeStopsOnTheSideTheBoardsLie)
{
    // Flat out at the east boards at 30 degrees either side of straight at
    // them; about 2 m short of them the stick is pulled back more than 100
    // degrees. With the boards ahead on his right he stops on the pair 9/10,
    // on his left 11/12, whichever way round he pulls; in open ice the same
    // pull turns him without a stop.
    struct Case {
        const char* what;
        float startY, heading;
        float pullAtX;  // where the stick is pulled, found by a first run
        float pull;
        std::set<int> stops;
    };
    const Case cases[] = {
        {"boards on his right, pulled round to the left", -14.0f, 30.0f, 9.2f, 150.0f, {9, 10}},
        {"boards on his right, pulled round to the right", -14.0f, 30.0f, 9.2f, 235.0f, {9, 10}},
        {"boards on his left, pulled round to the right", -6.0f, -30.0f, 9.2f, 210.0f, {11, 12}},
        {"boards on his left, pulled round to the left", -6.0f, -30.0f, 9.2f, 125.0f, {11, 12}},
        {"open ice", -14.0f, 30.0f, 0.0f, 150.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int pullAt = FrameReaching(c.pullAtX, c.startY, c.heading);
        ASSERT_GT(pullAt, kSettle);
        ASSERT_GT(Speed(), 4.64f) << "gliding fast when he pulls";

        StartQuick(RunUp(c.heading) + StickLine(pullAt, 127.0f, c.pull), c.startY, c.heading);
        RunTo(pullAt - 1);
        EXPECT_LE(std::fabs(At().x - c.pullAtX), 0.3f) << "the same run up";
        forwardStates.clear();
        float slowest = Speed();
        for (int i = 0; i < 60; ++i) {
            Frame();
            slowest = std::min(slowest, Speed());
        }
        const float awayFromBoards = -Centre().Current().b.v4Velocity.x;
        std::set<int> stopsSeen;
        for (int s : forwardStates)
            if (s >= 9 && s <= 12)
                stopsSeen.insert(s);
        if (c.stops.empty()) {
            EXPECT_TRUE(stopsSeen.empty()) << ::testing::PrintToString(forwardStates);
            EXPECT_TRUE(forwardStates.count(3) || forwardStates.count(5)) << ::testing::PrintToString(forwardStates);
            EXPECT_GT(slowest, 2.0f) << "he comes round without stopping";
            continue;
        }
        EXPECT_FALSE(stopsSeen.empty()) << ::testing::PrintToString(forwardStates);
        for (int s : stopsSeen)
            EXPECT_TRUE(c.stops.count(s)) << "stop state " << s << "; saw " << ::testing::PrintToString(forwardStates);
        EXPECT_LT(slowest, 1.5f) << "he stops";
        EXPECT_GT(awayFromBoards, 1.0f) << "and skates off the way the stick points";
    }
}

TEST_F(PadSceneTest, LettingGoFlatOutByTheBoardsIsNoStopHeStandsAndGlidesToAHalt)
{
    // A released stick asks him to stand, not to turn: the skating state
    // gives way to standing before any stop can be chosen, and standing
    // turns nothing into a stop without a turn of more than 100 degrees.
    const int letGoAt = FrameReaching(9.2f, -14.0f, 30.0f);
    ASSERT_GT(letGoAt, kSettle);
    StartQuick(RunUp(30.0f) + std::to_string(letGoAt) + " 0 -\n", -14.0f, 30.0f);
    RunTo(letGoAt - 1);
    const float before = Speed();
    ASSERT_GT(before, 4.64f);
    const std::set<int> states = Seen(letGoAt + 90);
    EXPECT_TRUE(states.count(0)) << ::testing::PrintToString(states);
    for (int s : states)
        EXPECT_TRUE(s < 7 || s > 12) << "no stop state: " << ::testing::PrintToString(states);
    EXPECT_LT(Speed(), 1.0f) << "he comes to a halt";
    EXPECT_EQ(Centre().m_fDesiredSpeed, 0.0f);
}

TEST_F(PadSceneTest, FromStandingTheStickSideStepsAtFourMetresASecondAndNotAtThree)
{
    // Standing facing up the ice, the stick pushed straight to one side, so
    // hard that it asks for 4 or 3 m/s: at 4 he steps sideways that way at
    // once (state 14 to his right, 13 to his left); at 3 he turns where he
    // stands and skates off once the turn is under 75 degrees.
    Start("0 0 -\n");
    RunTo(30);
    const float top = Centre().m_fMaxSpeed;
    ASSERT_GT(top, 4.0f);
    struct Case {
        float speed;
        float stick;  // degrees: 0 his right, 180 his left
        int firstState;
    };
    const Case cases[] = {{4.0f, 0.0f, 14}, {4.0f, 180.0f, 13}, {3.0f, 0.0f, 1}, {3.0f, 180.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, stick " << c.stick);
        StopPads();
        const float radius = c.speed * 128.0f / (1.5f * top);
        Start("0   0 -\n" + StickLine(100, radius, c.stick));
        scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
        RunTo(99);
        ASSERT_EQ(Centre().m_nStateVariable, 0);
        const float x0 = At().x;

        std::vector<int> states;
        while (frame < 140) {
            Frame();
            states.push_back(Centre().m_eCurrentStateMachine == SM_FORWARDSKATING ? Centre().m_nStateVariable : -1);
        }
        EXPECT_NEAR(Centre().m_fDesiredSpeed, c.speed, 0.1f) << "the stick asks for it";
        size_t firstMove = 0;
        while (firstMove < states.size() && states[firstMove] == 0)
            ++firstMove;
        ASSERT_LT(firstMove, states.size()) << "he went";
        EXPECT_EQ(states[firstMove], c.firstState);
        const float sideways = c.stick == 0.0f ? At().x - x0 : x0 - At().x;
        EXPECT_GT(sideways, 0.5f) << "the way the stick points";
        if (c.firstState != 1) {
            EXPECT_LE(firstMove, 2u) << "the side step at once";
        } else {
            EXPECT_GE(firstMove, 2u) << "plain skating only once he has turned";
            for (int s : states)
                EXPECT_TRUE(s < 13 || s > 15) << "no side step or start below 3.48 m/s: " << s;
            EXPECT_LE(AngleApart(Centre().m_aCurrentBodyDirection, Degrees(c.stick)), 0x1000) << "turned that way";
        }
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

TEST_F(PadSceneTest, HandedThePadTheGoalieTendsHisNetFromHisCrease)
{
    cDBGame game;
    cDBGame* saved = cDBGame::mDBGameInstance;
    cDBGame::mDBGameInstance = &game;
    game.GetGameSettings()->skillLevel = 2;
    Start("0   0 -\n"
          "100 0 cross\n"
          "160 0 -\n");
    scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
    tGoalie& goalie = *scene->goalies[0];
    goalie.m_aDesiredBodyDirection = 0x3000;
    RunTo(180);
    ASSERT_NE(goalie.m_pController, nullptr) << "held past the hold time";
    // In front of his net without the puck: the crease machine, facing out
    // of the net (straight up the ice from the middle of it).
    EXPECT_EQ(goalie.m_eCurrentStateMachine, SM_CREASE_MOVEMENT);
    EXPECT_LE(AngleApart(goalie.m_aDesiredBodyDirection, 0x4000), 0x100);
    StopPads();
    cDBGame::mDBGameInstance = saved;
}

TEST_F(PadSceneTest, TheBlockButtonDropsHimIntoAPassingLaneAsLongAsItIsHeld)
{
    // Two opponents across the ice a metre and a bit below him, the puck
    // loose by the one on the left. The block button goes down into their lane; held, he
    // stays down, and a pass along it meets his stick; let go, he gets up.
    struct Case {
        const char* what;
        int releasedAt;     // script frame the button is let go
        bool pass;          // the left one passes while he is down
    };
    const Case cases[] = {
        {"held two seconds", 320, true},
        {"let go while going down", 204, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopPads();
        Start("0   0 -\n"
              "200 0 l1\n" +
              std::to_string(c.releasedAt) + " 0 -\n");
        tSkater& passer = *scene->skaters[1][0];
        tSkater& receiver = *scene->skaters[1][1];
        aitest::Scene::Place(passer, -8.0f, -13.2f, 0x0000, ANM_STAND);
        aitest::Scene::Place(receiver, 8.0f, -13.2f, 0x8000, ANM_STAND);
        scene->puck->Teleport(bVector3(-6.0f, -13.2f, tDrawablePuck::rHalfHeight));
        RunTo(199);
        ASSERT_EQ(Centre().m_eCurrentAction, A_NONE);

        RunTo(201);
        ASSERT_EQ(Centre().m_eCurrentAction, A_BLOCKPASS) << "down at the press";
        // The lane lies below him: he turns side-on to face along it, the
        // lane on his right.
        EXPECT_EQ(Centre().m_nStateVariable, 2);
        EXPECT_LE(AngleApart(Centre().m_aDesiredBodyDirection, 0x0000), 0x100);

        if (!c.pass) {
            // Let go early: the going-down animation still plays out, then up.
            RunTo(206);
            EXPECT_EQ(Centre().m_nActionSubState, 1);
            int upAt = -1;
            for (int at = 207; at < 400 && Centre().m_eCurrentAction == A_BLOCKPASS; ++at) {
                RunTo(at);
                if (upAt < 0 && Centre().m_nActionSubState == 3)
                    upAt = at;
            }
            // Not before the knee is down: the going-down row's half second.
            EXPECT_GE(upAt, 200 + 28);
            EXPECT_LT(upAt, 200 + 40);
            EXPECT_EQ(Centre().m_eCurrentAction, A_NONE);
            continue;
        }

        RunTo(260);
        EXPECT_EQ(Centre().m_nActionSubState, 2) << "down and holding";
        // The pass, along the lane to the one on the right.
        ASSERT_TRUE(passer.PickupPuck(scene->puck, false));
        scene->puck->SetIntendedReceiver(&receiver);
        scene->puck->ClearOwner(RT_PASS);
        scene->puck->Shoot(bVector3(12.0f, 0.0f, 0.0f), bVector3(-0.01f, 0.0f, 0.0f));
        RunTo(300);
        EXPECT_EQ(Centre().m_eCurrentAction, A_BLOCKPASS) << "still held";
        EXPECT_EQ(Centre().m_nActionSubState, 2);
        // The pass never got through: his stick took it.
        EXPECT_TRUE(Centre().HasPuck() || scene->puck->m_nCollidedSinceRelease > 0);
        EXPECT_LT(scene->puck->Current().v4Position.x, 3.0f);
        EXPECT_FALSE(receiver.HasPuck());

        RunTo(c.releasedAt + 2);
        EXPECT_EQ(Centre().m_nActionSubState, 3) << "up once let go";
        RunTo(c.releasedAt + 60);
        EXPECT_EQ(Centre().m_eCurrentAction, A_NONE);
    }
}

TEST_F(PadSceneTest, TheBlockButtonBlocksAShotAtHisNetAndAPassElsewhere)
{
    // An away carrier bearing down on the home goal from the top of the
    // circle. In front of his own net, on the carrier's line to it, the
    // button goes down in front of the shot; out at the red line, with the
    // carrier no threat to his net, into a passing lane.
    struct Case {
        const char* what;
        float x, y;
        eAction action;
    };
    const Case cases[] = {
        {"in front of his net on the shot's line", 0.3f, -18.0f, A_BLOCKSHOT},
        {"in front of his net far off the line", 6.0f, -18.0f, A_BLOCKPASS},
        {"out at the red line", 0.3f, -1.0f, A_BLOCKPASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopPads();
        Start("0   0 -\n"
              "200 0 l1\n"
              "230 0 -\n");
        tSkater& carrier = *scene->skaters[1][0];
        aitest::Scene::Place(carrier, 0.0f, -8.0f, 0xC000, ANM_STAND);
        scene->puck->Teleport(bVector3(0.0f, -8.8f, tDrawablePuck::rHalfHeight));
        RunTo(150);
        ASSERT_TRUE(carrier.PickupPuck(scene->puck, false));
        aitest::Scene::Place(Centre(), c.x, c.y, 0x4000, ANM_STAND);
        RunTo(199);
        ASSERT_EQ(Centre().m_eCurrentAction, A_NONE);
        RunTo(201);
        EXPECT_EQ(Centre().m_eCurrentAction, c.action);
    }
}

TEST_F(PadSceneTest, DownAtSpeedTheStickSteersTheSlide)
{
    // Flat out up the ice, then the block button: with the stick let go he
    // stops hard; with it held on along his travel he slides on, slowing at
    // little more than a third of the rate.
    struct Case {
        const char* what;
        const char* stickDuringBlock;
        float deceleration;
    };
    const Case cases[] = {
        {"the stick let go", "", 11.6f},
        {"the stick held up the ice", " 128 0 128 128", 4.06f},
    };
    float slid[2] = {};
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        StopPads();
        Start(std::string("0   0 -\n"
                          "90  0 - 128 0 128 128\n"
                          "150 0 l1") +
              c.stickDuringBlock + "\n");
        scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
        aitest::Scene::Place(Centre(), 0.0f, -20.0f, 0x4000, ANM_STAND);
        RunTo(150);
        const float before = Speed();
        ASSERT_GT(before, 3.0f);
        const float y0 = At().y;
        RunTo(152);
        ASSERT_EQ(Centre().m_eCurrentAction, A_BLOCKPASS);
        EXPECT_EQ(Centre().m_eMoveState, MS_BLOCKPASS);
        EXPECT_NEAR(Centre().m_fActionTemp, c.deceleration, 0.05f);
        // Slowing at that rate, along his line.
        const float v0 = Speed();
        RunTo(162);
        EXPECT_NEAR(v0 - Speed(), c.deceleration * 10.0f / 60.0f, 0.15f);
        EXPECT_LE(AngleApart(Travel(), 0x4000), 0x400);
        RunTo(240);
        slid[k] = At().y - y0;
    }
    EXPECT_GT(slid[1], slid[0] + 1.0f);
}

}  // namespace
