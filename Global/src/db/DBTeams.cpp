/*
 * Holds the team table, turning packed file records into native ones and rating teams from their
 * players. Default teams come first, with custom teams right behind them and season teams in a
 * range of their own; the two counts say how much of each added range is live. Loading repairs the
 * records, rates them and then sets the fields that go by table position. Adding a team also adds
 * its entries in the companion stores, so these must grow in step with the table. Ratings depend
 * on the line-up and roster, and must be worked out again after either changes.
 */
#include "Global/src/db/DBTeams.h"

#include <cstring>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

cDBTeams* cDBTeams::mDBTeamssInstance = nullptr;

namespace {
constexpr const char* kTeamsFile = "fe\\teams.db";
}  // namespace

// Every team plays in an arena of its own.
const uint8_t gHomeStadiumRemap[HOME_STADIUM_REMAP_SIZE] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
    42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62,
    63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
};

// The fourth forward line plays little and does not count.
unsigned forwardLineWeighting[4] = {4, 2, 1, 0};
// The first pair counts four times as much as the third. The goalie weighs as much as one skater
// of the first line or pair.
unsigned defenseLineWeighting[3] = {4, 2, 1};
unsigned goalieWeighting = 4;

// Reads one packed record field by field, so padding in the native structure does not matter. The
// order of the calls is the file layout and must match WriteFETeam. Text is copied at full width
// and may lack its terminator until CheckDefaultRecord has seen it.
void ReadFETeam(const uint8_t* in, tFETeam* out)
{
    cDBByteReader r(in);
    out->id = r.U32();
    r.Bytes(out->city, sizeof out->city);
    r.Bytes(out->name, sizeof out->name);
    r.Bytes(out->fullName, sizeof out->fullName);
    r.Bytes(out->abbr, sizeof out->abbr);
    r.Bytes(out->stadium, sizeof out->stadium);
    r.Bytes(out->hometown, sizeof out->hometown);
    out->division = r.U8();
    out->numUniforms = r.U8();
    out->hotSpotX = r.S8();
    out->hotSpotY = r.S8();
    out->sprayStartR = r.U8();
    out->sprayStartG = r.U8();
    out->sprayStartB = r.U8();
    out->sprayStartA = r.U8();
    out->sprayEndR = r.U8();
    out->sprayEndG = r.U8();
    out->sprayEndB = r.U8();
    out->sprayEndA = r.U8();
    out->established = r.U8();
    out->velmontCups = r.U8();
    out->conferenceChamps = r.U8();
    out->divisionChamps = r.U8();
    out->check = r.U8();
    out->deke = r.U8();
    out->coaching = r.U8();
    out->temp = r.U8();
    out->passing = r.U8();
    out->shooting = r.U8();
    out->nicknameID = r.U8();
    out->experience = r.U8();
    out->stadiumIndex = r.U8();
    out->teamLogoIndex = r.U8();
    out->attributes = r.U16();
    out->offense = r.S8();
    out->defense = r.S8();
    out->goalie = r.S8();
    out->overall = r.S8();
}

// The mirror of ReadFETeam: a field added or moved in one must be added or moved in the other, or
// all fields after it shift.
void WriteFETeam(const tFETeam& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U32(in.id);
    w.Bytes(in.city, sizeof in.city);
    w.Bytes(in.name, sizeof in.name);
    w.Bytes(in.fullName, sizeof in.fullName);
    w.Bytes(in.abbr, sizeof in.abbr);
    w.Bytes(in.stadium, sizeof in.stadium);
    w.Bytes(in.hometown, sizeof in.hometown);
    // The 26 single-byte fields from the division to the logo, in file order; the signed hot spot
    // keeps its bit pattern.
    const uint8_t bytes[] = {
        in.division,     in.numUniforms, static_cast<uint8_t>(in.hotSpotX), static_cast<uint8_t>(in.hotSpotY),
        in.sprayStartR,  in.sprayStartG, in.sprayStartB,  in.sprayStartA,    in.sprayEndR,
        in.sprayEndG,    in.sprayEndB,   in.sprayEndA,    in.established,    in.velmontCups,
        in.conferenceChamps, in.divisionChamps, in.check, in.deke,          in.coaching,
        in.temp,         in.passing,     in.shooting,     in.nicknameID,     in.experience,
        in.stadiumIndex, in.teamLogoIndex,
    };
    w.Bytes(bytes, sizeof bytes);
    w.U16(in.attributes);
    w.U8(static_cast<uint8_t>(in.offense));
    w.U8(static_cast<uint8_t>(in.defense));
    w.U8(static_cast<uint8_t>(in.goalie));
    w.U8(static_cast<uint8_t>(in.overall));
}

namespace {

// Text fields of a record from a file are used as C strings: each must end
// inside its field.
template <size_t N>
bool terminate(char (&text)[N])
{
    // Returns true when the text had to be cut. The last character is given up for the terminator:
    // a full four-byte field ABCD becomes ABC.
    if (std::memchr(text, 0, N))
        return false;
    text[N - 1] = 0;
    return true;
}

} // namespace

cDBTeams::cDBTeams(const char* name, cDBPlayers* players, cDBRosters* rosters)
    : cDB(name, DB_SPARE_TEAMS * FE_TEAM_SIZE, false, FE_TEAM_SIZE, DB_MAX_DEFAULT_TEAMS), mDBPlayer(players), mDBRoster(rosters)
{
    mDBTeamssInstance = this;
    // Only whole records count; a partial one at the end is dropped, and an empty or failed file
    // gives no teams.
    uint32_t count = mFileLength > 0 ? static_cast<uint32_t>(mFileLength) / FE_TEAM_SIZE : 0;
    // Each default team needs its arena, spoken name and logo by index.
    if (count > HOME_STADIUM_REMAP_SIZE) {
        bReportDataError(name, "more teams than arenas; the teams beyond the arena table are ignored");
        count = HOME_STADIUM_REMAP_SIZE;
    }
    mDefaultTeamCount = count;

    // The records are kept as native structures, read field by field from
    // the image, which is then no longer needed.
    int bytes = static_cast<int>(GetTableSize() * sizeof(tFETeam));
    mTeamDB = static_cast<tFETeam*>(bMalloc(bytes, 0x10));
    // Zeroed so that slots not yet filled by a default, custom or season team hold no stray data.
    bMemSet(mTeamDB, 0, bytes);
    cDBMemUsage::mMemUsage += bytes;

    int settingsBytes = static_cast<int>(DB_CUSTOM_TEAMS * sizeof(tGameSettings));
    mFranchiseSettings = static_cast<tGameSettings*>(bMalloc(settingsBytes, 0x10));
    bMemSet(mFranchiseSettings, 0, settingsBytes);
    cDBMemUsage::mMemUsage += settingsBytes;

    // The records are read from the file image, so it can be freed only afterwards.
    TakeDefaultTeams(mDBFile, count, name);
    FreeDBFile();
}

// Shared by the first load and ReloadDatabase. The passes build on each other: the text is ended
// before names are tested, and the ratings are worked out from complete records.
void cDBTeams::TakeDefaultTeams(const uint8_t* image, uint32_t count, const char* name)
{
    for (uint32_t i = 0; i < count; ++i)
        ReadFETeam(image + i * FE_TEAM_SIZE, &mTeamDB[i]);
    for (uint32_t i = 0; i < count; ++i)
        CheckDefaultRecord(i);
    // A team without a name or abbreviation cannot be shown or picked; it
    // keeps its place, since arenas, logos and rosters go by the index.
    uint32_t nameless = 0, first = 0;
    // The counter rises only for a nameless team, and its old value of 0 marks the first. With
    // teams 3 and 7 of 30 nameless, first is 3, nameless 2 and the usable count 28.
    for (uint32_t i = 0; i < count; ++i)
        if ((mTeamDB[i].name[0] == '\0' || mTeamDB[i].abbr[0] == '\0') && nameless++ == 0)
            first = i;
    mUsableTeamCount = count - nameless;
    // With no team left the manager stops the program, naming the file.
    if (nameless > 0 && mUsableTeamCount > 0) {
        char what[128];
        bSNPrintf(what, sizeof what, "%u of its %u teams (the first team %u) have no name or abbreviation", nameless,
                  count, first);
        bReportDataError(name, what);
    }
    // A team whose players cannot be found keeps the ratings read from the file.
    for (uint32_t i = 0; i < count; ++i)
        CalcOneTeamAttributes(static_cast<int>(i));
    for (uint32_t i = 0; i < count; ++i) {
        tFETeam& t = mTeamDB[i];
        // What the file says in these fields is replaced by the table position, so logo, name and
        // arena always agree with the index.
        t.nicknameID = static_cast<uint8_t>(i);
        t.teamLogoIndex = static_cast<uint8_t>(i);
        t.attributes = 0;
        t.stadiumIndex = gHomeStadiumRemap[i];
        // The shift is applied to a value freshly read from the file, so a reload does not add it
        // twice: 20 becomes 12 each time.
        t.hotSpotX = static_cast<int8_t>(t.hotSpotX - 8);
    }
}

// Returns the table to the default teams alone. The custom and season teams are dropped with their
// counts, while the default count stays, so later custom teams start at the same index as before.
void cDBTeams::ReloadDatabase()
{
    bMemSet(mTeamDB, 0, static_cast<int>(GetTableSize() * sizeof(tFETeam)));
    mCustomTeamCount = 0;
    mSeasonCustomTeamCount = 0;
    uint32_t count = 0;
    const uint8_t* image = LoadDBFileAgain(kTeamsFile, FE_TEAM_SIZE, mDefaultTeamCount, &count);
    TakeDefaultTeams(image, count, kTeamsFile);
    FreeDBFile();
}

cDBTeams::~cDBTeams()
{
    bFree(mTeamDB);
    bFree(mFranchiseSettings);
    // Cleared only if it still names this object, so a store made later keeps its place.
    if (mDBTeamssInstance == this)
        mDBTeamssInstance = nullptr;
}

// Mends a record in place and reports what it changed, so one damaged team does not cost the whole
// table.
void cDBTeams::CheckDefaultRecord(uint32_t index)
{
    tFETeam& t = mTeamDB[index];
    char what[96];
    // Every field is cut, not only those up to the first damaged one.
    bool damaged = terminate(t.city);
    damaged |= terminate(t.name);
    damaged |= terminate(t.fullName);
    damaged |= terminate(t.abbr);
    damaged |= terminate(t.stadium);
    damaged |= terminate(t.hometown);
    if (damaged) {
        bSNPrintf(what, sizeof what, "team %u: a name without its terminator was cut", index);
        bReportDataError("fe\\teams.db", what);
    }
    // The division must be below NUM_DIVISIONS; a bad one becomes 0 and the team stays in the
    // table.
    if (t.division >= NUM_DIVISIONS) {
        bSNPrintf(what, sizeof what, "team %u: division %u taken as 0", index, t.division);
        bReportDataError("fe\\teams.db", what);
        t.division = 0;
    }
}

// Returns a team only from the live parts of the table. With 30 default and 2 custom teams, 0 to
// 31 are found, while 32 gives null unless it falls among the live season teams. The pointer leads
// into the table itself, so after a deletion it may show another team.
tFETeam* cDBTeams::GetTeam(int index)
{
    if (index < 0)
        return nullptr;
    uint32_t i = static_cast<uint32_t>(index);
    if (i < mDefaultTeamCount + mCustomTeamCount)
        return &mTeamDB[i];
    if (i >= SeasonIndex(0) && i < SeasonIndex(mSeasonCustomTeamCount))
        return &mTeamDB[i];
    return nullptr;
}

// Appends a custom team with blank companion entries. A full table is refused before anything has
// changed, which keeps the stores in step.
int cDBTeams::CreateTeam(tFETeam* team)
{
    if (mCustomTeamCount >= DB_CUSTOM_TEAMS)
        return DB_TEAM_TABLE_FULL;
    mTeamDB[CustomIndex(mCustomTeamCount)] = *team;
    if (mDBRoster)
        mDBRoster->CreateRoster(nullptr, nullptr);
    if (cDBLines::mDBLinesInstance)
        cDBLines::mDBLinesInstance->CreateLine(nullptr);
    if (cDBLineups::mspInstance) {
        tFELineup empty;
        // With all bytes set, each 16-bit uid reads 65535; zeroed memory would name uid 0 in every
        // place.
        std::memset(&empty, 0xFF, sizeof empty);
        cDBLineups::mspInstance->CreateLineup(&empty);
    }
    if (cDBStory::mDBStoryInstance)
        cDBStory::mDBStoryInstance->CreateStory(nullptr);
    // Raised only after the slot is filled, since the old count is the index of the new team.
    ++mCustomTeamCount;
    return DB_OK;
}

// Like CreateTeam, but the companion stores receive the saved parts. The lines are the exception
// and are made anew. The hockey bag is placed by slot number instead of being appended, so the
// slot is noted before the count rises.
int cDBTeams::LoadTeam(tFETeam* team, tFERoster* roster, tFERosterStats* stats, tFEStory* story,
                       tFEHockeyBag* bag, tFELineup* lineup)
{
    if (mCustomTeamCount >= DB_CUSTOM_TEAMS)
        return DB_TEAM_TABLE_FULL;
    uint32_t slot = mCustomTeamCount;
    mTeamDB[CustomIndex(slot)] = *team;
    if (mDBRoster)
        mDBRoster->CreateRoster(roster, stats);
    if (cDBLines::mDBLinesInstance)
        cDBLines::mDBLinesInstance->CreateLine(nullptr);
    if (cDBLineups::mspInstance)
        cDBLineups::mspInstance->CreateLineup(lineup);
    if (cDBStory::mDBStoryInstance)
        cDBStory::mDBStoryInstance->CreateStory(story);
    if (cDBEquipment::mDBEquipmentInstance)
        cDBEquipment::mDBEquipmentInstance->SetHockeyBag(slot, bag);
    ++mCustomTeamCount;
    return DB_OK;
}

// Season teams have their own range and limit, so they take no custom slots. They bring just a
// roster and a line-up: no story, lines or hockey bag.
int cDBTeams::LoadSeasonTeam(tFETeam* team, tFERoster* roster, tFERosterStats* stats, tFELineup* lineup)
{
    if (mSeasonCustomTeamCount >= DB_SEASON_TEAMS)
        return DB_TEAM_TABLE_FULL;
    mTeamDB[SeasonIndex(mSeasonCustomTeamCount)] = *team;
    if (mDBRoster)
        mDBRoster->CreateSeasonRoster(roster, stats);
    if (cDBLineups::mspInstance)
        cDBLineups::mspInstance->CreateSeasonLineup(lineup);
    ++mSeasonCustomTeamCount;
    return DB_OK;
}

// Closes the gap by moving later teams down one place, so any custom index above the deleted one
// now means a different team. Deleting slot 1 of 4 moves 2 to 1 and 3 to 2 and leaves a count of
// 3. Only this table is shifted here.
void cDBTeams::DeleteTeam(unsigned customSlot)
{
    if (customSlot >= mCustomTeamCount)
        return;
    for (uint32_t k = customSlot; k + 1 < mCustomTeamCount; ++k)
        mTeamDB[CustomIndex(k)] = mTeamDB[CustomIndex(k + 1)];
    --mCustomTeamCount;
}

// The same shift as DeleteTeam within the season range; the custom teams keep their indices.
void cDBTeams::DeleteSeasonTeam(unsigned n)
{
    if (n >= mSeasonCustomTeamCount)
        return;
    for (uint32_t k = n; k + 1 < mSeasonCustomTeamCount; ++k)
        mTeamDB[SeasonIndex(k)] = mTeamDB[SeasonIndex(k + 1)];
    --mSeasonCustomTeamCount;
}

// Rates a team by weighted averages of its players, from the line-up where that suffices and
// otherwise with the help of the roster. Skaters alone make up offense and defense, the goalie has
// his own figure, and the overall takes in both.
void cDBTeams::CalcOneTeamAttributes(int team)
{
    if (team < 0 || static_cast<uint32_t>(team) >= GetTableSize() || !mDBPlayer)
        return;
    unsigned speedSum = 0, passSum = 0, shootSum = 0, checkSum = 0, overallSum = 0, goalieSum = 0;
    unsigned skaterWeight = 0, allWeight = 0, goalieWeight = 0;

    // A skater of 90 on the first line and one of 75 on the second give (4 * 90 + 2 * 75) / 6 =
    // 85. Weight 0 leaves all sums and weights alone, so a line-up holding only fourth-line
    // forwards counts as having no skaters.
    auto addSkater = [&](tFEPlayer* p, unsigned w) {
        speedSum += w * GetAttribute(p, eFE_SPEED, 0);
        passSum += w * GetAttribute(p, eFE_PASSING, 0);
        shootSum += w * GetAttribute(p, eFE_SHOOTING, 0);
        checkSum += w * GetAttribute(p, eFE_CHECKING, 0);
        overallSum += w * GetAttribute(p, eFE_OVERALL, 0);
        skaterWeight += w;
        allWeight += w;
    };
    // A line-up names players by uid, so the uid is first turned into a table index; the roster
    // further down already holds indices.
    auto byUid = [this](unsigned uid) {
        return mDBPlayer->GetPlayer(static_cast<int>(mDBPlayer->GetPlayerIndex(static_cast<int>(uid))));
    };

    cDBLineups* lineups = cDBLineups::mspInstance;
    const tFELineup* lineup = lineups ? lineups->GetLineup(static_cast<unsigned>(team)) : nullptr;
    if (lineup) {
        for (int l = 0; l < 4; ++l)
            for (uint16_t uid : lineup->forwards[l].skaters)
                if (tFEPlayer* p = byUid(uid))
                    addSkater(p, forwardLineWeighting[l]);
        for (int d = 0; d < 3; ++d)
            for (uint16_t uid : lineup->defense[d].skaters)
                if (tFEPlayer* p = byUid(uid))
                    addSkater(p, defenseLineWeighting[d]);
        if (tFEPlayer* g = byUid(lineup->goalie)) {
            unsigned overall = GetAttribute(g, eFE_OVERALL, 0);
            goalieSum = goalieWeighting * overall;
            overallSum += goalieWeighting * overall;
            allWeight += goalieWeighting;
            goalieWeight = goalieWeighting;
        }
    }

    // Without a usable line-up the whole roster counts, each player once, on
    // top of whatever the line-up gave.
    bool rosterKnown = mDBRoster && team < mDBRoster->GetTableSize();
    // One missing part is enough to bring in the roster. If only the goalie is missing, the
    // skaters' weighted sums stay, each roster skater adds weight 1, and the roster's goalies
    // supply the goalie figure.
    if ((allWeight == 0 || skaterWeight == 0 || goalieWeight == 0) && rosterKnown) {
        const tFERoster* roster = mDBRoster->GetRoster(static_cast<unsigned>(team));
        for (int s = 0; s < FE_ROSTER_SLOTS; ++s) {
            tFEPlayer* p = mDBPlayer->GetPlayer(roster->players[s]);
            if (!p)
                continue;
            unsigned overall = GetAttribute(p, eFE_OVERALL, 0);
            if (p->position != eGOALIE) {
                addSkater(p, 1);
            } else {
                allWeight += 1;
                overallSum += overall;
                goalieWeight += 1;
                goalieSum += overall;
            }
        }
    }

    // Keeps the divisions below from dividing by zero; the team's earlier ratings stand.
    if (allWeight == 0 || skaterWeight == 0 || goalieWeight == 0)
        return;
    unsigned speed = speedSum / skaterWeight;
    unsigned pass = passSum / skaterWeight;
    unsigned shoot = shootSum / skaterWeight;
    unsigned check = checkSum / skaterWeight;
    tFETeam& t = mTeamDB[team];
    // Speed counts in both figures, and fractions are dropped. Speed 81, passing 76 and shooting
    // 70 give offense 227 / 3 = 75; with checking 70, defense is 151 / 2 = 75.
    t.offense = static_cast<int8_t>((speed + pass + shoot) / 3);
    t.defense = static_cast<int8_t>((check + speed) / 2);
    t.goalie = static_cast<int8_t>(goalieSum / goalieWeight);
    t.passing = static_cast<uint8_t>(pass);
    t.shooting = static_cast<uint8_t>(shoot);
    t.overall = static_cast<int8_t>(overallSum / allWeight);
}

// Covers the default and custom teams; season teams are not rated here.
void cDBTeams::CalcAllTeamsAttributes()
{
    for (uint32_t i = 0; i < mDefaultTeamCount + mCustomTeamCount; ++i)
        CalcOneTeamAttributes(static_cast<int>(i));
}
