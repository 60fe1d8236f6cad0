// The cinematic database: reading it, refining a request from the match,
// the zones, the least-used choice through the match stream, and the roles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/NisFiles.h"

namespace {

// Builds the smallest useful record: one role, played by NISPlayer01, with everything else zero.
// Two records made with the same arguments are identical, so tests tell them apart by their index
// in the database and not by their content.
Animatic Record(int kind, int zone = ZONE_1, int firstRole = ACTOR_CENTRE)
{
    Animatic a;
    // Zeroing first leaves the names empty and terminated and gives the flags, hash and unused
    // roles known values.
    std::memset(&a, 0, sizeof a);
    a.type = kind;
    a.zone = zone;
    a.numActors = 1;
    a.actorList[0].actorType = firstRole;
    std::strcpy(a.actorList[0].animFile, "NISPlayer01");
    return a;
}

// Lays the records end to end in their in-memory form, which is the form LoadDatabase takes. This
// works because Animatic can be copied byte by byte; a member that owned memory would break it.
std::vector<unsigned char> BytesOf(const std::vector<Animatic>& records)
{
    std::vector<unsigned char> out(records.size() * sizeof(Animatic));
    // An empty vector may return a null data pointer, and memcpy must not be given one even for
    // zero bytes.
    if (!records.empty())
        std::memcpy(out.data(), records.data(), out.size());
    return out;
}

// The database, the random seed and the team pointers are shared by the whole test program. The
// fixture therefore saves the seed before each test, then restores it, frees the database and
// clears the pointers afterwards.
class AnimaticDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { savedSeed = g_unGameRandomSeed; }
    void TearDown() override
    {
        AnimaticLoader::FreeDatabase();
        g_unGameRandomSeed = savedSeed;
        // A test may point these at teams on its own stack. Those teams are gone when TearDown
        // runs, so the pointers must not survive into the next test.
        pHome = nullptr;
        pAway = nullptr;
    }

    // The byte buffer dies when this returns, yet tests go on reading the records, so the loader
    // has to keep its own copy. A failed ASSERT here leaves just this helper; the test body
    // carries on.
    void Load(const std::vector<Animatic>& records)
    {
        const std::vector<unsigned char> bytes = BytesOf(records);
        ASSERT_TRUE(AnimaticLoader::LoadDatabase(bytes.data(), bytes.size(), nullptr));
    }

    // Turns a returned record pointer into its index by its distance from record 0, which relies
    // on the records lying in one array. Null becomes -1, so "nothing chosen" can be compared like
    // any other result.
    int Index(const Animatic* a) const
    {
        return a == nullptr ? -1 : static_cast<int>(a - AnimaticLoader::GetAnimatic(0));
    }

    unsigned savedSeed = 0;
};

TEST_F(AnimaticDatabaseTest, ReadsWholeRecordsAndIgnoresATrailingPartOne)
{
    std::vector<unsigned char> bytes = BytesOf({Record(ANIMATIC_GENERIC_STOPPAGE), Record(ANIMATIC_BEGIN_PERIOD)});
    const char* reason = nullptr;
    ASSERT_TRUE(AnimaticLoader::LoadDatabase(bytes.data(), bytes.size(), &reason));
    // A load with no leftover bytes gives no reason, so a caller can use the pointer to tell a
    // clean file from a cut one.
    EXPECT_EQ(reason, nullptr);
    EXPECT_EQ(AnimaticLoader::NumAnimatics(), 2);
    EXPECT_EQ(AnimaticLoader::GetAnimatic(1)->type, ANIMATIC_BEGIN_PERIOD);
    EXPECT_EQ(AnimaticLoader::GetAnimatic(2), nullptr);

    // The 300 added bytes are less than one record. The load still succeeds with two records but
    // now gives a reason, so the return value and the reason must be read separately. The count
    // staying at 2 also shows that a second load replaces the first.
    bytes.resize(bytes.size() + 300, 0xEE);
    ASSERT_TRUE(AnimaticLoader::LoadDatabase(bytes.data(), bytes.size(), &reason));
    EXPECT_NE(reason, nullptr);
    EXPECT_EQ(AnimaticLoader::NumAnimatics(), 2);
}

TEST_F(AnimaticDatabaseTest, AFileShorterThanOneRecordLeavesNothingToChoose)
{
    const std::vector<unsigned char> bytes = BytesOf({Record(ANIMATIC_GENERIC_STOPPAGE)});
    const char* reason = nullptr;
    // The buffer holds a whole record, but the length passed is one byte short of it. The length
    // alone decides, and with no complete record the load fails and leaves the database empty.
    EXPECT_FALSE(AnimaticLoader::LoadDatabase(bytes.data(), sizeof(Animatic) - 1, &reason));
    EXPECT_NE(reason, nullptr);
    EXPECT_EQ(AnimaticLoader::NumAnimatics(), 0);
    EXPECT_EQ(AnimaticLoader::ChooseAnimatic(ANIMATIC_GENERIC_STOPPAGE, tAnimaticSituation{}), nullptr);
    // A null buffer is refused whatever length comes with it.
    EXPECT_FALSE(AnimaticLoader::LoadDatabase(nullptr, 5000, &reason));
}

// A count from the file is used to walk actorList, so it is forced into 0 to MAX_ANIMATIC_ACTORS
// on loading: 99 becomes the maximum and -4 becomes 0. The load itself still succeeds.
TEST_F(AnimaticDatabaseTest, DamagedRecordsAreClampedToTheirRoomAndNames)
{
    Animatic tooMany = Record(ANIMATIC_GENERIC_STOPPAGE);
    tooMany.numActors = 99;
    Animatic negative = Record(ANIMATIC_GENERIC_STOPPAGE);
    negative.numActors = -4;
    Animatic unterminated = Record(ANIMATIC_GENERIC_STOPPAGE);
    // Fills the whole name and leaves no terminator. The loader must put a zero in the last byte,
    // or later string calls would run on into the next member. That is why the lengths expected
    // below are one less than the room.
    std::memset(unterminated.nisFile, 'x', sizeof unterminated.nisFile);
    std::memset(unterminated.actorList[0].animFile, 'y', sizeof unterminated.actorList[0].animFile);
    Load({tooMany, negative, unterminated});
    EXPECT_EQ(AnimaticLoader::GetAnimatic(0)->numActors, MAX_ANIMATIC_ACTORS);
    EXPECT_EQ(AnimaticLoader::GetAnimatic(1)->numActors, 0);
    const Animatic* a = AnimaticLoader::GetAnimatic(2);
    EXPECT_EQ(strnlen(a->nisFile, sizeof a->nisFile), sizeof a->nisFile - 1);
    EXPECT_EQ(strnlen(a->actorList[0].animFile, 16), 15u);
    // Fifteen letters y are a terminated name but not a player animation, so the role has no slot.
    EXPECT_EQ(AnimaticRoleSlot(a->actorList[0]), -1);
}

// The slot is the two-digit number less one: NISPlayer01 gives 0 and NISPlayer22 gives 21. The
// match is exact, so one digit, three digits, lower case, or a number outside 01 to 22 gives -1,
// which callers must check before using it as an index.
TEST(AnimaticRoleSlotTest, OnlyTheTwentyTwoPlayerAnimationsNameASlot)
{
    const struct {
        const char* name;
        int slot;
    } cases[] = {{"NISPlayer01", 0}, {"NISPlayer22", 21}, {"NISPlayer00", -1}, {"NISPlayer23", -1},
                 {"NISPlayer1", -1}, {"NISPlayer011", -1}, {"nisplayer01", -1}, {"", -1}, {"Camera01", -1}};
    for (const auto& c : cases) {
        // Value-initialised, so the empty-name case and the bytes after a short name are zero.
        actorField role{};
        std::strcpy(role.animFile, c.name);
        EXPECT_EQ(AnimaticRoleSlot(role), c.slot) << c.name;
    }
}

// Within 7.37 of the middle on y, both ends included, the zone is ZONE_1 whatever x is, as (-20,
// 0) shows. Past that, the sign of y picks the end and x picks the side, with x exactly 0 counted
// on the negative side: (0, 7.38) is ZONE_4 and (0.01, 7.38) is ZONE_5.
TEST(AnimaticZoneTest, CornersBeginPastTheBand)
{
    const struct {
        float x, y;
        eAnimaticZone zone;
    } cases[] = {{0.0f, 7.37f, ZONE_1},   {0.0f, -7.37f, ZONE_1},   {0.0f, 7.38f, ZONE_4},
                 {0.01f, 7.38f, ZONE_5},  {0.0f, -7.38f, ZONE_2},   {0.01f, -7.38f, ZONE_3},
                 {-20.0f, 0.0f, ZONE_1},  {-3.0f, 28.0f, ZONE_4},   {3.0f, -28.0f, ZONE_3}};
    for (const auto& c : cases)
        EXPECT_EQ(AnimaticLoader::GetAnimaticZone(c.x, c.y), c.zone) << c.x << ", " << c.y;
}

// RefineAnimaticType turns a broad request and a description of the match into the exact kind
// stored in the records. It takes the description as an argument, so these cases need no teams,
// events or scene. Kinds with nothing to decide, such as ANIMATIC_GENERIC_STOPPAGE, come back
// unchanged.
TEST(AnimaticRefineTest, RequestsBecomeTheKindsRecordsAreFiledUnder)
{
    // Starts from a default situation and changes just the named fields. The defaults therefore
    // take part in each case: a changed default in tAnimaticSituation can alter the expected kind
    // of entries that never mention that field.
    auto with = [](auto change) {
        tAnimaticSituation s;
        change(s);
        return s;
    };
    // Some rows fix rules that are easy to miss. In period 2 the fight kinds swap sides: initiator
    // 1 gives AWAY in period 1 but HOME in period 2. Punch kinds use the puncher's own count, so 2
    // against the other side's 9 gives PUNCH_2; 0 and 1 both give PUNCH_1, and 5 gives PUNCH_3. A
    // level score counts as a win at the end of a period, fighting shares the roughing kind, and
    // the Dunmar cup goes before the franchise cup when both are won.
    const struct {
        eAnimaticType asked;
        tAnimaticSituation s;
        eAnimaticType refined;
    } cases[] = {
        {ANIMATIC_INTRO, with([](auto& s) { s.arena = 82; }), ANIMATIC_POND_INTRO},
        {ANIMATIC_INTRO, with([](auto& s) { s.arena = 20; }), ANIMATIC_REGULAR_INTRO},
        {ANIMATIC_INTRO, with([](auto& s) { s.arena = 19; }), ANIMATIC_ALTERNATE_INTRO},
        {ANIMATIC_INTRO, with([](auto& s) { s.arena = 81; }), ANIMATIC_CITY_INTRO},
        {ANIMATIC_INTRO, with([](auto& s) { s.arena = 83; }), ANIMATIC_PARKINGLOT_INTRO},
        {ANIMATIC_GOAL, tAnimaticSituation{}, ANIMATIC_GOAL},
        {ANIMATIC_GOAL, with([](auto& s) { s.penaltyRunning = true; }), ANIMATIC_GOAL_SHORTHANDED},
        {ANIMATIC_GOAL, with([](auto& s) { s.scorerIsGoalie = true; }), ANIMATIC_GOALIE_GOAL},
        {ANIMATIC_GOAL, with([](auto& s) { s.scorerIsGoalie = s.penaltyRunning = true; }),
         ANIMATIC_GOALIE_GOAL_SHORTHANDED},
        {ANIMATIC_FACEOFF, with([](auto& s) { s.faceoffZone = FACEOFF_ZONE_1; }), ANIMATIC_FACEOFF_1},
        {ANIMATIC_FACEOFF, with([](auto& s) { s.faceoffZone = 12; }), ANIMATIC_FACEOFF_13},
        {ANIMATIC_PENALTY, tAnimaticSituation{}, ANIMATIC_PENALTY},
        {ANIMATIC_PENALTY, with([](auto& s) { s.havePenalty = true, s.penaltyReason = ePR_FIGHTING; }),
         ANIMATIC_HOME_ROUGHING},
        {ANIMATIC_PENALTY,
         with([](auto& s) { s.havePenalty = true, s.penaltyReason = ePR_ROUGHING, s.penaltyTeam = 1; }),
         ANIMATIC_AWAY_ROUGHING},
        {ANIMATIC_PENALTY,
         with([](auto& s) { s.havePenalty = true, s.penaltyReason = ePR_BOARDING, s.penaltyTeam = 1; }),
         ANIMATIC_AWAY_BOARDING},
        {ANIMATIC_PENALTY, with([](auto& s) { s.havePenalty = true, s.penaltyReason = ePR_CROSSCHECK; }),
         ANIMATIC_HOME_CROSSCHECKING},
        {ANIMATIC_PENALTY, with([](auto& s) { s.havePenalty = true, s.penaltyReason = ePR_CHARGING; }),
         ANIMATIC_HOME_CHARGING},
        {ANIMATIC_PENALTY, with([](auto& s) { s.havePenalty = true, s.penaltyReason = 0, s.penaltyTeam = 1; }),
         ANIMATIC_AWAY_INTERFERENCE},
        {ANIMATIC_BEGIN_FIGHT, with([](auto& s) { s.initiatorSide = 1, s.period = 1; }),
         ANIMATIC_AWAY_BEGIN_FIGHT},
        {ANIMATIC_BEGIN_FIGHT, with([](auto& s) { s.initiatorSide = 1, s.period = 2; }),
         ANIMATIC_HOME_BEGIN_FIGHT},
        {ANIMATIC_END_FIGHT, tAnimaticSituation{}, ANIMATIC_END_FIGHT_DRAW},
        {ANIMATIC_END_FIGHT, with([](auto& s) { s.winnerSide = 1; }), ANIMATIC_END_FIGHT_AWAY_WINNER},
        {ANIMATIC_END_FIGHT, with([](auto& s) { s.winnerSide = 0; }), ANIMATIC_END_FIGHT_HOME_WINNER},
        {ANIMATIC_SWITCH_PLAYERS, with([](auto& s) { s.loserSide = 1; }), ANIMATIC_SWITCH_AWAY_PLAYER},
        {ANIMATIC_SWITCH_PLAYERS, with([](auto& s) { s.loserSide = 0; }), ANIMATIC_SWITCH_HOME_PLAYER},
        {ANIMATIC_FIGHT_PUNCH, with([](auto& s) { s.puncherSide = 0, s.punches[0] = 0; }),
         ANIMATIC_HOME_FIGHT_PUNCH_1},
        {ANIMATIC_FIGHT_PUNCH, with([](auto& s) { s.puncherSide = 0, s.punches[0] = 1; }),
         ANIMATIC_HOME_FIGHT_PUNCH_1},
        {ANIMATIC_FIGHT_PUNCH, with([](auto& s) { s.puncherSide = 0, s.punches[0] = 2, s.punches[1] = 9; }),
         ANIMATIC_HOME_FIGHT_PUNCH_2},
        {ANIMATIC_FIGHT_PUNCH, with([](auto& s) { s.puncherSide = 1, s.punches[1] = 5; }),
         ANIMATIC_AWAY_FIGHT_PUNCH_3},
        {ANIMATIC_FIGHT_PUNCH, with([](auto& s) { s.puncherSide = 1, s.punches[1] = 2, s.period = 2; }),
         ANIMATIC_HOME_FIGHT_PUNCH_2},
        {ANIMATIC_END_PERIOD_HOME, with([](auto& s) { s.score[0] = s.score[1] = 2; }),
         ANIMATIC_END_PERIOD_HOME_WINNER},
        {ANIMATIC_END_PERIOD_HOME, with([](auto& s) { s.score[1] = 1; }), ANIMATIC_END_PERIOD_HOME_LOSER},
        {ANIMATIC_END_PERIOD_AWAY, with([](auto& s) { s.score[0] = 1; }), ANIMATIC_END_PERIOD_AWAY_LOSER},
        {ANIMATIC_END_PERIOD_AWAY, tAnimaticSituation{}, ANIMATIC_END_PERIOD_AWAY_WINNER},
        {ANIMATIC_END_GAME_EXIT_WINNER, tAnimaticSituation{}, ANIMATIC_END_PERIOD_HOME_WINNER},
        {ANIMATIC_END_GAME_EXIT_WINNER, with([](auto& s) { s.score[1] = 3; }), ANIMATIC_END_PERIOD_AWAY_WINNER},
        {ANIMATIC_END_GAME_EXIT_LOSER, tAnimaticSituation{}, ANIMATIC_END_PERIOD_HOME_LOSER},
        {ANIMATIC_END_GAME_EXIT_LOSER, with([](auto& s) { s.score[0] = 3; }), ANIMATIC_END_PERIOD_AWAY_LOSER},
        {ANIMATIC_END_GAME, with([](auto& s) { s.dunmarCupWon = s.franchiseCupWon = true; }),
         ANIMATIC_END_GAME_DUNMAR},
        {ANIMATIC_END_GAME, with([](auto& s) { s.franchiseCupWon = true; }), ANIMATIC_END_GAME_FRANCHISE},
        {ANIMATIC_END_GAME, with([](auto& s) { s.gameWinner = 1, s.direction[1] = 1; }),
         ANIMATIC_END_GAME_AWAY_UP},
        {ANIMATIC_END_GAME, with([](auto& s) { s.gameWinner = 1, s.direction[1] = -1; }),
         ANIMATIC_END_GAME_AWAY_DOWN},
        {ANIMATIC_END_GAME, with([](auto& s) { s.direction[0] = -1; }), ANIMATIC_END_GAME_HOME_DOWN},
        {ANIMATIC_GAME_STAR, with([](auto& s) { s.starSide = 1; }), ANIMATIC_GAME_STAR_AWAY},
        {ANIMATIC_GAME_STAR, tAnimaticSituation{}, ANIMATIC_GAME_STAR_HOME},
        {ANIMATIC_GAME_STORY_PLAYER, tAnimaticSituation{}, ANIMATIC_GAME_STORY_PLAYER},
        {ANIMATIC_GAME_STORY_PLAYER, with([](auto& s) { s.storyPlayerIsGoalie = true, s.storyTeamDirection = -1; }),
         ANIMATIC_GAME_STORY_GOALIE_DOWN_ICE},
        {ANIMATIC_GAME_STORY_PLAYER, with([](auto& s) { s.storyPlayerIsGoalie = true; }),
         ANIMATIC_GAME_STORY_GOALIE_UP_ICE},
        {ANIMATIC_GENERIC_STOPPAGE, tAnimaticSituation{}, ANIMATIC_GENERIC_STOPPAGE},
        {ANIMATIC_STADIUM_INTRO, tAnimaticSituation{}, ANIMATIC_STADIUM_INTRO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnimaticLoader::RefineAnimaticType(c.asked, c.s), c.refined) << "asked " << c.asked;
}

TEST_F(AnimaticDatabaseTest, GoalRecordsFollowTheScorerAndOwnEndGoalsCountAsCentreIce)
{
    // One goal record for each zone, so the zone of the chosen record shows directly which zone
    // the request was given.
    Load({Record(ANIMATIC_GOAL, ZONE_1), Record(ANIMATIC_GOAL, ZONE_2), Record(ANIMATIC_GOAL, ZONE_3),
          Record(ANIMATIC_GOAL, ZONE_4), Record(ANIMATIC_GOAL, ZONE_5)});
    // The corner zones count just at the end the scoring side attacks. Side 0 with direction 1
    // scoring from (3, 20) gets ZONE_5, but from (3, -20), its own end, it gets ZONE_1. Side 1
    // with direction -1 is the mirror of this, so (-3, -20) gets ZONE_2 and (3, 20) gets ZONE_1.
    const struct {
        int team, direction;
        float x, y;
        int zone;
    } cases[] = {{0, 1, 3.0f, 20.0f, ZONE_5},   {0, 1, -3.0f, 20.0f, ZONE_4}, {0, 1, 3.0f, -20.0f, ZONE_1},
                 {1, -1, -3.0f, -20.0f, ZONE_2}, {1, -1, 3.0f, 20.0f, ZONE_1}, {1, -1, 0.0f, 0.0f, ZONE_1}};
    for (const auto& c : cases) {
        tAnimaticSituation s;
        s.haveGoal = s.haveScorer = true;
        s.goalTeam = c.team;
        // The direction is stored per side, so it must be set at the scoring side's index to have
        // its effect.
        s.direction[c.team] = c.direction;
        s.scorerX = c.x;
        s.scorerY = c.y;
        const Animatic* a = AnimaticLoader::ChooseAnimatic(ANIMATIC_GOAL, s);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->zone, c.zone) << c.x << ", " << c.y;
    }
}

TEST_F(AnimaticDatabaseTest, FightRecordsFollowTheFightSpotAndAGoalieFirstRole)
{
    // Records 0 and 1 differ just in their first role. This is what makes the goalie flag decide
    // between them at the same end of the ice.
    Load({Record(ANIMATIC_HOME_BEGIN_FIGHT, ZONE_3), Record(ANIMATIC_HOME_BEGIN_FIGHT, ZONE_3, ACTOR_GOALIE),
          Record(ANIMATIC_HOME_BEGIN_FIGHT, ZONE_5), Record(ANIMATIC_HOME_BEGIN_FIGHT, ZONE_1)});
    // For fights the end matters and the left or right side does not: (-4, -20) is served by the
    // ZONE_3 record and (-4, 20) by the ZONE_5 one. The goalie flag must agree with the first
    // role. A goalie fight at centre ice finds nothing, because the one ZONE_1 record starts with
    // a centre.
    const struct {
        float x, y;
        bool goalie;
        int record;
    } cases[] = {{-4.0f, -20.0f, false, 0}, {4.0f, -20.0f, true, 1}, {-4.0f, 20.0f, false, 2},
                 {0.0f, 0.0f, false, 3},     {0.0f, 0.0f, true, -1}};
    for (const auto& c : cases) {
        tAnimaticSituation s;
        s.fightX = c.x;
        s.fightY = c.y;
        s.fighter0IsGoalie = c.goalie;
        EXPECT_EQ(Index(AnimaticLoader::ChooseAnimatic(ANIMATIC_HOME_BEGIN_FIGHT, s)), c.record)
            << c.x << ", " << c.y << (c.goalie ? " goalie" : "");
    }
}

TEST_F(AnimaticDatabaseTest, AKindWithoutARecordChoosesNothing)
{
    Load({Record(ANIMATIC_GENERIC_STOPPAGE)});
    // Read after loading, so the comparison below covers the two requests alone.
    const unsigned seed = g_unGameRandomSeed;
    EXPECT_EQ(AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{}), nullptr);
    // One past the last kind. An out-of-range kind must come back as null like a kind that has no
    // records.
    EXPECT_EQ(AnimaticLoader::ChooseAnimatic(static_cast<eAnimaticType>(MAX_ANIMATIC_TYPE), tAnimaticSituation{}),
              nullptr);
    // The seed belongs to the match's own random stream, so a draw made for an empty choice would
    // shift every later draw in the match.
    EXPECT_EQ(g_unGameRandomSeed, seed) << "nothing to choose draws nothing";
}

// After a load the chooser behaves as if record 0 had just been used, so the no-repeat rule
// already holds for the first request. This is why several other tests put a record of another
// kind at index 0: it keeps the records under test on an equal footing.
TEST_F(AnimaticDatabaseTest, TheFirstRequestAvoidsRecordZeroWhenAnotherMatches)
{
    for (unsigned seed : {1u, 7u, 12345u, 0xdeadbeefu}) {
        g_unGameRandomSeed = seed;
        // Loading again for each seed must also clear the use counts, or the count of 1 expected
        // below would fail from the second seed on.
        Load({Record(ANIMATIC_BEGIN_PERIOD), Record(ANIMATIC_BEGIN_PERIOD), Record(ANIMATIC_BEGIN_PERIOD)});
        const int first = Index(AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{}));
        EXPECT_TRUE(first == 1 || first == 2) << first;
        EXPECT_EQ(AnimaticLoader::MostRecentlyUsed(ANIMATIC_BEGIN_PERIOD), first);
        EXPECT_EQ(AnimaticLoader::ReferenceCount(first), 1);
    }
}

// The rule against repeating gives way when the last choice is the sole match; otherwise this kind
// would play once and then return nothing. Each repeat still adds to the use count.
TEST_F(AnimaticDatabaseTest, ASingleRecordIsChosenEveryTime)
{
    Load({Record(ANIMATIC_GENERIC_STOPPAGE), Record(ANIMATIC_BEGIN_PERIOD), Record(ANIMATIC_GENERIC_STOPPAGE)});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Index(AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{})), 1);
    EXPECT_EQ(AnimaticLoader::ReferenceCount(1), 5);
}

TEST_F(AnimaticDatabaseTest, ChoicesNeverRepeatAndShareTheUseEvenly)
{
    Load({Record(ANIMATIC_GENERIC_STOPPAGE), Record(ANIMATIC_BEGIN_PERIOD), Record(ANIMATIC_BEGIN_PERIOD),
          Record(ANIMATIC_BEGIN_PERIOD)});
    g_unGameRandomSeed = 99;
    int last = -1;
    for (int i = 0; i < 30; ++i) {
        const int pick = Index(AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{}));
        // Rejects both a null choice (-1) and the unrelated record at index 0.
        ASSERT_GE(pick, 1);
        EXPECT_NE(pick, last) << "choice " << i;
        last = pick;
        // Starts above any count reachable here, so the first record read replaces it.
        int low = 1 << 30, high = 0;
        for (int r = 1; r <= 3; ++r) {
            low = std::min(low, AnimaticLoader::ReferenceCount(r));
            high = std::max(high, AnimaticLoader::ReferenceCount(r));
        }
        // Choosing among the least used keeps the counts within one of each other. After four
        // choices they are 2, 1, 1, and by the sixth they are level at 2, 2, 2.
        EXPECT_LE(high - low, 1) << "after choice " << i;
    }
}

TEST_F(AnimaticDatabaseTest, TheLeastUsedShareTheChanceThroughTheMatchStream)
{
    // Records 1-3 of one kind: after three requests each has one use; the
    // fourth gives one of them its second use and makes it the last choice,
    // so the other two (use counts 2, 1, 1) share the fifth request.
    std::map<int, int> fifth;
    // Reloading for each seed resets the counts, so every round meets the same 2, 1, 1 pattern at
    // its fifth request.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        Load({Record(ANIMATIC_GENERIC_STOPPAGE), Record(ANIMATIC_BEGIN_PERIOD), Record(ANIMATIC_BEGIN_PERIOD),
              Record(ANIMATIC_BEGIN_PERIOD)});
        g_unGameRandomSeed = seed;
        // The results are not needed: with three records and no use yet, three requests must use
        // each record once, in whatever order.
        for (int i = 0; i < 3; ++i)
            AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{});
        const int fourth = Index(AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{}));
        ASSERT_EQ(AnimaticLoader::ReferenceCount(fourth), 2);
        // The draw is the match stream's: the same seed draws the same way.
        g_unGameRandomSeed = seed * 2654435761u;
        // Kept because choosing moves the seed on. Putting this value back lets the test repeat
        // the draw by itself.
        const unsigned replay = g_unGameRandomSeed;
        const int pick = Index(AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{}));
        EXPECT_NE(pick, fourth);
        std::vector<int> candidates;
        // Candidates are gathered in rising record order, since the number drawn is an index into
        // that order. If record 2 was the fourth choice, the list is 1, 3 and a draw of 1 means
        // record 3.
        for (int r = 1; r <= 3; ++r)
            if (r != fourth)
                candidates.push_back(r);
        // From the same seed, a draw with a bound of 2 must point at the record that was chosen.
        // This ties the chooser to GameRandomDebug with the number of candidates as its bound; an
        // extra draw before it would break the match.
        g_unGameRandomSeed = replay;
        const int drawn = GameRandomDebug(2, __FILE__, __LINE__);
        EXPECT_EQ(pick, candidates[drawn]);
        // Counts by position in the candidate list and not by record number, because the excluded
        // record changes from seed to seed.
        ++fifth[pick == candidates[0] ? 0 : 1];
    }
    // An even split of 200 seeds would be 100 each. The limit of 60 leaves room for chance but
    // fails if one candidate is clearly favoured.
    EXPECT_GT(fifth[0], 60);
    EXPECT_GT(fifth[1], 60);
}

TEST_F(AnimaticDatabaseTest, TheDiscDatabaseServesEveryRefinedRequest)
{
    const Bytes bytes = MakeNisDatabase();
    // A whole number of records, so the load below has no trailing part to drop.
    ASSERT_EQ(bytes.size() % sizeof(Animatic), 0u);
    ASSERT_TRUE(AnimaticLoader::LoadDatabase(bytes.data(), bytes.size(), nullptr));

    std::set<int> dofSeen;
    std::set<unsigned> hashes;
    for (int r = 0; r < AnimaticLoader::NumAnimatics(); ++r) {
        const Animatic* a = AnimaticLoader::GetAnimatic(r);
        dofSeen.insert(a->dof);
        // The insert reports false for a value already present, so this checks that no two records
        // share a hash.
        EXPECT_TRUE(hashes.insert(a->hashId).second) << "record " << r;
        for (int i = 0; i < a->numActors; ++i)
            EXPECT_GE(AnimaticRoleSlot(a->actorList[i]), 0) << "record " << r << " role " << i;
    }
    // Comparing the whole set checks two things at once: no record holds another value, and both 0
    // and 1 do occur.
    EXPECT_EQ(dofSeen, (std::set<int>{0, 1}));

    // Every request in every situation finds a record; the bases of the
    // numbered punches are only ever reached through the punch request.
    for (int kind = 0; kind < MAX_ANIMATIC_TYPE; ++kind) {
        // These two name no stored kind themselves, so asking for them directly would find
        // nothing.
        if (kind == ANIMATIC_HOME_FIGHT_PUNCH || kind == ANIMATIC_AWAY_FIGHT_PUNCH)
            continue;
        // Each kind is tried in 24 situations: two sides, three positions along the ice, two
        // across it, and a goalie or not. The y values cover the middle band and both ends.
        for (int side = 0; side < 2; ++side) {
            for (float y : {0.0f, 20.0f, -20.0f}) {
                for (float x : {-3.0f, 3.0f}) {
                    for (bool goalie : {false, true}) {
                        tAnimaticSituation s;
                        s.arena = 82;
                        s.haveGoal = s.haveScorer = true;
                        s.goalTeam = side;
                        s.scorerX = s.fightX = x;
                        s.scorerY = s.fightY = y;
                        s.fighter0IsGoalie = goalie;
                        s.scorerIsGoalie = goalie;
                        // One side fills all the fight roles at once. Each request reads the field
                        // it cares about, so a single situation can serve every kind in the loop.
                        s.initiatorSide = s.winnerSide = s.loserSide = s.puncherSide = side;
                        s.havePenalty = true;
                        s.penaltyTeam = side;
                        // ChooseAnimatic looks for records of exactly the kind it is given, so a
                        // broad request has to be refined first, and both steps must see the same
                        // situation.
                        const eAnimaticType refined = AnimaticLoader::RefineAnimaticType(
                            static_cast<eAnimaticType>(kind), s);
                        EXPECT_NE(AnimaticLoader::ChooseAnimatic(refined, s), nullptr)
                            << "kind " << kind << " refined " << refined << " at " << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST_F(AnimaticDatabaseTest, RolesFindTheirSides)
{
    tTeam home(0), away(1);
    // Bare teams are enough here, because GetTeam works from these two pointers and the
    // directions. TearDown clears the pointers once the teams are gone.
    pHome = &home;
    pAway = &away;
    home.m_nDirection = 1;
    away.m_nDirection = -1;
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_HOME), &home);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_AWAY), &away);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_UP_ICE), &home);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_DOWN_ICE), &away);
    // Both sides now have direction 1, and home's has not changed, yet the answers swap. The away
    // side's direction is what settles which team is up the ice, and the down-ice answer is the
    // other team.
    away.m_nDirection = 1;
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_UP_ICE), &away);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_DOWN_ICE), &home);
    // These roles are not resolved to a side here and give null, so callers must be ready for a
    // missing team.
    for (eTeamType none : {TEAM_WON_GAME, TEAM_LOST_GAME, TEAM_WON_FIGHT, TEAM_LOST_FIGHT, MAX_TEAM_TYPE})
        EXPECT_EQ(AnimaticLoader::GetTeam(none), nullptr) << none;
    // No goal kept: no scoring side, and nobody to cast as its scorer.
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_SCORED), nullptr);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_SCORER, AnimaticLoader::GetTeam(TEAM_SCORED)), nullptr);

    tEvent goal;
    goal.m_type = ET_GOAL;
    goal.Team = 1;
    // The test's own reference. Keeping the event takes the count to 2 and releasing it returns it
    // to 1, so the count never reaches zero on an event that lives on the stack.
    goal.m_ReferenceCount = 1;
    AnimaticLoader::EventHandler(&goal);
    EXPECT_EQ(goal.m_ReferenceCount, 2);
    EXPECT_EQ(AnimaticLoader::GoalEvent(), &goal);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_SCORED), &away);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_SCORED_ON), &home);
    // The same event handed in again must not gain a second reference, since a single release
    // could not give both back.
    AnimaticLoader::EventHandler(&goal);
    EXPECT_EQ(goal.m_ReferenceCount, 2) << "an event already kept is not kept twice";
    // Must come before the end of the test body: the loader holds a pointer to a local event.
    AnimaticLoader::ReleaseKeptEvents();
    EXPECT_EQ(goal.m_ReferenceCount, 1);
    EXPECT_EQ(AnimaticLoader::GoalEvent(), nullptr);
}

TEST_F(AnimaticDatabaseTest, RolesWithoutASideOrAPersonCastNobody)
{
    // The upper bound is included on purpose, so the value one past the last role is tried as
    // well. The referee is left out because he comes from pReferee and needs no team.
    for (int role = ACTOR_GOALIE; role <= MAX_ACTOR_TYPE; ++role) {
        if (role == ACTOR_REFEREE || role == ACTOR_FIRSTSTAR)
            continue;
        EXPECT_EQ(AnimaticLoader::GetActor(static_cast<eActorType>(role), nullptr), nullptr) << role;
    }
    // The referee pointer is shared, so it is put back at the end. The check between is an EXPECT,
    // which does not return early, so the restoring line is always reached.
    tPerson* const saved = pReferee;
    pReferee = nullptr;
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_REFEREE, nullptr), nullptr);
    pReferee = saved;
}

// Initialize reads "nis\nis.bin" from the disc: the test disc's whole, and
// stand-in discs holding a damaged file or none.
class AnimaticDatabaseFileTest : public ::testing::Test {
protected:
    // The database is shut down and the disc left before the folder is deleted, so nothing is
    // still using it. An empty path means the test ran on the shared test disc and there is
    // nothing to delete.
    void TearDown() override
    {
        AnimaticLoader::Shutdown();
        LeaveTestDiscTree();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // A disc folder whose database holds these bytes (none: no database).
    void StartOnFolderWith(const std::vector<unsigned char>* bytes)
    {
        // The test's name is part of the path, so tests of this fixture do not share a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("animatic_db_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run or an earlier case of the same test left behind; an old
        // database would spoil the case that expects none.
        std::filesystem::remove_all(folder);
        // Made even when no database is written, so that case is a disc with its folders in place
        // and just the file absent.
        std::filesystem::create_directories(folder / "KREXPRO" / "NIS");
        if (bytes != nullptr) {
            // Binary mode keeps the bytes from being changed as text on Windows. The stream closes
            // at the end of this block, so the file is complete before the disc is started.
            std::ofstream out(folder / "KREXPRO" / "NIS" / "NIS.BIN", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        }
        StartOnDiscFolder(folder.string().c_str());
    }

    // Stays empty unless StartOnFolderWith ran, which is how TearDown knows whether there is a
    // folder to remove.
    std::filesystem::path folder;
};

TEST_F(AnimaticDatabaseFileTest, TheTestDiscsDatabaseIsReadWhole)
{
    StartOnTestDiscTree();
    AnimaticLoader::Initialize();
    const Bytes expected = MakeNisDatabase();
    // An ASSERT, because the comparison below reads the full expected size starting at record 0
    // and would run past the end of a shorter database.
    ASSERT_EQ(AnimaticLoader::NumAnimatics(), static_cast<int>(expected.size() / sizeof(Animatic)));
    // Equal byte for byte, so the clamping done on loading leaves well-formed records untouched.
    EXPECT_EQ(std::memcmp(AnimaticLoader::GetAnimatic(0), expected.data(), expected.size()), 0);
    // TearDown calls Shutdown again, so a second call on an empty database has to be harmless.
    AnimaticLoader::Shutdown();
    EXPECT_EQ(AnimaticLoader::NumAnimatics(), 0);
    EXPECT_EQ(AnimaticLoader::GetAnimatic(0), nullptr);
}

TEST_F(AnimaticDatabaseFileTest, ADamagedShortOrMissingFileLeavesTheDatabaseEmpty)
{
    // No file, an empty file and 100 bytes, which is less than one record, all give zero records.
    // Two records and seven bytes more give two, the tail being dropped.
    const struct {
        size_t bytes;  // ~0: no file at all
        int records;
    } cases[] = {{~size_t{0}, 0}, {0, 0}, {100, 0}, {2 * sizeof(Animatic) + 7, 2}};
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes;
        if (c.bytes != ~size_t{0}) {
            bytes.assign(c.bytes, 0xA5);
            // Writes as many whole records as fit and leaves the rest as filler. The 100-byte case
            // gets none, and in the last case seven filler bytes remain after the second record.
            for (size_t at = 0; at + sizeof(Animatic) <= bytes.size(); at += sizeof(Animatic)) {
                const Animatic r = Record(ANIMATIC_BEGIN_PERIOD);
                std::memcpy(bytes.data() + at, &r, sizeof r);
            }
        }
        // A null pointer means no file is written, while a pointer to an empty vector writes a
        // file of length zero. The two are separate cases.
        StartOnFolderWith(c.bytes == ~size_t{0} ? nullptr : &bytes);
        AnimaticLoader::Initialize();
        EXPECT_EQ(AnimaticLoader::NumAnimatics(), c.records) << c.bytes;
        // The kind either has its records or plays as nothing at all.
        const Animatic* a = AnimaticLoader::ChooseAnimatic(ANIMATIC_BEGIN_PERIOD, tAnimaticSituation{});
        EXPECT_EQ(a != nullptr, c.records > 0) << c.bytes;
        // Done inside the loop so the next case starts from an empty database and can replace the
        // folder.
        AnimaticLoader::Shutdown();
    }
}

// The choice asked of the match itself: the kept goal names the scorer, who
// is found on the ice and filmed where he stands.
class AnimaticSceneTest : public aitest::SceneFixture {
protected:
    void SetUp() override
    {
        aitest::SceneFixture::SetUp();
        const Bytes bytes = MakeNisDatabase();
        ASSERT_TRUE(AnimaticLoader::LoadDatabase(bytes.data(), bytes.size(), nullptr));
        goal.m_type = ET_GOAL;
        // The fixture's own reference, so the loader's release never brings this member's count to
        // zero.
        goal.m_ReferenceCount = 1;
    }
    // The kept goal is released first, while the event and the players it names still exist, and
    // the scene is taken down last.
    void TearDown() override
    {
        AnimaticLoader::ReleaseKeptEvents();
        AnimaticLoader::FreeDatabase();
        aitest::SceneFixture::TearDown();
    }

    // The goal of a side, scored by this player.
    void Scored(int side, const tPlayer* scorer)
    {
        goal.Team = side;
        // The event packs side and roster number into one value: number 12 is 12 for side 0 and
        // 268 for side 1. A value of -1 in the second place means no assist.
        goal.Players[0] = scorer->nRosterNumber + 256 * side;
        goal.Players[1] = -1;
        AnimaticLoader::EventHandler(&goal);
    }

    // One event is reused for every goal in a test. The loader keeps a pointer to it, so later
    // changes to its fields are seen at the next request.
    tEvent goal;
};

TEST_F(AnimaticSceneTest, TheScorerIsCastAndFilmedWhereHeStands)
{
    aitest::Scene& scene = Build(2);
    tSkater* scorer = scene.skaters[1][0];
    // The away side attacks towards negative y here, so the corner zones apply at -20, while its
    // own end at 20 and the middle of the ice both give ZONE_1.
    const struct {
        float x, y;
        int zone;
    } cases[] = {{3.0f, -20.0f, ZONE_3}, {-3.0f, -20.0f, ZONE_2}, {3.0f, 20.0f, ZONE_1}, {0.0f, 2.0f, ZONE_1}};
    Scored(1, scorer);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_SCORED), pAway);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_SCORED_ON), pHome);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_SCORER, AnimaticLoader::GetTeam(TEAM_SCORED)), scorer);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_SCORER, pHome), nullptr) << "the scorer is looked for in his side";
    for (const auto& c : cases) {
        // The player is moved after the goal was reported. The position is therefore read when the
        // cinematic is asked for, not when the event is kept.
        aitest::Scene::Place(*scorer, c.x, c.y, 0xC000, ANM_STAND);
        const Animatic* a = AnimaticLoader::QueryDatabaseForAnimatic(ANIMATIC_GOAL);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->type, ANIMATIC_GOAL);
        EXPECT_EQ(a->zone, c.zone) << c.x << ", " << c.y;
    }
}

// Runs the whole path: the kept event names the scorer, he is found to be the goalie, and this
// turns the plain goal request into the goalie kind.
TEST_F(AnimaticSceneTest, AGoalieScorerHasHisOwnCinematic)
{
    aitest::Scene& scene = Build(2);
    Scored(0, scene.goalies[0]);
    const Animatic* a = AnimaticLoader::QueryDatabaseForAnimatic(ANIMATIC_GOAL);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, ANIMATIC_GOALIE_GOAL);
}

TEST_F(AnimaticSceneTest, PositionRolesAndTheRefereeAreThePeopleOfTheMatch)
{
    aitest::Scene& scene = Build(2);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_GOALIE, pHome), scene.goalies[0]);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_GOALIE, pAway), scene.goalies[1]);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_REFEREE, pHome), pReferee);
    // Which person comes back is left open, so the check accepts nobody or any of the away side's
    // three people, but never someone from the home side.
    tPerson* any = AnimaticLoader::GetActor(ACTOR_ANY, pAway);
    EXPECT_TRUE(any == nullptr || any == scene.skaters[1][0] || any == scene.skaters[1][1] ||
                any == scene.goalies[1]);
    // Nobody waits behind the play in this scene.
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_BENCH, pHome), nullptr);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_GOALIE_SUBSTITUTE, pHome), nullptr);
}

TEST_F(AnimaticSceneTest, TheStoryToldCastsItsSideAndItsPlayer)
{
    aitest::Scene& scene = Build(2);
    tGameMonitor monitor;
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_OOI), nullptr) << "no story told";
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_NOT_OOI), nullptr);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_OOI, pHome), nullptr);
    EXPECT_FALSE(AnimaticLoader::CurrentSituation().storyPlayerIsGoalie);

    // A goalie story of the away side, which attacks down the ice.
    tStoryEvent& row = GameStoryList[35];
    // The story table is shared by the program, so the row is saved here and put back at the end.
    // The checks between are EXPECTs, so a failure does not skip the restoring line.
    const tStoryEvent saved = row;
    row.nTeam = 1;
    // A story stores the plain roster number and names the side in nTeam, unlike the goal event,
    // which adds 256 for side 1.
    row.nPlayerId = static_cast<int8_t>(scene.goalies[1]->nRosterNumber);
    // Points at the table row itself, so the later edits to the row change the story without
    // setting this again.
    monitor.mGameStory.pStory = &row;
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_OOI), pAway);
    EXPECT_EQ(AnimaticLoader::GetTeam(TEAM_NOT_OOI), pHome);
    for (eActorType role : {ACTOR_OOI, ACTOR_GOALIE_UP_ICE, ACTOR_GOALIE_DOWN_ICE})
        EXPECT_EQ(AnimaticLoader::GetActor(role, pHome), scene.goalies[1]) << "whatever side is given: " << role;
    tAnimaticSituation s = AnimaticLoader::CurrentSituation();
    EXPECT_TRUE(s.storyPlayerIsGoalie);
    EXPECT_EQ(s.storyTeamDirection, -1);
    EXPECT_EQ(AnimaticLoader::RefineAnimaticType(ANIMATIC_GAME_STORY_PLAYER, s), ANIMATIC_GAME_STORY_GOALIE_DOWN_ICE);

    // A skater of the home side.
    row.nTeam = 0;
    row.nPlayerId = static_cast<int8_t>(scene.skaters[0][1]->nRosterNumber);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_OOI, nullptr), scene.skaters[0][1]);
    // The situation is a copy taken at the time of the call and has to be asked for again after
    // the row changes.
    s = AnimaticLoader::CurrentSituation();
    EXPECT_FALSE(s.storyPlayerIsGoalie);
    EXPECT_EQ(s.storyTeamDirection, 1);
    EXPECT_EQ(AnimaticLoader::RefineAnimaticType(ANIMATIC_GAME_STORY_PLAYER, s), ANIMATIC_GAME_STORY_PLAYER);
    row = saved;
}

TEST_F(AnimaticSceneTest, TheAssistIsASkaterEvenWhenTheGoalieIsCredited)
{
    aitest::Scene& scene = Build(2);
    tSkater* scorer = scene.skaters[0][0];
    // A credited skater must be cast exactly. When the credit is the goalie's or there is none,
    // someone is still cast, and the one thing checked is that he is not the goalie.
    const struct {
        tPlayer* credited;  // null: no second credit
        bool exact;
    } cases[] = {{scene.skaters[0][1], true}, {scene.goalies[0], false}, {nullptr, false}};
    for (const auto& c : cases) {
        Scored(0, scorer);
        // Set after Scored, which resets the second credit to -1. Both players are on side 0, so
        // the packed value is just the roster number.
        goal.Players[1] = c.credited != nullptr ? c.credited->nRosterNumber : -1;
        tPerson* assist = AnimaticLoader::GetActor(ACTOR_ASSIST, pHome);
        ASSERT_NE(assist, nullptr);
        EXPECT_NE(assist, scene.goalies[0]);
        if (c.exact) {
            EXPECT_EQ(assist, c.credited);
        }
    }
}

TEST_F(AnimaticSceneTest, ThePenalizedPlayerAndTheBenchAreFoundOnTheirSide)
{
    aitest::Scene& scene = Build(2);
    tEvent penalty;
    penalty.m_type = ET_PENALTY;
    penalty.m_ReferenceCount = 1;
    penalty.Team = 1;
    penalty.SubType = ePR_BOARDING;
    // The 256 marks side 1, packed as in the goal event; SubType carries the reason that picks the
    // boarding kind.
    penalty.Players[0] = scene.skaters[1][1]->nRosterNumber + 256;
    AnimaticLoader::EventHandler(&penalty);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_PENALIZED_PLAYER, pAway), scene.skaters[1][1]);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_PENALIZED_PLAYER, pHome), nullptr);
    const Animatic* a = AnimaticLoader::QueryDatabaseForAnimatic(ANIMATIC_PENALTY);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, ANIMATIC_AWAY_BOARDING);

    tSkater* first = scene.AddSpare(0, 40);
    tSkater* second = scene.AddSpare(0, 41);
    ASSERT_NE(second, nullptr);
    // Spares are taken in the order they were added, and the substitute goalie role draws on the
    // same bench, so both roles give the first one until he is busy.
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_BENCH, pHome), first);
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_GOALIE_SUBSTITUTE, pHome), first);
    first->m_eCurrentAction = A_NISCONTROL;
    EXPECT_EQ(AnimaticLoader::GetActor(ACTOR_BENCH, pHome), second) << "one already in a cinematic is passed over";
    // The penalty event is local to this test, so it has to be let go before the body ends and not
    // in TearDown.
    AnimaticLoader::ReleaseKeptEvents();
    EXPECT_EQ(penalty.m_ReferenceCount, 1);
}

TEST_F(AnimaticSceneTest, APenaltyRunningForEitherSideMakesTheGoalShorthanded)
{
    aitest::Scene& scene = Build(2);
    // The home side scores in both rounds while the penalty moves from one side to the other. A
    // penalty on either team is enough to give the shorthanded kinds.
    for (int penalized = 0; penalized < 2; ++penalized) {
        tPenaltyBox box(&scene.teams[penalized]);
        box.nNumActivePenalties = 1;
        scene.teams[penalized].m_pPenaltyBox = &box;
        // The casts give both pointers one type, which the braced list needs before the loop can
        // deduce what it holds.
        for (tPlayer* scorer : {static_cast<tPlayer*>(scene.skaters[0][0]), static_cast<tPlayer*>(scene.goalies[0])}) {
            Scored(0, scorer);
            const Animatic* a = AnimaticLoader::QueryDatabaseForAnimatic(ANIMATIC_GOAL);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->type, scorer == scene.goalies[0] ? ANIMATIC_GOALIE_GOAL_SHORTHANDED : ANIMATIC_GOAL_SHORTHANDED)
                << "penalty for side " << penalized;
        }
        // The box stays attached with a count of zero, so it is the number of active penalties
        // that decides and not the presence of a box.
        box.nNumActivePenalties = 0;
        Scored(0, scene.skaters[0][0]);
        const Animatic* even = AnimaticLoader::QueryDatabaseForAnimatic(ANIMATIC_GOAL);
        ASSERT_NE(even, nullptr);
        EXPECT_EQ(even->type, ANIMATIC_GOAL) << "a served penalty leaves the goal at even strength";
        // The box is a local of this round, so the team must let go of it before it is destroyed.
        // This also leaves the next round with a penalty on one side alone.
        scene.teams[penalized].m_pPenaltyBox = nullptr;
    }
}

}  // namespace
