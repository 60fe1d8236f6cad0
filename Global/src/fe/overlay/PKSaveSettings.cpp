#include "Global/src/fe/overlay/PKSaveSettings.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBFileSys.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/fe/OBMemCardBase.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/platDB/MC.h"
#include "psx2/src/platFE/OBMemCardPS2.h"

namespace {

constexpr const char* kSettingsFile = "KREXPRO.db";
constexpr int kKinds = static_cast<int>(eFILE_TYPE_COUNT);
// A card operation is a moment's work on the host; a card that never
// answers does not hold the program for longer than ten seconds.
constexpr int kWaitFrames = 600;

// The card image the settings were last read from or written as; a save
// with nothing new is skipped.
uint8_t gKnownImage[FE_GAME_FILE_SIZE];
bool gKnown = false;
// The card holds a settings file that could not be read. A save writes into
// the file as it stands, so a longer one would keep its tail and never read
// again: it goes before the next save.
bool gDamagedOnCard = false;
char gText[128] = {};

cOBMemCardBase* Card()
{
    // The widget lives for the rest of the run once something needs it.
    if (cOBMemCardBase::mInstance == nullptr)
        new cOBMemCardPS2;
    return cOBMemCardBase::mInstance;
}

bool Finished(unsigned message)
{
    return message != MEMCARD_MSG_SAVE_STARTED && message != MEMCARD_MSG_LOAD_STARTED &&
           message != MEMCARD_MSG_DELETE_STARTED && message != MEMCARD_MSG_FORMAT_STARTED &&
           message != MEMCARD_MSG_NONE;
}

void WaitFor(cOBMemCardBase* card)
{
    card->WaitCompletion();
    for (int frame = 0; frame < kWaitFrames && !Finished(card->mOverlayDisplayed); ++frame)
        card->Service(1.0f / 60.0f);
}

// The settings as the card would hold them now.
bool CurrentImage(uint8_t* image)
{
    if (pDBManager == nullptr)
        return false;
    return pDBManager->GetSaveImage(eSETTINGS_FILE, image, FE_GAME_FILE_SIZE, nullptr,
                                    cOBMemCardBase::SettingsFromBackup());
}

void Remember()
{
    gKnown = CurrentImage(gKnownImage);
}

// The screens that show the outcome of a settings save, where loaded.
void ShowOnScreen(const char* text)
{
    static const char* const kScreens[] = {"main_options.fng",     "options_sub_menu.fng", "advanceoptions.fng",
                                           "pause_menu_options.fng", "savesettings.fng"};
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    for (const char* screen : kScreens) {
        if (pk == nullptr || pk->FindFEPackage(screen) == nullptr)
            continue;
        FEObject* o = cPackage::UnsafeFindObject(screen, "CARD MESSAGE");
        if (o != nullptr && o->Type == FE_String)
            static_cast<FEString*>(o)->SetString(text);
    }
}

}  // namespace

// Read straight from the card layer: the widget's file system spends a
// vertical blank on every step, and the start-up has no frames to spare.
// Only the write, which the player waits for, goes through the widget.
void LoadSettingsAtBoot()
{
    gText[0] = 0;
    gKnown = false;
    gDamagedOnCard = false;
    if (pDBManager == nullptr)
        return;
    static uint8_t image[FE_GAME_FILE_SIZE + 1];
    cDBFileSys* files = new cDBFileSys;
    cMC* card = files->mMCObject;
    card->MCSync(0);  // the card check the file system starts with
    char path[FILE_SYS_NAME_SIZE];
    bool found = false;
    int read = -1;
    if (files->BuildSavePath(path, sizeof path, eSETTINGS_FILE, kSettingsFile)) {
        card->MCOpen(0, 0, path, SCE_MC_RDONLY);
        if (card->MCSync(0) == eMC_OK) {
            found = true;
            // One byte more than the image, so that a longer file shows.
            card->MCRead(0, 0, path, image, static_cast<int>(sizeof image));
            if (card->MCSync(0) == eMC_OK)
                read = card->mLastReadBytes;
            card->MCSync(0);  // the close that follows the read
        }
    }
    delete files;
    if (!found)
        return;  // no card, or no settings on it: the defaults, silently
    if (read == static_cast<int>(FE_GAME_FILE_SIZE) &&
        pDBManager->SetSaveImage(eSETTINGS_FILE, image, FE_GAME_FILE_SIZE)) {
        Remember();
        return;
    }
    gDamagedOnCard = true;
    std::fprintf(stderr,
                 "krexpro: %s on the memory card is damaged or not a settings file; the default settings stand, "
                 "and the file stays until the settings are next saved\n",
                 kSettingsFile);
}

unsigned SaveSettingsIfChanged()
{
    static uint8_t now[FE_GAME_FILE_SIZE];
    if (!CurrentImage(now))
        return MEMCARD_MSG_NONE;
    if (gKnown && std::memcmp(now, gKnownImage, sizeof now) == 0)
        return MEMCARD_MSG_NONE;
    cOBMemCardBase* card = Card();
    if (gDamagedOnCard) {
        card->mOverlayDisplayed = MEMCARD_MSG_NONE;
        if (card->DeleteFile(eSETTINGS_FILE, nullptr))
            WaitFor(card);
        gDamagedOnCard = card->mOverlayDisplayed != MEMCARD_MSG_DELETE_DONE;
    }
    card->mOverlayDisplayed = MEMCARD_MSG_NONE;
    if (card->SaveKrexFile(eSETTINGS_FILE, nullptr, nullptr))
        WaitFor(card);
    const unsigned message = card->mOverlayDisplayed;
    if (message == MEMCARD_MSG_SAVE_DONE) {
        std::memcpy(gKnownImage, now, sizeof now);
        gKnown = true;
        bSNPrintf(gText, sizeof gText, "%s", "SETTINGS SAVED");
    } else {
        // Not on the card: the next change tries again.
        bSNPrintf(gText, sizeof gText, "%s", seasonhub::CardMessage(message));
    }
    ShowOnScreen(gText);
    return message;
}

void ForgetSettingsOnCard()
{
    gKnown = false;
    gDamagedOnCard = false;
}

const char* SettingsCardText()
{
    return gText;
}

// ---- The card screen -------------------------------------------------------

namespace {

const char* KindLabel(eFILE_TYPE type)
{
    switch (type) {
    case eSETTINGS_FILE: return "SETTINGS";
    case eSEASON_FILE: return "SEASON";
    case eTOURNEY_FILE: return "TOURNAMENT";
    case eFRANCHISE_FILE: return "FRANCHISE";
    default: return "";
    }
}

}  // namespace

cPKSaveSettings::cPKSaveSettings(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    bSNPrintf(mStatus, sizeof mStatus, "%s", SettingsCardText());
    Relist();
}

cPKSaveSettings::~cPKSaveSettings()
{
    if (cOBMemCardBase* card = cOBMemCardBase::mInstance)
        if (card->mListingObject == this) {
            card->mListingCallback = nullptr;
            card->mListingObject = nullptr;
        }
}

void cPKSaveSettings::Relist()
{
    mNumEntries = 0;
    mbListed = false;
    mListing = -1;
    ListNext();
}

// Lists the kinds one after the other; each listing ends in OnListed.
void cPKSaveSettings::ListNext()
{
    cOBMemCardBase* card = Card();
    card->mListingCallback = OnListed;
    card->mListingObject = this;
    while (++mListing < kKinds) {
        if (card->ListFiles(static_cast<eFILE_TYPE>(mListing)))
            return;
        // A kind the card cannot list (no card, an unformatted one) has
        // nothing to show.
    }
    mListing = kKinds;
    mbListed = true;
    card->mListingCallback = nullptr;
    card->mListingObject = nullptr;
    if (mCurrent >= mNumEntries)
        mCurrent = mNumEntries > 0 ? mNumEntries - 1 : 0;
    Redraw();
}

void cPKSaveSettings::OnListed(void* object, int finished)
{
    auto* screen = static_cast<cPKSaveSettings*>(object);
    if (screen == nullptr || !finished || screen->mListing < 0 || screen->mListing >= kKinds)
        return;
    cOBMemCardBase* card = Card();
    const int count = card->mDBFile.GetFileCount();
    for (int i = 0; i < count && screen->mNumEntries < NUM_ROWS; ++i) {
        char name[cOBMemCardBase::NAME_SIZE] = {};
        card->mDBFile.GetFileName(name, i);
        if (name[0] == 0)
            continue;
        tEntry& e = screen->mEntries[screen->mNumEntries++];
        e.type = static_cast<eFILE_TYPE>(screen->mListing);
        bSNPrintf(e.name, sizeof e.name, "%s", name);
    }
    // The next kind is started from the screen's own frame, not from inside
    // the file system's callback.
    card->mListingCallback = nullptr;
}

void cPKSaveSettings::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    cOBMemCardBase* card = Card();
    card->Service(deltaTime);
    if (!mbListed && mListing >= 0 && mListing < kKinds && card->mListingCallback == nullptr &&
        card->mFileSysState == eFILE_SYS_IDLE)
        ListNext();
    if (mbDeleting && Finished(card->mOverlayDisplayed)) {
        mbDeleting = false;
        const unsigned m = card->mOverlayDisplayed;
        bSNPrintf(mStatus, sizeof mStatus, "%s",
                  m == MEMCARD_MSG_DELETE_DONE ? "DELETED" : m == MEMCARD_MSG_NO_CARD ? seasonhub::CardMessage(m)
                                                                                      : "THE SAVE WAS NOT DELETED");
        // The settings on the card are gone: the next change writes them.
        if (m == MEMCARD_MSG_DELETE_DONE)
            ForgetSettingsOnCard();
        Relist();
    }
}

void cPKSaveSettings::Redraw()
{
    char line[96];
    for (int row = 0; row < NUM_ROWS; ++row) {
        char name[16];
        bSNPrintf(name, sizeof name, "FILE %d", row + 1);
        // The settings file has one name; the others are the player's.
        if (row < mNumEntries)
            bSNPrintf(line, sizeof line, "%s%s  %s", row == mCurrent ? "> " : "  ", KindLabel(mEntries[row].type),
                      mEntries[row].type == eSETTINGS_FILE ? "" : mEntries[row].name);
        else
            line[0] = 0;
        SetString(name, line);
    }
    if (mbListed && mNumEntries == 0)
        SetString("FILE 1", "NO SAVES ON THE CARD");
    cOBMemCardBase* card = Card();
    char text[cOBMemCardBase::NAME_SIZE];
    card->GetCardName(text);
    SetString("CARD NAME", text);
    card->GetFreeSpace(text);
    SetString("CARD FREE", text);
    SetString("CARD MESSAGE", mStatus);
}

void cPKSaveSettings::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    const bool busy = mbDeleting || !mbListed;
    if (Message == FEHashUpper("CARD NEXT") || Message == FEHashUpper("CARD PREV")) {
        if (busy || mNumEntries == 0)
            return;
        const int step = Message == FEHashUpper("CARD NEXT") ? 1 : mNumEntries - 1;
        mCurrent = (mCurrent + step) % mNumEntries;
        mbDeleteAsked = false;
        mStatus[0] = 0;
        Redraw();
    } else if (Message == FEHashUpper("CARD DELETE")) {
        if (busy || mCurrent >= mNumEntries)
            return;
        const tEntry& e = mEntries[mCurrent];
        if (!mbDeleteAsked) {
            // A save is gone for good: the second press deletes it.
            mbDeleteAsked = true;
            bSNPrintf(mStatus, sizeof mStatus, "SQUARE AGAIN DELETES %s %s", KindLabel(e.type),
                      e.type == eSETTINGS_FILE ? "" : e.name);
            Redraw();
            return;
        }
        mbDeleteAsked = false;
        cOBMemCardBase* card = Card();
        card->mOverlayDisplayed = MEMCARD_MSG_NONE;
        if (card->DeleteFile(e.type, e.name)) {
            mbDeleting = true;
            bSNPrintf(mStatus, sizeof mStatus, "%s", "DELETING...");
        } else {
            bSNPrintf(mStatus, sizeof mStatus, "%s", seasonhub::CardMessage(card->mOverlayDisplayed));
        }
        Redraw();
    } else if (Message == FEHashUpper("CARD SAVE SETTINGS")) {
        if (busy)
            return;
        mbDeleteAsked = false;
        ForgetSettingsOnCard();
        SaveSettingsIfChanged();
        bSNPrintf(mStatus, sizeof mStatus, "%s", SettingsCardText());
        Relist();
    } else if (Message == FEHashUpper("BackSoundFX")) {
        if (pSndFX != nullptr)
            pSndFX->Play_FE_SFX(ET_SE_MENU_GEN_BACK, 0);
    }
}
