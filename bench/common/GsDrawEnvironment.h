// The game's draw environment for the GS benchmarks: a 512 x 448 PSMCT32
// frame at page 0, depth after the two frame buffers (page 224), the screen
// centred at (2048, 2048), blending 0x44 and the depth test GEQUAL.
#pragma once

#include <cstdint>

#include "host/gs/GsSynthesizer.h"

constexpr int kBenchWidth = 512, kBenchHeight = 448;

inline void SetUpGsDrawEnvironment(int zpsm, bool bilinear)
{
    gsReset();
    gsWriteRegister(GS_PRMODECONT, 1);
    gsWriteRegister(GS_FRAME_1, gsFrame(0, kBenchWidth / 64, GS_PSMCT32));
    gsWriteRegister(GS_ZBUF_1, gsZbuf(224, zpsm & 0xF));
    gsWriteRegister(GS_XYOFFSET_1, gsXyoffset((2048 - kBenchWidth / 2) * 16, (2048 - kBenchHeight / 2) * 16));
    gsWriteRegister(GS_SCISSOR_1, gsScissor(0, kBenchWidth - 1, 0, kBenchHeight - 1));
    gsWriteRegister(GS_TEST_1, gsTest(false, 0, 0, 0, false, false, true, 2));   // depth test GEQUAL
    gsWriteRegister(GS_ALPHA_1, gsAlpha(0, 1, 0, 1));                          // (Cs - Cd) * As + Cd
    gsWriteRegister(GS_COLCLAMP, 1);
    gsWriteRegister(GS_TEXA, uint64_t(0x80) << 32);
    gsWriteRegister(GS_TEX1_1, bilinear ? 0x160 : 0);
}
