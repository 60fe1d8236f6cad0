// The goalie: a player who keeps to his crease, predicts shots, picks and
// plays saves, smothers the puck and tires as the opponents press.
#pragma once

#include "Global/src/ai/player.h"
#include "Global/src/physics/Pmath.h"

class tClock;
class tVirtualPuck;
enum tShotType : int;
struct tSmotherGlue;

// The goalie's stance when a save starts.
enum tSaveState : int {
    eReady = 0,
    eReadyToButterfly = 1,
    eReadyToSide = 2,
    eReadyCatchPuck = 3,
    eButterfly = 4,
    eButterflyToSide = 5,
    eGloveSide = 6,
    eBlockerSide = 7,
    eOnAss = 8,
    ePokeCheck = 9,
    ePostToPost = 10,
    eNumSaveStates = 11,
};

// Where a shot arrives, seen from the goalie facing the shooter: Right is his
// blocker side, Left his glove side. Every High zone is its Low zone less one.
enum eSaveZone : int {
    eOutsideSaveZones = 0,
    eExtremeRightHigh = 1,
    eExtremeRightLow = 2,
    eFarRightHigh = 3,
    eFarRightLow = 4,
    eNearRightHigh = 5,
    eNearRightLow = 6,
    eMiddleHigh = 7,
    eMiddleLow = 8,
    eNearLeftHigh = 9,
    eNearLeftLow = 10,
    eFarLeftHigh = 11,
    eFarLeftLow = 12,
    eExtremeLeftHigh = 13,
    eExtremeLeftLow = 14,
    eNumSaveZones = 15,
};

// One save: the machine and stance it is played from, its animation row, the
// joint that meets the puck and when, and the puck-contact handler while it
// plays. Only one save is chosen at a time, so its zone and the speed of the
// shot it answers are kept once for the program.
struct tSaveAnimData {
    tStateMachine eStateMachine;
    tSaveState eSaveState;
    int32_t nStateVariable;  // -1: no animation
    int32_t nJointIndex;
    float fImpactFrame;      // -1: none
    tBipedPuckResolveCallback pCallback;

    inline static int32_t nSaveZone = -1;  // an eSaveZone, -1 before any save
    inline static float fShotSpeed = -1.0f;
    inline static uint8_t bIsBigSave = 0;
    // The save animation's root motion from its first frame to the frame
    // last evaluated, in the goalie's frame at the save's start; dirty when
    // that frame was not the impact frame.
    inline static bMatrix4x4 mTransform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    inline static uint8_t bTransformDirty = 1;
    // Where the save joint is predicted to meet the puck.
    inline static bVector3 vShootAtLocation = bVector3(0.0f, 0.0f, 0.0f);
};

// One save-test sphere: a body or stick sphere of the goalie, placed in the
// world for the save prediction.
struct tGoalieSphere {
    bVector3 pos;
    float radius;
};

// Goalie tuning, read at use so that it can be changed while the game runs.
// The crease and where he leaves it.
extern float gGInFrontOfNetDistance;
extern unsigned short gGInFrontOfNetAngle;
extern float gOutOfNetRange;
extern float gBackwardsSkateDistance;
// How far the goalie may face away from straight up the ice in his crease.
extern unsigned short gGoalieFacingClampAngle;
extern float gGMaxPuckLookAhead;
extern float gGLooseTolerance;
// The fatigue meter: its scale, what it starts at, where the opponents
// press him, and its gain or loss per second by who holds the puck where.
extern float gfGoalieMaxFatigueToSmother;
extern float gFatigueLevelMax;
extern float gfMaxFatigueBonus;
extern float gFatigueHostileZone;
extern float gFatigueFriendlyInsideZone;
extern float gFatigueFriendlyOutsideZone;
extern float gFatigueHostileInsideZone;
extern float gFatigueHostileOutsideZone;
extern float gFatigueLoosePuckInsideZone;
extern float gFatigueLoosePuckOutsideZone;
extern bool gbFatigueFullRecover;
// 0 makes every computer goalie only wait.
extern int gGoalieLogic;
// Stepping about the crease and moving in the butterfly.
extern float gGoalieCreaseTolerance;
extern float gGNearDistance;
extern float gGMedDistance;
extern float gGFarDistance;
extern float gGStepResetTime;
extern float gMaxPostDistForNearStep;
extern float gMaxPostDistForFarStep;
extern float gGNearButterflyDistance;
extern float gGMedButterflyDistance;
extern unsigned short gExitButterflyAngle;
extern float gGoalieAnimLocoSpeed;
// Where he stands for a save.
extern float gGDistanceFromShooter;
extern float gGMinDistanceFromGoaline;
extern float gGUpdateDesiredXYDist;
extern float gGDistanceFromIdeal;
extern float gGPuckLookAhead;
extern float gGPlayerLookAhead;
extern float gGoalLineDelta;
extern float gGPuckNearNetDistance;
// Which save he picks.
extern float gGDistanceToPostForExtremeSave;
extern float gGDistanceToPostForFarSave;
extern float gGForceMediumSaveDistance;
extern float gGMinSaveDelayTime;
extern float gGMaxShooterDistanceForExtremeSave;
extern float gfMaxShotFatigueForMiddleSave;
extern float gfMinTotalFatigueForMiddleSave;
extern float gGMinFatigueForOnSideSave;
extern int gDebugSave;
extern int gDebugSaveState;
// How a save and a shot share what a shot costs him.
extern float gfFatiguePercOnSave;
extern float gfFatiguePercOnShot;
// Checking: the goalie's poke and diving-poke reach straight out and to the
// side, and his body-check reach.
extern float gGMaxPokeCheckRange1200;
extern float gGMaxPokeCheckRangeSide;
extern float gGMaxDivePokeCheckRange1200;
extern float gGMaxDivePokeCheckRangeAngle;
extern float gGMaxBodyCheckRange;
// Poke checks: the frame his poke animation starts at.
extern float gGPokeStartFrame;

class tGoalie : public tPlayer {
public:
    // Side (0 home, 1 away), roster slot and index in the side's list.
    tGoalie(int side, int rosterIndex, int index);
    ~tGoalie() override;

    void TurnBodyToDesired(float dt) override;
    // Actions.
    void aBlockPass() override;
    void aCelebrateGoal() override;
    void aDisappointment() override;
    void aPassing() override;
    void aPokeCheck() override;
    void aReceivePass() override {}
    void aSlash() override {}
    void aSmother() override;
    void aThrowCheck() override;
    void aThrowSave() override;
    void aWaiting() override;
    bool CanBeChecked() override;
    bool CanBePoked() override;
    // Desires.
    void dBlockPass() override;
    void dCelebrateGoal() override;
    void dDisappointment() override;
    void dFaceoff() override {}
    void dGetPuck() override;
    void dGoalieLogic() override;
    void dGoalieSmother() override;
    void dGuardCorner() override;
    void dOutOfCrease() override;
    void dPostWhistleSkate() override;
    void dRecover() override;
    void dSavePuck() override;
    void dSkating() override;
    void dWaiting() override {}
    void dWatchFight() override;
    // Movement state machines.
    void smBackwardsSkate() override;
    void smBlockPass() override;
    void smBodyChecking() override {}
    void smButterflyMovement() override;
    void smButterflyToOnSide() override;
    void smDeke() override;
    void smFalldown() override;
    void smCreaseMovement() override;
    void smForwardSkate() override;
    void smGuardCorner() override;
    void smGuardPuck() override;
    void smOnAssMovement() override;
    void smOnBlockerSideMovement() override;
    void smOnGloveSideMovement() override;
    void smPassing() override;
    void smPostWhistle() override;
    void smPokeCheck() override;
    void smReadyToButterfly() override;
    void smSaveBlockerSide() override;
    void smSaveButterfly() override;
    void smSaveGloveSide() override;
    void smSaveOnAss() override;
    void smSavePokeCheck() override;
    void smSaveReady() override;
    void smSlashing() override {}
    void smSmother() override;

    // The player operations the goalie gives his own body.
    bool AvoidNetToDest(const bVector2& spot) override { return tPlayer::AvoidNetToDest(spot); }
    bool CanPickupPuck() override;
    const tBodyCheckGlue* ChooseBodyCheckAnim(tPlayer* target) override;
    int ChooseGuardPuckAnim() override;
    const tHitReaction* ChooseHitReactionAnim(tPlayer* whoHitMe, float intensity) override;
    const void* ChoosePokeCheckAnim() override;
    void InitiateBlockPass() override;
    void InitiateKnockedDownByPuck(unsigned short hitDirection) override;
    void InitiateOnIceLogic() override;
    void InitiatePass(unsigned short direction, bool turbo, bool fakeShot) override;
    void InitiatePostWhistleSkate() override;
    void InitiateSkateToBench() override;
    void InitiateSlash(tPlayer* target, bool turbo) override { (void)target, (void)turbo; }
    bool IsHitIntoBoards(unsigned short* boardNormalAngle, float* distanceFromBoards,
                         unsigned short hitDirection) override;
    // The pad of a human goalie.
    void Joy_CreaseMovement() override;
    void Joy_Falling() override;
    void Joy_Shooting() override {}
    void Joy_SimpleButtons() override;
    void Joy_SkatingNoButtons() override;
    void Joy_SkateForward() override;
    void Joy_Smother() override;
    void PreThink() override;
    bool ShouldGetKnockedDownByPuck() override;
    bool ShouldSkateBackwards() override;
    tPuck* StickPickup() override;
    void RunSmack() override;
    int UserControlledLogic() override;
    void UpdateFatigue() override;
    void WarpToFaceoff() override;

    // Save positioning used by the end-of-animation callbacks.
    void SetGuardCornerSavePosition();
    void SetDefaultSavePosition(bool reset);
    bool ShouldSave();

    // The save choice against a shot, and what a shot costs him.
    bool CanRecoverForSave(const bVector3* pV3SaveTarget, const bVector3* pV3ShotTarget);
    const tSaveAnimData* ChooseSave(tPlayer* shooter, const bVector3& shotPos, float shotSpeed, float saveDelay);
    const tSaveAnimData* ChooseButterflySave();
    float AddShotFatigue(tPlayer* pShooter, float fPowerBoost);
    int PickSaveAndGoalTargets(tPlayer* pShooter, bVector3& v3Target, bVector3& v3SaveTarget, bVector3& v3GoalTarget,
                               float fShotFatigue, bool bShootAtDeflection, tShotType wristslap, int zone);
    // Falls on the puck to hold it; false when he does not.
    bool InitiateSmother(bool desireTurbo);

    // Save prediction and choice.
    // The wait before the committed save must start (negative: late), or
    // with bCalcTimeToStartSave false the puck's travel time to the save
    // point; the save point goes to tSaveAnimData::vShootAtLocation.
    float CalculateSaveTimeAndPosition(bool bUpdateLocal2World, bool bCalcTimeToStartSave);
    // Poses him ahead in the committed save and writes where every collision
    // sphere and the save joint will be. t: seconds since the save's start
    // when it runs already, else the wait CalculateSaveTimeAndPosition gave.
    void CalculateFutureCollisionSpheres(float t, bool bSaveAlreadyStarted);
    // How far the puck's path passes from where he can be in t seconds; 999
    // when it never comes to him.
    float CalculateDistanceToSave(bVector3& v3PuckPos, bVector3& v3Target, float t) const;
    // Where to expect a pass under way; false when it crosses the goal mouth.
    bool SetPassSavePosition(bVector3* pos);
    void SetBlockPassSavePosition(const bVector2& v2Me2Corridor, const bVector2& v2PassDirection);
    static const tSaveAnimData* GetSaveAnimData(int saveState, int saveIndex);
    // The animation that plays a save, or -1.
    int PickSaveAnim(const tSaveAnimData* svData);
    tSubZones ChooseShotZone(const bVector3& target);
    int ChooseSaveZone(tPlayer* shooter, const bVector3& pos, float t);
    bVector3 ChooseSaveTarget(bVector3 shotTarget);
    const tSaveAnimData* ChooseButterflySaveFromPokeCheck();
    bool ShouldChooseOnSideSave(int saveZone);
    bool ShouldChooseExtremeSave(tPlayer* shooter, float fDistanceToSave);
    bool ShouldButterfly(bool bTestForOneTimer);
    bool ShouldButterflyFromPokeCheck();
    bool ShouldSavePostToPost();
    bool ShouldReselectSave(const bVector3& v3Target);
    bool ShouldAbortSave();
    // The kind of save for the commentary; intensity (when given) gets how
    // tired he is.
    int GeneratePlayByPlaySaveEvent(int unused, float* intensity);
    // The records shared by both goalies back to their start values.
    static void ResetSaveRecords();
    // His transforms when the save was chosen; one pair for both goalies.
    inline static bMatrix4x4 s_m4World2LocalFromSaveStart = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    inline static bMatrix4x4 s_m4Local2WorldFromSaveStart = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Decisions and facing.
    // Whether his stance lets him skate: not while down in the butterfly, on
    // his seat or a side, nor while he smothers the puck.
    bool CanSkate() const;
    // Whether to hug a post: the puck (or, with bTestForPass, where a pass
    // under way is going) near the goal line or behind the net.
    bool ShouldGuardCorner(bool bTestForPass);
    // Whether to drop across the lane of a pass (or, already down, to stay
    // there); the two vectors of the pass corridor are written out.
    bool ShouldBlockPass(bVector2& v2Me2Corridor, bVector2& v2PassDirection);
    // His side has pulled him and he does not hold the puck.
    bool ShouldSkateToBench();
    // The way to face: the puck he expects, clamped about up the ice in front
    // of his net, and kept inside the posts' lines during a save.
    void SetDesiredFacingDirection(bool bClampDirection);
    // newDirection kept within clampAngle either side of straight up the ice
    // for his side; beyond it, the nearer edge of that band.
    unsigned short ClampDesiredDirection(unsigned short newDirection, unsigned short clampAngle) const;
    // Live play: the match clock runs, a shootout, or a hockey-school lesson.
    static bool LivePlay();
    // In his crease a goalie stays in the stance he is in, and a save hands
    // over to the stance it ended in: the machine for that stance, standing
    // (SM_CREASE_MOVEMENT) for any other.
    static tStateMachine StanceMachineAfter(tStateMachine current);


    // 9. The goalie's additions.
    virtual void InitiateCreaseMovement(bool bForce);
    virtual void InitiateGuardCorner();

    // Saves, smothers, desires and actions.
    // Plays the committed save now: its machine, its animation and the
    // puck-contact handler it is made with.
    void InitiateSave();
    // Drops into the butterfly ahead of a shot, when a butterfly save fits.
    void InitiateButterfly();
    // From the butterfly onto a side towards his best position, when the play
    // presses and he is far enough off it; false when he stays.
    bool InitiateSaveTransitionToOnSide();
    // Slides across the crease ahead of a pass or wrap-around; false when he
    // stays (facing too far off, with no save committed any more).
    bool InitiatePostToPostSave();
    // The puck meeting him during a save: the catching sphere catches it or
    // lets it rebound; anything else of him leaves it to the physics. The
    // four handlers weigh the puck's speed against the catch differently.
    bool SaveCallback(const tCollisionContact* c, float& rJ);
    bool StickSaveCallback(const tCollisionContact* c, float& rJ);
    bool BlockerSaveCallback(const tCollisionContact* c, float& rJ);
    bool PadSaveCallback(const tCollisionContact* c, float& rJ);
    bool GloveSaveCallback(const tCollisionContact* c, float& rJ);
    // The catch test of a shot that reached the catching sphere.
    bool CatchesPuck(tPuck& puck);
    // Whether to fall on the loose puck in front of him.
    bool ShouldSmother();
    // Sits back onto a loose puck that got behind him in the butterfly;
    // false when he does not.
    bool InitiateSmotherToOnAss();
    // The smother animations: forwards, to the blocker side, to the glove side.
    const tSmotherGlue* ChooseSmotherAnim() const;
    // Whether a goalie who is down should get up now.
    bool ShouldRecover();
    // Back in his crease after a cinematic.
    void PostNisAnimation(bool bFaceOff);
    // The shot's final aim: from his save point (roll 0) towards the goal
    // target (roll 100); a goal target outside the frame is left as it is.
    bVector3 AdjustShotForFatigue(const bVector3& v3GoalTarget, const bVector3& v3SaveTarget, float shotFatigue);
    // The save machines' two shapes: a save played down ending in the
    // butterfly, and one ending on a side or the seat.
    void PlayDownSave(const tCreaseGlue* lookup, bool followRotation);
    void EndSideSave(const tCreaseGlue* lookup, tStateMachine machine);
    // The saves that come before hugging a post or blocking a lane, and the
    // smother or poke check after them; true when one started.
    bool SaveBeforePostPlay();
    bool SmotherOrPoke();

    // Checking.
    // His check against a carrier, or with no target a poke at a loose
    // puck near his net; with a target the answer is kept in m_nActionTemp.
    tCheckType ShouldCheck(tPlayer* target);

    // Poke checks.
    // Sends the puck his poke reached out of trouble: to a team-mate with a
    // free lane, else lifted away along the line to the puck.
    void ClearWithPoke(const bPolar& toPuck);

    // Fields, in declaration order.
    unsigned short m_aInitialMoveStateAngle = 0;
    bool m_bAllowBodyRotation = true;
    bool m_bAllowedBadGoal = false;
    bool m_bAllowedBreakawayGoal = false;
    bool m_bIsOutofCrease = false;
    bool m_bInPositionForSave = false;
    bool m_bUpdateDesiredXY = true;
    float m_fDestinationTolerance = 0.1f;
    float m_fFatigueMeter = 0.0f;
    float m_fDist2BestSavePosition = 0.0f;
    float m_fDist2BlockerPost = 0.0f;
    float m_fDist2GlovePost = 0.0f;
    float m_fSideDist2BestSavePosition = 0.0f;
    float m_fSideDist2BlockerPost = 0.0f;
    float m_fSideDist2GlovePost = 0.0f;
    const tSaveAnimData* m_pCurrentSaveInfo = nullptr;
    tClock* m_pForwardStepRepeatClock = nullptr;  // owned
    tClock* m_pLastSaveClock = nullptr;           // owned
    const tSaveAnimData* m_pLastSaveInfo = nullptr;
    tVirtualPuck* m_pPuckPrediction = nullptr;
    tClock* m_pSaveDelayClock = nullptr;        // owned
    tClock* m_pSideStepRepeatClock = nullptr;   // owned
    bVector2 m_v2BestSavePosition{0.0f, 0.0f};
    bVector3 m_v3FuturePuckPosition{0.0f, 0.0f, 0.0f};
    tGoalieSphere* m_v4SaveCollisionSpheres = nullptr;  // owned
};

// Save prediction and choice.
// One save record a stance and zone, the short drop from the butterfly onto
// a side (entry 0 glove side, 1 blocker side) and the post-to-post slides.
extern const tSaveAnimData (&saveAnim)[eNumSaveStates][eNumSaveZones];
extern const tSaveAnimData TransitionToButterflySaveAnimData[2];
extern const tSaveAnimData PostToPostSaveAnimData[4];
// The animation that plays a save record, or -1; gettingUpOffSide: a save
// from a side while he gets up from it.
int SaveRecordAnim(const tSaveAnimData* svData, bool gettingUpOffSide);
extern float gGoalieCreaseAISpeedMultiplier;
extern float gGoalieCreaseUserSpeedMultiplier;
extern float sfBlockPassBlockerY;
extern int gUseGoalieFatigue;
extern float gFatigueProMultiplier;
// The debug copies of the last shot's best goal target and final target.
extern bVector3 g_v3BestShotTarget;
extern bVector3 gDebugGoalieShotTarget;
// Saves, smothers, desires and actions.
// A smother: its animation and the frame at which the glove reaches the puck.
struct tSmotherGlue {
    int32_t anim;
    float frame;
};
constexpr int NUM_SMOTHER_ANIMS = 3;
extern const tSmotherGlue RdySmothers[NUM_SMOTHER_ANIMS];
// The catching sphere's radius while a save of each stance plays.
extern const float afGloveRadius[eNumSaveStates];
// How much the puck's speed counts against a catch; set by each contact
// handler before the catch test.
extern float gCatchPuckSpeedScale;
// A shot faster than this may knock a standing goalie over.
extern float gPuckSpeedForKnockDown;
// The hits a goalie takes in his crease, by the quarter he is hit from:
// stumbles, reactions on his skates, and the big hit that sits him down.
extern tHitReaction aCreaseStumbles[NUM_HIT_DIRECTIONS4];
extern tHitReaction aCreaseReactions1[NUM_HIT_DIRECTIONS4];
extern tHitReaction aCreaseReactions2[NUM_HIT_DIRECTIONS4];
// So soon after a shot the goalie takes the puck only once it has met
// something.
extern float gShotPickupDelay;

// Whether the side's current play sends its goalie out after a loose puck;
// a side without a play keeps him home.
bool PlayLetsGoalieOut(const tTeam* team);
