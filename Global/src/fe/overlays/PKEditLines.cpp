/*
 * Lets the user fill a team's forward lines, defence pairs and goalie place from the players of
 * its roster who are in none of them. Choosing a line type points m_pLineIndices straight into the
 * stored line-up, so an accepted player is written there at once and there is no later commit.
 * Choosing a row rebuilds the list of free players, sorts it and redraws the visible part. Two
 * kinds of number are in play: rosters and the free list hold database indices, while line-up
 * places hold player uids. Pad messages are first translated by where the cursor stands and then
 * handled as named commands. The screen can only be left, or the team changed, once no place is
 * EMPTY.
 */
#include "Global/src/fe/overlays/PKEditLines.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBSort.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/sound/SFXManager.h"

// Uids of the skaters who were outside the line-up when the screen opened during a match. It is
// static, so the constructor rewrites every entry, with EMPTY where there is nobody to bar.
uint16_t cPKEditLines::gListUndressedPlayer[ROSTER_SLOTS];

namespace {

const char* const kLineTypeNames[cPKEditLines::NUM_LINE_TYPES] = {"LINETYPE1", "LINETYPE2", "LINETYPE3",
                                                                  "LINETYPE4", "LINETYPE5", "LINETYPE6",
                                                                  "LINETYPE7", "LINETYPE8"};

bool InMatch()
{
    return pFEManager != nullptr && (pFEManager->mContext & eFE_IN_GAME) != 0;
}

eFE_AREAS Area()
{
    return pFEManager != nullptr ? pFEManager->mFEArea : eFE_NO_AREA;
}

// The engine message from the screen's package to one of its objects.
void Tell(FEngine* engine, FEPackage* package, FEObject* target, unsigned message)
{
    if (engine != nullptr && package != nullptr && target != nullptr)
        engine->QueueMessage(message, nullptr, package, target, 0);
}

// True when the test holds for any of the line-up's nineteen places.
template <class Test>
bool AnySlot(const tFELineup& lineup, Test test)
{
    for (const tFEForwardLine& line : lineup.forwards)
        for (uint16_t id : line.skaters)
            if (test(id))
                return true;
    for (const tFEDefenseLine& pair : lineup.defense)
        for (uint16_t id : pair.skaters)
            if (test(id))
                return true;
    return test(lineup.goalie);
}

}  // namespace

// ---------------------------------------------------------------------------
// A row

void cLinePlayerDesc::SetEmpty(bool blank)
{
    screens::ShowText(m_pPosition, blank ? "" : "--");
    screens::ShowText(m_pName, blank ? "" : "Empty slot");
    screens::ShowText(m_pRating, blank ? "" : "--");
}

void cLinePlayerDesc::SetText(tFEPlayer* pPlayer)
{
    if (pPlayer == nullptr) {
        SetEmpty(false);
        return;
    }
    // A row of the free list shows the player's own position and side; the rows of a line pass
    // those of the place instead.
    SetText(pPlayer, pPlayer->position, pPlayer->leftRight);
}

// The label follows the given position and not the player's, so a defenseman put at centre reads
// "C ". A nonzero hand means the right side: a wing with hand 1 is "RW", with hand 0 "LW". Any
// position other than centre, wing or defence is labelled as a goalie.
void cLinePlayerDesc::SetText(tFEPlayer* pPlayer, unsigned char position, unsigned char hand)
{
    if (pPlayer == nullptr) {
        SetEmpty(false);
        return;
    }
    const char* label = "G ";
    if (position == eCENTER)
        label = "C ";
    else if (position == eWING)
        label = hand ? "RW" : "LW";
    else if (position == eDEFENSE)
        label = hand ? "RD" : "LD";
    screens::ShowText(m_pPosition, label);
    char text[64];
    std::snprintf(text, sizeof text, "%d %s %s", pPlayer->jerseyNum, pPlayer->initial, pPlayer->lastName);
    screens::ShowText(m_pName, text);
    std::snprintf(text, sizeof text, "%d", GetAttribute(pPlayer, eFE_OVERALL));
    screens::ShowText(m_pRating, text);
}

// ---------------------------------------------------------------------------
// The screen

cPKEditLines::cPKEditLines(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), m_pLineTypes(), m_iInGameSelectedTeam(0), m_bDisplayGoaliesOnly(0),
      m_bRosterBarSelected(0), m_iCurrentLineType(0), m_iCurrentLinePlayer(0), m_iCurrentRoster(0),
      m_iFirstVisibleRoster(0), m_iNumLineIndices(0), m_pLineIndices(nullptr), m_pFePackage(nullptr),
      m_uTeamIndex(0), m_uRosterIndices(), m_iNumRosterIndices(0), m_bArrowUp(0), m_bArrowDown(0),
      m_bEnabledTeamSelection(0), mbAsked(0)
{
    m_pFePackage = screens::OwnPackage(*this);
    // Outside the hubs SetupScreen leaves m_uTeamIndex as it finds it, so the options area has to
    // take its team from the scratch record before that call. An index out of range falls back to
    // team 0.
    if (Area() == eFE_OPTIONS && !InMatch())
        m_uTeamIndex = mScratchData.teamIndex < NUM_TEAMS ? mScratchData.teamIndex : 0;
    // SetupScreen settles which team is edited, so it must run before the roster is read. The
    // barred skaters must in turn be known before SetLineType, which builds the first free list
    // and leaves them out of it.
    SetupScreen();
    // The skaters out of the line-up as the screen opens stay out of it.
    const tFERoster* roster = GetRoster(m_uTeamIndex);
    for (int slot = 0; slot < ROSTER_SLOTS; ++slot) {
        gListUndressedPlayer[slot] = EMPTY;
        if (!InMatch() || roster == nullptr)
            continue;
        tFEPlayer* p = PlayerOfIndex(roster->players[slot]);
        if (p != nullptr && p->position != eGOALIE && !InLine(p->uid))
            gListUndressedPlayer[slot] = p->uid;
    }
    SetLineType(0);
    if (InMatch()) {
        SetString("goalies_header", str_GOALIE_IN_NET);
        screens::PlayScript(FindObject("edit_lines_menu"), "in game position");
    }
}

cPKEditLines::~cPKEditLines()
{
    // The line-up was already changed while editing; what remains at closing is to carry its
    // goalie over to the running match.
    if (InMatch())
        PutLineupGoalieInNet();
    if (Area() == eFE_FRANCHISE)
        ShowTaskOnHud();
}

// The team keeps its goalie as a slot number in the roster, while the line-up keeps a uid. The
// roster is searched to turn one into the other: a goalie found at players[17] gives 17. If the
// uid is not on the roster, nothing changes.
void cPKEditLines::PutLineupGoalieInNet()
{
    // With no goalie in the line-up the one in net stays.
    const tFELineup* lineup = Lineup();
    tTeam* team = m_iInGameSelectedTeam == 1 ? pAway : pHome;
    const tFERoster* roster = GetRoster(m_uTeamIndex);
    if (lineup == nullptr || team == nullptr || roster == nullptr || lineup->goalie == EMPTY)
        return;
    for (int slot = 0; slot < ROSTER_SLOTS; ++slot) {
        const tFEPlayer* p = PlayerOfIndex(roster->players[slot]);
        if (p != nullptr && p->uid == lineup->goalie)
            team->m_nCurrentGoalieRosterIndex = slot;
    }
}

void cPKEditLines::ShowTaskOnHud()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    if (db == nullptr || db->mTaskTracker == nullptr || manager == nullptr)
        return;
    // Only the display's own text: never a namesake in another screen.
    FEPackage* hud = manager->FindFEPackage("hud_team_display.fng");
    FEString* text = hud != nullptr ? screens::AsString(hud->FindObjectByName("TASK HUD TEXT")) : nullptr;
    if (text == nullptr)
        return;
    char task[256] = "";
    db->mTaskTracker->GetTaskDescription(task, sizeof task, false, true, true, true);
    text->GetWideStringToModify().ConvertToSpecial(task);
}

// Tells whether the hub of this area runs the given team. In the playoff area a bracket decides
// when the data tree is of the playoff type, otherwise the season does; areas without such a hub
// answer false.
bool cPKEditLines::PlaysInHub(eFE_AREAS area, unsigned team)
{
    const cDBSeason* season = cDBSeason::mDBSeasonInstance;
    const cDBDataTree* tree = cDBDataTree::mDBDataTreeInstance;
    switch (area) {
    case eFE_PLAYOFF:
        if (tree != nullptr && cDBDataTree::mType == eTourney_PLAYOFF) {
            // A bracket of fewer teams leaves its last places unset.
            const int place = tree->GetBracketIndex(team);
            // With a mTeamCount of 8, places 0 to 7 count as taking part; a negative place or 8
            // and above does not.
            return place >= 0 && static_cast<unsigned>(place) < tree->mTeamCount;
        }
        return season != nullptr && season->IsTeamInSeason(team);
    case eFE_SEASON:
        return season != nullptr && season->IsTeamInSeason(team);
    default:
        return false;
    }
}

tFELineup* cPKEditLines::Lineup() const
{
    cDBLineups* lineups = cDBLineups::mspInstance;
    return lineups != nullptr ? lineups->GetLineup(m_uTeamIndex) : nullptr;
}

tFEPlayer* cPKEditLines::PlayerOfIndex(uint16_t index) const
{
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    return players != nullptr && index != EMPTY ? players->GetPlayer(index) : nullptr;
}

// Searches only the edited team's roster, because line-up places hold uids and GetPlayer wants an
// index. The result is null for EMPTY and for a uid that is not on this roster, and both are then
// drawn as an empty slot.
tFEPlayer* cPKEditLines::PlayerOfUid(uint16_t uid) const
{
    const tFERoster* roster = GetRoster(m_uTeamIndex);
    for (int slot = 0; roster != nullptr && uid != EMPTY && slot < ROSTER_SLOTS; ++slot) {
        tFEPlayer* p = PlayerOfIndex(roster->players[slot]);
        if (p != nullptr && p->uid == uid)
            return p;
    }
    return nullptr;
}

bool cPKEditLines::InLine(uint16_t uid) const
{
    const tFELineup* lineup = Lineup();
    // EMPTY is turned away first, since it would otherwise match a place that nobody fills.
    return lineup != nullptr && uid != EMPTY && AnySlot(*lineup, [uid](uint16_t id) { return id == uid; });
}

bool cPKEditLines::IsPlayerDressed(unsigned short id) const
{
    for (uint16_t undressed : gListUndressedPlayer)
        if (undressed == id)
            return false;
    return true;
}

// One EMPTY place is enough, the goalie's included. A team without a line-up counts as complete,
// so the user is not held on the screen by it.
bool cPKEditLines::IsLinesIncomplete() const
{
    const tFELineup* lineup = Lineup();
    return lineup != nullptr && AnySlot(*lineup, [](uint16_t id) { return id == EMPTY; });
}

void cPKEditLines::Send(const char* message, FEObject* target)
{
    FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr;
    FEPackage* own = screens::OwnPackage(*this);
    if (engine == nullptr || own == nullptr)
        return;
    // Without a target the message goes to the package and its targets together, which is how the
    // cursor, arrow and overlay messages are sent.
    engine->QueueMessage(FEHashUpper(message), nullptr, own,
                         target != nullptr ? target : FEMsgTarget(FE_MsgPackageAndTargets), 0);
}

void cPKEditLines::SendNumbered(const char* message, int digit)
{
    char name[32];
    // The digit is kept within 1 to 9, so the name always ends in a single figure: 0 gives
    // "select_player_1" and 12 gives "select_player_9".
    std::snprintf(name, sizeof name, "%s%d", message, digit < 1 ? 1 : digit > 9 ? 9 : digit);
    Send(name);
}

void cPKEditLines::ArrowsScript(const char* script)
{
    if (m_bEnabledTeamSelection && !InMatch())
        screens::PlayScript(FindObject("select_team_arrows"), script);
}

// m_bRosterBarSelected is what PadMeaning reads to interpret the pads, so the cursor must move
// through this method and CursorInRoster for the two to agree.
void cPKEditLines::CursorInLine()
{
    m_bRosterBarSelected = 0;
    ArrowsScript("flash");
}

void cPKEditLines::CursorInRoster()
{
    m_bRosterBarSelected = 1;
    ArrowsScript("Disable_team_selection");
}

// Finds the screen's objects and decides which team is edited. It runs on opening and again after
// each change of team, so the permission to change teams is cleared and worked out anew each time.
void cPKEditLines::SetupScreen()
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TRIGGER);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TRIGGER);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_GEN_SELECT);
    SetButtonSound(ePKS_BACK, ET_SE_MENU_GEN_BACK);
    SetButtonSound(ePKS_L_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
    SetButtonSound(ePKS_R_TRIGGER, ET_SE_MENU_FRA_MAN_CHANGE_LINES);
    FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr;
    for (int t = 0; t < NUM_LINE_TYPES; ++t)
        m_pLineTypes[t] = FindObject(kLineTypeNames[t]);
    for (int r = 0; r < NUM_ROWS; ++r) {
        char name[32];
        cLinePlayerDesc* rows[2] = {&m_LinePlayers[r], &m_VisibleRosterPlayers[r]};
        const char* const kinds[2][4] = {{"grpLinePlayer", "txtLinePos", "txtLineName", "txtLineRating"},
                                         {"grpRoster", "txtRosterPos", "txtRosterName", "txtRosterRating"}};
        for (int k = 0; k < 2; ++k) {
            cLinePlayerDesc& d = *rows[k];
            d.m_pFEng = engine;
            d.m_pFePackage = m_pFePackage;
            // Objects are numbered from 1 and rows from 0: row 0 of the line is "grpLinePlayer1"
            // with "txtLinePos1", "txtLineName1" and "txtLineRating1".
            std::snprintf(name, sizeof name, "%s%d", kinds[k][0], r + 1);
            d.m_pGroup = FindObject(name);
            std::snprintf(name, sizeof name, "%s%d", kinds[k][1], r + 1);
            d.m_pPosition = screens::AsString(FindObject(name));
            std::snprintf(name, sizeof name, "%s%d", kinds[k][2], r + 1);
            d.m_pName = screens::AsString(FindObject(name));
            std::snprintf(name, sizeof name, "%s%d", kinds[k][3], r + 1);
            d.m_pRating = screens::AsString(FindObject(name));
        }
    }
    cDBGame* db = cDBGame::mDBGameInstance;
    m_bEnabledTeamSelection = 0;
    if (InMatch()) {
        screens::PlayScript(FindObject("Team_Info"), "Disappear");
        const tGameData* data = db != nullptr ? db->GetGameData() : nullptr;
        // The side of the pad that paused decides whose lines are edited. A pad index of 8 or
        // more, or missing game data, falls back to the home team.
        const bool away = data != nullptr && g_iPausedPadIndex < 8 && data->padSides[g_iPausedPadIndex] == eAWAY;
        m_iInGameSelectedTeam = away ? 1 : 0;
        if (db != nullptr)
            m_uTeamIndex = db->mGameTeams[away ? eAWAY : eHOME];
    } else {
        switch (Area()) {
        case eFE_SEASON:
        case eFE_PLAYOFF:
            // The hubs hand their club over in the scratch record; a club
            // the hub does not run is not theirs to edit.
            if (PlaysInHub(Area(), mScratchData.teamIndex))
                m_uTeamIndex = mScratchData.teamIndex;
            break;
        case eFE_FRANCHISE:
            if (mScratchData.teamIndex < NUM_TEAMS)
                m_uTeamIndex = mScratchData.teamIndex;
            break;
        default:
            // Only here may the user step between teams, and m_uTeamIndex is deliberately not
            // assigned: ChangeTeam has just set it before calling this method again.
            m_bEnabledTeamSelection = 1;
            break;
        }
        if (tFETeam* team = GetTeam(m_uTeamIndex)) {
            SetString("Team_City", team->city);
            SetLogo("TEAM LOGO", team);
        }
    }
    if (!m_bEnabledTeamSelection)
        screens::PlayScript(FindObject("select_team_arrows"), "Disappear");
}

// Turns a row on the screen into a place in the stored line. Forward lines keep the centre in
// place 0, so row 0 reads place 1, row 1 reads place 0 and row 2 reads place 2. Pairs and the
// goalie are shown in stored order. Reading and writing must both go through this, or a choice
// would land on the wrong wing or centre.
int cPKEditLines::Slot(int row) const
{
    // A forward line shows its wings either side of the centre.
    if (m_iCurrentLineType < 4)
        return row == 0 ? 1 : row == 1 ? 0 : 2;
    return row;
}

void cPKEditLines::ShowLineRows()
{
    for (int r = 0; r < NUM_ROWS; ++r) {
        cLinePlayerDesc& row = m_LinePlayers[r];
        if (r >= m_iNumLineIndices) {
            // A pair uses two rows and the goalie one, so the rows left over are blanked and
            // disabled instead of reading "Empty slot".
            row.SetEmpty(true);
            Tell(row.m_pFEng, m_pFePackage, row.m_pGroup, FEMsg_ButtonDisable);
            continue;
        }
        tFEPlayer* p = m_pLineIndices != nullptr ? PlayerOfUid(m_pLineIndices[Slot(r)]) : nullptr;
        // Rows 0, 1 and 2 of a forward line are labelled LW, C and RW. In a pair the row number
        // itself serves as the side: row 0 is LD and row 1 is RD.
        if (m_iCurrentLineType < 4)
            row.SetText(p, r == 1 ? eCENTER : eWING, r == 2 ? 1 : 0);
        else if (m_iCurrentLineType < GOALIE_LINE)
            row.SetText(p, eDEFENSE, static_cast<unsigned char>(r));
        else
            row.SetText(p);
        if (r != m_iCurrentLinePlayer)
            Tell(row.m_pFEng, m_pFePackage, row.m_pGroup, FEMsg_ButtonUnhighlight);
    }
}

// Shows another line: types 0 to 3 are the forward lines, those from 4 up to GOALIE_LINE the
// defence pairs, and GOALIE_LINE the goalie. An out-of-range type becomes 0. Besides moving the
// highlight it sets m_pLineIndices and m_iNumLineIndices, which the row drawing, the cursor limits
// and the accept step all rely on.
void cPKEditLines::SetLineType(int type)
{
    FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr;
    if (type < 0 || type >= NUM_LINE_TYPES)
        type = 0;
    // The old type is unhighlighted first, so choosing the type already shown still leaves it
    // highlighted.
    Tell(engine, m_pFePackage, m_pLineTypes[m_iCurrentLineType], FEMsg_ButtonUnhighlight);
    Tell(engine, m_pFePackage, m_pLineTypes[type], FEMsg_ButtonHighlight);
    m_iCurrentLineType = type;
    tFELineup* lineup = Lineup();
    // This must be set before SetLinePlayer below, which uses it to list either goalies or
    // skaters.
    m_bDisplayGoaliesOnly = type == GOALIE_LINE;
    if (lineup == nullptr) {
        m_pLineIndices = nullptr;
        m_iNumLineIndices = 0;
    } else if (type < 4) {
        m_pLineIndices = lineup->forwards[type].skaters;
        m_iNumLineIndices = 3;
    } else if (type < GOALIE_LINE) {
        m_pLineIndices = lineup->defense[type - 4].skaters;
        m_iNumLineIndices = 2;
    } else {
        // The single goalie place is treated as an array of one, so the code that reads and writes
        // rows needs no special case.
        m_pLineIndices = &lineup->goalie;
        m_iNumLineIndices = 1;
        for (uint16_t& entry : m_uRosterIndices)
            entry = EMPTY;
    }
    // SetLinePlayer comes first because ShowLineRows unhighlights each used row other than
    // m_iCurrentLinePlayer.
    SetLinePlayer(0);
    ShowLineRows();
}

// Moves the cursor within the line and builds the list of free players afresh from the roster,
// with the roster cursor back at the top. Calling it again with the same row is how the list is
// refreshed after the line-up has changed.
void cPKEditLines::SetLinePlayer(int row)
{
    FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr;
    if (row < 0 || row >= NUM_ROWS)
        row = 0;
    Tell(engine, m_pFePackage, m_LinePlayers[m_iCurrentLinePlayer].m_pGroup, FEMsg_ButtonUnhighlight);
    Tell(engine, m_pFePackage, m_LinePlayers[row].m_pGroup, FEMsg_ButtonHighlight);
    m_iCurrentLinePlayer = row;

    m_iNumRosterIndices = 0;
    const tFERoster* roster = GetRoster(m_uTeamIndex);
    for (int slot = 0; roster != nullptr && slot < ROSTER_SLOTS; ++slot) {
        const uint16_t index = roster->players[slot];
        const tFEPlayer* p = PlayerOfIndex(index);
        // Goalies are offered only for the goalie's place and skaters only for the others. Among
        // skaters the position does not matter: a defenseman may be put in a forward line.
        if (p == nullptr || (p->position == eGOALIE) != (m_bDisplayGoaliesOnly != 0))
            continue;
        if (InMatch() && !m_bDisplayGoaliesOnly && !IsPlayerDressed(p->uid))
            continue;
        // Anyone already in a line is left out, which keeps one player from being chosen for two
        // places.
        if (InLine(p->uid))
            continue;
        m_uRosterIndices[m_iNumRosterIndices++] = index;
    }
    // The tail is cleared so that no index of an earlier, longer list stays behind the new count.
    for (int k = m_iNumRosterIndices; k < ROSTER_SLOTS; ++k)
        m_uRosterIndices[k] = EMPTY;
    m_iCurrentRoster = 0;
    m_iFirstVisibleRoster = 0;
    SetRoster(0);
    // m_iCurrentRoster was reset above, so SetRoster no longer knows which row was highlighted
    // before; the rows below the first are therefore all unhighlighted here.
    for (int r = 1; r < NUM_ROWS; ++r)
        Tell(engine, m_pFePackage, m_VisibleRosterPlayers[r].m_pGroup, FEMsg_ButtonUnhighlight);
}

// Orders the free list by overall rating, best first. The sorter works on the whole team, so its
// result is walked in order and only players found in the list are kept. EMPTY entries match
// nobody and so end up behind the players, while the count stays the same.
void cPKEditLines::SortRostersPlayers()
{
    int valid = 0;
    for (int k = 0; k < m_iNumRosterIndices; ++k)
        valid += m_uRosterIndices[k] != EMPTY ? 1 : 0;
    if (valid <= 1)
        return;
    // Once acquired, the sorter is released on every path: the breaks in the loop below leave only
    // the loop.
    cDBSort* sorter = cDBSort::Acquire();
    if (sorter == nullptr)
        return;
    // The goalies' list sorts the goalies: among the skaters it would find
    // none of them.
    sorter->Sort(m_uTeamIndex, m_bDisplayGoaliesOnly ? eGOALIE_TYPE : ePLAYER_TYPE, eSORT_ATTRIBUTE_OVERALL,
                 eSEASON_LEAGUE);
    uint16_t sorted[ROSTER_SLOTS];
    int n = 0;
    for (unsigned k = 0; n < ROSTER_SLOTS; ++k) {
        tFEPlayer* p = sorter->GetPlayer(k, eDESCENDANT);
        if (p == nullptr)
            break;
        for (int e = 0; e < m_iNumRosterIndices; ++e) {
            const tFEPlayer* listed = PlayerOfIndex(m_uRosterIndices[e]);
            // The sorter hands out players while the list holds indices, so the two are matched by
            // uid and the index is what gets stored.
            if (listed != nullptr && listed->uid == p->uid) {
                sorted[n++] = m_uRosterIndices[e];
                break;
            }
        }
    }
    cDBSort::Release();
    for (int e = 0; e < m_iNumRosterIndices; ++e)
        m_uRosterIndices[e] = e < n ? sorted[e] : EMPTY;
}

// Moves the cursor in the free list, scrolls the window to keep it visible and redraws the rows.
// It also sorts and pads the list, so m_iNumRosterIndices can grow here. A negative entry becomes
// 0, but callers must keep the upper end in range.
void cPKEditLines::SetRoster(int entry)
{
    FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr;
    const int visible = m_iCurrentRoster - m_iFirstVisibleRoster;
    if (visible >= 0 && visible < NUM_ROWS)
        Tell(engine, m_pFePackage, m_VisibleRosterPlayers[visible].m_pGroup, FEMsg_ButtonUnhighlight);
    if (entry < 0)
        entry = 0;
    m_iCurrentRoster = entry;
    // The window moves only as far as needed: with the first visible entry at 0, going to entry
    // NUM_ROWS makes it 1, which puts the cursor on the last row.
    if (entry < m_iFirstVisibleRoster)
        m_iFirstVisibleRoster = entry;
    else if (entry - m_iFirstVisibleRoster >= NUM_ROWS)
        m_iFirstVisibleRoster = entry - (NUM_ROWS - 1);
    SortRostersPlayers();

    // An empty entry at the end empties the slot it is chosen for.
    bool hasEmpty = false;
    for (int e = 0; e < m_iNumRosterIndices; ++e)
        hasEmpty = hasEmpty || m_uRosterIndices[e] == EMPTY;
    // The added entry is found again by the test above on the next call, so repeated cursor moves
    // do not add more of them.
    if (!hasEmpty && m_iNumRosterIndices < ROSTER_SLOTS)
        m_uRosterIndices[m_iNumRosterIndices++] = EMPTY;
    // A short list is filled up to the height of the window, so the cursor can reach each visible
    // row.
    if (m_iNumRosterIndices < NUM_ROWS) {
        for (int e = m_iNumRosterIndices; e < NUM_ROWS; ++e)
            m_uRosterIndices[e] = EMPTY;
        m_iNumRosterIndices = NUM_ROWS;
    }
    for (int r = 0; r < NUM_ROWS; ++r) {
        const int e = m_iFirstVisibleRoster + r;
        tFEPlayer* p = e < m_iNumRosterIndices ? PlayerOfIndex(m_uRosterIndices[e]) : nullptr;
        if (p != nullptr)
            m_VisibleRosterPlayers[r].SetText(p);
        else
            m_VisibleRosterPlayers[r].SetEmpty(m_bDisplayGoaliesOnly != 0);
    }
    const int shown = m_iCurrentRoster - m_iFirstVisibleRoster;
    if (shown >= 0 && shown < NUM_ROWS)
        Tell(engine, m_pFePackage, m_VisibleRosterPlayers[shown].m_pGroup, FEMsg_ButtonHighlight);

    const uint8_t up = m_iFirstVisibleRoster > 0;
    // The arrow messages go out only when the state changes, not on each cursor move.
    if (up != m_bArrowUp)
        Send(up ? "ScrollUpEnable" : "ScrollUpDisable");
    m_bArrowUp = up;
    const uint8_t down = m_iNumRosterIndices - m_iFirstVisibleRoster > NUM_ROWS;
    if (down != m_bArrowDown)
        Send(down ? "ScrollDownEnable" : "ScrollDownDisable");
    m_bArrowDown = down;
}

// Returns the position in the free list of the best-rated skater of the wanted kind, or -1. Equal
// ratings keep the earlier entry. If there is none and searchPlayerType is false, the other kind
// is tried with the flag set to true, so the two kinds cannot go on calling each other.
int cPKEditLines::BestAvailable(bool defence, bool searchPlayerType)
{
    int best = -1;
    unsigned bestRating = 0;
    for (int e = 0; e < m_iNumRosterIndices; ++e) {
        tFEPlayer* p = PlayerOfIndex(m_uRosterIndices[e]);
        if (p == nullptr || p->position == eGOALIE || (p->position == eDEFENSE) != defence)
            continue;
        const unsigned rating = GetAttribute(p, eFE_OVERALL);
        if (rating > bestRating) {
            bestRating = rating;
            best = e;
        }
    }
    if (best < 0 && !searchPlayerType)
        return defence ? GetBestRatedForwardAvailable(true) : GetBestRatedDefenseAvailable(true);
    return best;
}

int cPKEditLines::GetBestRatedForwardAvailable(bool searchPlayerType)
{
    return BestAvailable(false, searchPlayerType);
}

int cPKEditLines::GetBestRatedDefenseAvailable(bool searchPlayerType)
{
    return BestAvailable(true, searchPlayerType);
}

void cPKEditLines::BackToTheFirstRow()
{
    m_iCurrentLinePlayer = 0;
    m_iCurrentRoster = 0;
    SetLineType(0);
    SetRoster(0);
    Send("select_player_1");
    CursorInLine();
}

// Fills the empty skater places with the best free players, taking places in stored order, so the
// first line gets the first pick. Filled places are kept, and the goalie's place is not touched.
// It uses the free list as its working pool, so the caller has to rebuild the list and redraw the
// rows afterwards.
void cPKEditLines::DoAutoCompleteLogic()
{
    // This rebuilds the free list for the first line, so it has to come before the pool is
    // gathered into the same array.
    BackToTheFirstRow();
    tFELineup* lineup = Lineup();
    if (lineup == nullptr)
        return;
    // Every skater not in a line is offered, whatever line is shown.
    m_iNumRosterIndices = 0;
    const tFERoster* roster = GetRoster(m_uTeamIndex);
    for (int slot = 0; roster != nullptr && slot < ROSTER_SLOTS; ++slot) {
        const tFEPlayer* p = PlayerOfIndex(roster->players[slot]);
        if (p != nullptr && p->position != eGOALIE && !InLine(p->uid) && (!InMatch() || IsPlayerDressed(p->uid)))
            m_uRosterIndices[m_iNumRosterIndices++] = roster->players[slot];
    }
    auto fill = [&](uint16_t& slot, bool defence) {
        if (slot != EMPTY)
            return;
        const int e = defence ? GetBestRatedDefenseAvailable(false) : GetBestRatedForwardAvailable(false);
        if (e < 0)
            return;
        // The pool holds an index but the place needs the uid. Clearing the entry takes the player
        // out of the pool, so the next place cannot pick the same one.
        slot = PlayerOfIndex(m_uRosterIndices[e])->uid;
        m_uRosterIndices[e] = EMPTY;
    };
    // Forwards are filled before the pairs, so when no free forward is left, a defenseman can go
    // to a forward place before the pairs are served.
    for (tFEForwardLine& line : lineup->forwards)
        for (uint16_t& id : line.skaters)
            fill(id, false);
    for (tFEDefenseLine& pair : lineup->defense)
        for (uint16_t& id : pair.skaters)
            fill(id, true);
}

// Gives the command a pad message stands for, or null if it is not a pad message or has no meaning
// here. While the cursor is in the free list, left and right have none, and back returns to the
// line instead of leaving the screen.
const char* cPKEditLines::PadMeaning(unsigned message) const
{
    const bool roster = m_bRosterBarSelected != 0;
    if (message == FEHashUpper("Pad_Up"))
        return roster ? "DecRoster" : "DecLinePlayer";
    if (message == FEHashUpper("Pad_Down"))
        return roster ? "IncRoster" : "IncLinePlayer";
    if (message == FEHashUpper("Pad_Left"))
        return roster ? nullptr : "LineTypeDec";
    if (message == FEHashUpper("Pad_Right"))
        return roster ? nullptr : "LineTypeInc";
    if (message == FEHashUpper("Pad_Accept"))
        return roster ? "LineListActive" : "RosterListActive";
    if (message == FEHashUpper("Pad_Back"))
        return roster ? "LineListActive" : "Attempt_Quit";
    if (message == FEHashUpper("Pad_LTrigger"))
        return "ViewPreviousTeamMsg";
    if (message == FEHashUpper("Pad_RTrigger"))
        return "ViewNextTeamMsg";
    if (message == FEHashUpper("Pad_Button0"))
        return "EDIT LINES HELP";
    return nullptr;
}

void cPKEditLines::Ask()
{
    // Marks the question as this screen's own; NotificationMessage ignores an accept from the
    // overlay without it.
    mbAsked = 1;
    Send("Show Message Overlay");
    SetOverlayMessage(eOverlay_1A, str_LINECHANGE_INCOMPLETE);
}

void cPKEditLines::ChangeTeam(int step)
{
    // NUM_TEAMS is added so that a step of -1 wraps properly in unsigned arithmetic: from team 0
    // it gives NUM_TEAMS - 1, and a step of 1 from the last team gives 0.
    m_uTeamIndex = (m_uTeamIndex + NUM_TEAMS + static_cast<unsigned>(step)) % NUM_TEAMS;
    m_iCurrentLinePlayer = 0;
    SetupScreen();
    SetLineType(0);
    Send("select_player_1");
    CursorInLine();
    Send("switchToGrpLine");
}

void cPKEditLines::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned INC_LINE_PLAYER = FEHashUpper("IncLinePlayer");
    static const unsigned DEC_LINE_PLAYER = FEHashUpper("DecLinePlayer");
    static const unsigned INC_ROSTER = FEHashUpper("IncRoster");
    static const unsigned DEC_ROSTER = FEHashUpper("DecRoster");
    static const unsigned LINE_TYPE_INC = FEHashUpper("LineTypeInc");
    static const unsigned LINE_TYPE_DEC = FEHashUpper("LineTypeDec");
    static const unsigned ROSTER_ACCEPT = FEHashUpper("RosterSelectAccept");
    static const unsigned ROSTER_CANCEL = FEHashUpper("RosterSelectCancel");
    static const unsigned LINE_LIST_ACTIVE = FEHashUpper("LineListActive");
    static const unsigned ROSTER_LIST_ACTIVE = FEHashUpper("RosterListActive");
    static const unsigned NEXT_TEAM = FEHashUpper("ViewNextTeamMsg");
    static const unsigned PREVIOUS_TEAM = FEHashUpper("ViewPreviousTeamMsg");
    static const unsigned OVERLAY_ACTIVE = FEHashUpper("evg_overlay_1a_active");
    static const unsigned ATTEMPT_QUIT = FEHashUpper("Attempt_Quit");
    static const unsigned HELP = FEHashUpper("EDIT LINES HELP");
    static const unsigned OVERLAY_ACCEPT = FEHashUpper("Overlay_Pad_Accept");
    const bool own = screens::FromOwnPackage(*this, pPackage);
    // The question's answer comes from the box over the screen.
    if (Message == OVERLAY_ACCEPT) {
        // Only the answer to this screen's own question.
        if (!mbAsked)
            return;
        mbAsked = 0;
        DoAutoCompleteLogic();
        // The filling used up the free list and drew nothing, so the first line is set up again
        // from the completed line-up.
        BackToTheFirstRow();
        return;
    }
    if (Message == OVERLAY_ACTIVE) {
        SetOverlayMessage(eOverlay_1A, str_LINECHANGE_INCOMPLETE);
        return;
    }
    if (!own)
        return;
    // Our package hands the pads on as they are: the cursor's place says
    // what they mean.
    if (const char* meant = PadMeaning(Message)) {
        // In the free list accept and back take two steps: first the choice is stored or dropped,
        // then the translated command brings the cursor back to the line. The command names are
        // not pad names, so the nested calls go straight to the branches below.
        if (Message == FEHashUpper("Pad_Accept") && m_bRosterBarSelected)
            NotificationMessage(ROSTER_ACCEPT, nullptr, 0, pPackage);
        else if (Message == FEHashUpper("Pad_Back") && m_bRosterBarSelected)
            NotificationMessage(ROSTER_CANCEL, nullptr, 0, pPackage);
        NotificationMessage(FEHashUpper(meant), nullptr, 0, pPackage);
        return;
    }
    if (Message == INC_LINE_PLAYER || Message == DEC_LINE_PLAYER) {
        const int next = m_iCurrentLinePlayer + (Message == INC_LINE_PLAYER ? 1 : -1);
        // The cursor stops at either end of the line, at row 2 of a forward line or row 1 of a
        // pair, while the line types further down wrap around.
        if (next < 0 || next >= m_iNumLineIndices) {
            RejectButtonSoundPadMask(Message == INC_LINE_PLAYER ? ePKS_DOWN : ePKS_UP, 0xFFu, 0);
            return;
        }
        SetLinePlayer(next);
        SendNumbered("select_player_", next + 1);
        CursorInLine();
    } else if (Message == INC_ROSTER || Message == DEC_ROSTER) {
        const int next = m_iCurrentRoster + (Message == INC_ROSTER ? 1 : -1);
        // The goalies' list has no cursor movement, so accepting there takes its first entry, the
        // best-rated goalie not in the line-up.
        if (m_bDisplayGoaliesOnly || next < 0 || next >= m_iNumRosterIndices) {
            RejectButtonSoundPadMask(Message == INC_ROSTER ? ePKS_DOWN : ePKS_UP, 0xFFu, 0);
            return;
        }
        SetRoster(next);
        SendNumbered("select_roster_", next - m_iFirstVisibleRoster + 1);
        CursorInRoster();
    } else if (Message == LINE_TYPE_INC || Message == LINE_TYPE_DEC) {
        m_iCurrentLinePlayer = 0;
        Send("select_player_1");
        CursorInLine();
        // Stepping back is done by adding NUM_LINE_TYPES - 1, which keeps the sum from going
        // negative: with eight types, 0 goes to 7 and 3 goes to 2.
        const int step = Message == LINE_TYPE_INC ? 1 : NUM_LINE_TYPES - 1;
        SetLineType((m_iCurrentLineType + step) % NUM_LINE_TYPES);
    } else if (Message == ROSTER_ACCEPT) {
        RejectButtonSoundPadMask(ePKS_ACCEPT, 0xFFu, ET_SE_MENU_SWAP);
        if (m_pLineIndices == nullptr || m_iCurrentRoster >= m_iNumRosterIndices)
            return;
        const tFEPlayer* p = PlayerOfIndex(m_uRosterIndices[m_iCurrentRoster]);
        // An empty entry stores EMPTY and so clears the place. Whoever stood there is simply
        // overwritten.
        m_pLineIndices[Slot(m_iCurrentLinePlayer)] = p != nullptr ? p->uid : EMPTY;
        ShowLineRows();
        // Rebuilds the free list for the same row: the player just placed drops out of it and the
        // one replaced can be offered again.
        SetLinePlayer(m_iCurrentLinePlayer);
    } else if (Message == ROSTER_CANCEL) {
        SetLinePlayer(m_iCurrentLinePlayer);
    } else if (Message == LINE_LIST_ACTIVE) {
        SendNumbered("select_player_", m_iCurrentLinePlayer + 1);
        CursorInLine();
    } else if (Message == ROSTER_LIST_ACTIVE) {
        SendNumbered("select_roster_", m_iCurrentRoster - m_iFirstVisibleRoster + 1);
        CursorInRoster();
    } else if (Message == NEXT_TEAM || Message == PREVIOUS_TEAM) {
        if (!m_bEnabledTeamSelection || m_bRosterBarSelected) {
            RejectButtonSoundPadMask(Message == NEXT_TEAM ? ePKS_RIGHT : ePKS_LEFT, 0xFFu, 0);
            return;
        }
        // The check comes before the team changes, because the question and the automatic filling
        // both concern the team still on the screen.
        if (IsLinesIncomplete()) {
            Ask();
            return;
        }
        ChangeTeam(Message == NEXT_TEAM ? 1 : -1);
    } else if (Message == ATTEMPT_QUIT) {
        if (IsLinesIncomplete()) {
            Ask();
        } else {
            Send("Execute_Screen_Exit");
        }
    } else if (Message == HELP) {
        Send(Area() == eFE_FRANCHISE || InMatch() ? "Show Help Franchise" : "Show Help Season");
    }
}
