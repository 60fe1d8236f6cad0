// What one display list does, in the order the DMA controller meets it: data
// read where it lies (a program, a model's vertices, a strip) and GS
// registers written through A+D.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/dma/Dma.h"

struct ListEvent {
    bool isRegister = false;
    int tag = 0;              // DMA_TAG_REF or DMA_TAG_REFS for data read in place
    uint32_t address = 0;     // of the data read in place
    uint32_t quadwords = 0;
    int reg = 0;
    uint64_t value = 0;
};

// A+D register writes among quadwords sent on (packed tags whose every
// register descriptor is A+D).
inline void ReadListRegisters(const uint64_t* q, uint32_t qwc, std::vector<ListEvent>* out)
{
    for (uint32_t i = 0; i < qwc; ++i, q += 2) {
        const uint32_t nreg = static_cast<uint32_t>(q[0] >> 60) == 0 ? 16 : static_cast<uint32_t>(q[0] >> 60);
        const uint64_t mask = nreg == 16 ? ~0ull : (1ull << (4 * nreg)) - 1;
        const uint64_t allAD = 0xEEEEEEEEEEEEEEEEull & mask;
        if (((q[0] >> 58) & 3) != 0 || (q[1] & mask) != allAD)
            continue;
        const uint32_t count = static_cast<uint32_t>(q[0] & 0x7FFF) * nreg;
        for (uint32_t k = 0; k < count && i + 1 < qwc; ++k, ++i, q += 2) {
            ListEvent e;
            e.isRegister = true;
            e.reg = static_cast<int>(q[3] & 0xFF);
            e.value = q[2];
            out->push_back(e);
        }
    }
}

// Follows the chain from `from` until it reaches `to`; fails the test on a
// tag a display list does not hold or a chain that does not come back.
inline std::vector<ListEvent> ReadList(const uint64_t* from, const uint64_t* to)
{
    std::vector<ListEvent> out;
    std::vector<const uint64_t*> returns;
    const uint64_t* p = from;
    for (int guard = 0; p != to; ++guard) {
        if (guard > 200000 || p == nullptr) {
            ADD_FAILURE() << "the chain does not reach the end of the list";
            break;
        }
        const uint32_t qwc = static_cast<uint32_t>(p[0] & 0xFFFF);
        const uint32_t address = static_cast<uint32_t>(p[0] >> 32);
        const uint64_t* data = p + 2;
        const int tag = static_cast<int>((p[0] >> 28) & 7);
        switch (tag) {
        case DMA_TAG_CNT:
            ReadListRegisters(data, qwc, &out);
            p = data + 2 * qwc;
            break;
        case DMA_TAG_NEXT:
            ReadListRegisters(data, qwc, &out);
            p = static_cast<const uint64_t*>(dmaResolve(address, 16));
            break;
        case DMA_TAG_REF:
        case DMA_TAG_REFS: {
            ListEvent e;
            e.tag = tag;
            e.address = address;
            e.quadwords = qwc;
            out.push_back(e);
            p = data;
            break;
        }
        case DMA_TAG_CALL:
            ReadListRegisters(data, qwc, &out);
            // The texture manager's place for a batch's uploads, pointed at
            // them when the list is finished.
            if (address == 0 && qwc == 0) {
                p = data;
                break;
            }
            returns.push_back(data + 2 * qwc);
            p = static_cast<const uint64_t*>(dmaResolve(address, 16));
            break;
        case DMA_TAG_RET:
            ReadListRegisters(data, qwc, &out);
            if (returns.empty()) {
                ADD_FAILURE() << "RET with nothing to return to";
                return out;
            }
            p = returns.back();
            returns.pop_back();
            break;
        default:
            ADD_FAILURE() << "tag " << tag << " in a display list";
            return out;
        }
    }
    return out;
}
