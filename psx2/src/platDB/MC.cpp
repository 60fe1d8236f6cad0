#include "psx2/src/platDB/MC.h"

#include "bWare/inc/bDebug.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"

#include <cstdio>

cMC* cMC::mMCInstance = nullptr;

namespace {

// Card-info results the layer reads; any result below this one means the
// card went away during the call.
constexpr int kNoCardBelow = -10;
// What an unformatted card is taken to offer once formatted.
constexpr int kUnformattedFreeSpace = 8000;

// Shift-JIS codes of the printable ASCII characters that are neither digits
// nor letters, in character order.
struct tSpecialCode {
    unsigned char ascii;
    unsigned short sjis;
};
const tSpecialCode ascii_special[] = {
    {' ', 0x8140}, {'!', 0x8149}, {'"', 0x8168}, {'#', 0x8194}, {'$', 0x8190}, {'%', 0x8193}, {'&', 0x8195},
    {'\'', 0x8166}, {'(', 0x8169}, {')', 0x816A}, {'*', 0x8196}, {'+', 0x817B}, {',', 0x8143}, {'-', 0x817C},
    {'.', 0x8144}, {'/', 0x815E}, {':', 0x8146}, {';', 0x8147}, {'<', 0x8171}, {'=', 0x8181}, {'>', 0x8172},
    {'?', 0x8148}, {'@', 0x8197}, {'[', 0x816D}, {'\\', 0x818F}, {']', 0x816E}, {'^', 0x814F}, {'_', 0x8151},
    {'`', 0x8165}, {'{', 0x816F}, {'|', 0x8162}, {'}', 0x8170}, {'~', 0x8150},
};

// Digits and letters run on in the double-byte set from these codes.
struct tRunCode {
    unsigned short sjis;
    unsigned char first;
};
const tRunCode ascii_table[] = {{0x824F, '0'}, {0x8260, 'A'}, {0x8281, 'a'}};

} // namespace

void cMC::MCInit()
{
    // An old development monitor drives the cards itself.
    if (bPSX2PlatformType == 1 && bGetMonitorVersion() < 3)
        return;
    if (mMCInstance)
        return;
    sceMcInit();
    mMCInstance = new cMC();
}

int cMC::Accepted(int result, int func)
{
    if (result == 0) {
        mErrorBeforeCall = mLastError;
        mCurrentExecFunc = func;
        mLastError = eMC_IN_PROGRESS;
    } else {
        mLastError = eMC_FUNC_UNREGISTERED;
    }
    return result;
}

int cMC::MCGetInfo(int port, int slot)
{
    return Accepted(sceMcGetInfo(port, slot, &mType, &mFreeSpace, &mFormatted), sceMcFuncNoCardInfo);
}

int cMC::MCOpen(int port, int slot, const char* path, int mode)
{
    return Accepted(sceMcOpen(port, slot, path, mode), sceMcFuncNoOpen);
}

int cMC::MCRead(int, int, const char*, void* buffer, int size)
{
    mFileBuffer = buffer;
    mReadSize = size;
    mLastReadBytes = -1;
    return Accepted(sceMcRead(mFileHandleNumber, buffer, size), sceMcFuncNoRead);
}

int cMC::MCWrite(int, int, const char*, const void* buffer, int size)
{
    return Accepted(sceMcWrite(mFileHandleNumber, buffer, size), sceMcFuncNoWrite);
}

int cMC::MCMakeDir(int port, int slot, const char* path)
{
    return Accepted(sceMcMkdir(port, slot, path), sceMcFuncNoMkdir);
}

int cMC::MCGetDir(int port, int slot, const char* pattern)
{
    return Accepted(sceMcGetDir(port, slot, pattern, 0, MAX_DIRECTORY_ENTRIES, mDirectoryList), sceMcFuncNoGetDir);
}

int cMC::MCDelete(int port, int slot, const char* path)
{
    return Accepted(sceMcDelete(port, slot, path), sceMcFuncNoDelete);
}

int cMC::MCFormat(int port, int slot)
{
    return Accepted(sceMcFormat(port, slot), sceMcFuncNoFormat);
}

int cMC::MCUnformat(int port, int slot)
{
    return Accepted(sceMcUnformat(port, slot), sceMcFuncNoUnformat);
}

int cMC::MCClose()
{
    return Accepted(sceMcClose(mFileHandleNumber), sceMcFuncNoClose);
}

int cMC::MCGetSlotMax(int port)
{
    return sceMcGetSlotMax(port);
}

eMC_ERRORS cMC::MCSync(int mode)
{
    if (mCurrentExecFunc == 0)
        return mLastError;
    int cmd = 0;
    int r = 0;
    int state = sceMcSync(mode, &cmd, &r);
    if (state == sceMcExecRun) {
        mLastError = eMC_IN_PROGRESS;
        return mLastError;
    }
    int func = mCurrentExecFunc;
    mCurrentExecFunc = 0;
    if (state == sceMcExecFinish)
        HandleResult(func, r);
    return mLastError;
}

void cMC::HandleResult(int func, int r)
{
    // A read or write that failed with the card still in place leaves its
    // file open, and nobody above closes it: the save steps end the
    // operation at the first error. Left open, every failure would cost one
    // of the library's few descriptors until no file could be opened at
    // all; so it is closed here, and the failure outlives the close.
    bool closeOnFailure = false;
    eMC_ERRORS errorBehindClose = eMC_OK;
    switch (func) {
    case sceMcFuncNoCardInfo:
        if (mType == sceMcTypePS || mType == sceMcTypePDA) {
            mLastError = eMC_INVALID_DEVICE;
        } else if (r == sceMcResSucceed) {
            if (mFormatted) {
                mLastError = eMC_OK;
            } else {
                mFileCount = 0;
                mLastError = eMC_NOT_FORMATTED;
                mFreeSpace = kUnformattedFreeSpace;
            }
        } else if (r == sceMcResChangedCard) {
            mFileCount = 0;
            mLastError = eMC_NEW_CARD;
        } else if (r == sceMcResNoFormat) {
            mFileCount = 0;
            mLastError = eMC_NOT_FORMATTED;
            mFreeSpace = kUnformattedFreeSpace;
        } else {
            mFileCount = 0;
            mLastError = r >= kNoCardBelow ? eMC_ERROR : eMC_NO_CARD;
        }
        break;
    case sceMcFuncNoOpen:
        if (r >= 0) {
            mFileHandleNumber = r;
            mLastError = eMC_OK;
        } else if (r == sceMcResNoFormat) {
            mLastError = eMC_NOT_FORMATTED;
        } else if (r == sceMcResFullDevice) {
            mLastError = eMC_INSUFFICIENT_FREE_SPACE;
        } else if (r == sceMcResNoEntry) {
            mLastError = eMC_FILE_NOT_FOUND;
        } else if (r < kNoCardBelow) {
            mLastError = eMC_NO_CARD;
        } else {
            mLastError = eMC_ERROR;
        }
        break;
    case sceMcFuncNoWrite:
    case sceMcFuncNoRead:
        if (func == sceMcFuncNoWrite)
            mFileCount = 0;
        if (r >= 0) {
            if (func == sceMcFuncNoRead)
                mLastReadBytes = r;
            MCClose();
            mLastError = eMC_OK;
            break;
        }
        if (r == sceMcResNoFormat)
            mLastError = eMC_NOT_FORMATTED;
        else if (r == sceMcResFullDevice && func == sceMcFuncNoWrite)
            mLastError = eMC_INSUFFICIENT_FREE_SPACE;
        else if (r == sceMcResNoEntry)
            mLastError = eMC_FILE_HANDLER_NOT_OPEN;
        else if (r == sceMcResDeniedPermit)
            mLastError = eMC_FILE_HANDLER_NOT_OPEN_FOR_WRITE;
        else if (r < kNoCardBelow)
            mLastError = eMC_NO_CARD;
        else
            mLastError = eMC_ERROR;
        closeOnFailure = r >= kNoCardBelow;
        errorBehindClose = mLastError;
        break;
    case sceMcFuncNoClose:
        if (r == sceMcResSucceed)
            mLastError = eMC_OK;
        else if (r == sceMcResNoFormat)
            mLastError = eMC_NOT_FORMATTED;
        else if (r == sceMcResNoEntry)
            mLastError = eMC_FILE_HANDLER_NOT_OPEN;
        else
            mLastError = eMC_NO_CARD;
        // The read or write behind this close failed: that failure is the
        // news, whatever the close says of the file it never finished,
        // unless the card itself went away since.
        if (mPendingError != eMC_OK) {
            if (r >= kNoCardBelow)
                mLastError = mPendingError;
            mPendingError = eMC_OK;
        }
        break;
    case sceMcFuncNoMkdir:
        mFileCount = 0;
        if (r == sceMcResSucceed)
            mLastError = eMC_OK;
        else if (r == sceMcResNoFormat)
            mLastError = eMC_NOT_FORMATTED;
        else if (r == sceMcResFullDevice)
            mLastError = eMC_INSUFFICIENT_FREE_SPACE;
        else if (r == sceMcResNoEntry)
            mLastError = eMC_FILE_EXISTS;
        else if (r < kNoCardBelow)
            mLastError = eMC_NO_CARD;
        else
            mLastError = eMC_ERROR;
        break;
    case sceMcFuncNoGetDir:
        mFileCount = 0;
        if (r >= 0) {
            mFileCount = r;
            mLastError = eMC_OK;
        } else if (r == sceMcResNoFormat) {
            mLastError = eMC_NOT_FORMATTED;
        } else if (r == sceMcResNoEntry) {
            mLastError = eMC_NON_EXISTENT_PATH;
        } else if (r < kNoCardBelow) {
            mLastError = eMC_NO_CARD;
        } else {
            mLastError = eMC_ERROR;
        }
        break;
    case sceMcFuncNoFormat:
    case sceMcFuncNoUnformat:
        mFileCount = 0;
        if (r == sceMcResSucceed)
            mLastError = eMC_OK;
        else
            mLastError = func == sceMcFuncNoFormat ? eMC_COULD_NOT_FORMAT : eMC_COULD_NOT_UNFORMAT;
        break;
    default:
        // A delete's result is not examined: a missing old file is no reason
        // to stop a save. The error stays what it was before the call.
        mLastError = mErrorBeforeCall;
        break;
    }
    if (closeOnFailure && MCClose() == 0) {
        mPendingError = errorBehindClose;
        mLastError = errorBehindClose;
    }
}

bool cMC::MCCheckSharedFiles(int port, int slot, const char* folder, const char* iconName, int iconSize,
                             const char* sysName, int sysSize)
{
    char pattern[64];
    bSNPrintf(pattern, sizeof pattern, "/%s/*.*", folder);
    sceMcTblGetDir table[MAX_DIRECTORY_ENTRIES];
    if (sceMcGetDir(port, slot, pattern, 0, MAX_DIRECTORY_ENTRIES, table) != 0)
        return false;
    int cmd = 0;
    int n = 0;
    if (sceMcSync(0, &cmd, &n) != sceMcExecFinish || cmd != sceMcFuncNoGetDir || n <= 0)
        return false;
    if (n > MAX_DIRECTORY_ENTRIES)
        n = MAX_DIRECTORY_ENTRIES;
    bool icon = false;
    bool sys = false;
    for (int i = 0; i < n; ++i) {
        char name[sizeof table[i].EntryName + 1];
        bSNPrintf(name, sizeof name, "%s", reinterpret_cast<const char*>(table[i].EntryName));
        int size = static_cast<int>(table[i].FileSizeByte);
        if (bStrICmp(name, iconName) == 0 && size == iconSize)
            icon = true;
        if (bStrICmp(name, sysName) == 0 && size == sysSize)
            sys = true;
    }
    return icon && sys;
}

unsigned short cMC::Ascii2Sjis(unsigned char ch)
{
    if ((ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60) ||
        (ch >= 0x7B && ch <= 0x7E)) {
        for (const tSpecialCode& special : ascii_special)
            if (special.ascii == ch)
                return special.sjis;
    }
    if (ch >= '0' && ch <= '9')
        return static_cast<unsigned short>(ascii_table[0].sjis + ch - ascii_table[0].first);
    if (ch >= 'A' && ch <= 'Z')
        return static_cast<unsigned short>(ascii_table[1].sjis + ch - ascii_table[1].first);
    if (ch >= 'a' && ch <= 'z')
        return static_cast<unsigned short>(ascii_table[2].sjis + ch - ascii_table[2].first);
    // The standard output carries the run's summary line; a diagnostic
    // mixed into it would spoil what scripts read there.
    std::fprintf(stderr, "bad ASCII code 0x%x\n", ch);
    return 0;
}

void cMC::AsciiString2Sjis(const char* src, unsigned short* dst)
{
    // Each element's bytes lie lead byte first, whatever the machine's byte
    // order, so that the array reads as Shift-JIS text.
    unsigned char* out = reinterpret_cast<unsigned char*>(dst);
    for (; *src; ++src) {
        unsigned short code = Ascii2Sjis(static_cast<unsigned char>(*src));
        *out++ = static_cast<unsigned char>(code >> 8);
        *out++ = static_cast<unsigned char>(code & 0xFF);
    }
    *out++ = 0;
    *out = 0;
}
