// LEADERS, reached from the online hub: the player's own ranks, refreshed
// from the rank page on entry, then a leader board of the statistics web
// server: all-time, or tournament when the hub last chose the tournament
// lobby. Left and right switch boards, up and down scroll, accept fetches
// again, back returns. Presses are ignored while a page is on its way, and
// a failed download says so.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"

class cPKOnlineLeaders : public cPKOnlinePageScreen {
public:
    enum eStep { kIdle, kFetchingRank, kFetchingBoard };

    explicit cPKOnlineLeaders(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    eStep mStep = kIdle;
    bool mbTourneyBoard = false;
    const char* mStatus = "";

private:
    void FetchRank();
    void FetchBoard();
    void Show();
};
