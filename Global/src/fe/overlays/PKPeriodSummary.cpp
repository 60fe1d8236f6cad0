/*
 * Helpers for the period summary screens: which period to show and how to step through them,
 * period headings, penalty and goal style clock times, player and team names, and the setup of the
 * list with its scroll arrows. Periods are handled here counting from 0, while the match data
 * counts from 1. No state is kept; the answers are worked out on each call from the match database
 * and the game clock, with fallbacks when either is absent.
 */
#include "Global/src/fe/overlays/PKPeriodSummary.h"

#include <cstdio>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/overlays/PKSummarySupport.h"

namespace periodsummary {

namespace {

// The regular periods, 0 to 2; a tie-breaker match shows no others.
constexpr int LAST_REGULAR_PERIOD = 2;
// A clock in real-time mode shows full-length periods whatever their
// length in minutes.
constexpr unsigned FULL_PERIOD_SECONDS = 20 * 60;

const tGameData* Data()
{
    // The package's database pointer wins; the global instance serves only when that is null.
    const cDBGame* db = cPackage::mDBGame ? cPackage::mDBGame : cDBGame::mDBGameInstance;
    return db ? db->mGameData : nullptr;
}

}  // namespace

int CurrentPeriod()
{
    const tGameData* data = Data();
    // Turns the one-based period into a zero-based one; missing data or a stored 0 both give the
    // first period.
    const int p = data ? data->period - 1 : 0;
    return p > 0 ? p : 0;
}

bool TieBreakerMatch()
{
    const tGameData* data = Data();
    return data && data->tieBreaker == 1;
}

int OpeningPeriod()
{
    // A tie-breaker match now in period index 4 opens on index 2, the third period.
    const int p = CurrentPeriod();
    return TieBreakerMatch() && p > LAST_REGULAR_PERIOD ? LAST_REGULAR_PERIOD : p;
}

int PreviousPeriod(int shown)
{
    // Stepping back from the first period wraps to the current one. The cap comes after the wrap
    // because the wrap itself can land too high: in a tie-breaker at index 4, 0 goes to -1, then
    // 4, then 2.
    int p = shown - 1;
    if (p < 0)
        p = CurrentPeriod();
    if (TieBreakerMatch() && p > LAST_REGULAR_PERIOD)
        p = LAST_REGULAR_PERIOD;
    return p;
}

int NextPeriod(int shown)
{
    int p = shown + 1;
    if (p > CurrentPeriod())
        p = 0;
    // A second wrap is needed because the current period may lie beyond the regular ones: in a
    // tie-breaker at index 4, stepping on from 2 gives 3, which passes the first test but must
    // return to 0.
    if (TieBreakerMatch() && p > LAST_REGULAR_PERIOD)
        p = 0;
    return p;
}

void Heading(int shown, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    switch (shown) {
    case 1: std::snprintf(out, size, "SECOND PERIOD"); break;
    case 2: std::snprintf(out, size, "THIRD PERIOD"); break;
    case 3: std::snprintf(out, size, "OT"); break;
    default:
        // Index 3 is the first overtime and has no number, so index 4 reads "OT 2".
        if (shown >= 4)
            std::snprintf(out, size, "OT %d", shown - 2);
        else
            std::snprintf(out, size, "FIRST PERIOD");
        break;
    }
}

unsigned DisplayedPeriodLength()
{
    if (const tGameClock* clock = tGame::pGameClock) {
        // The running clock's period length in displayed seconds. The range check also keeps the
        // conversion to unsigned defined, and rejects NaN.
        const float length = clock->m_fDisplayRatio * clock->m_fPeriodLen;
        // A clock that runs backwards or without end has no length to count from.
        return length > 0.0f && length < 1.0e9f ? static_cast<unsigned>(length) : 0u;
    }
    const cDBGame* db = cPackage::mDBGame ? cPackage::mDBGame : cDBGame::mDBGameInstance;
    const tGameSettings* settings = db ? db->mGameSettings : nullptr;
    if (!settings)
        return 0;
    if (settings->clockType == 1 && settings->periodLength != 0)
        return FULL_PERIOD_SECONDS;
    return 60u * settings->periodLength;
}

void ElapsedTime(unsigned periodLength, unsigned shownTime, int* minutes, int* seconds)
{
    // The shown time counts down, so elapsed is length minus shown: 1200 and 754 give 446, or
    // 7:26. A shown time above the length gives 0:00 instead of wrapping.
    const unsigned e = shownTime <= periodLength ? periodLength - shownTime : 0u;
    if (minutes)
        *minutes = static_cast<int>(e / 60);
    if (seconds)
        *seconds = static_cast<int>(e % 60);
}

void PlayerOf(unsigned teamIndex, unsigned slot, int* jersey, char* name, size_t size)
{
    const tFEPlayer* p = cPackage::GetPlayer(teamIndex, slot);
    if (jersey)
        *jersey = p ? p->jerseyNum : 0;
    if (!name || size == 0)
        return;
    if (!p) {
        name[0] = 0;
        return;
    }
    // The precision limits each read to its array, so a name that fills the field without a
    // terminating zero is still read within bounds.
    std::snprintf(name, size, "%.*s %.*s", static_cast<int>(sizeof p->firstName), p->firstName,
                  static_cast<int>(sizeof p->lastName), p->lastName);
}

void TeamCity(unsigned teamIndex, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    const tFETeam* t = cPackage::GetTeam(teamIndex);
    // With no team the precision is 0 and the result is an empty string.
    std::snprintf(out, size, "%.*s", t ? static_cast<int>(sizeof t->city) : 0, t ? t->city : "");
}

void TeamFullName(unsigned teamIndex, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    const tFETeam* t = cPackage::GetTeam(teamIndex);
    std::snprintf(out, size, "%.*s", t ? static_cast<int>(sizeof t->fullName) : 0, t ? t->fullName : "");
}

void SetArrows(const FECodeListBox* list, FEObject* up, FEObject* down)
{
    if (!list)
        return;
    summary::PlayScript(up, list->mulTargetRow != 0 ? "APPEAR" : "HIDE");
    // Down appears only while rows remain below the window: with 8 visible of 12, top row 3 shows
    // it and top row 4 hides it.
    summary::PlayScript(down, list->mulTargetRow + list->mulNumVisibleRows < list->mulNumTotalRows ? "APPEAR" : "HIDE");
}

unsigned FirstFill(const FECodeListBox* list, unsigned rows)
{
    if (!list)
        return 0;
    // The visible rows plus the buffer rows, capped at the rows that exist.
    const unsigned kept = list->mulNumVisibleRows + list->mulBufferRow;
    return kept < rows ? kept : rows;
}

bool SetUpList(cPackage& screen, FECodeListBox* list, unsigned rows, FEObject* up, FEObject* down)
{
    const tGameData* data = Data();
    // In the first period there is no other period to step to, so the prompt for it is hidden.
    if (data && data->period == 1) {
        summary::PlayScript(screen.FindObject("PERIOD BUTTON"), "HIDE");
        summary::PlayScript(screen.FindObject("PERIOD TEXT"), "HIDE");
    }
    if (list) {
        list->mulFlags |= FE_CLB_NO_HIGHLIGHT;
        list->SetTotalNumColumns(1);
        list->SetTotalNumRows(rows);
    }
    if (rows == 0) {
        summary::PlayScript(up, "HIDE");
        summary::PlayScript(down, "HIDE");
    }
    if (list) {
        list->SetCurrent(0, 0);
        list->mpSelectionCallback = nullptr;
    }
    summary::Queue(rows != 0 ? "GAME_STATS_SOME" : "GAME_STATS_NONE");
    return rows != 0;
}

}  // namespace periodsummary
