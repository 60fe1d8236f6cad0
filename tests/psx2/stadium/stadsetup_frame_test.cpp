// The arena's per-frame state and its events: fullgeom as cameras, fights
// and pauses move it, the camera cubes chosen by the gameplay camera, the
// fans' excitement, and the tables every arena is set up from.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"

namespace {

// A task manager in one state while it lives; 0: none at all.
struct InState {
    // Initialised before the constructor's body replaces pTaskManager, so the manager found on
    // entry can be put back.
    tTaskManager* saved = pTaskManager;
    tTaskManager* manager = nullptr;
    explicit InState(int state) { pTaskManager = state ? (manager = new tTaskManager(state)) : nullptr; }
    ~InState()
    {
        // With state 0 manager is still null, and deleting null does nothing, so that case needs
        // no branch.
        delete manager;
        pTaskManager = saved;
    }
    // A copy would delete the same manager twice and restore pTaskManager twice.
    InState(const InState&) = delete;
    InState& operator=(const InState&) = delete;
};

// Keeps the globals these tests write (fullgeom, the play sub-state, the camera's roof flag) and
// puts them back after each test, so that no test starts from what another left.
class StadSetupFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An event manager that is already there is used as it is; events then stays null, which
        // tells TearDown to leave it alone.
        if (pEventManager == nullptr)
            events = new tEventManager();
        savedFullgeom = fullgeom;
        savedSubState = tGame::ePlaySubState;
        controller = tCameraManager::GetCameraController();
        savedRoof = controller->bDrawRoof;
    }
    void TearDown() override
    {
        fullgeom = savedFullgeom;
        tGame::ePlaySubState = savedSubState;
        controller->bDrawRoof = savedRoof;
        // Deletes only what SetUp made, and clears the global so that the next SetUp makes a new
        // one instead of finding a dead pointer.
        if (events != nullptr) {
            delete events;
            pEventManager = nullptr;
        }
    }

    // One "Misc Stadium" run in that play sub-state.
    void Frame(tPlaySubState subState, bool roof)
    {
        // The roof flag and the sub-state are this run's inputs, so both are set before
        // RunStadiumNonEvents is called.
        controller->bDrawRoof = roof ? 1 : 0;
        tGame::ePlaySubState = subState;
        RunStadiumNonEvents(1.0f / 60.0f);
    }

    tEventManager* events = nullptr;
    int savedFullgeom = 0;
    tPlaySubState savedSubState = PSS_GAME_PLAY;
    tBaseCameraController* controller = nullptr;
    unsigned char savedRoof = 0;
};

TEST_F(StadSetupFrame, FullgeomFollowsTheRoofTheFightCinematicAndThePause)
{
    // Each row is two frames, previous then current, because the result depends on the sub-state
    // of the frame before. Two rows show it: with fullgeom 0, no roof and PSS_NIS current, coming
    // from PSS_FIGHT gives 2 and coming from PSS_GAME_PLAY gives 0. The 2 also outranks the roof's
    // 1, and a pause gives 0 whatever the camera shows.
    struct Case {
        const char* name;
        int before;
        tPlaySubState previous, current;
        bool roof;
        int state;
        int after;
    } cases[] = {
        {"live play, no roof", 0, PSS_GAME_PLAY, PSS_GAME_PLAY, false, nTS_INGAME, 0},
        {"a camera that shows the roof", 0, PSS_GAME_PLAY, PSS_GAME_PLAY, true, nTS_INGAME, 1},
        {"the roof goes again", 1, PSS_GAME_PLAY, PSS_GAME_PLAY, false, nTS_INGAME, 0},
        {"the cinematic after a fight", 0, PSS_FIGHT, PSS_NIS, false, nTS_INGAME, 2},
        {"the same from a roof camera", 1, PSS_FIGHT, PSS_NIS, true, nTS_INGAME, 2},
        {"the cinematic goes on", 2, PSS_NIS, PSS_NIS, false, nTS_INGAME, 2},
        {"back to a fight", 2, PSS_NIS, PSS_FIGHT, false, nTS_INGAME, 2},
        {"the cinematic is over", 2, PSS_NIS, PSS_GAME_PLAY, false, nTS_INGAME, 0},
        {"over, onto a roof camera", 2, PSS_NIS, PSS_WARP_TO_FACEOFF, true, nTS_INGAME, 1},
        {"a cinematic not after a fight", 0, PSS_GAME_PLAY, PSS_NIS, false, nTS_INGAME, 0},
        {"paused under the roof", 0, PSS_GAME_PLAY, PSS_GAME_PLAY, true, nTS_USERPAUSE, 0},
        {"paused in the fight cinematic", 0, PSS_FIGHT, PSS_NIS, false, nTS_USERPAUSE, 0},
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each row runs under a task manager in its own state, and the
        // old one is back before the next row.
        InState state(c.state);
        Frame(c.previous, c.roof);
        // Set after the first frame, since that frame may write fullgeom itself; the second frame
        // then starts from exactly the row's value.
        fullgeom = c.before;
        // Cleared so that a 1 found below was set by the second frame and not left over from the
        // first.
        crowdHandler.m_AllVisible = 0;
        Frame(c.current, c.roof);
        EXPECT_EQ(fullgeom, c.after) << c.name;
        // Both 1 and 2 must show the whole crowd. The paused rows check fullgeom alone.
        if (c.state == nTS_INGAME) {
            EXPECT_EQ(crowdHandler.m_AllVisible, c.after != 0 ? 1 : 0) << c.name << ": the whole crowd shows";
        }
    }
}

// A subclass standing for the match object: only its kind is asked.
class KindOfGame : public tGame {
public:
    explicit KindOfGame(int type) : mType(type) {}
    int GetGameType() const override { return mType; }
    void DrawTask() override {}
    void DrawPuck() override {}
    void DrawNets() override {}
    int GameEventHandler(tEvent*) override { return 0; }
    void MainLoopTask(tTask*, float, float) override {}

private:
    int mType;
};

TEST_F(StadSetupFrame, ANewGameplayCameraSelectsItsCubesInTheNextFrame)
{
    tGame* savedGame = pTheGame;
    // The game lives on this test's stack, so pTheGame has to be put back before the test returns.
    KindOfGame game(GT_NORMAL);
    pTheGame = &game;
    const int savedCamera = tCameraManager::gameCamera;
    // No step uses camera -1, so the first step counts as a change of camera too.
    nLastFrameCameraIndex = -1;
    struct Step {
        int camera;
        // Neighbouring steps never share a camera, so each one is a change; camera 1 comes twice
        // to show that its cubes are chosen again after others were in use.
        TwoCubes* cubes;
    } steps[] = {{1, &CameraCubes.sideCubes}, {0, &CameraCubes.iceCubes}, {2, &CameraCubes.overheadCubes},
                 {1, &CameraCubes.sideCubes}};
    for (const Step& s : steps) {
        tCameraManager::gameCamera = s.camera;
        const int checks = crowdHandler.m_nVisibilityChecks;
        RunStadiumNonEvents(1.0f / 60.0f);
        EXPECT_EQ(CameraCubes.tcp, s.cubes) << s.camera;
        EXPECT_EQ(nLastFrameCameraIndex, s.camera);
        EXPECT_EQ(crowdHandler.m_pVisibilityCubes, s.cubes) << "the crowd is culled against them too";
        EXPECT_GT(crowdHandler.m_nVisibilityChecks, checks);
        // The same camera next frame changes nothing.
        CameraCubes.tcp = nullptr;
        // The null put in tcp is a marker: choosing the cubes again would overwrite it, so finding
        // it still null shows that the second frame did not select.
        RunStadiumNonEvents(1.0f / 60.0f);
        EXPECT_EQ(CameraCubes.tcp, nullptr);
        CameraCubes.tcp = s.cubes;
    }
    tCameraManager::gameCamera = savedCamera;
    pTheGame = savedGame;
}

TEST(StadSetupEvents, TheFansAreExcitedByThePlayUpToTheirCeiling)
{
    // The amounts can be read from the rows. A goal moves the scoring side up 12 and the other
    // down 12 (3 to 15, 4 to -8), a pass adds 0.5 to both sides and a fight's whistle 20. The
    // ceiling decides whether the amount is added and does not cut the sum: a cue of 1.5 takes
    // 19.9 to 21.4, but leaves 25 alone. With the home side at 20, an away goal changes neither
    // side.
    struct Case {
        const char* name;
        tEventType type;
        int team, subType, subType2;
        float home, away;        // before
        float homeAfter, awayAfter;
        // Compared with zero only: not zero means that the two near fans must lean over the
        // boards.
        int overboards;
    } cases[] = {
        {"a home goal", ET_GOAL, 0, 0, 0, 3.0f, 4.0f, 15.0f, -8.0f, 0},
        {"an away goal", ET_GOAL, 1, 0, 0, 3.0f, 4.0f, -9.0f, 16.0f, 0},
        {"a goal against fans at their ceiling", ET_GOAL, 1, 0, 0, 20.0f, -20.0f, 20.0f, -20.0f, 0},
        {"a pass", ET_PASSCOMPLETED, 0, 0, 0, 1.0f, -1.0f, 1.5f, -0.5f, 0},
        {"a hit in open ice", ET_HIT_SUCCEEDED, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0},
        {"a hit at the boards", ET_HIT_SUCCEEDED, 0, 0, 1, 0.0f, 0.0f, 1.0f, 1.0f, 1},
        {"a stick check", ET_STICK_CHECK_SUCCEEDED, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0},
        {"a crowd cue", ET_CROWD_EXCITE, 0, 0, 0, 19.9f, 25.0f, 21.4f, 25.0f, 0},
        {"the whistle of a fight", ET_WHISTLE_BLOWN, 0, 9, 0, 2.0f, -19.0f, 22.0f, 1.0f, 0},
        {"another whistle", ET_WHISTLE_BLOWN, 0, 8, 0, 2.0f, 2.0f, 2.0f, 2.0f, 0},
        {"broken glass", ET_BREAK_GLASS, 0, 0, 0, 2.0f, 2.0f, 2.0f, 2.0f, 1},
        {"an event the arena ignores", ET_NEW_STATE, 0, 0, 0, 2.0f, 2.0f, 2.0f, 2.0f, 0},
    };
    // One fan of each side half a metre from the boards point of the events
    // and one of each far from it.
    AllocateCrowdMemory(4);
    pPersonMatrix = new bMatrix4x4[4]();
    // The events happen at (12, -3, 1). The first two seats are 0.5 from it, one along x and one
    // along y; the last two are more than 34 away.
    const bVector3 seats[4] = {{12.5f, -3.0f, 1.0f}, {12.0f, -3.5f, 1.0f}, {-20.0f, 9.0f, 1.0f}, {-21.0f, 9.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        g_pCrowdPersons[i].Index = static_cast<uint16_t>(i);
        // Even fans are team 0 and odd fans team 1, so the near pair and the far pair each hold
        // one of both.
        g_pCrowdPersons[i].iTeam = static_cast<uint16_t>(i & 1);
        pPersonMatrix[i].m41 = seats[i].x;
        pPersonMatrix[i].m42 = seats[i].y;
        pPersonMatrix[i].m43 = seats[i].z;
    }
    InitCrowdAI();
    // Any of the three animations counts as a reaction, so the test does not depend on which one a
    // fan is given.
    auto leaning = [](int i) {
        const int a = g_pCrowdPersons[i].Anim;
        return a == ca_UpOverBoard1 || a == ca_UpOverBoard2 || a == ca_StandUp;
    };
    for (const Case& c : cases) {
        HomeFans.fExcitement = c.home;
        AwayFans.fExcitement = c.away;
        // The two sides get different times, so a goal that stored one side's time for the other
        // would be seen.
        HomeFans.TimeFixed = 1234;
        AwayFans.TimeFixed = 4321;
        // Puts the fans back to idle, or a lean from an earlier row would be taken for this one's.
        for (int i = 0; i < 4; ++i)
            g_pCrowdPersons[i].StartAnimation(ca_Idle1);
        tEvent event{};
        event.m_type = c.type;
        event.Team = c.team;
        event.SubType = c.subType;
        event.SubType2 = c.subType2;
        event.v3Location = bVector3(12.0f, -3.0f, 1.0f);
        EXPECT_EQ(RunStadiumEvents(&event), 0);
        EXPECT_FLOAT_EQ(HomeFans.fExcitement, c.homeAfter) << c.name;
        EXPECT_FLOAT_EQ(AwayFans.fExcitement, c.awayAfter) << c.name;
        // Both sides' fans near the boards point react; far ones do not.
        EXPECT_EQ(leaning(0), c.overboards != 0) << c.name;
        EXPECT_EQ(leaning(1), c.overboards != 0) << c.name;
        EXPECT_FALSE(leaning(2)) << c.name;
        EXPECT_FALSE(leaning(3)) << c.name;
        // A goal also stores the excitement from before it and the time, for both sides. This
        // holds in the ceiling row too, where the excitement itself does not change.
        if (c.type == ET_GOAL) {
            EXPECT_FLOAT_EQ(HomeFans.fExcitementBeforeGoalScored, c.home) << c.name;
            EXPECT_FLOAT_EQ(AwayFans.fExcitementBeforeGoalScored, c.away) << c.name;
            EXPECT_EQ(HomeFans.TimeGoalScored, 1234u) << c.name;
            EXPECT_EQ(AwayFans.TimeGoalScored, 4321u) << c.name;
        }
    }
    RemoveCrowdMemory();
    // The fans are globals that outlive this test, so their values are cleared for whatever runs
    // next.
    HomeFans.fExcitement = AwayFans.fExcitement = 0.0f;
    HomeFans.TimeFixed = AwayFans.TimeFixed = 0;
}

TEST(StadSetupEvents, TheLetterBoxFadesOffGentlyOrStopsAtOnce)
{
    tEvent event{};
    event.m_type = ET_LETTERBOX_START;
    RunStadiumEvents(&event);
    EXPECT_EQ(g_letterBox.m_lbState, LBS_VISIBLE);
    EXPECT_EQ(g_letterBox.m_fBarHeight, fNISBarHeight);
    // The values sit on both sides of the limit: 0.5 itself still fades, 0.51 already stops at
    // once.
    for (float intensity : {0.0f, 0.5f, 0.51f, 2.0f}) {
        // The round before left the bars fading or inactive, so they are started again before each
        // stop.
        g_letterBox.Start();
        event.m_type = ET_LETTERBOX_STOP;
        event.Intensity = intensity;
        RunStadiumEvents(&event);
        EXPECT_EQ(g_letterBox.m_lbState, intensity <= 0.5f ? LBS_FADE_OUT : LBS_INACTIVE) << intensity;
    }
    g_letterBox.Stop();
}

TEST(StadSetupTables, EveryArenaNamesItsFilesAndItsKind)
{
    for (int n = 0; n < NUM_STADIUMS; ++n) {
        // An assertion that ends the test, because strlen below must not be given a null pointer.
        ASSERT_NE(gStadiumGeometryNames[n], nullptr) << n;
        EXPECT_GT(std::strlen(gStadiumGeometryNames[n]), 0u) << n;
        EXPECT_STREQ(gStadiumTextureNames[n], gStadiumGeometryNames[n]) << n;
        EXPECT_STREQ(gStadiumNetGeometry[n], "net") << n;
        // Entries 0 to 79 share the rink's names and flags; the later ones have no crowd file and
        // are checked by name further down.
        if (n < 80) {
            EXPECT_STREQ(gStadiumGeometryNames[n], "rink") << n;
            EXPECT_STREQ(gStadiumCrowdfile[n], "rink") << n;
            EXPECT_EQ(gStadiumFlags[n], 0x44u) << n;
        } else {
            EXPECT_STREQ(gStadiumCrowdfile[n], "") << n << ": no crowd";
        }
        // Entry 83 is 80 + 3, the "roller" one, and alone has 130.
        EXPECT_EQ(IceTransparencyOf(static_cast<unsigned>(n)), n == 83 ? 130 : 101) << n;
    }
    const char* special[] = {"school", "park", "pond", "roller"};
    const uint64_t flags[] = {0x41, 0x10, 0x08, 0xA0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(gStadiumGeometryNames[80 + i], special[i]);
        EXPECT_EQ(gStadiumFlags[80 + i], flags[i]);
    }
    // The last special entry is 83, so 84 is the first index outside; the lookup must answer 0 for
    // it.
    EXPECT_EQ(StadiumFlagsOf(84), 0u) << "past the table";
}

}  // namespace
