// A rigid model seen from so close that the near face of the clip cube cuts
// it: a floor under a low camera, most of its vertices behind the eye. The
// part in front of the eye must be drawn whole: no hole where the strip's
// triangles cross the near face, and nothing drawn where the floor is not.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/Golden.h"
#include "tools/mkdisc/ModelFiles.h"

namespace {

constexpr int kWidth = 512, kHeight = 448;

SLDVector PackedColour(float s, float t)
{
    SLDVector v{s, t, 1.0f, 0x80};
    uint32_t bits[3];
    std::memcpy(bits, &v, 12);
    for (uint32_t& w : bits)
        w = (w & ~0xFFu) | 0x80u;
    std::memcpy(&v, bits, 12);
    return v;
}

// A square floor in the plane z = 0, `half` to each side of the origin:
// `bands` strips across y, each of `columns` quads running along x, one
// after the other in a single cluster.
geomSOLID* Floor(float half, int columns, int bands)
{
    SLDClusterDesc cluster;
    for (int b = 0; b < bands; ++b) {
        for (int c = 0; c <= columns; ++c) {
            const float x = -half + 2.0f * half * static_cast<float>(c) / static_cast<float>(columns);
            for (int side = 0; side < 2; ++side) {
                const float y = -half + 2.0f * half * static_cast<float>(b + side) / static_cast<float>(bands);
                cluster.positions.push_back({x, y, 0.0f, c == 0 ? SLD_NO_DRAW : 0u});
                cluster.stq.push_back(PackedColour(static_cast<float>(c), static_cast<float>(b + side)));
                cluster.normals.push_back({0.0f, 0.0f, 1.0f, 0});
            }
        }
    }
    SLDBlockDesc block;
    block.objects.push_back({"floor", {cluster}});
    block.textures.push_back("floor");
    Bytes file = WriteSLDBlock(block);
    return loadSOLIDSFromBuffer(file.data(), static_cast<int>(file.size()), LM_DIRECTIONAL);
}

class CloseUpModel : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    DadiTexture* texture = nullptr;
    DadiView* view = nullptr;
    Dadi2PointCamera* camera = nullptr;

    void SetUp() override
    {
        IAMPAL = 0;
        loadingBarON = 0;
        nFrameDelayCount = 0;
        DadiDevice::m_RefreshBuffer = 1;
        gsReset();
        dmaReset();
        _DADI_INIT init{};
        DadiDevice::argxInit(&init);
        manager = new tTextureManager;
        ParallelRenderOn();
        ResetVU1code();

        // A texture with no black texel, kept in video memory.
        DadiTextureData header{-1, 1, PSMCT32, 16, 16, 4, 4, 0};
        std::vector<uint32_t> texels(16 * 16);
        for (int i = 0; i < 16 * 16; ++i)
            texels[i] = (0x60u + static_cast<uint32_t>(i % 16) * 8u) | (0x60u + static_cast<uint32_t>(i / 16) * 8u) << 8 |
                        0x70u << 16 | 0x80u << 24;
        texture = new DadiTexture(&header, texels.data(), false);
        {
            DadiTexture probe(&header, nullptr, false);
            texture->data.sizeOver64 = static_cast<int16_t>(tTextureManager::CalcVramBlocksRequired(&probe));
        }
        manager->CopyToVram(texture, false);

        view = new DadiView;   // the default lights
        camera = new Dadi2PointCamera;
        // A first frame so that the next list starts with the screen clear.
        DadiDevice::BeginFrame(0);
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        CURdbP = BuildBothDmaMatrices(CURdbP);
        ASSERT_EQ(RenderVUdb(), 1);
        DadiDevice::argxEndFrame(0);
        DadiDevice::BeginFrame(0);
    }
    void TearDown() override
    {
        ParallelRenderOff();
        delete camera;
        delete view;
        manager->FreeSpace(texture);
        delete texture;
        delete manager;
        pTextureManager = nullptr;
        IAMPAL = 1;
    }

    void LookFrom(float x, float y, float z, float tx, float ty, float tz)
    {
        bVector3 position(x, y, z), target(tx, ty, tz);
        camera->SetPosition(&position);
        camera->SetTarget(&target);
        camera->UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);
    }

    // Draws the model and returns which pixels of the frame were drawn.
    std::vector<bool> Draw(geomSOLID* model)
    {
        model->uFlags |= geomSOLID::WIDE;
        model->psxTEX[0] = texture->TEX0;
        bMatrix4x4 m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        EXPECT_EQ(RenderSOLIDinplace(model, reinterpret_cast<float (*)[4]>(&m), nullptr, LM_DIRECTIONAL, 0), 1);
        EXPECT_EQ(RenderVUdb(), 1);
        WaitForDataTransfer();
        EXPECT_EQ(dmaFaultCount(), 0u);
        const GoldenPicture picture = GoldenDrawBuffer(kWidth, kHeight);
        std::vector<bool> drawn(picture.rgba.size());
        for (size_t i = 0; i < drawn.size(); ++i)
            drawn[i] = (picture.rgba[i] & 0xFFFFFF) != 0;
        DadiDevice::argxEndFrame(0);
        DadiDevice::BeginFrame(0);
        return drawn;
    }
};

int CountDrawn(const std::vector<bool>& drawn, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < kWidth; ++x)
            n += drawn[static_cast<size_t>(y) * kWidth + x];
    return n;
}

TEST_F(CloseUpModel, FloorCutByTheNearFaceHasNoHole)
{
    // The floor runs 200 units each way; the eye is 6 above it, 20 in from
    // the edge, so the floor's near corners lie far behind it. In one band
    // every triangle has a corner behind the eye; in 16 bands (several
    // packets) the far ones lie wholly in view and are drawn by the strip,
    // meeting the clipped ones near the eye.
    for (const int bands : {1, 16}) {
        geomSOLID* floor = Floor(200.0f, 8, bands);
        ASSERT_NE(floor, nullptr);
        LookFrom(0.0f, -20.0f, 6.0f, 0.0f, 0.0f, 0.0f);
        const std::vector<bool> drawn = Draw(floor);
        // Looking down at 17 degrees with a 500-pixel projection distance:
        // the floor fills the screen from about 100 rows above its centre
        // downwards (its far edge, 220 away, shows 1.6 degrees below the
        // horizon).
        EXPECT_EQ(CountDrawn(drawn, 200, kHeight), kWidth * (kHeight - 200)) << bands << " bands: a hole";
        EXPECT_EQ(CountDrawn(drawn, 0, 60), 0) << bands << " bands: drawn above the floor's far edge";
        // Nothing but the floor is drawn: its far edge is one straight line
        // across the screen, every column covered from the same row down.
        int edge = -1;
        for (int y = 0; y < kHeight && edge < 0; ++y)
            if (drawn[static_cast<size_t>(y) * kWidth + kWidth / 2])
                edge = y;
        ASSERT_GT(edge, 60) << bands;
        for (int x = 0; x < kWidth; x += 16) {
            int first = -1;
            for (int y = 0; y < kHeight && first < 0; ++y)
                if (drawn[static_cast<size_t>(y) * kWidth + x])
                    first = y;
            EXPECT_NEAR(first, edge, 1) << bands << " bands, column " << x;
        }
        removeSOLID(floor);
    }
}

TEST_F(CloseUpModel, FloorWhollyBehindTheEyeDrawsNothing)
{
    geomSOLID* floor = Floor(200.0f, 8, 4);
    ASSERT_NE(floor, nullptr);
    // Looking up and away: the floor is below and behind the view.
    LookFrom(0.0f, 0.0f, 6.0f, 0.0f, 100.0f, 200.0f);
    const std::vector<bool> drawn = Draw(floor);
    EXPECT_EQ(CountDrawn(drawn, 0, kHeight), 0);
    removeSOLID(floor);
}

} // namespace
