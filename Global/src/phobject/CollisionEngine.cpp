/*
 * Connects the game's objects to the general collision core and tells where a sphere stands
 * against the boards. Initialize loads PairTable into the core, installs the handler for
 * troublesome contact lists, frees all person ids and allows all pairs. An id from GrabID is both
 * row and column in the matrix that BipedsMayCollide reads. Board queries take two steps: compute
 * the zone first, then pass it with the same position and radius to get the normal and clearance.
 */
#include "Global/src/phobject/CollisionEngine.h"

#include <cmath>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/CollisionResponse.h"
#include "Global/src/phobject/PersonCollision.h"
#include "Global/src/phobject/PersonResponse.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PropCollision.h"
#include "Global/src/phobject/PuckCollision.h"

unsigned char tCollisionEngine::AvailableIDs[MAX_BIPED_IDS];
unsigned char tCollisionEngine::ValidBipedBipedCollisions[MAX_BIPED_IDS * MAX_BIPED_IDS];
tEventHandlerNode* tCollisionEngine::pEventHandler = nullptr;
tRinkType tCollisionEngine::gRinkType = RinkType_Default;

namespace {

// The pairs this game answers, the smaller id first. Every other cell stays
// null and the core never tests it: people do not touch the ice (they skate
// on it), and two pucks, two props or two nets never meet.
struct tPairEntry {
    eObjectID a, b;
    tDetectionFunction detect;
    tResponseFunction respond;
};

// The first id of a row is the contact's o1 and the second its o2; the response functions pick
// their bodies by that order.
const tPairEntry PairTable[] = {
    {oidBiped, oidBiped, CT_BipedBiped, CR_BipedBiped},
    {oidBiped, oidBoards, CT_BipedBoards, CR_BipedBoards},
    {oidBiped, oidNet, CT_BipedNet, CR_BipedNet},
    {oidBiped, oidProp, CT_BipedProp, CR_BipedProp},
    {oidBiped, oidPuck, CT_BipedPuck, CR_BipedPuck},
    {oidBoards, oidProp, CT_BoardsProp, CR_BoardsProp},
    {oidBoards, oidPuck, CT_BoardsPuck, CR_BoardsPuck},
    {oidBoards, oidVirtualPuck, CT_BoardsVirtualPuck, CR_BoardsVirtualPuck},
    {oidIceSurface, oidProp, CT_IceProp, CR_IceProp},
    {oidIceSurface, oidPuck, CT_IcePuck, CR_IcePuck},
    {oidIceSurface, oidVirtualPuck, CT_IceVirtualPuck, CR_IceVirtualPuck},
    {oidNet, oidProp, CT_NetProp, CR_NetProp},
    {oidNet, oidPuck, CT_NetPuck, CR_NetPuck},
    {oidProp, oidPuck, CT_PropPuck, CR_PropPuck},
};

}  // namespace

void tCollisionEngine::Initialize()
{
    tBaseCollisionEngine::_Initialize(oidNumID);
    tBaseCollisionEngine::MultipleContactException = MultipleContactExceptionHandler;
    for (const tPairEntry& e : PairTable)
        tBaseCollisionEngine::SetPairFunctions(e.a, e.b, e.detect, e.respond);
    pEventHandler = pEventManager ? pEventManager->AddEventHandler(EventHandler, 2, ED_ALL, 1) : nullptr;
    for (int i = 0; i < MAX_BIPED_IDS; ++i)
        AvailableIDs[i] = 1;
    for (int i = 0; i < MAX_BIPED_IDS * MAX_BIPED_IDS; ++i)
        ValidBipedBipedCollisions[i] = 1;
}

void tCollisionEngine::Shutdown()
{
    tBaseCollisionEngine::Shutdown();
    if (pEventManager && pEventHandler)
        pEventManager->RemoveEventHandler(pEventHandler);
    pEventHandler = nullptr;
}

int tCollisionEngine::EventHandler(tEvent*)
{
    return 0;
}

// Searches upward from 0, so a released low id is used again first: with 0 to 4 held and 2
// released, the next grab returns 2.
int tCollisionEngine::GrabID()
{
    for (int i = 0; i < MAX_BIPED_IDS; ++i) {
        if (AvailableIDs[i]) {
            AvailableIDs[i] = 0;
            return i;
        }
    }
    return -1;
}

// The -1 of a failed GrabID is ignored here. The matrix row stays as its last holder left it.
void tCollisionEngine::ReleaseID(int id)
{
    if (id < 0 || id >= MAX_BIPED_IDS)
        return;
    AvailableIDs[id] = 1;
}

void tCollisionEngine::SetValidBipedBipedCollision(int a, int b, int valid)
{
    if (a < 0 || b < 0 || a >= MAX_BIPED_IDS || b >= MAX_BIPED_IDS)
        return;
    // Both cells are written because BipedsMayCollide reads just one: for 2 and 5 they are 2 * 21
    // + 5 = 47 and 5 * 21 + 2 = 107. Pass 0 or 1, as the value is cut to a byte.
    ValidBipedBipedCollisions[a * MAX_BIPED_IDS + b] = static_cast<unsigned char>(valid);
    ValidBipedBipedCollisions[b * MAX_BIPED_IDS + a] = static_cast<unsigned char>(valid);
}

void tCollisionEngine::ResetValidBipedBipedCollisions(int a)
{
    if (a < 0 || a >= MAX_BIPED_IDS)
        return;
    // After 2 and 5 were barred, resetting 2 sets cell 47 to 1 and leaves cell 107 at 0.
    for (int j = 0; j < MAX_BIPED_IDS; ++j)
        ValidBipedBipedCollisions[a * MAX_BIPED_IDS + j] = 1;
}

bool tCollisionEngine::BipedsMayCollide(int a, int b)
{
    // A body left without an id has no row to read; letting it collide would
    // index outside the matrix.
    if (a < 0 || b < 0 || a >= MAX_BIPED_IDS || b >= MAX_BIPED_IDS)
        return false;
    return ValidBipedBipedCollisions[a * MAX_BIPED_IDS + b] != 0;
}

int tCollisionEngine::CalculateCollisionZone(const bVector3& position, float radius)
{
    return CalculateCollisionZoneRinkType_Default(position, radius);
}

float tCollisionEngine::CalculateBoardContactInformation(bVector3& normal, const bVector3& position, int zone,
                                                         float radius)
{
    return CalculateBoardContactInformationRinkType_Default(normal, position, zone, radius);
}

int tCollisionEngine::CalculateCollisionZoneForPuck(const bVector3& position, float radius)
{
    // Every rink type plays on the standard boards.
    switch (gRinkType) {
    case RinkType_Default:
    case RinkType_KingOfTheRing:
    case RinkType_ShootingGallery:
    case RinkType_ShootOut:
    case RinkType_KeepAway:
    default:
        return CalculateCollisionZoneRinkType_Default(position, radius);
    }
}

float tCollisionEngine::CalculateBoardContactInformationForPuck(bVector3& normal, const bVector3& position, int zone,
                                                                float radius)
{
    return CalculateBoardContactInformationRinkType_Default(normal, position, zone, radius);
}

// Tests the inner box first, then sorts the position into the grid by the corner centres. With a
// positive m the box covers the whole middle cell and reaches into the side and corner cells, so
// zone 4 then comes from the box alone.
int tCollisionEngine::CalculateCollisionZoneRinkType_Default(const bVector3& position, float radius)
{
    // Inside this box a sphere cannot reach any board; 7.635 is the corner
    // radius less 0.05 of slack.
    const float m = 0.707f * (7.635f - radius);
    // The box corner lies m beyond the corner centre on both axes, a distance of about 7.635 -
    // radius. For a radius of 0.5, m is 0.707 * 7.135 = 5.04, and 5.04 * 1.414 + 0.5 = 7.63, short
    // of the 7.685 corner radius.
    if (std::fabs(position.x) < RINK_CORNER_CENTRE_X + m && std::fabs(position.y) < RINK_CORNER_CENTRE_Y + m)
        return 4;
    int zone;
    if (position.y > RINK_CORNER_CENTRE_Y)
        zone = 0;
    else if (position.y > -RINK_CORNER_CENTRE_Y)
        zone = 3;
    else
        zone = 6;
    // High y with high x gives 0 + 2 = 2; low y with middle x gives 6 + 1 = 7.
    if (position.x > RINK_CORNER_CENTRE_X)
        zone += 2;
    else if (position.x > -RINK_CORNER_CENTRE_X)
        zone += 1;
    return zone;
}

// Straight boards are compared with the sphere's outermost point, corners with its distance from
// the corner centre. At y = RINK_HALF_LENGTH - 1 and radius 0.5, zone 1 gives a clearance of 0.5.
float tCollisionEngine::CalculateBoardContactInformationRinkType_Default(bVector3& normal, const bVector3& position,
                                                                         int zone, float radius)
{
    normal.z = 0.0f;
    switch (zone) {
    case 1:
        normal.x = 0.0f;
        normal.y = -1.0f;
        return RINK_HALF_LENGTH - (position.y + radius);
    case 7:
        normal.x = 0.0f;
        normal.y = 1.0f;
        return RINK_HALF_LENGTH + (position.y - radius);
    case 3:
        normal.x = 1.0f;
        normal.y = 0.0f;
        return RINK_HALF_WIDTH + (position.x - radius);
    case 5:
        normal.x = -1.0f;
        normal.y = 0.0f;
        return RINK_HALF_WIDTH - (position.x + radius);
    case 0:
    case 2:
    case 6:
    case 8: {
        const float cx = (zone == 0 || zone == 6) ? -RINK_CORNER_CENTRE_X : RINK_CORNER_CENTRE_X;
        const float cy = (zone == 0 || zone == 2) ? RINK_CORNER_CENTRE_Y : -RINK_CORNER_CENTRE_Y;
        const float dx = position.x - cx;
        const float dy = position.y - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        // At the exact corner centre there is no direction, and dividing by d would give NaN, so
        // the normal is left zero.
        if (d > 0.0f) {
            normal.x = -dx / d;
            normal.y = -dy / d;
        } else {
            normal.x = 0.0f;
            normal.y = 0.0f;
        }
        return RINK_CORNER_RADIUS - (radius + d);
    }
    // No board is in reach, so the zero normal and zero clearance do not describe a touch; callers
    // must recognise zone 4 by its number.
    case 4:
        normal.x = 0.0f;
        normal.y = 0.0f;
        return 0.0f;
    default:
        return 0.0f;
    }
}

// Looks through the contacts for a puck that touches a person and a net at once; either alone
// changes nothing. While bBeingSqueezed is set, CR_NetPuck gives the puck no impulse from the
// frame.
void tCollisionEngine::MultipleContactExceptionHandler(bList* contacts)
{
    tBasePhysicsObject* squeezer = nullptr;
    tBasePhysicsObject* pinned = nullptr;
    bool touchesNet = false;
    for (bNode* n = contacts->GetHead(); n != contacts->EndOfList(); n = n->GetNext()) {
        const tCollisionContact* c = static_cast<const tCollisionContact*>(n);
        if (c->ContactType == ecs_Free || !c->o1 || !c->o2 || c->o2->id != oidPuck)
            continue;
        if (c->o1->id == oidBiped) {
            squeezer = c->o1;
            pinned = c->o2;
        } else if (c->o1->id == oidNet) {
            touchesNet = true;
            pinned = c->o2;
        }
    }
    if (!squeezer || !touchesNet)
        return;
    // The puck is pinned between a person and a net: stop it dead so that
    // the next step does not push it through either of them.
    tPhysicsPuck* puck =
        static_cast<tPhysicsPuck*>(static_cast<tRigidBody*>(static_cast<tDynamicPhysicsObject*>(pinned)));
    puck->bBeingSqueezed = 1;
    // Only the biped's physics base is known here; the biped body keeps it as
    // its first base, so the two addresses are the same.
    puck->pSqueezer = reinterpret_cast<tPhysicsBiped*>(squeezer);
    // Momentum, velocity and speed describe the same motion and must be cleared together; spin is
    // not touched here.
    tRigidBodyState& s = puck->Trial();
    s.v4Momentum = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    s.v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    s.rSpeed = 0.0f;
}
