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

const eSortField gGamePlayerSortingFiels[GAME_PLAYER_COLUMNS] = {
    PG(GOALS),      PG(ASSISTS),      PG(POINTS),     PG(SHOTS),       PG(SCORING_PCTG), PG(PP_GOALS),
    PG(PP_ASSISTS), PG(PP_POINTS),    PG(SH_GOALS),   PG(SH_ASSISTS),  PG(SH_POINTS),    PG(PIMS),
    PG(PASSES),     PG(PASS_PCTG),    PG(FACEOFFS),   PG(FACEOFF_PCTG), PG(1TIMER),      PG(1TIMER_PCTG),
    PG(HITS),       PG(HITS_RECEIVED), PG(BREAKAWAYS), PG(PLUS_MINUS), PG(FIGHTS),       PG(STEALS),
    PG(BLOCK_SHOTS), PG(BLOCK_PASSES), PG(TIME_ON_ICE), PG(TIME_OF_POSSESSION),
};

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
    return seconds > 0.0f ? static_cast<unsigned>(seconds) : 0u;
}

}  // namespace

void FormatPlayerGameStat(const tPlayerGameStats& s, eSortField code, char* out, size_t size)
{
    using statsui::Quotient;
    auto count = [&](int v) { std::snprintf(out, size, "%d", v); };
    auto pair = [&](int a, int b) { std::snprintf(out, size, "%d/%d", a, b); };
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
    case eSORT_PLAYER_GAME_FIGHTS: pair(s.fightsWon, s.fightsWon + s.fightsLost); break;
    case eSORT_PLAYER_GAME_STEALS: count(s.steals); break;
    case eSORT_PLAYER_GAME_BLOCK_SHOTS: count(s.u.p.blockShots); break;
    case eSORT_PLAYER_GAME_BLOCK_PASSES: count(s.u.p.blockPasses); break;
    case eSORT_PLAYER_GAME_TIME_ON_ICE:
        // Ice time to the nearest second; possession below drops the fraction.
        statsui::FormatClock(out, size, WholeSeconds(s.calcTimeOnIce() + 0.5f));
        break;
    case eSORT_PLAYER_GAME_TIME_OF_POSSESSION: statsui::FormatClock(out, size, WholeSeconds(s.timeOfPossesion)); break;
    case eSORT_PLAYER_GAME_SHOTS_AGAINST: count(s.u.g.shotsAgainst); break;
    case eSORT_PLAYER_GAME_GOALS_AGAINST: count(s.u.g.goalsAgainst); break;
    case eSORT_PLAYER_GAME_GAA: std::snprintf(out, size, "%1.2f", s.gaa()); break;
    case eSORT_PLAYER_GAME_SAVE_PCTG: {
        const int saves = static_cast<int>(s.u.g.shotsAgainst) - static_cast<int>(s.u.g.goalsAgainst);
        std::snprintf(out, size, "%01.03f", Quotient(static_cast<float>(saves), s.u.g.shotsAgainst));
        break;
    }
    case eSORT_PLAYER_GAME_BREAKAWAY_SHOTS_AGAINST: count(s.u.g.breakAwayShotsAgainst); break;
    case eSORT_PLAYER_GAME_BREAKAWAY_GOALS_AGAINST: count(s.u.g.breakAwayGoalsAgainst); break;
    default: std::snprintf(out, size, "DEF"); break;
    }
}

namespace {

const unsigned MSG_AT_MAX = FEHashUpper("CLB AT MAX");
const unsigned MSG_SORT = FEHashUpper("Sort");
const unsigned MSG_LTRIGGER = FEHashUpper("PAD_LTRIGGER");
const unsigned MSG_RTRIGGER = FEHashUpper("PAD_RTRIGGER");
const unsigned MSG_TOGGLE = FEHashUpper("Toggle Players");
const unsigned MSG_LEFT = FEHashUpper("Scroll Left");
const unsigned MSG_RIGHT = FEHashUpper("Scroll Right");
const unsigned MSG_UP = FEHashUpper("Scroll Up");
const unsigned MSG_DOWN = FEHashUpper("Scroll Down");
const unsigned MSG_BACK_OUT = FEHashUpper("Back Out");
const unsigned MSG_INIT = FEHashUpper("Init Statistics");
const unsigned MSG_CALL_TRIGGERS = FEHashUpper("Call For Triggers");

// The side of the pad that paused, the away side for a pad without one.
unsigned SideOfPausingPad(cDBGame* game)
{
    const uint32_t pad = g_iPausedPadIndex;
    tGameData* data = game ? game->GetGameData() : nullptr;
    // Nobody's pause and any index past the pads read as a pad without a side.
    const int side = data && pad < 8 ? data->padSides[pad] : eNO_SIDES;
    return side != 0 ? 1u : 0u;
}

}  // namespace

cPKGamePlayerStats::cPKGamePlayerStats(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mHeadingString(nullptr), mPlayersString(nullptr), mStatsTypeString(nullptr),
      mRankString(nullptr), mHelpToggleString(nullptr), mLogoImage(nullptr), mArrowUpImage(nullptr),
      mArrowDownImage(nullptr), mArrowLeftImage(nullptr), mArrowRightImage(nullptr), mNameList(nullptr),
      mHeadingList(nullptr), mStatsList(nullptr), mDisplayType(0), mDisplayTypeCount(eSIDES_TOTAL),
      mPlayerType(ePLAYER_TYPE), mLeague(eSEASON_LEAGUE), mSortField(0), mSortFieldCount(GAME_PLAYER_COLUMNS),
      mSortedItemsCount(0), mColumnIndex(0), mRowIndex(0), mDirection(eDESCENDANT), mDBSort(nullptr), mDBGame(nullptr)
{
    mDBSort = cDBSort::Acquire();
    mDBGame = cDBGame::mDBGameInstance;
    mDisplayType = SideOfPausingPad(mDBGame);
    Sort();
    statsui::Queue("Call for Triggers");

    mHeadingString = statsui::FindString(*this, "PLAYER POSITION");
    mPlayersString = statsui::FindString(*this, "PLAYER TYPE");
    mStatsTypeString = statsui::FindString(*this, "STATISTIC TYPE");
    mLogoImage = statsui::FindImage(*this, "TEAM LOGO");
    mRankString = statsui::FindString(*this, "RANK");
    mHelpToggleString = statsui::FindString(*this, "HELP TOGGLE");
    mArrowUpImage = statsui::FindImage(*this, "ARROW_UP");
    mArrowDownImage = statsui::FindImage(*this, "ARROW_DOWN");
    mArrowLeftImage = statsui::FindImage(*this, "ARROW_LEFT");
    mArrowRightImage = statsui::FindImage(*this, "ARROW_RIGHT");
    mNameList = statsui::FindList(*this, "TEAM LIST");
    mHeadingList = statsui::FindList(*this, "HEADING LIST");
    mStatsList = statsui::FindList(*this, "STATS LIST");
    statsui::SetText(mPlayersString, str_PLAYERS);
    statsui::SetText(mHelpToggleString, str_VIEW_GOALIES);

    InitializeList(mNameList);
    InitializeList(mStatsList);
    InitializeList(mHeadingList);
    UpdateHeader();
    UpdateHelpLine();
    UpdateHilite();

    SetButtonSound(ePKS_LEFT, ET_SE_MENU_FRA_COLUMNSMOVE);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_FRA_COLUMNSMOVE);
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_FRA_SORT);
    SetButtonSound(ePKS_BUTTON0, ET_SE_MENU_FRA_VIEWGOALIES);
    SetButtonSound(ePKS_L_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
    SetButtonSound(ePKS_R_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
}

cPKGamePlayerStats::~cPKGamePlayerStats()
{
    if (mDBSort)
        cDBSort::Release();
}

eSortField cPKGamePlayerStats::ColumnCode(unsigned column) const
{
    if (column >= mSortFieldCount)
        return eSORT_COUNT;
    return mPlayerType == eGOALIE_TYPE ? gGameGoalieSortingFiels[column] : gGamePlayerSortingFiels[column];
}

unsigned cPKGamePlayerStats::TeamIndex() const
{
    return mDBGame && mDisplayType < eSIDES_TOTAL ? mDBGame->mGameTeams[mDisplayType] : 0;
}

void cPKGamePlayerStats::Sort()
{
    if (!mDBSort)
        return;
    if (mColumnIndex == -1)
        mDBSort->Sort(TeamIndex(), mPlayerType, eSORT_LAST_NAME, eSEASON_LEAGUE);
    else
        mDBSort->Sort(static_cast<eSIDES>(mDisplayType), mPlayerType, ColumnCode(mSortField), eSEASON_LEAGUE, false);
    mSortedItemsCount = mDBSort->mCount;
}

void cPKGamePlayerStats::GetStatsString(unsigned column, unsigned row, short* out, size_t size)
{
    if (!out || size == 0)
        return;
    char text[statsui::CELL_TEXT_SIZE] = "";
    const uint32_t slot = mDBSort && row < mDBSort->mCount ? mDBSort->GetRosterIndex(row, mDirection) : cDBSort::NO_ENTRY;
    if (mDBGame && slot < FE_ROSTER_SLOTS && mDisplayType < eSIDES_TOTAL)
        FormatPlayerGameStat(*mDBGame->GetPlayerGameStats(static_cast<int>(mDisplayType), static_cast<int>(slot)),
                             ColumnCode(column), text, sizeof text);
    size_t n = 0;
    for (; text[n] && n + 1 < size; ++n)
        out[n] = static_cast<short>(static_cast<unsigned char>(text[n]));
    out[n] = 0;
}

bool cPKGamePlayerStats::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    if (!list || (list != mNameList && list != mHeadingList && list != mStatsList))
        return false;
    char text[statsui::CELL_TEXT_SIZE] = "";
    short wide[statsui::CELL_TEXT_SIZE];
    if (list == mStatsList) {
        GetStatsString(column, row, wide, statsui::CELL_TEXT_SIZE);
        list->SetCellString(column, row, wide);
        return true;
    }
    if (list == mNameList) {
        const uint32_t slot = mDBSort && row < mDBSort->mCount ? mDBSort->GetRosterIndex(row, mDirection) : cDBSort::NO_ENTRY;
        if (slot != cDBSort::NO_ENTRY)
            if (tFEPlayer* p = GetPlayer(TeamIndex(), slot))
                std::snprintf(text, sizeof text, "%s%s", p->initial, p->lastName);
    } else {
        GetStatsHeading(text, sizeof text, ColumnCode(column));
    }
    CharToWide(text, wide);
    list->SetCellString(column, row, wide);
    return true;
}

void cPKGamePlayerStats::InitializeList(FECodeListBox* list)
{
    const unsigned rows = list == mHeadingList ? 1 : mSortedItemsCount;
    const unsigned columns = list == mNameList ? 1 : mSortFieldCount;
    statsui::InitializeList(*this, list, rows, columns, nullptr);
    statsui::FillVisibleCells(*this, list, rows);
}

void cPKGamePlayerStats::FillLists(bool heading)
{
    statsui::FillVisibleCells(*this, mNameList, mSortedItemsCount);
    statsui::FillVisibleCells(*this, mStatsList, mSortedItemsCount);
    if (heading)
        statsui::FillVisibleCells(*this, mHeadingList, 1);
}

void cPKGamePlayerStats::UpdateHilite()
{
    statsui::PositionBar(mpPackageName, "HORIZONTAL BAR", static_cast<long>(mRowIndex) + 1);
    statsui::PositionBar(mpPackageName, "VERTICAL BAR", static_cast<long>(mColumnIndex) + 2);
    if (!mRankString || !mNameList)
        return;
    const unsigned target = mNameList->mulTargetRow;
    const unsigned count = mDBSort ? mDBSort->mCount : 0;
    const int rank = mDirection == eDESCENDANT ? static_cast<int>(target) + 1 : static_cast<int>(count - target);
    char text[16];
    std::snprintf(text, sizeof text, "%d", rank);
    statsui::SetText(mRankString, text);
}

void cPKGamePlayerStats::UpdateHelpLine()
{
    if (mColumnIndex == -1) {
        statsui::SetText(mStatsTypeString, mPlayerType == eGOALIE_TYPE ? str_GOALIE : str_PLAYER);
        return;
    }
    char text[64];
    GetStatsHelp(text, sizeof text, ColumnCode(mHeadingList ? mHeadingList->mulTargetColumn : 0));
    statsui::SetText(mStatsTypeString, text);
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
    statsui::PlayScript(mArrowUpImage, "HIDE");
    statsui::PlayScript(mArrowDownImage, "HIDE");
    statsui::PlayScript(mArrowLeftImage, "HIDE");
    statsui::PlayScript(mArrowRightImage, "PULSE");
}

void cPKGamePlayerStats::UpdateAll()
{
    mSortField = 0;
    mColumnIndex = 0;
    Sort();
    for (FECodeListBox* list : {mNameList, mStatsList})
        if (list)
            list->SetTotalNumRows(mSortedItemsCount);
    for (FECodeListBox* list : {mStatsList, mNameList, mHeadingList})
        if (list)
            list->Reset();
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
    mSortFieldCount = goalies ? GAME_GOALIE_COLUMNS : GAME_PLAYER_COLUMNS;
    for (FECodeListBox* list : {mStatsList, mHeadingList})
        if (list)
            list->SetTotalNumColumns(mSortFieldCount);
    for (FECodeListBox* list : {mNameList, mStatsList})
        if (list) {
            list->SetTotalNumRows(mSortedItemsCount);
            list->SetCurrentRow(0);
        }
    UpdateAll();
}

void cPKGamePlayerStats::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    // Every screen hears every message; another package's are not ours.
    if (pPackage && !screens::FromOwnPackage(*this, pPackage))
        return;
    if (Message == MSG_AT_MAX)
        RejectButtonSoundPadMask(ePKS_RIGHT, Param1, 0);
    if (Message == MSG_SORT) {
        const unsigned target = mHeadingList ? mHeadingList->mulTargetColumn : 0;
        if (mSortField == target)
            mDirection = mDirection == eDESCENDANT ? eASCENDANT : eDESCENDANT;
        else if (target < mSortFieldCount)
            mSortField = target;
        Sort();
        UpdateHilite();
        for (FECodeListBox* list : {mNameList, mStatsList})
            if (list)
                list->FillAllCells();
    }
    if (Message == MSG_LTRIGGER || Message == MSG_RTRIGGER) {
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
    if (Message == MSG_LEFT || Message == MSG_RIGHT) {
        if (Message == MSG_RIGHT)
            statsui::ScrollRight(mColumnIndex, mHeadingList, mStatsList);
        else if (!statsui::ScrollLeft(mColumnIndex, mHeadingList, mStatsList))
            RejectButtonSoundPadMask(ePKS_LEFT, Param1, 0);
        UpdateHilite();
        UpdateHelpLine();
        statsui::UpdateSideArrows(mArrowLeftImage, mArrowRightImage, mColumnIndex, mHeadingList, mSortFieldCount);
    }
    if (Message == MSG_UP || Message == MSG_DOWN) {
        if (Message == MSG_UP)
            statsui::ScrollUp(mRowIndex);
        else
            statsui::ScrollDown(mRowIndex, mNameList);
        UpdateHilite();
        statsui::UpdateUpDownArrows(mArrowUpImage, mArrowDownImage, mNameList, mRowIndex);
    }
    if (Message == MSG_BACK_OUT) {
        cPKManager* manager = cPKManager::mpPKManagerInstance;
        if (FEPackage* stats = manager ? manager->FindFEPackage("stats.fng") : nullptr) {
            stats->bUseIdleList = 0;
            if (FEngine* engine = statsui::Engine())
                engine->QueuePackagePop(stats);
        }
        if (manager)
            manager->AddPackageToFeng(pkPAUSEGAME, true);
    }
    if (Message == MSG_INIT) {
        statsui::Queue("Call for Triggers");
        FillLists(false);
    }
    if (Message == MSG_CALL_TRIGGERS)
        statsui::Queue("show triggers");
}
