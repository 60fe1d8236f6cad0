/*
 * Frames the gameplay view from the side of the rink, using seven tables for each of five zoom
 * levels. Think points the file-wide table pointers at the current level's rows, has the
 * controller work out its target, then writes the desired pitch, distance, field of view and
 * screen position straight into the controller's dp. Two spline positions drive this, one from the
 * X parameters and one from the Y parameters, and the possession mode picks the screen X row. The
 * pointers start null, so selection has to precede any interpolation.
 */
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "psx2/dadi/inc/DadiDevice.h"

// Shared by every controller in this mode and rewritten at each Think, so a value read elsewhere
// reflects whichever controller ran last.
const float* SideCameraPitchTable = nullptr;
const float* SideCameraDistanceTable = nullptr;
const float* SideCameraFOVTable = nullptr;
const float* SideCameraScreenYTable = nullptr;
const float* SideCameraMode0ScreenXTable = nullptr;
const float* SideCameraMode1ScreenXTable = nullptr;
const float* SideCameraMode2ScreenXTable = nullptr;

namespace {

// Both speeds are handed over once, in Init; Think does not use them.
constexpr float tkSideCameraTargetSeekSpeed = 0.11f;
constexpr float tkSideCameraScreenCoordSeekSpeed = 0.11f;

// The side camera looks across the rink, so its pitch, distance and screen
// height follow the play across it, its screen X and field of view along it.
tCameraTable SideCameraPitchTableZoom0 = {57000, 57000, 57000, 57000, 57000, 57000, 57000, 57000};
// Equal entries give the same distance wherever the play is. Here only the zoom level changes it:
// 28, then 22 at level 2 and 14 at level 4.
tCameraTable SideCameraDistanceTableZoom0 = {28, 28, 28, 28, 28, 28, 28, 28};
tCameraTable SideCameraFOVTableZoom0 = {11000, 11000, 11000, 11000, 11000, 11000, 11000, 11000};
tCameraTable SideCameraScreenYTableZoom0 = {84, 82.74, 63.79, 23.39, -9.47, -22.65, -49.9, -49.9};
tCameraTable SideCameraMode0ScreenXTableZoom0 = {52.4, 51.15, 36, 17.05, -10.74, -34.74, -49.89, -49.89};
// Modes 1 and 2 pull the framing opposite ways in the middle of the table: the fourth and fifth
// entries are 20.144 and 12.346 here, against -14.945 and -20.144 in the next row.
tCameraTable SideCameraMode1ScreenXTableZoom0 = {13.646, 14.945, 22.743, 20.144, 12.346, 3.2489, -13.64, -13.64};
tCameraTable SideCameraMode2ScreenXTableZoom0 = {12.346, 14.945, -4.5485, -14.945, -20.144, -22.743, -13.646, -12.346};

tCameraTable SideCameraPitchTableZoom2 = {59913, 59913, 59913, 59913, 59913, 59913, 59913, 59913};
tCameraTable SideCameraDistanceTableZoom2 = {22, 22, 22, 22, 22, 22, 22, 22};
tCameraTable SideCameraFOVTableZoom2 = {10500, 10500, 10500, 10500, 10500, 10500, 10500, 10500};
tCameraTable SideCameraScreenYTableZoom2 = {73.73, 73.73, 52.42, 10.74, -17.05, -33.61, -43.37, -43.37};
tCameraTable SideCameraMode0ScreenXTableZoom2 = {34.7, 34.7, 24.94, 5.42, -7.6, -18.43, -29.28, -29.28};
tCameraTable SideCameraMode1ScreenXTableZoom2 = {34.7, 34.7, 29.68, 22.11, 15.79, 5.68, -29.28, -29.28};
tCameraTable SideCameraMode2ScreenXTableZoom2 = {34.7, 33.47, -5.68, -19.58, -24.63, -27.9, -29.28, -29.28};

// The only level whose pitch changes with the play, from 59653 to 60688; levels 0 and 2 keep one
// value.
tCameraTable SideCameraPitchTableZoom4 = {59653, 59653, 59757, 60067, 60274, 60481, 60688, 60688};
tCameraTable SideCameraDistanceTableZoom4 = {14, 14, 14, 14, 14, 14, 14, 14};
tCameraTable SideCameraFOVTableZoom4 = {10500, 10500, 10500, 10500, 10500, 10500, 10500, 10500};
tCameraTable SideCameraScreenYTableZoom4 = {46.1, 46.1, 22.1, 0.63, -11.99, -23.37, -27.16, -27.16};
// At this level the three modes share their first two and last two entries and differ only between
// them, so the choice of mode fades out towards the ends.
tCameraTable SideCameraMode0ScreenXTableZoom4 = {0.6498, -0.649, -0.649, -0.649, -0.649, -1.949, -3.249, -1.949};
tCameraTable SideCameraMode1ScreenXTableZoom4 = {0.6498, -0.649, 11.046, 17.544, 17.544, 11.046, -3.249, -1.949};
tCameraTable SideCameraMode2ScreenXTableZoom4 = {0.6498, -0.649, -14.94, -20.14, -18.84, -14.94, -3.249, -1.949};

// Tables for levels 1 and 3 are given no values here and start as zeros.
tCameraTable SideCameraPitchTableZoom1;
tCameraTable SideCameraDistanceTableZoom1;
tCameraTable SideCameraFOVTableZoom1;
tCameraTable SideCameraScreenYTableZoom1;
tCameraTable SideCameraMode0ScreenXTableZoom1;
tCameraTable SideCameraMode1ScreenXTableZoom1;
tCameraTable SideCameraMode2ScreenXTableZoom1;

tCameraTable SideCameraPitchTableZoom3;
tCameraTable SideCameraDistanceTableZoom3;
tCameraTable SideCameraFOVTableZoom3;
tCameraTable SideCameraScreenYTableZoom3;
tCameraTable SideCameraMode0ScreenXTableZoom3;
tCameraTable SideCameraMode1ScreenXTableZoom3;
tCameraTable SideCameraMode2ScreenXTableZoom3;

// X stays at about 2.8 over levels 0, 2 and 4, while Y narrows from 6.11 to 4.8 to 3.8.
float SideCameraDeadZoneXZoom0 = 2.81f;
float SideCameraDeadZoneYZoom0 = 6.11f;
float SideCameraDeadZoneXZoom1;
float SideCameraDeadZoneYZoom1;
float SideCameraDeadZoneXZoom2 = 2.8f;
float SideCameraDeadZoneYZoom2 = 4.8f;
float SideCameraDeadZoneXZoom3;
float SideCameraDeadZoneYZoom3;
float SideCameraDeadZoneXZoom4 = 2.8f;
float SideCameraDeadZoneYZoom4 = 3.8f;

// The count of 7, the pointer list and each level's tables must agree in length and order, as
// pointers and tables are matched by place. A new table needs an entry in all five levels.
const tCameraZoomTables SideCameraZoomTables = {
    7,
    {&SideCameraPitchTable, &SideCameraDistanceTable, &SideCameraFOVTable, &SideCameraScreenYTable,
     &SideCameraMode0ScreenXTable, &SideCameraMode1ScreenXTable, &SideCameraMode2ScreenXTable},
    {
        {{SideCameraPitchTableZoom0, SideCameraDistanceTableZoom0, SideCameraFOVTableZoom0, SideCameraScreenYTableZoom0,
          SideCameraMode0ScreenXTableZoom0, SideCameraMode1ScreenXTableZoom0, SideCameraMode2ScreenXTableZoom0},
         &SideCameraDeadZoneXZoom0,
         &SideCameraDeadZoneYZoom0},
        {{SideCameraPitchTableZoom1, SideCameraDistanceTableZoom1, SideCameraFOVTableZoom1, SideCameraScreenYTableZoom1,
          SideCameraMode0ScreenXTableZoom1, SideCameraMode1ScreenXTableZoom1, SideCameraMode2ScreenXTableZoom1},
         &SideCameraDeadZoneXZoom1,
         &SideCameraDeadZoneYZoom1},
        {{SideCameraPitchTableZoom2, SideCameraDistanceTableZoom2, SideCameraFOVTableZoom2, SideCameraScreenYTableZoom2,
          SideCameraMode0ScreenXTableZoom2, SideCameraMode1ScreenXTableZoom2, SideCameraMode2ScreenXTableZoom2},
         &SideCameraDeadZoneXZoom2,
         &SideCameraDeadZoneYZoom2},
        {{SideCameraPitchTableZoom3, SideCameraDistanceTableZoom3, SideCameraFOVTableZoom3, SideCameraScreenYTableZoom3,
          SideCameraMode0ScreenXTableZoom3, SideCameraMode1ScreenXTableZoom3, SideCameraMode2ScreenXTableZoom3},
         &SideCameraDeadZoneXZoom3,
         &SideCameraDeadZoneYZoom3},
        {{SideCameraPitchTableZoom4, SideCameraDistanceTableZoom4, SideCameraFOVTableZoom4, SideCameraScreenYTableZoom4,
          SideCameraMode0ScreenXTableZoom4, SideCameraMode1ScreenXTableZoom4, SideCameraMode2ScreenXTableZoom4},
         &SideCameraDeadZoneXZoom4,
         &SideCameraDeadZoneYZoom4},
    },
};

void SelectDataTables(tGameplayCameraController* camera, int zoom)
{
    // Leaves all seven pointers on one level, so rows of different levels are not mixed within a
    // Think.
    SelectZoomTables(camera, zoom, SideCameraZoomTables);
}

}  // namespace

void SideCameraInit(tGameplayCameraController* camera)
{
    InitGameplayCameraMode(camera, tkSideCameraTargetSeekSpeed, tkSideCameraScreenCoordSeekSpeed);
}

void SideCameraThink(tGameplayCameraController* camera, float)
{
    SelectDataTables(camera, tCameraManager::nZoomLevel);
    camera->GetDesiredTargetCoordinates();
    // A reference, so the assignments below change the controller itself.
    tDesiredCameraParameters& dp = camera->dp;

    int segment = 1;
    float t = 0.0f;
    camera->CalculateSplineParametersX(segment, t);
    // A Catmull-Rom curve weighs four neighbouring entries. Halfway between 46.1 and 22.1 in the
    // level 4 ScreenY row, the uniform form gives (-46.1 + 9 * 46.1 + 9 * 22.1 - 0.63) / 16, or
    // about 35.4.
    dp.fDesiredPitch = tGameplayCameraController::CatmullRomInterpolate(t, segment, SideCameraPitchTable);
    dp.fDesiredDistance = tGameplayCameraController::CatmullRomInterpolate(t, segment, SideCameraDistanceTable);
    dp.v2DesiredScreenCoords.y = tGameplayCameraController::CatmullRomInterpolate(t, segment, SideCameraScreenYTable);
    // Applied after the interpolation, so the tables hold distances for the other case.
    if (IAMPAL)
        dp.fDesiredDistance *= PAL_CAMERA_DISTANCE_SCALE;

    const float* const screenX[3] = {SideCameraMode0ScreenXTable, SideCameraMode1ScreenXTable,
                                     SideCameraMode2ScreenXTable};
    // The mode is used as an index unchecked, so it has to be 0, 1 or 2.
    const float* table = screenX[camera->CalculatePosessionMode()];
    // Overwrites segment and t, so lookups that follow the X position must stay above this line
    // and those that follow Y below it.
    camera->CalculateSplineParametersY(segment, t);
    dp.v2DesiredScreenCoords.x = tGameplayCameraController::CatmullRomInterpolate(t, segment, table);
    dp.fDesiredFOV = tGameplayCameraController::CatmullRomInterpolate(t, segment, SideCameraFOVTable);
}
