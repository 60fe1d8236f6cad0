// The test disc's league files, written with the game's own record writers.
#include "tools/mkdisc/League.h"

#include <cstring>
#include <string>

#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"

namespace {

// Turns one seed into the disc's league database: the records are built in memory, then each kind
// is written out as a plain run of fixed-size entries. AddLeague feeds the disc. It takes its
// League from MakeLeague and adds a schedule and a story file that are built apart from it, while
// DumpLeague only prints a League. The equipment and the schedule each seed a generator of their
// own from the league seed, so a change in the draws of one leaves the other as it was.
const char* const kBrands[] = {"Northline", "Koldberg", "Varsity Steel", "Blue Ice", "Polar Pro", "Ridgeback"};
// The index into this table is also the value stored in the item's type field, so reordering the
// words would mislabel the items.
const char* const kKinds[eEQUIPMENT_TYPES_COUNT] = {"gloves", "helmet", "pads", "skates", "stick"};

// Cuts text to size - 1 characters and leaves the rest zero, so the field always ends in a zero
// byte: "Polar" in a 4-byte field becomes "Pol". The size must be at least 1, because size - 1
// would wrap round at 0.
void SetText(char* dst, size_t size, const std::string& text)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

// Puts record i at byte i * size with no count or header in front, so the file's length alone
// tells how many records it holds. The size passed must cover what the writer puts out for one
// record; an empty list gives an empty file.
template <class T, class W>
Bytes WriteAll(const std::vector<T>& records, size_t size, W write)
{
    Bytes out(records.size() * size);
    for (size_t i = 0; i < records.size(); ++i)
        write(records[i], out.data() + i * size);
    return out;
}

// Days of each month of the season's year, January first.
constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const kMonthAbbr[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void MakeLeagueEquipment(League& league)
{
    // The constant sets this stream apart from the other users of the same seed.
    LeagueRandom rnd(league.seed ^ 0x45515549u);
    league.equipment.clear();
    for (int goalie = 0; goalie < 2; ++goalie) {
        for (int type = 0; type < eEQUIPMENT_TYPES_COUNT; ++type) {
            for (int level = 0; level < EQUIPMENT_LEVELS; ++level) {
                // Basic items come one to a kind; better ones in two makes.
                int makes = level == 0 ? 1 : 2;
                for (int m = 0; m < makes; ++m) {
                    tFEEquipment e;
                    std::memset(&e, 0, sizeof e);
                    unsigned index = static_cast<unsigned>(league.equipment.size());
                    // The id is the position in the catalogue held in one byte, so the catalogue
                    // has to stay within 256 entries or ids would repeat.
                    e.id = static_cast<uint8_t>(index);
                    e.level = static_cast<uint8_t>(level);
                    e.type = static_cast<uint8_t>(type);
                    e.isGoalie = static_cast<uint8_t>(goalie);
                    // Models and textures get separate number ranges: with indexes up to 255 the
                    // models end at 355, below the first texture at 400.
                    e.gameModel = static_cast<uint16_t>(100 + index);
                    e.gameTexture = static_cast<uint16_t>(400 + index);
                    std::string brand = kBrands[rnd.Below(std::size(kBrands))];
                    SetText(e.brand, sizeof e.brand, brand + " " + kKinds[type] + " " + std::to_string(level));
                    // The make letter keeps the two makes of a level apart: a skater's second
                    // level 2 gloves give "sgloves2b", used below as "fe_sgloves2b",
                    // "eq_sgloves2b" and "tx_sgloves2b".
                    std::string stem = std::string(goalie ? "g" : "s") + kKinds[type] + std::to_string(level) +
                                       static_cast<char>('a' + m);
                    SetText(e.feModel, sizeof e.feModel, "fe_" + stem);
                    SetText(e.gameModelNameX, sizeof e.gameModelNameX, "eq_" + stem);
                    SetText(e.gameModelTexture, sizeof e.gameModelTexture, "tx_" + stem);
                    league.equipment.push_back(e);
                }
            }
        }
    }
}

// The order matters for the first two calls: the teams' lines are chosen from the players and
// rosters, which must already be there.
League MakeLeague(uint32_t seed)
{
    League league;
    league.seed = seed;
    MakeLeaguePlayers(league);
    MakeLeagueTeams(league);
    MakeLeagueEquipment(league);
    return league;
}

Bytes MakeLeagueSchedule(uint32_t seed)
{
    // A double round robin by the circle method gives 29 rounds in which
    // every team plays once; 82 rounds take the first 24 of a third pass.
    constexpr unsigned kTeams = kLeagueLeagueTeams;
    constexpr unsigned kRounds = 82;
    LeagueRandom rnd(seed ^ 0x53434844u);
    unsigned order[kTeams];
    for (unsigned i = 0; i < kTeams; ++i)
        order[i] = i;
    // A Fisher-Yates shuffle. The pairing below works on slots, and this decides which team sits
    // in which slot, so the seed changes the opponents' order but not the dates.
    for (unsigned i = kTeams - 1; i > 0; --i)
        std::swap(order[i], order[rnd.Below(i + 1)]);

    Bytes out;
    // The season opens on October 8 and plays a round every other day.
    int month = 9;
    int day = 8;
    int year = 2003;
    for (unsigned round = 0; round < kRounds; ++round) {
        unsigned r = round % (kTeams - 1);
        for (unsigned k = 0; k < kTeams / 2; ++k) {
            // The last slot stays fixed and meets slot r; the other slots pair up at equal
            // distances either side of r, modulo 29. For r = 5, k = 3 gives slots 8 and 2. Each
            // slot thus turns up exactly once in a round.
            unsigned a = k == 0 ? kTeams - 1 : (r + k) % (kTeams - 1);
            unsigned b = (r + kTeams - 1 - k) % (kTeams - 1);
            unsigned home = order[a], away = order[b];
            // The pass number is part of the parity, so a pair that meets again 29 rounds later,
            // with the same k and r, changes venue: in round 0 the fixed slot is at home for k =
            // 0, in round 29 it is away.
            if ((round / (kTeams - 1) + k + r) % 2)
                std::swap(home, away);
            tFEGameExported g;
            std::memset(&g, 0, sizeof g);
            std::string date = std::string(kMonthAbbr[month]) + " " + std::to_string(day) + " " + std::to_string(year);
            SetText(g.date, sizeof g.date, date);
            g.homeTeam = static_cast<uint8_t>(home);
            g.awayTeam = static_cast<uint8_t>(away);
            // Kept as an offset because resize may move the buffer.
            size_t at = out.size();
            out.resize(at + sizeof g);
            WriteFEGameExported(g, out.data() + at);
        }
        day += 2;
        // October 30 plus 2 gives 32, which becomes November 1. One subtraction is enough, as the
        // step is shorter than any month. The 82nd round falls on March 18, 2004, so the 29 days
        // of February do count.
        if (day > kMonthDays[month]) {
            day -= kMonthDays[month];
            month = (month + 1) % 12;
            if (month == 0)
                ++year;
        }
    }
    return out;
}

namespace {

// The story franchise a new custom team starts from: 15 games against the
// story opponents, none played.
Bytes MakeStoryFile()
{
    tFEStory story;
    std::memset(&story, 0, sizeof story);
    story.difficulty = 2;
    // All bits set, where the zero fill above would have left every entry pointing at index 0.
    std::memset(story.heroEquipmentPlayerIndices, 0xFF, sizeof story.heroEquipmentPlayerIndices);
    tScheduleDataFranchise& s = story.schedule;
    s.mDefaultGamesCount = FRANCHISE_GAMES;
    s.mLength = FRANCHISE_GAMES;
    for (uint16_t& m : s.mMonthIndex)
        m = 0xFFFF;
    s.mAllStarGame.outcome = tFEGame::NOT_PLAYED;
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i) {
        tFEGame& g = s.mGamesDB[i];
        // Four games a month, with the month counted from 0: games 0 to 3 fall in month 9, and
        // games 12 to 14 wrap round to month 0. Within a month the days run 0, 7, 14, 21.
        g.month = (9 + i / 4) % 12;
        g.day = (i % 4) * 7;
        g.outcome = tFEGame::NOT_PLAYED;
        // The custom team's own index is put in when the franchise starts;
        // until then the first custom slot stands for it.
        g.homeTeam = i % 2 ? 38 + i : kLeagueTeamCount;
        // Opponents run from 38 upwards, one for each game, just past the all-star sides. The
        // custom team is at home in even games and away in odd ones.
        g.awayTeam = i % 2 ? kLeagueTeamCount : 38 + i;
    }
    Bytes out(sizeof(tFEStory));
    WriteFEStory(story, out.data());
    return out;
}

}  // namespace

void AddLeague(DiscBuilder& disc)
{
    League league = MakeLeague();
    disc.Add("fe/players.db", WriteAll(league.players, FE_PLAYER_SIZE, WriteFEPlayer));
    std::vector<tFERosterFileRecord> rosters;
    for (const LeagueRoster& r : league.rosters) {
        tFERosterFileRecord rec;
        // Copies the empty 0xFFFF places too, since the record starts out uninitialised and is
        // written whole.
        for (size_t i = 0; i < r.size(); ++i)
            rec.uids[i] = r[i];
        rosters.push_back(rec);
    }
    disc.Add("fe/rosters.db", WriteAll(rosters, sizeof(tFERosterFileRecord), WriteFERosterFileRecord));
    disc.Add("fe/teams.db", WriteAll(league.teams, FE_TEAM_SIZE, WriteFETeam));
    disc.Add("fe/lines.db", WriteAll(league.lines, FE_LINE_SIZE, WriteFELine));
    disc.Add("fe/lineups.db", WriteAll(league.lineups, FE_LINEUP_SIZE, WriteFELineup));
    disc.Add("fe/equip.db", WriteAll(league.equipment, FE_EQUIPMENT_SIZE, WriteFEEquipment));
    // Passes the league's own seed, so that the schedule belongs to the same league as the files
    // above.
    disc.Add("fe/schedule.db", MakeLeagueSchedule(league.seed));
    disc.Add("fe/story.db", MakeStoryFile());
}

void DumpLeague(const League& league, std::FILE* out)
{
    std::fprintf(out, "league seed %u: %zu teams, %zu players, %zu equipment entries\n", league.seed,
                 league.teams.size(), league.players.size(), league.equipment.size());
    for (size_t i = 0; i < league.teams.size(); ++i) {
        const tFETeam& t = league.teams[i];
        std::fprintf(out, "\nteam %zu  %s (%s)  %s, division %u, check %u deke %u\n", i, t.fullName, t.abbr, t.stadium,
                     t.division, t.check, t.deke);
        // A team without a roster still gets its heading.
        if (i >= league.rosters.size())
            continue;
        for (uint16_t uid : league.rosters[i]) {
            if (uid == 0xFFFF)
                continue;
            // A plain search per uid, stopping at the first match; a uid that no player has prints
            // nothing.
            for (const tFEPlayer& p : league.players) {
                if (p.uid != uid)
                    continue;
                static const char* const kPos[] = {"G", "C", "W", "D"};
                // Only the first value of each rating is shown, because MakeLeaguePlayers stores
                // the same number in all three.
                std::fprintf(out, "  #%-2u %-4s %-16s %-16s uid %-5u ovr %2u spd %2u pas %2u chk %2u sht %2u agg %2u "
                                  "style %u %s %uin %ulb\n",
                             p.jerseyNum, p.position < 4 ? kPos[p.position] : "?", p.lastName, p.firstName, p.uid,
                             p.overall, p.speed[0], p.passing[0], p.checking[0], p.shooting[0], p.aggressive[0],
                             p.playStyle, p.leftRight ? "R" : "L", p.heightIn, p.weightLbs);
                break;
            }
        }
    }
    std::fprintf(out, "\nequipment\n");
    for (const tFEEquipment& e : league.equipment)
        std::fprintf(out, "  %3u %s type %u level %u %-32s %s\n", e.id, e.isGoalie ? "goalie" : "skater", e.type,
                     e.level, e.brand, e.gameModelNameX);
}
