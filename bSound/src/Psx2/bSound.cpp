/*
 * Runs the sound library through one global object that holds the loaded regions, the sound groups
 * and the category volumes. Initialize has to come first: Update, LoadRegion and the play events
 * do nothing until m_nStatus is 1. LoadRegion starts a single bank load, and Update polls it until
 * FinishPendingRegionLoad can make the region and start reading its extra information. Groups
 * arrive in two steps: BeginLoad reads the file and notifies the client, and LoadGroupAll then
 * builds the groups from the buffer. Play events search the groups or samples for a matching event
 * number.
 */
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSoundLog.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bGroup.h"
#include "bSound/src/Psx2/bListener.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSoundDiscError.h"
#include "bSound/src/Psx2/bSource.h"
#include "bSound/src/Psx2/bVoiceMgr.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

bSound* bSnd = nullptr;
// The constructor points bSnd at this object, so bSnd is null until the static construction of
// this file has run.
bSound theSound;

namespace {

// What is wrong with a group record, or null.
const char* GroupFault(const BSOUND_GROUP_DATA& g)
{
    // The search covers the whole field, so a name that fills it without a 0 byte is refused
    // before it is used as a string.
    if (std::memchr(g.szGroupName, 0, sizeof g.szGroupName) == nullptr)
        return "its name has no end";
    // This is the highest mode accepted; a mode numbered above it would have its groups left out
    // until the bound moves too.
    if (g.uMode > BSOUND_GROUP_IN_ORDER_REGIONS_BACKWARDS)
        return "its way of picking a sound is not one of the library's";
    return nullptr;
}

} // namespace

bSound::bSound()
    : m_bLoadExtraInfo(1), m_arryGroup(nullptr), m_uGroupCount(0), m_nGroupBufferSize(0),
      m_pGroupBuffer(nullptr), m_nChannel(0), m_pCommonRegion(nullptr), m_nStatus(0),
      _clientCallback(nullptr), _clientCallbackPrivateData(0), _pendingRegionsCount(0),
      m_nNumLoadedRegions(0), m_bLoading(0), m_pMixer(nullptr)
{
    bSnd = this;
    for (float& v : m_fCategoryVolumes)
        v = 1.0f;
    std::memset(_pendingRegionName, 0, sizeof _pendingRegionName);
    std::memset(regions, 0, sizeof regions);
    std::memset(m_szLoadPath, 0, sizeof m_szLoadPath);
    // Made before the game's memory exists; it lives as long as the program.
    m_pListener = new bListener(nullptr);
}

// theSound ends with the program, when the game's memory may already be
// gone; ResetForTests gives the groups and their buffer back.
bSound::~bSound() {}

void bSound::ResetForTests()
{
    // Each call removes exactly one region even if two share a name, so the loop ends. The client
    // callback is still set and hears the samples stop.
    while (m_nNumLoadedRegions > 0)
        UnloadRegion(regions[m_nNumLoadedRegions - 1]->GetName());
    // Groups are built on records inside m_pGroupBuffer, so they go before the buffer does;
    // BeginLoad keeps the same order.
    FreeGroups();
    if (m_pGroupBuffer)
        bFree(m_pGroupBuffer);
    m_pGroupBuffer = nullptr;
    m_nGroupBufferSize = 0;
    m_pCommonRegion = nullptr;
    m_nStatus = 0;
    _clientCallback = nullptr;
    _clientCallbackPrivateData = 0;
    _pendingRegionsCount = 0;
    std::memset(_pendingRegionName, 0, sizeof _pendingRegionName);
    std::memset(m_szLoadPath, 0, sizeof m_szLoadPath);
    for (float& v : m_fCategoryVolumes)
        v = 1.0f;
    m_bLoadExtraInfo = 1;
    m_bLoading = 0;
    m_nChannel = 0;
    *m_pListener = bListener(nullptr);
    bSnd_ForgetDamagedFiles();
}

void bSound::Initialize(bSoundClientCallback clientCallback, uintptr_t clientCallbackPrivateData, int maxPatches,
                        int maxRegions, int maxEffects, int numMonoStreams, int numStereoStreams,
                        int streamBufSize)
{
    _clientCallback = clientCallback;
    _clientCallbackPrivateData = clientCallbackPrivateData;
    bSnd_Initialize(maxPatches, maxRegions, maxEffects, numMonoStreams, numStereoStreams,
                    static_cast<uint32_t>(streamBufSize));
    m_nStatus = 1;
    // Both pools are made only once; a second Initialize keeps the pools and slot counts of the
    // first.
    bSample::Initialize(BSOUND_NUM_SAMPLE_SLOTS);
    bRegion::Initialize(BSOUND_NUM_REGION_SLOTS);
    bVoiceMgr::Initialize();
}

void bSound::Update()
{
    if (m_nStatus != 1)
        return;
    // The driver runs before the pending load is checked, so a bank it completes in this call can
    // become a region without waiting for the next one.
    m_bLoading = bSnd_DriverUpdate() ? 1 : 0;
    // A busy driver sends its own blocks as its steps need them.
    if (!m_bLoading)
        bSnd_Flush(false);
    FinishPendingRegionLoad();
    bVoiceMgr::Update();
    bSoundLog::OnUpdate();
}

void bSound::SetPath(const char* szPathName)
{
    // The path is put directly in front of "name.mse" later, so it must end in its own separator.
    // strncpy adds no terminator to a path that is too long, hence the next line.
    std::strncpy(m_szLoadPath, szPathName ? szPathName : "", sizeof m_szLoadPath - 1);
    m_szLoadPath[sizeof m_szLoadPath - 1] = '\0';
    bSnd_SetLoadPath(m_szLoadPath);
}

void bSound::BeginLoad(char*, char*, const char* szGroupName)
{
    bFile* file = bOpen(szGroupName);
    if (!file) {
        bSnd_ReportDamagedFile(szGroupName, "the sound group file is missing; no sound plays by group");
        return;
    }
    FreeGroups();
    if (m_pGroupBuffer)
        bFree(m_pGroupBuffer);
    bSNPrintf(m_szGroupFile, sizeof m_szGroupFile, "%s", szGroupName);
    int size = bFileSize(file);
    if (size > BSOUND_MAX_GROUP_FILE_SIZE) {
        // More groups than any game defines: a damaged file, kept to the
        // groups that fit.
        bSnd_ReportDamagedFile(szGroupName, "more sound groups than the library keeps");
        // The cut size is what gets allocated and read, so the rest of an oversized file never
        // reaches memory.
        size = BSOUND_MAX_GROUP_FILE_SIZE;
    } else if (size <= 0) {
        bSnd_ReportDamagedFile(szGroupName, "the sound group file is empty; no sound plays by group");
    } else if (size % static_cast<int>(sizeof(BSOUND_GROUP_DATA)) != 0) {
        bSnd_ReportDamagedFilef(szGroupName, "%d bytes: not a whole number of %d-byte group records; the part record "
                                             "at the end is ignored",
                                size, static_cast<int>(sizeof(BSOUND_GROUP_DATA)));
    }
    m_nGroupBufferSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    // An empty file still gets a 1-byte buffer, so the read and its GROUPS_READ message follow as
    // usual; LoadGroupAll then finds no records and makes no groups.
    m_pGroupBuffer = static_cast<BSOUND_GROUP_DATA*>(bMalloc(m_nGroupBufferSize ? m_nGroupBufferSize : 1, 0));
    Printf("bSound Info: Using group buffer 0x%X, group file %s...\n",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pGroupBuffer)), szGroupName);
    bReadAsync(file, m_pGroupBuffer, static_cast<int>(m_nGroupBufferSize), GroupFileLoaded,
               reinterpret_cast<intptr_t>(this));
}

void bSound::GroupFileLoaded(bFile* file, intptr_t sound)
{
    bClose(file);
    bSound* self = reinterpret_cast<bSound*>(sound);
    // Only announces that the records have arrived; no groups exist until LoadGroupAll is called.
    self->notifyClient(BSOUND_MSG_GROUPS_READ, reinterpret_cast<uintptr_t>(self));
}

void bSound::FreeGroups()
{
    for (uint32_t i = 0; i < m_uGroupCount; ++i) {
        // Undoes the placement new of LoadGroupAll: destructor by hand, then bFree.
        m_arryGroup[i]->~bGroup();
        bFree(m_arryGroup[i]);
    }
    if (m_arryGroup)
        bFree(m_arryGroup);
    // Cleared together with the count, so a second FreeGroups, or a sample deleted later, finds
    // nothing to walk.
    m_arryGroup = nullptr;
    m_uGroupCount = 0;
}

void bSound::LoadGroupAll()
{
    if (!m_pGroupBuffer)
        return;
    FreeGroups();
    const int count = bSoundNumGroupRecords(static_cast<int>(m_nGroupBufferSize));
    if (count == 0)
        return;
    m_arryGroup = static_cast<bGroup**>(bMalloc(static_cast<int>(count * sizeof(bGroup*)), 0));
    uint32_t made = 0;
    for (int i = 0; i < count; ++i) {
        const BSOUND_GROUP_DATA* record = &m_pGroupBuffer[i];
        // A damaged group is left out; the others keep their numbers, which
        // the samples' records name them by.
        if (const char* fault = GroupFault(*record)) {
            bSnd_ReportDamagedFilef(m_szGroupFile, "group record %d: %s; such groups are left out", i, fault);
            continue;
        }
        // The array is packed but each group keeps its record number: with record 1 of 3 damaged,
        // slots 0 and 1 hold groups 0 and 2, and the count is 2.
        m_arryGroup[made++] = new (bMalloc(sizeof(bGroup), 0)) bGroup(record, static_cast<uint32_t>(i));
        Printf("Group %02d = %.32s - %lf\n", i, record->szGroupName, static_cast<double>(record->fScaleVol));
    }
    // Set only once all groups are made, so the loops over m_arryGroup never meet an unfilled
    // slot.
    m_uGroupCount = made;
}

void bSound::PlayGroupEvent(uint32_t nEvent, uint32_t nIntensity, bVector3* pPosition)
{
    if (m_nStatus != 1)
        return;
    bSoundLog::Add(BSOUNDLOG_GROUP_EVENT, nEvent, -1, nullptr, nullptr);
    for (uint32_t i = 0; i < m_uGroupCount; ++i) {
        // Several groups may share an event number; each match plays, not just the first.
        if (m_arryGroup[i]->m_pGroupData->uEventID == nEvent)
            m_arryGroup[i]->Play(nIntensity, pPosition);
    }
}

void bSound::PlaySampleEvent(uint32_t nEvent, uint32_t nIntensity, bVector3* pPosition)
{
    if (m_nStatus != 1)
        return;
    bSoundLog::Add(BSOUNDLOG_SAMPLE_EVENT, nEvent, -1, nullptr, nullptr);
    for (int r = 0; r < m_nNumLoadedRegions; ++r) {
        bRegion* region = regions[r];
        for (int i = 0; i < region->NumSamples(); ++i) {
            bSample* sample = region->SampleAt(i);
            const BSOUND_SAMPLE_DATA_EX* record = sample->m_pSampleDataEx;
            // A sample without a record has no event number, so it can only be played directly or
            // by other means than this.
            if (!record || record->nEvent != nEvent)
                continue;
            float volume = 1.0f;
            // Without the flag the sample answers at every intensity and at full volume; with it,
            // an intensity outside the record's range skips the sample.
            if (sample->m_nFlags & BSOUND_FLAG_INTENSITY_RANGE) {
                if (!bSoundIntensityAdmits(record->uIntRange0, record->uIntRange1, nIntensity))
                    continue;
                volume = bSoundIntensityVolume(*record, nIntensity);
            }
            // The position must be set before Play, which works out the distance volume and
            // azimuth from the source as it starts.
            if (sample->m_pSource)
                sample->m_pSource->SetPosition(pPosition);
            sample->Play(volume, 0.0f, 0.0f);
        }
    }
}

int bSound::LoadRegion(const char* regionName, int regionNum)
{
    // Only one load can be pending, because there is one name buffer for it. A return of 1 means
    // the load has started; the region is usable only after the REGION_READY message.
    if (m_nStatus != 1 || _pendingRegionsCount != 0 || !regionName)
        return 0;
    // The table has room for every region the driver can hold; a request
    // beyond it is refused before the bank takes sound memory.
    if (m_nNumLoadedRegions >= BSOUND_MAX_REGIONS)
        return 0;
    if (bSnd_BankLoad(regionName, static_cast<uint16_t>(regionNum), false) == BSND_ERR_BANK_LOAD)
        return 0;
    // Copied because the load ends in a later Update, when the caller's string may be gone.
    std::strncpy(_pendingRegionName, regionName, sizeof _pendingRegionName - 1);
    _pendingRegionName[sizeof _pendingRegionName - 1] = '\0';
    _pendingRegionsCount = 1;
    return 1;
}

void bSound::FinishPendingRegionLoad()
{
    if (_pendingRegionsCount == 0 || !bSnd_GetIsBankLoaded(_pendingRegionName))
        return;
    // Cleared before the client can be notified below, so that it may call LoadRegion for the next
    // bank from inside the message.
    _pendingRegionsCount = 0;
    bRegion* region = new bRegion(_pendingRegionName);
    if (!region) {
        // Every region object is in use: the bank cannot be reached, so it
        // gives its sound memory back at once.
        Printf("bSound Error : No region object free for bank %s\n", _pendingRegionName);
        bSnd_BankUnload(_pendingRegionName);
        return;
    }
    if (std::strcmp(region->GetName(), "common") == 0)
        m_pCommonRegion = region;
    // Needs no bounds check: LoadRegion refused the request if the table was full, and no second
    // load could start in between. The region is listed before the client hears of it, so Region
    // already finds it.
    regions[m_nNumLoadedRegions++] = region;
    if (!m_bLoadExtraInfo) {
        notifyClient(BSOUND_MSG_REGION_READY, reinterpret_cast<uintptr_t>(region));
        return;
    }
    // The 8 extra bytes hold the 4 of ".mse" with room to spare; the terminator is already counted
    // in the two sizes.
    char path[sizeof m_szLoadPath + BREGION_NAME_SIZE + 8];
    bSNPrintf(path, sizeof path, "%s%s.mse", m_szLoadPath, region->GetName());
    region->BeginLoadExtraInfo(path);
}

void bSound::UnloadRegion(const char* regionName)
{
    if (!regionName)
        return;
    for (int r = 0; r < m_nNumLoadedRegions; ++r) {
        bRegion* region = regions[r];
        if (std::strcmp(region->GetName(), regionName) != 0)
            continue;
        // Closes the gap and keeps the order: unloading B from A, B, C leaves A, C and a null,
        // with a count of 2.
        for (int k = r; k + 1 < m_nNumLoadedRegions; ++k)
            regions[k] = regions[k + 1];
        regions[--m_nNumLoadedRegions] = nullptr;
        if (m_pCommonRegion == region)
            m_pCommonRegion = nullptr;
        // Deleted last, because its samples send stop messages as they go; a client that plays an
        // event in reply must not find this region in the table.
        delete region;
        return;
    }
}

bRegion* bSound::Region(const char* regionName)
{
    if (!regionName)
        return nullptr;
    for (int r = 0; r < m_nNumLoadedRegions; ++r) {
        // Names must match in case here, unlike bRegion::Sample.
        if (std::strcmp(regions[r]->GetName(), regionName) == 0)
            return regions[r];
    }
    return nullptr;
}

float bSound::GetCategoryVolume(uint32_t nCategory) const
{
    // An unknown category plays unscaled rather than reading past the array.
    return nCategory < BSOUND_NUM_CATEGORIES ? m_fCategoryVolumes[nCategory] : 1.0f;
}

void bSound::SetCategoryVolume(uint32_t nCategory, float fVolume)
{
    if (nCategory >= BSOUND_NUM_CATEGORIES)
        return;
    m_fCategoryVolumes[nCategory] = fVolume;
    // Samples already sounding take the new level at once.
    for (bVoice& voice : bVoiceMgr::Voices) {
        bSample* sample = voice.m_pSample;
        // Sending the same volume again is enough, as CalcVolume multiplies in the new category
        // level: a stream at 0.8 goes from 13106 to 6553 when its category drops from 1.0 to 0.5.
        if (sample && sample->m_Category == nCategory)
            sample->SetVolume(sample->m_fCurrentVolume);
    }
}

void bSound::Printf(const char* szFormat, ...)
{
    if (m_nChannel == BSOUND_PRINTF_OFF)
        return;
    va_list args;
    va_start(args, szFormat);
    bVPrintf(static_cast<char>(m_nChannel), szFormat, args);
    va_end(args);
}

void bSound::notifyClient(uint32_t message, uintptr_t object)
{
    if (_clientCallback)
        _clientCallback(message, object, _clientCallbackPrivateData);
}

void bSound::ForgetSampleInGroups(bSample* sample)
{
    // Called from the sample's destructor, so that no group keeps a pointer to a deleted sample
    // from its last trigger.
    for (uint32_t i = 0; i < m_uGroupCount; ++i)
        m_arryGroup[i]->RemoveSampleFromLastTrigger(sample);
}
