// The database tables read at start-up: one of the league's files replaced
// by arbitrary bytes, the whole database built from them the way start-up
// builds it, every roster's players read back, the images of the card made
// from the result and loaded again, and a season's backup given back. The other files are the test disc's.
//
// Byte 0 of the input picks the file (modulo the eight below); the rest is
// its content.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/common/DBFuzzSupport.h"

namespace {

const char* const kFiles[] = {"PLAYERS.DB", "ROSTERS.DB", "TEAMS.DB", "LINES.DB",
                              "LINEUPS.DB", "SCHEDULE.DB", "EQUIP.DB", "STORY.DB"};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];

// Keeps the reads of everything the tables hold from being optimised away.
volatile uint32_t gTouched;

// A folder of its own standing in for the disc, removed when the program ends.
struct tFolder {
    std::filesystem::path root;
    std::vector<uint8_t> originals[kFileCount];

    tFolder()
    {
        std::random_device random;
        root = std::filesystem::temp_directory_path() /
               ("krexpro-fuzz-dbtables-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::path fe = root / "KREXPRO" / "FE";
        std::filesystem::create_directories(fe);
        std::filesystem::path disc = std::filesystem::path(dbfuzz::TestDiscDir()) / "KREXPRO" / "FE";
        for (int i = 0; i < kFileCount; ++i) {
            std::ifstream in(disc / kFiles[i], std::ios::binary);
            originals[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            Put(i, originals[i].data(), originals[i].size());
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

tFolder* gFolder;

void Start()
{
    eeSetWarningsQuiet(true);
    dbfuzz::UseScratchUserFolder("krexpro-fuzz-dbtables");
    static tFolder folder;
    gFolder = &folder;
}

uint32_t TouchTables(cDBManager* m)
{
    uint32_t sum = 0;
    for (unsigned team = 0; team < m->mDBTeams->GetTableSize(); ++team) {
        const tFETeam* t = m->mDBTeams->GetTeam(static_cast<int>(team));
        if (t)
            sum += t->id + t->division;
        if (static_cast<int>(team) < m->mDBRosters->GetTableSize()) {
            const tFERoster* r = m->mDBRosters->GetRoster(team);
            for (uint16_t index : r->players) {
                const tFEPlayer* p = m->mDBPlayers->GetPlayer(index);
                if (p)
                    sum += p->uid + p->overall + p->position;
            }
        }
        if (const tFELineup* l = m->mDBLineups->GetLineup(team))
            sum += l->goalie;
        if (const tFELine* l = m->mDBLines->GetLine(team))
            sum += l->players[0] + l->goalie;
    }
    return sum;
}

// Saves the image of that type and loads it again; neither may fail on a
// database that start-up built.
void RoundTrip(cDBManager* m, eFILE_TYPE type)
{
    std::vector<uint8_t> image(GetSaveImageSize(type));
    if (!m->GetSaveImage(type, image.data(), static_cast<unsigned>(image.size()), "fuzz", false))
        return;
    m->SetSaveImage(type, image.data(), static_cast<unsigned>(image.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (Start(), true);
    (void)started;
    if (size < 1 || size > (1u << 20))
        return 0;
    const int file = data[0] % kFileCount;
    gFolder->Put(file, data + 1, size - 1);

    dbfuzz::UseHostFolder(gFolder->root.string());
    dbfuzz::FakeSeasonModes modes;
    gDBSeasonModesLink = &modes;
    cDBManager* manager = new cDBManager;
    gTouched = TouchTables(manager);
    // A custom team made the way create-a-team makes one, so that the custom
    // rows of every table are in use.
    if (const tFETeam* first = manager->mDBTeams->GetTeam(0)) {
        tFETeam team = *first;
        manager->mDBTeams->CreateTeam(&team);
    }
    RoundTrip(manager, eSETTINGS_FILE);
    RoundTrip(manager, eFRANCHISE_FILE);
    // A season over the first 30 teams, saved and loaded.
    modes.season = true;
    for (int n = 0; n < SEASON_FILE_TEAMS; ++n)
        modes.seasonState.teams[n] = static_cast<uint32_t>(n);
    modes.seasonState.playoffLength = 7;
    RoundTrip(manager, eSEASON_FILE);
    gTouched = TouchTables(manager);
    // The settings as a season saves them (from the backup), then the league
    // given back.
    std::vector<uint8_t> settings(FE_GAME_FILE_SIZE);
    manager->GetSaveImage(eSETTINGS_FILE, settings.data(), FE_GAME_FILE_SIZE, "fuzz", true);
    manager->RestoreMode();
    gTouched = TouchTables(manager);
    gDBSeasonModesLink = nullptr;
    DeleteDBManagerForTest(manager);
    // The stores add their bytes to this count and never take them off (the
    // game builds its database once); thousands of builds would overflow it.
    cDBMemUsage::mMemUsage = 0;

    const std::vector<uint8_t>& original = gFolder->originals[file];
    gFolder->Put(file, original.data(), original.size());
    return 0;
}
