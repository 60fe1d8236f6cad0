// The checksum of a text: CRC-32 with the polynomial 0x04C11DB7, most
// significant bit first, starting at 0xFFFFFFFF, with no final inversion.
#pragma once

extern const unsigned int NETRUNTIME_CRC32TABLE[256];

class cCRCChecksum {
public:
    // 0 for a null text, 0xFFFFFFFF for the empty one.
    static unsigned int StringToCrc32(const char* text);
};
