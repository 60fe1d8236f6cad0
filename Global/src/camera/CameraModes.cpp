/*
 * Turns a mode's tables into the framing a gameplay camera should aim for. Choosing a zoom level
 * points the mode's current-table pointers at that level's arrays and copies its dead zones to the
 * controller. Each frame the behind-the-play modes then read those tables at the camera's target
 * and write the result into dp, which the controller eases towards.
 */
#include "Global/src/camera/CameraModes.h"

#include "Global/src/camera/GameplayCameraController.h"
#include "psx2/dadi/inc/DadiDevice.h"

void SelectZoomTables(tGameplayCameraController* camera, int zoom, const tCameraZoomTables& mode)
{
    if (zoom < 0 || zoom >= CAMERA_ZOOM_LEVELS) {
        if (*mode.appCurrent[0] != nullptr)
            return;
        zoom = 0;
    }
    const tCameraZoomLevel& level = mode.aLevel[zoom];
    // The averages are written into the level's own arrays, so neighbours of 10 and 14 leave 12
    // there.
    if (zoom == 1 || zoom == 3) {
        const tCameraZoomLevel& wider = mode.aLevel[zoom - 1];
        const tCameraZoomLevel& closer = mode.aLevel[zoom + 1];
        for (int k = 0; k < mode.nTables; ++k)
            for (int e = 0; e < CAMERA_TABLE_ENTRIES; ++e)
                level.apTables[k][e] = 0.5f * (wider.apTables[k][e] + closer.apTables[k][e]);
        *level.pfDeadZoneX = 0.5f * (*wider.pfDeadZoneX + *closer.pfDeadZoneX);
        *level.pfDeadZoneY = 0.5f * (*wider.pfDeadZoneY + *closer.pfDeadZoneY);
    }
    for (int k = 0; k < mode.nTables; ++k)
        *mode.appCurrent[k] = level.apTables[k];
    camera->fDeadZoneX = *level.pfDeadZoneX;
    camera->fDeadZoneY = *level.pfDeadZoneY;
}

void FrameBehindThePlay(tGameplayCameraController* camera, const tBehindThePlayTables& tables)
{
    const float* screenY = tables.apScreenY[camera->CalculatePosessionMode()];
    tDesiredCameraParameters& dp = camera->dp;

    int segment = 1;
    float t = 0.0f;
    camera->CalculateSplineParametersY(segment, t);
    dp.fDesiredPitch = tGameplayCameraController::CatmullRomInterpolate(t, segment, tables.pPitch);
    dp.fDesiredDistance = tGameplayCameraController::CatmullRomInterpolate(t, segment, tables.pDistance);
    dp.fDesiredFOV = tGameplayCameraController::CatmullRomInterpolate(t, segment, tables.pFOV);
    dp.v2DesiredScreenCoords.y = tGameplayCameraController::CatmullRomInterpolate(t, segment, screenY);
    // The scale must be read here, while segment and t still describe the place along the rink;
    // the next call overwrites both.
    const float scale = tGameplayCameraController::CatmullRomInterpolate(t, segment, tables.pScreenXScale);

    camera->CalculateSplineParametersX(segment, t);
    dp.v2DesiredScreenCoords.x = tGameplayCameraController::CatmullRomInterpolate(t, segment, tables.pScreenX) * scale;

    if (IAMPAL)
        dp.fDesiredDistance *= PAL_CAMERA_DISTANCE_SCALE;
}
