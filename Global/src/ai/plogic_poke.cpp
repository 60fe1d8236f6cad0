// The stick checks: a poke at the puck (off a carrier's stick, or a reach
// for a loose one; a dive from behind also trips the man) and a slash at an
// opponent. A skater's poke is settled by the physics when his puck sphere
// meets the puck; the goalie's by his stick's place in his action.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/gmachine.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/skater.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// Starts a poke or a slash and runs it each tick until it lands or the animation moves on.
// InitiatePokeCheck asks the skater's or goalie's ChoosePokeCheckAnim for a three-row table, leads
// the puck to the contact frame, and lets PokeRow pick the row by angle. From then on aPokeCheck
// does the work: the skater's arms a puck sphere and leaves the outcome to
// BipedPuckPokeCheckResolveCallback, while the goalie's measures distances itself and sends the
// puck off through ClearWithPoke. The steps share scratch fields: m_nActionSubState is 1 in a
// dive, and m_nActionTemp becomes 1 once a poke has landed, which stops a second hit.
float gGPokeStartFrame = 1.0f;

// Rows follow PokeRow's result: 0 ahead, 1 for a negative angle past the half width, 2 for a
// positive one. The number is the contact frame, and it must be the same in all three rows,
// because InitiatePokeCheck times its lead from row 0 before it knows the row.
const tPokeGlue ForwardPokeChecks[NUM_POKE_ROWS] = {
    {ANM_POKE_FORWARDS_1200, 6.0f}, {ANM_POKE_FORWARDS_0200, 6.0f}, {ANM_POKE_FORWARDS_1000, 6.0f}};
const tPokeGlue BackwardPokeChecks[NUM_POKE_ROWS] = {
    {ANM_POKE_BACKWARDS_1200, 6.0f}, {ANM_POKE_BACKWARDS_0200, 6.0f}, {ANM_POKE_BACKWARDS_1000, 6.0f}};
const tPokeGlue DivingPokeChecks[NUM_POKE_ROWS] = {
    {ANM_POKE_DIVING_1200, 8.0f}, {ANM_POKE_DIVING_0200, 8.0f}, {ANM_POKE_DIVING_1000, 8.0f}};
const tPokeGlue ReachForPuck[NUM_POKE_ROWS] = {
    {ANM_REACH_FOR_PUCK_1200, 6.0f}, {ANM_REACH_FOR_PUCK_0300, 6.0f}, {ANM_REACH_FOR_PUCK_0900, 6.0f}};
const tPokeGlue RdyPokeChecks[NUM_POKE_ROWS] = {
    {ANM_RDY_GPOKE_FORWARDS, 4.0f}, {ANM_RDY_GPOKE_BLOCKER_SIDE, 4.0f}, {ANM_RDY_GPOKE_GLOVE_SIDE, 4.0f}};
const tPokeGlue RdySweepPokeChecks[NUM_POKE_ROWS] = {{ANM_RDY_GPOKE_FORWARDS, 4.0f},
                                                     {ANM_RDY_GPOKE_SWEEP_BLOCKER_SIDE, 4.0f},
                                                     {ANM_RDY_GPOKE_SWEEP_GLOVE_SIDE, 4.0f}};
// The three rows are alike, so the angle has no say in which dive plays; it still turns the body.
const tPokeGlue RdyDivePokeChecks[NUM_POKE_ROWS] = {{ANM_RDYBUT_GPOKE_DIVE_FORWARDS, 4.0f},
                                                    {ANM_RDYBUT_GPOKE_DIVE_FORWARDS, 4.0f},
                                                    {ANM_RDYBUT_GPOKE_DIVE_FORWARDS, 4.0f}};
// Against the post one side has no poke of its own, so that row falls back to the forward one: row
// 2 here, row 1 in the glove table.
const tPokeGlue BlockerPostPokeChecks[NUM_POKE_ROWS] = {{ANM_POST_BLOCKER_GPOKE_FORWARDS, 4.0f},
                                                        {ANM_POST_BLOCKER_GPOKE_BLOCKER_SIDE, 4.0f},
                                                        {ANM_POST_BLOCKER_GPOKE_FORWARDS, 4.0f}};
const tPokeGlue GlovePostPokeChecks[NUM_POKE_ROWS] = {{ANM_POST_GLOVE_GPOKE_FORWARDS, 4.0f},
                                                      {ANM_POST_GLOVE_GPOKE_FORWARDS, 4.0f},
                                                      {ANM_POST_GLOVE_GPOKE_GLOVE_SIDE, 4.0f}};
// Pairs indexed by 2 * SlashDirection + (bHandedness != 1). Direction 1 gives entries 2 and 3,
// left then right; direction 2 gives 4 and 5, the mirror image.
const int slashinganims[NUM_SLASH_ANIMS] = {ANM_SLASH_CENTRE, ANM_SLASH_CENTRE, ANM_SLASH_LEFT,
                                            ANM_SLASH_RIGHT,  ANM_SLASH_RIGHT,  ANM_SLASH_LEFT};

namespace {

using plogic::Planar;
using plogic::PlanarVelocity;

// Angles are 16-bit with 65536 to the full circle, so 16384 is a quarter turn and this limit is
// about 125 degrees.
constexpr unsigned short kHeadTurnLimit = 22755;
constexpr float kAnimFramesPerSecond = 30.0f;
constexpr int kSkaterPokeHalfWidth = 8192;
constexpr int kGoaliePokeHalfWidth = 4096;
// A quarter turn: a larger correction than this leaves the desired body direction as it was.
constexpr int kPokeBodyTurnLimit = 16384;
// The dive from behind: he is within 60 degrees of facing the carrier, the
// carrier has his back to him (120 degrees or more), 2 to 4 m apart and not
// closing fast.
constexpr int kDiveFacing = 10922;
constexpr int kDiveBehind = 21845;
constexpr float kDiveNear = 2.0f;
constexpr float kDiveFar = 4.0f;
constexpr float kDiveClosing = 4.0f;
constexpr int kSlashCentre = 5462;
// The puck-sphere radius of a poke: wide against a carrier shielding the
// puck, a little longer in a dive.
constexpr float kPokeReachGuarding = 1.2f;
constexpr float kPokeReachDiving = 0.7f;
constexpr float kPokeReach = 0.5f;
constexpr float kLoosePuckPickupFrame = 5.0f;
constexpr float kSkateOnFrame = 8.0f;


// Wraps an angle difference into -32768..32767, so the short way round is compared. With aim 1000
// and body 65000 the raw difference is -64000, which becomes 1536. The result is an int, so
// std::abs is fine even on -32768.
int Signed(int angle) { return static_cast<int16_t>(static_cast<uint16_t>(angle)); }


// A stick check's outcome: the team it credits, the carrier and the man
// with the stick, at the puck.
void PostStickEvent(tEventType type, const tPlayer& credited, const tPlayer& carrier, const tPlayer& stick,
                    int subType)
{
    if (pEventManager == nullptr || pPuck == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(type);
    if (e == nullptr)
        return;
    const bVector4& at = pPuck->Current().v4Position;
    e->SubType = subType;
    e->Team = credited.nTeamType;
    e->v3Location = bVector3(at.x, at.y, at.z);
    // The carrier goes first and the man with the stick second, whichever of them is credited; the
    // user numbers below keep the same order. The initiated event differs: its Players[0] is the
    // poker.
    e->Players[0] = PersonWord(carrier);
    e->Players[1] = PersonWord(stick);
    e->d.EightBytes[0] = static_cast<unsigned char>(carrier.GetUserNumber());
    e->d.EightBytes[1] = static_cast<unsigned char>(stick.GetUserNumber());
}

bool IsSlashAnim(int anim) { return anim == ANM_SLASH_CENTRE || anim == ANM_SLASH_LEFT || anim == ANM_SLASH_RIGHT; }

// Reads pPuck without a test, so callers must have checked it.
bVector2 PuckPlanar()
{
    const bVector4& at = pPuck->Current().v4Position;
    return bVector2(at.x, at.y);
}

}  // namespace

// Maps the signed angle from body to puck onto a table row. A left-hander's angle is mirrored
// first, so one table serves both hands: at -9000 a right-handed skater gets row 1, a left-handed
// one row 2. An angle of exactly the half width still gives row 0.
int PokeRow(int rel, bool leftHanded, bool goalie)
{
    if (leftHanded)
        rel = -rel;
    const int halfWidth = goalie ? kGoaliePokeHalfWidth : kSkaterPokeHalfWidth;
    if (rel < -halfWidth)
        return 1;
    if (rel > halfWidth)
        return 2;
    return 0;
}

// Gives 0 within 30 degrees of straight ahead, otherwise 1 for a positive angle and 2 for a
// negative one. The caller passes body minus target, the opposite sign to the angle PokeRow takes.
int SlashDirection(int rel)
{
    if (std::abs(rel) < kSlashCentre)
        return 0;
    return rel > 0 ? 1 : 2;
}

// Sets the action, picks and aims the animation, then switches state machine. The order matters:
// the choosers read the old state machine, the old m_nActionTemp and m_bBackwards, all of which
// may change further down. With no puck the angle stays 0, so row 0 plays and the body is not
// turned.
void tPlayer::InitiatePokeCheck(bool bTurbo)
{
    if (pEventManager != nullptr) {
        if (tEvent* e = pEventManager->MakeEvent(ET_STICK_CHECK_INITIATED)) {
            e->Team = nTeamType;
            e->Players[0] = nRosterNumber;
            e->d.EightBytes[0] = static_cast<unsigned char>(GetUserNumber());
        }
    }
    m_eCurrentAction = A_POKING;
    fpBipedPuckResolveCallback = &tPlayer::BipedPuckPokeCheckResolveCallback;
    // Cleared before the chooser runs, since the chooser sets it to 1 for a dive.
    m_nActionSubState = 0;
    // UseTurbo is reached only when turbo was asked for, so a plain poke never calls it.
    m_bTurboAction = bTurbo && UseTurbo(gTurboRequiredForBigCheck) ? 1 : 0;
    // The goalie's chooser reads the kind of check his decision left in the
    // scratch, so the scratch is cleared only once the table is chosen.
    const tPokeGlue* glue = static_cast<const tPokeGlue*>(ChoosePokeCheckAnim());
    m_nActionTemp = 0;
    if (glue == nullptr)
        glue = ForwardPokeChecks;

    int rel = 0;
    unsigned short aim = 0;
    tPuck* puck = pPuck;
    if (puck != nullptr) {
        // Seconds until contact: frame 6 gives 0.2 s, a dive's frame 8 about 0.27 s, a goalie's
        // frame 4 about 0.13 s.
        const float t = glue[0].frame / kAnimFramesPerSecond;
        bVector2 p = PuckPlanar();
        tPlayer* carrier = puck->pOwner;
        if (carrier != nullptr && carrier->m_eCurrentAction == A_PASSING && carrier->m_pPassTarget != nullptr) {
            // A pass about to go: where the puck will be on its way to him.
            const bVector2 from = Planar(*carrier), to = Planar(*carrier->m_pPassTarget);
            const float dx = to.x - from.x, dy = to.y - from.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Scales the passer-to-target vector so that the lead is t times the difference of the
            // two speed bounds. If the two men stand on the same spot the lead is zero, which
            // avoids dividing by nothing.
            const float s = len > 1e-6f ? t * (gPassSpeedHighBound - gPassSpeedLowBound) / len : 0.0f;
            p = bVector2(p.x + dx * s, p.y + dy * s);
        } else {
            // A carried puck is led by its carrier's velocity, a free one by its own.
            const bVector4& v = carrier != nullptr ? carrier->Current().b.v4Velocity : puck->Current().v4Velocity;
            p = bVector2(p.x + v.x * t, p.y + v.y * t);
        }
        const bVector2 me = Planar(*this), mv = PlanarVelocity(*this);
        // The poker is led by the same time, so the aim is taken between the two places at contact
        // and not between where they stand now.
        const bVector2 q(me.x + mv.x * t, me.y + mv.y * t);
        aim = bATan(p.x - q.x, p.y - q.y);
        rel = Signed(aim - m_aCurrentBodyDirection);
        const bVector3 blade = GetStickBladeInWorldSpace();
        const bVector4& at = puck->Current().v4Position;
        // The starting offset from puck to blade. The goalie's aPokeCheck later replaces it
        // whenever the stick comes nearer in the plane.
        m_v3ActionXY = bVector3(blade.x - at.x, blade.y - at.y, blade.z - at.z);
    }
    const tPokeGlue& entry = glue[PokeRow(rel, bHandedness == 1, ObjectType == GOALIE)];

    if (puck != nullptr) {
        // Turn so that the stick's puck point at the contact frame lies on
        // the line to the puck.
        bVector3 j;
        GetJointCentreFuture(entry.anim, entry.frame, eBJI_Puck, j);
        const bVector2 me = Planar(*this);
        // The error between where the stick will point and where it should. If the puck point
        // would lie at bearing 9000 and the aim is 12000, d is 3000 and a body at 10000 is asked
        // to turn to 13000.
        const int d = Signed(aim - bATan(j.x - me.x, j.y - me.y));
        if (std::abs(d) <= kPokeBodyTurnLimit)
            m_aDesiredBodyDirection = static_cast<unsigned short>(m_aCurrentBodyDirection + d);
    }

    // Tested before SM_POKING replaces the state machine that the condition reads. The ObjectType
    // test comes first because it makes the cast to tSkater valid. The table was chosen earlier,
    // so a backwards poke still plays even if m_bBackwards is cleared here.
    if (ObjectType == SKATER &&
        (m_bBackwards || (m_eCurrentStateMachine == SM_FORWARDSKATING && m_nStateVariable == FS_STOP_OUT_OF_BACKWARDS)) &&
        static_cast<tSkater*>(this)->ShouldExitSkateBackwards())
        m_bBackwards = 0;

    NewStateMachine(SM_POKING, 0);
    NewAnimState(entry.anim, false, true);
    // Must follow NewAnimState, because it moves the position of the animation in slot 0.
    if (ObjectType == GOALIE)
        StartAnimationAtFrame(gGPokeStartFrame);
    fpAnimCleanupCallback = &tPerson::AfterStickCheck;
    if (m_pController != nullptr)
        m_pController->RememberAction(tController::AM_POKE_CHECK);
}

// Turns a frame into a fraction of the active interval's end and stops at 1: frame 1 of 20 gives
// 0.05. The previous value is set too, so the jump doesn't look like animation already played. An
// empty slot or a zero end leaves everything alone.
void tPlayer::StartAnimationAtFrame(float frame)
{
    tAnimation* slot = pAnimations[0];
    if (slot == nullptr || slot->pAASQActive == nullptr)
        return;
    const float end = slot->pAASQActive->Interval.end;
    if (end > 0.0f)
        slot->fTvalue = slot->fPrevTvalue = std::fmin(1.0f, frame / end);
}

// Picks the table by who has the puck. A loose puck that is nobody's pass gets the reach; a pass
// in flight has no owner either, but is poked at like a carried puck.
const void* tSkater::ChoosePokeCheckAnim()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || (puck->pOwner == nullptr && !puck->IsPassInProgress()))
        return ReachForPuck;
    if (tPlayer* carrier = puck->pOwner) {
        const bPolar toCarrier = plogic::EntryToPlayer(this, carrier);
        const bPolar toMe = plogic::EntryToPlayer(carrier, this);
        // Closing speed counts as zero when either man is not in the table, so a missing entry
        // doesn't rule out the dive.
        const float closing = pVtab != nullptr && pVtab->IsRegistered(m_VThandle) &&
                                      pVtab->IsRegistered(carrier->m_VThandle)
                                  ? pVtab->GetClosingSpeedEntry(m_VThandle, carrier->m_VThandle)
                                  : 0.0f;
        // Both angles are needed: the first says he faces the carrier, the second that he stands
        // behind the carrier's back. At 3 m, 20 degrees off his own facing and 150 off the
        // carrier's, he dives; at 1.5 m he stabs instead.
        if (std::abs(Signed(toCarrier.a - m_aCurrentBodyDirection)) < kDiveFacing &&
            std::abs(Signed(toMe.a - carrier->m_aCurrentBodyDirection)) >= kDiveBehind && toCarrier.r > kDiveNear &&
            toCarrier.r < kDiveFar && closing < kDiveClosing) {
            m_nActionSubState = 1;
            return DivingPokeChecks;
        }
    }
    return m_bBackwards ? BackwardPokeChecks : ForwardPokeChecks;
}

// Runs the skater's poke each tick: arms the puck sphere, tries for a loose puck, then steers by
// AI or controller. HasPuck is asked again after the pickup attempt, as StickPickup may have
// changed the answer.
void tSkater::aPokeCheck()
{
    tPuck* puck = pPuck;
    const bool diving = m_nActionSubState == 1;
    if (puck != nullptr && !HasPuck()) {
        if (m_nActionSubState == 0 || diving) {
            bDetectPuckStickCollisions = 1;
            // Worked out afresh each tick, so the reach follows the carrier: if he starts to guard
            // in mid-poke it grows from 0.5 to 1.2. A loose puck gets 0.5 even in a dive.
            float reach = diving ? kPokeReachDiving : kPokeReach;
            if (puck->pOwner == nullptr)
                reach = kPokeReach;
            else if (puck->pOwner->m_eCurrentAction == A_GUARD_PUCK)
                reach = kPokeReachGuarding;
            SetCollideWithPuckJoint(true, reach, fpBipedPuckResolveCallback);
        }
        const bVector4& at = puck->Current().v4Position;
        SetObjectOfInterest(bVector3(at.x, at.y, at.z), kHeadTurnLimit);
        // Needs no contact: from this frame on a loose puck is tried for each tick.
        if (puck->pOwner == nullptr && CheckTriggerGreaterThan(kLoosePuckPickupFrame))
            StickPickup();
    }
    if (m_pController == nullptr) {
        if (!diving && !m_bBackwards && CheckTriggerGreaterThan(kSkateOnFrame) && puck != nullptr) {
            // The stab is done: he skates on at the puck.
            m_eMoveState = MS_SKATING;
            m_fDesiredSpeed = Current().fSpeed;
            SetDesiredDirectionToSpot(PuckPlanar());
            m_aDesiredBodyDirection = m_aDesiredDirection;
        }
    } else if (!HasPuck()) {
        m_pControllerContext = &tPlayer::Joy_Poking;
        CallControllerContext();
        // The controller is tested again because the context just called may have let go of it. A
        // diver going forwards never gets this skating context, so he stays committed.
        if (m_pController != nullptr && (m_bBackwards || (CheckTriggerGreaterThan(kSkateOnFrame) && !diving))) {
            m_eMoveState = MS_SKATING;
            m_pControllerContext = &tPlayer::Joy_SkatingNoButtons;
            CallControllerContext();
        }
    } else {
        m_eMoveState = MS_SKATING;
        m_pControllerContext = &tPlayer::Joy_SkateForward;
        CallControllerContext();
    }
    // The state machine runs after the steering and the turn comes last, so it works towards the
    // direction set this tick.
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

// Settles the touch between puck sphere and puck. The touch is spent before the outcome is known,
// so meeting a teammate's puck or a carrier who can't be poked uses it up too. It returns true for
// a loose puck and for the stumble, false otherwise.
bool tPlayer::BipedPuckPokeCheckResolveCallback(const tCollisionContact* c, float&)
{
    // Spheres are numbered body first, then stick, then puck: with 10 body and 3 stick spheres the
    // puck sphere is index 13. Contacts by the others are ignored.
    const unsigned puckSphere =
        static_cast<unsigned>(nNumBodyCollisionSpheres) + static_cast<unsigned>(nNumStickCollisionSpheres);
    if (m_eCurrentAction != A_POKING || m_nActionTemp == 1 || c->nFeatureIndex1 != puckSphere)
        return false;
    // One touch per poke.
    fpBipedPuckResolveCallback = nullptr;
    SetCollideWithPuckJoint(false, 0.0f, nullptr);

    tPuck* puck = pPuck;
    if (puck == nullptr)
        return false;
    tPlayer* carrier = puck->pOwner;
    if (carrier == nullptr) {
        if (!puck->IsPassInProgress()) {
            // Too early a touch picks nothing up here, but aPokeCheck goes on trying once the
            // frame is reached.
            if (CheckTriggerGreaterThan(kLoosePuckPickupFrame))
                StickPickup();
            return true;
        }
        // The stick cuts the pass: nobody's puck now, and nobody's pass.
        SetDisablePickup(gPokeDisablePickupMaxTime, false);
        puck->m_pPassClock->Stop();
        puck->m_pPassTarget = nullptr;
        m_pPassTarget = nullptr;
        puck->m_pTeamInControl = nullptr;
        if (m_pTeam != nullptr)
            m_pTeam->GoalCreditsReset(nRosterNumber);
        return false;
    }
    if (carrier->nTeamType == nTeamType)
        return false;

    const bool diving = m_nActionSubState == 1;
    if (carrier->m_eCurrentAction == A_GUARD_PUCK && carrier->m_nActionTemp == 1) {
        // Clearing the mark means one guard can win this only once. The event credits the
        // carrier's team, not the poker's.
        carrier->m_nActionTemp = 0;
        PostStickEvent(ET_GUARD_PUCK_SUCCEEDED, *carrier, *carrier, *this, 0);
        // A diver doesn't stumble. He falls through to the CanBePoked test below, with the shield
        // already used up.
        if (!diving) {
            // He poked into a body turned to shield the puck and lost his feet.
            m_eCurrentAction = A_FALLDOWN;
            m_bTurboAction = 0;
            m_nActionSubState = m_nNextActionSubState = 0;
            m_fActionTemp = -1.0f;
            const tAnimation* slot = pAnimations[0];
            // Read before NewAnimState, which replaces the animation whose progress is being asked
            // for. From halfway on he stumbles backward.
            const bool late = slot != nullptr && slot->fTvalue >= 0.5f;
            NewAnimState(late ? ANM_POKE_STUMBLE_BACKWARD : ANM_POKE_STUMBLE_FORMARD, false, true);
            NewStateMachine(SM_FALLDOWN, 2);
            return true;
        }
    }
    if (carrier->CanBePoked()) {
        // Posted before the puck is knocked away, so the event's location is where the stick met
        // it.
        PostStickEvent(ET_STICK_CHECK_SUCCEEDED, *this, *carrier, *this, 3);
        carrier->PuckKnockedAway();
        // A dive from behind takes his skates as well as the puck.
        if (diving)
            carrier->InitiateKnockedDown(this, gfStumbleIntensity,
                                         static_cast<unsigned short>(carrier->m_aCurrentBodyDirection + 32768));
        SetDisablePickup(gPokeDisablePickupMaxTime * 0.5f, false);
        // Marks the poke as landed; the test at the top of this callback then turns away further
        // contacts.
        m_nActionTemp = 1;
        // Gives the puck back its force function and lets it be integrated again, so that it moves
        // by physics once off the carrier's stick.
        puck->UserForceFunction = tPhysicsPuck::PuckForceFunction;
        puck->bNoIntegrate = 0;
        if (m_pTeam != nullptr)
            m_pTeam->GoalCreditsReset(nRosterNumber);
    }
    return false;
}

// Names what follows the stab, by whether he is skating backwards at the time.
void tSkater::smPokeCheck()
{
    m_pControllerContext = &tPlayer::Joy_Poking;
    m_eNextAnim = m_bBackwards ? ANM_SKATEBACKWARDS : ANM_STAND;
    m_nNextStateVariable = 0;
}

// Links the two men as opponents, aims at the target and picks the swing by side and hand. With no
// target the angle stays 0 and the centre swing plays along his present facing. The bool is not
// used.
void tSkater::InitiateSlash(tPlayer* target, bool)
{
    m_pActionOpponent = target;
    int rel = 0;
    if (target != nullptr) {
        target->m_pActionOpponent = this;
        const unsigned short toTarget = plogic::EntryToPlayer(this, target).a;
        rel = Signed(m_aCurrentBodyDirection - toTarget);
        m_aDesiredBodyDirection = toTarget;
    }
    NewStateMachine(SM_SLASHING, 0);
    m_eCurrentAction = A_SLASHING;
    m_bTurboAction = 0;
    const int anim = slashinganims[2 * SlashDirection(rel) + (bHandedness != 1 ? 1 : 0)];
    NewAnimState(anim, false, true);
    // Holds the animation's id here, not a dive flag as in a poke; aSlash checks it before
    // switching the stick's collisions.
    m_nActionSubState = anim;
    m_nActionTemp = 0;
    fpAnimCleanupCallback = &tPerson::AfterStickCheck;
}

void tSkater::aSlash()
{
    // The stick hurts only through the swing itself.
    if (IsSlashAnim(m_nActionSubState))
        bDetectBipedStickCollisions = CheckTriggerRange(1.0f, 8.0f) ? 1 : 0;
    if (m_pActionOpponent != nullptr)
        SetObjectOfInterest(m_pActionOpponent->GetJointCentre(eBJI_Head), kHeadTurnLimit);
    // The state machine comes before the controller, the reverse of the poke, since smSlashing
    // sets the context that is called next.
    CallStateMachine();
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}

// Going backwards he returns to backwards skating; otherwise his speed decides between skating and
// standing.
void tSkater::smSlashing()
{
    m_pControllerContext = &tPlayer::Joy_Poking;
    if (m_bBackwards) {
        m_eNextAnim = ANM_SKATEBACKWARDS;
        m_nNextStateVariable = 0;
        return;
    }
    m_eNextAnim = Current().fSpeed > STAND_DESIRED_SPEED ? ANM_SKATE : ANM_STAND;
    m_nNextStateVariable = -1;
}

// He is still in his earlier state machine here, as InitiatePokeCheck changes to SM_POKING later;
// that is how a goalie on his post is recognised. A dive needs both the decision left in
// m_nActionTemp and a puck beyond the range limit.
const void* tGoalie::ChoosePokeCheckAnim()
{
    if (m_eCurrentStateMachine == SM_GUARD_CORNER)
        return m_nStateVariable == 0 || m_nStateVariable == 3 ? GlovePostPokeChecks : BlockerPostPokeChecks;
    if (m_nActionTemp == CHK_DIVING_POKE && pPuck != nullptr &&
        plogic::EntryToPuck(this, pPuck).r > gGMaxPokeCheckRange1200) {
        m_nActionSubState = 1;
        return RdyDivePokeChecks;
    }
    // An even toss between two tables that share their forward row, so it shows only in pokes to
    // the side.
    return GameRandomDebug(100, __FILE__, __LINE__) % 2 == 0 ? RdyPokeChecks : RdySweepPokeChecks;
}

namespace {

// The goalie's reach for the puck and the part of a guard-puck's shielding
// that his stick still beats; more of both at the top skill level.
constexpr float kGoalieReach = 0.25f, kGoalieReachTop = 0.3f;
constexpr float kGoalieShieldWindow = 0.15f, kGoalieShieldWindowTop = 0.25f;
constexpr float kGoalieConnect = 0.25f;  // 0.5 m, squared
constexpr float kClearSpeed = 8.0f;
constexpr float kClearLift = 2.0f;
constexpr unsigned short kClearLaneAngle = 4096;
constexpr float kBlockPassMinX = 0.5274f;
constexpr float kRootRotationOffUntil = 6.0f;
constexpr float kGoaliePokeDecideFrame = 4.0f;

float PlanarLengthSquared(const bVector3& v) { return v.x * v.x + v.y * v.y; }

// Compares squares to avoid a root, and ignores height.
bool Within(const bVector3& a, const bVector3& b, float r)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= r * r;
}

// The offset from the puck to the stick: to the blade, or to the nearest
// point of the shaft when the puck lies alongside it.
bVector3 StickOffset(const bVector3& puck, const bVector3& blade, const bVector3& hand)
{
    if (!BetweenPoints(bVector2(puck.x, puck.y), bVector2(blade.x, blade.y), bVector2(hand.x, hand.y)))
        return bVector3(blade.x - puck.x, blade.y - puck.y, blade.z - puck.z);
    const bVector3 shaft(blade.x - hand.x, blade.y - hand.y, blade.z - hand.z);
    const float len2 = shaft.x * shaft.x + shaft.y * shaft.y + shaft.z * shaft.z;
    bVector3 nearest = hand;
    // With hand and blade on one spot there is no shaft to divide by, so the hand itself is used.
    if (len2 >= 0.0001f * 0.0001f) {
        const float u = ((puck.x - hand.x) * shaft.x + (puck.y - hand.y) * shaft.y + (puck.z - hand.z) * shaft.z) / len2;
        nearest = bVector3(hand.x + u * shaft.x, hand.y + u * shaft.y, hand.z + u * shaft.z);
    }
    return bVector3(nearest.x - puck.x, nearest.y - puck.y, nearest.z - puck.z);
}

// False when there is no database or no settings, which leaves the shorter reach and window.
bool TopSkill()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr && db->GetGameSettings()->skillLevel == 3;
}

}  // namespace

// Settles the goalie's poke by distance each tick until one lands, then sets where he should stand
// and face. Stick collisions are switched off, so the physics doesn't settle the same touch as
// well.
void tGoalie::aPokeCheck()
{
    tPuck* puck = pPuck;
    if (puck != nullptr && !HasPuck()) {
        bDetectPuckStickCollisions = 0;
        const bPolar pe = plogic::EntryToPuck(this, puck);
        const bool top = TopSkill();
        const float reach = top ? kGoalieReachTop : kGoalieReach;
        const float window = top ? kGoalieShieldWindowTop : kGoalieShieldWindow;
        const bVector4& p4 = puck->Current().v4Position;
        const bVector3 at(p4.x, p4.y, p4.z);
        const bVector3 blade = GetStickBladeInWorldSpace();
        const bVector3 hand = GetJointCentre(eBJI_R_Hand);
        const bVector3 v = StickOffset(at, blade, hand);
        if (PlanarLengthSquared(v) < PlanarLengthSquared(m_v3ActionXY))
            m_v3ActionXY = v;
        const float dsq = PlanarLengthSquared(v);

        if (m_nActionTemp != 1) {
            tPlayer* carrier = puck->pOwner;
            bool connected = false;
            // A free puck or a teammate's needs only the stick within half a metre; no man is hit
            // and no outcome is posted.
            if (carrier == nullptr || carrier->nTeamType == nTeamType) {
                connected = dsq <= kGoalieConnect;
            } else {
                const tAnimation* his = carrier->pAnimations[0];
                // A guarding carrier is open only early in his animation, below 0.15 of it, or
                // 0.25 at top skill. A one-timer counts as open even if CanBePoked says no.
                const bool pokeable = carrier->CanBePoked() || carrier->m_eCurrentAction == A_ONETIMER ||
                                      (carrier->m_eCurrentAction == A_GUARD_PUCK && his != nullptr &&
                                       his->fTvalue < window);
                const bVector3 mid(0.5f * (hand.x + blade.x), 0.5f * (hand.y + blade.y), 0.5f * (hand.z + blade.z));
                // Near the puck, by stick, body or either of the goalie's feet, he plays the puck.
                // The trip below is tried only when none of these hold, so a shielded puck at
                // close range yields nothing.
                if (dsq <= kGoalieConnect || pe.r < 2.0f * reach || Within(at, GetJointCentre(eBJI_L_Foot), reach) ||
                    Within(at, GetJointCentre(eBJI_R_Foot), reach)) {
                    if (pokeable) {
                        carrier->PuckKnockedAway();
                        connected = true;
                    }
                } else {
                    const bVector3 feet[2] = {carrier->GetJointCentre(eBJI_L_Foot),
                                              carrier->GetJointCentre(eBJI_R_Foot)};
                    bool trips = false;
                    for (const bVector3& foot : feet)
                        trips = trips || Within(blade, foot, reach) || Within(mid, foot, reach);
                    // Blade or mid-stick at the carrier's foot takes the man instead of the puck,
                    // under the same pokeable test.
                    if (trips && pokeable) {
                        carrier->StickHitPlayer(this);
                        connected = true;
                    }
                }
                // Uses the carrier saved before the hit, as the puck's owner may have changed
                // since.
                if (connected)
                    PostStickEvent(ET_STICK_CHECK_SUCCEEDED, *this, *carrier, *this, 3);
            }
            if (connected)
                ClearWithPoke(pe);
        }
        SetObjectOfInterest(at, kHeadTurnLimit);
    }
    m_pControllerContext = HasPuck() ? &tPlayer::Joy_SkateForward : &tPlayer::Joy_Falling;
    CallControllerContext();
    if (ShouldGuardCorner(true)) {
        SetGuardCornerSavePosition();
    } else {
        SetDefaultSavePosition(false);
        if (puck != nullptr && puck->pOwner != nullptr) {
            const bVector2 c = Planar(*puck->pOwner), cv = PlanarVelocity(*puck->pOwner);
            // The look-ahead follows the carrier's place and velocity, not the puck's own; z is
            // left alone.
            m_v3FuturePuckPosition.x = c.x + gGPlayerLookAhead * cv.x;
            m_v3FuturePuckPosition.y = c.y + gGPlayerLookAhead * cv.y;
        }
    }
    SetDesiredFacingDirection(true);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

// Sends the puck to a teammate if the lane is free, otherwise up and away along the goalie's
// bearing to it. With no receiver the lane counts as blocked. Setting m_nActionTemp at the end
// stops further hits and also keeps smPokeCheck from breaking off into a save or block.
void tGoalie::ClearWithPoke(const bPolar& toPuck)
{
    tPuck* puck = pPuck;
    if (const tNormalGame* game = plogic::RegularMatch(); game != nullptr && game->IsRuleIcingOn()) {
        puck->m_eIcingFlag = eIF_NONE;
        if (pEventManager != nullptr)
            if (tEvent* e = pEventManager->MakeEvent(ET_PUCK_ICING_POTENTIAL))
                e->SubType = 3;
    }
    m_aPassDirection = toPuck.a;
    tPlayer* receiver = PickPassReceiver();
    const bVector2 at = PuckPlanar();
    bool blocked = receiver == nullptr;
    if (receiver != nullptr) {
        const bVector2 r = Planar(*receiver);
        const unsigned short lane = bATan(r.x - at.x, r.y - at.y);
        const float far = std::hypot(r.x - at.x, r.y - at.y);
        const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
        for (int i = 0; them != nullptr && i < them->m_nNumOnIcePlayers && i < tTeam::MAX_ON_ICE && !blocked; ++i) {
            tPlayer* o = them->m_aNowPlaying[i];
            if (o == nullptr)
                continue;
            const bVector2 op = Planar(*o);
            // Measured from the puck: with a receiver 10 m away at bearing 0, an opponent 6 m away
            // at bearing 3000 blocks, while one at bearing 5000 or 12 m away doesn't.
            blocked = std::abs(Signed(bATan(op.x - at.x, op.y - at.y) - lane)) <= kClearLaneAngle &&
                      std::hypot(op.x - at.x, op.y - at.y) <= far;
        }
        m_aPassDirection = lane;
    }
    // Out of trouble: up and over a stick in the lane, flat along a free one.
    const unsigned short aim = blocked ? toPuck.a : m_aPassDirection;
    puck->SetVelocityVector(bVector3(kClearSpeed * bCos(aim), kClearSpeed * bSin(aim), blocked ? kClearLift : 0.0f));
    SetDisablePickup(gPokeDisablePickupMaxTime, true);
    m_nActionTemp = 1;
}

// While the poke hasn't landed, and from frame 4 on, looks for a reason to leave it early: a
// butterfly save or a pass to block. Otherwise it names the animation that follows.
void tGoalie::smPokeCheck()
{
    m_bUpdateDesiredXY = true;
    // The stab turns the stance only once it is well under way. The switch
    // is on the animation's shared record, so every way out of the poke
    // gives the turn back.
    tAnimInfo* poke = pAnimations[0] != nullptr ? pAnimations[0]->pAnimInfo : nullptr;
    if (poke != nullptr)
        poke->nApplyRootRotation = CheckTriggerRange(0.0f, kRootRotationOffUntil) ? 0 : 1;
    // Keeps the poke's own record by pointer, because slot 0 may show another animation by the
    // time a way out is taken.
    auto leavePoke = [poke] {
        if (poke != nullptr)
            poke->nApplyRootRotation = 1;
    };

    if (m_nActionTemp != 1 && CheckTriggerGreaterThan(kGoaliePokeDecideFrame)) {
        const tAnimation* slot = pAnimations[0];
        bool follow = slot != nullptr && slot->pAnimInfo == gAnimController.pAnimList[ANM_GCHECK_DIVE_FORWARDS];
        // True for the dive or a corner to guard. It rules out the butterfly, but a pass across
        // can still end the poke.
        follow = follow || ShouldGuardCorner(true);
        if (!follow) {
            if (pPuck != nullptr && pPuck->pOwner != nullptr) {
                const bVector2 at = PuckPlanar(), v = PlanarVelocity(*pPuck->pOwner);
                // Half a second ahead: a carrier moving at 6 puts the point 3 beyond the puck. It
                // is set before the butterfly question is asked.
                m_v3FuturePuckPosition.x = at.x + 0.5f * v.x;
                m_v3FuturePuckPosition.y = at.y + 0.5f * v.y;
            }
            if (ShouldButterflyFromPokeCheck()) {
                leavePoke();
                m_aInitialMoveStateAngle = m_aCurrentBodyDirection;
                if (const tSaveAnimData* save = ChooseButterflySaveFromPokeCheck()) {
                    m_pCurrentSaveInfo = save;
                    tSaveAnimData::fShotSpeed = gShotSpeedLowBound;
                    InitiateSave();
                }
                return;
            }
        }
        const float x = Current().a.v4Position.x;
        const int side = m_pTeam != nullptr ? m_pTeam->m_nDirection : 1;
        // A negative product means he wants to be on the other side of x = 0: at x 0.8 with a
        // desired -0.6 it is -0.48.
        const bool passAcross = pPuck != nullptr && pPuck->IsPassInProgress() && m_vDesiredXY.x * x < 0.0f;
        // Both reasons also need him more than 0.5274 out from the middle.
        if ((passAcross || (!follow && (m_eCurrentDesire & D_GUARD_CORNER) != 0)) && std::fabs(x) > kBlockPassMinX) {
            leavePoke();
            m_aDesiredBodyDirection = side != -1 ? 0x4000 : 0xC000;
            // The state goes by side and x together: side 1 at x 0.8 gives 7, side -1 at the same
            // spot gives 6. The lookup below reads m_nStateVariable, so it has to come after this
            // call.
            NewStateMachine(SM_BLOCKPASS, static_cast<float>(side) * x > 0.0f ? 7 : 6);
            const tCreaseGlue& glue = BlockPassLookup[m_nStateVariable];
            m_pControllerContext = glue.ControllerContext;
            NewAnimState(glue.ani, false, true);
            m_eCurrentAction = A_NONE;
            m_bTurboAction = 0;
            m_eCurrentDesire |= D_BLOCKPASS;
            return;
        }
    }
    m_eNextAnim = HasPuck() ? ANM_GPUCK_HANDLE : CreaseLookup[0].ani;
    m_nNextStateVariable = -1;
}
