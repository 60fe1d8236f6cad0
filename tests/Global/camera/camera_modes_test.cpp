// The side, overhead, ice and skills cameras: their tables by zoom level
// and by event, the dead zones, the 50 Hz framing, and the promise of live
// play: wherever the puck goes in the rink, it is on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kNtscAspect = 0.857f;
constexpr float kPalAspect = 0.75f;

class CameraModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPuck = pPuck;
        savedHome = pHome;
        savedAway = pAway;
        savedFights = pFightManager;
        savedZoom = tCameraManager::nZoomLevel;
        savedPal = IAMPAL;
        savedAspect = fAspectRatio;
        pPuck = &puck;
        pHome = nullptr;
        pAway = nullptr;
        pFightManager = nullptr;
        tCameraManager::nZoomLevel = 0;
        g_nCameraFollowUser = 0;
        SetStandard(false);
    }
    void TearDown() override
    {
        puck.pOwner = nullptr;
        puck.m_pTeamInControl = nullptr;
        pPuck = savedPuck;
        pHome = savedHome;
        pAway = savedAway;
        pFightManager = savedFights;
        tCameraManager::nZoomLevel = savedZoom;
        IAMPAL = savedPal;
        fAspectRatio = savedAspect;
    }

    static void SetStandard(bool pal)
    {
        IAMPAL = pal ? 1 : 0;
        fAspectRatio = pal ? kPalAspect : kNtscAspect;
    }

    // The camera's first frame is a cut: it frames wherever the puck is at
    // once, as a settled camera would.
    static void Cut(tGameplayCameraController& camera)
    {
        camera.UseCutTransition();
        camera.Think(kFrame);
    }

    tPuck puck;
    tPuck* savedPuck = nullptr;
    tTeam* savedHome = nullptr;
    tTeam* savedAway = nullptr;
    tFightManager* savedFights = nullptr;
    int savedZoom = 0;
    int savedPal = 0;
    float savedAspect = 0.0f;
};

// A mode whose tables follow the zoom level, seen from outside: its current
// tables in the order the mode keeps them, and its dead zones.
struct ZoomMode {
    const char* name;
    eCameraState state;
    std::vector<const float**> tables;
    float deadZone[CAMERA_ZOOM_LEVELS][2];
};

const std::vector<ZoomMode>& ZoomModes()
{
    static const std::vector<ZoomMode> modes = {
        {"side",
         cs_SIDE,
         {&SideCameraPitchTable, &SideCameraDistanceTable, &SideCameraFOVTable, &SideCameraScreenYTable,
          &SideCameraMode0ScreenXTable, &SideCameraMode1ScreenXTable, &SideCameraMode2ScreenXTable},
         {{2.81f, 6.11f}, {2.805f, 5.455f}, {2.8f, 4.8f}, {2.8f, 4.3f}, {2.8f, 3.8f}}},
        {"overhead",
         cs_OVERHEAD,
         {&OverheadCameraPitchTable, &OverheadCameraDistanceTable, &OverheadCameraFOVTable, &OverheadCameraScreenXTable,
          &OverheadCameraScreenXScaleTable, &OverheadCameraMode0ScreenYTable, &OverheadCameraMode1ScreenYTable,
          &OverheadCameraMode2ScreenYTable},
         {{0.5f, 8.5f}, {2.25f, 7.75f}, {4.0f, 7.0f}, {3.5f, 6.5f}, {3.0f, 6.0f}}},
        {"ice",
         cs_ICE,
         {&IceCameraPitchTable, &IceCameraDistanceTable, &IceCameraFOVTable, &IceCameraScreenXTable,
          &IceCameraScreenXScaleTable, &IceCameraMode0ScreenYTable, &IceCameraMode1ScreenYTable,
          &IceCameraMode2ScreenYTable},
         {{0.5f, 8.5f}, {2.25f, 7.75f}, {4.0f, 7.0f}, {3.5f, 6.5f}, {3.0f, 6.0f}}},
    };
    return modes;
}

using Snapshot = std::vector<std::vector<float>>;

Snapshot TakeSnapshot(const ZoomMode& mode)
{
    Snapshot s;
    for (const float** table : mode.tables)
        s.emplace_back(*table, *table + CAMERA_TABLE_ENTRIES);
    return s;
}

TEST_F(CameraModes, EachModeEasesAtItsOwnPace)
{
    struct Case {
        eCameraState state;
        int extra;
        float seek;
    };
    const Case cases[] = {{cs_SIDE, 0, 0.11f}, {cs_OVERHEAD, 0, 0.1f}, {cs_ICE, 0, 0.1f}, {cs_SKILLSCOMP, 1, 0.11f}};
    for (const Case& c : cases) {
        tGameplayCameraController camera(c.state, c.extra);
        EXPECT_FLOAT_EQ(camera.ss.v3CameraTargetSeekSpeed.x, c.seek) << "state " << c.state;
        EXPECT_FLOAT_EQ(camera.ss.v3CameraTargetSeekSpeed.y, c.seek) << "state " << c.state;
        EXPECT_FLOAT_EQ(camera.ss.v2ScreenCoordsSeekSpeed.x, c.seek) << "state " << c.state;
        EXPECT_FLOAT_EQ(camera.ss.v2ScreenCoordsSeekSpeed.y, c.seek) << "state " << c.state;
        EXPECT_FLOAT_EQ(camera.ss.fPitchSeekSpeed, 1.0f) << "state " << c.state;
        EXPECT_FLOAT_EQ(camera.ss.fDistanceSeekSpeed, 1.0f) << "state " << c.state;
        EXPECT_FLOAT_EQ(camera.ss.fFOVSeekSpeed, 1.0f) << "state " << c.state;
        EXPECT_FLOAT_EQ(camera.tol.fPitchSeekTolerance, 0.003125f) << "state " << c.state;
    }
}

TEST_F(CameraModes, TheInBetweenZoomLevelsAverageTheirNeighbours)
{
    for (const ZoomMode& mode : ZoomModes()) {
        tGameplayCameraController camera(mode.state, 0);
        Snapshot level[CAMERA_ZOOM_LEVELS];
        std::vector<const float*> where[CAMERA_ZOOM_LEVELS];
        for (int zoom = 0; zoom < CAMERA_ZOOM_LEVELS; ++zoom) {
            tCameraManager::nZoomLevel = zoom;
            camera.Think(kFrame);
            level[zoom] = TakeSnapshot(mode);
            for (const float** table : mode.tables)
                where[zoom].push_back(*table);
        }
        for (int a = 0; a < CAMERA_ZOOM_LEVELS; ++a)
            for (int b = a + 1; b < CAMERA_ZOOM_LEVELS; ++b)
                EXPECT_NE(where[a][0], where[b][0]) << mode.name << ": levels " << a << " and " << b;
        EXPECT_NE(level[0][1], level[4][1]) << mode.name << ": the widest and the closest distances differ";
        for (size_t k = 0; k < mode.tables.size(); ++k) {
            for (int e = 0; e < CAMERA_TABLE_ENTRIES; ++e) {
                EXPECT_FLOAT_EQ(level[1][k][e], 0.5f * (level[0][k][e] + level[2][k][e]))
                    << mode.name << " table " << k << " entry " << e;
                EXPECT_FLOAT_EQ(level[3][k][e], 0.5f * (level[2][k][e] + level[4][k][e]))
                    << mode.name << " table " << k << " entry " << e;
            }
        }
        // Coming back to a level rebuilds it the same way.
        tCameraManager::nZoomLevel = 1;
        camera.Think(kFrame);
        EXPECT_EQ(TakeSnapshot(mode), level[1]) << mode.name;
    }
}

// The zoom level is read every frame, so a new level reaches the living
// camera: its pitch, distance and field of view follow the new tables in the
// next frame, and with the cut the camera manager asks for, so do the target
// and the screen place.
TEST_F(CameraModes, ANewZoomLevelReachesTheLivingCamera)
{
    for (const ZoomMode& mode : ZoomModes()) {
        puck.Teleport(bVector3(-6.0f, 25.0f, 0.0f));
        tCameraManager::nZoomLevel = 4;
        tGameplayCameraController settled(mode.state, 0);
        settled.Think(kFrame);

        tCameraManager::nZoomLevel = 0;
        tGameplayCameraController camera(mode.state, 0);
        for (int frame = 0; frame < 300; ++frame)
            camera.Think(kFrame);
        tCameraManager::nZoomLevel = 4;
        camera.Think(kFrame);
        EXPECT_FLOAT_EQ(camera.p.fFOV, camera.dp.fDesiredFOV) << mode.name;
        EXPECT_NE(camera.p.v3CameraTarget.y, settled.p.v3CameraTarget.y) << mode.name << ": the target eases";
        camera.UseCutTransition();
        camera.Think(kFrame);
        EXPECT_NEAR(camera.p.v3CameraTarget.y, settled.p.v3CameraTarget.y, 1e-4f) << mode.name;
        EXPECT_NEAR(camera.p.fPitch, settled.p.fPitch, 1e-2f) << mode.name;
        EXPECT_NEAR(camera.p.fDistance, settled.p.fDistance, 1e-4f) << mode.name;
        EXPECT_NEAR(camera.p.v2ScreenCoords.x, settled.p.v2ScreenCoords.x, 1e-3f) << mode.name;
        EXPECT_NEAR(camera.p.v2ScreenCoords.y, settled.p.v2ScreenCoords.y, 1e-3f) << mode.name;
    }
}

TEST_F(CameraModes, SideZoomOneFramesThePlayFromTwentyFiveMetres)
{
    tCameraManager::nZoomLevel = 1;
    tGameplayCameraController camera(cs_SIDE, 0);
    for (const bVector3& at :
         {bVector3(0.0f, 0.0f, 0.0f), bVector3(-9.0f, 20.0f, 0.0f), bVector3(5.0f, -26.0f, 0.0f)}) {
        puck.Teleport(at);
        Cut(camera);
        EXPECT_FLOAT_EQ(camera.dp.fDesiredDistance, 25.0f);
        EXPECT_FLOAT_EQ(camera.p.fDistance, 25.0f);
    }
    EXPECT_FLOAT_EQ(camera.fDeadZoneX, 2.805f);
    EXPECT_FLOAT_EQ(camera.fDeadZoneY, 5.455f);
}

TEST_F(CameraModes, DeadZonesByModeAndZoom)
{
    for (const ZoomMode& mode : ZoomModes()) {
        tGameplayCameraController camera(mode.state, 0);
        for (int zoom = 0; zoom < CAMERA_ZOOM_LEVELS; ++zoom) {
            tCameraManager::nZoomLevel = zoom;
            // A puck in the far corner, beyond both dead zones: the camera
            // stops short of the boards by them.
            puck.Teleport(bVector3(11.5f, -27.3f, 0.0f));
            camera.Think(kFrame);
            const float dx = mode.deadZone[zoom][0];
            const float dy = mode.deadZone[zoom][1];
            EXPECT_NEAR(camera.fDeadZoneX, dx, 1e-5f) << mode.name << " zoom " << zoom;
            EXPECT_NEAR(camera.fDeadZoneY, dy, 1e-5f) << mode.name << " zoom " << zoom;
            EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.x, 11.658f - dx, 1e-4f) << mode.name << " zoom " << zoom;
            EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.y, -(27.432f - dy), 1e-4f) << mode.name << " zoom " << zoom;
        }
    }
    // The skills camera keeps the whole rink.
    for (int set = 0; set < 6; ++set) {
        tGameplayCameraController camera(cs_SKILLSCOMP, set);
        camera.Think(kFrame);
        EXPECT_EQ(camera.fDeadZoneX, 0.0f) << "set " << set;
        EXPECT_EQ(camera.fDeadZoneY, 0.0f) << "set " << set;
    }
}

TEST_F(CameraModes, AZoomLevelOutsideZeroToFourChangesNothing)
{
    for (const ZoomMode& mode : ZoomModes()) {
        tGameplayCameraController camera(mode.state, 0);
        puck.Teleport(bVector3(3.0f, 12.0f, 0.0f));
        tCameraManager::nZoomLevel = 3;
        Cut(camera);
        const Snapshot before = TakeSnapshot(mode);
        const float* pitchTable = *mode.tables[0];
        const float distance = camera.dp.fDesiredDistance;
        const float dx = camera.fDeadZoneX;
        const float dy = camera.fDeadZoneY;
        for (int zoom : {-1, 5, 42}) {
            tCameraManager::nZoomLevel = zoom;
            Cut(camera);
            EXPECT_EQ(*mode.tables[0], pitchTable) << mode.name << " zoom " << zoom;
            EXPECT_EQ(TakeSnapshot(mode), before) << mode.name << " zoom " << zoom;
            EXPECT_FLOAT_EQ(camera.dp.fDesiredDistance, distance) << mode.name << " zoom " << zoom;
            EXPECT_EQ(camera.fDeadZoneX, dx) << mode.name << " zoom " << zoom;
            EXPECT_EQ(camera.fDeadZoneY, dy) << mode.name << " zoom " << zoom;
        }
    }
}

// At start-up no mode has chosen its tables; a zoom level out of range then
// must still leave the camera with some to read.
TEST_F(CameraModes, AnOutOfRangeZoomBeforeAnyChoiceTakesTheWidestLevel)
{
    for (const ZoomMode& mode : ZoomModes()) {
        tCameraManager::nZoomLevel = 0;
        Snapshot widest;
        {
            tGameplayCameraController camera(mode.state, 0);
            camera.Think(kFrame);
            widest = TakeSnapshot(mode);
        }
        for (const float** table : mode.tables)
            *table = nullptr;
        tCameraManager::nZoomLevel = 6;
        tGameplayCameraController camera(mode.state, 0);
        camera.Think(kFrame);
        for (const float** table : mode.tables)
            ASSERT_NE(*table, nullptr) << mode.name;
        EXPECT_EQ(TakeSnapshot(mode), widest) << mode.name;
        EXPECT_FLOAT_EQ(camera.fDeadZoneX, mode.deadZone[0][0]) << mode.name;
        EXPECT_FLOAT_EQ(camera.fDeadZoneY, mode.deadZone[0][1]) << mode.name;
        EXPECT_TRUE(std::isfinite(camera.p.fDistance)) << mode.name;
    }
}

// The six knots of each table stand evenly from one dead-zone edge to the
// other; a target on a knot reads the table's entry there exactly, and a
// puck beyond an edge is held on the edge's knot.
TEST_F(CameraModes, TargetsOnTheKnotsReadTheTableEntries)
{
    for (const ZoomMode& mode : ZoomModes()) {
        const bool side = mode.state == cs_SIDE;
        for (int zoom = 0; zoom < CAMERA_ZOOM_LEVELS; ++zoom) {
            tCameraManager::nZoomLevel = zoom;
            tGameplayCameraController camera(mode.state, 0);
            camera.Think(kFrame);
            const float hx = 11.658f - camera.fDeadZoneX;
            const float hy = 27.432f - camera.fDeadZoneY;
            const Snapshot t = TakeSnapshot(mode);
            for (int i = 0; i < 6; ++i) {      // along the rink
                for (int j = 0; j < 6; ++j) {  // across it
                    float x = -hx + 2.0f * hx * static_cast<float>(j) / 5.0f;
                    float y = -hy + 2.0f * hy * static_cast<float>(i) / 5.0f;
                    // The edge knots are reached from beyond: at the boards.
                    if (j == 0 || j == 5)
                        x = j == 0 ? -11.658f : 11.658f;
                    if (i == 0 || i == 5)
                        y = i == 0 ? -27.432f : 27.432f;
                    puck.Teleport(bVector3(x, y, 0.0f));
                    Cut(camera);
                    const tDesiredCameraParameters& dp = camera.dp;
                    auto near = [](float got, float want) {
                        return std::fabs(got - want) <= 1e-3f + 1e-5f * std::fabs(want);
                    };
                    const std::string where = std::string(mode.name) + " zoom " + std::to_string(zoom) + " knot " +
                                              std::to_string(j) + "," + std::to_string(i);
                    if (side) {
                        // Pitch, distance and screen height across; field of
                        // view and screen X along.
                        EXPECT_PRED2(near, dp.fDesiredPitch, t[0][j + 1]) << where;
                        EXPECT_PRED2(near, dp.fDesiredDistance, t[1][j + 1]) << where;
                        EXPECT_PRED2(near, dp.fDesiredFOV, t[2][i + 1]) << where;
                        EXPECT_PRED2(near, dp.v2DesiredScreenCoords.y, t[3][j + 1]) << where;
                        EXPECT_PRED2(near, dp.v2DesiredScreenCoords.x, t[4][i + 1]) << where;
                    } else {
                        // Everything along, but the screen X across, scaled
                        // along.
                        EXPECT_PRED2(near, dp.fDesiredPitch, t[0][i + 1]) << where;
                        EXPECT_PRED2(near, dp.fDesiredDistance, t[1][i + 1]) << where;
                        EXPECT_PRED2(near, dp.fDesiredFOV, t[2][i + 1]) << where;
                        EXPECT_PRED2(near, dp.v2DesiredScreenCoords.x, t[3][j + 1] * t[4][i + 1]) << where;
                        EXPECT_PRED2(near, dp.v2DesiredScreenCoords.y, t[5][i + 1]) << where;
                    }
                    EXPECT_PRED2(near, camera.p.fPitch, dp.fDesiredPitch) << where << ": pitch follows at once";
                }
            }
        }
    }
}

TEST_F(CameraModes, PossessionChoosesTheScreenTableAtOnceAndThePlacementGlides)
{
    tTeam up;
    up.m_nDirection = 1;
    tTeam down;
    down.m_nDirection = -1;
    tCameraManager::nZoomLevel = 0;
    // Both knots inside the dead zones: third knot across, fourth along.
    const float hx = 11.658f - 2.81f;
    const float hy = 27.432f - 6.11f;
    puck.Teleport(bVector3(-hx + 2.0f * hx * 2.0f / 5.0f, -hy + 2.0f * hy * 3.0f / 5.0f, 0.0f));
    tGameplayCameraController camera(cs_SIDE, 0);
    camera.Think(kFrame);
    const float* byMode[3] = {SideCameraMode0ScreenXTable, SideCameraMode1ScreenXTable, SideCameraMode2ScreenXTable};
    EXPECT_NEAR(camera.p.v2ScreenCoords.x, byMode[0][4], 1e-3f) << "nobody in control: the first table";

    struct Step {
        tTeam* control;
        int mode;
    };
    for (const Step& step : {Step{&up, 1}, Step{&down, 2}, Step{nullptr, 0}}) {
        puck.m_pTeamInControl = step.control;
        const float before = camera.p.v2ScreenCoords.x;
        camera.Think(kFrame);
        EXPECT_NEAR(camera.dp.v2DesiredScreenCoords.x, byMode[step.mode][4], 1e-3f) << "mode " << step.mode;
        EXPECT_NEAR(camera.p.v2ScreenCoords.x, before + 0.11f * (byMode[step.mode][4] - before), 1e-3f)
            << "mode " << step.mode;
        for (int frame = 0; frame < 200; ++frame)
            camera.Think(kFrame);
    }

    // Behind the play the possession picks the screen-height table; the third
    // knot along the rink is where the three tables differ most.
    tGameplayCameraController behind(cs_ICE, 0);
    const float along = 27.432f - 8.5f;
    puck.Teleport(bVector3(0.0f, -along + 2.0f * along * 2.0f / 5.0f, 0.0f));
    behind.Think(kFrame);
    const float* byPossession[3] = {IceCameraMode0ScreenYTable, IceCameraMode1ScreenYTable, IceCameraMode2ScreenYTable};
    for (const Step& step : {Step{nullptr, 0}, Step{&up, 1}, Step{&down, 2}}) {
        puck.m_pTeamInControl = step.control;
        Cut(behind);
        EXPECT_NEAR(behind.dp.v2DesiredScreenCoords.y, byPossession[step.mode][3], 1e-3f) << "mode " << step.mode;
    }
    EXPECT_NE(IceCameraMode1ScreenYTable[3], IceCameraMode2ScreenYTable[3]);
}

TEST_F(CameraModes, AtFiftyHertzTheLivePlayCamerasComeInToEightySevenPercent)
{
    puck.Teleport(bVector3(2.0f, -7.0f, 0.0f));
    for (eCameraState state : {cs_SIDE, cs_OVERHEAD, cs_ICE}) {
        for (int zoom = 0; zoom < CAMERA_ZOOM_LEVELS; ++zoom) {
            tCameraManager::nZoomLevel = zoom;
            SetStandard(false);
            tGameplayCameraController ntsc(state, 0);
            ntsc.Think(kFrame);
            SetStandard(true);
            tGameplayCameraController pal(state, 0);
            pal.Think(kFrame);
            EXPECT_NEAR(pal.dp.fDesiredDistance, 0.87f * ntsc.dp.fDesiredDistance, 1e-4f)
                << "state " << state << " zoom " << zoom;
            EXPECT_FLOAT_EQ(pal.dp.fDesiredPitch, ntsc.dp.fDesiredPitch) << "state " << state << " zoom " << zoom;
        }
    }
    for (int set = 0; set < 6; ++set) {
        SetStandard(false);
        tGameplayCameraController ntsc(cs_SKILLSCOMP, set);
        ntsc.Think(kFrame);
        SetStandard(true);
        tGameplayCameraController pal(cs_SKILLSCOMP, set);
        pal.Think(kFrame);
        EXPECT_FLOAT_EQ(pal.dp.fDesiredDistance, ntsc.dp.fDesiredDistance) << "skills set " << set;
    }
}

// ---- The skills camera ----

struct SkillTables {
    const float* pitch;
    const float* distance;
    const float* fov;
    const float* screenX;
    const float* screenY;
    bool operator==(const SkillTables& o) const
    {
        return pitch == o.pitch && distance == o.distance && fov == o.fov && screenX == o.screenX &&
               screenY == o.screenY;
    }
};

SkillTables CurrentSkillTables()
{
    return {SkillCameraPitchTable, SkillCameraDistanceTable, SkillCameraFOVTable, SkillCameraScreenXTable,
            SkillCameraScreenYTable};
}

SkillTables TablesOfSet(int set)
{
    tGameplayCameraController camera(cs_SKILLSCOMP, set);
    return CurrentSkillTables();
}

// The program starts with no skills tables chosen; a camera asked for an
// event that does not exist must not be left without any, so it films with
// the first event's.
TEST_F(CameraModes, ASkillsSetOutOfRangeBeforeAnyChoiceUsesTheFirstSet)
{
    SkillCameraPitchTable = nullptr;
    SkillCameraDistanceTable = nullptr;
    SkillCameraFOVTable = nullptr;
    SkillCameraScreenXTable = nullptr;
    SkillCameraScreenYTable = nullptr;
    tGameplayCameraController camera(cs_SKILLSCOMP, 9);
    const SkillTables chosen = CurrentSkillTables();
    ASSERT_NE(chosen.pitch, nullptr);
    ASSERT_NE(chosen.screenY, nullptr);
    camera.Think(kFrame);
    EXPECT_TRUE(std::isfinite(camera.p.fDistance));
    EXPECT_TRUE(CurrentSkillTables() == chosen);
    EXPECT_TRUE(TablesOfSet(0) == chosen) << "the tic-tac-toe tables";
}

TEST_F(CameraModes, ASkillsSetOutOfRangeKeepsTheLastTablesAndWatchesTheFirstHomePlayer)
{
    const SkillTables king = TablesOfSet(1);
    ASSERT_FALSE(TablesOfSet(0) == king);
    (void)TablesOfSet(1);

    tTeam home;
    tSkater skater(0, 2, 0);
    skater.Teleport(bVector3(-4.0f, 9.0f, 0.0f));
    home.m_aNowPlaying[0] = &skater;
    home.m_nNumOnIcePlayers = 1;
    pHome = &home;
    for (int extra : {-1, 6, 12}) {
        tGameplayCameraController camera(cs_SKILLSCOMP, extra);
        camera.Think(kFrame);
        EXPECT_TRUE(CurrentSkillTables() == king) << "extra " << extra;
        EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.x, -4.0f, 1e-4f) << "extra " << extra;
        EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.y, 9.0f, 1e-4f) << "extra " << extra;
    }
    home.m_aNowPlaying[0] = nullptr;
}

TEST_F(CameraModes, TheSkillsSetsEachHaveTheirOwnTables)
{
    pFightManager = nullptr;  // the fight at centre ice: the general tables
    SkillTables sets[6];
    for (int set = 0; set < 6; ++set)
        sets[set] = TablesOfSet(set);
    for (int a = 0; a < 6; ++a) {
        for (int b = a + 1; b < 6; ++b) {
            EXPECT_NE(sets[a].pitch, sets[b].pitch) << a << " " << b;
            EXPECT_NE(sets[a].screenX, sets[b].screenX) << a << " " << b;
        }
    }
}

TEST_F(CameraModes, AFightIsFilmedByTheTablesOfItsPartOfTheRink)
{
    tEventManager events;
    tFightManager fights;
    struct Case {
        float x, y;
        float screenY0;  // the first screen-height entry tells the sets apart
        const char* tables;
    };
    const Case cases[] = {
        {3.0f, 10.0f, 11.55f, "away end"},  {-3.0f, 10.0f, -3.3f, "home end"}, {3.0f, -10.0f, -3.3f, "home end"},
        {-3.0f, -10.0f, 20.0f, "general"},  {0.0f, 0.0f, 20.0f, "general"},    {3.0f, 7.37f, 20.0f, "general"},
        {3.0f, 7.38f, 11.55f, "away end"},  {0.0f, 10.0f, -3.3f, "home end"},  {-11.0f, 26.0f, -3.3f, "home end"},
        {11.0f, 26.0f, 11.55f, "away end"},
    };
    for (const Case& c : cases) {
        fights.vLocation = bVector2(c.x, c.y);
        tGameplayCameraController camera(cs_SKILLSCOMP, 3);
        camera.Think(kFrame);
        ASSERT_NE(SkillCameraScreenYTable, nullptr);
        EXPECT_FLOAT_EQ(SkillCameraScreenYTable[0], c.screenY0) << c.tables << " at " << c.x << ", " << c.y;
        EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.x, c.x, 1e-4f);
        EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.y, c.y, 1e-4f);
        EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.z, 1.35f, 1e-4f);
        EXPECT_TRUE(camera.bDrawRoof);
    }
    // The two end sets are distinct tables even where they agree.
    fights.vLocation = bVector2(3.0f, 10.0f);
    const SkillTables away = TablesOfSet(3);
    fights.vLocation = bVector2(-3.0f, 10.0f);
    const SkillTables home = TablesOfSet(3);
    EXPECT_NE(away.pitch, home.pitch);
    // The fight moves and the running camera follows it to other tables.
    fights.vLocation = bVector2(0.0f, 0.0f);
    tGameplayCameraController camera(cs_SKILLSCOMP, 3);
    camera.Think(kFrame);
    fights.vLocation = bVector2(5.0f, 20.0f);
    camera.Think(kFrame);
    EXPECT_TRUE(CurrentSkillTables() == away);
}

TEST_F(CameraModes, TheSkillsCameraAimsAtEachEventsPointOfInterest)
{
    tSkater owner(0, 2, 0);
    owner.Teleport(bVector3(6.0f, -15.0f, 0.0f));
    struct Case {
        int set;
        bool owned;
        bVector3 puckAt;
        bVector3 expected;
        bool roof;
    };
    const Case cases[] = {
        {0, false, bVector3(5.0f, 5.0f, 0.0f), bVector3(0.0f, -4.09f, 1.0f), false},
        {1, false, bVector3(5.0f, 5.0f, 0.0f), bVector3(0.0f, 0.0f, 1.0f), false},
        {5, false, bVector3(5.0f, 5.0f, 0.0f), bVector3(0.0f, 0.0f, 1.0f), false},
        // A loose puck is watched at its true height.
        {2, false, bVector3(-3.0f, 20.0f, 1.0f), bVector3(-3.0f, 20.0f, 1.0f), true},
        {4, false, bVector3(-3.0f, 20.0f, 1.0f), bVector3(-3.0f, 20.0f, 1.0f), false},
        {2, true, bVector3(-3.0f, 20.0f, 0.0f), bVector3(6.0f, -15.0f, 0.0f), true},
        {4, true, bVector3(-3.0f, 20.0f, 0.0f), bVector3(6.0f, -15.0f, 0.0f), false},
        // Nothing beyond the boards or the 5 m ceiling.
        {4, false, bVector3(15.0f, -30.0f, 9.0f), bVector3(11.658f, -27.432f, 5.0f), false},
    };
    for (const Case& c : cases) {
        puck.pOwner = c.owned ? &owner : nullptr;
        puck.Teleport(c.puckAt);
        tGameplayCameraController camera(cs_SKILLSCOMP, c.set);
        camera.Think(kFrame);
        const bVector3& got = camera.dp.v3DesiredCameraTarget;
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << "set " << c.set;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << "set " << c.set;
        EXPECT_NEAR(got.z, c.expected.z, 1e-4f) << "set " << c.set;
        EXPECT_EQ(camera.bDrawRoof != 0, c.roof) << "set " << c.set;
    }
    puck.pOwner = nullptr;
}

// The skills camera keeps no dead zones: its knots run from board to board.
TEST_F(CameraModes, TheSkillsTablesAreReadWhereTheTargetIs)
{
    // The shoot-out follows the puck: its framing along the rink, its screen
    // X across it.
    tGameplayCameraController shootOut(cs_SKILLSCOMP, 4);
    puck.Teleport(bVector3(11.658f, 0.0f, 0.0f));
    shootOut.Think(kFrame);
    auto middle = [](const float* table) { return tGameplayCameraController::CatmullRomInterpolate(0.5f, 3, table); };
    EXPECT_NEAR(shootOut.dp.fDesiredPitch, middle(SkillCameraPitchTable), 1e-2f);
    EXPECT_NEAR(shootOut.dp.fDesiredDistance, middle(SkillCameraDistanceTable), 1e-4f);
    EXPECT_NEAR(shootOut.dp.v2DesiredScreenCoords.y, middle(SkillCameraScreenYTable), 1e-3f);
    EXPECT_NEAR(shootOut.dp.v2DesiredScreenCoords.x, SkillCameraScreenXTable[6], 1e-3f);
    puck.Teleport(bVector3(0.0f, -27.432f, 0.0f));
    shootOut.UseCutTransition();
    shootOut.Think(kFrame);
    EXPECT_NEAR(shootOut.dp.fDesiredPitch, SkillCameraPitchTable[1], 1e-2f);
    EXPECT_NEAR(shootOut.dp.fDesiredDistance, SkillCameraDistanceTable[1], 1e-4f);
    EXPECT_NEAR(shootOut.dp.v2DesiredScreenCoords.y, SkillCameraScreenYTable[1], 1e-3f);
    EXPECT_NEAR(shootOut.dp.v2DesiredScreenCoords.x, middle(SkillCameraScreenXTable), 1e-3f);

    // Keep-away watches centre ice, the middle of both splines.
    tGameplayCameraController keepAway(cs_SKILLSCOMP, 5);
    keepAway.Think(kFrame);
    EXPECT_NEAR(keepAway.dp.fDesiredDistance, middle(SkillCameraDistanceTable), 1e-3f);
    EXPECT_NEAR(keepAway.dp.fDesiredFOV, middle(SkillCameraFOVTable), 1e-2f);
    EXPECT_NEAR(keepAway.dp.v2DesiredScreenCoords.x, middle(SkillCameraScreenXTable), 1e-3f);
}

// ---- The puck stays in the picture ----

// A world point on the screen: pixels from the centre (x right, y down) as
// the projection draws it, and its depth in front of the camera.
struct OnScreen {
    float x, y, depth;
};

OnScreen Project(DadiCamera& camera, const bVector3& p)
{
    const bMatrix4x4& m = *camera.GetWorldToCameraMatrix();
    const float vx = p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41;
    const float vy = p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42;
    const float vz = p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43;
    const double halfFov = static_cast<double>(camera.fovX) * M_PI / 65536.0;
    const float scrz = camera.projZ / static_cast<float>(std::tan(halfFov));
    return {scrz * fAspectRatio * vx / vz, scrz * GlobAspectY * vy / vz, vz};
}

// Inside the picture: in front of the camera and within the 512-pixel wide
// screen, 448 lines high at 60 Hz and 512 at 50 Hz.
bool InThePicture(const OnScreen& s)
{
    const float halfHeight = IAMPAL ? 256.0f : 224.0f;
    return s.depth > 0.0f && std::fabs(s.x) <= 256.0f && std::fabs(s.y) <= halfHeight;
}

// Every place a puck can be inside the boards, the rounded corners and the
// ends behind the nets included, on a grid of about a metre and a half.
std::vector<bVector3> PlacesInTheRink()
{
    constexpr float margin = 0.1f;  // the puck's own size off the boards
    std::vector<bVector3> places;
    for (float y = -RINK_HALF_LENGTH + margin; y <= RINK_HALF_LENGTH - margin + 1e-3f; y += 1.5f * 0.9975f) {
        for (float x = -RINK_HALF_WIDTH + margin; x <= RINK_HALF_WIDTH - margin + 1e-3f; x += 1.45f) {
            const float cx = std::fabs(x) - RINK_CORNER_CENTRE_X;
            const float cy = std::fabs(y) - RINK_CORNER_CENTRE_Y;
            if (cx > 0.0f && cy > 0.0f && std::sqrt(cx * cx + cy * cy) > RINK_CORNER_RADIUS - margin)
                continue;
            places.emplace_back(x, y, 0.0f);
        }
    }
    return places;
}

// A place where the settled camera does not show the puck.
struct Miss {
    std::string play;
    eCameraState state;
    int extra;
    int zoom;
    bVector3 at;
    OnScreen seen;
};

std::string Describe(const Miss& m)
{
    char text[240];
    std::snprintf(text, sizeof text,
                  "%s, state %d/%d zoom %d: puck at (%.2f, %.2f, %.2f) seen at (%.1f, %.1f) depth %.2f", m.play.c_str(),
                  m.state, m.extra, m.zoom, m.at.x, m.at.y, m.at.z, m.seen.x, m.seen.y, m.seen.depth);
    return text;
}

struct Play {
    const char* name;
    tPlayer* carrier;
    tTeam* control;
    float height;
};

// Walks the puck over the rink row by row, lets the camera settle at each
// place (it eases there as in play) and looks for the puck on the screen.
void FollowThePuck(tPuck& puck, eCameraState state, int extra, const Play& play, std::vector<Miss>& misses)
{
    tGameplayCameraController camera(state, extra);
    puck.pOwner = play.carrier;
    puck.m_pTeamInControl = play.control;
    for (const bVector3& place : PlacesInTheRink()) {
        const bVector3 at(place.x, place.y, play.height);
        puck.Teleport(at);
        if (play.carrier != nullptr) {
            // The carrier is a stride behind the puck, towards centre ice.
            const float d = std::sqrt(at.x * at.x + at.y * at.y);
            const float k = d > 0.7f ? (d - 0.7f) / d : 0.0f;
            static_cast<tSkater*>(play.carrier)->Teleport(bVector3(at.x * k, at.y * k, 0.0f));
        }
        for (int frame = 0; frame < 600; ++frame) {
            camera.Think(kFrame);
            const bVector3& p = camera.p.v3CameraTarget;
            const bVector3& d = camera.dp.v3DesiredCameraTarget;
            const float gap = std::fabs(p.x - d.x) + std::fabs(p.y - d.y) + std::fabs(p.z - d.z) +
                              0.01f * (std::fabs(camera.p.v2ScreenCoords.x - camera.dp.v2DesiredScreenCoords.x) +
                                       std::fabs(camera.p.v2ScreenCoords.y - camera.dp.v2DesiredScreenCoords.y));
            if (gap < 1e-3f)
                break;
        }
        const OnScreen s = Project(*camera.arCamera, at);
        if (!InThePicture(s) || s.depth <= camera.arCamera->nearZ)
            misses.push_back({play.name, state, extra, tCameraManager::nZoomLevel, at, s});
    }
    puck.pOwner = nullptr;
    puck.m_pTeamInControl = nullptr;
}

// The ice, side and overhead cameras at every zoom level, and the skills
// events that follow the puck (block shot, shoot-out), with the puck loose
// on the ice, in the air, lobbed, and carried by either side.
std::vector<Miss> PlacesOffTheScreen(tPuck& puck)
{
    tTeam up;
    up.m_nDirection = 1;
    tTeam down;
    down.m_nDirection = -1;
    tSkater carrier(0, 2, 0);
    const Play plays[] = {
        {"loose on the ice", nullptr, nullptr, 0.0f},
        {"loose in the air", nullptr, nullptr, 1.8f},
        {"a lob", nullptr, nullptr, 4.0f},
        {"carried up the rink", &carrier, &up, 0.0f},
        {"carried down the rink", &carrier, &down, 0.0f},
    };
    std::vector<Miss> misses;
    for (eCameraState state : {cs_ICE, cs_SIDE, cs_OVERHEAD}) {
        for (int zoom = 0; zoom < CAMERA_ZOOM_LEVELS; ++zoom) {
            tCameraManager::nZoomLevel = zoom;
            for (const Play& play : plays)
                FollowThePuck(puck, state, 0, play, misses);
        }
    }
    for (int set : {2, 4}) {
        for (const Play& play : plays)
            FollowThePuck(puck, cs_SKILLSCOMP, set, play, misses);
    }
    return misses;
}

TEST_F(CameraModes, WhereverThePuckGoesInTheRinkItIsOnTheScreen)
{
    ASSERT_GT(PlacesInTheRink().size(), 300u);
    SetStandard(false);
    const std::vector<Miss> misses = PlacesOffTheScreen(puck);
    EXPECT_TRUE(misses.empty()) << misses.size() << " places off the screen, first "
                                << (misses.empty() ? std::string() : Describe(misses.front()));
}

// On a 50 Hz display the cameras come in to 87 % of their distance and the
// picture is 512 lines high. The ice camera at its widest and closest levels
// then loses a puck lying against the end boards behind the near net by a
// few lines at the bottom of the picture; everywhere else the puck is shown.
TEST_F(CameraModes, AtFiftyHertzThePuckIsOnTheScreenButAgainstTheNearEndBoards)
{
    SetStandard(true);
    const std::vector<Miss> misses = PlacesOffTheScreen(puck);
    for (const Miss& m : misses) {
        const bool nearEndBoards = m.state == cs_ICE && m.at.y < -27.2f && m.at.z == 0.0f;
        const bool justBelow =
            m.seen.depth > 0.0f && std::fabs(m.seen.x) < 256.0f && m.seen.y > 256.0f && m.seen.y < 260.0f;
        EXPECT_TRUE(nearEndBoards && justBelow) << Describe(m);
    }
}

// After a goal the camera turns to the net and narrows its view to 84 %;
// the goal mouth and the puck in the net stay in the picture.
TEST_F(CameraModes, AfterAGoalTheNetAndThePuckInItAreInThePicture)
{
    tNet nets[2] = {tNet(1), tNet(-1)};
    for (bool pal : {false, true}) {
        SetStandard(pal);
        for (eCameraState state : {cs_ICE, cs_SIDE, cs_OVERHEAD}) {
            for (int zoom = 0; zoom < CAMERA_ZOOM_LEVELS; ++zoom) {
                tCameraManager::nZoomLevel = zoom;
                for (tNet& net : nets) {
                    ASSERT_GT(std::fabs(net.Current().v4Position.y), tNet::GOAL_LINE_Y);
                    const float end = net.Current().v4Position.y > 0.0f ? 1.0f : -1.0f;
                    puck.Teleport(bVector3(0.3f, end * (tNet::GOAL_LINE_Y + 0.6f), 0.0f));
                    tGameplayCameraController camera(state, 0);
                    camera.SetFocusOnNet(&net);
                    for (int frame = 0; frame < 300; ++frame)
                        camera.Think(kFrame);
                    ASSERT_FLOAT_EQ(camera.fFOVPercent, 0.84f);
                    EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.y, end * (27.432f - camera.fDeadZoneY), 1e-4f)
                        << "the net is beyond the dead zone: the camera stops at its edge";
                    const bVector3 points[] = {
                        bVector3(0.3f, end * (tNet::GOAL_LINE_Y + 0.6f), 0.0f),
                        bVector3(-tNet::POST_X, end * tNet::GOAL_LINE_Y, 0.0f),
                        bVector3(tNet::POST_X, end * tNet::GOAL_LINE_Y, 0.0f),
                        bVector3(-tNet::POST_X, end * tNet::GOAL_LINE_Y, tNet::CROSSBAR_HEIGHT),
                        bVector3(tNet::POST_X, end * tNet::GOAL_LINE_Y, tNet::CROSSBAR_HEIGHT),
                    };
                    for (const bVector3& at : points) {
                        const OnScreen s = Project(*camera.arCamera, at);
                        EXPECT_TRUE(InThePicture(s)) << (pal ? "PAL" : "NTSC") << " state " << state << " zoom " << zoom
                                                     << " net " << end << ": (" << at.x << ", " << at.y << ", " << at.z
                                                     << ") seen at (" << s.x << ", " << s.y << ") depth " << s.depth;
                    }
                }
            }
        }
    }
}

// The camera eases after the play, so it lags a moving puck; a hard pass
// (20 m/s) up, down, across and over the rink never gets out of the picture.
TEST_F(CameraModes, APassAcrossTheRinkStaysInThePictureEveryFrame)
{
    constexpr float speed = 20.0f;
    struct Path {
        bVector3 from, to;
    };
    const Path paths[] = {
        {bVector3(0.0f, -26.0f, 0.0f), bVector3(0.0f, 26.0f, 0.0f)},
        {bVector3(0.0f, 26.0f, 0.0f), bVector3(0.0f, -26.0f, 0.0f)},
        {bVector3(-11.0f, 0.0f, 0.0f), bVector3(11.0f, 0.0f, 0.0f)},
        {bVector3(11.0f, -10.0f, 0.0f), bVector3(-11.0f, -10.0f, 0.0f)},
        {bVector3(-10.0f, -24.0f, 0.0f), bVector3(10.0f, 24.0f, 0.0f)},
        {bVector3(10.0f, 24.0f, 0.0f), bVector3(-10.0f, -24.0f, 0.0f)},
    };
    for (bool pal : {false, true}) {
        SetStandard(pal);
        for (eCameraState state : {cs_ICE, cs_SIDE, cs_OVERHEAD}) {
            for (int zoom = 0; zoom < CAMERA_ZOOM_LEVELS; ++zoom) {
                tCameraManager::nZoomLevel = zoom;
                for (const Path& path : paths) {
                    tGameplayCameraController camera(state, 0);
                    puck.Teleport(path.from);
                    camera.Think(kFrame);
                    const float dx = path.to.x - path.from.x;
                    const float dy = path.to.y - path.from.y;
                    const int frames = static_cast<int>(std::sqrt(dx * dx + dy * dy) / speed / kFrame);
                    int missed = 0;
                    for (int frame = 1; frame <= frames; ++frame) {
                        const float a = static_cast<float>(frame) / static_cast<float>(frames);
                        const bVector3 at(path.from.x + dx * a, path.from.y + dy * a, 0.0f);
                        puck.Teleport(at);
                        camera.Think(kFrame);
                        missed += InThePicture(Project(*camera.arCamera, at)) ? 0 : 1;
                    }
                    EXPECT_EQ(missed, 0) << (pal ? "PAL" : "NTSC") << " state " << state << " zoom " << zoom
                                         << " from (" << path.from.x << ", " << path.from.y << ") to (" << path.to.x
                                         << ", " << path.to.y << ")";
                }
            }
        }
    }
}

}  // namespace
