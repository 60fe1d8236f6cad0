// The online hub, reached once the player is logged in: LOBBY and
// TOURNAMENT LOBBY look for the lobby's rooms (exhibition or tournament
// matches) and open the lobby when the room list is in; NEWS and LEADERS
// open their pages; LOG OFF (or back) logs the player out and returns.
// Up and down pick an entry, accept takes it; presses are ignored while a
// result is awaited, and every wait ends with a line on the screen.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"

class cPKOnlineCentral : public cPKOnlinePlayScreen {
public:
    enum eEntry { kLobby, kTourneyLobby, kNews, kLeaders, kLogOff, kNumEntries };
    enum eStep { kChoosing, kFindingRooms, kListingRooms, kLoggingOff };

    explicit cPKOnlineCentral(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    int mSelected = kLobby;
    eStep mStep = kChoosing;
    const char* mStatus = "";

private:
    void Take(int entry);
    void LogOff();
    void Show();
};
