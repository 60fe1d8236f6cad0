/*
 * Computes a CRC-32 over C strings, most significant bit first, from a table built at compile time
 * and also exported as a plain array.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/CrcChecksum.h"

#include <array>

namespace {

constexpr std::array<unsigned int, 256> MakeTable()
{
    std::array<unsigned int, 256> table{};
    for (unsigned int i = 0; i < 256; ++i) {
        unsigned int c = i << 24;
        // For entry 1, seven shifts take 0x01000000 to 0x80000000; the eighth drops the top bit
        // and leaves 0x04C11DB7.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<unsigned int, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x04C11DB7u);

}  // namespace

const unsigned int NETRUNTIME_CRC32TABLE[256] = {
#define ROW(n) kTable[n], kTable[n + 1], kTable[n + 2], kTable[n + 3], kTable[n + 4], kTable[n + 5], kTable[n + 6], kTable[n + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),  ROW(64),  ROW(72),  ROW(80),
    ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168),
    ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

unsigned int cCRCChecksum::StringToCrc32(const char* text)
{
    if (!text)
        return 0;
    // There is no final inversion, so an empty string gives 0xFFFFFFFF, which differs from the 0
    // returned for null.
    unsigned int crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        crc = (crc << 8) ^ NETRUNTIME_CRC32TABLE[((crc >> 24) & 0xFFu) ^ *p];
    return crc;
}
