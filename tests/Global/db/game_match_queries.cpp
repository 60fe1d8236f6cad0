// The match store's queries that reach beyond the database: the jerseys a
// team can wear (with the heritage table) and the story task tracker it
// holds.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/jerseys/HeritageJerseyMananger.h"

namespace {

TEST(HeritageJerseys, CountsPerTeam)
{
    struct Case {
        unsigned team;
        unsigned count;
    };
    const Case cases[] = {
        {0, 2}, {1, 0}, {4, 5}, {5, 0}, {9, 6}, {17, 3}, {22, 4}, {23, 5}, {26, 1}, {29, 2}, {30, 0}, {1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeritageJerseyMananger::GetHeritageJerseyCount(c.team), c.count) << "team " << c.team;

    unsigned total = 0;
    for (unsigned team = 0; team < 30; ++team)
        total += HeritageJerseyMananger::GetHeritageJerseyCount(team);
    EXPECT_EQ(total, 63u);
}

TEST(HeritageJerseys, EachTeamNumbersItsJerseysFromTheFirst)
{
    std::set<std::pair<unsigned, int>> seen;
    for (const tHeritageJersey& row : HeritageJerseyMananger::s_jerseys) {
        EXPECT_TRUE(seen.insert({row.teamID, row.jerseyID}).second) << "team " << row.teamID;
        EXPECT_GE(row.jerseyID, JID_Heritage1);
        EXPECT_LE(row.jerseyID, JID_Heritage6);
        unsigned rank = static_cast<unsigned>(row.jerseyID - JID_Heritage1);
        EXPECT_LT(rank, HeritageJerseyMananger::GetHeritageJerseyCount(row.teamID));
        // The code is the last two digits of the year shown.
        EXPECT_EQ(std::strlen(row.description), 4u);
        EXPECT_STREQ(row.resourceName, row.description + 2);
    }
}

TEST(HeritageJerseys, NamesByTeamAndJersey)
{
    struct Case {
        unsigned team;
        JerseyID jersey;
        const char* resource;  // null: not in the table
        const char* description;
    };
    const Case cases[] = {
        {0, JID_Heritage1, "95", "1995"},
        {0, JID_Heritage2, "98", "1998"},
        {22, JID_Heritage4, "02", "2002"},
        {9, JID_Heritage6, "94", "1994"},
        {26, JID_Heritage1, "95", "1995"},
        {26, JID_Heritage2, nullptr, nullptr},
        {1, JID_Heritage1, nullptr, nullptr},
        {0, JID_Home, nullptr, nullptr},
        {30, JID_Heritage1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* resource = HeritageJerseyMananger::GetResourceName(c.team, c.jersey);
        const char* description = HeritageJerseyMananger::GetDescription(c.team, c.jersey);
        if (c.resource == nullptr) {
            EXPECT_EQ(resource, nullptr) << "team " << c.team << " jersey " << c.jersey;
            EXPECT_EQ(description, nullptr) << "team " << c.team << " jersey " << c.jersey;
        } else {
            ASSERT_NE(resource, nullptr) << "team " << c.team << " jersey " << c.jersey;
            ASSERT_NE(description, nullptr);
            EXPECT_STREQ(resource, c.resource);
            EXPECT_STREQ(description, c.description);
        }
    }
}

// Without a teams file the custom slots are the first table indexes, so the
// test's sixteen teams are indexes 0 to 15.
class JerseyCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        teams = new cDBTeams("fe\\no_such_table.db", nullptr, nullptr);
        for (unsigned i = 0; i < 16; ++i) {
            tFETeam t;
            std::memset(&t, 0, sizeof t);
            t.teamLogoIndex = static_cast<uint8_t>(i);
            t.numUniforms = static_cast<uint8_t>(1 + i % 3);
            ASSERT_EQ(teams->CreateTeam(&t), DB_OK);
        }
        game = new cDBGame;
    }
    void TearDown() override
    {
        delete game;
        delete teams;
    }
    tFETeam* Team(unsigned i) { return teams->GetTeam(static_cast<int>(i)); }

    cDBTeams* teams = nullptr;
    cDBGame* game = nullptr;
};

TEST_F(JerseyCountTest, CountsTheLogoTeamsJerseys)
{
    Team(9)->numUniforms = 3;
    Team(4)->numUniforms = 2;
    Team(1)->numUniforms = 3;
    Team(12)->teamLogoIndex = 9;   // wears team 9's colours
    Team(13)->teamLogoIndex = 30;  // a custom logo
    Team(14)->teamLogoIndex = 255;
    Team(13)->numUniforms = 5;
    struct Case {
        unsigned team;
        bool withHeritage;
        unsigned count;
    };
    const Case cases[] = {
        {9, false, 3},  {9, true, 3 + 6},   // its own uniforms, then its heritage jerseys
        {12, false, 3}, {12, true, 3 + 6},  // the logo team's, not its own (team 12 has 1)
        {4, false, 2},  {4, true, 2 + 5},
        {1, false, 3},  {1, true, 3},       // no heritage jerseys
        {13, false, 2}, {13, true, 2},      // a custom logo: two sets, whatever the record says
        {14, false, 2}, {14, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game->GetJerseyCount(c.team, c.withHeritage), c.count)
            << "team " << c.team << (c.withHeritage ? " with" : " without") << " heritage";
}

TEST_F(JerseyCountTest, NoTeamRecordHasNoJerseys)
{
    EXPECT_EQ(game->GetJerseyCount(40, true), 0u);
    Team(5)->teamLogoIndex = 20;  // a league logo whose team is not in this table
    EXPECT_EQ(game->GetJerseyCount(5, true), 0u);
}

TEST(GameTaskTracker, StoreHoldsAnEmptyTracker)
{
    cDBGame game;
    tStoryTaskTracker* tracker = game.mTaskTracker;
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->mStory, nullptr);
    EXPECT_EQ(tracker->mNumCurrentTasks, 0);
    for (const cStoryTask& task : tracker->mCurrentTasks) {
        EXPECT_EQ(task.mRosterIndex1, 0xFFFFFFFFu);
        EXPECT_EQ(task.mRosterIndex2, 0xFFFFFFFFu);
        EXPECT_EQ(task.mState, eSTS_IN_PROGRESS);
    }

    // The tracker belongs to the story game, not to the match figures that a
    // reset clears, and it lies apart from every other record of the store.
    tracker->mNumCurrentTasks = 1;
    tracker->mCurrentTasks[0].mGoal = 2;
    game.ResetGameData();
    game.SetDefaultGameSettings(true);
    EXPECT_EQ(game.mTaskTracker, tracker);
    EXPECT_EQ(tracker->mNumCurrentTasks, 1);
    EXPECT_EQ(tracker->mCurrentTasks[0].mGoal, 2);
}

}  // namespace

// The home side's team decides the arena; pick-up-and-play has three arenas
// of its own, one per kind.
TEST(GameArena, HomeTeamChoosesTheArena)
{
    cFEManager fe;
    cFEManager* saved = pFEManager;
    uint32_t savedMode = gDebugPickupAndPlayMode;
    pFEManager = &fe;
    cDBGame game;
    cDBGame* savedGame = cDBGame::mDBGameInstance;
    cDBGame::mDBGameInstance = &game;
    game.mTeams[eHOME].stadiumIndex = 12;
    game.mTeams[eAWAY].stadiumIndex = 40;

    struct Case {
        eFE_AREAS area;
        uint32_t mode;
        eSIDES side;
        unsigned arena;
    };
    const Case cases[] = {
        {eFE_ARCADE, 0, eHOME, 12},           // the home team's own arena
        {eFE_ARCADE, 0, eAWAY, 7},            // the away side leaves the arena alone
        {eFE_PICKUP_AND_PLAY, 0, eHOME, 81},
        {eFE_PICKUP_AND_PLAY, 1, eHOME, 82},
        {eFE_PICKUP_AND_PLAY, 2, eHOME, 83},
        {eFE_PICKUP_AND_PLAY, 3, eHOME, 7},   // another kind leaves it alone
    };
    for (const Case& c : cases) {
        fe.mFEArea = c.area;
        fe.mArenaIndex = 7;
        gDebugPickupAndPlayMode = c.mode;
        game.SetTeamIndex(c.side, 3);
        EXPECT_EQ(fe.mArenaIndex, c.arena) << "area " << c.area << " kind " << c.mode << " side " << c.side;
    }

    cDBGame::mDBGameInstance = savedGame;
    gDebugPickupAndPlayMode = savedMode;
    pFEManager = saved;
}

// Strength on the ice: a team that has pulled its goalie counts one player
// less; outside a match there are no teams and nothing is empty.
TEST(GameOnIce, EmptyNetStrengthAndTwoManAdvantage)
{
    tSkater skater(eHOME, 2, 0);
    skater.m_ePosition = pLeftDef;
    tGoalie goalie(eHOME, 0, 5);
    // The teams only borrow these two; they are emptied before they go.
    auto line = [&](tTeam& team, int skaters, bool withGoalie) {
        for (tPlayer*& p : team.m_aNowPlaying)
            p = nullptr;
        for (int i = 0; i < skaters; ++i)
            team.m_aNowPlaying[i] = &skater;
        team.m_nNumOnIceSkaters = skaters;
        team.m_nNumOnIcePlayers = skaters;
        if (withGoalie)
            team.m_aNowPlaying[team.m_nNumOnIcePlayers++] = &goalie;
    };
    cDBGame game;
    EXPECT_FALSE(game.IsEmptyNet(eHOME));
    EXPECT_EQ(game.GetTeamStrength(eHOME), 0);

    tTeam home, away;
    pHome = &home;
    pAway = &away;
    struct Case {
        int homeSkaters;
        bool homeGoalie;
        int awaySkaters;
        bool awayGoalie;
        bool homeEmpty;
        int homeStrength;
        bool homeTwoUp;
    };
    const Case cases[] = {
        {5, true, 5, true, false, 0, false},
        {5, true, 4, true, false, 1, false},   // power play
        {3, true, 5, true, false, 2, false},   // short-handed
        {5, true, 3, true, false, 1, true},    // two men up
        {6, false, 5, true, true, 2, false},   // goalie pulled for a sixth skater: counts as five
        {5, false, 5, true, true, 2, false},   // an empty net without the extra skater
        {5, true, 6, false, false, 1, false},  // the other side pulled its goalie
    };
    for (const Case& c : cases) {
        line(home, c.homeSkaters, c.homeGoalie);
        line(away, c.awaySkaters, c.awayGoalie);
        EXPECT_EQ(game.IsEmptyNet(eHOME), c.homeEmpty) << c.homeSkaters << " v " << c.awaySkaters;
        EXPECT_EQ(game.GetTeamStrength(eHOME), c.homeStrength) << c.homeSkaters << " v " << c.awaySkaters;
        EXPECT_EQ(game.IsTwoManAdvantage(eHOME), c.homeTwoUp) << c.homeSkaters << " v " << c.awaySkaters;
    }
    line(home, 0, false);
    line(away, 0, false);
    pHome = pAway = nullptr;
}
