// The game cannot run without its league: a league table file that is
// missing, empty, too large for its format or wholly refused stops the
// program with the disc's exit code and the file's name. Whatever a store
// refuses, a record or a whole file, it names on the error stream; a file
// too large is refused before any memory is taken for it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/bWare/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The test disc's league files in a folder of their own, one of them then
// damaged by the test. A death test's child runs the test again from the
// start, so the folder is named after the test and the build, not at
// random: the child's copy is the parent's, which the parent removes.
class LeagueRequiredTest : public filetest::FileSystemTest {
public:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        eeSetWarningsQuiet(true);
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        folder = fs::temp_directory_path() /
                 ("krexpro-league-required-" + std::to_string(std::hash<std::string>{}(KREXPRO_TEST_DISC_DIR)) + "-" +
                  name);
        fe = folder / "KREXPRO" / "FE";
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(fe);
        fs::path disc = fs::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / "FE";
        // The database files only: the front end's folders beside them are not read.
        for (const auto& entry : fs::directory_iterator(disc))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fe / entry.path().filename());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
        eeSetWarningsQuiet(false);
        filetest::FileSystemTest::TearDown();
    }
    void Mount()
    {
        iopSetHostDirectory(folder.string().c_str());
        bFileInit();
    }
    std::vector<uint8_t> Read(const char* file)
    {
        std::ifstream in(fe / file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const char* file, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(fe / file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // What the stores say while they are built.
    template <class F>
    std::string Warnings(F build)
    {
        eeSetWarningsQuiet(false);
        testing::internal::CaptureStderr();
        build();
        std::string said = testing::internal::GetCapturedStderr();
        eeSetWarningsQuiet(true);
        return said;
    }

    fs::path folder;
    fs::path fe;
};

using Damage = void (*)(LeagueRequiredTest*);

struct tRequiredCase {
    const char* what;
    Damage damage;
    const char* message;  // what the program says as it stops
};

class LeagueRequiredDeathTest : public LeagueRequiredTest, public testing::WithParamInterface<tRequiredCase> {};

TEST_P(LeagueRequiredDeathTest, TheProgramStopsWithTheDiscCodeNamingTheFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GetParam().damage(this);
    EXPECT_EXIT(
        {
            Mount();
            new cDBManager;
        },
        testing::ExitedWithCode(EE_EXIT_DISC), GetParam().message);
}

const tRequiredCase kRequired[] = {
    {"players missing", [](LeagueRequiredTest* t) { fs::remove(t->fe / "PLAYERS.DB"); },
     "players\\.db: the file is missing"},
    {"rosters empty", [](LeagueRequiredTest* t) { t->Write("ROSTERS.DB", {}); }, "rosters\\.db: the file is empty"},
    {"teams past the team bytes",
     [](LeagueRequiredTest* t) { t->Write("TEAMS.DB", std::vector<uint8_t>((DB_MAX_DEFAULT_TEAMS + 1) * FE_TEAM_SIZE)); },
     "teams\\.db: the file is larger than its format allows"},
    {"lines missing", [](LeagueRequiredTest* t) { fs::remove(t->fe / "LINES.DB"); }, "lines\\.db: the file is missing"},
    {"lineups shorter than a record",
     [](LeagueRequiredTest* t) { t->Write("LINEUPS.DB", std::vector<uint8_t>(FE_LINEUP_SIZE - 1)); },
     "lineups\\.db: no record of the file could be taken"},
    // Every player's uid in the created players' range: none is taken.
    {"every player refused",
     [](LeagueRequiredTest* t) {
         std::vector<uint8_t> b = t->Read("PLAYERS.DB");
         for (size_t at = 0; at + FE_PLAYER_SIZE <= b.size(); at += FE_PLAYER_SIZE)
             b[at + 1] = 0x40;  // uid high byte
         t->Write("PLAYERS.DB", b);
     },
     "players\\.db: no record of the file could be taken"},
    // Uids no player has: every roster comes out empty.
    {"every roster empty",
     [](LeagueRequiredTest* t) { t->Write("ROSTERS.DB", std::vector<uint8_t>(40 * 80, 0xFE)); },
     "rosters\\.db: no record of the file could be taken"},
    // Levels and types out of range throughout.
    {"every equipment entry refused",
     [](LeagueRequiredTest* t) { t->Write("EQUIP.DB", std::vector<uint8_t>(10 * FE_EQUIPMENT_SIZE, 0xFF)); },
     "equip\\.db: no record of the file could be taken"},
};

INSTANTIATE_TEST_SUITE_P(Tables, LeagueRequiredDeathTest, testing::ValuesIn(kRequired),
                         [](const testing::TestParamInfo<tRequiredCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(LeagueRequiredTest, TheTestDiscsLeagueIsTakenWithoutAWord)
{
    Mount();
    cDBManager* manager = nullptr;
    std::string said = Warnings([&] { manager = new cDBManager; });
    EXPECT_EQ(said, "");
    EXPECT_GT(manager->mDBPlayers->mDefaultPlayerCount, 0);
    DeleteDBManagerForTest(manager);
}

// A line or line-up whose first place names a player of another team: the
// place is filled from the team's own roster, the other lines stay as the
// file has them, and the file is named once with the count of such records.
TEST_F(LeagueRequiredTest, APlaceNamingAnotherTeamsPlayerIsFilledFromTheRoster)
{
    struct tPlaceCase {
        const char* file;
        const char* name;
        int recordSize;
        const char* said;
    };
    const tPlaceCase cases[] = {
        {"LINES.DB", "fe\\lines.db", FE_LINE_SIZE, "1 of its"},
        {"LINEUPS.DB", "fe\\lineups.db", FE_LINEUP_SIZE, "1 of its"},
    };
    constexpr unsigned kDamaged = 3, kOther = 5;
    for (const tPlaceCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> original = Read(c.file);
        std::vector<uint8_t> b = original;
        // The first place of each record is its first skater's uid.
        std::memcpy(&b[kDamaged * c.recordSize], &b[kOther * c.recordSize], 2);
        const uint16_t foreign = static_cast<uint16_t>(b[kOther * c.recordSize] | b[kOther * c.recordSize + 1] << 8);
        Write(c.file, b);
        Mount();
        cDBManager* manager = nullptr;
        const std::string said = Warnings([&] { manager = new cDBManager; });
        size_t named = 0;
        for (size_t at = said.find(c.name); at != std::string::npos; at = said.find(c.name, at + 1))
            ++named;
        EXPECT_EQ(named, 1u) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;

        // Every place of the damaged record is a player of its own team.
        std::vector<uint16_t> places;
        if (std::strcmp(c.file, "LINES.DB") == 0) {
            const tFELine* line = manager->mDBLines->GetLine(kDamaged);
            places.assign(std::begin(line->players), std::end(line->players));
            EXPECT_EQ(manager->mDBLines->GetLine(kOther)->players[0], foreign);
        } else {
            const tFELineup* lineup = manager->mDBLineups->GetLineup(kDamaged);
            for (const tFEForwardLine& l : lineup->forwards)
                places.insert(places.end(), std::begin(l.skaters), std::end(l.skaters));
            EXPECT_EQ(manager->mDBLineups->GetLineup(kOther)->forwards[0].skaters[0], foreign);
        }
        const tFERoster* roster = manager->mDBRosters->GetRoster(kDamaged);
        for (uint16_t uid : places) {
            EXPECT_NE(uid, foreign);
            bool onRoster = false;
            for (uint16_t index : roster->players)
                if (const tFEPlayer* p = manager->mDBPlayers->GetPlayer(index))
                    onRoster = onRoster || p->uid == uid;
            EXPECT_TRUE(onRoster) << "uid " << uid;
        }
        DeleteDBManagerForTest(manager);
        Write(c.file, original);
    }
}

// A file of a gigabyte (sparse, so the test costs nothing) would exhaust
// the game's memory if it were allocated: it is refused unread and named.
TEST_F(LeagueRequiredTest, AFileTooLargeIsRefusedBeforeItIsAllocated)
{
    {
        std::ofstream create(fe / "PLAYERS.DB", std::ios::binary | std::ios::trunc);
    }
    fs::resize_file(fe / "PLAYERS.DB", uintmax_t{1} << 30);
    Mount();
    const int usedBefore = cDBMemUsage::mMemUsage;
    cDBPlayers* players = nullptr;
    std::string said = Warnings([&] { players = new cDBPlayers("fe\\players.db"); });
    EXPECT_NE(said.find("fe\\players.db"), std::string::npos) << said;
    EXPECT_NE(said.find("refused"), std::string::npos) << said;
    EXPECT_EQ(players->mFileState, eDB_FILE_TOO_LARGE);
    EXPECT_EQ(players->mFileLength, 0);
    EXPECT_EQ(players->mDefaultPlayerCount, 0);
    // Only the spare room of the created players (and its backup) was taken.
    EXPECT_EQ(cDBMemUsage::mMemUsage - usedBefore, 2 * cDBPlayers::NUM_CREATED_PLAYERS * FE_PLAYER_SIZE);
    delete players;
}

// Each limit is the last size taken: one record more is refused.
TEST_F(LeagueRequiredTest, EachTableTakesUpToItsLimitAndNoMore)
{
    struct tLimit {
        const char* file;
        const char* name;
        int recordSize;
        int records;
    };
    const tLimit limits[] = {
        {"TEAMS.DB", "fe\\teams.db", FE_TEAM_SIZE, DB_MAX_DEFAULT_TEAMS},
        {"ROSTERS.DB", "fe\\rosters.db", 80, DB_MAX_DEFAULT_TEAMS},
    };
    Mount();
    cDBPlayers players("fe\\players.db");
    for (const tLimit& l : limits) {
        for (int extra = 0; extra <= 1; ++extra) {
            Write(l.file, std::vector<uint8_t>(static_cast<size_t>(l.records + extra) * l.recordSize, 0xFF));
            cDBRosters rosters("fe\\rosters.db", &players);
            cDBTeams teams("fe\\teams.db", &players, &rosters);
            const cDB& store = std::strcmp(l.file, "TEAMS.DB") == 0 ? static_cast<const cDB&>(teams) : rosters;
            EXPECT_EQ(store.mFileState, extra ? eDB_FILE_TOO_LARGE : eDB_FILE_READ) << l.name << " +" << extra;
            EXPECT_EQ(store.mFileLength, extra ? 0 : l.records * l.recordSize) << l.name << " +" << extra;
        }
        Write(l.file, std::vector<uint8_t>(l.recordSize));
    }
}

// Nothing is dropped silently: a partial record, a roster's unknown player.
TEST_F(LeagueRequiredTest, RefusedRecordsAreNamed)
{
    std::vector<uint8_t> rosters = Read("ROSTERS.DB");
    ASSERT_GE(rosters.size(), 80u);
    rosters[3 * 80 + 4] = 0xFE;  // roster 3, slot 2: a uid no player has
    rosters[3 * 80 + 5] = 0x3F;
    rosters.push_back(0);  // and a partial record at the end
    Write("ROSTERS.DB", rosters);
    Mount();
    cDBPlayers players("fe\\players.db");
    std::string said = Warnings([&] { cDBRosters table("fe\\rosters.db", &players); });
    EXPECT_NE(said.find("fe\\rosters.db: its size is not a multiple of 80 bytes"), std::string::npos) << said;
    EXPECT_NE(said.find("fe\\rosters.db: roster record 3: 1 player uids not in the player table dropped"),
              std::string::npos)
        << said;
}

}  // namespace
