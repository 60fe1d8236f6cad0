// The group file ("sound\groups.msg"): the input's first byte says how much
// of the rest is group records; what follows them is sample information for
// the members of one region. Every group picks for a run of intensities in
// every mode its record names, so that the walks meet members, gaps, windows
// and a last-played member that has gone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bSound/src/Psx2/bGroup.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"

namespace {
volatile uintptr_t gTouched;

template <typename T>
T* Copy(const uint8_t* data, size_t bytes)
{
    T* block = static_cast<T*>(std::malloc(bytes ? bytes : 1));
    if (bytes)
        std::memcpy(block, data, bytes);
    return block;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        bSample::Initialize(BSOUND_NUM_SAMPLE_SLOTS);
        bRegion::Initialize(BSOUND_NUM_REGION_SLOTS);
        return true;
    }();
    (void)ready;
    if (size < 1 || size > (1u << 16))
        return 0;
    const int groups = bSoundNumGroupRecords(static_cast<int>(std::min<size_t>(size - 1, data[0] * 64u)));
    const size_t groupBytes = static_cast<size_t>(groups) * sizeof(BSOUND_GROUP_DATA);
    const uint8_t* rest = data + 1 + groupBytes;
    const int members = std::min(bSoundNumSampleRecords(static_cast<int>(size - 1 - groupBytes)), 200);
    BSOUND_GROUP_DATA* groupData = Copy<BSOUND_GROUP_DATA>(data + 1, groupBytes);
    BSOUND_SAMPLE_DATA_EX* info = Copy<BSOUND_SAMPLE_DATA_EX>(rest, members * sizeof(BSOUND_SAMPLE_DATA_EX));

    // One region of streamed samples (no bank behind it) carrying the records.
    bRegion* region = new bRegion("fuzz");
    if (!region) {
        std::free(info);
        std::free(groupData);
        return 0;
    }
    region->_samples.GrowArrayTo(members);
    for (int i = 0; i < members; ++i) {
        bSample* s = new bSample(3);
        if (!s)
            break;
        s->m_pSampleDataEx = (i % 7 == 6) ? nullptr : &info[i];  // some without information
        region->_samples[i] = s;
        region->m_nNumSamples = i + 1;
    }
    bSnd->regions[0] = region;
    bSnd->m_nNumLoadedRegions = 1;

    for (int g = 0; g < groups; ++g) {
        bGroup group(&groupData[g], groupData[g].uReserved0 % 8);
        for (uint32_t k = 0; k < 12; ++k) {
            const uint32_t intensity = k * (groupData[g].uIntRange1 / 8 + 1);
            gTouched = reinterpret_cast<uintptr_t>(group.PickSample(intensity));
            if (k == 6 && members > 0)
                group.RemoveSampleFromLastTrigger(group.m_pSample);
        }
    }

    bSnd->regions[0] = nullptr;
    bSnd->m_nNumLoadedRegions = 0;
    delete region;
    std::free(info);
    std::free(groupData);
    return 0;
}
