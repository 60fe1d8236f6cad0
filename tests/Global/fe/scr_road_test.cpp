// The arcade road between the team choice and the match-up, on the test
// disc's league: the sides with a name panel a pad, the team options with
// the jerseys, and the pause menu's team options.
#include <cstring>
#include <memory>
#include <string>

#include "Global/src/FEng/FEWideString.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/ai/Team.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/PKChooseSides.h"
#include "Global/src/fe/overlays/PKEditLines.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/overlays/PKTeamOptions.h"
#include "Global/src/jerseys/HeritageJerseyMananger.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

// Fixture for the arcade screens. Each test gets a fresh cDBManager and works on the match record
// in game: it seats pads there, opens a screen by package name, then drives it by pad taps or by
// calling the screen's methods directly, and reads the outcome back from the screen or from game.
class ScrRoadTest : public ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        StartOnLeagueDisc();
        pk = cPKManager::mpPKManagerInstance;
        // The manager is built before mDBGameInstance is read, so game points at the instance in
        // place afterwards. The fixture owns db; game is only borrowed and is not deleted here.
        db = new cDBManager;
        game = cDBGame::mDBGameInstance;
    }
    void TearDown() override
    {
        // The database goes first and the base fixture last, the reverse of SetUp.
        DeleteDBManagerForTest(db);
        ScrTest::TearDown();
    }
    template <class T>
    T* Screen(const char* name)
    {
        // The result is null both when no package of that name is found and when it is of another
        // class, so tests assert on it before use.
        return dynamic_cast<T*>(pk->FindPackage(name));
    }
    // Seats the pads in list order and leaves the rest up to pad 7 without a side: SeatAll({eHOME,
    // eAWAY}) puts pad 0 at home, pad 1 away and pads 2 to 7 nowhere. It must run before the
    // screen opens, since the screens take their sides from this record. The list may hold at most
    // eight sides.
    void SeatAll(std::initializer_list<int> sides)
    {
        int pad = 0;
        for (int side : sides) {
            game->GetGameData()->padSides[pad] = side;
            game->mPadSides[pad++] = static_cast<uint8_t>(side);
        }
        // Only padSides is cleared for the unlisted pads; their mPadSides entries keep whatever
        // they held.
        for (; pad < 8; ++pad)
            game->GetGameData()->padSides[pad] = eNO_SIDES;
    }

    // The team options read both teams' players as they open: a few frames.
    cPackage* OpenSlowly(const char* name)
    {
        pk->LoadPackage(name);
        // Stops at the first frame the package is found and gives up after 60 frames, one second
        // of game time. The caller then gets null and its ASSERT ends the test.
        for (int frame = 0; frame < 60 && pk->FindPackage(name) == nullptr; ++frame)
            Tick(1.0f / 60);
        return pk->FindPackage(name);
    }

    cDBManager* db = nullptr;
    cDBGame* game = nullptr;
};

TEST_F(ScrRoadTest, TheTeamChoiceLeavesTheSidesToChooseSidesWhichASixthPadAndWrongWayMovesCannotBreak)
{
    ASSERT_NE(Open("choose_teams.fng"), nullptr);
    Tap(2, FE_DOWN);
    Tap(2, FE_ACCEPT);
    Tick(1.0f / 60);
    auto* sides = Screen<cPKChooseSides>("choosesides.fng");
    ASSERT_NE(sides, nullptr);
    EXPECT_EQ(sides->SideOf(2), eAWAY) << "the accepting pad plays the side it picked";
    for (int pad : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_EQ(sides->SideOf(pad), eNO_SIDES) << pad;

    for (int pad = 0; pad < 8; ++pad)
        sides->mControllers[pad]->UpdateStatus(sides, 1);
    // Away is left: moving further left from away is refused, right goes to
    // the middle and right again home.
    sides->MovePad(2, 1u << 2);
    EXPECT_EQ(sides->SideOf(2), eAWAY);
    // MovePad takes a direction, 2 for left and 3 for right, and a mask with bit n for pad n, so
    // 1u << 2 moves pad 2 alone. The places run away, middle, home: from away, pad 2 needs two
    // moves right to reach home.
    sides->MovePad(3, 1u << 2);
    EXPECT_EQ(sides->SideOf(2), eNO_SIDES);
    sides->MovePad(3, 1u << 2);
    EXPECT_EQ(sides->SideOf(2), eHOME);
    sides->MovePad(3, 1u << 2);
    EXPECT_EQ(sides->SideOf(2), eHOME) << "no side beyond home";
    // Five a side at most.
    sides->MovePad(3, 0xFFu);
    // The mask 0xFF asks all eight pads to go right while pad 2 is already home. Pads 0, 1, 3 and
    // 4 fill the four places left, which makes five, and pads 5, 6 and 7 are refused.
    int home = 0;
    for (int pad = 0; pad < 8; ++pad)
        home += sides->SideOf(pad) == eHOME ? 1 : 0;
    EXPECT_EQ(home, 5);
    EXPECT_EQ(sides->SideOf(5), eNO_SIDES) << "the sixth pad stays in the middle";
    EXPECT_EQ(game->mPadSides[0], eHOME) << "each move is written into the match at once";
}

// Home has one place left and a man of each linked console moves there on
// one frame. Each console numbers its own pads first (the master's man is
// pad 0 on the master, pad 4 on the slave): the same man gets the place on both.
TEST_F(ScrRoadTest, LinkedTwoPadsMovingToTheLastPlaceOfASideGiveItToTheSameManOnBothConsoles)
{
    // The link state and the role are statics that outlive the test, so they are saved here and
    // written back after the loop.
    const bool savedConnected = cNetPadManager::m_bConnected;
    const int savedRole = cSession::m_role;
    const struct {
        const char* what;
        int role, mastersMan, slavesMan;
    } cases[] = {
        {"the master", cSession::kRoleMaster, 0, 4},
        {"the slave", cSession::kRoleSlave, 4, 0},
    };
    // One process plays both consoles in turn. Each pass sets the role, opens the screen afresh
    // and makes the same two men move, with their pad numbers swapped.
    for (const auto& c : cases) {
        cNetPadManager::m_bConnected = true;
        cSession::m_role = c.role;
        // Four at home: two men of each console.
        tGameData* data = game->GetGameData();
        // Pads 1 and 2 are this console's own men and pads 5 and 6 the other console's. Four at
        // home leave one place of the five.
        for (int pad = 0; pad < 8; ++pad)
            data->padSides[pad] = (pad == 1 || pad == 2 || pad == 5 || pad == 6) ? eHOME : eNO_SIDES;
        ASSERT_NE(Open("choosesides.fng"), nullptr) << c.what;
        auto* sides = Screen<cPKChooseSides>("choosesides.fng");
        ASSERT_NE(sides, nullptr);
        for (int pad = 0; pad < 8; ++pad)
            sides->mControllers[pad]->UpdateStatus(sides, 1);
        // Both presses must fall in one Tick, or the earlier one would simply take the place. On
        // the slave, going by pad number would favour pad 0, the slave's own man; the place has to
        // go to pad 4, the master's man, or the two consoles would disagree.
        Tick(1.0f / 60, {{0, FE_RIGHT}, {4, FE_RIGHT}});
        Tick(1.0f / 60);
        EXPECT_EQ(sides->SideOf(c.mastersMan), eHOME) << c.what;
        EXPECT_EQ(sides->SideOf(c.slavesMan), eNO_SIDES) << c.what;
        // The screen is closed so that the next pass opens a new one, which reads the padSides and
        // the role set for that pass.
        pk->FreeAllPackages();
    }
    cNetPadManager::m_bConnected = savedConnected;
    cSession::m_role = savedRole;
}

TEST_F(ScrRoadTest, APadTakesAStoredNameOrMakesANewOneThatJoinsTheStoredNames)
{
    cDBUsers* users = db->mDBUsers;
    // Emptying the stored names first fixes the indices checked below: ANNA becomes user 0 and the
    // name made later user 1.
    users->EmptyDatabase();
    users->CreateUser("ANNA");
    SeatAll({eHOME, eAWAY});
    ASSERT_NE(Open("choosesides.fng"), nullptr);
    auto* sides = Screen<cPKChooseSides>("choosesides.fng");
    ASSERT_NE(sides, nullptr);
    for (int pad = 0; pad < 2; ++pad)
        sides->mControllers[pad]->UpdateStatus(sides, 1);

    // Pad 0 takes ANNA.
    sides->StartChoosingName(0);
    // One step on from the entry the chooser opens at reaches ANNA; accepting then ties user 0 to
    // pad 0's match statistics and closes the chooser.
    sides->StepName(0, 1);
    sides->AcceptName(0);
    EXPECT_EQ(game->GetUserGameStats(0)->userIndex, 0u);
    EXPECT_STREQ(game->GetGameUserName(0), "ANNA");
    EXPECT_EQ(sides->mControllers[0]->mMode, cOBMiniController::MODE_NONE);

    // Pad 1 cannot take ANNA too: its choice steps over it to "-NEW-".
    sides->StartChoosingName(1);
    sides->StepName(1, 1);
    // Value 0 is the "-NEW-" entry. With ANNA held by pad 0 there is no other stored name to stop
    // at, so the step comes round to it, and accepting it starts the spelling of a new name.
    EXPECT_EQ(sides->mControllers[1]->mNameChooser.GetValue(), 0);
    // A new name: four characters from the set, the first two chosen.
    sides->AcceptName(1);
    ASSERT_EQ(sides->mControllers[1]->mMode, cOBMiniController::MODE_NEW_NAME);
    sides->StepName(1, 1);  // B
    // Each accept settles one character and the fourth stores the name and ends the mode. Only the
    // first character was stepped, from A to B; the others are accepted as offered, and all four
    // count towards the length.
    sides->AcceptName(1);
    sides->AcceptName(1);
    sides->AcceptName(1);
    sides->AcceptName(1);
    EXPECT_EQ(sides->mControllers[1]->mMode, cOBMiniController::MODE_NONE);
    // The new user is added behind ANNA, so her index stays valid for pad 0 and pad 1's statistics
    // point at index 1.
    ASSERT_EQ(users->GetUserCount(), 2);
    EXPECT_EQ(std::strlen(users->GetUser(1)->name), 4u);
    EXPECT_EQ(users->GetUser(1)->name[0], 'B');
    EXPECT_EQ(game->GetUserGameStats(1)->userIndex, 1u);
}

TEST_F(ScrRoadTest, JerseysPastTheClubsOwnAreItsHeritageJerseysAndWrap)
{
    SeatAll({eHOME});
    ASSERT_NE(OpenSlowly("teamoptions.fng"), nullptr);
    auto* options = Screen<cPKTeamOptions>("teamoptions.fng");
    ASSERT_NE(options, nullptr);
    // Only pad 0 is seated, at home, so one team has a human and the away entry of mSideControl
    // names no side to dress.
    EXPECT_EQ(options->mNumUserTeams, 1);
    EXPECT_EQ(options->mSideControl[eAWAY], cPKTeamOptions::NO_SIDE_CONTROL);
    // The first count takes in the club's own jerseys only, the second its heritage jerseys too.
    // Their difference is how many heritage jerseys the steps below pass through.
    const unsigned own = game->GetJerseyCount(game->mGameTeams[eHOME], false);
    const unsigned all = game->GetJerseyCount(game->mGameTeams[eHOME], true);
    ASSERT_GE(all, own);
    // As many steps as there are jerseys go once round: at step == all the choice is 0 again,
    // which proves the wrap.
    for (unsigned step = 1; step <= all; ++step) {
        options->ChangeOption(1u, 1);
        const unsigned choice = step % all;
        // Heritage ids start at 3 however many jerseys the club owns. With two of its own, choices
        // 0 and 1 keep their number, choice 2 becomes id 3 and choice 3 becomes id 4. The
        // subtraction comes last, so the unsigned sum cannot drop below zero.
        const unsigned id = choice < own ? choice : choice + 3 - own;
        EXPECT_EQ(game->mJerseys[eHOME], id) << "step " << step;
    }
    EXPECT_EQ(game->mJerseys[eAWAY], static_cast<uint32_t>(JID_Away)) << "the other club is untouched";
    // A lone human side may dress the other team.
    options->SwitchTeamOptionsSide(1u);
    // mSideControl is indexed by the human's own side and holds the side he is dressing. After the
    // switch the same pad mask, 1u for pad 0, changes the away jersey.
    EXPECT_EQ(options->mSideControl[eHOME], eAWAY);
    options->ChangeOption(1u, -1);
    EXPECT_NE(game->mJerseys[eAWAY], static_cast<uint32_t>(JID_Away));
}

TEST_F(ScrRoadTest, WithTwoHumanSidesEachDressesItsOwnTeamAndTheTriggerIsRefused)
{
    SeatAll({eHOME, eAWAY});
    ASSERT_NE(OpenSlowly("teamoptions.fng"), nullptr);
    auto* options = Screen<cPKTeamOptions>("teamoptions.fng");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->mNumUserTeams, 2);
    options->SwitchTeamOptionsSide(1u);
    // Each entry still names its own side after the switch was asked for, so neither player can
    // change the other's jersey.
    EXPECT_EQ(options->mSideControl[eHOME], eHOME);
    EXPECT_EQ(options->mSideControl[eAWAY], eAWAY);
}

TEST(TeamOptionsIdles, TheNextIdleFollowsTheRoll)
{
    // The roll is passed in, so the choice is repeatable. Rolls 39 and 40 after ANM_FE_IDLE3 lie
    // either side of a limit: 39 leads to ANM_FE_IDLE4 and 40 to ANM_FE_IDLE1.
    const struct {
        int finished, roll, next;
    } cases[] = {
        {ANM_FE_IDLE1, 49, ANM_FE_IDLE3}, {ANM_FE_IDLE2, 50, ANM_FE_IDLE4}, {ANM_FE_IDLE3, 39, ANM_FE_IDLE4},
        {ANM_FE_IDLE4, 39, ANM_FE_IDLE3}, {ANM_FE_IDLE3, 40, ANM_FE_IDLE1}, {ANM_FE_IDLE4, 70, ANM_FE_IDLE2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cPKTeamOptions::NextIdle(c.finished, c.roll), c.next) << c.finished << " " << c.roll;
}

TEST_F(ScrRoadTest, InTheMatchTheGoalieGoesAtOnceAndCoachingAndStrategyWhenTheScreenCloses)
{
    // The two teams live on this test's stack while the globals pHome and pAway point at them. The
    // globals are therefore cleared before the test returns.
    tTeam home, away;
    pHome = &home;
    pAway = &away;
    SeatAll({eAWAY});
    // The screen serves the side of the pad that paused. Pad 0 is seated away, so m_Side must come
    // out as eAWAY and the home team must stay as it is.
    g_iPausedPadIndex = 0;
    game->GetGameSettings()->awayCoaching = 0;
    gAwayPlayStyle = 0;
    ASSERT_NE(Open("team_options_menu.fng"), nullptr);
    auto* options = Screen<cPKTeamOptionsGame>("team_options_menu.fng");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->m_Side, eAWAY);
    options->SwitchOption(eTOG_GOALIE_STATUS, 1);
    EXPECT_EQ(away.m_eIsGoaliePulled, GPR_USER_PULL);
    EXPECT_EQ(home.m_eIsGoaliePulled, GPR_IN_NET);
    options->SwitchOption(eTOG_COACHING_DISPLAY, 1);
    options->SwitchOption(eTOG_STRATEGY, 1);
    // Both switches have been made on the screen, yet the match still holds the zeros set above.
    // Closing the screen is what writes them.
    EXPECT_EQ(game->GetGameSettings()->awayCoaching, 0);
    EXPECT_EQ(gAwayPlayStyle, 0);
    // Freeing the packages destroys the screen, so options dangles from here on and must not be
    // used again.
    pk->FreeAllPackages();
    EXPECT_EQ(game->GetGameSettings()->awayCoaching, 1);
    EXPECT_EQ(gAwayPlayStyle, 1);
    options = nullptr;
    // This scratch field is static and would carry the pulled goalie into a later test.
    cPackage::mScratchData.mGoaliePulled[eAWAY] = 0;
    g_iPausedPadIndex = 0xFFFFFFFFu;
    pHome = nullptr;
    pAway = nullptr;
}

}  // namespace

// The line editor, opened from the options on the league's line-ups.
class ScrEditLinesTest : public ScrRoadTest {
protected:
    void SetUp() override
    {
        ScrRoadTest::SetUp();
        // The area and the team index have to be set before the screen opens, because it reads
        // both while opening. The options area is what leaves the team selection enabled.
        manager.mFEArea = eFE_OPTIONS;
        cPackage::mScratchData.teamIndex = 3;
        lineups = cDBLineups::mspInstance;
        ASSERT_NE(lineups, nullptr);
        ASSERT_NE(OpenSlowly("edit_lines_menu.fng"), nullptr);
        screen = Screen<cPKEditLines>("edit_lines_menu.fng");
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        manager.mFEArea = eFE_NO_AREA;
        ScrRoadTest::TearDown();
    }
    void Say(const char* message)
    {
        // Hands the screen a message as its package would, bypassing the pads. Messages are told
        // apart by the hash of their upper-cased name, so the case of the text given here does not
        // matter.
        screen->NotificationMessage(FEHashUpper(message), nullptr, 1, pk->FindFEPackage("edit_lines_menu.fng"));
    }
    // Rows count from 1, so Row("txtLinePos", 2) reads the object "txtLinePos2".
    std::string Row(const char* kind, int row) { return TextOf("edit_lines_menu.fng", (kind + std::to_string(row)).c_str()); }

    cDBLineups* lineups = nullptr;
    cPKEditLines* screen = nullptr;
};

TEST_F(ScrEditLinesTest, AForwardLineShowsItsWingsEitherSideOfTheCentreAndTheGoalieLineListsGoaliesOnly)
{
    EXPECT_EQ(screen->m_uTeamIndex, 3u);
    EXPECT_TRUE(screen->m_bEnabledTeamSelection);
    tFELineup* lineup = lineups->GetLineup(3);
    ASSERT_NE(lineup, nullptr);
    EXPECT_EQ(Row("txtLinePos", 1), "LW");
    EXPECT_EQ(Row("txtLinePos", 2), "C ");
    EXPECT_EQ(Row("txtLinePos", 3), "RW");
    // Row 2 is the centre, slot 0 of the line.
    const tFEPlayer* centre = nullptr;
    // The line-up holds player ids, not roster slots, so the 23 slots of team 3 are searched for
    // the man whose uid matches.
    for (int slot = 0; slot < 23; ++slot) {
        tFEPlayer* p = cPackage::GetPlayer(3, static_cast<unsigned>(slot));
        if (p != nullptr && p->uid == lineup->forwards[0].skaters[0])
            centre = p;
    }
    ASSERT_NE(centre, nullptr);
    EXPECT_NE(Row("txtLineName", 2).find(centre->lastName), std::string::npos) << Row("txtLineName", 2);

    // One step down from the forward line the screen opens on reaches the goalie line, which has a
    // single line to choose.
    Say("LineTypeDec");
    EXPECT_EQ(screen->m_iCurrentLineType, cPKEditLines::GOALIE_LINE);
    EXPECT_EQ(screen->m_iNumLineIndices, 1);
    int goalies = 0;
    for (int e = 0; e < screen->m_iNumRosterIndices; ++e) {
        const uint16_t index = screen->m_uRosterIndices[e];
        // An empty entry stands for no player, so its value must not be looked up in the player
        // table.
        if (index == cPKEditLines::EMPTY)
            continue;
        EXPECT_EQ(cDBPlayers::mDBPlayersInstance->GetPlayer(index)->position, eGOALIE) << e;
        ++goalies;
    }
    EXPECT_GT(goalies, 0) << "the goalie off the line-up is offered";
}

TEST_F(ScrEditLinesTest, AnEmptiedSlotBlocksLeavingUntilAutoFillFillsItWithTheBestSkaterLeft)
{
    tFELineup* lineup = lineups->GetLineup(3);
    ASSERT_NE(lineup, nullptr);
    const tFELineup before = *lineup;
    // The roster list ends in an empty entry: choosing it empties the slot.
    Say("RosterListActive");
    // Searches back from the end for the empty entry and stops at index 0 at the latest; the
    // assertion after it catches a list that has none.
    int last = screen->m_iNumRosterIndices - 1;
    while (last > 0 && screen->m_uRosterIndices[last] != cPKEditLines::EMPTY)
        --last;
    ASSERT_EQ(screen->m_uRosterIndices[last], cPKEditLines::EMPTY);
    screen->SetRoster(last);
    Say("RosterSelectAccept");
    EXPECT_EQ(lineup->forwards[0].skaters[1], cPKEditLines::EMPTY) << "row 1 is the left wing, slot 1";
    // A single empty slot is enough to make the lines incomplete, and the refusals below rest on
    // that.
    EXPECT_TRUE(screen->IsLinesIncomplete());

    Say("Attempt_Quit");
    // Frames pass so that a queued close or overlay has time to happen; without them, finding the
    // editor still open would prove nothing.
    Tick(1.0f / 60);
    Tick(1.0f / 60);
    EXPECT_NE(pk->FindPackage("edit_lines_menu.fng"), nullptr) << "incomplete lines do not leave";
    EXPECT_NE(pk->FindFEPackage("overlay_1a.fng"), nullptr) << "the question is asked";
    Say("ViewNextTeamMsg");
    EXPECT_EQ(screen->m_uTeamIndex, 3u) << "nor change the team";

    // The answer carries the question's own package, not the editor's, and goes to the editor,
    // which then fills the empty slots.
    screen->NotificationMessage(FEHashUpper("OVERLAY_PAD_ACCEPT"), nullptr, 1, pk->FindFEPackage("overlay_1a.fng"));
    EXPECT_FALSE(screen->IsLinesIncomplete());
    EXPECT_NE(lineup->forwards[0].skaters[1], cPKEditLines::EMPTY);
    // The slot takes the best forward off the lines, never one in another line.
    int inLines = 0;
    // Counts the new man over all the forward lines. Exactly one hit means he fills the emptied
    // slot and was not already placed in another.
    for (const tFEForwardLine& line : lineup->forwards)
        for (uint16_t id : line.skaters)
            inLines += id == lineup->forwards[0].skaters[1] ? 1 : 0;
    EXPECT_EQ(inLines, 1);
    EXPECT_EQ(lineup->goalie, before.goalie);
    *lineup = before;
}

TEST_F(ScrEditLinesTest, TheTeamsWrapRoundTheThirtySix)
{
    screen->m_uTeamIndex = 35;
    // Team 35 must not have incomplete lines, since the screen would then refuse to change the
    // team and the wrap could not be seen.
    ASSERT_FALSE(screen->IsLinesIncomplete() && lineups->GetLineup(35) != nullptr);
    Say("ViewNextTeamMsg");
    // Indices run from 0 to 35. Going on from 35 gives 0, and going back from 0 must give 35,
    // which a plain unsigned subtraction would not.
    EXPECT_EQ(screen->m_uTeamIndex, 0u);
    Say("ViewPreviousTeamMsg");
    EXPECT_EQ(screen->m_uTeamIndex, 35u);
}

// Which club a hub hands the line editor: the season's own 30, the playoff
// bracket's teams, and the season league when the playoffs have no bracket
// of their kind.
TEST_F(ScrEditLinesTest, AHubEditsItsClubOnlyWhenItRunsThatClub)
{
    auto season = std::make_unique<cDBSeason>();  // slot n holds team n: teams 0 to 29
    // A bracket: its first team is the season's team 3, its 16th a team the
    // season does not hold.
    auto Bracket = [](unsigned count) {
        // The places beyond count stay 0, which is also the number of a real team. That is why a
        // bracket of 8 is asked about team 0: an unset place must not count as that team.
        auto tree = std::make_unique<cDBPlayoff>(7, count);
        for (unsigned i = 0; i < cDBDataTree::MAX_TEAMS; ++i)
            tree->mTeams[i] = 0;
        // Place i holds team 3 + 2i, so the 8th place is 17 and the 16th is 33. All are odd, which
        // keeps team 4 out of every bracket though the season has it.
        for (unsigned i = 0; i < count; ++i)
            tree->mTeams[i] = 3 + 2 * i;  // 3, 5, ..., 33 for sixteen
        return tree;
    };
    const struct {
        const char* name;
        eFE_AREAS area;
        bool withSeason;
        int bracket;  // 0 none, else the playoff bracket's size; -1 a tournament
        unsigned team;
        bool plays;
    } cases[] = {
        {"season's team", eFE_SEASON, true, 0, 3, true},
        {"season's last slot", eFE_SEASON, true, 0, 29, true},
        {"team outside the season", eFE_SEASON, true, 0, 33, false},
        {"season area, no season", eFE_SEASON, false, 0, 3, false},
        {"the bracket's first", eFE_PLAYOFF, true, 16, 3, true},
        {"the bracket's 16th, not a season team", eFE_PLAYOFF, true, 16, 33, true},
        {"a season team outside the bracket", eFE_PLAYOFF, true, 16, 4, false},
        {"an unset place of a bracket of 8", eFE_PLAYOFF, true, 8, 0, false},
        {"a bracket of 8, its 8th", eFE_PLAYOFF, true, 8, 17, true},
        {"no bracket: the season league", eFE_PLAYOFF, true, 0, 4, true},
        {"no bracket, a team outside the season", eFE_PLAYOFF, true, 0, 33, false},
        {"a tournament bracket: the season league", eFE_PLAYOFF, true, -1, 4, true},
        {"no bracket and no season", eFE_PLAYOFF, false, 0, 3, false},
        {"the options run no club", eFE_OPTIONS, true, 16, 3, false},
        {"the franchise is not asked", eFE_FRANCHISE, true, 16, 3, false},
    };
    for (const auto& c : cases) {
        // The season carries over from case to case. It is dropped for a case without one and
        // built again for the next that needs it.
        if (!c.withSeason)
            season.reset();
        else if (!season)
            season = std::make_unique<cDBSeason>();
        // PlaysInHub is given only the area and the team, so it finds the season and the bracket
        // through shared state. Building the objects is what puts them there.
        std::unique_ptr<cDBDataTree> tree;
        if (c.bracket > 0)
            tree = Bracket(static_cast<unsigned>(c.bracket));
        else if (c.bracket < 0)
            tree = std::make_unique<cDBTourney>(3, 16);
        EXPECT_EQ(cPKEditLines::PlaysInHub(c.area, c.team), c.plays) << c.name;
        // The bracket goes before the next case begins, so that no case sees the one before it.
        tree.reset();
    }
    // The screen: a season hub's club that plays no season game is not
    // handed over.
    season = std::make_unique<cDBSeason>();
    manager.mFEArea = eFE_SEASON;
    cPackage::mScratchData.teamIndex = 33;
    {
        // Building the screen directly runs its choice of team without loading the package again.
        // The block ends its life before the next one is built.
        cPKEditLines outside("edit_lines_menu.fng");
        EXPECT_NE(outside.m_uTeamIndex, 33u);
        EXPECT_FALSE(outside.m_bEnabledTeamSelection);
    }
    cPackage::mScratchData.teamIndex = 12;
    {
        cPKEditLines inside("edit_lines_menu.fng");
        // Team 12 is among the season's teams 0 to 29, so the hub's choice is kept; 33 above was
        // not.
        EXPECT_EQ(inside.m_uTeamIndex, 12u);
        EXPECT_EQ(TextOf("edit_lines_menu.fng", "Team_City"), cPackage::GetTeam(12)->city);
    }
    manager.mFEArea = eFE_OPTIONS;
}

// Closing the editor in a franchise match writes the task on the heads-up
// display again: the task's player may have changed lines.
TEST_F(ScrEditLinesTest, ClosingInAFranchiseRewritesTheHudTaskWithThePlayersNewLine)
{
    // The heads-up display has to be loaded before an editor closes, or there would be no text
    // object to write to.
    ASSERT_NE(Open("hud_team_display.fng"), nullptr);
    FEObject* hudText = cPackage::FindObject("hud_team_display.fng", "TASK HUD TEXT");
    ASSERT_NE(hudText, nullptr);
    // static_cast checks nothing at run time, so the type is confirmed before the object is used
    // as a string.
    ASSERT_EQ(hudText->Type, FE_String);
    // A marker text no task would produce, so that any rewrite shows.
    static_cast<FEString*>(hudText)->SetString("stale");

    tStoryTaskTracker* tracker = game->mTaskTracker;
    ASSERT_NE(tracker, nullptr);
    tFELineup* lineup = lineups->GetLineup(3);
    const tFELineup before = *lineup;
    // The task names the first line's centre.
    int slot = -1;
    // The task names its player by roster slot while the line-up holds his uid, hence the search;
    // slot stays -1 if he is not found.
    for (int s = 0; s < 23; ++s) {
        tFEPlayer* p = cPackage::GetPlayer(3, static_cast<unsigned>(s));
        if (p != nullptr && p->uid == lineup->forwards[0].skaters[0])
            slot = s;
    }
    ASSERT_GE(slot, 0);
    tracker->mDbTeamIndex = 3;
    tracker->mNumCurrentTasks = 1;
    tracker->mCurrentTasks[0] = cStoryTask{};
    tracker->mCurrentTasks[0].mType = eSTT_GET_N_GOALS;
    tracker->mCurrentTasks[0].mGoal = 2;
    tracker->mCurrentTasks[0].mRosterIndex1 = static_cast<unsigned>(slot);
    char onTheFirstLine[256];
    // The description is taken before and after the swap with the same flags, so the only thing
    // that can change it is the player's line.
    tracker->GetTaskDescription(onTheFirstLine, sizeof onTheFirstLine, false, true, true, true);
    // He moves to the second line's centre.
    std::swap(lineup->forwards[0].skaters[0], lineup->forwards[1].skaters[0]);
    char expected[256];
    tracker->GetTaskDescription(expected, sizeof expected, false, true, true, true);
    FEWideString converted;
    ASSERT_TRUE(converted.ConvertToSpecial(expected));
    // This and the next check keep the test honest: without markup the conversion would go
    // untested, and with equal texts an old description could pass for the new one.
    ASSERT_NE(std::string(expected).find('\\'), std::string::npos) << "the short form carries colour markup";
    ASSERT_STRNE(expected, onTheFirstLine) << "the description names the line";

    // Away from the franchise the display is left alone.
    delete new cPKEditLines("edit_lines_menu.fng");
    // The editor was built and deleted in the options area, so its closing ran and still left the
    // marker in place.
    EXPECT_EQ(TextOf("hud_team_display.fng", "TASK HUD TEXT"), "stale");

    manager.mFEArea = eFE_FRANCHISE;
    // Deleting the editor is the step that rewrites the task. The area must already be the
    // franchise by then.
    delete new cPKEditLines("edit_lines_menu.fng");
    const short* shown = static_cast<FEString*>(hudText)->GetString();
    const short* want = converted.GetString();
    ASSERT_NE(shown, nullptr);
    // Both texts are zero-ended runs of 16-bit units, copied into strings so that they compare by
    // content and not by address.
    std::u16string a, b;
    for (; *shown; ++shown)
        a += static_cast<char16_t>(*shown);
    for (; want && *want; ++want)
        b += static_cast<char16_t>(*want);
    EXPECT_EQ(a, b) << "the description with its markup converted";
    EXPECT_EQ(TextOf("hud_team_display.fng", "TASK HUD TEXT").find('\\'), std::string::npos);
    *lineup = before;
    tracker->mNumCurrentTasks = 0;
}
