// The frames of the people pictures: a first frame that leaves the screen
// clear, and a frame sent, drawn and read back.
#pragma once

#include <gtest/gtest.h>

#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"

namespace peoplefigure {

// A first frame so that the next list starts with the screen clear.
inline void FirstPeopleFrame()
{
    DadiDevice::BeginFrame(0);
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    ASSERT_EQ(RenderVUdb(), 1);
    DadiDevice::argxEndFrame(0);
    DadiDevice::BeginFrame(0);
}

// Sends the frame's list and reads back the buffer it drew into; the next
// frame is begun.
inline GoldenPicture FinishPeopleFrame() { return FinishDisplayListPicture(); }

// Pixels drawn (not black) in the rectangle.
inline int CountDrawn(const GoldenPicture& p, int x0, int y0, int x1, int y1)
{
    int drawn = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            drawn += (p.at(x, y) & 0xFFFFFF) != 0;
    return drawn;
}

} // namespace peoplefigure
