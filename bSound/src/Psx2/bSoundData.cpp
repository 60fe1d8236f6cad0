#include "bSound/src/Psx2/bSoundData.h"

float bSoundIntensityVolume(const BSOUND_SAMPLE_DATA_EX& record, uint32_t intensity)
{
    if (record.nVolCurve == BSOUND_NO_VOLUME_CURVE || record.uIntRange1 <= record.uIntRange0)
        return 1.0f;
    // Signed, so that an intensity below the range (a group's own range may
    // differ from the sample's) extrapolates rather than wrapping.
    const float along = static_cast<float>(static_cast<int64_t>(intensity) - record.uIntRange0);
    const float span = static_cast<float>(record.uIntRange1 - record.uIntRange0);
    const float v = record.fVolRange0 + along * (record.fVolRange1 - record.fVolRange0) / span;
    return v < 0.0f ? -v : v;
}
