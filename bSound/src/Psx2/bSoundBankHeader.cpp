/*
 * Converts between the bytes of a bank header and patch records, one field at a time, so the
 * file's little-endian order does not depend on the host. The reader decodes the head, tests the
 * record count against the caller's capacity and the bytes present, and only then fills records.
 * The writer emits the same fields in the same order, so the two must change together.
 */
#include "bSound/src/Psx2/bSoundBankHeader.h"
#include "bWare/inc/bBytes.h"

#include <cstring>

namespace {


void Write16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Write32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

bool bSnd_ReadBankHead(const uint8_t* data, int size, SOUND_MSH_HEADER* head)
{
    if (!data || size < SOUND_MSH_HEAD_SIZE)
        return false;
    head->MSHSize = bLoad32(data);
    head->MSHPad = bLoad32(data + 4);
    head->NumberOfSamples = bLoad32(data + 8);
    return true;
}

int bSnd_ReadBankPatches(const uint8_t* data, int size, SOUND_PATCH_INFO* records, int capacity)
{
    SOUND_MSH_HEADER head;
    if (!bSnd_ReadBankHead(data, size, &head))
        return -1;
    // Cannot go below zero, because the head check has refused sizes under 12. A 168-byte image
    // without padding leaves 156 bytes, room for exactly three records.
    const uint64_t room = static_cast<uint64_t>(size) - SOUND_MSH_HEAD_SIZE;
    if (head.MSHPad > room)
        return -1;
    const uint64_t recordBytes = room - head.MSHPad;
    // A negative capacity counts as zero, so only an empty bank passes. Both tests come before the
    // first record is written, so a refusal leaves records untouched.
    if (head.NumberOfSamples > static_cast<uint64_t>(capacity < 0 ? 0 : capacity) ||
        uint64_t(head.NumberOfSamples) * SOUND_PATCH_RECORD_SIZE > recordBytes)
        return -1;
    const int count = static_cast<int>(head.NumberOfSamples);
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = data + SOUND_MSH_HEAD_SIZE + i * SOUND_PATCH_RECORD_SIZE;
        SOUND_PATCH_INFO& r = records[i];
        std::memcpy(r.Name, p, SOUND_PATCH_NAME_SIZE);
        // A name that fills all 32 bytes loses its last character to the terminator.
        r.Name[SOUND_PATCH_NAME_SIZE - 1] = '\0';
        r.Pan = static_cast<int8_t>(p[32]);
        r.LoopChannel = p[33];
        r.Pitch = bLoad16(p + 34);
        r.Volume = bLoad16(p + 36);
        r.EffectVolume = bLoad16(p + 38);
        r.Offset = bLoad32(p + 40);
        r.ADSR = bLoad32(p + 44);
        r.Reserved = bLoad32(p + 48);
    }
    return count;
}

std::vector<uint8_t> bSnd_WriteBankHeader(const SOUND_PATCH_INFO* records, int count, uint32_t pad)
{
    std::vector<uint8_t> out;
    const uint32_t total = SOUND_MSH_HEAD_SIZE + count * SOUND_PATCH_RECORD_SIZE + pad;
    out.reserve(total);
    Write32(out, total);
    Write32(out, pad);
    Write32(out, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const SOUND_PATCH_INFO& r = records[i];
        out.insert(out.end(), r.Name, r.Name + SOUND_PATCH_NAME_SIZE);
        out.push_back(static_cast<uint8_t>(r.Pan));
        out.push_back(r.LoopChannel);
        Write16(out, r.Pitch);
        Write16(out, r.Volume);
        Write16(out, r.EffectVolume);
        Write32(out, r.Offset);
        Write32(out, r.ADSR);
        Write32(out, r.Reserved);
    }
    // Appends the padding as zeros: two records with pad 4 make 12 + 104 + 4 = 120 bytes.
    out.resize(total, 0);
    return out;
}
