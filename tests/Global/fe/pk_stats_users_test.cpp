// The user profiles' career list and the deletion of the highlighted profile
// after the message box confirms it; the statistics menu and the post-game
// card's way to it.
#include <cstring>

#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/overlays/PKUserStats.h"
#include "tests/Global/fe/pk_stats_Fixture.h"

using namespace statstest;

namespace {

// The fixture fills the user store with three profiles, opens the career list over them and drives
// it with button taps or direct messages. Results are read from the user store, the list's cells,
// the object scripts and the queued messages. Deleting takes two steps: a request that leaves a
// question pending, then an answer that acts on the highlighted row. Tests of the list create the
// profiles before opening the screen. The last two tests cover the menus that lead here and need
// no profiles.
class StatsUsersTest : public StatsTest {
protected:
    // Three profiles, most games first: BERT 30, CARL 20, ANNA 10.
    void MakeUsers()
    {
        const struct {
            const char* name;
            uint16_t games;
        } made[] = {{"ANNA", 10}, {"BERT", 30}, {"CARL", 20}};
        // The creation order, ANNA, BERT, CARL, differs from the order by games, so a list that
        // merely kept the store's order would fail.
        for (const auto& m : made) {
            ASSERT_EQ(users->CreateUser(m.name), 1);
            // The profile is looked up by name, so the loop does not depend on which index the
            // store gave it.
            users->GetUser(users->GetUserIndex(m.name))->gamesPlayed = m.games;
        }
    }
    cPKUserStats* OpenUsers()
    {
        // Null stands both for a package that did not open and, through the cast below, for one of
        // another class, so callers check the result before use.
        if (!Open("user_stats.fng"))
            return nullptr;
        return dynamic_cast<cPKUserStats*>(pk->FindPackage("user_stats.fng"));
    }
    std::vector<std::string> Rows(cPKUserStats* s)
    {
        std::vector<std::string> v;
        // The screen's own item count sets the number of rows read, so a wrong count shows up as a
        // missing or extra name.
        for (unsigned r = 0; r < s->mSortedItemsCount; ++r)
            v.push_back(Cell(s->mNameList, 0, r));
        return v;
    }
    // Asks to delete the highlighted profile and answers the box.
    void DeleteHighlighted(uint32_t answer)
    {
        Tap(0, FEB_OPTIONAL1);
        // A fatal assertion here leaves only this helper; the calling test carries on with its
        // next line.
        ASSERT_NE(Active("overlay_1a.fng"), nullptr);
        EXPECT_EQ(TextOf("overlay_1a.fng", "MESSAGE"), "Are you sure\nyou want to delete\nthis user?");
        Tick(1.0f / 60);
        // FEB_ACCEPT confirms and FEB_BACK refuses. The box has to be gone one frame later in both
        // cases.
        Tap(0, answer);
        Tick(1.0f / 60);
        EXPECT_EQ(Active("overlay_1a.fng"), nullptr);
    }
};

// The profile count goes 3, 2, 2, 1, 0: one confirmed deletion from the middle, one refusal, then
// two more confirmed deletions.
TEST_F(StatsUsersTest, ConfirmingDeletesTheHighlightedProfileAndTheLastTakesTheButtonAway)
{
    MakeUsers();
    cPKUserStats* s = OpenUsers();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Rows(s), (std::vector<std::string>{"BERT", "CARL", "ANNA"}));
    EXPECT_EQ(ScriptOf("user_stats.fng", "HIDE DELETE", {"SHOW", "HIDE"}), "SHOW");
    EXPECT_EQ(Cell(s->mHeadingList, 0, 0), "GP");

    Tap(0, FEB_DOWN);
    // Row 1 is CARL, so the deletion is shown to follow the highlight and not simply take the
    // first row.
    EXPECT_EQ(s->mNameList->mulTargetRow, 1u);
    DeleteHighlighted(FEB_ACCEPT);
    EXPECT_EQ(users->GetUserCount(), 2);
    EXPECT_EQ(users->GetUserIndex("CARL"), cDBUsers::NO_USER);
    EXPECT_EQ(s->mSortedItemsCount, 2u);
    // The highlight returns to the top after a deletion, so the next request is about row 0.
    EXPECT_EQ(s->mRowIndex, 0);
    Tick(1.0f / 60);
    EXPECT_EQ(Rows(s), (std::vector<std::string>{"BERT", "ANNA"}));

    // Refused: nothing goes.
    DeleteHighlighted(FEB_BACK);
    EXPECT_EQ(users->GetUserCount(), 2);

    // No button moves the highlight between these two calls; they empty the list because the
    // remaining profile takes over the top row.
    DeleteHighlighted(FEB_ACCEPT);
    DeleteHighlighted(FEB_ACCEPT);
    EXPECT_EQ(users->GetUserCount(), 0);
    EXPECT_EQ(s->mSortedItemsCount, 0u);
    EXPECT_EQ(ScriptOf("user_stats.fng", "HIDE DELETE", {"SHOW", "HIDE"}), "HIDE");
    Tick(1.0f / 60);
    EXPECT_EQ(Cell(s->mHeadingList, 0, 0), "GP") << "the headings stay without a profile";
    // With no profile left the button asks nothing.
    Tap(0, FEB_OPTIONAL1);
    EXPECT_EQ(Active("overlay_1a.fng"), nullptr);
}

// Messages are sent directly, without the box, to reach two states that taps would not: an
// acceptance with no question pending, and a pending question whose row has gone.
TEST_F(StatsUsersTest, OnlyAnAnswerToItsOwnQuestionAboutARowThatExistsDeletes)
{
    MakeUsers();
    cPKUserStats* s = OpenUsers();
    ASSERT_NE(s, nullptr);
    const unsigned accept = FEHashUpper("OVERLAY_PAD_ACCEPT");
    // Another screen's confirmation.
    pk->NotificationMessage(accept, nullptr, 1, nullptr);
    EXPECT_EQ(users->GetUserCount(), 3);

    // The highlighted row left behind the rows (a stale highlight).
    s->NotificationMessage(FEHashUpper("DELETE USER"), nullptr, 1, nullptr);
    EXPECT_TRUE(s->mbDeletePending);
    // Three profiles fill rows 0 to 2, so row 7 has no profile behind it.
    s->mNameList->mulTargetRow = 7;
    pk->NotificationMessage(accept, nullptr, 1, nullptr);
    EXPECT_EQ(users->GetUserCount(), 3);
    // The question is used up even though nothing was deleted, so a later acceptance cannot act on
    // it.
    EXPECT_FALSE(s->mbDeletePending);
    // The test ends without going through the box's usual course, so inputs are switched on
    // explicitly.
    cPackage::EnableInputs(true);
}

TEST_F(StatsUsersTest, InAMatchTheDeleteButtonHidesAndBackingOutFollowsTheArea)
{
    MakeUsers();
    const struct {
        eFE_CONTEXT context;
        const char* prompt;
    } contexts[] = {{eFE_FRONT_END, "SHOW"}, {eFE_IN_GAME, "HIDE"}};
    // The context is set before the screen opens, and the packages are freed after each round so
    // that the next one starts with a new screen.
    for (const auto& c : contexts) {
        manager.mContext = c.context;
        ASSERT_NE(OpenUsers(), nullptr);
        Tick(1.0f / 60);
        EXPECT_EQ(ScriptOf("user_stats.fng", "HIDE DELETE", {"SHOW", "HIDE"}), c.prompt) << c.context;
        pk->FreeAllPackages();
        Tick(1.0f / 60);
    }
    // The areas below are tried in the front end, not in the match context the loop ended with.
    manager.mContext = eFE_FRONT_END;

    const struct {
        eFE_AREAS area;
        const char* destination;
    } areas[] = {
        {eFE_SEASON, "Go To Season Central"},
        {eFE_FRANCHISE, "Go To Globe"},
        {eFE_ARCADE, "Launch Main Options"},
        {eFE_OPTIONS, "Launch Main Options"},
    };
    for (const auto& a : areas) {
        manager.mFEArea = a.area;
        cPKUserStats* s = OpenUsers();
        ASSERT_NE(s, nullptr);
        Tick(1.0f / 60);
        // The queue must be empty first; otherwise an older message could be taken for the answer
        // to "Back Out".
        ASSERT_TRUE(Queued().empty());
        s->NotificationMessage(FEHashUpper("Back Out"), nullptr, 1, nullptr);
        // Comparing the whole queue also proves that exactly one message was sent.
        EXPECT_EQ(Queued(), std::vector<unsigned>{FEHashUpper(a.destination)}) << a.destination;
        pk->FreeAllPackages();
        Tick(1.0f / 60);
    }
}

// Face-offs show only the number won, 6, while their percentage is 6 of 10, or 60.0. Fights store
// wins and losses, so the attempts are their sum: 2 won and 3 lost give "2/5". Breakaways and
// one-timers store the attempts directly.
TEST_F(StatsUsersTest, TheCareerListShowsFaceOffsWonAndPairsOfSuccessesAndAttempts)
{
    // Everything not set below stays zero, so the scoring percentage is asked for without any
    // figures and has to come out as "0.0".
    tFEUser u{};
    u.faceoffsSucceeded = 6;
    u.faceoffsAttempted = 10;
    u.breakawayGoals = 2;
    u.breakaways = 5;
    u.oneTimerGoals = 1;
    u.oneTimersAttempted = 4;
    u.fightsWon = 2;
    u.fightsLost = 3;
    const struct {
        eSortField code;
        const char* text;
    } cases[] = {
        {eSORT_USER_TOTAL_FACEOFFS, "6"},     {eSORT_USER_TOTAL_FACEOFF_PCTG, "60.0"},
        {eSORT_USER_TOTAL_BREAKAWAYS, "2/5"}, {eSORT_USER_TOTAL_1TIMER, "1/4"},
        {eSORT_USER_TOTAL_FIGHTS, "2/5"},     {eSORT_USER_TOTAL_SCORING_PCTG, "0.0"},
        {eSORT_USER_TOTAL_TRIVIA, "DEF"},
    };
    for (const auto& c : cases) {
        char out[32];
        FormatUserTotalStat(u, c.code, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.code;
    }
}

TEST_F(StatsUsersTest, TheMenuOpensEachListAndBackReturns)
{
    game->GetGameData()->usersActive = 0x1;
    ASSERT_NE(Open("stats_central_menu.fng"), nullptr);
    FEPackage* menu = Active("stats_central_menu.fng");
    ASSERT_NE(menu->pCurrentButton, nullptr);
    EXPECT_STREQ(menu->pCurrentButton->GetName(), "player_stats_button");
    Tap(0, FEB_ACCEPT);
    Tick(1.0f / 60);
    ASSERT_NE(Active("stats_ingame.fng"), nullptr);
    Tap(0, FEB_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("stats_ingame.fng"), nullptr);
    ASSERT_NE(Active("stats_central_menu.fng"), nullptr);

    // Up wraps to the last button, the users'.
    Tick(0.5f);
    Tap(0, FEB_UP);
    Tick(0.5f);
    EXPECT_STREQ(menu->pCurrentButton->GetName(), "user_stats_button");
    Tap(0, FEB_ACCEPT);
    Tick(1.0f / 60);
    // The menu opens the in-game packages, which are separate from the "user_stats.fng" that the
    // other tests open.
    EXPECT_NE(Active("user_stats_ingame.fng"), nullptr);
    Tap(0, FEB_BACK);
    Tick(1.0f / 60);
    // The first Back closed the list; this one closes the menu beneath it.
    Tap(0, FEB_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("stats_central_menu.fng"), nullptr);
}

TEST_F(StatsUsersTest, ThePostGameCardOpensTheStatisticsMenu)
{
    ASSERT_NE(Open("demo_exit.fng"), nullptr);
    Tap(0, FEB_OPTIONAL1);
    Tick(1.0f / 60);
    EXPECT_NE(Active("stats_central_menu.fng"), nullptr);
    // The same press must not lead to the save settings.
    EXPECT_EQ(Active("end_game_save_settings.fng"), nullptr);
}

}  // namespace
