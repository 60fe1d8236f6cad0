// The display device: buffers per video standard, the frame end's flip and
// wait, the vertical-blank handler and the 11 ms pacing rule.
#include <gtest/gtest.h>

#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/VUdb.h"

namespace {

// Drives the display device through argxInit, BeginFrame and EndFrame, then reads the results back
// from global state, the draw packets, the GS display register and the vertical-blank count. The
// state is global and outlives a test, so the fixture sets the video standard and flags before
// argxInit and puts the standard and flags back afterwards. Blank and frame counts are compared as
// differences because they run on between tests. The blank handler and the pacing rule are called
// directly, with the waiter flag and tick values set by hand.
class DisplayDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        IAMPAL = 0;
        underSJC = 0;
        loadingBarON = 0;
        DadiDevice::m_RefreshBuffer = 1;
        nFrameDelayCount = 0;
        _DADI_INIT init{};
        DadiDevice::argxInit(&init);
    }
    void TearDown() override
    {
        loadingBarON = 0;
        underSJC = 0;
        IAMPAL = 1;
    }
};

struct StandardCase {
    int pal;
    int resY;
    // Page numbers count 8192-byte units of video memory. A 512 x 448 buffer at 4 bytes a pixel
    // takes 917504 bytes, or 112 pages, so the second buffer starts at 112 and depth at 224; 512
    // lines give 128 and 256.
    int fb1Page;
    int zPage;
    float aspect;
};

TEST(DisplayStandard, BuffersAndSizesFollowTheVideoStandard)
{
    const StandardCase cases[] = {
        {1, 512, 128, 256, 0.75f},
        {0, 448, 112, 224, 0.857f},
    };
    for (const StandardCase& c : cases) {
        // The standard must be set before argxInit, which lays out the buffers from it.
        IAMPAL = c.pal;
        _DADI_INIT init{};
        DadiDevice::argxInit(&init);
        EXPECT_EQ(DadiDevice::resX, 512);
        EXPECT_EQ(DadiDevice::resY, c.resY);
        EXPECT_FLOAT_EQ(fAspectRatio, c.aspect);
        EXPECT_EQ(displayDesc.fb0, 0);
        EXPECT_EQ(displayDesc.fb1, c.fb1Page);
        EXPECT_EQ(displayDesc.zb, c.zPage);
        EXPECT_EQ(displayDesc.height, c.resY);
        EXPECT_EQ(GetDepthBuffer(), c.zPage);
        // The draw environment: 16-bit depth at the depth page, frame
        // buffers 512 wide, the screen centred on (2048, 2048).
        EXPECT_EQ(aaBuff.drawSmall1[0].data & 0x1FF, static_cast<uint64_t>(c.fb1Page));
        // The frame register holds the buffer width in units of 64 pixels, so 8 means 512.
        EXPECT_EQ((aaBuff.drawSmall1[0].data >> 16) & 0x3F, 8u);
        EXPECT_EQ(aaBuff.drawSmall0[1].data, static_cast<uint64_t>(c.zPage) | 0xAull << 24);
        // Offsets have four fraction bits, with x in the low half and y in the high half. For 448
        // lines the origin is (1792, 1824), which puts the middle of the screen at 2048 on both
        // axes.
        EXPECT_EQ(aaBuff.drawSmall0[2].data, (2048ull - 256) << 4 | ((2048ull - c.resY / 2) << 4) << 32);
        // What the TV shows is a full 512-wide frame of resY lines.
        std::vector<uint32_t> picture;
        int w = 0, h = 0;
        ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
        EXPECT_EQ(w, 512);
        EXPECT_EQ(h, c.resY);
    }
    IAMPAL = 1;
}

TEST_F(DisplayDevice, FramesAlternateBuffersAndWaitForTheBlank)
{
    int odd = oddFrame;
    unsigned fields = eeGetVBlankCount();
    uint32_t counter = FrameCounter;
    for (int i = 0; i < 4; ++i) {
        DadiDevice::BeginFrame(0);
        DadiDevice::EndFrame(0);
        EXPECT_NE(oddFrame, odd);
        odd = oddFrame;
        // The buffer just drawn is shown: disp1 when oddFrame is 0.
        int shown = static_cast<int>(gsReadPrivileged(GS_DISPFB1) & 0x1FF);
        // EndFrame has already toggled oddFrame here, so the shown buffer and the one
        // GetCurrentFrameBuffer returns for drawing are opposite: with oddFrame 0, page 112 is
        // shown and page 0 is drawn next.
        EXPECT_EQ(shown, oddFrame == 0 ? displayDesc.fb1 : displayDesc.fb0);
        EXPECT_EQ(GetCurrentFrameBuffer(), oddFrame ? displayDesc.fb1 : displayDesc.fb0);
    }
    EXPECT_EQ(eeGetVBlankCount() - fields, 4u);
    EXPECT_EQ(FrameCounter - counter, 4u);
}

TEST_F(DisplayDevice, SkipNextFrameKeepsTheBufferOnce)
{
    int odd = oddFrame;
    uint64_t shown = gsReadPrivileged(GS_DISPFB1);
    // The flag works once: EndFrame clears it while leaving the buffers alone, and the following
    // EndFrame flips again.
    DadiDevice::m_bSkipNextFrame = true;
    DadiDevice::EndFrame(0);
    EXPECT_EQ(oddFrame, odd);
    EXPECT_EQ(gsReadPrivileged(GS_DISPFB1), shown);
    EXPECT_FALSE(DadiDevice::m_bSkipNextFrame);
    DadiDevice::EndFrame(0);
    EXPECT_NE(oddFrame, odd);
    EXPECT_NE(gsReadPrivileged(GS_DISPFB1), shown);
}

TEST_F(DisplayDevice, DuringTheLoadingAnimationFrameEndNeitherWaitsNorFlips)
{
    DadiDevice::m_RefreshBuffer = 0;
    // Both settings matter: with m_RefreshBuffer at 1, the first EndFrame would end the animation
    // instead of leaving it running.
    loadingBarON = 1;
    int odd = oddFrame;
    uint64_t shown = gsReadPrivileged(GS_DISPFB1);
    unsigned fields = eeGetVBlankCount();
    for (int i = 0; i < 3; ++i)
        DadiDevice::EndFrame(0);
    EXPECT_EQ(eeGetVBlankCount(), fields);
    EXPECT_EQ(oddFrame, odd);
    EXPECT_EQ(gsReadPrivileged(GS_DISPFB1), shown);
    EXPECT_EQ(loadingBarON, 1);
    // With the screen refreshed again, frame end ends the animation.
    DadiDevice::m_RefreshBuffer = 1;
    DadiDevice::EndFrame(0);
    EXPECT_EQ(loadingBarON, 0);
}

TEST_F(DisplayDevice, BackgroundColourBecomesTheClearColourWithQOne)
{
    DadiDevice::argxSetBackgroundColor(0xFF102030u);
    // Red and blue trade places: the argument has red in bits 16-23, the register has it in the
    // lowest byte. The upper word is Q, where 0x3F800000 is the float 1.0.
    uint64_t expected = 0x10ull | 0x20ull << 8 | 0x30ull << 16 | 0xFFull << 24 | 0x3F800000ull << 32;
    EXPECT_EQ(aaBuff.clearSmall0[2].data, expected);
    EXPECT_EQ(aaBuff.clearSmall1[2].data, expected);
    EXPECT_EQ(aaBuff.clearSmall0[2].reg, 0x01u);
    DadiDevice::argxSetBackgroundColor(0);
}

TEST_F(DisplayDevice, RefreshScreenSelectsTheClearingHeadPacket)
{
    SetRefreshScreen(true);
    PutDrawBufferSmall(pAAbuff, oddFrame);
    EXPECT_EQ(GetScreenLoopSize(), 14);
    // The low 15 bits of a GIF tag are its loop count, which must agree with GetScreenLoopSize or
    // the packet length and its tag would differ. Clearing adds six loops to the eight of the
    // plain packet.
    EXPECT_EQ(GetScreenClearBuffer()[0] & 0x7FFF, 14u);
    SetRefreshScreen(false);
    PutDrawBufferSmall(pAAbuff, oddFrame);
    EXPECT_EQ(GetScreenLoopSize(), 8);
    EXPECT_EQ(GetScreenClearBuffer()[0] & 0x7FFF, 8u);
    // The head packet is the buffer being drawn; with parallel rendering the
    // other one, since the list is drawn a frame later.
    EXPECT_EQ(GetScreenClearBuffer(), oddFrame ? aaBuff.giftagDrawSmall1 : aaBuff.giftagDrawSmall0);
    underSJC = 1;
    PutDrawBufferSmall(pAAbuff, oddFrame);
    EXPECT_EQ(GetScreenClearBuffer(), oddFrame ? aaBuff.giftagDrawSmall0 : aaBuff.giftagDrawSmall1);
    underSJC = 0;
}

TEST_F(DisplayDevice, ResetFrameDelayReloadsOnlyAfterTrue)
{
    nFrameDelayCount = 0;
    DadiDevice::ResetFrameDelay(false);
    EXPECT_EQ(nFrameDelayCount, 0);
    DadiDevice::ResetFrameDelay(true);
    EXPECT_EQ(nFrameDelayCount, 0);
    // The reload comes on the call with false that follows one with true; neither call alone
    // changes the count.
    DadiDevice::ResetFrameDelay(false);
    EXPECT_EQ(nFrameDelayCount, nFrameDelayResetValue);
    for (int i = 0; i < 5; ++i)
        DadiDevice::EndFrame(0);
    EXPECT_EQ(nFrameDelayCount, 0);
}

TEST_F(DisplayDevice, OneBlankReleasesAtMostOneWait)
{
    // No waiter: the blank signals nothing.
    vsync = 0;
    TKBvsync(INTC_VBLANK_S);
    EXPECT_EQ(eeSemaCount(vsync_sema_id), 0);
    // These bits mark a waiting frame end. The handler clears them as it signals, so the second
    // blank finds no waiter and the count stays at 1.
    vsync = 0x1111;
    TKBvsync(INTC_VBLANK_S);
    EXPECT_EQ(vsync & 0x1111u, 0u);
    EXPECT_EQ(eeSemaCount(vsync_sema_id), 1);
    TKBvsync(INTC_VBLANK_S);
    EXPECT_EQ(eeSemaCount(vsync_sema_id), 1);
    // Taking the signal also leaves the semaphore empty for later tests.
    EXPECT_EQ(PollSema(vsync_sema_id), vsync_sema_id);
}

struct PacingCase {
    int parallel;
    int loading;
    float msSinceBlank;
    bool waits;
};

TEST_F(DisplayDevice, FrameEndWaitsUnlessTheLastBlankIsRecentWithParallelRendering)
{
    // Only parallel rendering without a loading animation may skip the wait, and then up to and
    // including 11 ms; the last two rows wait after just 1 ms because one condition is missing.
    const PacingCase cases[] = {
        {1, 0, 10.0f, false}, {1, 0, 11.0f, false}, {1, 0, 11.5f, true}, {1, 0, 16.0f, true},
        {0, 0, 1.0f, true},   {1, 1, 1.0f, true},
    };
    for (const PacingCase& c : cases) {
        underSJC = c.parallel;
        loadingBarON = c.loading;
        uint32_t now = 3000000000u;
        // Time is converted at 300000 ticks a millisecond, so 11 ms is 3300000 ticks. The chosen
        // now lies above the signed 32-bit range, so the difference has to be right for large
        // unsigned counts too.
        TickAtLastVSync = now - static_cast<uint32_t>(c.msSinceBlank * 300000.0f);
        EXPECT_EQ(FrameCount::ShouldWeVSync(0, now), c.waits) << c.parallel << " " << c.loading << " " << c.msSinceBlank;
        EXPECT_EQ(PrevFrameCounter, now);
    }
    underSJC = 0;
    loadingBarON = 0;
}

TEST(Splash, FadesInToAlpha179)
{
    EXPECT_EQ(SplashAlpha(0), 0);
    EXPECT_EQ(SplashAlpha(1), 12);
    // The full value falls on the last frame's index, not one past it. Over fifteen frames the
    // step is 179 / 14, about 12.8, which cut to a whole number gives the 12 above.
    EXPECT_EQ(SplashAlpha(SPLASH_FRAMES - 1), 179);
}

} // namespace
