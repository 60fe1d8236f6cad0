/*
 * Runs one news download at a time: FetchNews starts it, OnlineResult turns its result into status
 * text and lines, and until then Awaiting keeps the pad handler from scrolling, fetching again or
 * leaving.
 */
#include "Global/src/fe/overlay/PKOnlineNews.h"

#include "Global/src/sound/SFXManager.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/Http.h"

cPKOnlineNews::cPKOnlineNews(const char* packageName) : cPKOnlinePageScreen(packageName, "news_line")
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    FetchNews();
}

void cPKOnlineNews::FetchNews()
{
    // The text is set and shown before the request goes out, so it cannot overwrite an outcome
    // that OnlineResult shows later.
    mStatus = "fetching the news";
    Show();
    Fetch(eNetData_News);
}

void cPKOnlineNews::Show()
{
    ShowLines();
    SetString("news_status", mStatus);
}

void cPKOnlineNews::OnlineResult(int code, int)
{
    if (!Awaiting() || !IsDownloadResult(code))
        return;
    mStatus = TakePage(code, "the news could not be fetched: accept tries again", "there is no news today");
    Show();
}

void cPKOnlineNews::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    const ePadWord word = PadWord(Message, pPackage);
    if (Awaiting() || Scroll(word))
        return;
    if (word == kAcceptWord)
        FetchNews();
    else if (word == kBackWord)
        Leave();
}
