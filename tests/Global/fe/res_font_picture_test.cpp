// The disc's glyph fonts drawn through the console font into a display
// list: lines placed by justification and line spacing, markup colours, and
// the immediate path drawing the same picture.
#include <gtest/gtest.h>

#include <functional>

#include "Global/src/FEng/FETypes.h"
#include "Global/src/FEng/FEWideString.h"
#include "Global/src/fe/resources/ResMan.h"
#include "bWare/inc/bMatrix.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/platFE/platResources/PlatFont.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tests/Global/fe/ResTestSupport.h"

using namespace restest;

class ResFontPicture : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    cResMan* rm = nullptr;

    void SetUp() override
    {
        StartOnTestDiscTree();
        manager = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        cResMan::ResManagerInit();
        rm = cResMan::mResManagerInstance;
        rm->SetBundles();
        DadiMatrixSystem::MS_SP = 0;
        bIdentity(reinterpret_cast<bMatrix4*>(&DadiMatrixSystem::MS[0]));
    }
    void TearDown() override
    {
        rm->ResetBundles();
        SetRefreshScreen(false);
        ParallelRenderOff();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // What the renderer does before any text: the glyphs' coverage is their
    // alpha, blended over what is there.
    void UseFont(rFont* font, bool inList)
    {
        manager->CachedUploadTexture(font->GetTexture(), inList);
        manager->SendGSad(GS_TEXA, uint64_t(0x80) << 32, inList);
        manager->SendGSad(GS_TEX1_1, 0x160, inList);
    }

    void DrawText()
    {
        rFont* large = rm->GetFont("font_large");
        rFont* small = rm->GetFont("font_small");
        UseFont(large, underSJC != 0);
        // Two centred lines, the second partly red through markup.
        std::vector<short> title = Wide("KREX HOCKEY\nAVATAR");
        title.insert(title.begin() + 13, short(FE_CMD_SOLID_RED | 0xFF));   // solid red from the 'V' on
        large->Render(FEColor(255, 255, 255, 255), title.data(), 1 | 4, 6);
        UseFont(small, underSJC != 0);
        // Left-aligned from the left of the layout, and right-aligned.
        bMatrix4* m = reinterpret_cast<bMatrix4*>(&DadiMatrixSystem::MS[0]);
        m->v3.x = -300.0f;
        m->v3.y = 150.0f;
        small->Render(FEColor(255, 255, 0, 255), Wide("Left, 1st line\nand the 2nd").data(), 0, 0);
        m->v3.x = 300.0f;
        small->Render(FEColor(128, 255, 128, 255), Wide("Right").data(), 2, 0);
        m->v3.x = 0.0f;
        m->v3.y = 0.0f;
    }

    GoldenPicture DrawInList()
    {
        DadiDevice::argxSetBackgroundColor(0x00183048u);
        SetRefreshScreen(true);
        for (int frame = 0; frame < 3; ++frame) {
            DadiDevice::BeginFrame(0);
            DrawText();
            EXPECT_EQ(RenderVUdb(), 1);
            DadiDevice::EndFrame(0);
        }
        EXPECT_EQ(dmaFaultCount(), 0u);
        return GoldenScreen();
    }
};

TEST_F(ResFontPicture, LinesOfTextMatchTheGoldenPicture)
{
    ASSERT_NE(rm->GetFont("font_large"), nullptr);
    GoldenPicture picture = DrawInList();
    ASSERT_EQ(picture.w, 512);
    const uint32_t background = picture.at(5, 5);
    // The lines are centred about the middle of the screen: ink on both
    // sides of it in the top line's band, none far left of it.
    int inkLeft = 0, inkRight = 0, inkFar = 0, red = 0;
    for (int y = 170; y < 260; ++y) {
        for (int x = 0; x < 512; ++x) {
            const uint32_t c = picture.at(x, y);
            if (c == background)
                continue;
            (x < 256 ? inkLeft : inkRight) += 1;
            inkFar += x < 100;
            red += (c & 0xFF) > 0x80 && ((c >> 8) & 0xFF) < 0x40;
        }
    }
    EXPECT_GT(inkLeft, 100);
    EXPECT_GT(inkRight, 100);
    EXPECT_EQ(inkFar, 0);
    EXPECT_GT(red, 50);
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "res_font_lines.png");
}

TEST_F(ResFontPicture, TextInABoxIsCutAtItsClipRectangle)
{
    rFont* font = rm->GetFont("font_medium");
    ASSERT_NE(font, nullptr);
    // A box about the centre; the clip rectangle keeps only x -60..40 (layout
    // units), cutting glyphs through the middle at both ends.
    FERect box = {-150.0f, -20.0f, 150.0f, 20.0f};
    const FERect clip = {-60.0f, -40.0f, 40.0f, 40.0f};
    const FEPoint scale = {1.5f, 1.5f};
    const std::vector<short> text = Wide("WWWWWWWWWWWWWWWW");
    DadiDevice::argxSetBackgroundColor(0x00183048u);
    SetRefreshScreen(true);
    for (int frame = 0; frame < 3; ++frame) {
        DadiDevice::BeginFrame(0);
        UseFont(font, true);
        font->Render(FEColor(255, 255, 255, 255), text.data(), 1 | 4, &box, &clip, scale);
        EXPECT_EQ(RenderVUdb(), 1);
        DadiDevice::EndFrame(0);
    }
    GoldenPicture picture = GoldenScreen();
    ASSERT_EQ(picture.w, 512);
    const uint32_t background = picture.at(5, 5);
    // The layout is 640 wide on 512 pixels: x maps to 256 + 0.8 x.
    int inside = 0, outside = 0;
    for (int y = 190; y < 260; ++y) {
        for (int x = 0; x < 512; ++x) {
            if (picture.at(x, y) == background)
                continue;
            const float layoutX = (float(x) + 0.5f - 256.0f) / 0.8f;
            (layoutX > -62.0f && layoutX < 42.0f ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 400);
    EXPECT_EQ(outside, 0);
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "res_font_box.png");
}
