// The streaming LZ format: a compressed item expanded piece by piece as its
// bytes arrive, in constant memory.
//
// A stream is a sequence of 16-bit control words, big-endian, each followed
// by the tokens it describes, bit 0 first: a clear bit is one literal byte, a
// set bit a match of two bytes b0 b1 with length (b0 & 0x0F) + 3 copied from
// the absolute window position ((b0 & 0xF0) << 4) + b1. The window is a
// 4,096-byte ring that every output byte is also written to, starting at
// position 0 for each item, so a stream may only refer to positions it has
// written itself.
#pragma once

#include <cstdint>

class LZDecomp {
public:
    static constexpr unsigned HISTORY_SIZE = 4096;
    static constexpr unsigned PACKET_SIZE = 256;
    static constexpr unsigned MIN_MATCH = 3;
    static constexpr unsigned MAX_MATCH = 18;

    unsigned char aHistory[HISTORY_SIZE];  // the window
    uint32_t HistPos;                      // next write position in the window
    unsigned char aPacket[PACKET_SIZE];    // compressed input not yet decoded
    uint8_t PacketPos;                     // read position in aPacket; wraps at 256
    uint32_t PacketBytes;                  // bytes waiting in aPacket
    uint32_t Control;                      // current control word under a marker bit; 1 = empty

    // The window starts cleared so that a stream that reads positions it has
    // not written gives the same bytes on every run.
    LZDecomp();

    // Starts a new item. The window keeps its contents.
    void Reset();

    // Takes input from src[0, srcLen) as far as the packet ring allows and
    // decodes into dst at most *count bytes. Stores the bytes written in
    // *count and returns the input bytes taken. Taken input that cannot be
    // decoded yet (half a token, a control word without its first token, a
    // match that does not fit in the room left) stays for the next call.
    unsigned Submit(const unsigned char* src, unsigned srcLen, unsigned char* dst, unsigned* count);

    // When fewer than 5 bytes wait and n > 0, copies min(n, 256 - waiting)
    // bytes of src behind the waiting ones and returns that count; otherwise 0.
    unsigned PreparePacketBuffer(const unsigned char* src, unsigned n);

private:
    unsigned char PacketByte(unsigned ahead) const
    {
        return aPacket[static_cast<uint8_t>(PacketPos + ahead)];
    }
    void ConsumePacket(unsigned n)
    {
        PacketPos = static_cast<uint8_t>(PacketPos + n);
        PacketBytes -= n;
    }
};
