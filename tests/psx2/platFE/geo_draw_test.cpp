// Logo models drawn by the console's layer: the test disc's extruded logo
// in the parallel and the perspective projection, through a display list
// and at once.
#include <gtest/gtest.h>

#include <cmath>

#include "bWare/inc/bStrings.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsState.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/platFE/FEPSX2GeoManager.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tools/mkdisc/FE3DLogoFiles.h"
#include "tools/mkdisc/FEResourceFiles.h"
#include "psx2/dadi/inc/DadiTexture.h"

namespace {

// Renders an extruded logo model through CFEPSX2GeoManager and judges the pixels that reach the
// emulated draw buffer. SetUp starts a display list, creates the texture manager and connects a
// face and a rim texture to the model. One test then draws in both projections inside the list and
// compares the finished picture with a golden image; the other leaves list building and compares
// the buffer before and after a direct draw.
class GeoDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        StartBuildingDisplayLists();
        manager = new tTextureManager;
        BeginFrameOverTheClearColour(0x00302010u);
        FE3DLogoShape shape;
        // The shape carries the same hashes that the two textures are created under further down.
        shape.faceTexture = bStringHash("face");
        shape.rimTexture = bStringHash("rim");
        item = FE3DLogoItem("test_3d", shape);
        model = geo.CreateGeometry(item.data(), static_cast<unsigned>(item.size()));
        ASSERT_NE(model, nullptr);
        face = FEImageItem("face.tga", PSMT8, 64, 64, FELogoPixels(64, 3, false));
        rim = FEImageItem("rim.tga", PSMT8, 16, 16, FESolidPixels(16, 16, 0x80B0B0B0u, 0x80FFFFFFu));
        faceTexture = geo.CreateTexture(face.data(), static_cast<unsigned>(face.size()), shape.faceTexture);
        rimTexture = geo.CreateTexture(rim.data(), static_cast<unsigned>(rim.size()), shape.rimTexture);
        geo.ConnectTexture(model, faceTexture, 0);
        geo.ConnectTexture(model, rimTexture, 1);
    }
    void TearDown() override
    {
        geo.DestroyGeometry(model);
        geo.DestroyTexture(faceTexture);
        geo.DestroyTexture(rimTexture);
        ParallelRenderOff();
        delete manager;
        // Cleared so that the global does not go on pointing at the deleted manager.
        pTextureManager = nullptr;
    }

    // A logo at (x, y, z) in front-end units, turned about the vertical.
    static SFEGeoRenderProperties At(float x, float y, float z, float turn, unsigned flags)
    {
        SFEGeoRenderProperties p;
        p.ulFlags = flags;
        const float c = std::cos(turn), s = std::sin(turn);
        // Laid out for row vectors, with the position in the last row: a turn of 0.6 sends the x
        // axis to about (0.83, 0, -0.56), then (x, y, z) is added.
        p.stTransform = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, y, z, 1};
        return p;
    }
    // Counts the pixels in columns x0 up to but not including x1 that differ from the clear
    // colour. Both 0x302010 and 0x102030 are left out, so the count holds whichever end red is
    // stored at.
    static int Lit(const GoldenPicture& p, int x0, int x1)
    {
        int n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = x0; x < x1; ++x)
                n += (p.at(x, y) & 0xFFFFFF) != 0x302010u && (p.at(x, y) & 0xFFFFFF) != 0x102030u;
        return n;
    }

    tTextureManager* manager = nullptr;
    CFEPSX2GeoManager geo;
    Bytes item, face, rim;
    void* model = nullptr;
    void* faceTexture = nullptr;
    void* rimTexture = nullptr;
};

TEST_F(GeoDrawTest, LogosInBothProjections)
{
    SFEGeoRenderProperties flat = At(-120, 0, 100, 0.6f, FEGEO_PARALLEL);
    geo.Render(model, &flat);
    SFEGeoRenderProperties deep = At(120, 0, 500, -0.6f, 0);
    geo.Render(model, &deep);
    const GoldenPicture picture = FinishDisplayListPicture();
    EXPECT_GT(Lit(picture, 0, 256), 2000) << "the parallel logo";
    EXPECT_GT(Lit(picture, 256, 512), 2000) << "the perspective logo";
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "logos.png");
}

TEST_F(GeoDrawTest, DrawnAtOnceOutsideTheLists)
{
    ParallelRenderOff();
    const GoldenPicture before = GoldenDrawBuffer();
    SFEGeoRenderProperties flat = At(0, 0, 100, 0.3f, FEGEO_PARALLEL);
    geo.Render(model, &flat);
    // The drawing must have arrived before the buffer is read back, or the second picture could
    // miss part of it.
    WaitForDataTransfer();
    const GoldenPicture after = GoldenDrawBuffer();
    int changed = 0;
    for (size_t i = 0; i < after.rgba.size(); ++i)
        changed += after.rgba[i] != before.rgba[i];
    EXPECT_GT(changed, 2000);
    // Undoes the ParallelRenderOff at the top of the test, since TearDown calls it again.
    ParallelRenderOn();
}

}  // namespace
