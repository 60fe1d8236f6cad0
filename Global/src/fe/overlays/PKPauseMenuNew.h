// The pause frame of a match ("pause_menu_frame.fng"), loaded when the match
// starts and kept until it ends. Of its work this holds the end of the
// match: when the game is over, or the demo-exit event arrives, it asks the
// front end to leave the match. The pause itself, its menus and the pad
// sides come with the pause screens.
#pragma once

#include "Global/src/fe/Package.h"

class tEvent;
class tEventHandlerNode;
class tEventManager;

// The pad that paused the match, -1 for none.
extern int g_iPausedPadIndex;

class cPKPauseMenuNew : public cPackage {
public:
    explicit cPKPauseMenuNew(const char* name);
    ~cPKPauseMenuNew() override;

    static int PauseEventHandler(void* self, tEvent* event);

    tEventHandlerNode* mpvPauseEventHandler;

private:
    // The bus the handler was registered on, so that a later bus is not
    // asked to remove it.
    tEventManager* mEventOwner;
};
