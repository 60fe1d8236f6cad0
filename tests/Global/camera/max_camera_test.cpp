// The animated cameras: playing keys, looping while paused, cuts, the
// cinematic camera chosen for the arena, and the split camera.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/StadiumNames.h"
#include "tests/Global/camera/CameraTestSupport.h"

namespace {

using camtest::Hash;
using camtest::Key;
using camtest::kFrame;
using camtest::LoadCameras;
using camtest::Near;
using camtest::PositionOf;
using camtest::Track;

// Gives each test its own front end, where the arena index is set, and puts the global front end
// and random seed back afterwards. The bus fixture is set up first and torn down last because the
// task states and inventories used here depend on it.
class MaxCamera : public camtest::BusFixture {
protected:
    void SetUp() override
    {
        BusFixture::SetUp();
        savedFE = pFEManager;
        pFEManager = &fe;
        savedSeed = g_unGameRandomSeed;
    }
    void TearDown() override
    {
        pFEManager = savedFE;
        g_unGameRandomSeed = savedSeed;
        BusFixture::TearDown();
    }
    // The task state decides whether a finished animation starts again or ends, so tests that
    // depend on it set it before they call Think.
    void State(int state) { pTaskManager->SetState(state, 0); }

    cFEManager fe;
    cFEManager* savedFE = nullptr;
    unsigned int savedSeed = 0;
};

// Ten keys 0.1 m apart along x: a third of a second.
CameraDesc TenKeys(const char* name)
{
    return {160.0f, name, Track(10, 0.0f, 0.1f)};
}

TEST_F(MaxCamera, PlaysTheKeysBlendingBetweenTheTwoAroundTheTime)
{
    LoadCameras("maxcam", {TenKeys("walk")});
    tMaxCameraController camera(Hash("walk"));
    ASSERT_NE(camera.animation, nullptr);
    // The length counts keys, not intervals: ten keys last ten thirtieths of a second although
    // there are only nine intervals to cross.
    EXPECT_FLOAT_EQ(camera.totalTime, 10 * 0.033333335f);
    EXPECT_EQ(camera.Think(0.05f), 0);
    // s = 9 × 0.05 / (1/3) = 1.35: a third of the way on from key 1.
    EXPECT_TRUE(Near(PositionOf(camera.arCamera), 0.135f, 0.0f, 5.0f));
    unsigned short fovX = 0, fovY = 0;
    camera.arCamera->GetFOV(&fovX, &fovY);
    EXPECT_EQ(fovX, 8192) << "twice the half angle";
    EXPECT_EQ(fovY, 6144);
    EXPECT_FLOAT_EQ(camera.GetTargetDistance(), 5.0f) << "millimetres to metres";
}

TEST_F(MaxCamera, WhilePausedTheAnimationStartsAgainFromItsOvershoot)
{
    LoadCameras("maxcam", {TenKeys("pausecam01")});
    // Both states count as paused for the animation, so both must give the same restart.
    for (int state : {nTS_USERPAUSE, nTS_INTERMISSION}) {
        SCOPED_TRACE(state);
        State(state);
        tMaxCameraController camera(Hash("pausecam01"));
        EXPECT_EQ(camera.Think(0.3f), 0);
        EXPECT_EQ(camera.Think(0.1f), 0) << "paused, the camera does not end";
        // 0.3 + 0.1 = 0.4 s runs past the 0.3333 s length, and the 0.0667 s left over becomes the
        // new time instead of 0.
        EXPECT_NEAR(camera.time, 0.4f - camera.totalTime, 1e-6f);
        // s = 9 × 0.0667 / 0.3333 = 1.8: past key 1, towards key 2.
        EXPECT_TRUE(Near(PositionOf(camera.arCamera), 0.18f, 0.0f, 5.0f, 1e-3f));
        // A frame longer than the whole animation still lands inside it.
        EXPECT_EQ(camera.Think(1.0f), 0);
        EXPECT_GE(camera.time, 0.0f);
        EXPECT_LE(camera.time, camera.totalTime);
        // 0.0667 + 1.0 = 1.0667 s holds three whole lengths. Taking off just one would leave
        // 0.7333 s, still past the end.
        EXPECT_NEAR(camera.time, 1.0667f - 3 * camera.totalTime, 1e-4f);
    }
}

TEST_F(MaxCamera, OutsideThePauseItEndsAfterItsLengthAndStaysOnItsLastKey)
{
    LoadCameras("maxcam", {TenKeys("introcam01")});
    State(nTS_INGAME);
    tMaxCameraController camera(Hash("introcam01"));
    // Six frames of 0.05 s reach 0.30 s, inside the 0.3333 s length, so the seventh is the first
    // to pass it.
    for (int frame = 0; frame < 6; ++frame)
        ASSERT_EQ(camera.Think(0.05f), 0) << "frame " << frame;
    // This is the place at 0.30 s, where s = 8.1 and x = 0.81, not the last key's 0.9. The ending
    // frame puts the time at the full length but leaves the camera where the frame before put it.
    const bVector3 last = PositionOf(camera.arCamera);
    EXPECT_EQ(camera.Think(0.05f), 1) << "0.35 s is past 10 keys";
    EXPECT_FLOAT_EQ(camera.time, camera.totalTime);
    EXPECT_TRUE(Near(PositionOf(camera.arCamera), last.x, last.y, last.z)) << "the ending frame moves nothing";
}

TEST_F(MaxCamera, KeysFarApartAreACutAtTheMiddleOfTheirInterval)
{
    // Key 0 to key 1 jumps 1 m; key 1 to key 2 moves 0.1 m.
    LoadCameras("maxcam", {{160.0f, "cut", {Key(0, 0, 5), Key(1, 0, 5), Key(1.1f, 0, 5)}}});
    struct Case {
        float time;  // s = 2 × time / 0.1
        float x;
    };
    // A blend would put the first two at x = 0.4 and 0.6, so standing exactly on a key shows the
    // cut. In the third, s = 1.5 lies halfway between keys 1 and 2.
    const Case cases[] = {
        {0.02f, 0.0f},    // f = 0.4: still the first shot
        {0.03f, 1.0f},    // f = 0.6: the second shot
        {0.075f, 1.05f},  // keys 1 and 2 are a move: blended
    };
    for (const Case& c : cases) {
        // Time adds up inside a controller, so each case begins with a new one.
        tMaxCameraController camera(Hash("cut"));
        ASSERT_EQ(camera.Think(c.time), 0);
        EXPECT_TRUE(Near(PositionOf(camera.arCamera), c.x, 0.0f, 5.0f)) << "time " << c.time;
    }
}

TEST_F(MaxCamera, TheCutTestComparesWhereTheCamerasStandNotTheStoredPositions)
{
    // A half turn about z maps the stored (-1, 0, 0) onto the world's
    // (1, 0, 0): stored 2 m apart, the cameras stand together.
    const CameraKey plain = {{1, 0, 0}, {1, 0, 0, 0}, 4096, 4096, 1000};
    const CameraKey turned = {{-1, 0, 0}, {0, 0, 0, 1}, 4096, 4096, 1000};
    // Stored at the same place, the turned one stands 2 m away.
    const CameraKey turnedAway = {{1, 0, 0}, {0, 0, 0, 1}, 4096, 4096, 1000};
    // The two animations oppose the tests: "together" is far apart as stored but close in the
    // world, and "apart" is the reverse. Comparing the stored positions would get both wrong.
    LoadCameras("maxcam", {{160.0f, "together", {plain, turned}}, {160.0f, "apart", {plain, turnedAway}}});

    // s = 0.25 × (time / 0.0667): a quarter of the way.
    const float quarter = 0.25f * 2 * 0.033333335f;
    tMaxCameraController together(Hash("together"));
    ASSERT_EQ(together.Think(quarter), 0);
    // The matrix keeps the stored position, not the place where the camera stands, so a quarter of
    // the way from 1 to -1 reads 1 - 0.25 * 2 = 0.5.
    EXPECT_NEAR(together.MatrixCamera()->C2W.m41, 0.5f, 1e-5f) << "a move: the stored positions blend";

    tMaxCameraController apart(Hash("apart"));
    ASSERT_EQ(apart.Think(quarter), 0);
    // A quarter is before the middle of the interval, so the first key is still shown. The
    // position alone would not prove a cut, as both keys store x = 1; the unturned orientation
    // below does.
    EXPECT_FLOAT_EQ(apart.MatrixCamera()->C2W.m41, 1.0f) << "a cut: the first key whole";
    EXPECT_FLOAT_EQ(apart.MatrixCamera()->C2W.m11, 1.0f) << "with its own orientation";
}

TEST_F(MaxCamera, LooksInTheCinematicThenTheFightThenThePackCameras)
{
    // The starting x differs in each inventory, 40 or 30 in the pack, 20 in the fight and 10 in
    // the cinematic, so the first key tells where an animation was found.
    LoadCameras("maxcam", {{160.0f, "shared", Track(4, 30.0f, 0.1f)}, {160.0f, "packonly", Track(4, 40.0f, 0.1f)}});
    LoadCameras("fight", {{160.0f, "shared", Track(4, 20.0f, 0.1f)}});
    LoadCameras("nis", {{160.0f, "shared", Track(4, 10.0f, 0.1f)}});
    EXPECT_EQ(tMaxCameraController(Hash("shared")).animation->cameraKeys[0].position[0], 10.0f);
    // Emptying the cinematic inventory uncovers the fight's "shared", which comes before the
    // pack's.
    theInventory.FlushInventory("nis");
    EXPECT_EQ(tMaxCameraController(Hash("shared")).animation->cameraKeys[0].position[0], 20.0f);
    EXPECT_EQ(tMaxCameraController(Hash("packonly")).animation->cameraKeys[0].position[0], 40.0f);
}

// An animation needs two keys to have an interval to play. With one, none, or no animation at all,
// the pause must not keep the camera alive, or its owner would wait for an end that never comes.
TEST_F(MaxCamera, AnimationsThatCannotPlayEndAtOnceEvenWhilePaused)
{
    LoadCameras("maxcam", {{160.0f, "single", {Key(0, 0, 5)}}, {160.0f, "empty", {}}});
    State(nTS_USERPAUSE);
    for (const char* name : {"single", "empty", "nowhere"}) {
        tMaxCameraController camera(Hash(name));
        EXPECT_EQ(camera.Think(kFrame), 1) << name;
    }
    tMaxCameraController nothingChosen;
    nothingChosen.SelectRandomAnimaticCamera();
    EXPECT_EQ(nothingChosen.animation, nullptr) << "no cinematic is loaded";
    // Even with nothing to play the controller has a camera object, so code that reads the view
    // need not treat this case apart.
    EXPECT_NE(nothingChosen.arCamera, nullptr);
    EXPECT_EQ(nothingChosen.Think(kFrame), 1);
}

TEST_F(MaxCamera, NoAnimatedCameraHasAValidTargetDistance)
{
    LoadCameras("maxcam", {TenKeys("walk")});
    LoadCameras("nis", {TenKeys("camera01"), TenKeys("camera02")});
    tMaxCameraController byId(Hash("walk"));
    tMaxCameraController random;
    random.SelectRandomAnimaticCamera();
    tMaxCameraControllerSplit split;
    for (tBaseCameraController* camera : {static_cast<tBaseCameraController*>(&byId),
                                          static_cast<tBaseCameraController*>(&random),
                                          static_cast<tBaseCameraController*>(&split)}) {
        // The flag is read after a frame has played, so it covers a running animation and not just
        // a new controller.
        camera->Think(kFrame);
        EXPECT_FALSE(camera->IsTargetDistanceValid());
    }
    EXPECT_GT(byId.GetTargetDistance(), 0.0f) << "the distance is kept all the same";
    EXPECT_EQ(random.GetType(), eCT_MAX) << "asked for at random, it is an animated camera like any";
    EXPECT_EQ(split.GetType(), eCT_MAX_SPLIT);
}

std::string LowerName(int arena)
{
    std::string name = gStadiumNames[arena];
    // std::tolower takes an int that must fit unsigned char or be EOF; a negative char passed
    // directly would be undefined behaviour. The names are lowered because the arena hashes are
    // made from lower-case names.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

TEST_F(MaxCamera, EveryArenaHasANameAndItsOwnHash)
{
    for (int arena = 0; arena < NUM_STADIUMS; ++arena) {
        ASSERT_NE(gStadiumNames[arena], nullptr) << arena;
        EXPECT_EQ(g_StadiumHash.m_StadiumHash[arena], Hash(LowerName(arena).c_str())) << arena;
        // Comparing with the earlier arenas only meets each pair once. Two equal hashes would let
        // one arena pick the other's camera.
        for (int other = 0; other < arena; ++other)
            EXPECT_NE(g_StadiumHash.m_StadiumHash[arena], g_StadiumHash.m_StadiumHash[other]) << arena << " " << other;
    }
    EXPECT_EQ(g_StadiumHash.m_FantasyHash, Hash("fantasy"));
    EXPECT_EQ(g_StadiumHash.m_JuniorHash, Hash("junior"));
}

TEST_F(MaxCamera, TheArenaOrItsFamilyIsPreferredToEveryGenericCamera)
{
    const std::string own = LowerName(5);
    // The generic camera is loaded first, so a search that took the first entry would fail for the
    // arenas that have a better match.
    LoadCameras("nis", {TenKeys("generic"), TenKeys("fantasy"), TenKeys("junior"), TenKeys(own.c_str())});
    struct Case {
        unsigned arena;
        std::string chosen;
    };
    // The generic rows sit right beside the special ones: 37 and 53 next to the junior arenas 38
    // and 52, and 80 just below the fantasy arena 81.
    const Case cases[] = {{82, "fantasy"}, {81, "fantasy"}, {83, "fantasy"}, {40, "junior"}, {38, "junior"},
                          {52, "junior"}, {5, own}, {53, "generic"}, {37, "generic"}, {80, "generic"}};
    for (const Case& c : cases) {
        fe.mArenaIndex = c.arena;
        tMaxCameraController camera;
        camera.SelectRandomAnimaticCamera();
        ASSERT_NE(camera.animation, nullptr) << c.arena;
        EXPECT_EQ(camera.animation->id, Hash(c.chosen.c_str())) << "arena " << c.arena;
        EXPECT_FLOAT_EQ(camera.totalTime, 10 * 0.033333335f);
        // Choosing an animation sets its length but plays none of it; the time moves on with the
        // first Think.
        EXPECT_FLOAT_EQ(camera.time, 0.0f);
    }
}

TEST_F(MaxCamera, AGenericCameraIsDrawnFromTheMatchStream)
{
    // Arena 7's own camera is for arena 7 only; the family cameras for
    // theirs: none of them is a candidate in arena 10.
    const std::string other = LowerName(7);
    // The generic cameras are spread among the others on purpose: g2 is the fifth entry loaded but
    // the third candidate, so the draw has to count only the cameras that fit.
    LoadCameras("nis", {TenKeys("g0"), TenKeys(other.c_str()), TenKeys("g1"), TenKeys("fantasy"), TenKeys("g2"),
                        TenKeys("junior")});
    fe.mArenaIndex = 10;
    const char* generic[3] = {"g0", "g1", "g2"};
    // The remainder by the number of candidates makes the choice: seed 7 gives 1, so g1. The
    // largest seed gives 0 when taken as unsigned; as a signed -16 it would give a negative index.
    for (unsigned seed : {0u, 1u, 2u, 7u, 0xFFFFFFF0u}) {
        g_unGameRandomSeed = seed;
        tMaxCameraController camera;
        camera.SelectRandomAnimaticCamera();
        ASSERT_NE(camera.animation, nullptr);
        EXPECT_EQ(camera.animation->id, Hash(generic[seed % 3])) << "seed " << seed;
        EXPECT_NE(g_unGameRandomSeed, seed) << "the stream moved on";
    }

    // With only another arena's camera and a family's to choose from, there is no candidate left
    // for arena 10.
    LoadCameras("nis", {TenKeys(other.c_str()), TenKeys("junior")});
    g_unGameRandomSeed = 5;
    tMaxCameraController none;
    none.SelectRandomAnimaticCamera();
    EXPECT_EQ(none.animation, nullptr) << "no camera fits arena 10";
    // The seed is shared with the match, so a draw that is not needed would shift the random
    // numbers that follow.
    EXPECT_EQ(g_unGameRandomSeed, 5u) << "nothing to draw from, nothing drawn";
    EXPECT_EQ(none.Think(kFrame), 1);
}

TEST_F(MaxCamera, TheSplitCameraAlternatesItsTwoAnimationsFrameByFrame)
{
    // The two tracks cannot be confused: a runs along x at height 5, b along y at height 8 with a
    // view that widens by 100 per key.
    std::vector<CameraKey> a = Track(10, 0.0f, 0.1f);
    std::vector<CameraKey> b;
    for (int i = 0; i < 10; ++i)
        b.push_back(Key(0.0f, 0.1f * static_cast<float>(i), 8.0f, 2000.0f + 100.0f * static_cast<float>(i), 1500.7f));
    LoadCameras("nis", {{160.0f, "camera01", a}, {160.0f, "camera02", b}});
    // Set paused so that the last step can show the pause makes no difference to this camera.
    State(nTS_USERPAUSE);
    tMaxCameraControllerSplit split;
    ASSERT_NE(split.animationAA, nullptr);
    ASSERT_NE(split.animationBB, nullptr);
    EXPECT_FLOAT_EQ(split.totalTime, 10 * 0.033333335f);

    ASSERT_EQ(split.Think(0.05f), 0);
    // k = trunc(9 × 0.05 / 0.3333) = 1, f = (0.05 - 1/30) × 30 = 0.5.
    EXPECT_TRUE(Near(PositionOf(split.arCamera), 0.15f, 0.0f, 5.0f, 1e-4f)) << "camera01";
    // cycle tells which animation the next frame shows and flips on each one. Both run on one
    // clock, so camera02 is first seen at 0.1 s and not at its own beginning.
    EXPECT_EQ(split.cycle, 1);
    ASSERT_EQ(split.Think(0.05f), 0);
    // time 0.1: k = 2, f = 1: on camera02's key 3, with that key's view.
    EXPECT_TRUE(Near(PositionOf(split.arCamera), 0.0f, 0.3f, 8.0f, 1e-4f)) << "camera02";
    unsigned short fovX = 0, fovY = 0;
    split.arCamera->GetFOV(&fovX, &fovY);
    EXPECT_EQ(fovX, 2 * 2300);
    // 1500.7 is cut to 1500 and gives 3000; doubling it first would give 3001.
    EXPECT_EQ(fovY, 2 * 1500) << "the half angle truncated, then doubled";
    EXPECT_EQ(split.cycle, 0);

    EXPECT_EQ(split.Think(1.0f), 1) << "the split camera does not loop, paused or not";
    EXPECT_FLOAT_EQ(split.time, split.totalTime);
}

TEST_F(MaxCamera, NearItsEndTheSplitCameraStaysOnItsLaterKeyRatherThanRunPastIt)
{
    LoadCameras("nis", {TenKeys("camera01"), TenKeys("camera02")});
    tMaxCameraControllerSplit split;
    // k = trunc(9 × 0.29 / 0.3333) = 7, while 0.29 s is 8.7 keys in: the
    // blend would reach 1.7 of the way to key 8.
    ASSERT_EQ(split.Think(0.29f), 0);
    // The blend factor is held at 1, which is key 8 at x = 0.8. Running on to 1.7 would put the
    // camera at 0.87. The gap comes from choosing the key by nine intervals over the length but
    // measuring the fraction in thirtieths of a second.
    EXPECT_TRUE(Near(PositionOf(split.arCamera), 0.8f, 0.0f, 5.0f, 1e-4f));
}

TEST_F(MaxCamera, TheSplitCameraWithoutBothAnimationsEndsAtOnce)
{
    // Built before anything is loaded, as the constructor looks both animations up; the second
    // camera is built after camera01 has arrived.
    tMaxCameraControllerSplit noCinematic;
    EXPECT_EQ(noCinematic.animationAA, nullptr);
    EXPECT_EQ(noCinematic.Think(kFrame), 1);
    LoadCameras("nis", {TenKeys("camera01")});
    tMaxCameraControllerSplit half;
    EXPECT_NE(half.animationAA, nullptr);
    EXPECT_EQ(half.animationBB, nullptr);
    // One animation out of two is not enough: the camera ends at once instead of playing camera01
    // on every other frame.
    EXPECT_EQ(half.Think(kFrame), 1);
}

}  // namespace
