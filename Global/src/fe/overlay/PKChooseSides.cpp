/*
 * Seats up to eight pads on the home side, the away side or neither, and gives each a stored, new
 * or default user name before the team options. The side rows in the match data are what the
 * screen reads back, and changes are copied to the game database for the match. Each pad's panel
 * has a mode that decides whether a press moves the pad or edits its name, and the sides are
 * accepted only when no connected pad is in a name mode. Presses arrive as messages carrying a pad
 * mask, typed characters through a static callback, and plugging and unplugging is polled each
 * frame.
 */
#include "Global/src/fe/overlay/PKChooseSides.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/sound/SFXManager.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

namespace {

const char* const kTeamOptions = "teamoptions.fng";
constexpr unsigned MOVE_LEFT = 2;
constexpr unsigned MOVE_RIGHT = 3;
// The user index of a pad that plays under its default name; every other value is a zero-based
// index into the stored users.
constexpr uint32_t NO_USER = 255;

// False for a missing pad manager as well as for an empty slot, so callers that must tell the two
// apart test pPadManager themselves, as RefreshStatus does.
bool PadConnected(int pad)
{
    tGlobalPad* p = pPadManager != nullptr && pad >= 0 && pad < 8 ? pPadManager->m_aPads[pad] : nullptr;
    return p != nullptr && p->IsConnected();
}

tGameData* MatchData()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameData() : nullptr;
}

cDBUsers* Users()
{
    return pDBManager != nullptr ? pDBManager->mDBUsers : nullptr;
}

}  // namespace

// An accepting pad of -1 means that no suggestion is waiting.
cPKChooseSides::tSuggestion cPKChooseSides::sSuggestion = {-1, eHOME, 0};

// Only stores the choice, since the screen that uses it does not exist yet. A second call before
// that screen is made replaces the first.
void cPKChooseSides::Suggest(int acceptingPad, int side, unsigned padsSeen)
{
    sSuggestion = {acceptingPad, side, padsSeen};
}

// Turns the stored suggestion into seats. With accepting pad 0, side eHOME and padsSeen 0x5, pad 0
// goes home, pad 2 goes away and the other six get eNO_SIDES.
void cPKChooseSides::SeatSuggested()
{
    tGameData* data = MatchData();
    cDBGame* db = cDBGame::mDBGameInstance;
    const tSuggestion s = sSuggestion;
    // Cleared before the checks below, so a suggestion is used up even when it cannot be applied
    // and a later screen never inherits it.
    sSuggestion = {-1, eHOME, 0};
    if (data == nullptr || s.acceptingPad < 0 || s.acceptingPad >= NUM_PANELS)
        return;
    // A fresh choice: the sides of an earlier match do not carry over. The
    // pad that chose the teams plays the side it picked, every other pad
    // that was used there the other side.
    const int other = s.side == eAWAY ? eHOME : eAWAY;
    for (int pad = 0; pad < NUM_PANELS; ++pad) {
        int side = eNO_SIDES;
        if (pad == s.acceptingPad)
            side = s.side == eAWAY ? eAWAY : eHOME;
        else if (s.padsSeen & (1u << pad))
            side = other;
        // The match data and the database hold the side separately, and the user's active state
        // follows it; all three are set together here.
        data->padSides[pad] = side;
        if (db != nullptr) {
            db->mPadSides[pad] = static_cast<uint8_t>(side);
            if (side == eNO_SIDES)
                db->DeactivateUser(pad);
            else
                db->ActivateUser(pad);
        }
    }
}

cPKChooseSides::cPKChooseSides(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    // The seats come first because PlaceIcon below reads them to pick each pad's script.
    SeatSuggested();
    for (int pad = 0; pad < NUM_PANELS; ++pad) {
        mControllers[pad] = &mPanels[pad];
        mPanels[pad].Initialize(this, static_cast<unsigned>(pad), PadConnected(pad) ? 1 : 0);
    }
    // A second loop, so that every entry of mControllers is set before any icon or name is drawn.
    for (int pad = 0; pad < NUM_PANELS; ++pad) {
        PlaceIcon(pad);
        ShowUserName(pad);
    }
    if (NUM_PANELS > 0)
        mPanels[0].UpdateSelectArrows(this);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_LARGE);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_LARGE);
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    SetButtonSound(ePKS_BACK, ET_SE_MENU_BACK);
    SetButtonSound(ePKS_BUTTON1, ET_SE_MENU_GEN_SELECT);
    // A USB keyboard types the new names; the online screens keep theirs.
    if (kbManager.m_activeFEScreen == eFES_UNKNOWN) {
        // The first pointer comes back to TypeCharacter as its screen. The keyboards are taken
        // only when no other screen has them.
        kbManager.EnterNameEntryScreen(TypeCharacter, this, this);
        // The keyboards follow the pads: the front end has taken input
        // since the boot without anything switching it on.
        kbManager.m_bInputEnabled = mpFEng != nullptr && mpFEng->bProcessInputs ? 1 : 0;
    }
}

// Lets go of the keyboards only while they still belong to this very screen. Without that the
// callback would keep a pointer to a destroyed object, and without the owner test another screen's
// connection would be cut.
cPKChooseSides::~cPKChooseSides()
{
    if (kbManager.m_activeFEScreen == eFES_NAME_ENTRY && kbManager.m_pNameEntryData == this)
        kbManager.DisconnectFromFEKeyboard();
}

void cPKChooseSides::TypeCharacter(void* screen, char c)
{
    cPKChooseSides* self = static_cast<cPKChooseSides*>(screen);
    // The lowest pad making a new name takes what is typed.
    for (int pad = 0; self != nullptr && pad < NUM_PANELS; ++pad) {
        cOBMiniController* p = self->mControllers[pad];
        if (p == nullptr || p->mStatus == 0 || p->mMode != cOBMiniController::MODE_NEW_NAME)
            continue;
        // Typed keys take the same paths as the pad's buttons, so a name typed and a name picked
        // end in the same state. A character the name creater takes is accepted at once and needs
        // no further press. The cast to unsigned char keeps toupper defined for characters above
        // 127.
        if (c == '\n')
            self->AcceptName(pad);
        else if (c == '\b')
            self->BackName(pad);
        else if (p->mNameCreater.SelectCharacter(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))))
            self->AcceptName(pad);
        // One character goes to one pad, even when several are making names.
        return;
    }
}

// Reads the match data and folds every value but the two sides into eNO_SIDES, so callers need to
// handle three results only. A bad pad or no match data counts as no side too.
int cPKChooseSides::SideOf(int pad) const
{
    const tGameData* data = MatchData();
    if (data == nullptr || pad < 0 || pad >= NUM_PANELS)
        return eNO_SIDES;
    const int side = data->padSides[pad];
    return side == eHOME || side == eAWAY ? side : eNO_SIDES;
}

// Shows the state as it stands and changes none of it, so it has to run after each change of a
// side or a status. The groups are numbered from one: pad 0 is "CONTROLLER GROUP 1".
void cPKChooseSides::PlaceIcon(int pad)
{
    char name[32];
    std::snprintf(name, sizeof name, "CONTROLLER GROUP %d", pad + 1);
    FEObject* group = FindObject(name);
    const bool shown = mControllers[pad] != nullptr && mControllers[pad]->mStatus != 0;
    screens::PlayScript(mControllers[pad] != nullptr ? mControllers[pad]->mPadObject : nullptr, shown ? "SHOW" : "HIDE");
    const int side = SideOf(pad);
    screens::PlayScript(group, side == eHOME ? "gohome" : side == eAWAY ? "goaway" : "Init");
}

void cPKChooseSides::ShowUserName(int pad)
{
    cOBMiniController* p = mControllers[pad];
    if (p == nullptr)
        return;
    p->mNameChooser.Update();
}

void cPKChooseSides::RefreshStatus()
{
    for (int pad = 0; pad < NUM_PANELS; ++pad) {
        cOBMiniController* p = mControllers[pad];
        // Without the pad manager the pads that press are the ones there.
        if (p == nullptr || pPadManager == nullptr)
            continue;
        const unsigned status = PadConnected(pad) ? 1 : 0;
        // Only a change goes further; otherwise the panel update and the icon scripts would start
        // over on every frame.
        if (status == p->mStatus)
            continue;
        p->UpdateStatus(this, status);
        // A pad pulled out plays no side.
        if (status == 0) {
            if (tGameData* data = MatchData())
                data->padSides[pad] = eNO_SIDES;
        }
        PlaceIcon(pad);
    }
}

// Statuses are refreshed before the panels run, so a panel works with this frame's connection.
void cPKChooseSides::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    RefreshStatus();
    for (cOBMiniController* p : mControllers)
        if (p != nullptr)
            p->Service(this);
}

// One press is one step. A pad on the away side moves right to the middle, then home, and a third
// press is rejected. Leaving a side always works; joining one depends on the room there.
void cPKChooseSides::MovePad(unsigned direction, unsigned padMask)
{
    tGameData* data = MatchData();
    cDBGame* db = cDBGame::mDBGameInstance;
    if (data == nullptr)
        return;
    for (int pad = 0; pad < NUM_PANELS; ++pad) {
        if ((padMask & (1u << pad)) == 0 || mControllers[pad] == nullptr || mControllers[pad]->mStatus == 0)
            continue;
        const ePKS_BUTTON_SOUNDS sound = direction == MOVE_RIGHT ? ePKS_RIGHT : ePKS_LEFT;
        const int side = SideOf(pad);
        const int towards = direction == MOVE_RIGHT ? eHOME : eAWAY;
        const int from = direction == MOVE_RIGHT ? eAWAY : eHOME;
        if (side == from) {
            data->padSides[pad] = eNO_SIDES;
            if (db != nullptr)
                db->DeactivateUser(pad);
        } else if (side == towards) {
            RejectButtonSound(sound, static_cast<unsigned>(pad), 0);
            continue;
        } else {
            int taken = 0;
            // The moving pad is in the middle here, so it is not in the count: with five pads
            // already on the side it is turned away. Each move is written at once, so a later pad
            // of the same mask counts the earlier ones.
            for (int other = 0; other < NUM_PANELS; ++other)
                taken += SideOf(other) == towards ? 1 : 0;
            if (taken >= MAX_PADS_A_SIDE) {
                RejectButtonSound(sound, static_cast<unsigned>(pad), 0);
                continue;
            }
            data->padSides[pad] = towards;
            if (db != nullptr)
                db->ActivateUser(pad);
        }
        if (db != nullptr)
            db->mPadSides[pad] = static_cast<uint8_t>(data->padSides[pad]);
        PlaceIcon(pad);
    }
}

// Writes the pad's name and user index into its match statistics. The chooser keeps value 0 for
// the new name, so stored user n is value n + 1: user 0 is asked for as value 1.
void cPKChooseSides::ChooseUser(int pad, uint32_t user)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->mUsersGameStats == nullptr || pad < 0 || pad >= NUM_PANELS)
        return;
    tUserGameStats* stats = db->GetUserGameStats(pad);
    stats->userIndex = user;
    const char* name = user == NO_USER ? mControllers[pad]->mDefaultName
                                       : cOBMiniController::StringSelectorCB(mControllers[pad], int(user) + 1);
    std::snprintf(stats->name, sizeof stats->name, "%s", name != nullptr ? name : "");
}

// Works only from MODE_NONE, so a second press does not restart a choice or drop a half-made name.
// From here until the mode is MODE_NONE again, AcceptSides holds everybody back.
void cPKChooseSides::StartChoosingName(int pad)
{
    cOBMiniController* p = mControllers[pad];
    if (p == nullptr || p->mStatus == 0 || p->mMode != cOBMiniController::MODE_NONE)
        return;
    p->mMode = cOBMiniController::MODE_CHOOSING;
    p->mAccepted = 0;
    screens::PlayScript(p->mReadyObject, "Hide");
    p->mNameChooser.Update();
    p->UpdateSelectArrows(this);
}

// The delta has two meanings: the character under the cursor while a name is being made, the entry
// of the list while one is being chosen.
void cPKChooseSides::StepName(int pad, int delta)
{
    cOBMiniController* p = mControllers[pad];
    if (p == nullptr)
        return;
    if (p->mMode == cOBMiniController::MODE_NEW_NAME) {
        p->mNameCreater.MoveCursor(delta);
        return;
    }
    if (p->mMode != cOBMiniController::MODE_CHOOSING)
        return;
    // Names other pads hold, and a new name when none can be made, are
    // stepped over; with nothing else to show the choice stays.
    const int range = static_cast<int>(p->mNameChooser.mlRange);
    // The range counts the new-name entry too, so three stored names give four tries. If value 2
    // is another pad's name, a step right from 1 goes on to 3. The bound ends the search when no
    // entry is free.
    for (int tries = 0; tries < range; ++tries) {
        p->mNameChooser.ChangeValue(delta);
        const int value = p->mNameChooser.GetValue();
        if (value == 0 ? p->CanCreateNewName(this)
                       : !p->DuplicateName(this, cOBMiniController::StringSelectorCB(p, value)))
            break;
    }
    p->UpdateSelectArrows(this);
}

// Takes what the panel shows. In the list a stored name ends the choice, and value 0 leads on to
// making a name; there each call takes one character, and only the call that completes the name
// goes on to store it.
void cPKChooseSides::AcceptName(int pad)
{
    cOBMiniController* p = mControllers[pad];
    cDBUsers* users = Users();
    if (p == nullptr)
        return;
    if (p->mMode == cOBMiniController::MODE_CHOOSING) {
        const int value = p->mNameChooser.GetValue();
        if (value == 0) {
            if (!p->CanCreateNewName(this)) {
                RejectButtonSound(ePKS_ACCEPT, static_cast<unsigned>(pad), 0);
                return;
            }
            p->mMode = cOBMiniController::MODE_NEW_NAME;
            p->mNameCreater.Activate();
        } else if (p->DuplicateName(this, cOBMiniController::StringSelectorCB(p, value))) {
            RejectButtonSound(ePKS_ACCEPT, static_cast<unsigned>(pad), 0);
            screens::PlayScript(p->mDuplicateObject, "Show");
            return;
        } else {
            ChooseUser(pad, static_cast<uint32_t>(value - 1));
            p->mMode = cOBMiniController::MODE_NONE;
            p->mAccepted = 1;
            screens::PlayScript(p->mReadyObject, "Show");
            p->mNameChooser.Update();
        }
        screens::PlayScript(p->mDuplicateObject, "Hide");
        p->UpdateSelectArrows(this);
        return;
    }
    if (p->mMode != cOBMiniController::MODE_NEW_NAME || !p->mNameCreater.AcceptCharacter())
        return;
    // The name is complete: it joins the stored names, and the pad takes it.
    p->mMode = cOBMiniController::MODE_NAME_MADE;
    const char* made = p->mNameCreater.GetName();
    int index = -1;
    if (users != nullptr && users->CreateUser(made))
        index = users->GetUserIndex(made);
    // The index stays -1 when there is no user database or the name could not be created. The pad
    // then returns to the list instead of holding a user that does not exist.
    if (index < 0 || (users != nullptr && index >= users->GetUserCount())) {
        RejectButtonSound(ePKS_ACCEPT, static_cast<unsigned>(pad), 0);
        p->mMode = cOBMiniController::MODE_CHOOSING;
        p->mNameChooser.Update();
        return;
    }
    // The new name lengthens every panel's list, not just this one's. It is done before SetValue
    // below so that index + 1 is in range: a fourth user has index 3 and value 4, in a range of 5.
    for (cOBMiniController* other : mControllers)
        if (other != nullptr)
            other->mNameChooser.mlRange = (users != nullptr ? users->GetUserCount() : 0) + 1;
    ChooseUser(pad, static_cast<uint32_t>(index));
    p->mMode = cOBMiniController::MODE_NONE;
    p->mAccepted = 1;
    p->mNameChooser.SetValue(index + 1);
    screens::PlayScript(p->mReadyObject, "Show");
    p->UpdateSelectArrows(this);
}

// Goes back one level at a time: from making a name to the list, from the list to no choice at
// all.
void cPKChooseSides::BackName(int pad)
{
    cOBMiniController* p = mControllers[pad];
    if (p == nullptr)
        return;
    if (p->mMode == cOBMiniController::MODE_NEW_NAME) {
        // A false result keeps the pad in the name it is making; a true one leaves it for the
        // list.
        if (!p->mNameCreater.DeleteCharacter())
            return;
        p->mMode = cOBMiniController::MODE_CHOOSING;
        p->mNameChooser.Update();
    } else if (p->mMode == cOBMiniController::MODE_CHOOSING) {
        // The name chosen before stands.
        cDBGame* db = cDBGame::mDBGameInstance;
        const uint32_t user = db != nullptr && db->mUsersGameStats != nullptr ? db->GetUserGameStats(pad)->userIndex
                                                                              : NO_USER;
        p->mMode = cOBMiniController::MODE_NONE;
        // The list may have been stepped since, so it is set back to the user in the statistics,
        // or to 0 for the default name.
        p->mNameChooser.SetValue(user == NO_USER ? 0 : static_cast<int>(user) + 1);
    }
    screens::PlayScript(p->mDuplicateObject, "Hide");
    p->UpdateSelectArrows(this);
}

// Does nothing while any connected pad is still at its name. Otherwise it fixes the sides for the
// match and opens the team options.
void cPKChooseSides::AcceptSides()
{
    for (cOBMiniController* p : mControllers)
        if (p != nullptr && p->mStatus != 0 && p->mMode != cOBMiniController::MODE_NONE)
            return;
    tGameData* data = MatchData();
    cDBGame* db = cDBGame::mDBGameInstance;
    if (data != nullptr && db != nullptr) {
        for (int pad = 0; pad < NUM_PANELS; ++pad) {
            // Copied for all pads, since RefreshStatus clears a pulled-out pad's side in the match
            // data alone.
            db->mPadSides[pad] = static_cast<uint8_t>(SideOf(pad));
            data->initialPadSides[pad] = SideOf(pad);
            // A pad on a side that kept the default name plays under it.
            if (SideOf(pad) != eNO_SIDES && db->mUsersGameStats != nullptr &&
                db->GetUserGameStats(pad)->userIndex == NO_USER)
                ChooseUser(pad, NO_USER);
        }
    }
    screens::PushChild(*this, kTeamOptions);
}

void cPKChooseSides::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    static const unsigned UP = FEHashUpper("Pad_Up");
    static const unsigned DOWN = FEHashUpper("Pad_Down");
    static const unsigned LEFT = FEHashUpper("Pad_Left");
    static const unsigned RIGHT = FEHashUpper("Pad_Right");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    static const unsigned BACK = FEHashUpper("Pad_Back");
    static const unsigned NAME = FEHashUpper("Pad_Button1");
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    bool acceptSides = false;
    // Pads in the game's numbering (on a link the master's first): of two
    // pads moving to a side with one place left, the same one gets it on
    // both linked consoles.
    for (int n = 0; n < NUM_PANELS; ++n) {
        const int pad = tGlobalPadManager::RemapPadIndex(n);
        cOBMiniController* p = mControllers[pad];
        if ((Param1 & (1u << pad)) == 0 || p == nullptr)
            continue;
        // A pad that presses is there, whatever the last check said.
        if (p->mStatus == 0) {
            p->UpdateStatus(this, 1);
            PlaceIcon(pad);
        }
        // Read before the press is handled, so the accept that finishes a name does not also count
        // as accepting the sides.
        const bool choosing = p->HasControl(this);
        if (Message == LEFT || Message == RIGHT) {
            if (choosing)
                StepName(pad, Message == LEFT ? -1 : 1);
            else
                MovePad(Message == LEFT ? MOVE_LEFT : MOVE_RIGHT, 1u << pad);
        } else if (Message == UP || Message == DOWN) {
            // Up and down act only on a name being made; in the list and on the sides they do
            // nothing.
            if (p->mMode == cOBMiniController::MODE_NEW_NAME)
                StepName(pad, Message == UP ? -1 : 1);
        } else if (Message == NAME) {
            StartChoosingName(pad);
        } else if (Message == ACCEPT) {
            if (choosing)
                AcceptName(pad);
            else
                acceptSides = true;
        } else if (Message == BACK) {
            if (choosing) {
                BackName(pad);
            } else {
                if (FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr)
                    if (FEPackage* own = screens::OwnPackage(*this))
                        engine->QueuePackagePop(own);
                // Leaves at once, so a second pad pressing back in the same message does not queue
                // another pop.
                return;
            }
        }
    }
    // Waits until every pad of the mask has been handled. If pad 0 accepts the sides while pad 1
    // accepts its name in the same message, pad 1 is back in MODE_NONE by now and does not hold
    // the screen up.
    if (acceptSides)
        AcceptSides();
}
