// A region's sample information (".mse"): arbitrary bytes bound record by
// record to streamed samples, each record's intensity window and curve
// evaluated, and a positioned record's source made and moved around the
// listener. The records lie in memory exactly as large as the whole records
// of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSoundData.h"
#include "bSound/src/Psx2/bSource.h"

namespace {
volatile float gTouched;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const int records = bSoundNumSampleRecords(static_cast<int>(size));
    if (records == 0)
        return 0;
    const size_t bytes = static_cast<size_t>(records) * sizeof(BSOUND_SAMPLE_DATA_EX);
    BSOUND_SAMPLE_DATA_EX* buffer = static_cast<BSOUND_SAMPLE_DATA_EX*>(std::malloc(bytes));
    std::memcpy(buffer, data, bytes);
    for (int i = 0; i < records; ++i) {
        const BSOUND_SAMPLE_DATA_EX& r = buffer[i];
        bSample sample(3);  // streamed: its rate and volume need no bank
        sample.m_SampleRate = r.uIntRange0;
        sample.m_pSampleDataEx = &r;
        sample.m_nFlags = r.nFlags;
        sample.SetCategory(r.nCategoryTmp);
        for (uint32_t intensity : {0u, r.uIntRange0, r.uIntRange1, r.uIntRange0 / 2 + r.uIntRange1 / 2, 0xFFFFFFFFu}) {
            if (bSoundIntensityAdmits(r.uIntRange0, r.uIntRange1, intensity))
                gTouched = bSoundIntensityVolume(r, intensity);
            gTouched = sample.CalcVolume(bSoundIntensityVolume(r, intensity));
        }
        gTouched = static_cast<float>(sample.CalcPitch(r.fVolRange0));
        gTouched = bSample::CalcPan(r.fVolRange1);
        sample.InitializeSource();
        if (sample.m_pSource) {
            bVector3 at(r.fEnvRange0, r.fEnvRange1, r.fVolRange0);
            sample.m_pSource->SetPosition(&at);
            sample.m_pSource->Update();
            gTouched = sample.m_pSource->m_volume + sample.m_pSource->m_azimuth;
        }
    }
    std::free(buffer);
    return 0;
}
