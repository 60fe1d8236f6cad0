/*
 * Carries out saves, loads, deletes, listings, formats and unformats on a PlayStation 2 memory
 * card as a state machine stepped by repeated calls. The setters record the file name, type and
 * buffer, then SetState queues the operation in mNextState with its callback. Service either polls
 * the running card call or, when none runs, performs the next step; a finished call moves
 * mNextState into mState. Operations finish through EndOperation, which returns to idle before
 * calling back. CheckDevice runs beside this and fills the per-slot tables of presence,
 * formatting, free space and shared icon files that the device and free-space queries read.
 */
#include "Global/src/db/DBFileSys.h"

#include "Global/src/db/DBSaveImages.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"
#include "host/gs/libgraph.h"

#include <cstring>

namespace {

const char* const kIconFileName = "tkbkrex.ico";
const char* const kIconSysName = "icon.sys";
const char* const kSaveTitle = "TKB Krex Pro";
// Open mode of every file the save writes: create, read and write.
constexpr int kCreateMode = SCE_MC_CREAT | SCE_MC_RDWR;
// With the two characters of ".d" also taken off below, base, ".d" and suffix letter together fill
// at most MC_MAX_NAME characters.
constexpr int kMaxSaveNameLength = MC_MAX_NAME - 1;  // the type's suffix letter follows
constexpr int kSafeBaseLength = kMaxSaveNameLength - 2;

// Indexed by device number: 0 and 1 are the ports without a multitap, 2 to 5 the four slots of the
// first port, 6 to 9 those of the second. The order must match GetCurrentDevice.
const char* const kDeviceNames[] = {
    "MEMORY CARD slot 1",   "MEMORY CARD slot 2",   "MEMORY CARD slot 1-A", "MEMORY CARD slot 1-B",
    "MEMORY CARD slot 1-C", "MEMORY CARD slot 1-D", "MEMORY CARD slot 2-A", "MEMORY CARD slot 2-B",
    "MEMORY CARD slot 2-C", "MEMORY CARD slot 2-D",
};

int Kilobytes(unsigned bytes)
{
    // Rounds up, so 1024 bytes count as 1 and 1025 bytes as 2.
    return static_cast<int>((bytes + 1023) / 1024);
}

// The letter goes on the end of a card file name and into the listing pattern, so season and
// tourney files can share one folder and still be listed apart.
char TypeSuffix(unsigned type)
{
    switch (type) {
    case eSEASON_FILE: return 's';
    case eTOURNEY_FILE: return 't';
    default: return 'f';
    }
}

// Writes the low byte first by shifting, so the layout does not depend on the byte order of the
// machine running it.
void Put32(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

void PutFloat(uint8_t* out, float f)
{
    uint32_t v;
    // Copies the bit pattern instead of converting the value; a pointer cast would break the
    // language's aliasing rules.
    std::memcpy(&v, &f, sizeof v);
    Put32(out, v);
}

// Length of s, reading no further than limit characters.
int BoundedLength(const char* s, int limit)
{
    int n = 0;
    // The limit is tested before the character is read, so an unterminated array of limit
    // characters is not overrun.
    while (n < limit && s[n])
        ++n;
    return n;
}

// Narrower than what IsSafeCardFileName accepts: this picks the characters kept when a name is
// made, the other judges a finished name.
bool SafeNameCharacter(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '-' ||
           c == '_';
}

} // namespace

unsigned SaveImageSize(unsigned type)
{
    switch (type) {
    case eSETTINGS_FILE: return FE_GAME_FILE_SIZE;
    case eSEASON_FILE: return FE_SEASON_FILE_SIZE;
    case eTOURNEY_FILE: return FE_TOURNEY_FILE_SIZE;
    case eFRANCHISE_FILE: return FE_FRANCHISE_FILE_SIZE;
    default: return 0;
    }
}

// The base.

int cDBFilesBase::SetFileData(const char* name, const char* directory, void* buffer, int size)
{
    // A null name or directory keeps the earlier one; a name too long for the field is cut.
    if (name)
        bSNPrintf(mFileName, sizeof mFileName, "%s", name);
    if (directory)
        bSNPrintf(mDirectory, sizeof mDirectory, "%s", directory);
    // The pointer is stored, not the contents, so the caller's buffer must stay alive and
    // unchanged until the operation has ended.
    mFileBuffer = buffer;
    mFileBufferSize = size;
    return 0;
}

int cDBFilesBase::SetFileType(unsigned type)
{
    mFileType = type;
    return 0;
}

// Null clears the old name. An overwrite of anything but the settings is then refused at its first
// step, because an empty name does not pass IsSafeCardFileName.
int cDBFilesBase::SetFileToOverwrite(const char* name)
{
    if (name)
        bSNPrintf(mOldFileName, sizeof mOldFileName, "%s", name);
    else
        mOldFileName[0] = 0;
    return 0;
}

int cDBFilesBase::SetIconData(DadiTexture* icon)
{
    mIconData = icon;
    return 0;
}

int cDBFilesBase::GetDeviceName(unsigned device, char* out)
{
    bSNPrintf(out, 16, "CARD %d", static_cast<int>(device));
    return 0;
}

// The base takes the state at once and refuses nothing, though a callback is stored only for a
// state within the table. cDBFileSys replaces this with a queued request that can be turned down.
int cDBFilesBase::SetState(eFILE_SYS_STATES state, tFileSysCallback callback, void* parameter)
{
    mState = state;
    mNextState = state;
    if (state >= 0 && state < eFILE_SYS_TOTAL) {
        mCallback[state] = callback;
        mParameter[state] = parameter;
    }
    return 1;
}

int cDBFilesBase::SetTimeDelay(float seconds)
{
    mTimeDelay = seconds;
    return 0;
}

// Safe names.

void MakeSafeCardFileName(const char* userName, char* out, int outSize)
{
    char base[kSafeBaseLength + 1];
    int n = 0;
    int length = userName ? BoundedLength(userName, FILE_SYS_NAME_SIZE) : 0;
    // Drops an existing ".d" so that converting a name twice does not lengthen it: "TEAM.d"
    // becomes "TEAM" here and "TEAM.d" again at the end.
    if (length >= 2 && userName[length - 2] == '.' && userName[length - 1] == 'd')
        length -= 2;
    int start = 0;
    while (start < length && userName[start] == ' ')
        ++start;
    // Stops at kSafeBaseLength to leave room for ".d" and the suffix letter; an unsuitable
    // character becomes an underscore, so "A/B" gives "A_B".
    for (int i = start; i < length && n < kSafeBaseLength; ++i) {
        unsigned char c = static_cast<unsigned char>(userName[i]);
        base[n++] = SafeNameCharacter(c) ? static_cast<char>(c) : '_';
    }
    // Done after the cut to length, since the cut itself can leave a space at the end.
    while (n > 0 && base[n - 1] == ' ')
        --n;
    base[n] = 0;
    // Reached for a null or empty name, one of spaces alone, or a bare ".d"; the result is then
    // "SAVE.d".
    if (n == 0)
        bStrCpy(base, "SAVE");
    bSNPrintf(out, outSize, "%s.d", base);
}

bool IsSafeCardFileName(const char* name)
{
    if (!name)
        return false;
    // Looks one character past the longest allowed name, which is enough to tell a name that is
    // too long without reading on.
    int length = BoundedLength(name, kMaxSaveNameLength + 1);
    // Refusing a leading dot also rules out the directory entries "." and "..".
    if (length == 0 || length > kMaxSaveNameLength || name[0] == '.')
        return false;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // A separator would point the path outside the title's folder, and a wildcard could match
        // other files; control characters and bytes from 0x7F up are refused too.
        if (c < 0x20 || c >= 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?')
            return false;
    }
    return true;
}

// The console's file system.

cDBFileSys::cDBFileSys()
{
    // The card library is one shared instance, created by the first file system that needs it.
    if (!cMC::mMCInstance)
        cMC::MCInit();
    mMCObject = cMC::mMCInstance;
    if (!mMCObject)
        eeFatal("the memory-card library is not running");
    bStrCpy(mKeyCode, "BE");
    bStrCpy(mProductNumber, "SLES-00000");
    bStrCpy(mTitle, "TKBKrex");
    // The three parts join without separators into the folder name, here "BESLES-00000TKBKrex".
    // FolderPath and BuildSavePath put it in front of each file name.
    bSNPrintf(mTitleDirectory, sizeof mTitleDirectory, "%s%s%s", mKeyCode, mProductNumber, mTitle);
    int size = 0;
    // The icon is held in memory for the object's whole life: saves write it, and its size enters
    // the free-space figures and the shared-file check.
    mIconData[0] = bGetFile(kIconFileName, &size, 0);
    mIconSize[0] = size;
    // Starts a query right away, so the first call to Service has a card call to complete.
    mMCObject->MCGetInfo(0, 0);
    mMCLastError = mMCObject->mLastError;
}

cDBFileSys::~cDBFileSys()
{
    // A card call still running writes into buffers that go with the owner.
    while (mMCObject->mCurrentExecFunc != 0)
        mMCObject->MCSync(0);
    bFree(mIconData[0]);
    mIconData[0] = nullptr;
}

// Does not check the name, so it is meant for the fixed names of the icon files and the
// placeholder; names of saves go through BuildSavePath.
void cDBFileSys::FolderPath(char* out, int outSize, const char* name) const
{
    bSNPrintf(out, outSize, "/%s/%s", mTitleDirectory, name);
}

// A season called "LEAGUE.d" becomes "/BESLES-00000TKBKrex/LEAGUE.ds", while settings and
// franchise names get no letter. On false, out is left unwritten.
bool cDBFileSys::BuildSavePath(char* out, int outSize, unsigned type, const char* name) const
{
    if (!IsSafeCardFileName(name))
        return false;
    if (type == eSEASON_FILE || type == eTOURNEY_FILE)
        bSNPrintf(out, outSize, "/%s/%s%c", mTitleDirectory, name, TypeSuffix(type));
    else
        bSNPrintf(out, outSize, "/%s/%s", mTitleDirectory, name);
    return true;
}

// The file an overwrite replaces: the settings' old file is the placeholder;
// the others are named as they were saved (a franchise without a suffix).
bool cDBFileSys::OldFilePath(char* out, int outSize) const
{
    if (mFileType == eSETTINGS_FILE) {
        FolderPath(out, outSize, mTitleDirectory);
        return true;
    }
    return BuildSavePath(out, outSize, mFileType, mOldFileName);
}

// Both states count, because a request waits in mNextState while mState is still idle and the last
// query is finishing.
bool cDBFileSys::IsOperationRunning() const
{
    return mState != eFILE_SYS_IDLE || mNextState != eFILE_SYS_IDLE;
}

int cDBFileSys::SetState(eFILE_SYS_STATES state, tFileSysCallback callback, void* parameter)
{
    // A second request while one runs would cut a save in half: refused, the
    // caller tries again once this one has ended.
    if (state <= eFILE_SYS_IDLE || state >= eFILE_SYS_TOTAL || IsOperationRunning())
        return 0;
    // Restarts the delay that ServiceWaiting measures. mState is left alone here: the request
    // takes over when Service or WaitCompletion sees the current card call finish.
    mElapsedTime = 0.0f;
    mNextState = state;
    mCallback[state] = callback;
    mParameter[state] = parameter;
    // Saves and overwrites walk through sub-steps starting with the directory; the other
    // operations keep the idle sub-state, which ServiceWaiting and GetFileListing take as leave to
    // end the operation.
    mSubState = (state == eFILE_SYS_SAVE || state == eFILE_SYS_OVERWRITE) ? eFILE_SYS_CREATE_DIR
                                                                          : eFILE_SYS_SUBSTATES_IDLE;
    return 1;
}

int cDBFileSys::SetLastError()
{
    // A call in progress leaves the previous error standing. Three card errors merge into one
    // general failure, and the rest, success included, pass through unchanged.
    switch (mMCLastError) {
    case eMC_IN_PROGRESS:
        break;
    case eMC_FILE_EXISTS:
    case eMC_FUNC_UNREGISTERED:
    case eMC_ERROR:
        mLastError = eFILE_SYS_OTHER_FAILURE;
        break;
    default:
        mLastError = mMCLastError;
        break;
    }
    return mLastError;
}

void cDBFileSys::EndOperation(eFILE_SYS_STATES state)
{
    tFileSysCallback callback = nullptr;
    void* parameter = nullptr;
    if (state >= 0 && state < eFILE_SYS_TOTAL) {
        // Taken out and cleared before the call, so a callback runs once per request and a new
        // request made inside it is not wiped afterwards.
        callback = mCallback[state];
        parameter = mParameter[state];
        mCallback[state] = nullptr;
        mParameter[state] = nullptr;
    }
    // Idle before the callback, so that the callback may start the next
    // operation.
    mNextState = eFILE_SYS_IDLE;
    mState = eFILE_SYS_IDLE;
    mSubState = eFILE_SYS_SUBSTATES_IDLE;
    // Comes last because the callback may already have queued another operation; callers must
    // return without touching the state again.
    if (callback)
        callback(parameter);
}

// Waits for the previous card call of the operation; false (and the
// operation ended) when it failed.
bool cDBFileSys::WaitStep()
{
    if (mMCObject->mCurrentExecFunc != 0) {
        // Read before MCSync, which clears the running function. The outcome of a delete counts as
        // success, so removing an icon.sys that a first save does not have yet cannot stop the
        // save.
        bool deleting = mMCObject->mCurrentExecFunc == sceMcFuncNoDelete;
        mMCLastError = mMCObject->MCSync(0);
        if (deleting)
            mMCLastError = eMC_OK;
    }
    // If Service has already collected the call, nothing is running here and mMCLastError still
    // holds its result, which is judged now.
    SetLastError();
    if (mMCLastError == eMC_OK)
        return true;
    EndOperation(mCallbackState);
    return false;
}

// Opens path for writing, waiting for the open, and starts the write; false
// when the open failed.
bool cDBFileSys::WriteWholeFile(const char* path, const void* data, int size)
{
    mMCObject->MCOpen(mPort, mSlot, path, kCreateMode);
    mMCLastError = mMCObject->MCSync(0);
    if (mMCLastError != eMC_OK)
        return false;
    // The write is left running and the next step collects its result, so data must stay valid
    // until then. That is why the icon.sys image lives in the member mIcon.
    mMCObject->MCWrite(mPort, mSlot, path, data, size);
    mMCLastError = mMCObject->mLastError;
    return true;
}

void cDBFileSys::FillIconSys()
{
    // Clears the whole image first, so fields not set below and the tails of the strings are zero.
    std::memset(mIcon, 0, sizeof mIcon);
    std::memcpy(mIcon, "PS2D", 4);
    uint16_t titleCharacters = static_cast<uint16_t>(bStrLen(kSaveTitle));
    // The title is stored as two-byte Shift-JIS, so the line break offset is in bytes: 12
    // characters give 24, the end of the title, and it stays on one line.
    uint16_t offsLF = static_cast<uint16_t>(2 * titleCharacters);
    mIcon[6] = static_cast<uint8_t>(offsLF);
    mIcon[7] = static_cast<uint8_t>(offsLF >> 8);
    Put32(mIcon + 12, 0x80);
    static const int32_t kBgColor[4][4] = {{128, 0, 0, 0}, {0, 128, 0, 0}, {0, 0, 128, 0}, {128, 128, 128, 0}};
    static const float kLightDir[3][4] = {{0.5f, 0.5f, 0.5f, 0.0f}, {0.0f, -0.4f, -0.1f, 0.0f},
                                          {-0.5f, -0.5f, 0.5f, 0.0f}};
    // Four colours of 16 bytes fill offsets 16 to 79; the light directions follow from 80, the
    // light colours from 128 and the ambient colour from 176.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            Put32(mIcon + 16 + 16 * i + 4 * j, static_cast<uint32_t>(kBgColor[i][j]));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            PutFloat(mIcon + 80 + 16 * i + 4 * j, kLightDir[i][j]);
            PutFloat(mIcon + 128 + 16 * i + 4 * j, j < 3 ? 1.0f : 0.0f);
        }
    for (int j = 0; j < 4; ++j)
        PutFloat(mIcon + 176 + 4 * j, j < 3 ? 1.0f : 0.0f);
    // The 34 two-byte units take 68 bytes, from offset 192 up to the first icon name at 260. A
    // longer title must still fit here with its terminator.
    unsigned short title[34] = {};
    cMC::AsciiString2Sjis(kSaveTitle, title);
    std::memcpy(mIcon + 192, title, sizeof title);
    // The format has three icon name fields of 64 bytes, at 260, 324 and 388; the same icon file
    // serves for each.
    for (int k = 0; k < 3; ++k)
        bSNPrintf(reinterpret_cast<char*>(mIcon + 260 + 64 * k), 64, "%s", kIconFileName);
}

int cDBFileSys::Service(int, int)
{
    // One call either polls or starts work, not both. MCSync(1) returns without waiting, so the
    // game keeps running during a long write.
    if (mMCObject->mCurrentExecFunc != 0) {
        bool deleting = mMCObject->mCurrentExecFunc == sceMcFuncNoDelete;
        mMCLastError = mMCObject->MCSync(1);
        if (deleting && mMCLastError != eMC_IN_PROGRESS)
            mMCLastError = eMC_OK;
        SetLastError();
        if (mMCLastError != eMC_IN_PROGRESS) {
            // The idle query has just finished, so the free-space figure is published; it is
            // marked invalid again when the next step begins.
            if (mState == eFILE_SYS_IDLE) {
                mFreeSpaceValid = 1;
                mFreeSpace = mCardFreeSpace[mPort][mSlot];
            }
            // Here a queued request takes over from idle, and a multi-step operation moves on to
            // the state it named. When mNextState was not changed, the same state runs again with
            // its next sub-step.
            mState = mNextState;
        }
    } else {
        mFreeSpaceValid = 0;
        switch (mState) {
        case eFILE_SYS_IDLE:
            // Keeps the card's information fresh; a requested operation takes
            // over when this query completes.
            mCallbackState = eFILE_SYS_IDLE;
            mMCObject->MCGetInfo(mPort, mSlot);
            mMCLastError = mMCObject->mLastError;
            break;
        case eFILE_SYS_SAVE:
        case eFILE_SYS_OVERWRITE:
            // Remembers whose callback is due, since mState has changed to verify or waiting by
            // the time some operations end.
            mCallbackState = mState;
            ServiceSave();
            break;
        case eFILE_SYS_LOAD:
            mCallbackState = eFILE_SYS_LOAD;
            ServiceLoad();
            break;
        case eFILE_SYS_DELETE:
            mCallbackState = eFILE_SYS_DELETE;
            ServiceDelete();
            break;
        case eFILE_SYS_GET_DIR:
            mCallbackState = eFILE_SYS_GET_DIR;
            GetFileListing(nullptr, 0, 0);
            break;
        case eFILE_SYS_FORMAT:
            mCallbackState = eFILE_SYS_FORMAT;
            if (mMCObject->mCurrentExecFunc != 0)
                mMCLastError = mMCObject->MCSync(0);
            // The last card result decides: a format goes ahead only if the card reported itself
            // unformatted, so a card holding data is not wiped.
            if (mMCLastError != eMC_NOT_FORMATTED) {
                mLastError = eMC_COULD_NOT_FORMAT;
                EndOperation(eFILE_SYS_FORMAT);
                break;
            }
            mMCObject->MCFormat(mPort, mSlot);
            mMCLastError = mMCObject->mLastError;
            mNextState = eFILE_SYS_VERIFY;
            break;
        case eFILE_SYS_UNFORMAT:
            mCallbackState = eFILE_SYS_UNFORMAT;
            if (!WaitStep())
                break;
            mMCObject->MCUnformat(mPort, mSlot);
            mMCLastError = mMCObject->mLastError;
            mNextState = eFILE_SYS_VERIFY;
            break;
        case eFILE_SYS_VERIFY:
            // A verify follows a format or an unformat: either way the card
            // holds no icon files now, and the next save must count and
            // write them again.
            mbValidSharedFiles[mPort][mSlot] = 0;
            mMCObject->MCGetInfo(mPort, mSlot);
            mMCLastError = mMCObject->mLastError;
            mNextState = eFILE_SYS_WAITING;
            break;
        case eFILE_SYS_WAITING:
            ServiceWaiting();
            break;
        default:
            mCallbackState = mState;
            mLastError = eFILE_SYS_OTHER_FAILURE;
            EndOperation(mCallbackState);
            break;
        }
    }
    // One call is one frame.
    sceGsSyncV(0);
    return 0;
}

// Steps through directory, removal of icon.sys, the save itself, removal of the old file,
// placeholder, icon.sys and icon. A step first waits for the previous call, then starts its own
// and names its successor; a failure ends the operation there. mState stays the same throughout,
// so Service returns here after each call.
void cDBFileSys::ServiceSave()
{
    char path[FILE_SYS_NAME_SIZE];
    char oldPath[FILE_SYS_NAME_SIZE];
    switch (mSubState) {
    case eFILE_SYS_CREATE_DIR: {
        if (!WaitStep())
            return;
        // Both names are checked before anything on the card changes, so a refused name cannot
        // leave a half-made save.
        if (!BuildSavePath(path, sizeof path, mFileType, mFileName) ||
            (mState == eFILE_SYS_OVERWRITE && mFileType != eSETTINGS_FILE &&
             !BuildSavePath(oldPath, sizeof oldPath, mFileType, mOldFileName))) {
            mLastError = eFILE_SYS_OTHER_FAILURE;
            EndOperation(mCallbackState);
            return;
        }
        bSNPrintf(path, sizeof path, "/%s", mTitleDirectory);
        // Opening the directory tells whether it exists: success closes it again, not found
        // creates it, and any other answer ends the save.
        mMCObject->MCOpen(mPort, mSlot, path, SCE_MC_RDONLY);
        mMCLastError = mMCObject->MCSync(0);
        if (mMCLastError == eMC_OK) {
            mMCObject->MCClose();
        } else if (mMCLastError == eMC_FILE_NOT_FOUND) {
            mMCObject->MCMakeDir(mPort, mSlot, path);
        } else {
            SetLastError();
            EndOperation(mCallbackState);
            return;
        }
        mMCLastError = mMCObject->mLastError;
        mSubState = eFILE_SYS_DELETE_ICONS;
        return;
    }
    case eFILE_SYS_DELETE_ICONS:
        // Without a valid icon.sys the console shows an interrupted save as
        // damaged rather than as a good one.
        if (!WaitStep())
            return;
        FolderPath(path, sizeof path, kIconSysName);
        mMCObject->MCDelete(mPort, mSlot, path);
        mMCLastError = mMCObject->mLastError;
        mSubState = eFILE_SYS_CREATE_FILE;
        return;
    case eFILE_SYS_CREATE_FILE: {
        if (!WaitStep())
            return;
        // The result needs no test because the first step accepted the same name; the type and
        // names must therefore not change while a save runs.
        BuildSavePath(path, sizeof path, mFileType, mFileName);
        if (!WriteWholeFile(path, mFileBuffer, mFileBufferSize)) {
            SetLastError();
            EndOperation(mCallbackState);
            return;
        }
        // The old file goes only once the new one is on the card, and not at
        // all when the new one replaced it under the same name.
        bool deleteOld = mState == eFILE_SYS_OVERWRITE && OldFilePath(oldPath, sizeof oldPath) &&
                         bStrCmp(oldPath, path) != 0;
        // Overwriting season "A.d" with "B.d" compares the paths ending in "A.ds" and "B.ds" and
        // deletes the first; saving "A.d" over itself skips the delete, which would remove the new
        // file.
        mSubState = deleteOld ? eFILE_SYS_DELETE_FILE : eFILE_SYS_CREATE_BOGUS;
        return;
    }
    case eFILE_SYS_DELETE_FILE:
        if (!WaitStep())
            return;
        if (OldFilePath(oldPath, sizeof oldPath)) {
            mMCObject->MCDelete(mPort, mSlot, oldPath);
            mMCLastError = mMCObject->mLastError;
        }
        mSubState = eFILE_SYS_CREATE_BOGUS;
        return;
    case eFILE_SYS_CREATE_BOGUS:
        if (!WaitStep())
            return;
        FillIconSys();
        // The placeholder bears the folder's own name and holds the icon.sys image. It is also the
        // old file that OldFilePath gives for a settings overwrite, so it is written after that
        // delete.
        FolderPath(path, sizeof path, mTitleDirectory);
        if (!WriteWholeFile(path, mIcon, ICON_SYS_SIZE)) {
            SetLastError();
            EndOperation(mCallbackState);
            return;
        }
        mSubState = eFILE_SYS_CREATE_ICON_SYS;
        return;
    case eFILE_SYS_CREATE_ICON_SYS:
        if (!WaitStep())
            return;
        FillIconSys();
        FolderPath(path, sizeof path, kIconSysName);
        if (!WriteWholeFile(path, mIcon, ICON_SYS_SIZE)) {
            SetLastError();
            EndOperation(mCallbackState);
            return;
        }
        mSubState = eFILE_SYS_CREATE_ICONS;
        return;
    case eFILE_SYS_CREATE_ICONS:
        if (!WaitStep())
            return;
        FolderPath(path, sizeof path, kIconFileName);
        if (!WriteWholeFile(path, mIconData[0], mIconSize[0])) {
            SetLastError();
            EndOperation(mCallbackState);
            return;
        }
        // The idle sub-state lets ServiceWaiting end the save. The icon write is still running;
        // Service collects its result before the waiting state begins.
        mSubState = eFILE_SYS_SUBSTATES_IDLE;
        mNextState = eFILE_SYS_WAITING;
        return;
    default:
        mLastError = eFILE_SYS_OTHER_FAILURE;
        EndOperation(mCallbackState);
        return;
    }
}

void cDBFileSys::ServiceLoad()
{
    if (!WaitStep())
        return;
    char path[FILE_SYS_NAME_SIZE];
    if (!BuildSavePath(path, sizeof path, mFileType, mFileName)) {
        mLastError = eFILE_SYS_OTHER_FAILURE;
        EndOperation(eFILE_SYS_LOAD);
        return;
    }
    // The open is waited for here, so a missing file ends the load at once with the card's error
    // and no read is started.
    mMCObject->MCOpen(mPort, mSlot, path, SCE_MC_RDONLY);
    mMCLastError = mMCObject->MCSync(0);
    if (mMCLastError != eMC_OK) {
        SetLastError();
        EndOperation(eFILE_SYS_LOAD);
        return;
    }
    // Reads at most mFileBufferSize bytes straight into the caller's buffer; GetLastReadSize gives
    // the count once the read is done.
    mMCObject->MCRead(mPort, mSlot, path, mFileBuffer, mFileBufferSize);
    mMCLastError = mMCObject->mLastError;
    mNextState = eFILE_SYS_WAITING;
}

// Whether a file is on the card: the card's answer to opening it for
// reading (eMC_OK when it is, eMC_FILE_NOT_FOUND when not). The handle is
// closed again at once.
eMC_ERRORS cDBFileSys::FileOnCard(const char* path)
{
    mMCObject->MCOpen(mPort, mSlot, path, SCE_MC_RDONLY);
    eMC_ERRORS error = mMCObject->MCSync(0);
    if (error == eMC_OK) {
        mMCObject->MCClose();
        mMCObject->MCSync(0);
    }
    return error;
}

// Deletes the save of the current type and name. The card layer does not
// examine a delete's result, so the card is asked before whether the save
// is there and after whether it has gone: a delete that removed nothing is
// never reported as done.
void cDBFileSys::ServiceDelete()
{
    if (!WaitStep())
        return;
    char path[FILE_SYS_NAME_SIZE];
    if (!BuildSavePath(path, sizeof path, mFileType, mFileName)) {
        mLastError = eFILE_SYS_OTHER_FAILURE;
        EndOperation(eFILE_SYS_DELETE);
        return;
    }
    // All of the delete runs within this one step, waiting on each card call, so no further state
    // is needed.
    mMCLastError = FileOnCard(path);
    if (mMCLastError == eMC_OK) {
        mMCObject->MCDelete(mPort, mSlot, path);
        mMCObject->MCSync(0);
        const eMC_ERRORS after = FileOnCard(path);
        // Gone means success and still present becomes a general failure; another answer, such as
        // a missing card, is reported as it is.
        mMCLastError = after == eMC_FILE_NOT_FOUND ? eMC_OK : after == eMC_OK ? eMC_ERROR : after;
    }
    SetLastError();
    EndOperation(eFILE_SYS_DELETE);
}

void cDBFileSys::ServiceWaiting()
{
    // Holds the result back until mElapsedTime exceeds mTimeDelay; equal values still wait. If the
    // card disappears meanwhile, the operation ends with no card instead of the earlier result.
    if (mElapsedTime <= mTimeDelay) {
        if (!IsDevicePresent(static_cast<unsigned>(GetCurrentDevice()))) {
            mLastError = eMC_NO_CARD;
            EndOperation(mCallbackState);
        } else {
            mLastError = eFILE_SYS_STILL_WAITING;
        }
        return;
    }
    mNextState = eFILE_SYS_IDLE;
    SetLastError();
    mState = eFILE_SYS_IDLE;
    // The save has just written the shared icon files.
    if ((mCallbackState == eFILE_SYS_SAVE || mCallbackState == eFILE_SYS_OVERWRITE) && mLastError == eMC_OK)
        mbValidSharedFiles[mPort][mSlot] = 1;
    if (mSubState == eFILE_SYS_SUBSTATES_IDLE)
        EndOperation(mCallbackState);
}

int cDBFileSys::GetLastReadSize() const
{
    return mMCObject->mLastReadBytes;
}

int cDBFileSys::CalculateFreeSpaceRequired(unsigned type)
{
    // A 10000-byte image counts as 10. With the shared files on the card the answer is 11; without
    // them and with a 20000-byte icon it is 10 + 20 + 6 = 36.
    int k = Kilobytes(SaveImageSize(type));
    if (mbValidSharedFiles[mPort][mSlot])
        return k + 1;
    return k + Kilobytes(static_cast<unsigned>(mIconSize[0])) + 6;
}

int cDBFileSys::CalculateFreeSpaceRequiredTotal()
{
    return Kilobytes(static_cast<unsigned>(mIconSize[0])) + 409;
}

// Returns the figure CheckDevice last stored for the current slot and makes no card call; both
// arguments are ignored.
int cDBFileSys::GetFreeSpaceOnDevice(bool, unsigned)
{
    return mCardFreeSpace[mPort][mSlot];
}

int cDBFileSys::CheckFreeSpace(int, int)
{
    if (!WaitStep())
        return 0;
    mMCObject->MCGetInfo(mPort, mSlot);
    mMCLastError = mMCObject->mLastError;
    mFreeSpace = mCardFreeSpace[mPort][mSlot];
    return 0;
}

bool cDBFileSys::IsDevicePresent(unsigned device)
{
    if (device < 2)
        return mSlotsOccupied[device][0] != 0;
    if (device < 10) {
        // Device 7 gives 5 after the subtraction, which with four slots per port is port 1, slot
        // 1. A multitap device counts as present only while its port has a multitap.
        int port = static_cast<int>(device - 2) / NUM_SLOTS;
        int slot = static_cast<int>(device - 2) % NUM_SLOTS;
        return mMultiTap[port] && mSlotsOccupied[port][slot];
    }
    return false;
}

int cDBFileSys::GetCurrentDevice()
{
    // The reverse of the split in IsDevicePresent: port 1, slot 1 behind a multitap is 2 + 4 + 1 =
    // 7. Without a multitap the port alone is the number.
    return mMultiTap[mPort] ? 2 + NUM_SLOTS * mPort + mSlot : mPort;
}

int cDBFileSys::SetCurrentDevice(int)
{
    mPort = 0;
    mSlot = 0;
    return 0;
}

int cDBFileSys::GetNextDevice(bool onlyPresent)
{
    if (onlyPresent) {
        int current = mPort * NUM_SLOTS + mSlot;
        // Runs a full circle, so the current slot is tried last and is kept if it holds the only
        // card; with no card at all the selection stays unchanged.
        for (int step = 1; step <= NUM_PORTS * NUM_SLOTS; ++step) {
            int k = (current + step) % (NUM_PORTS * NUM_SLOTS);
            if (mSlotsOccupied[k / NUM_SLOTS][k % NUM_SLOTS]) {
                mPort = k / NUM_SLOTS;
                mSlot = k % NUM_SLOTS;
                return GetCurrentDevice();
            }
        }
        return NO_DEVICE;
    }
    // This mode moves on whether or not a card is there and returns 0, so the caller asks
    // GetCurrentDevice for the new position.
    if (mMultiTap[mPort] && mSlot < NUM_SLOTS - 1) {
        ++mSlot;
    } else {
        mPort = 1 - mPort;
        mSlot = 0;
    }
    return 0;
}

int cDBFileSys::GetPrevDevice(bool onlyPresent)
{
    if (onlyPresent) {
        int current = mPort * NUM_SLOTS + mSlot;
        for (int step = 1; step <= NUM_PORTS * NUM_SLOTS; ++step) {
            // The added two full circles keep the value positive before the remainder: from slot
            // 0, one step back is (0 - 1 + 16) % 8 = 7, the last slot of the second port.
            int k = (current - step + 2 * NUM_PORTS * NUM_SLOTS) % (NUM_PORTS * NUM_SLOTS);
            if (mSlotsOccupied[k / NUM_SLOTS][k % NUM_SLOTS]) {
                mPort = k / NUM_SLOTS;
                mSlot = k % NUM_SLOTS;
                return GetCurrentDevice();
            }
        }
        return NO_DEVICE;
    }
    if (mMultiTap[mPort] && mSlot > 0) {
        --mSlot;
    } else {
        mPort = 1 - mPort;
        // mPort is already the other port here, so it is that port's multitap which decides
        // whether to land on the last slot or on 0.
        mSlot = mMultiTap[mPort] ? NUM_SLOTS - 1 : 0;
    }
    return 0;
}

int cDBFileSys::GetDeviceName(unsigned, char* out)
{
    int device = GetCurrentDevice();
    // Names the current device whatever number is passed, and out must hold 32 bytes, where the
    // base version writes up to 16.
    bSNPrintf(out, 32, "%s", kDeviceNames[device]);
    return 0;
}

bool cDBFileSys::IsDeviceFormatted(unsigned device) const
{
    if (device < 2)
        return mbCardFormatted[device][0] != 0;
    if (device < 10)
        return mbCardFormatted[(device - 2) / NUM_SLOTS][(device - 2) % NUM_SLOTS] != 0;
    return false;
}

int cDBFileSys::CheckDevice()
{
    // Probes one slot per call and takes turns. It stays out while another card call runs, because
    // its MCSync would swallow that call's completion.
    if (mMCObject->mCurrentExecFunc != 0)
        return 0;
    int port = mPortTest;
    int slot = mSlotTest;
    mMCObject->MCGetInfo(port, slot);
    eMC_ERRORS result = mMCObject->MCSync(0);
    // All three answers mean that a card is in the slot; they differ in whether it was changed or
    // is unformatted.
    if (result == eMC_OK || result == eMC_NEW_CARD || result == eMC_NOT_FORMATTED) {
        // A card seen for the first time, or another card put in its place.
        if (!mSlotsOccupied[port][slot] || result == eMC_NEW_CARD) {
            mSlotsOccupied[port][slot] = 1;
            mbValidSharedFiles[port][slot] = mMCObject->MCCheckSharedFiles(
                port, slot, mTitleDirectory, kIconFileName, mIconSize[0], kIconSysName, ICON_SYS_SIZE);
        }
        mbCardFormatted[port][slot] = mMCObject->mLastError != eMC_NOT_FORMATTED;
        mCardFreeSpace[port][slot] = mMCObject->mFreeSpace;
    } else if (result == eMC_NO_CARD) {
        // Only a clear no-card answer empties the slot's records; after any other error they keep
        // their last values.
        if (mSlotsOccupied[port][slot]) {
            mSlotsOccupied[port][slot] = 0;
            mbValidSharedFiles[port][slot] = 0;
            mbCardFormatted[port][slot] = 0;
            mCardFreeSpace[port][slot] = 0;
        }
    }
    // A port with a multitap is walked through its four slots before the other port's turn, a port
    // without one gets a single probe. With one multitap a round takes five calls.
    if (mMCObject->MCGetSlotMax(port) > 1) {
        mMultiTap[port] = 1;
        if (++slot >= NUM_SLOTS) {
            port = 1 - port;
            slot = 0;
        }
    } else {
        mMultiTap[port] = 0;
        port = 1 - port;
        slot = 0;
    }
    mPortTest = port;
    mSlotTest = slot;
    // Counted afresh from the table, so the number cannot drift from the slots it sums up.
    int cards = 0;
    for (int p = 0; p < NUM_PORTS; ++p)
        for (int s = 0; s < NUM_SLOTS; ++s)
            cards += mSlotsOccupied[p][s] ? 1 : 0;
    mNumCards = cards;
    return 0;
}

int cDBFileSys::GetFileListing(char*, int, int)
{
    if (mMCObject->mCurrentExecFunc != 0 && !WaitStep())
        return 0;
    char pattern[FILE_SYS_NAME_SIZE];
    // The settings and the franchise each keep one file of a fixed name.
    if (mFileType == eSETTINGS_FILE)
        bSNPrintf(pattern, sizeof pattern, "/%s/%s", mTitleDirectory, "KREXPRO.db");
    else if (mFileType == eFRANCHISE_FILE)
        bSNPrintf(pattern, sizeof pattern, "/%s/%s", mTitleDirectory, "FRANCHISE.db");
    else
        bSNPrintf(pattern, sizeof pattern, "/%s/*.?%c", mTitleDirectory, TypeSuffix(mFileType));
    mMCObject->MCGetDir(mPort, mSlot, pattern);
    mMCLastError = mMCObject->MCSync(0);
    SetLastError();
    // Reset before the result is looked at, so a failed listing reads as empty rather than as the
    // previous one.
    mListingCount = 0;
    if (mMCLastError == eMC_OK) {
        mListingCount = mMCObject->mFileCount;
        // Clamped to the size of the list, because the count later serves as the bound for
        // indexing mListing.
        if (mListingCount > cMC::MAX_DIRECTORY_ENTRIES)
            mListingCount = cMC::MAX_DIRECTORY_ENTRIES;
        if (mListingCount < 0)
            mListingCount = 0;
        std::memcpy(mListing, mMCObject->mDirectoryList, sizeof mListing);
        // A name that fills its field has no terminator of its own; this lets the names be read as
        // strings.
        for (sceMcTblGetDir& entry : mListing)
            entry.EntryName[sizeof entry.EntryName - 1] = 0;
    }
    if (mSubState == eFILE_SYS_SUBSTATES_IDLE)
        EndOperation(eFILE_SYS_GET_DIR);
    return 0;
}

int cDBFileSys::GetFileCount()
{
    int count = mListingCount;
    if (count <= 0)
        return 0;
    if (mFileType == eSETTINGS_FILE || mFileType == eFRANCHISE_FILE)
        return count;
    // The first two entries of a pattern listing are left out, so 5 entries count as 3.
    // GetFileName with an output buffer skips the same two.
    return count > 2 ? count - 2 : 0;
}

// Takes the raw position in the listing, with the two leading entries included. A bad index gives
// an empty string, never null; otherwise the pointer leads into mListing, which the next listing
// overwrites.
char* cDBFileSys::GetFileName(int i)
{
    static char empty[1] = {0};
    if (i < 0 || i >= mListingCount)
        return empty;
    return reinterpret_cast<char*>(mListing[i].EntryName);
}

int cDBFileSys::GetFileName(char* out, int i)
{
    int index = mFileType == eSETTINGS_FILE || mFileType == eFRANCHISE_FILE ? i : i + 2;
    const char* name = GetFileName(index);
    int length = BoundedLength(name, MC_MAX_NAME);
    // Drops the type's letter: "LEAGUE.ds" is copied as "LEAGUE.d", the form BuildSavePath
    // expects. The returned length still counts the letter, so it is 9 here, and out needs up to
    // MC_MAX_NAME bytes.
    int cut = length > 0 ? length - 1 : 0;
    std::memcpy(out, name, static_cast<size_t>(cut));
    out[cut] = 0;
    return length;
}

// Blocks until the running card call is done and moves the state on as Service would. It starts no
// further step and calls no callback, so a save in progress still needs Service to finish.
void cDBFileSys::WaitCompletion()
{
    while (mMCObject->mCurrentExecFunc != 0) {
        bool deleting = mMCObject->mCurrentExecFunc == sceMcFuncNoDelete;
        mMCLastError = mMCObject->MCSync(0);
        if (deleting)
            mMCLastError = eMC_OK;
        SetLastError();
        // What Service would have done with the completion.
        if (mState == eFILE_SYS_IDLE) {
            mFreeSpaceValid = 1;
            mFreeSpace = mCardFreeSpace[mPort][mSlot];
        }
        mState = mNextState;
    }
}
