// The layout of an effects data file (".sfx"), shared by the loader and the
// test disc's writer. A file is a run of chunks, each an 8-byte header (id,
// size of the data that follows) and its data; every value is a big-endian
// 32-bit word and every offset counts from the first byte of its chunk's
// data. A "BSFX" chunk holds one record: the offsets of its type name and
// its record name, then the record's words. A "VSFX" chunk lists the record
// versions the file was written with.
#pragma once

#include <cstdint>

#include "Global/src/effects/EffectsData.h"

namespace sfxfile {

constexpr uint32_t CHUNK_RECORD = 0x42534658;   // "BSFX"
constexpr uint32_t CHUNK_VERSION = 0x56534658;  // "VSFX"
constexpr int CHUNK_HEADER_SIZE = 8;
constexpr int RECORD_HEADER_SIZE = 8;  // type name offset, record name offset
constexpr int MAX_VERSION_NAMES = 10;  // a list of more ends the file

constexpr const char* kVersionNames[] = {
    "sfx_Vector4_VER0", "sfx_Vector3_VER0",  "sfx_KeyFrame_VER0", "sfx_Effect_VER5",    "sfx_Bolt_VER2",
    "EffectScript_VER0", "BoltScript_VER0", "EffectGroup_VER1",  "StadiumLights_VER1", "GameLights_VER0",
};

// The record types, in the order of the loader's tables.
enum eRecordType : int {
    TYPE_EFFECT = 0,
    TYPE_BOLT,
    TYPE_GROUP,
    TYPE_STADIUM_LIGHTS,
    TYPE_GAME_LIGHTS,
    NUM_TYPES,
};
constexpr const char* kTypeNames[NUM_TYPES] = {"sfx_Effect", "sfx_Bolt", "EffectGroup", "StadiumLights",
                                               "GameLights"};

// The records as the file stores them. Every field is one word; an offset
// field names its text or list by its offset in the chunk's data.
struct EffectRecord {
    int32_t rMode, tMode, lock, flow, replay;
    uint32_t pad1, pad2;
    float emitterLife, emitDist;
    uint32_t amount;
    float area, Spread, size, sizeVar, Gravity, rotationInt;
    int32_t overLay;
    uint32_t texture;  // offset of the texture name; 0 for none
    uint32_t tRows, tColumns;
    float animRate;
    uint32_t Glow;
    float GlowRadius;
    int32_t KeyAction;
    uint32_t Key;  // offset of the key-frame list: a count, then the frames
    int32_t numKeyFrames;
};
static_assert(sizeof(EffectRecord) == 104, "an sfx_Effect record is 104 bytes");

struct BoltRecord {
    int32_t rMode, From, To, Appearance;
    uint32_t pad1, pad2;
    int32_t overLay;
    uint32_t texture;
    uint32_t tRows, tColumns;
    float animRate, Life;
    uint32_t Links;
    float Scroll, Shake;
    uint32_t TopColour;
    sfx_Vector4 TopDiffuse;
    float TopWidth, TopSpread;
    uint32_t BotColour;
    sfx_Vector4 BotDiffuse;
    float BotWidth, BotSpread;
    sfx_Vector4 dDiffuse;
    float dWidth, dSpread;
};
static_assert(sizeof(BoltRecord) == 140, "an sfx_Bolt record is 140 bytes");

// A group list entry: the delay and the index of a record of the list's type
// among those of the same file, in file order.
struct ScriptEntry {
    float delay;
    uint32_t index;
};
static_assert(sizeof(ScriptEntry) == 8, "a group list entry is 8 bytes");

struct GroupRecord {
    int32_t TEST, effectsAction;
    uint32_t effectList;  // offset of the effect list: a count, then entries
    int32_t numEffects, boltsAction;
    uint32_t boltList;
    int32_t numBolts;
};
static_assert(sizeof(GroupRecord) == 28, "an EffectGroup record is 28 bytes");

constexpr int kRecordSizes[NUM_TYPES] = {104, 140, 28, 120, 108};

}  // namespace sfxfile
