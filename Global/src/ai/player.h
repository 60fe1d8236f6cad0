// Everybody who plays hockey: the skaters and the goalie of each side. On top
// of the person a player carries what team play needs: his side, position
// and index in the side's list, pass and check targets, his decision clocks,
// the turbo meter, stress, pressure, his attacking situation, his ratings
// adjusted by the match settings, the puck-pickup rules and the puck-contact
// callback through which the physics hands him the puck. Only the skater and
// the goalie are ever made.
#pragma once

#include <cstdint>

#include "Global/src/ai/handling.h"
#include "Global/src/ai/person.h"

class tTeam;
class tNet;
class tPuck;
class tClock;
class tGoalie;
struct tPenaltyBoxEntry;

// Playing positions; a player's position is also the key a locked pad holds.
enum tPosition : int {
    pCentre = 0,
    pLeftDef = 1,
    pRightDef = 2,
    pLeftWing = 3,
    pRightWing = 4,
    pGoal = 5,
    pExtraSkater = 6,
    pNoPosition = 7,
    pInvalid = 8,  // a target that names no role
};

// How the decision scripts see a player's part in the current play.
enum tSkillPlayerStatus : int {
    SPS_WAITING = 0,
    SPS_ACTIVE = 1,
    SPS_SUPER_ACTIVE = 2,
    SPS_DEACTIVE = 3,
};

// The attacking situation the commentary and the shot and pass decisions read.
enum tPlayerSituation : int {
    PSIT_NONE = 0,
    PSIT_IN_FRONT = 1,
    PSIT_IN_FRONT_ALONE = 2,
    PSIT_BREAKAWAY = 3,
    PSIT_CARRY_THROUGH_CENTER = 4,
    PSIT_2ON1 = 5,
};

// The ratings AdjustAttribute answers.
enum tAttribute : int {
    eATTRIB_SHOOTING = 0,
    eATTRIB_CHECKING = 1,
    eATTRIB_PASSING = 2,
    eATTRIB_SKATING = 3,
    eATTRIB_TOUGHNESS = 4,
    eATTRIB_OVERALL = 5,
};

// Kinds defined with the shots, checks and skater actions.
enum tShotType : int;
enum tSlapShotState : int;
enum tSubZones : unsigned char;
enum tCheckType : int;
enum tAvoidType : int;

// What a carrier should do about the nearest threat: deke round a body check
// or shield the puck from a stick; DT_PASS_OR_SHOOT is never answered.
enum tDekeType : int {
    DT_NONE = 0,
    DT_DEKE_BODYCHECK = 1,
    DT_DEKE_STICKCHECK = 2,
    DT_PASS_OR_SHOOT = 3,
    DT_MAX_DEKE_TYPES = 4,
};

// How to go for a loose puck: reach to pick it up, or reach and shoot at once.
enum tReachType : int {
    RCH_NONE = 0,
    RCH_PICKUP = 1,
    RCH_SHOOT = 2,
    RCH_MAX_REACH_TYPES = 3,
};

// Fatigue tuning shared by the players' play and the match store's fatigue
// bookkeeping. The hits-to-fall levels step down as fatigue passes the
// thresholds; a player never tires below the bottom level.
struct Fatigue {
    static constexpr int nHitsToFallLevel1 = 3;
    static constexpr int nHitsToFallLevel2 = 2;
    static constexpr int nHitsToFallLevel3 = 1;
    static constexpr float fHitFatigueLevel2 = 90.0f;
    static constexpr float fHitFatigueLevel3 = 70.0f;
    static constexpr float fHitFatigueLevelBottom = 50.0f;
    static constexpr float fFatigueRecovery = 2.0f / 3.0f;  // per second on the bench
    static constexpr float fFatigueDecay = 1.0f / 3.0f;     // per second on the ice
    static constexpr int nThresholdToChangeLine = 90;
    static constexpr int nThresholdToChangePlayer = 70;
};


// Turbo, speed, pressure and situation tuning.
extern float gMaxTurbo;
extern float gTurboGainPerSecond;
extern float gTurboLossPerSecond;
extern float gTurboRequiredForBurst;
extern float gTurboBurstDuration;
extern float gTurboAdjust;
extern float gTurboBurstAdjust;
extern float gTurboRequiredForBigPass;
extern float gTurboRequiredForBigShot;
extern float gTurboRequiredForBigCheck;
extern float gTurboRequiredForDeke;
extern float gfMinComputerTurboTime;
extern bool gbPlayerBasedTurbo;
extern float gfAdditiveHitLossPerSecond;
extern int gPlayerStressMax;
extern float P_SLIGHT_DIST;
extern float P_MED_DIST;
extern float P_LOW_DIST;
extern float P_NONE_DIST;
extern float gClosingSpeedPressureMultiplier;
extern float gInFrontRadius;
extern float gInFrontGoalLineOffset;
extern float gAloneRadius;
extern float gBreakAwayNetDistance;
extern float gBreakAwayFreeRadius;
extern int g_nOnFireEffect;
constexpr int NUM_FRANCHISE_ADJUSTS = 15;
extern int gUserFranchiseAttributeAdjust[NUM_FRANCHISE_ADJUSTS];
extern int gAIFranchiseAttributeAdjust[NUM_FRANCHISE_ADJUSTS];
extern float gPickupDifficultyModifier;
extern float gPokeDisablePickupMaxTime;
// How hard a player in the way pushes the steering aside.
extern float gfAvoidanceDistanceWeightHard;
// A side on fire cannot be deked through.
extern int g_nOnFireDefeatsDeke;

// Contacts and knock-downs.
// Where the fall-down machine starts a knocked-down player.
enum eHitStates : int {
    HS_FALL_ON_BACK = 0,
    HS_FALL_ON_STOMACH = 1,
    HS_STUMBLE = 2,
    HS_GET_UP_FROM_BACK = 3,
    HS_GET_UP_FROM_STOMACH = 4,
    HS_NUM_HIT_STATES = 5,
};
// What kind of hit put him down; kept in the action's sub-state while he is.
enum tHitState : int {
    HIT_STUMBLE = 0,
    HIT_LEVEL1 = 1,
    HIT_LEVEL2 = 2,
    HIT_LEVEL3 = 3,
    HIT_BOARDS = 4,
    HIT_OVER_BOARDS = 5,
};
// One direction's reaction to a hit. A table holds nDirections of them, the
// first for a hit from the front and the others counter-clockwise; all but
// the animation are the same in every entry of a table.
struct tHitReaction {
    int32_t anim;             // an eAnimIndex
    int32_t startstate;       // an eHitStates
    float rumbleIntensity;    // 0: the pad does not shake
    int32_t fatigueAmount;    // written at start-up from the fatigue tuning
    int32_t eventType;        // a tEventType
    int32_t actionSubstate;   // a tHitState
    int16_t orientationAdjust;  // added to the board normal for a board hit
    uint8_t detachProps;      // the helmet can come off
    uint8_t loosePuck;        // the puck can come loose
    float fDizzyFrame;        // -1: the hit never tires him
    int32_t nDirections;      // 4 or 8
    int32_t nShift;           // a 16-bit angle shifted by it is the entry
    const int32_t* pRemapLeftToRight;  // the entry for a right-handed player
};
constexpr int NUM_HIT_DIRECTIONS4 = 4;
constexpr int NUM_HIT_DIRECTIONS8 = 8;
extern const int32_t mapHitReactionsLeftToRight4[NUM_HIT_DIRECTIONS4];
extern const int32_t mapHitReactionsLeftToRight8[NUM_HIT_DIRECTIONS8];
extern tHitReaction aStumbles[NUM_HIT_DIRECTIONS4];
extern tHitReaction aHitsLevel1[NUM_HIT_DIRECTIONS4];
extern tHitReaction aHitsLevel2[NUM_HIT_DIRECTIONS8];
extern tHitReaction aHitsLevel3[NUM_HIT_DIRECTIONS4];
extern tHitReaction aHitByGoalie[NUM_HIT_DIRECTIONS4];
extern tHitReaction aSlashHits[NUM_HIT_DIRECTIONS4];
extern tHitReaction aSlashedByGoalie[NUM_HIT_DIRECTIONS4];
extern tHitReaction aHitsAgainstBoards[NUM_HIT_DIRECTIONS4];
extern tHitReaction aHitsOverBoards[NUM_HIT_DIRECTIONS4];
// How far from the boards a player hit into them ends up (negative: short
// of them).
extern float gBoardHitOffset;
// Whether the arena of that index lets a player be thrown over its boards;
// an index the arena table does not hold lets nobody over.
bool ArenaAllowsOverBoards(unsigned arenaIndex);

// Poke checks and slashes.
// A poke's animation and the frame its stick reaches the puck. A table has
// three rows: 0 straight ahead, 1 to the right (the goalie's blocker side),
// 2 to the left (his glove side).
struct tPokeGlue {
    int32_t anim;  // an eAnimIndex
    float frame;
};
constexpr int NUM_POKE_ROWS = 3;
extern const tPokeGlue ForwardPokeChecks[NUM_POKE_ROWS];
extern const tPokeGlue BackwardPokeChecks[NUM_POKE_ROWS];
extern const tPokeGlue DivingPokeChecks[NUM_POKE_ROWS];
extern const tPokeGlue ReachForPuck[NUM_POKE_ROWS];
extern const tPokeGlue RdyPokeChecks[NUM_POKE_ROWS];
extern const tPokeGlue RdySweepPokeChecks[NUM_POKE_ROWS];
extern const tPokeGlue RdyDivePokeChecks[NUM_POKE_ROWS];
extern const tPokeGlue BlockerPostPokeChecks[NUM_POKE_ROWS];
extern const tPokeGlue GlovePostPokeChecks[NUM_POKE_ROWS];
// Slashes by direction (centre, clockwise, counter-clockwise), two hands a
// direction.
constexpr int NUM_SLASH_ANIMS = 6;
extern const int slashinganims[NUM_SLASH_ANIMS];
// The poke row for the puck rel (signed 16-bit) off the body's heading;
// a left-hander's rel is mirrored, and a goalie's centre row is narrower.
int PokeRow(int rel, bool leftHanded, bool goalie);
// 0 centre, 1 clockwise, 2 counter-clockwise of the body's heading by
// rel = body heading - bearing to the target.
int SlashDirection(int rel);

class tPlayer;
typedef void (tPlayer::*tControllerContext)();
typedef bool (tPlayer::*tBipedPuckResolveCallback)(const tCollisionContact* contact, float& impulse);

// Pickup and dump tuning.
extern float gfPickupRadius;
extern int g_nBigDumpTriggerValue;

// Rows by the direction of a pass, a dump or an incoming puck seen from the
// body: 0 straight ahead, then counter-clockwise in 45-degree sectors. A
// player of the other hand reads the row through the table's map.
constexpr int NUM_DIRECTION_SECTORS = 8;
int DirectionSector(unsigned short direction, unsigned short body);

// A pass or dump animation and the frame the puck leaves the stick.
struct tPassGlue {
    int Left;
    float ReleaseFrame;
};
extern const tPassGlue gPassAnimLookup[NUM_DIRECTION_SECTORS];
extern const int gMapPassAnimsLeftToRight[NUM_DIRECTION_SECTORS];
// The slap shot's wind-up turned into a pass, and the pass from behind the
// net (one row).
extern const tPassGlue gFakeShotPassAnimLookup[NUM_DIRECTION_SECTORS];
extern const tPassGlue gPassBehindNetLookup[1];
// Distance against direction in a passer's score of a receiver.
extern float passWeight;
// The last meeting point of a pass and its receiver.
extern bVector2 g_v2ReceivePassLocation;

// A pickup animation of a pass reception: the pad handler while it plays,
// the animation and the frame its stick (or glove) meets the puck.
struct tReceivePassGlue {
    tControllerContext ControllerContext;
    int Left;
    float PickupFrame;
};
extern const tReceivePassGlue StickPickupStates[NUM_DIRECTION_SECTORS];
extern const tReceivePassGlue GlovePickupStates[NUM_DIRECTION_SECTORS];
extern const int MapPickupStatesLeftToRight[NUM_DIRECTION_SECTORS];

// A dump's aim kept within 45 degrees of straight up the ice for a side
// attacking along side (+1 or -1).
unsigned short ClampDumpUpIce(unsigned short aim, int side);
// A dump's velocity whose line would cross the attacked goal line between
// the posts, turned towards the +x post with its speed kept.
bVector3 KeepOutOfGoalMouth(const bVector3& velocity, const bVector3& puck, int side);
// A pass block's animations: going down, holding and getting up. Rows: 0
// the stick ahead, 1 the lane on his left, 2 on his right; a player of the
// other hand reads the row through the map. The goalie plays them too.
struct tBlockPassGlue {
    int LeftDown;
    int LeftIdle;
    int LeftUp;
};
constexpr int NUM_BLOCK_PASS_ROWS = 3;
extern const tBlockPassGlue g_BlockPassGlue[NUM_BLOCK_PASS_ROWS];
extern const int g_MapBlockPassLeftToRight[NUM_BLOCK_PASS_ROWS];
// The least deceleration of a computer skater's slide onto a lane, and the
// most of anybody's: flat out, he stops within about three metres.
extern float g_fMinBlockPassDeceleration;
constexpr float MAX_BLOCK_PASS_DECELERATION = 11.6f;

// Checking.
// The kinds of check; the values are stored in m_nActionTemp and compared
// by the poke and hit code.
enum tCheckType : int {
    CHK_NONE = 0,
    CHK_BODY = 1,
    CHK_SLASH = 2,
    CHK_POKE = 3,
    CHK_DIVING_POKE = 4,  // the goalie's decision only; started as a poke
    CHK_NUM_CHECK_TYPES = 5,
};
// A body check's animation for one quarter round the checker (0 ahead, 1
// left, 2 behind, 3 right): by skate phase (Right plays in phase 1), the
// turn added to the lunge's body direction, and the animation frames in
// which a contact with the target counts as the hit.
struct tBodyCheckGlue {
    int32_t aniPhaseLeft;
    int32_t aniPhaseRight;
    int16_t angleAdj;
    float impactRangeStart;
    float impactRangeEnd;
};
constexpr int NUM_BODY_CHECK_QUADRANTS = 4;
extern const tBodyCheckGlue gRegularBodyChecks[NUM_BODY_CHECK_QUADRANTS];
extern const tBodyCheckGlue gStandingBodyChecks[NUM_BODY_CHECK_QUADRANTS];
extern const tBodyCheckGlue gBoardBodyChecks[NUM_BODY_CHECK_QUADRANTS];
extern const tBodyCheckGlue gGoalieCreaseBodyChecks[NUM_BODY_CHECK_QUADRANTS];
extern const tBodyCheckGlue gGoalieCreaseFarChecks[NUM_BODY_CHECK_QUADRANTS];
// Left and right swap for a right-handed checker.
extern const int gMapHitsLeftToRight[NUM_BODY_CHECK_QUADRANTS];
// A grab from behind needs the target this slow (m/s).
extern float g_fGrabMaxSpeed;
// The check clock after a check was chosen, at difficulty 0 and at the top.
extern float g_fCheckResetTimeLowDifficulty;
extern float g_fCheckResetTimeHighDifficulty;
// The hit a goalie's body check lands with.
extern float gGoalieBigStumbleIntensity;

// Distance and bearing from one body to another: the position table's
// cached entry when both have a row in it, else worked out from the two
// positions.
bPolar EntryBetween(int from, const bVector2& fromAt, int to, const bVector2& toAt);
// ET_WINS_DRAW for the centre who won a faceoff, against the other side's
// centre; receiver is whom the draw goes to, or null.
void PostWinsDraw(const tPlayer& winner, const tPlayer* receiver);

class tPlayer : public tPerson {
public:
    static constexpr int NUM_PLAYER_CLOCKS = 24;
    static constexpr int DIRECTION_BLEND_QUEUE = 10;

    ~tPlayer() override;

    // Person operations given their player bodies.
    bool TriggerContactEvent(const tPhysicsBiped* other, const tCollisionContact* c, float invMassSum,
                             float restitution, float& impulse) override;
    bool BipedPuckCallback(const tCollisionContact* c, float& impulse) override;
    int GetTurnMaxStep() override;
    int GetTurnBodyMaxStep() override;
    float GetTurnSeekPercent() override;
    float GetTurnBodySeekPercent() override;
    bool IsTurboBurst() const override;
    void aBlockPass() override;
    void aChooseShot() override;
    void aDeke() override;
    void aDump() override;
    void aDumpAlongBoards() override;
    void aFalldown() override;
    void aGuardPuck() override;
    void aLinkedAnim() override;
    void aOffIce() override;
    void aWrapAround() override;
    void aWristShot() override;
    void aSlapShot() override;
    void aSkateToBench() override;
    void aWatchNIS() override;
    void dBenchGuy() override;
    void dFighting() override;
    void smFighting() override;
    void dShoot() override;
    void dStayInRing() override;
    void smBenchSit() override;
    void smBenchStand() override;
    void smHopOverBoards() override;
    int Think() override;

    // 8. The player's own operations, in their one order.
    virtual void Hide();
    virtual void Show();
    virtual bool AvoidNetToDest(const bVector2& spot);
    virtual float CalcShotSpeed(tShotType type, float powerBoost);
    virtual bool CanFakeShotPass() { return true; }
    virtual bool CanPickupPuck();
    virtual bool ChooseBestShotTarget(bVector3& target, const bVector3& from, bool manual, tSubZones zone);
    virtual const tBodyCheckGlue* ChooseBodyCheckAnim(tPlayer* target);
    virtual int ChooseGuardPuckAnim() { return 0; }
    virtual int ChooseDekeAnim();
    virtual const tHitReaction* ChooseHitReactionAnim(tPlayer* whoHitMe, float intensity);
    virtual const void* ChoosePokeCheckAnim() { return nullptr; }
    virtual unsigned short GetAngleToNet();
    virtual void InitiateBlockPass();
    // Whether he deflects a team-mate's shot; a player who cannot answers false.
    virtual bool InitiateDeflection(bVector3& impulse, bVector3& target)
    {
        (void)impulse, (void)target;
        return false;
    }
    virtual void InitiateKnockedDownByPuck(unsigned short hitDirection) { (void)hitDirection; }
    virtual bool InitiateLinkedBodyCheck(tPlayer* target);
    virtual void InitiateOffIceLogic();
    // Whether he lunges at a loose puck in front of the net to shoot it at
    // once; a player who cannot answers false.
    virtual bool InitiateOneTimeLoosePuck(float fMaxDistance) { (void)fMaxDistance; return false; }
    virtual void InitiateOneTimer() {}
    virtual void InitiateOnIceLogic();
    virtual void InitiatePass(unsigned short direction, bool turbo, bool fakeShot) { (void)direction, (void)turbo, (void)fakeShot; }
    virtual void InitiatePenaltyLogic();
    virtual void InitiatePostWhistleSkate() {}
    // Finds where he meets a pass of that speed, writes the puck velocity
    // that takes it there to impulse and sends him there; false, with only
    // the pickup table chosen, when he cannot meet it.
    virtual bool InitiateReceivePass(float passSpeed, bVector3& impulse, bool saucerPass);
    virtual void InitiateSkateToBench();
    virtual void InitiateSlash(tPlayer* target, bool turbo) { (void)target, (void)turbo; }
    virtual void InitiateSlapShot(tSlapShotState state, float windupTime, bool turbo);
    virtual void InitiateWristShot();
    virtual bool IsHitIntoBoards(unsigned short* boardNormalAngle, float* distanceFromBoards, unsigned short hitDirection)
    {
        (void)boardNormalAngle, (void)distanceFromBoards, (void)hitDirection;
        return false;
    }
    virtual void Joy_BlockPass();
    virtual void Joy_BodyChecking() {}
    virtual void Joy_CreaseMovement() {}
    virtual void Joy_Faceoff() {}
    virtual void Joy_Falling() {}
    virtual void Joy_Fighting();
    virtual void Joy_InlineTurn() {}
    virtual void Joy_Poking() {}
    virtual void Joy_ReachForPuck() {}
    virtual void Joy_ReceivePass() {}
    virtual void Joy_Shooting() {}
    virtual void Joy_SimpleButtons() {}
    virtual void Joy_SkatingNoButtons() {}
    virtual void Joy_SkateBackwards() {}
    virtual void Joy_SkateForward() {}
    virtual void Joy_Smother() {}
    virtual void Joy_Stopping() {}
    virtual void PreThink();
    virtual void SetDesireTurbo(bool want);
    virtual void SetFaceoffIdleAnimation() {}
    virtual tDekeType ShouldDeke();
    virtual bool ShouldGetKnockedDownByPuck() { return false; }
    virtual bool ShouldSkateBackwards() { return false; }
    // The puck when he took it onto his stick this frame, else null.
    virtual tPuck* StickPickup();
    virtual void RunSmack() {}
    virtual int UserControlledLogic() { return 0; }
    virtual void UpdateFatigue() {}
    virtual void WarpToFaceoff() {}

    // Turbo.
    void UpdateTurbo(float dt);
    bool UseTurbo(float amount);
    float* GetTurboPointer();

    // Stress, pressure and situation.
    void StressAdd(int amount);
    void StressRelease(int amount);
    float ScorePressure(tPlayer* opponent);
    void CalcPressure();
    tPlayerSituation GetSituation();
    int AdjustAttribute(tAttribute kind);

    // Steering and where he stands.
    // Aims at a spot: round a cage in his way, led by his velocity when far.
    void SetDesiredDirectionToSpot(const bVector2& spot);
    // Aims at a spot round the people in his way, smoothed over the frames.
    void SetToDestWithZigCheck(const bVector2& dest);
    // Moves the spot back to the onside waiting line (its y is overwritten)
    // and stops him there.
    void EnsureOnside(bVector2& spot);
    bool IsDesiredPositionOffside(const bVector2& pos);
    // Over the line by a metre, or within a metre with both skates past it.
    bool IsOverLine(float line);
    // Whether he projects onto the segment ab.
    bool BetweenPoints(const bVector2& a, const bVector2& b);
    // whichNet: 1 for the goal at the +y end, anything else the -y end.
    bool IsInFrontOfNet(int whichNet, float maxDist, unsigned short angle);
    void SetObjectOfInterestForSkating();
    // The nearest opposing player on the ice, goalie included; null when none.
    tPlayer* GetClosestOpponent();

    // The puck.
    void SetDisablePickup(float seconds, bool canCollide);
    void PuckKnockedAway();
    bool PickupPuck(tPuck* puck, bool raiseEvent);
    bool BipedPuckGoalieStickSaveCallback(const tCollisionContact* c, float& impulse);
    bool BipedPuckGoalieBlockerSaveCallback(const tCollisionContact* c, float& impulse);
    bool BipedPuckGoaliePadSaveCallback(const tCollisionContact* c, float& impulse);
    bool BipedPuckGoalieGloveSaveCallback(const tCollisionContact* c, float& impulse);
    void SetCollideWithPuckJoint(bool enable, float radius, tBipedPuckResolveCallback callback);
    // The carrier's own moves with the puck.
    void InitiateGuardPuck();
    void InitiateDeke();
    void InitiateDump();
    // Passing: who may take a pass, whom the passer picks and how a computer
    // rates him, the start and the release of the pass.
    bool CanReceivePass() const;
    int ScoreReceiverUser(tPlayer* receiver, bool checkDirection);
    int RatePassReceiver(tPlayer* receiver);
    tPlayer* PickPassReceiver();
    // Sets m_aPassDirection up the ice first.
    tPlayer* PickLeadPassReceiver();
    bool StartCompPass(bool leadPass, bool callForPass, bool fakeShot);
    void ReleasePass(bool sendEvent);
    // A won draw: the team-mate it goes to, and its release.
    tPlayer* PickPassReceiverFaceoff();
    void FaceoffPass();
    // How many opponents can cut a lane of that width to the receiver while
    // a pass of that duration is under way; 0 = open.
    int IsPlayerOpen(tPlayer* receiver, float passTime, float laneWidth);
    // The receiving end: his puck-contact callback while he reaches for a
    // pass, and whether he can still take the pass under way.
    bool BipedPuckReceivePassCallback(const tCollisionContact* c, float& impulse);
    bool IsPassReceivable(bool checkOnlyIntended);

    // One-timers and deflections: the puck-contact callbacks of a lunge at
    // a loose puck (the puck joint takes it) and of a deflection (the puck
    // joint redirects the shot at the goal).
    bool BipedPuckOneTimeLoosePuckResolveCallback(const tCollisionContact* c, float& impulse);
    bool BipedPuckDeflectionResolveCallback(const tCollisionContact* c, float& impulse);

    // On and off the ice.
    void InitiateExtraAttackerLogic();
    // A carrier behind or beside the net may wrap the puck round it: the
    // glue row, with the heading to face and the hand scale; null when not.
    const tWrapAroundGlue* ShouldWrapAround(unsigned short& aToFace, int& nHandScale);
    void InitiateWrapAround(unsigned short angleAdjust, int nHandScale, const tWrapAroundGlue* pGlue);
    void InitiateGoalCelebration();
    void InitiateDisappointment();
    void SetOnFire(int level);
    // He squares up to the opponent for a fight.
    void InitiateFight(tPlayer* opponent);
    // A punch of the puncher has landed on him.
    void InitiatePunched(tPlayer* puncher, bool knockout, bool flag);
    // Whether he is punching, inside the frames where the fist can land.
    bool IsPunching(bool fromStart) const;
    bool IsGrabbing() const { return false; }
    bool IsDodging() const { return false; }
    bool IsBlocking() const { return false; }

    // Whether he, without the puck, should go down in the lane of the pass
    // under way now.
    bool ShouldBlockPass();
    // One frame of a block's going down, holding and getting up, by the
    // action's sub-state: 0 going down (1 once a human has let go of the
    // button, when he plays the way down out first), 2 holding while told to
    // stay down, 3 getting up into standing.
    void BlockDownHoldUp(int idleAnim, int upAnim, bool letGo, bool stayDown);

    // Quick reactions to a loose puck and to a check coming at the carrier.
    tReachType ShouldReachForPuck();
    // True while his deke carries him through checks.
    bool IsDekeEffective();
    // The offset from him to the line a shot takes: from the puck towards the
    // net its carrier attacks, or along a loose puck's travel. False when he
    // stands more than 60 degrees off the line's direction or there is no line.
    bool CalcDistance2ShotCorridor(bVector2& retval);

    // The pass lanes the defence reads. The offset from him to the line
    // through the puck along a direction; to the lane of the pass under way
    // (from the carrier's stick to a team-mate's, or from a loose puck to its
    // receiver's meeting point), with the lane's direction: false when there
    // is none he can cut.
    void CalcDistance2Corridor(const bVector2& puckDirection, bVector2& retval);
    bool CalcDistance2PassCorridor(bVector2& retval, bVector2& v2PuckDirection);
    bool CalcDistance2PassCorridorFromPuckOwner(bVector2& v2Me2PassCorridor, bVector2& v2PuckDirection);
    // Shooting. A wrist shot rather than a slap shot: close in, pressed or in
    // the shootout.
    bool ShouldWristShot();
    // A computer player winding up lets the shot go.
    bool ShouldReleaseSlapShot();
    // A real shot is leaving his stick: a wrist shot, a wrap-around or a
    // slap shot past its windup that is no fake.
    bool IsReleasingShot() const;
    // Launches the puck he holds as a shot: power 0 for wrist shots, 0 to 1
    // for slap shots. Does nothing when he holds no puck.
    void ReleaseShot(float fPowerBoost, tShotType nShotType);
    // Moves the aim point by his error, on the goal line, no higher than a
    // shot can fly.
    void AdjustShotForAccuracy(bVector3& v3GoalTarget, tShotType wristslap);
    // How good the chance is, 0 to 100, for the goalie's fatigue and
    // scoring; fills the puck's last-shot record.
    float CalcShotFatigueBonus(tGoalie* g);
    // ET_SHOT and the shot's sound; rtShot is the tReleaseType.
    void MakeShotEvents(tShotType wristslap, int rtShot);

    // Small queries.
    bool IsDown() const;
    bool IsSwitchable() const;
    bool HasPuck() const;
    bool IsOnIce() const;
    tNet* GetTheirNet() const;
    tNet* GetMyNet() const;
    bVector3 GetStickBladeInWorldSpace() const;
    tPosition GetControllerLockIndex() const { return m_ePreferredPosition; }
    void SetIndex(int index) { m_nIndex = index; }
    // The user slot of the pad driving him; 8 for a computer player.
    int GetUserNumber() const;
    // Runs the pad handler the current action or machine installed.
    void CallControllerContext();
    // The pad while his pass is under way: the shot button turns a pass made
    // right after winning the puck into a shot, or asks for a one-timer.
    void Joy_Passing();
    // The net-face cells (20 columns by 14 rows, row 0 at the crossbar) the
    // stick aims at when his side aims shots by hand; false, with nothing
    // written, when the computer aims. Sets m_bIsManualShot to the answer.
    bool ChooseManualShotZone(int& firstColumn, int& lastColumn, int& firstRow, int& lastRow);
    // After he picked the puck up: a human's pad takes over a computer carrier.
    void HandControlToCarrier();
    // The shot button: a tap shoots a wrist shot, a hold winds up a slap shot.
    void InitiateChooseShot();
    // Checking.
    // The opponent to body-check within range (a carrier counts 1.5 m
    // nearer), or null.
    tPlayer* PickCheckTarget(float range);
    void InitiateCheck(tCheckType type, tPlayer* target, bool turbo);
    // A body check, or a hip check or grab from behind when one fits; turbo
    // is not used.
    void InitiateBodyCheck(tPlayer* target, bool turbo);
    // Throws him at m_pActionOpponent when the target is in reach.
    void LungeAtBodyCheckTarget();
    // Whether his hit on the victim was fair; a foul is put on his side's
    // infraction meter.
    void RuleOnInterference(tPlayer* victim);
    // Contacts and knock-downs.
    // Another player's body met his in a contact that counted as a hit of
    // that intensity: a check landing, a deke through a check, a carrier
    // running into a goalie, a bump that jars the puck loose.
    void CollidedWithPlayer(tPlayer* guyHit, float intensity);
    // The stick of guyWithStick hit him.
    void StickHitPlayer(tPlayer* guyWithStick);
    // He is hit by whoHitMe from hitDirection (the bearing from him to the
    // hitter) and goes down, into or over the boards when they are at his
    // back, may lose the puck, tires and may draw a foul.
    void InitiateKnockedDown(tPlayer* whoHitMe, float intensity, unsigned short hitDirection);
    // Whether he blocked the shooter's shot that just met him.
    bool DidBlockShot(tPlayer* shooter);

    // Poke checks and slashes.
    void InitiatePokeCheck(bool bTurbo);
    bool BipedPuckPokeCheckResolveCallback(const tCollisionContact* c, float& impulse);
    // Moves the animation just started in slot 0 on to that frame.
    void StartAnimationAtFrame(float frame);

    // Fields, in declaration order.
    tPosition m_ePosition = pNoPosition;
    tPosition m_ePreferredPosition = pNoPosition;
    tTeam* m_pTeam = nullptr;
    bVector2 m_vFaceoffXY{0.0f, 0.0f};
    int32_t m_nSkatingStyle = 0;
    tPlayer* m_pPassTarget = nullptr;
    tPlayer* m_pOneTimerPassTarget = nullptr;
    unsigned short m_aPassDirection = 0;
    bool m_bIsManualShot = false;
    int32_t m_nStressLevel = 0;
    tClock* m_pClock = nullptr;  // owned; the 24 array clocks
    tClock* m_pCheckClock = nullptr;
    tPlayer* m_pGuardTarget = nullptr;
    tPlayer* m_pGuardTargetSec = nullptr;
    tPlayer* m_pAttackTarget = nullptr;
    float m_fAdditiveHitIntensity = 0.0f;
    float m_fLastSuccessfulHitTime = 0.0f;
    tClock* m_pGuardPuckComboClock = nullptr;
    int32_t m_nGuardPuckAnim = 0;
    tClock* m_pBlockClock = nullptr;
    tClock* m_pDekeClock = nullptr;
    tClock* m_pDisableBackwardsClock = nullptr;
    tClock* m_pDisableBluelineSkateClock = nullptr;
    tClock* m_pDisableHopClock = nullptr;
    tClock* m_pDisableInlineClock = nullptr;
    tClock* m_pGuardPuckClock = nullptr;
    tClock* m_pGoalieSelectClock = nullptr;
    tClock* m_pHitClock = nullptr;
    tClock* m_pReachForPuckClock = nullptr;
    tClock* m_pSelectClock = nullptr;
    tClock* m_pShotDelayClock = nullptr;
    tClock* m_pStickCheckClock = nullptr;
    tClock* m_pTurboBurstClock = nullptr;
    tClock* m_pReactionClock = nullptr;
    tClock* m_pDesireTurboClock = nullptr;
    tClock* m_pBlockShotClock = nullptr;
    tClock* m_pFakeShotClock = nullptr;
    tClock* m_pTimeOnIceClock = nullptr;  // owned
    tClock* m_pAvoidShotClock = nullptr;
    tClock* m_pCleanCheckClock = nullptr;
    tClock* m_pShouldShootClock = nullptr;
    tClock* m_pShouldPassClock = nullptr;
    // bVector2 leaves itself uninitialised, and the steering blends whatever
    // the queue holds in a player's first frames: it starts as zeros.
    bVector2 m_v2DirectionBlendQueue[DIRECTION_BLEND_QUEUE] = {
        {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f},
        {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    uint32_t m_nDirectionBlendQueueTimeStamp = 0;
    float m_fComputerTurbo = 0.0f;
    bool m_bDesireTurbo = false;
    bool m_bPrevDesireTurbo = false;
    bool m_bCheckReactions = false;
    tSkillPlayerStatus m_eSkillPlayerStatus = SPS_WAITING;
    bool m_bOverBlueLine = false;
    bool m_bTwoLinePassFlag = false;
    tPenaltyBoxEntry* m_pPenaltyBoxEntry = nullptr;
    tControllerContext m_pControllerContext = nullptr;
    bool m_bNearBlueline = false;
    tBipedPuckResolveCallback fpBipedPuckResolveCallback = nullptr;
    int32_t m_nIndex = 0;
    float m_nPressure = 0.0f;
    float m_fLastPCalc = 0.0f;

protected:
    // Only the skater and the goalie are made: kind, side (0 home, 1 away),
    // roster slot and index in the side's list.
    tPlayer(eObjectType kind, int side, int rosterIndex, int index);
};

// The direction a player's side attacks: +1 up the ice (+y), -1 down it (a
// player with no side counts as attacking up).
int AttackDirection(const tPlayer& p);
// Whether he is taking a wrist shot or a slap shot (false for no player).
bool IsShooting(const tPlayer* p);
