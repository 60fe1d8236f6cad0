// The light manager: which lights the arena shows at each moment. Its
// registration, the event table's effects on the light set, the goal light at
// the scoring end, the period lights across a pause, the replayed net lights,
// the dim-to-bright ramp, the light map of the arena's geometry and the
// "default" set brightened once per light-map load, so that two matches
// light alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/lights/IndepLights.h"
#include "Global/src/lights/LightManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tests/Global/lights/SquareTextures.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/EffectsFiles.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

// The least of a match that the light manager asks about: its kind.
class LightsTestGame : public tGame {
public:
    explicit LightsTestGame(int type) : m_nType(type) {}
    int GetGameType() const override { return m_nType; }
    void DrawTask() override {}
    void DrawPuck() override {}
    void DrawNets() override {}
    int GameEventHandler(tEvent*) override { return 0; }
    void MainLoopTask(tTask*, float, float) override {}
    int m_nType;
};

class LightManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        initializeData = true;
        JustEnteredArena = true;
        NotScaledYet = true;
        WasJustInPause = false;
        DimmerStatus = 0;
        LastSetting = 0;
        tLightManager::mDimLit = false;
        tLightManager::mGameControlsLighting = false;
        gpLightingDataSource = &gBuiltInLightingData;
        gLights.Init();
        manager = new tLightManager;
    }
    void TearDown() override
    {
        EndMatch();
        delete manager;
        gLights.Init();
        gpLightingDataSource = &gBuiltInLightingData;
        ReloadLightingData();
        delete tasks;
        pTaskManager = nullptr;
        delete events;
    }

    // A match of that kind with both sides (home attacking +y unless told
    // otherwise), the puck and both goals.
    void StartMatch(int type, int homeDirection = 1)
    {
        game = new LightsTestGame(type);
        pTheGame = game;
        CreateNets();
        home.m_nDirection = homeDirection;
        away.m_nDirection = -homeDirection;
        pHome = &home;
        pAway = &away;
        puck = new tPuck;
        pPuck = puck;
    }
    void EndMatch()
    {
        if (game == nullptr)
            return;
        delete puck;
        pPuck = nullptr;
        puck = nullptr;
        pHome = pAway = nullptr;
        DestroyNets();
        pTheGame = nullptr;
        delete game;
        game = nullptr;
    }

    void Send(tEventType type, int team = 0, int subType = 0)
    {
        tEvent event;
        event.m_type = type;
        event.Team = team;
        event.SubType = subType;
        manager->EventHandler(&event);
    }
    void Frame(float dt) { tLightManager::UpdateTask(nullptr, 0.0f, dt); }

    // Positions of the active lights, in list order.
    static std::vector<bVector3> LightPositions()
    {
        std::vector<bVector3> out;
        for (IndepLight* l = gLights.activeLights.GetFirst(); l; l = gLights.activeLights.GetNextOf(l))
            out.push_back(l->position);
        return out;
    }
    static bool HasLightAt(float x, float y)
    {
        for (const bVector3& p : LightPositions())
            if (p.x == x && p.y == y)
                return true;
        return false;
    }
    static bool GoalLightShows() { return HasLightAt(0.535f, 17.4f) || HasLightAt(0.535f, -17.4f); }
    static bool PeriodLightsShow() { return HasLightAt(-0.455f, 17.4f) && HasLightAt(-0.455f, -17.4f); }
    static bool AnyPeriodLight() { return HasLightAt(-0.455f, 17.4f) || HasLightAt(-0.455f, -17.4f); }
    static float Ambient(int index, int channel) { return gLights.globalAmbient[index][channel]; }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tLightManager* manager = nullptr;
    LightsTestGame* game = nullptr;
    tTeam home, away;
    tPuck* puck = nullptr;
};

TEST_F(LightManagerTest, ListensToVisualEffectsEventsAndRunsTwoTasks)
{
    ASSERT_NE(manager->pEventHandler, nullptr);
    EXPECT_EQ(manager->pEventHandler->m_Priority, 1);
    EXPECT_EQ(manager->pEventHandler->m_DestMask, static_cast<int>(ED_VISUAL_EFFECTS));
    EXPECT_EQ(manager->pEventHandler->m_Permanent, 1);
    ASSERT_NE(manager->pUpdateTask, nullptr);
    ASSERT_NE(manager->pDrawTask, nullptr);
    EXPECT_STREQ(manager->pUpdateTask->szName, "Light Manager Update");
    EXPECT_STREQ(manager->pDrawTask->szName, "Light Manager Draw");

    // A goal posted on the bus reaches it.
    StartMatch(GT_NORMAL);
    pEventManager->MakeEvent(ET_GOAL)->Team = 0;
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    EXPECT_TRUE(HasLightAt(0.535f, 17.4f));
}

TEST_F(LightManagerTest, EventTableSwitchesTheNetLights)
{
    StartMatch(GT_NORMAL);
    const struct {
        tEventType type;
        int subType;
        bool goalStays, periodStays;
    } cases[] = {
        {ET_TURNOFF_GOAL_LIGHTS, 0, false, true},
        {ET_NORMAL_LIGHT, 0, false, false},
        {ET_FACEOFFLINEUP, 0, false, false},
        {ET_PERIOD_START, 0, false, false},
        {ET_LEAVE_ARENA, 0, false, false},
        {ET_NEW_STATE, nTS_INTERMISSION, false, false},
        {ET_NEW_STATE, nTS_USERPAUSE, true, true},
        {ET_NEW_STATE, nTS_INGAME, true, true},
        {ET_WHISTLE_BLOWN, FR_ICING, true, true},  // not a period's end
        {ET_ARENA_SELECTED, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "event " << c.type << " sub-type " << c.subType);
        Send(ET_WHISTLE_BLOWN, 0, FR_PERIOD_OVER);
        Send(ET_GOAL, 0);
        ASSERT_TRUE(GoalLightShows());
        ASSERT_TRUE(PeriodLightsShow());
        ASSERT_EQ(pNegativeNet->uGoalLightState, 2u);
        Send(c.type, 0, c.subType);
        EXPECT_EQ(GoalLightShows(), c.goalStays);
        EXPECT_EQ(PeriodLightsShow(), c.periodStays);
        EXPECT_EQ(AnyPeriodLight(), c.periodStays);
        if (!c.goalStays && !c.periodStays) {
            EXPECT_EQ(pPositiveNet->uGoalLightState, 0u);
            EXPECT_EQ(pNegativeNet->uGoalLightState, 0u);
        }
        Send(ET_NORMAL_LIGHT);
    }
    // The game's end shows the period lights too, and marks both nets.
    Send(ET_WHISTLE_BLOWN, 0, FR_GAME_OVER);
    EXPECT_TRUE(PeriodLightsShow());
    EXPECT_EQ(pPositiveNet->uGoalLightState, 2u);
    EXPECT_EQ(pNegativeNet->uGoalLightState, 2u);
}

TEST_F(LightManagerTest, GoalLightAtTheScoringEndOnlyOnce)
{
    StartMatch(GT_NORMAL, 1);
    // Home attacks +y: its goal lights the positive end.
    Send(ET_GOAL, 0);
    EXPECT_TRUE(HasLightAt(0.535f, 17.4f));
    EXPECT_FALSE(HasLightAt(0.535f, -17.4f));
    EXPECT_EQ(pPositiveNet->uGoalLightState, 1u);
    EXPECT_EQ(pNegativeNet->uGoalLightState, 0u);
    // The away side's goal replaces it at the other end: one goal light.
    Send(ET_SHOOTOUT_GOAL, 1);
    EXPECT_TRUE(HasLightAt(0.535f, -17.4f));
    EXPECT_FALSE(HasLightAt(0.535f, 17.4f));
    EXPECT_EQ(gLights.numLights, 1);
    EXPECT_EQ(pNegativeNet->uGoalLightState, 1u);
    EXPECT_EQ(lastGoalEvent.Team, 1);

    // After the sides change ends, home scores at the negative end.
    home.m_nDirection = -1;
    Send(ET_GOAL, 0);
    EXPECT_TRUE(HasLightAt(0.535f, -17.4f));
    EXPECT_EQ(gLights.numLights, 1);
}

TEST_F(LightManagerTest, HockeySchoolKeepsItsLightsAndNeverStartsDim)
{
    StartMatch(GT_TUTORIAL);
    Send(ET_ENTER_ARENA);
    Send(ET_READY_TO_ROCK);
    EXPECT_FALSE(tLightManager::mDimLit);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 110.0f);  // the bright set's players
    Send(ET_WHISTLE_BLOWN, 0, FR_PERIOD_OVER);
    Send(ET_NEW_STATE, 0, nTS_INTERMISSION);
    EXPECT_TRUE(PeriodLightsShow());
}

TEST_F(LightManagerTest, EnteringTheArenaAndTheFrontEnd)
{
    Send(ET_ENTER_ARENA);
    EXPECT_TRUE(tLightManager::mGameControlsLighting);
    EXPECT_TRUE(JustEnteredArena);
    ASSERT_EQ(gLights.numLights, 1);
    IndepLight* main = gLights.GetLight(StadiumLightHandle);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->position.z, 7.0f);
    EXPECT_EQ(main->range, 30.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Ambient(i, 2), 110.0f);

    Send(ET_ENTER_FRONTEND);
    EXPECT_FALSE(tLightManager::mGameControlsLighting);
    ASSERT_EQ(gLights.numLights, 1);
    IndepLight* fe = gLights.GetLight(FELightHandle);
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->type, eLIGHT_DIRECTIONAL);
    EXPECT_EQ(gLights.ambientMapTexture, nullptr);
}

// The first showing of a regular match is the dim set until the intro
// animatic ends; then the lights come up to the bright set over half a
// second, an environment applied every frame, the bright set once at the end.
TEST_F(LightManagerTest, DimmerRampsToBrightInHalfASecond)
{
    StartMatch(GT_NORMAL);
    Send(ET_ENTER_ARENA);
    Send(ET_READY_TO_ROCK);
    ASSERT_TRUE(tLightManager::mDimLit);
    EXPECT_FALSE(JustEnteredArena);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 60.0f);
    ASSERT_NE(gLights.GetLight(StadiumLightHandle), nullptr);
    EXPECT_FLOAT_EQ(gLights.GetLight(StadiumLightHandle)->colour.x, 24.0f);

    // However long the dim set shows, the ramp waits for the animatic.
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 60.0f);
    EXPECT_EQ(DimmerStatus, 0);

    Send(ET_ANIMATIC_ENDED);
    EXPECT_FALSE(tLightManager::mDimLit);
    EXPECT_EQ(DimmerStatus, 1);
    Frame(0.25f);
    EXPECT_EQ(LastSetting, 3);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 85.0f);  // halfway from 60 to 110
    EXPECT_FLOAT_EQ(Ambient(0, 0), 60.0f + (133.0f - 60.0f) * 0.5f);
    EXPECT_FLOAT_EQ(gLights.GetLight(StadiumLightHandle)->colour.x, 37.0f);
    Frame(0.25f);  // exactly the ramp's length: still ramping
    EXPECT_EQ(DimmerStatus, 1);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 110.0f);
    Frame(0.01f);
    EXPECT_EQ(LastSetting, 2);
    EXPECT_EQ(DimmerStatus, 0);
    EXPECT_FLOAT_EQ(Ambient(0, 0), 133.0f);
    EXPECT_FLOAT_EQ(gLights.GetLight(StadiumLightHandle)->colour.x, 50.0f);

    // A second ready-to-rock in the same arena shows the bright set at once.
    Send(ET_READY_TO_ROCK);
    EXPECT_FALSE(tLightManager::mDimLit);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 110.0f);

    // The arena scripts' lights-off drops back to dim and re-arms the ramp.
    Send(ET_ANIM_LIGHTS_OFF);
    EXPECT_TRUE(tLightManager::mDimLit);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 60.0f);
    Send(ET_ANIM_LIGHTS_ON);
    EXPECT_EQ(DimmerStatus, 1);
    Frame(0.3f);
    Frame(0.3f);
    EXPECT_EQ(DimmerStatus, 0);
    EXPECT_FLOAT_EQ(Ambient(1, 0), 110.0f);
}

TEST_F(LightManagerTest, EnvironmentChangesTakeAwayTheNetLights)
{
    StartMatch(GT_NORMAL);
    Send(ET_GOAL, 0);
    ASSERT_TRUE(GoalLightShows());
    JustEnteredArena = false;
    Send(ET_READY_TO_ROCK);
    EXPECT_FALSE(GoalLightShows());
    EXPECT_EQ(gLights.numLights, 1);
}

// Pausing keeps the nets' light states; resuming re-creates the lights.
TEST_F(LightManagerTest, PauseAndResumeRestoreTheNetLights)
{
    StartMatch(GT_NORMAL);
    Send(ET_WHISTLE_BLOWN, 0, FR_PERIOD_OVER);
    tasks->nCurrentState = nTS_USERPAUSE;
    Frame(0.0f);
    EXPECT_TRUE(WasJustInPause);
    EXPECT_EQ(prePause_Net0State, 2u);
    gLights.RemoveAllLights();
    tasks->nCurrentState = nTS_INGAME;
    Frame(0.0f);
    EXPECT_FALSE(WasJustInPause);
    EXPECT_TRUE(PeriodLightsShow());

    // A goal light at the positive end comes back at that end.
    Send(ET_NORMAL_LIGHT);
    Send(ET_GOAL, 0);
    tasks->nCurrentState = nTS_USERPAUSE;
    Frame(0.0f);
    gLights.RemoveAllLights();
    tasks->nCurrentState = nTS_INGAME;
    Frame(0.0f);
    EXPECT_TRUE(HasLightAt(0.535f, 17.4f));
    EXPECT_EQ(gLights.numLights, 1);

    // No net light before the pause: every net light off after it.
    Send(ET_NORMAL_LIGHT);
    tasks->nCurrentState = nTS_USERPAUSE;
    Frame(0.0f);
    PeriodLight0Handle = gLights.AddLight(&PeriodLight0);
    tasks->nCurrentState = nTS_INGAME;
    Frame(0.0f);
    EXPECT_EQ(gLights.numLights, 0);
}

// During a replay the recorded net states drive the lights: one event per
// change of the pair, none while it holds.
TEST_F(LightManagerTest, ReplayedNetStatesPostOneEventPerChange)
{
    StartMatch(GT_NORMAL);
    Send(ET_GOAL, 1);
    tDrawableNet net0(1), net1(-1);
    auto posted = [] {
        int n = 0;
        for (tEvent* e = tEventManager::PostedEventList.GetFirst(); e;
             e = tEventManager::PostedEventList.GetNextOf(e))
            ++n;
        return n;
    };
    auto deliver = [] { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); };
    Send(ET_NORMAL_LIGHT);
    ASSERT_EQ(gLights.numLights, 0);

    manager->UpdateReplayNetLights(&net0, &net1);
    EXPECT_EQ(posted(), 0);
    net1.uGoalLightState = 1;
    manager->UpdateReplayNetLights(&net0, &net1);
    EXPECT_EQ(posted(), 1);
    manager->UpdateReplayNetLights(&net0, &net1);
    EXPECT_EQ(posted(), 1);
    deliver();
    // The replayed goal is the away side's, as recorded: the negative end.
    EXPECT_TRUE(HasLightAt(0.535f, -17.4f));

    net1.uGoalLightState = 0;
    manager->UpdateReplayNetLights(&net0, &net1);
    EXPECT_EQ(posted(), 1);
    deliver();
    EXPECT_FALSE(GoalLightShows());

    net0.uGoalLightState = net1.uGoalLightState = 2;
    manager->UpdateReplayNetLights(&net0, &net1);
    deliver();
    EXPECT_TRUE(PeriodLightsShow());
    manager->UpdateReplayNetLights(&net0, nullptr);
    EXPECT_EQ(posted(), 0);
}

// The light-map texture of the arena's geometry name, 4 x 4.
class LightMapLoadTest : public LightManagerTest {
protected:
    void SetUp() override
    {
        LightManagerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadSquareTextures("lightmapload", "rink.ps2", {"rink"}, 4, 0x40));
    }
    void TearDown() override
    {
        theInventory.FlushInventory("lightmapload");
        LightManagerTest::TearDown();
    }
};

TEST_F(LightMapLoadTest, MapOfTheArenasGeometryName)
{
    const struct {
        unsigned arena;
        const char* name;
    } cases[] = {{0, "rink"}, {79, "rink"}, {80, "school"}, {81, "park"}, {82, "pond"}, {83, "roller"}};
    for (const auto& c : cases) {
        manager->LoadAmbientLightMap(c.arena);
        EXPECT_STREQ(currentLightMapName, c.name);
        EXPECT_EQ(std::string(currentLightMap), std::string("stadii\\lightmap\\") + c.name + ".ps2");
    }
    // The arena's own map is installed over the fixed box; an arena whose
    // map is missing keeps the one before.
    manager->LoadAmbientLightMap(12);
    ASSERT_NE(gLights.ambientMapTexture, nullptr);
    EXPECT_EQ(gLights.ambientMapMin.x, -40.0f);
    EXPECT_EQ(gLights.ambientMapMin.y, -52.0f);
    EXPECT_EQ(gLights.ambientMapMax.x, 42.0f);
    EXPECT_EQ(gLights.ambientMapMax.y, 50.0f);
    DadiTexture* map = gLights.ambientMapTexture;
    manager->LoadAmbientLightMap(83);
    EXPECT_EQ(gLights.ambientMapTexture, map);

    // Leaving the arena takes the map away.
    Send(ET_LEAVE_ARENA);
    EXPECT_EQ(gLights.ambientMapTexture, nullptr);
}

// Effects data holding only "default" records: both sets use them, and the
// rink ambient is brightened once per light-map load, not once per reading.
TEST_F(LightMapLoadTest, DefaultRecordBrightenedOncePerLoadAndMatchesLightAlike)
{
    tLightingData onlyDefault = {};
    onlyDefault.numStadiumLights = 1;
    std::strcpy(onlyDefault.stadiumNames[0], "default");
    onlyDefault.stadiumLights[0] = gBuiltInLightingData.stadiumLights[0];
    onlyDefault.stadiumLights[0].RinkAmbient = 0x96787800u;  // (150, 120, 120)
    gpLightingDataSource = &onlyDefault;

    auto match = [this](const char* trace) {
        SCOPED_TRACE(trace);
        StartMatch(GT_NORMAL);
        Send(ET_ENTER_ARENA);
        manager->LoadAmbientLightMap(3);
        Send(ET_READY_TO_ROCK);
        // The dim set is the same record.
        EXPECT_TRUE(tLightManager::mDimLit);
        EXPECT_FLOAT_EQ(Ambient(0, 0), 181.0f);  // 150 x 1.21, truncated
        EXPECT_FLOAT_EQ(Ambient(0, 1), 140.0f);  // 120 x 1.17
        EXPECT_FLOAT_EQ(Ambient(0, 2), 140.0f);
        Send(ET_READY_TO_ROCK);  // read again: not brightened again
        EXPECT_FLOAT_EQ(Ambient(0, 0), 181.0f);
        EXPECT_FLOAT_EQ(brightEnvironment.Ambient[0].y, 140.0f);
        EXPECT_FLOAT_EQ(dimEnvironment.Ambient[0].y, 140.0f);
        EXPECT_FLOAT_EQ(brightEnvironment.AmbientScale, 181.0f / 128.0f);
        Send(ET_LEAVE_ARENA);
        EndMatch();
    };
    match("first match");
    match("second match");

    // Brightening stops at full.
    onlyDefault.stadiumLights[0].RinkAmbient = 0xF0F0F000u;
    manager->LoadAmbientLightMap(3);
    JustEnteredArena = false;
    Send(ET_READY_TO_ROCK);
    EXPECT_FLOAT_EQ(Ambient(0, 0), 255.0f);
    EXPECT_FLOAT_EQ(Ambient(0, 1), 255.0f);
}

TEST_F(LightManagerTest, MissingRecordsNeverApplyAnEnvironment)
{
    tLightingData none = {};
    gpLightingDataSource = &none;
    ReloadLightingData();
    Send(ET_ENTER_ARENA);
    const int lights = gLights.numLights;
    Send(ET_READY_TO_ROCK);
    EXPECT_FALSE(brightEnvironment.Valid);
    EXPECT_FALSE(dimEnvironment.Valid);
    EXPECT_EQ(gLights.numLights, lights);
    EXPECT_FLOAT_EQ(Ambient(0, 0), 110.0f);  // the arena's entry values stand
    // Without GameLights records the built-in goal light stands.
    EXPECT_EQ(manager->SetupGameLightsFromPyrodane(), nullptr);
    EXPECT_EQ(GoalLight0.colour.x, 144.0f);
}

TEST_F(LightManagerTest, GameLightsRecordSetsBothEnds)
{
    tLightingData data = gBuiltInLightingData;
    GameLights& g = data.gameLights[0];
    g.goalLight = 0xFF102000u;
    g.goalPosY = 20.0f;
    g.goalFlarePosY = 21.0f;
    g.goalHotSpot = 2.0f;
    g.goalFallOff = 9.0f;
    g.periodPosY = 19.0f;
    gpLightingDataSource = &data;
    ReloadLightingData();
    Send(ET_ENTER_ARENA);
    ASSERT_NE(manager->SetupGameLightsFromPyrodane(), nullptr);
    EXPECT_EQ(GoalLight0.colour.x, 255.0f);
    EXPECT_EQ(GoalLight0.colour.y, 16.0f);
    EXPECT_EQ(GoalLight0.colour.z, 32.0f);
    EXPECT_EQ(GoalLight0.position.y, 20.0f);
    EXPECT_EQ(GoalLight1.position.y, -20.0f);
    EXPECT_EQ(GoalLight1.flarePos.y, -21.0f);
    EXPECT_EQ(GoalLight0.fallOff, 2.0f);
    EXPECT_EQ(GoalLight0.range, 9.0f);
    EXPECT_EQ(GoalLight0.flareType, FT_LensFlare);
    EXPECT_EQ(GoalLight0.influence, static_cast<unsigned>(LIGHT_FULLPLAYERS));
    EXPECT_EQ(PeriodLight1.position.y, -19.0f);
}

TEST_F(LightManagerTest, ScaleToAndLocalizeNormal)
{
    bVector3 zero(0.0f, 0.0f, 0.0f);
    tLightManager::vScaleTo(zero, 5.0f);
    EXPECT_EQ(zero.z, 1.0f);
    bVector3 v(3.0f, 0.0f, 4.0f);
    tLightManager::vScaleTo(v, 10.0f);
    EXPECT_FLOAT_EQ(v.x, 6.0f);
    EXPECT_FLOAT_EQ(v.z, 8.0f);

    bMatrix4x4 m{};
    m.m12 = 1.0f;  // row 0: (0, 1, 0)
    m.m21 = -1.0f;  // row 1: (-1, 0, 0)
    m.m33 = 1.0f;
    m.m41 = 100.0f;  // translation plays no part for a normal
    bVector3 n(1.0f, 2.0f, 3.0f), out;
    tLightManager::LocalizeNormal(out, n, m);
    EXPECT_EQ(out.x, 2.0f);
    EXPECT_EQ(out.y, -1.0f);
    EXPECT_EQ(out.z, 3.0f);
}

} // namespace

// The arena's lights come from the loaded effects files: their records
// replace the built-in sets of their kind, and a kind the files lack keeps
// the built-in ones.
TEST_F(LightManagerTest, TheLoadedEffectsFilesLightTheArena)
{
    SfxWriter w;
    w.Versions(std::vector<std::string>(std::begin(sfxfile::kVersionNames), std::end(sfxfile::kVersionNames)));
    StadiumLights arena = gBuiltInLightingData.stadiumLights[0];
    arena.RinkAmbient = 0x20406080u;
    w.Words("StadiumLights", "default", &arena, sizeof arena);
    const Bytes file = w.Finish();
    const int handle = PyrodaneLoader(file.data(), static_cast<int>(file.size()), "lights.sfx");
    ASSERT_GE(handle, 0);
    ReloadLightingData();
    const StadiumLights* found = FindStadiumLights("default");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->RinkAmbient, 0x20406080u);
    EXPECT_EQ(FindStadiumLights("pregame"), nullptr) << "the file's sets replace the built-in ones";
    EXPECT_NE(FindGameLights("default"), nullptr) << "no GameLights in the file: the built-in set stands";

    // A caller's own table is not overridden.
    tLightingData own = gBuiltInLightingData;
    gpLightingDataSource = &own;
    ReloadLightingData();
    EXPECT_NE(FindStadiumLights("pregame"), nullptr);
    PyrodaneRemove(handle);
}
