// The card after every match and attract demo. Accept goes on to the
// post-game save screen, square to the statistics of the match (the
// package's own responses). A demo-disc run left
// untouched on it for half a minute is over: the screen sends the game the
// demo's closing message, which ends the program. Not after an online
// match: its player goes back to the lobby, however long the card waits.
#pragma once

#include "Global/src/fe/Package.h"

class cPKDemoExit : public cPackage {
public:
    static constexpr float IDLE_SECONDS = 30.0f;

    explicit cPKDemoExit(const char* packageName);

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The closing message has gone out; it goes once.
    bool mbSent;
};
