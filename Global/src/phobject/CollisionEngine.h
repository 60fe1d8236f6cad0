// The hockey half of collision handling: fills the collision core's pair
// tables with this game's detection and response functions, hands out the
// small ids that let two people ignore each other during linked animations,
// settles contacts that will not settle, and knows the shape of the boards.
// A static class: everything lives from Initialize to Shutdown of a match.
#pragma once

#include "Global/src/phobject/Rink.h"
#include "Global/src/physics/BaseCollisionEngine.h"

class tEvent;
class tEventHandlerNode;

enum tRinkType {
    RinkType_Default = 0,
    RinkType_KingOfTheRing = 1,
    RinkType_ShootingGallery = 2,
    RinkType_ShootOut = 3,
    RinkType_KeepAway = 4,
};

class tCollisionEngine {
public:
    static constexpr int MAX_BIPED_IDS = 21;

    // Called by the match's constructor after tPhysicsEngine::Initialize and
    // before InitStaticPhysicsObjects.
    static void Initialize();
    // Called by the match's destructor after CleanupStaticPhysicsObjects and
    // before tPhysicsEngine::Shutdown.
    static void Shutdown();
    static int EventHandler(tEvent* event);

    // The lowest free id, or -1 when all are held. A body that got -1 takes
    // part in no person-person test.
    static int GrabID();
    static void ReleaseID(int id);
    static void SetValidBipedBipedCollision(int a, int b, int valid);
    // Row a only: the column stays until the other body resets its own row.
    static void ResetValidBipedBipedCollisions(int a);
    // False for -1 (or any id outside the table): such a body never collides
    // with another person.
    static bool BipedsMayCollide(int a, int b);

    // Board zone 0-8 (3 x 3 grid, rows from +y, columns from -x; 4 is the
    // inner region that a sphere of this radius cannot reach the boards from).
    static int CalculateCollisionZone(const bVector3& position, float radius);
    // Clearance between the sphere and the board of the zone (negative is the
    // overlap); normal is the unit board normal pointing into the rink.
    // The middle zone, clear of every board and corner.
    static constexpr int OPEN_ICE_ZONE = 4;
    // The radius the game's players and puck sounds probe the zones with:
    // anything outside the middle zone is near enough to the boards to care.
    static constexpr float BOARD_ZONE_PROBE_RADIUS = 4.5f;
    // The sphere a skater is taken as when the game asks how near he is to
    // the boards.
    static constexpr float SKATER_BOARD_RADIUS = 0.5f;
    static float CalculateBoardContactInformation(bVector3& normal, const bVector3& position, int zone, float radius);
    static int CalculateCollisionZoneForPuck(const bVector3& position, float radius);
    static float CalculateBoardContactInformationForPuck(bVector3& normal, const bVector3& position, int zone,
                                                         float radius);
    static int CalculateCollisionZoneRinkType_Default(const bVector3& position, float radius);
    static float CalculateBoardContactInformationRinkType_Default(bVector3& normal, const bVector3& position,
                                                                  int zone, float radius);

    static void MultipleContactExceptionHandler(bList* contacts);

    static unsigned char AvailableIDs[MAX_BIPED_IDS];
    static unsigned char ValidBipedBipedCollisions[MAX_BIPED_IDS * MAX_BIPED_IDS];
    static tEventHandlerNode* pEventHandler;
    static tRinkType gRinkType;
};
