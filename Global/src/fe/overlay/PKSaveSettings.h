// The settings on the memory card, and the card screen of the options.
// The settings file is read once before the title and written whenever a
// screen that edits settings is left with a change; the card screen lists
// the saves on the card, deletes one, and saves the settings on demand.
#pragma once

#include <cstdint>

#include "Global/src/db/DBSaveImages.h"
#include "Global/src/fe/Package.h"

// Reads the settings file of the current card into the settings. Silent
// when there is no card or no file; a damaged or foreign file is named on
// the error stream and the defaults stand (the file stays on the card).
void LoadSettingsAtBoot();

// Writes the settings file when the settings differ from what the card was
// last known to hold. Every screen that edits settings calls it as it is
// left. A missing or full card is reported on screen; the settings still
// hold for the run. Returns the widget's message for the outcome, or
// MEMCARD_MSG_NONE when nothing needed saving.
unsigned SaveSettingsIfChanged();

// The card no longer holds the settings as they are (deleted, or a save
// asked for): the next SaveSettingsIfChanged writes them.
void ForgetSettingsOnCard();

// What the last save or load of the settings said, for the screens that
// show it ("" for nothing to say).
const char* SettingsCardText();

class cPKSaveSettings : public cPackage {
public:
    static constexpr int NUM_ROWS = 8;
    static constexpr int NAME_SIZE = 32;

    explicit cPKSaveSettings(const char* packageName);
    ~cPKSaveSettings() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    struct tEntry {
        eFILE_TYPE type;
        char name[NAME_SIZE];
    };

    // Starts listing every kind of save again.
    void Relist();
    void Redraw();

    tEntry mEntries[NUM_ROWS] = {};
    int mNumEntries = 0;
    int mCurrent = 0;
    // The kind being listed, eFILE_TYPE_COUNT when no listing runs.
    int mListing = eFILE_TYPE_COUNT;
    bool mbListed = false;
    bool mbDeleteAsked = false;
    bool mbDeleting = false;
    char mStatus[128] = {};

private:
    static void OnListed(void* object, int finished);
    void ListNext();
};
