// The spectators of an arena: the crowd placement read from the arena's
// crowd file, the sixteen sectors of the stands, each person's seat matrix
// and record, and the shared animation clock. Mood and animation choice are
// kept to their least: every spectator plays "_idle1" from its own phase.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

// One spectator animation row, shared with the crowd renderer, which writes
// NumFrames (sixteenths of a frame).
struct cAnimInfo {
    const char* pName;
    int16_t NumFrames;
};

constexpr int NUM_CROWD_ANIMS = 25;
extern cAnimInfo AnimInfo[NUM_CROWD_ANIMS];

enum CrowdAnim : uint8_t {
    CA_BOO1, CA_BOO2, CA_CHR1, CA_CHR2, CA_IDLE1, CA_IDLE2, CA_OVB1, CA_SCLS1, CA_SITSTD, CA_STDSIT,
    CA_U_BOO1, CA_U_BOO2, CA_U_CHR1, CA_U_CHR2, CA_U_CHR3, CA_U_CHR4, CA_U_IDLE1, CA_U_IDLE2, CA_U_OVB1,
    CA_U_OVB2, CA_U_SCLS1, CA_U_SIGN, CA_U_TALK1, CA_U_TALK2, CA_U_TOWEL,
};

// The pName of that row; "" past the table.
const char* ReturnAnimName(unsigned index);

// One entry of the shared animation clock, in sixteenths of a frame.
struct cCrowdInfoCashed {
    int16_t AnimTime;
    int16_t AnimLen;
};

struct cAnimHistory {
    uint8_t Anims[7];
    uint8_t ReplayIndex;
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
    uint16_t Index;          // the seat matrix in pPersonMatrix
    cAnimHistory AnimHistory;
    uint16_t AnglePos;

    // Back to the start of the current animation (at the person's own phase).
    void ResetAnimation();
    // The next animation once the current one has run out.
    void ChangeAnimation(float excitement, bool);
    float GetExcitement() const;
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

class tCrowdManager {
public:
    explicit tCrowdManager(const char* crowdFile);
    ~tCrowdManager();
    tCrowdManager(const tCrowdManager&) = delete;
    tCrowdManager& operator=(const tCrowdManager&) = delete;

    tCrowdQuadrant* GetQuadrant(int n) { return n >= 0 && n < nNumQuadrants ? &crowdQuadrant[n] : nullptr; }
    int GetNumQuadrants() const { return nNumQuadrants; }

    int nNumAnimSets = 0;
    int nNumQuadrants = 0;
    tCrowdQuadrant* crowdQuadrant = nullptr;
    int nTotalNumCrowdPeople = 0;
    int nNumPaths = 0;

private:
    void InitCrowdPeople(const struct tCrowdSeatBlock& seats);
};

extern cCrowdPerson* g_pCrowdPersons;
extern int g_NumberOfCrowdPersons;
extern bMatrix4x4* pPersonMatrix;
extern cCrowdInfoCashed* pCrowdInfoCashed;
extern int g_CashedInfoCnt;

// The quadrant of a seat (millimetres): the ring by height, the sector by the
// angle seen from the rink's centre.
int CrowdQuadrantOf(float x, float y, float z);
// A seat's 16-bit angle from its angle in degrees (one step of 360 brings it
// into 0-360 first).
unsigned short CrowdSeatAngle(float degrees);

void AllocateCrowdMemory(int count);
void InitAnglePos();
void InitCrowdAI();
// The crowd's frame: every spectator's clock moves on.
void UpdateCrowdAI(float dt);
// The frame's animation advance in sixteenths of a frame.
int UpdateCrowdExcitement(float dt);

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
