// The screen of the attract demo's match: it moves the match camera along as
// the demo plays and ends the demo match on a button, on the demo-exit
// event, after two and a half minutes of play or when the period clock has
// run out.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class tEvent;
class tEventHandlerNode;
class tEventManager;

class cPKDemo : public cPackage {
public:
    enum eDEMO_STATE {
        eGAME_DEMO = 0,  // the demo match runs
        eMAIN_MENU = 1,  // the user interrupted it
        eDONE = 2,       // it ran its course
    };

    // Seconds of demo play.
    static constexpr float FIRST_CAMERA_TIME = 50.0f;
    static constexpr float SECOND_CAMERA_TIME = 100.0f;
    static constexpr float END_TIME = 150.0f;
    // The clock counts as run out below this many seconds of its last minute.
    static constexpr float CLOCK_END_SECONDS = 2.0f;

    explicit cPKDemo(const char* packageName);
    ~cPKDemo() override;

    void Service(float deltaTime) override;
    // The demo answers no package messages.
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    static int EventHandler(void* object, tEvent* event);

    eDEMO_STATE mDemoState;
    uint8_t mCameraDone[5];  // [0] the 50-second switch, [1] the 100-second one
    uint32_t mCradCount;
    tEventHandlerNode* mEventHandler;

private:
    static void SelectCamera(int setting);
    // The bus the handler was registered on, so that a later bus is not
    // asked to remove it.
    tEventManager* mEventOwner;
};
