#include "Global/src/ai/Referee.h"

#include <cmath>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "bWare/inc/bMath.h"

float g_fRefDistanceFromBoards = 1.0f;
float g_fRefPuckPrediction = 1.5f;
float g_fZoneOverlap = 1.5f;
float g_fDropPuckFrame = 28.0f;

const int g_RefAnimLookup[4] = {ANM_STAND_PF, ANM_SKATE_PF, ANM_STOP_L, ANM_STOP_R};

namespace {

constexpr float REF_ZONE_LENGTH = 4.7662f;  // a tenth of goal line to goal line
constexpr float SLOW_DOWN_DISTANCE = 1.0f;
constexpr float ARRIVED_DISTANCE = 0.25f;

enum eRefSkateState { RSS_STANDING = 0, RSS_SKATING = 1, RSS_STOP_LEFT = 2, RSS_STOP_RIGHT = 3 };

// Built once at start-up from the goal line: each stretch begins an overlap
// short of where the one before it ends.
struct tRefZoneBuilder {
    tRefZoneBuilder()
    {
        g_fRefZoneLookup[0][0] = -tNet::GOAL_LINE_Y;
        g_fRefZoneLookup[0][1] = -tNet::GOAL_LINE_Y + REF_ZONE_LENGTH;
        for (int i = 1; i < NUM_REF_ZONES; ++i) {
            g_fRefZoneLookup[i][0] = g_fRefZoneLookup[i - 1][1] - g_fZoneOverlap;
            g_fRefZoneLookup[i][1] = g_fRefZoneLookup[i - 1][1] + REF_ZONE_LENGTH;
        }
    }
};

}  // namespace

float g_fRefZoneLookup[NUM_REF_ZONES][2];
static const tRefZoneBuilder s_RefZoneBuilder;

tReferee::tReferee() : tPerson(REFEREE)
{
    bCanCollideWithPuck = 0;
    bCanCollideWithBipeds = 0;
    bCanCollideWithBoards = 0;
    bCanCollideWithNet = 0;
}

int tReferee::Think()
{
    if (m_eCurrentAction != A_NONE)
        DoAction();
    else if (m_eCurrentDesire != D_NONE)
        DoDesire();
    return 0;
}

void tReferee::dFaceoff()
{
    if (m_pDesireClock == nullptr || m_pDesireClock->eStatus != CLOCK_DONE)
        return;
    m_eCurrentDesire &= ~D_FACEOFF;
    m_eCurrentAction = A_DROP_PUCK;
    m_bTurboAction = 0;
    // Forced, so that every drop plays from its first frame and the puck
    // always leaves his hand at the same moment.
    NewAnimState(ANM_REFEREE_DROP_PUCK, true, true);
    fpAnimCleanupCallback = static_cast<tAnimCleanupCallback>(&tReferee::AfterDropPuck);
    m_nActionSubState = 0;
    m_eNextAnim = ANM_REFEREE_IDLE;
    m_nNextStateVariable = -1;
    m_eCurrentStateMachine = SM_NONE;
    m_bClearActionOnLink = 1;
}

void tReferee::aDropPuck()
{
    if (!bVisible) {
        // Nobody animates a hidden referee, so his drop would never reach
        // the release frame nor end: it is over at once, and the faceoff
        // goes on without him.
        ReleasePuck();
        AnimationLinked();
        return;
    }
    if (CheckTrigger(g_fDropPuckFrame))
        ReleasePuck();
}

void tReferee::AfterDropPuck()
{
    if (m_eCurrentAction == A_DROP_PUCK)
        ReleasePuck();
}

void tReferee::ReleasePuck()
{
    // A step that ends exactly on the release frame and the next, which
    // starts there, both pass it: the puck goes once.
    if (m_nActionSubState != 0)
        return;
    m_nActionSubState = 1;
    // Only the regular match has a play flow to drop the puck into.
    if (pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL)
        static_cast<tNormalGame*>(pTheGame)->DropPuck();
}

int tReferee::ChooseRefZone(int current, float predictedY)
{
    if (current < 0 || current >= NUM_REF_ZONES)
        current = 0;
    if (predictedY >= g_fRefZoneLookup[current][0] && predictedY <= g_fRefZoneLookup[current][1])
        return current;
    if (predictedY < g_fRefZoneLookup[0][0])
        return 0;
    for (int i = 0; i < NUM_REF_ZONES; ++i)
        if (predictedY >= g_fRefZoneLookup[i][0] && predictedY <= g_fRefZoneLookup[i][1])
            return i;
    return NUM_REF_ZONES - 1;
}

void tReferee::dSkating()
{
    float predictedY = 0.0f;
    bVector2 puckAt(0.0f, 0.0f);
    if (pPuck != nullptr) {
        puckAt = bVector2(pPuck->Current().v4Position.x, pPuck->Current().v4Position.y);
        if (pPuck->pOwner != nullptr) {
            const tBipedState& holder = pPuck->pOwner->Current();
            predictedY = holder.a.v4Position.y + g_fRefPuckPrediction * holder.b.v4Velocity.y;
        } else {
            predictedY = puckAt.y + g_fRefPuckPrediction * pPuck->Current().v4Velocity.y;
        }
    }
    m_nActionTemp = ChooseRefZone(m_nActionTemp, predictedY);

    const float* zone = g_fRefZoneLookup[m_nActionTemp];
    m_vDesiredXY = bVector2(-RINK_HALF_WIDTH + g_fRefDistanceFromBoards, 0.5f * (zone[0] + zone[1]));

    const bVector4& at = Current().a.v4Position;
    const float dx = m_vDesiredXY.x - at.x;
    const float dy = m_vDesiredXY.y - at.y;
    m_aDesiredDirection = m_aDesiredBodyDirection = bATan(dx, dy);
    m_fDesiredSpeed = m_fMaxSpeed;

    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < SLOW_DOWN_DISTANCE)
        m_fDesiredSpeed = 0.0f;
    if (distance < ARRIVED_DISTANCE) {
        SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        m_aDesiredDirection = m_aDesiredBodyDirection = bATan(puckAt.x - at.x, puckAt.y - at.y);
    }

    m_eCurrentStateMachine = SM_FORWARDSKATING;
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tReferee::smForwardSkate()
{
    int s = m_nStateVariable;
    if (s < RSS_STANDING || s > RSS_STOP_RIGHT)
        s = RSS_STANDING;

    const bVector4& at = Current().a.v4Position;
    const bVector3 position(at.x, at.y, at.z);
    bVector3 normal(0.0f, 0.0f, 0.0f);
    const int zone = tCollisionEngine::CalculateCollisionZone(position, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    tCollisionEngine::CalculateBoardContactInformation(normal, position, zone, tCollisionEngine::SKATER_BOARD_RADIUS);
    const unsigned short boardAngle = static_cast<unsigned short>(bATan(normal.x, normal.y) + 0x8000);
    const int turn = bAngleDelta(m_aDesiredDirection, m_aActualDirection);

    // The skaters' own thresholds: wanting less than standing speed, or a
    // turn of more than about 100 degrees at speed, is a stop.
    switch (s) {
    case RSS_STANDING:
        if (m_fDesiredSpeed >= STAND_DESIRED_SPEED)
            s = RSS_SKATING;
        break;
    case RSS_SKATING:
        if (Current().fSpeed > 4.0f * STAND_DESIRED_SPEED &&
            (std::abs(turn) > STOP_DELTA || m_fDesiredSpeed < STAND_DESIRED_SPEED)) {
            // Which way he digs in depends on whether the boards lie on
            // the side he is turning to.
            const int boards = bAngleDelta(boardAngle, m_aCurrentBodyDirection);
            const bool boardsOnTurningSide = turn > 0 ? (boards > 0 && boards < turn) : (boards < 0 && boards > turn);
            s = boardsOnTurningSide ? RSS_STOP_LEFT : RSS_STOP_RIGHT;
        }
        break;
    default:
        break;
    }
    if (s == RSS_STOP_LEFT || s == RSS_STOP_RIGHT) {
        // The stop ends in standing.
        m_eNextAnim = ANM_STAND_PF;
        m_nNextStateVariable = RSS_STANDING;
    }
    m_nStateVariable = s;
    NewAnimState(g_RefAnimLookup[s], false, true);
}
