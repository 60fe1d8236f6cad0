#include "bSound/src/Psx2/bRegion.h"

#include <cstring>

#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"
#include "bWare/inc/bStrings.h"

SlotPool* bRegion::Pool = nullptr;

bRegion::bRegion(const char* name) : m_nExtraInfoSize(0), m_pDataExBuffer(nullptr), m_nNumSamples(0)
{
    std::strncpy(_name, name ? name : "", BREGION_NAME_SIZE - 1);
    _name[BREGION_NAME_SIZE - 1] = '\0';
    const uint16_t bank = bSnd_BankNumber(_name);
    const int sounds = bank == BSND_ERR_BANK_NOT_LOADED ? 0 : bSnd_GetNumberOfPatches(bank);
    _samples.GrowArrayTo(sounds);
    // Sample i is sound i; when the pool runs dry the region keeps the
    // sounds it could make a sample for, all at the front.
    for (int i = 0; i < sounds; ++i) {
        bSample* sample = new bSample();
        if (!sample)
            break;
        sample->Initialize(bSnd_PatchName(bank, i), _name);
        _samples[i] = sample;
        m_nNumSamples = i + 1;
    }
}

bRegion::~bRegion()
{
    // A read still under way would land in a freed buffer and call back a
    // freed region: let it finish unheard.
    if (m_pPendingFile) {
        m_bUnloading = true;
        while (!bIsAsyncDone(m_pPendingFile)) {
        }
    }
    for (int i = 0; i < m_nNumSamples; ++i)
        delete _samples[i];
    _samples.Free();
    if (m_pDataExBuffer)
        bFree(m_pDataExBuffer);
    bSnd_BankUnload(_name);
}

void bRegion::Initialize(int numSlots)
{
    if (!Pool)
        Pool = bNewSlotPool(static_cast<int>(sizeof(bRegion)), numSlots, "bSoundRegions", 0);
}

void* bRegion::operator new(size_t size) noexcept
{
    if (!Pool || size > sizeof(bRegion))
        return nullptr;
    return bOMalloc(Pool);
}

void bRegion::operator delete(void* p)
{
    if (p)
        bFree(Pool, p);
}

bSample* bRegion::Sample(const char* name)
{
    for (int i = 0; i < m_nNumSamples; ++i) {
        if (bStrICmp(_samples[i]->GetName(), name) == 0)
            return _samples[i];
    }
    return nullptr;
}

void bRegion::BeginLoadExtraInfo(const char* infoFile)
{
    bFile* file = bOpen(infoFile);
    if (!file) {
        // The bank plays without its extra information: no events, no
        // groups, nothing positioned. Whoever waits for the region must
        // still hear that it is ready.
        bSnd->notifyClient(BSOUND_MSG_REGION_READY, reinterpret_cast<uintptr_t>(this));
        return;
    }
    // Records beyond the region's sounds would bind to nothing: they are
    // not read, however large the file.
    int records = bSoundNumSampleRecords(bFileSize(file));
    if (records > m_nNumSamples)
        records = m_nNumSamples;
    m_nExtraInfoSize = static_cast<uint32_t>(records) * sizeof(BSOUND_SAMPLE_DATA_EX);
    m_pDataExBuffer = static_cast<BSOUND_SAMPLE_DATA_EX*>(bMalloc(m_nExtraInfoSize ? m_nExtraInfoSize : 1, 0));
    m_pPendingFile = file;
    bReadAsync(file, m_pDataExBuffer, static_cast<int>(m_nExtraInfoSize), ExtraInfoLoaded,
               reinterpret_cast<intptr_t>(this));
}

void bRegion::ExtraInfoLoaded(bFile* file, intptr_t param)
{
    bRegion* region = reinterpret_cast<bRegion*>(param);
    bClose(file);
    region->m_pPendingFile = nullptr;
    if (region->m_bUnloading)
        return;
    region->BindExtraInfo();
    bSnd->notifyClient(BSOUND_MSG_REGION_READY, reinterpret_cast<uintptr_t>(region));
}

void bRegion::BindExtraInfo()
{
    const int records = bSoundNumSampleRecords(static_cast<int>(m_nExtraInfoSize));
    for (int i = 0; i < records && i < m_nNumSamples; ++i) {
        bSample* sample = _samples[i];
        const BSOUND_SAMPLE_DATA_EX* record = &m_pDataExBuffer[i];
        sample->m_pSampleDataEx = record;
        sample->m_nFlags = record->nFlags;
        sample->SetCategory(record->nCategoryTmp);
        if (record->nFlags & BSOUND_FLAG_POSITIONED)
            sample->InitializeSource();
    }
}
