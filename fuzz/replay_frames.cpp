// Replay frames: arbitrary bytes laid in the data area of a small replay
// ring as one stored frame (header, packets, markers), its packets walked
// and each decoded by both coders. The walker must stay inside the ring's
// block and the decoders inside the packet buffer, whatever the counts say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Global/src/replay/ReplayBuffer.h"

namespace {
// Keeps the decoded bytes from being optimised away.
volatile unsigned gTouched;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cReplayBuffer* buffer = [] {
        cReplayBuffer* b = new cReplayBuffer;
        b->InitBuffer(4096 + nReplaySlackBytes);
        return b;
    }();
    if (buffer->mpData == nullptr || size < sizeof(tFrameHeader))
        return 0;
    const size_t block = buffer->mnSize + nReplaySlackBytes;
    std::memset(buffer->mpData, 0, block);
    std::memcpy(buffer->mpData, data, size < block ? size : block);
    tFrameHeader* frame = reinterpret_cast<tFrameHeader*>(buffer->mpData);
    // A finished frame, so that its packets are read.
    if (frame->mpNext == nReplayNullLink)
        frame->mpNext = 0;
    cPacketWalker walker(buffer, frame);
    unsigned touched = 0;
    tPacketBuffer out{};
    while (const tPacketHeader* header = walker.GetNextPacketHeader()) {
        for (bool huffman : {false, true}) {
            buffer->DecodePacket(header, walker.mpCurData, huffman, &out);
            touched += out.uSize;
            for (unsigned i = 0; i < out.uSize; ++i)
                touched += out.aData[i];
        }
    }
    gTouched = touched;
    return 0;
}
