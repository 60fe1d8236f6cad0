/*
 * Lists the penalties of one period as a scrolling text list, giving each penalty a block of five
 * rows: time, player, team, offence and a blank spacer. Nothing is cached per row: the row total
 * comes from counting the matching records, and each cell request walks the same records again to
 * find its penalty. Both walks must use the same period test and block length, or rows and
 * penalties fall out of step.
 */
#include "Global/src/fe/overlays/PKPenaltySummary.h"

#include <cstdio>

#include "Global/src/db/DBSummary.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlays/PKPeriodSummary.h"
#include "Global/src/fe/overlays/PKSummarySupport.h"

namespace {

constexpr unsigned CYAN = 0xFF00FFFFu;
constexpr unsigned YELLOW = 0xFFFFF000u;
constexpr unsigned WHITE = 0xFFFFFFFFu;
constexpr unsigned BLOCK_LENGTH = 5;
constexpr size_t LINE_TEXT = 128;

}  // namespace

cPKPenaltySummary::cPKPenaltySummary(const char* packageName)
    : cPKPeriodList(packageName, "Leave Penalty Summary", "QUIT PENALTY SUMMARY"), mPenaltyList(nullptr),
      mDBTeams(cDBTeams::mDBTeamssInstance)
{
    mPenaltyList = summary::FindList(*this, "List");
    Open();
}

// The record's period byte against the shown period's low eight bits.
bool cPKPenaltySummary::InShownPeriod(const tPIMSummary& pim) const
{
    // The shown period counts from 0 and the record's from 1, so shown period 0 matches records
    // marked 1.
    return pim.period == static_cast<uint8_t>(mPeriod + 1);
}

void cPKPenaltySummary::InitList()
{
    unsigned rows = 0;
    const unsigned count = mDBSummary ? mDBSummary->mPIMsSummary.mCurrentSize : 0u;
    for (unsigned i = 0; i < count; ++i)
        if (InShownPeriod(mDBSummary->GetPIM(i)))
            rows += BLOCK_LENGTH;
    FillList(mPenaltyList, rows);
}

bool cPKPenaltySummary::FindLine(unsigned row, tPIMSummary* pim, unsigned* line) const
{
    const unsigned count = mDBSummary ? mDBSummary->mPIMsSummary.mCurrentSize : 0u;
    for (unsigned i = 0; i < count; ++i) {
        const tPIMSummary p = mDBSummary->GetPIM(i);
        if (!InShownPeriod(p))
            continue;
        if (row < BLOCK_LENGTH) {
            *pim = p;
            *line = row;
            return true;
        }
        row -= BLOCK_LENGTH;
    }
    return false;
}

bool cPKPenaltySummary::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    if (!list || list != mPenaltyList)
        return false;
    if (mEmptyList)
        return true;
    // Starts empty so that the spacer line, or a row past the last penalty, is written as blank
    // text.
    char text[LINE_TEXT];
    text[0] = 0;
    tPIMSummary pim{};
    unsigned line = 0;
    unsigned colour = 0;
    bool coloured = false;
    if (FindLine(row, &pim, &line)) {
        char name[48];
        int jersey = 0;
        coloured = true;
        switch (line) {
        case 0: {
            colour = WHITE;
            int minutes = 0, seconds = 0;
            // The record holds the time the clock showed, so it is turned into time elapsed since
            // the period began.
            periodsummary::ElapsedTime(periodsummary::DisplayedPeriodLength(), pim.time, &minutes, &seconds);
            std::snprintf(text, sizeof text, str_TIME_OF_PENALTY, minutes, seconds);
            break;
        }
        case 1:
            colour = YELLOW;
            periodsummary::PlayerOf(pim.teamIndex, pim.playerIndex, &jersey, name, sizeof name);
            std::snprintf(text, sizeof text, str_PENALISED_PLAYER, jersey, name);
            break;
        case 2: {
            colour = CYAN;
            char city[40];
            periodsummary::TeamCity(pim.teamIndex, city, sizeof city);
            std::snprintf(text, sizeof text, str_PENALISED_TEAM, city);
            break;
        }
        case 3:
            colour = WHITE;
            PenaltyTextMapper::GetPenaltyText(static_cast<ePenaltyReason>(pim.reason), text, sizeof text);
            break;
        default:
            coloured = false;
            break;
        }
    }
    WriteLine(list, column, row, text, coloured ? &colour : nullptr, true);
    return true;
}

