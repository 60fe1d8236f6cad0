// The fans of each side: a group's mood rises while its team carries the
// puck into attack and decays otherwise, each spectator picks its next
// animation from the mood's tables with its own fixed preferences, the home
// fans can run a wave around the arena and wave towels, those near a hit at
// the boards lean over, and the crowd is recorded for replays ("cCrowdR")
// and scrubbed back and forth through each spectator's recent animations.
#pragma once

#include <cstdint>

#include "Global/src/ai/CrowdManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "bWare/inc/bVector.h"

class tEvent;
class tEventHandlerNode;

enum CrowdState { cs_Passive, cs_Happy, cs_Ecstatic, cs_Disappointed, cs_Angry, cs_NumStates };

struct AnimChoiceInfo {
    int NumChoices;
    const CrowdAnim* pChoices;
};
// Seated and standing tables per mood.
extern const AnimChoiceInfo AnimChoices[cs_NumStates][2];
// The mood of an excitement (with its random push already added).
CrowdState CrowdStateOf(float excitement);

// The mood thresholds and the ceiling of pushes from outside.
constexpr float CROWD_HAPPY = 4.0f;
constexpr float CROWD_ECSTATIC = 8.0f;
constexpr float CROWD_EXCITEMENT_CEILING = 20.0f;

constexpr float ANIMATION_MULTIPLIER = 1.0f;
// One lap of the wave in clock units (600 frames, 20 s), two laps a wave.
constexpr int WAVE_LAP = static_cast<int>(16 * 600 * ANIMATION_MULTIPLIER);
constexpr int WAVE_LENGTH = 2 * WAVE_LAP;
constexpr int WAVE_START_ANGLE = 4096;
constexpr int WAVE_ANGLE_DISPERSION = 910;

struct tCrowdReplayStruct {
    float fExcitement;
    uint32_t TimeFixed;
};
static_assert(sizeof(tCrowdReplayStruct) == 8, "a group's replay record is 8 bytes");

struct tReplayBuf {
    tCrowdReplayStruct HomeBuf;
    tCrowdReplayStruct AwayBuf;
    tCrowdReplayStruct OverboardBuf;   // carried, never read
};
static_assert(sizeof(tReplayBuf) == 24, "a crowd packet is 24 bytes");

class cGenericCrowdGroupController {
public:
    bool BeginningOfReplay = false;
    tCrowdReplayStruct SavedBeforeReplay = {};
    int GroupSize = 0;
    float fExcitement = 0.0f;
    uint32_t TimeFixed = 0;
    int MyTeam = 0;            // 0 home, 1 away
    int UpdateStep = 0;
    cCrowdPerson** pPeople = nullptr;
};

class cDefaultCrowdGroupController : public cGenericCrowdGroupController {
public:
    explicit cDefaultCrowdGroupController(int team) { MyTeam = team; }
    ~cDefaultCrowdGroupController() { FreePeople(); }
    cDefaultCrowdGroupController(const cDefaultCrowdGroupController&) = delete;
    cDefaultCrowdGroupController& operator=(const cDefaultCrowdGroupController&) = delete;

    // The group's members are the spectators of that side, in array order.
    void Init(int team);
    void FreePeople();
    // The mood's frame (and the wave's while one runs).
    void UpdateAI();
    // The members due in this step move their clocks on.
    void UpdateCrowdMembers();
    void UpdateCrowdMembers(int first, int end);
    void StartWave();
    void StartCrowdTowels();
    void StopCrowdTowels();
    // The fans near a point of the boards lean over or stand up.
    void Overboard(bVector3 point);
    void UpdateCrowdMembersInReplay(tCrowdReplayStruct* s);
    void UpdateCrowdMembersImmediately();
    void RestoreCrowdMembersAtEnterReplayState();

    // The half of the group stepped this frame: [0, half) on even steps,
    // [half, GroupSize) on odd ones.
    void DueHalf(int* first, int* end) const;

    uint32_t TimeGoalScored = 0;
    float fExcitementBeforeGoalScored = 0.0f;
    int CashedInfoPos = 0;
    int WaveTime = 0;
    int TimeSinceLastWave = 0;
    uint16_t WaveAngle = 0;
    // The arena script has set the fans' mood itself; the match leaves it.
    bool DontUpdateExcitement = false;
    bool InFlagWavingMode = false;

    // Nothing sets it; while set the groups' mood step does nothing.
    static bool FreezeCrowd;

private:
    void UpdateWave();
};

extern cDefaultCrowdGroupController HomeFans;
extern cDefaultCrowdGroupController AwayFans;

// The crowd's clock of the frame.
extern float tDelta;
extern int16_t tDeltaFixed;
extern float fExciteModifier;
extern float fPuckDepth;
extern int iPuckTeam;
extern int iPuckZone;

void InitCrowdAI();
// The crowd's frame, from its drawing while it is shown.
void UpdateCrowdAI(float dt);
// The frame's crowd clock and the groups' moods; the clock's advance in
// sixteenths of a frame.
int UpdateCrowdExcitement(float dt);
int CrowdEventHandler(tEvent* event);

class cCrowdReplayHandler : public tReplayPacketHandler {
public:
    cCrowdReplayHandler();
    void EnterReplay() override;
    void ExitReplay() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float f) override;
    bool UseHuffman() override { return true; }

    // The packet of the groups as they stand, stored while in game.
    void StorePacket();

    uint32_t uReplayTypeUID = 0;
    uint32_t uReplayUID = 0;
    tReplayBuf SavedReplayBuf = {};
};

void DeleteCrowdReplayHandler();
// The crowd's per-match memory, let go at the arena's tear-down.
void RemoveCrowdMemory();
extern tEventHandlerNode* pCrowdEventHandler;

// Hats thrown on to the ice: a pool ready for an event that would start
// them (nothing does).
struct GCHatPart {
    bVector3 vPos;
    bVector3 vVel;
    int64_t Angle;
    int64_t AngVel;
    int TexIndex;             // "hat_01" .. "hat_03"
    GCHatPart* pNext;
};

class cHatSystem {
public:
    explicit cHatSystem(int count);
    ~cHatSystem();
    cHatSystem(const cHatSystem&) = delete;
    cHatSystem& operator=(const cHatSystem&) = delete;

    // A hat from the free list to the active one; null when none is free.
    GCHatPart* Emit();
    // Every flying hat back to the free list.
    void ReturnAll();
    void Update(float dt);
    int ActiveCount() const;

    GCHatPart* pFree = nullptr;
    GCHatPart* pActive = nullptr;
    GCHatPart* pPool = nullptr;
    bVector3 vAccel{0.0f, 0.0f, -9.0f};
    bVector3 vDampen{1.0f, 1.0f, 0.0f};
};

extern cHatSystem* pHatSys;
extern bool bHatsActive;
extern bool bShowHats;
extern float fHatEmitTime;
void crowd_HatUpdate(float dt);
