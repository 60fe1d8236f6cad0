// NEWS, reached from the online hub: the news page of the statistics web
// server, fetched on entry and shown wrapped; up and down scroll, accept
// fetches it again, back returns. A failed download says so and keeps
// nothing; presses are ignored while the page is on its way.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"

class cPKOnlineNews : public cPKOnlinePlayScreen {
public:
    static constexpr int VISIBLE_LINES = 10;
    static constexpr int LINE_WIDTH = 44;

    explicit cPKOnlineNews(const char* packageName);
    ~cPKOnlineNews() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    bool mbAwaiting = false;
    int mFirstLine = 0;
    const char* mStatus = "";
    cOnlinePage mPage;

private:
    void Fetch();
    void Show();
};
