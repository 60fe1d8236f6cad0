// A skater: a player who skates, passes, shoots and checks. He adds no data
// of his own; his decisions and actions fill in the player's handlers.
#pragma once

#include "Global/src/ai/player.h"

// A shot block's animations: going down, holding and getting up (a slide
// has only the first). Rows: 0 straight ahead, 1 to the left, 2 to the right.
// The record is the pass block's.
using tBlockShotGlue = tBlockPassGlue;
constexpr int NUM_BLOCK_SHOT_ROWS = 3;
extern const tBlockShotGlue g_BlockShotGlue[NUM_BLOCK_SHOT_ROWS];
extern const tBlockShotGlue g_BlockShotSlideGlue[NUM_BLOCK_SHOT_ROWS];
extern const int g_MapBlockShotLeftToRight[NUM_BLOCK_SHOT_ROWS];

// Which way to get out of a team-mate's shot.
enum tAvoidType : int {
    AT_NONE = 0,
    AT_AVOID_LEFT = 1,
    AT_AVOID_RIGHT = 2,
};

struct tGlue;
struct tExtraGlue;

// One-timers and deflections. Every table is authored for a left-handed
// shooter; a right-hander's sector goes through the table's map first.
//
// A one-timer row: the swing, the frame its stick takes the puck (negative:
// it is shot on contact), the frame it leaves, the heading of the shot off
// the body and the power the shot is given. Rows by puck sector + 4 x shot
// sector, both quarters of a turn off the body.
struct tOnetimerGlue {
    int Left;
    float PickupFrame;
    float ReleaseFrame;
    int16_t AngleAdj;
    float fShotPower;
};
constexpr int NUM_ONETIMER_ROWS = 16;
extern const tOnetimerGlue BigWindupStates[NUM_ONETIMER_ROWS];
extern const tOnetimerGlue SmallWindupStates[NUM_ONETIMER_ROWS];
// In close: a short stab, the puck sector first in the animation's name.
extern const tOnetimerGlue DeflectionStates[NUM_ONETIMER_ROWS];
extern const int gMapOnetimersLeftToRight[4];

// A lunge or a dive at a loose puck: the animation (-1: the row cannot be
// played), the heading of the shot off the body, whether it is shot as soon
// as it is held, the frame the stick meets it and the shot it becomes.
struct tOneTimeLoosePuckGlue {
    tControllerContext ControllerContext;
    int Left;
    int16_t AngleAdj;
    uint8_t QuickRelease;
    float ReleaseFrame;
    tShotType eShotType;
};
constexpr int NUM_OTL_ROWS = 8;
constexpr int NUM_OTL_DIVING_ROWS = 4;
extern const tOneTimeLoosePuckGlue OneTimeLoosePuckStates[NUM_OTL_ROWS];
extern const tOneTimeLoosePuckGlue OneTimeLoosePuckInCloseStates[NUM_OTL_ROWS];
extern const tOneTimeLoosePuckGlue DivingOneTimeLoosePuckStates[NUM_OTL_DIVING_ROWS];
extern const int gMapOneTimeLoosePuckAnimsLeftToRight4[NUM_OTL_DIVING_ROWS];
extern const int gMapOneTimeLoosePuckAnimsLeftToRight8[NUM_OTL_ROWS];
// The power of every loose-puck one-timer.
extern float g_MaxOneTimeLoosePuckPowerBoostPct;

// A deflection row: the animation, the frame its puck joint meets the shot,
// the aim's restriction handed to the goalie (tSubZones bits) and a factor
// across the goal mouth for the goalie's side. Rows by the quarter sector
// of the shot's lane off the body; the lane behind him has none.
struct tDeflectionGlue {
    int nAnim;
    float fImpactFrame;
    int shotZone;
    int side;
};
constexpr int NUM_DEFLECTION_ROWS = 4;
extern const tDeflectionGlue gLowDeflectionAnimLookup[NUM_DEFLECTION_ROWS];
extern const tDeflectionGlue gHighDeflectionAnimLookup[NUM_DEFLECTION_ROWS];
extern const tDeflectionGlue* const pDeflectionLookup[2];
extern const int g_nMapDeflectionAnimsLeftToRight[NUM_DEFLECTION_ROWS];
// A direction off the body as a quarter of a turn (0 ahead, 1 left, 2
// behind, 3 right) and as an eighth (0 ahead, counter-clockwise).
int QuarterSector(unsigned short relative);
int EighthSector(unsigned short relative);

class tSkater : public tPlayer {
public:
    // Side (0 home, 1 away), roster slot and index in the side's list.
    tSkater(int side, int rosterIndex, int index);
    ~tSkater() override;

    // Actions.
    void aBlockShot() override;
    void aCelebrateGoal() override;
    void aDeflection() override;
    void aDisappointment() override;
    void aFaceoffDraw() override;
    void aFaceoffShoot() override;
    void aOneTimeLoosePuck() override;
    void aOneTimer() override;
    void aPassing() override;
    void aPokeCheck() override;
    void aReachForPuck() override;
    void aReceivePass() override;
    void aSlash() override;
    void aStopping() override;
    void aThrowCheck() override;
    void aWaiting() override;
    bool CanBeChecked() override;
    bool CanBePoked() override;
    // Desires.
    void dAttackPlayer() override;
    void dBlockPass() override;
    void dCelebrateGoal() override;
    void dDisappointment() override;
    void dFaceoff() override;
    void dGetInfrontOfNet() override;
    void dGetOpen() override;
    void dGetPuck() override;
    void dGuard() override;
    void dPostWhistleSkate() override;
    void dSkating() override;
    void dWaiting() override;
    void dWatchFight() override;
    // Movement state machines.
    void smBackwardsSkate() override;
    void smBodyChecking() override {}
    void smDeke() override;
    void smFaceoff() override;
    void smFalldown() override;
    void smForwardSkate() override;
    void smGuardPuck() override;
    void smPokeCheck() override;
    void smSlashing() override;

    // The player operations the skater gives his own body.
    int ChooseGuardPuckAnim() override;
    // The animation of a skating machine's glue row for him now: by hand,
    // puck, turbo and skating style, and casual after the whistle. A
    // backward row has only the hand and puck variants.
    eAnimIndex PickAnimOutOfExtraGlue(const tExtraGlue& glue);
    eAnimIndex PickAnimOutOfExtraGlue(const tGlue& glue);
    const void* ChoosePokeCheckAnim() override;
    bool InitiateDeflection(bVector3& impulse, bVector3& target) override;
    void InitiateKnockedDownByPuck(unsigned short hitDirection) override;
    bool InitiateOneTimeLoosePuck(float fMaxDistance) override;
    void InitiateOneTimer() override;
    void InitiatePass(unsigned short direction, bool turbo, bool fakeShot) override;
    void InitiatePostWhistleSkate() override;
    void InitiateSlash(tPlayer* target, bool turbo) override;
    bool IsHitIntoBoards(unsigned short* boardNormalAngle, float* distanceFromBoards,
                         unsigned short hitDirection) override;
    void Joy_Faceoff() override;
    void Joy_Falling() override;
    void Joy_InlineTurn() override;
    void Joy_Poking() override;
    void Joy_ReachForPuck() override;
    void Joy_ReceivePass() override;
    void Joy_Shooting() override;
    void Joy_SimpleButtons() override;
    void Joy_SkatingNoButtons() override;
    void Joy_SkateBackwards() override;
    void Joy_SkateForward() override;
    void Joy_Stopping() override;
    void PreThink() override;
    void SetFaceoffIdleAnimation() override;
    bool ShouldGetKnockedDownByPuck() override;
    bool ShouldSkateBackwards() override;
    void RunSmack() override;
    int UserControlledLogic() override;
    void WarpToFaceoff() override;

    // 9. The skater's additions.
    virtual void InitiateAvoidShot(tAvoidType type);
    virtual void InitiateBlockShot();
    virtual void InitiateStayInRing();
    virtual bool ShouldBlockShot();
    virtual tCheckType ShouldCheck(tPlayer* carrier);

    // A computer carrier's pass: the team-mate to pass to now, or null.
    tPlayer* ShouldPass();
    // He calls for the puck from a computer carrier of his side; always false.
    bool RequestPass(bool leadPass);

    // Backward skating: when to turn round and when to face forwards again
    // (the latter may leave a turn hint for the machine).
    bool ShouldExitSkateBackwards();
    tAvoidType ShouldAvoidShot();

    // The computer carrier's shot: which kind, or SHOT_NONE; paced by his
    // should-shoot clock.
    tShotType ShouldShoot();
    // An open or all but open net, or the last seconds of a period.
    bool ShouldShootOnEmptyNet();

    // The block button: whether it blocks a shot rather than a pass.
    bool ShouldBlockShotUserControlled();
    // A human's shot button always leaves the kind of shot to the chooser.
    bool ShouldWristShotUserControlled() { return false; }

    // Desires and decision scripts.
    // A carrier's first thought (dump for a change, shoot, pass, deke) and
    // anybody's deke; true when it started an action.
    bool ShouldStartWithPuckAction();
    // Turns the script's idea (m_eCurrentSmackAction) into desires or an
    // action; RunSmack asks the script and then this.
    void RespondToSmackAction();
    // Block a shot, block a pass or get out of a team-mate's shot, in that
    // order; true when one started.
    bool DesireInterrupted();
    // Reach for a loose puck in range; true when a reach started.
    bool ReachedForPuck();
    // The skating tail of a desire: steer to target, face, pick up, turbo,
    // look at lookAt (null: where a skater looks), skating machine, turn.
    void SkateToTarget(const bVector2& target, bool turbo, const bVector3* lookAt);
    void RunSkatingMachine();
    // The end of a point-seeking desire: skating, steer to target (round
    // the people in the way, or straight) facing his travel; holding, face
    // faceWhenStill. Then the rest of the skating tail.
    void HoldOrSkateTo(const bVector2& target, bool roundPeople, const bVector2& faceWhenStill, bool turbo,
                       const bVector3& lookAt);
    // The point a chaser aims at to cut a carrier off; the carrier is at
    // distance and bearing from him. Sets whether he wants turbo.
    bVector2 CarrierLead(tPlayer* carrier, float distance, unsigned short bearing, bool* turbo);
    // Full speed, or 0 next to a man standing still while his check clock
    // has a quarter of a second or more left.
    float StandOffSpeed(tPlayer* target, float distance);
    // A guard's checks of the carrier and of the receiver of a pass to one
    // of the men he marks; true when a check started.
    bool CheckOnTheWay(tPlayer* first, tPlayer* second);
    // The puck, or its carrier, moving faster than 3 m/s.
    bool IsPlayFast();
    void Glide();
    void EndCelebration(int desire);
    void CompPassOrSkate(bool leadPass);
};

// The posts of a ring of skaters round centre ice, by index; the animations
// of a goal's celebration and of the disappointment of the side scored on.
extern const float fDesiredX[4];
extern const float fDesiredY[4];
extern const int goalCelebrationAnims[3];
extern const int disappointmentAnims[2];
// Where a guard stands: tightness of the way from the man to his net, never
// nearer the net than 2 m.
bVector2 GuardPoint(const bVector2& guarded, const bVector2& net, float tightness);
