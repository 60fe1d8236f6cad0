// Display lists being built as the frame's drawing tasks build them: an NTSC
// device started afresh with no loading bar and no frame delay, parallel
// rendering on, VU1's programs unloaded and the DMA controller reset.
#pragma once

#include <gtest/gtest.h>

#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/Golden.h"

inline void StartBuildingDisplayLists()
{
    IAMPAL = 0;
    loadingBarON = 0;
    nFrameDelayCount = 0;
    DadiDevice::m_RefreshBuffer = 1;
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    ParallelRenderOn();
    ResetVU1code();
    dmaReset();
}

// Sends the frame's list, waits for it, reads back the buffer it drew into
// and starts the next frame.
inline GoldenPicture FinishDisplayListPicture()
{
    EXPECT_EQ(RenderVUdb(), 1);
    WaitForDataTransfer();
    EXPECT_EQ(dmaFaultCount(), 0u);
    const GoldenPicture p = GoldenDrawBuffer();
    DadiDevice::argxEndFrame(0);
    DadiDevice::BeginFrame(0);
    return p;
}

// Two frames go by empty and the third is begun: a clear is written into
// the head of the list after the one that follows the switch to display
// lists, so from the third on every list clears its buffer.
inline void BeginFrameAfterTheSwitch()
{
    for (int frame = 0; frame < 2; ++frame) {
        DadiDevice::BeginFrame(0);
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        ASSERT_EQ(RenderVUdb(), 1);
        DadiDevice::argxEndFrame(0);
    }
    DadiDevice::BeginFrame(0);
}

// The same with every list clearing its buffer to `background`.
inline void BeginFrameOverTheClearColour(uint32_t background)
{
    SetRefreshScreen(true);
    DadiDevice::argxSetBackgroundColor(background);
    BeginFrameAfterTheSwitch();
}

// The draw-buffer pixel a local point lands on through the current
// local-to-screen matrix (the screen's centre is at 2048, 2048).
inline void ScreenPixelOf(float x, float y, float z, int* px, int* py)
{
    const bMatrix4x4& m = DadiMatrixSystem::arL2S;
    const float sx = x * m.m11 + y * m.m21 + z * m.m31 + m.m41;
    const float sy = x * m.m12 + y * m.m22 + z * m.m32 + m.m42;
    const float sw = x * m.m14 + y * m.m24 + z * m.m34 + m.m44;
    *px = static_cast<int>(sx / sw) - (2048 - 256);
    *py = static_cast<int>(sy / sw) - (2048 - 224);
}
