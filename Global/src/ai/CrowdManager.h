// The spectators of an arena: the crowd placement read from the arena's
// crowd file, the sixteen sectors of the stands, each person's seat matrix
// and record, and the shared animation clock. How the people choose their
// animations, the wave and the crowd's replay live in CrowdGroups.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tTask;
class cDefaultCrowdGroupController;
class cCrowdReplayHandler;
struct tCrowdSeatBlock;

enum CrowdAnim : uint8_t {
    ca_Boo1, ca_Boo2, ca_Cheer1, ca_Cheer2, ca_Idle1, ca_Idle2, ca_OverBoard1, ca_SoClose1, ca_StandUp, ca_SitDown,
    ca_UpBoo1, ca_UpBoo2, ca_UpCheer1, ca_UpCheer2, ca_UpCheer3, ca_UpCheer4, ca_UpIdle1, ca_UpIdle2,
    ca_UpOverBoard1, ca_UpOverBoard2, ca_UpSoClose1, ca_ShowSign, ca_UpTalk1, ca_UpTalk2, ca_UpTowel,
    ca_NoSuchAnim = 255,
};

// One spectator animation row. pAnim, NumFrames (sixteenths of a frame) and
// AnimIndex belong to the crowd renderer, which fills them.
struct cAnimInfo {
    const char* pName;
    void* pAnim;
    int16_t NumFrames;
    int16_t AnimIndex;
    bool bStandAtEnd;
    bool bStandAtStart;
    bool bOverboard;
    CrowdAnim NextAnim;      // ca_NoSuchAnim: the mood chooses
    int8_t CycleMin;
    int8_t CycleMax;
};

constexpr int NUM_CROWD_ANIMS = 25;
extern cAnimInfo AnimInfo[NUM_CROWD_ANIMS];

// The pName of that row; "" past the table.
const char* ReturnAnimName(unsigned index);

// One entry of the shared animation clock, in sixteenths of a frame.
struct cCrowdInfoCashed {
    int16_t AnimTime;
    int16_t AnimLen;
};

constexpr int CROWD_HISTORY = 7;

class cCrowdPerson;
using CrowdMemberGeneric = cCrowdPerson;

// The person's last animations, oldest first, for scrubbing a replay.
struct cAnimHistory {
    uint8_t Anims[CROWD_HISTORY];
    uint8_t ReplayIndex;

    // Moves the person's clock from oldTime to newTime, through the history.
    void SearchTroughTime(int newTime, int oldTime, CrowdMemberGeneric* person);
    // One entry back (backwards) or forward, the clock carried over.
    void SetReplayAnim(bool backwards, CrowdMemberGeneric* person);
    // Off unless a caller switches it on: every animation change then also
    // shifts the history.
    static bool AllowHistoryRecording;
};

class cCrowdPerson {
public:
    uint8_t Anim;
    uint8_t WaveFlag;
    int16_t AnimIndex;
    uint16_t RandomValue;    // drawn once below 10000
    uint16_t IndexInCash;
    uint8_t NumCyclesLeft;
    uint16_t iTeam;          // 0 home fan, 1 away fan
    uint16_t Index;          // the person's placement record and seat matrix
    cAnimHistory AnimHistory;
    uint16_t AnglePos;

    void Init(cDefaultCrowdGroupController* group, int clockEntry);
    // Back to the start of the current animation (at the person's own phase).
    void ResetAnimation();
    // The next animation once the current one has run out.
    void ChangeAnimation(float excitement, bool fromCurrent);
    CrowdAnim ChooseNewAnimation(float excitement, CrowdAnim current, bool fromCurrent, bool keepPosture);
    float GetExcitement() const;

    // Plays anim from the clock's start: its length, the renderer's index.
    void StartAnimation(CrowdAnim anim);
    cCrowdInfoCashed& Clock() const;
    bool EndsStanding() const;
};

struct tCrowdQuadrant {
    int nNumCrowdPeople;
    cCrowdPerson** crowdPerson;
    float height;            // 0 lower ring, 3.0 upper ring
    uint16_t start, end;     // angles, 65536 to a turn
};

constexpr int CROWD_NUM_QUADRANTS = 16;
// Seats above this height (millimetres) belong to the upper ring.
constexpr float CROWD_UPPER_RING_MM = 3000.0f;
constexpr int CROWD_CACHE_ENTRIES = 32;
constexpr int CROWD_MODEL_ENTRIES = 8;
constexpr int CROWD_MODEL_TEXTURES = 5;

// What the crowd renderer keeps of one unpacked animation frame.
struct tCrowdCacheEntry {
    void* pBuffer;
    int nSize;
    int nFrame;
    int nAnimSet;
    int nAnimType;
    int nCurrentAnim;
    int nCurrentFrame;
    int nPeople;
};

struct tCrowdAnimationSet {
    void* pModel;
};

// One entry of the crowd file's model table, its strings and counts read
// out of the file.
struct tCrowdGlobalFileEntry {
    int32_t valid;
    char texName[CROWD_MODEL_TEXTURES][32];
    char modelName[32];
    int32_t numInstances;
    int32_t peoplePerInstance;
    int32_t totalPeople;
};

struct tCrowdGlobalFileInfo {
    tCrowdGlobalFileEntry entry[CROWD_MODEL_ENTRIES];
};

// A path some spectators could follow, as the file holds it: a key count
// and a time (the keys themselves are the file's; nothing walks a path).
struct tCrowdPathFile {
    int32_t numKeys;
    int32_t time;
    uint32_t firstKey;
};
static_assert(sizeof(tCrowdPathFile) == 12, "a crowd path record is 12 bytes");

struct tCrowdPath {
    int nNumKeyFrames;
    int nCurrentTime;
    uint32_t* pKeyFrames;
};

// Reads the model table at byte 20 of a placement chunk: false when an
// entry runs past the chunk or a string does not end inside it (or would
// not fit its field).
bool ReadCrowdGlobalInfo(const uint8_t* chunk, uint32_t size, tCrowdGlobalFileInfo* info);

class tCrowdManager {
public:
    explicit tCrowdManager(const char* crowdFile);
    ~tCrowdManager();
    tCrowdManager(const tCrowdManager&) = delete;
    tCrowdManager& operator=(const tCrowdManager&) = delete;

    tCrowdQuadrant* GetQuadrant(int n) { return n >= 0 && n < nNumQuadrants ? &crowdQuadrant[n] : nullptr; }
    int GetNumQuadrants() const { return nNumQuadrants; }

    // Builds the people from a placement block (the constructor's steps
    // after the load; the bench and the fuzz target drive it directly).
    void Build(const tCrowdSeatBlock& seats);
    bool InitGlobalInfo(const tCrowdSeatBlock& seats);
    void InitCrowdPeople(const tCrowdSeatBlock& seats);

    // Does nothing per frame: the crowd is stepped by its drawing.
    static void crowdManagerTask(tTask* task, float time, float dt);

    int nNumCacheEntries = 0;
    tCrowdCacheEntry cacheEntry[CROWD_CACHE_ENTRIES] = {};
    int nNumAnimSets = 0;
    tCrowdAnimationSet animationSet[CROWD_MODEL_ENTRIES] = {};
    int nNumQuadrants = 0;
    tCrowdQuadrant* crowdQuadrant = nullptr;
    int nTotalNumCrowdPeople = 0;
    tCrowdGlobalFileInfo* globalInfo = nullptr;
    int nNumPaths = 0;
    tCrowdPath* paths = nullptr;
    tTask* pTask = nullptr;

private:
    tCrowdManager() = default;
    friend tCrowdManager* MakeCrowdManagerFromBlock(const tCrowdSeatBlock& seats);
};

// A manager built from a placement block already in memory.
tCrowdManager* MakeCrowdManagerFromBlock(const tCrowdSeatBlock& seats);

extern cCrowdPerson* g_pCrowdPersons;
extern int g_NumberOfCrowdPersons;
extern bMatrix4x4* pPersonMatrix;
extern cCrowdInfoCashed* pCrowdInfoCashed;
extern int g_CashedInfoCnt;
extern cCrowdReplayHandler* pCrowdReplayHandler;

// The quadrant of a seat (millimetres): the ring by height, the sector by the
// angle seen from the rink's centre.
int CrowdQuadrantOf(float x, float y, float z);
// A seat's 16-bit angle from its angle in degrees (one step of 360 brings it
// into 0-360 first).
unsigned short CrowdSeatAngle(float degrees);

// The people, their clocks, the crowd's replay handler and its event
// handler for count spectators.
void AllocateCrowdMemory(int count);
void InitAnglePos();

// Spectator textures: "fan%d" from "stadii\fantex\fan_main\fan%d.ps2", 1-22.
constexpr int CROWD_GENERIC_TEXTURES = 22;
void GetTexName(char* buffer, int number);
void GetTexFileName(char* buffer, int number);
// Nine different numbers out of 1-22.
void GenerateTextureList(int* list);
// The fan-jersey texture of a side ("<abbr>_h" or "<abbr>_a"), and its file
// name; LoadTextExist says whether the file is on the disc.
void LoadFanTextureName(char* buffer, bool home);
extern bool LoadTextExist;
extern char gLoadTextFileName[64];
extern char gHomeFanJerseyTexture[16];
extern char gAwayFanJerseyTexture[16];
bool IsOptionSetToRenderCrowd();
