#include "Global/src/fe/overlay/PKOnlineNews.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/Http.h"

cPKOnlineNews::cPKOnlineNews(const char* packageName) : cPKOnlinePlayScreen(packageName)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    Fetch();
}

cPKOnlineNews::~cPKOnlineNews()
{
    // The page was read into the screen's own lines.
    if (!mbAwaiting)
        cDunmarNetInterface::FreeDownloadedData();
}

void cPKOnlineNews::Fetch()
{
    // The last page, whatever it was, is not this one.
    cDunmarNetInterface::FreeDownloadedData();
    mbAwaiting = true;
    mStatus = "fetching the news";
    Show();
    cDunmarNetInterface::BeginDownloadData(eNetData_News);
}

void cPKOnlineNews::Show()
{
    for (int i = 0; i < VISIBLE_LINES; ++i) {
        char name[16];
        bSNPrintf(name, sizeof name, "news_line%d", i + 1);
        SetString(name, mPage.Line(mFirstLine + i));
    }
    SetString("news_status", mStatus);
}

void cPKOnlineNews::OnlineResult(int code, int)
{
    if (!mbAwaiting || (code != cDunmarNetInterface::ONLINE_DOWNLOAD_DONE && code != cDunmarNetInterface::ONLINE_DOWNLOAD_FAILED))
        return;
    mbAwaiting = false;
    mFirstLine = 0;
    if (code == cDunmarNetInterface::ONLINE_DOWNLOAD_FAILED) {
        mPage.Wrap(nullptr, LINE_WIDTH);
        mStatus = "the news could not be fetched: accept tries again";
    } else {
        const char* text = cDunmarNetInterface::m_szDownloadedData;
        mPage.Wrap(text, LINE_WIDTH);
        mStatus = mPage.NumLines() == 0 ? "there is no news today" : "";
    }
    Show();
}

void cPKOnlineNews::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned UP = FEHashUpper("Pad_Up");
    static const unsigned DOWN = FEHashUpper("Pad_Down");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    static const unsigned BACK = FEHashUpper("Pad_Back");
    if (!screens::FromOwnPackage(*this, pPackage) || mbAwaiting)
        return;
    if (Message == UP && mFirstLine > 0) {
        --mFirstLine;
        Show();
    } else if (Message == DOWN && mFirstLine + VISIBLE_LINES < mPage.NumLines()) {
        ++mFirstLine;
        Show();
    } else if (Message == ACCEPT) {
        Fetch();
    } else if (Message == BACK) {
        Leave();
    }
}
