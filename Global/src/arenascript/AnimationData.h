// The arena props' key-frame tracks (".ani" files exported from the arena's
// modelling tool), used in place in the file's buffer, and the replay of the
// props' animation times ("cStAniR" packets).
#pragma once

#include <cstdint>

#include "Global/src/replay/ReplayBuffer.h"
#include "bWare/inc/bVector.h"

struct arQUATERNION;

namespace anichunk {
constexpr uint32_t kAnimation = 0xD4524E53u;
constexpr uint32_t kDescription = 0xC8454144u;
constexpr uint32_t kObjectCount = 3u;
constexpr uint32_t kObjectList = 0xCF424A20u;
constexpr uint32_t kName = 1u;
constexpr uint32_t kInfo = 0x494E464Fu;
constexpr uint32_t kPositions = 0x504F5320u;
constexpr uint32_t kRotations = 0x524F5420u;
constexpr uint32_t kScales = 0x5343414Cu;
}  // namespace anichunk

struct tObjectAnimInfo {
    uint32_t hash, parent;
    uint32_t firstPos, numPosVectors;
    uint32_t firstRot, numRotVectors;
    uint32_t firstScale, numScaleVectors;
};
static_assert(sizeof(tObjectAnimInfo) == 32, "a track record is eight words");

struct tExportedVector {
    float time, x, y, z;
};
struct tExportedQuat {
    float time, x, y, z, w;
};
static_assert(sizeof(tExportedVector) == 16 && sizeof(tExportedQuat) == 20, "key sizes as exported");

class cAnimationData {
public:
    static constexpr int kMaxEntries = 256;

    cAnimationData() = default;
    ~cAnimationData();
    cAnimationData(const cAnimationData&) = delete;
    cAnimationData& operator=(const cAnimationData&) = delete;

    // Takes the file buffer (freed with bFree) and indexes every animation
    // container at its top level. Chunks that do not fit the file, key
    // counts beyond their chunk and tracks whose key ranges fall outside the
    // key arrays are left out, so every later lookup stays in the buffer.
    void Adopt(void* buffer, int size);
    // Indexes the children of one animation container.
    void InitPointers(const uint8_t* first, const uint8_t* end);

    // The first track whose name is name, ignoring case; -1 for none.
    int FindTrack(const char* name) const;
    // The matrix carrying the object from its rest pose to its pose at
    // time; hidden is set when the track's scale is down to 0.01.
    bMatrix4x4 GetMatrix(int track, float time, bool& hidden) const;
    void GetRotKey(arQUATERNION* out, float time, int first, int count) const;
    void GetKeyVector3(tExportedVector* out, const tExportedVector* keys, float time, int first, int count) const;

    uint8_t* pLoadedData = nullptr;
    int size = 0;
    uint32_t m_NumberOfObjects = 0;
    int m_NumNames = 0;
    int m_NumAnimationInfos = 0;
    const char* m_ObjectNames[kMaxEntries] = {};
    const tObjectAnimInfo* m_ObjectAnimInfos[kMaxEntries] = {};
    uint32_t m_NumPosKeys = 0, m_NumRotKeys = 0, m_NumScaleKeys = 0;
    const tExportedVector* m_pPosKeys = nullptr;
    const tExportedVector* m_pScaleKeys = nullptr;
    const tExportedQuat* m_pRotKeys = nullptr;

private:
    // A track whose key ranges lie inside the key arrays.
    bool TrackUsable(int track) const;
};

// The replay of the props: during play the recorder stores every object's
// animation time and animation number; during a replay the handler sets each
// object's replay time from the two packets around the playback time.
class cStaduimAnimReplayHandler : public tReplayPacketHandler {
public:
    // At most this many objects travel in one packet.
    static constexpr int kMaxObjects = 128;
    static constexpr float kStoreInterval = 1.0f / 15.0f;

    cStaduimAnimReplayHandler();
    void EnterReplay() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;
    // Paced at 15 packets a second.
    void StoreReplayPacket(float dt);

    // The payload for the objects as they stand; its byte count.
    static unsigned int WritePacket(uint8_t* out);

    uint32_t uReplayTypeUID = 0;
    uint32_t uReplayUID = 0;
    float fGathered = 0.0f;
};

extern cStaduimAnimReplayHandler* pStaduimAnimReplayHandler;
void AllocateStaduimAnimReplayHandler();
void DeleteStaduimAnimReplayHandler();

// The time to show between two packets' times of one object (each with its
// animation's start and end frames): straight between them, or around the
// loop when the animation wrapped in between.
float StadiumAnimReplayTime(int raw1, int raw2, int start1, int end1, int start2, int end2, bool sameAnim, float f);
