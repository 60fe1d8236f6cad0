// The debug camera: an orbit round a target point, steered by the first
// pad, timed on the CPU ticker.
#include <gtest/gtest.h>

#include "Global/src/camera/DebugCameraController.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "host/ee/ee.h"
#include "tests/Global/camera/CameraTestSupport.h"

namespace {

using camtest::Near;
using camtest::PositionOf;

// 24000 angle units a second over a frame: the step a held direction
// button turns the camera by.
int TurnStep(float seconds)
{
    return static_cast<int>(24000.0f * seconds);
}

class DebugCamera : public camtest::BusFixture {
protected:
    void SetUp() override
    {
        BusFixture::SetUp();
        tClockManager::Initialize();
        savedFE = pFEManager;
        pFEManager = &fe;
        fe.mContext = eFE_IN_GAME;
        pads = new tGlobalPadManager;
        delete pads->m_aPads[0];
        pad = new camtest::HeldPad(0);
        pads->m_aPads[0] = pad;
        // The ticker's previous reading, so that each test's frames are
        // measured from here.
        camera.Think(0.0f);
    }
    void TearDown() override
    {
        delete pads;
        pPadManager = nullptr;
        pFEManager = savedFE;
        BusFixture::TearDown();
    }

    // One frame `fields` vertical blanks long with these buttons held.
    void Frame(int fields, unsigned buttons)
    {
        for (int i = 0; i < fields; ++i)
            eeWaitVBlank();
        pad->buttons = buttons;
        camera.Think(0.5f);  // the argument is never the frame's length
        pad->buttons = 0;
    }
    static float Fields(int n) { return static_cast<float>(n / eeFieldRate()); }

    cFEManager fe;
    cFEManager* savedFE = nullptr;
    tGlobalPadManager* pads = nullptr;
    camtest::HeldPad* pad = nullptr;
    tDebugCameraController camera;
};

TEST(DebugCameraAlone, ANewCameraStandsTenMetresOutAlongXLookingAtTheOrigin)
{
    tDebugCameraController camera;
    EXPECT_EQ(camera.GetType(), eCT_DEBUG);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(Near(PositionOf(camera.arCamera), 10.0f, 0.0f, 0.0f));
        bVector3 target;
        camera.arCamera->GetTarget(&target);
        EXPECT_TRUE(Near(target, 0.0f, 0.0f, 0.0f));
        // The viewing direction is the third column of the view matrix.
        const bMatrix4x4& w2c = *camera.arCamera->GetWorldToCameraMatrix();
        EXPECT_TRUE(Near(bVector3(w2c.m13, w2c.m23, w2c.m33), -1.0f, 0.0f, 0.0f));
        unsigned short fovX = 0, fovY = 0;
        camera.arCamera->GetFOV(&fovX, &fovY);
        EXPECT_EQ(fovX, 16384);
        EXPECT_EQ(fovY, 16384);
        EXPECT_EQ(camera.Think(0.0f), 0);
    }
}

TEST_F(DebugCamera, L1WithLeftNarrowsOnlyTheHorizontalView)
{
    Frame(3, PAD_BUTTON_L1 | PAD_BUTTON_LEFT);
    EXPECT_EQ(camera.fovX, 16384 - TurnStep(Fields(3)));
    EXPECT_EQ(camera.fovY, 16384);
    EXPECT_FLOAT_EQ(camera.rho, 10.0f);
    EXPECT_EQ(camera.theta, 0);
    EXPECT_EQ(camera.phi, 0);
    unsigned short fovX = 0, fovY = 0;
    camera.arCamera->GetFOV(&fovX, &fovY);
    EXPECT_EQ(fovX, camera.fovX);
    EXPECT_EQ(fovY, 16384);
}

TEST_F(DebugCamera, ALongFrameMovesTheCameraAsFarAsASixtiethOfASecond)
{
    Frame(10, PAD_BUTTON_UP);
    EXPECT_EQ(camera.theta, TurnStep(1.0f / 60.0f)) << "10 fields is over 0.1 s";
    const unsigned short after = camera.theta;
    Frame(4, PAD_BUTTON_UP);
    EXPECT_EQ(camera.theta, after + TurnStep(Fields(4))) << "4 fields is under 0.1 s and counts whole";
}

TEST_F(DebugCamera, InTheFrontEndTaskStateThePadHasNoEffect)
{
    pTaskManager->SetState(nTS_FRONTEND, 0);
    Frame(3, PAD_BUTTON_UP | PAD_BUTTON_LEFT | PAD_BUTTON_L2);
    Frame(3, PAD_BUTTON_L1 | PAD_BUTTON_DOWN | PAD_BUTTON_RIGHT);
    Frame(3, PAD_BUTTON_R2 | PAD_BUTTON_UP);
    EXPECT_EQ(camera.theta, 0);
    EXPECT_EQ(camera.phi, 0);
    EXPECT_EQ(camera.fovX, 16384);
    EXPECT_FLOAT_EQ(camera.rho, 10.0f);
    EXPECT_TRUE(Near(PositionOf(camera.arCamera), 10.0f, 0.0f, 0.0f));
}

TEST_F(DebugCamera, InTheMenusTheDirectionsTurnTheCameraOnlyWithL2)
{
    fe.mContext = eFE_FRONT_END;
    Frame(2, PAD_BUTTON_RIGHT);
    EXPECT_EQ(camera.phi, 0) << "the menus keep their direction buttons";
    Frame(2, PAD_BUTTON_RIGHT | PAD_BUTTON_L2);
    EXPECT_EQ(camera.phi, TurnStep(Fields(2)));
}

TEST_F(DebugCamera, EachModifierGivesTheDirectionsTheirOwnMeaning)
{
    // Elevation and azimuth wrap: turning down from 0 goes below the ice.
    Frame(2, PAD_BUTTON_DOWN | PAD_BUTTON_LEFT);
    EXPECT_EQ(camera.theta, static_cast<unsigned short>(-TurnStep(Fields(2))));
    EXPECT_EQ(camera.phi, static_cast<unsigned short>(-TurnStep(Fields(2))));
    camera.theta = 0;
    camera.phi = 0;

    // R2 slides the target along the ice: back along the azimuth for up.
    Frame(3, PAD_BUTTON_R2 | PAD_BUTTON_UP);
    EXPECT_NEAR(camera.target[0], -4.0f * Fields(3), 1e-5f);
    EXPECT_NEAR(camera.target[1], 0.0f, 1e-5f);
    // Right moves it square to the azimuth, towards +y at azimuth 0.
    Frame(3, PAD_BUTTON_R2 | PAD_BUTTON_RIGHT);
    EXPECT_NEAR(camera.target[1], 4.0f * Fields(3), 1e-5f);

    // R1 raises it; R2 held too wins.
    Frame(3, PAD_BUTTON_R1 | PAD_BUTTON_UP);
    EXPECT_NEAR(camera.target[2], 1.0f * Fields(3), 1e-5f);
    const float z = camera.target[2];
    Frame(3, PAD_BUTTON_R1 | PAD_BUTTON_R2 | PAD_BUTTON_DOWN);
    EXPECT_FLOAT_EQ(camera.target[2], z) << "with R2 held R1 is not read";

    // L1 pulls the camera in; nothing limits the distance.
    Frame(3, PAD_BUTTON_L1 | PAD_BUTTON_UP);
    EXPECT_NEAR(camera.rho, 10.0f - 15.0f * Fields(3), 1e-4f);
    camera.rho = 0.5f;
    Frame(3, PAD_BUTTON_L1 | PAD_BUTTON_UP);
    EXPECT_LT(camera.rho, 0.0f);
    EXPECT_EQ(camera.theta, 0) << "L1's directions turn nothing";

    // The camera is placed from the target, whatever moved.
    camera.rho = 2.0f;
    Frame(1, 0);
    EXPECT_TRUE(Near(PositionOf(camera.arCamera), camera.target[0] + 2.0f, camera.target[1], camera.target[2]));
}

}  // namespace
