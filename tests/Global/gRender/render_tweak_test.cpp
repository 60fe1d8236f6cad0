// The per-frame detail options by camera and zoom, and the match's render
// set-up and tear-down.
#include <gtest/gtest.h>

#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/src/stadium/Scratches.h"
#include "psx2/src/stadium/Stadium.h"

namespace {

// Checks which detail options the renderer picks for a frame, then that a match's render set-up
// and tear-down leave the expected global state. The fixture swaps the game's global managers for
// its own, starts in live play, and puts the old ones back afterwards. A case sets a camera and
// zoom, has the options worked out for one frame, and compares the six results, gathered in one
// struct, with the expected row. The set-up test runs outside the fixture, so it saves and
// restores what it touches by itself.
struct Options {
    int lod;
    bool lowFace, lowJersey, blur, reflections, scratches;
};

// The values are matched to the fields by position. Five of them are bool, so swapping two calls
// would still compile and would only show up as wrong results.
Options Current()
{
    return {RenderTweak::GetPlayerModelLOD(), RenderTweak::UseLowResFace(),  RenderTweak::UseLowResJersey(),
            RenderTweak::PerformShadowBlur(), RenderTweak::RenderPlayerReflections(), RenderTweak::RenderIceScratches()};
}

// Starts each test in a live match with full geometry off, the state in which the camera and zoom
// tables apply. Tests then change one condition at a time.
class RenderTweakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEvents = pEventManager;
        savedTasks = pTaskManager;
        savedFE = pFEManager;
        savedDB = cDBGame::mDBGameInstance;
        savedCamera = tCameraManager::gameCamera;
        savedFullgeom = fullgeom;

        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        pFEManager = &frontEnd;
        frontEnd.mContext = eFE_IN_GAME;
        settings = {};
        game.mGameSettings = &settings;
        cDBGame::mDBGameInstance = &game;
        fullgeom = 0;
    }
    void TearDown() override
    {
        // The settings member is declared after the game and so is destroyed before it. Detaching
        // it here keeps the game from holding a dangling pointer during its own destruction.
        game.mGameSettings = nullptr;
        delete tasks;
        delete events;
        // The saved pointers go back after the deletes, so no global is left pointing at a deleted
        // manager.
        pEventManager = savedEvents;
        pTaskManager = savedTasks;
        pFEManager = savedFE;
        cDBGame::mDBGameInstance = savedDB;
        tCameraManager::gameCamera = savedCamera;
        fullgeom = savedFullgeom;
    }

    // The inputs must be written before the options are computed, because the getters are read
    // straight after. The zoom always goes into the fixture's settings, even when a test has
    // detached them from the game.
    Options At(int camera, int zoom)
    {
        tCameraManager::gameCamera = camera;
        settings.cameraZoom = static_cast<uint16_t>(zoom);
        RenderTweak::SetOptionsForThisFrame();
        return Current();
    }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    cFEManager frontEnd;
    cDBGame game;
    tGameSettings settings = {};

    tEventManager* savedEvents = nullptr;
    tTaskManager* savedTasks = nullptr;
    cFEManager* savedFE = nullptr;
    cDBGame* savedDB = nullptr;
    int savedCamera = 0;
    int savedFullgeom = 0;
};

// Uses EXPECT throughout, so one bad row reports every field that differs, each labelled with the
// case's name.
void ExpectOptions(const Options& got, const Options& want, const char* what)
{
    EXPECT_EQ(got.lod, want.lod) << what;
    EXPECT_EQ(got.lowFace, want.lowFace) << what;
    EXPECT_EQ(got.lowJersey, want.lowJersey) << what;
    EXPECT_EQ(got.blur, want.blur) << what;
    EXPECT_EQ(got.reflections, want.reflections) << what;
    EXPECT_EQ(got.scratches, want.scratches) << what;
}

// Rows sit on both sides of each limit, which is inclusive: for the side camera zoom 2 still gives
// PM_LOW and zoom 3 gives PM_MEDIUM, while the low face holds at 10 and ends at 11.
TEST_F(RenderTweakTest, LiveMatchTakesTheGameCameraTableByZoom)
{
    const struct {
        const char* what;
        int camera, zoom;
        Options want;
    } cases[] = {
        // The side camera saves the model and the jersey up to zoom 2 and
        // the face all the way; the effects stay on from zoom 1.
        {"side, zoom 2", cs_SIDE, 2, {PM_LOW, true, true, true, true, true}},
        {"side, zoom 3", cs_SIDE, 3, {PM_MEDIUM, true, false, true, true, true}},
        {"side, zoom 10", cs_SIDE, 10, {PM_MEDIUM, true, false, true, true, true}},
        {"side, zoom 11", cs_SIDE, 11, {PM_MEDIUM, false, false, true, true, true}},
        {"side, zoom 0", cs_SIDE, 0, {PM_LOW, true, true, false, false, false}},
        {"overhead, zoom 2", cs_OVERHEAD, 2, {PM_LOW, true, true, true, true, true}},
        {"overhead, zoom 3", cs_OVERHEAD, 3, {PM_MEDIUM, true, false, true, true, true}},
        // The ice camera keeps everything low up to zoom 10.
        {"ice, zoom 4", cs_ICE, 4, {PM_LOW, true, true, true, true, true}},
        {"ice, zoom 11", cs_ICE, 11, {PM_MEDIUM, false, false, true, true, true}},
        // The cameras without a table of their own take the side camera's.
        {"experimental, zoom 2", cs_EXPERIMENTAL, 2, {PM_LOW, true, true, true, true, true}},
        {"experimental, zoom 4", cs_EXPERIMENTAL, 4, {PM_MEDIUM, true, false, true, true, true}},
        {"skills, zoom 2", cs_SKILLSCOMP, 2, {PM_LOW, true, true, true, true, true}},
        {"skills, zoom 3", cs_SKILLSCOMP, 3, {PM_MEDIUM, true, false, true, true, true}},
    };
    for (const auto& c : cases)
        ExpectOptions(At(c.camera, c.zoom), c.want, c.what);
}

TEST_F(RenderTweakTest, OutsideLivePlayEveryLimitIsTheCinematicOne)
{
    // Every limit of the cinematic table is -1 at zoom 10: medium model,
    // full faces and jerseys, every effect on, whatever the camera or zoom.
    const Options cinematic = {PM_MEDIUM, false, false, true, true, true};
    for (int state : {nTS_FRONTEND, nTS_USERREPLAY, nTS_USERPAUSE, nTS_INTERMISSION}) {
        tasks->nCurrentState = state;
        // Side camera at zoom 0 is the sharpest probe: in live play it gives PM_LOW, low face and
        // jersey and no effects, so all six fields differ from the cinematic row.
        ExpectOptions(At(cs_SIDE, 0), cinematic, "not in live play");
    }
    // The front end's own context reads the same table.
    frontEnd.mContext = eFE_FRONT_END;
    tasks->nCurrentState = nTS_FRONTEND;
    ExpectOptions(At(cs_ICE, 2), cinematic, "front end");
}

// Zoom 2 is used because the side camera would otherwise give PM_LOW with low face and jersey.
// Both non-zero values of the switch must override that.
TEST_F(RenderTweakTest, FullGeometryDrawsTheFullModel)
{
    const Options full = {PM_HIGH, false, false, true, true, true};
    for (int camera : {cs_ICE, cs_SIDE, cs_OVERHEAD, cs_EXPERIMENTAL})
        for (int value : {1, 2}) {
            fullgeom = value;
            ExpectOptions(At(camera, 2), full, "full geometry");
        }
    // The loop leaves the value at 2, so it is set again. Without the switch the front end would
    // give PM_MEDIUM, which is why PM_HIGH proves the override.
    fullgeom = 1;
    tasks->nCurrentState = nTS_FRONTEND;
    EXPECT_EQ(At(cs_SIDE, 2).lod, PM_HIGH) << "in the front end too";
}

TEST_F(RenderTweakTest, WithNothingToAskTheOptionsAreCleared)
{
    // Fills the options first, with the low face, low jersey and all effects on, so the next check
    // sees them being cleared and not merely never set.
    At(cs_SIDE, 2);
    pFEManager = nullptr;
    ExpectOptions(At(cs_SIDE, 2), {PM_HIGH, false, false, false, false, false}, "no front end");
    pFEManager = &frontEnd;
    EXPECT_EQ(At(cs_SIDE, 2).lod, PM_LOW) << "the front end back, the table again";
}

TEST_F(RenderTweakTest, MatchWithoutSettingsTakesTheCinematicZoom)
{
    // The zoom of 0 passed below no longer reaches the game. Had it been read, the row would be
    // PM_LOW with no effects; the low face in turn tells the side table from the cinematic one.
    game.mGameSettings = nullptr;
    ExpectOptions(At(cs_SIDE, 0), {PM_MEDIUM, true, false, true, true, true}, "side table at zoom 10");
}

TEST_F(RenderTweakTest, ShadowsFadeByTheLowResolutionFactor)
{
    EXPECT_FLOAT_EQ(RenderTweak::GetShadowScalingFactor(), 0.15f);
}

// ---------------------------------------------------------------------------

TEST(RenderGameSetUp, MatchSetUpClearsScratchesSetsUpTheChosenArenaAndWiresTheNets)
{
    cFEManager frontEnd;
    cFEManager* savedFE = pFEManager;
    pFEManager = &frontEnd;
    frontEnd.SetArenaIndex(82);
    NetStripSender savedFull = renderNetStripFull, savedFast = renderNetStripFast;
    // Emptied first, so that finding them non-null later proves the set-up filled them in.
    renderNetStripFull = nullptr;
    renderNetStripFast = nullptr;

    // A line each skate was drawing when the last match ended.
    scratchStrip* stale = reinterpret_cast<scratchStrip*>(&frontEnd);
    // The address only has to be non-null, as the test compares these pointers and never follows
    // them. The entries cover both teams and both skates.
    scratchDataHOME[0].pStripCurrent[SS_LEFT] = stale;
    scratchDataHOME[5].pStripCurrent[SS_RIGHT] = stale;
    scratchDataAWAY[3].pStripCurrent[SS_LEFT] = stale;
    scratchDataAWAY[3].nPointCount[SS_LEFT] = 7;

    // The counters are global and may already have been raised by other tests, so the checks
    // compare with this copy and not with fixed totals.
    const tStadiumCounts before = gStadiumCounts;
    RenderGameINIT();
    EXPECT_TRUE(RenderGameIsSetUp());
    for (int k = 0; k < NUM_SCRATCH_PLAYERS; ++k)
        for (int s : {SS_LEFT, SS_RIGHT}) {
            EXPECT_EQ(scratchDataHOME[k].pStripCurrent[s], nullptr) << k;
            EXPECT_EQ(scratchDataAWAY[k].pStripCurrent[s], nullptr) << k;
        }
    EXPECT_EQ(scratchDataAWAY[3].nPointCount[SS_LEFT], 7) << "only the lines being drawn are let go";
    EXPECT_EQ(gStadiumCounts.setUp, before.setUp + 1);
    EXPECT_EQ(gStadiumCounts.lastSetUp, 82u);
    // Set-up must not run a clean-up, and the tear-down below must not run another set-up: each
    // call moves just its own counter, by one.
    EXPECT_EQ(gStadiumCounts.cleanUp, before.cleanUp);
    EXPECT_NE(renderNetStripFull, nullptr);
    EXPECT_NE(renderNetStripFast, nullptr);

    RenderGameDESTROY();
    EXPECT_FALSE(RenderGameIsSetUp());
    EXPECT_EQ(gStadiumCounts.cleanUp, before.cleanUp + 1);
    EXPECT_EQ(gStadiumCounts.setUp, before.setUp + 1);

    // The set-up kept this count on purpose, so the test has to undo it by hand. The strip
    // pointers need no such step, having been cleared already. Only EXPECT is used above, so a
    // failed check still reaches these restores.
    scratchDataAWAY[3].nPointCount[SS_LEFT] = 0;
    renderNetStripFull = savedFull;
    renderNetStripFast = savedFast;
    pFEManager = savedFE;
}

}  // namespace
