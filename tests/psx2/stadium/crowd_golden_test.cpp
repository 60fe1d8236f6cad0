// The seated crowd from fixed cameras on the ice, at both levels of
// detail: the side stands full of spectators in their shirts, the near
// rows at high detail with their arms, and online every row at medium.
#include <gtest/gtest.h>

#include "Global/src/ai/CrowdGroups.h"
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

// After a home goal: the home fans on their feet cheering, the visitors
// booing.
TEST_F(CrowdPicture, TheCrowdOnItsFeetForAGoal)
{
    crowdHandler.InitCrowd(kCrowdFile);
    crowdHandler.SetAllVisible();
    HomeFans.fExcitement = 20.0f;
    AwayFans.fExcitement = -20.0f;
    HomeFans.UpdateCrowdMembersImmediately();
    AwayFans.UpdateCrowdMembersImmediately();
    int standing = 0;
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i)
        standing += g_pCrowdPersons[i].EndsStanding();
    EXPECT_EQ(standing, g_NumberOfCrowdPersons);
    const GoldenPicture p = Picture();
    EXPECT_GT(Covered(p), p.w * p.h / 5);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "crowd_goal.png");
    HomeFans.fExcitement = AwayFans.fExcitement = 0.0f;
}

// The wave's far front passing the stands ahead: the seats it has reached
// hold up their signs, the others sit.
TEST_F(CrowdPicture, TheWavePassesTheStands)
{
    crowdHandler.InitCrowd(kCrowdFile);
    crowdHandler.SetAllVisible();
    HomeFans.StartWave();
    // Half a lap and a little: the opposite front comes round to angle 0.
    const int frames = (32768 - WAVE_START_ANGLE + 4000) * WAVE_LAP / 65536 / 8;
    for (int f = 0; f < frames; ++f)
        UpdateCrowdAI(1.0f / 60.0f);
    ASSERT_NE(HomeFans.WaveTime, 0);
    int signs = 0;
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i)
        signs += g_pCrowdPersons[i].Anim == ca_ShowSign;
    EXPECT_GT(signs, 0);
    const GoldenPicture p = Picture();
    EXPECT_GT(Covered(p), p.w * p.h / 5);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "crowd_wave.png");
    HomeFans.WaveTime = 0;
}

} // namespace
