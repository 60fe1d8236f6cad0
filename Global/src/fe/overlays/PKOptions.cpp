/*
 * Remembers which pads pressed a button, as a mask in the shared scratch data, and plays the back
 * sound on request; other messages have no effect here.
 */
#include "Global/src/fe/overlays/PKOptions.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/sound/SFXManager.h"

cPKOptions::cPKOptions(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
}

cPKOptions::~cPKOptions() = default;

void cPKOptions::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage*)
{
    if (Message == FEHashUpper("Button_Pressed")) {
        // The screens opened from the hub take their pads from here.
        mScratchData.padMask = Param1;
    } else if (Message == FEHashUpper("BackSoundFX")) {
        // Without a sound manager the cue is dropped.
        if (pSndFX != nullptr)
            pSndFX->Play_FE_SFX(ET_SE_MENU_GEN_BACK, 0);
    }
}
