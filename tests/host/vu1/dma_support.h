// Helpers for the DMA, VIF1 and VU1 tests: a quadword buffer registered for
// DMA that chains are written into, a recorder of what reaches the GIF, and
// a counter of warnings printed while a test step runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/dma/Dma.h"
#include "host/dma/GifPath.h"
#include "host/gs/libgraph.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1.h"

namespace dmatest {

// Registered, 64-byte aligned memory that tests append quadwords to.
class DmaBuffer {
public:
    explicit DmaBuffer(size_t quadwords, const char* name = "test buffer")
        : capacity_(quadwords),
          words_(static_cast<uint32_t*>(std::aligned_alloc(64, (quadwords * 16 + 63) / 64 * 64)))
    {
        std::memset(words_, 0, quadwords * 16);
        base_ = dmaRegisterMemory(words_, quadwords * 16, name);
    }
    ~DmaBuffer()
    {
        dmaUnregisterMemory(words_);
        std::free(words_);
    }
    DmaBuffer(const DmaBuffer&) = delete;
    DmaBuffer& operator=(const DmaBuffer&) = delete;

    uint32_t base() const { return base_; }
    // DMA address of quadword `index`.
    uint32_t address(size_t index) const { return base_ + static_cast<uint32_t>(index * 16); }
    size_t size() const { return used_; }
    uint32_t* at(size_t index) { return words_ + index * 4; }

    size_t qword(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        EXPECT_LT(used_, capacity_);
        uint32_t* q = at(used_);
        q[0] = a, q[1] = b, q[2] = c, q[3] = d;
        return used_++;
    }
    size_t qword64(uint64_t lo, uint64_t hi)
    {
        return qword(uint32_t(lo), uint32_t(lo >> 32), uint32_t(hi), uint32_t(hi >> 32));
    }
    // A tag with two VIF codes in its upper half.
    size_t tag(DmaTagId id, uint32_t qwc, uint32_t address, uint32_t vif0 = 0, uint32_t vif1 = 0, bool irq = false)
    {
        uint64_t t = dmaTag(id, qwc, address, irq);
        return qword(uint32_t(t), uint32_t(t >> 32), vif0, vif1);
    }
    // Words, padded with zeros (VIF NOPs) to a whole quadword.
    size_t words(const std::vector<uint32_t>& w)
    {
        size_t first = used_;
        for (size_t i = 0; i < w.size(); i += 4)
            qword(w[i], i + 1 < w.size() ? w[i + 1] : 0, i + 2 < w.size() ? w[i + 2] : 0,
                  i + 3 < w.size() ? w[i + 3] : 0);
        return first;
    }

private:
    size_t capacity_;
    uint32_t* words_;
    uint32_t base_ = 0;
    size_t used_ = 0;
};

// What reached the GS, per call.
struct GifCall {
    int path;
    std::vector<uint64_t> qwords; // two 64-bit halves per quadword
};

inline std::vector<GifCall>& gifCalls()
{
    static std::vector<GifCall> calls;
    return calls;
}

inline void recordGif(const void* qwords, int qwc, int path)
{
    const uint64_t* q = static_cast<const uint64_t*>(qwords);
    gifCalls().push_back(GifCall{path, std::vector<uint64_t>(q, q + size_t(qwc) * 2)});
}

// A program's run against the plain formulas run after it: the VU data
// memory and the packets saved after the program must be what the plain
// formulas left in `memory` and recorded since.
inline ::testing::AssertionResult SameAsPlainRun(const std::vector<uint32_t>& program,
                                                 const std::vector<GifCall>& programPackets, const uint32_t* memory)
{
    for (size_t w = 0; w < program.size(); ++w)
        if (program[w] != memory[w])
            return ::testing::AssertionFailure() << "quadword " << w / 4 << " word " << w % 4 << ": program "
                                                 << program[w] << ", plain " << memory[w];
    if (programPackets.size() != gifCalls().size())
        return ::testing::AssertionFailure() << programPackets.size() << " packets from the program, "
                                             << gifCalls().size() << " plain";
    for (size_t p = 0; p < programPackets.size(); ++p)
        if (programPackets[p].qwords != gifCalls()[p].qwords)
            return ::testing::AssertionFailure() << "packet " << p << " differs";
    return ::testing::AssertionSuccess();
}

// All recorded quadwords of a path, in order, as their low halves.
inline std::vector<uint64_t> lowHalves(int path)
{
    std::vector<uint64_t> out;
    for (const GifCall& call : gifCalls())
        if (call.path == path)
            for (size_t i = 0; i < call.qwords.size(); i += 2)
                out.push_back(call.qwords[i]);
    return out;
}

// The upper halves of a path's quadwords: the tests put a marker there.
inline std::vector<uint64_t> highHalves(int path)
{
    std::vector<uint64_t> out;
    for (const GifCall& call : gifCalls())
        if (call.path == path)
            for (size_t i = 1; i < call.qwords.size(); i += 2)
                out.push_back(call.qwords[i]);
    return out;
}

// Resets the machine before each test and records GIF output instead of
// drawing.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dmaReset();
        gifCalls().clear();
        gifPathSetSink(recordGif);
    }
    void TearDown() override
    {
        gifPathSetSink(nullptr);
        dmaReset();
    }
};

// A GIF tag: NLOOP, EOP, FLG, NREG (PRE/PRIM unused here).
constexpr uint64_t gifTag(uint32_t nloop, bool eop, int flg, int nreg) { return gsGifTag(nloop, eop, flg, nreg); }

// Runs `step` and returns the lines it printed to the error stream that are
// graphics reports.
template <typename Step>
int countReports(Step step, std::string* text = nullptr)
{
    ::testing::internal::CaptureStderr();
    step();
    std::string err = ::testing::internal::GetCapturedStderr();
    if (text)
        *text = err;
    int lines = 0;
    for (size_t at = err.find("krexpro: graphics:"); at != std::string::npos;
         at = err.find("krexpro: graphics:", at + 1))
        ++lines;
    return lines;
}

inline uint32_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace dmatest
