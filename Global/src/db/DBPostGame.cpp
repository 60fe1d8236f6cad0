// The post-game updates: the users' careers and the records at the final
// whistle, and the schedule, bracket, team totals and player statistics of
// the mode the match belonged to when the player leaves it.
#include "Global/src/db/DBPostGame.h"

#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"

namespace {

// Upper bound on the games looked at in one matchup, for series and group play alike.
constexpr unsigned kMatchupGames = PLAYOFF_MATCHUP_GAMES;

// The arguments of the roster statistics updates: a side's 23 records and
// its player copies, null where the slot is empty.
struct tSidePlayers {
    // Points into the game's own mPlayers, so it must not outlive the match object.
    tFEPlayer* players[cDBGame::NUM_ROSTER_SLOTS];
};

tSidePlayers SidePlayers(const cDBGame& game, int side)
{
    tSidePlayers s;
    for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot) {
        tFEPlayer* p = &game.mPlayers[side][slot];
        // The position in the array stays the roster slot, so each entry lines up with the
        // statistics record of the same slot.
        s.players[slot] = p->uid == cDBGame::EMPTY_UID ? nullptr : p;
    }
    return s;
}

// Selects which of a player's statistics totals the match is added to. Tournament games use the
// season block.
enum eStatsBlock { eSEASON_BLOCK, ePLAYOFF_BLOCK, eFRANCHISE_BLOCK };

// Adds one side's match to the team's roster statistics.
void UpdatePlayers(cDBGame& game, int side, unsigned team, eStatsBlock block)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    // Team is an index into the roster table; one past its end is ignored, so a side without a
    // roster does not stop the other side's update.
    if (!rosters || team >= static_cast<unsigned>(rosters->GetTableSize()))
        return;
    tSidePlayers s = SidePlayers(game, side);
    tPlayerGameStats* stats = game.mPlayerGameStats[side];
    if (block == ePLAYOFF_BLOCK)
        rosters->UpdatePlayerPlayoffStats(team, stats, s.players);
    else if (block == eFRANCHISE_BLOCK)
        rosters->UpdatePlayerFranchiseStats(team, stats, s.players);
    else
        rosters->UpdatePlayerSeasonStats(team, stats, s.players);
}

// The team of a game's home or away place in a bracket's list.
unsigned BracketTeam(const cDBDataTree& bracket, unsigned place)
{
    // Games store places in the bracket's list, not roster indices. A place outside the list gives
    // DB_EMPTY_UID instead of a read past mTeams.
    return place < cDBDataTree::MAX_TEAMS ? bracket.mTeams[place] : DB_EMPTY_UID;
}

// The first game of a series not played yet, among the first count games.
int FirstUnplayedGame(cDBDataTree& bracket, unsigned matchup, unsigned count)
{
    // The count comes from the bracket's best-of setting and is held to the number of games a
    // matchup can store.
    if (count > kMatchupGames)
        count = kMatchupGames;
    for (unsigned n = 0; n < count; ++n) {
        tFEGame* g = bracket.GetGame(matchup, n);
        // Missing games are skipped. With games 0 and 1 played the result is 2; with none open it
        // is -1.
        if (g && g->outcome == tFEGame::NOT_PLAYED)
            return static_cast<int>(n);
    }
    return -1;
}

// Records a bracket game the users played, then lets the computer play on.
void RecordBracketGame(cDBGame& game, cDBDataTree& bracket, tFEGame* g, unsigned k, eStatsBlock block)
{
    // The result goes in first, because the team totals are taken from g and its outcome must show
    // it as played before the round is examined.
    WriteGameResult(game, g, eHOME);
    bracket.UpdateTeamTotalStats(g);
    UpdatePlayers(game, eHOME, BracketTeam(bracket, g->homeTeam), block);
    UpdatePlayers(game, eAWAY, BracketTeam(bracket, g->awayTeam), block);

    unsigned round = bracket.mCurrentRound;
    // Once the users have no matchup left in this round the computer finishes all of it; until
    // then it plays only game k, keeping the other series level with the users'.
    if (bracket.AreUserMatchupsDone(round))
        bracket.SimulateRound(round, false);
    else
        bracket.SimulateRoundGame(round, k, false);
    bracket.SetMatchups();
}

// Adds to a career total of whatever width and converts back to it. The sum is unsigned, yet a
// negative value still subtracts by wrapping: 5 plus -2 passed as 0xFFFFFFFE gives 3.
template <class T>
void Add(T& total, unsigned value)
{
    total = static_cast<T>(total + value);
}

}  // namespace

// Fills a schedule or bracket game from the finished match. Scores and statistics are stored by
// home and away, while outcome is seen from storySide, so callers must pass the side whose win
// they mean to record.
void WriteGameResult(const cDBGame& game, tFEGame* g, eSIDES storySide)
{
    const tGameData* data = game.mGameData;
    // Only the low 8 bits of a score are stored.
    g->homeScore = static_cast<uint32_t>(data->score[eHOME]) & 0xFF;
    g->awayScore = static_cast<uint32_t>(data->score[eAWAY]) & 0xFF;
    // Period 3 gives 0, period 4 and later give 1.
    g->ot = data->period >= 4 ? 1 : 0;
    // Anything but eAWAY counts as home, so own is a valid index and own ^ 1 is the opponent.
    int own = storySide == eAWAY ? eAWAY : eHOME;
    // At home 2, away 3 the outcome is 1 for eAWAY and 0 for eHOME. A level score also gives 0.
    g->outcome = data->score[own] > data->score[own ^ 1] ? 1 : 0;
    g->gameStats[eHOME] = game.mTeamsGameStats[eHOME];
    g->gameStats[eAWAY] = game.mTeamsGameStats[eAWAY];

    const tPlayerRelation& star = game.mStarPlayer.relation;
    // Masked to 0 or 1, as it indexes mPlayers below.
    unsigned side = star.teamIndex & 1;
    g->starTeam = side;
    // Stores the star's uid, not his slot. A slot number outside the roster becomes EMPTY_UID.
    g->starRoster = star.rosterIndex < static_cast<uint32_t>(cDBGame::NUM_ROSTER_SLOTS)
                        ? game.mPlayers[side][star.rosterIndex].uid
                        : cDBGame::EMPTY_UID;
}

// Picks the update by the front end's current area, so it must run while that area is still the
// one the match was started from. Other areas record nothing.
void cDBGame::PostGameStatsUpdates()
{
    if (!pFEManager)
        return;
    switch (pFEManager->mFEArea) {
    case eFE_SEASON:
        PostGameSeasonStats();
        break;
    case eFE_PLAYOFF:
        PostGamePlayoffStats();
        break;
    case eFE_FRANCHISE:
        PostGameFranchiseStats();
        break;
    case eFE_TOURNEY:
        PostGameTourneyStats();
        break;
    default:
        break;
    }
}

void cDBGame::PostGameSeasonStats()
{
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    if (!schedule)
        return;
    // The all-star game stands outside the standings and the players' totals.
    if (mGameData->gameType == eALLSTAR_GAME) {
        // Returns before the team totals, the player statistics and the trading passes below.
        WriteGameResult(*this, &schedule->mData.mAllStarGame, eHOME);
        return;
    }
    tFEGame* g = schedule->GetGame(schedule->mData.mGameIndex);
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    // Checked before anything is written, so a missing game or season leaves the standings and
    // player totals untouched.
    if (!g || !season)
        return;
    WriteGameResult(*this, g, eHOME);
    season->UpdateTeamTotalStats(g);
    // Schedule games hold places in the season's team list; this turns one into the roster index
    // UpdatePlayers expects.
    auto seasonTeam = [season](unsigned place) {
        return place < cDBSeason::NUM_TEAMS ? season->mTeams[place] : DB_EMPTY_UID;
    };
    UpdatePlayers(*this, eHOME, seasonTeam(g->homeTeam), eSEASON_BLOCK);
    UpdatePlayers(*this, eAWAY, seasonTeam(g->awayTeam), eSEASON_BLOCK);

    // A user's game day is also a trading day for the computer clubs, with
    // room for more trades than an ordinary day.
    constexpr int kTradePasses = 6;
    season->mAITrading = 1;
    // Both limits are raised for these passes only and reset to MAX_TRADE_PER_DAY after the loop.
    // Left at 6, they would apply to ordinary days too.
    season->mTradePerDay = kTradePasses;
    season->mMaxTradePerDay = kTradePasses;
    for (int i = 0; i < kTradePasses; ++i)
        season->ExecuteAITrades();
    season->mTradePerDay = MAX_TRADE_PER_DAY;
    season->mMaxTradePerDay = MAX_TRADE_PER_DAY;
    season->mAITrading = 0;
}

void cDBGame::PostGamePlayoffStats()
{
    cDBDataTree* tree = cDBDataTree::mDBDataTreeInstance;
    // The cast below depends on this test: the shared instance is a cDBPlayoff only while the type
    // says so.
    if (!tree || cDBDataTree::mType != eTourney_PLAYOFF)
        return;
    cDBPlayoff* playoff = static_cast<cDBPlayoff*>(tree);
    // Both teams of a series share one matchup, so looking up the home team is enough.
    unsigned m = playoff->GetTeamMatchupIndex(mGameTeams[eHOME]);
    // The match is credited to the first open game of the series, whichever that is: after two
    // played games it becomes game 2, counting from 0.
    int k = FirstUnplayedGame(*playoff, m, playoff->mBestOfGamesCount);
    // A series without an open game has nothing to record: the bracket is
    // left as it is.
    if (k < 0)
        return;
    RecordBracketGame(*this, *playoff, playoff->GetGame(m, static_cast<unsigned>(k)), static_cast<unsigned>(k),
                      ePLAYOFF_BLOCK);
}

void cDBGame::PostGameTourneyStats()
{
    cDBDataTree* bracket = cDBDataTree::mDBDataTreeInstance;
    if (!bracket || cDBDataTree::mType != eTourney_ROUND_ROBIN)
        return;
    unsigned m = bracket->GetTeamMatchupIndex(mGameTeams[eHOME]);
    tFEGame* g = nullptr;
    unsigned k = 0;
    // Round 0 is group play. Later rounds are series and find their game as the playoffs do.
    if (bracket->mCurrentRound != 0) {
        int n = FirstUnplayedGame(*bracket, m, bracket->mBestOfGamesCount);
        if (n < 0)
            return;
        k = static_cast<unsigned>(n);
        g = bracket->GetGame(m, k);
    } else {
        // A group plays its games in any order: the user team's next one.
        // The look stops at the end of the group's games.
        unsigned team = bracket->IsUserTeam(mGameTeams[eAWAY]) ? mGameTeams[eAWAY] : mGameTeams[eHOME];
        for (unsigned n = 0; n < kMatchupGames && !g; ++n) {
            tFEGame* candidate = bracket->GetGame(m, n);
            if (!candidate || candidate->IsPlayed())
                continue;
            // The team may be stored at either place, so both are compared, after turning places
            // into roster indices.
            if (BracketTeam(*bracket, candidate->homeTeam) == team || BracketTeam(*bracket, candidate->awayTeam) == team)
                g = candidate;
        }
        if (!g)
            return;
    }
    RecordBracketGame(*this, *bracket, g, k, eSEASON_BLOCK);
}

// Updates player statistics first, then the story, then its schedule. The order matters: a missing
// story ends the method, but the players' totals are already counted.
void cDBGame::PostGameFranchiseStats()
{
    cDBStory* stories = cDBStory::mDBStoryInstance;
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    if (!stories || !schedule)
        return;
    // Decides whose win the outcome will mean; the story's team may be playing at home or away.
    eSIDES storySide = mGameTeams[eHOME] == stories->GetCurrentDBTeamIndex() ? eHOME : eAWAY;

    // mGameTeams already holds roster indices, so no place has to be translated here.
    UpdatePlayers(*this, eHOME, mGameTeams[eHOME], eFRANCHISE_BLOCK);
    UpdatePlayers(*this, eAWAY, mGameTeams[eAWAY], eFRANCHISE_BLOCK);

    unsigned index = stories->mCurrentCustomTeamIndex;
    tFEStory* story = stories->GetStory(index);
    if (!story)
        return;
    stories->ProcessGameResults(story, index, mGameData);

    tFEGame* g = schedule->GetGame(schedule->mData.mGameIndex);
    if (g) {
        // The outcome has to be written from the story team's side before UpdateTeamTotalStats
        // uses the game.
        WriteGameResult(*this, g, storySide);
        stories->UpdateTeamTotalStats(index, g);
    }
    // Comes after the result is written, so that the story's schedule includes this match.
    schedule->GetFranchiseData(&story->schedule);
}

void cDBGame::UpdateUserRecords()
{
    cDBUsers* users = cDBUsers::mDBUsersInstance;
    if (!users)
        return;
    // Without a front end manager careers still grow, but no franchise, tournament or cup win is
    // counted.
    eFE_AREAS area = pFEManager ? pFEManager->mFEArea : eFE_NO_AREA;

    for (int i = 0; i < NUM_USERS; ++i) {
        const tUserGameStats& s = mUsersGameStats[i];
        // A profile index past the table (a damaged save) is nobody's.
        if (!IsUserActive(i) || s.userIndex >= static_cast<uint32_t>(cDBUsers::MAX_USERS))
            continue;
        tFEUser& p = *users->GetUser(static_cast<int>(s.userIndex));
        Add(p.gamesPlayed, 1);
        Add(p.shots, s.shots);
        Add(p.goals, s.goals);
        Add(p.assists, s.assists);

        // 1 is a win, 0 a loss and 2 a tie. Other values leave wins, ties and streaks alone, while
        // the totals around the switch are still added.
        switch (DidUserWin(i)) {
        case 1:
            Add(p.winningStreak, 1);
            p.losingStreak = 0;
            Add(p.wins, 1);
            if (area == eFE_FRANCHISE) {
                // The tenth win of the story takes the franchise; the story's
                // totals do not hold this match yet.
                cDBStory* stories = cDBStory::mDBStoryInstance;
                tFEStory* story = stories ? stories->GetStory(stories->mCurrentCustomTeamIndex) : nullptr;
                // The user may have played against the story's team, so his own win is not enough:
                // the story's side must be ahead as well.
                int side = stories && mGameTeams[eHOME] == stories->GetCurrentDBTeamIndex() ? eHOME : eAWAY;
                bool storyWon = mGameData->score[side] > mGameData->score[side ^ 1];
                // Nine wins so far plus this one make ten. This has to run before
                // PostGameFranchiseStats adds the match to the story's totals, or the count would
                // already be past 9.
                if (story && !mStoryCompletedAlready && storyWon && story->teamStats.wins == 9)
                    Add(p.franchisesWon, 1);
            } else if (area == eFE_TOURNEY) {
                if (IsDunmarCupWon())
                    Add(p.tourneysWon, 1);
            } else if (area == eFE_SEASON || area == eFE_PLAYOFF) {
                if (IsVelmontCupWon())
                    Add(p.VelmontCupsWon, 1);
            }
            break;
        case 0:
            Add(p.losingStreak, 1);
            p.winningStreak = 0;
            break;
        case 2:
            Add(p.ties, 1);
            p.winningStreak = 0;
            p.losingStreak = 0;
            break;
        default:
            break;
        }

        Add(p.oneTimerGoals, s.oneTimerGoals);
        Add(p.oneTimersAttempted, s.oneTimersAttempted);
        Add(p.passesAttempted, s.passesAttempted);
        Add(p.passesSucceeded, s.passesSucceeded);
        Add(p.hitsReceived, s.hitsReceived);
        // Only the low 16 bits of the match value are added.
        Add(p.postsHit, s.postsHit & 0xFFFF);
        Add(p.hitsAttempted, s.hitsAttempted);
        Add(p.hitsSucceeded, s.hitsSucceeded);
        Add(p.shotsAgainst, s.shotsAgainst);
        Add(p.goalsAgainst, s.goalsAgainst);
        Add(p.penalties, s.penalties);
        Add(p.penaltyMinutes, s.penaltyMinutes);
        Add(p.fightsWon, s.fightsWon);
        Add(p.fightsLost, s.fightsLost);
        Add(p.faceoffsAttempted, s.faceoffsAttempted);
        Add(p.faceoffsSucceeded, s.faceoffsSucceeded);
        Add(p.breakaways, s.breakaways);
        Add(p.breakawayGoals, s.breakawayGoals);
        Add(p.steals, s.steals);
        Add(p.breakAwayShotsAgainst, s.breakAwayShotsAgainst);
        Add(p.breakAwayGoalsAgainst, s.breakAwayGoalsAgainst);
        // The two times are added directly, since Add would first turn them into unsigned
        // integers.
        p.timeOfPossesion += s.timeOfPossesion;
        p.timeOnIce += s.timeOnIce;
        Add(p.ppGoals, s.ppGoals);
        Add(p.ppAssists, s.ppAssists);
        Add(p.shGoals, s.shGoals);
        Add(p.shAssists, s.shAssists);
        Add(p.plusMinus, s.plusMinus);
        Add(p.triviaPoints, s.triviaPoints);
        Add(p.blockPasses, s.blockPasses);
        Add(p.blockShots, s.blockShots);

        // Inside the loop, so only matches of active users with a valid profile can set a
        // single-game record.
        if (cDBRecords* records = cDBRecords::mDBRecordsInstance)
            records->UpdateGameRecords(&s);
    }

    cDBRecords* records = cDBRecords::mDBRecordsInstance;
    if (!records)
        return;
    // The overall records are rebuilt from scratch over all profiles, not only those who played.
    // This follows the loop above so that the new career totals count.
    records->ResetTotalRecords();
    int count = users->GetUserCount();
    for (int j = 0; j < count && j < cDBUsers::MAX_USERS; ++j)
        records->UpdateOverallRecords(users->GetUser(j));
}
