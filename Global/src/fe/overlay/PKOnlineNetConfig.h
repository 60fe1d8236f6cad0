// The network configuration screen, reached by ONLINE on the main menu: it
// lists the usable network configurations on the memory card (the default
// first); up and down pick one, accept starts the network with it and the
// screen follows the start-up's state text and this console's address;
// back shuts the network down and returns. A card without configurations,
// or with a damaged database, is named on the screen and the error stream.
// Everything goes through the online interface, whose results (network up,
// start-up failed, network down) move the screen on. Reached again with
// online play running (back from a linked match), it asks the interface for
// the network once more and lists the connected entries when it answers.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"

class cPKOnlineNetConfig : public cPKOnlinePlayScreen {
public:
    // The configurations shown at once.
    static constexpr int VISIBLE_LINES = 5;
    // The memory card slot whose database is read.
    static constexpr unsigned int CARD_SLOT = 0;

    // kChoosing: the card's configurations; kStarting: a start-up asked
    // for, presses wait; kConnected: LINK MATCH, LOG ON, CHAT ROOM.
    enum eStep { kChoosing, kStarting, kConnected };

    explicit cPKOnlineNetConfig(const char* packageName);
    ~cPKOnlineNetConfig() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    // The enumeration's result, and the line picked.
    int mEnumerateResult;
    unsigned int mSelected;
    eStep mStep = kChoosing;
    // A start-up was asked for on this screen (or online play was running
    // when it opened): the state text and the address are shown.
    bool mbStarted;
    // The last start-up did not bring the network up.
    bool mbFailed = false;
    // The network went down after it was up.
    bool mbDown = false;
    // The connected entry picked (0 LINK MATCH, 1 LOG ON, 2 CHAT ROOM).
    unsigned int mConnectedEntry = 0;
    static constexpr unsigned int CONNECTED_ENTRIES = 3;

private:
    void ShowList();
    void ShowState();
};
