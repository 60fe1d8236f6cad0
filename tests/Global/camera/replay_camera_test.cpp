// The user replay's camera: where it starts, how the pad zooms and turns it,
// how the marker slides and snaps to what was recorded, how the rink keeps
// both inside the boards, and the camera a player takes in an automatic
// replay.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/replay/ReplayInterface.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/camera/CameraTestSupport.h"

namespace {

using camtest::kFrame;

// A pad whose sticks the test holds too, centred unless moved.
class StickPad : public camtest::HeldPad {
public:
    // Goes into slot 0 of the pad manager, where the camera reads it. The axes are virtual
    // overrides returning plain fields, so a test moves a stick just by assigning lx, ly, rx or ry
    // between frames.
    explicit StickPad(int n) : HeldPad(n) {}
    int Analog1x() override { return lx; }
    int Analog1y() override { return ly; }
    int Analog2x() override { return rx; }
    int Analog2y() override { return ry; }
    // A stick value v counts as v / 256 - 0.5 in these tests, so 128 is exactly 0, 0 is -0.5 and
    // 255 is 0.496. Full right is therefore slightly weaker than full left.
    int lx = 128, ly = 128, rx = 128, ry = 128;
};

// Recorded objects the camera may follow: each offers one point to look at
// and its place on the ice.
class OfferedTargets : public tReplayPacketHandler {
public:
    struct Offer {
        int uid;
        bVector3 look;
    };
    // Runs when the replay interface collects targets from its linked handlers. The seek point
    // takes x and y from the look point but has z = 0, because the marker lies on the ice while
    // the camera looks at the raised point. AddHead leaves the targets in the reverse order of
    // `offers`.
    void GetCameraTarget(bList* targets) override
    {
        for (const Offer& o : offers) {
            tReplayTarget* t = tReplayTarget::Take();
            // A failed ASSERT returns from this function, so the null target is not written to and
            // the remaining offers are not added.
            ASSERT_NE(t, nullptr);
            t->nUID = o.uid;
            t->nNumTargets = 1;
            t->v3LookAtPoint[0] = o.look;
            t->v3SeekToPoint[0] = bVector3(o.look.x, o.look.y, 0.0f);
            targets->AddHead(t);
        }
    }
    // Read afresh on each call, so a test can move, replace or remove a recorded object between
    // two frames.
    std::vector<Offer> offers;
};

// Gives the camera a pad under the test's control, a puck handler that has no puck until PuckAt is
// called, and a second handler for made-up targets. It also resets the static camera state, which
// would otherwise carry over from one test to the next.
class ReplayCamera : public camtest::BusFixture {
protected:
    void SetUp() override
    {
        BusFixture::SetUp();
        pads = new tGlobalPadManager;
        // The manager arrives with a pad of its own in the slot; it has to go before the pointer
        // is overwritten. From here on `pad` is only a second pointer to the object in the slot,
        // and TearDown does not delete it separately.
        delete pads->m_aPads[0];
        pad = new StickPad(0);
        pads->m_aPads[0] = pad;
        tReplayCameraController::nReplayPadIndex = 0;
        // The orbit a new camera may start from is static, so it must be put back for every test.
        // With 65536 units to a full turn, phi 49152 is 270 degrees, which puts the camera on the
        // -y side of its target, and theta 8000 is an elevation of about 44 degrees. The last
        // value is the distance, 8 metres.
        tReplayCameraController::prevsv = {49152, 8000, 8.0f};
        tBaseCameraController::aPrevAngle = 0;
        savedPuckHandler = pPuckReplayHandler;
        pPuckReplayHandler = &puckHandler;
        tReplayInterface::LinkHandler(&puckHandler);
        tReplayInterface::LinkHandler(&offered);
    }
    void TearDown() override
    {
        // Both handlers are members of the fixture, so they must be unlinked before it is
        // destroyed, or the replay interface would keep pointers to dead objects.
        tReplayInterface::UnlinkHandler(&offered);
        tReplayInterface::UnlinkHandler(&puckHandler);
        pPuckReplayHandler = savedPuckHandler;
        delete pads;
        pPadManager = nullptr;
        BusFixture::TearDown();
    }

    // The replay puck, posed at a point as a packet would pose it.
    tDrawablePuck* PuckAt(float x, float y, float z)
    {
        // Only the first call makes a puck. Later calls move the same one, so its uReplayUID stays
        // the same and a camera already following it keeps doing so.
        if (puckHandler.Puck[0] == nullptr)
            puckHandler.Puck[0] = new tDrawablePuck();
        puckHandler.Puck[0]->WorldMatrix.m41 = x;
        puckHandler.Puck[0]->WorldMatrix.m42 = y;
        puckHandler.Puck[0]->WorldMatrix.m43 = z;
        return puckHandler.Puck[0];
    }
    static void Frames(tReplayCameraController& camera, int n)
    {
        for (int i = 0; i < n; ++i)
            camera.Think(kFrame);
    }
    static bVector3 CameraPosition(tReplayCameraController& camera)
    {
        return camtest::PositionOf(camera.arCamera);
    }

    tGlobalPadManager* pads = nullptr;
    StickPad* pad = nullptr;
    tPuckReplayHandler puckHandler;
    OfferedTargets offered;
    tReplayPacketHandler* savedPuckHandler = nullptr;
};

TEST_F(ReplayCamera, OpensOnThePuckEightMetresBackLookingAlongPlusY)
{
    tDrawablePuck* puck = PuckAt(3.0f, -2.0f, 0.5f);
    tReplayCameraController camera;
    EXPECT_EQ(camera.GetType(), eCT_REPLAY);
    EXPECT_EQ(camera.nTrackedObjectUID, static_cast<int>(puck->uReplayUID));
    EXPECT_EQ(camera.TargetSearchState, eTSS_AUTOSEARCH);
    EXPECT_FALSE(camera.bForcePuckTarget);
    // The marker takes the puck's x and y but lies on the ice, while the camera's own target keeps
    // the puck's height of 0.5.
    EXPECT_TRUE(camtest::Near(camera.v3TargetIconLocation, 3.0f, -2.0f, 0.0f));
    EXPECT_EQ(camera.sv.phi, 49152);
    EXPECT_EQ(camera.sv.theta, 8000);
    EXPECT_FLOAT_EQ(camera.sv.rho, 8.0f);

    camera.Think(kFrame);
    // The first frame cuts straight to the puck.
    EXPECT_TRUE(camtest::Near(camera.v3Target, 3.0f, -2.0f, 0.5f));
    // The distance splits into a flat part and a height: 8 * cos(44 degrees) is about 5.76 and 8 *
    // sin(44 degrees) about 5.55. The camera should therefore stand near (3, -7.76, 6.05).
    const float across = 8.0f * bCos(static_cast<unsigned short>(8000));
    const float up = 8.0f * bSin(static_cast<unsigned short>(8000));
    EXPECT_TRUE(camtest::Near(CameraPosition(camera), 3.0f, -2.0f - across, 0.5f + up, 1e-3f));
    // The third column of the world-to-camera matrix gives depth, so m13, m23 and m33 are the x, y
    // and z parts of the viewing direction in the world.
    const bMatrix4x4& w2c = *camera.arCamera->GetWorldToCameraMatrix();
    EXPECT_NEAR(w2c.m13, 0.0f, 1e-5f) << "the sight line has no sideways part";
    EXPECT_GT(w2c.m23, 0.0f) << "it looks along +y";
    EXPECT_LT(w2c.m33, 0.0f) << "and down at the puck";
}

TEST_F(ReplayCamera, WithoutAPuckItWaitsAtCentreIceAndTakesThePuckWhenItComes)
{
    tReplayCameraController camera;
    EXPECT_EQ(camera.nTrackedObjectUID, -1);
    EXPECT_EQ(camera.TargetSearchState, eTSS_NOSEARCH);
    // The flag stays set as a standing request for the puck. A later frame that finds one starts
    // following it and clears the flag, which the second half of the test checks.
    EXPECT_TRUE(camera.bForcePuckTarget);
    camera.Think(kFrame);
    EXPECT_TRUE(camtest::Near(camera.v3DesiredTarget, 0.0f, 0.0f, 0.2f)) << "raised to the lowest target height";

    tDrawablePuck* puck = PuckAt(-4.0f, 6.0f, 0.3f);
    camera.Think(kFrame);
    EXPECT_EQ(camera.nTrackedObjectUID, static_cast<int>(puck->uReplayUID));
    EXPECT_FALSE(camera.bForcePuckTarget);
    EXPECT_TRUE(camtest::Near(camera.v3DesiredTarget, -4.0f, 6.0f, 0.3f));
}

TEST_F(ReplayCamera, ZoomAndElevationStopAtTheirLimits)
{
    // How close the camera may zoom and how low it may sink both depend on the height of the
    // target: 5 metres and just over 3000 units for one on the ice, 1.2 metres and just over 2500
    // for one at 1.5 metres. Zoom must land exactly on its limit, whereas elevation may stop
    // anywhere within a band.
    struct Case {
        const char* what;
        float targetHeight;
        unsigned buttons;
        int ry;  // right stick, up is 0
        float rho;
        int minTheta, maxTheta;
    } cases[] = {
        {"zoomed in on a puck lying on the ice", 0.0f, PAD_BUTTON_R1, 128, 5.0f, 8000, 8000},
        {"zoomed in on a raised target", 1.5f, PAD_BUTTON_R1, 128, 1.2f, 8000, 8000},
        {"zoomed out", 0.0f, PAD_BUTTON_L1, 128, 12.0f, 8000, 8000},
        {"turned up as far as it goes", 0.0f, 0, 0, 8.0f, 15000, 15999},
        {"turned down on a low target", 0.0f, 0, 255, 8.0f, 3001, 3500},
        {"turned down on a raised target", 1.5f, 0, 255, 8.0f, 2501, 3000},
    };
    for (const Case& c : cases) {
        offered.offers = {{7, bVector3(0.0f, 0.0f, c.targetHeight)}};
        // A fresh camera for each case has to open at the default orbit. The zoomed-out case ends
        // at 12 metres and the next one expects 8, so outside an automatic replay a camera must
        // not hand its view on.
        tReplayCameraController camera;
        // There is no puck here to pick up by itself, so the target is chosen by hand. The uid
        // must match the offer, or the camera would find nothing to follow.
        camera.nTrackedObjectUID = 7;
        pad->buttons = c.buttons;
        pad->ry = c.ry;
        // Long enough for the held button or stick to drive the orbit into its limit, so the
        // checks see the stop and not a value on the way there.
        Frames(camera, 300);
        EXPECT_FLOAT_EQ(camera.sv.rho, c.rho) << c.what;
        EXPECT_GE(static_cast<int>(camera.sv.theta), c.minTheta) << c.what;
        EXPECT_LE(static_cast<int>(camera.sv.theta), c.maxTheta) << c.what;
        const bVector3 at = CameraPosition(camera);
        EXPECT_GE(at.z, 0.15f - 1e-4f) << c.what << ": the camera stays above the ice";
        pad->buttons = 0;
        pad->ry = 128;
    }
}

TEST_F(ReplayCamera, TheRightStickTurnsTheViewRoundTheTarget)
{
    tReplayCameraController camera;
    pad->rx = 255;  // full right: 0.496 of a unit
    camera.Think(kFrame);
    // Full right gives 0.496 * 17500, about 8682 units or 48 degrees a second. The product is cut
    // to a whole number before it is added, and the sum is kept to 16 bits so that it wraps round
    // after a full turn.
    const int expected = static_cast<int>((255.0f / 256.0f - 0.5f) * 17500.0f * kFrame);
    EXPECT_EQ(camera.sv.phi, static_cast<unsigned short>(49152 + expected));
    // 140 / 256 - 0.5 is 0.047, a deflection small enough to be ignored, so ten frames must not
    // add up to even one unit of drift.
    pad->rx = 140;  // inside the dead zone
    const unsigned short phi = camera.sv.phi;
    Frames(camera, 10);
    EXPECT_EQ(camera.sv.phi, phi);
}

TEST_F(ReplayCamera, TheMarkerSnapsToAPlayerWithinAThirdOfAMetreAndFollowsHim)
{
    // The players stand at x = 2 and x = 5. Marker distances of 0 and 0.34 must catch the first,
    // 0.2 must catch the second and 0.4 must catch neither, which puts the limit between 0.34 and
    // 0.4 metres.
    struct Case {
        const char* what;
        float markerX;
        int followed;
    } cases[] = {
        {"on his place", 2.0f, 11},
        {"just inside the snap", 2.34f, 11},
        {"nearer the second", 4.8f, 12},
        {"beyond the snap", 2.4f, -1},
    };
    for (const Case& c : cases) {
        // The uids follow the order of the vector, so that uid - 11 is the index of the player who
        // was caught; the code below relies on this to move him.
        offered.offers = {{11, bVector3(2.0f, 0.0f, 1.3f)}, {12, bVector3(5.0f, 0.0f, 1.3f)}};
        tReplayCameraController camera;
        camera.Think(kFrame);
        // As though the stick had just left the marker there.
        camera.v3TargetIconLocation = bVector3(c.markerX, 0.0f, 0.0f);
        // A manual search with the stick centred is what the camera sees on the frame after
        // release. It tries the snap once and ends in eTSS_NOSEARCH whether or not it caught
        // somebody.
        camera.TargetSearchState = eTSS_MANUALSEARCH;
        const bVector3 before = camera.v3DesiredTarget;
        camera.Think(kFrame);
        EXPECT_EQ(camera.nTrackedObjectUID, c.followed) << c.what;
        EXPECT_EQ(camera.TargetSearchState, eTSS_NOSEARCH) << c.what;
        if (c.followed < 0) {
            EXPECT_TRUE(camtest::Near(camera.v3DesiredTarget, before.x, before.y, before.z)) << c.what;
            EXPECT_TRUE(camtest::Near(camera.v3TargetIconLocation, c.markerX, 0.0f, 0.0f)) << c.what;
            continue;
        }
        // He skates on; the camera and the marker go with him.
        offered.offers[c.followed - 11].look = bVector3(-3.0f, 4.0f, 1.2f);
        camera.Think(kFrame);
        EXPECT_TRUE(camtest::Near(camera.v3DesiredTarget, -3.0f, 4.0f, 1.2f)) << c.what;
        EXPECT_TRUE(camtest::Near(camera.v3TargetIconLocation, -3.0f, 4.0f, 0.0f)) << c.what;
        // Gone from the recording while others are still in it: nothing
        // is followed.
        offered.offers = {{13, bVector3(8.0f, 8.0f, 1.3f)}};
        // The followed uid is no longer among the offered targets, so the camera must let go of it
        // and not jump to the only one left, which is far away.
        camera.Think(kFrame);
        EXPECT_EQ(camera.nTrackedObjectUID, -1) << c.what;
    }
}

TEST_F(ReplayCamera, TheLeftStickSlidesTheMarkerOverTheIceAndReleasingItSnaps)
{
    offered.offers = {{21, bVector3(1.0f, 0.0f, 1.4f)}};
    tReplayCameraController camera;
    camera.Think(kFrame);
    pad->lx = 255;
    Frames(camera, 5);
    EXPECT_EQ(camera.TargetSearchState, eTSS_MANUALSEARCH);
    // Pushing the stick drops whatever was being followed; otherwise the target's own position
    // would pull the marker back each frame.
    EXPECT_EQ(camera.nTrackedObjectUID, -1);
    // The heading of this camera looking along +y leaves right as +x.
    const float step = 12.0f * (255.0f / 256.0f - 0.5f) * kFrame;
    EXPECT_TRUE(camtest::Near(camera.v3TargetIconLocation, 5.0f * step, 0.0f, 0.0f, 1e-3f));
    EXPECT_NEAR(camera.v3DesiredTarget.z, 0.2f, 1e-5f) << "a target moved by hand drops to the ice";
    pad->lx = 128;
    // The first frame with the stick centred ends the manual search and looks for a target near
    // the marker, which has been sliding towards the one at x = 1.
    camera.Think(kFrame);
    EXPECT_EQ(camera.nTrackedObjectUID, 21) << "the marker was within reach of him";
}

TEST_F(ReplayCamera, SteeredIntoTheBoardsTheMarkerStaysSevenTenthsInside)
{
    // The camera opens on the puck, so the marker starts 2 metres from the end boards and has only
    // 1.3 metres to go before the limit. Holding the stick for 120 frames keeps it pressed there.
    PuckAt(0.0f, RINK_HALF_LENGTH - 2.0f, 0.0f);
    tReplayCameraController camera;
    camera.Think(kFrame);
    pad->ly = 0;  // up: away from the camera, towards the end boards
    Frames(camera, 120);
    EXPECT_NEAR(camera.v3TargetIconLocation.y, RINK_HALF_LENGTH - 0.7f, 1e-3f);
    EXPECT_NEAR(camera.v3DesiredTarget.y, RINK_HALF_LENGTH - 0.7f, 1e-3f);
    // The limit may hold back only the movement towards the boards. Any sideways shift would mean
    // that the marker slid along them.
    EXPECT_NEAR(camera.v3TargetIconLocation.x, 0.0f, 1e-4f);
}

TEST_F(ReplayCamera, TheCamerasTakenInAnAutomaticReplayStayOnThePuckAndKeepTheirOrbit)
{
    tDrawablePuck* puck = PuckAt(1.0f, 1.0f, 0.3f);
    // The settings on this director are what turn the cameras below into a player's cameras in an
    // automatic replay, with pad 0 in control.
    cARDirector director;
    director.mbIsBeCameraman = 1;
    director.mnCameramanPadId = 0;
    director.mbIsCamermanLockedToPuck = 1;
    unsigned short phi = 0;
    {
        // The block ends this camera's life before the next one is made, so the view can only be
        // carried over by state kept outside the camera.
        tReplayCameraController camera;
        pad->lx = 255;  // would slide the marker in a user replay
        pad->rx = 255;
        Frames(camera, 10);
        EXPECT_FALSE(director.mbIsCamermanLockedToPuck);
        // The left stick was held to the right for ten frames, yet the puck is still followed and
        // the target has not moved. Only the right stick had an effect, on phi.
        EXPECT_EQ(camera.nTrackedObjectUID, static_cast<int>(puck->uReplayUID));
        EXPECT_TRUE(camtest::Near(camera.v3DesiredTarget, 1.0f, 1.0f, 0.3f));
        phi = camera.sv.phi;
        EXPECT_NE(phi, 49152);
    }
    pad->lx = pad->rx = 128;
    tReplayCameraController next;
    EXPECT_EQ(next.sv.phi, phi) << "the next camera starts from the same view";
    // The director is a local object, so the global pointer must not outlive this test.
    pARDirector = nullptr;
}

}  // namespace
