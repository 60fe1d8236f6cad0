/*
 * Holds the common behaviour of the game's screens: finding and changing the objects of a package,
 * turning pad messages into button sounds, switching input on and off, and reaching team and
 * player records. Sounds take two steps: messages set press bits and reject bits for each pad, and
 * PostSoundEffects later settles them, plays what is left and clears both. Engine messages enter
 * through NotificationMessageBase, which handles the common ones, then passes them to the default
 * menu and last to the screen's own handler. The engine, database and resource pointers, the input
 * lock and the scratch data are static, so all screens share them.
 */
#include "Global/src/fe/Package.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/objects/OBMenu.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/sound/SFXManager.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

const char* pkBG = "background.fng";
const char* pkEXIT_DEMO = "demo_exit.fng";
const char* pkOVERLAY_1A = "overlay_1a.fng";
const char* pkOVERLAY_ENDGAME = "overlay_end_game.fng";
const char* pkPAUSEMENUNEW = "pause_menu_frame.fng";
// Copies the pointer at start-up. Pointing pkPAUSEMENUNEW at another name later would not change
// this one.
const char* pkPAUSEGAME = pkPAUSEMENUNEW;
const char* pkSTATS_CENTRAL_MENU = "stats_central_menu.fng";
const char* pkMANAGE_TEAM_MENU = "manage_team_menu.fng";

// This pointer and the two below are null until the first screen is built, and every constructor
// sets them again from the current managers.
FEngine* cPackage::mpFEng = nullptr;
cDBGame* cPackage::mDBGame = nullptr;
cResMan* cPackage::mResMan = nullptr;
// Set while a screen, not an overlay, has switched inputs off. As it is shared, the lock outlasts
// the screen that set it until some screen enables inputs again.
uint8_t cPackage::mDisabled = 0;
// SaveTeamPlayers, ResetTeamPlayers and RemoveTeamPlayers take their team index and saved records
// from here, so the team index must be set before any of them is called.
tScratchData cPackage::mScratchData = {};

namespace {

// "H_" in any letter case.
bool IsHelpName(const char* name)
{
    // An empty name fails on its first character, so the second one is not read past the end.
    return name && FEUpperCase(name[0]) == 'H' && name[1] == '_';
}

// Cuts a name that is too long and always ends the result with a zero; a null source gives an
// empty string.
void CopyName(char* out, size_t size, const char* in)
{
    if (!out || size == 0)
        return;
    std::snprintf(out, size, "%s", in ? in : "");
}

// The team's logo code, empty for a team without one.
const char* LogoCode(const tFETeam* team)
{
    // The index is checked before the table is read, and a null table entry is also turned into an
    // empty string, so callers can print the result without a test.
    if (!team || team->teamLogoIndex >= NUM_LOGO_NAMES)
        return "";
    const char* code = gLogoNames[team->teamLogoIndex];
    return code ? code : "";
}

// Table indices come from screens and save data: a team beyond the table
// has no record.
bool InTable(unsigned index, int tableSize)
{
    // The size is tested for being positive first. A size of -1 turned into unsigned would be huge
    // and would let every index through.
    return tableSize > 0 && index < static_cast<unsigned>(tableSize);
}

// Looks at the event id alone: an event with the same id but other values also counts as present
// and keeps the new one out.
void AddEventOnce(FEEventList& events, unsigned id)
{
    for (int i = 0; i < events.Count; ++i)
        if (events.pEvent[i].EventID == id)
            return;
    events.AddEvent(id, static_cast<unsigned>(-1), 0);
}

// Without a sound manager the request is dropped, so screens can be used before sound exists.
void PlayFE(unsigned event)
{
    if (pSndFX)
        pSndFX->Play_FE_SFX(static_cast<tSoundEventType>(event), 0);
}

}  // namespace

// The base sets up everything a subclass constructor may rely on: the stored name, its hash, the
// shared pointers, empty sound tables and the default menu. A null name is treated as an empty
// one.
cPackage::cPackage(const char* packageName, unsigned padMask)
    : mfElapsedSeconds(0.0f),
      mpPackageName{},
      muPackageNameHash(0),
      mPadMask(padMask),
      mButtonSoundEvents{},
      mButtonSoundMuted{},
      mSoundMuted(0),
      mbIsHelpPackage(0),
      mSoundBits{},
      mSoundRejectedBits{},
      mpDefaultMenu(nullptr),
      mStatus(ePK_RUNNING)
{
    if (!packageName)
        packageName = "";
    if (IsHelpName(packageName)) {
        // The package name is passed along because mpPackageName is still empty here; the version
        // of FindObject that takes an object name alone would search under an empty name.
        if (FEObject* black = FindObject(packageName, "polygon_black(1611)"))
            black->SetColor(FEColor(255, 255, 255, 230), false);
        if (FEObject* master = FindObject(packageName, "HELP MASTER")) {
            // The package outlives its screen when kept idle: a screen built
            // for it again must not add the events a second time.
            if (FEScript* call = master->FindScript(FEHashUpper("CALL")))
                AddEventOnce(call->Events, FEHashUpper("ENTER_HELP_SCREEN"));
            if (FEScript* send = master->FindScript(FEHashUpper("SEND")))
                AddEventOnce(send->Events, FEHashUpper("CLOSE_HELP_SCREEN"));
        }
        mbIsHelpPackage = 1;
    }
    // The same value SwitchInputs uses for "on". The lock in mDisabled is not touched by building
    // a screen.
    cFEInputs::SetPadsAsActive(255);

    CopyName(mpPackageName, sizeof mpPackageName, packageName);
    mpFEng = pFEManager ? pFEManager->mFEng : nullptr;
    mDBGame = cDBGame::mDBGameInstance;
    mResMan = cResMan::mResManagerInstance;
    // Hashed from the stored copy, so a name that was cut to fit gives the hash of the cut name.
    // The default menu below is given the same hash.
    muPackageNameHash = FEHashUpper(mpPackageName);

    // A subclass's own table is not in place yet: only the base version runs
    // from here; subclasses fill theirs in their own constructors.
    InitButtonSounds();
    // Owned by the screen and freed in the destructor.
    mpDefaultMenu = new cOBMenu(FEHashUpper(mpPackageName));

    // Tells a help package where it was opened. The two tests are independent, so both messages
    // can be queued. The context is tested as a bit, so other bits may be set beside eFE_IN_GAME.
    if (mbIsHelpPackage && pFEManager && mpFEng) {
        FEPackage* own = cPKManager::mpPKManagerInstance ? cPKManager::mpPKManagerInstance->FindFEPackage(mpPackageName)
                                                          : nullptr;
        if ((pFEManager->mContext & eFE_IN_GAME) != 0)
            mpFEng->QueueMessage(FEHashUpper("INIT INGAME"), nullptr, own, FEMsgTarget(FE_MsgPackageAndTargets), 0);
        if (pFEManager->mFEArea == eFE_FRANCHISE)
            mpFEng->QueueMessage(FEHashUpper("INIT FRANCHISE"), nullptr, own, FEMsgTarget(FE_MsgPackageAndTargets), 0);
    }
}

cPackage::~cPackage()
{
    delete mpDefaultMenu;
}

void cPackage::Service(float) {}
// Called last by NotificationMessageBase, so a screen's own version sees a message after the
// common handling and after the default menu.
void cPackage::NotificationMessage(unsigned, FEObject*, unsigned, FEPackage*) {}
void cPackage::Activate() {}
void cPackage::Deactivate() {}

// A button outside the table gives 0, the same value as a button with no sound set.
unsigned cPackage::GetButtonSound(ePKS_BUTTON_SOUNDS button)
{
    return button >= 0 && button < ePKS_NUM_BUTTON_SOUNDS ? mButtonSoundEvents[button] : 0;
}

void cPackage::SetButtonMute(ePKS_BUTTON_SOUNDS button, bool muted)
{
    if (button >= 0 && button < ePKS_NUM_BUTTON_SOUNDS)
        mButtonSoundMuted[button] = muted ? 1 : 0;
}

// A button outside the table counts as not muted, just as SetButtonMute ignores it.
bool cPackage::IsButtonMuted(ePKS_BUTTON_SOUNDS button)
{
    return button >= 0 && button < ePKS_NUM_BUTTON_SOUNDS && mButtonSoundMuted[button] != 0;
}

// Clears the sound table, the mutes and the rejects, but leaves presses already collected in
// mSoundBits. Sounds set before this call are lost, so a subclass has to fill its table
// afterwards.
void cPackage::InitButtonSounds()
{
    std::memset(mButtonSoundEvents, 0, sizeof mButtonSoundEvents);
    std::memset(mButtonSoundMuted, 0, sizeof mButtonSoundMuted);
    std::memset(mSoundRejectedBits, 0, sizeof mSoundRejectedBits);
}

bool cPackage::SetCellData(FECodeListBox*, unsigned, unsigned)
{
    return false;
}

void cPackage::SetButtonSound(ePKS_BUTTON_SOUNDS button, unsigned Event)
{
    if (button >= 0 && button < ePKS_NUM_BUTTON_SOUNDS)
        mButtonSoundEvents[button] = Event;
}

// Marks one button of one pad as silent until the next PostSoundEffects. It may come before or
// after the press message, because the two are compared only there. The replacement sound plays at
// once, even when the pad or button is out of range and nothing was marked.
void cPackage::RejectButtonSound(ePKS_BUTTON_SOUNDS button, unsigned uPadIndex, unsigned uInvalidSFXID)
{
    if (uPadIndex < 8 && button >= 0 && button < ePKS_NUM_BUTTON_SOUNDS)
        mSoundRejectedBits[uPadIndex] |= 1u << button;
    if (uInvalidSFXID != 0)
        PlayFE(uInvalidSFXID);
}

// Passes 0 as the sound for each pad and plays the real one once at the end. With mask 5, pads 0
// and 2 are marked and one sound is heard, not two.
void cPackage::RejectButtonSoundPadMask(ePKS_BUTTON_SOUNDS button, unsigned uPadMask, unsigned uInvalidSFXID)
{
    for (unsigned pad = 0; pad < 8; ++pad)
        if (uPadMask & (1u << pad))
            RejectButtonSound(button, pad, 0);
    if (uInvalidSFXID != 0)
        PlayFE(uInvalidSFXID);
}

// Records a press and plays nothing yet, so that directions can be combined and limits reported
// first. ControlMask has one bit for each pad; without a pad there is nothing to record.
void cPackage::NotifySoundMessage(unsigned Message, FEObject*, unsigned ControlMask, FEPackage*)
{
    if (mSoundMuted || ControlMask == 0)
        return;
    // Static, so the names are hashed on the first call only. Three messages lead to ePKS_ACCEPT
    // and set the same bit: a pad that sends several of them before the sounds are posted is heard
    // once.
    static const struct {
        unsigned msg;
        ePKS_BUTTON_SOUNDS button;
    } kSounds[] = {
        {FEHashUpper("Pad_Up"), ePKS_UP},
        {FEHashUpper("Pad_UpRight"), ePKS_UP_RIGHT},
        {FEHashUpper("Pad_UpLeft"), ePKS_UP_LEFT},
        {FEHashUpper("Pad_Down"), ePKS_DOWN},
        {FEHashUpper("Pad_DownRight"), ePKS_DOWN_RIGHT},
        {FEHashUpper("Pad_DownLeft"), ePKS_DOWN_LEFT},
        {FEHashUpper("Pad_Right"), ePKS_RIGHT},
        {FEHashUpper("Pad_Left"), ePKS_LEFT},
        {FEHashUpper("Pad_Button3"), ePKS_BUTTON3},
        {FEHashUpper("Pad_Button2"), ePKS_BUTTON2},
        {FEHashUpper("Pad_Button1"), ePKS_BUTTON1},
        {FEHashUpper("Pad_Button0"), ePKS_BUTTON0},
        {FEHashUpper("Pad_RTrigger"), ePKS_R_TRIGGER},
        {FEHashUpper("Pad_LTrigger"), ePKS_L_TRIGGER},
        {FEHashUpper("Pad_Start"), ePKS_ACCEPT},
        {FEHashUpper("Pad_Accept"), ePKS_ACCEPT},
        {FEHashUpper("Button_Pressed"), ePKS_ACCEPT},
        {FEHashUpper("Pad_Back"), ePKS_BACK},
    };
    for (const auto& s : kSounds) {
        if (s.msg != Message)
            continue;
        for (unsigned pad = 0; pad < 8; ++pad)
            if (ControlMask & (1u << pad))
                mSoundBits[pad] |= 1u << s.button;
        return;
    }
}

// Settles each pad's collected presses into as few buttons as possible, plays those not rejected,
// and starts the next round empty. Call it after the messages and rejects of a round have been
// handed out.
void cPackage::PostSoundEffects()
{
    constexpr uint32_t UP = 1u << ePKS_UP, DOWN = 1u << ePKS_DOWN, LEFT = 1u << ePKS_LEFT, RIGHT = 1u << ePKS_RIGHT;
    constexpr uint32_t UL = 1u << ePKS_UP_LEFT, UR = 1u << ePKS_UP_RIGHT, DL = 1u << ePKS_DOWN_LEFT,
                       DR = 1u << ePKS_DOWN_RIGHT;
    for (unsigned pad = 0; pad < 8; ++pad) {
        // Worked on as a copy. Example: up, right and up-right together first lose up-right
        // because up is set, then up and right merge into up-right, so one sound plays instead of
        // three.
        uint32_t bits = mSoundBits[pad];
        if (bits == 0)
            continue;
        // A plain direction wins over the diagonals that contain it; two
        // plain directions together are one diagonal.
        if (bits & UP)
            bits &= ~(UL | UR);
        if (bits & DOWN)
            bits &= ~(DL | DR);
        if (bits & RIGHT)
            bits &= ~(UR | DR);
        if (bits & LEFT)
            bits &= ~(DL | UL);
        // The pairs are tried in this order and each merge removes the plain directions it used.
        // With up, down and right held, down and right become down-right, which leaves up on its
        // own.
        if ((bits & DOWN) && (bits & RIGHT))
            bits = (bits & ~(DOWN | RIGHT)) | DR;
        if ((bits & DOWN) && (bits & LEFT))
            bits = (bits & ~(DOWN | LEFT)) | DL;
        if ((bits & UP) && (bits & RIGHT))
            bits = (bits & ~(UP | RIGHT)) | UR;
        if ((bits & UP) && (bits & LEFT))
            bits = (bits & ~(UP | LEFT)) | UL;
        // Rejects are compared with the settled buttons. A reject for up does not silence a press
        // that has become up-right.
        for (int b = 0; b < ePKS_NUM_BUTTON_SOUNDS; ++b) {
            if ((bits & (1u << b)) && !(mSoundRejectedBits[pad] & (1u << b)))
                PlayFE(GetButtonSound(static_cast<ePKS_BUTTON_SOUNDS>(b)));
        }
        mSoundBits[pad] = 0;
    }
    // Cleared for all pads, outside the loop, because pads without a press are skipped above. A
    // reject left behind would swallow a later, valid press.
    std::memset(mSoundRejectedBits, 0, sizeof mSoundRejectedBits);
}

namespace {
// Switches the pads, the engine's input processing and the keyboard together, so no source stays
// live on its own. It leaves mDisabled to the callers.
void SwitchInputs(bool on)
{
    cFEInputs::SetPadsAsActive(on ? 255 : 0);
    if (cPackage::mpFEng)
        cPackage::mpFEng->bProcessInputs = on ? 1 : 0;
    kbManager.m_bInputEnabled = on ? 1 : 0;
}
}  // namespace

// With overlay set, the lock is neither changed nor checked; the check is made where the overlay
// message arrives.
void cPackage::EnableInputs(bool overlay)
{
    SwitchInputs(true);
    if (!overlay)
        mDisabled = 0;
}

void cPackage::DisableInputs(bool overlay)
{
    SwitchInputs(false);
    if (!overlay)
        mDisabled = 1;
}

// First switches inputs, then handles limit and help messages, then passes every message on,
// including those it acted on itself.
void cPackage::NotificationMessageBase(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage)
{
    static const unsigned ENABLE = FEHashUpper("ENABLE INPUTS");
    static const unsigned DISABLE = FEHashUpper("DISABLE INPUTS");
    static const unsigned OVERLAY_ENABLE = FEHashUpper("OVERLAY ENABLE INPUTS");
    static const unsigned OVERLAY_DISABLE = FEHashUpper("OVERLAY DISABLE INPUTS");
    if (Message == ENABLE)
        EnableInputs(false);
    else if (Message == DISABLE)
        DisableInputs(false);
    else if (Message == OVERLAY_ENABLE) {
        // An overlay may not undo a lock set by a screen. After "DISABLE INPUTS", an "OVERLAY
        // ENABLE INPUTS" changes nothing, and "ENABLE INPUTS" is needed to clear the lock and
        // switch inputs on.
        if (!mDisabled)
            SwitchInputs(true);
    } else if (Message == OVERLAY_DISABLE)
        SwitchInputs(false);

    // Lists and menus report their limits under different names, with the pads in Param1. Moving
    // past the end is then silent for those pads.
    static const unsigned AT_UP[] = {FEHashUpper("CLB AT MIN"), FEHashUpper("MENU AT UP LIMIT")};
    static const unsigned AT_DOWN[] = {FEHashUpper("CLB AT MAX"), FEHashUpper("MENU AT DOWN LIMIT")};
    if (Message == AT_UP[0] || Message == AT_UP[1])
        RejectButtonSoundPadMask(ePKS_UP, Param1, 0);
    else if (Message == AT_DOWN[0] || Message == AT_DOWN[1])
        RejectButtonSoundPadMask(ePKS_DOWN, Param1, 0);
    else if (Message == FEHashUpper("MENU AT LEFT LIMIT"))
        RejectButtonSoundPadMask(ePKS_LEFT, Param1, 0);
    else if (Message == FEHashUpper("MENU AT RIGHT LIMIT"))
        RejectButtonSoundPadMask(ePKS_RIGHT, Param1, 0);
    else if (mbIsHelpPackage && Message == FEHashUpper("CLOSE_HELP_SCREEN")) {
        // Marks accept and back for all eight pads, whichever pad closed the help, so the slider
        // sound replaces the button's own.
        RejectButtonSoundPadMask(ePKS_ACCEPT, 0xFF, 0);
        RejectButtonSoundPadMask(ePKS_BACK, 0xFF, 0);
        PlayFE(ET_SE_MENU_GEN_SLIDER);
    } else if (mbIsHelpPackage && Message == FEHashUpper("ENTER_HELP_SCREEN")) {
        PlayFE(ET_SE_MENU_GEN_SLIDER);
    }

    if (mpDefaultMenu)
        mpDefaultMenu->NotificationMessage(Message, pObject, Param1, pPackage);
    NotificationMessage(Message, pObject, Param1, pPackage);
}

FEObject* cPackage::FindObject(const char* pObjectName)
{
    return FindObject(mpPackageName, pObjectName);
}

// Searches the engine's active packages first, then its idle ones, and asks the package manager
// when neither has the package. The result is null when every step fails, so callers must test it.
FEObject* cPackage::FindObject(const char* pPackageName, const char* pObjectName)
{
    if (!pObjectName)
        return nullptr;
    FEngine* engine = pFEManager ? pFEManager->mFEng : mpFEng;
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    FEObject* found = nullptr;
    FEPackage* pkg = nullptr;
    if (engine && pPackageName) {
        pkg = engine->PackList.FindPackage(pPackageName);
        if (!pkg)
            pkg = engine->FindIdlePackage(pPackageName);
    }
    if (pkg)
        found = pkg->FindObjectByName(pObjectName);
    else if (manager)
        found = manager->FindObject(pPackageName, pObjectName);
    // The package name is not passed here, so the object may belong to another package that has
    // one of the same name. A result does not prove that the wanted package is loaded.
    if (!found && engine)
        found = engine->FindObject(pObjectName, nullptr);
    // Matters when the engine had the package but not the object; otherwise the manager was
    // already asked above.
    if (!found && manager)
        found = manager->FindObject(pPackageName, pObjectName);
    return found;
}

FEObject* cPackage::UnsafeFindObject(const char* pPackageName, const char* pObjectName)
{
    return FindObject(pPackageName, pObjectName);
}

void cPackage::SetString(const char* objName, const char* text)
{
    FEObject* obj = FindObject(objName);
    // The type is checked before the cast because a lookup by name can return an object of any
    // kind. A missing object is ignored.
    if (obj && obj->Type == FE_String)
        static_cast<FEString*>(obj)->SetString(text);
}

void cPackage::SetString(const char* objName, int i)
{
    // Room enough: the longest 32-bit value, -2147483648, takes 11 characters and the closing
    // zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", i);
    SetString(objName, text);
}

// Swaps the texture of an object and keeps the renderer's cache in step: the old one is released
// and the new one cached. The object's Handle must be a texture or 0 beforehand. A null texture
// clears the image.
void cPackage::SetObjectImage(FEObject* pObject, DadiTexture* pTexture)
{
    if (!pObject)
        return;
    DadiTexture* old = reinterpret_cast<DadiTexture*>(pObject->Handle);
    // Setting the same texture again must not release and cache it a second time.
    if (old == pTexture)
        return;
    if (cFERender* render = cFERender::mFERenderInstance) {
        if (old)
            render->UncacheTexture(old);
        if (pTexture)
            render->CacheTexture(pTexture);
    }
    pObject->Handle = reinterpret_cast<uintptr_t>(pTexture);
}

void cPackage::SetObjectImage(FEObject* pObject, const char* name)
{
    // If no image is found, the null result clears the object's picture; SetLogo, in contrast,
    // keeps the old one.
    SetObjectImage(pObject, GetImage(name));
}

void cPackage::SetObjectImage(FEObject* pObject, eASYNCH_FILE type, const char* name)
{
    cResMan* res = cResMan::mResManagerInstance;
    SetObjectImage(pObject, res ? res->GetImage(type, name) : nullptr);
}

DadiTexture* cPackage::GetImage(const char* name)
{
    cResMan* res = cResMan::mResManagerInstance;
    return res ? res->GetImage(name) : nullptr;
}

void cPackage::SetLogo(const char* objName, tFETeam* pTeam)
{
    FEObject* obj = FindObject(objName);
    if (!obj)
        return;
    char name[64];
    BuildTeamLogoName(pTeam, name, sizeof name);
    if (DadiTexture* tex = GetImage(name))
        SetObjectImage(obj, tex);
}

// Pads count from 0 but names from 1: with "PAD" and index 0 the object is "PAD1" and the image
// "controller_1".
void cPackage::SetPadImage(char* pController, unsigned padIndex)
{
    char objName[160];
    std::snprintf(objName, sizeof objName, "%s%lu", pController ? pController : "",
                  static_cast<unsigned long>(padIndex + 1));
    FEObject* obj = FindObject(objName);
    if (!obj || obj->Type != FE_Image)
        return;
    char image[32];
    std::snprintf(image, sizeof image, "controller_%lu", static_cast<unsigned long>(padIndex + 1));
    SetObjectImage(obj, image);
}

void cPackage::SetPlayerTeamLogo(unsigned Handle)
{
    if (FEObject* obj = FindObject(pkBG, "TEAM LOGO"))
        SetObjectImage(obj, reinterpret_cast<DadiTexture*>(static_cast<uintptr_t>(Handle)));
}

// The handle is a model, not a texture, so it is written directly and not through SetObjectImage,
// which would treat it as one. The type changes with it, and ResetPlayerModel undoes both.
void cPackage::SetPlayerModel(unsigned Handle)
{
    if (FEObject* obj = FindObject(pkBG, "PLAYER")) {
        obj->Type = FE_Player;
        obj->Handle = Handle;
    }
}

void cPackage::ResetPlayerModel()
{
    if (FEObject* obj = FindObject(pkBG, "PLAYER")) {
        obj->Type = FE_None;
        obj->Handle = 0;
    }
}

void cPackage::SetOverlayMessage(eOverlayID id, const char* text)
{
    const char* package = nullptr;
    switch (id) {
    case eOverlay_1A: package = pkOVERLAY_1A; break;
    case eOverlay_1B: package = "overlay_1b.fng"; break;
    case eOverlay_EndGame: package = pkOVERLAY_ENDGAME; break;
    default: return;
    }
    FEObject* obj = FindObject(package, "MESSAGE");
    // The type test also covers a "MESSAGE" object found in another package by the wider search in
    // FindObject. Null text empties the message.
    if (obj && obj->Type == FE_String)
        static_cast<FEString*>(obj)->GetWideStringToModify() = text ? text : "";
}

void cPackage::BuildTeamLogoName(tFETeam* team, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // The code "ABC" gives "abc.tga"; a team without a logo code gives just ".tga".
    std::snprintf(out, size, "%s.tga", LogoCode(team));
    ToLower(out);
}

void cPackage::Build3DLogoName(unsigned index, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // An index beyond the table or an empty entry gives "default". Lowering covers the suffix too,
    // so the result is "default_3d".
    const char* code = index < NUM_LOGO_NAMES && gLogoNames[index] ? gLogoNames[index] : "default";
    std::snprintf(out, size, "%s_3D", code);
    ToLower(out);
}

void cPackage::Build3DLogoName(tFETeam* team, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    const char* code = LogoCode(team);
    std::snprintf(out, size, "%s_3D", *code ? code : "default");
    ToLower(out);
}

void cPackage::BuildUserLogoName(tFETeam* team, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    std::snprintf(out, size, "u_%s.tga", LogoCode(team));
    ToLower(out);
}

void cPackage::BuildRecLogoName(tFETeam* team, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    std::snprintf(out, size, "%s_rec_logo.tga", LogoCode(team));
    ToLower(out);
}

void cPackage::BuildCalendarLogoName(tFETeam* team, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    std::snprintf(out, size, "%s_cal.tga", LogoCode(team));
    ToLower(out);
}

// Writes nothing unless headID is 255, so the caller should set the buffer to a known value first.
void cPackage::BuildPortraitName(tFEPlayer* player, char* pPortraitName, size_t size)
{
    if (!player || !pPortraitName || size == 0 || player->headID != 255)
        return;
    const tFEPlayer* source = player;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    // A copied player takes the portrait of the record it was copied from.
    if (player->uid >= 0x4000 && rosters && players) {
        bool found = false;
        // The first slot whose player has the same portraitID wins. If neither team has one, the
        // player's own name is used.
        for (unsigned team = 59; team <= 60 && !found; ++team) {
            tFERoster* roster = GetRoster(team);
            for (int slot = 0; roster && slot < FE_ROSTER_SLOTS && !found; ++slot) {
                if (roster->players[slot] == 0xFFFF)
                    continue;
                tFEPlayer* p = players->GetPlayer(roster->players[slot]);
                if (p && p->portraitID == player->portraitID) {
                    source = p;
                    found = true;
                }
            }
        }
    }
    // The lengths limit how far each name is read, in case a name fills its field without a
    // closing zero.
    std::snprintf(pPortraitName, size, "%.*s_%.*s", static_cast<int>(sizeof source->lastName), source->lastName,
                  static_cast<int>(sizeof source->firstName), source->firstName);
    // Turns spaces, dots, hyphens and apostrophes into underscores: last name "O'Dell" and first
    // name "Jean-Luc" give "O_Dell_Jean_Luc". Letter case is kept.
    for (char* c = pPortraitName; *c; ++c)
        if (*c == ' ' || *c == '.' || *c == '-' || *c == '\'')
            *c = '_';
}

tFERoster* cPackage::GetRoster(unsigned teamIndex)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!rosters || !rosters->mRosterDB || !InTable(teamIndex, rosters->GetTableSize()))
        return nullptr;
    return rosters->GetRoster(teamIndex);
}

tFETeam* cPackage::GetTeam(unsigned teamIndex)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    return teams ? teams->GetTeam(static_cast<int>(teamIndex)) : nullptr;
}

// The slot number is checked before the slot is read, and 0xFFFF marks an empty slot.
tFEPlayer* cPackage::GetPlayer(unsigned teamIndex, unsigned rosterIndex)
{
    tFERoster* roster = GetRoster(teamIndex);
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!roster || !players || rosterIndex >= FE_ROSTER_SLOTS || roster->players[rosterIndex] == 0xFFFF)
        return nullptr;
    return players->GetPlayer(roster->players[rosterIndex]);
}

tPlayerTotalStats* cPackage::GetPlayerTotalStats(unsigned teamIndex, unsigned rosterIndex)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!rosters || !rosters->mRosterStatsDB || !InTable(teamIndex, rosters->GetTableSize()) ||
        rosterIndex >= FE_ROSTER_SLOTS)
        return nullptr;
    // Points into the table, so a change through it changes the stored statistics. The slot is not
    // checked for a player: an empty slot still gives its record.
    return &rosters->GetRosterStats(teamIndex)->season[rosterIndex];
}

unsigned cPackage::UserCount(int side)
{
    tGameData* data = pGameData;
    unsigned n = 0;
    for (int pad = 0; data && pad < 8; ++pad)
        if (data->padSides[pad] == side)
            ++n;
    return n;
}

// Bit n stands for pad n: pads 0 and 3 on the side give 9. The result fits the calls that take a
// pad mask. Without game data it is 0.
unsigned cPackage::GetPadMaskOnSide(int side)
{
    tGameData* data = pGameData;
    unsigned mask = 0;
    for (int pad = 0; data && pad < 8; ++pad)
        if (data->padSides[pad] == side)
            mask |= 1u << pad;
    return mask;
}

FEColor cPackage::PickColor(unsigned)
{
    return FEColor(0xFFFFFFFFu);
}

// Copies the records themselves, not pointers, so later edits do not reach the saved ones.
// Clearing first leaves zeros for empty slots instead of players from an earlier save.
void cPackage::SaveTeamPlayers()
{
    std::memset(mScratchData.savedPlayers, 0, sizeof mScratchData.savedPlayers);
    for (unsigned slot = 0; slot < 23; ++slot)
        if (tFEPlayer* p = GetPlayer(mScratchData.teamIndex, slot))
            mScratchData.savedPlayers[slot] = *p;
}

// Writes back by slot. Between saving and this call the team index and the roster order must stay
// the same, or a record lands on another player. Slots that are empty now are skipped.
void cPackage::ResetTeamPlayers()
{
    for (unsigned slot = 0; slot < 23; ++slot)
        if (tFEPlayer* p = GetPlayer(mScratchData.teamIndex, slot))
            *p = mScratchData.savedPlayers[slot];
}

void cPackage::RemoveTeamPlayers()
{
    tFERoster* roster = GetRoster(mScratchData.teamIndex);
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!roster || !players)
        return;
    for (unsigned slot = 0; slot < 23; ++slot) {
        if (roster->players[slot] == 0xFFFF)
            continue;
        // The player is deleted through the index in the slot, so the slot is marked empty
        // afterwards, not before. Left as it was, it would still name the deleted player.
        players->DeletePlayer(roster->players[slot]);
        roster->players[slot] = 0xFFFF;
    }
}

void cPackage::ToLower(char* string)
{
    for (char* c = string; c && *c; ++c)
        *c = FELowerCase(*c);
}

// The output needs room for the whole text and a closing zero. A null input gives an empty text
// and returns 0.
int cPackage::CharToWide(const char* in, short* out)
{
    int n = 0;
    // Goes through unsigned char so that a byte such as 0xE9 becomes 0x00E9 and not a negative
    // value where char is signed.
    for (; in && in[n]; ++n)
        out[n] = static_cast<short>(static_cast<unsigned char>(in[n]));
    out[n] = 0;
    return n;
}

bool cPackage::HelpMenuActive()
{
    FEngine* engine = pFEManager ? pFEManager->mFEng : mpFEng;
    if (!engine)
        return false;
    // Walks the active packages only; a help package that is kept idle does not count.
    for (FEPackage* p = engine->PackList.GetFirstPackage(); p; p = p->GetNext())
        if (IsHelpName(p->GetName()))
            return true;
    return false;
}

// Steps an index through 0 to max - 1 and wraps at both ends: with max 5, stepping down from 0
// gives 4 and stepping up from 4 gives 0. Other actions change nothing. A max of 0 is refused
// because max - 1 would wrap to a huge number.
void cPackage::ChangeItem(unsigned action, unsigned* value, unsigned max)
{
    if (!value || max == 0)
        return;
    if (action == 0 || action == 2)
        *value = *value == 0 ? max - 1 : *value - 1;
    else if (action == 1 || action == 3)
        *value = *value >= max - 1 ? 0 : *value + 1;
}

// Acts as if back had been pressed on a pad that has a side but is no longer connected. This runs
// only in the plain front end, with pads active and no help screen open.
void cPackage::ServiceControllerRemoval()
{
    if (!pFEManager || pFEManager->mContext != eFE_FRONT_END)
        return;
    if ((cFEInputs::mActivePads & 0xFF) == 0 || HelpMenuActive())
        return;
    tGameData* data = pGameData;
    cDBGame* db = cDBGame::mDBGameInstance;
    if (!data)
        return;
    FEngine* engine = pFEManager->mFEng;
    for (unsigned pad = 0; pad < 8; ++pad) {
        // Without a pad manager or a pad entry, the pad counts as disconnected.
        tGlobalPad* gp = pPadManager ? pPadManager->m_aPads[pad] : nullptr;
        bool connected = gp && gp->IsConnected();
        if (data->padSides[pad] != eNO_SIDES && !connected) {
            // The message goes out on every call while the pad is missing and still has a side.
            // For pad 2 the mask is 4.
            if (engine)
                engine->QueueMessage(FEMsg_PadBack, nullptr, nullptr, FEMsgTarget(FE_MsgBroadcast), 1u << pad);
        } else if (db) {
            // Copied for the other pads only, so the database keeps the last side of a pad that
            // was pulled out.
            db->mPadSides[pad] = static_cast<uint8_t>(data->padSides[pad]);
        }
    }
}
