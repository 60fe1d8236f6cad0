// The test disc's camera pack: its animations load, film the rink from
// above the ice, and only the intro cuts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/physics/Pmath.h"
#include "tests/Global/camera/CameraTestSupport.h"
#include "tools/mkdisc/CameraFiles.h"

namespace {

using camtest::Hash;
using camtest::IsCut;
using camtest::PositionOf;
using camtest::Standing;

// The rink inside the boards, and a margin for a view of the boards.
constexpr float kHalfWidth = RINK_HALF_WIDTH;
constexpr float kHalfLength = RINK_HALF_LENGTH;
constexpr float kMargin = 3.0f;

// Each test starts from the base fixture's state with the pack freshly loaded into "maxcam", so a
// test can look animations up or play them by name hash without further set-up.
class CameraPack : public camtest::BusFixture {
protected:
    void SetUp() override
    {
        BusFixture::SetUp();
        // The standard handlers go in only when the callback list is empty, so a later test in the
        // same process does not register them a second time.
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
        Bytes pack = MakeCameraPack();
        // "maxcam" is made the active inventory before the load because Find and the controllers
        // look for the pack's cameras there afterwards.
        theInventory.ActivateInventory("maxcam");
        ASSERT_EQ(theInventory.LoadFromMemory(pack.data(), static_cast<int>(pack.size()), "cameras.pck", 0x10), 1);
    }
    // Valid only once SetUp has loaded the pack. The callers check the result for null before they
    // read its keys.
    static const CameraAnimation* Find(const char* name)
    {
        return theInventory.FindInventory("maxcam")->FindCamera(Hash(name));
    }
};

TEST_F(CameraPack, OnlyTheIntroHasAHardCut)
{
    struct Case {
        const char* name;
        int cuts;
    };
    const Case cases[] = {{"pausecam01", 0}, {"pause_krin", 0}, {"introcam01", 1}};
    for (const Case& c : cases) {
        const CameraAnimation* camera = Find(c.name);
        ASSERT_NE(camera, nullptr) << c.name;
        int cuts = 0;
        // The bound k + 1 < numKeys keeps the second key of each pair in range; an animation of
        // one key has no pair and counts no cut.
        for (int k = 0; k + 1 < camera->numKeys; ++k)
            cuts += IsCut(camera->cameraKeys[k], camera->cameraKeys[k + 1]) ? 1 : 0;
        EXPECT_EQ(cuts, c.cuts) << c.name;
    }
}

TEST_F(CameraPack, EveryFrameLooksDownOntoTheRinkFromAboveTheIce)
{
    for (const char* name : {"pausecam01", "pause_krin", "introcam01"}) {
        SCOPED_TRACE(name);
        tMaxCameraController camera(Hash(name));
        ASSERT_NE(camera.animation, nullptr);
        int frames = 0;
        // Think answers 0 while the animation plays, so the loop relies on the end being reported.
        // In a paused task state the animation would start again and the loop would not finish.
        while (camera.Think(camtest::kFrame) == 0) {
            ++frames;
            const bVector3 at = PositionOf(camera.arCamera);
            const bMatrix4x4& w2c = *camera.arCamera->GetWorldToCameraMatrix();
            const bVector3 forward(w2c.m13, w2c.m23, w2c.m33);
            ASSERT_GT(at.z, 1.0f) << "frame " << frames;
            // Fatal rather than an expectation, because the next step divides by forward.z.
            ASSERT_LT(forward.z, 0.0f) << "frame " << frames;
            // Where the line of sight meets the ice.
            const float t = -at.z / forward.z;
            // t solves at.z + t * forward.z = 0 and is positive, as the camera is above the ice
            // and looks down. From 6 m up with forward.z = -0.5, t is 12.
            const float x = at.x + t * forward.x;
            const float y = at.y + t * forward.y;
            EXPECT_LT(std::fabs(x), kHalfWidth + kMargin) << "frame " << frames;
            EXPECT_LT(std::fabs(y), kHalfLength + kMargin) << "frame " << frames;
            unsigned short fovX = 0, fovY = 0;
            camera.arCamera->GetFOV(&fovX, &fovY);
            EXPECT_GT(fovX, 4000);
            EXPECT_LT(fovX, 20000);
        }
        // Without this count, an animation that ended on its first call would skip the checks in
        // the loop and still pass.
        EXPECT_GE(frames, camera.animation->numKeys - 1) << "played to its end";
        EXPECT_GT(camera.GetTargetDistance(), 1.0f);
    }
}

TEST_F(CameraPack, TheIntroJumpsAtTheMiddleOfItsCutInterval)
{
    const CameraAnimation* intro = Find("introcam01");
    ASSERT_NE(intro, nullptr);
    int cut = -1;
    for (int k = 0; k + 1 < intro->numKeys && cut < 0; ++k)
        if (IsCut(intro->cameraKeys[k], intro->cameraKeys[k + 1]))
            cut = k;
    ASSERT_GE(cut, 0);
    // The animation lasts a thirtieth of a second per key but has one interval fewer than keys, so
    // an interval is a little longer than a thirtieth: ten keys give 0.3333 / 9 = 0.037 s.
    const float interval = intro->numKeys * 0.033333335f / static_cast<float>(intro->numKeys - 1);
    const bVector3 before = Standing(intro->cameraKeys[cut]);
    const bVector3 after = Standing(intro->cameraKeys[cut + 1]);
    for (float f : {0.1f, 0.45f, 0.55f, 0.9f}) {
        // Think adds to the controller's time, so each sample needs a new controller for its
        // argument to be the time since the start.
        tMaxCameraController camera(Hash("introcam01"));
        ASSERT_EQ(camera.Think((static_cast<float>(cut) + f) * interval), 0);
        const bVector3& expected = f < 0.5f ? before : after;
        EXPECT_TRUE(camtest::Near(PositionOf(camera.arCamera), expected.x, expected.y, expected.z, 1e-3f)) << f;
    }
}

}  // namespace
