/*
 * Fills a scrolling table with the figures of one game for the players of one side, skaters or
 * goalies, and lets the pad change the side, the player type and the sort. Sort has the sorter
 * order the current selection and keeps its row count. The cell callbacks then turn a row into a
 * roster slot, the slot into a stats record or a name, and the column into a code that picks the
 * text. Messages change the selection first and then rebuild the lists, since sort, row count and
 * cell text all read the same members.
 */
#include "Global/src/fe/overlays/PKGamePlayerStats.h"

#include <cstdio>
#include <initializer_list>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/fe/overlays/PKStatsText.h"
#include "Global/src/sound/SFXManager.h"

#define PG(s) eSORT_PLAYER_GAME_##s

// The position in this table is the column number, and ColumnCode uses it both to sort a column
// and to print it, so moving an entry moves both together. No code here reads the goalie part u.g.
const eSortField gGamePlayerSortingFiels[GAME_PLAYER_COLUMNS] = {
    PG(GOALS),      PG(ASSISTS),      PG(POINTS),     PG(SHOTS),       PG(SCORING_PCTG), PG(PP_GOALS),
    PG(PP_ASSISTS), PG(PP_POINTS),    PG(SH_GOALS),   PG(SH_ASSISTS),  PG(SH_POINTS),    PG(PIMS),
    PG(PASSES),     PG(PASS_PCTG),    PG(FACEOFFS),   PG(FACEOFF_PCTG), PG(1TIMER),      PG(1TIMER_PCTG),
    PG(HITS),       PG(HITS_RECEIVED), PG(BREAKAWAYS), PG(PLUS_MINUS), PG(FIGHTS),       PG(STEALS),
    PG(BLOCK_SHOTS), PG(BLOCK_PASSES), PG(TIME_ON_ICE), PG(TIME_OF_POSSESSION),
};

// Codes shared with the skater table, such as goals or passes, go through the same formatter
// cases. No code listed here reads the skater part u.p of the record.
const eSortField gGameGoalieSortingFiels[GAME_GOALIE_COLUMNS] = {
    PG(SHOTS_AGAINST), PG(GOALS_AGAINST), PG(GAA),       PG(SAVE_PCTG),  PG(BREAKAWAY_SHOTS_AGAINST),
    PG(BREAKAWAY_GOALS_AGAINST), PG(GOALS), PG(ASSISTS), PG(POINTS),     PG(PP_GOALS),
    PG(PP_ASSISTS),    PG(PP_POINTS),     PG(SH_GOALS),  PG(SH_ASSISTS), PG(SH_POINTS),
    PG(PASSES),        PG(PASS_PCTG),     PG(SHOTS),     PG(SCORING_PCTG), PG(TIME_ON_ICE),
    PG(TIME_OF_POSSESSION),
};

#undef PG

namespace {

// Whole seconds of a time that is never below zero.
unsigned WholeSeconds(float seconds)
{
    // The test comes before the cast because converting a negative float to unsigned is undefined.
    // The cast drops the fraction, so 59.9 gives 59.
    return seconds > 0.0f ? static_cast<unsigned>(seconds) : 0u;
}

}  // namespace

// Writes one figure of one record as text, cut to size by snprintf. Points and fight totals are
// not stored but added up here from their parts.
void FormatPlayerGameStat(const tPlayerGameStats& s, eSortField code, char* out, size_t size)
{
    using statsui::Quotient;
    auto count = [&](int v) { std::snprintf(out, size, "%d", v); };
    auto pair = [&](int a, int b) { std::snprintf(out, size, "%d/%d", a, b); };
    // The ratio is scaled to a percentage with one decimal: 3 goals on 8 shots give 0.375 and
    // print as 37.5. A zero divisor is not tested here and is left to Quotient.
    auto percent = [&](unsigned a, unsigned b) { std::snprintf(out, size, "%3.1f", 100.0f * Quotient(a, b)); };
    switch (code) {
    case eSORT_PLAYER_GAME_GOALS: count(s.goals); break;
    case eSORT_PLAYER_GAME_ASSISTS: count(s.assists); break;
    case eSORT_PLAYER_GAME_POINTS: count(s.goals + s.assists); break;
    case eSORT_PLAYER_GAME_SHOTS: count(s.shots); break;
    case eSORT_PLAYER_GAME_SCORING_PCTG: percent(s.goals, s.shots); break;
    case eSORT_PLAYER_GAME_PP_GOALS: count(s.ppGoals); break;
    case eSORT_PLAYER_GAME_PP_ASSISTS: count(s.ppAssists); break;
    case eSORT_PLAYER_GAME_PP_POINTS: count(s.ppGoals + s.ppAssists); break;
    case eSORT_PLAYER_GAME_SH_GOALS: count(s.shGoals); break;
    case eSORT_PLAYER_GAME_SH_ASSISTS: count(s.shAssists); break;
    case eSORT_PLAYER_GAME_SH_POINTS: count(s.shGoals + s.shAssists); break;
    case eSORT_PLAYER_GAME_PIMS: count(s.penaltyMinutes); break;
    // The count shows completed passes; the attempts enter only through the percentage below.
    case eSORT_PLAYER_GAME_PASSES: count(s.passesSucceeded); break;
    case eSORT_PLAYER_GAME_PASS_PCTG: percent(s.passesSucceeded, s.passesAttempted); break;
    case eSORT_PLAYER_GAME_FACEOFFS: pair(s.u.p.faceoffsWon, s.u.p.faceoffsTaken); break;
    case eSORT_PLAYER_GAME_FACEOFF_PCTG: percent(s.u.p.faceoffsWon, s.u.p.faceoffsTaken); break;
    case eSORT_PLAYER_GAME_1TIMER: pair(s.u.p.oneTimerGoals, s.u.p.oneTimers); break;
    case eSORT_PLAYER_GAME_1TIMER_PCTG: percent(s.u.p.oneTimerGoals, s.u.p.oneTimers); break;
    case eSORT_PLAYER_GAME_HITS: count(s.hits); break;
    case eSORT_PLAYER_GAME_HITS_RECEIVED: count(s.hitsReceived); break;
    case eSORT_PLAYER_GAME_BREAKAWAYS: pair(s.u.p.breakAwayGoals, s.u.p.breakaways); break;
    case eSORT_PLAYER_GAME_PLUS_MINUS: count(s.u.p.plusMinus); break;
    // The second number is all fights, won plus lost: 2 won and 1 lost print as 2/3.
    case eSORT_PLAYER_GAME_FIGHTS: pair(s.fightsWon, s.fightsWon + s.fightsLost); break;
    case eSORT_PLAYER_GAME_STEALS: count(s.steals); break;
    case eSORT_PLAYER_GAME_BLOCK_SHOTS: count(s.u.p.blockShots); break;
    case eSORT_PLAYER_GAME_BLOCK_PASSES: count(s.u.p.blockPasses); break;
    case eSORT_PLAYER_GAME_TIME_ON_ICE:
        // Ice time to the nearest second; possession below drops the fraction.
        statsui::FormatClock(out, size, WholeSeconds(s.calcTimeOnIce() + 0.5f));
        break;
    // A possession of 59.6 seconds goes on as 59, while the same ice time becomes 60.1 after the
    // added half and goes on as 60.
    case eSORT_PLAYER_GAME_TIME_OF_POSSESSION: statsui::FormatClock(out, size, WholeSeconds(s.timeOfPossesion)); break;
    case eSORT_PLAYER_GAME_SHOTS_AGAINST: count(s.u.g.shotsAgainst); break;
    case eSORT_PLAYER_GAME_GOALS_AGAINST: count(s.u.g.goalsAgainst); break;
    case eSORT_PLAYER_GAME_GAA: std::snprintf(out, size, "%1.2f", s.gaa()); break;
    case eSORT_PLAYER_GAME_SAVE_PCTG: {
        // Both values become int before the subtraction, so more goals than shots would give a
        // negative number and not an unsigned wrap.
        const int saves = static_cast<int>(s.u.g.shotsAgainst) - static_cast<int>(s.u.g.goalsAgainst);
        // Printed as a fraction with three decimals, not as a percentage: 30 shots and 3 goals
        // leave 27 saves, shown as 0.900.
        std::snprintf(out, size, "%01.03f", Quotient(static_cast<float>(saves), s.u.g.shotsAgainst));
        break;
    }
    case eSORT_PLAYER_GAME_BREAKAWAY_SHOTS_AGAINST: count(s.u.g.breakAwayShotsAgainst); break;
    case eSORT_PLAYER_GAME_BREAKAWAY_GOALS_AGAINST: count(s.u.g.breakAwayGoalsAgainst); break;
    // ColumnCode returns eSORT_COUNT for a column out of range, which has no case above and ends
    // here.
    default: std::snprintf(out, size, "DEF"); break;
    }
}

namespace {

// Messages arrive as numbers, so the names are hashed once at start-up and compared by value in
// NotificationMessage.
const unsigned MSG_LTRIGGER = FEHashUpper("PAD_LTRIGGER");
const unsigned MSG_RTRIGGER = FEHashUpper("PAD_RTRIGGER");
const unsigned MSG_TOGGLE = FEHashUpper("Toggle Players");
const unsigned MSG_BACK_OUT = FEHashUpper("Back Out");
const unsigned MSG_INIT = FEHashUpper("Init Statistics");
const unsigned MSG_CALL_TRIGGERS = FEHashUpper("Call For Triggers");

// The side of the pad that paused, the away side for a pad without one.
unsigned SideOfPausingPad(cDBGame* game)
{
    // Held as unsigned so that a negative index turns into a huge one and fails the single test
    // against 8.
    const uint32_t pad = g_iPausedPadIndex;
    tGameData* data = game ? game->GetGameData() : nullptr;
    // Nobody's pause and any index past the pads read as a pad without a side.
    const int side = data && pad < 8 ? data->padSides[pad] : eNO_SIDES;
    // Whatever the pad's side value is, the result is 0 or 1, so it can serve as a side index.
    return side != 0 ? 1u : 0u;
}

}  // namespace

cPKGamePlayerStats::cPKGamePlayerStats(const char* packageName)
    : cPKStatsList(packageName, GAME_PLAYER_COLUMNS), mHeadingString(nullptr), mPlayersString(nullptr),
      mHelpToggleString(nullptr), mLogoImage(nullptr), mDisplayType(0), mDisplayTypeCount(eSIDES_TOTAL),
      mPlayerType(ePLAYER_TYPE), mLeague(eSEASON_LEAGUE), mDBGame(nullptr)
{
    mDBGame = cDBGame::mDBGameInstance;
    // The game and the side must be set before Sort, which reads both.
    mDisplayType = SideOfPausingPad(mDBGame);
    Sort();
    statsui::Queue("Call for Triggers");

    FindListObjects();
    mHeadingString = statsui::FindString(*this, "PLAYER POSITION");
    mPlayersString = statsui::FindString(*this, "PLAYER TYPE");
    mLogoImage = statsui::FindImage(*this, "TEAM LOGO");
    mRankString = statsui::FindString(*this, "RANK");
    mHelpToggleString = statsui::FindString(*this, "HELP TOGGLE");
    // The first view is skaters, so the help text names the goalies: it tells what a press leads
    // to, not what is on screen.
    statsui::SetText(mPlayersString, str_PLAYERS);
    statsui::SetText(mHelpToggleString, str_VIEW_GOALIES);

    // The lists can be sized only now: their pointers come from FindListObjects and their row
    // count from Sort above.
    InitializeList(mNameList);
    InitializeList(mStatsList);
    InitializeList(mHeadingList);
    UpdateHeader();
    UpdateHelpLine();
    UpdateHilite();

    SetListButtonSounds();
    SetButtonSound(ePKS_BUTTON0, ET_SE_MENU_FRA_VIEWGOALIES);
    SetButtonSound(ePKS_L_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
    SetButtonSound(ePKS_R_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
}

eSortField cPKGamePlayerStats::ColumnCode(unsigned column) const
{
    // The two tables differ in length, 28 against 21, so this bound is right only while
    // mSortFieldCount follows mPlayerType. UpdatePlayerType passes the matching count to
    // ShapeLists for that reason.
    if (column >= mSortFieldCount)
        return eSORT_COUNT;
    return mPlayerType == eGOALIE_TYPE ? gGameGoalieSortingFiels[column] : gGamePlayerSortingFiels[column];
}

unsigned cPKGamePlayerStats::TeamIndex() const
{
    // Without a game, or with a side out of range, the result falls back to team number 0.
    return mDBGame && mDisplayType < eSIDES_TOTAL ? mDBGame->mGameTeams[mDisplayType] : 0;
}

void cPKGamePlayerStats::Sort()
{
    if (!mDBSort)
        return;
    // Column -1 is the name column. That sort takes the team number and orders by last name; the
    // other one takes the side, because the game's figures are kept per side.
    if (mColumnIndex == -1)
        mDBSort->Sort(TeamIndex(), mPlayerType, eSORT_LAST_NAME, eSEASON_LEAGUE);
    else
        mDBSort->Sort(static_cast<eSIDES>(mDisplayType), mPlayerType, ColumnCode(mSortField), eSEASON_LEAGUE, false);
    mSortedItemsCount = mDBSort->mCount;
}

uint32_t cPKGamePlayerStats::RowSlot(unsigned row) const
{
    // The direction is applied at lookup and not in Sort, so reversing the order needs the cells
    // filled again but no new sort.
    return mDBSort && row < mDBSort->mCount ? mDBSort->GetRosterIndex(row, mDirection) : cDBSort::NO_ENTRY;
}

void cPKGamePlayerStats::StatText(unsigned column, unsigned row, char* out, size_t size)
{
    const uint32_t slot = RowSlot(row);
    // When a check fails, out stays as the caller passed it.
    if (mDBGame && slot < FE_ROSTER_SLOTS && mDisplayType < eSIDES_TOTAL)
        FormatPlayerGameStat(*mDBGame->GetPlayerGameStats(static_cast<int>(mDisplayType), static_cast<int>(slot)),
                             ColumnCode(column), out, size);
}

void cPKGamePlayerStats::NameText(unsigned row, char* out, size_t size)
{
    const uint32_t slot = RowSlot(row);
    if (slot != cDBSort::NO_ENTRY)
        if (tFEPlayer* p = GetPlayer(TeamIndex(), slot))
            std::snprintf(out, size, "%s%s", p->initial, p->lastName);
}

const char* cPKGamePlayerStats::NameColumnHelp() const
{
    return mPlayerType == eGOALIE_TYPE ? str_GOALIE : str_PLAYER;
}

void cPKGamePlayerStats::InitializeList(FECodeListBox* list)
{
    // Headings are one row across all columns and names one column down all rows. With 20 skaters
    // and 28 columns that makes 1 by 28, 20 by 1, and 20 by 28 for the figures.
    const unsigned rows = list == mHeadingList ? 1 : mSortedItemsCount;
    const unsigned columns = list == mNameList ? 1 : mSortFieldCount;
    statsui::InitializeList(*this, list, rows, columns, nullptr);
    statsui::FillVisibleCells(*this, list, rows);
}

void cPKGamePlayerStats::UpdateHeader()
{
    tFETeam* team = GetTeam(TeamIndex());
    char logo[64];
    BuildRecLogoName(team, logo, sizeof logo);
    if (mLogoImage) {
        SetObjectImage(mLogoImage, logo);
        mLogoImage->SetColor(FEColor(0xFFFFFFFFu), false);
    }
    statsui::SetText(mHeadingString, team ? team->city : "");
    // These arrow states suit a list standing at its first column, which is where UpdateAll puts
    // it before the header is redrawn on a change of side.
    statsui::PlayScript(mArrowUpImage, "HIDE");
    statsui::PlayScript(mArrowDownImage, "HIDE");
    statsui::PlayScript(mArrowLeftImage, "HIDE");
    statsui::PlayScript(mArrowRightImage, "PULSE");
}

void cPKGamePlayerStats::UpdateAll()
{
    // Goes back to the first column and the top row for a new selection. The sort direction is not
    // touched, so a caller that wants a fixed one must set it beforehand.
    mSortField = 0;
    mColumnIndex = 0;
    Sort();
    // The heading list is left out because it keeps its single row whatever the player count.
    for (FECodeListBox* list : {mNameList, mStatsList})
        if (list)
            list->SetTotalNumRows(mSortedItemsCount);
    for (FECodeListBox* list : {mStatsList, mNameList, mHeadingList})
        if (list)
            list->Reset();
    // Filling comes last, as the cell callbacks read the new sort and the lists need their new row
    // count first.
    for (FECodeListBox* list : {mStatsList, mNameList, mHeadingList})
        if (list)
            list->FillAllCells();
    mRowIndex = 0;
    UpdateHilite();
    UpdateHelpLine();
}

void cPKGamePlayerStats::UpdatePlayerType()
{
    const bool goalies = mPlayerType == eGOALIE_TYPE;
    statsui::SetText(mPlayersString, goalies ? str_GOALIES : str_PLAYERS);
    statsui::SetText(mHelpToggleString, goalies ? str_VIEW_PLAYERS : str_VIEW_GOALIES);
    // mPlayerType must already hold the new type. The column count changes before UpdateAll, whose
    // sort and fill look columns up through ColumnCode.
    ShapeLists(goalies ? GAME_GOALIE_COLUMNS : GAME_PLAYER_COLUMNS);
    UpdateAll();
}

void cPKGamePlayerStats::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    // Every screen hears every message; another package's are not ours.
    if (pPackage && !screens::FromOwnPackage(*this, pPackage))
        return;
    // The shared list handling goes first, and a message it takes does not reach the branches
    // below.
    if (ListMessage(Message, Param1))
        return;
    if (Message == MSG_LTRIGGER || Message == MSG_RTRIGGER) {
        // ChangeItem works on mDisplayType in place, with 2 for the left trigger and 3 for the
        // right. Side and direction must both be set before UpdateAll sorts and fills the cells.
        ChangeItem(Message == MSG_LTRIGGER ? 2 : 3, &mDisplayType, mDisplayTypeCount);
        mDirection = eDESCENDANT;
        UpdateAll();
        UpdateHeader();
        UpdateHelpLine();
    }
    if (Message == MSG_TOGGLE) {
        mPlayerType = mPlayerType == eGOALIE_TYPE ? ePLAYER_TYPE : eGOALIE_TYPE;
        UpdatePlayerType();
        Sort();
    }
    if (Message == MSG_BACK_OUT) {
        cPKManager* manager = cPKManager::mpPKManagerInstance;
        if (FEPackage* stats = manager ? manager->FindFEPackage("stats.fng") : nullptr) {
            stats->bUseIdleList = 0;
            if (FEngine* engine = statsui::Engine())
                engine->QueuePackagePop(stats);
        }
        // The pause menu is added even when the stats package was not found, so backing out does
        // not depend on the pop above.
        if (manager)
            manager->AddPackageToFeng(pkPAUSEGAME, true);
    }
    if (Message == MSG_INIT) {
        statsui::Queue("Call for Triggers");
        FillRows();
    }
    // Second half of a two-step exchange: the constructor and the init branch queue the call, and
    // this answers it.
    if (Message == MSG_CALL_TRIGGERS)
        statsui::Queue("show triggers");
}
