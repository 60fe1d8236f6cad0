/*
 * Feeds the overhead gameplay camera from tables of tuning numbers, eight tables for each of five
 * zoom levels. Think first points the eight file-wide table pointers at the rows for the current
 * zoom level, then has the controller work out its target, and last hands the pointers to
 * FrameBehindThePlay together with the controller. The pointers start null and are shared by every
 * controller running this mode, so each call has to select before it frames. Init only passes on
 * the two seek speeds.
 */
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"

// These pointers are state, not data: they keep the last selected row until the next Think. They
// sit outside the unnamed namespace, so their names must stay unique in the whole program.
const float* OverheadCameraPitchTable = nullptr;
const float* OverheadCameraDistanceTable = nullptr;
const float* OverheadCameraFOVTable = nullptr;
const float* OverheadCameraScreenXTable = nullptr;
const float* OverheadCameraScreenXScaleTable = nullptr;
const float* OverheadCameraMode0ScreenYTable = nullptr;
const float* OverheadCameraMode1ScreenYTable = nullptr;
const float* OverheadCameraMode2ScreenYTable = nullptr;

namespace {

constexpr float tkOverheadCameraTargetSeekSpeed = 0.1f;
constexpr float tkOverheadCameraScreenCoordSeekSpeed = 0.1f;

// The overhead camera looks along the rink from high behind the play: its
// framing follows the play along the rink, its screen X across it.
tCameraTable OverheadCameraPitchTableZoom0 = {53500, 53530, 54000, 54500, 55000, 55690, 56410, 56410};
tCameraTable OverheadCameraDistanceTableZoom0 = {24.5, 24.5, 24.5, 24.5, 24.5, 24.5, 24.5, 24.5};
tCameraTable OverheadCameraFOVTableZoom0 = {14500, 14500, 14500, 14500, 14500, 14500, 14500, 14500};
tCameraTable OverheadCameraScreenXTableZoom0 = {-151.4, -151.4, -102, -35, 35, 102, 144.8, 144.8};
// A row of ones leaves whatever it multiplies unchanged; levels 2 and 4 hold the same row.
tCameraTable OverheadCameraScreenXScaleTableZoom0 = {1, 1, 1, 1, 1, 1, 1, 1};
// The three ScreenY rows of this level share their first two and last two entries, -2.7 and -30.7,
// and part only in between. At the fourth entry they read -9.9, 9.9 and -54.1, so the mode matters
// most away from the ends.
tCameraTable OverheadCameraMode0ScreenYTableZoom0 = {-2.7, -2.7, -5.5, -9.9, -18.8, -21, -30.7, -30.7};
tCameraTable OverheadCameraMode1ScreenYTableZoom0 = {-2.7, -2.7, 3.3, 9.9, 18.8, 23.2, -30.7, -30.7};
tCameraTable OverheadCameraMode2ScreenYTableZoom0 = {-2.7, -2.7, -60.8, -54.1, -45.3, -34.3, -30.7, -30.7};

tCameraTable OverheadCameraPitchTableZoom2 = {55000, 55000, 55500, 56000, 56500, 57000, 57000, 57000};
tCameraTable OverheadCameraDistanceTableZoom2 = {21, 21, 20, 19.5, 19, 18.5, 18, 18};
tCameraTable OverheadCameraFOVTableZoom2 = {14500, 14500, 14500, 14500, 14500, 14500, 14500, 14500};
tCameraTable OverheadCameraScreenXTableZoom2 = {-65.2, -65.2, -50, -25, 25, 50, 65.2, 65.2};
tCameraTable OverheadCameraScreenXScaleTableZoom2 = {1, 1, 1, 1, 1, 1, 1, 1};
tCameraTable OverheadCameraMode0ScreenYTableZoom2 = {6, 6, -2.9, -15, -18, -21.3, -22.5, -22.5};
tCameraTable OverheadCameraMode1ScreenYTableZoom2 = {6, 6, 18, 28, 32, 35, -22.5, -22.5};
tCameraTable OverheadCameraMode2ScreenYTableZoom2 = {6, 6, -54, -77, -25, -22.5, -22.5, 0};

tCameraTable OverheadCameraPitchTableZoom4 = {57000, 57000, 57000, 57000, 57400, 57800, 57820, 57820};
tCameraTable OverheadCameraDistanceTableZoom4 = {17.2, 17.2, 16.3, 15.7, 14.9, 14.6, 14.4, 14.4};
tCameraTable OverheadCameraFOVTableZoom4 = {14000, 14000, 14000, 14000, 14000, 14000, 14000, 14000};
tCameraTable OverheadCameraScreenXTableZoom4 = {-56.4, -56.4, -38.7, -14.4, 14.4, 38.7, 56.4, 56.4};
tCameraTable OverheadCameraScreenXScaleTableZoom4 = {1, 1, 1, 1, 1, 1, 1, 1};
tCameraTable OverheadCameraMode0ScreenYTableZoom4 = {-3, -3, -16.6, -18.8, -21, -18.8, -14.4, -14.4};
tCameraTable OverheadCameraMode1ScreenYTableZoom4 = {-3, -3, 38, 35, 29, 14, -14.4, -14.4};
tCameraTable OverheadCameraMode2ScreenYTableZoom4 = {-3, -3, -23, -34, -38, -40, -14.4, -14.4};

// Level 1, like level 3 below, has no numbers of its own here: static storage starts these tables
// as zeros.
tCameraTable OverheadCameraPitchTableZoom1;
tCameraTable OverheadCameraDistanceTableZoom1;
tCameraTable OverheadCameraFOVTableZoom1;
tCameraTable OverheadCameraScreenXTableZoom1;
tCameraTable OverheadCameraScreenXScaleTableZoom1;
tCameraTable OverheadCameraMode0ScreenYTableZoom1;
tCameraTable OverheadCameraMode1ScreenYTableZoom1;
tCameraTable OverheadCameraMode2ScreenYTableZoom1;

tCameraTable OverheadCameraPitchTableZoom3;
tCameraTable OverheadCameraDistanceTableZoom3;
tCameraTable OverheadCameraFOVTableZoom3;
tCameraTable OverheadCameraScreenXTableZoom3;
tCameraTable OverheadCameraScreenXScaleTableZoom3;
tCameraTable OverheadCameraMode0ScreenYTableZoom3;
tCameraTable OverheadCameraMode1ScreenYTableZoom3;
tCameraTable OverheadCameraMode2ScreenYTableZoom3;

// The dead zones are reached by address through OverheadCameraZoomTables, one pair for each level.
// Y narrows from 8.5 to 7 to 6 over levels 0, 2 and 4, while X follows no such trend.
float tkOverheadDeadZoneXZoom0 = 0.5f;
float tkOverheadDeadZoneYZoom0 = 8.5f;
float tkOverheadDeadZoneXZoom1;
float tkOverheadDeadZoneYZoom1;
float tkOverheadDeadZoneXZoom2 = 4.0f;
float tkOverheadDeadZoneYZoom2 = 7.0f;
float tkOverheadDeadZoneXZoom3;
float tkOverheadDeadZoneYZoom3;
float tkOverheadDeadZoneXZoom4 = 3.0f;
float tkOverheadDeadZoneYZoom4 = 6.0f;

// Order is the contract: the nth pointer in the first list belongs to the nth table of each level,
// and 8 is the length of both. Swapping two tables in one level alone would, for example, put
// distances near 24.5 where pitches near 55000 belong.
const tCameraZoomTables OverheadCameraZoomTables = {
    8,
    {&OverheadCameraPitchTable, &OverheadCameraDistanceTable, &OverheadCameraFOVTable, &OverheadCameraScreenXTable,
     &OverheadCameraScreenXScaleTable, &OverheadCameraMode0ScreenYTable, &OverheadCameraMode1ScreenYTable,
     &OverheadCameraMode2ScreenYTable},
    {
        {{OverheadCameraPitchTableZoom0, OverheadCameraDistanceTableZoom0, OverheadCameraFOVTableZoom0,
          OverheadCameraScreenXTableZoom0, OverheadCameraScreenXScaleTableZoom0, OverheadCameraMode0ScreenYTableZoom0,
          OverheadCameraMode1ScreenYTableZoom0, OverheadCameraMode2ScreenYTableZoom0},
         &tkOverheadDeadZoneXZoom0,
         &tkOverheadDeadZoneYZoom0},
        {{OverheadCameraPitchTableZoom1, OverheadCameraDistanceTableZoom1, OverheadCameraFOVTableZoom1,
          OverheadCameraScreenXTableZoom1, OverheadCameraScreenXScaleTableZoom1, OverheadCameraMode0ScreenYTableZoom1,
          OverheadCameraMode1ScreenYTableZoom1, OverheadCameraMode2ScreenYTableZoom1},
         &tkOverheadDeadZoneXZoom1,
         &tkOverheadDeadZoneYZoom1},
        {{OverheadCameraPitchTableZoom2, OverheadCameraDistanceTableZoom2, OverheadCameraFOVTableZoom2,
          OverheadCameraScreenXTableZoom2, OverheadCameraScreenXScaleTableZoom2, OverheadCameraMode0ScreenYTableZoom2,
          OverheadCameraMode1ScreenYTableZoom2, OverheadCameraMode2ScreenYTableZoom2},
         &tkOverheadDeadZoneXZoom2,
         &tkOverheadDeadZoneYZoom2},
        {{OverheadCameraPitchTableZoom3, OverheadCameraDistanceTableZoom3, OverheadCameraFOVTableZoom3,
          OverheadCameraScreenXTableZoom3, OverheadCameraScreenXScaleTableZoom3, OverheadCameraMode0ScreenYTableZoom3,
          OverheadCameraMode1ScreenYTableZoom3, OverheadCameraMode2ScreenYTableZoom3},
         &tkOverheadDeadZoneXZoom3,
         &tkOverheadDeadZoneYZoom3},
        {{OverheadCameraPitchTableZoom4, OverheadCameraDistanceTableZoom4, OverheadCameraFOVTableZoom4,
          OverheadCameraScreenXTableZoom4, OverheadCameraScreenXScaleTableZoom4, OverheadCameraMode0ScreenYTableZoom4,
          OverheadCameraMode1ScreenYTableZoom4, OverheadCameraMode2ScreenYTableZoom4},
         &tkOverheadDeadZoneXZoom4,
         &tkOverheadDeadZoneYZoom4},
    },
};

// The unnamed namespace keeps this apart from the function of the same name in the side camera's
// file.
void SelectDataTables(tGameplayCameraController* camera, int zoom)
{
    SelectZoomTables(camera, zoom, OverheadCameraZoomTables);
}

}  // namespace

void OverheadCameraInit(tGameplayCameraController* camera)
{
    InitGameplayCameraMode(camera, tkOverheadCameraTargetSeekSpeed, tkOverheadCameraScreenCoordSeekSpeed);
}

void OverheadCameraThink(tGameplayCameraController* camera, float)
{
    // Selecting on each call lets a change of zoom level take effect at the next Think, with no
    // separate notice to this mode.
    SelectDataTables(camera, tCameraManager::nZoomLevel);
    camera->GetDesiredTargetCoordinates();
    // Built after the selection because it takes the pointers' current values; built earlier, it
    // would carry the last level's rows, or nulls on the first call. The ScreenY rows must stay in
    // mode order 0, 1, 2.
    const tBehindThePlayTables tables = {
        OverheadCameraPitchTable,
        OverheadCameraDistanceTable,
        OverheadCameraFOVTable,
        OverheadCameraScreenXTable,
        OverheadCameraScreenXScaleTable,
        {OverheadCameraMode0ScreenYTable, OverheadCameraMode1ScreenYTable, OverheadCameraMode2ScreenYTable},
    };
    FrameBehindThePlay(camera, tables);
}
