/*
 * Seats an arena's spectators from its placement file and names the textures they can wear. The
 * constructor loads the file into a temporary inventory group, takes the first seat block, reads
 * its model table when it has one, and hands the block to Build, which sets up the paths, the
 * quadrants, the people and their seat matrices. The people, their clocks and their matrices are
 * global arrays indexed by the placement record's number, while a quadrant holds only pointers
 * into the people. Each new crowd therefore replaces the globals that an earlier manager's
 * quadrants point at. The texture functions at the end stand apart from this and read the match's
 * teams and settings.
 */
#include "Global/src/ai/CrowdManager.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/stadium/CrowdSeat.h"

// Name, stands at the end, stands at the start, leans over the boards.
#define CROWD_ROW(name, atEnd, atStart, over) {name, nullptr, 0, 0, atEnd, atStart, over, ca_NoSuchAnim, 1, 1}
// CrowdAnim values index this table, so the rows must keep the order of that enum: row 8,
// "_sitstd", is ca_StandUp, which begins seated and ends standing. The renderer's fields start
// empty, every row plays one cycle, and ca_NoSuchAnim leaves the next animation to the mood.
cAnimInfo AnimInfo[NUM_CROWD_ANIMS] = {
    CROWD_ROW("_boo1", false, false, false),   CROWD_ROW("_boo2", false, false, false),
    CROWD_ROW("_chr1", false, false, false),   CROWD_ROW("_chr2", false, false, false),
    CROWD_ROW("_idle1", false, false, false),  CROWD_ROW("_idle2", false, false, false),
    CROWD_ROW("_ovb1", false, false, true),    CROWD_ROW("_scls1", false, false, false),
    CROWD_ROW("_sitstd", true, false, false),  CROWD_ROW("_stdsit", false, true, false),
    CROWD_ROW("u_boo1", true, true, false),    CROWD_ROW("u_boo2", true, true, false),
    CROWD_ROW("u_chr1", true, true, false),    CROWD_ROW("u_chr2", true, true, false),
    CROWD_ROW("u_chr3", true, true, false),    CROWD_ROW("u_chr4", true, true, false),
    CROWD_ROW("u_idle1", true, true, false),   CROWD_ROW("u_idle2", true, true, false),
    CROWD_ROW("u_ovb1", true, true, true),     CROWD_ROW("u_ovb2", false, true, true),
    CROWD_ROW("u_scls1", true, true, false),   CROWD_ROW("u_sign", false, false, false),
    CROWD_ROW("u_talk1", true, true, false),   CROWD_ROW("u_talk2", true, true, false),
    CROWD_ROW("u_towel", true, true, false),
};
#undef CROWD_ROW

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
constexpr uint32_t kModelTableOffset = 20;
// Teams from this id on have no fan jersey of their own.
constexpr uint32_t kFirstTeamWithoutFans = 31;

} // namespace

const char* ReturnAnimName(unsigned index) { return index < NUM_CROWD_ANIMS ? AnimInfo[index].pName : ""; }

// The result indexes crowdQuadrant, so the angle has to lie in 0-65535 for the sector to come out
// as 0-7. A quarter turn, 16384, is sector 2, or quadrant 10 in the upper ring. A seat at exactly
// 3000 mm still counts as the lower ring.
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
    // For example -90 becomes 270 and gives 49308. An angle of exactly 360 passes both tests
    // unchanged and gives 65744, which is more than sixteen bits hold; going through int first
    // keeps the conversion from float defined, and the second cast wraps it to 208.
    if (degrees < 0.0f)
        degrees += 360.0f;
    else if (degrees > 360.0f)
        degrees -= 360.0f;
    // The divisor is not the radian's 57.29578: the seats of the arenas'
    // files were laid out with this one, so it stays.
    return static_cast<unsigned short>(static_cast<int>(10430.4f * degrees / 57.11385f));
}

void AllocateCrowdMemory(int count)
{
    // The pointers below are overwritten, so the previous crowd has to be let go before the new
    // arrays are made.
    RemoveCrowdMemory();
    if (count < 0)
        count = 0;
    g_NumberOfCrowdPersons = count;
    // A new crowd starts its clock afresh.
    tDelta = 0.0f;
    tDeltaFixed = 0;
    // At least one element is allocated, so the arrays exist even for an empty arena, and the
    // trailing parentheses zero every record.
    g_pCrowdPersons = new cCrowdPerson[count > 0 ? count : 1]();
    pCrowdInfoCashed = new cCrowdInfoCashed[count > 0 ? count : 1]();
    g_CashedInfoCnt = 0;
    // An existing handler is kept, so it is not linked into the replay interface a second time.
    if (pCrowdReplayHandler == nullptr) {
        pCrowdReplayHandler = new cCrowdReplayHandler();
        tReplayInterface::LinkHandler(pCrowdReplayHandler);
    }
    if (pEventManager != nullptr && pCrowdEventHandler == nullptr)
        pCrowdEventHandler = pEventManager->AddEventHandler(CrowdEventHandler, 0, ED_CROWD, 1);
}

// Spreads the people around the wave: each gets the angle of the seat plus a fixed offset of
// 0-909, just under five degrees, so neighbours do not rise in step. A RandomValue of 0 gives
// 21845 % 910 = 5. The seat matrices and the random values must be in place before this runs, and
// the cast wraps an angle that passes a full turn.
void InitAnglePos()
{
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i) {
        cCrowdPerson& p = g_pCrowdPersons[i];
        const bMatrix4x4& m = pPersonMatrix[p.Index];
        p.AnglePos = static_cast<uint16_t>(bATan(m.m41, m.m42) + (p.RandomValue ^ 0x5555) % WAVE_ANGLE_DISPERSION);
    }
}

// ---- The placement file ------------------------------------------------------

namespace {

// A NUL-terminated string at *at inside the chunk, copied into field; false
// when it does not end inside the chunk or would not fit.
bool ReadName(const uint8_t* chunk, uint32_t size, uint32_t* at, char* field, size_t fieldSize)
{
    // The search covers only the bytes left in the chunk, and *at moves on only after a successful
    // copy.
    const void* nul = *at < size ? std::memchr(chunk + *at, 0, size - *at) : nullptr;
    if (nul == nullptr)
        return false;
    const size_t length = static_cast<const uint8_t*>(nul) - (chunk + *at);
    // A length equal to the field size is refused too, since the terminator needs a byte: a
    // 32-byte field takes 31 characters.
    if (length >= fieldSize)
        return false;
    std::memcpy(field, chunk + *at, length + 1);
    *at += static_cast<uint32_t>(length + 1);
    return true;
}

bool ReadWord(const uint8_t* chunk, uint32_t size, uint32_t* at, int32_t* word)
{
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (*at > size || size - *at < 4)
        return false;
    std::memcpy(word, chunk + *at, 4);
    *at += 4;
    return true;
}

// The arena plays without its crowd when the placement file cannot be had;
// the same arena is loaded again for every match, but one line says it.
void ReportMissingCrowd(const char* crowdFile, const char* what)
{
    // Only the latest name is remembered, so an arena is reported again once another one has been
    // reported in between.
    static char named[64];
    if (bStrICmp(named, crowdFile) == 0)
        return;
    bSNPrintf(named, sizeof named, "%s", crowdFile);
    bReportDataError(crowdFile, what);
}

} // namespace

// Each of the eight entries is a flag word, five texture names, a model name and three counts. The
// names vary in length, so an entry is found only by reading all those before it, and entries
// marked invalid are read in full too. After a false return info may be partly filled.
bool ReadCrowdGlobalInfo(const uint8_t* chunk, uint32_t size, tCrowdGlobalFileInfo* info)
{
    *info = {};
    uint32_t at = kModelTableOffset;
    for (tCrowdGlobalFileEntry& e : info->entry) {
        if (!ReadWord(chunk, size, &at, &e.valid))
            return false;
        for (char* name : e.texName)
            if (!ReadName(chunk, size, &at, name, sizeof e.texName[0]))
                return false;
        if (!ReadName(chunk, size, &at, e.modelName, sizeof e.modelName))
            return false;
        // The counts start at the next multiple of four from the chunk's start: a name that ends
        // at 61 puts them at 64.
        at = (at + 3u) & ~3u;
        if (!ReadWord(chunk, size, &at, &e.numInstances) || !ReadWord(chunk, size, &at, &e.peoplePerInstance) ||
            !ReadWord(chunk, size, &at, &e.totalPeople))
            return false;
    }
    return true;
}

// ---- The manager -------------------------------------------------------------

void tCrowdManager::crowdManagerTask(tTask*, float, float) {}

tCrowdManager::tCrowdManager(const char* crowdFile)
{
    nNumCacheEntries = CROWD_CACHE_ENTRIES;
    if (pTaskManager != nullptr) {
        pTask = pTaskManager->CreateTask(crowdManagerTask, " crowdManager ", 19, nTS_INGAME);
        if (pTask != nullptr)
            pTask->lTaskParameter[0] = reinterpret_cast<uintptr_t>(this);
    }
    const bool read = theInventory.LoadFile(crowdFile, kCrowdGroup, kCrowdLoadFlags) != 0;
    Inventory* group = theInventory.FindInventory(kCrowdGroup);
    // An empty list can give its end marker instead of null, so both are tested before the node's
    // object is used.
    bPNode* node = group != nullptr ? group->crowd.GetHead() : nullptr;
    const tCrowdSeatBlock* seats =
        node != nullptr && node != group->crowd.EndOfList() ? static_cast<tCrowdSeatBlock*>(node->Object) : nullptr;
    // A file whose chunks were refused has been named by the chunk walk.
    if (!read)
        ReportMissingCrowd(crowdFile, "the file is missing or cannot be read; the arena is played without its crowd");
    else if (seats == nullptr && bFileSize(crowdFile) == 0)
        ReportMissingCrowd(crowdFile, "the file is empty; the arena is played without its crowd");
    if (seats != nullptr) {
        // Only a block whose numHelpers is 1 has its model table read. A table that fails is
        // reported, but the people are still seated.
        if (seats->numHelpers == 1 && !InitGlobalInfo(*seats))
            ReportMissingCrowd(crowdFile, "the crowd's model table runs past its chunk; the table is left out");
        Build(*seats);
    }
    // The flush must follow Build, which reads seats straight out of this group and copies
    // whatever it keeps.
    theInventory.FlushInventory(kCrowdGroup);
}

// Takes the constructor's steps without the load, the task or the reports; a model table that
// cannot be read is passed over in silence. The caller owns the manager.
tCrowdManager* MakeCrowdManagerFromBlock(const tCrowdSeatBlock& seats)
{
    tCrowdManager* m = new tCrowdManager();
    m->nNumCacheEntries = CROWD_CACHE_ENTRIES;
    if (seats.numHelpers == 1)
        m->InitGlobalInfo(seats);
    m->Build(seats);
    return m;
}

// Has to run before Build, which counts the valid entries in globalInfo and then deletes it. On
// failure globalInfo keeps its former value.
bool tCrowdManager::InitGlobalInfo(const tCrowdSeatBlock& seats)
{
    // The table lies between the header and the first person record.
    uint32_t size = seats.payloadSize;
    const uint8_t* people = reinterpret_cast<const uint8_t*>(seats.firstPerson);
    // The first person record bounds the table only when it lies inside the payload and beyond the
    // table's start; otherwise the whole payload is the limit.
    if (people > seats.payload + kModelTableOffset && people <= seats.payload + seats.payloadSize)
        size = static_cast<uint32_t>(people - seats.payload);
    tCrowdGlobalFileInfo* info = new tCrowdGlobalFileInfo();
    if (!ReadCrowdGlobalInfo(seats.payload, size, info)) {
        delete info;
        return false;
    }
    globalInfo = info;
    return true;
}

void tCrowdManager::Build(const tCrowdSeatBlock& seats)
{
    // Each valid model entry is a set for the renderer to fill; a file
    // that names none still seats its people with one.
    nNumAnimSets = 0;
    if (globalInfo != nullptr)
        for (const tCrowdGlobalFileEntry& e : globalInfo->entry)
            nNumAnimSets += e.valid != 0 && nNumAnimSets < CROWD_MODEL_ENTRIES;
    if (nNumAnimSets == 0)
        nNumAnimSets = 1;
    nNumQuadrants = CROWD_NUM_QUADRANTS;
    nTotalNumCrowdPeople = static_cast<int>(seats.numPeople);
    // The records the chunk really holds; keys are the file's own business.
    const uint32_t fit = seats.pathBytes / sizeof(tCrowdPathFile);
    // A path count the chunk cannot hold drops all the paths instead of shortening the list: 36
    // bytes hold three records, so a claim of four leaves none.
    nNumPaths = static_cast<int>(seats.numPaths <= fit ? seats.numPaths : 0);
    if (nNumPaths > 0) {
        paths = new tCrowdPath[nNumPaths]();
        for (int i = 0; i < nNumPaths; ++i) {
            tCrowdPathFile record;
            std::memcpy(&record, seats.firstPath + i * sizeof record, sizeof record);
            paths[i].nNumKeyFrames = record.numKeys;
            paths[i].nCurrentTime = record.time;
            paths[i].pKeyFrames = nullptr;
        }
    }
    // The zeroed counts are needed by InitCrowdPeople, which adds to them.
    crowdQuadrant = new tCrowdQuadrant[CROWD_NUM_QUADRANTS]();
    InitCrowdPeople(seats);
    // The placement data is not kept.
    delete globalInfo;
    globalInfo = nullptr;
}

// Frees the quadrants' pointer arrays but not the people in them, who belong to the global array
// that RemoveCrowdMemory looks after.
tCrowdManager::~tCrowdManager()
{
    for (int q = 0; q < nNumQuadrants; ++q)
        delete[] crowdQuadrant[q].crowdPerson;
    delete[] crowdQuadrant;
    for (int i = 0; i < nNumPaths; ++i)
        delete[] paths[i].pKeyFrames;
    delete[] paths;
    delete globalInfo;
    if (pTask != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(pTask);
    pTask = nullptr;
}

void tCrowdManager::InitCrowdPeople(const tCrowdSeatBlock& seats)
{
    const int count = nTotalNumCrowdPeople;
    AllocateCrowdMemory(count);
    pPersonMatrix = new bMatrix4x4[count > 0 ? count : 1]();
    // The first pass only counts, so that each quadrant's pointer array can be made to size. The
    // second pass must choose quadrants by the same function, or it would write past those arrays.
    for (int i = 0; i < count; ++i) {
        const tCrowdPersonFile& seat = seats.firstPerson[i];
        ++crowdQuadrant[CrowdQuadrantOf(seat.x, seat.y, seat.z)].nNumCrowdPeople;
    }
    for (int q = 0; q < CROWD_NUM_QUADRANTS; ++q) {
        tCrowdQuadrant& quadrant = crowdQuadrant[q];
        quadrant.crowdPerson = new cCrowdPerson*[quadrant.nNumCrowdPeople > 0 ? quadrant.nNumCrowdPeople : 1]();
        quadrant.height = q >= 8 ? kUpperRingHeight : 0.0f;
        quadrant.start = static_cast<uint16_t>((q % 8) * kSectorAngle);
        // For the last sector of a ring the sum is 65536, which wraps to 0 in sixteen bits, so end
        // can be smaller than start.
        quadrant.end = static_cast<uint16_t>((q % 8) * kSectorAngle + kSectorAngle);
        // The count starts again from zero because the second pass uses it as the next free slot.
        quadrant.nNumCrowdPeople = 0;
    }
    // The people stand in the order of the records: a person's number is
    // its record's, and so is its seat matrix.
    for (int i = 0; i < count; ++i) {
        const tCrowdPersonFile& seat = seats.firstPerson[i];
        const unsigned short a = CrowdSeatAngle(seat.rotAngle);
        const float c = bCos(a), s = bSin(a);
        // A turn about the vertical axis, with the seat's position in the last row, brought from
        // millimetres to metres.
        pPersonMatrix[i] = {c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                            seat.x / 1000.0f, seat.y / 1000.0f, seat.z / 1000.0f, 1.0f};
        cCrowdPerson* person = &g_pCrowdPersons[i];
        person->Index = static_cast<uint16_t>(i);
        tCrowdQuadrant& quadrant = crowdQuadrant[CrowdQuadrantOf(seat.x, seat.y, seat.z)];
        quadrant.crowdPerson[quadrant.nNumCrowdPeople++] = person;
    }
}

// ---- Textures and options ----------------------------------------------------

void GetTexName(char* buffer, int number) { bSNPrintf(buffer, 16, "fan%d", number); }

void GetTexFileName(char* buffer, int number)
{
    bSNPrintf(buffer, 64, "stadii\\fantex\\fan_main\\fan%d.ps2", number);
}

// Draws without repeats by filling the used slot with the last number still in the pool. If the
// first draw hits slot 4, the list gets 5, slot 4 then holds 22 and 21 numbers remain. The list
// needs room for nine.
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

// The buffer needs 16 bytes and comes back empty when there is no team or the team has no fan
// jersey. The file name and LoadTextExist are shared by both sides, so they must be used before
// the other side is asked for.
void LoadFanTextureName(char* buffer, bool home)
{
    buffer[0] = '\0';
    gLoadTextFileName[0] = '\0';
    LoadTextExist = false;
    cDBGame* game = cDBGame::mDBGameInstance;
    const tFETeam* team = game != nullptr ? game->GetTeam(home ? eHOME : eAWAY) : nullptr;
    if (team == nullptr || team->id >= kFirstTeamWithoutFans)
        return;
    // The abbreviation may fill its field without a terminator; the extra zeroed byte supplies
    // one. "ABC" at home becomes "abc_h".
    char abbr[sizeof team->abbr + 1] = {};
    for (size_t i = 0; i < sizeof team->abbr && team->abbr[i] != '\0'; ++i)
        abbr[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(team->abbr[i])));
    bSNPrintf(buffer, 16, "%s%s", abbr, home ? "_h" : "_a");
    bSNPrintf(gLoadTextFileName, sizeof gLoadTextFileName, "stadii\\fantex\\%s.ps2", buffer);
    LoadTextExist = bFileExists(gLoadTextFileName) != 0;
}

// The default settings decide until a game with its own settings exists.
bool IsOptionSetToRenderCrowd()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    if (game == nullptr || game->GetGameSettings() == nullptr)
        return gDefaultAdvancedSettings.crowd > 0;
    return game->GetAdvancedSettings()->crowd > 0;
}
