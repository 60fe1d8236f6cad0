// What the front-end renderer hands the Graphics Synthesizer, read back from
// the display list being built: register writes (A+D packets) and the 2-D
// primitives with their corners, texture coordinates and colours. Points
// come back in front-end primitive space (the list's 640-wide mapping and
// its 1/16-pixel fixed point undone), so a test compares them with the
// renderer's own numbers within that precision.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/src/render/VUdb.h"

struct RecordedRegister {
    int reg;
    uint64_t value;
};

struct RecordedVertex {
    float x, y, z;
    float s, t, q;
    uint32_t r, g, b, a;
};

struct RecordedPrimitive {
    uint64_t prim;
    // Corners in the order the renderer gave them (a quad's strip order undone).
    std::vector<RecordedVertex> v;
    bool textured() const { return (prim & 0x10) != 0; }
    uint32_t colour(int i = 0) const { return v[i].a << 24 | v[i].r << 16 | v[i].g << 8 | v[i].b; }
};

struct RecordedList {
    std::vector<RecordedRegister> regs;
    std::vector<RecordedPrimitive> prims;
    // Every register write and primitive in list order: >= 0 indexes regs,
    // < 0 is ~index into prims.
    std::vector<int> order;

    // The value of the last write of `reg`, or -1 when none.
    int64_t Last(int reg) const
    {
        int64_t value = -1;
        for (const RecordedRegister& r : regs)
            if (r.reg == reg)
                value = static_cast<int64_t>(r.value);
        return value;
    }
    std::vector<uint64_t> All(int reg) const
    {
        std::vector<uint64_t> out;
        for (const RecordedRegister& r : regs)
            if (r.reg == reg)
                out.push_back(r.value);
        return out;
    }
};

namespace recorder_detail {

inline uint32_t Word(const uint64_t* q, int i) { return static_cast<uint32_t>(q[i / 2] >> (32 * (i % 2))); }

inline float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The list's front-end mapping: x 1728-2368 lands on 1792-2304.
inline float FrontEndXBack(float x) { return 1728.0f + (x - 1792.0f) / 0.8f; }

}  // namespace recorder_detail

// Reads the CNT blocks from `start` up to CURdbP.
inline RecordedList ReadDisplayList(const uint64_t* start)
{
    using namespace recorder_detail;
    RecordedList out;
    const uint64_t* p = start;
    while (p < CURdbP) {
        const uint32_t qwc = static_cast<uint32_t>(p[0] & 0xFFFF);
        EXPECT_EQ(p[0], dmaTag(DMA_TAG_CNT, qwc, 0)) << "only CNT blocks are expected";
        if (p[0] != dmaTag(DMA_TAG_CNT, qwc, 0))
            break;
        EXPECT_EQ(Word(p, 3), vifCode(VIF_DIRECT, 0, qwc));
        const uint64_t tag = p[2];
        const int loops = static_cast<int>(tag & 0x7FFF);
        const int nRegs = static_cast<int>(tag >> 60);
        const uint64_t regs = p[3];
        const uint64_t* data = p + 4;
        if (nRegs == 1 && regs == 0xE) {
            for (int i = 0; i < loops; ++i, data += 2) {
                out.order.push_back(static_cast<int>(out.regs.size()));
                out.regs.push_back({static_cast<int>(data[1] & 0xFF), data[0]});
            }
        } else {
            RecordedPrimitive prim;
            prim.prim = tag >> 47 & 0x7FF;
            for (int i = 0; i < loops; ++i) {
                RecordedVertex v{};
                v.q = 1.0f;
                for (int k = 0; k < nRegs; ++k, data += 2) {
                    switch (regs >> (4 * k) & 0xF) {
                    case 0x2:
                        v.s = AsFloat(Word(data, 0));
                        v.t = AsFloat(Word(data, 1));
                        v.q = AsFloat(Word(data, 2));
                        break;
                    case 0x1:
                        v.r = Word(data, 0);
                        v.g = Word(data, 1);
                        v.b = Word(data, 2);
                        v.a = Word(data, 3);
                        break;
                    case 0x5:
                        v.x = FrontEndXBack(static_cast<int32_t>(Word(data, 0)) / 16.0f);
                        v.y = static_cast<int32_t>(Word(data, 1)) / 16.0f;
                        v.z = static_cast<float>(Word(data, 2));
                        break;
                    default:
                        ADD_FAILURE() << "unexpected register " << (regs >> (4 * k) & 0xF);
                    }
                }
                prim.v.push_back(v);
            }
            // A quad goes as a strip 0, 1, 3, 2.
            if (prim.v.size() == 4)
                std::swap(prim.v[2], prim.v[3]);
            out.order.push_back(~static_cast<int>(out.prims.size()));
            out.prims.push_back(prim);
        }
        p += 2 + 2 * qwc;
    }
    return out;
}

// Within the list's fixed point: 1/16 pixel, 1/12.8 of a front-end unit in x.
constexpr float kListX = 1.0f / 12.8f;
constexpr float kListY = 1.0f / 16.0f;
