// What a story franchise earns on the ice: the team equipment level its
// wins reach, the hero items of the levels and of completed tasks, and the
// attribute bonuses they give its players.
#include <cstring>

#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"

// Wins needed for levels 1 to 5, with level n at entry n - 1. Level 1 needs none, so the first
// processed game gives it even when lost. The bonus tables below are indexed by the level itself
// and so have an extra entry for level 0.
const uint8_t kWinsNeededForTeamEquipment[STORY_LEVELS] = {0, 3, 5, 7, 10};
const uint8_t kTeamEquipmentAttribBonus[STORY_LEVELS + 1] = {0, 8, 16, 24, 32, 40};
const uint8_t kTeamEquipmentAttribBonusShooting[STORY_LEVELS + 1] = {0, 8, 16, 24, 32, 40};
const uint8_t kTeamEquipmentAttribBonusSpeed[STORY_LEVELS + 1] = {0, 8, 16, 24, 32, 40};

namespace {

// The values index the attribute array built in UpdatePlayerAttributesA, so its order must follow
// this one. kEnd lies outside the range and closes a row of kHeroItemAttribs.
enum : uint8_t { kSpeed = 0, kPassing = 1, kChecking = 2, kAggression = 3, kShooting = 4, kEnd = 255 };
constexpr unsigned kAttribs = 5;
constexpr uint8_t kMaxAttribute = 100;
// Items 15-19 come with levels 1-5.
constexpr unsigned kFirstLevelItem = 14;

} // namespace

// Each row is a list of attribute and bonus pairs closed by kEnd. The unused rest of a row is
// zero, which reads as a speed pair, so a row without kEnd would send the reader on into the next
// one.
const uint8_t kHeroItemAttribs[HERO_ITEM_COUNT][13] = {
    {kShooting, 5, kEnd},
    {kChecking, 5, kEnd},
    {kSpeed, 5, kEnd},
    {kPassing, 5, kEnd},
    {kSpeed, 5, kEnd},
    {kChecking, 7, kEnd},
    {kChecking, 7, kAggression, 7, kEnd},
    {kPassing, 7, kEnd},
    {kSpeed, 7, kShooting, 7, kEnd},
    {kAggression, 10, kEnd},
    {kSpeed, 10, kShooting, 7, kEnd},
    {kChecking, 10, kEnd},
    {kPassing, 10, kEnd},
    {kAggression, 7, kChecking, 10, kEnd},
    {kSpeed, 7, kShooting, 10, kEnd},
    {kPassing, 5, kEnd},
    {kShooting, 7, kEnd},
    {kSpeed, 10, kEnd},
    {kPassing, 10, kShooting, 7, kEnd},
    {kPassing, 7, kSpeed, 10, kShooting, 10, kEnd},
};
// Parallel to kHeroItemAttribs: entries 5, 12, 15 and 17 are set.
const uint8_t kHeroItemIsGoalie[HERO_ITEM_COUNT] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0};

namespace {

// Added to a story index this gives the team's place in the team and roster tables, because the
// franchises follow the default teams.
unsigned Defaults()
{
    return cDBTeams::mDBTeamssInstance ? cDBTeams::mDBTeamssInstance->mDefaultTeamCount : 0;
}

// Caps the stored count so that a bad record cannot lead the loops past FRANCHISE_GAMES.
unsigned GameCount(const tScheduleDataFranchise& s)
{
    return s.mDefaultGamesCount < FRANCHISE_GAMES ? s.mDefaultGamesCount : FRANCHISE_GAMES;
}

// The game the franchise is on: the schedule store's while it holds the
// franchise, else the record's own.
unsigned CurrentGame(const tFEStory& story)
{
    const cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    return schedule ? schedule->mData.mGameIndex : story.schedule.mGameIndex;
}

} // namespace

namespace {

// Games of a franchise schedule with that outcome: 1 won, 0 lost.
unsigned CountOutcomes(const tScheduleDataFranchise& s, unsigned outcome)
{
    // A game still to play has an outcome other than 0 or 1, so it counts neither as a win nor as
    // a loss.
    unsigned n = 0;
    for (unsigned i = 0; i < GameCount(s); ++i)
        n += s.mGamesDB[i].outcome == outcome ? 1u : 0u;
    return n;
}

} // namespace

unsigned cDBStory::Wins(unsigned index) const
{
    return index < MAX_STORIES ? CountOutcomes(mStory[index].schedule, 1) : 0;
}

unsigned cDBStory::Losses(unsigned index) const
{
    return index < MAX_STORIES ? CountOutcomes(mStory[index].schedule, 0) : 0;
}

// Call it while the schedule still stands on the game just played: that game's win comes from the
// score in data, and only earlier ones from the schedule. Once the index has moved on, the same
// win could count twice and a task would earn the next game's item. The story must be the record
// at index, since the attribute update reads mStory[index]. Without data no new win is added.
void cDBStory::ProcessGameResults(tFEStory* story, unsigned index, tGameData* data)
{
    if (!story)
        return;
    const cDBGame* game = cDBGame::mDBGameInstance;
    // Without a match store the franchise is taken as the away side.
    const int side = game && game->mGameTeams[eHOME] == GetCurrentDBTeamIndex() ? 0 : 1;
    // The flags tell only of this game: bit 0 for something earned, bit 1 for a risen level.
    story->flags = 0;

    const unsigned current = CurrentGame(*story);
    const cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    unsigned wins = 0;
    for (unsigned i = 0; i < current && i < FRANCHISE_GAMES; ++i) {
        // While the schedule store exists its games are read instead of the copy in the record,
        // matching the choice CurrentGame makes.
        const tFEGame* g = schedule ? schedule->GetGame(i) : &story->schedule.mGamesDB[i];
        wins += g && g->outcome == 1 ? 1u : 0u;
    }
    if (data && data->score[side] > data->score[1 - side])
        ++wins;

    bool earned = false;
    bool levelRose = false;
    for (unsigned level = 1; level <= STORY_LEVELS; ++level) {
        // All levels are tried, so several can come at once: at level 1 with 5 wins, levels 2 and
        // 3 are both reached and items 16 and 17 are given. A level is never lowered.
        if (level > story->teamEquipmentLevel && wins >= kWinsNeededForTeamEquipment[level - 1]) {
            story->teamEquipmentLevel = static_cast<uint8_t>(level);
            story->heroEquipment[kFirstLevelItem + level] = 1;
            earned = levelRose = true;
        }
    }

    // A completed task earns the item of the game just played; only the
    // franchise's games have items of their own.
    const tStoryTaskTracker* tracker = tStoryTaskTracker::mTaskTracker;
    if (tracker && current < FRANCHISE_GAMES) {
        for (int t = 0; t < tracker->mNumCurrentTasks && t < 2; ++t) {
            // Both tasks point to the same item, so completing two earns no more than completing
            // one.
            if (tracker->mCurrentTasks[t].mState == eSTS_SUCCESS) {
                story->heroEquipment[current] = 1;
                earned = true;
            }
        }
    }

    if (earned)
        story->flags |= 1u;
    // The team bonus touches the whole roster, so every slot is worked out again. The new level
    // must already be in the record by now, and the team ratings follow once, after the last
    // player.
    if (levelRose) {
        for (unsigned char slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
            UpdatePlayerAttributesA(slot, index);
        if (cDBTeams* teams = cDBTeams::mDBTeamssInstance)
            teams->CalcOneTeamAttributes(static_cast<int>(index + Defaults()));
        story->flags |= 2u;
    }
}

// For a change to one player: his attributes first, then the team ratings that are averaged from
// them.
void cDBStory::UpdatePlayerAttributes(unsigned char slot, unsigned index)
{
    UpdatePlayerAttributesA(slot, index);
    if (cDBTeams* teams = cDBTeams::mDBTeamssInstance)
        teams->CalcOneTeamAttributes(static_cast<int>(index + Defaults()));
}

// Works out one player's attributes from his base values, the team level and the hero items given
// to his slot. Starting from the base makes it harmless to repeat. The team ratings are left to
// the caller, which spares a recalculation per slot.
void cDBStory::UpdatePlayerAttributesA(unsigned char slot, unsigned index)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || index >= MAX_STORIES || slot >= FE_ROSTER_SLOTS)
        return;
    const unsigned team = index + Defaults();
    if (static_cast<int>(team) >= rosters->GetTableSize())
        return;
    tFEPlayer* p = players->GetPlayer(rosters->GetRoster(team)->players[slot]);
    if (!p)
        return;
    const tFEStory& story = mStory[index];
    // A level beyond the last is read as the last, which keeps the table lookups in range.
    const unsigned level = story.teamEquipmentLevel <= STORY_LEVELS ? story.teamEquipmentLevel : STORY_LEVELS;

    unsigned bonus[kAttribs] = {};
    bonus[kSpeed] = kTeamEquipmentAttribBonusSpeed[level];
    bonus[kShooting] = kTeamEquipmentAttribBonusShooting[level];
    bonus[kPassing] = bonus[kChecking] = bonus[kAggression] = kTeamEquipmentAttribBonus[level];
    for (unsigned item = 0; item < HERO_ITEM_COUNT; ++item) {
        // An item counts only when it has been earned and is assigned to this roster slot. Several
        // items on one player add up.
        if (!story.heroEquipment[item] || story.heroEquipmentPlayerIndices[item] != slot)
            continue;
        for (const uint8_t* pair = kHeroItemAttribs[item]; pair[0] != kEnd; pair += 2)
            if (pair[0] < kAttribs)
                bonus[pair[0]] += pair[1];
    }

    // In each attribute, entry 1 is the base value, entry 2 the bonus and entry 0 the value in
    // effect.
    uint8_t* attribute[kAttribs] = {p->speed, p->passing, p->checking, p->aggressive, p->shooting};
    for (unsigned a = 0; a < kAttribs; ++a) {
        // Base speed 80 at level 2 (16) with item 10 (10) has a bonus of 26; the sum of 106 is
        // held to 100, while entry 2 keeps 26. Capping the bonus first keeps it from wrapping in
        // its byte.
        const unsigned b = bonus[a] < kMaxAttribute ? bonus[a] : kMaxAttribute;
        const unsigned value = attribute[a][1] + b;
        attribute[a][2] = static_cast<uint8_t>(b);
        attribute[a][0] = static_cast<uint8_t>(value < kMaxAttribute ? value : kMaxAttribute);
    }
    // Comes last, once the five values in effect are in place.
    cDBPlayers::CalcOverall(p);
}

bool cDBStory::IsStorySuccess(unsigned index) const
{
    return Wins(index) >= STORY_WINS_NEEDED;
}

// Three straight losses end the story and set lost; too many losses in all also return false but
// leave lost false. Enough wins are checked first, so a later losing run cannot undo a success.
bool cDBStory::IsStorySuccessAchievable(unsigned index, bool* lost) const
{
    if (lost)
        *lost = false;
    if (index >= MAX_STORIES)
        return false;
    if (IsStorySuccess(index))
        return true;
    const tScheduleDataFranchise& s = mStory[index].schedule;
    const unsigned count = GameCount(s);
    unsigned losses = 0;
    unsigned run = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (s.mGamesDB[i].outcome != 0) {
            run = 0;  // a win or a game still to play breaks the run
            continue;
        }
        ++losses;
        if (++run == 3) {
            if (lost)
                *lost = true;
            return false;
        }
    }
    if (count == 0)
        return false;
    // The first test keeps the unsigned subtraction from wrapping. If 8 wins were needed from 12
    // games, 4 losses would still be allowed and a fifth would not.
    return count >= STORY_WINS_NEEDED && losses <= count - STORY_WINS_NEEDED;
}

// Gives the first unplayed game, or the game count when all are played. An index out of range
// gives 0, the same as a fresh story.
unsigned cDBStory::NextGame(unsigned index) const
{
    if (index >= MAX_STORIES)
        return 0;
    const tScheduleDataFranchise& s = mStory[index].schedule;
    const unsigned count = GameCount(s);
    for (unsigned i = 0; i < count; ++i)
        if (!s.mGamesDB[i].IsPlayed())
            return i;
    return count;
}

// Copies a league team into a new custom team with its own players, line-up, story and schedule.
// Returns the story index, or -1.
int cDBStory::NewFranchise(unsigned leagueTeam)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    cDBLineups* lineups = cDBLineups::mspInstance;
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    if (!teams || !rosters || !players || !lineups || !schedule || leagueTeam >= teams->mDefaultTeamCount)
        return -1;
    if (teams->mCustomTeamCount >= static_cast<uint32_t>(DB_CUSTOM_TEAMS) || mFranchiseCount >= static_cast<int>(MAX_STORIES))
        return -1;
    const tFETeam* from = teams->GetTeam(static_cast<int>(leagueTeam));
    if (!from)
        return -1;
    tFETeam team = *from;
    // Read before CreateTeam raises the count; it is the new team's custom slot and also its story
    // index.
    const unsigned k = teams->mCustomTeamCount;
    if (teams->CreateTeam(&team) != static_cast<int>(DB_OK))
        return -1;
    const unsigned dbTeam = teams->mDefaultTeamCount + k;

    // The franchise's players are its own: their equipment bonuses must
    // not reach the league team they came from.
    const tFERoster source = *rosters->GetRoster(leagueTeam);
    const tFELineup sourceLineup = *lineups->GetLineup(leagueTeam);
    tFERoster* roster = rosters->GetRoster(dbTeam);
    tFELineup* lineup = lineups->GetLineup(dbTeam);
    *lineup = sourceLineup;
    roster->captainIndex = source.captainIndex;
    for (int slot = 0; slot < FE_ROSTER_ENTRIES; ++slot) {
        roster->players[slot] = DB_EMPTY_UID;
        roster->jerseys[slot] = source.jerseys[slot];
        // Entries past the playing slots stay empty but keep their jersey numbers, as do slots
        // whose player is missing or finds the player table full.
        const tFEPlayer* p = slot < FE_ROSTER_SLOTS ? players->GetPlayer(source.players[slot]) : nullptr;
        if (!p)
            continue;
        tFEPlayer copy = *p;
        const int index = players->CreatePlayer(&copy, false);
        if (index == static_cast<int>(DB_PLAYER_TABLE_FULL))
            continue;
        // The roster stores player table indices while the line-up stores uids, so the copy's uid
        // must also replace the old one wherever the line-up names it.
        roster->players[slot] = static_cast<uint16_t>(index);
        const uint16_t oldUid = p->uid;
        const uint16_t newUid = players->GetPlayer(index)->uid;
        for (tFEForwardLine& line : lineup->forwards)
            for (uint16_t& uid : line.skaters)
                uid = uid == oldUid ? newUid : uid;
        for (tFEDefenseLine& pair : lineup->defense)
            for (uint16_t& uid : pair.skaters)
                uid = uid == oldUid ? newUid : uid;
        lineup->goalie = lineup->goalie == oldUid ? newUid : lineup->goalie;
    }
    // The line-up is repaired before the ratings are taken, since they are weighted by it.
    lineups->Repair(dbTeam);
    teams->CalcOneTeamAttributes(static_cast<int>(dbTeam));

    tFEStory* story = GetStory(k);
    if (!story)
        return -1;
    // The schedule store lends its table to make the games.
    tScheduleDataFranchise saved;
    // The order matters: the schedule in use is set aside, overwritten by the new one, and put
    // back after the story has its copy.
    schedule->GetFranchiseData(&saved);
    schedule->CreateScheduleFranchise(dbTeam);
    schedule->GetFranchiseData(&story->schedule);
    schedule->SetFranchiseData(saved);
    return static_cast<int>(k);
}
