// A camera that stays put over the side boards at the red line, looking
// across the rink at centre ice: the whole frame of a match (arena, people,
// puck and nets) seen the same way every frame, whatever the play does, so
// that frames can be timed and pictures compared. The match's own camera
// follows the puck and cuts with the play.
#pragma once

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

// Where it stands and what it looks at, in metres on the rink (x across,
// y along the rink, z up).
inline constexpr float kSideCameraEye[3] = {-18.0f, -1.0f, 10.0f};
inline constexpr float kSideCameraAt[3] = {0.0f, 8.0f, 0.0f};

// Puts the holding camera at `eye`, looking at `at`; the match may push
// other controllers on its stack (a goal, a stoppage), so it is put back
// before every frame.
inline void FilmFrom(bVector3 eye, bVector3 at)
{
    bVector3 up(0.0f, 0.0f, 1.0f);
    bMatrix4x4 frame;
    bFillHeadingMatrix(frame, eye, at, up);
    tBaseCameraController* now = tCameraManager::GetCameraController();
    if (now == nullptr || now->GetType() != eCT_EMERGENCY)
        tCameraManager::SelectController(eCT_EMERGENCY, 0, -1);
    auto* hold = static_cast<tEmergencyCameraController*>(tCameraManager::GetCameraController());
    hold->MatrixCamera()->SetCameraMatrix(&frame);
    hold->arCamera->SetFOV(0x4800, 0x4800);
}

inline void FilmFromTheSideBoards()
{
    FilmFrom(bVector3(kSideCameraEye[0], kSideCameraEye[1], kSideCameraEye[2]),
             bVector3(kSideCameraAt[0], kSideCameraAt[1], kSideCameraAt[2]));
}
