// The season records the database stores, and the parts of the schedule and
// story stores that the database calls.
#include "Global/src/db/DBSeasonTypes.h"

#include <cstdio>
#include <cstring>

#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

// Converts season records between packed little-endian bytes and structs, builds and queries a
// season's game table, and keeps the list of story franchises. CreateSchedule first imports the
// exported file into mData, then keeps those games or generates and dates a table of its own. The
// queries work by scanning that table in order and reading outcomes, so the table's order stands
// for the order of play. Months and days are zero-based throughout. The schedule and story stores
// each publish themselves through a static instance pointer, and story code adds finished games to
// a franchise's totals through AddGame.
cDBSchedule* cDBSchedule::mDBScheduleInstance = nullptr;
cDBStory* cDBStory::mDBStoryInstance = nullptr;

// A game takes 64 bytes: two packed words, then 28 bytes of statistics per side, home at offset 8
// and away at 36. In the first word the month fills bits 0 to 3 and the day bits 4 to 8, so month
// 1 with day 7 gives 0x71 in the low bits.
void ReadFEGame(const uint8_t* in, tFEGame* out)
{
    cDBByteReader r(in);
    uint32_t w0 = r.U32();
    uint32_t w1 = r.U32();
    out->month = w0 & 0xF;
    out->day = (w0 >> 4) & 0x1F;
    out->ot = (w0 >> 9) & 1;
    out->outcome = (w0 >> 10) & 7;
    out->starTeam = (w0 >> 13) & 1;
    out->starRoster = w0 >> 14;
    out->homeTeam = w1 & 0xFF;
    out->awayTeam = (w1 >> 8) & 0xFF;
    out->homeScore = (w1 >> 16) & 0xFF;
    out->awayScore = w1 >> 24;
    ReadTeamGameStats(in + 8, &out->gameStats[0]);
    ReadTeamGameStats(in + 36, &out->gameStats[1]);
}

void WriteFEGame(const tFEGame& in, uint8_t* out)
{
    // Nothing is masked here, so each value must already fit its bit range; a month of 16 would
    // spill into the day. The shifts must stay equal to those in ReadFEGame.
    cDBByteWriter w(out);
    w.U32(in.month | (in.day << 4) | (in.ot << 9) | (in.outcome << 10) | (in.starTeam << 13) |
          (static_cast<uint32_t>(in.starRoster) << 14));
    // The cast matters for scores of 128 and up: promoted to a signed int, such a value shifted by
    // 24 would reach the sign bit.
    w.U32(in.homeTeam | (in.awayTeam << 8) | (in.homeScore << 16) | (static_cast<uint32_t>(in.awayScore) << 24));
    WriteTeamGameStats(in.gameStats[0], out + 8);
    WriteTeamGameStats(in.gameStats[1], out + 36);
}

namespace {

void readTeamRecord(cDBByteReader& r, tFETeamRecord* rec)
{
    rec->wins = r.U8();
    rec->losses = r.U8();
    rec->OTlosses = r.U8();
    rec->ties = r.U8();
}

void writeTeamRecord(cDBByteWriter& w, const tFETeamRecord& rec)
{
    w.U8(rec.wins);
    w.U8(rec.losses);
    w.U8(rec.OTlosses);
    w.U8(rec.ties);
}

} // namespace

// The record is 64 bytes: eight single-byte counters, twenty 16-bit counts and four team records
// of four bytes each.
void ReadTeamTotalStats(const uint8_t* in, tTeamTotalStats* out)
{
    cDBByteReader r(in);
    out->gamesPlayed = r.U8();
    out->wins = r.U8();
    out->losses = r.U8();
    out->OTlosses = r.U8();
    out->winningStreak = r.U8();
    out->losingStreak = r.U8();
    out->longestWinningStreak = r.U8();
    out->longestLosingStreak = r.U8();
    // The order of this list is the file order. Adding or moving an entry shifts what follows, so
    // the list in WriteTeamTotalStats has to change with it.
    uint16_t* counts[] = {&out->shots,           &out->fightsTotal,     &out->goals,          &out->goalsAgainst,
                          &out->oneTimerGoals,   &out->oneTimers,       &out->passesAttempted, &out->passesSucceeded,
                          &out->hitsAttempted,   &out->hitsSucceeded,   &out->faceoffsWon,    &out->faceoffsTaken,
                          &out->steals,          &out->time,            &out->ppGoals,        &out->ppGoalsAgainst,
                          &out->ppTimes,         &out->shGoals,         &out->shGoalsAgainst, &out->shTimes};
    for (uint16_t* c : counts)
        *c = r.U16();
    readTeamRecord(r, &out->homeRecord);
    readTeamRecord(r, &out->awayRecord);
    readTeamRecord(r, &out->vsConference);
    readTeamRecord(r, &out->last10Games);
}

void WriteTeamTotalStats(const tTeamTotalStats& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U8(in.gamesPlayed);
    w.U8(in.wins);
    w.U8(in.losses);
    w.U8(in.OTlosses);
    w.U8(in.winningStreak);
    w.U8(in.losingStreak);
    w.U8(in.longestWinningStreak);
    w.U8(in.longestLosingStreak);
    const uint16_t counts[] = {in.shots,         in.fightsTotal,   in.goals,           in.goalsAgainst,
                               in.oneTimerGoals, in.oneTimers,     in.passesAttempted, in.passesSucceeded,
                               in.hitsAttempted, in.hitsSucceeded, in.faceoffsWon,     in.faceoffsTaken,
                               in.steals,        in.time,          in.ppGoals,         in.ppGoalsAgainst,
                               in.ppTimes,       in.shGoals,       in.shGoalsAgainst,  in.shTimes};
    for (uint16_t c : counts)
        w.U16(c);
    writeTeamRecord(w, in.homeRecord);
    writeTeamRecord(w, in.awayRecord);
    writeTeamRecord(w, in.vsConference);
    writeTeamRecord(w, in.last10Games);
}

// Adds one finished game to the running totals as seen from one side, where 1 means away and any
// other value means home. The totals only accumulate, so passing the same game twice counts it
// twice.
void tTeamTotalStats::AddGame(const tFEGame* game, int side, const cDBSchedule* schedule)
{
    unsigned own = side == 1 ? game->awayScore : game->homeScore;
    unsigned opp = side == 1 ? game->homeScore : game->awayScore;
    ++gamesPlayed;
    tFETeamRecord& rec = side == 1 ? awayRecord : homeRecord;
    if (own > opp) {
        ++wins;
        ++winningStreak;
        if (winningStreak > longestWinningStreak)
            longestWinningStreak = winningStreak;
        losingStreak = 0;
        ++rec.wins;
    } else {
        // A tie ends both streaks. A loss ends only the winning streak and extends the losing one.
        winningStreak = 0;
        if (own < opp) {
            ++losingStreak;
            if (losingStreak > longestLosingStreak)
                longestLosingStreak = losingStreak;
            // An overtime loss goes into OTlosses alone and not into losses as well. A 4-5 defeat
            // in overtime leaves losses unchanged.
            if (game->ot) {
                ++OTlosses;
                ++rec.OTlosses;
            } else {
                ++losses;
                ++rec.losses;
            }
        } else {
            losingStreak = 0;
            ++rec.ties;
        }
    }

    const tTeamGameStats& s = game->gameStats[side == 1 ? 1 : 0];
    const tTeamGameStats& o = game->gameStats[side == 1 ? 0 : 1];
    shots += s.shots;
    fightsTotal += s.fightsTotal;
    goals += s.goals;
    // Goals against come from the opponent's statistics block, not from the final score used above
    // for win or loss.
    goalsAgainst += o.goals;
    oneTimerGoals += s.oneTimerGoals;
    oneTimers += s.oneTimers;
    passesAttempted += s.passesAttempted;
    passesSucceeded += s.passesSucceeded;
    hitsSucceeded += s.hits;
    faceoffsWon += s.faceoffsSucceeded;
    faceoffsTaken += s.faceoffsAttempted;
    steals += s.steals;

    if (!schedule)
        return;
    // The last-ten record is rebuilt from nothing on each call instead of being adjusted, because
    // an older game drops out as a new one enters. Without a schedule it keeps its previous value.
    last10Games = {};
    unsigned team = side == 1 ? game->awayTeam : game->homeTeam;
    unsigned counted = 0;
    // Walks back from the end of the table, so the latest played games are found first, and stops
    // after ten. The game being added counts here only if the schedule already holds it as played.
    for (unsigned n = schedule->GetGameCount(); n-- > 0 && counted < 10;) {
        const tFEGame* g = schedule->GetGame(n);
        if (!g->IsPlayed() || (g->homeTeam != team && g->awayTeam != team))
            continue;
        ++counted;
        unsigned mine = g->homeTeam == team ? g->homeScore : g->awayScore;
        unsigned theirs = g->homeTeam == team ? g->awayScore : g->homeScore;
        if (mine > theirs)
            ++last10Games.wins;
        else if (mine == theirs)
            ++last10Games.ties;
        else if (g->ot)
            ++last10Games.OTlosses;
        else
            ++last10Games.losses;
    }
}

// The header is 108 bytes: four words, the 64-byte all-star game, twelve 16-bit month entries, the
// over flag and three padding bytes.
void ReadScheduleHeader(const uint8_t* in, tScheduleDataA* out)
{
    cDBByteReader r(in);
    out->mGameIndex = r.U32();
    out->mDefaultGamesCount = r.U32();
    out->mLength = r.U32();
    out->mAllStarType = r.U32();
    ReadFEGame(r.Where(), &out->mAllStarGame);
    // ReadFEGame works on its own reader, so this cursor has not moved and must step over the game
    // by hand.
    r.Skip(64);
    for (uint16_t& m : out->mMonthIndex)
        m = r.U16();
    out->mScheduleOver = r.U8();
    r.Bytes(out->padding, 3);
}

void WriteScheduleHeader(const tScheduleDataA& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U32(in.mGameIndex);
    w.U32(in.mDefaultGamesCount);
    w.U32(in.mLength);
    w.U32(in.mAllStarType);
    WriteFEGame(in.mAllStarGame, w.Where());
    w.Skip(64);
    for (uint16_t m : in.mMonthIndex)
        w.U16(m);
    w.U8(in.mScheduleOver);
    w.Zero(3);
}

void ReadScheduleDataFranchise(const uint8_t* in, tScheduleDataFranchise* out)
{
    ReadScheduleHeader(in, out);
    // Games follow the 108-byte header directly, 64 bytes apart, so game 2 starts at 108 + 128 =
    // 236.
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i)
        ReadFEGame(in + 108 + 64 * i, &out->mGamesDB[i]);
}

void WriteScheduleDataFranchise(const tScheduleDataFranchise& in, uint8_t* out)
{
    WriteScheduleHeader(in, out);
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i)
        WriteFEGame(in.mGamesDB[i], out + 108 + 64 * i);
}

// An exported game is 22 bytes: 20 of date text, then the away team before the home team. The text
// need not end in a zero; ConvertExportedSchedule adds one to its own copy.
void ReadFEGameExported(const uint8_t* in, tFEGameExported* out)
{
    std::memcpy(out->date, in, 20);
    out->awayTeam = in[20];
    out->homeTeam = in[21];
}

void WriteFEGameExported(const tFEGameExported& in, uint8_t* out)
{
    std::memcpy(out, in.date, 20);
    out[20] = in.awayTeam;
    out[21] = in.homeTeam;
}

// The equipment fields come first, the schedule starts at 44, the totals at 1112 and the flags at
// 1176. Between the schedule header's end at 152 and 1112 lie 960 bytes, which is room for 15
// games.
void ReadFEStory(const uint8_t* in, tFEStory* out)
{
    cDBByteReader r(in);
    out->difficulty = r.S16();
    out->teamEquipmentLevel = r.U8();
    r.Bytes(out->heroEquipment, HERO_ITEM_COUNT);
    r.Bytes(out->heroEquipmentPlayerIndices, HERO_ITEM_COUNT);
    out->padding = r.U8();
    ReadScheduleDataFranchise(in + 44, &out->schedule);
    ReadTeamTotalStats(in + 1112, &out->teamStats);
    out->flags = cDBByteReader(in + 1176).U32();
}

void WriteFEStory(const tFEStory& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U16(static_cast<uint16_t>(in.difficulty));
    w.U8(in.teamEquipmentLevel);
    w.Bytes(in.heroEquipment, HERO_ITEM_COUNT);
    w.Bytes(in.heroEquipmentPlayerIndices, HERO_ITEM_COUNT);
    // The padding byte is written as zero whatever was read into it, so the output does not depend
    // on leftover memory.
    w.U8(0);
    WriteScheduleDataFranchise(in.schedule, out + 44);
    WriteTeamTotalStats(in.teamStats, out + 1112);
    cDBByteWriter(out + 1176).U32(in.flags);
}

// ---------------------------------------------------------------------------

namespace {

struct MonthName {
    char name[10];
    uint8_t month;
};
// Months count from 0, matching tFEGame's month field, and the names must match the exported text
// exactly, including case.
const MonthName kMonthNames[12] = {
    {"Jan", 0}, {"Feb", 1}, {"Mar", 2}, {"Apr", 3}, {"May", 4},  {"Jun", 5},
    {"Jul", 6}, {"Aug", 7}, {"Sep", 8}, {"Oct", 9}, {"Nov", 10}, {"Dec", 11},
};

void clearGame(tFEGame* g)
{
    std::memset(static_cast<void*>(g), 0, sizeof *g);
}

// The all-star game on its default date between the two all-star teams.
void ResetAllStarGame(tScheduleDataA* s)
{
    clearGame(&s->mAllStarGame);
    s->mAllStarGame.month = 1;
    // Days count from 0 as well, so month 1 with day 7 is February 8.
    s->mAllStarGame.day = 7;
    s->mAllStarGame.outcome = tFEGame::NOT_PLAYED;
    s->mAllStarGame.homeTeam = 36;
    s->mAllStarGame.awayTeam = 37;
    s->mAllStarType = eCONFERENCE_ALL_STAR;
}

} // namespace

// Only prepares an empty schedule and remembers the file name; the file itself is not read until
// ImportSchedule. The newest schedule becomes the shared instance.
cDBSchedule::cDBSchedule(const char* name)
{
    mDBScheduleInstance = this;
    std::memset(static_cast<void*>(&mData), 0, sizeof mData);
    bSNPrintf(mFileName, sizeof mFileName, "%s", name ? name : "");
    cDBMemUsage::mMemUsage += 78720;
    ResetAllStarGame(&mData);
    // 0xFFFF marks a month with no recorded first game; zero could not, since it is a valid game
    // index.
    for (uint16_t& m : mData.mMonthIndex)
        m = 0xFFFF;
}

cDBSchedule::~cDBSchedule()
{
    // A later schedule may have taken over the instance pointer, and destroying an older one must
    // not clear it.
    if (mDBScheduleInstance == this)
        mDBScheduleInstance = nullptr;
}

tFEGame* cDBSchedule::GetGame(unsigned n)
{
    // The bound is the number of games in use, not the size of the array, so callers get null for
    // an index past the season's end.
    return n < mData.mDefaultGamesCount ? &mData.mGamesDB[n] : nullptr;
}

const tFEGame* cDBSchedule::GetGame(unsigned n) const
{
    return n < mData.mDefaultGamesCount ? &mData.mGamesDB[n] : nullptr;
}

// Loads the exported file into the game table and returns whether it held at least one whole
// record. If the file cannot be read, the count and the games stay as they were.
bool cDBSchedule::ImportSchedule()
{
    int size = 0;
    uint8_t* image = static_cast<uint8_t*>(bGetFile(mFileName, &size, 0));
    if (!image)
        return false;
    // The division drops an incomplete record at the end: 50 bytes give two games of 22 bytes, and
    // the last 6 are ignored.
    unsigned count = size > 0 ? static_cast<unsigned>(size) / sizeof(tFEGameExported) : 0;
    if (count > SCHEDULE_MAX_GAMES) {
        bReportDataError(mFileName, "more games than a season holds; the rest are ignored");
        count = SCHEDULE_MAX_GAMES;
    } else if (count < SCHEDULE_MAX_GAMES) {
        // Only whole records are read; the season is as long as the file.
        bReportDataError(mFileName, "fewer games than an 82-game season; the season is shorter");
    }
    // Records are converted one at a time so that the file image needs no
    // alignment of its own.
    mData.mDefaultGamesCount = count;
    // At least one record is requested, so an empty file does not lead to a zero-sized allocation.
    tFEGameExported* games = static_cast<tFEGameExported*>(
        bMalloc(static_cast<int>((count ? count : 1) * sizeof(tFEGameExported)), 0));
    for (unsigned i = 0; i < count; ++i)
        ReadFEGameExported(image + i * sizeof(tFEGameExported), &games[i]);
    ConvertExportedSchedule(games);
    bFree(games);
    bFree(image);
    return count != 0;
}

void cDBSchedule::ConvertExportedSchedule(const tFEGameExported* games)
{
    // The month lives outside the loop, so a date whose month name is not recognised takes the
    // month of the game before it, or January if there is none.
    unsigned month = 0;
    for (unsigned i = 0; i < mData.mDefaultGamesCount && i < SCHEDULE_MAX_GAMES; ++i) {
        tFEGame* g = &mData.mGamesDB[i];
        clearGame(g);
        // The extra byte guarantees a terminator even when the text fills all 20 bytes, and both
        // scans below depend on it to stop.
        char date[21];
        std::memcpy(date, games[i].date, 20);
        date[20] = 0;
        // The first word is the month, then the day after the next blank.
        char word[21];
        int k = 0;
        while (date[k] && date[k] != ' ') {
            word[k] = date[k];
            ++k;
        }
        word[k] = 0;
        for (const MonthName& m : kMonthNames)
            if (std::strcmp(word, m.name) == 0)
                month = m.month;
        unsigned day = 0;
        // Just one blank is skipped. The text "Oct 8" gives month 9 and day 7; a second blank
        // before the digits would leave the day at 0.
        if (date[k] == ' ')
            ++k;
        while (date[k] >= '0' && date[k] <= '9') {
            day = day * 10 + static_cast<unsigned>(date[k] - '0');
            ++k;
        }
        g->month = month;
        // Turns the calendar day into a zero-based one. A missing day is stored as 0, the same
        // value as the first of the month.
        g->day = day ? day - 1 : 0;
        g->homeTeam = games[i].homeTeam;
        g->awayTeam = games[i].awayTeam;
        g->outcome = tFEGame::NOT_PLAYED;
    }
}

void cDBSchedule::SetFranchiseData(const tScheduleDataFranchise& s)
{
    // The franchise form is copied over the start of mData, so its layout must match the beginning
    // of the full schedule. Games beyond the franchise part are left as they were.
    std::memcpy(static_cast<void*>(&mData), &s, sizeof s);
}

void cDBSchedule::GetFranchiseData(tScheduleDataFranchise* s) const
{
    std::memcpy(static_cast<void*>(s), &mData, sizeof *s);
}

// Points a franchise schedule at another custom team. Numbers from the default team count upward
// are taken as custom and replaced, one side per game with the away side tested first, so the
// opponents' numbers must lie below that count.
void cDBSchedule::ReindexFranchiseSchedule(tScheduleDataFranchise* s, unsigned team) const
{
    unsigned defaults = cDBTeams::mDBTeamssInstance ? cDBTeams::mDBTeamssInstance->mDefaultTeamCount : 0;
    // The count comes from the record itself, so it is capped to keep the loop inside the array.
    unsigned count = s->mDefaultGamesCount < FRANCHISE_GAMES ? s->mDefaultGamesCount : FRANCHISE_GAMES;
    for (unsigned i = 0; i < count; ++i) {
        tFEGame& g = s->mGamesDB[i];
        if (g.awayTeam >= defaults)
            g.awayTeam = team;
        else if (g.homeTeam >= defaults)
            g.homeTeam = team;
    }
}

namespace {

// The league's second conference by team number; every other team plays in
// the first (1, 2, 3, 5, 12, 15, 17-21, 23, 26, 27 and 29 among the 30).
constexpr uint8_t kConference1[15] = {0, 4, 6, 7, 8, 9, 10, 11, 13, 14, 16, 22, 24, 25, 28};

// The seven months of a generated season: month number, game days, first day.
struct CalendarMonth {
    // Month and first day are zero-based: {9, 24, 7} covers October 8 to 31. The number of days
    // only sets how many games share a day; DateGames does not stop at it.
    unsigned month, days, first;
};
constexpr CalendarMonth kCalendar[7] = {{9, 24, 7}, {10, 28, 2}, {11, 29, 2}, {0, 29, 2},
                                        {1, 26, 1}, {2, 29, 2},  {3, 14, 0}};
constexpr unsigned kSeasonTeams = 30;
constexpr unsigned kFileSeasonLength = 82;

unsigned ConferenceOf(unsigned team)
{
    for (uint8_t t : kConference1)
        if (t == team)
            return 1;
    return 0;
}

bool ShareATeam(const tFEGame& a, const tFEGame& b)
{
    return a.homeTeam == b.homeTeam || a.homeTeam == b.awayTeam || a.awayTeam == b.homeTeam ||
           a.awayTeam == b.awayTeam;
}

// A list that draws its entries at random, each drawn entry leaving it.
struct DrawList {
    // There is room for one entry per team, and Add does not check it, so a team may be added at
    // most once between fills.
    unsigned entries[kSeasonTeams];
    unsigned count = 0;
    void Add(unsigned v) { entries[count++] = v; }
    // The list must not be empty. Later entries move down one place, which keeps the remaining
    // ones in order and the used part contiguous.
    unsigned Draw()
    {
        unsigned k = static_cast<unsigned>(bRandom(static_cast<int>(count), &bDefaultSeed));
        unsigned v = entries[k];
        for (unsigned i = k + 1; i < count; ++i)
            entries[i - 1] = entries[i];
        --count;
        return v;
    }
    void Fill()
    {
        count = 0;
        for (unsigned t = 0; t < kSeasonTeams; ++t)
            Add(t);
    }
};

// Appends a new game, not played.
void AddGame(tFEGame* table, unsigned& n, unsigned home, unsigned away)
{
    tFEGame& g = table[n++];
    clearGame(&g);
    g.homeTeam = home;
    g.awayTeam = away;
    g.outcome = tFEGame::NOT_PLAYED;
}

// Every team meets each opponent once: all others, or those of its conference.
unsigned GenerateRoundRobin(tFEGame* table, unsigned length, bool conferenceOnly)
{
    unsigned played[kSeasonTeams] = {};
    bool met[kSeasonTeams][kSeasonTeams] = {};
    DrawList pool;
    unsigned n = 0;
    auto allDone = [&] {
        for (unsigned t = 0; t < kSeasonTeams; ++t)
            if (played[t] != length)
                return false;
        return true;
    };
    while (!allDone() && n < SCHEDULE_MAX_GAMES) {
        if (pool.count == 0)
            pool.Fill();
        // Home teams come from a pool that is refilled only when empty, so each team's turn to
        // host comes round once per fill. Teams that have finished still use up their draw.
        unsigned home = pool.Draw();
        if (played[home] >= length)
            continue;
        DrawList others;
        for (unsigned t = 0; t < kSeasonTeams; ++t)
            if (t != home && played[t] < length)
                others.Add(t);
        bool found = false;
        unsigned away = 0;
        while (others.count) {
            away = others.Draw();
            // Rejected opponents have already left the list, so this loop ends after at most 29
            // draws.
            if (met[home][away])
                continue;
            if (conferenceOnly && !cDBSchedule::IsInConference(home, away))
                continue;
            found = true;
            break;
        }
        // No opponent left for this team: the generation has failed and
        // the count check below says so.
        if (!found)
            break;
        ++played[home];
        ++played[away];
        met[home][away] = met[away][home] = true;
        AddGame(table, n, home, away);
    }
    return n;
}

// n rounds in which every team plays once; any pairing may repeat.
unsigned GenerateRounds(tFEGame* table, unsigned rounds)
{
    DrawList pool;
    unsigned n = 0;
    for (unsigned r = 0; r < rounds; ++r) {
        pool.Fill();
        // Fifteen pairs use up the 30 teams in the pool exactly, so no team appears twice in a
        // round.
        for (unsigned k = 0; k < kSeasonTeams / 2; ++k) {
            unsigned home = pool.Draw();
            unsigned away = pool.Draw();
            AddGame(table, n, home, away);
        }
    }
    return n;
}

}  // namespace

bool cDBSchedule::IsInConference(unsigned a, unsigned b)
{
    return ConferenceOf(a) == ConferenceOf(b);
}

// Builds a season of the given length per team. A length of 82 keeps the file's games and dates;
// 29 and 14 give round robins, and other lengths give random rounds. Returns false if no complete
// season could be made.
bool cDBSchedule::CreateSchedule(unsigned gamesPerTeam)
{
    ImportSchedule();
    mData.mGameIndex = 0;
    mData.mLength = kFileSeasonLength;
    mData.mScheduleOver = 0;
    for (uint16_t& m : mData.mMonthIndex)
        m = 0xFFFF;
    // This must come before DateGames, which reads the all-star date to keep that day free of
    // other games.
    ResetAllStarGame(&mData);

    if (gamesPerTeam == kFileSeasonLength) {
        unsigned count = mData.mDefaultGamesCount;
        for (unsigned i = 1; i < count; ++i) {
            unsigned m = mData.mGamesDB[i].month;
            unsigned prev = mData.mGamesDB[i - 1].month;
            // A month begins where its number rises or where December turns into January. The loop
            // starts at the second game, so the opening month keeps 0xFFFF.
            if (m > prev || (m == 0 && prev == 11))
                mData.mMonthIndex[m] = static_cast<uint16_t>(i);
        }
        return count != 0;
    }
    // Each game involves two teams, so 40 games per team need 40 * 30 / 2 = 600 entries, and the
    // total has to fit the table.
    if (gamesPerTeam == 0 || gamesPerTeam * kSeasonTeams / 2 > SCHEDULE_MAX_GAMES)
        return false;

    // Generation works on a separate table, so a failed attempt leaves the games already in mData
    // untouched.
    tFEGame* table = static_cast<tFEGame*>(bMalloc(static_cast<int>(sizeof(tFEGame) * SCHEDULE_MAX_GAMES), 0));
    std::memset(static_cast<void*>(table), 0, sizeof(tFEGame) * SCHEDULE_MAX_GAMES);
    unsigned n = gamesPerTeam == 29   ? GenerateRoundRobin(table, 29, false)
                 : gamesPerTeam == 14 ? GenerateRoundRobin(table, 14, true)
                                      : GenerateRounds(table, gamesPerTeam);
    DateGames(table, n);

    // Counts the finished table afresh instead of relying on the generators; a season is accepted
    // only if all 30 teams play the requested number of games.
    unsigned played[kSeasonTeams] = {};
    for (unsigned i = 0; i < n; ++i) {
        ++played[table[i].homeTeam];
        ++played[table[i].awayTeam];
    }
    bool whole = true;
    for (unsigned c : played)
        whole = whole && c == gamesPerTeam;
    if (whole) {
        // The whole table is copied, so its zeroed tail also clears imported games beyond the new
        // count.
        std::memcpy(static_cast<void*>(mData.mGamesDB), table, sizeof(tFEGame) * SCHEDULE_MAX_GAMES);
        mData.mDefaultGamesCount = n;
        mData.mLength = gamesPerTeam;
    } else {
        // DateGames has already entered month starts for the rejected table, and these must not
        // remain.
        for (uint16_t& m : mData.mMonthIndex)
            m = 0xFFFF;
    }
    bFree(table);
    return whole;
}

void cDBSchedule::DateGames(tFEGame* table, unsigned count)
{
    const float perMonth = static_cast<float>(count) / 7.0f;
    unsigned cm = 0;
    float share = 0.5f + perMonth / static_cast<float>(kCalendar[cm].days);
    float monthLeft = perMonth;
    float dayLeft = share;
    unsigned month = kCalendar[cm].month;
    unsigned day = kCalendar[cm].first;
    auto nextDay = [&] {
        // A month never runs past its last day.
        if (day < 30)
            ++day;
    };
    auto isAllStarDay = [&] { return month == mData.mAllStarGame.month && day == mData.mAllStarGame.day; };

    for (unsigned i = 0; i < count; ++i) {
        if (isAllStarDay())
            nextDay();
        auto clashes = [&] {
            // Looking back can stop at the first different date because games of one day sit next
            // to each other in the table.
            for (unsigned j = i; j-- > 0;) {
                if (table[j].month != month || table[j].day != day)
                    break;
                if (ShareATeam(table[j], table[i]))
                    return true;
            }
            return false;
        };
        unsigned candidate = i + 1;
        bool clash = clashes();
        // Tries the later games in this slot one after another. Every step is a swap, so the
        // displaced games stay in the table and are dated in later passes.
        while (clash && candidate < count) {
            tFEGame t = table[i];
            table[i] = table[candidate];
            table[candidate] = t;
            ++candidate;
            clash = clashes();
        }
        // No remaining game fits on this day, so the one now in the slot moves to the next day,
        // again passing over the all-star day.
        if (clash) {
            nextDay();
            if (isAllStarDay())
                nextDay();
        }
        table[i].month = month;
        table[i].day = day;

        if (share < 1.0f) {
            nextDay();
        } else {
            dayLeft -= 1.0f;
            // The test is for below zero, so a fraction still buys a game: 3.09 runs 2.09, 1.09,
            // 0.09, -0.91 and gives four games that day.
            if (dayLeft < 0.0f) {
                nextDay();
                dayLeft = share;
            }
        }
        monthLeft -= 1.0f;
        // With 62.14 games a month the balance turns negative after the 63rd game, so November
        // starts at index 63. The last month has no successor and takes whatever remains.
        if (monthLeft < 0.0f && cm + 1 < 7) {
            ++cm;
            monthLeft = perMonth;
            share = 0.5f + perMonth / static_cast<float>(kCalendar[cm].days);
            month = kCalendar[cm].month;
            day = kCalendar[cm].first;
            mData.mMonthIndex[month] = static_cast<uint16_t>(i + 1);
        }
    }
}

// Fills mData with a franchise season for one custom team against opponents numbered from 38
// upward, one game every second day of month 7. Only the franchise-sized part of mData is cleared.
bool cDBSchedule::CreateScheduleFranchise(unsigned customTeam)
{
    std::memset(static_cast<void*>(&mData), 0, sizeof(tScheduleDataFranchise));
    mData.mAllStarGame.month = 1;
    mData.mAllStarGame.day = 7;
    mData.mAllStarGame.outcome = tFEGame::NOT_PLAYED;
    mData.mAllStarType = eCONFERENCE_ALL_STAR;
    mData.mGameIndex = 0;
    mData.mDefaultGamesCount = FRANCHISE_GAMES;
    mData.mLength = FRANCHISE_GAMES;
    // With 15 games the limit is 12. A side is closed once its count passes the limit, so at most
    // 13 games are home or away and at least 2 fall to the other side.
    const unsigned limit = FRANCHISE_GAMES * 4 / 5;
    unsigned away = 0, home = 0;
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i) {
        tFEGame& g = mData.mGamesDB[i];
        g.month = 7;
        g.day = 1 + 2 * i;
        g.outcome = tFEGame::NOT_PLAYED;
        // The random draw happens only while both sides are open; after that the choice is forced.
        bool playsAway = away <= limit && (home > limit || bRandom(2, &bDefaultSeed) == 1);
        if (playsAway) {
            ++away;
            g.awayTeam = customTeam;
            g.homeTeam = 38 + i;
        } else {
            ++home;
            g.homeTeam = customTeam;
            g.awayTeam = 38 + i;
        }
    }
    mData.mScheduleOver = 0;
    return true;
}

bool cDBSchedule::IsAllStarGame(unsigned month, unsigned day) const
{
    return mData.mAllStarGame.month == month && mData.mAllStarGame.day == day;
}

// A game is ready when it is the next unplayed one for both of its teams, so neither can skip
// ahead. A played game is never ready. Index 0 of an empty schedule counts as ready.
bool cDBSchedule::IsGameReadyToPlay(int n) const
{
    const tFEGame* g = n >= 0 ? GetGame(static_cast<unsigned>(n)) : nullptr;
    if (!g)
        return n == 0 && GetGameCount() == 0;
    return GetNextGameIndex(g->homeTeam) == static_cast<unsigned>(n) &&
           GetNextGameIndex(g->awayTeam) == static_cast<unsigned>(n);
}

// An empty schedule counts as fully played here, whereas IsScheduleOver returns false for one
// unless the over flag is already set.
bool cDBSchedule::AreAllGamesPlayed() const
{
    for (unsigned i = 0; i < GetGameCount(); ++i)
        if (mData.mGamesDB[i].outcome == tFEGame::NOT_PLAYED)
            return false;
    return true;
}

// GetNextGameIndex returns the game count when it finds nothing, so a team that is not in the
// schedule also counts as done.
bool cDBSchedule::IsTeamDone(unsigned team) const
{
    return GetNextGameIndex(team) == GetGameCount();
}

// Judges by the last game in the table alone, not by the ones before it. The first positive answer
// is stored and moves mGameIndex to the end, so this query changes the schedule.
bool cDBSchedule::IsScheduleOver()
{
    if (mData.mScheduleOver)
        return true;
    unsigned count = GetGameCount();
    if (count == 0 || !mData.mGamesDB[count - 1].IsPlayed())
        return false;
    mData.mScheduleOver = 1;
    mData.mGameIndex = count;
    return true;
}

// Despite the name, this finds the earliest unplayed game in table order, or the game count if
// none is left.
unsigned cDBSchedule::GetLastUnplayedGameIndex() const
{
    for (unsigned i = 0; i < GetGameCount(); ++i)
        if (mData.mGamesDB[i].outcome == tFEGame::NOT_PLAYED)
            return i;
    return GetGameCount();
}

unsigned cDBSchedule::GetNextGameIndex(unsigned team) const
{
    for (unsigned i = 0; i < GetGameCount(); ++i) {
        const tFEGame& g = mData.mGamesDB[i];
        if (g.outcome == tFEGame::NOT_PLAYED && (g.homeTeam == team || g.awayTeam == team))
            return i;
    }
    return GetGameCount();
}

// When the team has no game left, mGameIndex keeps its old value and the caller gets false.
bool cDBSchedule::SetNextGameIndex(unsigned team)
{
    unsigned n = GetNextGameIndex(team);
    if (n == GetGameCount())
        return false;
    mData.mGameIndex = n;
    return true;
}

// Returns the team's earliest unplayed game. If there is none, the index lies past the end and
// GetGame turns it into null.
tFEGame* cDBSchedule::GetLastUnplayedGame(unsigned team)
{
    return GetGame(GetNextGameIndex(team));
}

tFEGame* cDBSchedule::GetLastGame(unsigned team)
{
    for (unsigned i = GetGameCount(); i-- > 0;) {
        tFEGame& g = mData.mGamesDB[i];
        if (g.IsPlayed() && (g.homeTeam == team || g.awayTeam == team))
            return &g;
    }
    return nullptr;
}

int cDBSchedule::GetGameIndex(unsigned team, unsigned month, unsigned day) const
{
    for (unsigned i = 0; i < GetGameCount(); ++i) {
        const tFEGame& g = mData.mGamesDB[i];
        if (g.month == month && g.day == day && (g.homeTeam == team || g.awayTeam == team))
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the index one past the last game on the date, or -1 if the date has none. Games at 63 to
// 66 give 67. The games of a date must be adjacent, since the second loop stops at the first other
// date.
int cDBSchedule::GetLastGameIndex(unsigned month, unsigned day) const
{
    unsigned i = 0;
    unsigned count = GetGameCount();
    while (i < count && (mData.mGamesDB[i].month != month || mData.mGamesDB[i].day != day))
        ++i;
    if (i == count)
        return -1;
    while (i < count && mData.mGamesDB[i].month == month && mData.mGamesDB[i].day == day)
        ++i;
    return static_cast<int>(i);
}

// ---------------------------------------------------------------------------

namespace {

// What is wrong with a story franchise as the file holds it, or null.
const char* StoryFault(const tFEStory& s)
{
    if (s.teamEquipmentLevel > 5)
        return "its equipment level is above 5";
    for (unsigned i = 0; i < HERO_ITEM_COUNT; ++i) {
        if (s.heroEquipment[i] > 1)
            return "a hero item is neither earned nor not";
        // 0xFF means that nobody wears the item; other values must be roster slots.
        if (s.heroEquipmentPlayerIndices[i] != 0xFF && s.heroEquipmentPlayerIndices[i] >= FE_ROSTER_SLOTS)
            return "a hero item's wearer is outside the roster";
    }
    // A game index equal to the count is allowed, because that is where IsScheduleOver leaves a
    // finished season.
    if (s.schedule.mDefaultGamesCount > FRANCHISE_GAMES || s.schedule.mGameIndex > s.schedule.mDefaultGamesCount)
        return "its schedule counts more games than a franchise has";
    return nullptr;
}

} // namespace

cDBStory::cDBStory(const char* name) : cDB(name, 0, false, sizeof(tFEStory), MAX_STORIES)
{
    mDBStoryInstance = this;
    std::memset(static_cast<void*>(mStory), 0, sizeof mStory);
    std::memset(static_cast<void*>(mStoryBackup), 0, sizeof mStoryBackup);
    // The franchises themselves are built from the custom teams; the file
    // is the pattern they start from, checked so that a damaged one is
    // named before anything comes to rely on it.
    if (mFileState == eDB_FILE_READ && mFileLength == 0)
        bReportDataError(name, "the file is empty");
    const int records = mFileLength / static_cast<int>(sizeof(tFEStory));
    // Each record is decoded into a local copy just for checking and is not stored in mStory. The
    // loop ends at the first faulty record, so at most one is reported.
    for (int i = 0; i < records; ++i) {
        tFEStory story;
        ReadFEStory(mDBFile + i * sizeof(tFEStory), &story);
        if (const char* fault = StoryFault(story)) {
            char what[128];
            bSNPrintf(what, sizeof what, "story record %d: %s", i, fault);
            bReportDataError(name, what);
            break;
        }
    }
}

cDBStory::~cDBStory()
{
    if (mDBStoryInstance == this)
        mDBStoryInstance = nullptr;
}

// Appends a story, either a copy of the given one or a blank one with the chosen difficulty. When
// the list is full the call does nothing.
void cDBStory::CreateStory(const tFEStory* s)
{
    if (mFranchiseCount < 0 || static_cast<unsigned>(mFranchiseCount) >= MAX_STORIES)
        return;
    tFEStory& story = mStory[mFranchiseCount];
    if (s) {
        std::memcpy(static_cast<void*>(&story), s, sizeof story);
    } else {
        std::memset(static_cast<void*>(&story), 0, sizeof story);
        story.difficulty = static_cast<int16_t>(mNewFranchiseDifficulty);
        // Zero would name roster slot 0 as the wearer, so the cleared indices are set to 0xFF.
        std::memset(story.heroEquipmentPlayerIndices, 0xFF, sizeof story.heroEquipmentPlayerIndices);
    }
    ++mFranchiseCount;
}

// Moves later stories down one place so the list stays packed and in order. Their indices each
// fall by one, which matters to anyone still holding one.
void cDBStory::DeleteStory(unsigned k)
{
    if (mFranchiseCount <= 0 || k >= static_cast<unsigned>(mFranchiseCount))
        return;
    unsigned last = static_cast<unsigned>(mFranchiseCount) - 1;
    for (unsigned i = k; i < last; ++i)
        std::memcpy(static_cast<void*>(&mStory[i]), &mStory[i + 1], sizeof(tFEStory));
    // The freed last slot still holds a copy of the story moved down from it, or the deleted story
    // itself.
    std::memset(static_cast<void*>(&mStory[last]), 0, sizeof(tFEStory));
    --mFranchiseCount;
}

// Custom teams are numbered after the default ones: with 60 default teams, custom team 2 is team
// 62.
unsigned cDBStory::GetCurrentDBTeamIndex() const
{
    unsigned defaults = cDBTeams::mDBTeamssInstance ? cDBTeams::mDBTeamssInstance->mDefaultTeamCount : 0;
    return mCurrentCustomTeamIndex + defaults;
}

bool cDBStory::IsStoryCompleted(unsigned index) const
{
    if (index >= MAX_STORIES)
        return false;
    const tScheduleDataFranchise& s = mStory[index].schedule;
    unsigned count = s.mDefaultGamesCount < FRANCHISE_GAMES ? s.mDefaultGamesCount : FRANCHISE_GAMES;
    // A franchise without games has not been played at all.
    return count != 0 && s.mGamesDB[count - 1].IsPlayed();
}

// The story index doubles as the custom team's index, which is how the side is found. If that team
// is not at home it is taken to be the away team, so the game must be one of its own.
void cDBStory::UpdateTeamTotalStats(unsigned index, const tFEGame* game)
{
    if (index >= MAX_STORIES || !game)
        return;
    unsigned defaults = cDBTeams::mDBTeamssInstance ? cDBTeams::mDBTeamssInstance->mDefaultTeamCount : 0;
    int side = index + defaults == game->homeTeam ? 0 : 1;
    // No schedule is passed, so the franchise's last-ten record is not recalculated.
    mStory[index].teamStats.AddGame(game, side, nullptr);
}
