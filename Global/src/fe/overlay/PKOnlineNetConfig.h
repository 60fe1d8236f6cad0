// The network configuration screen, reached by ONLINE on the main menu: it
// lists the usable network configurations on the memory card (the default
// first); up and down pick one, accept starts the network with it and the
// screen follows the start-up's state text and this console's address;
// back shuts the network down and returns. A card without configurations,
// or with a damaged database, is named on the screen and the error stream.
#pragma once

#include "Global/src/fe/Package.h"

class cPKOnlineNetConfig : public cPackage {
public:
    // The configurations shown at once.
    static constexpr int VISIBLE_LINES = 5;
    // The memory card slot whose database is read.
    static constexpr unsigned int CARD_SLOT = 0;

    explicit cPKOnlineNetConfig(const char* packageName);
    ~cPKOnlineNetConfig() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The enumeration's result, and the line picked.
    int mEnumerateResult;
    unsigned int mSelected;
    // A start-up was asked for on this screen.
    bool mbStarted;
    // The list shows the connected screen's entries: LINK MATCH, LOG ON, CHAT ROOM.
    bool mbListedLink = false;
    // The connected entry picked (0 LINK MATCH, 1 LOG ON, 2 CHAT ROOM).
    unsigned int mConnectedEntry = 0;
    static constexpr unsigned int CONNECTED_ENTRIES = 3;

private:
    void ShowList();
    void ShowState();
    void Leave();
};
