// Render views: lights, viewport, the camera's matrix as the VIEW transform
// and the background colour sent once when changed; and the game's cView.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/gRender/View.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiView.h"

namespace {

constexpr bMatrix4x4 kIdentity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
// Planted in the device's clear packet before a frame: if it is still there afterwards, no
// background colour was sent.
constexpr uint64_t kSentinel = 0x0123456789ABCDEFull;

// Compares bytes, not values, so 0.0 and -0.0 count as different.
bool Same(const bMatrix4x4& a, const bMatrix4x4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What the device would hold after being sent `colour`.
uint64_t ClearColourFor(uint32_t colour)
{
    // Both clear packets are saved and put back around the call, so asking for a colour's encoding
    // leaves the device's state as the test had it.
    uint64_t saved0 = aaBuff.clearSmall0[2].data, saved1 = aaBuff.clearSmall1[2].data;
    DadiDevice::argxSetBackgroundColor(colour);
    uint64_t value = aaBuff.clearSmall0[2].data;
    aaBuff.clearSmall0[2].data = saved0;
    aaBuff.clearSmall1[2].data = saved1;
    return value;
}

int lightsDeleted = 0;
// Counts deletions made through a DadiAtom pointer, which reach this destructor because it is
// virtual.
struct CountingLight : DadiAtom {
    ~CountingLight() override { ++lightsDeleted; }
};

TEST(Views, NewViewHasDefaultsAndTheDefaultLightColours)
{
    // Spoils the global matrix first, so finding the identity afterwards proves that the
    // constructor wrote it.
    normal_light.m12 = 5.0f;
    DadiView view;
    EXPECT_EQ(view.nActiveLights, 0u);
    for (DadiAtom* light : view.ActiveLightList)
        EXPECT_EQ(light, nullptr);
    // A new view counts as changed, so its background goes out on the first frame that has a
    // camera.
    EXPECT_EQ(view.changed, 1u);
    EXPECT_EQ(view.GetCamera(), nullptr);
    EXPECT_EQ(view.ViewState.u, 0.0f);
    EXPECT_EQ(view.ViewState.v, 0.0f);
    EXPECT_EQ(view.ViewState.width, 1.0f);
    EXPECT_EQ(view.ViewState.height, 1.0f);
    EXPECT_EQ(view.ViewState.BackGroundColour, 0x80000000u);
    EXPECT_EQ(view.ViewState.AmbientColour, 0x80808080u);

    EXPECT_TRUE(Same(normal_light, kIdentity));
    EXPECT_TRUE(Same(local_light, kIdentity));
    EXPECT_TRUE(Same(local_color, kIdentity));
    const float want[4][4] = {{0.8f, 0.3f, 0.3f, 1.0f}, {0.3f, 0.8f, 0.3f, 1.0f}, {0.3f, 0.3f, 0.8f, 1.0f},
                              {0.7f, 0.7f, 0.7f, 0.0f}};
    EXPECT_EQ(std::memcmp(&light_color, want, sizeof want), 0);
}

TEST(Views, SettersStoreAndMarkTheChange)
{
    DadiView view;
    Dadi2PointCamera camera;
    struct Step {
        const char* what;
        void (*apply)(DadiView&, Dadi2PointCamera&);
    };
    const Step steps[] = {
        {"camera", [](DadiView& v, Dadi2PointCamera& c) { v.SetCamera(&c); }},
        {"viewport", [](DadiView& v, Dadi2PointCamera&) { v.SetViewPort(0.25f, 0.5f, 0.5f, 0.25f); }},
        {"ambient", [](DadiView& v, Dadi2PointCamera&) { v.SetAmbientLight(0xFF102030u); }},
        {"background", [](DadiView& v, Dadi2PointCamera&) { v.SetBackgroundColour(0x00405060u); }},
    };
    for (const Step& s : steps) {
        // Lowered before each step, so one setter cannot pass on the flag raised by another.
        view.changed = 0;
        s.apply(view, camera);
        EXPECT_EQ(view.changed, 1u) << s.what;
    }
    EXPECT_EQ(view.GetCamera(), &camera);
    EXPECT_EQ(view.ViewState.u, 0.25f);
    EXPECT_EQ(view.ViewState.v, 0.5f);
    EXPECT_EQ(view.ViewState.width, 0.5f);
    EXPECT_EQ(view.ViewState.height, 0.25f);
    EXPECT_EQ(view.ViewState.AmbientColour, 0xFF102030u);
    EXPECT_EQ(view.ViewState.BackGroundColour, 0x00405060u);
}

TEST(Views, WithoutACameraTheViewIsIdentityAndTheBackgroundIsNotSent)
{
    DadiView view;
    view.SetBackgroundColour(0x00FF0000u);
    bMatrix4x4 away = kIdentity;
    away.m41 = 7.0f;
    // Leaves a moved VIEW transform behind, so BeginFrame has to replace it and cannot pass by
    // doing nothing.
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, away);
    aaBuff.clearSmall0[2].data = kSentinel;
    view.BeginFrame();
    EXPECT_TRUE(Same(DadiMatrixSystem::arW2V, kIdentity));
    EXPECT_EQ(aaBuff.clearSmall0[2].data, kSentinel);
    // The flag stays up because nothing was sent; the colour is still pending.
    EXPECT_EQ(view.changed, 1u);
}

TEST(Views, BeginFrameMakesTheCameraMatrixTheViewAndSendsTheLastBackgroundOnce)
{
    DadiView view;
    Dadi2PointCamera camera;
    bVector3 position(0.0f, -10.0f, 0.0f);
    camera.SetPosition(&position);
    view.SetCamera(&camera);
    view.SetBackgroundColour(0x00112233u);
    view.SetBackgroundColour(0x00445566u);
    // Worked out before the marker is planted, through a helper that restores the packet.
    const uint64_t expected = ClearColourFor(0x00445566u);
    // If both colours encoded alike, the check below could not tell the last one set from the
    // first.
    ASSERT_NE(expected, ClearColourFor(0x00112233u));

    aaBuff.clearSmall0[2].data = kSentinel;
    view.BeginFrame();
    EXPECT_EQ(aaBuff.clearSmall0[2].data, expected);
    EXPECT_EQ(view.changed, 0u);
    // BeginFrame had the camera build its matrix before using it.
    EXPECT_FLOAT_EQ(camera.W2C.m43, 10.0f);
    // The camera stands at y = -10, so the world's origin lies 10 in front of it and the matrix
    // carries that as its z translation.
    EXPECT_TRUE(Same(DadiMatrixSystem::arW2V, camera.W2C));

    // Nothing changed: the next frame sends nothing.
    aaBuff.clearSmall0[2].data = kSentinel;
    view.BeginFrame();
    EXPECT_EQ(aaBuff.clearSmall0[2].data, kSentinel);
    view.EndFrame();
}

TEST(Views, DestroyingAViewDeletesItsLights)
{
    lightsDeleted = 0;
    {
        DadiView view;
        // Slot 1 stays null between two owned lights, so the destructor also meets an empty entry
        // within the count.
        view.ActiveLightList[0] = new CountingLight;
        view.ActiveLightList[2] = new CountingLight;
        // An entry beyond the count is not the view's to delete.
        CountingLight outside;
        // `outside` is declared after `view` and is therefore destroyed first. This slot dangles
        // by the time the view's destructor runs, which does no harm only as long as deletion
        // stops at nActiveLights.
        view.ActiveLightList[3] = &outside;
        view.nActiveLights = 3;
        lightsDeleted = 0;
    }
    EXPECT_EQ(lightsDeleted, 2 + 1);   // two owned, then `outside` leaving scope
}

TEST(Views, GameViewMakesAFullScreenViewAndBeginsItEachFrame)
{
    cView game;
    game.Setup();
    DadiView* view = game.GetRenderView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(game.pCamera, nullptr);
    // Setup replaces DadiView's own defaults, 0x80000000 for the background and 0x80808080 for the
    // ambient light.
    EXPECT_EQ(view->ViewState.BackGroundColour, 0u);
    EXPECT_EQ(view->ViewState.AmbientColour, 0xFFFFFFFFu);
    EXPECT_EQ(view->ViewState.width, 1.0f);
    game.SetBackgroundColour(0x80000000u);
    EXPECT_EQ(view->ViewState.BackGroundColour, 0x80000000u);

    // With the camera attached, beginning the frame makes its matrix the view.
    bVector3 position(0.0f, -25.0f, 0.0f);
    game.pCamera->SetPosition(&position);
    view->SetCamera(game.pCamera);
    game.BeginView();
    EXPECT_TRUE(game.m_bInFrame);
    EXPECT_FLOAT_EQ(DadiMatrixSystem::arW2V.m43, 25.0f);
    // ClearColourFor puts the packet back as it found it, so the result does not depend on which
    // argument is evaluated first.
    EXPECT_EQ(aaBuff.clearSmall0[2].data, ClearColourFor(0x80000000u));
    game.EndView();
    EXPECT_FALSE(game.m_bInFrame);
    // The test frees what Setup created. The view goes first, so it never outlives the camera it
    // points to.
    delete view;
    delete game.pCamera;
}

} // namespace
