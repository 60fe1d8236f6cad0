// The Graphics Synthesizer's state shared by its parts: the register file
// (kept as the raw 64-bit values the game wrote, decoded where used), the
// vertices that drawing kicks hand to the rasteriser, and the local memory.
#pragma once

#include <cstdint>

// General-purpose register addresses (as written through A+D or REGLIST).
enum GsRegister {
    GS_PRIM = 0x00, GS_RGBAQ = 0x01, GS_ST = 0x02, GS_UV = 0x03, GS_XYZF2 = 0x04, GS_XYZ2 = 0x05,
    GS_TEX0_1 = 0x06, GS_TEX0_2 = 0x07, GS_CLAMP_1 = 0x08, GS_CLAMP_2 = 0x09, GS_FOG = 0x0A,
    GS_XYZF3 = 0x0C, GS_XYZ3 = 0x0D, GS_AD = 0x0E, GS_NOP = 0x0F,
    GS_TEX1_1 = 0x14, GS_TEX1_2 = 0x15, GS_TEX2_1 = 0x16, GS_TEX2_2 = 0x17,
    GS_XYOFFSET_1 = 0x18, GS_XYOFFSET_2 = 0x19, GS_PRMODECONT = 0x1A, GS_PRMODE = 0x1B,
    GS_TEXCLUT = 0x1C, GS_SCANMSK = 0x22, GS_MIPTBP1_1 = 0x34, GS_MIPTBP1_2 = 0x35,
    GS_MIPTBP2_1 = 0x36, GS_MIPTBP2_2 = 0x37, GS_TEXA = 0x3B, GS_FOGCOL = 0x3D, GS_TEXFLUSH = 0x3F,
    GS_SCISSOR_1 = 0x40, GS_SCISSOR_2 = 0x41, GS_ALPHA_1 = 0x42, GS_ALPHA_2 = 0x43, GS_DIMX = 0x44,
    GS_DTHE = 0x45, GS_COLCLAMP = 0x46, GS_TEST_1 = 0x47, GS_TEST_2 = 0x48, GS_PABE = 0x49,
    GS_FBA_1 = 0x4A, GS_FBA_2 = 0x4B, GS_FRAME_1 = 0x4C, GS_FRAME_2 = 0x4D, GS_ZBUF_1 = 0x4E,
    GS_ZBUF_2 = 0x4F, GS_BITBLTBUF = 0x50, GS_TRXPOS = 0x51, GS_TRXREG = 0x52, GS_TRXDIR = 0x53,
    GS_HWREG = 0x54, GS_SIGNAL = 0x60, GS_FINISH = 0x61, GS_LABEL = 0x62,
    GS_NUM_REGISTERS = 0x63,
};

// Privileged registers (memory-mapped on the console).
enum GsPrivilegedRegister {
    GS_PMODE = 0, GS_SMODE1, GS_SMODE2, GS_SRFSH, GS_SYNCH1, GS_SYNCH2, GS_SYNCV,
    GS_DISPFB1, GS_DISPLAY1, GS_DISPFB2, GS_DISPLAY2, GS_EXTBUF, GS_EXTDATA, GS_EXTWRITE,
    GS_BGCOLOR, GS_CSR, GS_IMR, GS_BUSDIR, GS_SIGLBLID,
    GS_NUM_PRIVILEGED,
};

// Pixel storage modes.
enum GsPsm {
    GS_PSMCT32 = 0x00, GS_PSMCT24 = 0x01, GS_PSMCT16 = 0x02, GS_PSMCT16S = 0x0A,
    GS_PSMT8 = 0x13, GS_PSMT4 = 0x14, GS_PSMT8H = 0x1B, GS_PSMT4HL = 0x24, GS_PSMT4HH = 0x2C,
    GS_PSMZ32 = 0x30, GS_PSMZ24 = 0x31, GS_PSMZ16 = 0x32, GS_PSMZ16S = 0x3A,
};

// Primitive types (PRIM bits 0-2).
enum GsPrimType {
    GS_POINT = 0, GS_LINE = 1, GS_LINESTRIP = 2, GS_TRIANGLE = 3, GS_TRISTRIP = 4, GS_TRIFAN = 5,
    GS_SPRITE = 6,
};

struct GsRegs {
    uint64_t r[GS_NUM_REGISTERS];
    uint64_t priv[GS_NUM_PRIVILEGED];
};

// One vertex as the drawing kick leaves it: the values of RGBAQ, ST, UV and
// FOG at the kick, and the XYZ written.
struct GsVertex {
    uint16_t x, y;      // 12.4 fixed point, primitive coordinates (before XYOFFSET)
    uint32_t z;
    uint8_t r, g, b, a;
    float s, t, q;
    uint16_t u, v;      // 10.4 fixed point texel coordinates
    uint8_t fog;
};

constexpr int GS_LOCAL_MEMORY_BYTES = 4 * 1024 * 1024;
