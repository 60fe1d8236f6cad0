// The title screen: "PRESS START". START or accept leaves the boot screens
// for the menus; left alone long enough it starts the attract demo.
#pragma once

#include "Global/src/fe/Package.h"

class cPKTitle : public cPackage {
public:
    // Seconds without a button before the attract demo starts.
    static constexpr float IDLE_SECONDS = 20.0f;

    explicit cPKTitle(const char* packageName);

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The flow has been asked to move on; the screen asks only once, as the
    // flow frees it on its next step.
    bool mbRequested;
    // The front end's music was asked for at the screen's first frame.
    bool mbMusicStarted = false;
};
