/*
 * Carries out one person's decisions each frame and changes the animations that go with them.
 * Desires, the current action and the movement machine are each turned into one virtual handler
 * call, so derived classes supply the behaviour while the choosing stays here. Handlers start
 * animations through a small rotating set of slots in which slot 0 is the newest. When an
 * animation reaches its link point, a pending cleanup callback runs first, then a queued animation
 * starts, then the action may be cleared. The cleanup callbacks rely on that order, because they
 * queue follow-ups through the same fields.
 */
#include "Global/src/ai/person.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/AnimBlend.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"

namespace {

// The tired get-ups a player falls into after a heavy fall.
const int injuredAnims[2] = {ANM_FATIGUE_01, ANM_FATIGUE_02};

// Indices into m_pPersonClocks. The end times in the constructor are listed in this same order, so
// a new clock needs an entry in both places and a larger NUM_PERSON_CLOCKS.
enum ePersonClock { PC_ACTION = 0, PC_DESIRE = 1, PC_SMACK = 2, PC_DISABLE_PICKUP = 3, PC_DISABLE_PUCK_COLLISION = 4 };

// Turns an animation index into its shared record. An index outside the table gives null, and so
// does an empty table entry, so callers test the result once for both cases.
tAnimInfo* AnimInfoAt(int anim)
{
    if (anim < 0 || anim >= tAnimController::NUM_ANIMS)
        return nullptr;
    return gAnimController.pAnimList[anim];
}

}  // namespace

// Sets the movement limits from the tweak values and builds the five clocks. The named clock
// pointers are only aliases into the one owned array and must never be deleted on their own.
tPerson::tPerson(eObjectType type) : tPhysicsBiped(type)
{
    m_fAcceleration = tweakAcceleration;
    m_fDeceleration = tweakDeceleration;
    // Starts at the midpoint of the two bounds: with bounds of 8 and 12 the person would begin
    // with a maximum of 10.
    m_fMaxSpeed = (gSpeedHighBound + gSpeedLowBound) / 2.0f;
    bVisible = 0;

    // Clocks live in one array so that a person is one allocation of them;
    // the array is built in place because tClock has no default constructor.
    m_pPersonClocks = static_cast<tClock*>(::operator new(sizeof(tClock) * NUM_PERSON_CLOCKS));
    // End times in ePersonClock order: action, desire, smack, disable pickup, disable puck
    // collision.
    const float ends[NUM_PERSON_CLOCKS] = {0.0f, 2.0f, 2.0f, 10.0f, 10.0f};
    for (int i = 0; i < NUM_PERSON_CLOCKS; ++i) {
        const bool disabling = i == PC_DISABLE_PICKUP || i == PC_DISABLE_PUCK_COLLISION;
        // Placement new constructs each clock inside the raw block. Only the two disabling clocks
        // get a completion callback, the one that turns puck collision back on.
        tClock* c = new (&m_pPersonClocks[i])
            tClock(0.0f, ends[i], 1.0f, nTS_INGAME, disabling ? &tPerson::ResetPlayerPuckCollision : nullptr, false);
        // The callback is a static function with no object of its own, so the person travels as
        // its first parameter.
        if (disabling)
            c->ulCallbackParam1 = reinterpret_cast<unsigned long>(this);
    }
    m_pActionClock = &m_pPersonClocks[PC_ACTION];
    m_pDesireClock = &m_pPersonClocks[PC_DESIRE];
    m_pSmackClock = &m_pPersonClocks[PC_SMACK];
    m_pDisablePickup = &m_pPersonClocks[PC_DISABLE_PICKUP];
    m_pDisablePuckCollision = &m_pPersonClocks[PC_DISABLE_PUCK_COLLISION];
    // Of the five, only the desire clock gets a Start call here; the others are left for whoever
    // needs them.
    m_pDesireClock->Start();
}

// Undoes the constructor's two-step allocation: each clock is destroyed by hand, last built first,
// and then the raw block is released. A plain delete[] would not match memory obtained from
// ::operator new.
tPerson::~tPerson()
{
    for (int i = NUM_PERSON_CLOCKS - 1; i >= 0; --i)
        m_pPersonClocks[i].~tClock();
    ::operator delete(m_pPersonClocks);
    m_pPersonClocks = nullptr;
    m_pActionClock = m_pDesireClock = m_pSmackClock = nullptr;
    m_pDisablePickup = m_pDisablePuckCollision = nullptr;
    m_PlayerLightning.InitList();
    m_PlayerEffect.InitList();
}

// The four turn defaults hand back the upper bounds; being virtual, they can be narrowed by a
// derived class.
int tPerson::GetTurnMaxStep() { return g_nTurnMaxStepUpperBound; }
int tPerson::GetTurnBodyMaxStep() { return g_nTurnBodyMaxStepUpperBound; }
float tPerson::GetTurnSeekPercent() { return g_fTurnSeekPercentUpperBound; }
float tPerson::GetTurnBodySeekPercent() { return g_fTurnBodySeekPercentUpperBound; }

// Serves at most one desire per call and returns 0 whatever happens. With D_FIGHT and D_SHOOT both
// set, only dFighting runs, because its row comes first. D_BLOCKSHOT and D_CONTROLLABLE have no
// row, so a mask holding just those runs nothing.
int tPerson::DoDesire()
{
    // The order is the precedence: only the first bit found set is served.
    struct Entry {
        int bit;
        void (tPerson::*handler)();
    };
    static const Entry order[] = {
        {D_FIGHT, &tPerson::dFighting},
        {D_WATCH_FIGHT, &tPerson::dWatchFight},
        {D_RECOVER, &tPerson::dRecover},
        {D_WAITING, &tPerson::dWaiting},
        {D_DISAPPOINTMENT, &tPerson::dDisappointment},
        {D_CELEBRATE_GOAL, &tPerson::dCelebrateGoal},
        {D_BENCH_GUY, &tPerson::dBenchGuy},
        {D_SAVE_PUCK, &tPerson::dSavePuck},
        {D_FACEOFF, &tPerson::dFaceoff},
        {D_SHOOT, &tPerson::dShoot},
        {D_ATTACK_PLAYER, &tPerson::dAttackPlayer},
        {D_POSTWHISTLE_SKATE, &tPerson::dPostWhistleSkate},
        {D_GET_PUCK, &tPerson::dGetPuck},
        {D_BLOCKPASS, &tPerson::dBlockPass},
        {D_GOALIE_SMOTHER, &tPerson::dGoalieSmother},
        {D_GUARD_CORNER, &tPerson::dGuardCorner},
        {D_GUARD, &tPerson::dGuard},
        {D_GET_OPEN, &tPerson::dGetOpen},
        {D_SKATING, &tPerson::dSkating},
        {D_OUT_OF_CREASE, &tPerson::dOutOfCrease},
        {D_GOALIE_LOGIC, &tPerson::dGoalieLogic},
        {D_STAY_IN_RING, &tPerson::dStayInRing},
        {D_GET_INFRONT_OF_NET, &tPerson::dGetInfrontOfNet},
    };
    for (const Entry& e : order) {
        if (m_eCurrentDesire & e.bit) {
            (this->*e.handler)();
            // Stopping here also means that bits the handler sets or clears are not looked at
            // until the next call.
            break;
        }
    }
    return 0;
}

// Runs the handler of the current action and returns 0 in every case. The rows must stay in
// eAction order, since the action's value is the index; a new action needs its row at the same
// position.
int tPerson::DoAction()
{
    // Calls through these member pointers are still virtual, so naming the base function runs the
    // derived class's override.
    typedef void (tPerson::*Handler)();
    // Indexed by eAction; null runs nothing.
    static const Handler handlers[A_NUMBER_OF_ACTIONS] = {
        nullptr,                        // A_NONE
        &tPerson::aBlockPass,           // A_BLOCKPASS
        &tPerson::aBlockShot,           // A_BLOCKSHOT
        &tPerson::aCelebrateGoal,       // A_CELEBRATE_GOAL
        &tPerson::aChooseShot,          // A_CHOOSE_SHOT
        &tPerson::aDeflection,          // A_DEFLECTION
        &tPerson::aDeke,                // A_DEKE
        &tPerson::aDisappointment,      // A_DISAPPOINTMENT
        &tPerson::aDropPuck,            // A_DROP_PUCK
        &tPerson::aDump,                // A_DUMP
        &tPerson::aDumpAlongBoards,     // A_DUMP_ALONG_BOARDS
        &tPerson::aFaceoffDraw,         // A_FACEOFF_DRAW
        &tPerson::aFaceoffShoot,        // A_FACEOFF_SHOOT
        &tPerson::aFalldown,            // A_FALLDOWN
        &tPerson::aGuardPuck,           // A_GUARD_PUCK
        nullptr,                        // A_HOP_SHOT
        &tPerson::CallStateMachine,     // A_HOP_OVER_BOARDS: the hop-over machine carries it
        nullptr,                        // A_INCIDENTALANIM: below
        nullptr,                        // A_JUMPFALLEN
        nullptr,                        // A_NISCONTROL
        &tPerson::aLinkedAnim,          // A_LINKED_ANIMATION
        &tPerson::aOffIce,              // A_OFFICE
        &tPerson::aOneTimeLoosePuck,    // A_ONETIME_LOOSE_PUCK
        &tPerson::aOneTimer,            // A_ONETIMER
        &tPerson::aPassing,             // A_PASSING
        &tPerson::aPokeCheck,           // A_POKING
        &tPerson::aReachForPuck,        // A_REACH_FOR_PUCK
        &tPerson::aReceivePass,         // A_RECEIVEPASS
        &tPerson::aRecover,             // A_RECOVER
        &tPerson::aSlash,               // A_SLASHING
        &tPerson::aSlapShot,            // A_SLAPSHOT
        &tPerson::aSkateToBench,        // A_SKATE_TO_BENCH
        &tPerson::aSmother,             // A_SMOTHER
        &tPerson::aThrowCheck,          // A_THROWCHECK
        &tPerson::aThrowSave,           // A_THROWSAVE
        &tPerson::aWaiting,             // A_WAIT
        nullptr,                        // A_WATCHNIS
        &tPerson::aWrapAround,          // A_WRAPAROUND
        &tPerson::aWristShot,           // A_WRISTSHOT
    };
    // Works on a copy, because a handler may change m_eCurrentAction while it runs; the new action
    // then waits for the next call.
    const int a = m_eCurrentAction;
    // Handled apart from the table because TurnBodyToDesired takes the elapsed time and so does
    // not fit the handler signature.
    if (a == A_INCIDENTALANIM)
        TurnBodyToDesired(gfElapsedTime);
    else if (a >= 0 && a < A_NUMBER_OF_ACTIONS && handlers[a] != nullptr)
        (this->*handlers[a])();
    return 0;
}

// Same scheme as DoAction, indexed by tStateMachine. It is also the handler for A_HOP_OVER_BOARDS,
// in which case whichever machine is current runs.
void tPerson::CallStateMachine()
{
    typedef void (tPerson::*Handler)();
    // Indexed by tStateMachine; null runs nothing.
    static const Handler handlers[SM_NUMBER_OF_MACHINES] = {
        nullptr,                               // SM_NONE
        &tPerson::smBackwardsSkate,            // SM_BACKWARDSKATING
        &tPerson::smBenchSit,                  // SM_BENCH_SITTING
        &tPerson::smBenchStand,                // SM_BENCH_STANDING
        nullptr,                               // SM_BLOCKSHOT
        &tPerson::smBlockPass,                 // SM_BLOCKPASS
        &tPerson::smBodyChecking,              // SM_BODYCHECKING
        &tPerson::smButterflyMovement,         // SM_BUTTERFLY_MOVEMENT
        &tPerson::smButterflyToOnSide,         // SM_BUTTERFLY_TO_ONSIDE
        &tPerson::smCreaseMovement,            // SM_CREASE_MOVEMENT
        &tPerson::smDeke,                      // SM_DEKE
        &tPerson::smFaceoff,                   // SM_FACEOFF
        &tPerson::smFalldown,                  // SM_FALLDOWN
        &tPerson::smFighting,                  // SM_FIGHTING
        &tPerson::smForwardSkate,              // SM_FORWARDSKATING
        &tPerson::smGuardCorner,               // SM_GUARD_CORNER
        &tPerson::smGuardPuck,                 // SM_GUARD_PUCK
        &tPerson::smHopOverBoards,             // SM_HOP_OVER_BOARDS
        &tPerson::smOneTimer,                  // SM_ONETIMER
        &tPerson::smOnAssMovement,             // SM_ONASS_MOVEMENT
        &tPerson::smOnGloveSideMovement,       // SM_ONGLOVESIDE_MOVEMENT
        &tPerson::smOnBlockerSideMovement,     // SM_ONBLOCKERSIDE_MOVEMENT
        &tPerson::smPassing,                   // SM_PASSING
        &tPerson::smPokeCheck,                 // SM_POKING
        &tPerson::smPostWhistle,               // SM_POSTWHISTLE
        &tPerson::smReadyToButterfly,          // SM_READYTOBUTTERFLY
        nullptr,                               // SM_SAVE_BLOCKERPOST
        &tPerson::smSaveBlockerSide,           // SM_SAVE_BLOCKERSIDE
        &tPerson::smSaveButterfly,             // SM_SAVE_BUTTERFLY
        nullptr,                               // SM_SAVE_GLOVEPOST
        &tPerson::smSaveGloveSide,             // SM_SAVE_GLOVESIDE
        &tPerson::smSaveOnAss,                 // SM_SAVE_ONASS
        &tPerson::smSavePokeCheck,             // SM_SAVE_POKECHECK
        &tPerson::smSaveReady,                 // SM_SAVE_READY
        &tPerson::smSaveRecover,               // SM_SAVE_RECOVER
        &tPerson::smShooting,                  // SM_SHOOTING
        &tPerson::smSlashing,                  // SM_SLASHING
        nullptr,                               // SM_STANDING
        &tPerson::smSmother,                   // SM_SMOTHER
    };
    const int m = m_eCurrentStateMachine;
    if (m >= 0 && m < SM_NUMBER_OF_MACHINES && handlers[m] != nullptr)
        (this->*handlers[m])();
}

void tPerson::NewStateMachine(tStateMachine machine, int stateVariable)
{
    // Asking for the machine already running changes nothing, and the passed stateVariable is
    // ignored too. A caller that wants to restart a machine's state must write m_nStateVariable
    // itself.
    if (machine == m_eCurrentStateMachine)
        return;
    m_eLastStateMachine = m_eCurrentStateMachine;
    m_eCurrentStateMachine = machine;
    m_nStateVariable = stateVariable;
    // From now on the next link point drops the current action, unless someone clears the flag
    // first.
    m_bClearActionOnLink = 1;
}

// Puts an animation into slot 0 and pushes the older ones back. Without force, a request for what
// slot 0 already plays is ignored, so a handler can ask for the same animation every frame without
// restarting it.
void tPerson::NewAnimState(int anim, bool force, bool blend)
{
    // Callers pass animation indices only; anything else would point slot 0
    // at no record, so it is refused and the person keeps what he plays.
    tAnimInfo* info = AnimInfoAt(anim);
    if (info == nullptr || pAnimations[0] == nullptr)
        return;
    if (!force && pAnimations[0]->pAnimInfo == info)
        return;

    ClearExpressions();
    // The pending callback belonged to the animation being replaced. A caller that wants one for
    // the new animation must install it after this call, or it is lost here.
    fpAnimCleanupCallback = nullptr;
    // A save or a get-up switches its animation's root turn on the shared
    // row while it plays; whoever starts the row again starts it as authored,
    // so that what one play left behind never changes the next.
    if (anim >= 0 && anim < tAnimController::NUM_ANIMS)
        info->nApplyRootRotation = static_cast<int16_t>(animLink[anim][ALC_APPLY_ROOT_ROTATION]);

    // Rotates the four records instead of allocating: slots holding A, B, C, D become D, A, B, C,
    // and the oldest record D is then overwritten with the new animation.
    tAnimation* recycled = pAnimations[3];
    pAnimations[3] = pAnimations[2];
    pAnimations[2] = pAnimations[1];
    pAnimations[1] = pAnimations[0];
    pAnimations[0] = recycled;
    // Without a blend the older slots are switched off at once.
    if (!blend)
        for (int i = 1; i < NUM_BIPED_ANIMATIONS; ++i)
            pAnimations[i]->bActive = 0;

    tAnimation* slot = pAnimations[0];
    slot->bActive = 1;
    slot->pAnimInfo = info;
    for (DadiAnimSkeletonQ* s : {info->pAASQ, info->pAASQ_L, info->pAASQ_S})
        if (s != nullptr)
            s->StreamCounter = 0.0f;
    // Body type 1 takes the _L skeleton and type 2 the _S one; any other value uses the standard
    // skeleton.
    slot->pAASQActive = nBodyType == 1 ? info->pAASQ_L : nBodyType == 2 ? info->pAASQ_S : info->pAASQ;

    // A blended start begins at zero weight and rises; an unblended one is at full weight from the
    // outset.
    slot->fBlendStage = blend ? 0.0f : 1.0f;
    slot->fBlendRiser = blend ? 0.0f : 1.0f;
    slot->fTimeScale = 1.0f;
    slot->fTvalue = 0.0f;
    slot->fPrevTvalue = 0.0f;
    // The rotation has already happened, so the animation being left is now in slot 1. It may have
    // no record, which counts as ANM_NONE for the blend time.
    const tAnimInfo* previous = pAnimations[1]->pAnimInfo;
    const float blendTime = tAnimBlendManager::GetBlendAmount(previous ? previous->eAnimId : ANM_NONE, anim);
    // Stores the rate, not the time: 0.25 becomes 4. Times of 0.01 or less are held at 100, which
    // also avoids dividing by zero.
    slot->fOneOverBlendSpeed = blendTime <= 0.01f ? 100.0f : 1.0f / blendTime;

    // A new cycle picks up the stride of the one before so the feet do not
    // jump: in step with an unphased cycle, else by the phase it ended on.
    if (info->PlayDescriptor == PD_CYCLE && previous != nullptr) {
        // For example, leaving an unphased cycle at 0.3 starts the new one at 0.3, while leaving a
        // PH_LEFT animation starts it at 0.5. Otherwise it keeps the 0 set above.
        if (previous->PlayDescriptor == PD_CYCLE && previous->Phase == PH_NONE)
            slot->fTvalue = pAnimations[1]->fTvalue;
        else if (previous->Phase == PH_LEFT)
            slot->fTvalue = 0.5f;
    }

    // The record is recycled and may still carry a mix type from earlier use. NewBlendedAnimState
    // therefore sets its own only after this function returns.
    slot->eAnimMixType = ANIMMIX_NONE;
    m_eMoveState = info->MovementState;
}

// Plays two animations as a weighted pair, with first in slot 0 and second in slot 1. Both records
// get the same weight callback and parameter and differ only in their mix type.
void tPerson::NewBlendedAnimState(int first, int second, tAnimWeightFunction weight, uint64_t param)
{
    tAnimInfo* firstInfo = AnimInfoAt(first);
    tAnimInfo* secondInfo = AnimInfoAt(second);
    if (firstInfo == nullptr || secondInfo == nullptr || pAnimations[0] == nullptr)
        return;
    if (pAnimations[0]->pAnimInfo == firstInfo && pAnimations[1]->pAnimInfo == secondInfo)
        return;

    // The second one is started first, because the start of the first then pushes it back into
    // slot 1.
    NewAnimState(second, false, true);
    pAnimations[0]->eAnimMixType = ANIMMIX_SECOND;
    pAnimations[0]->AnimMixCallback = weight;
    pAnimations[0]->ulAnimMixCallbackParam = param;
    NewAnimState(first, false, true);
    pAnimations[0]->eAnimMixType = ANIMMIX_FIRST;
    pAnimations[0]->AnimMixCallback = weight;
    pAnimations[0]->ulAnimMixCallbackParam = param;

    // One mixed pair replacing another takes over without a fade.
    if (pAnimations[2]->eAnimMixType == ANIMMIX_FIRST) {
        // Two starts have moved the former slot 0 to slot 2, so a FIRST mark there means a mixed
        // pair was playing before.
        pAnimations[0]->fBlendStage = 1.0f;
        pAnimations[1]->fBlendStage = 1.0f;
    }
}

// Runs the link-point steps in a fixed order. A callback may queue m_eNextAnim or change
// m_bClearActionOnLink, and both are read only afterwards, so its choice takes effect in this same
// call.
void tPerson::AnimationLinked()
{
    if (fpAnimCleanupCallback != nullptr) {
        // The field is emptied before the call, so a callback may install a successor without it
        // being wiped on return. If a queued animation then starts, NewAnimState clears that
        // successor as well.
        tAnimCleanupCallback callback = fpAnimCleanupCallback;
        fpAnimCleanupCallback = nullptr;
        (this->*callback)();
    }
    if (m_eNextAnim != 0) {
        // Forced, so that queuing the animation already playing restarts it.
        NewAnimState(m_eNextAnim, true, true);
        m_eNextAnim = 0;
        // A negative value means the queued animation leaves the state variable as it is.
        if (m_nNextStateVariable >= 0) {
            m_nStateVariable = m_nNextStateVariable;
            m_nNextStateVariable = -1;
        }
    }
    // The flag is not reset here, so it applies to later link points too until something clears
    // it.
    if (m_bClearActionOnLink)
        m_eCurrentAction = A_NONE;
}

void tPerson::AfterThrowingBodycheck()
{
    m_pActionOpponent = nullptr;
}

// Reports a stick check that missed; one that connected sends nothing from here. If no event can
// be made, the miss simply goes unreported.
void tPerson::AfterStickCheck()
{
    // m_nActionTemp 1 marks a stick check that connected.
    if (m_nActionTemp == 1 || pEventManager == nullptr)
        return;
    tEvent* ev = pEventManager->MakeEvent(ET_STICK_CHECK_FAILED);
    if (ev == nullptr)
        return;
    ev->Team = nTeamType;
    ev->SubType = 3;
    ev->SubType2 = m_nActionSubState;
    ev->Players[0] = PersonWord(*this);
    ev->v3Location = bVector3(0.0f, 0.0f, 0.0f);
}

void tPerson::AfterGoaliePostToPost()
{
    // The type test is what makes the static_cast valid; for anyone else the callback does
    // nothing.
    if (ObjectType == GOALIE)
        static_cast<tGoalie*>(this)->SetGuardCornerSavePosition();
}

// Settles a goalie at the end of a poke and decides at once whether he must save again.
// D_BLOCKPASS is cleared for any person, before the goalie test.
void tPerson::AfterGoaliePokeToPost()
{
    m_eCurrentDesire &= ~D_BLOCKPASS;
    if (ObjectType != GOALIE)
        return;
    tGoalie* goalie = static_cast<tGoalie*>(this);
    goalie->SetDefaultSavePosition(true);
    if (!goalie->ShouldSave()) {
        NewStateMachine(SM_BUTTERFLY_MOVEMENT, 0);
        return;
    }
    // Sets the desire and also calls its handler directly, so the save begins now and not at the
    // next DoDesire.
    m_eCurrentDesire |= D_SAVE_PUCK;
    dSavePuck();
}

// Lets the puck touch the player again and caps the speed he carries out of the shot.
void tPerson::AfterOneTimer()
{
    bCanCollideWithPuck = 1;
    const bVector4& v = Current().b.v4Velocity;
    bVector3 velocity(v.x, v.y, v.z);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (speed > m_fMaxSpeed && speed > 0.0f) {
        // Scales all components alike, so the direction is kept: with a maximum of 10, a velocity
        // of (12, 16, 0) has speed 20, k is 0.5 and the result is (6, 8, 0).
        const float k = m_fMaxSpeed / speed;
        velocity = bVector3(v.x * k, v.y * k, v.z * k);
    }
    SetVelocity(velocity);
}

void tPerson::AfterGuardPuck()
{
    // Only goalies and skaters pass, as the cast to tPlayer below depends on it.
    if (ObjectType != GOALIE && ObjectType != SKATER)
        return;
    tClock* combo = static_cast<tPlayer*>(this)->m_pGuardPuckComboClock;
    if (combo == nullptr)
        return;
    RestartClock(combo, 0.5f);
}

// Ends a fall by setting the hits needed for the next one and queuing a tired get-up. Board
// collision comes back before the marker test, so it is restored on both passes.
void tPerson::AfterFalldown()
{
    bCanCollideWithBoards = 1;
    // The tired get-up is itself a fall; its own link point finds the marker
    // and stops here, so a player gets up tired once per fall.
    if (m_fActionTemp == -1.0f)
        return;

    cDBGame* game = cDBGame::mDBGameInstance;
    // Both the team and the roster number index the statistics, so a person without a valid slot
    // skips the update but still gets the get-up.
    if (game != nullptr && (nTeamType == 0 || nTeamType == 1) && game->mPlayerGameStats[nTeamType] != nullptr &&
        nRosterNumber >= 0 && nRosterNumber < cDBGame::NUM_ROSTER_SLOTS) {
        tPlayerGameStats& stats = game->mPlayerGameStats[nTeamType][nRosterNumber];
        // The comparisons are strict and run in order: a percentage exactly at fHitFatigueLevel2
        // falls through to the next test.
        if (stats.fFatiguePercent > Fatigue::fHitFatigueLevel2)
            stats.nHitsToFall = Fatigue::nHitsToFallLevel1;
        else if (stats.fFatiguePercent > Fatigue::fHitFatigueLevel3)
            stats.nHitsToFall = Fatigue::nHitsToFallLevel2;
        else
            stats.nHitsToFall = Fatigue::nHitsToFallLevel3;
    }

    // Only queued, not started: AnimationLinked, which calls this function, starts it straight
    // after the callback returns. The low bit of the random number picks one of the two entries.
    m_eNextAnim = injuredAnims[GameRandomDebug(100, __FILE__, __LINE__) & 1];
    m_nNextStateVariable = -1;
    m_eCurrentAction = A_FALLDOWN;
    m_bTurboAction = 0;
    // Without this, AnimationLinked would go on to erase the A_FALLDOWN set just above.
    m_bClearActionOnLink = 0;
    m_nActionSubState = 0;
    m_nNextActionSubState = 1;
    // Marks the get-up as already used. The exact float comparison at the top works because this
    // same constant is stored and not computed.
    m_fActionTemp = -1.0f;
}

void tPerson::AfterDeke() {}

void tPerson::AfterBackwardsStop()
{
    m_bBackwards = 0;
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
}

// Either disabling clock restores puck collision when it completes. Someone on the bench is left
// out and keeps his current setting.
void tPerson::ResetPlayerPuckCollision(unsigned long param1, unsigned long)
{
    tPerson* person = reinterpret_cast<tPerson*>(param1);
    if (person != nullptr && !person->bIsBenchGuy)
        person->bCanCollideWithPuck = 1;
}
