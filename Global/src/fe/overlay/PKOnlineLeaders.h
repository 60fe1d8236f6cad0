// LEADERS, reached from the online hub: the player's own ranks, refreshed
// from the rank page on entry, then a leader board of the statistics web
// server: all-time, or tournament when the hub last chose the tournament
// lobby. Left and right switch boards, up and down scroll, accept fetches
// again, back returns. Presses are ignored while a page is on its way, and
// a failed download says so.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"

class cPKOnlineLeaders : public cPKOnlinePlayScreen {
public:
    static constexpr int VISIBLE_LINES = 10;
    static constexpr int LINE_WIDTH = 44;

    enum eStep { kIdle, kFetchingRank, kFetchingBoard };

    explicit cPKOnlineLeaders(const char* packageName);
    ~cPKOnlineLeaders() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    eStep mStep = kIdle;
    bool mbTourneyBoard = false;
    int mFirstLine = 0;
    const char* mStatus = "";
    cOnlinePage mPage;

private:
    void FetchRank();
    void FetchBoard();
    void Show();
};
