/*
 * Turns fixed-size records into flag bytes plus changed bytes, and back again. Each side keeps the
 * last record it handled, and the two copies must agree, so records have to be unpacked in the
 * order they were packed, with none skipped. Both sides start from all zeros.
 */
#include "psx2/src/dunmarnet/DeltaCompressor.h"

#include <cstring>

void cTXDeltaCompressor::Pack(char* output, int& size, const char* input)
{
    int at = 0;
    for (int group = 0; group < kRecordSize; group += kGroupSize) {
        // The flag byte's place is reserved before the group's changes are known. If only bytes 0
        // and 3 changed, the flags are 0x09 and the group takes three bytes.
        const int flagAt = at++;
        unsigned char flags = 0;
        for (int k = 0; k < kGroupSize && group + k < kRecordSize; ++k) {
            const unsigned char byte = static_cast<unsigned char>(input[group + k]);
            if (byte != m_pPreviousPacked[group + k]) {
                flags = static_cast<unsigned char>(flags | (1u << k));
                output[at++] = static_cast<char>(byte);
            }
            m_pPreviousPacked[group + k] = byte;
        }
        output[flagAt] = static_cast<char>(flags);
    }
    size = at;
}

int cRXDeltaCompressor::Unpack(char* output, const char* input, int size)
{
    int at = 0;
    bool complete = true;
    for (int group = 0; group < cTXDeltaCompressor::kRecordSize; group += cTXDeltaCompressor::kGroupSize) {
        if (at >= size) {
            complete = false;
            break;
        }
        const unsigned char flags = static_cast<unsigned char>(input[at++]);
        for (int k = 0; k < cTXDeltaCompressor::kGroupSize && group + k < cTXDeltaCompressor::kRecordSize; ++k) {
            if (!(flags & (1u << k)))
                continue;
            if (at >= size) {
                complete = false;
                break;
            }
            // A byte whose flag is clear keeps its value from the previous record.
            m_pPreviousUnpacked[group + k] = static_cast<unsigned char>(input[at++]);
        }
        // Flags for positions past the record's end are bytes that belong
        // to no position.
        if (group + cTXDeltaCompressor::kGroupSize > cTXDeltaCompressor::kRecordSize &&
            (flags >> (cTXDeltaCompressor::kRecordSize - group)) != 0)
            complete = false;
        if (!complete)
            break;
    }
    if (at != size)
        complete = false;
    std::memcpy(output, m_pPreviousUnpacked, sizeof m_pPreviousUnpacked);
    return complete ? 1 : 0;
}
