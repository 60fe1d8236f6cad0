// Players' shadows in the match's arena: a skater standing near a corner of
// the rink, under the light above it, photographed through the main loop
// with his shadows blurred (the match's usual way) and sharp (the match's
// camera zoomed out to where the render options skip the blur, and the
// shadows are scaled down).
#include <gtest/gtest.h>

#include "Global/src/ai/person.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/DebugCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/gRender/RenderGame.h"
#include "psx2/src/stadium/Shadow.h"
#include "tests/psx2/humanPSX/DressedScene.h"

namespace {

constexpr unsigned short kFromBelow = 0xC000;
constexpr unsigned short kHighCamera = 0x2400;
constexpr unsigned short kNarrowLens = 0x2600;
constexpr unsigned short kUpTheIce = 0x4000;
// Near the corner light at (-14, 33): its shadow is strong, the other top
// light's long and faint, the far two cast none.
constexpr float kX = -9.5f, kY = 24.0f;

class DressedShadows : public DressedScene {
protected:
    void SetUp() override
    {
        DressedScene::SetUp();
        if (!Prepared())
            return;
        savedZoom = cDBGame::mDBGameInstance->GetGameSettings()->cameraZoom;
        zoomSaved = true;
    }
    void TearDown() override
    {
        if (zoomSaved) {
            ShadowEnable = 1;
            cDBGame::mDBGameInstance->GetGameSettings()->cameraZoom = savedZoom;
        }
        DressedScene::TearDown();
    }

    // The skater placed and photographed without and with his shadows.
    void Photographs(GoldenPicture* without, GoldenPicture* with, bool asTheMatchCamera = false)
    {
        tPerson* skater = Skater(0, 0);
        ASSERT_NE(skater, nullptr);
        ShowOnly({skater});
        Place(skater, kX, kY, kUpTheIce, ANM_STAND);
        Aim(kX - 0.8f, kY - 0.6f, 0.4f, 6.5f, kHighCamera, kFromBelow, kNarrowLens);
        // The free camera shows the whole arena, roof and all, which takes
        // the cinematic detail; the match's cameras do not.
        if (asTheMatchCamera)
            gDebugCameraController->bDrawRoof = 0;
        ShadowEnable = 0;
        *without = Photograph();
        ShadowEnable = 1;
        *with = Photograph();
    }

    struct Change {
        int darker = 0, lighter = 0, deep = 0;   // deep: darker by more than 24
    };
    // What the shadows did to the picture.
    static Change Compare(const GoldenPicture& without, const GoldenPicture& with)
    {
        Change c;
        for (size_t i = 0; i < with.rgba.size(); ++i) {
            int drop = 0, rise = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>(without.rgba[i] >> shift & 0xFF) - static_cast<int>(with.rgba[i] >> shift & 0xFF);
                drop = d > drop ? d : drop;
                rise = -d > rise ? -d : rise;
            }
            c.darker += drop > 2;
            c.lighter += rise > 0;
            c.deep += drop > 24;
        }
        return c;
    }

    uint16_t savedZoom = 0;
    bool zoomSaved = false;
};

TEST_F(DressedShadows, BlurredOnTheIceAroundHisSkates)
{
    GoldenPicture without, with;
    Photographs(&without, &with);
    ASSERT_TRUE(RenderTweak::PerformShadowBlur());
    const Change c = Compare(without, with);
    // Shadows only take light away, over a patch of ice as large as he is
    // (his idle sways him a little between the two pictures).
    EXPECT_LT(c.lighter, c.darker / 10);
    EXPECT_GT(c.darker, 3000);
    EXPECT_GT(c.deep, 1000);
    ExpectMatchesGolden(with, KREXPRO_TEST_DATA_DIR, "dressed_shadows_blurred.png");
}

TEST_F(DressedShadows, SharpAndFaintWhenTheBlurIsSkipped)
{
    // At zoom 0 every camera's table skips the blur; the shadows are then
    // scaled down.
    cDBGame::mDBGameInstance->GetGameSettings()->cameraZoom = 0;
    GoldenPicture without, with;
    Photographs(&without, &with, true);
    ASSERT_FALSE(RenderTweak::PerformShadowBlur());
    const Change c = Compare(without, with);
    EXPECT_LT(c.lighter, c.darker / 10);
    EXPECT_GT(c.darker, 1000);
    EXPECT_LT(c.deep, c.darker / 10);
    ExpectMatchesGolden(with, KREXPRO_TEST_DATA_DIR, "dressed_shadows_sharp.png");
}

} // namespace
