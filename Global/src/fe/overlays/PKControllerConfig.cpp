/*
 * Lets players pick a button layout and switch vibration for each pad. The constructor loads one
 * row per pad from the user's profile or the game settings, and all edits then stay in those rows.
 * Only the destructor writes them back, applies them to the pads and saves the settings. Messages
 * change the current row and redraw it, while an event handler follows pads being plugged in and
 * out as long as no match is running.
 */
#include "Global/src/fe/overlays/PKControllerConfig.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/PKSaveSettings.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/sound/SFXManager.h"

namespace {

// The button labels of the actions.
const char* const str_PASS = "PASS";
const char* const str_SELECT_PLAYER = "SELECT PLAYER";
const char* const str_CHECKING = "CHECKING";
const char* const str_SHOOT = "SHOOT";
const char* const str_STICK_CHECK = "STICK CHECK";
const char* const str_BLOCK_PUCK = "BLOCK PUCK";
const char* const str_DEKE = "DEKE";
const char* const str_GUARD_PUCK = "GUARD PUCK";
const char* const str_TURBO = "TURBO";
const char* const str_DUMP_PUCK = "DUMP PUCK";
const char* const str_ON_FIRE = "ON FIRE";

// The order the six labels of a half show their slots in.
constexpr int kLabelSlots[cPKControllerConfig::NUM_LABELS] = {0, 3, 1, 2, 5, 4};

// The limit of 8 guards the manager's table, so any index may be asked for; one out of range
// counts as not connected.
bool PadConnected(unsigned pad)
{
    tGlobalPad* p = pPadManager != nullptr && pad < 8 ? pPadManager->m_aPads[pad] : nullptr;
    return p != nullptr && p->IsConnected();
}

bool InMatch()
{
    return pFEManager != nullptr && (pFEManager->mContext & eFE_IN_GAME) != 0;
}

// The type is compared before the cast, so an object of the right name but another kind gives null
// instead of a wrongly typed pointer.
template <class T>
T* Find(const char* package, const char* name, FEObjType type)
{
    FEObject* o = cPackage::UnsafeFindObject(package, name);
    return o != nullptr && o->Type == type ? static_cast<T*>(o) : nullptr;
}

// "buttext_w1" and its kind with the last character made '1' + index.
std::string Numbered(const char* pattern, int index)
{
    // Only the last character is replaced, so "CTRL 1" with index 2 becomes "CTRL 3". This works
    // for indices 0 to 8, which stay within one digit.
    std::string name = pattern;
    name.back() = static_cast<char>('1' + index);
    return name;
}

}  // namespace

// The rows must be loaded and the current pad chosen before UpdateControllers runs, because it
// highlights that pad's row and shows its layout.
cPKControllerConfig::cPKControllerConfig(const char* packageName)
    : cPackage(packageName, mScratchData.padMask), mUserName(nullptr), mUserConfigString(nullptr),
      mCurrentConfigString(nullptr), mVibrationStatus(nullptr), mButtonText(), m_Ctrl(), m_pConfigGroup(nullptr),
      mUserDB(cDBUsers::mDBUsersInstance), mGameDB(cDBGame::mDBGameInstance), mEventHandler(nullptr), mNumUsers(0),
      mCurrentUser(0), mEventOwner(nullptr), mRowNames()
{
    const char* own = GetName();
    mUserName = Find<FEString>(own, "USER", FE_String);
    mCurrentConfigString = Find<FEString>(own, "TYPE", FE_String);
    mVibrationStatus = Find<FEString>(own, "VIBRATION", FE_String);
    for (int i = 0; i < NUM_LABELS; ++i) {
        // The twelve labels lie in one array: the "w" half at 0 to 5 and the "wo" half at 6 to 11.
        // UpdateConfigDisplay relies on this order.
        mButtonText[i] = Find<FEString>(own, Numbered("buttext_w1", i).c_str(), FE_String);
        mButtonText[NUM_LABELS + i] = Find<FEString>(own, Numbered("buttext_wo1", i).c_str(), FE_String);
    }
    m_pConfigGroup = Find<FEGroup>(own, "CONFIG GROUP", FE_Group);
    for (int i = 0; i < NUM_PADS; ++i) {
        tCtrlRow& row = m_Ctrl[i];
        row.m_pGroup = Find<FEGroup>(own, Numbered("CTRL 1", i).c_str(), FE_Group);
        row.m_pText = Find<FEString>(own, Numbered("CTRLNAME 1", i).c_str(), FE_String);
        const char* name = nullptr;
        const tFEPad* source = MappingOf(i, &name);
        // The row keeps a layout's index, not the mapping itself. Without a source it starts as
        // type A with vibration on.
        row.m_Config = source != nullptr ? MatchConfiguration(*source) : eCTRL_CONFIG_A;
        row.m_RumbleOn = source != nullptr ? source->rumble : 1;
        statsui::SetText(row.m_pText, name);
    }
    // Starting from 0 makes the first UpdateControllers see a change as soon as one pad is
    // connected, which plays the group's "show".
    mNumUsers = 0;
    if (InMatch()) {
        // Nobody's pause (an intermission) edits the lowest connected pad.
        mCurrentUser = g_iPausedPadIndex < 8 ? static_cast<int32_t>(g_iPausedPadIndex) : -1;
    } else {
        mCurrentUser = -1;
    }
    if (mCurrentUser < 0) {
        // Pad 0 stays chosen when nothing is connected, so the index is valid in any case.
        mCurrentUser = 0;
        for (int i = 0; i < NUM_PADS; ++i)
            if (PadConnected(static_cast<unsigned>(i))) {
                mCurrentUser = i;
                break;
            }
    }
    UpdateControllers();
    SetButtonSound(ePKS_UP, 0);
    SetButtonSound(ePKS_DOWN, 0);
    SetButtonSound(ePKS_ACCEPT, 0);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_FRA_COLUMNSMOVE);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_FRA_COLUMNSMOVE);
    SetButtonSound(ePKS_BUTTON0, ET_SE_MENU_GEN_SELECT);
    SetButtonSound(ePKS_L_TRIGGER, ET_SE_MENU_GEN_TRIGGER);
    SetButtonSound(ePKS_R_TRIGGER, ET_SE_MENU_GEN_TRIGGER);
    if (pEventManager != nullptr) {
        // Remembered so that the destructor removes the handler only from the manager that issued
        // it.
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_ALL, 0);
    }
    if (pFEManager != nullptr && pFEManager->mGameContext != eFE_NO_GAME)
        if (FEngine* engine = statsui::Engine())
            engine->QueueMessage(FEHashUpper("show_menu_options"), nullptr, nullptr, nullptr, 0);
}

// The rows are copied into the profiles or settings first, since the steps after it, setting up
// the pads and saving, work from what has been stored.
cPKControllerConfig::~cPKControllerConfig()
{
    for (int i = 0; i < NUM_PADS; ++i) {
        const char* name = nullptr;
        tFEPad* target = MappingOf(i, &name);
        if (target == nullptr)
            continue;
        // The index is checked before it is used on the layout table; a value out of range is
        // stored as type A.
        const uint32_t layout = m_Ctrl[i].m_Config < eCTRL_NUM_CONFIGS ? m_Ctrl[i].m_Config : eCTRL_CONFIG_A;
        std::memcpy(target->padMapping, gConfigurations[layout].padMapping, sizeof target->padMapping);
        target->rumble = m_Ctrl[i].m_RumbleOn;
    }
    if (mGameDB != nullptr)
        mGameDB->ConfigureGamePads();
    // A layout kept in the settings (rather than a profile) goes to the card.
    SaveSettingsIfChanged();
    // The handler holds a pointer to this screen, so it has to be removed before the screen is
    // gone.
    if (mEventHandler != nullptr && pEventManager != nullptr && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
}

// Finds where a pad's mapping is stored and what to call its user. An active user with a valid
// profile gives the profile's mapping and name; otherwise the name is "USER1" to "USER8" and the
// mapping comes from the game settings, or is null without them. The result points into the stored
// data, so writing through it changes the profile or the settings.
tFEPad* cPKControllerConfig::MappingOf(int pad, const char** name) const
{
    // Pads 0 to 7: "USER8" and its terminator fit the name's field.
    std::snprintf(mRowNames[pad], sizeof mRowNames[pad], "USER%u", static_cast<unsigned>(pad + 1) % 10u);
    *name = mRowNames[pad];
    if (mGameDB == nullptr)
        return nullptr;
    const tUserGameStats* stats = mGameDB->GetUserGameStats(pad);
    // A profile index past the user table (a damaged save) falls back to
    // the settings rather than reading past the table.
    if (mGameDB->IsUserActive(pad) && stats != nullptr && stats->userIndex != 0xFF && mUserDB != nullptr &&
        stats->userIndex < static_cast<uint32_t>(mUserDB->GetUserCount()) &&
        stats->userIndex < static_cast<uint32_t>(cDBUsers::MAX_USERS)) {
        tFEUser* user = mUserDB->GetUser(static_cast<int>(stats->userIndex));
        *name = user->name;
        return &user->padMappingArray;
    }
    return mGameDB->mGameSettings != nullptr ? &mGameDB->mGameSettings->padMappingArray[pad] : nullptr;
}

// Compares the whole mapping with each layout, and the first equal one wins. A mapping that equals
// none counts as type A, which the destructor then stores in its place.
eCTRL_CONFIGURATION cPKControllerConfig::MatchConfiguration(const tFEPad& mapping)
{
    for (uint32_t c = 0; c < eCTRL_NUM_CONFIGS; ++c)
        if (std::memcmp(mapping.padMapping, gConfigurations[c].padMapping, sizeof mapping.padMapping) == 0)
            return static_cast<eCTRL_CONFIGURATION>(c);
    return eCTRL_CONFIG_A;
}

// Null means the action has no label; the caller shows an empty text for it.
const char* cPKControllerConfig::ActionLabel(uint32_t action)
{
    switch (action) {
    case PAD_PASS: return str_PASS;
    case PAD_SELECTPLAYER: return str_SELECT_PLAYER;
    case PAD_BODYCHECK: return str_CHECKING;
    case PAD_SHOT: return str_SHOOT;
    case PAD_STICKCHECK: return str_STICK_CHECK;
    case PAD_BLOCKPUCK: return str_BLOCK_PUCK;
    case PAD_DEKE: return str_DEKE;
    case PAD_GUARDPUCK: return str_GUARD_PUCK;
    case PAD_TURBO: return str_TURBO;
    case PAD_DUMP_ALONG_BOARDS: return str_DUMP_PUCK;
    case PAD_ON_FIRE: return str_ON_FIRE;
    default: return nullptr;
    }
}

// Reads the connection state of every pad anew and stores it in the rows, where ToggleUser looks
// for it. Outside a match all connected pads are listed; in a match only the current one is shown.
void cPKControllerConfig::UpdateControllers()
{
    int count = 0;
    for (int i = 0; i < NUM_PADS; ++i) {
        tCtrlRow& row = m_Ctrl[i];
        if (PadConnected(static_cast<unsigned>(i))) {
            row.m_Connected = 1;
            ++count;
            const char* script = i == mCurrentUser ? "highlighted" : InMatch() ? "hide" : "unhighlighted";
            statsui::PlayScript(row.m_pGroup, script);
        } else {
            row.m_Connected = 0;
            statsui::PlayScript(row.m_pGroup, "hide");
        }
    }
    // The group's script is played only when the number of pads has changed, so a plain change of
    // user does not restart it.
    if (count != mNumUsers) {
        statsui::PlayScript(m_pConfigGroup, count > 0 ? "show" : "hide");
        mNumUsers = count;
    }
    UpdateConfigDisplay();
}

void cPKControllerConfig::UpdateConfigDisplay()
{
    // With no pad connected the group is hidden, and the texts are left as they are.
    if (mNumUsers == 0 || mCurrentUser < 0 || mCurrentUser >= NUM_PADS)
        return;
    const tCtrlRow& row = m_Ctrl[mCurrentUser];
    const tFEPad& layout = gConfigurations[row.m_Config < eCTRL_NUM_CONFIGS ? row.m_Config : eCTRL_CONFIG_A];
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < NUM_LABELS; ++i) {
            // The label's place on screen and the slot in the mapping differ. In the second half,
            // label 1 reads slot 3 and goes to text 7.
            const char* label = ActionLabel(layout.padMapping[half][kLabelSlots[i]]);
            statsui::SetText(mButtonText[half * NUM_LABELS + i], label != nullptr ? label : "");
        }
    statsui::SetText(mVibrationStatus, row.m_RumbleOn ? str_ON : str_OFF);
    char type[] = "TYPE A";
    const int config = static_cast<int>(row.m_Config);
    // Replaces the last letter: layout 0 gives "TYPE A" and layout 1 "TYPE B".
    type[5] = static_cast<char>('A' + (config < static_cast<int>(eCTRL_NUM_CONFIGS) ? config : 0));
    statsui::SetText(mCurrentConfigString, type);
    const char* name = nullptr;
    MappingOf(mCurrentUser, &name);
    statsui::SetText(mUserName, name);
}

// Moves to the next connected pad in the direction of step; a step of 0 only redraws the current
// one.
void cPKControllerConfig::ToggleUser(int step)
{
    if (mNumUsers < 1)
        return;
    const int start = mCurrentUser;
    if (step != 0) {
        do {
            // Adding NUM_PADS keeps the value from going negative: with eight pads, one step back
            // from pad 0 gives 7. The loop skips pads that are not connected and ends at the
            // starting pad if it finds no other.
            mCurrentUser = (mCurrentUser + step + NUM_PADS) % NUM_PADS;
        } while (!m_Ctrl[mCurrentUser].m_Connected && mCurrentUser != start);
    }
    UpdateControllers();
    UpdateConfigDisplay();
}

void cPKControllerConfig::ShowAcceptButton(bool show)
{
    static const char* const kHubs[] = {"main_options.fng", "season_options.fng", "franchise_options.fng",
                                        "playoff_options.fng"};
    // Only the first hub package found is changed, then the loop stops.
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    for (const char* hub : kHubs) {
        if (pk == nullptr || pk->FindFEPackage(hub) == nullptr)
            continue;
        statsui::PlayScript(UnsafeFindObject(hub, "ACCEPT_BUTTON"), show ? "APPEAR" : "HIDE");
        statsui::PlayScript(UnsafeFindObject(hub, "ACCEPT button text"), show ? "APPEAR" : "HIDDEN");
        break;
    }
}

// A message that names another package is ignored; one without a package is accepted.
void cPKControllerConfig::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    if (pPackage != nullptr && !screens::FromOwnPackage(*this, pPackage))
        return;
    const bool anyPad = mNumUsers >= 1 && mCurrentUser >= 0 && mCurrentUser < NUM_PADS;
    if (Message == FEHashUpper("ShowSelector")) {
        ToggleUser(0);
    } else if (Message == FEHashUpper("NEXT USER") || Message == FEHashUpper("PREV USER")) {
        const bool next = Message == FEHashUpper("NEXT USER");
        // In a match the pad is fixed, and with fewer than two pads there is nothing to switch to,
        // so the press is only answered with the reject sound.
        if (mNumUsers < 2 || InMatch())
            RejectButtonSoundPadMask(next ? ePKS_DOWN : ePKS_UP, 0xFF, 0);
        else
            ToggleUser(next ? 1 : -1);
    } else if (Message == FEHashUpper("reject pad sound")) {
        RejectButtonSoundPadMask(ePKS_LEFT, 0xFF, 0);
        RejectButtonSoundPadMask(ePKS_RIGHT, 0xFF, 0);
    } else if (Message == FEHashUpper("NEXT CONFIG") || Message == FEHashUpper("PREV CONFIG")) {
        if (!anyPad)
            return;
        // Going back is done as a step forward by one less than the number of layouts, which
        // avoids a negative value: from layout 0 it lands on the last one.
        const int step = Message == FEHashUpper("NEXT CONFIG") ? 1 : eCTRL_NUM_CONFIGS - 1;
        tCtrlRow& row = m_Ctrl[mCurrentUser];
        row.m_Config = static_cast<eCTRL_CONFIGURATION>((row.m_Config + step) % eCTRL_NUM_CONFIGS);
        UpdateConfigDisplay();
    } else if (Message == FEHashUpper("TOGGLE VIBRATION")) {
        if (!anyPad)
            return;
        tCtrlRow& row = m_Ctrl[mCurrentUser];
        row.m_RumbleOn = row.m_RumbleOn ? 0 : 1;
        // Switching vibration on also sends a rumble event for the current pad; switching it off
        // sends nothing.
        if (row.m_RumbleOn && pEventManager != nullptr)
            if (tEvent* e = pEventManager->MakeEvent(ET_RUMBLE_HIT)) {
                e->SubType = mCurrentUser;
                e->Intensity = 0.5f;
                e->d.TwoLongs[0] = 1;
            }
        UpdateConfigDisplay();
    } else if (Message == FEHashUpper("accept sound")) {
        ShowAcceptButton(false);
        if (pSndFX != nullptr)
            pSndFX->Play_FE_SFX(ET_SE_MENU_GEN_SELECT, 0);
    } else if (Message == FEHashUpper("back sound")) {
        ShowAcceptButton(true);
        if (pSndFX != nullptr)
            pSndFX->Play_FE_SFX(ET_SE_MENU_GEN_BACK, 0);
    }
}

// Acts only on a change of controller status outside a match, so a pad pulled during a match does
// not move the selection.
int cPKControllerConfig::EventHandler(void* object, tEvent* event)
{
    auto* screen = static_cast<cPKControllerConfig*>(object);
    if (screen == nullptr || event == nullptr || event->m_type != ET_CONTROLLER_STATUS_CHANGED || InMatch())
        return 0;
    // Must come first: it refreshes the connection state that ToggleUser below uses to find
    // another pad.
    screen->UpdateControllers();
    const int current = screen->mCurrentUser;
    if (current >= 0 && current < NUM_PADS && !PadConnected(static_cast<unsigned>(current))) {
        cPKManager* pk = cPKManager::mpPKManagerInstance;
        FEPackage* own = pk != nullptr ? pk->FindFEPackage(screen->GetName()) : nullptr;
        FEObject* type = own != nullptr ? own->FindObjectByName("TYPE") : nullptr;
        FEngine* engine = statsui::Engine();
        // The back press is sent only while the "TYPE" button is enabled.
        if (type != nullptr && engine != nullptr && !type->IsButtonDisabled())
            engine->QueueMessage(FEHashUpper("Pad_Back"), nullptr, own, type, 0xFFFFFFFFu);
        // Moves on to the next connected pad. If none is left, ToggleUser returns at once and the
        // index stays as it was.
        screen->ToggleUser(1);
    }
    return 0;
}
