// Everybody on the ice: skaters, goalies, the referee and the coaches. A
// person is a physics body and a drawable skeleton at once, and adds three
// layers of decision on top: desires (what he wants in general), one action
// (what he does now) and a movement state machine (how he moves under it).
// Each layer is a family of virtual handlers with empty defaults here, which
// the derived classes fill in; every derived class keeps the one order of
// virtual operations declared below.
#pragma once

#include <cstdint>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/effects/FXGroup.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "bWare/inc/bVector.h"

class tClock;
class tController;
class tPlayer;
class tCollisionContact;

// What a person wants; several bits may be set at once. D_CONTROLLABLE is a
// threshold as well as a bit: a mask below it leaves a pad-controlled player
// under his pad.
enum eDesire : int {
    D_NONE = 0,
    D_GOALIE_LOGIC = 1 << 0,
    D_OUT_OF_CREASE = 1 << 1,
    D_GET_PUCK = 1 << 2,
    D_SKATING = 1 << 3,
    D_GET_OPEN = 1 << 4,
    D_GUARD = 1 << 5,
    D_GUARD_CORNER = 1 << 6,
    D_SHOOT = 1 << 7,
    D_STAY_IN_RING = 1 << 8,
    D_FACEOFF = 1 << 9,
    D_POSTWHISTLE_SKATE = 1 << 10,
    D_ATTACK_PLAYER = 1 << 11,
    D_BLOCKPASS = 1 << 12,
    D_BLOCKSHOT = 1 << 13,
    D_GET_INFRONT_OF_NET = 1 << 14,
    D_CONTROLLABLE = 1 << 15,
    D_SAVE_PUCK = 1 << 16,
    D_BENCH_GUY = 1 << 17,
    D_FIGHT = 1 << 18,
    D_WATCH_FIGHT = 1 << 19,
    D_CELEBRATE_GOAL = 1 << 20,
    D_DISAPPOINTMENT = 1 << 21,
    D_RECOVER = 1 << 22,
    D_WAITING = 1 << 23,
    D_GOALIE_SMOTHER = 1 << 24,
};

// The desires that steer a player about the ice; several operations clear
// them all before they set their own.
constexpr int D_MOVEMENT_MASK = D_OUT_OF_CREASE | D_GET_PUCK | D_SKATING | D_GET_OPEN | D_GUARD | D_GUARD_CORNER |
                                D_ATTACK_PLAYER | D_BLOCKPASS | D_GET_INFRONT_OF_NET | D_SAVE_PUCK | D_RECOVER;

// The one thing a person is doing now.
enum eAction : int {
    A_NONE = 0,
    A_BLOCKPASS = 1,
    A_BLOCKSHOT = 2,
    A_CELEBRATE_GOAL = 3,
    A_CHOOSE_SHOT = 4,
    A_DEFLECTION = 5,
    A_DEKE = 6,
    A_DISAPPOINTMENT = 7,
    A_DROP_PUCK = 8,
    A_DUMP = 9,
    A_DUMP_ALONG_BOARDS = 10,
    A_FACEOFF_DRAW = 11,
    A_FACEOFF_SHOOT = 12,
    A_FALLDOWN = 13,
    A_GUARD_PUCK = 14,
    A_HOP_SHOT = 15,
    A_HOP_OVER_BOARDS = 16,
    A_INCIDENTALANIM = 17,
    A_JUMPFALLEN = 18,
    A_NISCONTROL = 19,
    A_LINKED_ANIMATION = 20,
    A_OFFICE = 21,
    A_ONETIME_LOOSE_PUCK = 22,
    A_ONETIMER = 23,
    A_PASSING = 24,
    A_POKING = 25,
    A_REACH_FOR_PUCK = 26,
    A_RECEIVEPASS = 27,
    A_RECOVER = 28,
    A_SLASHING = 29,
    A_SLAPSHOT = 30,
    A_SKATE_TO_BENCH = 31,
    A_SMOTHER = 32,
    A_THROWCHECK = 33,
    A_THROWSAVE = 34,
    A_WAIT = 35,
    A_WATCHNIS = 36,
    A_WRAPAROUND = 37,
    A_WRISTSHOT = 38,
    A_NUMBER_OF_ACTIONS = 39,
};

// The locomotion and animation logic running under an action or a desire.
enum tStateMachine : int {
    SM_NONE = 0,
    SM_BACKWARDSKATING = 1,
    SM_BENCH_SITTING = 2,
    SM_BENCH_STANDING = 3,
    SM_BLOCKSHOT = 4,
    SM_BLOCKPASS = 5,
    SM_BODYCHECKING = 6,
    SM_BUTTERFLY_MOVEMENT = 7,
    SM_BUTTERFLY_TO_ONSIDE = 8,
    SM_CREASE_MOVEMENT = 9,
    SM_DEKE = 10,
    SM_FACEOFF = 11,
    SM_FALLDOWN = 12,
    SM_FIGHTING = 13,
    SM_FORWARDSKATING = 14,
    SM_GUARD_CORNER = 15,
    SM_GUARD_PUCK = 16,
    SM_HOP_OVER_BOARDS = 17,
    SM_ONETIMER = 18,
    SM_ONASS_MOVEMENT = 19,
    SM_ONGLOVESIDE_MOVEMENT = 20,
    SM_ONBLOCKERSIDE_MOVEMENT = 21,
    SM_PASSING = 22,
    SM_POKING = 23,
    SM_POSTWHISTLE = 24,
    SM_READYTOBUTTERFLY = 25,
    SM_SAVE_BLOCKERPOST = 26,
    SM_SAVE_BLOCKERSIDE = 27,
    SM_SAVE_BUTTERFLY = 28,
    SM_SAVE_GLOVEPOST = 29,
    SM_SAVE_GLOVESIDE = 30,
    SM_SAVE_ONASS = 31,
    SM_SAVE_POKECHECK = 32,
    SM_SAVE_READY = 33,
    SM_SAVE_RECOVER = 34,
    SM_SHOOTING = 35,
    SM_SLASHING = 36,
    SM_STANDING = 37,
    SM_SMOTHER = 38,
    SM_NUMBER_OF_MACHINES = 39,
};

// Which transition animation the state machine should pick next.
enum tAnimHint : int {
    AH_NONE = 0,
    AH_STOP = 1,
    AH_BACKWARDS = 2,
    AH_FORWARDS = 3,
    AH_HOP_FALLEN = 4,
    AH_SKATE_PICKUP = 5,
    AH_HEAVY_PUNCH = 6,
    AH_LIGHT_PUNCH = 7,
    AH_GRAB = 8,
    AH_BLOCK = 9,
    AH_DODGE = 10,
    AH_HUG_POST_LEFT = 11,
    AH_HUG_POST_RIGHT = 12,
    AH_POST_TO_POST = 13,
    AH_GO_BEHIND = 14,
};

// The decision script's actions are numbered by the play engine; -1 is none.
typedef int32_t tSmackAction;

// One candidate of the decision script.
struct tIdea {
    tSmackAction Idea;
    uint16_t Weight;
};

// The glue records: the animation-choice rows an action is started with.
// Each action's rows are defined with that action; a person only carries a
// pointer to the chosen row.
struct tWristShotGlue;
struct tSlapShotWindupGlue;
struct tWrapAroundGlue;
struct tOnetimerGlue;
struct tOneTimeLoosePuckGlue;
struct tCreaseGlue;
struct tPickupGlue;
struct tPassGlue;

// The hit reactions, defined with the contacts and knock-downs.
struct tHitReaction;

class tPerson;
typedef void (tPerson::*tAnimCleanupCallback)();
typedef tAnimMixCallback tAnimWeightFunction;

class tPerson : public tPhysicsBiped {
public:
    static constexpr int NUM_PERSON_CLOCKS = 5;
    static constexpr int MAX_IDEAS = 6;
    static constexpr int BRAIN_STACK_DEPTH = 8;

    explicit tPerson(eObjectType type);
    ~tPerson() override;

    // 1. From the physics body. The three orientation and velocity setters
    //    belong to the movement code.
    void SetOrientationT0(unsigned short a) override;
    void SetOrientationT1(unsigned short a) override;
    void SetVelocity(const bVector3& v) override;

    // 2. Turn parameters, turbo and control.
    virtual int GetTurnMaxStep();
    virtual int GetTurnBodyMaxStep();
    virtual float GetTurnSeekPercent();
    virtual float GetTurnBodySeekPercent();
    virtual bool IsTurboBurst() const { return false; }
    virtual void SetController(tController* controller) { m_pController = controller; }
    virtual void TurnBodyToDesired(float dt);

    // 3. Actions.
    virtual void aBlockPass() {}
    virtual void aBlockShot() {}
    virtual void aCelebrateGoal() {}
    virtual void aChooseShot() {}
    virtual void aDeflection() {}
    virtual void aDeke() {}
    virtual void aDisappointment() {}
    virtual void aDropPuck() {}
    virtual void aDump() {}
    virtual void aDumpAlongBoards() {}
    virtual void aFaceoffDraw() {}
    virtual void aFaceoffShoot() {}
    virtual void aFalldown() {}
    virtual void aGuardPuck() {}
    virtual void aLinkedAnim() {}
    virtual void aOffIce() {}
    virtual void aOneTimeLoosePuck() {}
    virtual void aOneTimer() {}
    virtual void aPassing() {}
    virtual void aPokeCheck() {}
    virtual void aReachForPuck() {}
    virtual void aReceivePass() {}
    virtual void aRecover() {}
    virtual void aWrapAround() {}
    virtual void aWristShot() {}
    virtual void aSlapShot() {}
    virtual void aSlapShotWindup() {}
    virtual void aSlapShotRelease() {}
    virtual void aSlash() {}
    virtual void aSkateToBench() {}
    virtual void aSmother() {}
    virtual void aStopping() {}
    virtual void aThrowCheck() {}
    virtual void aThrowSave() {}
    virtual void aWaiting() {}
    virtual void aWatchNIS() {}

    // 4. Whether others may check, poke or slash him.
    virtual bool CanBeChecked() { return true; }
    virtual bool CanBePoked() { return true; }
    virtual bool CanBeSlashed() { return true; }

    // 5. Desires.
    virtual void dAttackPlayer() {}
    virtual void dBenchGuy() {}
    virtual void dBlockPass() {}
    virtual void dCelebrateGoal() {}
    virtual void dDisappointment() {}
    virtual void dFaceoff() {}
    virtual void dFighting() {}
    virtual void dGetInfrontOfNet() {}
    virtual void dGetOpen() {}
    virtual void dGetPuck() {}
    virtual void dGoalieLogic() {}
    virtual void dGoalieSmother() {}
    virtual void dGuard() {}
    virtual void dGuardCorner() {}
    virtual void dOutOfCrease() {}
    virtual void dPostWhistleSkate() {}
    virtual void dRecover() {}
    virtual void dSavePuck() {}
    virtual void dShoot() {}
    virtual void dSkating() {}
    virtual void dStayInRing() {}
    virtual void dWaiting() {}
    virtual void dWatchFight() {}

    // 6. Movement state machines.
    virtual void smBackwardsSkate() {}
    virtual void smBenchSit() {}
    virtual void smBenchStand() {}
    virtual void smBlockPass() {}
    virtual void smBodyChecking() {}
    virtual void smButterflyMovement() {}
    virtual void smButterflyToOnSide() {}
    virtual void smDeke() {}
    virtual void smFaceoff() {}
    virtual void smFalldown() {}
    virtual void smFighting() {}
    virtual void smCreaseMovement() {}
    virtual void smForwardSkate() {}
    virtual void smGuardCorner() {}
    virtual void smGuardPuck() {}
    virtual void smHopOverBoards() {}
    virtual void smOnAssMovement() {}
    virtual void smOnBlockerSideMovement() {}
    virtual void smOnGloveSideMovement() {}
    virtual void smOneTimer() {}
    virtual void smPassing() {}
    virtual void smPostWhistle() {}
    virtual void smPokeCheck() {}
    virtual void smReadyToButterfly() {}
    virtual void smSaveBlockerSide() {}
    virtual void smSaveButterfly() {}
    virtual void smSaveGloveSide() {}
    virtual void smSaveOnAss() {}
    virtual void smSavePokeCheck() {}
    virtual void smSaveReady() {}
    virtual void smSaveRecover() {}
    virtual void smShooting() {}
    virtual void smSlashing() {}
    virtual void smSmother() {}

    // 7. One frame of thought.
    virtual int Think() { return 0; }

    // The dispatchers.
    int DoDesire();
    int DoAction();
    void CallStateMachine();

    // Machine and animation changes.
    void NewStateMachine(tStateMachine machine, int stateVariable);
    void SetMovementState();
    void NewAnimState(int anim, bool force, bool blend);
    void NewBlendedAnimState(int first, int second, tAnimWeightFunction weight, uint64_t param);
    // The playing animation reached its link point.
    void AnimationLinked();

    // The frame's animation and movement steps.
    void UpdateAnimLogic(float dt);
    void ProcessMovementState();
    // Whether slot 0 passed the frame (or range) this frame.
    bool CheckTrigger(float frame);
    bool CheckTriggerRange(float first, float last);
    bool CheckTriggerGreaterThan(float frame);
    int GetSkatePhase();
    bool NearPoint(const bVector2& point, float radius, float* distance = nullptr);
    void GetJointCentreFuture(int anim, float frame, eBipedJointIndex joint, bVector3& out);
    void CalculateAnimationTransform(bMatrix4x4& out, int anim, float frame);
    void CalculateWorld2LocalAndLocal2World(bMatrix4x4& world2Local, bMatrix4x4& local2World);

    // End-of-animation callbacks, installed in fpAnimCleanupCallback.
    void AfterThrowingBodycheck();
    void AfterStickCheck();
    void AfterGoaliePostToPost();
    void AfterGoaliePokeToPost();
    void AfterOneTimer();
    void AfterGuardPuck();
    void AfterFalldown();
    void AfterDeke();
    void AfterBackwardsStop();
    // Fighting.
    // A punch has played out: no punch is asked for any more.
    void AfterPunch();

    // Completion callback of the two disabling clocks: param1 is the person.
    static void ResetPlayerPuckCollision(unsigned long param1, unsigned long param2);

    // Fields, in declaration order.
    tAnimCleanupCallback fpAnimCleanupCallback = nullptr;
    eAction m_eCurrentAction = A_NONE;
    eAction m_eNextAction = A_NONE;
    tClock* m_pActionClock = nullptr;
    tPlayer* m_pActionOpponent = nullptr;
    tClock* m_pPersonClocks = nullptr;  // owned; the five clocks point into it
    const void* m_pGlue = nullptr;
    uint8_t m_bTurboAction = 0;
    int m_eCurrentDesire = D_NONE;  // a mask of eDesire bits
    tClock* m_pDesireClock = nullptr;
    int32_t m_nNumberIdeas = 0;
    tIdea m_aIdeas[MAX_IDEAS] = {};
    tClock* m_pSmackClock = nullptr;
    const uint8_t* m_pBrainPC = nullptr;
    const uint8_t* m_pTopOfLeaf = nullptr;
    const uint8_t* m_aBrainReturnStack[BRAIN_STACK_DEPTH] = {};
    int16_t m_nBrainReturnStackIndex = 0;
    tSmackAction m_eCurrentSmackAction = -1;
    float m_fSlideToDestTime = 0.0f;
    int16_t m_nPlaybackOrientationAdjust = 0;
    bVector3 m_v3PlaybackAdditiveVelocity{0.0f, 0.0f, 0.0f};
    tPerson* m_pLinkedPerson = nullptr;
    uint8_t m_bBackwards = 0;
    uint8_t m_bDisableBackwards = 0;
    tMoveState m_eMoveState = MS_SKATING;
    int32_t m_VThandle = -1;
    float m_fAcceleration = 0.0f;
    float m_fDeceleration = 0.0f;
    float m_fDesiredSpeed = 0.0f;
    float m_fMaxSpeed = 0.0f;
    unsigned short m_aActualDirection = 0;
    unsigned short m_aDesiredDirection = 0;
    bVector2 m_vDesiredXY{0.0f, 0.0f};
    unsigned short m_aCurrentBodyDirection = 0;
    unsigned short m_aDesiredBodyDirection = 0;
    int32_t m_nPointSeekState = 0;
    tController* m_pController = nullptr;
    tClock* m_pDisablePickup = nullptr;
    tClock* m_pDisablePuckCollision = nullptr;
    int32_t m_nStateVariable = 0;
    int32_t m_nNextStateVariable = 0;
    tStateMachine m_eCurrentStateMachine = SM_NONE;
    tStateMachine m_eLastStateMachine = SM_NONE;
    tAnimHint m_eAnimHint = AH_NONE;
    int32_t m_nTurnHint = 0;
    int32_t m_eNextAnim = 0;  // an eAnimIndex; 0 is none
    uint8_t m_bClearActionOnLink = 0;
    uint8_t m_bTurbo = 0;
    FXGroup m_PlayerEffect;
    FXGroup m_PlayerLightning;
    int32_t m_nActionTemp = 0;
    float m_fActionTemp = 0.0f;
    int32_t m_nActionSubState = 0;
    int32_t m_nNextActionSubState = 0;
    bVector2 m_v2ActionXY{0.0f, 0.0f};
    bVector3 m_v3ActionXY{0.0f, 0.0f, 0.0f};
};

// Views of m_nStateVariable: each action reads and writes its own bits
// through one of these. Building one only stores the person.
struct StateVariableAccessor {
    explicit StateVariableAccessor(tPerson* person) : pThis(person) {}
    tPerson* pThis;
};
namespace StateVariable {
struct BlockPass : StateVariableAccessor {
    using StateVariableAccessor::StateVariableAccessor;
};
struct Dump : StateVariableAccessor {
    using StateVariableAccessor::StateVariableAccessor;
};
struct FallDown : StateVariableAccessor {
    using StateVariableAccessor::StateVariableAccessor;
};
struct Passing : StateVariableAccessor {
    using StateVariableAccessor::StateVariableAccessor;
};
struct ReceivePass : StateVariableAccessor {
    using StateVariableAccessor::StateVariableAccessor;
};
struct RefSkating : StateVariableAccessor {
    using StateVariableAccessor::StateVariableAccessor;
};
struct Shooting : StateVariableAccessor {
    using StateVariableAccessor::StateVariableAccessor;
};
}  // namespace StateVariable
