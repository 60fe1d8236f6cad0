// The memory-card file system: a state machine, serviced once a frame, that
// saves, loads, lists, formats and unformats the game's save files on up to
// eight card positions (two ports, each with or without a multitap), keeps
// the save folder's icon files in order and reports one last-error code.
#pragma once

#include <cstdint>

#include "psx2/src/platDB/MC.h"

class DadiTexture;

enum eFILE_SYS_STATES {
    eFILE_SYS_IDLE = 0,
    eFILE_SYS_SAVE = 1,
    eFILE_SYS_LOAD = 2,
    eFILE_SYS_DELETE = 3,
    eFILE_SYS_OVERWRITE = 4,
    eFILE_SYS_GET_DIR = 5,
    eFILE_SYS_FORMAT = 6,
    eFILE_SYS_UNFORMAT = 7,
    eFILE_SYS_VERIFY = 8,
    eFILE_SYS_WAITING = 9,
    eFILE_SYS_TOTAL = 10,
};

enum eFILE_SYS_SUBSTATES {
    eFILE_SYS_SUBSTATES_IDLE = 0,
    eFILE_SYS_CREATE_DIR = 1,
    eFILE_SYS_CREATE_DIR_SEASONS = 2,
    eFILE_SYS_CREATE_DIR_TOURNEY = 3,
    eFILE_SYS_CREATE_DIR_FRANCHISE = 4,
    eFILE_SYS_DELETE_ICONS = 5,
    eFILE_SYS_CREATE_ICON_SYS = 6,
    eFILE_SYS_CREATE_ICONS = 7,
    eFILE_SYS_CREATE_BOGUS = 8,
    eFILE_SYS_CREATE_FILE = 9,
    eFILE_SYS_DELETE_FILE = 10,
};

// mLastError beyond the card layer's codes.
enum : int32_t {
    eFILE_SYS_STILL_WAITING = 18,
    eFILE_SYS_OTHER_FAILURE = 19,
};

using tFileSysCallback = void (*)(void*);

constexpr int FILE_SYS_NAME_SIZE = 256;
constexpr int ICON_SYS_SIZE = 964;

// The base of the card file systems: the virtual operations are the
// interface the front end uses; the base versions do nothing.
class cDBFilesBase {
public:
    eFILE_SYS_STATES mState = eFILE_SYS_IDLE;
    eFILE_SYS_STATES mNextState = eFILE_SYS_IDLE;
    eFILE_SYS_STATES mCallBackState = eFILE_SYS_IDLE;
    eFILE_SYS_SUBSTATES mSubState = eFILE_SYS_SUBSTATES_IDLE;
    char mOldFileName[FILE_SYS_NAME_SIZE] = {};
    char mFileName[FILE_SYS_NAME_SIZE] = {};
    char mDirectory[FILE_SYS_NAME_SIZE] = {};  // a caption given with the data, not a path
    void* mFileBuffer = nullptr;
    int32_t mFileBufferSize = 0;
    DadiTexture* mIconData = nullptr;  // the icon the screens show; only kept here
    uint32_t mFileType = 0;
    int mNumCards = 0;
    int mFreeSpace = 0;  // kilobytes
    int32_t mLastError = eFILE_SYS_OTHER_FAILURE;
    tFileSysCallback mCallback[eFILE_SYS_TOTAL] = {};
    void* mParameter[eFILE_SYS_TOTAL] = {};
    float mElapsedTime = 0.0f;
    float mTimeDelay = 0.0f;

    cDBFilesBase() {}
    cDBFilesBase(const cDBFilesBase&) = delete;
    cDBFilesBase& operator=(const cDBFilesBase&) = delete;

    virtual ~cDBFilesBase() {}
    virtual int Service(int, int) { return 0; }
    virtual int Format(int, int) { return 0; }
    virtual int Unformat(int, int) { return 0; }
    // Copies the non-null strings (bounded) and keeps buffer and size.
    virtual int SetFileData(const char* name, const char* directory, void* buffer, int size);
    virtual int SetFileType(unsigned type);
    virtual int SetFileIndex(unsigned) { return 0; }
    virtual int SetFileToOverwrite(const char* name);
    virtual int SetIconData(DadiTexture* icon);
    virtual int CalculateFreeSpaceRequired(unsigned) { return 0; }
    virtual int CheckFreeSpace(int, int) { return 0; }
    virtual int GetDeviceName(unsigned device, char* out);
    virtual int GetFileListing(char*, int, int) { return 0; }
    virtual int GetFileCount() { return 0; }
    virtual char* GetFileName(int) { return nullptr; }
    virtual int GetFileName(char*, int) { return 0; }
    virtual int CheckDevice() { return 0; }
    virtual bool IsDevicePresent(unsigned) { return false; }
    virtual int GetCurrentDevice() { return 0; }
    virtual int SetCurrentDevice(int) { return 0; }
    virtual int GetNextDevice(bool) { return 0; }
    virtual int GetPrevDevice(bool) { return 0; }
    virtual int GetMaxDeviceSupported() { return 0; }
    virtual bool IsFreeSpaceChecked() { return false; }
    virtual int GetFreeSpaceOnDevice(bool, unsigned) { return mFreeSpace; }
    virtual int SetState(eFILE_SYS_STATES state, tFileSysCallback callback, void* parameter);
    virtual int GetState() { return mState; }
    virtual int SetTimeDelay(float seconds);
    virtual int SetLastError() { return 0; }
};

// The console's card file system over the card device layer.
class cDBFileSys : public cDBFilesBase {
public:
    static constexpr int NUM_PORTS = 2;
    static constexpr int NUM_SLOTS = 4;
    static constexpr int NO_DEVICE = 255;

    cMC* mMCObject = nullptr;
    eMC_ERRORS mMCLastError = eMC_OK;
    uint8_t mIcon[ICON_SYS_SIZE] = {};  // the icon.sys image as written
    void* mIconData[1] = {};            // the icon file read from the disc
    int mIconSize[1] = {};
    char mKeyCode[3] = {};
    char mProductNumber[11] = {};
    char mTitle[9] = {};
    char mTitleDirectory[21] = {};
    int mPort = 0;
    int mSlot = 0;
    int mPortTest = 0;
    int mSlotTest = 0;
    uint8_t mMultiTap[NUM_PORTS] = {};
    uint8_t mSlotsOccupied[NUM_PORTS][NUM_SLOTS] = {};
    uint8_t mFreeSpaceValid = 0;
    uint8_t mbValidSharedFiles[NUM_PORTS][NUM_SLOTS] = {};
    uint8_t mbCardFormatted[NUM_PORTS][NUM_SLOTS] = {};
    int32_t mCardFreeSpace[NUM_PORTS][NUM_SLOTS] = {};
    eFILE_SYS_STATES mCallbackState = eFILE_SYS_IDLE;
    // The last listing, kept here: the card layer's own table and count are
    // overwritten by the next card check.
    sceMcTblGetDir mListing[cMC::MAX_DIRECTORY_ENTRIES] = {};
    int mListingCount = 0;

    cDBFileSys();
    ~cDBFileSys() override;

    int Service(int, int) override;
    int CalculateFreeSpaceRequired(unsigned type) override;
    int CalculateFreeSpaceRequiredTotal();
    int GetFreeSpaceOnDevice(bool, unsigned) override;
    bool IsFreeSpaceChecked() override { return mFreeSpaceValid != 0; }
    int CheckFreeSpace(int, int) override;
    bool IsDevicePresent(unsigned device) override;
    int GetCurrentDevice() override;
    int SetCurrentDevice(int) override;
    int GetNextDevice(bool onlyPresent) override;
    int GetPrevDevice(bool onlyPresent) override;
    int GetDeviceName(unsigned, char* out) override;
    bool IsDeviceFormatted(unsigned device) const;
    int CheckDevice() override;
    int GetFileListing(char*, int, int) override;
    int GetFileCount() override;
    char* GetFileName(int i) override;
    int GetFileName(char* out, int i) override;
    int SetState(eFILE_SYS_STATES state, tFileSysCallback callback, void* parameter) override;
    int SetLastError() override;
    void WaitCompletion();

    // Bytes the last finished load read from the card (-1 when none): a
    // save image is only an image when this is exactly its size.
    int GetLastReadSize() const;

    // The path of the save file for this type and name, into out; false when
    // the name is not a safe card file name.
    bool BuildSavePath(char* out, int outSize, unsigned type, const char* name) const;

private:
    void EndOperation(eFILE_SYS_STATES state);
    bool WaitStep();
    void ServiceSave();
    void ServiceLoad();
    void ServiceDelete();
    eMC_ERRORS FileOnCard(const char* path);
    void ServiceWaiting();
    bool WriteWholeFile(const char* path, const void* data, int size);
    void FillIconSys();
    void FolderPath(char* out, int outSize, const char* name) const;
    bool OldFilePath(char* out, int outSize) const;
    bool IsOperationRunning() const;
};

// Save names come from the player: this turns one into a name the card can
// hold and the file system accepts. Letters, digits, blanks, '-' and '_'
// stay, anything else becomes '_', and the name is cut to fit; the result
// ends in ".d" so that the type's suffix letter after it makes the listing
// pattern "*.?s" (or t, f) find it. A name already made by this function
// comes back unchanged. outSize must be at least 32.
// The bytes of a save image of a file type (eSETTINGS_FILE ...); 0 for a
// type that has none.
unsigned SaveImageSize(unsigned type);

void MakeSafeCardFileName(const char* userName, char* out, int outSize);
// Whether name can be a save file's name: not empty, at most 30 characters
// (the suffix letter makes 31), no path separators, no leading '.', no
// control characters.
bool IsSafeCardFileName(const char* name);
