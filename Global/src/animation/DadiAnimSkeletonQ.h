// Keyed skeleton animations with compressed rotation keys. An animation is
// built by the chunk loaders from its chunk: the record's values are copied
// into the object, and its key lists stay where the loader found them (in
// the group's file image, or in copies the group owns).
//
// Every array carries its length: the per-joint tables hold NumJoints
// entries, a joint's rotation list NumRotKeys[joint] keys and its translation
// list NumTransKeys[joint] keys (for a streamed animation, the keys of one
// block), and the root tracks the counts the loader found in their chunks.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAtom.h"
#include "psx2/dadi/inc/DadiQuaternion.h"

struct DadiInterval {
    float start = 0.0f;
    float end = 0.0f;
};

class DadiAnimObject : public DadiAtom {
public:
    float ObjectCurrentFrame = 0.0f;
    DadiInterval Interval;
};

class DadiAnimSkeleton : public DadiAnimObject {
public:
    char* AnimName = nullptr;
    uint32_t JointDataFormat = 0;
    uint32_t NumJoints = 0;
};

// One compressed rotation key: three 12-bit components in the low bits and
// the fourth spread over the three high nibbles.
struct cSkeletonJointListCQ {
    int16_t ri, rj, rk;
};
static_assert(sizeof(cSkeletonJointListCQ) == 6, "a rotation key is 6 bytes");

// A decoded rotation.
struct cSkeletonJointListQ {
    arQUATERNION q;
};

// Decodes a compressed key: 12-bit two's complement components with 11
// fractional bits, so each lies in [-1, 1).
void BuildQuaternion(arQUATERNION* out, const cSkeletonJointListCQ* key);

// One translation key.
struct cSkeletonJointListT {
    bVector3 t;
};
static_assert(sizeof(cSkeletonJointListT) == 16, "a translation key is 16 bytes");

struct HandyInfo {
    float frame;
    int32_t inHand;
};
static_assert(sizeof(HandyInfo) == 8, "a hand-contact key is 8 bytes");

struct AnimChannelData {
    float frame;
    int32_t value;
    int32_t param1;
    int32_t param2;
};
static_assert(sizeof(AnimChannelData) == 16, "a channel key is 16 bytes");

// An event channel. Stored as {id, numKeys, 4 unused bytes} followed by its keys.
struct AnimChannel {
    uint32_t id = 0;
    uint32_t numKeys = 0;
    AnimChannelData* pChannelData = nullptr;
};
constexpr int ANIM_CHANNEL_HEADER_SIZE = 12;

class DadiAnimSkeletonQ : public DadiAnimSkeleton {
public:
    uint32_t UseBip01Trans = 0;
    uint32_t* NumRotKeys = nullptr;
    uint32_t* NumTransKeys = nullptr;
    cSkeletonJointListCQ** pSkeletonJointDataCQ = nullptr;
    cSkeletonJointListT** pSkeletonJointDataT = nullptr;
    uint16_t* pRootRotation = nullptr;
    bVector2* pRootTranslation = nullptr;
    uint32_t Streamed = 0;
    uint32_t KeysPerChunk = 0;
    float StreamCounter = 0.0f;
    int Locked = 0;
    cSkeletonJointListCQ** pNextSkeletonJointDataCQ = nullptr;
    cSkeletonJointListT** pNextSkeletonJointDataT = nullptr;
    uint32_t NumHandyLeft = 0;
    uint32_t NumHandyRight = 0;
    HandyInfo* pHandyLeft = nullptr;
    HandyInfo* pHandyRight = nullptr;
    uint32_t NumChannels = 0;
    AnimChannel** pChannel = nullptr;

    // Keys held by the root tracks.
    uint32_t NumRootRotationKeys = 0;
    uint32_t NumRootTranslationKeys = 0;

    // The joint's rotation at the current frame (StreamCounter for a streamed
    // animation, else ObjectCurrentFrame). Always returns &cSJLQ, which the
    // next call overwrites. A joint without keys gives the identity.
    cSkeletonJointListQ* GetJointDataQ(unsigned joint);
    // The same for translation keys (linear per axis); a joint without keys
    // gives the origin. Always returns &cSJLT.
    cSkeletonJointListT* GetJointDataT(unsigned joint);
    // The root's planar translation and heading at frame f. The heading turns
    // the shorter way round between keys. Without a track the result is 0.
    void GetRootTranslation(bVector2* out, float f);
    void GetRootRotation(unsigned short* out, float f);
    // Copies value, param1 and param2 of the keys of every channel with this
    // id whose frame lies in (from, to] (or [0, to] when from is 0), in
    // channel and key order, at most max of them; returns how many. Any of
    // the arrays may be null when the caller does not want it.
    int GetChannelValue(unsigned id, float from, float to, int* values, int* params1, int* params2, int max);
    // Advances a streamed animation's key position; true when it stepped
    // into the next block. At the end of a block whose successor has not
    // been delivered (Locked) the animation holds.
    bool UpdateStreamCounter(float dt);

    // True when every track holds a key for every whole frame that sampling
    // can reach: 0 to the end of the Interval (a block of KeysPerChunk keys
    // for a streamed animation), or a single key for a constant joint, and
    // every listed key pointer is present. Sampling is safe either way (it
    // never reads past a track); this tells a loader the data is whole.
    bool KeysCoverInterval() const;
};

// The shared results of the joint samplers.
extern cSkeletonJointListQ cSJLQ;
extern cSkeletonJointListT cSJLT;

// The animation record as stored: the payload of the animation chunk's first
// sub-chunk. Its address fields are the console's and mean nothing here.
struct DadiAnimSkeletonQRecord {
    uint32_t Next, Prev;
    uint8_t isAlloc;
    uint8_t pad[3];
    uint32_t ID;
    uint32_t name;
    uint32_t vtable;
    float ObjectCurrentFrame;
    float IntervalStart;
    float IntervalEnd;
    uint32_t AnimName;
    uint32_t JointDataFormat;
    uint32_t NumJoints;
    uint32_t UseBip01Trans;
    uint32_t NumRotKeys;
    uint32_t NumTransKeys;
    uint32_t pSkeletonJointDataCQ;
    uint32_t pSkeletonJointDataT;
    uint32_t pRootRotation;
    uint32_t pRootTranslation;
    uint32_t Streamed;
    uint32_t KeysPerChunk;
    float StreamCounter;
    int32_t Locked;
    uint32_t pNextSkeletonJointDataCQ;
    uint32_t pNextSkeletonJointDataT;
    uint32_t NumHandyLeft;
    uint32_t NumHandyRight;
    uint32_t pHandyLeft;
    uint32_t pHandyRight;
    uint32_t NumChannels;
    uint32_t pChannel;
};
static_assert(sizeof(DadiAnimSkeletonQRecord) == 124, "the stored animation record is 124 bytes");
