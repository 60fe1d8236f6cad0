/*
 * Frames the skills events for the gameplay camera. The event number in nExtraData chooses one
 * group of five tables, which SelectDataTables publishes through the global pointers. On each
 * think the group is chosen again, the aim is put on the event's point of interest, and positions
 * along and across the rink become a table index and a fraction for interpolating pitch, distance,
 * field of view and screen position. The results go into the camera's desired parameters. The
 * pointers are shared state, so the choice has to come before any interpolation that reads them.
 */
#include <algorithm>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/phobject/Rink.h"

// The five pointers move as one group and point at static tables. They are null until the first
// selection, and SelectDataTables tests the pitch pointer on behalf of all five.
const float* SkillCameraPitchTable = nullptr;
const float* SkillCameraDistanceTable = nullptr;
const float* SkillCameraFOVTable = nullptr;
const float* SkillCameraScreenXTable = nullptr;
const float* SkillCameraScreenYTable = nullptr;

// The y coordinate of the tic-tac-toe aim. It is read afresh on each think, so a change made while
// running shows at the next one, within the limits of the rink's half-length.
float gTicTacToeCameraTarget = -4.09f;

namespace {

// Both speeds are handed over at init; the think function does not pass them again.
constexpr float tkSkillCameraTargetSeekSpeed = 0.11f;
constexpr float tkSkillCameraScreenCoordSeekSpeed = 0.11f;

// The skills events, the gameplay camera's extra data.
enum eSkillCameraSet : int {
    // The values index bySet in SelectDataTables, so a new event needs its entry there at the same
    // position and a higher NUM_SKILL_CAMERA_SETS.
    SKILL_TIC_TAC_TOE = 0,
    SKILL_KING_OF_THE_RINK = 1,
    SKILL_BLOCK_SHOT = 2,
    SKILL_FIGHT = 3,
    SKILL_SHOOT_OUT = 4,
    SKILL_KEEP_AWAY = 5,
    NUM_SKILL_CAMERA_SETS = 6,
};

// The skills camera sees the whole rink: it keeps no dead zones.
constexpr float TARGET_CEILING = 5.0f;
// The fixed targets stand a metre above the ice; a fight is watched a little
// higher, at the fighters' heads.
constexpr float EVENT_TARGET_HEIGHT = 1.0f;
constexpr float FIGHT_TARGET_HEIGHT = 1.35f;

// Every table holds eight control points. Except in keep-away, pitch, distance, field of view and
// screen Y are read by position along the rink, and screen X by position across it.
const tCameraTable SkillTicTacToeCameraPitchTable = {39263.44, 39156.94, 38091.96, 32950, 36387.98, 65036, 65036, 65036};
// The zeros are control points like the others: the distance is 20 at the fourth entry and blends
// towards 0 on either side of it.
const tCameraTable SkillTicTacToeCameraDistanceTable = {0, 0, 0, 20, 0, 0, 0, 0};
const tCameraTable SkillTicTacToeCameraFOVTable = {0, 0, 12000, 12000, 12000, 12000, 12000, 0};
const tCameraTable SkillTicTacToeCameraScreenYTable = {0, 0, 0, 85.1, 120, 180, 180, 180};
const tCameraTable SkillTicTacToeCameraScreenXTable = {0, 0, 0, -1.1, -21, -33.1, -63, -107.2};

const tCameraTable SkillKingOfTheRinkCameraPitchTable = {42000, 42000, 42000, 42000, 38440, 42000, 42000, 42000};
// A standard Catmull-Rom curve passes through its points but may swing beyond them between two.
// Because of the drop to 6.6, halfway from 14.21 to 14.92 gives (-14.68 + 9 * 14.21 + 9 * 14.92 -
// 6.6) / 16, about 15.06, which is more than either. Changing one entry therefore also moves the
// curve in the neighbouring segments.
const tCameraTable SkillKingOfTheRinkCameraDistanceTable = {14.68, 14.21, 14.92, 6.6, 14.46, 14.82, 14.53, 14.07};
const tCameraTable SkillKingOfTheRinkCameraFOVTable = {16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384};
const tCameraTable SkillKingOfTheRinkCameraScreenYTable = {-35.38, -35.38, -35.38, -71.8, -35.38, -35.38, -35.38, -35.38};
// Screen X falls from the first entry to the last here, while the block-shot and shoot-out tables
// rise, so entries copied between them would mirror the framing.
const tCameraTable SkillKingOfTheRinkCameraScreenXTable = {176.79, 135, 80.36, 28.93, -29.8, -77.14, -115.71, -173.57};

const tCameraTable SkillBlockShotCameraPitchTable = {60554, 60970, 61700, 62013, 62638, 62951, 63264, 63577};
const tCameraTable SkillBlockShotCameraDistanceTable = {12.8, 12.8, 12.8, 13, 15, 18, 19.5, 20};
const tCameraTable SkillBlockShotCameraFOVTable = {17000, 17000, 17000, 17000, 17000, 17000, 17000, 17000};
const tCameraTable SkillBlockShotCameraScreenYTable = {116, 116, 100.6, 54.1, 18.8, 9.9, 1.1, -1.9};
const tCameraTable SkillBlockShotCameraScreenXTable = {-153.6, -153.6, -107.2, -45.3, 32, 105, 140.3, 142.5};

const tCameraTable SkillFightCameraPitchTable = {62000, 62000, 62000, 62000, 62000, 62000, 62000, 62000};
const tCameraTable SkillFightCameraDistanceTable = {3, 3, 3, 3, 3, 3, 3, 3};
const tCameraTable SkillFightCameraFOVTable = {11624.5, 11624.5, 11600, 11600, 11600, 11624.5, 11624.5, 11624.5};
const tCameraTable SkillFightCameraScreenYTable = {20, 20, 28, 28, 28, 28, 20, 20};
const tCameraTable SkillFightCameraScreenXTable = {0, 0, 0, -8, -8, 0, 0, 0};

const tCameraTable SkillHomeEndFightCameraPitchTable = {65000, 65000, 65000, 65000, 65000, 65000, 65000, 65000};
const tCameraTable SkillHomeEndFightCameraDistanceTable = {1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25};
const tCameraTable SkillHomeEndFightCameraFOVTable = {16384, 16384, 16384, 16384, 16384, 16384, 7290, 16384};
const tCameraTable SkillHomeEndFightCameraScreenYTable = {-3.3, -3.3, 9.9, -3.3, -3.3, -3.3, -3.3, -3.3};
const tCameraTable SkillHomeEndFightCameraScreenXTable = {0, 0, 0, -5, -5, 0, 0, 0};

// This group differs from the home end's in screen Y alone: 11.55 throughout, against -3.3 with a
// single 9.9.
const tCameraTable SkillAwayEndFightCameraPitchTable = {65000, 65000, 65000, 65000, 65000, 65000, 65000, 65000};
const tCameraTable SkillAwayEndFightCameraDistanceTable = {1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25};
const tCameraTable SkillAwayEndFightCameraFOVTable = {16384, 16384, 16384, 16384, 16384, 16384, 7290, 16384};
const tCameraTable SkillAwayEndFightCameraScreenYTable = {11.55, 11.55, 11.55, 11.55, 11.55, 11.55, 11.55, 11.55};
const tCameraTable SkillAwayEndFightCameraScreenXTable = {0, 0, 0, -5, -5, 0, 0, 0};

const tCameraTable SkillShootOutCameraPitchTable = {52842, 52580, 52449, 52449, 52056, 51793, 51662, 51531};
const tCameraTable SkillShootOutCameraDistanceTable = {15.28, 15.28, 15.28, 15.55, 15.82, 16, 16.44, 16.71};
const tCameraTable SkillShootOutCameraFOVTable = {16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384};
const tCameraTable SkillShootOutCameraScreenYTable = {120, 93.6, 24.4, 15.2, -39.2, -53.6, -88.8, -98.4};
const tCameraTable SkillShootOutCameraScreenXTable = {-156, -146.4, -90.39, -15, 15, 75.99, 164, 170.4};

const tCameraTable SkillKeepAwayCameraPitchTable = {57000, 57000, 57000, 57000, 57130, 57000, 57000, 57000};
// These points are spaced across the rink, not along it, so 18.2 belongs to the fourth point of
// the width.
const tCameraTable SkillKeepAwayCameraDistanceTable = {28, 28, 28, 18.2, 28, 28, 28, 28};
const tCameraTable SkillKeepAwayCameraFOVTable = {11000, 11000, 11000, 11000, 14340, 11000, 11000, 11000};
const tCameraTable SkillKeepAwayCameraScreenYTable = {84, 82.74, 63.79, 5.5, -9.47, -22.65, -49.9, -49.9};
const tCameraTable SkillKeepAwayCameraScreenXTable = {52.4, 51.15, 36, 1.1, -10.74, -34.74, -49.89, -49.89};

// One event's tables.
struct tSkillCameraTables {
    // The groups are filled by position, with screen X before screen Y, although the tables above
    // are defined the other way round. All members have the same type, so a swapped pair would
    // compile without complaint.
    const float* pPitch;
    const float* pDistance;
    const float* pFOV;
    const float* pScreenX;
    const float* pScreenY;
};

// Row numbers of SkillCameraTableSets, which must list its rows in this order. They differ from
// the event numbers because a fight has three groups: shoot-out is event 4 but row 6.
enum eSkillTableSet : int {
    TABLES_TIC_TAC_TOE,
    TABLES_KING_OF_THE_RINK,
    TABLES_BLOCK_SHOT,
    TABLES_FIGHT,
    TABLES_HOME_END_FIGHT,
    TABLES_AWAY_END_FIGHT,
    TABLES_SHOOT_OUT,
    TABLES_KEEP_AWAY,
};

// The rows hold pointers to tables of static lifetime, so the global pointers taken from them stay
// valid for the whole run.
const tSkillCameraTables SkillCameraTableSets[] = {
    {SkillTicTacToeCameraPitchTable, SkillTicTacToeCameraDistanceTable, SkillTicTacToeCameraFOVTable,
     SkillTicTacToeCameraScreenXTable, SkillTicTacToeCameraScreenYTable},
    {SkillKingOfTheRinkCameraPitchTable, SkillKingOfTheRinkCameraDistanceTable, SkillKingOfTheRinkCameraFOVTable,
     SkillKingOfTheRinkCameraScreenXTable, SkillKingOfTheRinkCameraScreenYTable},
    {SkillBlockShotCameraPitchTable, SkillBlockShotCameraDistanceTable, SkillBlockShotCameraFOVTable,
     SkillBlockShotCameraScreenXTable, SkillBlockShotCameraScreenYTable},
    {SkillFightCameraPitchTable, SkillFightCameraDistanceTable, SkillFightCameraFOVTable, SkillFightCameraScreenXTable,
     SkillFightCameraScreenYTable},
    {SkillHomeEndFightCameraPitchTable, SkillHomeEndFightCameraDistanceTable, SkillHomeEndFightCameraFOVTable,
     SkillHomeEndFightCameraScreenXTable, SkillHomeEndFightCameraScreenYTable},
    {SkillAwayEndFightCameraPitchTable, SkillAwayEndFightCameraDistanceTable, SkillAwayEndFightCameraFOVTable,
     SkillAwayEndFightCameraScreenXTable, SkillAwayEndFightCameraScreenYTable},
    {SkillShootOutCameraPitchTable, SkillShootOutCameraDistanceTable, SkillShootOutCameraFOVTable,
     SkillShootOutCameraScreenXTable, SkillShootOutCameraScreenYTable},
    {SkillKeepAwayCameraPitchTable, SkillKeepAwayCameraDistanceTable, SkillKeepAwayCameraFOVTable,
     SkillKeepAwayCameraScreenXTable, SkillKeepAwayCameraScreenYTable},
};

// Where the fight is staged; centre ice while there is no fight manager.
bVector2 FightLocation()
{
    return pFightManager != nullptr ? pFightManager->vLocation : bVector2(0.0f, 0.0f);
}

// A fight is filmed with the tables made for its part of the rink, by the
// cinematics' zones: the corner at positive x beyond the +y blue line has
// tables of its own; the corner at positive x beyond the -y line and the one
// at negative x beyond the +y line share the home end's; the centre band and
// the last corner take the general fight tables.
eSkillTableSet FightTables()
{
    // The location is read at each selection, so the tables follow when the fight manager's
    // location moves to another zone.
    const bVector2 at = FightLocation();
    switch (AnimaticLoader::GetAnimaticZone(at.x, at.y)) {
        case ZONE_5:
            return TABLES_AWAY_END_FIGHT;
        case ZONE_3:
        case ZONE_4:
            return TABLES_HOME_END_FIGHT;
        default:
            return TABLES_FIGHT;
    }
}

// A set outside 0..5 keeps the tables chosen last; before any choice it
// takes the first set rather than leave the camera without tables.
void SelectDataTables(int set)
{
    if (set < 0 || set >= NUM_SKILL_CAMERA_SETS) {
        // A non-null pitch pointer proves that an earlier call has set the whole group.
        if (SkillCameraPitchTable != nullptr)
            return;
        set = SKILL_TIC_TAC_TOE;
    }
    // Indexed by event number. The fight entry only keeps the later ones in place, since a fight
    // takes its row from FightTables.
    static const eSkillTableSet bySet[NUM_SKILL_CAMERA_SETS] = {
        TABLES_TIC_TAC_TOE, TABLES_KING_OF_THE_RINK, TABLES_BLOCK_SHOT,
        TABLES_FIGHT,       TABLES_SHOOT_OUT,        TABLES_KEEP_AWAY,
    };
    const eSkillTableSet which = set == SKILL_FIGHT ? FightTables() : bySet[set];
    const tSkillCameraTables& tables = SkillCameraTableSets[which];
    // All five are replaced together, so the think function never mixes the framing of two events.
    SkillCameraPitchTable = tables.pPitch;
    SkillCameraDistanceTable = tables.pDistance;
    SkillCameraFOVTable = tables.pFOV;
    SkillCameraScreenXTable = tables.pScreenX;
    SkillCameraScreenYTable = tables.pScreenY;
}

// Reads through the player without a test, so callers check for null first. The fourth component
// of the position is dropped.
bVector3 PositionOf(tPlayer* player)
{
    const bVector4& at = player->Current().a.v4Position;
    return bVector3(at.x, at.y, at.z);
}

// The event's point of interest. With nothing to look at (no puck, no
// fight manager, nobody on the ice) the camera keeps its aim.
void AimAtTheEvent(tGameplayCameraController* camera)
{
    // A reference into the camera: a case that assigns nothing leaves the previous aim standing,
    // and the limits at the end still apply to it.
    bVector3& target = camera->dp.v3DesiredCameraTarget;
    switch (camera->nExtraData) {
        case SKILL_TIC_TAC_TOE:
            target = bVector3(0.0f, gTicTacToeCameraTarget, EVENT_TARGET_HEIGHT);
            break;
        case SKILL_KING_OF_THE_RINK:
        case SKILL_KEEP_AWAY:
            target = bVector3(0.0f, 0.0f, EVENT_TARGET_HEIGHT);
            break;
        case SKILL_BLOCK_SHOT:
        case SKILL_SHOOT_OUT:
            // The carrier is preferred to the puck itself, so the aim stays on the player while he
            // owns it and passes to the puck once it is loose.
            if (pPuck != nullptr && pPuck->pOwner != nullptr) {
                target = PositionOf(pPuck->pOwner);
            } else if (pPuck != nullptr) {
                const bVector4& at = pPuck->Current().v4Position;
                target = bVector3(at.x, at.y, at.z);
            }
            break;
        case SKILL_FIGHT: {
            const bVector2 at = FightLocation();
            target = bVector3(at.x, at.y, FIGHT_TARGET_HEIGHT);
            break;
        }
        // Event numbers outside 0 to 5 watch the home team's first player on the ice, while
        // SelectDataTables keeps whichever tables were in use.
        default:
            if (pHome != nullptr && pHome->m_aNowPlaying[0] != nullptr)
                target = PositionOf(pHome->m_aNowPlaying[0]);
            break;
    }
    // Keeps the aim over the rink and between the ice and the ceiling: a loose puck at height 7 is
    // aimed at as if it were at 5.
    target.x = std::clamp(target.x, -RINK_HALF_WIDTH, RINK_HALF_WIDTH);
    target.y = std::clamp(target.y, -RINK_HALF_LENGTH, RINK_HALF_LENGTH);
    target.z = std::clamp(target.z, 0.0f, TARGET_CEILING);
}

}  // namespace

// Sets up the common camera mode first and then the tables, so the pointers are filled before the
// first think.
void SkillsCompCameraInit(tGameplayCameraController* camera)
{
    InitGameplayCameraMode(camera, tkSkillCameraTargetSeekSpeed, tkSkillCameraScreenCoordSeekSpeed);
    SelectDataTables(camera->nExtraData);
}

void SkillsCompCameraThink(tGameplayCameraController* camera, float)
{
    // Chosen again on each think, because the event number or the fight's location may have
    // changed since the last one.
    SelectDataTables(camera->nExtraData);
    // Assigned either way each time, so changing to another event also switches the roof off
    // again.
    camera->bDrawRoof = camera->nExtraData == SKILL_BLOCK_SHOT || camera->nExtraData == SKILL_FIGHT;
    AimAtTheEvent(camera);

    tDesiredCameraParameters& dp = camera->dp;
    // The next two calls fill these in: an index into the eight-point tables and the fraction of
    // the way to the next point, one pair for each direction.
    int across = 1;
    float tAcross = 0.0f;
    int along = 1;
    float tAlong = 0.0f;
    camera->CalculateSplineParametersX(across, tAcross);
    camera->CalculateSplineParametersY(along, tAlong);
    if (camera->nExtraData == SKILL_KEEP_AWAY) {
        // Keep-away is filmed from the side: its framing follows the play
        // across the rink.
        dp.fDesiredPitch = tGameplayCameraController::CatmullRomInterpolate(tAcross, across, SkillCameraPitchTable);
        dp.fDesiredDistance =
            tGameplayCameraController::CatmullRomInterpolate(tAcross, across, SkillCameraDistanceTable);
        dp.v2DesiredScreenCoords.y =
            tGameplayCameraController::CatmullRomInterpolate(tAcross, across, SkillCameraScreenYTable);
        // Screen X and field of view still go by the position along the rink, the reverse of the
        // other events as far as screen X is concerned. A keep-away table must be laid out for the
        // direction in which it is read.
        dp.v2DesiredScreenCoords.x =
            tGameplayCameraController::CatmullRomInterpolate(tAlong, along, SkillCameraScreenXTable);
        dp.fDesiredFOV = tGameplayCameraController::CatmullRomInterpolate(tAlong, along, SkillCameraFOVTable);
    } else {
        // All other events take their framing from the play's progress along the rink; screen X
        // alone follows it sideways.
        dp.fDesiredPitch = tGameplayCameraController::CatmullRomInterpolate(tAlong, along, SkillCameraPitchTable);
        dp.fDesiredDistance = tGameplayCameraController::CatmullRomInterpolate(tAlong, along, SkillCameraDistanceTable);
        dp.fDesiredFOV = tGameplayCameraController::CatmullRomInterpolate(tAlong, along, SkillCameraFOVTable);
        dp.v2DesiredScreenCoords.y =
            tGameplayCameraController::CatmullRomInterpolate(tAlong, along, SkillCameraScreenYTable);
        dp.v2DesiredScreenCoords.x =
            tGameplayCameraController::CatmullRomInterpolate(tAcross, across, SkillCameraScreenXTable);
    }
}
