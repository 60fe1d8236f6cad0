// The overlay of the replay a user opens from the pause menu: it hides the
// match display while the replay runs, shows or hides the help panel on the
// replay pad's word, and goes back to the pause menu when the user quits,
// when a controller the match needs is pulled or when an online match fails.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class FEObject;
class tEvent;
class tEventHandlerNode;
class tEventManager;

class cPKReplay : public cPackage {
public:
    explicit cPKReplay(const char* packageName);
    ~cPKReplay() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    static int EventHandler(void* object, tEvent* event);

    FEObject* mReplayHelp;
    tEventHandlerNode* mEventHandler;
    // The automatic replay's cameraman mode as it was when the replay began.
    uint8_t mWasCameraMan;

    static int mReplayHelpOpen;

private:
    void StartReplay();
    void LeaveReplay();
    // The package's own answer to START, for every pad.
    void PressStart();
    // The bus the handler was registered on, so that a later bus is not
    // asked to remove it.
    tEventManager* mEventOwner;
};
