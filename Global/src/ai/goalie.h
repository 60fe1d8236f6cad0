// The goalie: a player who keeps to his crease, predicts shots, picks and
// plays saves, smothers the puck and tires as the opponents press.
#pragma once

#include "Global/src/ai/player.h"
#include "Global/src/physics/Pmath.h"

class tClock;
class tVirtualPuck;
enum tShotType : int;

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
};

// One save-test sphere: a body or stick sphere of the goalie, placed in the
// world for the save prediction.
struct tGoalieSphere {
    bVector3 pos;
    float radius;
};

// Goalie tuning.
extern float gGInFrontOfNetDistance;
extern unsigned short gGInFrontOfNetAngle;
extern float gOutOfNetRange;
extern float gBackwardsSkateDistance;
extern float gfMaxFatigueBonus;
extern float gFatigueLevelMax;
// How far the goalie may face away from straight up the ice in his crease.
extern unsigned short gGoalieFacingClampAngle;

class tGoalie : public tPlayer {
public:
    // Side (0 home, 1 away), roster slot and index in the side's list.
    tGoalie(int side, int rosterIndex, int index);
    ~tGoalie() override;

    void TurnBodyToDesired(float dt) override;
    // Actions.
    void aBlockPass() override {}
    void aCelebrateGoal() override {}
    void aDisappointment() override {}
    void aPassing() override {}
    void aPokeCheck() override {}
    void aReceivePass() override {}
    void aSlash() override {}
    void aSmother() override {}
    void aThrowCheck() override {}
    void aThrowSave() override {}
    void aWaiting() override {}
    bool CanBeChecked() override { return true; }
    bool CanBePoked() override { return true; }
    // Desires.
    void dBlockPass() override {}
    void dCelebrateGoal() override {}
    void dDisappointment() override {}
    void dFaceoff() override {}
    void dGetPuck() override {}
    void dGoalieLogic() override {}
    void dGoalieSmother() override {}
    void dGuardCorner() override {}
    void dOutOfCrease() override {}
    void dPostWhistleSkate() override {}
    void dRecover() override {}
    void dSavePuck() override {}
    void dSkating() override {}
    void dWaiting() override {}
    void dWatchFight() override {}
    // Movement state machines.
    void smBackwardsSkate() override {}
    void smBlockPass() override {}
    void smBodyChecking() override {}
    void smButterflyMovement() override {}
    void smButterflyToOnSide() override {}
    void smDeke() override {}
    void smFalldown() override {}
    void smCreaseMovement() override {}
    void smForwardSkate() override {}
    void smGuardCorner() override {}
    void smGuardPuck() override {}
    void smOnAssMovement() override {}
    void smOnBlockerSideMovement() override {}
    void smOnGloveSideMovement() override {}
    void smPassing() override {}
    void smPostWhistle() override {}
    void smPokeCheck() override {}
    void smReadyToButterfly() override {}
    void smSaveBlockerSide() override {}
    void smSaveButterfly() override {}
    void smSaveGloveSide() override {}
    void smSaveOnAss() override {}
    void smSavePokeCheck() override {}
    void smSaveReady() override {}
    void smSlashing() override {}
    void smSmother() override {}

    // The player operations the goalie gives his own body.
    bool AvoidNetToDest(const bVector2& spot) override { return tPlayer::AvoidNetToDest(spot); }
    bool CanPickupPuck() override;
    const void* ChooseBodyCheckAnim(tPlayer* target) override { (void)target; return nullptr; }
    int ChooseGuardPuckAnim() override { return 0; }
    const tHitReaction* ChooseHitReactionAnim(tPlayer* whoHitMe, float intensity) override
    {
        (void)whoHitMe, (void)intensity;
        return nullptr;
    }
    const void* ChoosePokeCheckAnim() override;
    void InitiateBlockPass() override {}
    void InitiateKnockedDownByPuck(unsigned short hitDirection) override { (void)hitDirection; }
    void InitiateOnIceLogic() override;
    void InitiatePass(unsigned short direction, bool turbo, bool fakeShot) override
    {
        (void)direction, (void)turbo, (void)fakeShot;
    }
    void InitiatePostWhistleSkate() override {}
    void InitiateSkateToBench() override {}
    void InitiateSlash(tPlayer* target, bool turbo) override { (void)target, (void)turbo; }
    bool IsHitIntoBoards(unsigned short* boardNormalAngle, float* distanceFromBoards,
                         unsigned short hitDirection) override
    {
        (void)boardNormalAngle, (void)distanceFromBoards, (void)hitDirection;
        return false;
    }
    // The pad of a human goalie.
    void Joy_CreaseMovement() override;
    void Joy_Falling() override;
    void Joy_Shooting() override {}
    void Joy_SimpleButtons() override;
    void Joy_SkatingNoButtons() override;
    void Joy_SkateForward() override;
    void Joy_Smother() override;
    void PreThink() override;
    bool ShouldGetKnockedDownByPuck() override { return false; }
    bool ShouldSkateBackwards() override { return false; }
    tPuck* StickPickup() override { return nullptr; }
    void RunSmack() override {}
    int UserControlledLogic() override;
    void UpdateFatigue() override {}
    void WarpToFaceoff() override {}

    // Save positioning used by the end-of-animation callbacks.
    void SetGuardCornerSavePosition();
    void SetDefaultSavePosition(bool reset);
    bool ShouldSave();

    // The save choice against a shot. Until the goalie reads shots he covers
    // his net only by being in position for a save, chooses no save and
    // leaves the shooter's aim as it is.
    bool CanRecoverForSave(const bVector3* pV3SaveTarget, const bVector3* pV3ShotTarget);
    const tSaveAnimData* ChooseSave(tPlayer* shooter, const bVector3& shotPos, float shotSpeed, float saveDelay);
    const tSaveAnimData* ChooseButterflySave();
    float AddShotFatigue(tPlayer* pShooter, float fPowerBoost);
    int PickSaveAndGoalTargets(tPlayer* pShooter, bVector3& v3Target, bVector3& v3SaveTarget, bVector3& v3GoalTarget,
                               float fShotFatigue, bool bShootAtDeflection, tShotType wristslap, int zone);
    // Falls on the puck to hold it; false when he does not.
    bool InitiateSmother(bool desireTurbo);

    // Whether his stance lets him skate: not while down in the butterfly, on
    // his seat or a side, nor while he smothers the puck.
    bool CanSkate() const;
    // newDirection kept within clampAngle either side of straight up the ice
    // for his side; beyond it, the nearer edge of that band.
    unsigned short ClampDesiredDirection(unsigned short newDirection, unsigned short clampAngle) const;

    // 9. The goalie's additions.
    virtual void InitiateCreaseMovement(bool reset) { (void)reset; }
    virtual void InitiateGuardCorner() {}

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
