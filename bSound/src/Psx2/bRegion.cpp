#include "bSound/src/Psx2/bRegion.h"

#include <cmath>
#include <cstring>

#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSoundDiscError.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"
#include "bWare/inc/bStrings.h"

SlotPool* bRegion::Pool = nullptr;

namespace {

// Limits a record's floats must keep: volumes scale a voice's level, the
// distances place it; anything larger is no value a sound was made with.
constexpr float kMostVolume = 16.0f;
constexpr float kMostDistance = 100000.0f;

bool Within(float v, float most) { return std::isfinite(v) && v >= 0.0f && v <= most; }

// What is wrong with a sample record, or null.
const char* RecordFault(const BSOUND_SAMPLE_DATA_EX& r)
{
    if (r.nCategoryTmp >= BSOUND_NUM_CATEGORIES)
        return "its volume category is not one of the library's";
    if (!Within(r.fVolRange0, kMostVolume) || !Within(r.fVolRange1, kMostVolume))
        return "its volumes are no volume a sound can have";
    if (!Within(r.fEnvRange0, kMostDistance) || !Within(r.fEnvRange1, kMostDistance))
        return "its distances are no distance a sound can be heard at";
    return nullptr;
}

} // namespace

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
    bSNPrintf(m_szInfoFile, sizeof m_szInfoFile, "%s", infoFile ? infoFile : "");
    if (!file) {
        // The bank plays without its extra information: no events, no
        // groups, nothing positioned. Whoever waits for the region must
        // still hear that it is ready.
        bSnd_ReportDamagedFile(infoFile, "the bank's sample information is missing; its sounds answer no event");
        bSnd->notifyClient(BSOUND_MSG_REGION_READY, reinterpret_cast<uintptr_t>(this));
        return;
    }
    const int size = bFileSize(file);
    if (size <= 0)
        bSnd_ReportDamagedFile(infoFile, "the bank's sample information is empty; its sounds answer no event");
    else if (size % static_cast<int>(sizeof(BSOUND_SAMPLE_DATA_EX)) != 0)
        bSnd_ReportDamagedFilef(infoFile, "%d bytes: not a whole number of %d-byte sample records; the part record "
                                          "at the end is ignored",
                                size, static_cast<int>(sizeof(BSOUND_SAMPLE_DATA_EX)));
    // Records beyond the region's sounds would bind to nothing: they are
    // not read, however large the file.
    int records = bSoundNumSampleRecords(size);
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
        // A damaged record leaves its sound as if the file had none for it.
        if (const char* fault = RecordFault(*record)) {
            bSnd_ReportDamagedFilef(m_szInfoFile, "sample record %d: %s; such records are ignored", i, fault);
            continue;
        }
        sample->m_pSampleDataEx = record;
        sample->m_nFlags = record->nFlags;
        sample->SetCategory(record->nCategoryTmp);
        if (record->nFlags & BSOUND_FLAG_POSITIONED)
            sample->InitializeSource();
    }
}
