/*
 * Keeps one pad's name panel in step with its status and mode: it finds the panel's objects by
 * name, offers the stored user names in a chooser and prepares the entry of a new name. Initialize
 * has to come first, since the other methods rely on the pad index and objects it stores. Panels
 * see each other through the screen's mControllers array, which the checks for taken names and
 * free places walk. Chooser value 0 is no stored user, and value v stands for user v - 1.
 */
#include "Global/src/fe/objects/OBMiniController.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/overlay/PKChooseSides.h"
#include "Global/src/fe/overlay/ScreenSupport.h"

const char gCharacterSet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

namespace {

const FEColor kWhite(255, 255, 255, 255);

cDBUsers* Users()
{
    return pDBManager != nullptr ? pDBManager->mDBUsers : nullptr;
}

int StoredUsers()
{
    cDBUsers* users = Users();
    return users != nullptr ? users->GetUserCount() : 0;
}

// A stored user's name, at most its 10 bytes.
const char* StoredName(int index, char* out, size_t size)
{
    cDBUsers* users = Users();
    if (users == nullptr || index < 0 || index >= users->GetUserCount())
        return nullptr;
    const tFEUser* u = users->GetUser(index);
    // The precision stops the read at the end of the field, so a name that fills it needs no
    // terminator.
    std::snprintf(out, size, "%.*s", static_cast<int>(sizeof u->name), u->name);
    return out;
}

}  // namespace

uint32_t* cOBMiniController::ChosenUser()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || mControllerIndex >= cPKChooseSides::NUM_PANELS)
        return nullptr;
    // This points into the match's own record, so a write through it, as in UpdateStatus, changes
    // the match.
    return &db->GetUserGameStats(mControllerIndex)->userIndex;
}

void cOBMiniController::InitializeChooser(cPKChooseSides* screen)
{
    const uint32_t* chosen = ChosenUser();
    // User index 3 becomes chooser value 4; 255 or a missing record becomes -1 and so value 0.
    const int stored = chosen != nullptr && *chosen != 255 ? static_cast<int>(*chosen) : -1;
    mNameChooser.Initialize(mUserNameObjectName, screen, stored + 1, StoredUsers() + 1, StringSelectorCB, this, true);
}

void cOBMiniController::Initialize(cPKChooseSides* screen, unsigned int pad, unsigned int status)
{
    mControllerIndex = static_cast<uint8_t>(pad);
    mStatus = static_cast<uint8_t>(status);
    mMode = MODE_NONE;
    mAccepted = 0;
    const unsigned long n = static_cast<unsigned long>(pad) + 1;
    char name[32];
    auto bind = [&](const char* format) {
        std::snprintf(name, sizeof name, format, n);
        return screen != nullptr ? screen->FindObject(name) : nullptr;
    };
    mReadyObject = bind("READY %lu");
    mPadObject = bind("PAD %lu");
    mDuplicateObject = bind("DUPLICATE %lu");
    mHilightObject = screen != nullptr ? screen->FindObject("RANDOM UNUSEFUL NAME") : nullptr;
    mUserNameObject = bind("USER NAME %lu");
    std::snprintf(mUserNameObjectName, sizeof mUserNameObjectName, "USER NAME %lu", n);
    mArrowsObject = bind("ARROWS NAME %lu");
    // Pads are numbered 1 to 8: "USER8" and its terminator fill the field.
    std::snprintf(mDefaultName, sizeof mDefaultName, "USER%u", static_cast<unsigned>(n % 10));
    mNameCreater.Initialize(gCharacterSet, NEW_NAME_SLOTS, '_', screen != nullptr ? screen->mpPackageName : nullptr,
                            mUserNameObjectName);
    // This comes last because it needs the pad index and the text object's name set above.
    InitializeChooser(screen);
}

const char* cOBMiniController::StringSelectorCB(void* panel, int value)
{
    cOBMiniController* self = static_cast<cOBMiniController*>(panel);
    if (self == nullptr)
        return nullptr;
    if (value == 0)
        return self->mMode == MODE_NONE ? self->mDefaultName : "-NEW-";
    // The buffer is static because the pointer outlives the call; the next call for a stored name
    // overwrites it, whichever panel makes it.
    static char name[16];
    return StoredName(value - 1, name, sizeof name);
}

void cOBMiniController::UpdateStatus(cPKChooseSides* screen, unsigned int status)
{
    if (status == mStatus)
        return;
    mAccepted = 0;
    screens::PlayScript(mReadyObject, "Hide");
    mStatus = static_cast<uint8_t>(status);
    if (status == 0) {
        mMode = MODE_NONE;
        // The record must hold 255 before the chooser is set up again, or the chooser would start
        // on the old user.
        if (uint32_t* chosen = ChosenUser())
            *chosen = 255;
        InitializeChooser(screen);
    }
    UpdateSelectArrows(screen);
}

void cOBMiniController::UpdateSelectArrows(cPKChooseSides* screen)
{
    if (screen == nullptr)
        return;
    for (cOBMiniController* p : screen->mControllers) {
        if (p == nullptr || p->mStatus == 0)
            continue;
        bool show = true;
        if (p->mMode == MODE_NONE) {
            show = false;
        } else if (p->mMode == MODE_CHOOSING) {
            // The arrows show when the pad stands on a stored name and can still move to "-NEW-",
            // or else when at least one stored name is not held by another panel.
            show = false;
            if (p->mNameChooser.GetValue() != 0 && p->CanCreateNewName(screen)) {
                show = true;
            } else {
                char name[16];
                for (int u = 0; u < StoredUsers() && !show; ++u)
                    show = StoredName(u, name, sizeof name) != nullptr && !p->DuplicateName(screen, name);
            }
        }
        screens::PlayScript(p->mArrowsObject, show ? "Show" : "Hide");
    }
}

bool cOBMiniController::DuplicateName(cPKChooseSides* screen, const char* name)
{
    if (screen == nullptr || name == nullptr)
        return false;
    for (cOBMiniController* p : screen->mControllers) {
        // Panels making a new name are skipped, since their chooser value no longer tells their
        // name.
        if (p == nullptr || p == this || p->mStatus == 0 || p->mMode == MODE_NEW_NAME || p->mMode == MODE_NAME_MADE)
            continue;
        const int value = p->mNameChooser.GetValue();
        char chosen[16];
        if (value != 0 && StoredName(value - 1, chosen, sizeof chosen) != nullptr && std::strcmp(chosen, name) == 0)
            return true;
    }
    return false;
}

bool cOBMiniController::CanCreateNewName(cPKChooseSides* screen)
{
    // Each other panel still entering a name counts as one stored: with MAX_USERS - 1 names stored
    // and one such panel, the sum reaches MAX_USERS and the answer is false.
    int names = StoredUsers();
    if (screen != nullptr)
        for (cOBMiniController* p : screen->mControllers)
            if (p != nullptr && p != this && p->mMode == MODE_NEW_NAME)
                ++names;
    return names < cDBUsers::MAX_USERS;
}

void cOBMiniController::Service(cPKChooseSides*)
{
    if (mStatus == 0 || mUserNameObject == nullptr)
        return;
    // The colour is read afresh on each call, so the text follows the highlight object; white
    // stands in when that object or its data is missing.
    const FEColor highlight =
        mHilightObject != nullptr && mHilightObject->HasData(sizeof(FEObjData)) ? mHilightObject->pData->Col : kWhite;
    switch (mMode) {
    case MODE_NONE:
        mUserNameObject->SetColor(kWhite, false);
        break;
    case MODE_CHOOSING:
        mUserNameObject->SetColor(highlight, false);
        break;
    case MODE_NEW_NAME:
        mNameCreater.SetSelectionColor(highlight);
        mUserNameObject->SetColor(kWhite, false);
        break;
    case MODE_NAME_MADE:
        mNameCreater.SetSelectionColor(kWhite);
        mUserNameObject->SetColor(kWhite, false);
        break;
    default:
        break;
    }
}
