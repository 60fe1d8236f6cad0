// The library's view of one loaded bank: one sample per sound of the bank,
// each bound to its record of the region's extra sample information once
// the ".mse" file has been read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bSound/src/Psx2/bSoundData.h"
#include "bWare/inc/bTArray.h"

class bSample;
class bFile;
class SlotPool;

constexpr int BREGION_NAME_SIZE = 32;

class bRegion {
public:
    // Makes a sample for every sound of the loaded bank of that name.
    explicit bRegion(const char* name);
    // Deletes the samples and unloads the bank.
    ~bRegion();

    static void Initialize(int numSlots);
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    // The first sample of that name (any case), or null.
    bSample* Sample(const char* name);
    // Starts reading the file; when it has arrived the samples get their
    // records and the library's client hears that the region is ready. A
    // file that does not open leaves every sample without a record.
    void BeginLoadExtraInfo(const char* infoFile);
    // Binds the records that arrived (m_pDataExBuffer, m_nExtraInfoSize
    // bytes) to the samples, in sound order.
    void BindExtraInfo();

    const char* GetName() const { return _name; }
    int NumSamples() const { return m_nNumSamples; }
    bSample* SampleAt(int index) { return _samples[index]; }

    uint32_t m_nExtraInfoSize;
    BSOUND_SAMPLE_DATA_EX* m_pDataExBuffer;
    char _name[BREGION_NAME_SIZE];
    int32_t m_nNumSamples;
    bTArray<bSample> _samples;

private:
    static void ExtraInfoLoaded(bFile* file, intptr_t region);
    bFile* m_pPendingFile = nullptr;  // the ".mse" being read
    char m_szInfoFile[96] = {};        // its name, for naming damage in it
    bool m_bUnloading = false;
    static SlotPool* Pool;
};
