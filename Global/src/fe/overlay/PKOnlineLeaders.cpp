/*
 * Shows the player's ranks and a scrolling leader board, fetched one after the other. Entering the
 * screen or pressing accept starts the rank download; its result, good or bad, starts the board
 * download, and that result puts mStep back to kIdle. Pad input counts only in kIdle, so a press
 * cannot start a download while another is awaited.
 */
#include "Global/src/fe/overlay/PKOnlineLeaders.h"

#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/Http.h"

namespace {

// A rank of 0 is one the server has not given yet.
void RankText(char* out, unsigned size, int rank)
{
    if (rank > 0)
        bSNPrintf(out, size, "%d", rank);
    else
        bSNPrintf(out, size, "-");
}

}  // namespace

cPKOnlineLeaders::cPKOnlineLeaders(const char* packageName)
    : cPKOnlinePageScreen(packageName, "leaders_line"), mbTourneyBoard(cDunmarNetInterface::m_bIsInTourney != 0)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    FetchRank();
}

void cPKOnlineLeaders::FetchRank()
{
    // The interface reads the rank page into the player's record and lets
    // the text go itself.
    mStep = kFetchingRank;
    mStatus = "fetching your rank";
    Show();
    // Started last, with mStep already set, so OnlineResult can tell which page its result belongs
    // to.
    Fetch(eNetData_Rank);
}

void cPKOnlineLeaders::FetchBoard()
{
    mStep = kFetchingBoard;
    mStatus = "fetching the leaders";
    Show();
    Fetch(mbTourneyBoard ? eNetData_TourneyLeaders : eNetData_AllTimeLeaders);
}

void cPKOnlineLeaders::Show()
{
    SetString("leaders_board", mbTourneyBoard ? "< TOURNAMENT LEADERS >" : "< ALL-TIME LEADERS >");
    const cAppUser& user = cDunmarNetInterface::m_LocalUser;
    char allTime[16];
    char tourney[16];
    RankText(allTime, sizeof allTime, user.m_tAllTimeStats.m_nRank);
    RankText(tourney, sizeof tourney, user.m_tTourneyStats.m_nRank);
    char ranks[64];
    bSNPrintf(ranks, sizeof ranks, "YOUR RANK   ALL-TIME %s   TOURNAMENT %s", allTime, tourney);
    SetString("leaders_rank", ranks);
    ShowLines();
    SetString("leaders_status", mStatus);
}

void cPKOnlineLeaders::OnlineResult(int code, int)
{
    if (mStep == kIdle || !IsDownloadResult(code))
        return;
    if (mStep == kFetchingRank) {
        // Without a rank the board is still worth showing.
        FetchBoard();
        // FetchBoard has just set its own status, so the failure text must replace it afterwards,
        // and Show has to run again.
        if (code == cDunmarNetInterface::ONLINE_DOWNLOAD_FAILED)
            mStatus = "your rank could not be fetched; fetching the leaders";
        Show();
        return;
    }
    mStep = kIdle;
    mStatus = TakePage(code, "the leaders could not be fetched: accept tries again", "no leaders yet");
    Show();
}

void cPKOnlineLeaders::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    const ePadWord word = PadWord(Message, pPackage);
    // Scroll gets the press first; when it returns true the press is used up.
    if (mStep != kIdle || Scroll(word))
        return;
    if (word == kLeftWord || word == kRightWord) {
        // With two boards, left and right both simply toggle. The rank is not fetched again here,
        // whereas accept goes through FetchRank and so reloads both pages.
        mbTourneyBoard = !mbTourneyBoard;
        FetchBoard();
    } else if (word == kAcceptWord) {
        FetchRank();
    } else if (word == kBackWord) {
        Leave();
    }
}
