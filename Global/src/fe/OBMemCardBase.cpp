/*
 * Runs memory card operations for a screen widget and tells it through callbacks which message to
 * show. An operation first lets the file system catch up, then either refuses with a message or
 * switches input off and passes its buffer and state to HandOver. When the work ends, FileCallBack
 * uses mFileSysState to choose the handler that reports the result. The last save or load is
 * remembered, so it can be retried or, for a save, resumed after a format. A loaded image waits in
 * its buffer until ApplyLoadedImage takes it.
 */
#include "Global/src/fe/OBMemCardBase.h"

#include "Global/src/db/DBFileSys.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/Package.h"
#include "bWare/inc/bPrintf.h"

#include <cstring>

// The widget built last. It is set at the end of the constructor, so nobody finds a half-built
// widget here.
cOBMemCardBase* cOBMemCardBase::mInstance = nullptr;

namespace {

struct tFileKind {
    const char* fileName;  // null: the name the player gave
    const char* label;
};
// Indexed directly by eFILE_TYPE, so a row has to stand at its enumerator's value. Callers check
// KnownType first.
const tFileKind kFileKinds[eFILE_TYPE_COUNT] = {
    {"KREXPRO.db", "SETTINGS"},
    {nullptr, "SEASONS"},
    {nullptr, "TOURNEYS"},
    {"FRANCHISE.db", "FRANCHISES"},
};

// Answers each message offers; -1 marks the messages that are only recorded.
const int kAnswerCounts[32] = {
    0, 1, 1, 0, 1, 2, 1, 2, 0, 1, 2, 2, 2, -1, 1, 0, 2, 2, 1, 2, 2, 2, -1, -1, 3, 0, 1, 2, -1, 2, 0, 0,
};

// The errors that end the first card check of a new widget.
bool FirstCheckDone(int error)
{
    // Any code not listed keeps the constructor polling until its attempts run out.
    switch (error) {
    case 0: case 1: case 3: case 5: case 12: case 13: case 14: case 17:
        return true;
    default:
        return false;
    }
}

// A type the widget knows; anything else is refused before it reaches a
// buffer.
bool KnownType(eFILE_TYPE type)
{
    // Both ends are tested because the value is used as an array index and an enum can hold a
    // number outside its names.
    return type >= eSETTINGS_FILE && type < eFILE_TYPE_COUNT;
}

// The messages common to every operation's failures.
bool CommonErrorMessage(int error, unsigned* message)
{
    // When it returns false, message is left as it was, so a default set by the caller stays in
    // force.
    switch (error) {
    case eMC_INVALID_DEVICE: *message = MEMCARD_MSG_NO_CARD; return true;
    case eMC_IN_PROGRESS: *message = MEMCARD_MSG_BUSY; return true;
    case eMC_FUNC_UNREGISTERED: *message = MEMCARD_MSG_UNREGISTERED; return true;
    case eMC_ERROR: *message = MEMCARD_MSG_CARD_ERROR; return true;
    case 16: *message = MEMCARD_MSG_ERROR_16; return true;
    case 17: *message = MEMCARD_MSG_ERROR_17; return true;
    default: return false;
    }
}

} // namespace

cOBMemCardBase::cOBMemCardBase()
{
    std::memset(mSeasonFileBuffer, 0, sizeof mSeasonFileBuffer);
    std::memset(mTourneyFileBuffer, 0, sizeof mTourneyFileBuffer);
    std::memset(mGameFileBuffer, 0, sizeof mGameFileBuffer);
    std::memset(mFranchiseFileBuffer, 0, sizeof mFranchiseFileBuffer);
    // The file system starts with "any other failure"; its first query of the
    // card replaces it.
    // A card that never gives a usable answer does not hold the screen up:
    // after a bounded wait the widget starts with whatever it last said.
    for (int frame = 0; frame < HAND_OVER_ATTEMPTS; ++frame) {
        // Each round gives the file system a chance to replace its starting error; the loop ends
        // at the first code that FirstCheckDone accepts.
        mDBFile.Service(0, 0);
        if (FirstCheckDone(mDBFile.mLastError))
            break;
    }
    // A further check is asked for and given four rounds of service before the widget is
    // published.
    mDBFile.CheckDevice();
    for (int i = 0; i < 4; ++i)
        mDBFile.Service(0, 0);
    mInstance = this;
}

cOBMemCardBase::~cOBMemCardBase()
{
    // A newer widget may have taken the pointer over, and it must not be cleared then.
    if (mInstance == this)
        mInstance = nullptr;
}

bool cOBMemCardBase::SettingsFromBackup()
{
    // True without a manager, or in any area except arcade, franchise and options. SaveKrexFile
    // passes the answer on to GetSaveImage.
    return !pFEManager || (pFEManager->mFEArea != eFE_ARCADE && pFEManager->mFEArea != eFE_FRANCHISE &&
                           pFEManager->mFEArea != eFE_OPTIONS);
}

bool cOBMemCardBase::Booting()
{
    // Tests a single bit, so booting is recognised even when other context bits are set.
    return pFEManager && (pFEManager->mContext & eFE_BOOTING_MODE) != 0;
}

unsigned cOBMemCardBase::ImageSize(eFILE_TYPE type)
{
    return SaveImageSize(type);
}

uint8_t* cOBMemCardBase::ImageBuffer(eFILE_TYPE type)
{
    // The buffers are part of the widget, so it has to outlive any operation that uses them. An
    // unknown kind gives null, which callers avoid by testing KnownType first.
    switch (type) {
    case eSETTINGS_FILE: return mGameFileBuffer;
    case eSEASON_FILE: return mSeasonFileBuffer;
    case eTOURNEY_FILE: return mTourneyFileBuffer;
    case eFRANCHISE_FILE: return mFranchiseFileBuffer;
    default: return nullptr;
    }
}

void cOBMemCardBase::SetInput(bool on)
{
    // Pad reading and the engine's input handling are switched together. Without a front-end
    // manager the engine is reached through cPackage.
    cFEInputs::SetReadPad(on);
    FEngine* engine = pFEManager && pFEManager->mFEng ? pFEManager->mFEng : cPackage::mpFEng;
    if (engine)
        engine->bProcessInputs = on ? 1 : 0;
}

// Records the message, works out how many answers it offers and tells the listener, unless the
// message is a silent one.
void cOBMemCardBase::ShowOverlay(unsigned message)
{
    mOverlayDisplayed = message;
    mAnswerIndex = 0;
    // A message number beyond the table counts as silent, the same as an entry of -1.
    int answers = message < 32 ? kAnswerCounts[message] : -1;
    // Message 16 has two answers in the table yet is silent: the count is stored and input comes
    // on, but the callback is not called.
    bool silent = answers < 0 || message == 16;
    // While booting, the result of a load offers no answers, so it does not turn input on from
    // here.
    if ((message == MEMCARD_MSG_LOAD_DONE || message == MEMCARD_MSG_LOAD_FAILED) && Booting())
        answers = 0;
    mAnswerCount = answers < 0 ? 0 : static_cast<unsigned>(answers);
    // A message with answers needs the pads, even if the operation has just switched them off.
    // This is why operations call SetInput(false) before they show their start message.
    if (mAnswerCount != 0)
        SetInput(true);
    if (!silent && mOverlayCallback)
        mOverlayCallback(mOverlayObject, message, mAnswerIndex, mAnswerCount);
}

// Hands the operation to the file system, servicing it between attempts
// until it is taken; a file system that stays busy is reported, not waited
// on for ever.
bool cOBMemCardBase::HandOver(eFILE_SYS_STATES state)
{
    // Returns true once the operation has been accepted, which says nothing about its result; that
    // arrives in FileCallBack.
    for (int attempt = 0; attempt < HAND_OVER_ATTEMPTS; ++attempt) {
        if (mDBFile.SetState(state, FileCallBack, this))
            return true;
        mDBFile.Service(0, 0);
    }
    // Back to idle before the failure is shown, so that the listener may start something new from
    // its callback.
    mFileSysState = eFILE_SYS_IDLE;
    switch (state) {
    case eFILE_SYS_LOAD: ShowOverlay(MEMCARD_MSG_LOAD_FAILED); break;
    case eFILE_SYS_FORMAT: ShowOverlay(MEMCARD_MSG_FORMAT_FAILED); break;
    case eFILE_SYS_DELETE: ShowOverlay(MEMCARD_MSG_DELETE_FAILED); break;
    case eFILE_SYS_GET_DIR:
        // A listing that never started still ends, empty.
        SetInput(true);
        // The same call that FileCallBack makes at a normal end, so the listener needs no second
        // way out.
        if (mListingCallback)
            mListingCallback(mListingObject, 1);
        break;
    default: ShowOverlay(MEMCARD_MSG_SAVE_FAILED); break;
    }
    return false;
}

void cOBMemCardBase::SetFileDataFor(eFILE_TYPE type, const char* fileName, bool forLoad)
{
    // A load reads one byte more than the image, so that a longer file is
    // caught as surely as a shorter one.
    unsigned size = ImageSize(type) + (forLoad ? 1 : 0);
    // The file system gets a pointer into the widget and not a copy. For loads the buffer needs
    // room for one byte beyond the image: with a 1000-byte image the read asks for 1001, a good
    // file returns 1000, and a longer one returns 1001 and is refused in OnLoadDone.
    mDBFile.SetFileData(fileName, kFileKinds[type].label, ImageBuffer(type), static_cast<int>(size));
    bSNPrintf(mFileName, sizeof mFileName, "%s", fileName);
}

// Builds and checks the image, then starts a plain save, or an overwrite when an old name is
// given. False means that nothing was started; true means only that the file system took the work.
bool cOBMemCardBase::SaveKrexFile(eFILE_TYPE type, const char* name, const char* oldName)
{
    if (!KnownType(type))
        return false;
    // The request is noted before anything can refuse it, so RetryLastOp can repeat a save that
    // never started.
    mLastOp = eLastOp_Save;
    mLastOpfileType = type;
    bSNPrintf(mLastOpFileName, sizeof mLastOpFileName, "%s", name ? name : "");
    bSNPrintf(mLastOpOldFileName, sizeof mLastOpOldFileName, "%s", oldName ? oldName : "");
    mFileType = type;
    // Serviced before the error is read, so the tests below work with a recent state of the card.
    mDBFile.Service(0, 0);
    mDBFile.Service(0, 0);
    // Measured here but compared only further down, when a new file is to be written.
    int freeSpace = mDBFile.GetFreeSpaceOnDevice(false, type);
    mFileSysState = eFILE_SYS_SAVE;
    mRetryFileSysState = eFILE_SYS_SAVE;

    int error = mDBFile.mLastError;
    if (!mDBFile.IsDevicePresent(static_cast<unsigned>(mDBFile.GetCurrentDevice())) || error == eMC_NO_CARD) {
        mFileSysState = eFILE_SYS_IDLE;
        ShowOverlay(MEMCARD_MSG_NO_CARD);
        return false;
    }
    if (error == eMC_IN_PROGRESS) {
        mFileSysState = eFILE_SYS_IDLE;
        ShowOverlay(MEMCARD_MSG_BUSY);
        return false;
    }

    SetInput(false);
    ShowOverlay(MEMCARD_MSG_SAVE_STARTED);
    mDBFile.SetFileType(type);
    char fileName[NAME_SIZE];
    FileNameFor(type, name, fileName);
    uint8_t* buffer = ImageBuffer(type);
    unsigned size = ImageSize(type);
    bool filled = true;
    // A franchise image is not built here: its buffer must already have been filled. It still has
    // to pass the checksum test below like the others.
    if (type != eFRANCHISE_FILE) {
        // The checksum word marks the buffer as not yet filled.
        std::memset(buffer, 0xFF, 4);
        filled = pDBManager && pDBManager->GetSaveImage(type, buffer, size, name, SettingsFromBackup());
    }
    // Only a whole, checked image goes to the card: a half-filled buffer
    // would replace a good save with one that can never load.
    if (!filled || !pDBManager || !pDBManager->VerifyCheckSum(buffer, type)) {
        mFileSysState = eFILE_SYS_IDLE;
        ShowOverlay(MEMCARD_MSG_SAVE_FAILED);
        return false;
    }
    SetFileDataFor(type, fileName, false);

    // Refused after mLastOp was set to this save, so that OnFormatDone can start it again if the
    // player has the card formatted.
    if (error == eMC_NOT_FORMATTED) {
        mFileSysState = eFILE_SYS_IDLE;
        ShowOverlay(MEMCARD_MSG_NOT_FORMATTED);
        return false;
    }

    eFILE_SYS_STATES state = eFILE_SYS_SAVE;
    if (oldName && oldName[0]) {
        char oldFileName[NAME_SIZE];
        // Kinds with a fixed name take the old name as it is. For the others it goes through the
        // same conversion as the new name, or it would not match the file on the card.
        if (kFileKinds[type].fileName)
            bSNPrintf(oldFileName, sizeof oldFileName, "%s", oldName);
        else
            MakeSafeCardFileName(oldName, oldFileName, sizeof oldFileName);
        mDBFile.SetFileToOverwrite(oldFileName);
        state = eFILE_SYS_OVERWRITE;
    } else {
        // Clears the name left by an earlier overwrite, so that this save does not replace that
        // file.
        mDBFile.SetFileToOverwrite(nullptr);
        // Room is checked only for a new file; an overwrite skips the test. With an invalid device
        // or an unregistered function the free space says nothing useful, so the save goes on and
        // the file system reports the error.
        if (freeSpace < mDBFile.CalculateFreeSpaceRequired(type) && error != eMC_NOT_FORMATTED &&
            error != eMC_INVALID_DEVICE && error != eMC_IN_PROGRESS && error != eMC_FUNC_UNREGISTERED) {
            mFileSysState = eFILE_SYS_IDLE;
            ShowOverlay(MEMCARD_MSG_NO_ROOM);
            return false;
        }
    }
    mFileSysState = state;
    mRetryFileSysState = state;
    return HandOver(state);
}

// Starts reading a file into the buffer of its kind. Nothing in the game changes until
// ApplyLoadedImage is called after a good result.
bool cOBMemCardBase::LoadKrexFile(eFILE_TYPE type, const char* name)
{
    if (!KnownType(type))
        return false;
    mLastOp = eLastOp_Load;
    mLastOpfileType = type;
    bSNPrintf(mLastOpFileName, sizeof mLastOpFileName, "%s", name ? name : "");
    mLastOpOldFileName[0] = 0;
    // Cleared before any refusal, so the result of an earlier load can't be taken for this one's.
    mbFileFoundOnLoad = false;
    mbLoadedImageValid = false;
    mFileType = type;
    mDBFile.Service(0, 0);
    mDBFile.Service(0, 0);
    // A load that is still running is left alone, without a message. This has to come before
    // RefusedAtStart, which sets the very state tested here.
    if (mFileSysState == eFILE_SYS_LOAD)
        return false;
    if (RefusedAtStart(eFILE_SYS_LOAD, MEMCARD_MSG_LOAD_STARTED))
        return false;
    // Overwrites the checksum word, so that an image left by an earlier save or load no longer
    // carries its old checksum if the read brings nothing.
    std::memset(ImageBuffer(type), 0xFF, 4);
    char fileName[NAME_SIZE];
    FileNameFor(type, name, fileName);
    SetFileDataFor(type, fileName, true);
    return HandOver(eFILE_SYS_LOAD);
}

void cOBMemCardBase::FileNameFor(eFILE_TYPE type, const char* name, char* out)
{
    // A fixed name wins over the one passed in, which is then ignored. out must hold NAME_SIZE
    // characters.
    if (kFileKinds[type].fileName)
        bSNPrintf(out, NAME_SIZE, "%s", kFileKinds[type].fileName);
    else
        MakeSafeCardFileName(name, out, NAME_SIZE);
}

// The start of a load or a delete: refused at once with its message when
// the card cannot take it (the widget back to idle), else input off, the
// start message and the kind handed to the file system; true when refused.
bool cOBMemCardBase::RefusedAtStart(eFILE_SYS_STATES state, unsigned startMessage)
{
    mFileSysState = state;
    mRetryFileSysState = state;
    const bool load = state == eFILE_SYS_LOAD;
    unsigned message = MEMCARD_MSG_NONE;
    // MEMCARD_MSG_NONE means carry on. An unformatted card stops a load here but not a delete,
    // whose error is reported by OnDeleteDone.
    switch (mDBFile.mLastError) {
    case eMC_FUNC_UNREGISTERED: message = MEMCARD_MSG_UNREGISTERED; break;
    case eMC_IN_PROGRESS: message = MEMCARD_MSG_BUSY; break;
    case eMC_NOT_FORMATTED: message = load ? MEMCARD_MSG_LOAD_FAILED : MEMCARD_MSG_NONE; break;
    case eMC_NO_CARD: message = load ? MEMCARD_MSG_LOAD_NO_CARD : MEMCARD_MSG_NO_CARD; break;
    default: break;
    }
    if (message != MEMCARD_MSG_NONE) {
        mFileSysState = eFILE_SYS_IDLE;
        ShowOverlay(message);
        return true;
    }
    SetInput(false);
    ShowOverlay(startMessage);
    // Uses mFileType, so the caller must have set it before this call.
    mDBFile.SetFileType(mFileType);
    return false;
}

bool cOBMemCardBase::DeleteFile(eFILE_TYPE type, const char* name)
{
    if (!KnownType(type))
        return false;
    mFileType = type;
    mDBFile.Service(0, 0);
    mDBFile.Service(0, 0);
    // As with loads, a running delete is not started twice, and the test must come before
    // RefusedAtStart sets the state.
    if (mFileSysState == eFILE_SYS_DELETE)
        return false;
    // Forgets an earlier save or load, so that neither a retry nor a later format brings it back.
    mLastOp = eLastOp_None;
    if (RefusedAtStart(eFILE_SYS_DELETE, MEMCARD_MSG_DELETE_STARTED))
        return false;
    char fileName[NAME_SIZE];
    FileNameFor(type, name, fileName);
    SetFileDataFor(type, fileName, false);
    return HandOver(eFILE_SYS_DELETE);
}

// Starts a listing of one kind of file. A refusal for a missing card or an error shows no message
// and makes no callback, so the caller has to look at the result.
bool cOBMemCardBase::ListFiles(eFILE_TYPE type)
{
    if (!KnownType(type))
        return false;
    mFileType = type;
    mLastOp = eLastOp_None;
    mDBFile.Service(0, 0);
    mDBFile.Service(0, 0);
    if (!mDBFile.IsDevicePresent(static_cast<unsigned>(mDBFile.GetCurrentDevice())))
        return false;
    mFileSysState = eFILE_SYS_GET_DIR;
    mRetryFileSysState = eFILE_SYS_GET_DIR;
    if (mDBFile.mLastError != eMC_OK) {
        mFileSysState = eFILE_SYS_IDLE;
        return false;
    }
    SetInput(false);
    mDBFile.SetFileType(type);
    // Seasons and tournaments are listed by kind, not by a name.
    SetFileDataFor(type, kFileKinds[type].fileName ? kFileKinds[type].fileName : "", false);
    return HandOver(eFILE_SYS_GET_DIR);
}

// Leaves mLastOp alone on purpose of order: a save refused for want of a format is still
// remembered when OnFormatDone runs.
bool cOBMemCardBase::Format()
{
    mDBFile.Service(0, 0);
    mDBFile.Service(0, 0);
    if (!mDBFile.IsDevicePresent(static_cast<unsigned>(mDBFile.GetCurrentDevice()))) {
        ShowOverlay(MEMCARD_MSG_NO_CARD);
        return false;
    }
    mFileSysState = eFILE_SYS_FORMAT;
    mRetryFileSysState = eFILE_SYS_FORMAT;
    SetInput(false);
    ShowOverlay(MEMCARD_MSG_FORMAT_STARTED);
    return HandOver(eFILE_SYS_FORMAT);
}

// Goes ahead without a device test or a start message; its end reaches the default case of
// FileCallBack, which only returns the widget to idle.
bool cOBMemCardBase::Unformat()
{
    mDBFile.Service(0, 0);
    mDBFile.Service(0, 0);
    mFileSysState = eFILE_SYS_UNFORMAT;
    mRetryFileSysState = eFILE_SYS_UNFORMAT;
    SetInput(false);
    return HandOver(eFILE_SYS_UNFORMAT);
}

void cOBMemCardBase::RetryLastOp()
{
    // Missing names were stored as empty strings and become null again here, so the repeated call
    // takes the same branches as the first one.
    const char* name = mLastOpFileName[0] ? mLastOpFileName : nullptr;
    const char* oldName = mLastOpOldFileName[0] ? mLastOpOldFileName : nullptr;
    if (mLastOp == eLastOp_Save)
        SaveKrexFile(mLastOpfileType, name, oldName);
    else if (mLastOp == eLastOp_Load)
        LoadKrexFile(mLastOpfileType, name);
}

void cOBMemCardBase::WaitCompletion()
{
    mDBFile.WaitCompletion();
}

void cOBMemCardBase::NextCard(bool onlyPresent)
{
    // The remembered operation belonged to the card being left, so it must not be retried on the
    // next.
    mLastOp = eLastOp_None;
    // The device may change only when no operation is running. The second wait lets the check of
    // the new card finish, so the caller finds that card's state and not the old one's.
    WaitCompletion();
    mDBFile.GetNextDevice(onlyPresent);
    mDBFile.CheckDevice();
    WaitCompletion();
}

void cOBMemCardBase::PrevCard(bool onlyPresent)
{
    // The same steps as NextCard, in the same order and for the same reasons.
    mLastOp = eLastOp_None;
    WaitCompletion();
    mDBFile.GetPrevDevice(onlyPresent);
    mDBFile.CheckDevice();
    WaitCompletion();
}

void cOBMemCardBase::Service(float dt)
{
    // To be called regularly: running operations advance here, and the card is checked again each
    // time so that a change is noticed.
    mDBFile.Service(0, 0);
    mDBFile.CheckDevice();
    mDBFile.mElapsedTime += dt;
    // The listener is told only when the file system reports that its free space check is done.
    if (mDBFile.IsFreeSpaceChecked() && mFreeSpaceCallback)
        mFreeSpaceCallback(mFreeSpaceObject);
}

void cOBMemCardBase::GetCardName(char* out)
{
    bSNPrintf(out, NAME_SIZE, "%s", "CARD");
}

void cOBMemCardBase::GetFreeSpace(char* out)
{
    bSNPrintf(out, NAME_SIZE, "%s", "FREE");
}

// Called by the file system at the end of an operation; object is the widget that HandOver passed
// along.
void cOBMemCardBase::FileCallBack(void* object)
{
    cOBMemCardBase* widget = static_cast<cOBMemCardBase*>(object);
    if (!widget)
        return;
    // Copied first, because the cases below change mFileSysState before their handlers run.
    eFILE_SYS_STATES state = widget->mFileSysState;
    widget->mRetryFileSysState = state;
    // Input returns before the handler runs. The handler may start another save, which switches
    // input off again, and the reverse order would undo that.
    SetInput(true);
    int error = widget->mDBFile.mLastError;
    switch (state) {
    case eFILE_SYS_SAVE:
    case eFILE_SYS_OVERWRITE:
        widget->mFileSysState = eFILE_SYS_IDLE;
        widget->OnSaveDone(error);
        break;
    case eFILE_SYS_LOAD:
        // Set to idle before the result is shown: a listener may retry from the overlay callback,
        // and LoadKrexFile refuses while the state still says load.
        widget->mFileSysState = eFILE_SYS_IDLE;
        widget->OnLoadDone(error);
        break;
    case eFILE_SYS_FORMAT:
        // The state is not reset here, because OnFormatDone decides that itself.
        widget->OnFormatDone(error);
        break;
    case eFILE_SYS_DELETE:
        widget->mFileSysState = eFILE_SYS_IDLE;
        widget->OnDeleteDone(error);
        break;
    case eFILE_SYS_GET_DIR:
        widget->mFileSysState = eFILE_SYS_IDLE;
        if (widget->mListingCallback)
            widget->mListingCallback(widget->mListingObject, 1);
        break;
    default:
        widget->mFileSysState = eFILE_SYS_IDLE;
        break;
    }
}

void cOBMemCardBase::OnSaveDone(int error)
{
    unsigned message = MEMCARD_MSG_SAVE_FAILED;
    // The branch is empty because the call has already filled in the message.
    if (CommonErrorMessage(error, &message)) {
    } else if (error == eMC_OK) {
        message = MEMCARD_MSG_SAVE_DONE;
    } else if (error == eMC_NOT_FORMATTED) {
        message = MEMCARD_MSG_NOT_FORMATTED;
    } else if (error == eMC_INSUFFICIENT_FREE_SPACE) {
        message = MEMCARD_MSG_NO_ROOM;
    } else {
        message = MEMCARD_MSG_SAVE_FAILED;
    }
    ShowOverlay(message);
}

void cOBMemCardBase::OnLoadDone(int error)
{
    unsigned message = MEMCARD_MSG_LOAD_FAILED;
    if (error == eMC_OK) {
        // Records that a file was read, even if its contents turn out to be bad;
        // mbLoadedImageValid tells the two apart.
        mbFileFoundOnLoad = true;
        // An image is exactly its size and carries its checksum; anything
        // else stays in the buffer unused.
        unsigned size = ImageSize(mFileType);
        // The read asked for one byte too many, so only a file of exactly the right length gives
        // this count.
        bool valid = mDBFile.GetLastReadSize() == static_cast<int>(size) && pDBManager &&
                     pDBManager->VerifyCheckSum(ImageBuffer(mFileType), mFileType);
        mbLoadedImageValid = valid;
        message = valid ? MEMCARD_MSG_LOAD_DONE : MEMCARD_MSG_LOAD_FAILED;
    } else if (CommonErrorMessage(error, &message)) {
    } else if (error == eMC_NOT_FORMATTED) {
        message = MEMCARD_MSG_LOAD_FAILED;
    } else if (error == eMC_NEW_CARD || error == eMC_NO_CARD) {
        message = MEMCARD_MSG_LOAD_NO_CARD;
    } else if (error == eMC_INSUFFICIENT_FREE_SPACE) {
        message = MEMCARD_MSG_NO_ROOM;
    } else if (mDBFile.GetFreeSpaceOnDevice(false, mFileType) < mDBFile.CalculateFreeSpaceRequired(mFileType)) {
        message = Booting() ? MEMCARD_MSG_LOAD_FAILED : MEMCARD_MSG_NO_ROOM;
    }
    ShowOverlay(message);
}

void cOBMemCardBase::OnDeleteDone(int error)
{
    // Unlike a save, a delete has no message for a lack of space; such an error ends as a failed
    // delete.
    unsigned message = MEMCARD_MSG_DELETE_FAILED;
    if (error == eMC_OK)
        message = MEMCARD_MSG_DELETE_DONE;
    else if (error == eMC_NOT_FORMATTED)
        message = MEMCARD_MSG_NOT_FORMATTED;
    else if (!CommonErrorMessage(error, &message))
        message = MEMCARD_MSG_DELETE_FAILED;
    ShowOverlay(message);
}

void cOBMemCardBase::OnFormatDone(int error)
{
    if (error == eMC_OK) {
        // While booting, success is only announced: no remembered save is resumed, and the state
        // stays at format.
        if (Booting()) {
            ShowOverlay(MEMCARD_MSG_FORMAT_DONE);
            return;
        }
        // Must be idle before the save below starts and sets its own state.
        mFileSysState = eFILE_SYS_IDLE;
        // The save that needed the format goes on at once.
        if (mLastOp == eLastOp_Save) {
            mDBFile.Service(0, 0);
            mDBFile.Service(0, 0);
            // No old name is passed, since a card just formatted holds no file to overwrite. The
            // image is built afresh, so the save goes through all its checks again.
            SaveKrexFile(mLastOpfileType, mLastOpFileName[0] ? mLastOpFileName : nullptr, nullptr);
        }
        return;
    }
    mFileSysState = eFILE_SYS_IDLE;
    unsigned message = MEMCARD_MSG_FORMAT_FAILED;
    // Has its own list because it differs from CommonErrorMessage: a general card error or an
    // unregistered function is shown here as a failed format.
    switch (error) {
    case eMC_NOT_FORMATTED: message = MEMCARD_MSG_NOT_FORMATTED; break;
    case eMC_NEW_CARD: message = MEMCARD_MSG_FORMAT_NEW_CARD; break;
    case eMC_INSUFFICIENT_FREE_SPACE: message = MEMCARD_MSG_NO_ROOM; break;
    case eMC_INVALID_DEVICE: message = MEMCARD_MSG_NO_CARD; break;
    case eMC_IN_PROGRESS: message = MEMCARD_MSG_BUSY; break;
    case 16: message = MEMCARD_MSG_ERROR_16; break;
    case 17: message = MEMCARD_MSG_ERROR_17; break;
    default: message = MEMCARD_MSG_FORMAT_FAILED; break;
    }
    ShowOverlay(message);
}

// Hands the last good image to the database. False means there was none, there is no database
// manager, or the database refused it.
bool cOBMemCardBase::ApplyLoadedImage()
{
    if (!mbLoadedImageValid || !pDBManager)
        return false;
    // Applied once: a second call would load the same teams twice.
    mbLoadedImageValid = false;
    // Kind, buffer and size all follow mFileType, which other operations change, so this has to be
    // called before a save, delete or listing of another kind.
    return pDBManager->SetSaveImage(mFileType, ImageBuffer(mFileType), ImageSize(mFileType));
}
