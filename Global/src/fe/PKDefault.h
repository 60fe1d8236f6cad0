// The screen of every package without a class of its own: button sounds by
// package name, and the few packages that need a word from the game.
#pragma once

#include "Global/src/fe/Package.h"

class tEvent;
class tEventHandlerNode;

enum ePKSType {
    ePKST_NORMAL = 0,
    ePKST_MENU_WITH_SELECTION = 1,
    ePKST_OVERLAY_WITH_SELECTION = 2,
};

class cPKDefault : public cPackage {
public:
    explicit cPKDefault(const char* name);
    ~cPKDefault() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void InitSounds();
    static int EventHandler(void* self, tEvent* event);

    ePKSType mPKSoundType;
    tEventHandlerNode* mEventHandler;
};
