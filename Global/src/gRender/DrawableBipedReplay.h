// The person's replay packet: a 20-byte position part and an animation part
// with the active slots and the non-zero morph weights.
#pragma once

#include <cstdint>

#include "Global/src/gRender/DrawableBiped.h"

// Recording rates: near the puck, away from it, on the bench.
extern float gfReplayRateBipedHigh;
extern float gfReplayRateBipedLow;
extern float gfReplayDistBipedHigh;

constexpr unsigned int BIPED_POSITION_PACKET_SIZE = 20;
// The count field has five bits.
constexpr int BIPED_PACKET_MAX_MORPHS = 31;

struct tBipedReplayPacket {
    int16_t x, y;  // 10.6 metres
    uint32_t uDrawAttributes;
    uint32_t uOtherAttributes;  // side, handedness, bench, kind, build, roster slot
    uint16_t aTheta, aHeadTilt, aHeadSpin;
    int nNumAnims;
    struct Slot {
        uint32_t uAnimRow;  // row of the animation controller
        int16_t fTvalue, fBlendRiser;  // 10.6
    } aSlots[NUM_BIPED_ANIMATIONS];
    int nNumMorphs;
    struct Morph {
        uint16_t uIndex;
        int16_t fWeight;  // 10.6
    } aMorphs[BIPED_PACKET_MAX_MORPHS];
};

// The seconds between two packets of this biped.
float BipedReplayInterval(const tDrawableBiped& biped);
// False (out untouched) unless the size is exactly that of the counts, the
// header's spare bits are clear and every morph index names a morph.
bool DecodeBipedPacket(const uint8_t* in, unsigned int size, tBipedReplayPacket& out);
// Loads the packet's slots into the biped's animation slots; a row the
// controller does not have leaves its slot inactive, and slots past the
// packet's count are made inactive. Returns the slots made active.
int LoadBipedPacketSlots(tDrawableBiped& biped, const tBipedReplayPacket& packet);
