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
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

cDBSchedule* cDBSchedule::mDBScheduleInstance = nullptr;
cDBStory* cDBStory::mDBStoryInstance = nullptr;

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
    cDBByteWriter w(out);
    w.U32(in.month | (in.day << 4) | (in.ot << 9) | (in.outcome << 10) | (in.starTeam << 13) |
          (static_cast<uint32_t>(in.starRoster) << 14));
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
        winningStreak = 0;
        if (own < opp) {
            ++losingStreak;
            if (losingStreak > longestLosingStreak)
                longestLosingStreak = losingStreak;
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
    last10Games = {};
    unsigned team = side == 1 ? game->awayTeam : game->homeTeam;
    unsigned counted = 0;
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

void ReadScheduleHeader(const uint8_t* in, tScheduleDataA* out)
{
    cDBByteReader r(in);
    out->mGameIndex = r.U32();
    out->mDefaultGamesCount = r.U32();
    out->mLength = r.U32();
    out->mAllStarType = r.U32();
    ReadFEGame(r.Where(), &out->mAllStarGame);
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
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i)
        ReadFEGame(in + 108 + 64 * i, &out->mGamesDB[i]);
}

void WriteScheduleDataFranchise(const tScheduleDataFranchise& in, uint8_t* out)
{
    WriteScheduleHeader(in, out);
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i)
        WriteFEGame(in.mGamesDB[i], out + 108 + 64 * i);
}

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
const MonthName kMonthNames[12] = {
    {"Jan", 0}, {"Feb", 1}, {"Mar", 2}, {"Apr", 3}, {"May", 4},  {"Jun", 5},
    {"Jul", 6}, {"Aug", 7}, {"Sep", 8}, {"Oct", 9}, {"Nov", 10}, {"Dec", 11},
};

void clearGame(tFEGame* g)
{
    std::memset(static_cast<void*>(g), 0, sizeof *g);
}

} // namespace

cDBSchedule::cDBSchedule(const char* name)
{
    mDBScheduleInstance = this;
    std::memset(static_cast<void*>(&mData), 0, sizeof mData);
    bSNPrintf(mFileName, sizeof mFileName, "%s", name ? name : "");
    cDBMemUsage::mMemUsage += 78720;
    clearGame(&mData.mAllStarGame);
    mData.mAllStarGame.month = 1;
    mData.mAllStarGame.day = 7;
    mData.mAllStarGame.outcome = tFEGame::NOT_PLAYED;
    mData.mAllStarGame.homeTeam = 36;
    mData.mAllStarGame.awayTeam = 37;
    mData.mAllStarType = eCONFERENCE_ALL_STAR;
    for (uint16_t& m : mData.mMonthIndex)
        m = 0xFFFF;
}

cDBSchedule::~cDBSchedule()
{
    if (mDBScheduleInstance == this)
        mDBScheduleInstance = nullptr;
}

tFEGame* cDBSchedule::GetGame(unsigned n)
{
    return n < mData.mDefaultGamesCount ? &mData.mGamesDB[n] : nullptr;
}

const tFEGame* cDBSchedule::GetGame(unsigned n) const
{
    return n < mData.mDefaultGamesCount ? &mData.mGamesDB[n] : nullptr;
}

bool cDBSchedule::ImportSchedule()
{
    int size = 0;
    uint8_t* image = static_cast<uint8_t*>(bGetFile(mFileName, &size, 0));
    if (!image)
        return false;
    unsigned count = size > 0 ? static_cast<unsigned>(size) / sizeof(tFEGameExported) : 0;
    if (count > SCHEDULE_MAX_GAMES) {
        bReportDataError(mFileName, "more games than a season holds; the rest are ignored");
        count = SCHEDULE_MAX_GAMES;
    }
    // Records are converted one at a time so that the file image needs no
    // alignment of its own.
    mData.mDefaultGamesCount = count;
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
    unsigned month = 0;
    for (unsigned i = 0; i < mData.mDefaultGamesCount && i < SCHEDULE_MAX_GAMES; ++i) {
        tFEGame* g = &mData.mGamesDB[i];
        clearGame(g);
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
        if (date[k] == ' ')
            ++k;
        while (date[k] >= '0' && date[k] <= '9') {
            day = day * 10 + static_cast<unsigned>(date[k] - '0');
            ++k;
        }
        g->month = month;
        g->day = day ? day - 1 : 0;
        g->homeTeam = games[i].homeTeam;
        g->awayTeam = games[i].awayTeam;
        g->outcome = tFEGame::NOT_PLAYED;
    }
}

void cDBSchedule::SetFranchiseData(const tScheduleDataFranchise& s)
{
    std::memcpy(static_cast<void*>(&mData), &s, sizeof s);
}

void cDBSchedule::GetFranchiseData(tScheduleDataFranchise* s) const
{
    std::memcpy(static_cast<void*>(s), &mData, sizeof *s);
}

void cDBSchedule::ReindexFranchiseSchedule(tScheduleDataFranchise* s, unsigned team) const
{
    unsigned defaults = cDBTeams::mDBTeamssInstance ? cDBTeams::mDBTeamssInstance->mDefaultTeamCount : 0;
    unsigned count = s->mDefaultGamesCount < FRANCHISE_GAMES ? s->mDefaultGamesCount : FRANCHISE_GAMES;
    for (unsigned i = 0; i < count; ++i) {
        tFEGame& g = s->mGamesDB[i];
        if (g.awayTeam >= defaults)
            g.awayTeam = team;
        else if (g.homeTeam >= defaults)
            g.homeTeam = team;
    }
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
        if (s.heroEquipmentPlayerIndices[i] != 0xFF && s.heroEquipmentPlayerIndices[i] >= FE_ROSTER_SLOTS)
            return "a hero item's wearer is outside the roster";
    }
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
        std::memset(story.heroEquipmentPlayerIndices, 0xFF, sizeof story.heroEquipmentPlayerIndices);
    }
    ++mFranchiseCount;
}

void cDBStory::DeleteStory(unsigned k)
{
    if (mFranchiseCount <= 0 || k >= static_cast<unsigned>(mFranchiseCount))
        return;
    unsigned last = static_cast<unsigned>(mFranchiseCount) - 1;
    for (unsigned i = k; i < last; ++i)
        std::memcpy(static_cast<void*>(&mStory[i]), &mStory[i + 1], sizeof(tFEStory));
    std::memset(static_cast<void*>(&mStory[last]), 0, sizeof(tFEStory));
    --mFranchiseCount;
}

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

void cDBStory::UpdateTeamTotalStats(unsigned index, const tFEGame* game)
{
    if (index >= MAX_STORIES || !game)
        return;
    unsigned defaults = cDBTeams::mDBTeamssInstance ? cDBTeams::mDBTeamssInstance->mDefaultTeamCount : 0;
    int side = index + defaults == game->homeTeam ? 0 : 1;
    mStory[index].teamStats.AddGame(game, side, nullptr);
}

void cDBStory::ProcessGameResults(tFEStory* story, unsigned, tGameData*)
{
    // What the game earned is worked out afresh after every game.
    if (story)
        story->flags = 0;
}

void tStoryTaskTracker::RegisterEventHandler()
{
    if (mEventHandler != nullptr || pEventManager == nullptr)
        return;
    mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_STATS, 1);
}

void tStoryTaskTracker::UnregisterEventHandler()
{
    if (mEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(mEventHandler);
    mEventHandler = nullptr;
}

int tStoryTaskTracker::EventHandler(void*, tEvent*)
{
    // The story's tasks are scored by the franchise's own code; until it
    // follows a match the tracker only listens.
    return 0;
}

void tStoryTaskTracker::GetTaskDescription(char* text, unsigned size, bool, bool, bool, bool) const
{
    if (!text || size == 0)
        return;
    text[0] = 0;
    if (mNumCurrentTasks <= 0)
        return;
    static const char* const kTasks[eSTT_COUNT] = {
        "Score %d goals",          "Make %d checks",         "Get %d assists",
        "Complete %d passes",      "Pull off %d spin moves", "Allow fewer than %d goals",
        "Throw %d hits",           "Lose fewer than %d fights", "Get %d points",
    };
    const cStoryTask& task = mCurrentTasks[0];
    if (task.mType < 0 || task.mType >= eSTT_COUNT)
        return;
    std::snprintf(text, size, kTasks[task.mType], static_cast<int>(task.mGoal));
}
