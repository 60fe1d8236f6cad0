/*
 * Lists the match statistics of each user, one row a user and one column a statistic. Sort orders
 * the users and sets the row count. RowUser then turns a row into a user index, and NameText and
 * StatText format that user's record. A column becomes a sort code through ColumnCode, and the
 * same code drives both the sorting and the text, so the two cannot disagree. The constructor must
 * sort before it sizes the lists, because their row count comes from the sort.
 */
#include "Global/src/fe/overlays/PKGameUserStats.h"

#include <cstdio>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/fe/overlays/PKStatsText.h"

// Pasting lets entries such as 1TIMER be written without the prefix, though they could not be
// names by themselves.
#define UG(s) eSORT_USER_GAME_##s

// The position in this table is the column number, so reordering it moves the columns on the
// screen. The 28 entries must match GAME_USER_COLUMNS, as a shorter list would be filled up with
// zero codes.
const eSortField gGameUserSortingFiels[GAME_USER_COLUMNS] = {
    UG(GOALS),      UG(ASSISTS),     UG(POINTS),       UG(SHOTS),        UG(SCORING_PCTG), UG(PP_GOALS),
    UG(PP_ASSISTS), UG(PP_POINTS),   UG(SH_GOALS),     UG(SH_ASSISTS),   UG(SH_POINTS),    UG(PIMS),
    UG(HITS),       UG(GUARD_PUCK),  UG(DEKE),         UG(STICK_CHECK),  UG(HITS_RECEIVED), UG(PASSES),
    UG(PASS_PCTG),  UG(FACEOFFS),    UG(FACEOFF_PCTG), UG(1TIMER),       UG(1TIMER_PCTG),  UG(BREAKAWAYS),
    UG(BLOCK_SHOTS), UG(BLOCK_PASSES), UG(FIGHTS),     UG(TIME_OF_POSSESSION),
};

#undef UG

// Writes one statistic as text, cut to size by snprintf. Some values are not stored but derived
// here, such as points from goals and assists.
void FormatUserGameStat(const tUserGameStats& s, eSortField code, char* out, size_t size)
{
    using statsui::Quotient;
    auto count = [&](int v) { std::snprintf(out, size, "%d", v); };
    auto pair = [&](int a, int b) { std::snprintf(out, size, "%d/%d", a, b); };
    // Shown with one decimal: 3 goals on 8 shots gives 37.5.
    auto percent = [&](unsigned a, unsigned b) { std::snprintf(out, size, "%3.1f", 100.0f * Quotient(a, b)); };
    switch (code) {
    case eSORT_USER_GAME_GOALS: count(s.goals); break;
    case eSORT_USER_GAME_ASSISTS: count(s.assists); break;
    case eSORT_USER_GAME_POINTS: count(s.goals + s.assists); break;
    case eSORT_USER_GAME_SHOTS: count(s.shots); break;
    case eSORT_USER_GAME_SCORING_PCTG: percent(s.goals, s.shots); break;
    case eSORT_USER_GAME_PP_GOALS: count(s.ppGoals); break;
    case eSORT_USER_GAME_PP_ASSISTS: count(s.ppAssists); break;
    case eSORT_USER_GAME_PP_POINTS: count(s.ppGoals + s.ppAssists); break;
    case eSORT_USER_GAME_SH_GOALS: count(s.shGoals); break;
    case eSORT_USER_GAME_SH_ASSISTS: count(s.shAssists); break;
    case eSORT_USER_GAME_SH_POINTS: count(s.shGoals + s.shAssists); break;
    case eSORT_USER_GAME_PIMS: count(s.penaltyMinutes); break;
    case eSORT_USER_GAME_HITS: count(s.hitsSucceeded); break;
    case eSORT_USER_GAME_GUARD_PUCK: count(s.guardPuck); break;
    case eSORT_USER_GAME_DEKE: count(s.deke); break;
    case eSORT_USER_GAME_STICK_CHECK: count(s.steals); break;
    case eSORT_USER_GAME_HITS_RECEIVED: count(s.hitsReceived); break;
    case eSORT_USER_GAME_PASSES: count(s.passesSucceeded); break;
    case eSORT_USER_GAME_PASS_PCTG: percent(s.passesSucceeded, s.passesAttempted); break;
    // Won and taken stand together, so 7 wins in 12 faceoffs read "7/12", and the next code gives
    // the same pair as a percentage.
    case eSORT_USER_GAME_FACEOFFS: pair(s.faceoffsSucceeded, s.faceoffsAttempted); break;
    case eSORT_USER_GAME_FACEOFF_PCTG: percent(s.faceoffsSucceeded, s.faceoffsAttempted); break;
    case eSORT_USER_GAME_1TIMER: pair(s.oneTimerGoals, s.oneTimersAttempted); break;
    case eSORT_USER_GAME_1TIMER_PCTG: percent(s.oneTimerGoals, s.oneTimersAttempted); break;
    case eSORT_USER_GAME_BREAKAWAYS: pair(s.breakawayGoals, s.breakaways); break;
    case eSORT_USER_GAME_BLOCK_SHOTS: count(s.blockShots); break;
    case eSORT_USER_GAME_BLOCK_PASSES: count(s.blockPasses); break;
    // The record holds wins and losses, so the total is added up here: 2 won and 1 lost read
    // "2/3".
    case eSORT_USER_GAME_FIGHTS: pair(s.fightsWon, s.fightsWon + s.fightsLost); break;
    case eSORT_USER_GAME_TIME_OF_POSSESSION:
        // Converting a negative float to unsigned is undefined, so anything not above zero becomes
        // 0 first. Fractions are dropped, and 75.9 is passed on as 75.
        statsui::FormatClock(out, size, s.timeOfPossesion > 0.0f ? static_cast<unsigned>(s.timeOfPossesion) : 0u);
        break;
    // ColumnCode's eSORT_COUNT for a column past the table is not among the cases and ends here.
    default: std::snprintf(out, size, "DEF"); break;
    }
}

namespace {

const unsigned MSG_PAD_BACK = FEHashUpper("Pad_Back");
const unsigned MSG_BACK_OUT = FEHashUpper("Back Out");
const unsigned MSG_INIT = FEHashUpper("Init");

}  // namespace

cPKGameUserStats::cPKGameUserStats(const char* packageName)
    : cPKStatsList(packageName, GAME_USER_COLUMNS), mLogoImage(nullptr), mDisplayType(eHOME), mDBGame(nullptr)
{
    mDBGame = cDBGame::mDBGameInstance;
    // Uses mDBSort and mDisplayType and sets mSortedItemsCount, which InitializeList reads for the
    // number of rows.
    Sort();
    statsui::Queue("Call for Triggers");

    // The three list pointers must be known before InitializeList, which compares its argument
    // with them to choose a shape.
    FindListObjects();
    mLogoImage = statsui::FindImage(*this, "TEAM LOGO");
    InitializeList(mNameList);
    InitializeList(mStatsList);
    InitializeList(mHeadingList);

    tFETeam* home = mDBGame ? GetTeam(mDBGame->mGameTeams[eHOME]) : nullptr;
    char logo[64];
    BuildTeamLogoName(home, logo, sizeof logo);
    if (mLogoImage) {
        SetObjectImage(mLogoImage, logo);
        mLogoImage->SetColor(FEColor(0xFFFFFFFFu), false);
    }
    statsui::PlayScript(mArrowUpImage, "HIDE");
    statsui::PlayScript(mArrowDownImage, "HIDE");
    statsui::PlayScript(mArrowLeftImage, "PULSE");
    statsui::PlayScript(mArrowRightImage, "PULSE");
    UpdateHelpLine();

    SetListButtonSounds();
}

// Bounded by mSortFieldCount, so a column past the end cannot read outside the table.
eSortField cPKGameUserStats::ColumnCode(unsigned column) const
{
    return column < mSortFieldCount ? gGameUserSortingFiels[column] : eSORT_COUNT;
}

void cPKGameUserStats::Sort()
{
    if (!mDBSort)
        return;
    // A column index of -1 stands for the name column, which has no entry in the code table and so
    // needs its own code.
    const eSortField code = mColumnIndex == -1 ? eSORT_USER_GAME_NAME : ColumnCode(mSortField);
    mDBSort->Sort(static_cast<eSIDES>(mDisplayType), code);
    // Must follow each sort, since the lists are sized from this count.
    mSortedItemsCount = mDBSort->mCount;
}

uint32_t cPKGameUserStats::RowUser(unsigned row) const
{
    // The direction is applied while reading a row, not in Sort, so the same sorted order serves
    // both directions.
    return mDBSort && row < mDBSort->mCount ? mDBSort->GetUserIndex(row, mDirection) : cDBSort::NO_ENTRY;
}

void cPKGameUserStats::StatText(unsigned column, unsigned row, char* out, size_t size)
{
    const uint32_t user = RowUser(row);
    // An index that is no user of the match leaves out untouched, so the caller's text stands.
    if (mDBGame && user < static_cast<uint32_t>(cDBGame::NUM_USERS))
        FormatUserGameStat(*mDBGame->GetUserGameStats(static_cast<int>(user)), ColumnCode(column), out, size);
}

void cPKGameUserStats::NameText(unsigned row, char* out, size_t size)
{
    const uint32_t user = RowUser(row);
    if (!mDBGame || user >= static_cast<uint32_t>(cDBGame::NUM_USERS))
        return;
    const tUserGameStats* stats = mDBGame->GetUserGameStats(static_cast<int>(user));
    // A player without a stored user gets a numbered name counted from one: user index 0 reads
    // "USER 1".
    if (stats->userIndex == static_cast<uint32_t>(cDBUsers::NO_USER))
        std::snprintf(out, size, "USER %u", user + 1);
    else
        std::snprintf(out, size, "%.*s", static_cast<int>(sizeof stats->name), stats->name);
}

const char* cPKGameUserStats::NameColumnHelp() const
{
    return str_USER;
}

void cPKGameUserStats::InitializeList(FECodeListBox* list)
{
    // The heading list has one row and the name list one column. With 3 users and 28 fields, names
    // are 3 by 1, headings 1 by 28 and statistics 3 by 28.
    const unsigned rows = list == mHeadingList ? 1 : mSortedItemsCount;
    const unsigned columns = list == mNameList ? 1 : mSortFieldCount;
    if (list)
        list->SetCurrent(0, 0);
    statsui::InitializeList(*this, list, rows, columns, nullptr);
    // No set-cell callback is given above, so the visible cells must be filled explicitly here.
    statsui::FillVisibleCells(*this, list, rows);
}

void cPKGameUserStats::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    // Every screen hears every message; another package's are not ours.
    if (pPackage && !screens::FromOwnPackage(*this, pPackage))
        return;
    // List handling comes first, and a message it takes is not seen by the tests below.
    if (ListMessage(Message, Param1))
        return;
    if (Message == MSG_PAD_BACK)
        statsui::Queue("30 FRAME DELAY");
    if (Message == MSG_BACK_OUT)
        statsui::Queue("InGame_return_Stat_Central");
    if (Message == MSG_INIT) {
        FillRows();
        // The context is tested by bit, so other context bits may be set as well.
        if (pFEManager && (pFEManager->mContext & eFE_IN_GAME))
            statsui::Queue("HIDE DELETE BUTTON");
    }
}
