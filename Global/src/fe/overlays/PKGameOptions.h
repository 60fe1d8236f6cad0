// The option menus of the front end and of the pause: one screen class for
// the thirteen menus. A menu shows the options whose value objects its
// package holds; every step writes through to the live settings at once,
// back keeps them ("GameOptionsClose") and cancel puts back the whole
// record as it was when the menu opened ("GameOptionsCancel").
#pragma once

#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/objects/OBOption.h"

// The option ids 0..64 name the value objects in this order.
constexpr int NUM_GAME_OPTIONS = 65;
extern unsigned OPTION_IDS[NUM_GAME_OPTIONS];
// The value object's name of an option id, null outside 0..64.
const char* GameOptionValueName(int id);

extern uint8_t g_bIsGameTypeChanged;
extern int8_t g_GameTypeSelectionTobeAccepted;
extern uint8_t g_bWarningOverlayDisplayed;

int OnGetOptionData(int id);
void OnSetOptionData(int id, int value);

class cPKGameOptions : public cPackage {
public:
    explicit cPKGameOptions(const char* packageName);
    ~cPKGameOptions() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The widget of an option for this menu's package; null for ids outside
    // 0..64 or when the package lacks the widget's object.
    cOBOption* CreateOption(int id);

    int8_t m_bPreviousPenaltyState;
    int32_t m_SliderButtonRepeat;
    float m_TimeSinceLastButton;
    cOBOptionList m_OptionList;
    tGameSettings m_BackupSettings;

private:
    bool IsMenu(const char* name) const;
    void Open();
    void Close();
    void Step(FEObject* valueObject, bool increment);
    void UpdateMenuItems();
    void ForceSelectSoundtrack();
    bool HasCameraOption();
    void SkipLockedCurrent();

    bool mbOpen = false;
    bool mbCameraPushed = false;
    bool mbHubHidden = false;
    char mHubName[NAME_SIZE] = {};
};
