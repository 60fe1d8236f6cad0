// The arena with nobody on the ice, photographed through the main loop from
// cameras placed on purpose: a league arena's end and its side, the side
// seen through the boards that the side camera's cubes make see-through, a
// broken pane of glass, and the roller rink, whose floor is no ice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/DebugCameraController.h"
#include "psx2/src/stadium/Glass.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "tests/psx2/humanPSX/DressedScene.h"

namespace {

using dressed::Region;

int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }
bool Whitish(uint32_t rgb) { return Channel(rgb, 16) >= 0xC0 && Channel(rgb, 8) >= 0xC0 && Channel(rgb, 0) >= 0xC0; }
bool Reddish(uint32_t rgb) { return Channel(rgb, 16) >= Channel(rgb, 8) + 0x40 && Channel(rgb, 16) >= Channel(rgb, 0) + 0x40; }

constexpr uint32_t kRed = 0xD02020;

// Azimuths: a camera at -y looks up the ice, one at -x across it.
constexpr unsigned short kFromBelow = 0xC000;
constexpr unsigned short kFromNearSide = 0x8000;
constexpr unsigned short kWideLens = 0x3000;

// The gameplay cameras whose cubes the arena applies in live play.
constexpr int kIceCamera = 0;
constexpr int kSideCamera = 1;

using EmptyArena = DressedScene;

TEST_F(EmptyArena, TheEndFromCentreIce)
{
    tCameraManager::gameCamera = kIceCamera;
    Aim(0.0f, 24.0f, 2.0f, 24.0f, 0x0800, kFromBelow, kWideLens);
    const GoldenPicture p = PhotographEmpty();
    // The far net's red frame in the middle, the stands' red seats above,
    // the ice below.
    EXPECT_GT(dressed::CountNear(p, Region{228, 240, 284, 290}, kRed, 80), 100);
    EXPECT_TRUE(Reddish(dressed::DominantColour(p, Region{0, 60, 512, 180})));
    EXPECT_TRUE(Whitish(dressed::DominantColour(p, Region{0, 380, 512, 448})));
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "arena_end.png");
}

TEST_F(EmptyArena, TheSideFromAbove)
{
    tCameraManager::gameCamera = kIceCamera;
    Aim(0.0f, 0.0f, 0.0f, 30.0f, 0x1800, kFromNearSide, kWideLens);
    const GoldenPicture p = PhotographEmpty();
    // The centre line runs down the middle of the ice from the far boards.
    EXPECT_GT(dressed::CountNear(p, Region{250, 150, 262, 380}, kRed, 80), 6 * 230 / 2);
    EXPECT_TRUE(Whitish(dressed::DominantColour(p, Region{0, 250, 120, 380})));
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "arena_side.png");
}

TEST_F(EmptyArena, TheSideCameraSeesThroughTheNearBoards)
{
    // From behind the near boards, low: without the side cubes the near
    // stands stand in the way.
    tCameraManager::gameCamera = kIceCamera;
    Aim(0.0f, 0.0f, 0.5f, 14.0f, 0x0500, kFromNearSide, kWideLens);
    // A gameplay camera leaves the rafters out; the cubes work only then.
    gDebugCameraController->bDrawRoof = 0;
    const GoldenPicture blocked = PhotographEmpty();
    tCameraManager::gameCamera = kSideCamera;
    const GoldenPicture p = PhotographEmpty();
    ASSERT_EQ(CameraCubes.tcp, &CameraCubes.sideCubes);
    EXPECT_EQ(CameraCubes.sideCubes.currState, 1);
    // The near glass the camera stands behind no longer veils the picture:
    // the centre line close by is its own red again.
    const Region whole{0, 0, 512, 448}, nearLine{248, 400, 264, 440};
    EXPECT_GT(dressed::CountDifferent(p, blocked, whole), whole.Area() / 3);
    EXPECT_GT(dressed::CountNear(p, nearLine, kRed, 80), dressed::CountNear(blocked, nearLine, kRed, 80) + 100);
    ExpectMatchesGolden(blocked, KREXPRO_TEST_DATA_DIR, "arena_side_blocked.png");
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "arena_side_cubes.png");
}

TEST_F(EmptyArena, ABrokenPaneLeavesAHole)
{
    tCameraManager::gameCamera = kIceCamera;
    Aim(0.0f, 28.0f, 2.0f, 10.0f, 0x0400, kFromBelow, kWideLens);
    const GoldenPicture whole = PhotographEmpty();
    pane broken{};
    const int index = GetPane(0.6f, 27.0f, &broken);
    ASSERT_GE(index, 0);
    MakeOrBreakPane(index, 1);
    const GoldenPicture p = PhotographEmpty();
    // That pane is gone; its neighbours stand.
    const Region hole{262, 195, 318, 290}, neighbour{130, 195, 185, 290};
    EXPECT_GT(dressed::CountDifferent(p, whole, hole), hole.Area() / 2);
    EXPECT_EQ(dressed::CountDifferent(p, whole, neighbour), 0);
    ExpectMatchesGolden(whole, KREXPRO_TEST_DATA_DIR, "arena_glass_whole.png");
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "arena_glass_broken.png");
}

class EmptyRollerRink : public DressedScene {
protected:
    unsigned FantasyArena() const override { return 83; }
};

TEST_F(EmptyRollerRink, TheFloorIsNoIce)
{
    Aim(0.0f, 12.0f, 0.0f, 24.0f, 0x1000, kFromBelow, kWideLens);
    const GoldenPicture p = PhotographEmpty();
    // A grey floor, not white ice.
    const uint32_t floor = dressed::DominantColour(p, Region{0, 320, 512, 448});
    EXPECT_FALSE(Whitish(floor));
    EXPECT_LT(std::abs(Channel(floor, 16) - Channel(floor, 0)), 0x50);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "arena_roller_rink.png");
}

} // namespace
