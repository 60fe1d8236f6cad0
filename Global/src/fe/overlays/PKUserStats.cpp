/*
 * Shows the stored profiles in three list boxes: names, totals and headings. Rows are not profile
 * numbers: Sort orders a table and copies its count, RowUser turns a row into a profile index or
 * -1, and the text methods format what that profile holds. The constructor and ResetAll therefore
 * sort before they size the lists. Deletion takes two messages: the first puts the question and
 * sets mbDeletePending, and the accepted answer deletes the highlighted row's profile and rebuilds
 * the lists.
 */
#include "Global/src/fe/overlays/PKUserStats.h"

#include <cstdio>
#include <initializer_list>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKAutoLaunchPackage.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/fe/overlays/PKStatsText.h"

#define UT(s) eSORT_USER_TOTAL_##s

// The position in this table is the column number. ColumnCode reads the sort code from it, and
// FormatUserTotalStat picks the text by the same code, so column 5 both sorts and prints the
// scoring percentage. A new column needs a larger USER_TOTAL_COLUMNS and a case in the formatter,
// or its cells read "DEF".
const eSortField gUserSortingFiels[USER_TOTAL_COLUMNS] = {
    UT(GAMES_PLAYED), UT(GOALS),      UT(ASSISTS),     UT(POINTS),        UT(SHOTS),
    UT(SCORING_PCTG), UT(1TIMER),     UT(1TIMER_PCTG), UT(PP_GOALS),      UT(PP_ASSISTS),
    UT(PP_POINTS),    UT(SH_GOALS),   UT(SH_ASSISTS),  UT(SH_POINTS),     UT(PIMS),
    UT(HITS),         UT(HITS_RECEIVED), UT(PASSES),   UT(PASS_PCTG),     UT(FACEOFFS),
    UT(FACEOFF_PCTG), UT(BREAKAWAYS), UT(BLOCK_SHOTS), UT(BLOCK_PASSES),  UT(FIGHTS),
};

#undef UT

// Points are added up from goals and assists on each call. Text longer than size is cut but still
// ends with a null, as long as size is not zero.
void FormatUserTotalStat(const tFEUser& u, eSortField code, char* out, size_t size)
{
    using statsui::Quotient;
    auto count = [&](int v) { std::snprintf(out, size, "%d", v); };
    auto pair = [&](int a, int b) { std::snprintf(out, size, "%d/%d", a, b); };
    // Quotient gives a fraction: 3 goals from 12 shots are 0.25 and print as 25.0, with one
    // decimal and no percent sign.
    auto percent = [&](unsigned a, unsigned b) { std::snprintf(out, size, "%3.1f", 100.0f * Quotient(a, b)); };
    switch (code) {
    case eSORT_USER_TOTAL_GAMES_PLAYED: count(u.gamesPlayed); break;
    case eSORT_USER_TOTAL_GOALS: count(u.goals); break;
    case eSORT_USER_TOTAL_ASSISTS: count(u.assists); break;
    case eSORT_USER_TOTAL_POINTS: count(u.goals + u.assists); break;
    case eSORT_USER_TOTAL_SHOTS: count(u.shots); break;
    case eSORT_USER_TOTAL_SCORING_PCTG: percent(u.goals, u.shots); break;
    case eSORT_USER_TOTAL_1TIMER: pair(u.oneTimerGoals, u.oneTimersAttempted); break;
    case eSORT_USER_TOTAL_1TIMER_PCTG: percent(u.oneTimerGoals, u.oneTimersAttempted); break;
    case eSORT_USER_TOTAL_PP_GOALS: count(u.ppGoals); break;
    case eSORT_USER_TOTAL_PP_ASSISTS: count(u.ppAssists); break;
    case eSORT_USER_TOTAL_PP_POINTS: count(u.ppGoals + u.ppAssists); break;
    case eSORT_USER_TOTAL_SH_GOALS: count(u.shGoals); break;
    case eSORT_USER_TOTAL_SH_ASSISTS: count(u.shAssists); break;
    case eSORT_USER_TOTAL_SH_POINTS: count(u.shGoals + u.shAssists); break;
    case eSORT_USER_TOTAL_PIMS: count(u.penaltyMinutes); break;
    case eSORT_USER_TOTAL_HITS: count(u.hitsSucceeded); break;
    case eSORT_USER_TOTAL_HITS_RECEIVED: count(u.hitsReceived); break;
    case eSORT_USER_TOTAL_PASSES: count(u.passesSucceeded); break;
    case eSORT_USER_TOTAL_PASS_PCTG: percent(u.passesSucceeded, u.passesAttempted); break;
    // The career's face-offs are those won; the match screen shows both.
    case eSORT_USER_TOTAL_FACEOFFS: count(u.faceoffsSucceeded); break;
    case eSORT_USER_TOTAL_FACEOFF_PCTG: percent(u.faceoffsSucceeded, u.faceoffsAttempted); break;
    case eSORT_USER_TOTAL_BREAKAWAYS: pair(u.breakawayGoals, u.breakaways); break;
    case eSORT_USER_TOTAL_BLOCK_SHOTS: count(u.blockShots); break;
    case eSORT_USER_TOTAL_BLOCK_PASSES: count(u.blockPasses); break;
    // The second number is the sum of wins and losses, not the losses: 3 won and 2 lost print as
    // 3/5.
    case eSORT_USER_TOTAL_FIGHTS: pair(u.fightsWon, u.fightsWon + u.fightsLost); break;
    // ColumnCode returns eSORT_COUNT for a column out of range, which ends up here.
    default: std::snprintf(out, size, "DEF"); break;
    }
}

namespace {

// These are hashed once at program start, so handling a message only compares integers.
const unsigned MSG_AUTO_LAUNCH = FEHashUpper("auto_launch_user_info");
const unsigned MSG_PAD_BACK = FEHashUpper("Pad_Back");
const unsigned MSG_BACK_OUT = FEHashUpper("Back Out");
const unsigned MSG_DELETE = FEHashUpper("DELETE USER");
const unsigned MSG_OVERLAY_ACCEPT = FEHashUpper("OVERLAY_PAD_ACCEPT");
const unsigned MSG_OVERLAY_BACK = FEHashUpper("OVERLAY_PAD_BACK");
const unsigned MSG_INIT = FEHashUpper("Init");

}  // namespace

cPKUserStats::cPKUserStats(const char* packageName)
    : cPKStatsList(packageName, USER_TOTAL_COLUMNS), mDBUsers(nullptr), mbDeletePending(false)
{
    mDBUsers = cDBUsers::mDBUsersInstance;
    // InitializeList takes its row count from mSortedItemsCount, which Sort refreshes, so sorting
    // comes first. FindListObjects must also run before it, because it tells the three lists apart
    // by their pointers.
    Sort();
    statsui::Queue("Call for Triggers");

    FindListObjects();
    InitializeList(mNameList);
    InitializeList(mStatsList);
    InitializeList(mHeadingList);
    SetListButtonSounds();

    if (mDBUsers && mDBUsers->mUserCount != 0)
        statsui::PlayScript(FindObject("HIDE DELETE"), "SHOW");
    else
        statsui::PlayScript(FindObject("Users_state"), "appear");
    statsui::PlayScript(FindObject("header(1688)"), "appear");
    statsui::PlayScript(FindObject("EVENT HANDLER"), "Initialize");
    UpdateHelpLine();
}

eSortField cPKUserStats::ColumnCode(unsigned column) const
{
    return column < mSortFieldCount ? gUserSortingFiels[column] : eSORT_COUNT;
}

void cPKUserStats::Sort()
{
    if (!mDBSort)
        return;
    // An mColumnIndex of -1 means sorting by name; otherwise mSortField names the total to sort
    // by.
    const eSortField code = mColumnIndex == -1 ? eSORT_USER_TOTAL_NAME : ColumnCode(mSortField);
    mDBSort->Sort(eSEASON_LEAGUE, code);
    // This copy sizes the lists and bounds RowUser, so Sort must run again whenever the number of
    // profiles changes.
    mSortedItemsCount = mDBSort->mCount;
}

int cPKUserStats::RowUser(unsigned row) const
{
    // Both counts are tested because mSortedItemsCount dates from the last Sort and need not match
    // the table any more.
    if (!mDBSort || !mDBUsers || row >= mSortedItemsCount || row >= mDBSort->mCount)
        return -1;
    const uint32_t user = mDBSort->GetUserIndex(row, mDirection);
    // The cast would turn a negative mUserCount into a huge limit, so the fixed MAX_USERS bounds
    // the index as well.
    if (user == cDBSort::NO_ENTRY || user >= static_cast<uint32_t>(mDBUsers->mUserCount) ||
        user >= static_cast<uint32_t>(cDBUsers::MAX_USERS))
        return -1;
    return static_cast<int>(user);
}

// A row without a profile leaves the buffer as the caller prepared it.
void cPKUserStats::StatText(unsigned column, unsigned row, char* out, size_t size)
{
    const int user = RowUser(row);
    if (user >= 0)
        FormatUserTotalStat(*mDBUsers->GetUser(user), ColumnCode(column), out, size);
}

void cPKUserStats::NameText(unsigned row, char* out, size_t size)
{
    const int user = RowUser(row);
    if (user >= 0) {
        const tFEUser* u = mDBUsers->GetUser(user);
        // The precision ends the read at the size of the name field, so a name that fills it needs
        // no closing null.
        std::snprintf(out, size, "%.*s", static_cast<int>(sizeof u->name), u->name);
    }
}

const char* cPKUserStats::NameColumnHelp() const
{
    return str_USER;
}

// With 4 profiles the names become 4 rows by 1 column, the totals 4 rows by mSortFieldCount
// columns, and the headings 1 row by mSortFieldCount columns.
void cPKUserStats::InitializeList(FECodeListBox* list)
{
    const unsigned rows = list == mHeadingList ? 1 : mSortedItemsCount;
    const unsigned columns = list == mNameList ? 1 : mSortFieldCount;
    statsui::InitializeList(*this, list, rows, columns, nullptr);
    // The headings show even without a profile.
    statsui::FillVisibleCells(*this, list, rows, list == mHeadingList);
}

// Runs after a deletion, when the old count and order no longer hold. The headings keep their
// single row, and the highlight returns to row 0, which is valid however many profiles went.
void cPKUserStats::ResetAll()
{
    Sort();
    for (FECodeListBox* list : {mNameList, mStatsList})
        if (list)
            list->SetTotalNumRows(mSortedItemsCount);
    for (FECodeListBox* list : {mStatsList, mNameList, mHeadingList})
        if (list)
            list->Reset();
    for (FECodeListBox* list : {mHeadingList, mStatsList})
        if (list)
            list->SetTotalNumColumns(mSortFieldCount);
    mRowIndex = 0;
    UpdateHilite();
    statsui::PlayScript(FindObject("HIDE DELETE"), mSortedItemsCount > 0 ? "SHOW" : "HIDE");
}

void cPKUserStats::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    // The confirmation comes from the message overlay's package; every
    // other message of another package is that package's business.
    const bool own = !pPackage || screens::FromOwnPackage(*this, pPackage);
    // This comes before the test of own, since the answer is sent by another package. Either
    // answer clears the flag, so one question permits one deletion at most.
    if (Message == MSG_OVERLAY_ACCEPT || Message == MSG_OVERLAY_BACK) {
        const bool confirmed = Message == MSG_OVERLAY_ACCEPT && mbDeletePending;
        mbDeletePending = false;
        if (!confirmed)
            return;
        // The highlighted row is checked against the rows there are: a
        // stale row never deletes another profile or reads past the table.
        const int user = mNameList ? RowUser(mNameList->mulTargetRow) : -1;
        // RowUser also returns -1 when mDBUsers is null, so the pointer needs no test of its own
        // here.
        if (user >= 0) {
            mDBUsers->DeleteUser(user);
            ResetAll();
        }
        return;
    }
    if (!own || ListMessage(Message, Param1))
        return;
    if (Message == MSG_AUTO_LAUNCH)
        g_bAutoLaunch_UserInfo = 1;
    if (Message == MSG_PAD_BACK) {
        statsui::Queue("LEAVE ALL");
        statsui::Queue("30 FRAME DELAY");
    }
    if (Message == MSG_BACK_OUT && !statsui::QueueModeCentral(pFEManager ? pFEManager->mFEArea : eFE_NO_AREA))
        statsui::Queue("Launch Main Options");
    // With no rows there is nothing to confirm. The text and the flag are set before the overlay
    // is asked for, so both are ready when its answer arrives.
    if (Message == MSG_DELETE && mSortedItemsCount > 0) {
        DisableInputs(true);
        SetOverlayMessage(eOverlay_1A, str_DELETE_USER_MESSAGE);
        mbDeletePending = true;
        statsui::Queue("Show Message Overlay");
    }
    if (Message == MSG_INIT) {
        FillRows();
        if (pFEManager && (pFEManager->mContext & eFE_IN_GAME))
            statsui::Queue("HIDE DELETE BUTTON");
    }
}
