/*
 * Builds the in-memory player table from the players file and hands out, creates and deletes the
 * records in it. The constructor converts the loaded image in place, marks the spare slots behind
 * it empty, and then runs the check and prepare pass that ReloadDatabase also uses. A player is
 * reached either by table index or by uid; deleting empties a slot without moving the others, so
 * indices stay put. Every creating call ends in CreateInSlot, which takes the first empty spare
 * slot. The static helpers work out ratings and hash names for faces.
 */
#include "Global/src/db/DBPlayers.h"

#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBRosters.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"

// Set by the constructor and cleared by the destructor of the same object, so it is null before
// the table is built and after it is gone.
cDBPlayers* cDBPlayers::mDBPlayersInstance = nullptr;

// Values follow tFEStyle: speed, checking, balance, aggression, passing, shooting, stamina. This
// one gives speed 25, checking 42, aggression 50, passing 21 and shooting 28. Balance and stamina
// are 0 in all the styles, and CalcBaseAttributes does not read them.
const tFEStyle gEnforcerStyle = {25, 42, 0, 50, 21, 28, 0};
const tFEStyle gGrinderStyle = {27, 50, 0, 40, 29, 20, 0};
const tFEStyle gSpeedsterStyle = {50, 20, 0, 20, 33, 31, 0};
const tFEStyle gSniperStyle = {35, 20, 0, 19, 31, 50, 0};
const tFEStyle gPlaymakerStyle = {36, 23, 0, 20, 50, 32, 0};
const tFEStyle gAllaroundPlayerStyle = {33, 32, 0, 32, 32, 32, 0};
const tFEStyle gPowerforwardStyle = {29, 37, 0, 30, 25, 39, 0};
const tFEStyle gDefensiveStyle = {35, 45, 0, 31, 31, 20, 0};
const tFEStyle gOffensiveStyle = {45, 20, 0, 20, 21, 45, 0};
const tFEStyle gPositionalStyle = {50, 22, 0, 10, 26, 28, 0};
const tFEStyle gButterflyStyle = {26, 21, 0, 25, 33, 50, 0};
const tFEStyle gStandupStyle = {30, 24, 0, 23, 50, 20, 0};
const tFEStyle gPuckhandlerStyle = {30, 50, 0, 28, 24, 35, 0};
const tFEStyle gGrittyStyle = {27, 37, 0, 50, 33, 29, 0};
const tFEStyle gAllaroundGoalieStyle = {32, 32, 0, 32, 32, 32, 0};

// A skater record's playStyle is an index into this list, so the order is part of the file and
// save data: moving an entry changes the style of stored players.
const tFEStyle* const gPlayerStyles[NUM_PLAYER_STYLES] = {
    &gEnforcerStyle,        &gGrinderStyle,      &gSpeedsterStyle, &gSniperStyle,    &gPlaymakerStyle,
    &gAllaroundPlayerStyle, &gPowerforwardStyle, &gDefensiveStyle, &gOffensiveStyle,
};
// Indexed by playStyle for goalies only. The same number means another style for a skater, so
// position must be known before playStyle is read.
const tFEStyle* const gGoalieStyles[NUM_GOALIE_STYLES] = {
    &gPositionalStyle, &gButterflyStyle, &gStandupStyle, &gPuckhandlerStyle, &gGrittyStyle, &gAllaroundGoalieStyle,
};

// CalcOverall divides by the sum of the weights, so only their proportions matter. Skater weights
// add up to 11, goalie weights to 13.
float gPlayerSpeedWeighting = 4.0f;
float gPlayerPassingWeighting = 2.0f;
float gPlayerShootingWeighting = 2.0f;
float gPlayerCheckingWeighting = 2.0f;
float gPlayerToughnessWeighting = 1.0f;
float gGoalieSpeedWeighting = 3.0f;
float gGoaliePassingWeighting = 3.0f;
float gGoalieShootingWeighting = 3.0f;
float gGoalieCheckingWeighting = 3.0f;
float gGoalieToughnessWeighting = 1.0f;

namespace {

// Players whom the commentary calls by another recorded name, by uid.
// The shipped game's list has 348 such pairs, which belong to its speech
// data and are not known to us: only these three are. Every player not
// listed keeps his uid as his spoken-name id.
struct tNicknamePair {
    // Matched against tFEPlayer::uid by SetPlayerNicknameID; the first matching pair wins.
    uint16_t uid;
    // Need not be unique: uids 3589 and 3715 both lead to 13.
    uint16_t nicknameID;
};
const tNicknamePair kNicknamePairs[] = {
    {3589, 13},
    {3612, 29},
    {3715, 13},
};

void TrimOneTrailingBlank(char* text)
{
    // The text must already be terminated, which CheckDefaultRecord sees to before any record is
    // trimmed.
    int n = bStrLen(text);
    // The length test keeps an empty text from reading the byte before it. Two trailing blanks
    // leave one.
    if (n > 0 && text[n - 1] == ' ')
        text[n - 1] = 0;
}

// Records also arrive from saves: their texts are cut to their fields.
void TerminateTexts(tFEPlayer* p)
{
    // A text that fills its field loses its last character: 17 letters in lastName keep 16.
    // Shorter texts with their own terminator are unchanged.
    p->lastName[sizeof p->lastName - 1] = 0;
    p->firstName[sizeof p->firstName - 1] = 0;
    p->initial[sizeof p->initial - 1] = 0;
}

// ReloadDatabase reads this path and the data error reports name it; the constructor opens the
// name it is given.
constexpr const char* kPlayersFile = "fe\\players.db";

}  // namespace

// Fields are read one after another with no seeking, so the order of these calls is the file
// layout. It must match WriteFEPlayer call for call, and the sizes add up to 140 bytes.
void ReadFEPlayer(const uint8_t* in, tFEPlayer* out)
{
    cDBByteReader r(in);
    out->uid = r.U16();
    out->nicknameID = r.U16();
    // The three texts are copied raw and may lack a terminator. TerminateTexts has to run before
    // they are used as strings.
    r.Bytes(out->lastName, 17);
    r.Bytes(out->firstName, 17);
    r.Bytes(out->initial, 6);
    out->jerseyNum = r.U8();
    out->position = r.U8();
    out->country = r.U8();
    out->fantasyPlayer = r.U8();
    out->heightCm = r.U8();
    out->heightIn = r.U8();
    out->weightKg = r.U16();
    out->weightLbs = r.U16();
    out->leftRight = r.U8();
    out->skinColor = r.U8();
    out->playStyle = r.U8();
    out->overall = r.U8();
    r.Bytes(out->speed, 3);
    r.Bytes(out->balance, 3);
    r.Bytes(out->passing, 3);
    r.Bytes(out->checking, 3);
    r.Bytes(out->shooting, 3);
    r.Bytes(out->aggressive, 3);
    r.Bytes(out->stamina, 3);
    out->visor = r.U8();
    out->stick = r.U8();
    out->jerseyStyle = r.U8();
    out->sockStyle = r.U8();
    out->northAmerican = r.U8();
    out->headType = r.U8();
    out->skates = r.U8();
    out->headID = r.U8();
    out->favoriteShot = r.U8();
    r.Bytes(out->equipment, 8);
    out->faceID = r.U32();
    out->portraitID = r.U32();
    r.Bytes(out->packedMorph, 8);
    r.Bytes(out->packedJoint, 28);
}

// The mirror of ReadFEPlayer: a field added, dropped or moved here must change there too, or every
// later field is read from the wrong offset. The out buffer needs room for 140 bytes.
void WriteFEPlayer(const tFEPlayer& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U16(in.uid);
    w.U16(in.nicknameID);
    w.Bytes(in.lastName, 17);
    w.Bytes(in.firstName, 17);
    w.Bytes(in.initial, 6);
    w.U8(in.jerseyNum);
    w.U8(in.position);
    w.U8(in.country);
    w.U8(in.fantasyPlayer);
    w.U8(in.heightCm);
    w.U8(in.heightIn);
    w.U16(in.weightKg);
    w.U16(in.weightLbs);
    w.U8(in.leftRight);
    w.U8(in.skinColor);
    w.U8(in.playStyle);
    w.U8(in.overall);
    w.Bytes(in.speed, 3);
    w.Bytes(in.balance, 3);
    w.Bytes(in.passing, 3);
    w.Bytes(in.checking, 3);
    w.Bytes(in.shooting, 3);
    w.Bytes(in.aggressive, 3);
    w.Bytes(in.stamina, 3);
    w.U8(in.visor);
    w.U8(in.stick);
    w.U8(in.jerseyStyle);
    w.U8(in.sockStyle);
    w.U8(in.northAmerican);
    w.U8(in.headType);
    w.U8(in.skates);
    w.U8(in.headID);
    w.U8(in.favoriteShot);
    w.Bytes(in.equipment, 8);
    w.U32(in.faceID);
    w.U32(in.portraitID);
    w.Bytes(in.packedMorph, 8);
    w.Bytes(in.packedJoint, 28);
}

// Default players keep uids below the created players' ranges, so there
// cannot be more of them than uids there.
cDBPlayers::cDBPlayers(const char* name)
    : cDB(name, NUM_CREATED_PLAYERS * FE_PLAYER_SIZE, false, FE_PLAYER_SIZE, static_cast<int>(CREATED_PLAYER_UID))
{
    mDBPlayersInstance = this;
    // Whole records only: the division drops a partial record at the end of the file.
    mDefaultPlayerCount = mFileLength / FE_PLAYER_SIZE;
    // The table is the image itself: records are converted in place, one
    // at a time through a copy.
    mPlayerDB = reinterpret_cast<tFEPlayer*>(mDBFile);
    for (int i = 0; i < mDefaultPlayerCount; ++i) {
        tFEPlayer record;
        // A file record and a tFEPlayer are both 140 bytes, so writing entry i never touches the
        // unread record i + 1.
        ReadFEPlayer(mDBFile + i * FE_PLAYER_SIZE, &record);
        mPlayerDB[i] = record;
    }
    // 0xFF in every byte makes uid 0xFFFF, the mark of an empty slot, so the spare slots start out
    // free.
    bMemSet(&mPlayerDB[mDefaultPlayerCount], 0xFF, NUM_CREATED_PLAYERS * FE_PLAYER_SIZE);
    mBackupPlayerDB = static_cast<tFEPlayer*>(bMalloc(NUM_CREATED_PLAYERS * FE_PLAYER_SIZE, 0x10));
    bMemSet(mBackupPlayerDB, 0xFF, NUM_CREATED_PLAYERS * FE_PLAYER_SIZE);
    cDBMemUsage::mMemUsage += NUM_CREATED_PLAYERS * FE_PLAYER_SIZE;
    // Runs once all records are converted, because repeated uids can only be found by going
    // through the whole table.
    PrepareDefaultRecords();
    mDBLoaded = 1;
}

void cDBPlayers::PrepareDefaultRecords()
{
    // Rosters, lines and saves name a player by his uid: a second record
    // with the same uid could never be found, and a player without a name
    // is no player. Both are refused, and counted on one line rather than
    // one each, since a damaged file holds thousands.
    static uint8_t seen[CREATED_PLAYER_UID / 8];
    bMemSet(seen, 0, sizeof seen);
    int repeated = 0, nameless = 0, kept = 0;
    for (int i = 0; i < mDefaultPlayerCount; ++i) {
        // Also guarantees a uid below 0x4000, which keeps the bitmap index below in bounds.
        if (!CheckDefaultRecord(i))
            continue;
        tFEPlayer* p = &mPlayerDB[i];
        const unsigned uid = p->uid;
        // Uid 13 lives in byte 1, bit 5.
        const bool again = (seen[uid / 8] >> (uid % 8)) & 1;
        if (again || p->lastName[0] == '\0') {
            // A record that is both repeated and nameless counts once, as repeated.
            repeated += again;
            nameless += !again;
            bMemSet(p, 0xFF, FE_PLAYER_SIZE);
            continue;
        }
        // Marked only for a record that is kept: a nameless one does not block a later named
        // player with the same uid.
        seen[uid / 8] = static_cast<uint8_t>(seen[uid / 8] | 1u << (uid % 8));
        PrepareDefaultRecord(p);
        ++kept;
    }
    // With no player left the manager stops the program, naming the file.
    if (repeated + nameless > 0 && kept > 0) {
        char what[160];
        if (repeated > 0 && nameless > 0)
            bSNPrintf(what, sizeof what, "%d player records repeat an earlier player's uid and %d have no name; refused",
                      repeated, nameless);
        else if (repeated > 0)
            bSNPrintf(what, sizeof what, "%d player records repeat an earlier player's uid; refused", repeated);
        else
            bSNPrintf(what, sizeof what, "%d player records have no name; refused", nameless);
        bReportDataError(kPlayersFile, what);
    }
}

void cDBPlayers::ReloadDatabase()
{
    // The table is the image the players were first read into: the file
    // comes again into a block of its own, which goes once it is read.
    uint8_t* const table = mDBFile;
    // These members describe the live table, and loading the file again replaces them. They are
    // saved here and put back below.
    const int32_t length = mFileLength;
    const int32_t extra = mExtraAllocation;
    const uint8_t state = mFileState;
    // The second image is only read from and then freed, so it needs no room for created players.
    mExtraAllocation = 0;
    uint32_t records = 0;
    const uint8_t* image =
        LoadDBFileAgain(kPlayersFile, FE_PLAYER_SIZE, static_cast<uint32_t>(mDefaultPlayerCount), &records);
    // Clears default and created slots alike. If the file now yields fewer records than before,
    // the rest stay empty and are skipped by the checks.
    bMemSet(mPlayerDB, 0xFF, GetTableSize() * FE_PLAYER_SIZE);
    for (uint32_t i = 0; i < records; ++i)
        ReadFEPlayer(image + i * FE_PLAYER_SIZE, &mPlayerDB[i]);
    // Has to come before mDBFile is restored: the block to free is the second image, not the table
    // that mPlayerDB points into.
    FreeDBFile();
    mDBFile = table;
    mFileLength = length;
    mExtraAllocation = extra;
    mFileState = state;
    // Both counts go back to zero because the fill above emptied every created slot.
    mCustomPlayerCount = 0;
    mSeasonCreatedPlayerCount = 0;
    PrepareDefaultRecords();
}

cDBPlayers::~cDBPlayers()
{
    // Another instance may have taken over the pointer since; only the current one clears it.
    if (mDBPlayersInstance == this)
        mDBPlayersInstance = nullptr;
    bFree(mBackupPlayerDB);
}

bool cDBPlayers::CheckDefaultRecord(int index)
{
    tFEPlayer* p = &mPlayerDB[index];
    char what[96];
    // An empty record is normal and gets no report. Filling it again wipes whatever its other
    // fields held.
    if (p->uid == DB_EMPTY_UID) {
        bMemSet(p, 0xFF, FE_PLAYER_SIZE);
        return false;
    }
    // The created players' uid ranges start at 0x4000; a default player up
    // there would be taken for one of them.
    if (p->uid >= CREATED_PLAYER_UID || p->position >= ePOSITION_COUNT) {
        bSNPrintf(what, sizeof what, "player record %d (uid %u, position %u) refused", index, p->uid,
                  p->position);
        bReportDataError(kPlayersFile, what);
        bMemSet(p, 0xFF, FE_PLAYER_SIZE);
        return false;
    }
    // The limit depends on position, which is why position was checked first: style 7 is valid for
    // a skater but becomes 0 for a goalie.
    int styles = p->IsGoalie() ? NUM_GOALIE_STYLES : NUM_PLAYER_STYLES;
    if (p->playStyle >= styles) {
        bSNPrintf(what, sizeof what, "player record %d: play style %u out of range, set to 0", index, p->playStyle);
        bReportDataError(kPlayersFile, what);
        p->playStyle = 0;
    }
    TerminateTexts(p);
    return true;
}

// Expects a record that passed CheckDefaultRecord. The blanks are trimmed before the face key is
// built, since a trailing blank would change the hash.
void cDBPlayers::PrepareDefaultRecord(tFEPlayer* p)
{
    CalcOverall(p);
    TrimOneTrailingBlank(p->lastName);
    TrimOneTrailingBlank(p->firstName);
    // The uid is the default, and SetPlayerNicknameID then replaces it for listed players: uid
    // 3612 ends up with 29.
    p->nicknameID = p->uid;
    SetPlayerNicknameID(p);
    p->headID = 255;
    bMemSet(p->packedMorph, 0, sizeof p->packedMorph);
    bMemSet(p->packedJoint, 0, sizeof p->packedJoint);
    char face[40];
    // Both names are at most 16 characters after termination, so the key needs 34 bytes with its
    // terminator and is never cut.
    bSNPrintf(face, sizeof face, "%s_%s", p->lastName, p->firstName);
    p->faceID = BuildHash(face);
    // The first call has already folded the buffer, and folding it again changes nothing, so both
    // ids get the same value.
    p->portraitID = BuildHash(face);
}

// Copies *p into the first empty spare slot and returns its table index, or DB_PLAYER_TABLE_FULL.
// The new uid is the range base plus the slot number: slot 5 with base 0x4000 gives 0x4005. With
// 756 slots the last one is 0x42F3, so the three ranges do not meet.
int cDBPlayers::CreateInSlot(tFEPlayer* p, uint32_t uidBase)
{
    if (mCustomPlayerCount >= NUM_CREATED_PLAYERS)
        return static_cast<int>(DB_PLAYER_TABLE_FULL);
    tFEPlayer* spare = &mPlayerDB[mDefaultPlayerCount];
    for (int slot = 0; slot < NUM_CREATED_PLAYERS; ++slot) {
        if (spare[slot].uid != DB_EMPTY_UID)
            continue;
        spare[slot] = *p;
        spare[slot].uid = static_cast<uint16_t>(uidBase + slot);
        TerminateTexts(&spare[slot]);
        // The caller learns the new uid through its own record; the old value is overwritten, so
        // callers that need it must save it first.
        p->uid = spare[slot].uid;
        ++mCustomPlayerCount;
        return mDefaultPlayerCount + slot;
    }
    return static_cast<int>(DB_PLAYER_TABLE_FULL);
}

int cDBPlayers::CreatePlayer(tFEPlayer* p, bool season)
{
    return CreateInSlot(p, season ? SEASON_COPY_PLAYER_UID : CREATED_PLAYER_UID);
}

int cDBPlayers::LoadSeasonPlayer(tFEPlayer* p)
{
    // Taken before CreatePlayer, which overwrites p->uid with the slot's new uid.
    uint16_t saved = p->uid;
    int index = CreatePlayer(p, true);
    // Saved line-ups and statistics name the player by the uid he had; an
    // empty-slot uid would hide a counted player, so that one is not kept.
    if (index != static_cast<int>(DB_PLAYER_TABLE_FULL) && saved != DB_EMPTY_UID)
        mPlayerDB[index].uid = saved;
    return index;
}

int cDBPlayers::SeasonCreatePlayer(tFEPlayer* p)
{
    // Season-created players have their own limit of 20 on top of the free slots, because their
    // indices go into a fixed array.
    if (mSeasonCreatedPlayerCount >= MAX_SEASON_CREATED_PLAYERS)
        return static_cast<int>(DB_PLAYER_TABLE_FULL);
    int index = CreateInSlot(p, SEASON_CREATED_PLAYER_UID);
    if (index == static_cast<int>(DB_PLAYER_TABLE_FULL))
        return index;
    // Reached only after a slot was found, so the list holds valid indices and the count is not
    // raised by a failed creation.
    mSeasonCreatedPlayers[mSeasonCreatedPlayerCount++] = index;
    return index;
}

int cDBPlayers::LoadSeasonCreatedPlayer(tFEPlayer* p)
{
    // Same order as in LoadSeasonPlayer: keep the saved uid, create, then restore it in the table.
    // The player is also entered in the season-created list.
    uint16_t saved = p->uid;
    int index = SeasonCreatePlayer(p);
    if (index != static_cast<int>(DB_PLAYER_TABLE_FULL) && saved != DB_EMPTY_UID)
        mPlayerDB[index].uid = saved;
    return index;
}

void cDBPlayers::DeletePlayer(unsigned index)
{
    // Only the created slots are ever deleted; the default records live for
    // the whole program.
    if (index < static_cast<unsigned>(mDefaultPlayerCount) || index >= static_cast<unsigned>(GetTableSize()))
        return;
    // Deleting a slot twice has no effect, which keeps mCustomPlayerCount from dropping for a
    // player already gone.
    if (mPlayerDB[index].uid == DB_EMPTY_UID)
        return;
    bMemSet(&mPlayerDB[index], 0xFF, FE_PLAYER_SIZE);
    if (mCustomPlayerCount > 0)
        --mCustomPlayerCount;
}

void cDBPlayers::DeleteSeasonPlayers()
{
    for (int i = mDefaultPlayerCount; i < GetTableSize(); ++i) {
        unsigned uid = mPlayerDB[i].uid;
        // Selects by uid, not by how the slot was filled: 0x8000 up to 0xFFFE. Uids given from
        // 0x4000 or 0x6000 stay, and 0xFFFF is an empty slot.
        if (uid >= SEASON_COPY_PLAYER_UID && uid <= 0xFFFE)
            DeletePlayer(static_cast<unsigned>(i));
    }
}

void cDBPlayers::ResetSeasonCreatedPlayers()
{
    // Empties the list from its end. A listed slot that is already empty is passed over by
    // DeletePlayer.
    while (mSeasonCreatedPlayerCount > 0) {
        --mSeasonCreatedPlayerCount;
        DeletePlayer(static_cast<unsigned>(mSeasonCreatedPlayers[mSeasonCreatedPlayerCount]));
    }
}

unsigned cDBPlayers::GetPlayerIndex(int uid) const
{
    // Without this test the search would match the first empty slot, since those carry the same
    // value.
    if (uid == static_cast<int>(DB_EMPTY_UID))
        return DB_EMPTY_UID;
    // A linear search over default and created slots, returning the first match. Callers in loops
    // should keep the index.
    for (int i = 0; i < GetTableSize(); ++i) {
        if (mPlayerDB[i].uid == uid)
            return static_cast<unsigned>(i);
    }
    return DB_EMPTY_UID;
}

tFEPlayer* cDBPlayers::GetPlayer(int index) const
{
    // Accepts the not-found result of GetPlayerIndex and answers null, so the two calls can be
    // chained without a check in between.
    if (index < 0 || index == static_cast<int>(DB_EMPTY_UID) || index >= GetTableSize())
        return nullptr;
    tFEPlayer* p = &mPlayerDB[index];
    return p->uid == DB_EMPTY_UID ? nullptr : p;
}

unsigned cDBPlayers::GetPlayerID(int index) const
{
    tFEPlayer* p = GetPlayer(index);
    // No player gives 0 here, not DB_EMPTY_UID as in GetPlayerIndex.
    return p ? p->uid : 0;
}

tFEPlayer* cDBPlayers::GetSeasonCreatedPlayer(int n) const
{
    int index = GetSeasonCreatedPlayerIndex(n);
    return index == static_cast<int>(DB_EMPTY_UID) ? nullptr : GetPlayer(index);
}

int cDBPlayers::GetSeasonCreatedPlayerIndex(int n) const
{
    // n counts within the season-created list; the result is an index into the whole table.
    if (n < 0 || n >= mSeasonCreatedPlayerCount)
        return static_cast<int>(DB_EMPTY_UID);
    return mSeasonCreatedPlayers[n];
}

void cDBPlayers::BackupPlayers()
{
    // Copies all 756 created slots, empty ones included, over the previous backup.
    bMemCpy(mBackupPlayerDB, &mPlayerDB[mDefaultPlayerCount], NUM_CREATED_PLAYERS * FE_PLAYER_SIZE);
}

void cDBPlayers::CalcOverall(tFEPlayer* p)
{
    float ws, wp, wsh, wc, wt;
    // Speed counts most for a skater. Speed 80, passing 70, shooting 70, checking 60 and
    // aggression 50 give 320 + 140 + 140 + 120 + 50 = 770, and 770 / 11 = 70.
    if (p->position != eGOALIE) {
        ws = gPlayerSpeedWeighting;
        wp = gPlayerPassingWeighting;
        wsh = gPlayerShootingWeighting;
        wc = gPlayerCheckingWeighting;
        wt = gPlayerToughnessWeighting;
    } else {
        ws = gGoalieSpeedWeighting;
        wp = gGoaliePassingWeighting;
        wsh = gGoalieShootingWeighting;
        wc = gGoalieCheckingWeighting;
        wt = gGoalieToughnessWeighting;
    }
    float sum = ws * static_cast<float>(p->speed[0]) + wp * static_cast<float>(p->passing[0]) +
                wsh * static_cast<float>(p->shooting[0]) + wc * static_cast<float>(p->checking[0]) +
                wt * static_cast<float>(p->aggressive[0]);
    float overall = sum / (ws + wp + wsh + wc + wt);
    // The fraction is dropped, not rounded: 70.9 becomes 70.
    p->overall = static_cast<uint8_t>(static_cast<unsigned>(overall));
}

// Sets current and base ratings from the play style, shifted by build: weight lowers speed and
// raises checking and aggression, height raises passing and lowers shooting. Balance, stamina and
// the overall rating are left alone, so CalcOverall must follow if the overall is to match.
void cDBPlayers::CalcBaseAttributes(tFEPlayer* p, unsigned heightIn, unsigned weightLbs)
{
    const tFEStyle* s;
    if (p->IsGoalie())
        s = gGoalieStyles[p->playStyle < NUM_GOALIE_STYLES ? p->playStyle : 0];
    else
        s = gPlayerStyles[p->playStyle < NUM_PLAYER_STYLES ? p->playStyle : 0];
    // w and h run from -1 to 1 over 120 to 320 pounds and 64 to 84 inches.
    float w = 2.0f * ((static_cast<float>(weightLbs) - 120.0f) / 200.0f) - 1.0f;
    float h = 2.0f * ((static_cast<float>(heightIn) - 64.0f) / 20.0f) - 1.0f;
    auto set = [](uint8_t* triple, int base, float delta) {
        // Half the delta, cut toward zero: a delta of 5 adds 2 and a delta of -5 takes off 2.
        uint8_t v = static_cast<uint8_t>(base + static_cast<int>(0.5f * delta));
        triple[1] = v;
        triple[0] = v;
    };
    set(p->speed, s->speed, w * -10.0f);
    set(p->checking, s->checking, w * 10.0f);
    set(p->aggressive, s->aggression, w * 5.0f);
    set(p->passing, s->passing, h * 10.0f);
    set(p->shooting, s->shooting, h * -5.0f);
}

unsigned cDBPlayers::BuildHash(char* text)
{
    // The buffer must be writable. "O'Neil_Pat" becomes "o_neil_pat", so spellings that differ
    // only in case or these marks share a hash.
    for (char* c = text; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
        else if (*c == ' ' || *c == '.' || *c == '-' || *c == '\'')
            *c = '_';
    }
    // Arithmetic wraps at 32 bits: "a" gives 0xFFFFFFFF * 33 + 97, which is 64. An empty text
    // returns the start value.
    uint32_t h = 0xFFFFFFFFu;
    // Characters are taken as signed on every platform, so byte 0xE9 adds -23. Reading them
    // unsigned would change the ids of names with accented letters.
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c; ++c)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(*c));
    return h;
}

// Copies the face and portrait ids of a randomly drawn player on roster 59 or 60. Returns the slot
// drawn, or -1 with p unchanged.
int cDBPlayers::GeneratePortrait(tFEPlayer* p)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    unsigned team = static_cast<unsigned>(bRandom(2, &bDefaultSeed) + 59);
    // The result is not used, but the call still draws from the shared seed; removing it would
    // shift the numbers drawn afterwards.
    bRandom(23, &bDefaultSeed);
    // The draw below only ends on a slot that holds a player: with none
    // there (or no such default team at all) nothing is drawn.
    if (!rosters || team >= static_cast<unsigned>(rosters->mDefaultRosterCount))
        return -1;
    tFERoster* roster = rosters->GetRoster(team);
    bool any = false;
    for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
        any = any || GetPlayer(roster->players[slot]) != nullptr;
    if (!any)
        return -1;
    // Empty slots are drawn again, so each filled slot is equally likely.
    for (;;) {
        int slot = bRandom(FE_ROSTER_SLOTS, &bDefaultSeed);
        tFEPlayer* model = GetPlayer(roster->players[slot]);
        if (!model)
            continue;
        p->faceID = model->faceID;
        p->portraitID = model->portraitID;
        return slot;
    }
}

// Writes only on a match; for other players the caller must already have set nicknameID.
void cDBPlayers::SetPlayerNicknameID(tFEPlayer* p)
{
    for (const tNicknamePair& pair : kNicknamePairs) {
        if (pair.uid == p->uid) {
            p->nicknameID = pair.nicknameID;
            return;
        }
    }
}
