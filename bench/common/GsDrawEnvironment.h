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
    gsWriteRegister(GS_FRAME_1, uint64_t(0) | uint64_t(kBenchWidth / 64) << 16 | uint64_t(GS_PSMCT32) << 24);
    gsWriteRegister(GS_ZBUF_1, uint64_t(224) | uint64_t(zpsm & 0xF) << 24);
    gsWriteRegister(GS_XYOFFSET_1,
                    uint64_t((2048 - kBenchWidth / 2) * 16) | uint64_t((2048 - kBenchHeight / 2) * 16) << 32);
    gsWriteRegister(GS_SCISSOR_1, uint64_t(kBenchWidth - 1) << 16 | uint64_t(kBenchHeight - 1) << 48);
    gsWriteRegister(GS_TEST_1, 0x50000);   // depth test GEQUAL
    gsWriteRegister(GS_ALPHA_1, 0x44);     // (Cs - Cd) * As + Cd
    gsWriteRegister(GS_COLCLAMP, 1);
    gsWriteRegister(GS_TEXA, uint64_t(0x80) << 32);
    gsWriteRegister(GS_TEX1_1, bilinear ? 0x160 : 0);
}
