// The game puck's rules half: who carries it and who carried it last, the
// pass under way, how and by which side it was last released, the side in
// control, the possession, pass, shot, dump, steal and rebound clocks, the
// icing and two-line-pass bookkeeping, the rink zone it is in and a smoothed
// position for the players who follow it. Its motion is the physics body's.
#pragma once

#include <cstdint>

#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/zones/PositionTable.h"

class tClock;
class tNet;
class tPlayer;
class tTeam;

// How the puck last left a stick. The shot types are 1 to 5 and 10.
enum tReleaseType {
    RT_NONE = 0,
    RT_WRISTSHOT = 1,
    RT_SLAPSHOT = 2,
    RT_DEFLECTED = 3,
    RT_ONETIMER = 4,
    RT_BREAKAWAY = 5,
    RT_PASS = 6,
    RT_DUMP = 7,
    RT_KNOCKEDLOOSE = 8,
    RT_DROP_PUCK = 9,
    RT_WRAPAROUND = 10,
    RT_SCRIPTS_TEST_SHOT = 11,
    RT_NUM_PUCK_STATES = 12,
};

bool IsShotRelease(tReleaseType type);

// The match promotes a release to icing when the puck crosses the far goal
// line; the puck only marks the release and clears the flag.
enum tIcingFlag {
    eIF_NONE = 0,
    eIF_RELEASED_HOME = 1,
    eIF_RELEASED_AWAY = 2,
    eIF_ICING_HOME = 3,
    eIF_ICING_AWAY = 4,
};

// Sub-type of ET_PUCK_ICING_POTENTIAL when a pending icing is resolved.
constexpr int ICING_RESOLVED = 3;

class tPuck : public tPhysicsPuck {
public:
    tPuck();
    ~tPuck() override;

    // Hands the puck to p and applies the offside, icing and two-line-pass
    // rules; answers the event the caller should raise, or -1.
    int SetOwner(tPlayer* p);
    void ClearOwner(tReleaseType type);
    void Update();
    void Shoot(const bVector3& velocity, const bVector3& offset);
    // The flight time of the flatter ballistic path to target, or -1 (the
    // puck left alone) when the speed cannot reach it.
    float ShootAt(const bVector3& target, const bVector3& offset, float speed);
    void DropPuck();
    bool IsSmothered();
    bool IsOnPathThroughCrease(tNet* net, unsigned short direction);
    bool BehindNet(int side);
    bool IsPassInProgress();
    bool IsIntendedReceiver(const tPlayer* p) const;
    void SetIntendedReceiver(const tPlayer* p) { m_pPassTarget = const_cast<tPlayer*>(p); }
    bool IsOneTimeLoosePuck() const;
    bool ShotReleased() const;
    void CalcDirection();
    using tPhysicsPuck::Teleport;
    void Teleport(const bVector3& position) override;
    void StopClocks();
    static void ResetSkateCollisions(unsigned long puck, unsigned long);

    bool m_bBadPass = false;
    bool m_bGiveAndGo = false;
    bool m_bPickupOK = true;
    int32_t m_nCollidedSinceRelease = 0;
    bool m_bLastShotGoalieScreened = false;
    bool m_bLastShotHitHotSpot = false;
    bool m_bLastShotOneTimer = false;
    bool m_bLastShotFakeShot = false;
    bool m_bLastShotFakePass = false;
    bool m_bOpenNet = false;
    bool m_bRebound = false;
    bool m_bPassedThisFrame = false;
    bool m_bPassedLastFrame = false;
    bool m_bIsBreakawayShot = false;
    tSubZones m_eShotTargetZone = szMiddle;
    float m_fLastBreakawayDistance = 2.0f;
    float m_fLastShotDistanceFromNet = 3.5f;
    float m_fLastShotFatigueBonus = 0.0f;
    float m_fLastShotPlayerOpenDistance = 2.0f;
    float m_fLastShotPower = 0.5f;
    float m_fLastShotScoringChancePct = 0.0f;
    float m_fLastShotSpeed = 30.0f;
    float m_fLastShotAccuracySpeedDivisor = 1.0f;
    int32_t m_nNumberOfDefendersInZone = 0;
    int32_t m_nNumberOfOffendersInZone = 0;
    tPlayer* m_pPrevOwner = nullptr;
    tPlayer* m_pPassTarget = nullptr;
    tTeam* m_pTeamInControl = nullptr;
    tTeam* m_pReleaseTeam = nullptr;
    tReleaseType m_eReleaseType = RT_NONE;
    int32_t m_eReleaseSubType = 0;
    tClock* m_pDumpClock = nullptr;
    tClock* m_pOffensiveZonePossessionClock = nullptr;
    tClock* m_pPassClock = nullptr;
    tClock* m_pPossessionClock = nullptr;
    tClock* m_pReboundClock = nullptr;
    tClock* m_pShotClock = nullptr;
    tClock* m_pTimeSinceLastShotClock = nullptr;
    tClock* m_pStealClock = nullptr;
    tClock* m_pTeamPossessionClock = nullptr;
    tClock* m_pSkateCollisionClock = nullptr;
    bVector2 m_v2ReleaseXY{0.0f, 0.0f};
    // m_v3PrevPosition is the physics body's.
    int32_t m_VThandle = -1;
    int32_t m_nZone = 18;
    tIcingFlag m_eIcingFlag = eIF_NONE;
    int32_t m_nTwoLinePassFlag = -1;
    uint16_t m_aDirection = 0;
    float m_fLastDcalc = 0.0f;
    static constexpr int POSITION_BLEND_QUEUE = 10;
    bVector2 m_v2PositionBlendQueue[POSITION_BLEND_QUEUE];
    uint32_t m_nPositionBlendQueueTimeStamp = 0;
    uint32_t m_nPositionBlendQueueCycle = 0;
    bVector2 m_v2DampenedPosition{0.0f, 0.0f};

private:
    void ApplyRules(tPlayer* p);
    void RaiseReleased(tPlayer* owner, tReleaseType type);
    void KnockLoose(tPlayer* owner);
    void LoseControl();
    void UpdateDampenedPosition();
    void InvalidatePositionEntry();
};

// The zone, 4 x row + column, with one metre of hysteresis at every line.
int PuckGetZone(tPuck* puck);

// The physics body of the game puck, for the carrier's body.
inline tPhysicsPuck* PuckBody(tPuck* puck)
{
    return puck;
}

extern tPuck* pPuck;
// Where the match's puck is; the origin when there is none.
bVector3 PuckPosition();
extern bVector3 g_v3PuckDropVelocity;
extern bVector3 g_v3PuckDropImpactPoint;
extern float gFaceoffPuckSmokeTime;
extern float gPuckSparksIVelocityX;
extern float gPuckSparksIVelocityY;
extern float gPuckSparksIVelocityZ;
// The zone rows' lines on the -y side; the +y ones are the rink's Hline1, Hline2.
extern float nHline1;
extern float nHline2;
extern float Xpos_adj;
extern float Xneg_adj;
extern float Ypos_adj;
extern float Yneg_adj;
