/*
 * Supplies the cs_ICE mode's data and its per-frame step; the curve and zoom mechanics are shared
 * helpers called with this data. Each zoom level has eight tables and two dead zones, and
 * IceCameraZoomTables ties them to the file-level table pointers. Every think step hands the
 * current zoom level to the shared selection, has the camera work out its desired target, then
 * passes the pointers on to the shared framing. That order matters, because the framing is given
 * whatever the pointers hold at that moment.
 */
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"

// These eight start null and their addresses sit in IceCameraZoomTables, so nothing may read
// through them before a zoom level has been selected.
const float* IceCameraPitchTable = nullptr;
const float* IceCameraDistanceTable = nullptr;
const float* IceCameraFOVTable = nullptr;
const float* IceCameraScreenXTable = nullptr;
const float* IceCameraScreenXScaleTable = nullptr;
const float* IceCameraMode0ScreenYTable = nullptr;
const float* IceCameraMode1ScreenYTable = nullptr;
const float* IceCameraMode2ScreenYTable = nullptr;

namespace {

constexpr float tkIceCameraTargetSeekSpeed = 0.1f;
constexpr float tkIceCameraScreenCoordSeekSpeed = 0.1f;

// The ice camera looks along the rink from low behind the play: its
// framing follows the play along the rink, its screen X across it.
tCameraTable IceCameraPitchTableZoom0 = {56770, 56770, 57130, 57840, 58200, 58560, 59280, 59280};
// A Catmull-Rom segment runs between the inner two of four neighbouring entries, so eight entries
// give five segments, and the doubled end values serve as outer neighbours. Halfway through the
// last segment, 19.9, 19.3, 17.3, 17.3 gives (-19.9 + 9 * 19.3 + 9 * 17.3 - 17.3) / 16, about
// 18.26 m. Keep the ends doubled when editing.
tCameraTable IceCameraDistanceTableZoom0 = {20.8, 20.8, 20.8, 20.7, 19.9, 19.3, 17.3, 17.3};
tCameraTable IceCameraFOVTableZoom0 = {15000, 15000, 15000, 15000, 15000, 15000, 15000, 15000};
// Entries mirror about the middle with opposite sign, so the midpoint between -35 and 35 comes out
// at 0. Changing one side alone would push the centre of the rink off the middle of the curve.
tCameraTable IceCameraScreenXTableZoom0 = {-127.1, -127.1, -102, -35, 35, 102, 127.1, 127.1};
tCameraTable IceCameraScreenXScaleTableZoom0 = {1, 1, 1, 1, 1.02, 1.048, 1.076, 1.076};
// The three modes are numbered like the results of CalculatePosessionMode. Their tables share the
// end values, -3.3 and -40.5, and part in between: the fourth entries are -27.6, -2.2 and -51.9. A
// change of possession therefore matters most in mid-rink and not at the ends.
tCameraTable IceCameraMode0ScreenYTableZoom0 = {-3.3, -3.3, -16.6, -27.6, -34.3, -35.5, -40.5, -40.5};
tCameraTable IceCameraMode1ScreenYTableZoom0 = {-3.3, -3.3, -1.1, -2.2, -9.9, -24, -40.5, -40.5};
tCameraTable IceCameraMode2ScreenYTableZoom0 = {-3.3, -3.3, -49.7, -51.9, -49.7, -43.1, -40.5, -40.5};

// With 65536 units to the turn, 57490 is 8046 short of a full turn, about 44 degrees down, and
// 60000 is about 30 degrees down. Larger values look flatter.
tCameraTable IceCameraPitchTableZoom2 = {57490, 57490, 57840, 58200, 59280, 59640, 60000, 60000};
tCameraTable IceCameraDistanceTableZoom2 = {18, 18, 17.5, 17, 17, 16.5, 16, 16};
tCameraTable IceCameraFOVTableZoom2 = {15440, 15440, 15440, 15440, 15440, 15440, 15440, 15440};
tCameraTable IceCameraScreenXTableZoom2 = {-71.8, -71.8, -54, -25, 25, 54, 71.8, 71.8};
tCameraTable IceCameraScreenXScaleTableZoom2 = {1, 1, 1, 1, 1, 1, 1, 1};
tCameraTable IceCameraMode0ScreenYTableZoom2 = {3.3, 3.3, -7.7, -23.2, -34.3, -38.7, -40.1, -40.1};
tCameraTable IceCameraMode1ScreenYTableZoom2 = {3.3, 3.3, 1.1, -3.3, -14.4, -29.8, -40.1, -40.1};
tCameraTable IceCameraMode2ScreenYTableZoom2 = {3.3, 3.3, -38.7, -45.3, -44.3, -43.1, -40.1, -40.1};

tCameraTable IceCameraPitchTableZoom4 = {58200, 58200, 58560, 58920, 59640, 60360, 61080, 61080};
tCameraTable IceCameraDistanceTableZoom4 = {14, 14, 14.6, 14.9, 13.8, 11.9, 10.8, 10.8};
tCameraTable IceCameraFOVTableZoom4 = {15070, 15070, 15070, 15070, 15070, 15070, 15070, 15070};
tCameraTable IceCameraScreenXTableZoom4 = {-56.4, -56.4, -38.7, -14.4, 14.4, 38.7, 56.4, 56.4};
tCameraTable IceCameraScreenXScaleTableZoom4 = {1, 1, 1, 1, 1, 1, 1, 1};
tCameraTable IceCameraMode0ScreenYTableZoom4 = {-1.1, -1.1, -12.2, -25.4, -34.3, -40.9, -43.1, -43.1};
tCameraTable IceCameraMode1ScreenYTableZoom4 = {-1.1, -1.1, -2.2, -3.3, -12.2, -27.6, -43.1, -43.1};
tCameraTable IceCameraMode2ScreenYTableZoom4 = {-1.1, -1.1, -36.5, -38.7, -40.9, -42.3, -43.1, -43.1};

// Levels 1 and 3 have no initialisers, so static storage starts their tables and dead zones at
// zero. They stay writable and are listed below like the other levels.
tCameraTable IceCameraPitchTableZoom1;
tCameraTable IceCameraDistanceTableZoom1;
tCameraTable IceCameraFOVTableZoom1;
tCameraTable IceCameraScreenXTableZoom1;
tCameraTable IceCameraScreenXScaleTableZoom1;
tCameraTable IceCameraMode0ScreenYTableZoom1;
tCameraTable IceCameraMode1ScreenYTableZoom1;
tCameraTable IceCameraMode2ScreenYTableZoom1;

tCameraTable IceCameraPitchTableZoom3;
tCameraTable IceCameraDistanceTableZoom3;
tCameraTable IceCameraFOVTableZoom3;
tCameraTable IceCameraScreenXTableZoom3;
tCameraTable IceCameraScreenXScaleTableZoom3;
tCameraTable IceCameraMode0ScreenYTableZoom3;
tCameraTable IceCameraMode1ScreenYTableZoom3;
tCameraTable IceCameraMode2ScreenYTableZoom3;

float IceCameraDeadZoneXZoom0 = 0.5f;
float IceCameraDeadZoneYZoom0 = 8.5f;
float IceCameraDeadZoneXZoom1;
float IceCameraDeadZoneYZoom1;
float IceCameraDeadZoneXZoom2 = 4.0f;
float IceCameraDeadZoneYZoom2 = 7.0f;
float IceCameraDeadZoneXZoom3;
float IceCameraDeadZoneYZoom3;
float IceCameraDeadZoneXZoom4 = 3.0f;
float IceCameraDeadZoneYZoom4 = 6.0f;

// Each row must list its tables in the same order as the pointers above it. They share one type,
// so the compiler won't catch a swap: exchanging distance and field of view would put 15000 where
// metres belong. Dead zones go in by address, so the row refers to the variables themselves.
const tCameraZoomTables IceCameraZoomTables = {
    8,
    {&IceCameraPitchTable, &IceCameraDistanceTable, &IceCameraFOVTable, &IceCameraScreenXTable,
     &IceCameraScreenXScaleTable, &IceCameraMode0ScreenYTable, &IceCameraMode1ScreenYTable,
     &IceCameraMode2ScreenYTable},
    {
        {{IceCameraPitchTableZoom0, IceCameraDistanceTableZoom0, IceCameraFOVTableZoom0, IceCameraScreenXTableZoom0,
          IceCameraScreenXScaleTableZoom0, IceCameraMode0ScreenYTableZoom0, IceCameraMode1ScreenYTableZoom0,
          IceCameraMode2ScreenYTableZoom0},
         &IceCameraDeadZoneXZoom0,
         &IceCameraDeadZoneYZoom0},
        {{IceCameraPitchTableZoom1, IceCameraDistanceTableZoom1, IceCameraFOVTableZoom1, IceCameraScreenXTableZoom1,
          IceCameraScreenXScaleTableZoom1, IceCameraMode0ScreenYTableZoom1, IceCameraMode1ScreenYTableZoom1,
          IceCameraMode2ScreenYTableZoom1},
         &IceCameraDeadZoneXZoom1,
         &IceCameraDeadZoneYZoom1},
        {{IceCameraPitchTableZoom2, IceCameraDistanceTableZoom2, IceCameraFOVTableZoom2, IceCameraScreenXTableZoom2,
          IceCameraScreenXScaleTableZoom2, IceCameraMode0ScreenYTableZoom2, IceCameraMode1ScreenYTableZoom2,
          IceCameraMode2ScreenYTableZoom2},
         &IceCameraDeadZoneXZoom2,
         &IceCameraDeadZoneYZoom2},
        {{IceCameraPitchTableZoom3, IceCameraDistanceTableZoom3, IceCameraFOVTableZoom3, IceCameraScreenXTableZoom3,
          IceCameraScreenXScaleTableZoom3, IceCameraMode0ScreenYTableZoom3, IceCameraMode1ScreenYTableZoom3,
          IceCameraMode2ScreenYTableZoom3},
         &IceCameraDeadZoneXZoom3,
         &IceCameraDeadZoneYZoom3},
        {{IceCameraPitchTableZoom4, IceCameraDistanceTableZoom4, IceCameraFOVTableZoom4, IceCameraScreenXTableZoom4,
          IceCameraScreenXScaleTableZoom4, IceCameraMode0ScreenYTableZoom4, IceCameraMode1ScreenYTableZoom4,
          IceCameraMode2ScreenYTableZoom4},
         &IceCameraDeadZoneXZoom4,
         &IceCameraDeadZoneYZoom4},
    },
};

// The zoom indexes the five rows above, so its range is 0 to 4.
void SelectDataTables(tGameplayCameraController* camera, int zoom)
{
    SelectZoomTables(camera, zoom, IceCameraZoomTables);
}

}  // namespace

void IceCameraInit(tGameplayCameraController* camera)
{
    InitGameplayCameraMode(camera, tkIceCameraTargetSeekSpeed, tkIceCameraScreenCoordSeekSpeed);
}

void IceCameraThink(tGameplayCameraController* camera, float)
{
    // Selecting on every think step lets a changed zoom level take effect without running Init
    // again.
    SelectDataTables(camera, tCameraManager::nZoomLevel);
    camera->GetDesiredTargetCoordinates();
    // Built afresh each time because it copies the pointers' present values; made before the
    // selection, it would carry the previous level's tables, or nulls the first time.
    const tBehindThePlayTables tables = {
        IceCameraPitchTable,
        IceCameraDistanceTable,
        IceCameraFOVTable,
        IceCameraScreenXTable,
        IceCameraScreenXScaleTable,
        {IceCameraMode0ScreenYTable, IceCameraMode1ScreenYTable, IceCameraMode2ScreenYTable},
    };
    FrameBehindThePlay(camera, tables);
}
