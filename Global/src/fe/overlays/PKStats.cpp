/*
 * Shows player or goalie totals for one team or for a whole league in three linked lists: names,
 * column headings and values. Sort picks a sort code from the column tables and has the sort
 * database order the players; the lists then ask for cells through SetCellCallback, and RowRecord
 * maps a sorted row to a team and roster slot for RowStats and NameText. A change of team or
 * player type must run Sort before the lists are refilled, because the row count and the row
 * mapping both come from it.
 */
#include "Global/src/fe/overlays/PKStats.h"

#include <cstdio>
#include <initializer_list>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/fe/overlays/PKStatsText.h"
#include "Global/src/sound/SFXManager.h"

#define PT(s) eSORT_PLAYER_TOTAL_##s
#define LP(s) eSORT_LEAGUE_PLAYER_TOTAL_##s

// Sort and StatText look columns up by index, so the place in this table is the column's place in
// the lists. gLeaguePlayerSortingFiels must keep the same order, or the league view would sort by
// another statistic than the one the column shows.
const eSortField gPlayerSortingFiels[STATS_PLAYER_COLUMNS] = {
    PT(GAMES_PLAYED), PT(GOALS),        PT(ASSISTS),     PT(POINTS),     PT(1TIMER),       PT(1TIMER_PCTG),
    PT(HITS),         PT(HITS_RECEIVED), PT(PASSES),     PT(PASS_PCTG),  PT(SHOTS),        PT(SCORING_PCTG),
    PT(FACEOFFS),     PT(FACEOFF_PCTG), PT(BLOCK_SHOTS), PT(BLOCK_PASSES), PT(BREAKAWAYS), PT(PLUS_MINUS),
    PT(PIMS),         PT(FIGHTS),       PT(STEALS),      PT(GWG),        PT(GTG),          PT(PP_GOALS),
    PT(PP_ASSISTS),   PT(PP_POINTS),    PT(SH_GOALS),    PT(SH_ASSISTS), PT(SH_POINTS),    PT(STARS),
};

// Shares column numbers but not meanings with the player table: index 3 is POINTS there and GAA
// here. That is why a change of player type resets the sort column.
const eSortField gGoalieSortingFiels[STATS_GOALIE_COLUMNS] = {
    PT(GAMES_PLAYED), PT(SHOTS_AGAINST), PT(GOALS_AGAINST), PT(GAA),    PT(SAVE_PCTG),
    PT(SO),           PT(WINS),          PT(LOSSES),        PT(TIES),   PT(WIN_PCTG),
    PT(BREAKAWAY_SHOTS_AGAINST), PT(BREAKAWAY_GOALS_AGAINST), PT(GOALS), PT(ASSISTS), PT(POINTS),
    PT(PASSES),       PT(PASS_PCTG),     PT(SHOTS),         PT(SCORING_PCTG), PT(STARS),
};

// Used only to sort the league view. Cell text goes through ColumnCode, which returns the codes of
// the two tables above in both views, and those are the codes FormatPlayerTotalStat has cases for.
const eSortField gLeaguePlayerSortingFiels[STATS_PLAYER_COLUMNS] = {
    LP(GAMES_PLAYED), LP(GOALS),        LP(ASSISTS),     LP(POINTS),     LP(1TIMER),       LP(1TIMER_PCTG),
    LP(HITS),         LP(HITS_RECEIVED), LP(PASSES),     LP(PASS_PCTG),  LP(SHOTS),        LP(SCORING_PCTG),
    LP(FACEOFFS),     LP(FACEOFF_PCTG), LP(BLOCK_SHOTS), LP(BLOCK_PASSES), LP(BREAKAWAYS), LP(PLUS_MINUS),
    LP(PIMS),         LP(FIGHTS),       LP(STEALS),      LP(GWG),        LP(GTG),          LP(PP_GOALS),
    LP(PP_ASSISTS),   LP(PP_POINTS),    LP(SH_GOALS),    LP(SH_ASSISTS), LP(SH_POINTS),    LP(STARS),
};

const eSortField gLeagueGoalieSortingFiels[STATS_GOALIE_COLUMNS] = {
    LP(GAMES_PLAYED), LP(SHOTS_AGAINST), LP(GOALS_AGAINST), LP(GAA),    LP(SAVE_PCTG),
    LP(SO),           LP(WINS),          LP(LOSSES),        LP(TIES),   LP(WIN_PCTG),
    LP(BREAKAWAY_SHOTS_AGAINST), LP(BREAKAWAY_GOALS_AGAINST), LP(GOALS), LP(ASSISTS), LP(POINTS),
    LP(PASSES),       LP(PASS_PCTG),     LP(SHOTS),         LP(SCORING_PCTG), LP(STARS),
};

#undef PT
#undef LP

// Turns one record into the text for a column's code. Skater figures are read from u.p and goalie
// figures from u.g, so the code has to suit the kind of player; ColumnCode sees to that by
// choosing its table by player type. A code with no case, such as the eSORT_COUNT that ColumnCode
// returns past the last column, prints "DEF".
void FormatPlayerTotalStat(const tPlayerTotalStats& s, eSortField code, char* out, size_t size)
{
    using statsui::Quotient;
    auto count = [&](int v) { std::snprintf(out, size, "%d", v); };
    auto pair = [&](int a, int b) { std::snprintf(out, size, "%d/%d", a, b); };
    auto percent = [&](unsigned a, unsigned b) { std::snprintf(out, size, "%3.1f", 100.0f * Quotient(a, b)); };
    switch (code) {
    case eSORT_PLAYER_TOTAL_GAMES_PLAYED: count(s.gamesPlayed); break;
    case eSORT_PLAYER_TOTAL_GOALS: count(s.goals); break;
    case eSORT_PLAYER_TOTAL_ASSISTS: count(s.assists); break;
    case eSORT_PLAYER_TOTAL_POINTS: count(s.goals + s.assists); break;
    case eSORT_PLAYER_TOTAL_1TIMER: count(s.u.p.oneTimerGoals); break;
    case eSORT_PLAYER_TOTAL_1TIMER_PCTG: percent(s.u.p.oneTimerGoals, s.u.p.oneTimers); break;
    case eSORT_PLAYER_TOTAL_HITS: count(s.hits); break;
    case eSORT_PLAYER_TOTAL_HITS_RECEIVED: count(s.hitsReceived); break;
    case eSORT_PLAYER_TOTAL_PASSES: count(s.passesSucceeded); break;
    case eSORT_PLAYER_TOTAL_PASS_PCTG: percent(s.passesSucceeded, s.passesAttempted); break;
    case eSORT_PLAYER_TOTAL_SHOTS: count(s.shots); break;
    case eSORT_PLAYER_TOTAL_SCORING_PCTG: percent(s.goals, s.shots); break;
    case eSORT_PLAYER_TOTAL_FACEOFFS: count(s.u.p.faceoffsWon); break;
    case eSORT_PLAYER_TOTAL_FACEOFF_PCTG: percent(s.u.p.faceoffsWon, s.u.p.faceoffsTaken); break;
    case eSORT_PLAYER_TOTAL_BLOCK_SHOTS: count(s.u.p.blockShots); break;
    case eSORT_PLAYER_TOTAL_BLOCK_PASSES: count(s.u.p.blockPasses); break;
    case eSORT_PLAYER_TOTAL_BREAKAWAYS: pair(s.u.p.breakAwayGoals, s.u.p.breakaways); break;
    case eSORT_PLAYER_TOTAL_PLUS_MINUS: count(s.u.p.plusMinus); break;
    case eSORT_PLAYER_TOTAL_PIMS: count(s.penaltyMinutes); break;
    case eSORT_PLAYER_TOTAL_FIGHTS: pair(s.fightsWon, s.fightsWon + s.fightsLost); break;
    case eSORT_PLAYER_TOTAL_STEALS: count(s.steals); break;
    case eSORT_PLAYER_TOTAL_GWG: count(s.gwg); break;
    case eSORT_PLAYER_TOTAL_GTG: count(s.gtg); break;
    case eSORT_PLAYER_TOTAL_PP_GOALS: count(s.ppGoals); break;
    case eSORT_PLAYER_TOTAL_PP_ASSISTS: count(s.ppAssists); break;
    case eSORT_PLAYER_TOTAL_PP_POINTS: count(s.ppGoals + s.ppAssists); break;
    case eSORT_PLAYER_TOTAL_SH_GOALS: count(s.shGoals); break;
    case eSORT_PLAYER_TOTAL_SH_ASSISTS: count(s.shAssists); break;
    case eSORT_PLAYER_TOTAL_SH_POINTS: count(s.shGoals + s.shAssists); break;
    case eSORT_PLAYER_TOTAL_STARS: count(s.gameStar); break;
    case eSORT_PLAYER_TOTAL_SHOTS_AGAINST: count(s.u.g.shotsAgainst); break;
    case eSORT_PLAYER_TOTAL_GOALS_AGAINST: count(s.u.g.goalsAgainst); break;
    case eSORT_PLAYER_TOTAL_GAA: std::snprintf(out, size, "%1.2f", s.gaa()); break;
    case eSORT_PLAYER_TOTAL_SAVE_PCTG: {
        // Signed: a damaged record with more goals than shots reads below
        // zero rather than as a wrapped count.
        const int saves = static_cast<int>(s.u.g.shotsAgainst) - static_cast<int>(s.u.g.goalsAgainst);
        // 30 shots with 3 goals leave 27 saves and print 0.900, a fraction rather than a
        // percentage.
        std::snprintf(out, size, "%01.03f", Quotient(static_cast<float>(saves), s.u.g.shotsAgainst));
        break;
    }
    case eSORT_PLAYER_TOTAL_SO: count(s.u.g.shutout); break;
    case eSORT_PLAYER_TOTAL_WINS: count(s.u.g.wins); break;
    case eSORT_PLAYER_TOTAL_LOSSES: count(s.u.g.losses); break;
    case eSORT_PLAYER_TOTAL_TIES: count(s.u.g.ties); break;
    case eSORT_PLAYER_TOTAL_WIN_PCTG:
        // A win counts two points and a tie one, out of two per game: 10 wins and 4 ties in 20
        // games are 24 / 40, printed as 0.600.
        std::snprintf(out, size, "%1.3f",
                      Quotient(2.0f * s.u.g.wins + s.u.g.ties, 2u * static_cast<unsigned>(s.gamesPlayed)));
        break;
    case eSORT_PLAYER_TOTAL_BREAKAWAY_SHOTS_AGAINST: count(s.u.g.breakAwayShotsAgainst); break;
    case eSORT_PLAYER_TOTAL_BREAKAWAY_GOALS_AGAINST: count(s.u.g.breakAwayGoalsAgainst); break;
    default: std::snprintf(out, size, "DEF"); break;
    }
}

namespace {

const unsigned MSG_LTRIGGER = FEHashUpper("PAD_LTRIGGER");
const unsigned MSG_RTRIGGER = FEHashUpper("PAD_RTRIGGER");
const unsigned MSG_TOGGLE = FEHashUpper("Toggle Players");
const unsigned MSG_BACK_OUT = FEHashUpper("BACK OUT");
const unsigned MSG_CALL_TRIGGERS = FEHashUpper("Call For Triggers");
const unsigned MSG_PLSTATS_HELP = FEHashUpper("SHOW PLSTATS HELP");

eFE_AREAS Area()
{
    return pFEManager ? static_cast<eFE_AREAS>(pFEManager->mFEArea) : eFE_NO_AREA;
}

unsigned TeamOf(const uint32_t* teams, unsigned count, unsigned i)
{
    return i < count ? teams[i] : 0;
}

}  // namespace

cPKStats::cPKStats(const char* packageName)
    : cPKStatsList(packageName, STATS_PLAYER_COLUMNS), mHeadingString(nullptr), mPlayersString(nullptr),
      mHelpToggleString(nullptr), mLogoImage(nullptr), mDisplayType(30), mDisplayTypeCount(31),
      mPlayerType(ePLAYER_TYPE), mLeague(eSEASON_LEAGUE), mDBSeason(nullptr), mDBPlayoff(nullptr), mDBTourney(nullptr)
{
    // Column 3 is POINTS in the player table, the type the screen opens on.
    mSortField = 3;
    const eFE_AREAS area = Area();
    if (area == eFE_FRANCHISE) {
        // The user's own franchise team; the league stays one step away.
        mLeague = eFRANCHISE_LEAGUE;
        mDisplayType = 0;
    } else if (area == eFE_TOURNEY) {
        // The count and the opening index move together: the screen opens on the last of the
        // choices, 16 of 17 here and 30 of 31 by default.
        mLeague = eTOURNEY_LEAGUE;
        mDisplayTypeCount = 17;
        mDisplayType = 16;
    } else if (mScratchData.mode != 0) {
        mLeague = ePLAYOFF_LEAGUE;
        mDisplayTypeCount = 17;
        mDisplayType = 16;
    }

    // Fetched before Sort(), because GetTeamIndex reads the team tables of these objects.
    mDBSeason = cDBSeason::mDBSeasonInstance;
    mDBPlayoff = statsui::Bracket(eTourney_PLAYOFF);
    mDBTourney = statsui::Bracket(eTourney_ROUND_ROBIN);
    // Gives mSortedItemsCount, from which InitializeList takes the row counts below, so it has to
    // come before the lists are set up.
    Sort();

    FindListObjects();
    mHeadingString = statsui::FindString(*this, "PLAYER POSITION");
    mPlayersString = statsui::FindString(*this, "PLAYER TYPE");
    mRankString = statsui::FindString(*this, "RANK");
    mHelpToggleString = statsui::FindString(*this, "HELP TOGGLE");
    mLogoImage = statsui::FindImage(*this, "TEAM LOGO");

    InitializeList(mNameList);
    InitializeList(mStatsList);
    InitializeList(mHeadingList);
    UpdateDisplay();
    UpdateHilite();
    // The highlight and the scrolled lists stand on the sort column.
    for (unsigned i = 0; i < mSortField; ++i)
        ScrollRight();

    SetListButtonSounds();
    SetButtonSound(ePKS_BACK, ET_SE_MENU_GEN_BACK);
    for (ePKS_BUTTON_SOUNDS b : {ePKS_BUTTON0, ePKS_BUTTON1, ePKS_BUTTON2, ePKS_BUTTON3})
        SetButtonSound(b, ET_SE_MENU_FRA_VIEWGOALIES);
    if (area != eFE_FRANCHISE) {
        SetButtonSound(ePKS_L_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
        SetButtonSound(ePKS_R_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
    }
}

// A list whose callback data is no longer this screen has been taken over since, and it keeps its
// callback.
cPKStats::~cPKStats()
{
    // The lists may outlive the screen for a frame: they must not call back.
    for (FECodeListBox* list : {mNameList, mHeadingList, mStatsList})
        if (list && list->mpvCallbackData == this) {
            list->mpSetCellCallback = nullptr;
            list->mpvCallbackData = nullptr;
        }
}

eSortField cPKStats::ColumnCode(unsigned column) const
{
    // eSORT_COUNT stands for no column; the test keeps a column beyond the current type's table
    // from being read.
    if (column >= mSortFieldCount)
        return eSORT_COUNT;
    return mPlayerType == eGOALIE_TYPE ? gGoalieSortingFiels[column] : gPlayerSortingFiels[column];
}

// What mDisplayType means depends on the league: it indexes the team table of the season, the
// playoff or the tourney. The franchise ignores it and takes the user's team. Missing data and an
// index past the table give 0, so the result alone does not tell a fallback from the real team 0.
unsigned cPKStats::GetTeamIndex()
{
    switch (mLeague) {
    case eSEASON_LEAGUE:
        return mDBSeason ? TeamOf(mDBSeason->mTeams, cDBSeason::NUM_TEAMS, mDisplayType) : 0;
    case ePLAYOFF_LEAGUE:
        return mDBPlayoff ? TeamOf(mDBPlayoff->mTeams, cDBDataTree::MAX_TEAMS, mDisplayType) : 0;
    case eTOURNEY_LEAGUE:
        if (cDBDataTree* tree = mDBPlayoff ? mDBPlayoff : mDBTourney)
            return TeamOf(tree->mTeams, cDBDataTree::MAX_TEAMS, mDisplayType);
        return 0;
    case eFRANCHISE_LEAGUE:
        return mScratchData.teamIndex;
    default:
        return 0;
    }
}

void cPKStats::Sort()
{
    if (!mDBSort)
        return;
    // Column -1 is the name column: the order then goes by last name and mSortField is ignored.
    const bool byName = mColumnIndex == -1;
    const unsigned field = mSortField < mSortFieldCount ? mSortField : 0;
    if (IsLeagueView()) {
        const eSortField code = byName ? eSORT_LEAGUE_LAST_NAME
                                       : (mPlayerType == eGOALIE_TYPE ? gLeagueGoalieSortingFiels[field]
                                                                      : gLeaguePlayerSortingFiels[field]);
        // The direction is not passed on: RowRecord applies mDirection when it reads, so reversing
        // the order needs a refill but no new sort.
        mDBSort->Sort(mLeague, mPlayerType, code);
    } else {
        const eSortField code = byName ? eSORT_LAST_NAME : ColumnCode(field);
        mDBSort->Sort(GetTeamIndex(), mPlayerType, code, mLeague);
    }
    mSortedItemsCount = mDBSort->mCount;
}

// Maps a row of the sorted list to its player. League entries carry their own team; in the team
// view each row belongs to GetTeamIndex() and only the slot comes from the sort. After false, team
// and slot must not be used: in the team view they may already have been written, with NO_ENTRY as
// the slot.
bool cPKStats::RowRecord(unsigned row, unsigned& team, unsigned& slot)
{
    if (!mDBSort || row >= mDBSort->mCount)
        return false;
    if (IsLeagueView()) {
        const tPlayerRelation* r = mDBSort->GetLeaguePlayer(row, mDirection);
        if (!r)
            return false;
        team = r->teamIndex;
        slot = r->rosterIndex;
        return true;
    }
    slot = mDBSort->GetRosterIndex(row, mDirection);
    team = GetTeamIndex();
    return slot != cDBSort::NO_ENTRY;
}

const tPlayerTotalStats* cPKStats::RowStats(unsigned row)
{
    unsigned team = 0, slot = 0;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!RowRecord(row, team, slot) || !rosters || !rosters->mRosterStatsDB || slot >= FE_ROSTER_SLOTS ||
        team >= static_cast<unsigned>(rosters->GetTableSize()))
        return nullptr;
    tFERosterStats* stats = rosters->GetRosterStats(team);
    // Tourney and franchise figures come from the season records; only the playoff league reads
    // the playoff ones.
    return mLeague == ePLAYOFF_LEAGUE ? &stats->playoff[slot] : &stats->season[slot];
}

// Leaves out untouched when the row has no record, so the caller has to pass a buffer that already
// holds a valid string.
void cPKStats::StatText(unsigned column, unsigned row, char* out, size_t size)
{
    if (const tPlayerTotalStats* stats = RowStats(row))
        FormatPlayerTotalStat(*stats, ColumnCode(column), out, size);
}

void cPKStats::NameText(unsigned row, char* out, size_t size)
{
    unsigned team = 0, slot = 0;
    if (RowRecord(row, team, slot))
        if (tFEPlayer* p = GetPlayer(team, slot))
            std::snprintf(out, size, "%s%s", p->initial, p->lastName);
}

const char* cPKStats::NameColumnHelp() const
{
    return mPlayerType == eGOALIE_TYPE ? str_GOALIE : str_PLAYER;
}

// Static so that it fits the list's plain callback: data is the screen, and the virtual
// SetCellData brings the call back to it. The destructor clears both from the lists before the
// screen goes.
void cPKStats::SetCellCallback(void* data, FECodeListBox* list, unsigned column, unsigned row)
{
    if (cPackage* screen = static_cast<cPackage*>(data))
        screen->SetCellData(list, column, row);
}

void cPKStats::InitializeList(FECodeListBox* list)
{
    // The headings are one row across all columns and the names one column down all rows, so each
    // lines up with one edge of the values.
    const unsigned rows = list == mHeadingList ? 1 : mSortedItemsCount;
    const unsigned columns = list == mNameList ? 1 : mSortFieldCount;
    statsui::InitializeList(*this, list, rows, columns, SetCellCallback);
}

void cPKStats::ResetAll()
{
    for (FECodeListBox* list : {mNameList, mStatsList})
        if (list) {
            // The row count goes in before FillAllCells, or the lists would fill for the previous
            // sort's number of players. The heading list keeps its single row and is just
            // refilled.
            list->SetTotalNumRows(mSortedItemsCount);
            list->SetCurrentRow(0);
        }
    for (FECodeListBox* list : {mNameList, mStatsList, mHeadingList})
        if (list)
            list->FillAllCells();
    mRowIndex = 0;
    UpdateHilite();
    UpdateSideArrows();
    UpdateUpDownArrows();
}

void cPKStats::UpdateAll()
{
    Sort();
    ResetAll();
    UpdateHelpLine();
}

void cPKStats::UpdatePlayerType()
{
    const bool goalies = mPlayerType == eGOALIE_TYPE;
    statsui::SetText(mPlayersString, goalies ? str_GOALIES : str_PLAYERS);
    statsui::SetText(mHelpToggleString, goalies ? str_VIEW_PLAYERS : str_VIEW_GOALIES);
    ShapeLists(goalies ? STATS_GOALIE_COLUMNS : STATS_PLAYER_COLUMNS);
    for (FECodeListBox* list : {mStatsList, mHeadingList, mNameList})
        if (list)
            list->Reset();
    // The old column would mean another statistic or not exist at all, as player column 25 has no
    // goalie counterpart, so sorting starts over at column 0, GAMES_PLAYED.
    mSortField = 0;
    mColumnIndex = 0;
    UpdateAll();
}

void cPKStats::UpdateDisplay()
{
    char logo[64];
    if (!IsLeagueView()) {
        tFETeam* team = GetTeam(GetTeamIndex());
        BuildRecLogoName(team, logo, sizeof logo);
        statsui::SetText(mHeadingString, team ? team->city : "");
        statsui::PlayScript(mArrowUpImage, "HIDE");
        statsui::PlayScript(mArrowDownImage, "HIDE");
    } else {
        std::snprintf(logo, sizeof logo, "%s", mLeague == eTOURNEY_LEAGUE ? "dun_rec_logo" : "tkb_rec_logo");
        statsui::SetText(mHeadingString, Area() == eFE_TOURNEY ? str_DUNMAR_LEAGUE : str_LEAGUE);
        statsui::PlayScript(mArrowUpImage, "HIDE");
        statsui::PlayScript(mArrowDownImage, "PULSE");
    }
    if (mLogoImage) {
        SetObjectImage(mLogoImage, logo);
        mLogoImage->SetColor(FEColor(0xFFFFFFFFu), false);
    }
    statsui::PlayScript(mArrowLeftImage, "PULSE");
    statsui::PlayScript(mArrowRightImage, "PULSE");
}

void cPKStats::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    // Every screen hears every message; another package's are not ours.
    if (pPackage && !screens::FromOwnPackage(*this, pPackage))
        return;
    if (ListMessage(Message, Param1))
        return;
    const eFE_AREAS area = Area();
    if (area != eFE_FRANCHISE && (Message == MSG_LTRIGGER || Message == MSG_RTRIGGER)) {
        ChangeItem(Message == MSG_LTRIGGER ? 2 : 3, &mDisplayType, mDisplayTypeCount);
        // Each newly chosen team starts in descending order, whatever direction the last one was
        // left in.
        mDirection = eDESCENDANT;
        UpdateAll();
        UpdateDisplay();
        UpdateHelpLine();
    }
    if (Message == MSG_TOGGLE) {
        mPlayerType = mPlayerType == eGOALIE_TYPE ? ePLAYER_TYPE : eGOALIE_TYPE;
        UpdatePlayerType();
        Sort();
    }
    // Season central is the fallback, queued only when QueueModeCentral returns false for the
    // area.
    if (Message == MSG_BACK_OUT && !statsui::QueueModeCentral(area))
        statsui::Queue("Go To Season Central");
    if (Message == MSG_CALL_TRIGGERS && area != eFE_FRANCHISE)
        statsui::Queue("show triggers");
    if (Message == MSG_PLSTATS_HELP)
        statsui::Queue(area == eFE_FRANCHISE ? "SHOW PLSTATS FRANCHISE" : "SHOW PLSTATS SEASON");
}
