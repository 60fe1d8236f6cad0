#include "bSound/src/Psx2/bGroup.h"

#include <cstring>

#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"

uint8_t bGroup::nRandSamp = 0;

namespace {

constexpr int MAX_GROUP_MEMBERS = 256;

bool IsMember(bSample* sample, uint32_t groupIndex)
{
    return sample->m_pSampleDataEx && sample->m_pSampleDataEx->nGroup == groupIndex;
}

} // namespace

bGroup::bGroup(const BSOUND_GROUP_DATA* groupData, uint32_t indexPos)
    : m_nID(indexPos), m_pGroupData(groupData), m_pSample(nullptr)
{
    std::memset(m_szName, 0, sizeof m_szName);
}

bool bGroup::Admits(uint32_t nIntensity) const
{
    if (!(m_pGroupData->uFlags & BSOUND_FLAG_INTENSITY_RANGE))
        return true;
    return bSoundIntensityAdmits(m_pGroupData->uIntRange0, m_pGroupData->uIntRange1, nIntensity);
}

void bGroup::Play(uint32_t nIntensity, bVector3* pPosition)
{
    (void)pPosition;  // group members sound where their sources already are
    bSample* sample = PickSample(nIntensity);
    if (!sample)
        return;
    float volume = 1.0f;
    if (m_pGroupData->uFlags & BSOUND_FLAG_INTENSITY_RANGE)
        volume = bSoundIntensityVolume(*sample->m_pSampleDataEx, nIntensity);
    sample->Play(volume, 0.0f, 0.0f);
}

bSample* bGroup::PickSample(uint32_t nIntensity)
{
    // The window is the group's: outside it no member can play, and the
    // walk keeps its place for the next event inside it.
    if (!Admits(nIntensity))
        return nullptr;
    switch (m_pGroupData->uMode) {
    case BSOUND_GROUP_ROTATE:
        return PickRotating();
    case BSOUND_GROUP_IN_ORDER:
        return PickInOrder(false);
    case BSOUND_GROUP_IN_ORDER_REGIONS_BACKWARDS:
        return PickInOrder(true);
    default:
        return nullptr;
    }
}

bSample* bGroup::PickRotating()
{
    bSample* members[MAX_GROUP_MEMBERS];
    int count = 0;
    for (int r = 0; r < bSnd->m_nNumLoadedRegions && count < MAX_GROUP_MEMBERS; ++r) {
        bRegion* region = bSnd->regions[r];
        for (int i = 0; i < region->NumSamples() && count < MAX_GROUP_MEMBERS; ++i) {
            bSample* sample = region->SampleAt(i);
            if (IsMember(sample, m_nID))
                members[count++] = sample;
        }
    }
    if (count == 0)
        return nullptr;
    bSample* pick = members[nRandSamp++ % count];
    // Never the same sound twice running when there is another to take.
    if (pick == m_pSample && count >= 2)
        pick = members[nRandSamp++ % count];
    m_pSample = pick;
    return pick;
}

// The member played last is recognised wherever it is met, and a walk
// that runs off the end starts once more from the first member, so that a
// last member that has gone (its region unloaded) never leaves the group
// silent.
bSample* bGroup::PickInOrder(bool regionsBackwards)
{
    for (int pass = 0; pass < 2; ++pass) {
        bool metLast = m_pSample == nullptr;
        for (int r = 0; r < bSnd->m_nNumLoadedRegions; ++r) {
            bRegion* region = bSnd->regions[r];
            const int n = region->NumSamples();
            for (int k = 0; k < n; ++k) {
                bSample* sample = region->SampleAt(regionsBackwards ? n - 1 - k : k);
                if (!IsMember(sample, m_nID))
                    continue;
                if (!metLast) {
                    metLast = sample == m_pSample;
                    continue;
                }
                m_pSample = sample;
                return sample;
            }
        }
        // The walk ran off the end (the last member was played last, or it
        // is gone): start again from the first member.
        if (m_pSample == nullptr)
            return nullptr;
        m_pSample = nullptr;
    }
    return nullptr;
}

void bGroup::RemoveSampleFromLastTrigger(bSample* sample)
{
    if (m_pSample == sample)
        m_pSample = nullptr;
}
