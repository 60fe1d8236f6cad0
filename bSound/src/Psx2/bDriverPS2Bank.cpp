// Sample banks in sound memory. Banks stack up from the top of the stream
// buffers: each goes where the module's write address stands and moves it
// past itself, and they come off in reverse order. A region in the middle of
// the stack can be reloaded in place with a bank of the same patch count
// that fits its room.
#include <cstring>

#include "bSound/src/Psx2/bDriverLowPS2.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bDriverPS2Internal.h"
#include "bSound/src/Psx2/bSoundDiscError.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

namespace {

bSndDriver& D = bSndDrv;

uint32_t gBankBodySize;          // bytes of the body being loaded
volatile uint8_t gBankReadDone;  // the blocking load's read has arrived
char gPatchName[SOUND_PATCH_NAME_SIZE + 1];

int ChannelIndex(const SOUND_PATCH_INFO& p) { return (p.LoopChannel >> 4) & 0xF; }

// A name field of size characters holds a name of that length without a
// terminator.
void bSnd_CopyField(char* dst, const char* src, size_t size)
{
    size_t i = 0;
    for (; i < size && src[i]; ++i)
        dst[i] = src[i];
    std::memset(dst + i, 0, size - i);
}

bool NameIs(const char* field, const char* name, int size) { return std::strncmp(field, name, size) == 0; }

int FindRegion(const char* bank)
{
    for (int r = 0; r < D.m_lNumRegionsLoaded; ++r)
        if (NameIs(D.m_aRegion[r].Name, bank, BSND_NAME_SIZE))
            return r;
    return -1;
}

const char* WithoutDevice(const char* path)
{
    const char* colon = std::strchr(path, ':');
    return colon ? colon + 1 : path;
}

uint32_t SoundMemoryEnd() { return BSND_MAX_EFFECT_PATCHES ? BSND_SPU_END_WITH_EFFECTS : BSND_SPU_END; }

void BankReadDone(bFile*, intptr_t) { gBankReadDone = 1; }

// A failed load leaves the write address where it stood before it.
void FailLoad(uint32_t previousAddress)
{
    std::memset(&D.m_Bank, 0, sizeof(D.m_Bank));
    D.m_pTempSPUAddr = 0;
    if (SOUND_SPU_ADDR != previousAddress)
        SOUND_SetSPUWriteAddress(previousAddress);
}

// What is wrong with a bank header of that many bytes for a bank that
// starts at patch `first` (and must hold `slotPatches` when it reloads a
// slot), or null when its records can be read.
const char* HeaderFault(const uint8_t* image, int size, int first, int slotPatches, char* why, int whySize)
{
    SOUND_MSH_HEADER head;
    if (size <= 0)
        return "the bank's header is empty";
    if (!bSnd_ReadBankHead(image, size, &head)) {
        bSNPrintf(why, whySize, "%d bytes: shorter than the %d-byte head of a bank header", size, SOUND_MSH_HEAD_SIZE);
        return why;
    }
    if (head.NumberOfSamples == 0)
        return "the bank's header lists no sound";
    if (head.MSHPad > uint64_t(size) - SOUND_MSH_HEAD_SIZE ||
        uint64_t(head.NumberOfSamples) * SOUND_PATCH_RECORD_SIZE > uint64_t(size) - SOUND_MSH_HEAD_SIZE - head.MSHPad) {
        bSNPrintf(why, whySize, "its %u sounds do not fit in its %d bytes", head.NumberOfSamples, size);
        return why;
    }
    if (first + uint64_t(head.NumberOfSamples) > BSND_MAX_PATCHES) {
        bSNPrintf(why, whySize, "its %u sounds are more than the %d the library has room for", head.NumberOfSamples,
                  BSND_MAX_PATCHES - first);
        return why;
    }
    if (slotPatches && int64_t(head.NumberOfSamples) != slotPatches) {
        bSNPrintf(why, whySize, "it holds %u sounds where the slot it reloads holds %d", head.NumberOfSamples,
                  slotPatches);
        return why;
    }
    return nullptr;
}

// The samples are the console's ADPCM: 16-byte frames whose first byte
// holds a shift of at most 12 and a filter of at most 4 and whose second
// only the three loop flags, and every sound ends on a frame marked as its
// end, which a voice would otherwise play past into whatever follows in
// sound memory. A sound's data runs from its offset to the next sound's (or
// the samples' end): its first frame and the last one before that are
// read, two bytes each, before any of the bank reaches sound memory. Bytes
// that are not ADPCM fail at the first sound, zeroed samples at its end.
// Null when every sound of the table starts and ends so.
bool FrameIsAdpcm(const uint8_t frame[2])
{
    return (frame[0] & 0x0F) <= 12 && (frame[0] >> 4) <= 4 && (frame[1] & ~0x07) == 0;
}

const char* BodyFault(const char* bodyName, const SOUND_PATCH_INFO* patches, int count, char* why, int whySize)
{
    bFile* body = bOpen(bodyName);
    if (!body)
        return "the bank's samples cannot be opened";
    constexpr uint32_t kFrame = 16;
    const char* fault = nullptr;
    for (int i = 0; i < count && !fault; ++i) {
        const uint32_t start = patches[i].Offset;
        uint32_t end = gBankBodySize / kFrame * kFrame;
        for (int k = 0; k < count; ++k)
            if (patches[k].Offset > start && patches[k].Offset < end)
                end = patches[k].Offset;
        uint8_t first[2] = {0xFF, 0xFF}, last[2] = {0xFF, 0xFF};
        if (start % kFrame == 0 && end > start) {
            // The header's offsets were checked to lie inside the samples.
            bSeek(body, static_cast<int>(start), 0);
            bRead(body, first, sizeof first);
            bSeek(body, static_cast<int>(end - kFrame), 0);
            bRead(body, last, sizeof last);
        }
        if (start % kFrame != 0 || end <= start || !FrameIsAdpcm(first)) {
            bSNPrintf(why, whySize, "sound %d at byte %u of the samples does not start on an ADPCM frame", i, start);
            fault = why;
        } else if (!FrameIsAdpcm(last) || (last[1] & 0x01) == 0) {
            bSNPrintf(why, whySize, "sound %d at byte %u of the samples does not end before byte %u", i, start, end);
            fault = why;
        }
    }
    bClose(body);
    return fault;
}

// Reads the bank header into the patch table from the region's first index
// on, places every patch at SPUAddr + its offset and tells the module.
// Returns the number of patches, 0 on any failure (the table unchanged).
int Patch_MSH_PatchInfo(uint32_t SPUAddr, const char* headerPath, const char* bodyName, int regionNum, int* size,
                        int slotPatches)
{
    const int first = regionNum == 0 ? 0 : D.m_aRegion[regionNum - 1].EndPatch + 1;
    bFile* file = bOpen(headerPath);
    if (!file) {
        bSnd_ReportDamagedFile(headerPath, "the bank's header is missing; the bank is not loaded");
        return 0;
    }
    *size = bFileSize(file);
    int count = 0;
    char why[160];
    const char* fault = nullptr;
    uint8_t* image = *size > 0 ? static_cast<uint8_t*>(bMalloc(*size, 16)) : nullptr;
    if (image)
        bRead(file, image, *size);
    fault = HeaderFault(image, *size, first, slotPatches, why, sizeof why);
    if (!fault)
        count = bSnd_ReadBankPatches(image, *size, D.m_aPatch + first, BSND_MAX_PATCHES - first);
    bClose(file);
    if (count > 0) {
        // Every channel's data must lie inside the body that follows.
        for (int i = first; i < first + count && !fault; ++i)
            if (D.m_aPatch[i].Offset >= gBankBodySize) {
                bSNPrintf(why, sizeof why, "sound %d starts at byte %u, past the %u bytes of the bank's samples",
                          i - first, D.m_aPatch[i].Offset, gBankBodySize);
                fault = why;
            }
    }
    const char* faultyFile = headerPath;
    if (!fault && count > 0) {
        fault = BodyFault(bodyName, D.m_aPatch + first, count, why, sizeof why);
        if (fault)
            faultyFile = bodyName;
    }
    if (fault || count <= 0) {
        if (count > 0)
            std::memset(D.m_aPatch + first, 0, sizeof(SOUND_PATCH_INFO) * count);
        if (image)
            bFree(image);
        char message[220];
        bSNPrintf(message, sizeof message, "%s; the bank is not loaded", fault ? fault : "its records cannot be read");
        bSnd_ReportDamagedFile(faultyFile, message);
        return 0;
    }
    bSnd_Low_Level_Printf("bSound : File loaded (%d) patches - EE patch load: 0%d-0%d \n", count, first,
                          first + count - 1);
    D.m_Bank.StartPatch = static_cast<uint16_t>(first);
    D.m_Bank.EndPatch = static_cast<uint16_t>(first + count - 1);
    for (int i = first; i < first + count; ++i) {
        D.m_aPatch[i].Offset += SPUAddr;
        SOUND_PatchSFX(i, D.m_aPatch[i].Offset);
    }
    bFree(image);
    return count;
}

// The first even stream channel that is free loads the bank's body.
int FindLoadingStream()
{
    for (int s = 0; s < SOUND_LastStream; s += 2)
        if (SOUND_STREAM_STATUS[s] == SOUND_STREAM_FREE || SOUND_STREAM_STATUS[s] == SOUND_STREAM_STOPPING)
            return s;
    return -1;
}

void ReadNextPiece()
{
    SOUND_FILE_EXT_INFO& slot = D.m_OpenFileList[D.m_Bank.FileID];
    gBankReadDone = 0;
    if (!slot.File || D.m_Bank.XferSize == 0) {
        gBankReadDone = 1;
        return;
    }
    bSeek(slot.File, static_cast<int>(gBankBodySize - D.m_Bank.RemainSize), 0);
    bReadAsync(slot.File, D.m_bWareEEBuffer, static_cast<int>(D.m_Bank.XferSize), BankReadDone, 0);
}

void CompleteLoad()
{
    const int region = D.m_Bank.RegionNum;
    bSnd_CopyField(D.m_aRegion[region].Name, D.m_Bank.Name, BSND_NAME_SIZE);
    if (region >= D.m_lNumRegionsLoaded - 1) {
        D.m_aRegion[region].StartPatch = D.m_Bank.StartPatch;
        D.m_aRegion[region].EndPatch = D.m_Bank.EndPatch;
        D.m_lNumPatchesLoaded = static_cast<uint16_t>(D.m_Bank.EndPatch + 1);
        if (D.m_lNumPatchesLoaded > D.m_MostPatchesLoadedYet)
            D.m_MostPatchesLoadedYet = static_cast<int16_t>(D.m_lNumPatchesLoaded);
        if (region == D.m_lNumRegionsLoaded)
            ++D.m_lNumRegionsLoaded;
    } else {
        SOUND_SetSPUWriteAddress(D.m_pTempSPUAddr);
        D.m_pTempSPUAddr = 0;
    }
    const bool blocking = D.m_Bank.Blocking != 0;
    std::memset(&D.m_Bank, 0, sizeof(D.m_Bank));
    // The oldest waiting load goes next; one that cannot start gives way to
    // the one after it, so that the queue never stalls.
    while (D.m_lBankQueueSize > 0) {
        const SOUND_BANK_INFO next = D.m_BankLoadQueue[--D.m_lBankQueueSize];
        char name[BSND_NAME_SIZE + 1] = {};
        std::memcpy(name, next.Name, BSND_NAME_SIZE);
        if (bSnd_BankLoad(name, next.FilePath, next.RegionNum, blocking) == 0)
            break;
    }
}

} // namespace

void bSnd_ClearBanks()
{
    std::memset(D.m_aRegion, 0, sizeof(SOUND_REGION_INFO) * BSND_MAX_REGIONS);
    std::memset(D.m_aPatch, 0, sizeof(SOUND_PATCH_INFO) * BSND_MAX_PATCHES);
    std::memset(D.m_aEffect, 0, sizeof(SOUND_EFFECT_INFO) * BSND_MAX_EFFECT_PATCHES);
    D.m_lNumRegionsLoaded = 0;
    D.m_lNumPatchesLoaded = 0;
    D.m_MostPatchesLoadedYet = -1;
    std::memset(&D.m_Bank, 0, sizeof(D.m_Bank));
    std::memset(D.m_BankLoadQueue, 0, sizeof(D.m_BankLoadQueue));
    D.m_lBankQueueSize = 0;
    D.m_pTempSPUAddr = 0;
    gBankBodySize = 0;
    gBankReadDone = 0;
}

uint16_t bSnd_BankLoad(const char* bank, const char* path, uint16_t regionNum, bool blocking)
{
    if (D.m_State != 1 || !bank || !path)
        return BSND_ERR_BANK_LOAD;
    if (FindRegion(bank) >= 0) {
        bSnd_Low_Level_Printf("bSound Error : Bank '%s' already loaded, ignoring load request.\n", bank);
        return BSND_ERR_BANK_LOAD;
    }
    const uint16_t resolved = regionNum == BSND_NEXT_REGION ? D.m_lNumRegionsLoaded : regionNum;
    if (resolved >= BSND_MAX_REGIONS) {
        bSnd_Low_Level_Printf("bSound Error : No regions available for bank load - %d regions loaded(%d max).\n",
                              D.m_lNumRegionsLoaded, BSND_MAX_REGIONS);
        return BSND_ERR_BANK_LOAD;
    }
    // A load that waits keeps "the next region" as it was asked: resolved
    // now, every waiting load would get the number of the one running and
    // each would reload the region the one before it had just filled.
    if (D.m_Bank.State == 1) {
        if (D.m_lBankQueueSize >= BSND_MAX_BANK_QUEUE - 1) {
            bSnd_Low_Level_Printf("bSound Error : Too many bank loads queued - %d (%d max).\n", D.m_lBankQueueSize,
                                  BSND_MAX_BANK_QUEUE);
            return BSND_ERR_BANK_LOAD;
        }
        for (int i = D.m_lBankQueueSize; i > 0; --i)
            D.m_BankLoadQueue[i] = D.m_BankLoadQueue[i - 1];
        SOUND_BANK_INFO& entry = D.m_BankLoadQueue[0];
        std::memset(&entry, 0, sizeof(entry));
        bSnd_CopyField(entry.Name, bank, BSND_NAME_SIZE);
        bSnd_CopyName(entry.FilePath, path, BSND_PATH_SIZE);
        entry.RegionNum = regionNum;
        ++D.m_lBankQueueSize;
        return 0;
    }
    regionNum = resolved;

    const int pathLength = static_cast<int>(std::strlen(path) + std::strlen(bank));
    if (pathLength >= 250) {
        bSnd_Low_Level_Printf("bSound Error : FilePath ran out of room - %d chars (%d max)\n", pathLength + 5,
                              BSND_PATH_SIZE);
        return BSND_ERR_BANK_LOAD;
    }
    char headerPath[BSND_PATH_SIZE];
    bSNPrintf(headerPath, sizeof(headerPath), "%s%s.msh", WithoutDevice(path), bank);
    char bodyPath[BSND_PATH_SIZE];
    bSNPrintf(bodyPath, sizeof(bodyPath), "%s%s.msb", path, bank);

    const int stream = FindLoadingStream();
    if (stream < 0) {
        bSnd_Low_Level_Printf("bSound Error : SOUND_FindFreeStream - Stereo - No Spare streams free !\n");
        bSnd_Low_Level_Printf("bSound Error : No stream channel available for loading bank %s.\n", bank);
        return BSND_ERR_BANK_LOAD;
    }

    // The body decides where the bank can go: it must exist and fit.
    char bodyName[BSND_PATH_SIZE];
    bSNPrintf(bodyName, sizeof(bodyName), "%s%s.msb", WithoutDevice(path), bank);
    const int bodySize = bFileSize(bodyName);
    if (bodySize <= 0) {
        bSnd_ReportDamagedFile(bodyName, bodySize < 0 ? "the bank's samples are missing; the bank is not loaded"
                                                      : "the bank's samples are empty; the bank is not loaded");
        return BSND_ERR_BANK_LOAD;
    }
    gBankBodySize = static_cast<uint32_t>(bodySize);

    const int count = D.m_lNumRegionsLoaded;
    int expected = 0;
    uint32_t address = SOUND_SPU_ADDR;
    uint32_t room = 0;
    if (regionNum + 1 == count) {
        bSnd_Low_Level_Printf("bSound : Loading region %d\n", regionNum);
        address = D.m_aPatch[D.m_aRegion[regionNum].StartPatch].Offset;
        room = SoundMemoryEnd() + 1 - address;
    } else if (regionNum + 1 < count) {
        const SOUND_REGION_INFO& r = D.m_aRegion[regionNum];
        expected = r.EndPatch - r.StartPatch + 1;
        address = D.m_aPatch[r.StartPatch].Offset;
        room = D.m_aPatch[D.m_aRegion[regionNum + 1].StartPatch].Offset - address;
        if (room < gBankBodySize) {
            bSnd_Low_Level_Printf(
                "bSound Error: Attempting to load over region %d which is %d bytes large with a %d byte bank.\n",
                regionNum, room, gBankBodySize);
            return BSND_ERR_BANK_LOAD;
        }
        bSnd_Low_Level_Printf("bSound : Loading SLOT region into slot : %d\n", regionNum);
    } else if (regionNum == count) {
        room = address <= SoundMemoryEnd() ? SoundMemoryEnd() + 1 - address : 0;
    } else {
        bSnd_Low_Level_Printf("bSound Error: Attempting to load non-slot region %d with %d regions.\n", regionNum,
                              count);
        return BSND_ERR_BANK_LOAD;
    }
    if (gBankBodySize > room) {
        bSnd_ReportDamagedFilef(bodyName, "%u bytes: more than the %u bytes of sound memory left; the bank is not loaded",
                                gBankBodySize, room);
        bSnd_Debug_PrintMemoryMap();
        return BSND_ERR_BANK_LOAD;
    }
    const uint32_t previousAddress = SOUND_SPU_ADDR;
    if (expected)
        D.m_pTempSPUAddr = SOUND_SPU_ADDR;
    if (address != SOUND_SPU_ADDR)
        SOUND_SetSPUWriteAddress(address);

    D.m_Bank.Blocking = blocking;
    D.m_Bank.State = 1;
    int headerSize = 0;
    const int patches = Patch_MSH_PatchInfo(address, headerPath, bodyName, regionNum, &headerSize, expected);
    if (patches == 0) {
        bSnd_Low_Level_Printf("bSound Error: Bank %s not loaded. (%d patches after load, %d currently, %d maximum)\n",
                              bank, patches, D.m_lNumPatchesLoaded, BSND_MAX_PATCHES);
        FailLoad(previousAddress);
        return BSND_ERR_BANK_LOAD;
    }
    if (expected && patches != expected) {
        bSnd_Low_Level_Printf("bSound Error: Attempting to load over region %d which has %d patches with %d patches.\n",
                              regionNum, expected, patches);
        FailLoad(previousAddress);
        return BSND_ERR_BANK_LOAD;
    }

    bSnd_CopyName(D.m_Bank.FilePath, bodyPath, BSND_PATH_SIZE);
    bSnd_RegisterFile(stream, bodyPath, 0);
    SOUND_StopStream(stream);
    bSnd_CopyField(D.m_Bank.Name, bank, BSND_NAME_SIZE);
    D.m_Bank.RegionNum = regionNum;
    D.m_Bank.FileID = static_cast<uint8_t>(stream);
    D.m_Bank.StrmChan = static_cast<uint8_t>(stream);
    if (blocking) {
        SOUND_STREAM_INFO info{};
        SOUND_GetStreamInfo(stream, &info);
        D.m_Bank.IOPAddr = info.IOPAddress;
        D.m_Bank.RemainSize = gBankBodySize;
        D.m_Bank.XferSize = gBankBodySize < BSND_BWARE_EE_BUFFER_SIZE ? gBankBodySize : BSND_BWARE_EE_BUFFER_SIZE;
        ReadNextPiece();
        SOUND_STREAM_STATUS[stream] = SOUND_STREAM_STARTING;
        return 0;
    }
    // Stream type 127: the module fetches the body of the stream's file slot
    // through its data requests and writes it from the write address on.
    const int started = SOUND_PlayStream(stream, stream, 0, 0, 0, 0, 127, 0, 0);
    if (started >= 0)
        D.m_Bank.StrmChan = static_cast<uint8_t>(started);
    return 0;
}

uint16_t bSnd_BankLoad(const char* bank, uint16_t regionNum, bool blocking)
{
    return bSnd_BankLoad(bank, D.m_LoadPath, regionNum, blocking);
}

void CheckBankLoad(bool blocking)
{
    bool complete = false;
    if (blocking) {
        if (!gBankReadDone)
            return;
        gBankReadDone = 0;
        const uint32_t piece = D.m_Bank.XferSize;
        if (piece) {
            SOUND_TransferDataToIOP(D.m_bWareEEBuffer, D.m_Bank.IOPAddr, piece, 0);
            SOUND_TransIOPToSPU(D.m_Bank.IOPAddr, SOUND_SPU_ADDR, piece);
            FlushIOPCommand(0);
        }
        D.m_Bank.RemainSize -= piece;
        SOUND_SetSPUWriteAddress(SOUND_SPU_ADDR + piece);
        D.m_Bank.XferSize =
            D.m_Bank.RemainSize < BSND_BWARE_EE_BUFFER_SIZE ? D.m_Bank.RemainSize : BSND_BWARE_EE_BUFFER_SIZE;
        if (D.m_Bank.RemainSize) {
            ReadNextPiece();
        } else {
            complete = true;
            SOUND_STREAM_STATUS[D.m_Bank.StrmChan] = SOUND_STREAM_FREE;
        }
    } else {
        SOUND_STREAM_INFO info{};
        SOUND_GetStreamInfo(D.m_Bank.StrmChan, &info);
        FlushIOPCommand(0);
        complete = info.Status == 0;
    }
    if (complete)
        CompleteLoad();
}

int bSnd_BankUnload(const char* bank)
{
    const int r = bank ? FindRegion(bank) : -1;
    if (r < 0) {
        bSnd_Low_Level_Printf("bSound Error : Bank to unload not loaded - %s\n", bank ? bank : "");
        return 1;
    }
    if (r != D.m_lNumRegionsLoaded - 1) {
        bSnd_Low_Level_Printf("bSound Error : Not unloading banks in reverse order\n");
        return 2;
    }
    SOUND_REGION_INFO& region = D.m_aRegion[r];
    const uint32_t address = D.m_aPatch[region.StartPatch].Offset;
    bSnd_Low_Level_Printf("bSound : Unloading bank %s(%d), new SPU ADDR = 0x%08x\n", bank, r, address);
    SOUND_SetSPUWriteAddress(address);
    for (int p = region.StartPatch; p <= region.EndPatch; ++p) {
        SOUND_FreeSpotFXID(p);
        std::memset(&D.m_aPatch[p], 0, sizeof(SOUND_PATCH_INFO));
    }
    std::memset(&region, 0, sizeof(region));
    --D.m_lNumRegionsLoaded;
    D.m_lNumPatchesLoaded =
        D.m_lNumRegionsLoaded ? static_cast<uint16_t>(D.m_aRegion[D.m_lNumRegionsLoaded - 1].EndPatch + 1) : 0;
    return 0;
}

uint16_t bSnd_GetPatchID(const char* region, const char* patch)
{
    if (!region || !patch || D.m_State != 1)
        return BSND_ERR_PATCH_NOT_FOUND;
    if (region[0] == '#') {
        const uint8_t index = static_cast<uint8_t>(patch[0]);
        return index < D.m_lNumPatchesLoaded ? index : BSND_ERR_PATCH_NOT_FOUND;
    }
    const int r = FindRegion(region);
    if (r >= 0) {
        const SOUND_REGION_INFO& reg = D.m_aRegion[r];
        for (int p = reg.EndPatch; p >= reg.StartPatch; --p)
            if (NameIs(D.m_aPatch[p].Name, patch, SOUND_PATCH_NAME_SIZE))
                return static_cast<uint16_t>(p);
    }
    bSnd_Low_Level_Printf("bSound Error : Patch not found ([%s][%s]).\n", region, patch);
    return BSND_ERR_PATCH_NOT_FOUND;
}

uint16_t bSnd_GetPatchChannels(const char* region, const char* patch)
{
    const uint16_t id = bSnd_GetPatchID(region, patch);
    return id == BSND_ERR_PATCH_NOT_FOUND ? 0 : static_cast<uint16_t>(1 + ChannelIndex(D.m_aPatch[id]));
}

uint16_t bSnd_GetPatchVolume(const char* region, const char* patch)
{
    const uint16_t id = bSnd_GetPatchID(region, patch);
    return id == BSND_ERR_PATCH_NOT_FOUND ? 0 : D.m_aPatch[id].Volume;
}

uint16_t bSnd_GetPatchPitch(const char* region, const char* patch)
{
    const uint16_t id = bSnd_GetPatchID(region, patch);
    return id == BSND_ERR_PATCH_NOT_FOUND ? 0 : D.m_aPatch[id].Pitch;
}

uint16_t bSnd_BankNumber(const char* bank)
{
    const int r = bank ? FindRegion(bank) : -1;
    return r < 0 ? BSND_ERR_BANK_NOT_LOADED : static_cast<uint16_t>(r);
}

int bSnd_GetIsBankLoaded(const char* bank) { return bank && FindRegion(bank) >= 0; }

int bSnd_GetNumberOfPatches(int bankNum)
{
    if (bankNum < 0 || bankNum >= D.m_lNumRegionsLoaded)
        return 0;
    const SOUND_REGION_INFO& r = D.m_aRegion[bankNum];
    int sounds = 0;
    for (int p = r.StartPatch; p <= r.EndPatch; ++p)
        if (ChannelIndex(D.m_aPatch[p]) == 0)
            ++sounds;
    return sounds;
}

const char* bSnd_PatchName(int bankNum, int patchNum)
{
    if (bankNum < 0 || bankNum >= D.m_lNumRegionsLoaded || patchNum < 0)
        return nullptr;
    const SOUND_REGION_INFO& r = D.m_aRegion[bankNum];
    int sound = 0;
    for (int p = r.StartPatch; p <= r.EndPatch; ++p) {
        if (ChannelIndex(D.m_aPatch[p]) != 0)
            continue;
        if (sound++ == patchNum) {
            std::memcpy(gPatchName, D.m_aPatch[p].Name, SOUND_PATCH_NAME_SIZE);
            gPatchName[SOUND_PATCH_NAME_SIZE] = '\0';
            return gPatchName;
        }
    }
    return nullptr;
}
