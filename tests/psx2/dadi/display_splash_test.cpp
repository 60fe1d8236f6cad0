// The boot splash and the loading animation drawn through the whole graphics
// path from the test disc's textures, compared with golden pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "host/cdvd/cdvd.h"
#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"
#include "host/gs/GsSynthesizer.h"
#include "host/iop/iop.h"
#include "host/video/Png.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"

namespace {

bool isBlack(uint32_t c) { return (c & 0xFFFFFF) == 0; }

class SplashTest : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;

    void SetUp() override
    {
        StartOnTestDiscTree();
        manager = new tTextureManager;
        gsReset();
        IAMPAL = 0;
        loadingBarON = 0;
        DadiDevice::m_RefreshBuffer = 1;
    }
    void TearDown() override
    {
        LoadBarEnd();
        theInventory.FlushAllInventories();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }
};

struct SplashCase {
    int pal;
    int height;
    int top, bottom;   // the quad's first and last lines
    const char* golden;
};

TEST_F(SplashTest, BootShowsTheSplashFadedIn)
{
    // The quad is 256 pixels wide and 292.57 lines high about the screen's
    // centre: x 128-383 on both standards.
    const SplashCase cases[] = {
        {0, 448, 78, 369, "splash_ntsc.png"},
        {1, 512, 110, 401, "splash_pal.png"},
    };
    for (const SplashCase& c : cases) {
        gsReset();
        IAMPAL = c.pal;
        unsigned fields = eeGetVBlankCount();
        _DADI_INIT init{};
        DadiDevice::argxInit(&init);
        // Three blank frames and fifteen splash frames, each a field.
        EXPECT_EQ(eeGetVBlankCount() - fields, 18u);
        EXPECT_EQ(theInventory.FindInventory("loadyInv"), nullptr);
        EXPECT_EQ(manager->FreeBlocks(), tTextureManager::PERM_END - tTextureManager::PERM_START);
        EXPECT_EQ(dmaFaultCount(), 0u);

        GoldenPicture p = GoldenScreen();
        ASSERT_EQ(p.w, 512);
        ASSERT_EQ(p.h, c.height);
        const int middle = (c.top + c.bottom) / 2;
        EXPECT_TRUE(isBlack(p.at(10, 10)));
        EXPECT_TRUE(isBlack(p.at(500, c.height - 8)));
        EXPECT_TRUE(isBlack(p.at(127, middle)));
        EXPECT_TRUE(isBlack(p.at(384, middle)));
        EXPECT_TRUE(isBlack(p.at(256, c.top - 2)));
        EXPECT_TRUE(isBlack(p.at(256, c.bottom + 2)));
        int lit = 0, probes = 0;
        for (int y = c.top + 2; y < c.bottom - 1; y += 8)
            for (int x = 130; x < 382; x += 8, ++probes)
                lit += !isBlack(p.at(x, y));
        EXPECT_EQ(lit, probes);
        ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, c.golden);
    }
}

TEST_F(SplashTest, LoadingAnimationAdvancesOncePerBlank)
{
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
    LoadingDISPLAY(192, 160, 64, 64, 1);
    ASSERT_EQ(loadingBarON, 1);
    ASSERT_NE(baseImage, nullptr);
    EXPECT_TRUE(baseImage->isInVram);
    EXPECT_EQ(baseImage->pTexels, nullptr);

    // Frame ends during the animation neither wait nor flip; each blank
    // draws the next frame of the puck.
    std::vector<uint64_t> hashes;
    for (int blank = 0; blank < 31; ++blank) {
        DadiDevice::BeginFrame(0);
        DadiDevice::m_RefreshBuffer = 0;
        DadiDevice::EndFrame(0);
        eeWaitVBlank();
        eeDeliverVBlanks();
        hashes.push_back(gsHashDisplay());
        if (blank == 4)
            ExpectMatchesGolden(GoldenScreen(), KREXPRO_TEST_DATA_DIR, "loading_ntsc.png");
    }
    for (int i = 0; i + 1 < 15; ++i)
        EXPECT_NE(hashes[i], hashes[i + 1]) << i;
    for (int i = 0; i + 15 < 31; ++i)
        EXPECT_EQ(hashes[i], hashes[i + 15]) << i;
    EXPECT_EQ(dmaFaultCount(), 0u);

    // The screen refreshed again: the next frame end ends the animation and
    // gives back its video memory.
    DadiDevice::m_RefreshBuffer = 1;
    DadiDevice::EndFrame(0);
    EXPECT_EQ(loadingBarON, 0);
    EXPECT_EQ(baseImage, nullptr);
    EXPECT_EQ(manager->FreeBlocks(), tTextureManager::PERM_END - tTextureManager::PERM_START);
}

} // namespace
