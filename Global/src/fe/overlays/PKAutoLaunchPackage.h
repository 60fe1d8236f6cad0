// Screens that press one of their buttons by themselves when another screen
// asked for it ("main_options_menu.fng", "edit_lines.fng"), and bring the
// line editor back to the area's hub.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

// The manage-team menu is to open again by itself (set by the season,
// playoff and roster screens; the menu widget reads it for its first item).
extern uint8_t g_bAutoLaunch_ManageTeamMenu;
// The user records are to open again by itself (set by the user statistics
// and records screens).
extern uint8_t g_bAutoLaunch_UserInfo;

class cPKAutoLaunchPackage : public cPackage {
public:
    explicit cPKAutoLaunchPackage(const char* packageName);
    ~cPKAutoLaunchPackage() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The hub the line editor returns to in an area; null for none.
    static const char* HubOfArea(int area);

private:
    void PressOwnButton(const char* object);
};
