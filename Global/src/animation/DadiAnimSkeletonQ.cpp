/*
 * Samples keyed skeleton animations: it finds the keys around a position, decodes them and blends
 * between them. Locate turns a frame into a key index and a weight for both the joint and the root
 * samplers. The joint samplers read the object's own position and answer in the shared cSJLQ and
 * cSJLT, so a caller must use or copy one result before asking for the next joint.
 * UpdateStreamCounter moves a streamed animation from block to block, with Locked as the
 * handshake.
 */
#include "Global/src/animation/DadiAnimSkeletonQ.h"

#include <cmath>

cSkeletonJointListQ cSJLQ;
cSkeletonJointListT cSJLT;

namespace {

// Sign extension of a 12-bit component.
constexpr int HighBit[2] = {0, 0xF000};
constexpr float kKeyScale = 0.00048828125f;   // 1 / 2048: 11 fractional bits

float Component(unsigned bits12)
{
    // Bit 11 is the sign: 0x800 becomes 0xF800, which is -2048 and gives -1.0, while 0x7FF stays
    // 2047 and gives about 0.9995.
    const int16_t v = static_cast<int16_t>(bits12 | HighBit[(bits12 >> 11) & 1]);
    return static_cast<float>(v) * kKeyScale;
}

// Where a fractional frame falls in a track of count keys: key i and the
// weight of key i + 1. A frame past the track (or before it) is held on its
// last (first) key, so no frame reads outside the track.
struct TrackPosition {
    uint32_t i;
    float w;       // 0 on a whole frame: key i unchanged
};

// Needs a count of at least 1, because count - 1 is unsigned. With 10 keys, frame 2.25 gives key 2
// with weight 0.25, and frame 9 or later gives key 9 with weight 0. A weight above 0 therefore
// means key i + 1 exists, which the samplers rely on.
TrackPosition Locate(float f, uint32_t count)
{
    // The negated test also sends a NaN frame to the first key, before it can reach the integer
    // cast.
    if (!(f > 0.0f))
        return {0, 0.0f};
    const float last = static_cast<float>(count - 1);
    if (f >= last)
        return {count - 1, 0.0f};
    const uint32_t i = static_cast<uint32_t>(f);
    return {i, f - static_cast<float>(i)};
}

// Keys a track needs so that every frame of the animation reads inside it.
uint64_t KeysNeeded(const DadiAnimSkeletonQ& a)
{
    if (a.Streamed == 1)
        return a.KeysPerChunk;
    // An end of 29.5 needs keys 0 to 30, so 31 of them.
    return static_cast<uint64_t>(std::ceil(a.Interval.end)) + 1;
}

} // namespace

void BuildQuaternion(arQUATERNION* out, const cSkeletonJointListCQ* key)
{
    // Going through uint16_t keeps the sign of a negative field out of the shifted nibbles.
    const unsigned ri = static_cast<uint16_t>(key->ri);
    const unsigned rj = static_cast<uint16_t>(key->rj);
    const unsigned rk = static_cast<uint16_t>(key->rk);
    // ri supplies the top nibble of r and rk the lowest: 0x7000, 0xF000, 0xF000 give r = 0x7FF and
    // zero for i, j and k.
    const unsigned r = ((ri >> 12) << 8) | ((rj >> 12) << 4) | (rk >> 12);
    out->r = Component(r);
    out->i = Component(ri & 0xFFF);
    out->j = Component(rj & 0xFFF);
    out->k = Component(rk & 0xFFF);
}

cSkeletonJointListQ* DadiAnimSkeletonQ::GetJointDataQ(unsigned joint)
{
    const cSkeletonJointListCQ* keys =
        (joint < NumJoints && pSkeletonJointDataCQ && NumRotKeys) ? pSkeletonJointDataCQ[joint] : nullptr;
    const uint32_t count = keys ? NumRotKeys[joint] : 0;
    if (count == 0) {
        cSJLQ.q = {1.0f, 0.0f, 0.0f, 0.0f};
        return &cSJLQ;
    }
    if (count == 1) {
        BuildQuaternion(&cSJLQ.q, &keys[0]);
        return &cSJLQ;
    }
    const TrackPosition p = Locate(Streamed == 1 ? StreamCounter : ObjectCurrentFrame, count);
    if (p.w == 0.0f) {
        BuildQuaternion(&cSJLQ.q, &keys[p.i]);
        return &cSJLQ;
    }
    arQUATERNION a, b;
    BuildQuaternion(&a, &keys[p.i]);
    BuildQuaternion(&b, &keys[p.i + 1]);
    QuaternionSphericalLinearInterpolate(&cSJLQ.q, &a, &b, p.w);
    return &cSJLQ;
}

cSkeletonJointListT* DadiAnimSkeletonQ::GetJointDataT(unsigned joint)
{
    const cSkeletonJointListT* keys =
        (joint < NumJoints && pSkeletonJointDataT && NumTransKeys) ? pSkeletonJointDataT[joint] : nullptr;
    const uint32_t count = keys ? NumTransKeys[joint] : 0;
    if (count == 0) {
        cSJLT.t = bVector3(0.0f, 0.0f, 0.0f);
        return &cSJLT;
    }
    const TrackPosition p = count == 1 ? TrackPosition{0, 0.0f}
                                       : Locate(Streamed == 1 ? StreamCounter : ObjectCurrentFrame, count);
    const bVector3& a = keys[p.i].t;
    if (p.w == 0.0f) {
        cSJLT.t = a;
        return &cSJLT;
    }
    const bVector3& b = keys[p.i + 1].t;
    cSJLT.t = bVector3(a.x + p.w * (b.x - a.x), a.y + p.w * (b.y - a.y), a.z + p.w * (b.z - a.z));
    return &cSJLT;
}

void DadiAnimSkeletonQ::GetRootTranslation(bVector2* out, float f)
{
    if (!pRootTranslation || NumRootTranslationKeys == 0) {
        *out = bVector2(0.0f, 0.0f);
        return;
    }
    const TrackPosition p = Locate(f, NumRootTranslationKeys);
    const bVector2 a = pRootTranslation[p.i];
    if (p.w == 0.0f) {
        *out = a;
        return;
    }
    const bVector2 b = pRootTranslation[p.i + 1];
    *out = bVector2(a.x + p.w * (b.x - a.x), a.y + p.w * (b.y - a.y));
}

void DadiAnimSkeletonQ::GetRootRotation(unsigned short* out, float f)
{
    if (!pRootRotation || NumRootRotationKeys == 0) {
        *out = 0;
        return;
    }
    const TrackPosition p = Locate(f, NumRootRotationKeys);
    const int a = pRootRotation[p.i];
    if (p.w == 0.0f) {
        *out = static_cast<unsigned short>(a);
        return;
    }
    // The shorter way round: a heading crossing 0 must not swing back
    // through half a turn.
    int d = static_cast<int>(pRootRotation[p.i + 1]) - a;
    // A full turn is 65536. From 65000 to 500 the difference of -64500 becomes 1036, so weight
    // 0.75 gives 65777, which the final casts wrap to 241.
    if (d >= 32769)
        d -= 65536;
    else if (d < -32768)
        d += 65536;
    const float heading = static_cast<float>(a) + p.w * static_cast<float>(d);
    *out = static_cast<unsigned short>(static_cast<int>(heading));
}

int DadiAnimSkeletonQ::GetChannelValue(unsigned id, float from, float to, int* values, int* params1, int* params2,
                                       int max)
{
    int copied = 0;
    if (!pChannel || max <= 0)
        return 0;
    for (uint32_t c = 0; c < NumChannels; ++c) {
        const AnimChannel* channel = pChannel[c];
        if (!channel || channel->id != id || channel->numKeys == 0 || !channel->pChannelData)
            continue;
        for (uint32_t k = 0; k < channel->numKeys; ++k) {
            const AnimChannelData& key = channel->pChannelData[k];
            // The window is open at its start, so (4, 5] followed by (5, 6] reports a key at frame
            // 5 once. A key at frame 0 would fall in no window starting at 0, hence the extra
            // case.
            const bool after = key.frame > from || (from == 0.0f && key.frame == 0.0f);
            if (!after || !(key.frame <= to))
                continue;
            if (values)
                values[copied] = key.value;
            if (params1)
                params1[copied] = key.param1;
            if (params2)
                params2[copied] = key.param2;
            if (++copied == max)
                return copied;
        }
    }
    return copied;
}

bool DadiAnimSkeletonQ::UpdateStreamCounter(float dt)
{
    // The last position of a block counts as the first of the next. With 16 keys the limit is 15,
    // so 14.75 + 0.5 steps on to 0.25 in the new block.
    const float limit = static_cast<float>(KeysPerChunk) - 1.0f;
    const float next = StreamCounter + dt;
    if (next < limit) {
        StreamCounter = next;
        return false;
    }
    // Hold at the end of the block until the loader has delivered the next.
    if (Locked != 0)
        return false;
    StreamCounter = next - limit;
    for (uint32_t j = 0; j < NumJoints; ++j) {
        if (pSkeletonJointDataCQ && pNextSkeletonJointDataCQ)
            pSkeletonJointDataCQ[j] = pNextSkeletonJointDataCQ[j];
        if (pSkeletonJointDataT && pNextSkeletonJointDataT)
            pSkeletonJointDataT[j] = pNextSkeletonJointDataT[j];
    }
    // The delivered block is now in use, so the next step has to wait until Locked is cleared
    // again.
    Locked = 1;
    return true;
}

bool DadiAnimSkeletonQ::KeysCoverInterval() const
{
    // Also rejects NaN. This must come before KeysNeeded, which casts the end to an integer.
    if (!(Interval.end >= 0.0f) || Interval.end > 1.0e6f)
        return false;
    if (NumJoints && (!NumRotKeys || !NumTransKeys || !pSkeletonJointDataCQ || !pSkeletonJointDataT))
        return false;
    const uint64_t needed = KeysNeeded(*this);
    auto trackCovers = [needed](uint32_t count, const void* keys) {
        return count == 0 || (keys && (count == 1 || count >= needed));
    };
    for (uint32_t j = 0; j < NumJoints; ++j) {
        // A joint must have a rotation key but may lack translation keys, since GetJointDataT then
        // gives the origin.
        if (NumRotKeys[j] == 0 || !trackCovers(NumRotKeys[j], pSkeletonJointDataCQ[j]))
            return false;
        if (!trackCovers(NumTransKeys[j], pSkeletonJointDataT[j]))
            return false;
    }
    // The root tracks run over the whole animation, streamed or not.
    const uint64_t frames = static_cast<uint64_t>(std::ceil(Interval.end)) + 1;
    // Unlike a joint track, a single key does not pass as a constant here: an end of 30 asks for
    // 31 keys.
    if (NumRootRotationKeys && NumRootRotationKeys < frames)
        return false;
    if (NumRootTranslationKeys && NumRootTranslationKeys < frames)
        return false;
    return true;
}
