// The frame record's packing: the 36 bytes cut into groups of 8 (the last
// of 4), each sent as a flag byte and the bytes that changed since the
// previous record from the same console.
#pragma once

class cTXDeltaCompressor {
public:
    static constexpr int kRecordSize = 36;
    static constexpr int kGroupSize = 8;
    static constexpr int kGroups = (kRecordSize + kGroupSize - 1) / kGroupSize;
    static constexpr int kMaxPacked = kRecordSize + kGroups;

    // Packs one record into at most 41 bytes; `size` gets the length.
    void Pack(char* output, int& size, const char* input);

    int m_nSize = kRecordSize;
    unsigned char m_pPreviousPacked[kRecordSize] = {};
};

class cRXDeltaCompressor {
public:
    // Applies a packed record to the previous one and copies the 36 bytes
    // out. 1 when the packed bytes were exactly one record's; 0 when bytes
    // were missing or left over (the previous record then holds what could
    // be read).
    int Unpack(char* output, const char* input, int size);

    int m_nSize = cTXDeltaCompressor::kRecordSize;
    unsigned char m_pPreviousUnpacked[cTXDeltaCompressor::kRecordSize] = {};
};
