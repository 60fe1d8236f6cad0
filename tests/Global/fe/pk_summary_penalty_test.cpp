// The penalty summary over a synthetic match: five lines a penalty of the
// shown period (time from the period's start, player, his team's city, the
// offence), the list's font on every line written, and the way out.
#include <string>
#include <vector>

#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlays/PKPenaltySummary.h"
#include "tests/Global/fe/pk_summary_Fixture.h"

using namespace pkgtest;
using namespace sumtest;

namespace {

// Penalties are put into the match store, the summary is opened over them, and its list is read
// back cell by cell. The period, the settings, the clock and the records have to be in place
// before OpenSummary, because the lines are written as the screen opens. The "Init List" message
// has them written again. Later tests step through the periods with the shoulder buttons and leave
// the screen.
constexpr const char* PKG = "stats_penalty_summary.fng";

class PenaltySummaryTest : public SummaryTest {
protected:
    cPKPenaltySummary* OpenSummary()
    {
        if (!Open(PKG))
            return nullptr;
        return dynamic_cast<cPKPenaltySummary*>(pk->FindPackage(PKG));
    }
    // The list is looked up by name at each call; the result is null when the object is missing or
    // is not a code list.
    FECodeListBox* List() { return ListOf(PKG, "List"); }
    std::string City(unsigned team) const { return cPackage::GetTeam(team)->city; }
};

// Of three records only the two of period 2 are listed, in the order they were added. Each takes
// five rows, the fifth an empty line, which makes ten.
TEST_F(PenaltySummaryTest, TwoPenaltiesOfThePeriodAreTenLines)
{
    data->period = 2;
    // With five-minute periods the offence is shown without its minutes; the next test covers the
    // other case.
    game->GetGameSettings()->periodLength = 5;
    game->GetGameSettings()->clockType = 0;
    // Times count from the period's start: 300 - 200 = 100 seconds reads 1:40, and 300 - 75 = 225
    // reads 3:45.
    clock.m_fPeriodLen = 300.0f;
    game->mSummary.AddPIM(Penalty(2, HOME_TEAM, 4, ePR_ROUGHING, 200));
    game->mSummary.AddPIM(Penalty(1, HOME_TEAM, 9, ePR_BOARDING, 100));  // the first period's
    game->mSummary.AddPIM(Penalty(2, AWAY_TEAM, 12, ePR_FIGHTING, 75));
    cPKPenaltySummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    FECodeListBox* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mulNumTotalRows, 10u);
    EXPECT_EQ(TextOf(PKG, "HEADING"), "SECOND PERIOD");
    const struct {
        std::string text;
        unsigned colour;
    } lines[] = {
        {"TIME OF PENALTY:  1:40", 0xFFFFFFFFu},
        {"PENALTY TO: " + Player(HOME_TEAM, 4), 0xFFFFF000u},
        {"TEAM: " + City(HOME_TEAM), 0xFF00FFFFu},
        {"Roughing", 0xFFFFFFFFu},
        {"", 0xFFFFFFFFu},
        {"TIME OF PENALTY:  3:45", 0xFFFFFFFFu},
        {"PENALTY TO: " + Player(AWAY_TEAM, 12), 0xFFFFF000u},
        {"TEAM: " + City(AWAY_TEAM), 0xFF00FFFFu},
        {"Fighting", 0xFFFFFFFFu},
        {"", 0xFFFFFFFFu},
    };
    for (unsigned r = 0; r < 10; ++r) {
        EXPECT_EQ(Cell(list, 0, r), lines[r].text) << "row " << r;
        EXPECT_EQ(Colour(list, 0, r), lines[r].colour) << "row " << r;
    }
    // If both cities were the same, the TEAM lines could not show that each penalty has its own
    // side.
    ASSERT_NE(City(AWAY_TEAM), City(HOME_TEAM));
    // Every line written is in the list's font (this fixture loads no
    // fonts: a stand-in handle tells the font object's apart).
    FEObject* font = cPackage::FindObject(PKG, "SUMMARY FONT");
    ASSERT_NE(font, nullptr);
    // The handle is changed only after the screen has opened, so cells carrying it must come from
    // the rewrite below.
    font->Handle = 0x5A5A;
    font->UserParam = 7;
    screen->NotificationMessageBase(FEHashUpper("Init List"), nullptr, 0, nullptr);
    for (unsigned r = 0; r < 10; ++r) {
        // The list may keep a row at another position in its cell array; a negative result means
        // the row is not held at all.
        const int a = list->GetRealRow(static_cast<int>(r));
        ASSERT_GE(a, 0);
        // Multiplying by the column count gives the row's first cell.
        const FEListBoxCell& cell = list->mpstCells[static_cast<unsigned>(a) * list->mulNumColumns];
        EXPECT_EQ(cell.stResource.Handle, 0x5A5Au) << "row " << r;
        EXPECT_EQ(cell.stResource.UserParam, 7u) << "row " << r;
    }
    EXPECT_EQ(Cell(list, 0, 3), "Roughing") << "the lines are written again";
    // Ten lines fit the view: nothing to scroll to.
    EXPECT_EQ(ScriptOf(PKG, "UP_ARROW"), "HIDE");
    EXPECT_EQ(ScriptOf(PKG, "DOWN_ARROW"), "HIDE");
}

// Under full-length periods the offence shows its minutes.
TEST_F(PenaltySummaryTest, TheOffenceShowsItsMinutesUnderFullLengthPeriods)
{
    // Only the setting changes here. The fixture's clock already has 1200 seconds, so a record at
    // 1000 reads 3:20.
    game->GetGameSettings()->periodLength = 20;
    game->mSummary.AddPIM(Penalty(1, HOME_TEAM, 4, ePR_FIGHTING, 1000));
    game->mSummary.AddPIM(Penalty(1, HOME_TEAM, 4, ePR_CHARGING, 900));
    ASSERT_NE(OpenSummary(), nullptr);
    EXPECT_EQ(Cell(List(), 0, 3), "Fighting (5:00)");
    // The second penalty starts at row 5, which puts its offence at row 8.
    EXPECT_EQ(Cell(List(), 0, 8), "Charging (2:00)");
    EXPECT_EQ(Cell(List(), 0, 0), "TIME OF PENALTY:  3:20");
}

// The screen counts periods from zero, so period 4 is index 3. The right trigger wraps from 3 to
// 0, where there are no penalties, and the left one wraps back.
TEST_F(PenaltySummaryTest, ThePeriodsStepLikeTheScoringSummarysAndAnEmptyPeriodSaysSo)
{
    data->period = 4;
    game->mSummary.AddPIM(Penalty(4, HOME_TEAM, 4, ePR_ROUGHING, 200));
    cPKPenaltySummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(TextOf(PKG, "HEADING"), "OT");
    EXPECT_EQ(screen->mEmptyList, 0);
    Tap(0, FE_RTRIGGER);
    EXPECT_EQ(screen->mPeriod, 0);
    // An empty period sets the flag, shows the notice and leaves the list without rows; stepping
    // back hides the notice again.
    EXPECT_EQ(screen->mEmptyList, 1);
    EXPECT_EQ(ScriptOf(PKG, "summary_empty"), "SHOW");
    EXPECT_EQ(List()->mulNumTotalRows, 0u);
    Tap(0, FE_LTRIGGER);
    EXPECT_EQ(screen->mPeriod, 3);
    EXPECT_EQ(ScriptOf(PKG, "summary_empty"), "HIDE");
}

TEST_F(PenaltySummaryTest, LeavingOutsideAMatchClosesThroughThePackage)
{
    ASSERT_NE(OpenSummary(), nullptr);
    // The recorder is added after the screen has opened and counts the messages that pass through
    // the manager.
    RecordingScreen* recorder = AddRecorder();
    Tap(0, FE_BACK);
    // Back must send the leave message exactly once, and the package has to be gone afterwards.
    EXPECT_EQ(recorder->Count(FEHashUpper("Leave Penalty Summary")), 1u);
    EXPECT_EQ(Active(PKG), nullptr);
}

}  // namespace
