// The memory-card widget: the one object through which the screens save,
// load, delete, list and format. It owns a buffer for each kind of save
// image and the card file system, runs one operation at a time with pad
// input off, and turns every start, result and error into a numbered
// message for the screen that shows it.
#pragma once

#include <cstdint>

#include "Global/src/db/DBFileSys.h"
#include "Global/src/db/DBSaveImages.h"

enum eLastOp {
    eLastOp_None = 0,
    eLastOp_Save = 1,
    eLastOp_Load = 2,
};

// Messages the widget raises (the screens give them their texts).
enum : unsigned {
    MEMCARD_MSG_LOAD_STARTED = 0,
    MEMCARD_MSG_LOAD_DONE = 1,
    MEMCARD_MSG_LOAD_FAILED = 2,
    MEMCARD_MSG_SAVE_STARTED = 3,
    MEMCARD_MSG_SAVE_DONE = 4,
    MEMCARD_MSG_NO_CARD = 5,
    MEMCARD_MSG_CARD_ERROR = 6,
    MEMCARD_MSG_NOT_FORMATTED = 7,
    MEMCARD_MSG_FORMAT_STARTED = 8,
    MEMCARD_MSG_FORMAT_DONE = 9,
    MEMCARD_MSG_FORMAT_FAILED = 10,
    MEMCARD_MSG_NO_ROOM = 11,
    MEMCARD_MSG_SAVE_FAILED = 12,
    MEMCARD_MSG_FORMAT_NEW_CARD = 14,
    MEMCARD_MSG_BUSY = 17,
    MEMCARD_MSG_LOAD_NO_CARD = 18,
    MEMCARD_MSG_UNREGISTERED = 19,
    MEMCARD_MSG_ERROR_17 = 21,
    MEMCARD_MSG_DELETE_STARTED = 25,
    MEMCARD_MSG_DELETE_DONE = 26,
    MEMCARD_MSG_DELETE_FAILED = 27,
    MEMCARD_MSG_ERROR_16 = 29,
    MEMCARD_MSG_NONE = 31,
};

using tMemCardOverlayCallback = void (*)(void* object, unsigned message, unsigned answerIndex, unsigned answerCount);
using tMemCardFreeSpaceCallback = void (*)(void* object);
// Called with 1 when a listing has finished; the names are then in the file
// system (GetFileCount, GetFileName).
using tMemCardListingCallback = void (*)(void* object, int finished);

class cOBMemCardBase {
public:
    static constexpr int NAME_SIZE = 128;
    // Attempts at handing an operation to the file system before the widget
    // gives up and reports the failure; each attempt services it once (one
    // frame), so this is two seconds of a busy card.
    static constexpr int HAND_OVER_ATTEMPTS = 120;

    static cOBMemCardBase* mInstance;

    unsigned mOverlayDisplayed = MEMCARD_MSG_NONE;
    unsigned mAnswerIndex = 0;
    unsigned mAnswerCount = 0;
    tMemCardOverlayCallback mOverlayCallback = nullptr;
    void* mOverlayObject = nullptr;
    tMemCardListingCallback mListingCallback = nullptr;
    void* mListingObject = nullptr;
    tMemCardFreeSpaceCallback mFreeSpaceCallback = nullptr;
    void* mFreeSpaceObject = nullptr;
    // The save images as card bytes. One byte more than an image: a load asks
    // for it, so that a file longer than its image shows.
    uint8_t mSeasonFileBuffer[FE_SEASON_FILE_SIZE + 1];
    uint8_t mTourneyFileBuffer[FE_TOURNEY_FILE_SIZE + 1];
    uint8_t mGameFileBuffer[FE_GAME_FILE_SIZE + 1];
    uint8_t mFranchiseFileBuffer[FE_FRANCHISE_FILE_SIZE + 1];
    eFILE_TYPE mFileType = eSETTINGS_FILE;
    char mFileName[NAME_SIZE] = {};
    char mCardName[NAME_SIZE] = {};
    eFILE_SYS_STATES mFileSysState = eFILE_SYS_IDLE;
    eFILE_SYS_STATES mRetryFileSysState = eFILE_SYS_IDLE;
    cDBFileSys mDBFile;
    eLastOp mLastOp = eLastOp_None;
    eFILE_TYPE mLastOpfileType = eSETTINGS_FILE;
    char mLastOpFileName[NAME_SIZE] = {};
    char mLastOpOldFileName[NAME_SIZE] = {};
    bool mbFileFoundOnLoad = false;
    // Whether the last load left a checked image of mFileType in its buffer.
    bool mbLoadedImageValid = false;

    cOBMemCardBase();
    virtual ~cOBMemCardBase();
    cOBMemCardBase(const cOBMemCardBase&) = delete;
    cOBMemCardBase& operator=(const cOBMemCardBase&) = delete;

    virtual void InitCard() {}
    // Starts deleting the named save; true when the file system took it. A
    // delete is not something to retry: it forgets the last operation.
    virtual bool DeleteFile(eFILE_TYPE type, const char* name);
    // Starts a save; true when the file system took it. name is the save's
    // name as the player gave it (season and tournament); oldName, when
    // given, is the save it replaces.
    virtual bool SaveKrexFile(eFILE_TYPE type, const char* name, const char* oldName);
    // Starts a load of the named save; true when the file system took it.
    virtual bool LoadKrexFile(eFILE_TYPE type, const char* name);
    virtual void GetCardName(char* out);
    virtual void GetFreeSpace(char* out);
    virtual void GetPortString(unsigned, char*) {}

    // Starts listing the saves of a kind; true when the file system took it.
    // The listing callback hears of the end.
    bool ListFiles(eFILE_TYPE type);
    bool Format();
    bool Unformat();
    void RetryLastOp();
    void NextCard(bool onlyPresent);
    void PrevCard(bool onlyPresent);
    void WaitCompletion();
    int GetFreeSpaceRequiredTotal() { return mDBFile.CalculateFreeSpaceRequiredTotal(); }
    void Service(float dt);

    // The completion callback handed to the file system.
    static void FileCallBack(void* widget);

    // Hands the image the last load checked to the database; false (nothing
    // changed) when there is none or the database refuses it.
    bool ApplyLoadedImage();

    // The buffer of a kind and its image size.
    uint8_t* ImageBuffer(eFILE_TYPE type);
    static unsigned ImageSize(eFILE_TYPE type);

    void ShowOverlay(unsigned message);

    // Whether a settings save takes the settings kept from before the mode
    // was entered (every area but arcade, franchise and the options).
    static bool SettingsFromBackup();

private:
    bool HandOver(eFILE_SYS_STATES state);
    // Pad input off while an operation runs, back on when it ends or a
    // message asks the player for an answer.
    static void SetInput(bool on);
    void OnDeleteDone(int error);
    bool RefusedAtStart(eFILE_SYS_STATES state, unsigned startMessage);
    // The card file name of a save of that kind (within NAME_SIZE).
    static void FileNameFor(eFILE_TYPE type, const char* name, char* out);
    void SetFileDataFor(eFILE_TYPE type, const char* fileName, bool forLoad);
    void OnSaveDone(int error);
    void OnLoadDone(int error);
    void OnFormatDone(int error);
    static bool Booting();
};
