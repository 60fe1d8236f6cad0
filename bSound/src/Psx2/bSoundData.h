// The sound library's own data files as they lie on the disc: a region's
// extra sample information (".mse") and the group file ("sound\groups.msg").
// Both are headerless arrays of fixed records, little-endian; the number of
// records is the file size over the record size, and a trailing part record
// is ignored. The game reads them into these records and the disc builder
// writes them from the same ones.
#pragma once

#include <cstdint>

// The volume categories a sample can belong to; the library keeps one volume
// per value below BSOUND_NUM_CATEGORIES.
enum tCategoryType {
    CT_SFX = 0,
    CT_ARENAMUSIC = 1,
    CT_FRONTENDMUSIC = 2,
    CT_CROWD = 3,
    CT_RINKANNOUNCER = 4,
    CT_BROADCASTANNOUNCER = 5,
};
constexpr int BSOUND_NUM_CATEGORIES = 16;

// Flags of a sample's record and of a group.
constexpr uint32_t BSOUND_FLAG_POSITIONED = 4;       // the sample gets a sound source
constexpr uint32_t BSOUND_FLAG_INTENSITY_RANGE = 8;  // plays only within its intensity range

constexpr uint16_t BSOUND_NO_VOLUME_CURVE = 0xFFFF;
constexpr uint32_t BSOUND_NO_GROUP = 0xFFFFFFFF;

// One record per sound of the region, in the order the bank counts its sounds.
struct BSOUND_SAMPLE_DATA_EX {
    uint32_t nEvent;      // sound event that plays this sample directly
    uint32_t nGroup;      // index in the group file, BSOUND_NO_GROUP for none
    uint32_t nFlags;
    uint16_t nVolCurve;   // BSOUND_NO_VOLUME_CURVE: volume 1 whatever the intensity
    uint16_t nCategoryTmp;
    uint32_t uIntRange0;
    uint32_t uIntRange1;
    float fVolRange0;     // volume at uIntRange0
    float fVolRange1;     // volume at uIntRange1
    float fEnvRange0;     // full volume up to this distance
    float fEnvRange1;     // silent from this distance on
};
static_assert(sizeof(BSOUND_SAMPLE_DATA_EX) == 40, "a sample record is 40 bytes");

// Group modes: how a group picks the next of its samples.
constexpr uint32_t BSOUND_GROUP_ROTATE = 0;
constexpr uint32_t BSOUND_GROUP_IN_ORDER = 1;
constexpr uint32_t BSOUND_GROUP_IN_ORDER_REGIONS_BACKWARDS = 2;

struct BSOUND_GROUP_DATA {
    char szGroupName[32];
    uint32_t uEventID;
    uint32_t uMode;
    uint32_t uFlags;
    uint32_t uIntRange0;
    uint32_t uIntRange1;
    float fScaleVol;  // listed with the groups, otherwise unused
    uint32_t uReserved0;
    uint32_t uReserved1;
};
static_assert(sizeof(BSOUND_GROUP_DATA) == 64, "a group record is 64 bytes");

// Whole records in a file of that many bytes (a negative size holds none).
inline int bSoundNumSampleRecords(int fileSize)
{
    return fileSize > 0 ? fileSize / static_cast<int>(sizeof(BSOUND_SAMPLE_DATA_EX)) : 0;
}
inline int bSoundNumGroupRecords(int fileSize)
{
    return fileSize > 0 ? fileSize / static_cast<int>(sizeof(BSOUND_GROUP_DATA)) : 0;
}

// Whether intensity lies in [lo, hi] (unsigned compare).
inline bool bSoundIntensityAdmits(uint32_t lo, uint32_t hi, uint32_t intensity)
{
    return lo <= intensity && intensity <= hi;
}

// The play volume a sample record gives an intensity when its event or group
// plays within a range: 1 without a volume curve or with an empty range,
// otherwise the curve's value at the intensity, made positive.
float bSoundIntensityVolume(const BSOUND_SAMPLE_DATA_EX& record, uint32_t intensity);
