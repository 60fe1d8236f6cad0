// Resource bundles on a small disc: permanent bundles made whole and used in
// place, asynchronous ones handing out an object at once and filling it one
// read at a time, revived releases, the "default" stand-in, damaged items,
// and the resource manager's kinds of bundle.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/fe/resources/Font.h"
#include "Global/src/fe/resources/ResMan.h"
#include "bWare/inc/bFile.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tests/Global/fe/ArchiveTestSupport.h"
#include "tests/Global/fe/ResTestSupport.h"

using namespace restest;

namespace {

Bytes Archive(bool withDefault, ArchiveWriter::Mode mode)
{
    ArchiveWriter w;
    w.Add("alpha", Picture("Alpha.tga", 0x800000FFu), mode);
    w.Add("beta", Picture("beta.tga", 0x8000FF00u), mode);
    if (withDefault)
        w.Add("default", Picture("default.tga", 0x80FF00FFu), mode);
    // An image item whose texels run past its end.
    Bytes broken = Picture("broken.tga", 0x80FFFFFFu);
    broken.resize(broken.size() - 40);
    w.Add("broken", broken, mode);
    return w.Write();
}

int PendingReads()
{
    return cResBundle::mPendingReads != nullptr ? cResBundle::mPendingReads->CountElements() : 0;
}

int Count(const bPTList& list) { return list.CountElements(); }

uint8_t FirstPaletteRed(const DadiTexture* t)
{
    return static_cast<const uint8_t*>(t->pTexels)[t->data.PixelArraySize()];
}

}  // namespace

class ResBundleTest : public archivetest::ArchiveDiscTest {
protected:
    void SetUp() override
    {
        ArchiveDiscTest::SetUp();
        UseDisc({{"fe/pics.cmn", Archive(true, ArchiveWriter::STREAM)},
                 {"fe/stored.cmn", Archive(true, ArchiveWriter::STORED)},
                 {"fe/nodefault.cmn", Archive(false, ArchiveWriter::STREAM)},
                 {"fe/fonts.cmn", FontArchive()}});
    }

    static Bytes FontArchive()
    {
        ArchiveWriter w;
        w.Add("tiny", TinyFontItem(), ArchiveWriter::STORED);
        w.Add("default", TinyFontItem(), ArchiveWriter::STORED);
        return w.Write();
    }

    // Services the file system until the texture is filled (or a bound).
    static void PumpUntilReady(DadiTexture* t)
    {
        for (int i = 0; i < 100000 && !t->isReady; ++i)
            bServiceFileSystem();
    }
};

TEST_F(ResBundleTest, AnAsynchronousItemIsHandedOutAtOnceAndFilledLater)
{
    cResBundle bundle("fe\\pics.cmn", eRES_IMAGES);
    const int tracked = gFeTexCount[FMTT_IMAGES];
    // Capitals and an extension find the item stored in lower case without one.
    DadiTexture* alpha = static_cast<DadiTexture*>(bundle.LoadItem("ALPHA.TGA"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_FALSE(alpha->isReady);
    EXPECT_EQ(bundle.GetItem("alpha"), alpha);
    EXPECT_EQ(PendingReads(), 1);
    DadiTexture* beta = static_cast<DadiTexture*>(bundle.LoadItem("beta"));
    EXPECT_EQ(PendingReads(), 2);

    // One read at a time, in the order asked.
    PumpUntilReady(alpha);
    ASSERT_TRUE(alpha->isReady);
    EXPECT_FALSE(beta->isReady);
    EXPECT_EQ(PendingReads(), 1);
    EXPECT_STREQ(alpha->name, "Alpha");
    EXPECT_EQ(alpha->data.width, 16);
    EXPECT_EQ(FirstPaletteRed(alpha), 0xFF);
    Drain();
    EXPECT_TRUE(beta->isReady);
    EXPECT_EQ(PendingReads(), 0);
    EXPECT_EQ(gFeTexCount[FMTT_IMAGES], tracked + 2);
    // Ready objects are found by name.
    EXPECT_EQ(bundle.GetItem("Beta.tga"), beta);
    EXPECT_EQ(Count(bundle.mList), 2);

    bundle.Release(alpha);
    EXPECT_EQ(Count(bundle.mList), 1);
    EXPECT_EQ(Count(bundle.mDataList), 1);
    EXPECT_EQ(gFeTexCount[FMTT_IMAGES], tracked + 1);
    bundle.ReleaseAll();
    EXPECT_EQ(Count(bundle.mList), 0);
    EXPECT_EQ(Count(bundle.mDataList), 0);
    EXPECT_EQ(gFeTexCount[FMTT_IMAGES], tracked);
    EXPECT_EQ(cResBundle::mAsynchSize, 0);
}

TEST_F(ResBundleTest, AReleaseInFlightIsUndoneByAskingAgain)
{
    cResBundle bundle("fe\\pics.cmn", eRES_IMAGES);
    DadiTexture* alpha = static_cast<DadiTexture*>(bundle.LoadItem("alpha"));
    bundle.Release(alpha);
    EXPECT_EQ(bundle.GetItem("alpha"), alpha);
    Drain();
    EXPECT_TRUE(alpha->isReady);
    EXPECT_EQ(bundle.GetItem("alpha"), alpha);

    // Released and not asked for again: destroyed when its read completes.
    DadiTexture* beta = static_cast<DadiTexture*>(bundle.LoadItem("beta"));
    ASSERT_NE(beta, nullptr);
    bundle.Release(beta);
    Drain();
    EXPECT_EQ(bundle.GetItem("beta"), nullptr);
    EXPECT_EQ(Count(bundle.mList), 1);
    EXPECT_EQ(Count(bundle.mDataList), 1);
}

TEST_F(ResBundleTest, AQueuedReadReleasedBeforeItStartsIsDropped)
{
    cResBundle bundle("fe\\pics.cmn", eRES_IMAGES);
    DadiTexture* alpha = static_cast<DadiTexture*>(bundle.LoadItem("alpha"));
    DadiTexture* beta = static_cast<DadiTexture*>(bundle.LoadItem("beta"));
    bundle.Release(beta);
    EXPECT_EQ(PendingReads(), 1);
    EXPECT_EQ(Count(bundle.mDataList), 1);
    Drain();
    EXPECT_TRUE(alpha->isReady);
    EXPECT_EQ(Count(bundle.mList), 1);
}

TEST_F(ResBundleTest, MissingAndDamagedItemsGetTheDefault)
{
    eeSetWarningsQuiet(true);
    cResBundle bundle("fe\\pics.cmn", eRES_IMAGES);
    DadiTexture* missing = static_cast<DadiTexture*>(bundle.LoadItem("nothing_like_it"));
    ASSERT_NE(missing, nullptr);
    Drain();
    ASSERT_TRUE(missing->isReady);
    EXPECT_STREQ(missing->name, "default");
    // Once the stand-in is there, another missing name gets it directly.
    EXPECT_EQ(bundle.LoadItem("gone"), missing);
    EXPECT_EQ(PendingReads(), 0);

    // The damaged item is refused and the default fills its object.
    DadiTexture* broken = static_cast<DadiTexture*>(bundle.LoadItem("broken"));
    ASSERT_NE(broken, nullptr);
    EXPECT_NE(broken, missing);
    Drain();
    ASSERT_TRUE(broken->isReady);
    EXPECT_STREQ(broken->name, "default");
    EXPECT_EQ(FirstPaletteRed(broken), 0xFF);
    bundle.ReleaseAll();

    // Without a default a missing name gives nothing, and a damaged item an
    // object that never becomes ready.
    cResBundle bare("fe\\nodefault.cmn", eRES_IMAGES);
    EXPECT_EQ(bare.LoadItem("nothing_like_it"), nullptr);
    DadiTexture* alone = static_cast<DadiTexture*>(bare.LoadItem("broken"));
    ASSERT_NE(alone, nullptr);
    Drain();
    EXPECT_FALSE(alone->isReady);
    EXPECT_EQ(alone->pTexels, nullptr);
    EXPECT_EQ(bare.IsItemInFile("Broken.tga"), 1);
    EXPECT_EQ(bare.IsItemInFile("default"), 0);
}

TEST_F(ResBundleTest, APermanentBundleIsMadeWholeAndRefusesDamagedItems)
{
    eeSetWarningsQuiet(true);
    cResBundle stored("fe\\stored.cmn", eRES_IMAGES);
    stored.Load();
    // alpha, beta and default; broken refused.
    EXPECT_EQ(Count(stored.mList), 3);
    DadiTexture* alpha = static_cast<DadiTexture*>(stored.GetItem("ALPHA"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->isReady);
    // Used in place: the texels lie in the bundle's buffer.
    const uint8_t* base = static_cast<const uint8_t*>(stored.mpBuffer);
    const uint8_t* texels = static_cast<const uint8_t*>(alpha->pTexels);
    EXPECT_GE(texels, base);
    EXPECT_LT(texels, base + stored.mBufferSize);
    EXPECT_EQ(stored.GetItem("broken"), nullptr);
    stored.ReleaseAll();
    EXPECT_EQ(stored.mpBuffer, nullptr);

    // Compressed items cannot be used in place: none is made.
    cResBundle packed("fe\\pics.cmn", eRES_IMAGES);
    packed.Load();
    EXPECT_EQ(Count(packed.mList), 0);
}

TEST_F(ResBundleTest, FontBundlesMakeGlyphFonts)
{
    cResBundle whole("fe\\fonts.cmn", eRES_FONTS);
    whole.Load();
    ASSERT_EQ(Count(whole.mList), 2);
    rFont* tiny = static_cast<rFont*>(whole.GetItem("tiny_tex"));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->GetGlyph('V')->mAdvance, 9.0f);

    cResBundle asynch("fe\\fonts.cmn", eRES_FONTS);
    rFont* font = static_cast<rFont*>(asynch.LoadItem("tiny"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFontHeader(), nullptr);
    Drain();
    ASSERT_NE(font->GetFontHeader(), nullptr);
    EXPECT_EQ(font->GetGlyph('A')->mWidth, 8.0f);
    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_EQ(font->GetTexture()->data.width, 32);
}

TEST_F(ResBundleTest, TheManagerAnswersByKindAndClosesArchivesWhenNothingIsQueued)
{
    cResMan::ResManagerInit();
    cResMan* rm = cResMan::mResManagerInstance;
    EXPECT_EQ(cResMan::GetAsynchFile(eHOCKEY_SHOP_FILE), nullptr);
    EXPECT_STREQ(cResMan::GetAsynchFile(eCALENDAR_FILE), "fe\\asynch.cmn");
    EXPECT_STREQ(cResMan::GetAsynchFile(ePORTRAIT_LOGO_FILE), "fe\\p_logos.cmn");
    EXPECT_EQ(rm->GetImage(eHOCKEY_SHOP_FILE, "alpha"), nullptr);
    EXPECT_EQ(rm->IsImageInFile(eHOCKEY_SHOP_FILE, "alpha"), 0);
    EXPECT_EQ(rm->mAsynchBundles[eHOCKEY_SHOP_FILE], nullptr);

    // Kinds that share a file keep separate objects.
    rm->SetAsynchBundles();
    EXPECT_EQ(rm->GetImage(eSTADIUM_ICON_FILE, "x"), nullptr);   // no fe\asynch.cmn on this disc
    EXPECT_EQ(rm->GetImage("y"), nullptr);

    // A kind bundle emptied with FreeAsynchBundle reads its item again.
    cResBundle*& bundle = rm->mAsynchBundles[eBG_FILE];
    delete bundle;
    bundle = new cResBundle("fe\\pics.cmn", eRES_IMAGES);
    DadiTexture* first = rm->GetImage(eBG_FILE, "alpha");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rm->GetImage(eBG_FILE, "alpha"), first);
    rm->Update();
    EXPECT_NE(bundle->mpFile, nullptr);   // a read is queued: the archive stays open
    Drain();
    rm->Update();
    EXPECT_EQ(bundle->mpFile, nullptr);
    rm->FreeAsynchBundle(eBG_FILE);
    EXPECT_EQ(Count(bundle->mList), 0);
    DadiTexture* again = rm->GetImage(eBG_FILE, "alpha");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PendingReads(), 1);
    Drain();
    EXPECT_TRUE(again->isReady);

    rm->ResetAsynchBundles();
    EXPECT_EQ(rm->mAsynchBundles[eBG_FILE], nullptr);
    EXPECT_EQ(rm->mpAsynchImageRes, nullptr);
    EXPECT_EQ(PendingReads(), 0);
}

TEST(ResTracking, TexturesPastTheListAreCountedAndLeftOut)
{
    const int before = gFeTexUntracked;
    const int listed = FeTrackedTextureCount();
    std::vector<DadiTexture*> many;
    for (int i = listed; i < FE_MAX_TRACKED_TEXTURES + 3; ++i) {
        many.push_back(new DadiTexture());
        TrackFeTexture(many.back(), true, FMTT_IMAGES);
    }
    EXPECT_EQ(FeTrackedTextureCount(), FE_MAX_TRACKED_TEXTURES);
    EXPECT_EQ(gFeTexUntracked, before + 3);
    for (DadiTexture* t : many) {
        TrackFeTexture(t, false, FMTT_IMAGES);
        delete t;
    }
    EXPECT_EQ(FeTrackedTextureCount(), listed);
}
