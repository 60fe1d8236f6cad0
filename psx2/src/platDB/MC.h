// The memory-card device layer: one asynchronous card call at a time, its
// result collected by MCSync and turned into one eMC_ERRORS code; and the
// ASCII to Shift-JIS conversion of the title the console's save browser
// shows.
#pragma once

#include "host/iop/mc/libmc.h"

enum eMC_ERRORS {
    eMC_OK = 0,
    eMC_NOT_FORMATTED = 1,
    eMC_NEW_CARD = 2,
    eMC_NO_CARD = 3,
    eMC_INSUFFICIENT_FREE_SPACE = 4,
    eMC_FILE_NOT_FOUND = 5,
    eMC_FILE_EXISTS = 6,
    eMC_NON_EXISTENT_PATH = 7,
    eMC_COULD_NOT_FORMAT = 8,
    eMC_COULD_NOT_UNFORMAT = 9,
    eMC_FILE_HANDLER_NOT_OPEN = 10,
    eMC_FILE_HANDLER_NOT_OPEN_FOR_WRITE = 11,
    eMC_INVALID_DEVICE = 12,
    eMC_IN_PROGRESS = 13,
    eMC_FUNC_UNREGISTERED = 14,
    eMC_ERROR = 15,
};

class cMC {
public:
    static constexpr int MAX_DIRECTORY_ENTRIES = 18;

    static cMC* mMCInstance;

    sceMcTblGetDir mDirectoryList[MAX_DIRECTORY_ENTRIES];
    int mFileCount = 0;
    int mFileHandleNumber = -1;
    int mCurrentExecFunc = 0;   // the pending call's function number, 0 = none
    int mType = 0;
    int mFreeSpace = 0;         // kilobytes
    int mFormatted = 0;
    eMC_ERRORS mLastError = eMC_OK;
    void* mFileBuffer = nullptr;
    // Bytes the last finished read delivered (-1 before one finishes): a
    // save image is only an image when it has exactly its size.
    int mLastReadBytes = -1;

    // Starts the card library and makes the one instance; once, at console
    // start-up.
    static void MCInit();
    static bool IsInitialized() { return mMCInstance != nullptr; }

    // Operation starters: 0 when the library accepted the call.
    int MCGetInfo(int port, int slot);
    int MCOpen(int port, int slot, const char* path, int mode);
    int MCRead(int port, int slot, const char* path, void* buffer, int size);
    int MCWrite(int port, int slot, const char* path, const void* buffer, int size);
    int MCMakeDir(int port, int slot, const char* path);
    int MCGetDir(int port, int slot, const char* pattern);
    int MCDelete(int port, int slot, const char* path);
    int MCFormat(int port, int slot);
    int MCUnformat(int port, int slot);
    int MCClose();

    // Mode 0 waits for the pending call, 1 only looks.
    eMC_ERRORS MCSync(int mode);

    // Slots a port offers: 4 with a multitap, else 1.
    int MCGetSlotMax(int port);

    bool MCCheckSharedFiles(int port, int slot, const char* folder, const char* iconName, int iconSize,
                            const char* sysName, int sysSize);

    static void AsciiString2Sjis(const char* src, unsigned short* dst);
    static unsigned short Ascii2Sjis(unsigned char ch);

private:
    int Accepted(int result, int func);
    void HandleResult(int func, int r);

    int mReadSize = 0;
    // The failure of a read or write whose file is being closed behind it.
    eMC_ERRORS mPendingError = eMC_OK;
    eMC_ERRORS mErrorBeforeCall = eMC_OK;
};
