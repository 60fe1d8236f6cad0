/*
 * Expands a compressed item piece by piece, holding input in a small packet ring and copying
 * matches from a window of earlier output. Submit refills the ring before its loop and after each
 * token, and stops when input or room runs short. Its state carries over between calls, so Reset
 * must come before a new item.
 */
#include "Global/src/nis/LZDecomp.h"

#include <cstring>

static_assert(LZDecomp::PACKET_SIZE == 256, "the packet ring wraps with its 8-bit read position");

LZDecomp::LZDecomp()
{
    std::memset(aHistory, 0, sizeof(aHistory));
    std::memset(aPacket, 0, sizeof(aPacket));
    Reset();
}

void LZDecomp::Reset()
{
    HistPos = 0;
    PacketPos = 0;
    PacketBytes = 0;
    Control = 1;
}

unsigned LZDecomp::PreparePacketBuffer(const unsigned char* src, unsigned n)
{
    // One round of Submit uses at most 4 bytes, a control word and a match, so 5 waiting need no
    // refill.
    if (PacketBytes >= 5 || n == 0)
        return 0;
    unsigned take = PACKET_SIZE - PacketBytes;
    if (take > n)
        take = n;
    // Wraps to the first free byte: position 250 with 10 waiting gives 4.
    uint8_t to = static_cast<uint8_t>(PacketPos + PacketBytes);
    for (unsigned i = 0; i < take; ++i)
        aPacket[static_cast<uint8_t>(to + i)] = src[i];
    PacketBytes += take;
    return take;
}

unsigned LZDecomp::Submit(const unsigned char* src, unsigned srcLen, unsigned char* dst, unsigned* count)
{
    unsigned taken = PreparePacketBuffer(src, srcLen);
    if (PacketBytes == 0) {
        *count = 0;
        return taken;
    }

    const unsigned room = *count;
    unsigned written = 0;
    constexpr unsigned mask = HISTORY_SIZE - 1;

    while (PacketBytes > 0 && written < room) {
        if (Control == 1) {
            // A control word is only taken with the first byte of its first
            // token behind it.
            if (PacketBytes < 3)
                break;
            // After sixteen shifts the marker is back at bit 0, leaving 1, which asks for the next
            // word.
            Control = (PacketByte(0) << 8) | PacketByte(1) | 0x10000u;
            ConsumePacket(2);
        }
        if (Control & 1) {
            if (PacketBytes < 2)
                break;
            unsigned b0 = PacketByte(0);
            unsigned b1 = PacketByte(1);
            unsigned length = (b0 & 0x0Fu) + MIN_MATCH;
            // Bytes 0x25 0x10 give length 8 from position 528.
            unsigned from = ((b0 & 0xF0u) << 4) + b1;
            // Leaves before the token is consumed or Control shifted, so the next call decodes the
            // same match.
            if (room - written < length)
                break;
            ConsumePacket(2);
            // Through the window one byte at a time, so that a copy that
            // overlaps the write position repeats the bytes just written.
            for (unsigned i = 0; i < length; ++i) {
                unsigned char c = aHistory[from];
                aHistory[HistPos & mask] = c;
                dst[written++] = c;
                from = (from + 1) & mask;
                HistPos = (HistPos + 1) & mask;
            }
        } else {
            unsigned char c = PacketByte(0);
            ConsumePacket(1);
            aHistory[HistPos & mask] = c;
            HistPos = (HistPos + 1) & mask;
            dst[written++] = c;
        }
        Control >>= 1;
        taken += PreparePacketBuffer(src + taken, srcLen - taken);
    }

    *count = written;
    return taken;
}
