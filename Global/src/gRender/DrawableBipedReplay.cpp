/*
 * Turns a person's pose into a replay packet and back. StoreReplayPacket gathers frame time until
 * BipedReplayInterval has passed, then writes the position part and, right behind it, the
 * animation part into the open replay buffer. DecodeBipedPacket checks such bytes and fills a
 * tBipedReplayPacket, whose slots LoadBipedPacketSlots puts into the biped's animation slots. The
 * writer and the reader each spell out the layout, so a change to the order or width of a field
 * has to be made on both sides.
 */
#include "Global/src/gRender/DrawableBipedReplay.h"

#include <cmath>

#include "Global/src/animation/Animation.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/replay/ReplayBuffer.h"

float gfReplayRateBipedHigh = 30.0f;
float gfReplayRateBipedLow = 15.0f;
float gfReplayDistBipedHigh = 7.5f;

namespace {

constexpr float kBenchInterval = 1.0f;
constexpr uint32_t kAnimCountShift = 2;
constexpr uint32_t kMorphCountShift = 6;
// Bits 2-5 count the slots and bits 6-10 the morphs, 0x7FC together; DecodeBipedPacket turns away
// a header with a bit outside them.
constexpr uint32_t kHeaderUsedBits = (15u << kAnimCountShift) | (31u << kMorphCountShift);

// Bit 0 side, bit 1 handedness, bit 2 bench, bits 3-5 kind, bits 6-7 build, bits 8-15 roster slot.
// Side 1, build 2 and roster slot 17 with the rest zero give 1 + 128 + 4352 = 4481.
// LoadBipedPacketSlots reads the build back from bits 6-7.
uint32_t OtherAttributes(const tDrawableBiped& b)
{
    return (static_cast<uint32_t>(b.nTeamType) & 1u) | ((b.bHandedness ? 1u : 0u) << 1) |
           ((b.bIsBenchGuy ? 1u : 0u) << 2) | ((static_cast<uint32_t>(b.ObjectType) & 7u) << 3) |
           ((static_cast<uint32_t>(b.nBodyType) & 3u) << 6) | ((static_cast<uint32_t>(b.nRosterNumber) & 0xFFu) << 8);
}

// The row of the controller the slot plays; the controller's records are
// one array, so the row is the record's place in it.
bool AnimRow(const tAnimation* a, uint32_t& row)
{
    if (a == nullptr || a->pAnimInfo == nullptr)
        return false;
    const tAnimInfo* first = gAnimController.pMemBlock;
    if (a->pAnimInfo < first || a->pAnimInfo >= first + tAnimController::NUM_ANIMS)
        return false;
    row = static_cast<uint32_t>(a->pAnimInfo - first);
    return true;
}

}  // namespace

// The bench test comes first, so a bench person keeps his slow rate however near the puck is. With
// no puck or no matrix there is no distance to measure and the high rate is used.
float BipedReplayInterval(const tDrawableBiped& biped)
{
    if (biped.bIsBenchGuy)
        return kBenchInterval;
    const tDrawablePuck* puck = tDrawablePuck::spGamePuck;
    if (puck == nullptr || biped.WorldMatrix == nullptr)
        return 1.0f / gfReplayRateBipedHigh;
    const float dx = biped.WorldMatrix->m41 - puck->WorldMatrix.m41;
    const float dy = biped.WorldMatrix->m42 - puck->WorldMatrix.m42;
    // Distance on the ice only, height left out; at exactly 7.5 the low rate already applies.
    const bool near = std::sqrt(dx * dx + dy * dy) < gfReplayDistBipedHigh;
    return 1.0f / (near ? gfReplayRateBipedHigh : gfReplayRateBipedLow);
}

void tDrawableBiped::StoreReplayPacket(float dt)
{
    fTimeSinceReplayStored += dt;
    if (fTimeSinceReplayStored < BipedReplayInterval(*this))
        return;
    // The overshoot is dropped, so the interval rounds up to whole frames: at 0.02 s a frame, 1/30
    // s is reached at 0.04 s. The reset also comes before the packet is opened, so a failed open
    // waits a full interval again.
    fTimeSinceReplayStored = 0.0f;
    uint8_t* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, dt);
    if (out == nullptr)
        return;
    const int position = StoreReplayPositionPacket(out, dt);
    const int animation = StoreReplayAnimPacket(out + position, dt);
    pNewReplayBuffer->ClosePacket(static_cast<unsigned int>(position + animation));
}

int tDrawableBiped::StoreReplayPositionPacket(void* out, float)
{
    cDBByteWriter w(static_cast<uint8_t*>(out));
    const float x = WorldMatrix != nullptr ? WorldMatrix->m41 : 0.0f;
    const float y = WorldMatrix != nullptr ? WorldMatrix->m42 : 0.0f;
    w.U16(static_cast<uint16_t>(FloatToFixed_10_6(x)));
    w.U16(static_cast<uint16_t>(FloatToFixed_10_6(y)));
    w.U32(uDrawAttributes);
    w.U32(OtherAttributes(*this));
    w.U16(aTheta);
    w.U16(aHeadTilt);
    w.U16(aHeadSpin);
    // The last word carries nothing; it is cleared so no stale bytes go out.
    w.U16(0);
    return static_cast<int>(BIPED_POSITION_PACKET_SIZE);
}

// The first four bytes are left free and filled last, because the counts are known only after both
// loops. Two slots and three morphs take 4 + 16 + 12 = 32 bytes under the header 8 + 192 = 200.
int tDrawableBiped::StoreReplayAnimPacket(void* out, float)
{
    uint8_t* start = static_cast<uint8_t*>(out);
    cDBByteWriter w(start + 4);
    uint32_t n = 0;
    for (const tAnimation* a : pAnimations) {
        uint32_t row;
        // The packet stores no slot numbers: its i-th entry is loaded into slot i. The list
        // therefore ends at the first unusable slot, since skipping one would shift those after
        // it.
        if (a == nullptr || !a->bActive || !AnimRow(a, row))
            break;
        w.U32(row);
        w.U16(static_cast<uint16_t>(FloatToFixed_10_6(a->fTvalue)));
        w.U16(static_cast<uint16_t>(FloatToFixed_10_6(a->fBlendRiser)));
        ++n;
    }
    uint32_t m = 0;
    // Stopping at 31 keeps the count within its five bits; when more weights are set, the lowest
    // indices are the ones kept.
    for (int i = 0; pMorphNormalized != nullptr && i < NUM_BIPED_MORPHS && m < BIPED_PACKET_MAX_MORPHS; ++i) {
        if (pMorphNormalized[i] == 0.0f)
            continue;
        w.U16(static_cast<uint32_t>(i));
        w.U16(static_cast<uint16_t>(FloatToFixed_10_6(pMorphNormalized[i])));
        ++m;
    }
    cDBByteWriter header(start);
    header.U32((n << kAnimCountShift) | (m << kMorphCountShift));
    return static_cast<int>(4 + 8 * n + 4 * m);
}

// Everything is read into a local packet and copied out only after the last check, which is what
// leaves out untouched on failure.
bool DecodeBipedPacket(const uint8_t* in, unsigned int size, tBipedReplayPacket& out)
{
    if (in == nullptr || size < BIPED_POSITION_PACKET_SIZE + 4)
        return false;
    cDBByteReader r(in);
    tBipedReplayPacket p{};
    p.x = r.S16();
    p.y = r.S16();
    p.uDrawAttributes = r.U32();
    p.uOtherAttributes = r.U32();
    p.aTheta = r.U16();
    p.aHeadTilt = r.U16();
    p.aHeadSpin = r.U16();
    r.Skip(2);
    const uint32_t header = r.U32();
    if (header & ~kHeaderUsedBits)
        return false;
    p.nNumAnims = static_cast<int>((header >> kAnimCountShift) & 15u);
    p.nNumMorphs = static_cast<int>((header >> kMorphCountShift) & 31u);
    // The count field can say up to 15, so it is held against the size of aSlots before the loop
    // fills it. The morph count needs no such test, as five bits reach just the 31 entries of
    // aMorphs.
    if (p.nNumAnims > NUM_BIPED_ANIMATIONS)
        return false;
    // Two slots and three morphs must come to 20 + 4 + 16 + 12 = 52 bytes, so the loops below
    // cannot read past the packet.
    if (size != BIPED_POSITION_PACKET_SIZE + 4 + 8u * static_cast<unsigned>(p.nNumAnims) +
                    4u * static_cast<unsigned>(p.nNumMorphs))
        return false;
    for (int i = 0; i < p.nNumAnims; ++i) {
        p.aSlots[i].uAnimRow = r.U32();
        p.aSlots[i].fTvalue = r.S16();
        p.aSlots[i].fBlendRiser = r.S16();
    }
    for (int i = 0; i < p.nNumMorphs; ++i) {
        p.aMorphs[i].uIndex = r.U16();
        p.aMorphs[i].fWeight = r.S16();
        if (p.aMorphs[i].uIndex >= NUM_BIPED_MORPHS)
            return false;
    }
    out = p;
    return true;
}

int LoadBipedPacketSlots(tDrawableBiped& biped, const tBipedReplayPacket& packet)
{
    const int build = static_cast<int>((packet.uOtherAttributes >> 6) & 3u);
    int active = 0;
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i) {
        tAnimation* a = biped.pAnimations[i];
        if (a == nullptr)
            continue;
        // Cleared before the tests, so that whichever of them skips the slot leaves it inactive.
        a->bActive = 0;
        // The decoder passes row numbers unchecked; this bound has to come before pAnimList is
        // indexed.
        if (i >= packet.nNumAnims || packet.aSlots[i].uAnimRow >= static_cast<uint32_t>(tAnimController::NUM_ANIMS))
            continue;
        tAnimInfo* info = gAnimController.pAnimList[packet.aSlots[i].uAnimRow];
        if (info == nullptr)
            continue;
        a->pAnimInfo = info;
        // Build 1 takes the _L data and build 2 the _S data; 0 and 3 fall back to the plain set.
        a->pAASQActive = build == 1 ? info->pAASQ_L : build == 2 ? info->pAASQ_S : info->pAASQ;
        a->fTvalue = FixedToFloat_10_6(packet.aSlots[i].fTvalue);
        a->fBlendRiser = FixedToFloat_10_6(packet.aSlots[i].fBlendRiser);
        a->bActive = 1;
        ++active;
    }
    return active;
}
