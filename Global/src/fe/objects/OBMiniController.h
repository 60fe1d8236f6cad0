// One controller's panel on the screen where the players pick their sides
// and their user names: the pad chooses one of the stored user names (or a
// default name) or makes a new four-character name, the arrows show only
// when a choice is possible, names already taken by another pad are
// refused, and the name text is coloured by the panel's mode.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"
#include "Global/src/fe/objects/OBKeyboard.h"
#include "Global/src/fe/objects/OBStringArray.h"

// The choose-sides screen that holds one panel a pad.
class cPKChooseSides;

// The characters of new user names.
extern const char gCharacterSet[];

class cOBMiniController {
public:
    // The panel's modes, set by the screen.
    enum : uint8_t {
        MODE_NONE = 0,
        MODE_CHOOSING = 1,
        MODE_NEW_NAME = 2,
        MODE_NAME_MADE = 3,
    };
    static constexpr int NEW_NAME_SLOTS = 4;

    void Initialize(cPKChooseSides* screen, unsigned int pad, unsigned int status);
    static const char* StringSelectorCB(void* panel, int value);
    void UpdateStatus(cPKChooseSides* screen, unsigned int status);
    void UpdateSelectArrows(cPKChooseSides* screen);
    bool DuplicateName(cPKChooseSides* screen, const char* name);
    bool CanCreateNewName(cPKChooseSides* screen);
    void Service(cPKChooseSides* screen);
    bool HasControl(cPKChooseSides*) const { return mStatus != 0 && mMode != MODE_NONE; }

    uint8_t mControllerIndex = 255;
    uint8_t mStatus = 255;
    uint8_t mMode = 255;
    uint8_t mAccepted = 0;
    FEObject* mReadyObject = nullptr;
    FEObject* mPadObject = nullptr;
    FEObject* mDuplicateObject = nullptr;
    FEObject* mHilightObject = nullptr;
    FEObject* mUserNameObject = nullptr;
    FEObject* mArrowsObject = nullptr;
    char mDefaultName[8] = {};
    cOBStringChooser mNameChooser;
    cOBUserName mNameCreater;

private:
    void InitializeChooser(cPKChooseSides* screen);
    // The stored user index this pad has chosen (255 for none) and the
    // match's record of it.
    uint32_t* ChosenUser();
    char mUserNameObjectName[32] = {};
};
