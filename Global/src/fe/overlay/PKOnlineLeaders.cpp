#include "Global/src/fe/overlay/PKOnlineLeaders.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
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
    : cPKOnlinePlayScreen(packageName), mbTourneyBoard(cDunmarNetInterface::m_bIsInTourney != 0)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    FetchRank();
}

cPKOnlineLeaders::~cPKOnlineLeaders()
{
    if (mStep == kIdle)
        cDunmarNetInterface::FreeDownloadedData();
}

void cPKOnlineLeaders::FetchRank()
{
    // The rank page is read into the player's record and released by the
    // interface itself.
    cDunmarNetInterface::FreeDownloadedData();
    mStep = kFetchingRank;
    mStatus = "fetching your rank";
    Show();
    cDunmarNetInterface::BeginDownloadData(eNetData_Rank);
}

void cPKOnlineLeaders::FetchBoard()
{
    cDunmarNetInterface::FreeDownloadedData();
    mStep = kFetchingBoard;
    mStatus = "fetching the leaders";
    Show();
    cDunmarNetInterface::BeginDownloadData(mbTourneyBoard ? eNetData_TourneyLeaders : eNetData_AllTimeLeaders);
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
    for (int i = 0; i < VISIBLE_LINES; ++i) {
        char name[20];
        bSNPrintf(name, sizeof name, "leaders_line%d", i + 1);
        SetString(name, mPage.Line(mFirstLine + i));
    }
    SetString("leaders_status", mStatus);
}

void cPKOnlineLeaders::OnlineResult(int code, int)
{
    if (mStep == kIdle || (code != cDunmarNetInterface::ONLINE_DOWNLOAD_DONE && code != cDunmarNetInterface::ONLINE_DOWNLOAD_FAILED))
        return;
    if (mStep == kFetchingRank) {
        // Without a rank the board is still worth showing.
        FetchBoard();
        if (code == cDunmarNetInterface::ONLINE_DOWNLOAD_FAILED)
            mStatus = "your rank could not be fetched; fetching the leaders";
        Show();
        return;
    }
    mStep = kIdle;
    mFirstLine = 0;
    if (code == cDunmarNetInterface::ONLINE_DOWNLOAD_FAILED) {
        mPage.Wrap(nullptr, LINE_WIDTH);
        mStatus = "the leaders could not be fetched: accept tries again";
    } else {
        mPage.Wrap(cDunmarNetInterface::m_szDownloadedData, LINE_WIDTH);
        mStatus = mPage.NumLines() == 0 ? "no leaders yet" : "";
    }
    Show();
}

void cPKOnlineLeaders::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned UP = FEHashUpper("Pad_Up");
    static const unsigned DOWN = FEHashUpper("Pad_Down");
    static const unsigned LEFT = FEHashUpper("Pad_Left");
    static const unsigned RIGHT = FEHashUpper("Pad_Right");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    static const unsigned BACK = FEHashUpper("Pad_Back");
    if (!screens::FromOwnPackage(*this, pPackage) || mStep != kIdle)
        return;
    if (Message == UP && mFirstLine > 0) {
        --mFirstLine;
        Show();
    } else if (Message == DOWN && mFirstLine + VISIBLE_LINES < mPage.NumLines()) {
        ++mFirstLine;
        Show();
    } else if (Message == LEFT || Message == RIGHT) {
        mbTourneyBoard = !mbTourneyBoard;
        FetchBoard();
    } else if (Message == ACCEPT) {
        FetchRank();
    } else if (Message == BACK) {
        Leave();
    }
}
