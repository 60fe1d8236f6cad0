// One frame of the display list drawn over the clear colour and read back
// from the buffer it drew into, as the stadium's drawing tests look at it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"

// `draw` fills the frame's list after the empty frames that bring in the
// clear; the list is drawn and the picture read back before the frame ends.
inline GoldenPicture DrawOneFrame(uint32_t background, void (*draw)())
{
    BeginFrameOverTheClearColour(background);
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    draw();
    EXPECT_EQ(RenderVUdb(), 1);
    WaitForDataTransfer();
    EXPECT_EQ(dmaFaultCount(), 0u);
    const GoldenPicture p = GoldenDrawBuffer();
    DadiDevice::argxEndFrame(0);
    return p;
}
