// VIF1: the interface that unpacks a DMA stream into VU1's data memory,
// uploads and starts VU1 programs, and passes GIF packets to the GS (PATH2).
//
// The VIF reads a stream of 32-bit words. A command and its data may be cut
// by transfer boundaries anywhere (a tag's upper words may hold an UNPACK
// whose data goes on in the next quadwords), so the interpreter keeps its
// place between feeds. Everything runs at once: FLUSH, FLUSHE and FLUSHA
// have nothing to wait for, MSKPATH3 is recorded only.
//
// Write cycles: with CL >= WL, WL vectors are written then CL - WL skipped;
// with CL < WL the first CL vectors of each cycle of WL take data and the
// rest are filled without reading any. A filled vector is written as the
// mask says (row, column or protect); where the mask asks for data, or no
// mask is used, it gets the row registers. Components a format does not
// carry (V2: z and w, V3: w) take 0 as their data.
#pragma once

#include <cstddef>
#include <cstdint>

// VIF code numbers (bits 24-30; bit 31 asks for an interrupt).
enum Vif1Command {
    VIF_NOP = 0x00, VIF_STCYCL = 0x01, VIF_OFFSET = 0x02, VIF_BASE = 0x03, VIF_ITOP = 0x04,
    VIF_STMOD = 0x05, VIF_MSKPATH3 = 0x06, VIF_MARK = 0x07, VIF_FLUSHE = 0x10, VIF_FLUSH = 0x11,
    VIF_FLUSHA = 0x13, VIF_MSCAL = 0x14, VIF_MSCALF = 0x15, VIF_MSCNT = 0x17, VIF_STMASK = 0x20,
    VIF_STROW = 0x30, VIF_STCOL = 0x31, VIF_MPG = 0x4A, VIF_DIRECT = 0x50, VIF_DIRECTHL = 0x51,
    VIF_UNPACK = 0x60,
};

// UNPACK formats: (vn << 2) | vl.
enum Vif1UnpackFormat {
    VIF_S_32 = 0x0, VIF_S_16 = 0x1, VIF_S_8 = 0x2,
    VIF_V2_32 = 0x4, VIF_V2_16 = 0x5, VIF_V2_8 = 0x6,
    VIF_V3_32 = 0x8, VIF_V3_16 = 0x9, VIF_V3_8 = 0xA,
    VIF_V4_32 = 0xC, VIF_V4_16 = 0xD, VIF_V4_8 = 0xE, VIF_V4_5 = 0xF,
};

constexpr uint32_t vifCode(uint32_t command, uint32_t num, uint32_t immediate)
{
    return command << 24 | (num & 0xFFu) << 16 | (immediate & 0xFFFFu);
}
// UNPACK of `num` vectors to `address`; `tops` adds TOPS to the address,
// `masked` applies STMASK.
constexpr uint32_t vifUnpack(Vif1UnpackFormat format, uint32_t num, uint32_t address, bool isUnsigned = false,
                             bool tops = false, bool masked = false)
{
    return vifCode(VIF_UNPACK | (masked ? 0x10u : 0u) | format, num,
                   (address & 0x3FFu) | (isUnsigned ? 0x4000u : 0u) | (tops ? 0x8000u : 0u));
}

struct Vif1Registers {
    uint32_t cl = 0, wl = 0;      // write cycle (STCYCL)
    uint32_t mode = 0;            // 0 plain, 1 add row, 2 add row and keep the sum (STMOD)
    uint32_t mask = 0;            // STMASK: 2 bits per component, 4 components per cycle row
    uint32_t row[4] = {};
    uint32_t col[4] = {};
    uint32_t base = 0, offset = 0, tops = 0, itops = 0, dbf = 0;
    uint32_t top = 0, itop = 0;   // as last handed to VU1
    uint32_t mark = 0;
    bool maskPath3 = false;
    uint32_t code = 0;            // the last command read
};

// Feeds `count` words; words[0] sits at word `position` (0-3) of its
// quadword: 2 for a tag's upper half, 0 for data. Returns false when the
// stream is malformed: the fault is reported and the interpreter is cleared,
// and the caller drops the rest of its list.
bool vif1Feed(const uint32_t* words, size_t count, unsigned position);
// The list feeding VIF1 ended. A command still waiting for data, or GIF data
// cut inside a tag, is a fault: reported, dropped, false returned.
bool vif1EndTransfer(const char* transfer);
// Drops a half-read command (after the caller abandons a list).
void vif1Abort();
void vif1Reset();
const Vif1Registers& vif1Registers();
