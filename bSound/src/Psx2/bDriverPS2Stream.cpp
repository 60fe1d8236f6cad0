// The file slots the module knows by number, the load path, and the data
// requests: the module asks for pieces of one or more files, the main
// processor reads them through the game's file system and hands them over.
// A request is answered exactly once, whether its data could be read or
// not, so the driver never waits on a request it cannot serve.
#include <cstring>

#include "bSound/src/Psx2/bDriverLowPS2.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bDriverPS2Internal.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/iop/sifrpc.h"

namespace {

bSndDriver& D = bSndDrv;

// The request being served, as the module posted it.
SOUND_EXTERNAL_INFO gRequest;
int32_t gRequestWord;

constexpr uint32_t kNoSlot = 0xFFFFFFFF;
constexpr int kDiscFrameOffset = 150;  // frame addresses count the lead-in

bool IsMovie(const char* name) { return bSnd_StartsWith(name, "_MOVIE"); }

// Opens a full name by its device prefix. Null when the prefix is neither
// or the file does not open.
bFile* OpenByPrefix(const char* fname, int32_t* source, uint32_t* lsn, uint32_t* size)
{
    const char* rest = nullptr;
    const int src = bSnd_FileSource(fname, &rest);
    if (src < 0) {
        bSnd_Low_Level_Printf("SOUND_GetFileInfo: No cdrom0: or host0: found at the start of file name: %s\n", fname);
        return nullptr;
    }
    bFile* file = bOpen(rest);
    if (!file)
        return nullptr;
    *source = src;
    *lsn = bIsThereACDInTheDrive() ? static_cast<uint32_t>(bFileGetFrameAddress(file) - kDiscFrameOffset) : 0;
    *size = static_cast<uint32_t>(bFileSize(file));
    return file;
}

// Answers the request being served, with whatever it holds, and ends it. A
// request that cannot be read is answered too, empty, and its reason told
// once: the module then moves on instead of asking again.
void AnswerRequest()
{
    D.EXTERNAL_NewRequestCheck = static_cast<int32_t>(D.m_ExtLoad.iopCounter);
    SOUND_GetStatus(gRequestWord, static_cast<int>(D.m_ExtLoad.iopCounter));
    D.m_ExtLoad.sizeReq = 0;
    D.m_ExtLoad.file = nullptr;
    D.m_bDoneLoad = 0;
}

// Moves to the next file of the request: back to the first after ChainCount.
void AdvancePosition()
{
    D.m_ExtLoad.currentFile += 1;
    if (D.m_ExtLoad.currentFile > gRequest.ChainCount)
        D.m_ExtLoad.currentFile = 0;
    const int pos = D.m_ExtLoad.currentFile;
    const uint32_t play = pos < SOUND_REQUEST_FILES ? gRequest.PlaySize[pos] : 0;
    D.m_ExtLoad.seekStart = pos < SOUND_REQUEST_FILES ? gRequest.FileSeek[pos] : 0;
    D.m_ExtLoad.fSize = play < D.m_ExtLoad.sizeReq ? play : D.m_ExtLoad.sizeReq;
}

} // namespace

int bSnd_FileSource(const char* fname, const char** rest)
{
    if (bSnd_StartsWith(fname, "host0:")) {
        *rest = fname + 6;
        return 0;
    }
    if (bSnd_StartsWith(fname, "cdrom0:")) {
        *rest = fname + 7;
        return 1;
    }
    return -1;
}

int bSnd_NumFileSlots() { return BSND_MAX_STREAMS_MONO + 2 * BSND_MAX_STREAMS_STEREO + 8; }

void bSnd_ClearFiles()
{
    if (D.m_OpenFileList) {
        for (int id = 0; id < bSnd_NumFileSlots(); ++id)
            CloseFile(id);
        std::memset(D.m_OpenFileList, 0, sizeof(SOUND_FILE_EXT_INFO) * bSnd_NumFileSlots());
    }
    D.m_NumOpenFiles = 0;
    std::memset(&D.m_ExtLoad, 0, sizeof(D.m_ExtLoad));
    std::memset(&gRequest, 0, sizeof(gRequest));
    D.EXTERNAL_NewRequestCheck = -1;
    D.m_bDoneLoad = 0;
}

void bSnd_SetLoadPath(const char* path)
{
    const size_t length = std::strlen(D.m_DefaultLoadPath) + std::strlen(path);
    if (length >= BSND_PATH_SIZE) {
        bSnd_Low_Level_Printf("bSound : Attempted to set load path to a path that is too long (%d chars [%d max]) [%s]",
                              static_cast<int>(length), BSND_PATH_SIZE, path);
        return;
    }
    bSnd_SPrintfPath(D.m_LoadPath, D.m_DefaultLoadPath, path);
}

int FileIsCached(const char* fname, uint32_t* lsn, uint32_t* size, int32_t* source, bFile** pFile)
{
    const size_t length = std::strlen(fname);
    for (int id = 0; id < bSnd_NumFileSlots(); ++id) {
        const SOUND_FILE_EXT_INFO& slot = D.m_OpenFileList[id];
        if (!slot.File || std::strncmp(slot.Name, fname, length) != 0)
            continue;
        if (lsn)
            *lsn = slot.lsn;
        if (size)
            *size = slot.size;
        if (source)
            *source = slot.source;
        if (pFile)
            *pFile = slot.File;
        return 1;
    }
    return 0;
}

void CloseFile(int id)
{
    SOUND_FILE_EXT_INFO& slot = D.m_OpenFileList[id];
    if (!slot.File) {
        if (IsMovie(slot.Name))
            slot.Name[0] = '\0';
        return;
    }
    bFile* file = slot.File;
    slot.File = nullptr;
    if (D.m_ExtLoad.sizeReq && D.m_ExtLoad.file == file && !D.m_bDoneLoad) {
        bSnd_Low_Level_Printf(
            "bSound ERROR : Attempting to close file [%s] before async load complete!! %d (File Handle=%x)\n",
            slot.Name, id, 0);
        return;
    }
    for (int other = 0; other < bSnd_NumFileSlots(); ++other)
        if (D.m_OpenFileList[other].File == file) {
            bSnd_Low_Level_Printf("bSound Debug : NOT Closing file since it exists elsewhere in cache.\n");
            return;
        }
    bClose(file);
    --D.m_NumOpenFiles;
}

int CreateMultistreamFileInfo(int id, const char* fname, uint32_t offset)
{
    if (id < 0 || id >= bSnd_NumFileSlots() || !D.m_OpenFileList)
        return -1;
    SOUND_FILE_EXT_INFO& slot = D.m_OpenFileList[id];
    if (IsMovie(fname)) {
        CloseFile(id);
        slot.File = nullptr;
        slot.size = offset;
        slot.source = 1;
        slot.lsn = 0;
        offset = 0;
    } else {
        uint32_t lsn = 0, size = 0;
        int32_t source = 0;
        bFile* file = nullptr;
        if (FileIsCached(fname, &lsn, &size, &source, &file)) {
            if (std::strcmp(slot.Name, fname) != 0)
                CloseFile(id);
        } else {
            const char* rest = nullptr;
            if (bSnd_FileSource(fname, &rest) < 0) {
                bSnd_Low_Level_Printf(
                    "SOUND_GetFileInfo: No cdrom0: or host0: found at the start of file name: %s\n", fname);
                return -2;
            }
            file = OpenByPrefix(fname, &source, &lsn, &size);
            if (!file) {
                bSnd_Low_Level_Printf("bSound Error : GetMultistreamFileInfo: Could not find file: %s\n", fname);
                return -1;
            }
            CloseFile(id);
            ++D.m_NumOpenFiles;
        }
        slot.lsn = lsn;
        slot.size = size;
        slot.source = source;
        slot.File = file;
    }
    SOUND_FreeFileID(id);
    SOUND_SetFileInfo(id, slot.lsn, slot.size, slot.source, offset);
    if (slot.source == 0)
        SOUND_StoreHOST0FileName(id, fname);
    return 0;
}

int bSnd_RegisterFile(int id, const char* fname, uint32_t offset)
{
    const int result = CreateMultistreamFileInfo(id, fname, offset);
    if (result == 0)
        bSnd_CopyName(D.m_OpenFileList[id].Name, fname, sizeof(D.m_OpenFileList[id].Name));
    return result;
}

bool bSnd_RequestInProgress() { return D.m_ExtLoad.sizeReq != 0; }

bool bSnd_RequestWaiting()
{
    return SOUND_IOP_REQUEST_LOAD != -1 && static_cast<int32_t>(SOUND_IOP_DATA_CHECK) != D.EXTERNAL_NewRequestCheck;
}

void EXTERNAL_StartLoadData()
{
    SOUND_GetEXTERNALInfo(&gRequest);
    gRequestWord = SOUND_IOP_REQUEST_LOAD;
    D.m_ExtLoad.sizeReq = gRequest.BufferSize;
    D.m_ExtLoad.iopCounter = SOUND_IOP_DATA_CHECK;
    D.m_ExtLoad.file = nullptr;
    D.m_bDoneLoad = 0;
    if (gRequest.BufferSize == 0) {
        AnswerRequest();
        return;
    }
    // The target must be real memory of the right kind and size: the staging
    // buffer, or I/O processor memory the whole request fits in.
    uint8_t* target = nullptr;
    if (gRequest.Destination == SOUND_LOAD_TYPE_EE_BUFFER) {
        if (gRequest.BufferSize <= BSND_BWARE_EE_BUFFER_SIZE)
            target = D.m_bWareEEBuffer;
    } else {
        target = iopMemoryAt(gRequest.Buffer, gRequest.BufferSize);
    }
    if (!target) {
        bSnd_Low_Level_Printf("bSound Error : Data request of %d bytes to 0x%08x refused.\n",
                              static_cast<int>(gRequest.BufferSize), gRequest.Buffer);
        AnswerRequest();
        return;
    }
    D.m_ExtLoad.addr = D.m_ExtLoad.reqAddr = target;
    D.m_ExtLoad.seekStart = gRequest.FirstSeek;
    D.m_ExtLoad.fSize = gRequest.FirstSize < D.m_ExtLoad.sizeReq ? gRequest.FirstSize : D.m_ExtLoad.sizeReq;
    D.m_ExtLoad.currentFile = gRequest.ChainPos;
    EXTERNAL_DoLoadData();
}

void EXTERNAL_DoLoadData()
{
    // Pieces of no bytes (a file the request takes nothing from) are passed
    // over; a request whose every file gives nothing is answered short.
    for (int guard = 0; D.m_ExtLoad.fSize == 0; ++guard) {
        if (guard > SOUND_REQUEST_FILES) {
            AnswerRequest();
            return;
        }
        AdvancePosition();
    }
    const int pos = D.m_ExtLoad.currentFile;
    const uint32_t slotId = pos >= 0 && pos < SOUND_REQUEST_FILES ? gRequest.FileID[pos] : kNoSlot;
    if (slotId == kNoSlot || slotId >= static_cast<uint32_t>(bSnd_NumFileSlots())) {
        bSnd_Low_Level_Printf("bSound Error : Data request for no file slot (%d).\n", static_cast<int>(slotId));
        AnswerRequest();
        return;
    }
    SOUND_FILE_EXT_INFO& slot = D.m_OpenFileList[slotId];
    if (IsMovie(slot.Name)) {
        bSnd_Low_Level_Printf("bSound Error : Need to call bSnd_SetMovieCallbackObject() before trying to playback "
                              "movie audio\n");
        AnswerRequest();
        return;
    }
    bFile* file = nullptr;
    if (!slot.Name[0] || !FileIsCached(slot.Name, nullptr, nullptr, nullptr, &file)) {
        int32_t source = 0;
        uint32_t lsn = 0, size = 0;
        file = slot.Name[0] ? OpenByPrefix(slot.Name, &source, &lsn, &size) : nullptr;
        if (!file) {
            bSnd_Low_Level_Printf("bSound Error : Open file id =%d failed [%s].\n", static_cast<int>(slotId), slot.Name);
            AnswerRequest();
            return;
        }
        CloseFile(static_cast<int>(slotId));
        slot.File = file;
        slot.lsn = lsn;
        slot.size = size;
        slot.source = source;
        ++D.m_NumOpenFiles;
    }
    D.m_ExtLoad.file = file;
    D.m_bDoneLoad = 0;
    // Only the bytes the file has are read; a piece asked for past its end
    // is silence, so that the read always completes.
    const int64_t fileSize = bFileSize(file);
    const int64_t left = fileSize > int64_t(D.m_ExtLoad.seekStart) ? fileSize - D.m_ExtLoad.seekStart : 0;
    const uint32_t readable = left < int64_t(D.m_ExtLoad.fSize) ? static_cast<uint32_t>(left) : D.m_ExtLoad.fSize;
    if (readable < D.m_ExtLoad.fSize)
        std::memset(D.m_ExtLoad.addr + readable, 0, D.m_ExtLoad.fSize - readable);
    if (readable == 0) {
        D.m_bDoneLoad = 1;
        return;
    }
    bSeek(file, static_cast<int>(D.m_ExtLoad.seekStart), 0);
    bReadAsync(file, D.m_ExtLoad.addr, static_cast<int>(readable), CallbackCheckLoadData, 0);
}

void EXTERNAL_CheckLoadData()
{
    D.m_bDoneLoad = 0;
    D.m_ExtLoad.addr += D.m_ExtLoad.fSize;
    D.m_ExtLoad.sizeReq -= D.m_ExtLoad.fSize;
    AdvancePosition();
    if (D.m_ExtLoad.sizeReq) {
        EXTERNAL_DoLoadData();
        return;
    }
    if (gRequest.Destination == SOUND_LOAD_TYPE_EE_BUFFER)
        SOUND_TransferDataToIOP(D.m_ExtLoad.reqAddr, gRequest.Buffer, gRequest.BufferSize, 0);
    AnswerRequest();
}

void CallbackCheckLoadData(bFile*, intptr_t) { D.m_bDoneLoad = 1; }
