// The test disc's front-end resources through the resource manager: the
// permanent fonts and pictures, the kinds' bundles with the league's logos,
// the indicator fonts, and glyph fonts that measure with their kerning.
#include <gtest/gtest.h>

#include "Global/src/fe/objects/OBTTFont.h"
#include "Global/src/fe/resources/Font.h"
#include "Global/src/fe/resources/ResMan.h"
#include "bWare/inc/bFile.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tests/common/TestDiscTree.h"
#include "tests/Global/fe/ResTestSupport.h"

using namespace restest;

// Each test starts on the test disc tree, takes the freshly initialised resource manager and sets
// just the bundles it needs. Pictures from the permanent bundles are checked straight away. Those
// asked for by kind come back as objects whose contents are checked only after Drain has seen the
// reads finish. The indicator fonts bypass the manager and live in the shared ttFonts table, so
// their test empties that table itself.
class ResDiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartOnTestDiscTree();
        cResMan::ResManagerInit();
        rm = cResMan::mResManagerInstance;
    }
    // Runs after tests that set one kind of bundle, both or neither, so both resets must accept a
    // manager with nothing loaded. The tree is left last, once the bundles are gone.
    void TearDown() override
    {
        rm->ResetAsynchBundles();
        rm->ResetBundles();
        LeaveTestDiscTree();
    }
    static void Drain()
    {
        // The poll is the whole loop. The bound turns a read that never completes into failed
        // isReady checks instead of a hang.
        for (int i = 0; i < 1000000 && !bIsAsyncDone(nullptr); ++i) {
        }
    }
    cResMan* rm = nullptr;
};

TEST_F(ResDiscTest, PermanentFontsAndPicturesAreThereAtOnce)
{
    rm->SetBundles();
    rm->SetAsynchBundles();
    for (const char* name : kFEFontNames) {
        rFont* font = rm->GetFont(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_NE(font->GetTexture(), nullptr) << name;
        ASSERT_NE(font->GetGlyph('A'), nullptr) << name;
        // Every printable character has a glyph.
        for (short c = 32; c <= 126; ++c)
            EXPECT_NE(font->GetGlyph(c), nullptr) << name << " " << c;
    }
    // Larger sizes measure wider, and the font's kerning shows: "AV" is
    // narrower than its two glyphs' advances.
    rFont* small = rm->GetFont("font_small");
    rFont* large = rm->GetFont("font_large");
    const std::vector<short> text = Wide("Hockey");
    EXPECT_LT(small->GetLineWidth(text.data(), nullptr, 0), large->GetLineWidth(text.data(), nullptr, 0));
    const std::vector<short> av = Wide("AV");
    tTTGlyph* a = large->GetGlyph('A');
    tTTGlyph* v = large->GetGlyph('V');
    // The right side is where the ink of 'V' would end without kerning. Line width stops at the
    // last glyph's ink, so a comparison with two full advances could pass with no kerning at all.
    EXPECT_LT(large->GetLineWidth(av.data(), nullptr, 0), a->mAdvance + v->mOffset + v->mWidth);

    // Nothing is drained here, so isReady must already hold when GetImage returns.
    for (const char* name : {"default", "white_panel_16x16", "arrow_32"}) {
        DadiTexture* t = rm->GetImage(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->isReady) << name;
    }
}

TEST_F(ResDiscTest, KindBundlesHoldTheLeaguesLogosAndADefault)
{
    rm->SetAsynchBundles();
    DadiTexture* logo = rm->GetImage(eLARGE_LOGO_FILE, "LOGO005.tga");
    DadiTexture* small = rm->GetImage(eSMALL_LOGO_FILE, "logo005");
    DadiTexture* record = rm->GetImage(eASYNCHRONOUS_FILE, "logo029_rec_logo.tga");
    DadiTexture* pad = rm->GetImage("controller_8");
    DadiTexture* missing = rm->GetImage(ePORTRAIT_FILE, "no_such_portrait");
    for (DadiTexture* t : {logo, small, record, pad, missing})
        ASSERT_NE(t, nullptr);
    // Widths and names are read only after this, because a pending object has not been filled yet.
    Drain();
    EXPECT_TRUE(logo->isReady);
    EXPECT_EQ(logo->data.width, 128);
    EXPECT_EQ(small->data.width, 32);
    EXPECT_TRUE(record->isReady);
    EXPECT_TRUE(pad->isReady);
    EXPECT_TRUE(missing->isReady);
    EXPECT_STREQ(missing->name, "default");
    for (int kind = 0; kind < eASYNCH_FILE_TOTAL; ++kind) {
        if (kind != eHOCKEY_SHOP_FILE) {
            EXPECT_EQ(rm->IsImageInFile(eASYNCH_FILE(kind), "default"), 1) << kind;
        }
    }
    rm->Update();
    EXPECT_EQ(rm->mAsynchBundles[eLARGE_LOGO_FILE]->mpFile, nullptr);
}

TEST_F(ResDiscTest, IndicatorFontsLoadAndFree)
{
    LoadIndicatorFonts();
    for (const tTTFontEntry& entry : ttFonts) {
        ASSERT_NE(entry.font, nullptr);
        EXPECT_NE(entry.font->mTexture, nullptr);
        EXPECT_GT(entry.font->GetStringWidth("SMITH 12"), 0.0f);
    }
    EXPECT_GT(ttFonts[eINDICATOR_IMPACT_FONT].font->GetStringWidth("W"),
              ttFonts[eINDICATOR_NORMAL_FONT].font->GetStringWidth("W"));
    FreeIndicatorFonts();
    for (const tTTFontEntry& entry : ttFonts)
        EXPECT_EQ(entry.font, nullptr);
    // The slot was emptied just above, so a null font afterwards shows that the failed load stored
    // nothing.
    EXPECT_EQ(LoadTTFont("fe/none.ttf", eINDICATOR_NORMAL_FONT), 0);
    EXPECT_EQ(ttFonts[eINDICATOR_NORMAL_FONT].font, nullptr);
}
