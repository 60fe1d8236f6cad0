/*
 * Runs an ice-hockey player from frame to frame, from the start of his career on the table of
 * positions to his handling of the puck. PreThink clears what holds for one frame, and Think then
 * serves his action, his controller or his desire, in that order. The turbo, pressure, situation
 * and rating methods turn the team, the position table and the game settings into numbers for
 * those decisions. The Initiate methods move him between ice, bench and penalty box by setting
 * visibility, collision flags, action and animation together. Puck ownership is read from pMyPuck,
 * and timed limits are kept in clocks the constructor builds.
 */
#include "Global/src/ai/player.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/sortscor.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/zones/PositionTable.h"

// Half of a 100-point meter: 100 / 2 = 50 points.
float gTurboRequiredForBigPass = 100.0f / 2.0f;
float gTurboRequiredForDeke = 100.0f / 2.0f;
bool gbPlayerBasedTurbo = false;
float P_NONE_DIST = 1.5f * 12.0f;
float gInFrontRadius = 6.0f;
float gInFrontGoalLineOffset = 0.25f;
// GetSituation treats an opponent at exactly this distance as close enough to spoil being alone,
// since it compares with <=.
float gAloneRadius = 1.5f;
float gBreakAwayNetDistance = 6.4f;
int g_nOnFireEffect = 30;
// Rating points added per game of the franchise schedule, picked by FranchiseAdjust. For game
// index 2 a side with a human gains 3 points while a computer side loses 25; from index 8 on both
// tables add nothing.
int gUserFranchiseAttributeAdjust[NUM_FRANCHISE_ADJUSTS] = {8, 5, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
int gAIFranchiseAttributeAdjust[NUM_FRANCHISE_ADJUSTS] = {-15, -10, -25, -15, -10, -5, 0, 2, 0, 0, 0, 0, 0, 0, 0};

namespace {

// The drawable's turbo looks: the flames of a side on fire and the streak
// of a human's turbo.
constexpr int TEK_ON_FIRE = 4;
constexpr int TEK_TURBO = 11;
constexpr int TEK_PRIORITY = 10;
// Beyond the boards on the bench side, where an extra attacker vaults from.
constexpr float BENCH_SIDE_BEYOND_BOARDS_X = 12.308f;
// Three metres out from the goal line he attacks, where the extra
// attacker shoots from.
constexpr float EXTRA_ATTACKER_SHOT_Y = 20.831f;
// The boards on the penalty-box side, at -x.
constexpr float PENALTY_BOX_BOARDS_X = RINK_HALF_WIDTH;

// Which of the 24 array clocks count real time.
constexpr bool kRealTimeClock[tPlayer::NUM_PLAYER_CLOCKS] = {
    true, false, true, true, false, true, true, true, false, true, true, true,
    true, true, true, false, true, true, false, true, false, true, true, true,
};

// The upcast from tPlayer to its physics body needs the full class, which is visible here. The
// hook receives a const player, so the constness has to be cast away to hand out the body.
tPhysicsBiped* BodyOfPlayer(const tPlayer* player)
{
    return const_cast<tPlayer*>(player);
}

// The carried puck rides the blade: the puck joint's pose between the two
// newest poses at t, its centre against where the carrier's body ends this
// step (the trial world matrix the body has just rebuilt).
bool PuckJointOfCarrier(const tPlayer* carrier, float t, bMatrix4x4& rotation, bVector3& centre,
                        bVector3& carrierTranslation)
{
    // The quaternion cache fills on demand; the pose itself is not changed.
    tPlayer* body = const_cast<tPlayer*>(carrier);
    // On false the three outputs are left untouched, so a caller must test the result before using
    // them.
    if (body == nullptr || body->WorldMatrix == nullptr)
        return false;
    tQuaternion q;
    // Rotation and centre are both sampled at the same t; mixing times would let the puck drift
    // off the blade during a fast stick swing.
    body->GetInterpolatedQuaternion(q, eBJI_Puck, t);
    QuaternionToMatrix(rotation, q);
    const bVector4 c = body->GetInterpolatedJointCentre(eBJI_Puck, t, 1.0f);
    centre = bVector3(c.x, c.y, c.z);
    const bMatrix4x4& world = *body->WorldMatrix;
    carrierTranslation = bVector3(world.m41, world.m42, world.m43);
    return true;
}

// Only a body that is allowed to may push a carried puck through the goal
// mouth; every other carrier meets the mouth as a wall.
bool CarrierPushesThroughNetOpening(const tPlayer* carrier)
{
    // A puck without a carrier gives false here, just like a carrier whose flag is off.
    return carrier != nullptr && carrier->bCanPushPucksThroughNetOpening != 0;
}

// The mass a roster weight gives; a missing or zero weight keeps the body's
// default mass rather than an infinite inverse mass.
float InverseMassOf(const tFEPlayer* roster)
{
    // A 90 kg player yields 1/90. PreThink calls this again at the start of a frame, so a
    // temporary change to rOneOverMass does not outlast the frame in which it was made.
    if (roster == nullptr || roster->weightKg == 0)
        return 1.0f / tPhysicsBiped::MASS;
    return 1.0f / static_cast<float>(roster->weightKg);
}

}  // namespace

// Yields +1 or -1 and counts a player without a team as +1. Multiplying a y coordinate by it makes
// larger values lie further towards the net he attacks.
int AttackDirection(const tPlayer& p) { return p.m_pTeam != nullptr && p.m_pTeam->m_nDirection == -1 ? -1 : 1; }

bool IsShooting(const tPlayer* p)
{
    return p != nullptr && (p->m_eCurrentAction == A_WRISTSHOT || p->m_eCurrentAction == A_SLAPSHOT);
}

// The order matters: the roster entry must be set before the mass is taken from it, and the team
// before its direction places him. The static hooks are written again for each player built, with
// the same functions, so repeated construction changes nothing there.
tPlayer::tPlayer(eObjectType kind, int side, int rosterIndex, int index) : tPerson(kind)
{
    PlayerBody = &BodyOfPlayer;
    tPhysicsPuck::CarrierQueries.PuckJoint = &PuckJointOfCarrier;
    PuckCollisionQueries.CarrierCanPushThroughNetOpening = &CarrierPushesThroughNetOpening;
    m_fComputerTurbo = gMaxTurbo;
    m_nIndex = index;

    SetRosterEntry(side, rosterIndex, nullptr);
    if (kind == GOALIE)
        bHandedness = 0;
    // Without a position table the handle keeps its earlier value; the destructor and the pressure
    // code test the table and the handle before using them.
    if (pVtab != nullptr)
        m_VThandle = pVtab->RegisterPlayer(this);
    m_pTeam = side == 0 ? pHome : pAway;

    // Raw storage with placement new lets each clock get its own real-time flag as a constructor
    // argument. The destructor has to mirror this by destroying the clocks one by one and then
    // releasing the block; delete[] would not match the allocation.
    m_pClock = static_cast<tClock*>(::operator new(sizeof(tClock) * NUM_PLAYER_CLOCKS));
    for (int i = 0; i < NUM_PLAYER_CLOCKS; ++i)
        new (&m_pClock[i]) tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, kRealTimeClock[i]);
    // These named pointers alias elements of the one array and must not be deleted on their own.
    // The index also selects the entry in kRealTimeClock: the reaction clock at 15, for example,
    // gets false there, so moving a name to another index changes how its clock counts.
    m_pCheckClock = &m_pClock[0];
    m_pBlockClock = &m_pClock[1];
    m_pDekeClock = &m_pClock[2];
    m_pGoalieSelectClock = &m_pClock[3];
    m_pGuardPuckClock = &m_pClock[4];
    m_pReachForPuckClock = &m_pClock[5];
    m_pSelectClock = &m_pClock[6];
    m_pShotDelayClock = &m_pClock[7];
    m_pStickCheckClock = &m_pClock[8];
    m_pDisableBackwardsClock = &m_pClock[9];
    m_pDisableBluelineSkateClock = &m_pClock[10];
    m_pDisableHopClock = &m_pClock[11];
    m_pDisableInlineClock = &m_pClock[12];
    m_pHitClock = &m_pClock[13];
    m_pTurboBurstClock = &m_pClock[14];
    m_pReactionClock = &m_pClock[15];
    m_pDesireTurboClock = &m_pClock[16];
    m_pGuardPuckComboClock = &m_pClock[17];
    m_pBlockShotClock = &m_pClock[18];
    m_pFakeShotClock = &m_pClock[19];
    m_pAvoidShotClock = &m_pClock[20];
    m_pCleanCheckClock = &m_pClock[21];
    m_pShouldShootClock = &m_pClock[22];
    m_pShouldPassClock = &m_pClock[23];
    // This clock is a separate allocation outside the array, so the destructor deletes it
    // separately.
    m_pTimeOnIceClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, true);

    rOneOverMass = InverseMassOf(pRosterEntry);
    const float direction = m_pTeam != nullptr ? static_cast<float>(m_pTeam->m_nDirection) : 1.0f;
    // Spreads the players along the centre line of the rink so that they do not start inside one
    // another: with direction 1, index 0 stands at y = 2 and index 3 at y = 8; with direction -1
    // the signs are reversed.
    Teleport(bVector3(0.0f, direction * (2.0f * static_cast<float>(index) + 2.0f), 0.0f));
}

tPlayer::~tPlayer()
{
    // He leaves the position table while he is still whole, so that the table does not keep an
    // entry for a destroyed player.
    if (pVtab != nullptr && m_VThandle >= 0)
        pVtab->UnregisterObject(m_VThandle);
    delete m_pTimeOnIceClock;
    m_pTimeOnIceClock = nullptr;
    for (int i = NUM_PLAYER_CLOCKS - 1; i >= 0; --i)
        m_pClock[i].~tClock();
    ::operator delete(m_pClock);
    m_pClock = nullptr;
}

// Without a handler the base class resolves the contact. With one, the handler's return value
// tells whether it dealt with the contact, and the impulse is its to change.
bool tPlayer::BipedPuckCallback(const tCollisionContact* c, float& impulse)
{
    if (fpBipedPuckResolveCallback == nullptr)
        return tPhysicsBiped::BipedPuckCallback(c, impulse);
    // The contact is judged where the physics has the puck now: its trial state.
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(c->o2);
    // The handler reads the puck through its current state, so the index is pointed at the trial
    // state for the call and then restored. An early exit added between the two would leave the
    // puck's current state switched.
    const int current = puck->nCurrState;
    puck->nCurrState = puck->nTrialState;
    const bool handled = (this->*fpBipedPuckResolveCallback)(c, impulse);
    puck->nCurrState = current;
    return handled;
}

bool tPlayer::IsTurboBurst() const
{
    // The running clock is itself the burst flag; UpdateTurbo starts it and no separate boolean
    // has to be kept in step.
    return m_pTurboBurstClock != nullptr && m_pTurboBurstClock->eStatus == CLOCK_ON;
}

// Returns 0 when nothing was served, otherwise the result of the action, user or desire logic. A
// running action comes first, so neither a controller nor a new desire interrupts it from here.
int tPlayer::Think()
{
    // The extra attacker goes straight for the net with the puck and for
    // the puck or the slot without it, whatever the play says.
    if (m_ePosition == pExtraSkater && m_eCurrentAction == A_NONE && m_pDesireClock->eStatus != CLOCK_ON) {
        // Just the movement bits are cleared, so other desires already set survive the choice of a
        // new movement.
        m_eCurrentDesire &= ~D_MOVEMENT_MASK;
        if (HasPuck()) {
            unsigned short toFace = 0;
            int handScale = 1;
            // A wrap-around is tried before the shot position is considered, and its output
            // arguments are filled in by the test for the call that follows.
            if (const tWrapAroundGlue* glue = ShouldWrapAround(toFace, handScale)) {
                InitiateWrapAround(toFace, handScale, glue);
                return 0;
            }
            const float d = m_pTeam != nullptr ? static_cast<float>(m_pTeam->m_nDirection) : 1.0f;
            m_vDesiredXY = bVector2(0.0f, EXTRA_ATTACKER_SHOT_Y * d);
            const bVector4& at = Current().a.v4Position;
            // Within 2 m of the spot is close enough to shoot. Asking for the exact point could
            // leave him circling around it.
            if (std::hypot(at.x - m_vDesiredXY.x, at.y - m_vDesiredXY.y) <= 2.0f) {
                InitiateWristShot();
                return 0;
            }
            m_eCurrentDesire |= D_SKATING;
        } else {
            m_eCurrentDesire |=
                pPuck != nullptr && pPuck->m_pTeamInControl == m_pTeam ? D_GET_INFRONT_OF_NET : D_GET_PUCK;
        }
        // Holds the choice for a second: the test at the top skips this block while the desire
        // clock runs, so he does not switch between puck and slot from one frame to the next.
        RestartClock(m_pDesireClock, 1.0f);
    }
    if (tGame::ePlaySubState == PSS_NIS)
        return 0;

    // The decision script may set a desire or start an action; the loop then
    // serves it in the same frame. It is asked once only, so a script that
    // decides nothing cannot hold the frame.
    for (int pass = 0; pass < 2; ++pass) {
        // On the first pass this serves what was already there, on the second what RunSmack has
        // just set. If the script leaves both action and desire empty, the loop ends and the frame
        // passes without a decision.
        if (m_eCurrentAction != A_NONE)
            return DoAction();
        if (m_eCurrentDesire < D_CONTROLLABLE && m_pController != nullptr && tGame::ePlaySubState != PSS_NIS)
            return UserControlledLogic();
        if (m_eCurrentDesire != D_NONE)
            return DoDesire();
        if (pass == 1)
            break;
        RunSmack();
        if (m_eCurrentAction == A_NONE && m_eCurrentDesire == D_NONE)
            break;
    }
    return 0;
}

void tPlayer::Hide() { bVisible = 0; }
void tPlayer::Show() { bVisible = 1; }

// Covers the player's side of the question: on the ice, on his feet, pickup not disabled, and a
// visible puck in live play. In a shootout a skater is refused here, while a goalie may still
// pass.
bool tPlayer::CanPickupPuck()
{
    if (!IsOnIce() || m_pDisablePickup->eStatus == CLOCK_ON || pPuck == nullptr || IsDown() || !pPuck->bVisible ||
        !tGame::PlayOn())
        return false;
    return !(tGame::ePlaySubState == PSS_SHOOTOUT && ObjectType == SKATER);
}

// Seats him in the box as a visible figure without collisions. The box entry is kept, because
// InitiateOnIceLogic later reads the seat from it to place him at the door.
void tPlayer::InitiatePenaltyLogic()
{
    m_bTurboAction = 0;
    m_eCurrentDesire = D_NONE;
    bCanCollideWithBipeds = bCanCollideWithPuck = bCanCollideWithBoards = 0;
    m_eCurrentAction = A_INCIDENTALANIM;
    NewAnimState(ANM_BNCH_SIT_ON_BENCH, false, true);
    if (m_pPenaltyBoxEntry != nullptr)
        Teleport(m_pPenaltyBoxEntry->v3Location);
    SetOrientationT0(0);
    SetOrientationT1(0);
    // The desired headings must match the new orientation, or TurnBodyToDesired would start
    // turning him away from it.
    m_aDesiredDirection = m_aDesiredBodyDirection = 0;
    m_fDesiredSpeed = 0.0f;
    // Must follow the orientation calls: with zero velocity, tPerson::SetVelocity derives the
    // direction of travel from the current body direction.
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    Show();
}

void tPlayer::InitiateOffIceLogic()
{
    m_bTurboAction = 0;
    m_eCurrentDesire = D_NONE;
    Hide();
    bCanCollideWithBipeds = bCanCollideWithPuck = bCanCollideWithBoards = 0;
    // This action also makes IsDown true and IsSwitchable false, which keeps a man on the bench
    // from picking up the puck or being given a controller.
    m_eCurrentAction = A_OFFICE;
    NewAnimState(ANM_STAND, false, true);
}

void tPlayer::InitiateOnIceLogic()
{
    m_bTurboAction = 0;
    m_eCurrentDesire = D_NONE;
    Show();
    bCanCollideWithBipeds = bCanCollideWithPuck = bCanCollideWithBoards = 1;
    m_eCurrentAction = A_NONE;
    NewAnimState(ANM_STAND, false, true);
    // Out of the box he steps through its door onto the ice; a player who
    // was not in the box is placed by whoever brings him on.
    if (m_pPenaltyBoxEntry != nullptr) {
        // The seat is a reference into the box entry, so it has to be used before the pointer is
        // cleared below. He keeps the seat's y and z, and x alone moves to the boards.
        const bVector3& seat = m_pPenaltyBoxEntry->v3Location;
        Teleport(bVector3(-PENALTY_BOX_BOARDS_X, seat.y, seat.z));
    }
    // A leftover entry would send him back to the box door the next time he is brought onto the
    // ice.
    m_pPenaltyBoxEntry = nullptr;
}

// Runs before Think and puts per-frame settings back to their defaults, so that an action which
// wants something else has to ask for it again in the same frame.
void tPlayer::PreThink()
{
    const bool onIce = IsOnIce();
    // A man off the ice keeps the collisions switched off that the bench logic cleared; cinematics
    // and fights keep whatever they have set.
    if (tGame::ePlaySubState != PSS_NIS && tGame::ePlaySubState != PSS_FIGHT && onIce)
        bCanCollideWithBipeds = 1;
    // A pass under way goes through sticks it was not aimed at.
    bDetectPuckStickCollisions = pPuck != nullptr && pPuck->IsPassInProgress() ? 0 : 1;
    // The puck-joint sphere lasts for one frame: whoever needs it calls SetCollideWithPuckJoint
    // again after this reset.
    bCanCollideWithPuckJointSphere = 0;
    fPuckJointRadius = 0.0f;
    // A linked animation switches a pair off only until both have thought.
    if (nCollisionEngineUniqueID >= 0)
        tCollisionEngine::ResetValidBipedBipedCollisions(nCollisionEngineUniqueID);

    m_fDeceleration = tweakDeceleration;
    m_fAcceleration = tweakAcceleration;
    ClearObjectOfInterest();
    // The wish for turbo is dropped each frame, so SetDesireTurbo must be asked again to keep it,
    // even while its minimum-time clock is running.
    m_bDesireTurbo = false;
    m_bDisableBackwards = 0;
    rOneOverMass = InverseMassOf(pRosterEntry);
    m_v3PlaybackAdditiveVelocity = bVector3(0.0f, 0.0f, 0.0f);

    m_aCurrentBodyDirection = GetOrientationT1();
    // A standing player has no direction of travel, so his body's heading stands in. Otherwise
    // radians become 16-bit angle units: velocity (0, 1) gives 16384, and (0, -1) gives -16384,
    // which the mask wraps to 49152.
    const bVector4& v = Current().b.v4Velocity;
    if (v.x == 0.0f && v.y == 0.0f)
        m_aActualDirection = m_aCurrentBodyDirection;
    else
        m_aActualDirection = static_cast<unsigned short>(
            static_cast<int>(std::lround(std::atan2(v.y, v.x) * (32768.0 / 3.14159265358979323846))) & 0xFFFF);

    if (m_fAdditiveHitIntensity > 0.0f)
        m_fAdditiveHitIntensity -= gfElapsedTime * gfAdditiveHitLossPerSecond;
    // The last subtraction can overshoot zero, so the remainder is cut off here.
    m_fAdditiveHitIntensity = std::max(0.0f, m_fAdditiveHitIntensity);

    // A carrier skating up to the blue line is marked while he is in the
    // band short of it; leaving the band starts a short clock during which
    // he is not marked again.
    const float d = m_pTeam != nullptr ? static_cast<float>(m_pTeam->m_nDirection) : 1.0f;
    // Multiplying by the direction lets one set of limits serve both ends. With direction -1, a
    // puck at y = -7.5 reads 7.5 and a skater at y = -6 reads 6, so he is in the band.
    const float puckY = pPuck != nullptr ? pPuck->Current().v4Position.y * d : 0.0f;
    const float y = Current().a.v4Position.y * d;
    if (HasPuck() && m_eCurrentAction == A_NONE && m_pDisableBluelineSkateClock->eStatus != CLOCK_ON &&
        puckY > 7.27f && y > 4.87f && !(y > 9.87f)) {
        m_bNearBlueline = true;
        return;
    }
    // Losing the puck ends the waiting time at once, so he can be marked again as soon as he has
    // it back. If he still carries it after being marked, the half-second wait starts, whether he
    // left the band or began an action.
    if (!HasPuck()) {
        m_pDisableBluelineSkateClock->Stop();
    } else if (m_bNearBlueline) {
        RestartClock(m_pDisableBluelineSkateClock, 0.5f);
    }
    m_bNearBlueline = false;
}

// Starting and keeping turbo have different thresholds: a fresh start needs a tenth of the full
// meter, while turbo already on continues down to zero. The gap prevents rapid switching near an
// empty meter. A new wish also starts a clock that holds it for a minimum time, during which even
// a false request is overruled.
void tPlayer::SetDesireTurbo(bool want)
{
    if (m_pDesireTurboClock->eStatus == CLOCK_ON) {
        m_bDesireTurbo = true;
        return;
    }
    if (!want) {
        m_bDesireTurbo = false;
        return;
    }
    const bool onFire = m_pTeam != nullptr && m_pTeam->m_bOnFire;
    m_bDesireTurbo =
        onFire || (m_fComputerTurbo > 0.0f && (m_bTurbo || m_fComputerTurbo >= 0.1f * gMaxTurbo));
    if (m_bDesireTurbo && !m_bTurbo) {
        RestartClock(m_pDesireTurboClock, gfMinComputerTurboTime);
    }
}

// Returns the meter itself, not its value, so callers change it in place. A human normally uses
// the slot of his user number in the game data, and so his meter follows him from player to
// player; without a valid slot from 0 to 7 the player's own meter serves instead.
float* tPlayer::GetTurboPointer()
{
    if (gbPlayerBasedTurbo || m_pController == nullptr)
        return &m_fComputerTurbo;
    cDBGame* game = cDBGame::mDBGameInstance;
    const int user = GetUserNumber();
    if (game == nullptr || game->GetGameData() == nullptr || user < 0 || user >= 8)
        return &m_fComputerTurbo;
    return &game->GetGameData()->turbo[user];
}

// All or nothing: a meter holding less than the amount stays untouched and false comes back. A
// meter holding exactly the amount is emptied and counts as paid.
bool tPlayer::UseTurbo(float amount)
{
    float* meter = GetTurboPointer();
    if (*meter < amount)
        return false;
    *meter -= amount;
    return true;
}

namespace {

void PostTurboEvent(const tPlayer& player, tEventType type, bool onFire)
{
    if (pEventManager == nullptr)
        return;
    tEvent* ev = pEventManager->MakeEvent(type);
    if (ev == nullptr)
        return;
    ev->Team = player.nTeamType;
    ev->Players[0] = player.nRosterNumber;
    // The intensity carries the on-fire state along with the event: 127 for a side on fire, 0
    // otherwise.
    ev->Intensity = onFire ? 127.0f : 0.0f;
}

}  // namespace

// Moves the turbo through off, burst and sustained, then derives this frame's top speed from the
// result. Call it after the wish for turbo has been set, since PreThink clears that wish.
void tPlayer::UpdateTurbo(float dt)
{
    float& m = *GetTurboPointer();
    const bool human = m_pController != nullptr;
    const bool onFire = m_pTeam != nullptr && m_pTeam->m_bOnFire;
    const bool burst = IsTurboBurst();

    // A burst is paid for in full at its start; while its clock runs the sustained drain is not
    // taken. The callers check that the meter covers the price, so the subtraction does not go
    // below zero.
    auto startBurst = [&]() {
        if (human)
            PostTurboEvent(*this, ET_PLAYER_TURBO_START, onFire);
        RestartCountdown(m_pTurboBurstClock, gTurboBurstDuration);
        m -= gTurboRequiredForBurst;
    };

    if (!m_bTurbo) {
        if (!m_bDesireTurbo) {
            // The meter refills when turbo is neither active nor wanted. A human who holds the
            // button with too little for a burst gets no turbo and no refill, whereas a computer
            // player goes straight into sustained turbo.
            if (m < gMaxTurbo)
                m += dt * gTurboGainPerSecond;
            if (m > gMaxTurbo)
                m = gMaxTurbo;
        } else if (m > 0.0f) {
            if (m >= gTurboRequiredForBurst) {
                startBurst();
                m_bTurbo = 1;
            } else if (!human) {
                m_bTurbo = 1;
            }
        } else {
            m = 0.0f;
        }
    } else if (burst) {
        // Another burst needs a fresh press: wanted now but not in the previous frame. Holding the
        // button does not chain bursts, and releasing it does not cut a running one short.
        if (m_bDesireTurbo && !m_bPrevDesireTurbo && m >= gTurboRequiredForBurst)
            startBurst();
    } else if (!m_bDesireTurbo || m <= 0.0f) {
        m_bTurbo = 0;
        if (human)
            PostTurboEvent(*this, ET_PLAYER_TURBO_STOP, onFire);
    } else {
        m -= dt * gTurboLossPerSecond;
    }
    // Refilling after the state change means that a side on fire still goes through bursts and
    // events, but ends the update with a full meter.
    if (onFire)
        m = gMaxTurbo;

    if (onFire)
        AddTek(this, TEK_ON_FIRE, TEK_PRIORITY);
    else if (m_bTurbo && human)
        AddTek(this, TEK_TURBO, TEK_PRIORITY);
    else
        RemoveTek(this, TEK_TURBO, 0);

    // Top speed from the rating, then the turbo gain.
    if (ObjectType == GOALIE) {
        // A goalie's rating spans just the lower half of the speed range. A rating of 50 puts him
        // a quarter of the way from the low to the high bound, where the same rating puts a skater
        // halfway.
        const float mid = (gSpeedLowBound + gSpeedHighBound) / 2.0f;
        m_fMaxSpeed = gSpeedLowBound + AdjustAttribute(eATTRIB_OVERALL) / 100.0f * (mid - gSpeedLowBound);
        if (HasPuck())
            m_fMaxSpeed *= 0.98f;
    } else {
        m_fMaxSpeed =
            gSpeedLowBound + AdjustAttribute(eATTRIB_SKATING) / 100.0f * (gSpeedHighBound - gSpeedLowBound);
        // The reductions do not add up: a skater carrying the puck backwards loses 2 percent, not
        // 2 and 2.5. On fire he skips the carrying loss, but skating backwards still costs him 2.5
        // percent.
        if (HasPuck() && !onFire)
            m_fMaxSpeed *= 0.98f;
        else if (m_bBackwards)
            m_fMaxSpeed *= 0.975f;
    }
    if (m_bTurbo) {
        cDBGame* game = cDBGame::mDBGameInstance;
        const float turboSpeed =
            game != nullptr && game->mGameSettings != nullptr ? game->GetAdvancedSettings()->turboSpeed : 1.0f;
        const int skill = game != nullptr && game->mGameSettings != nullptr ? game->mGameSettings->skillLevel : 0;
        // Skill decides what a side without a human gets from turbo. At level 0 it has the burst
        // gain but no sustained gain, at level 1 neither, and from level 2 both. A side with a
        // human gets both at every level.
        const bool sideHuman = SideHasHuman(m_pTeam);
        if (IsTurboBurst()) {
            if (!(skill == 1 && !sideHuman))
                m_fMaxSpeed += gTurboBurstAdjust * turboSpeed;
        } else if (skill >= 2 || sideHuman) {
            m_fMaxSpeed += gTurboAdjust * turboSpeed;
        }
    }
    // Has to come after the burst test above, which compares this frame's wish with the previous
    // one.
    m_bPrevDesireTurbo = m_bDesireTurbo;
}

// Stress is held between 0 and gPlayerStressMax by this pair, provided the amounts passed in are
// not negative.
void tPlayer::StressAdd(int amount) { m_nStressLevel = std::min(gPlayerStressMax, m_nStressLevel + amount); }
void tPlayer::StressRelease(int amount) { m_nStressLevel = std::max(0, m_nStressLevel - amount); }

namespace {

// How far apart two angles are, either way round (0 to 0x8000).
int AngleApart(unsigned short a, unsigned short b)
{
    // The signed 16-bit cast takes the short way across the wrap: 0x1000 against 0xF000 gives
    // 0x2000, or 45 degrees, instead of 315.
    const int d = static_cast<int16_t>(static_cast<unsigned short>(a - b));
    return d < 0 ? -d : d;
}

// The side whose skaters put a player under pressure: the other one, or his
// own when the match has no opponent for it.
const tTeam* PressingSide(const tTeam* team)
{
    if (team == nullptr)
        return nullptr;
    return team->m_pOtherTeam != nullptr ? team->m_pOtherTeam : team;
}

}  // namespace

// A lower score means more pressure. The base is the distance, shortened for an opponent closing
// in and lengthened by half for one who is not. A standing opponent 4 m away scores 6; behind the
// player's back that becomes 18, and if he also faces away, 36.
float tPlayer::ScorePressure(tPlayer* opponent)
{
    // Somebody the table does not hold is nowhere near him.
    if (opponent == nullptr || pVtab == nullptr || !pVtab->IsRegistered(m_VThandle) ||
        !pVtab->IsRegistered(opponent->m_VThandle))
        return 99.0f;
    const bPolar toOpponent = *pVtab->GetEntry(m_VThandle, opponent->m_VThandle);
    const float r = toOpponent.r;
    if (r >= P_SLIGHT_DIST)
        return 99.0f;

    const float closing = pVtab->GetClosingSpeedEntry(opponent->m_VThandle, m_VThandle);
    float p = closing > 0.33f ? r - closing * gClosingSpeedPressureMultiplier : 1.5f * r;
    // The floor is applied before the factors, so a fast approach cannot produce a zero or
    // negative score that the multiplications would then distort.
    p = std::max(p, 0.9f);
    // Somebody coming from behind him is felt less than one he can see.
    if (AngleApart(m_aCurrentBodyDirection, toOpponent.a) > 0x4800)
        p *= 3.0f;
    // Flipping the top bit turns the bearing half round, giving the heading the opponent would
    // need to face this player. More than 0x4000, or 90 degrees, away from it counts as facing
    // elsewhere.
    const unsigned short towardsMe = static_cast<unsigned short>(toOpponent.a ^ 0x8000);
    if (AngleApart(opponent->m_aCurrentBodyDirection, towardsMe) > 0x4000)
        p *= 2.0f;
    // A man who is down scores at least 3 * 2.5 = 7.5 however close he lies.
    if (opponent->IsDown())
        p = std::max(p, 3.0f) * 2.5f;
    return p;
}

void tPlayer::CalcPressure()
{
    // Starting at 98, below the 99 that ScorePressure returns for nobody near, makes 98 the result
    // when no opponent counts.
    float best = 98.0f;
    if (const tTeam* side = PressingSide(m_pTeam)) {
        for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
            tPlayer* opponent = side->m_aNowPlaying[i];
            // On his own list he would be his own nearest threat.
            if (opponent != nullptr && opponent != this)
                best = std::min(best, ScorePressure(opponent));
        }
    }
    m_nPressure = best;
    m_fLastPCalc = gfRealTime;
}

namespace {

// The skaters of a side ranked by their distance to a net, nearest first;
// `skip` is left out. Distances are kept by the side's list index.
void RankByNetDistance(const tTeam* side, const tPlayer* skip, int netHandle, tScoreList& list,
                       float (&distance)[tTeam::MAX_PLAYERS])
{
    // Clearing the list first allows reuse. Distances of skipped players are not written, so read
    // the array through indices taken from the list. The position table and the net's registration
    // must have been checked by the caller.
    list.InitScoreList(LOW_BEST);
    for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        const tPlayer* p = side->m_aNowPlaying[i];
        if (p == nullptr || p == skip || !pVtab->IsRegistered(p->m_VThandle))
            continue;
        distance[i] = pVtab->GetEntry(p->m_VThandle, netHandle)->r;
        list.Add2ScoreList(i, distance[i]);
    }
}

}  // namespace

// The cases are tested in a fixed order and the first match wins: breakaway, in front of the net,
// two on one, then carrying through centre. A player who fits several is therefore reported with
// the earliest of them.
tPlayerSituation tPlayer::GetSituation()
{
    const tNet* net = GetTheirNet();
    const tTeam* mine = m_pTeam;
    const tTeam* theirs = mine != nullptr ? mine->m_pOtherTeam : nullptr;
    if (tGame::ePlaySubState == PSS_SHOOTOUT || net == nullptr || theirs == nullptr || pVtab == nullptr ||
        !pVtab->IsRegistered(m_VThandle) || !pVtab->IsRegistered(net->m_VThandle))
        return PSIT_NONE;
    const bVector4& at = Current().a.v4Position;
    // Level with the goal line, or less than 0.25 m short of it, he has no situation; fabs applies
    // this at both ends of the rink.
    if (std::fabs(at.y) > tNet::GOAL_LINE_Y - gInFrontGoalLineOffset)
        return PSIT_NONE;

    tScoreList opponents(LOW_BEST, tTeam::MAX_PLAYERS);
    tScoreList teammates(LOW_BEST, tTeam::MAX_PLAYERS);
    float opponentDist[tTeam::MAX_PLAYERS] = {};
    float teammateDist[tTeam::MAX_PLAYERS] = {};
    RankByNetDistance(theirs, nullptr, net->m_VThandle, opponents, opponentDist);
    RankByNetDistance(mine, this, net->m_VThandle, teammates, teammateDist);
    const int nearest = opponents.GetIndexOfRank(0);
    // Without an opposing skater there is nobody to be clear of.
    if (nearest < 0)
        return PSIT_NONE;

    const float toNet = pVtab->GetEntry(m_VThandle, net->m_VThandle)->r;
    const unsigned short fromNet = pVtab->GetEntry(net->m_VThandle, m_VThandle)->a;

    // The distance limits apply to a new breakaway. While the monitor already reports one, they
    // are waived, so that the situation does not end merely because the net comes closer than 6.4
    // m.
    const bool monitorBreakaway = pGameMonitor != nullptr && pGameMonitor->mCurrentSituation == PSIT_BREAKAWAY;
    if (opponentDist[nearest] > toNet + gBreakAwayFreeRadius &&
        ((toNet > gBreakAwayNetDistance && std::fabs(at.y) < 17.0f) || monitorBreakaway))
        return PSIT_BREAKAWAY;

    bool alone = true;
    for (int i = 0; i < theirs->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        const tPlayer* p = theirs->m_aNowPlaying[i];
        if (p != nullptr && pVtab->IsRegistered(p->m_VThandle) &&
            pVtab->GetEntry(m_VThandle, p->m_VThandle)->r <= gAloneRadius)
            alone = false;
    }

    if (toNet < gInFrontRadius && !(fromNet > 0x6000 && fromNet < 0xA000))
        return alone ? PSIT_IN_FRONT_ALONE : PSIT_IN_FRONT;

    // A side short of skaters has no second defender or no partner to read:
    // no two on one.
    const int second = opponents.GetIndexOfRank(1);
    // He was left out of the teammates' ranking, so rank 0 is his nearest partner and not himself.
    const int partner = teammates.GetIndexOfRank(0);
    const tClock* zoneClock = pPuck != nullptr ? pPuck->m_pOffensiveZonePossessionClock : nullptr;
    if (second >= 0 && partner >= 0 && zoneClock != nullptr && zoneClock->counter < 5.0f) {
        const float secondY = theirs->m_aNowPlaying[second]->Current().a.v4Position.y;
        const float partnerY = mine->m_aNowPlaying[partner]->Current().a.v4Position.y;
        if (opponentDist[second] > toNet && opponentDist[second] > teammateDist[partner] &&
            secondY * static_cast<float>(theirs->m_nDirection) < partnerY * static_cast<float>(mine->m_nDirection))
            return PSIT_2ON1;
    }

    // Positive when he moves towards the net he attacks: with direction -1 a y velocity of -3
    // becomes 3.
    const float along = Current().b.v4Velocity.y * static_cast<float>(mine->m_nDirection);
    if (HasPuck() && std::fabs(at.y) < 2.0f && along > 0.0f)
        return PSIT_CARRY_THROUGH_CENTER;
    return PSIT_NONE;
}

namespace {

// The schedule's game index outside its 15 entries adjusts nothing.
int FranchiseAdjust(bool human, long gameIndex)
{
    if (gameIndex < 0 || gameIndex >= NUM_FRANCHISE_ADJUSTS)
        return 0;
    return human ? gUserFranchiseAttributeAdjust[gameIndex] : gAIFranchiseAttributeAdjust[gameIndex];
}

}  // namespace

// Adds the settings, franchise and on-fire adjustments to the roster value and clamps once at the
// end, so intermediate sums may leave the range. A rating of 85 on fire reaches 115 and returns
// 100. Without a roster entry the base is 0, but the later adjustments still apply.
int tPlayer::AdjustAttribute(tAttribute kind)
{
    const tFEPlayer* roster = pRosterEntry;
    cDBGame* game = cDBGame::mDBGameInstance;
    const tAdvancedSettings* settings =
        game != nullptr && game->mGameSettings != nullptr ? game->GetAdvancedSettings() : nullptr;
    int value = 0;
    if (roster != nullptr) {
        switch (kind) {
        case eATTRIB_SHOOTING:
            value = roster->shooting[0] + (settings ? settings->shooting : 0);
            break;
        case eATTRIB_CHECKING:
            value = roster->checking[0] + (settings ? settings->checking : 0);
            break;
        case eATTRIB_PASSING:
            value = roster->passing[0] + (settings ? settings->passing : 0);
            break;
        case eATTRIB_SKATING:
            value = roster->speed[0] + (settings ? settings->skating : 0);
            // The cap of 85 for computer skaters in a shootout is set before the later bonuses,
            // which can still lift the result above it.
            if (m_pController == nullptr && tGame::ePlaySubState == PSS_SHOOTOUT)
                value = std::min(value, 85);
            break;
        case eATTRIB_TOUGHNESS:
            value = roster->aggressive[0];
            break;
        case eATTRIB_OVERALL:
            value = roster->overall;
            break;
        }
    }
    if (pFEManager != nullptr && pFEManager->mFEArea == eFE_FRANCHISE && cDBSchedule::mDBScheduleInstance != nullptr)
        value += FranchiseAdjust(SideHasHuman(m_pTeam),
                                 static_cast<long>(cDBSchedule::mDBScheduleInstance->mData.mGameIndex));
    if (m_pTeam != nullptr && m_pTeam->m_bOnFire)
        value += g_nOnFireEffect;
    return std::clamp(value, 0, 100);
}

void tPlayer::SetDisablePickup(float seconds, bool canCollide)
{
    // A side without a human gets its pickup back sooner as difficulty rises: at the highest level
    // the whole modifier is taken off the time, at half that level half of it.
    if (!SideHasHuman(m_pTeam) && m_pTeam != nullptr)
        seconds -= gPickupDifficultyModifier * static_cast<float>(m_pTeam->GetDifficultyLevel()) /
                   static_cast<float>(gDifficultyLevelMax);
    RestartClock(m_pDisablePickup, seconds);
    bCanCollideWithPuck = canCollide ? 1 : 0;
}

void tPlayer::PuckKnockedAway()
{
    if (pPuck == nullptr)
        return;
    // Ownership is released before pickup is disabled, so the loose puck cannot be regained at
    // once by the man who lost it.
    pPuck->ClearOwner(RT_KNOCKEDLOOSE);
    // Only a goalie may still block the puck he lost.
    SetDisablePickup(gPokeDisablePickupMaxTime, ObjectType == GOALIE);
    pPuck->m_fLastDcalc = 0.0f;
}

// Returns true once he owns the puck. The false exits before SetOwner leave puck and player
// unchanged: wrong play state, no puck, already carrying one, or not on the ice.
bool tPlayer::PickupPuck(tPuck* puck, bool raiseEvent)
{
    const tPlaySubState state = tGame::ePlaySubState;
    if (state != PSS_DOING_FACEOFF && state != PSS_GAME_PLAY && state != PSS_START_COUNTDOWN &&
        state != PSS_SHOOTOUT)
        return false;
    if (puck == nullptr || pMyPuck != nullptr || !IsOnIce())
        return false;
    const int event = puck->SetOwner(this);
    // SetOwner may decline, so the owner is checked afterwards instead of trusting the event
    // number, which can be -1 when there is nothing to announce.
    if (puck->pOwner != this)
        return false;

    // Plans made without the puck no longer fit; dropping them and stopping the desire clock makes
    // room for a new decision.
    m_nNumberIdeas = 0;
    m_pDesireClock->Stop();
    m_pBrainPC = nullptr;

    if (raiseEvent && event != -1 && pEventManager != nullptr) {
        if (tEvent* e = pEventManager->MakeEvent(static_cast<tEventType>(event))) {
            e->Team = nTeamType;
            e->Players[0] = PersonWord(*this);
            e->d.EightBytes[0] = static_cast<unsigned char>(GetUserNumber());
            // The previous owner is packed as roster number plus 256 times his side: number 17 of
            // side 1 gives 273. With no previous owner the word is 255.
            if (const tPlayer* previous = puck->m_pPrevOwner) {
                e->d.EightBytes[1] = static_cast<unsigned char>(previous->GetUserNumber());
                e->Players[1] = previous->nRosterNumber + 256 * previous->nTeamType;
            } else {
                e->Players[1] = 255;
            }
            const bVector4& at = Current().a.v4Position;
            e->v3Location = bVector3(at.x, at.y, at.z);
        }
    }
    // Comes after the event has been filled in, so the user number recorded there is that of
    // whoever controlled him at the moment of pickup.
    HandControlToCarrier();
    return true;
}
// A save's contact handler belongs to the goalie; anybody else lets the
// puck bounce.
bool tPlayer::BipedPuckGoalieStickSaveCallback(const tCollisionContact* c, float& impulse)
{
    // The type test must stay on the left: && then skips the cast for a skater, for whom treating
    // this object as a tGoalie would be invalid. The other three save handlers rely on the same
    // order.
    return ObjectType == GOALIE && static_cast<tGoalie*>(this)->StickSaveCallback(c, impulse);
}
bool tPlayer::BipedPuckGoalieBlockerSaveCallback(const tCollisionContact* c, float& impulse)
{
    return ObjectType == GOALIE && static_cast<tGoalie*>(this)->BlockerSaveCallback(c, impulse);
}
bool tPlayer::BipedPuckGoaliePadSaveCallback(const tCollisionContact* c, float& impulse)
{
    return ObjectType == GOALIE && static_cast<tGoalie*>(this)->PadSaveCallback(c, impulse);
}
bool tPlayer::BipedPuckGoalieGloveSaveCallback(const tCollisionContact* c, float& impulse)
{
    return ObjectType == GOALIE && static_cast<tGoalie*>(this)->GloveSaveCallback(c, impulse);
}

void tPlayer::SetCollideWithPuckJoint(bool enable, float radius, tBipedPuckResolveCallback callback)
{
    // A null callback switches the sphere off whatever the other arguments say, and clears the
    // radius with it.
    if (callback == nullptr) {
        bCanCollideWithPuckJointSphere = 0;
        fPuckJointRadius = 0.0f;
        return;
    }
    bCanCollideWithPuckJointSphere = enable ? 1 : 0;
    fPuckJointRadius = radius;
}

void tPlayer::InitiateExtraAttackerLogic()
{
    Show();
    bCanCollideWithBipeds = bCanCollideWithPuck = bCanCollideWithBoards = 1;
    m_eCurrentAction = A_HOP_OVER_BOARDS;
    // He comes in over the boards, so the vault is picked up where his legs
    // are already on the ice side.
    NewAnimState(ANM_HIT_OVER_BOARDS_FRONT, false, true);
    // Both times are set so that the span between them is empty. CheckTrigger and FireChannelKeys
    // work on that span, and a previous time left at 0 would take in the first three quarters of
    // the animation.
    pAnimations[0]->fTvalue = pAnimations[0]->fPrevTvalue = 0.75f;
    // State 1 of the hop is coming on; left at what the bench gave him
    // (0, going off) he would vault straight back to his seat.
    m_eCurrentStateMachine = SM_HOP_OVER_BOARDS;
    m_nStateVariable = 1;
    const bVector4& at = Current().a.v4Position;
    Teleport(bVector3(BENCH_SIDE_BEYOND_BOARDS_X, at.y, at.z));
}

void tPlayer::InitiateGoalCelebration()
{
    const float delay = 0.2f + GameRandomDebug(0.1f, __FILE__, __LINE__);
    RestartClock(m_pDesireClock, delay);
    // Replaces the whole desire, movement bits included, while the clock started above measures
    // the delay.
    m_eCurrentDesire = D_CELEBRATE_GOAL;
}

void tPlayer::InitiateDisappointment()
{
    const float delay = 0.25f + GameRandomDebug(0.5f, __FILE__, __LINE__);
    RestartClock(m_pDesireClock, delay);
    m_eCurrentDesire = D_DISAPPOINTMENT;
}

// Level 0, or an invisible player, removes the effect; level 3 shows smoke and level 1 flames.
// Other levels leave the present effect as it is. The old effect is removed before a new one is
// created because both use the same handle.
void tPlayer::SetOnFire(int level)
{
    if (!bVisible || level == 0) {
        gEffectsSystem.Remove(&m_PlayerEffect);
        return;
    }
    if (level == 3) {
        gEffectsSystem.Remove(&m_PlayerEffect);
        gEffectsSystem.Create(gEffectsSystem.mEffect[SFX_PLAYER_SMOKE], &m_PlayerEffect, nullptr, this, nullptr);
        uDrawAttributes &= ~((1u << 22) | (1u << 24));
        uDrawAttributes |= 1u << 25;
    } else if (level == 1) {
        const int kind = cOLFighting::mFightingState == FIGHT_OVER ? SFX_HOME_PLAYER_FIRE : SFX_FIGHTFIRE_HOME;
        gEffectsSystem.Remove(&m_PlayerEffect);
        gEffectsSystem.Create(gEffectsSystem.mEffect[kind], &m_PlayerEffect, nullptr, this, nullptr);
        uDrawAttributes &= ~(1u << 24);
        RemoveTek(this, TEK_TURBO, 0);
    }
}

// Broader than lying on the ice: it also covers men busy with a block, a linked animation, the
// boards or the bench. CanPickupPuck and ScorePressure both rely on it.
bool tPlayer::IsDown() const
{
    switch (m_eCurrentAction) {
    case A_LINKED_ANIMATION:
    case A_OFFICE:
    case A_FALLDOWN:
    case A_BLOCKPASS:
    case A_BLOCKSHOT:
    case A_SKATE_TO_BENCH:
    case A_HOP_OVER_BOARDS:
        return true;
    case A_POKING:
        // Poking counts as down just in sub-state 1; in its other sub-states he is still on his
        // feet.
        return m_nActionSubState == 1;
    default:
        return false;
    }
}

// Tells whether a human may take him over. A fallen man becomes available again in the last
// quarter of his animation, unless sub-state 1 is due next; a goalie, a man off the ice or one who
// already has a controller is refused.
bool tPlayer::IsSwitchable() const
{
    if (m_eCurrentAction == A_FALLDOWN) {
        if (m_nNextActionSubState == 1)
            return false;
        if (m_nActionSubState != 0 && pAnimations[0] != nullptr && pAnimations[0]->fTvalue < 0.75f)
            return false;
    }
    if (m_eCurrentAction == A_LINKED_ANIMATION && m_eMoveState == MS_PLAYBACK)
        return false;
    return m_ePosition != pGoal && m_pController == nullptr && m_eCurrentAction != A_OFFICE;
}

bool tPlayer::HasPuck() const { return pMyPuck != nullptr; }

// The team's list keeps the men on the ice first, so the index decides: with 6 on the ice, indices
// 0 to 5 are on and 6 is not.
bool tPlayer::IsOnIce() const { return m_pTeam != nullptr && m_nIndex < m_pTeam->m_nNumOnIcePlayers; }

// Without a team he is taken to attack the positive net, matching AttackDirection. GetMyNet
// mirrors this choice, so the two do not return the same end.
tNet* tPlayer::GetTheirNet() const
{
    return m_pTeam != nullptr && m_pTeam->m_nDirection == -1 ? pNegativeNet : pPositiveNet;
}

tNet* tPlayer::GetMyNet() const
{
    return m_pTeam != nullptr && m_pTeam->m_nDirection == -1 ? pPositiveNet : pNegativeNet;
}

bVector3 tPlayer::GetStickBladeInWorldSpace() const
{
    return GetPosition(eBJI_R_Prop, bVector3(0.23f, -1.675f, 0.0f));
}

int tPlayer::GetUserNumber() const
{
    // The 8 for a computer player lies just past the valid user slots 0 to 7, so GetTurboPointer
    // rejects it as an index.
    return m_pController != nullptr ? m_pController->GetUserID() : 8;
}

// Both the controller and the handler are needed; a handler left from an earlier controller does
// nothing once the controller is gone.
void tPlayer::CallControllerContext()
{
    if (m_pController != nullptr && m_pControllerContext != nullptr)
        (this->*m_pControllerContext)();
}
