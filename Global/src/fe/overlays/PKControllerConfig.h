// The controller screen: for every connected pad its owner's name, one of
// six fixed button layouts (A to F) and vibration on or off. In the front
// end the user steps between the connected pads; in a match only the
// pausing pad is edited. Closing the screen always stores every row, into
// the pad's user profile or, for a pad without one, the settings' mapping
// of that pad, and the match's pads take the new layouts.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class FEGroup;
class FEObject;
class FEString;
class cDBGame;
class cDBUsers;
class tEvent;
class tEventHandlerNode;
class tEventManager;
struct tFEPad;

enum eCTRL_CONFIGURATION : uint32_t {
    eCTRL_CONFIG_A = 0,
    eCTRL_CONFIG_B = 1,
    eCTRL_CONFIG_C = 2,
    eCTRL_CONFIG_D = 3,
    eCTRL_CONFIG_E = 4,
    eCTRL_CONFIG_F = 5,
    eCTRL_NUM_CONFIGS = 6,
};

class cPKControllerConfig : public cPackage {
public:
    static constexpr int NUM_PADS = 8;
    static constexpr int NUM_LABELS = 6;

    explicit cPKControllerConfig(const char* packageName);
    ~cPKControllerConfig() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void UpdateControllers();
    void UpdateConfigDisplay();
    void ToggleUser(int step);
    static int EventHandler(void* object, tEvent* event);

    // The layout whose sixteen actions are the mapping's; layout A when
    // none is.
    static eCTRL_CONFIGURATION MatchConfiguration(const tFEPad& mapping);
    // The text of an action on a button label; null for an action with none.
    static const char* ActionLabel(uint32_t action);

    struct tCtrlRow {
        FEGroup* m_pGroup;
        FEString* m_pText;
        eCTRL_CONFIGURATION m_Config;
        uint32_t m_RumbleOn;
        uint8_t m_Connected;
    };

    FEString* mUserName;
    FEString* mUserConfigString;
    FEString* mCurrentConfigString;
    FEString* mVibrationStatus;
    FEString* mButtonText[2 * NUM_LABELS];
    tCtrlRow m_Ctrl[NUM_PADS];
    FEGroup* m_pConfigGroup;
    cDBUsers* mUserDB;
    cDBGame* mGameDB;
    tEventHandlerNode* mEventHandler;
    int32_t mNumUsers;
    int32_t mCurrentUser;

private:
    // The mapping a pad's row is read from and stored into: its user's
    // profile, or the settings' mapping of the pad; null without either.
    tFEPad* MappingOf(int pad, const char** name) const;
    void ShowAcceptButton(bool show);
    tEventManager* mEventOwner;
    mutable char mRowNames[NUM_PADS][8];
};
