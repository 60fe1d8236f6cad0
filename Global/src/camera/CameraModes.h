// The gameplay camera's modes: each init sets the easing and makes the
// render camera, each think fills the desired values from the mode's tables
// for the zoom level.
#pragma once

class tGameplayCameraController;

void DefaultShutdown(tGameplayCameraController* camera);
void ExperimentalCameraInit(tGameplayCameraController* camera);
void ExperimentalCameraThink(tGameplayCameraController* camera, float dt);

void SideCameraInit(tGameplayCameraController* camera);
void SideCameraThink(tGameplayCameraController* camera, float dt);
void OverheadCameraInit(tGameplayCameraController* camera);
void OverheadCameraThink(tGameplayCameraController* camera, float dt);
void IceCameraInit(tGameplayCameraController* camera);
void IceCameraThink(tGameplayCameraController* camera, float dt);
void SkillsCompCameraInit(tGameplayCameraController* camera);
void SkillsCompCameraThink(tGameplayCameraController* camera, float dt);

// The seek speeds of a mode (pitch, distance and field of view follow at
// once; target and screen place ease at the given fractions), every
// tolerance 0.003125, and a new render camera.
void InitGameplayCameraMode(tGameplayCameraController* camera, float targetSeekSpeed, float screenSeekSpeed);

// Every table holds 8 values: entries 1..6 at six evenly spaced knots from
// one dead-zone edge of the rink to the other, entries 0 and 7 only shaping
// the ends of the curve.
constexpr int CAMERA_TABLE_ENTRIES = 8;
constexpr int CAMERA_ZOOM_LEVELS = 5;
constexpr int MAX_CAMERA_MODE_TABLES = 8;
using tCameraTable = float[CAMERA_TABLE_ENTRIES];

// A 50 Hz picture is squeezed sideways (aspect 0.75 against 0.857), so the
// cameras of live play come in by the same ratio to keep the players'
// size; the skills camera keeps its framing.
constexpr float PAL_CAMERA_DISTANCE_SCALE = 0.87f;

// One zoom level of a mode: its tables in the mode's own order and its dead
// zones.
struct tCameraZoomLevel {
    float* apTables[MAX_CAMERA_MODE_TABLES];
    float* pfDeadZoneX;
    float* pfDeadZoneY;
};

// A mode whose tables follow the zoom level: where its current tables are
// kept, and its five levels. Levels 0, 2 and 4 are stored; 1 and 3 are the
// entry-by-entry averages of their neighbours, rebuilt whenever chosen.
struct tCameraZoomTables {
    int nTables;
    const float** appCurrent[MAX_CAMERA_MODE_TABLES];
    tCameraZoomLevel aLevel[CAMERA_ZOOM_LEVELS];
};

// Points the mode's current tables at those of the zoom level and gives the
// controller its dead zones. A level outside 0..4 changes nothing, except
// that a mode that has never chosen a level takes level 0 rather than be
// left without tables.
void SelectZoomTables(tGameplayCameraController* camera, int zoom, const tCameraZoomTables& mode);

// The current tables of a camera behind the play (overhead, ice): pitch,
// distance, field of view and screen Y along the rink, screen X across it
// scaled by a factor along it, the screen-Y table by possession.
struct tBehindThePlayTables {
    const float* pPitch;
    const float* pDistance;
    const float* pFOV;
    const float* pScreenX;
    const float* pScreenXScale;
    const float* apScreenY[3];
};
// Fills the desired pitch, distance, field of view and screen place from
// the tables at the camera's target (already chosen for this frame).
void FrameBehindThePlay(tGameplayCameraController* camera, const tBehindThePlayTables& tables);

// The current tables of each mode, set by its table selection; null until
// the mode first chooses.
extern const float* SideCameraPitchTable;
extern const float* SideCameraDistanceTable;
extern const float* SideCameraFOVTable;
extern const float* SideCameraScreenYTable;
extern const float* SideCameraMode0ScreenXTable;
extern const float* SideCameraMode1ScreenXTable;
extern const float* SideCameraMode2ScreenXTable;

extern const float* OverheadCameraPitchTable;
extern const float* OverheadCameraDistanceTable;
extern const float* OverheadCameraFOVTable;
extern const float* OverheadCameraScreenXTable;
extern const float* OverheadCameraScreenXScaleTable;
extern const float* OverheadCameraMode0ScreenYTable;
extern const float* OverheadCameraMode1ScreenYTable;
extern const float* OverheadCameraMode2ScreenYTable;

extern const float* IceCameraPitchTable;
extern const float* IceCameraDistanceTable;
extern const float* IceCameraFOVTable;
extern const float* IceCameraScreenXTable;
extern const float* IceCameraScreenXScaleTable;
extern const float* IceCameraMode0ScreenYTable;
extern const float* IceCameraMode1ScreenYTable;
extern const float* IceCameraMode2ScreenYTable;

extern const float* SkillCameraPitchTable;
extern const float* SkillCameraDistanceTable;
extern const float* SkillCameraFOVTable;
extern const float* SkillCameraScreenXTable;
extern const float* SkillCameraScreenYTable;

// Where along the rink the tic-tac-toe board stands.
extern float gTicTacToeCameraTarget;
