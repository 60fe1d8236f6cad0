// Front-end helpers around players and settings: rating access with the
// league rescale, league and junior tests, captaincy, impact players, the
// ice-time figures, the presets and the name tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/db/players_files.h"

namespace {

using dbtest::MakePlayer;

// Checks the front-end helpers against tables of cases and against globals that the tests set
// themselves. Rating reads, uid ranges, captaincy and goals-against figures work from a record or
// uid at hand, while ice time, impact players and presets also depend on the live cDBGame, the two
// impact lists, or the front-end manager's area and context. The fixtures point those globals at
// their own members in SetUp and clear them in TearDown. Impact players are added to a list,
// selected, boosted and unboosted, and the boost changes the player table in place.
TEST(Attributes, LeaguePlayersReadOnTheRescaledScale)
{
    struct Case {
        uint16_t uid;
        eFE_PLAYER_ATTRIBUTES attribute;
        int stored;
        unsigned read;
    } cases[] = {
        {500, eFE_SPEED, 30, 50},       // bottom of the league scale
        {500, eFE_PASSING, 99, 99},     // top
        {500, eFE_CHECKING, 120, 99},   // capped before the rescale
        {500, eFE_AGGRESSION, 65, 75},  // 50 + 50 * 35 / 70
        {500, eFE_SHOOTING, 64, 74},    // 74.28 truncated
        {500, eFE_STAMINA, 99, 28},     // not read: 0, rescaled
        {500, eFE_OVERALL, 0, 28},
        {0x4000, eFE_STAMINA, 99, 0},   // created players read as stored
        {0x4000, eFE_SPEED, 30, 30},
        {0x4000, eFE_OVERALL, 150, 99},
        {2100, eFE_SPEED, 30, 30},      // juniors too
        {3851, eFE_PASSING, 41, 41},
        {3852, eFE_PASSING, 44, 60},
    };
    // The rescale is 50 + 50 * (rating - 30) / 70, truncated: 44 gives 60, and an unread rating
    // counts as 0 and gives 28.57, so 28. Capping first matters, since 120 uncapped would give
    // 114. Uid 3852 is rescaled although IsTKBPlayer is false for it, so the two do not follow
    // exactly the same ranges.
    for (const Case& c : cases) {
        tFEPlayer p = MakePlayer(c.uid, eWING, 0);
        uint8_t v = static_cast<uint8_t>(c.stored);
        // Entry 0 holds the test value, while entry 1 stays 0 from MakePlayer, so a read of the
        // wrong entry shows.
        p.speed[0] = p.passing[0] = p.checking[0] = p.aggressive[0] = p.shooting[0] = p.stamina[0] = v;
        p.overall = v;
        EXPECT_EQ(GetAttribute(&p, c.attribute, 0), c.read) << c.uid << " " << c.attribute;
    }
}

TEST(Attributes, LeagueAndJuniorRanges)
{
    struct Case {
        unsigned uid;
        bool league;
        bool junior;
    } cases[] = {
        {0, true, false},     {2099, true, false},  {2100, false, true},  {2110, false, true},
        {2111, false, false}, {2114, false, false}, {2120, false, false}, {2136, false, true},
        {2361, false, true},  {3231, false, false}, {3232, true, false},  {3330, true, false},
        {3331, false, false}, {3435, true, false},  {3436, false, false}, {3456, true, false},
        {3489, false, true},  {3589, true, false},  {3696, true, false},  {3697, false, false},
        {3850, false, true},  {3852, false, false},
    };
    // Neighbouring uids test the edges: 2099 is league, 2100 junior, 2110 still junior, 2111
    // neither. No uid in the table is both.
    for (const Case& c : cases) {
        EXPECT_EQ(IsTKBPlayer(c.uid), c.league) << c.uid;
        EXPECT_EQ(IsWorldJunior(c.uid), c.junior) << c.uid;
    }
}

TEST(Captaincy, AssignThenStripGivesEveryRatingBack)
{
    tFEPlayer p = MakePlayer(9, eCENTER, 60);
    p.speed[0] = 253;  // wraps at 8 bits and back
    p.overall = 61;
    tFEPlayer before = p;
    p.AssignCaptaincy();
    // 253 + 5 is 258, which leaves 2 in 8 bits; taking 5 off again wraps back to 253. A cap here
    // would lose the old rating.
    EXPECT_EQ(p.speed[0], 2);
    EXPECT_EQ(p.passing[0], 65);
    EXPECT_EQ(p.passing[1], 65);
    EXPECT_EQ(p.aggressive[1], 65);
    EXPECT_EQ(p.overall, 66);
    // Balance and stamina get no captain's bonus.
    EXPECT_EQ(p.balance[0], 60);
    EXPECT_EQ(p.stamina[0], 60);
    p.StripCaptaincy();
    // Compares the whole record, so a change to a field not looked at above is caught too.
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
}

TEST(MatchFigures, GoalsAgainstAverages)
{
    tPlayerTotalStats t;
    std::memset(&t, 0, sizeof t);
    // No time played gives 0 rather than a division by zero.
    EXPECT_EQ(t.gaa(), 0.0f);
    t.u.g.goalsAgainst = 3;
    t.secondsPlayed = 1.5f;
    // 3 / 1.5 = 2.0: secondsPlayed is divided by as it stands, so 1.5 acts as one and a half
    // matches.
    EXPECT_EQ(t.gaa(), 2.0f);

    tPlayerGameStats m;
    std::memset(&m, 0, sizeof m);
    m.u.g.goalsAgainst = 2;
    EXPECT_EQ(m.gaa(), 0.0f);
    m.timeOnIce = 0.5f;
    EXPECT_EQ(m.gaa(), 4.0f);
}

TEST(MatchFigures, IceTimeFollowsTheMatchLength)
{
    // calcTimeOnIce takes no settings and follows those of the live game, so a game has to exist
    // and be registered as the instance.
    std::unique_ptr<cDBGame> game(new cDBGame());
    ASSERT_EQ(cDBGame::mDBGameInstance, game.get());
    tGameSettings* s = game->GetGameSettings();
    tPlayerGameStats m;
    std::memset(&m, 0, sizeof m);
    s->clockType = 0;
    s->periodLength = 4;
    EXPECT_EQ(m.calcTimeOnIce(), 0.0f);
    m.timeOnIce = 0.5f;
    // Half a match of three 4-minute periods: 0.5 * 3 * 4 * 60 = 360 seconds.
    EXPECT_EQ(m.calcTimeOnIce(), 360.0f);
    s->clockType = 1;
    // With clockType 1 the period length of 4 drops out: 0.5 * 3600 = 1800, half of three
    // 20-minute periods.
    EXPECT_EQ(m.calcTimeOnIce(), 1800.0f);
}

// Two impact lists over a table of three players. Of their ratings, 95 runs into the cap of 99
// when 10 is added, while 50 goes to 60.
class ImpactPlayersTest : public dbtest::DBFilesTest {
protected:
    void SetUp() override
    {
        DBFilesTest::SetUp();
        Put("fe\\players.db", dbtest::PlayersFile({MakePlayer(500, eWING, 95), MakePlayer(501, eDEFENSE, 50),
                                                   MakePlayer(502, eCENTER, 70)}));
        Mount();
        players = std::make_unique<cDBPlayers>("fe\\players.db");
        std::memset(lists, 0, sizeof lists);
        lists[0].ResetTeamImpactPlayers();
        lists[1].ResetTeamImpactPlayers();
        gHomeImpactPlayerList = &lists[0];
        gAwayImpactPlayerList = &lists[1];
        // Among the areas tried here, arcade, season and playoff use impact players; in the others
        // a boost changes nothing.
        fe.mFEArea = eFE_ARCADE;
        pFEManager = &fe;
    }
    void TearDown() override
    {
        // The globals point into this fixture, so they are cleared before its members go away.
        pFEManager = nullptr;
        gHomeImpactPlayerList = nullptr;
        gAwayImpactPlayerList = nullptr;
        players.reset();
        DBFilesTest::TearDown();
    }
    std::unique_ptr<cDBPlayers> players;
    tFEImpactPlayer lists[2];
    cFEManager fe;
};

TEST_F(ImpactPlayersTest, AddKeepsTheRatingsAndNamesOfAtMostThree)
{
    tFEPlayer* star = players->GetPlayer(0);
    // Changed in the loaded table and not in the file, so the values seen in the list must come
    // from the live record.
    star->balance[0] = 44;
    std::strcpy(star->initial, "Q.");
    // i % 3 gives 0, 1, 2, 0: the fourth add comes to a list that already holds three and leaves
    // the count there.
    for (int i = 0; i < 4; ++i)
        lists[0].AddImpactPlayer(players->GetPlayer(i % 3));
    EXPECT_EQ(lists[0].impactPlayerCount, 3);
    EXPECT_EQ(lists[0].uid[0], 500);
    EXPECT_EQ(lists[0].uid[2], 502);
    EXPECT_EQ(lists[0].speed[0], 95);
    EXPECT_EQ(lists[0].balance[0], 44);
    EXPECT_EQ(lists[0].overall[1], 50);
    EXPECT_STREQ(lists[0].lastName[0], "Last500");
    EXPECT_STREQ(lists[0].initial[0], "Q.");
    // A player counts as selected as soon as he is added.
    EXPECT_EQ(lists[0].m_bImpactPlayerSelected[2], 1);
    lists[0].ResetTeamImpactPlayers();
    EXPECT_EQ(lists[0].impactPlayerCount, 0);
    EXPECT_EQ(lists[0].uid[0], 0);
    EXPECT_EQ(lists[0].lastName[0][0], 0);
}

TEST_F(ImpactPlayersTest, BoostIsCappedAndUnboostRestores)
{
    lists[0].AddImpactPlayer(players->GetPlayer(0));
    lists[1].AddImpactPlayer(players->GetPlayer(1));
    lists[1].AddImpactPlayer(players->GetPlayer(2));
    lists[1].m_bImpactPlayerSelected[1] = 0;
    // Set to something other than -1, so that the reset by the unboost at the end can be seen.
    randomHomeSelectedIndex = 2;

    EXPECT_TRUE(IsFEImpactPlayer(500));
    EXPECT_TRUE(IsFEImpactPlayer(501));
    EXPECT_FALSE(IsFEImpactPlayer(502));  // not selected
    BoostImpactPlayersAttributes();
    tFEPlayer* a = players->GetPlayer(0);
    // 95 + 10 is cut to 99. Entry 0 is raised, entry 1 keeps the base rating, and balance gets no
    // boost.
    EXPECT_EQ(a->speed[0], 99);
    EXPECT_EQ(a->shooting[0], 99);
    EXPECT_EQ(a->speed[1], 95);
    EXPECT_EQ(a->balance[0], 95);
    EXPECT_EQ(a->overall, 99);
    tFEPlayer* b = players->GetPlayer(1);
    EXPECT_EQ(b->checking[0], 60);
    EXPECT_EQ(b->aggressive[0], 60);
    EXPECT_EQ(b->overall, 60);
    EXPECT_EQ(players->GetPlayer(2)->speed[0], 70);

    UnBoostImpactPlayersAttributes();
    // Taking 10 off the capped 99 would give 89, so the old value has to come from a kept copy.
    // The same goes for overall, which has no second entry.
    EXPECT_EQ(a->speed[0], 95);
    EXPECT_EQ(a->overall, 95);
    EXPECT_EQ(b->checking[0], 50);
    EXPECT_EQ(b->overall, 50);
    EXPECT_EQ(randomHomeSelectedIndex, -1);
}

TEST_F(ImpactPlayersTest, OnlyTheArcadeSeasonAndPlayoffAreasUseThem)
{
    lists[0].AddImpactPlayer(players->GetPlayer(1));
    for (eFE_AREAS area : {eFE_FRANCHISE, eFE_TOURNEY, eFE_PICKUP_AND_PLAY, eFE_NO_AREA}) {
        fe.mFEArea = area;
        EXPECT_FALSE(IsFEImpactPlayer(501)) << area;
        BoostImpactPlayersAttributes();
        EXPECT_EQ(players->GetPlayer(1)->speed[0], 50) << area;
        // The index is reset even where the area allowed no boost.
        randomAwaySelectedIndex = 1;
        UnBoostImpactPlayersAttributes();
        EXPECT_EQ(randomAwaySelectedIndex, -1);
    }
    for (eFE_AREAS area : {eFE_SEASON, eFE_PLAYOFF}) {
        fe.mFEArea = area;
        EXPECT_TRUE(IsFEImpactPlayer(501)) << area;
    }
    // Without a front-end manager there is no area to ask about, and the answer is false.
    pFEManager = nullptr;
    EXPECT_FALSE(IsFEImpactPlayer(501));
}

TEST_F(ImpactPlayersTest, PurgeResetsAndForgetsBothLists)
{
    lists[0].AddImpactPlayer(players->GetPlayer(0));
    lists[1].AddImpactPlayer(players->GetPlayer(1));
    // Resets the lists as well as dropping the pointers; the test can still look at them because
    // the fixture owns the storage.
    PurgeImpactPlayers();
    EXPECT_EQ(gHomeImpactPlayerList, nullptr);
    EXPECT_EQ(gAwayImpactPlayerList, nullptr);
    EXPECT_EQ(lists[0].impactPlayerCount, 0);
    EXPECT_EQ(lists[1].impactPlayerCount, 0);
    // The area is still arcade, so false here comes from the missing lists.
    EXPECT_FALSE(IsFEImpactPlayer(500));
    BoostImpactPlayersAttributes();  // nothing to boost
    EXPECT_EQ(players->GetPlayer(0)->speed[0], 95);
}

class PresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fill shows which fields a preset leaves alone: an untouched byte reads 0x5A, an
        // untouched 32-bit field 0x5A5A5A5A.
        std::memset(&s, 0x5A, sizeof s);
        // In this context the presets write periodLength; in a running game they keep it.
        fe.mContext = eFE_FRONT_END;
        pFEManager = &fe;
    }
    void TearDown() override { pFEManager = nullptr; }
    tGameSettings s;
    cFEManager fe;
};

TEST_F(PresetsTest, SimulationPreset)
{
    SetSimulationSettings(&s);
    EXPECT_EQ(s.camera, 2);
    EXPECT_EQ(s.cameraZoom, 1);
    EXPECT_EQ(s.speed, 3);
    EXPECT_EQ(s.penalties, 1);
    EXPECT_EQ(s.refereeType, 2);
    EXPECT_EQ(s.ruleSet, 5);
    EXPECT_EQ(s.offsides, 1);
    EXPECT_EQ(s.twoLinesPass, 1);
    EXPECT_EQ(s.shotAimingAway, 0);
    EXPECT_EQ(s.clockType, 1);
    EXPECT_EQ(s.periodLength, 3);
    EXPECT_EQ(s.advanced.onFireEffect, 0);
    EXPECT_EQ(s.advanced.puckOutOfPlay, 1);
    EXPECT_EQ(s.advanced.passInterceptions, 0.7f);
    EXPECT_EQ(s.advanced.puckCollisions, 1.75f);
    EXPECT_EQ(s.advanced.g_fatigueBonusOneTimer, 3.0f);
    EXPECT_EQ(s.advanced.openShotBonus, 1.2f);
    EXPECT_EQ(s.advanced.fightingDifficulty, 3);
    // Everything else is left.
    EXPECT_EQ(s.musicVolume, 0x5A);
    EXPECT_EQ(s.energy, 0x5A);
    EXPECT_EQ(s.advanced.crowd, 0x5A5A5A5A);
}

TEST_F(PresetsTest, ArcadePreset)
{
    SetArcadeSettings(&s);
    EXPECT_EQ(s.cameraZoom, 2);
    EXPECT_EQ(s.speed, 16);
    EXPECT_EQ(s.penalties, 0);
    EXPECT_EQ(s.icing, 0);
    EXPECT_EQ(s.lineChangeHome, 0);
    EXPECT_EQ(s.shotAimingHome, 1);
    EXPECT_EQ(s.fatigue, 0);
    EXPECT_EQ(s.fighting, 1);
    EXPECT_EQ(s.clockType, 0);
    EXPECT_EQ(s.periodLength, 3);
    EXPECT_EQ(s.advanced.onFireEffect, 1);
    EXPECT_EQ(s.advanced.afterWhistleTime, 4.0f);
    EXPECT_EQ(s.advanced.shotAccuracy, 5.0f);
    EXPECT_EQ(s.advanced.g_fatigueBonusShots, 1.5f);
    EXPECT_EQ(s.advanced.g_rebounds, 1.5f);
    // The arcade preset leaves the fight difficulty.
    EXPECT_EQ(s.advanced.fightingDifficulty, 0x5A5A5A5A);
}

TEST_F(PresetsTest, MatchLengthIsKeptInGameAndWithoutAFrontEnd)
{
    // A second flag is set beside eFE_IN_GAME, so the helper has to test the bit and not compare
    // the whole value.
    fe.mContext = static_cast<eFE_CONTEXT>(eFE_IN_GAME | eFE_DEMO_MODE);
    SetArcadeSettings(&s);
    EXPECT_EQ(s.periodLength, 0x5A);
    pFEManager = nullptr;
    SetSimulationSettings(&s);
    EXPECT_EQ(s.periodLength, 0x5A);
    // The arcade preset left clockType at 0, so 1 proves that the rest of the simulation preset
    // was still applied.
    EXPECT_EQ(s.clockType, 1);
}

TEST(NameTables, LogosAndSpokenNames)
{
    EXPECT_EQ(FindLogoIndex(gLogoNames[0]), 0);
    EXPECT_EQ(FindLogoIndex(gLogoNames[17]), 17);
    // A miss gives 149, the last entry before the null at 150, so the result is still a usable
    // index. The nickname lookups give -1 instead.
    EXPECT_EQ(FindLogoIndex("no such logo"), 149);
    EXPECT_EQ(gLogoNames[150], nullptr);

    EXPECT_EQ(GetNumTeamNickNames(), 114);
    EXPECT_EQ(FindTeamNickNameIndex(gTeamNickNames[40].id), 40);
    EXPECT_EQ(FindTeamNickNameIndex(100000), -1);
    EXPECT_EQ(gPlayerNickNames[295].id, 0u);
    EXPECT_EQ(FindPlayerNickNameIndex(gPlayerNickNames[7].id), 7);
    // Entry 295 has id 0, yet looking 0 up gives -1. The u suffix selects the lookup by id, since
    // a plain 0 could also be a null name.
    EXPECT_EQ(FindPlayerNickNameIndex(0u), -1);

    char upper[32];
    std::snprintf(upper, sizeof upper, "%s", gPlayerNickNames[12].name);
    // The cast keeps negative char values away from toupper, which is undefined for them.
    for (char* c = upper; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    // The name lookup ignores case, so the upper-case copy finds the same entry.
    EXPECT_EQ(FindPlayerNickNameIndex(upper), 12);
    EXPECT_EQ(FindPlayerNickNameIndex("Nobody At All"), -1);

    EXPECT_STREQ(gUnlockableHeads[0], "crocodile");
    EXPECT_STREQ(gUnlockableHeads[21], "zombie");
    EXPECT_EQ(gPickUpAndPlaySettings.mi_goal, 2);
    EXPECT_EQ(gPickUpAndPlaySettings.mi_pondId, 0);
}

}  // namespace
