// The database tables read at start-up: one of the league's files replaced
// by arbitrary bytes and read by its own store, the way start-up reads it,
// over the test disc's players, rosters and teams for the stores that look
// players and rosters up. Whatever the bytes, every record the store keeps
// must hold what its checks promise.
//
// Byte 0 of the input picks the file (modulo the eight below); the rest is
// its content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "fuzz/common/DBFuzzSupport.h"

namespace {

enum eTable { PLAYERS, ROSTERS, TEAMS, LINES, LINEUPS, SCHEDULE, EQUIP, STORY, TABLE_COUNT };
const char* const kFiles[TABLE_COUNT] = {"PLAYERS.DB", "ROSTERS.DB", "TEAMS.DB", "LINES.DB",
                                         "LINEUPS.DB", "SCHEDULE.DB", "EQUIP.DB", "STORY.DB"};
const char* const kNames[TABLE_COUNT] = {"fe\\players.db", "fe\\rosters.db",  "fe\\teams.db", "fe\\lines.db",
                                         "fe\\lineups.db", "fe\\schedule.db", "fe\\equip.db", "fe\\story.db"};

// Keeps the reads of everything the tables hold from being optimised away.
volatile uint32_t gTouched;

void Fail(const char* what)
{
    eeSetWarningsQuiet(false);
    eeWarn(what);
    std::abort();
}

// A folder of its own standing in for the disc, removed when the program
// ends. Each input writes the one file it is read from; the base stores are
// built from the test disc's files once.
struct tFolder {
    std::filesystem::path root;

    tFolder()
    {
        std::random_device random;
        root = std::filesystem::temp_directory_path() /
               ("krexpro-fuzz-dbtables-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::path fe = root / "KREXPRO" / "FE";
        std::filesystem::create_directories(fe);
        std::filesystem::path disc = std::filesystem::path(dbfuzz::TestDiscDir()) / "KREXPRO" / "FE";
        for (int i = 0; i < TABLE_COUNT; ++i) {
            std::ifstream in(disc / kFiles[i], std::ios::binary);
            std::vector<uint8_t> original(std::istreambuf_iterator<char>(in), {});
            Put(i, original.data(), original.size());
        }
    }
    ~tFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Put(int file, const uint8_t* data, size_t size)
    {
        std::ofstream out(root / "KREXPRO" / "FE" / kFiles[file], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
};

// The test disc's stores the others look players and rosters up in.
struct tBase {
    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
    cDBTeams* teams = nullptr;
};

tFolder* gFolder;
tBase gBase;

void Start()
{
    eeSetWarningsQuiet(true);
    dbfuzz::UseScratchUserFolder("krexpro-fuzz-dbtables");
    static tFolder folder;
    gFolder = &folder;
    dbfuzz::UseHostFolder(gFolder->root.string());
    gBase.players = new cDBPlayers(kNames[PLAYERS]);
    gBase.rosters = new cDBRosters(kNames[ROSTERS], gBase.players);
    gBase.teams = new cDBTeams(kNames[TEAMS], gBase.players, gBase.rosters);
}

// The base stores are the instances again once a fuzzed one is gone.
void ReinstateBase()
{
    cDBPlayers::mDBPlayersInstance = gBase.players;
    cDBRosters::mDBRostersInstance = gBase.rosters;
    cDBTeams::mDBTeamssInstance = gBase.teams;
}

template <size_t N>
bool Terminated(const char (&text)[N])
{
    return std::memchr(text, 0, N) != nullptr;
}

void CheckFileState(const cDB& store, size_t size, int maxRecords, int recordSize)
{
    const bool tooLarge = static_cast<size_t>(maxRecords) * static_cast<size_t>(recordSize) <
                          size - size % static_cast<size_t>(recordSize);
    if (tooLarge != (store.mFileState == eDB_FILE_TOO_LARGE))
        Fail("a file larger than its format allows was taken, or one within it refused");
    if (tooLarge && store.mFileLength != 0)
        Fail("a refused file kept its length");
}

constexpr int kLookedUp = 64;

void CheckPlayers(size_t size)
{
    cDBPlayers players(kNames[PLAYERS]);
    CheckFileState(players, size, static_cast<int>(CREATED_PLAYER_UID), FE_PLAYER_SIZE);
    uint32_t sum = 0;
    for (int i = 0; i < players.mDefaultPlayerCount; ++i) {
        const tFEPlayer& p = players.mPlayerDB[i];
        if (p.uid == DB_EMPTY_UID)
            continue;
        if (p.uid >= CREATED_PLAYER_UID || p.position >= ePOSITION_COUNT)
            Fail("a player record with a uid or position out of range was kept");
        if (p.playStyle >= (p.IsGoalie() ? NUM_GOALIE_STYLES : NUM_PLAYER_STYLES))
            Fail("a player's play style is out of range");
        if (!Terminated(p.lastName) || !Terminated(p.firstName))
            Fail("a player's name runs past its field");
        // The look-up walks the table: the first players are enough.
        if (i < kLookedUp && players.GetPlayer(static_cast<int>(players.GetPlayerIndex(p.uid))) == nullptr)
            Fail("a kept player cannot be found by his uid");
        sum += p.overall;
    }
    for (int slot = 0; slot < cDBPlayers::NUM_CREATED_PLAYERS; ++slot)
        if (players.mPlayerDB[players.mDefaultPlayerCount + slot].uid != DB_EMPTY_UID)
            Fail("a created player's slot is not empty");
    gTouched = sum;
}

void CheckRosters(size_t size)
{
    cDBRosters rosters(kNames[ROSTERS], gBase.players);
    CheckFileState(rosters, size, DB_MAX_DEFAULT_TEAMS, 80);
    uint32_t sum = 0;
    for (int team = 0; team < rosters.GetTableSize(); ++team) {
        const tFERoster& r = *rosters.GetRoster(static_cast<unsigned>(team));
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            const uint16_t index = r.players[slot];
            if (index == DB_EMPTY_UID)
                continue;
            const tFEPlayer* p = gBase.players->GetPlayer(index);
            if (!p)
                Fail("a roster names a player outside the player table");
            sum += p->uid;
        }
    }
    gTouched = sum;
}

void CheckTeams(size_t size)
{
    cDBTeams teams(kNames[TEAMS], gBase.players, gBase.rosters);
    CheckFileState(teams, size, DB_MAX_DEFAULT_TEAMS, FE_TEAM_SIZE);
    if (teams.mDefaultTeamCount > static_cast<uint32_t>(HOME_STADIUM_REMAP_SIZE))
        Fail("more default teams than arenas were kept");
    uint32_t sum = 0;
    for (uint32_t i = 0; i < teams.mDefaultTeamCount; ++i) {
        const tFETeam& t = *teams.GetTeam(static_cast<int>(i));
        if (t.division >= NUM_DIVISIONS)
            Fail("a team's division is out of range");
        if (!Terminated(t.city) || !Terminated(t.name) || !Terminated(t.fullName) || !Terminated(t.abbr) ||
            !Terminated(t.stadium) || !Terminated(t.hometown))
            Fail("a team's name runs past its field");
        sum += static_cast<uint32_t>(t.overall) + t.stadiumIndex;
    }
    gTouched = sum;
}

void CheckLines(size_t size)
{
    cDBLines lines(kNames[LINES]);
    CheckFileState(lines, size, DB_MAX_DEFAULT_TEAMS, FE_LINE_SIZE);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < lines.GetTableSize(); ++i)
        if (const tFELine* l = lines.GetLine(i))
            sum += l->players[0] + l->goalie;
    gTouched = sum;
}

void CheckLineups(size_t size)
{
    cDBLineups lineups(kNames[LINEUPS]);
    CheckFileState(lineups, size, DB_MAX_DEFAULT_TEAMS, FE_LINEUP_SIZE);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < lineups.GetTableSize(); ++i)
        if (const tFELineup* l = lineups.GetLineup(i))
            sum += l->goalie;
    gTouched = sum;
}

void CheckSchedule()
{
    cDBSchedule schedule(kNames[SCHEDULE]);
    uint32_t sum = 0;
    for (unsigned n = 0; n < schedule.GetGameCount(); ++n) {
        const tFEGame* g = schedule.GetGame(n);
        if (!g)
            Fail("a counted game of the schedule cannot be had");
        sum += g->homeTeam + g->awayTeam;
    }
    gTouched = sum;
}

void CheckEquipment(size_t size)
{
    cDBEquipment equipment(kNames[EQUIP]);
    CheckFileState(equipment, size, cDBEquipment::NO_EQUIPMENT, FE_EQUIPMENT_SIZE);
    if (equipment.TakenEntries() > equipment.mDefaultEquipmentCount)
        Fail("more equipment entries counted than the file holds");
    for (const auto& kind : equipment.mLevel0EquipmentIndex)
        for (uint8_t index : kind)
            if (index != cDBEquipment::NO_EQUIPMENT && index >= equipment.mDefaultEquipmentCount)
                Fail("a basic item names an entry outside the file");
    gTouched = equipment.TakenEntries();
}

void CheckStory()
{
    cDBStory stories(kNames[STORY]);
    uint32_t sum = 0;
    for (unsigned k = 0; k < cDBStory::MAX_STORIES; ++k)
        sum += stories.GetStory(k)->schedule.mDefaultGamesCount;
    gTouched = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (Start(), true);
    (void)started;
    // A little past the largest file the formats allow.
    if (size < 1 || size > (1u << 22))
        return 0;
    const int file = data[0] % TABLE_COUNT;
    const size_t fileSize = size - 1;
    gFolder->Put(file, data + 1, fileSize);

    switch (file) {
    case PLAYERS:
        CheckPlayers(fileSize);
        break;
    case ROSTERS:
        CheckRosters(fileSize);
        break;
    case TEAMS:
        CheckTeams(fileSize);
        break;
    case LINES:
        CheckLines(fileSize);
        break;
    case LINEUPS:
        CheckLineups(fileSize);
        break;
    case SCHEDULE:
        CheckSchedule();
        break;
    case EQUIP:
        CheckEquipment(fileSize);
        break;
    default:
        CheckStory();
        break;
    }
    ReinstateBase();
    // The stores add their bytes to this count and never take them off (the
    // game builds its database once); thousands of builds would overflow it.
    cDBMemUsage::mMemUsage = 0;
    return 0;
}
