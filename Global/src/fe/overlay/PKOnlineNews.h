// NEWS, reached from the online hub: the news page of the statistics web
// server, fetched on entry and shown wrapped; up and down scroll, accept
// fetches it again, back returns. A failed download says so and keeps
// nothing; presses are ignored while the page is on its way.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"

class cPKOnlineNews : public cPKOnlinePageScreen {
public:
    explicit cPKOnlineNews(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    const char* mStatus = "";

private:
    void FetchNews();
    void Show();
};
