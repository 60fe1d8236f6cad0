// The scoring and penalty summaries of a match played on the test disc: a
// penalty called by the referee on a human's checks and a goal shot into
// the net, recorded by the match's own statistics, read back by the
// summaries opened over the match, which leave for the pause frame.
#include <string>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/PKPenaltySummary.h"
#include "Global/src/fe/overlays/PKScoringSummary.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "tests/common/ProgramOfItsOwn.h"
#include "tests/system/match/MatchFixture.h"
#include "tests/system/match/RuleScenes.h"

namespace {

class SummaryMatch : public MatchTest {
protected:
    void SetUp() override
    {
        if (RunInAProgramOfItsOwn())
            GTEST_SKIP() << "run in a program of its own";
        MatchTest::SetUp();
    }
    static cDBGame& db() { return *cDBGame::mDBGameInstance; }
    static std::string Cell(const FECodeListBox* list, unsigned row)
    {
        if (!list || !list->mpstCells)
            return "<no list>";
        const int a = list->GetRealRow(static_cast<int>(row));
        const int b = list->GetRealColumn(0);
        if (a < 0 || b < 0)
            return "<not held>";
        const FEListBoxCell& cell = list->mpstCells[static_cast<unsigned>(a) * list->mulNumColumns + static_cast<unsigned>(b)];
        std::string text;
        for (const short* c = cell.u.psString; c && *c; ++c)
            text += static_cast<char>(*c);
        return text;
    }
    static std::string Player(unsigned team, unsigned slot)
    {
        const tFEPlayer* p = cPackage::GetPlayer(team, slot);
        if (!p)
            return "<nobody>";
        return "#" + std::to_string(p->jerseyNum) + " " + std::string(p->firstName, strnlen(p->firstName, sizeof p->firstName)) +
               " " + std::string(p->lastName, strnlen(p->lastName, sizeof p->lastName));
    }
    // The clock's reading of a record as the summaries show it: time since
    // the period's start.
    static std::string Since(const char* format, unsigned shown)
    {
        const unsigned length = static_cast<unsigned>(tGame::pGameClock->m_fDisplayRatio * tGame::pGameClock->m_fPeriodLen);
        char text[64];
        std::snprintf(text, sizeof text, format, (length - shown) / 60, (length - shown) % 60);
        return text;
    }
    template <class Screen>
    Screen* Push(const char* name)
    {
        cPKManager* pk = cPKManager::mpPKManagerInstance;
        pk->LoadPackage(name);
        driver.RunFrame();
        return dynamic_cast<Screen*>(pk->FindPackage(name));
    }
};

TEST_F(SummaryMatch, ThePenaltyAndTheGoalOfAPlayedMatchAreSummarised)
{
    tRuleSceneRun run;
    std::string why;
    ASSERT_TRUE(PlayRuleScene(driver, RS_METER_PENALTY, &run, &why)) << why;
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES));
    ASSERT_TRUE(driver.ShootIntoNet(eHOME));
    ASSERT_TRUE(driver.RunUntil([this] { return !driver.EventsOf(ET_GOAL).empty(); }, 600));
    driver.RunFrame();
    ASSERT_EQ(db().mSummary.mPIMsSummary.mCurrentSize, 1u);
    ASSERT_EQ(db().mSummary.mGoalsSummary.mCurrentSize, 1u);
    const tPIMSummary pim = db().mSummary.GetPIM(0);
    const tGoalSummary goal = db().mSummary.GetGoal(0);
    const unsigned home = db().mGameTeams[eHOME];
    ASSERT_EQ(pim.teamIndex, home);
    ASSERT_EQ(goal.teamIndex, home);
    ASSERT_NE(pFEManager->mContext & eFE_IN_GAME, 0);

    // The match stops for the pause, and the front end, which the driver
    // keeps out of the match's frames, runs again as it does in a pause.
    pTaskManager->NewState(nTS_USERPAUSE, 0xFFFF, 0);
    nScreenShotMode = SSM_NONE;
    driver.RunFrame();
    ASSERT_EQ(pTaskManager->GetState(), nTS_USERPAUSE);

    cPKPenaltySummary* penalties = Push<cPKPenaltySummary>("stats_penalty_summary.fng");
    ASSERT_NE(penalties, nullptr);
    penalties->mPeriod = pim.period - 1;
    penalties->InitList();
    FECodeListBox* list = penalties->mPenaltyList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mulNumTotalRows, 5u);
    EXPECT_EQ(Cell(list, 0), Since(str_TIME_OF_PENALTY, pim.time));
    EXPECT_EQ(Cell(list, 1), "PENALTY TO: " + Player(home, static_cast<unsigned>(run.humanRoster)));
    EXPECT_EQ(Cell(list, 2), std::string("TEAM: ") + cPackage::GetTeam(home)->city);
    char offence[64];
    PenaltyTextMapper::GetPenaltyText(static_cast<ePenaltyReason>(driver.EventsOf(ET_CALL_PENALTY).at(0).subType),
                                      offence, sizeof offence);
    EXPECT_EQ(Cell(list, 3), offence);

    // Back goes to the pause frame in a match.
    FEngine* engine = pFEManager->mFEng;
    cPKManager::mpPKManagerInstance->NotificationMessage(FEHashUpper("Leave Penalty Summary"), nullptr, 1, nullptr);
    driver.RunFrame();
    EXPECT_EQ(engine->PackList.FindPackage("stats_penalty_summary.fng"), nullptr);
    EXPECT_NE(engine->PackList.FindPackage("pause_menu_frame.fng"), nullptr);

    cPKScoringSummary* goals = Push<cPKScoringSummary>("stats_scoring_summary.fng");
    ASSERT_NE(goals, nullptr);
    goals->mPeriod = goal.period - 1;
    goals->InitList();
    list = goals->mScoreList;
    ASSERT_NE(list, nullptr);
    const tSeenEvent scored = driver.EventsOf(ET_GOAL).at(0);
    const unsigned blockRows = 6u + (goal.strength != 0 || goal.emptynetgoal != 0 ? 1u : 0u) +
                               (goal.assist2PlayerIndex != 255 ? 1u : 0u);
    EXPECT_EQ(list->mulNumTotalRows, blockRows);
    const unsigned first = blockRows == 6 ? 0 : 1;  // after the kind of goal, when it has one
    EXPECT_EQ(Cell(list, first), cPackage::GetTeam(home)->fullName);
    EXPECT_EQ(Cell(list, first + 1), Since(str_TIME_OF_GOAL, goal.time));
    EXPECT_EQ(Cell(list, first + 2), "SCORED BY: " + Player(home, static_cast<unsigned>(scored.players[0])));
    EXPECT_EQ(Cell(list, first + 3), "THIS SEASON: (" + std::to_string(goal.thisGame) + ")");
    if (goal.strength == 1) {
        EXPECT_EQ(Cell(list, 0), "Powerplay Goal");
    }
    nScreenShotMode = SSM_NO_FRONT_END;
}

}  // namespace
