// The seated crowd from fixed cameras on the ice, at both levels of
// detail: the side stands full of spectators in their shirts, the near
// rows at high detail with their arms, and online every row at medium.
#include <gtest/gtest.h>

#include "host/dma/Dma.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUpacket.h"
#include "tests/common/Golden.h"
#include "tests/psx2/stadium/CrowdFixture.h"

namespace {

constexpr uint32_t kBackground = 0x00183050u;
constexpr uint32_t kBackgroundPixel = 0xFF503018u;

class CrowdPicture : public CrowdOnDisc {
protected:
    GoldenPicture Picture()
    {
        SetRefreshScreen(true);
        DadiDevice::argxSetBackgroundColor(kBackground);
        for (int frame = 0; frame < 2; ++frame) {
            DadiDevice::BeginFrame(0);
            CURdbP = SetDBinplace(CURdbP, 0, 512);
            EXPECT_EQ(RenderVUdb(), 1);
            DadiDevice::argxEndFrame(0);
        }
        LookFrom(bVector3(3.0f, -6.0f, 3.0f), bVector3(20.0f, 0.0f, 6.0f));
        DrawFrame();
        EXPECT_EQ(RenderVUdb(), 1);
        WaitForDataTransfer();
        EXPECT_EQ(dmaFaultCount(), 0u);
        const GoldenPicture p = GoldenDrawBuffer();
        DadiDevice::argxEndFrame(0);
        SetRefreshScreen(false);
        return p;
    }
    static int Covered(const GoldenPicture& p)
    {
        int n = 0;
        for (uint32_t c : p.rgba)
            n += c != kBackgroundPixel;
        return n;
    }
};

TEST_F(CrowdPicture, SeatedCrowdAtHighDetail)
{
    crowdHandler.InitCrowd(kCrowdFile);
    crowdHandler.SetAllVisible();
    const GoldenPicture p = Picture();
    EXPECT_GT(crowdHandler.m_NumDrawnHigh, 0);
    EXPECT_LT(crowdHandler.m_NumDrawn, CROWD_MAX_PRESENTED);
    EXPECT_GT(Covered(p), p.w * p.h / 5);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "crowd_seated_high.png");
}

TEST_F(CrowdPicture, SeatedCrowdAtMediumDetail)
{
    cNetPadManager::m_bConnected = true;
    crowdHandler.InitCrowd(kCrowdFile);
    crowdHandler.SetAllVisible();
    const GoldenPicture p = Picture();
    EXPECT_EQ(crowdHandler.m_NumDrawnHigh, 0);
    EXPECT_GT(Covered(p), p.w * p.h / 5);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "crowd_seated_medium.png");
}

} // namespace
