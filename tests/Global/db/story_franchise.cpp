// Story franchises on the test disc's league: the equipment levels that
// wins reach and their hero items, the bonuses players get, when success
// is out of reach, the task of each game scored from the match's events,
// its wording, and a whole 15-game franchise played through the event bus
// and the post-game update, saved and loaded with its custom team.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSaveImages.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/fe/FEStrings.h"
#include "bWare/inc/bMath.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/Global/db/league_disc_fixture.h"

namespace {

// Both the source of the franchise that SetUp makes and the reference roster its copied players
// are compared with.
constexpr unsigned kLeagueTeam = 5;

// Starts each test with one fresh franchise. Tests write past results with Results, set up the
// game being played with Match, then run the post-game code or feed the task tracker through the
// event bus. The pointers lead into the manager's own stores, so a write through them is seen by
// the code under test; the event manager alone belongs to the fixture.
class StoryFranchiseTest : public dbtest::LeagueDiscTest {
protected:
    void SetUp() override
    {
        dbtest::LeagueDiscTest::SetUp();
        // A fixed seed makes draws from the default generator repeat from run to run.
        bSetRandomSeed(77, &bDefaultSeed);
        stories = manager->mDBStory;
        schedule = manager->mDBSchedule;
        game = manager->mDBGame;
        tracker = game->mTaskTracker;
        k = stories->NewFranchise(kLeagueTeam);
        // A negative index means no franchise was made, and the casts to unsigned below would turn
        // it into a huge one.
        ASSERT_GE(k, 0);
        story = stories->GetStory(static_cast<unsigned>(k));
        // Custom teams are numbered straight after the default ones, so franchise k plays as team
        // mDefaultTeamCount + k.
        dbTeam = manager->mDBTeams->mDefaultTeamCount + static_cast<unsigned>(k);
        stories->SetCurrentCustomTeamIndex(static_cast<unsigned>(k));
        // The schedule store works on its own copy of the games, so it has to be loaded from the
        // story before a test edits it.
        schedule->SetFranchiseData(story->schedule);
    }
    void TearDown() override
    {
        // Goes before the base teardown, while the manager's objects still exist. In tests that
        // never call StartBus the pointer is null and the delete does nothing.
        delete events;
        dbtest::LeagueDiscTest::TearDown();
    }
    // Looks the player up through the custom team's roster at the time of the call. An empty slot
    // can give null, so loops over all 23 slots check the result.
    tFEPlayer* At(unsigned slot)
    {
        return manager->mDBPlayers->GetPlayer(manager->mDBRosters->GetRoster(dbTeam)->players[slot]);
    }
    // Outcomes of the schedule store's first games: 'W', 'L', '-' unplayed.
    void Results(const char* pattern)
    {
        // Writes all 15 games, so nothing survives from an earlier pattern: "WW" sets games 0 and
        // 1 to won and 2 to 14 to unplayed. The length check keeps short patterns from being read
        // past their end.
        for (unsigned i = 0; i < FRANCHISE_GAMES; ++i) {
            char c = i < std::strlen(pattern) ? pattern[i] : '-';
            schedule->mData.mGamesDB[i].outcome = c == 'W' ? 1 : c == 'L' ? 0 : tFEGame::NOT_PLAYED;
        }
        // Copies the edited games back to the story, because the success checks read the story's
        // own schedule and not the store's.
        schedule->GetFranchiseData(&story->schedule);
    }
    // The match of the schedule's current game, at home or away as it is,
    // ending in the custom team's win or loss.
    void Match(unsigned gameIndex, bool win)
    {
        // Sets the live match only: the current game, its two teams and a score of 4-2 or 1-3. The
        // schedule's outcome stays as Results left it, so a win here is not yet among the recorded
        // wins.
        schedule->mData.mGameIndex = gameIndex;
        const tFEGame* g = schedule->GetGame(gameIndex);
        game->mGameTeams[eHOME] = g->homeTeam;
        game->mGameTeams[eAWAY] = g->awayTeam;
        const int user = g->homeTeam == dbTeam ? 0 : 1;
        game->mGameData->score[user] = win ? 4 : 1;
        game->mGameData->score[1 - user] = win ? 2 : 3;
    }
    // Gives 0 for home and 1 for away, the same numbering as the score array and an event's Team.
    // The match's teams must be set first, by Match or by hand.
    int UserSide() const { return game->mGameTeams[eHOME] == dbTeam ? 0 : 1; }
    void StartBus()
    {
        // A second call keeps the existing bus, along with any handler already registered on it.
        if (!events)
            events = new tEventManager;
    }
    tEvent* Post(tEventType type, int team, std::vector<int> players = {}, int subType = 0)
    {
        // MakeEvent already queues the event, as no later call here does so; the fields filled in
        // below are what handlers see at the next Deliver.
        tEvent* e = events->MakeEvent(type);
        e->Team = team;
        e->SubType = subType;
        // Unused places must hold -1, since 0 is a valid roster slot and would credit a player who
        // took no part. The caller must not pass more players than the event has room for.
        for (int& p : e->Players)
            p = -1;
        for (size_t i = 0; i < players.size(); ++i)
            e->Players[i] = players[i];
        return e;
    }
    // Handlers see nothing until this runs. A test can deliver after each event to check the state
    // in between, or queue a whole match and deliver it once.
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }

    cDBStory* stories = nullptr;
    cDBSchedule* schedule = nullptr;
    cDBGame* game = nullptr;
    tStoryTaskTracker* tracker = nullptr;
    // Null until StartBus; deleted in TearDown.
    tEventManager* events = nullptr;
    // The store's own record and not a copy, so tests can set levels and items directly.
    tFEStory* story = nullptr;
    int k = -1;
    // Index of the custom team among all teams, not among franchises; k is the franchise index.
    unsigned dbTeam = 0;
};

TEST_F(StoryFranchiseTest, ANewFranchiseHasItsOwnPlayersAndFifteenGamesAgainstTheStoryOpponents)
{
    const tFERoster& league = *manager->mDBRosters->GetRoster(kLeagueTeam);
    for (unsigned slot = 0; slot < 23; ++slot) {
        const tFEPlayer* original = manager->mDBPlayers->GetPlayer(league.players[slot]);
        if (!original)
            continue;
        ASSERT_NE(At(slot), nullptr);
        // A different record with the same name shows that the player was copied and is not shared
        // with the league team.
        EXPECT_NE(At(slot), original);
        EXPECT_STREQ(At(slot)->lastName, original->lastName);
    }
    EXPECT_EQ(manager->mDBLineups->UpdateLineupStatus(dbTeam), LINEUP_STARTERS);
    EXPECT_EQ(story->schedule.mDefaultGamesCount, FRANCHISE_GAMES);
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i) {
        const tFEGame& g = story->schedule.mGamesDB[i];
        EXPECT_FALSE(g.IsPlayed());
        // Game i is against team 38 + i, from 38 in the first game to 52 in the fifteenth, and the
        // custom team may be on either side.
        EXPECT_TRUE((g.homeTeam == dbTeam && g.awayTeam == 38 + i) || (g.awayTeam == dbTeam && g.homeTeam == 38 + i));
    }
    EXPECT_EQ(story->teamEquipmentLevel, 0);
    // 0xFF marks an item that nobody wears; 0 could not, because it is a roster slot.
    for (uint8_t wearer : story->heroEquipmentPlayerIndices)
        EXPECT_EQ(wearer, 0xFF);
    // The league team keeps its players' ratings when the franchise's rise.
    const uint8_t leagueSpeed = manager->mDBPlayers->GetPlayer(league.players[3])->speed[0];
    // Level 5 would add 40 to the speed of slot 3, so a record shared with the league team would
    // show it here.
    story->teamEquipmentLevel = 5;
    stories->UpdatePlayerAttributes(3, static_cast<unsigned>(k));
    EXPECT_EQ(manager->mDBPlayers->GetPlayer(league.players[3])->speed[0], leagueSpeed);
}

TEST_F(StoryFranchiseTest, WinsRaiseTheEquipmentLevelAndEarnItsItems)
{
    // One game's update from a chosen starting point. Reaching level n earns item 14 + n, so a
    // jump from level 0 to 5 earns items 15 to 19 together. The flags are 3 when a level and its
    // item are gained and 0 when nothing is.
    struct Case {
        const char* before;  // results of the games before this one
        bool win;
        uint8_t levelBefore;
        uint8_t level;
        std::vector<unsigned> items;  // hero items newly earned
        uint32_t flags;
    };
    const Case cases[] = {
        {"", false, 0, 1, {15}, 3},                  // the first game always reaches level 1
        {"WW", true, 1, 2, {16}, 3},                 // 3 wins
        {"WWLW", true, 2, 2, {}, 0},                 // 4 wins: level 3 needs 5
        {"WWLWW", true, 2, 3, {17}, 3},              // 5 wins
        {"WWLWWW", false, 3, 3, {}, 0},              // 5 wins after a loss: level 3 was had
        {"WWWWWW", true, 3, 4, {18}, 3},             // 7 wins
        {"WWWWWWWWW", true, 4, 5, {19}, 3},          // 10 wins
        {"WWWWWWWWW", true, 0, 5, {15, 16, 17, 18, 19}, 3},  // every level at once
        {"WWWWWWWWW", false, 4, 4, {}, 0},           // 9 wins are not 10
    };
    // Levels need 0, 3, 5, 7 and 10 wins.
    ASSERT_EQ(kWinsNeededForTeamEquipment[1], 3);
    ASSERT_EQ(kWinsNeededForTeamEquipment[2], 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + (c.win ? "+W" : "+L"));
        Results(c.before);
        // Emptied for each case, so that the items found afterwards are those earned by this one
        // game.
        std::memset(story->heroEquipment, 0, sizeof story->heroEquipment);
        story->teamEquipmentLevel = c.levelBefore;
        const unsigned n = static_cast<unsigned>(std::strlen(c.before));
        Match(n, c.win);
        // Starting with all bits set proves that the update replaces the flags; if it only added
        // bits, the cases expecting 0 would fail.
        story->flags = 0xFF;
        stories->ProcessGameResults(story, static_cast<unsigned>(k), game->mGameData);
        // Wins counts recorded games, and the game just played is not recorded by this call, so
        // its win is added by hand. For "WWLW" and a win that is 3 + 1 = 4.
        const unsigned wins = stories->Wins(static_cast<unsigned>(k)) + (c.win ? 1 : 0);
        unsigned expected = 0;
        // Works the level out again from the thresholds as a check on the table of cases: 4 wins
        // meet 0 and 3 but not 5, which leaves level 2.
        for (unsigned level = 1; level <= 5; ++level)
            if (wins >= kWinsNeededForTeamEquipment[level - 1])
                expected = level;
        EXPECT_EQ(story->teamEquipmentLevel, std::max<unsigned>(expected, c.levelBefore));
        EXPECT_EQ(story->teamEquipmentLevel, c.level);
        std::vector<unsigned> items;
        for (unsigned i = 0; i < HERO_ITEM_COUNT; ++i)
            if (story->heroEquipment[i])
                items.push_back(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(story->flags, c.flags);
    }
}

// The tenth win raises level 4 to 5 and earns item 19 in the same update that recalculates the
// ratings, so the new level and the new item must both count at once.
TEST_F(StoryFranchiseTest, TheTopLevelGivesEveryPlayerFortyAndTheHeroItemsMoreCappedAtAHundred)
{
    Results("WWWWWWWWW");
    story->teamEquipmentLevel = 4;
    story->heroEquipment[19] = 0;
    story->heroEquipment[8] = 1;  // speed 7, shooting 7
    // Slot 4 wears two items, which shows that their bonuses add up. Item 19 is assigned before it
    // is earned and must start to count within this update.
    story->heroEquipmentPlayerIndices[8] = 4;
    story->heroEquipmentPlayerIndices[19] = 4;  // passing 7, speed 10, shooting 10: worn once earned
    // Chosen to land on both sides of the cap: 70 + 57 = 127 is cut to 100, while 30 + 57 = 87
    // stays.
    At(4)->speed[1] = 70;
    At(4)->shooting[1] = 30;
    Match(9, true);
    stories->ProcessGameResults(story, static_cast<unsigned>(k), game->mGameData);
    ASSERT_EQ(story->teamEquipmentLevel, 5);
    EXPECT_EQ(story->heroEquipment[19], 1);
    for (unsigned slot = 0; slot < 23; ++slot) {
        tFEPlayer* p = At(slot);
        if (!p)
            continue;
        SCOPED_TRACE(slot);
        // Slot 4 has 40 from the team level plus 7 and 10 from the two items, making 57 for speed
        // and shooting. Only item 19 helps passing: 40 + 7 = 47.
        const unsigned speed = slot == 4 ? 57 : 40;
        const unsigned shooting = slot == 4 ? 57 : 40;
        const unsigned passing = slot == 4 ? 47 : 40;
        const struct {
            const uint8_t* a;
            unsigned bonus;
        } attributes[] = {
            {p->speed, speed}, {p->shooting, shooting}, {p->passing, passing}, {p->checking, 40}, {p->aggressive, 40}};
        // In each attribute, entry 1 is the player's own rating, entry 2 the bonus and entry 0
        // their sum held to 100. The bonus itself is not cut, so it still reads 57 where the sum
        // is capped.
        for (const auto& a : attributes) {
            EXPECT_EQ(a.a[2], a.bonus);
            EXPECT_EQ(a.a[0], std::min(100u, a.a[1] + a.bonus));
        }
    }
    EXPECT_EQ(At(4)->speed[0], 100);  // 70 + 57
    EXPECT_EQ(At(4)->shooting[0], 87);
    EXPECT_EQ(story->flags, 3u);
}

TEST_F(StoryFranchiseTest, ACompletedTaskEarnsTheItemOfItsGameOnly)
{
    // With the top level already held, no level item can be earned, and whatever appears comes
    // from the task.
    story->teamEquipmentLevel = 5;
    Results("WWW");
    tracker->Initialize(story, dbTeam);
    ASSERT_EQ(tracker->mNumCurrentTasks, 1);
    // Set by hand after Initialize, which would start the task in progress again. No bus or events
    // are needed here.
    tracker->mCurrentTasks[0].mState = eSTS_SUCCESS;
    Match(3, false);
    stories->ProcessGameResults(story, static_cast<unsigned>(k), game->mGameData);
    // The item has the number of the game: game 3 earns item 3, even though the match was lost.
    for (unsigned i = 0; i < HERO_ITEM_COUNT; ++i)
        EXPECT_EQ(story->heroEquipment[i], i == 3 ? 1 : 0) << i;
    // Value 1 stands for an item without a new level, against 3 when both come together.
    EXPECT_EQ(story->flags, 1u);

    // Past the franchise's games there is no item of the game.
    std::memset(story->heroEquipment, 0, sizeof story->heroEquipment);
    // Index 15 is one past the last game but is still a valid item number, that of level 1.
    // Without a range check a completed task would hand out that item.
    schedule->mData.mGameIndex = FRANCHISE_GAMES;
    stories->ProcessGameResults(story, static_cast<unsigned>(k), game->mGameData);
    for (unsigned i = 0; i < HERO_ITEM_COUNT; ++i)
        EXPECT_EQ(story->heroEquipment[i], 0) << i;
    EXPECT_EQ(story->flags, 0u);
}

// Success takes 10 wins out of 15 games, so five losses can be afforded and a sixth leaves at most
// 9 wins. Three losses in a row end the story whatever the total, and ten wins already reached
// outweigh both rules.
TEST_F(StoryFranchiseTest, SuccessIsOutOfReachAfterThreeLossesInARowOrASixthLoss)
{
    // The lost column is true only for three in a row. A story that fails on the sixth loss alone
    // is not achievable, yet lost stays false.
    const struct {
        const char* results;
        bool achievable;
        bool lost;
        bool success;
    } cases[] = {
        {"", true, false, false},
        {"WWWWWWWWWLL", true, false, false},
        {"WWWWWWWWWLLL", false, true, false},      // three in a row even with 9 wins
        {"LL-L", true, false, false},              // an unplayed game breaks the run
        {"LLWLLWLW", true, false, false},          // five losses, none three in a row
        {"LLWLLWL", true, false, false},
        {"LLWLLW", true, false, false},
        {"LLWLLWLL", false, false, false},         // the sixth loss
        {"LLWLLWLLL", false, true, false},         // and then three in a row
        {"LWLWLWLWLW", true, false, false},        // five losses, none in a row
        {"LWLWLWLWLWL", false, false, false},      // the sixth
        {"WWWWWWWWWWLLL", true, false, true},      // ten wins is success, whatever follows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.results);
        Results(c.results);
        // Starts as true so that the cases expecting false prove the call writes it.
        bool lost = true;
        EXPECT_EQ(stories->IsStorySuccessAchievable(static_cast<unsigned>(k), &lost), c.achievable);
        EXPECT_EQ(lost, c.lost);
        EXPECT_EQ(stories->IsStorySuccess(static_cast<unsigned>(k)), c.success);
        // The second argument is optional; null must give the same answer.
        EXPECT_EQ(stories->IsStorySuccessAchievable(static_cast<unsigned>(k), nullptr), c.achievable);
    }
    // The ten wins of the last case are still in the record, but with a game count of zero the
    // answer must be false.
    story->schedule.mDefaultGamesCount = 0;
    EXPECT_FALSE(stories->IsStorySuccessAchievable(static_cast<unsigned>(k), nullptr));
}

TEST_F(StoryFranchiseTest, SixteenRecordsAtMostAndADeletionMovesTheRestDown)
{
    // SetUp has already made a franchise, so this tops the store up to five records.
    while (stories->mFranchiseCount < 5)
        stories->CreateStory(nullptr);
    // Different values tell the records apart. After record 2 with its 12 is deleted, 13 and 14
    // must sit at 2 and 3.
    for (int i = 0; i < 5; ++i)
        stories->GetStory(static_cast<unsigned>(i))->difficulty = static_cast<int16_t>(10 + i);
    stories->DeleteStory(2);
    EXPECT_EQ(stories->mFranchiseCount, 4);
    EXPECT_EQ(stories->GetStory(2)->difficulty, 13);
    EXPECT_EQ(stories->GetStory(3)->difficulty, 14);
    tFEStory zero;
    // The comparison below covers raw bytes, padding included, so the reference has to be cleared
    // byte by byte too.
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    EXPECT_EQ(std::memcmp(stories->GetStory(4), &zero, sizeof zero), 0);

    // Four records plus twenty would be 24; the calls past the sixteenth must leave the count
    // alone.
    for (int i = 0; i < 20; ++i)
        stories->CreateStory(nullptr);
    EXPECT_EQ(stories->mFranchiseCount, 16);
}

// ---------------------------------------------------------------------------

TEST_F(StoryFranchiseTest, EachGameSetsItsTaskAndOnlyTheFirstSlot)
{
    // In playing order. The forward column marks tasks that name a player; those about goals
    // against or fights concern the whole team and must name nobody.
    const struct {
        eStoryTask_Type type;
        int goal;
        bool forward;
    } table[FRANCHISE_GAMES] = {
        {eSTT_GET_N_POINTS, 1, true},   {eSTT_GET_N_ASSISTS, 1, true},
        {eSTT_GET_N_GOALS, 1, true},    {eSTT_GET_N_POINTS, 2, true},
        {eSTT_GET_N_ASSISTS, 2, true},  {eSTT_ALLOW_LESS_THAN_N_GOALS, 3, false},
        {eSTT_GET_N_GOALS, 2, true},    {eSTT_GET_N_ASSISTS, 2, true},
        {eSTT_GET_N_POINTS, 3, true},   {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, false},
        {eSTT_GET_N_GOALS, 3, true},    {eSTT_GET_N_ASSISTS, 3, true},
        {eSTT_ALLOW_LESS_THAN_N_GOALS, 2, false}, {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, false},
        {eSTT_ALLOW_LESS_THAN_N_GOALS, 1, false},
    };
    const tFELineup* lineup = manager->mDBLineups->GetLineup(dbTeam);
    for (unsigned i = 0; i < FRANCHISE_GAMES; ++i) {
        SCOPED_TRACE(i);
        // Initialize takes the game from the schedule store's current index, so this must be set
        // before it.
        schedule->mData.mGameIndex = i;
        tracker->Initialize(story, dbTeam);
        ASSERT_EQ(tracker->mNumCurrentTasks, 1);
        const cStoryTask& t = tracker->mCurrentTasks[0];
        EXPECT_EQ(t.mType, table[i].type);
        EXPECT_EQ(t.mGoal, table[i].goal);
        EXPECT_EQ(t.mCurValue, 0);
        EXPECT_EQ(t.mState, eSTS_IN_PROGRESS);
        EXPECT_EQ(t.mRosterIndex2, tStoryTaskTracker::NO_PLAYER);
        EXPECT_EQ(tracker->mCurrentTasks[1].mRosterIndex1, tStoryTaskTracker::NO_PLAYER);
        if (!table[i].forward) {
            EXPECT_EQ(t.mRosterIndex1, tStoryTaskTracker::NO_PLAYER);
            continue;
        }
        // Also rules out NO_PLAYER, so At can be called with the slot below.
        ASSERT_LT(t.mRosterIndex1, 23u);
        // The task holds a roster slot while the lines hold player uids, so the slot is turned
        // into a uid and searched for in all forward lines.
        bool forward = false;
        for (const tFEForwardLine& line : lineup->forwards)
            for (uint16_t uid : line.skaters)
                forward = forward || uid == At(t.mRosterIndex1)->uid;
        EXPECT_TRUE(forward);
    }
    // Past the last game Initialize must clear the count left by the fifteenth game's task.
    schedule->mData.mGameIndex = FRANCHISE_GAMES;
    tracker->Initialize(story, dbTeam);
    EXPECT_EQ(tracker->mNumCurrentTasks, 0);
}

TEST_F(StoryFranchiseTest, TheTaskIsScoredFromTheMatchsEventsAtHomeAndAway)
{
    StartBus();
    // One event and what the tracker must show right after it, so a wrong count is caught at the
    // step that causes it.
    struct Step {
        tEventType type;
        bool ours;            // Team is the user's side
        std::vector<int> who; // roster slots (plain for goals; side x 256 added otherwise); -2 the task's player
        eStoryTaskState state;
        int value;
    };
    struct Case {
        const char* what;
        eStoryTask_Type type;
        int goal;
        bool named;
        std::vector<Step> steps;
    };
    const int P = -2, Q = -3;  // the task's player; another player of the team
    // In a goal the first player is the scorer and the others have assists. In passes, hits,
    // checks and stumbles the credited player comes second, but in a successful deke first. Goals
    // by the other side never credit the task's player, even with the same slot number. A reached
    // goal stays at success and stops counting, while the "less than" tasks succeed only at the
    // final whistle.
    const Case cases[] = {
        {"a shutout fails on the first goal against", eSTT_ALLOW_LESS_THAN_N_GOALS, 1, false,
         {{ET_GOAL, true, {Q}, eSTS_IN_PROGRESS, 0}, {ET_GOAL, false, {Q}, eSTS_FAILURE, 1}}},
        {"a shutout holds to the final whistle", eSTT_ALLOW_LESS_THAN_N_GOALS, 1, false,
         {{ET_GOAL, true, {Q}, eSTS_IN_PROGRESS, 0}, {ET_WHISTLE_BLOWN, true, {}, eSTS_SUCCESS, 0}}},
        {"all fights won until the first lost", eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, false,
         {{ET_FIGHT_WINNER, true, {}, eSTS_IN_PROGRESS, 0}, {ET_FIGHT_WINNER, false, {}, eSTS_FAILURE, 1}}},
        {"points count goals and assists", eSTT_GET_N_POINTS, 3, true,
         {{ET_GOAL, true, {P}, eSTS_IN_PROGRESS, 1},
          {ET_GOAL, true, {Q, P}, eSTS_IN_PROGRESS, 2},
          {ET_GOAL, false, {P}, eSTS_IN_PROGRESS, 2},
          {ET_GOAL, true, {Q, Q, P}, eSTS_SUCCESS, 3},
          {ET_GOAL, true, {P}, eSTS_SUCCESS, 3}}},
        {"an assist task counts only assists", eSTT_GET_N_ASSISTS, 2, true,
         {{ET_GOAL, true, {P}, eSTS_IN_PROGRESS, 0},
          {ET_GOAL, true, {Q, P}, eSTS_IN_PROGRESS, 1},
          {ET_GOAL, true, {Q, Q, P}, eSTS_SUCCESS, 2}}},
        {"a named forward's goals only", eSTT_GET_N_GOALS, 1, true,
         {{ET_GOAL, true, {Q}, eSTS_IN_PROGRESS, 0}, {ET_GOAL, true, {P}, eSTS_SUCCESS, 1}}},
        {"a goal task fails at the whistle", eSTT_GET_N_GOALS, 2, true,
         {{ET_GOAL, true, {P}, eSTS_IN_PROGRESS, 1}, {ET_WHISTLE_BLOWN, true, {}, eSTS_FAILURE, 1}}},
        {"passes, checks, hits and spins by the player", eSTT_GET_N_PASSES, 2, true,
         {{ET_PASSCOMPLETED, true, {Q, P}, eSTS_IN_PROGRESS, 1},
          {ET_PASSCOMPLETED, false, {Q, P}, eSTS_IN_PROGRESS, 1},
          {ET_PASSCOMPLETED, true, {P, Q}, eSTS_IN_PROGRESS, 1},
          {ET_PASSCOMPLETED, true, {Q, P}, eSTS_SUCCESS, 2}}},
        {"hits", eSTT_GET_N_HITS, 1, true, {{ET_HIT_SUCCEEDED, true, {Q, P}, eSTS_SUCCESS, 1}}},
        {"checks", eSTT_GET_N_CHECKS, 1, true, {{ET_STICK_CHECK_SUCCEEDED, true, {Q, P}, eSTS_SUCCESS, 1}}},
        {"spins either way", eSTT_GET_N_SPINS, 2, true,
         {{ET_DEKE_SUCCEEDED, true, {P, Q}, eSTS_IN_PROGRESS, 1},
          {ET_DEKE_CAUSED_STUMBLE, true, {Q, P}, eSTS_SUCCESS, 2}}},
    };
    const unsigned taskPlayer = 6, other = 9;
    for (int home = 0; home < 2; ++home) {
        // The custom team at home, then away: the sides swap, the scoring does not.
        game->mGameTeams[home ? eHOME : eAWAY] = dbTeam;
        game->mGameTeams[home ? eAWAY : eHOME] = 40;
        const int ours = UserSide();
        ASSERT_EQ(ours, home ? 0 : 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (home ? " at home" : " away"));
            // Tasks are built by hand and not by Initialize, which would allow just the 15 fixed
            // ones; passes, hits, checks and spins are not among those.
            tracker->mNumCurrentTasks = 1;
            tracker->mCurrentTasks[0] = cStoryTask();
            tracker->mCurrentTasks[0].mType = c.type;
            tracker->mCurrentTasks[0].mGoal = c.goal;
            tracker->mCurrentTasks[0].mRosterIndex1 = c.named ? taskPlayer : tStoryTaskTracker::NO_PLAYER;
            // The tracker needs the team to tell which side is the user's, and Initialize, which
            // is given it otherwise, is not called here.
            tracker->mDbTeamIndex = dbTeam;
            tracker->RegisterEventHandler();
            for (const Step& s : c.steps) {
                const int side = s.ours ? ours : 1 - ours;
                std::vector<int> who;
                for (int w : s.who) {
                    int slot = w == P ? static_cast<int>(taskPlayer) : static_cast<int>(other);
                    // Goal events carry plain slots and name the side in Team. The others pack the
                    // side into the number: slot 6 is 6 at home and 256 + 6 = 262 away.
                    who.push_back(s.type == ET_GOAL ? slot : side * 256 + slot);
                }
                // The whistle needs the game-over subtype to settle a task, since play is whistled
                // dead many times in a match.
                Post(s.type, side, who, s.type == ET_WHISTLE_BLOWN ? FR_GAME_OVER : 0);
                Deliver();
                EXPECT_EQ(tracker->mCurrentTasks[0].mState, s.state);
                EXPECT_EQ(tracker->mCurrentTasks[0].mCurValue, s.value);
            }
            // Paired with the registration above, so that the next case starts with none left over
            // and the check after the loops runs without a handler.
            tracker->UnregisterEventHandler();
        }
    }
    // Without the handler nothing is counted.
    tracker->mCurrentTasks[0] = cStoryTask();
    tracker->mCurrentTasks[0].mType = eSTT_GET_N_GOALS;
    tracker->mCurrentTasks[0].mGoal = 5;
    // The bus is still running and delivers this goal, so an unchanged count is due to the removed
    // handler alone.
    Post(ET_GOAL, UserSide(), {0});
    Deliver();
    EXPECT_EQ(tracker->mCurrentTasks[0].mCurValue, 0);
}

TEST_F(StoryFranchiseTest, ATaskNamingAPlayerIsWordedWithHisNameAndLine)
{
    tracker->mDbTeamIndex = dbTeam;
    tracker->mNumCurrentTasks = 1;
    cStoryTask& t = tracker->mCurrentTasks[0];
    // A player of the second forward line.
    const tFELineup* lineup = manager->mDBLineups->GetLineup(dbTeam);
    // The lineup gives a uid but tasks name players by roster slot, so it is converted. Index 1 is
    // the second line, which the expected line name below relies on.
    const unsigned slot = manager->mDBRosters->GetRosterIndex(dbTeam, lineup->forwards[1].skaters[2]);
    ASSERT_LT(slot, 23u);
    tFEPlayer* p = At(slot);
    std::strcpy(p->firstName, "Wayne");
    std::strcpy(p->lastName, "Gretsky");
    t.mRosterIndex1 = slot;
    const std::string line = std::string(" (") + str_LineNameStrings[1] + ")";
    // What the options do: full gives the whole first name instead of an initial, showLine adds
    // the line in brackets, withPlayer off puts "a player" for the name, and shortForm gives a
    // label without the number.
    const struct {
        eStoryTask_Type type;
        int goal;
        bool full, showLine, withPlayer, shortForm;
        std::string text;
    } cases[] = {
        {eSTT_GET_N_GOALS, 2, true, false, true, false, "Get 2 goals with Wayne Gretsky"},
        {eSTT_GET_N_GOALS, 1, false, false, true, false, "Get 1 goal with W. Gretsky"},
        {eSTT_GET_N_PASSES, 3, false, false, true, false, "Get 3 passes with W. Gretsky"},
        {eSTT_GET_N_ASSISTS, 2, false, true, true, false, "Get 2 assists with W. Gretsky" + line},
        {eSTT_GET_N_POINTS, 1, true, false, false, false, "Get 1 point with a player"},
        {eSTT_ALLOW_LESS_THAN_N_GOALS, 3, true, false, true, false, "Allow 3 goals or less with Wayne Gretsky"},
        {eSTT_GET_N_POINTS, 3, false, true, true, true, "\\b128\\Points-\\b255\\W. Gretsky" + line},
        {eSTT_GET_N_GOALS, 3, true, false, true, true, "\\b128\\Goals-\\b255\\Wayne Gretsky"},
        {eSTT_GET_N_CHECKS, 3, true, false, false, true, "\\b128\\Checks-\\b255\\a player"},
        {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, false, false, true, true, "\\b128\\Fight Losses-\\b255\\W. Gretsky"},
    };
    for (const auto& c : cases) {
        t.mType = c.type;
        t.mGoal = c.goal;
        char text[128];
        // The four options are all bools, so swapping two would still compile; their order has to
        // match the columns of the table.
        tracker->GetTaskDescription(text, sizeof text, c.full, c.showLine, c.withPlayer, c.shortForm);
        EXPECT_EQ(std::string(text), c.text);
    }
}

// ---------------------------------------------------------------------------

TEST_F(StoryFranchiseTest, AWholeFranchiseThroughTheEventBusAndThePostGameUpdateSavedAndLoaded)
{
    // The bus has to exist before the tracker registers its handler on it.
    StartBus();
    // The custom team's results: ten wins reach the top level.
    const char* results = "WWLWLWWWLWWWLWW";
    tracker->RegisterEventHandler();
    for (unsigned n = 0; n < FRANCHISE_GAMES; ++n) {
        SCOPED_TRACE(n);
        // The post-game update records the outcome in the story, so the store is reloaded before
        // the next game is looked up.
        schedule->SetFranchiseData(story->schedule);
        const unsigned next = stories->NextGame(static_cast<unsigned>(k));
        // Holds only if the previous pass through the loop recorded its game as played.
        ASSERT_EQ(next, n);
        // Must come before Initialize, which picks the task by the game index set here.
        Match(next, results[n] == 'W');
        tracker->Initialize(story, dbTeam);
        // A copy, because the tracker's own task changes once the events are delivered.
        const cStoryTask task = tracker->mCurrentTasks[0];
        const int ours = UserSide();
        // Even games' tasks are done, odd games' are not.
        const bool complete = n % 2 == 0;
        // Team tasks name nobody; slot 3 merely keeps the variable valid, as their branches below
        // do not use it.
        const int slot = task.mRosterIndex1 == tStoryTaskTracker::NO_PLAYER ? 3 : static_cast<int>(task.mRosterIndex1);
        // The scorer in assist tasks must differ from the task's player: slot 10, or 11 when the
        // player is in slot 10 himself.
        const int other = slot == 10 ? 11 : 10;
        switch (task.mType) {
        case eSTT_ALLOW_LESS_THAN_N_GOALS:
            // One goal fewer than the limit keeps the task alive. Game 12 has limit 2 and concedes
            // one; game 5 has limit 3, concedes three and fails.
            for (int g = 0; g < (complete ? task.mGoal - 1 : task.mGoal); ++g)
                Post(ET_GOAL, 1 - ours, {2});
            break;
        case eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES:
            Post(ET_FIGHT_WINNER, complete ? ours : 1 - ours);
            break;
        default:
            // Posts enough goals to finish the task or one too few: game 8 needs 3 points and gets
            // 3, game 1 needs 1 assist and gets no event at all. These goals do not touch the
            // match score, which Match has set.
            for (int g = 0; g < task.mGoal - (complete ? 0 : 1); ++g) {
                if (task.mType == eSTT_GET_N_ASSISTS)
                    Post(ET_GOAL, ours, {other, slot});
                else
                    Post(ET_GOAL, ours, {slot});
            }
            break;
        }
        // Posted last, because it settles the task: a goal arriving after it would come too late
        // to count.
        Post(ET_WHISTLE_BLOWN, ours, {}, FR_GAME_OVER);
        Deliver();
        EXPECT_EQ(tracker->mCurrentTasks[0].mState, complete ? eSTS_SUCCESS : eSTS_FAILURE);
        // Has to follow the delivery, since the item of the game depends on the task's final
        // state. It also records the outcome that the next pass through the loop relies on.
        game->PostGameFranchiseStats();

        EXPECT_EQ(story->schedule.mGamesDB[n].outcome, results[n] == 'W' ? 1u : 0u);
        EXPECT_EQ(story->heroEquipment[n], complete ? 1 : 0);
        EXPECT_EQ(story->teamStats.gamesPlayed, n + 1);
    }
    tracker->UnregisterEventHandler();
    EXPECT_TRUE(stories->IsStoryCompleted(static_cast<unsigned>(k)));
    EXPECT_TRUE(stories->IsStorySuccess(static_cast<unsigned>(k)));
    EXPECT_EQ(story->teamEquipmentLevel, 5);
    // Items 0 to 14 belong to the games and were checked in the loop; these five come from the
    // levels.
    for (unsigned item = 15; item < 20; ++item)
        EXPECT_EQ(story->heroEquipment[item], 1);
    EXPECT_EQ(story->teamStats.wins, 11);

    // Saved on the card's image and loaded again, the franchise is the same.
    story->heroEquipmentPlayerIndices[17] = 0;
    // Applies the newly worn item before the snapshot, so that the saved speed of slot 0 includes
    // its bonus.
    stories->UpdatePlayerAttributes(0, static_cast<unsigned>(k));
    uint8_t before[sizeof(tFEStory)];
    WriteFEStory(*story, before);
    // Kept as a copy of the text, since the load may overwrite the player's record.
    const std::string captain = At(4)->lastName;
    const uint8_t speed = At(0)->speed[0];
    std::vector<uint8_t> image(FE_FRANCHISE_FILE_SIZE);
    ASSERT_TRUE(manager->GetSaveImage(eFRANCHISE_FILE, image.data(), FE_FRANCHISE_FILE_SIZE, "FRANCHISE", false));
    // Spoiled on purpose after saving: if the load did not restore the story, the comparison would
    // find level 0.
    story->teamEquipmentLevel = 0;
    ASSERT_TRUE(manager->SetSaveImage(eFRANCHISE_FILE, image.data(), FE_FRANCHISE_FILE_SIZE));
    // Loading replaces the franchises in memory and must not add to them.
    ASSERT_EQ(stories->mFranchiseCount, k + 1);
    uint8_t after[sizeof(tFEStory)];
    WriteFEStory(*stories->GetStory(static_cast<unsigned>(k)), after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    EXPECT_EQ(At(4)->lastName, captain);
    EXPECT_EQ(At(0)->speed[0], speed);
}

} // namespace
