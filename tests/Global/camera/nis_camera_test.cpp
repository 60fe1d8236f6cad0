// The test disc's cinematic cameras: every camera of every animatic in the
// pack films the play its cinematic is about (a faceoff line-up's dot, else
// centre ice) from above the ice, glides without a cut, and keeps the play
// in sight when the animated cameras play it, to the last frame that the
// faceoff's holding camera keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/nis/ResLite.h"
#include "tests/Global/camera/CameraTestSupport.h"
#include "tools/mkdisc/NisFiles.h"

namespace {

using camtest::FrameOf;
using camtest::IsCut;
using camtest::PositionOf;

// How far off the middle of the picture the play may be, in degrees.
constexpr float kMaxOffAxis = 2.0f;

// What the cinematic of a record is about: the faceoff zone's dot for a
// faceoff line-up of a zone, centre ice for the rest.
bVector3 PlayOf(const Animatic& a)
{
    bVector3 play(0.0f, 0.0f, 0.0f);
    if (a.type >= ANIMATIC_FACEOFF_1 && a.type <= ANIMATIC_FACEOFF_13)
        tNormalGame::GetFaceoffXY(static_cast<tFaceoffZone>(a.type - ANIMATIC_FACEOFF_1), play);
    return play;
}

// Whether a camera films `target`: the target lies in front of it, near
// the middle of the picture, and the camera stands above the ice.
::testing::AssertionResult Films(DadiCamera* camera, const bVector3& target)
{
    const bMatrix4x4& w = *camera->GetWorldToCameraMatrix();
    const float cx = target.x * w.m11 + target.y * w.m21 + target.z * w.m31 + w.m41;
    const float cy = target.x * w.m12 + target.y * w.m22 + target.z * w.m32 + w.m42;
    const float depth = target.x * w.m13 + target.y * w.m23 + target.z * w.m33 + w.m43;
    const bVector3 eye = PositionOf(camera);
    const float offAxis = std::atan2(std::hypot(cx, cy), depth) * 180.0f / 3.14159265f;
    if (depth > 1.0f && offAxis < kMaxOffAxis && eye.z > 1.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "from (" << eye.x << ", " << eye.y << ", " << eye.z << ") the play at ("
                                         << target.x << ", " << target.y << ") lies " << depth << " m ahead and "
                                         << offAxis << " degrees off the line of sight";
}

std::vector<const CameraAnimation*> CamerasOfTheAnimatic()
{
    std::vector<const CameraAnimation*> found;
    Inventory* nis = theInventory.FindInventory("nis");
    if (nis == nullptr)
        return found;
    for (bPNode* n = nis->cameras.GetHead(); n != nis->cameras.EndOfList(); n = n->GetNext())
        found.push_back(bPList<CameraAnimation>::ObjectOf(n));
    return found;
}

class NisCameras : public camtest::BusFixture {
protected:
    void SetUp() override
    {
        BusFixture::SetUp();
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
        database = MakeNisDatabase();
        pack = MakeNisPack();
        index.LoadResLiteImage(pack.data(), static_cast<int>(pack.size()), "nis.pck");
        ASSERT_GT(Records(), 0u);
    }

    size_t Records() const { return database.size() / sizeof(Animatic); }
    Animatic Record(size_t r) const
    {
        Animatic a;
        std::memcpy(&a, database.data() + r * sizeof a, sizeof a);
        return a;
    }

    // The chunks of a record's static block in a fresh "nis" group, as an
    // animatic's start hands them over.
    void LoadCameras(const Animatic& a)
    {
        const ResLiteItem* item = index.FindItem(a.hashId);
        ASSERT_NE(item, nullptr);
        uint32_t header[2];
        ASSERT_GE(item->size, sizeof header);
        std::memcpy(header, pack.data() + item->offset, sizeof header);
        ASSERT_LE(header[1] + sizeof header, item->size);
        theInventory.FlushInventory("nis");
        theInventory.ActivateInventory("nis");
        ASSERT_EQ(theInventory.LoadFromMemory(pack.data() + item->offset + sizeof header, static_cast<int>(header[1]),
                                              "nis.pck", 0x10),
                  1);
    }

    Bytes database, pack;
    RLFile index;
};

TEST_F(NisCameras, EveryKeyFilmsThePlayOfItsCinematic)
{
    int faceoffs = 0;
    for (size_t r = 0; r < Records(); ++r) {
        const Animatic a = Record(r);
        SCOPED_TRACE(testing::Message() << "record " << r << " of kind " << a.type);
        ASSERT_NO_FATAL_FAILURE(LoadCameras(a));
        const std::vector<const CameraAnimation*> cameras = CamerasOfTheAnimatic();
        ASSERT_GE(cameras.size(), 2u);
        const bVector3 play = PlayOf(a);
        if (play.x != 0.0f || play.y != 0.0f)
            ++faceoffs;
        for (const CameraAnimation* camera : cameras) {
            ASSERT_GT(camera->numKeys, 1) << camera->name;
            for (int k = 0; k < camera->numKeys; ++k) {
                bMatrix4x4 frame = FrameOf(camera->cameraKeys[k]);
                DadiMatrixCamera view(&frame);
                view.UpdateMatrix();
                ASSERT_TRUE(Films(&view, play)) << camera->name << " key " << k;
            }
        }
    }
    EXPECT_GE(faceoffs, 8) << "a record for each faceoff dot off centre ice";
}

TEST_F(NisCameras, TheyGlideWithoutACut)
{
    for (size_t r = 0; r < Records(); ++r) {
        SCOPED_TRACE(testing::Message() << "record " << r);
        ASSERT_NO_FATAL_FAILURE(LoadCameras(Record(r)));
        for (const CameraAnimation* camera : CamerasOfTheAnimatic())
            for (int k = 0; k + 1 < camera->numKeys; ++k)
                ASSERT_FALSE(IsCut(camera->cameraKeys[k], camera->cameraKeys[k + 1])) << camera->name << " key " << k;
    }
}

TEST_F(NisCameras, PlayedTheyKeepThePlayInSightToTheirLastFrame)
{
    for (size_t r = 0; r < Records(); ++r) {
        const Animatic a = Record(r);
        SCOPED_TRACE(testing::Message() << "record " << r << " of kind " << a.type);
        ASSERT_NO_FATAL_FAILURE(LoadCameras(a));
        const bVector3 play = PlayOf(a);
        for (const CameraAnimation* camera : CamerasOfTheAnimatic()) {
            tMaxCameraController animated(camera->id);
            ASSERT_EQ(animated.animation, camera);
            int frames = 0;
            while (animated.Think(camtest::kFrame) == 0) {
                ++frames;
                ASSERT_TRUE(Films(animated.arCamera, play)) << camera->name << " frame " << frames;
            }
            EXPECT_GE(frames, camera->numKeys - 2) << camera->name << " played through";
        }
        tMaxCameraControllerSplit split;
        ASSERT_NE(split.animationAA, nullptr);
        ASSERT_NE(split.animationBB, nullptr);
        int frames = 0;
        while (split.Think(camtest::kFrame) == 0) {
            ++frames;
            ASSERT_TRUE(Films(split.arCamera, play)) << "split, frame " << frames;
        }
        EXPECT_GE(frames, split.animationAA->numKeys - 2) << "the split camera played through";
    }
}

}  // namespace
