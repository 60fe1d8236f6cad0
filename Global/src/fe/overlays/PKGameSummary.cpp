/*
 * Turns one stored game into two team headers and a three-column list. The area picks where
 * UpdateData looks for the game: the shared scratch record for season and franchise, the loaded
 * bracket otherwise. The result is kept in mGame, and each cell's text is drawn from it through
 * SetCellData and GetStats. In a series the triggers move the scratch record's game index and run
 * the same lookup again. GetMatchupGameCount has to run before a trigger can step, because
 * StepGame takes its range from mTotalGames.
 */
#include "Global/src/fe/overlays/PKGameSummary.h"

#include <cstdio>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/PKGameTeamStats.h"
#include "Global/src/fe/overlays/PKSummarySupport.h"
#include "Global/src/fe/overlays/PKSummaryText.h"
#include "Global/src/sound/SFXManager.h"

namespace {

constexpr unsigned NUM_COLUMNS = 3;  // away value, label, home value
constexpr size_t CELL_TEXT = 64;
// The tournament's groups play six games a matchup.
constexpr unsigned GROUP_GAMES = 6;
const char* const PLAYOFF_SUMMARY = "spn_playoff_summary.fng";

// Without a manager there is no area, so the area tests in this class all fail and UpdateData
// takes its default branch.
eFE_AREAS Area()
{
    return pFEManager ? pFEManager->mFEArea : eFE_NO_AREA;
}

// One tree instance is shared by the bracket kinds, and mType tells which kind it holds. Asking
// for the other kind gives null, so a playoff screen cannot read a round robin's games.
cDBDataTree* TreeOfType(eTourneyType type)
{
    return cDBDataTree::mType == type ? cDBDataTree::mDBDataTreeInstance : nullptr;
}

bool Played(const tFEGame* game)
{
    return game && game->outcome != tFEGame::NOT_PLAYED;
}

// Consecutive played games of the matchup from its first, at most `most`.
unsigned PlayedRun(cDBDataTree* tree, unsigned matchup, unsigned most)
{
    // The count ends at the first gap. With games 0 and 1 played, 2 unplayed and 3 played, the
    // result is 2.
    unsigned n = 0;
    while (n < most && Played(tree->GetGame(matchup, n)))
        ++n;
    return n;
}

// An object of the right name but another type counts as absent, which keeps the cast valid.
FEImage* FindImage(cPackage& screen, const char* name)
{
    FEObject* o = screen.FindObject(name);
    return o && o->Type == FE_Image ? static_cast<FEImage*>(o) : nullptr;
}

}  // namespace

cPKGameSummary::cPKGameSummary(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mTeamName{}, mNumberFont(nullptr), mHeadingFont(nullptr),
      mArrowDownImage(nullptr), mArrowUpImage(nullptr), mHomeLogo(nullptr), mAwayLogo(nullptr),
      mGameNumber(nullptr), mStatsList(nullptr), mRowIndex(0), mTotalGames(0), mGame(nullptr)
{
    // A playoff series keeps the game being looked at across its screens.
    if (Area() != eFE_PLAYOFF) {
        mScratchData.matchupIndex = 0;
        mScratchData.gameIndex = 0;
    }
    mTeamName[eHOME] = summary::FindText(*this, "HOME TEAM");
    mTeamName[eAWAY] = summary::FindText(*this, "AWAY TEAM");
    mNumberFont = summary::FindText(*this, "NUMBER");
    mHeadingFont = summary::FindText(*this, "HEADING");
    mArrowDownImage = FindImage(*this, "ARROW DOWN");
    mArrowUpImage = FindImage(*this, "ARROW UP");
    mHomeLogo = FindImage(*this, "HOME LOGO");
    mAwayLogo = FindImage(*this, "AWAY LOGO");
    // Other screens leave mGameNumber null, and UpdateData then skips the game caption.
    if (Area() == eFE_PLAYOFF || (Area() == eFE_TOURNEY && FEStricmp(GetName(), PLAYOFF_SUMMARY) == 0))
        mGameNumber = summary::FindText(*this, "Game Number");
    // The list must be stored before InitializeList, because SetCellData refuses a list that is
    // not mStatsList. The fonts must be found by now too. With mGame still null, this first fill
    // writes blank cells.
    mStatsList = summary::FindList(*this, "STATS");
    InitializeList(mStatsList);
}

cPKGameSummary::~cPKGameSummary() = default;

bool cPKGameSummary::InSeries() const
{
    return Area() == eFE_PLAYOFF || Area() == eFE_TOURNEY;
}

cDBDataTree* cPKGameSummary::Bracket() const
{
    // Any area but the tournament asks for the playoff tree, which also covers the default branch
    // of UpdateData.
    return TreeOfType(Area() == eFE_TOURNEY ? eTourney_ROUND_ROBIN : eTourney_PLAYOFF);
}

void cPKGameSummary::InitializeList(FECodeListBox* list)
{
    if (!list)
        return;
    list->SetTotalNumRows(NUM_TEAM_COMPARISON_ROWS);
    list->SetTotalNumColumns(NUM_COLUMNS);
    list->Reset();
    list->mpSelectionCallback = nullptr;
    summary::SetColumnFont(list, 0, mNumberFont, false);
    summary::SetColumnFont(list, 1, mHeadingFont, false);
    summary::SetColumnFont(list, 2, mNumberFont, false);
    // Both bounds are inclusive, so the fill goes one past visible plus buffered. With 3 visible
    // columns and 1 buffered, c runs from 0 to 4, and columns past the third get empty text.
    for (unsigned c = 0; c <= list->mulNumVisibleColumns + list->mulBufferCol; ++c)
        for (unsigned r = 0; r <= list->mulNumVisibleRows + list->mulBufferRow; ++r)
            SetCellData(list, c, r);
    list->mstSelectionColor = FEColor(0xFFFFF000u);
}

void cPKGameSummary::GetStats(eSIDES side, unsigned row, short* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Terminated first, so each return below leaves an empty text instead of whatever the caller's
    // buffer held.
    out[0] = 0;
    if (!mGame || (side != eHOME && side != eAWAY))
        return;
    char text[CELL_TEXT];
    // A false result means there is nothing to show for the row, and the cell stays empty.
    if (FormatTeamComparisonValue(mGame->gameStats[side], row, text, sizeof text))
        WidenInto(text, out, size);
}

bool cPKGameSummary::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    if (!list || list != mStatsList)
        return false;
    short text[CELL_TEXT];
    text[0] = 0;
    if (mGame) {
        switch (column) {
        case 0: GetStats(eAWAY, row, text, CELL_TEXT); break;
        case 1: WidenInto(TeamComparisonLabel(row), text, CELL_TEXT); break;
        case 2: GetStats(eHOME, row, text, CELL_TEXT); break;
        default: break;
        }
    }
    // Written even when the text is empty, so a cell from the previous game is cleared when there
    // is no game now.
    list->SetCellString(column, row, text);
    return true;
}

void cPKGameSummary::ShowTeam(int side, unsigned teamIndex)
{
    tFETeam* team = GetTeam(teamIndex);
    // The city array may be full with no terminator. The precision stops the read at its size, and
    // the extra byte here holds the terminator. A missing team gives an empty name.
    char text[sizeof team->city + 1];
    std::snprintf(text, sizeof text, "%.*s", team ? static_cast<int>(sizeof team->city) : 0, team ? team->city : "");
    summary::WriteText(mTeamName[side], text);
    FEImage* logo = side == eHOME ? mHomeLogo : mAwayLogo;
    if (!logo)
        return;
    char name[64];
    BuildRecLogoName(team, name, sizeof name);
    SetObjectImage(logo, name);
}

void cPKGameSummary::UpdateData()
{
    unsigned home = 0, away = 0;
    mGame = nullptr;
    // Season and franchise take the game pointer straight from the scratch record, while a series
    // finds its game by matchup and game index.
    switch (Area()) {
    case eFE_SEASON: {
        mGame = mScratchData.game;
        if (!mGame)
            break;
        home = mGame->homeTeam;
        away = mGame->awayTeam;
        // A game's team bytes below the league's size index the season's
        // teams; the others are table indexes already.
        if (cDBSeason* season = cDBSeason::mDBSeasonInstance) {
            if (home < cDBSeason::NUM_TEAMS)
                home = season->mTeams[home];
            if (away < cDBSeason::NUM_TEAMS)
                away = season->mTeams[away];
        }
        break;
    }
    case eFE_FRANCHISE:
        mGame = mScratchData.game;
        // Franchise team bytes are used as table indexes directly, with no mapping as in the
        // season.
        if (mGame) {
            home = mGame->homeTeam;
            away = mGame->awayTeam;
        }
        break;
    default: {
        cDBDataTree* tree = Bracket();
        mGame = tree ? tree->GetGame(mScratchData.matchupIndex, mScratchData.gameIndex) : nullptr;
        if (mGame) {
            // As in the season, a small team byte is a slot in the bracket's own team table and
            // must be mapped. A byte of MAX_TEAMS or more is used as it is.
            home = mGame->homeTeam < cDBDataTree::MAX_TEAMS ? tree->mTeams[mGame->homeTeam] : mGame->homeTeam;
            away = mGame->awayTeam < cDBDataTree::MAX_TEAMS ? tree->mTeams[mGame->awayTeam] : mGame->awayTeam;
        }
        if (mGameNumber) {
            char text[32];
            // The stored index counts from zero, so index 0 reads "game: 1".
            std::snprintf(text, sizeof text, "game: %u", static_cast<unsigned>(mScratchData.gameIndex + 1u));
            summary::WriteText(mGameNumber, text);
        }
        break;
    }
    }
    if (!mGame)
        home = away = 0;
    ShowTeam(eHOME, home);
    ShowTeam(eAWAY, away);
    // The cells read mGame, so this refill must come after the lookup above.
    if (mStatsList)
        mStatsList->FillAllCells();
}

// The count depends on area and screen. The group screen counts played games up to six, and the
// playoff screen does so up to the best-of length. In round 0 the playoff screen takes all six
// without looking at whether they were played. Other areas, or a matchup without a first game,
// give 0. The result is also kept in mTotalGames for StepGame.
unsigned cPKGameSummary::GetMatchupGameCount()
{
    const unsigned matchup = mScratchData.matchupIndex;
    unsigned count = 0;
    if (Area() == eFE_TOURNEY) {
        cDBDataTree* tree = TreeOfType(eTourney_ROUND_ROBIN);
        if (tree && tree->GetGame(matchup, 0)) {
            if (FEStricmp(GetName(), PLAYOFF_SUMMARY) != 0)
                count = PlayedRun(tree, matchup, GROUP_GAMES);
            else if (tree->mCurrentRound == 0)
                count = GROUP_GAMES;
            else
                count = PlayedRun(tree, matchup, tree->mBestOfGamesCount);
        }
    } else if (Area() == eFE_PLAYOFF) {
        cDBDataTree* tree = TreeOfType(eTourney_PLAYOFF);
        if (tree && tree->GetGame(matchup, 0))
            count = PlayedRun(tree, matchup, tree->mBestOfGamesCount);
    }
    mTotalGames = static_cast<int>(count);
    if (count >= 2)
        summary::Queue("Show Toggle");
    return count;
}

void cPKGameSummary::StepGame(bool forward, unsigned padMask)
{
    const ePKS_BUTTON_SOUNDS trigger = forward ? ePKS_R_TRIGGER : ePKS_L_TRIGGER;
    // Kept so that the end of the method can tell a real move from a search that came back to its
    // start.
    const unsigned before = mScratchData.gameIndex;
    // With a total of 0 the loop below does not run, the index stays put and the press gets the
    // reject sound.
    const unsigned total = mTotalGames > 0 ? static_cast<unsigned>(mTotalGames) : 0u;
    cDBDataTree* tree = Bracket();
    // Games not played yet are passed over; a turn round the series ends
    // the search, so a series of unplayed games cannot hold the screen.
    for (unsigned step = 0; step < total; ++step) {
        ChangeItem(forward ? 3 : 2, &mScratchData.gameIndex, total);
        // Without a tree nothing can be tested for play, so the first step is accepted.
        if (!tree || Played(tree->GetGame(mScratchData.matchupIndex, mScratchData.gameIndex)))
            break;
    }
    UpdateData();
    if (mScratchData.gameIndex == before)
        RejectButtonSoundPadMask(trigger, padMask, 0);
    else
        SetButtonSound(trigger, ET_SE_MENU_GEN_TRIGGER);
}

void cPKGameSummary::SetArrows()
{
    summary::SetScrollArrows(mStatsList, mRowIndex, mArrowUpImage, mArrowDownImage);
}

void cPKGameSummary::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage*)
{
    // "Update Summary" repeats the whole opening sequence, so a newly chosen game starts at the
    // top row. The list and mRowIndex are reset together because the arrows are worked out from
    // both.
    if (Message == FEHashUpper("Init") || Message == FEHashUpper("Update Summary")) {
        UpdateData();
        GetMatchupGameCount();
        if (mStatsList)
            mStatsList->Reset();
        mRowIndex = 0;
        SetArrows();
    } else if (Message == FEHashUpper("Summary Up")) {
        mRowIndex = summary::ScrollRows(mStatsList, mRowIndex, -1);
        SetArrows();
    } else if (Message == FEHashUpper("Summary Down")) {
        mRowIndex = summary::ScrollRows(mStatsList, mRowIndex, 1);
        SetArrows();
    } else if (Message == FEHashUpper("Leave Game Summary")) {
        summary::Leave(*this, "QUIT SUMMARY");
    } else if (InSeries() && (Message == FEHashUpper("Pad_LTrigger") || Message == FEHashUpper("Pad_RTrigger"))) {
        // Param1 carries the pad mask, which StepGame needs only for the reject sound. Outside a
        // series the triggers do nothing.
        StepGame(Message == FEHashUpper("Pad_RTrigger"), Param1);
    }
}
