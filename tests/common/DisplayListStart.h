// Display lists being built as the frame's drawing tasks build them: an NTSC
// device started afresh with no loading bar and no frame delay, parallel
// rendering on, VU1's programs unloaded and the DMA controller reset.
#pragma once

#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/VUdb.h"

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
