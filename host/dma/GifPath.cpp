#include "host/dma/GifPath.h"

#include <cstring>
#include <vector>

#include "host/dma/DmaInternal.h"
#include "host/gs/GsSynthesizer.h"

namespace {

void sendToGs(const void* qwords, int qwc, int path) { gsGifTransfer(qwords, qwc, path); }

GifSink gSink = sendToGs;

// The start of a tag whose data has not all arrived: the tag and the data
// so far, and how many quadwords the whole unit has.
struct PathState {
    std::vector<uint8_t> pending;
    size_t unitQuadwords = 0;
};

PathState gPaths[4];

PathState& pathState(int path) { return gPaths[(path >= 1 && path <= 3) ? path : 0]; }

// The GS takes an int count; very long runs of whole tags go in pieces that
// still end on tag boundaries.
void sinkWholeTags(const uint8_t* data, size_t qwc, int path)
{
    constexpr size_t kMaxCall = 1u << 30;
    if (qwc <= kMaxCall) {
        gSink(data, static_cast<int>(qwc), path);
        return;
    }
    while (qwc > 0) {
        size_t run = 0;
        while (run < qwc) {
            uint64_t tag;
            std::memcpy(&tag, data + run * 16, 8);
            size_t unit = 1 + gifTagDataQuadwords(tag);
            if (run > 0 && run + unit > kMaxCall)
                break;
            run += unit;
        }
        gSink(data, static_cast<int>(run), path);
        data += run * 16;
        qwc -= run;
    }
}

} // namespace

size_t gifTagDataQuadwords(uint64_t tagLow)
{
    size_t nloop = tagLow & 0x7FFFu;
    unsigned flg = static_cast<unsigned>(tagLow >> 58) & 3u;
    size_t nreg = static_cast<size_t>(tagLow >> 60) & 0xFu;
    if (nreg == 0)
        nreg = 16;
    switch (flg) {
    case 0: // PACKED: one quadword per register
        return nloop * nreg;
    case 1: // REGLIST: one doubleword per register, padded to a quadword
        return (nloop * nreg + 1) / 2;
    default: // IMAGE (and the disabled code, which behaves as IMAGE)
        return nloop;
    }
}

void gifPathSend(int path, const void* qwords, size_t qwc)
{
    PathState& state = pathState(path);
    const uint8_t* data = static_cast<const uint8_t*>(qwords);

    if (!state.pending.empty()) {
        size_t have = state.pending.size() / 16;
        size_t take = state.unitQuadwords - have;
        if (take > qwc)
            take = qwc;
        // The GS takes a tag's data in pieces on PATH2 and PATH3: once the
        // rest has come, what was kept goes first and the rest straight
        // from the caller's memory after it, not copied behind it (a
        // texture's texels are most of a split tag). The GS still sees the
        // tag only whole. A test's receiver gets it in one piece.
        const bool complete = have + take == state.unitQuadwords;
        if (complete && gSink == sendToGs && path != GIF_PATH1) {
            gSink(state.pending.data(), static_cast<int>(have), path);
            gSink(data, static_cast<int>(take), path);
        } else {
            state.pending.insert(state.pending.end(), data, data + take * 16);
            if (!complete)
                return;
            gSink(state.pending.data(), static_cast<int>(state.unitQuadwords), path);
        }
        data += take * 16;
        qwc -= take;
        state.pending.clear();
        state.unitQuadwords = 0;
    }

    // Whole tags go to the GS straight from the caller's memory.
    size_t whole = 0;
    size_t unit = 0;
    while (whole < qwc) {
        uint64_t tag;
        std::memcpy(&tag, data + whole * 16, 8);
        unit = 1 + gifTagDataQuadwords(tag);
        if (whole + unit > qwc)
            break;
        whole += unit;
    }
    if (whole > 0)
        sinkWholeTags(data, whole, path);
    if (whole < qwc) {
        state.pending.assign(data + whole * 16, data + qwc * 16);
        state.unitQuadwords = unit;
    }
}

bool gifPathEndTransfer(int path, const char* transfer)
{
    PathState& state = pathState(path);
    if (state.pending.empty()) {
        // The GS only ever saw whole tags, so its path ends clean too.
        if (gSink == sendToGs)
            gsGifEndOfList(path);
        return true;
    }
    uint64_t tag;
    std::memcpy(&tag, state.pending.data(), 8);
    dmaFault("%s: a GIF tag (%016llx) on path %d needs %zu quadwords of data but the transfer ended after %zu; "
             "the tag was dropped",
             transfer, static_cast<unsigned long long>(tag), path, state.unitQuadwords - 1,
             state.pending.size() / 16 - 1);
    state.pending.clear();
    state.unitQuadwords = 0;
    return false;
}

void gifPathDrop(int path)
{
    PathState& state = pathState(path);
    state.pending.clear();
    state.unitQuadwords = 0;
}

void gifPathReset()
{
    for (PathState& state : gPaths) {
        state.pending.clear();
        state.unitQuadwords = 0;
    }
}

GifSink gifPathSetSink(GifSink sink)
{
    GifSink previous = gSink;
    gSink = sink ? sink : sendToGs;
    return previous == sendToGs ? nullptr : previous;
}
