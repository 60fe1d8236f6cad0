// The bank header file (".msh"): a 12-byte head and one 52-byte patch
// record per channel of each sound, then MSHPad bytes of padding. The
// driver reads it into its patch table; the test-disc builder writes it
// with the same definitions.
#pragma once

#include <cstdint>
#include <vector>

constexpr int SOUND_PATCH_NAME_SIZE = 32;
constexpr int SOUND_MSH_HEAD_SIZE = 12;
constexpr int SOUND_PATCH_RECORD_SIZE = 52;

struct SOUND_MSH_HEADER {
    uint32_t MSHSize;          // not read
    uint32_t MSHPad;           // padding bytes at the end of the file
    uint32_t NumberOfSamples;  // patch records
};
static_assert(sizeof(SOUND_MSH_HEADER) == SOUND_MSH_HEAD_SIZE);

// One channel of a sound. A sound of n channels is n consecutive records of
// the same name with channel indices 0 to n - 1 in bits 4-7 of LoopChannel;
// bit 0 is the loop flag. The driver also keeps its chain list in these
// records (file name, rate, volume, offset, play size in Reserved).
struct SOUND_PATCH_INFO {
    char Name[SOUND_PATCH_NAME_SIZE];
    int8_t Pan;
    uint8_t LoopChannel;
    uint16_t Pitch;         // Hz
    uint16_t Volume;        // 0 to 0x3FFF
    uint16_t EffectVolume;  // non-zero: routed to the effect unit
    uint32_t Offset;        // in the body file; an absolute sound-memory address once loaded
    uint32_t ADSR;          // 0: the default envelope
    uint32_t Reserved;
};
static_assert(sizeof(SOUND_PATCH_INFO) == SOUND_PATCH_RECORD_SIZE);

// Reads the head of a header image. False when the image is shorter than
// the head.
bool bSnd_ReadBankHead(const uint8_t* data, int size, SOUND_MSH_HEADER* head);
// Reads the NumberOfSamples patch records of a header image into records.
// Returns the count, or -1 when the head is short, the count is above
// capacity, or the records do not fit in the (size - 12 - MSHPad) bytes
// between the head and the padding. A record's name is cut to end inside
// its 32 characters.
int bSnd_ReadBankPatches(const uint8_t* data, int size, SOUND_PATCH_INFO* records, int capacity);
// The header image of the records, with pad bytes of padding.
std::vector<uint8_t> bSnd_WriteBankHeader(const SOUND_PATCH_INFO* records, int count, uint32_t pad);
