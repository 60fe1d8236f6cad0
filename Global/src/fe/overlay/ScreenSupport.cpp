/*
 * Gives the front-end screens null-tolerant access to the engine: finding and pushing packages,
 * reading pads, and working with scripts and text objects. The helpers keep no state of their own;
 * a missing engine, package or object yields null, false or no action.
 */
#include "Global/src/fe/overlay/ScreenSupport.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/Package.h"

namespace screens {

FEPackage* OwnPackage(const cPackage& screen)
{
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    return manager ? manager->FindFEPackage(screen.GetName()) : nullptr;
}

bool FromOwnPackage(const cPackage& screen, FEPackage* from)
{
    // Packages are matched by name, not by address, and a null sender or an unnamed one never
    // matches.
    return from != nullptr && from->GetName() != nullptr && FEStricmp(from->GetName(), screen.GetName()) == 0;
}

bool PushChild(const cPackage& screen, const char* name)
{
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    FEPackage* own = OwnPackage(screen);
    if (!engine || !own)
        return false;
    engine->QueuePackagePush(name, own, 0xFFFFFFFFu);
    return true;
}

bool OnTop(const cPackage& screen)
{
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    FEPackage* own = OwnPackage(screen);
    // The list holds FENode items, so the tail is compared as that base type.
    return engine && own && static_cast<const FENode*>(engine->PackList.Packages.GetTail()) == own;
}

int FirstPad(unsigned padMask)
{
    // Bits are tested from pad 0 upward: a mask of 6, pads 1 and 2, gives 1.
    for (int pad = 0; pad < cFEInputs::NUM_PADS; ++pad)
        if (padMask & (1u << pad))
            return pad;
    return -1;
}

bool AnyInput()
{
    for (int pad = 0; pad < cFEInputs::NUM_PADS; ++pad)
        if (cFEInputs::mButtons[pad] != 0)
            return true;
    return false;
}

bool PlayScript(FEObject* obj, const char* script)
{
    // Scripts are looked up by the hash of their name.
    FEScript* s = obj != nullptr ? obj->FindScript(FEHashUpper(script)) : nullptr;
    if (s == nullptr)
        return false;
    obj->SetScript(s);
    return true;
}

FEString* AsString(FEObject* obj)
{
    return obj != nullptr && obj->Type == FE_String ? static_cast<FEString*>(obj) : nullptr;
}

void ShowText(FEString* text, const char* s)
{
    if (text != nullptr)
        text->SetString(s);
}

}  // namespace screens
