#include "Global/src/ai/CrowdManager.h"

#include <cctype>
#include <cmath>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/stadium/CrowdSeat.h"

cAnimInfo AnimInfo[NUM_CROWD_ANIMS] = {
    {"_boo1", 0},   {"_boo2", 0},   {"_chr1", 0},   {"_chr2", 0},   {"_idle1", 0},  {"_idle2", 0},  {"_ovb1", 0},
    {"_scls1", 0},  {"_sitstd", 0}, {"_stdsit", 0}, {"u_boo1", 0},  {"u_boo2", 0},  {"u_chr1", 0},  {"u_chr2", 0},
    {"u_chr3", 0},  {"u_chr4", 0},  {"u_idle1", 0}, {"u_idle2", 0}, {"u_ovb1", 0},  {"u_ovb2", 0},  {"u_scls1", 0},
    {"u_sign", 0},  {"u_talk1", 0}, {"u_talk2", 0}, {"u_towel", 0},
};

cCrowdPerson* g_pCrowdPersons = nullptr;
int g_NumberOfCrowdPersons = 0;
bMatrix4x4* pPersonMatrix = nullptr;
cCrowdInfoCashed* pCrowdInfoCashed = nullptr;
int g_CashedInfoCnt = 0;

bool LoadTextExist = false;
char gLoadTextFileName[64] = "";
char gHomeFanJerseyTexture[16] = "";
char gAwayFanJerseyTexture[16] = "";

namespace {

constexpr const char* kCrowdGroup = "crowdtemp";
constexpr unsigned kCrowdLoadFlags = 16;
constexpr int kSectorAngle = 8192;
constexpr float kUpperRingHeight = 3.0f;
constexpr int WAVE_ANGLE_DISPERSION = 910;
constexpr float ANIMATION_MULTIPLIER = 1.0f;
// Teams from this id on have no fan jersey of their own.
constexpr uint32_t kFirstTeamWithoutFans = 31;

int16_t IdleLength() { return AnimInfo[CA_IDLE1].NumFrames; }

} // namespace

const char* ReturnAnimName(unsigned index) { return index < NUM_CROWD_ANIMS ? AnimInfo[index].pName : ""; }

// ---- People ------------------------------------------------------------------

void cCrowdPerson::ResetAnimation()
{
    cCrowdInfoCashed& clock = pCrowdInfoCashed[IndexInCash];
    clock.AnimLen = AnimInfo[Anim].NumFrames;
    // Each spectator keeps its own phase, so a stand that comes into view
    // does not move as one.
    clock.AnimTime = clock.AnimLen > 0 ? static_cast<int16_t>(RandomValue % clock.AnimLen) : 0;
}

void cCrowdPerson::ChangeAnimation(float, bool)
{
    cCrowdInfoCashed& clock = pCrowdInfoCashed[IndexInCash];
    Anim = CA_IDLE1;
    const int16_t length = IdleLength();
    // The idle loops: what ran past the end carries into the next cycle.
    const int over = clock.AnimTime - clock.AnimLen;
    clock.AnimLen = length;
    clock.AnimTime = length > 0 && over >= 0 ? static_cast<int16_t>(over % length) : 0;
}

float cCrowdPerson::GetExcitement() const { return iTeam == 0 ? HomeFans.fExcitement : AwayFans.fExcitement; }

int CrowdQuadrantOf(float x, float y, float z)
{
    const int ring = z > CROWD_UPPER_RING_MM ? 8 : 0;
    return ring + bATan(x, y) / kSectorAngle;
}

unsigned short CrowdSeatAngle(float degrees)
{
    // A damaged file's angle: none at all when it is no number, and within
    // a turn when the one wrap below could not bring it there (the
    // conversion to an integer must not overflow).
    if (!(std::fabs(degrees) <= 720.0f))
        degrees = std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f;
    if (degrees < 0.0f)
        degrees += 360.0f;
    else if (degrees > 360.0f)
        degrees -= 360.0f;
    return static_cast<unsigned short>(static_cast<int>(10430.4f * degrees / 57.11385f));
}

void AllocateCrowdMemory(int count)
{
    RemoveCrowdMemory();
    g_NumberOfCrowdPersons = count;
    g_pCrowdPersons = new cCrowdPerson[count > 0 ? count : 1]();
    pCrowdInfoCashed = new cCrowdInfoCashed[count > 0 ? count : 1]();
    g_CashedInfoCnt = 0;
}

void RemoveCrowdMemory()
{
    delete[] g_pCrowdPersons;
    delete[] pCrowdInfoCashed;
    delete[] pPersonMatrix;
    g_pCrowdPersons = nullptr;
    pCrowdInfoCashed = nullptr;
    pPersonMatrix = nullptr;
    g_CashedInfoCnt = 0;
    g_NumberOfCrowdPersons = 0;
}

void InitAnglePos()
{
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i) {
        cCrowdPerson& p = g_pCrowdPersons[i];
        const bMatrix4x4& m = pPersonMatrix[p.Index];
        p.AnglePos = static_cast<uint16_t>(bATan(m.m41, m.m42) + (p.RandomValue ^ 0x5555) % WAVE_ANGLE_DISPERSION);
    }
}

void InitCrowdAI()
{
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i) {
        cCrowdPerson& p = g_pCrowdPersons[i];
        p.RandomValue = static_cast<uint16_t>(bRandom(10000, &bDefaultSeed));
        p.IndexInCash = static_cast<uint16_t>(g_CashedInfoCnt++);
        p.Anim = CA_IDLE1;
        p.AnimIndex = CA_IDLE1;
        p.ResetAnimation();
    }
}

int UpdateCrowdExcitement(float dt)
{
    if (dt > 0.1f || dt < 0.0f)
        dt = 0.033f;
    return static_cast<int16_t>(16.0f * ANIMATION_MULTIPLIER * 30.0f * dt);
}

void UpdateCrowdAI(float dt)
{
    const int advance = UpdateCrowdExcitement(dt);
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i) {
        cCrowdPerson& p = g_pCrowdPersons[i];
        cCrowdInfoCashed& clock = pCrowdInfoCashed[p.IndexInCash];
        clock.AnimTime = static_cast<int16_t>(clock.AnimTime + advance);
        if (clock.AnimTime >= clock.AnimLen)
            p.ChangeAnimation(p.GetExcitement(), true);
    }
}

// ---- The manager -------------------------------------------------------------

namespace {

// The arena plays without its crowd when the placement file cannot be had;
// the same arena is loaded again for every match, but one line says it.
void ReportMissingCrowd(const char* crowdFile, const char* what)
{
    static char named[64];
    if (bStrICmp(named, crowdFile) == 0)
        return;
    bSNPrintf(named, sizeof named, "%s", crowdFile);
    bReportDataError(crowdFile, what);
}

}  // namespace

tCrowdManager::tCrowdManager(const char* crowdFile)
{
    const bool read = theInventory.LoadFile(crowdFile, kCrowdGroup, kCrowdLoadFlags) != 0;
    Inventory* group = theInventory.FindInventory(kCrowdGroup);
    bPNode* node = group != nullptr ? group->crowd.GetHead() : nullptr;
    const tCrowdSeatBlock* seats =
        node != nullptr && node != group->crowd.EndOfList() ? static_cast<tCrowdSeatBlock*>(node->Object) : nullptr;
    // A file whose chunks were refused has been named by the chunk walk.
    if (!read)
        ReportMissingCrowd(crowdFile, "the file is missing or cannot be read; the arena is played without its crowd");
    else if (seats == nullptr && bFileSize(crowdFile) == 0)
        ReportMissingCrowd(crowdFile, "the file is empty; the arena is played without its crowd");
    // The model table is the renderer's; of it only its presence counts a
    // set here (the renderer has one model for every seat).
    nNumAnimSets = seats != nullptr ? 1 : 0;
    if (nNumAnimSets > 0) {
        nNumQuadrants = CROWD_NUM_QUADRANTS;
        nTotalNumCrowdPeople = static_cast<int>(seats->numPeople);
        nNumPaths = static_cast<int>(seats->numPaths);
        crowdQuadrant = new tCrowdQuadrant[CROWD_NUM_QUADRANTS]();
        InitCrowdPeople(*seats);
    }
    theInventory.FlushInventory(kCrowdGroup);
}

tCrowdManager::~tCrowdManager()
{
    for (int q = 0; q < nNumQuadrants; ++q)
        delete[] crowdQuadrant[q].crowdPerson;
    delete[] crowdQuadrant;
}

void tCrowdManager::InitCrowdPeople(const tCrowdSeatBlock& seats)
{
    const int count = nTotalNumCrowdPeople;
    AllocateCrowdMemory(count);
    pPersonMatrix = new bMatrix4x4[count > 0 ? count : 1]();
    for (int i = 0; i < count; ++i) {
        const tCrowdPersonFile& seat = seats.firstPerson[i];
        ++crowdQuadrant[CrowdQuadrantOf(seat.x, seat.y, seat.z)].nNumCrowdPeople;
    }
    // The people are laid out quadrant by quadrant, so that the crowd's
    // members (made in quadrant order) and g_pCrowdPersons share indices.
    int start = 0;
    for (int q = 0; q < CROWD_NUM_QUADRANTS; ++q) {
        tCrowdQuadrant& quadrant = crowdQuadrant[q];
        quadrant.crowdPerson = new cCrowdPerson*[quadrant.nNumCrowdPeople > 0 ? quadrant.nNumCrowdPeople : 1]();
        quadrant.height = q >= 8 ? kUpperRingHeight : 0.0f;
        quadrant.start = static_cast<uint16_t>((q % 8) * kSectorAngle);
        quadrant.end = static_cast<uint16_t>((q % 8) * kSectorAngle + kSectorAngle);
        for (int k = 0; k < quadrant.nNumCrowdPeople; ++k)
            quadrant.crowdPerson[k] = &g_pCrowdPersons[start + k];
        start += quadrant.nNumCrowdPeople;
        quadrant.nNumCrowdPeople = 0;
    }
    for (int i = 0; i < count; ++i) {
        const tCrowdPersonFile& seat = seats.firstPerson[i];
        const unsigned short a = CrowdSeatAngle(seat.rotAngle);
        const float c = bCos(a), s = bSin(a);
        tCrowdQuadrant& quadrant = crowdQuadrant[CrowdQuadrantOf(seat.x, seat.y, seat.z)];
        cCrowdPerson* person = quadrant.crowdPerson[quadrant.nNumCrowdPeople++];
        // Each seat matrix sits at its person's own index: the renderer walks
        // the people in order every frame, and so walks the matrices in
        // memory order rather than hopping between sectors.
        const int slot = static_cast<int>(person - g_pCrowdPersons);
        pPersonMatrix[slot] = {c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                               seat.x / 1000.0f, seat.y / 1000.0f, seat.z / 1000.0f, 1.0f};
        person->Index = static_cast<uint16_t>(slot);
    }
}

// ---- Textures and options ----------------------------------------------------

void GetTexName(char* buffer, int number) { bSNPrintf(buffer, 16, "fan%d", number); }

void GetTexFileName(char* buffer, int number)
{
    bSNPrintf(buffer, 64, "stadii\\fantex\\fan_main\\fan%d.ps2", number);
}

void GenerateTextureList(int* list)
{
    int pool[CROWD_GENERIC_TEXTURES];
    for (int i = 0; i < CROWD_GENERIC_TEXTURES; ++i)
        pool[i] = i + 1;
    int left = CROWD_GENERIC_TEXTURES;
    for (int k = 0; k < 9; ++k) {
        const int slot = bRandom(left, &bDefaultSeed);
        list[k] = pool[slot];
        pool[slot] = pool[--left];
    }
}

void LoadFanTextureName(char* buffer, bool home)
{
    buffer[0] = '\0';
    gLoadTextFileName[0] = '\0';
    LoadTextExist = false;
    cDBGame* game = cDBGame::mDBGameInstance;
    const tFETeam* team = game != nullptr ? game->GetTeam(home ? eHOME : eAWAY) : nullptr;
    if (team == nullptr || team->id >= kFirstTeamWithoutFans)
        return;
    char abbr[sizeof team->abbr + 1] = {};
    for (size_t i = 0; i < sizeof team->abbr && team->abbr[i] != '\0'; ++i)
        abbr[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(team->abbr[i])));
    bSNPrintf(buffer, 16, "%s%s", abbr, home ? "_h" : "_a");
    bSNPrintf(gLoadTextFileName, sizeof gLoadTextFileName, "stadii\\fantex\\%s.ps2", buffer);
    LoadTextExist = bFileExists(gLoadTextFileName) != 0;
}

bool IsOptionSetToRenderCrowd()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    if (game == nullptr || game->GetGameSettings() == nullptr)
        return gDefaultAdvancedSettings.crowd > 0;
    return game->GetAdvancedSettings()->crowd > 0;
}
