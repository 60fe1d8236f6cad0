// The frame's resident tasks: priorities, the states they run in, and what
// runs in the front end once the boot's initial load is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/gRender/View.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/platmain/PlatMain.h"
#include "psx2/src/stadium/Stadium.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

constexpr int ALL = -1;
constexpr int FRONTEND = nTS_FRONTEND, LIMBO = nTS_LIMBO, USERPAUSE = nTS_USERPAUSE,
              USERREPLAY = nTS_USERREPLAY, VIEWER = nTS_VIEWER, INTERMISSION = nTS_INTERMISSION,
              MOVIEPLAYER = nTS_MOVIEPLAYER;

struct ResidentTask {
    const char* name;
    int priority;
    int states;
};

// Masks written out from the states each task must skip.
const ResidentTask kResidentTasks[] = {
    {"PSXTimer", 0, ALL},
    {"HardwarePads", 3, ALL},
    {"Update Keyboard", 4, ALL},
    {"Misc Stadium", 13, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"BeginFrame", 13, ALL},
    {"PSXparallel", 14, ALL},
    {"Render Crowd", 15, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"StadReflect", 16, ~(FRONTEND | LIMBO | VIEWER)},
    {"Build Solid Stadium", 16, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"Build Players", 31, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"Build Trans Stadium", 34, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"Render Misc Trans", 36, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"Build post render", 38, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"Render Shadow", 39, ~(FRONTEND | LIMBO | VIEWER | INTERMISSION | MOVIEPLAYER)},
    {"remember", 40, ~VIEWER},
    {"NON parallel", 41, ~(FRONTEND | MOVIEPLAYER)},
    {"DOF Render", 44, ~(FRONTEND | LIMBO | VIEWER | INTERMISSION | MOVIEPLAYER)},
    {"2D FX", 46, ~(FRONTEND | LIMBO | VIEWER | MOVIEPLAYER)},
    {"LetterBox Render", 49,
     ~(FRONTEND | LIMBO | USERPAUSE | USERREPLAY | VIEWER | INTERMISSION | MOVIEPLAYER)},
    {"FrameCountTask", 50, ~(LIMBO | MOVIEPLAYER)},
    {"EndFrame", 54, ALL},
};

}  // namespace

TEST(FrameTasks, TwentyOneResidentTasksWithTheirPrioritiesAndStates)
{
    StartTheProgram();
    ASSERT_EQ(std::size(kResidentTasks), 21u);
    for (const ResidentTask& expected : kResidentTasks) {
        SCOPED_TRACE(expected.name);
        ASSERT_EQ(CountTasks(expected.name), 1);
        tTask* task = FindTask(expected.name);
        EXPECT_EQ(task->nPriority, expected.priority);
        EXPECT_EQ(task->nValidStates, expected.states);
    }
    // Each handle names its own task.
    struct Handle { tTask* task; const char* name; };
    const Handle handles[] = {
        {BeginFrameTask, "BeginFrame"}, {EndFrameTask, "EndFrame"}, {DrawShadowTask, "Render Shadow"},
        {DrawStadiumTask, "Build Solid Stadium"}, {DrawPlayerTask, "Build Players"},
        {MiscStadiumTask, "Misc Stadium"}, {DrawCrowdTask, "Render Crowd"},
        {DrawPostRenderTask, "Build post render"}, {TwoDeeFXTask, "2D FX"}, {rememberTask, "remember"},
        {DrawTransTask, "Build Trans Stadium"}, {DrawRestTransTask, "Render Misc Trans"},
        {HardwarePadTask, "HardwarePads"}, {LetterBoxTask, "LetterBox Render"},
        {DepthOfFieldTask, "DOF Render"}, {FrameCounterTask, "FrameCountTask"}, {TimingTask, "PSXTimer"},
        {parallelTask, "PSXparallel"}, {NonparallelTask, "NON parallel"},
        {DrawStadiumReflectionTask, "StadReflect"}, {UpdateUSBKeyboardTask, "Update Keyboard"},
    };
    for (const Handle& h : handles) {
        ASSERT_NE(h.task, nullptr) << h.name;
        EXPECT_STREQ(h.task->szName, h.name);
    }
}

TEST(FrameTasks, BootReachesTheMenusWithTheFrontEndTasks)
{
    StartTheProgram();
    RunUntilMenus();
    EXPECT_EQ(pTaskManager->GetState(), nTS_FRONTEND);
    EXPECT_EQ(pFEManager->mContext, eFE_FRONT_END);
    EXPECT_EQ(gulNumFileRequests, 0u);
    EXPECT_TRUE(bHumansInitialized);

    // Active, in the order they run. The front end's effects are updated
    // (nothing draws them while the static camera has no render task).
    const std::vector<std::string> expected = {
        "PSXTimer", "Service File System", "Update Clocks", "HardwarePads", "Update Pads", "Update Keyboard",
        "cam manager update.", "BeginFrame", "Light Manager Draw", "Light Manager Update", "PSXparallel",
        "Update Visual Effects", "Update Sound", "remember", "FE StateMachine", "FrameCountTask", "Send all Posted Events",
        "EndFrame",
    };
    std::vector<std::string> active = TaskNames(pTaskManager->ActiveList);
    EXPECT_EQ(active, expected);

    // None of the arena, crowd or player drawing runs in the menus.
    for (const char* name : {"Misc Stadium", "Render Crowd", "StadReflect", "Build Solid Stadium",
                             "Build Players", "Render Shadow", "NON parallel", "LetterBox Render"}) {
        std::vector<std::string> inactive = TaskNames(pTaskManager->InactiveList);
        EXPECT_NE(std::find(inactive.begin(), inactive.end(), name), inactive.end()) << name;
    }
}

TEST(FrameTasks, EveryFrameIsBracketedByTheView)
{
    StartTheProgram();
    RunUntilMenus();
    int before = pViewONE->m_nFramesBegun;
    RunFrames(3);
    EXPECT_EQ(pViewONE->m_nFramesBegun, before + 3);
    EXPECT_FALSE(pViewONE->m_bInFrame);
}

// With the loading animation up, the drawing tasks rest, but the arena's
// non-drawing work and the display-list hand-over go on.
TEST(FrameTasks, LoadingBarRestsTheDrawingTasks)
{
    StartTheProgram();
    RunUntilMenus();
    // A state in which every arena task is active.
    pTaskManager->NewState(nTS_INGAME, 65535, 0);
    RunFrames(1);
    ASSERT_EQ(pTaskManager->GetState(), nTS_INGAME);

    struct Counts { tStadiumCounts stadium; int players, letterBox, depth; };
    auto snapshot = [] { return Counts{gStadiumCounts, Human.m_nDraws, g_letterBox.m_nUpdates, g_depthOfField.m_nUpdates}; };

    // The front end freezes the screen while it loads and holds its own
    // drawing until the match is ready; otherwise the frame's end would stop
    // the animation at once.
    pFEManager->mDelay = 1;
    DadiDevice::m_RefreshBuffer = 0;
    loadingBarON = 1;
    Counts before = snapshot();
    RunFrames(2);
    Counts during = snapshot();
    EXPECT_EQ(loadingBarON, 1) << "a frozen screen keeps the animation running";
    EXPECT_EQ(during.stadium.nonEvents, before.stadium.nonEvents + 2);
    EXPECT_EQ(during.stadium.draw, before.stadium.draw);
    EXPECT_EQ(during.stadium.crowd, before.stadium.crowd);
    EXPECT_EQ(during.stadium.reflected, before.stadium.reflected);
    EXPECT_EQ(during.stadium.shadow, before.stadium.shadow);
    EXPECT_EQ(during.stadium.glass, before.stadium.glass);
    EXPECT_EQ(during.stadium.nonParallel, before.stadium.nonParallel);
    EXPECT_EQ(during.players, before.players);
    EXPECT_EQ(during.letterBox, before.letterBox);
    EXPECT_EQ(during.depth, before.depth);

    // The match is ready: the hold lifts and the front end refreshes again.
    pFEManager->mDelay = 0;
    DadiDevice::m_RefreshBuffer = 1;
    RunFrames(1);
    EXPECT_EQ(loadingBarON, 0) << "with the screen refreshing again, the frame's end stops the animation";
    EXPECT_EQ(snapshot().stadium.draw, during.stadium.draw) << "that frame still skipped the drawing";
    during = snapshot();

    RunFrames(1);
    Counts after = snapshot();
    EXPECT_EQ(after.stadium.nonEvents, during.stadium.nonEvents + 1);
    EXPECT_EQ(after.stadium.draw, during.stadium.draw + 1);
    EXPECT_EQ(after.stadium.icePlanes, during.stadium.icePlanes + 1);
    EXPECT_EQ(after.stadium.crowd, during.stadium.crowd + 1);
    EXPECT_EQ(after.stadium.shadow, during.stadium.shadow + 1);
    EXPECT_EQ(after.stadium.glass, during.stadium.glass + 1);
    EXPECT_EQ(after.players, during.players + 1);
    EXPECT_EQ(after.letterBox, during.letterBox + 1);
    EXPECT_EQ(after.depth, during.depth + 1);

    pTaskManager->NewState(nTS_FRONTEND, 65535, 0);
    RunFrames(1);
    ASSERT_EQ(pTaskManager->GetState(), nTS_FRONTEND);
}
