// The rest of what the heads-up display answers in a match: hiding for the
// letter box and what it lets through afterwards, the shot-speed meter, the
// fire bars and infraction meters, the penalty whistle, the cameraman
// prompts, the highlight banners, a package short of objects, and the
// overlay manager's cards.
#include <cmath>

#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "Global/src/fe/overlays/OLManager.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "tests/Global/fe/OverlayFixture.h"

namespace {

using overlaytest::OverlayFixture;

// Drives a shown display with match events and reads back its scripts, texts and flags. SetUp
// opens and shows the display, and each test then sends events or changes the teams, settings or
// match data. Some answers are checked straight after the event, while others, such as the strip's
// visibility and the fire bars, are checked after a Frame. Rest puts an object back on its Init
// script, which lets a test tell a script that was played again from one that was merely left
// standing.
class HudEvents : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        hud = OpenHud();
        ASSERT_NE(hud, nullptr);
        // A freshly opened display is hidden, so it has to be shown before the tests can rely on
        // mHUDHidden being 0.
        ShowHud();
        ASSERT_EQ(cOLHud::mHUDHidden, 0);
    }
    // Takes the speed as the meter should read it and divides by PuckNormalization to get the
    // intensity the event carries, so Shot(50.1f) is expected to read "50".
    void Shot(float normalisedSpeed)
    {
        tEvent* e = Make(ET_SHOT);
        e->Intensity = normalisedSpeed / cOLHud::PuckNormalization;
        Deliver();
    }

    // A push of that package waits in the engine's commands.
    bool PushQueued(const char* name)
    {
        for (FENode* n = engine.PackageCommands.GetHead(); n; n = n->GetNext()) {
            const FEPackageCommand* c = static_cast<const FEPackageCommand*>(n);
            // The command is tested as a set of bits, and the name is checked for null before it
            // is compared without case.
            if ((c->iCommand & FE_CmdPush) != 0 && c->GetName() && FEStricmp(c->GetName(), name) == 0)
                return true;
        }
        return false;
    }

    cOLHud* hud = nullptr;
};

TEST_F(HudEvents, TheStripLeavesAndComesBackAsAWholeOnlyOnAChange)
{
    ASSERT_EQ(Script("HUD"), "HUD SHOW");
    ASSERT_TRUE(Visible("HUD"));
    Send(ET_HUD_HIDE);
    Frame();
    EXPECT_EQ(Script("HUD"), "HUD HIDE");
    EXPECT_FALSE(Visible("HUD"));
    // Hidden twice over: the second reason changes nothing on the screen,
    // and clearing one of them leaves it hidden.
    Send(ET_LETTERBOX_START);
    // With the strip resting on Init, any script played by the second hide or by the first show
    // would be noticed.
    Rest("HUD");
    Frame();
    EXPECT_EQ(Script("HUD"), "Init");
    Send(ET_HUD_SHOW);
    Frame();
    EXPECT_EQ(Script("HUD"), "Init");
    Send(ET_LETTERBOX_DONE);
    Frame();
    EXPECT_EQ(Script("HUD"), "HUD SHOW");
    EXPECT_TRUE(Visible("HUD"));
}

TEST_F(HudEvents, TheFinishedLetterBoxLetsTheMiniBarWarningsThroughAgain)
{
    Send(ET_LETTERBOX_START);
    cOLHud::PostMessageToMiniBar(MiniBM_PLAYERSOFFSIDE, true);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none) << "dropped while the letter box is up";
    Send(ET_LETTERBOX_DONE);
    // The same post as before with only the letter box gone, so the different outcome is down to
    // that.
    cOLHud::PostMessageToMiniBar(MiniBM_PLAYERSOFFSIDE, true);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_PLAYERSOFFSIDE);
    EXPECT_EQ(Script("UNDER SCOREBOARD"), "APPEAR FLASH");
    EXPECT_EQ(Text("MESSAGE 1"), "players offside");
}

TEST_F(HudEvents, TheMainBarIsShownWhileTheStripIsAway)
{
    Send(ET_NIS_HUD_HIDE);
    Frame();
    cOLHud::PostMessageToMainBar(MainBM_INJURY);
    Frame();
    EXPECT_FALSE(Visible("HUD"));
    // The main bar's messages appear on the object called DELAYED PENALTY whatever they say, here
    // an injury.
    EXPECT_EQ(Script("DELAYED PENALTY"), "APPEAR");
    EXPECT_TRUE(Visible("DELAYED PENALTY"));
    EXPECT_EQ(Text("MESSAGE 2"), "injury");
}

TEST_F(HudEvents, AHardShotShowsItsSpeedForAWhile)
{
    settings().showShotSpeed = 1;
    struct Case {
        // Fractions are cut off, not rounded: 149.9 reads 149. A shot of 49 is too slow to bring
        // the meter up, one of 50.1 is not.
        float speed;
        const char* shown;  // nullptr: the meter stays as it was
    } cases[] = {{49.0f, nullptr}, {50.1f, "50"}, {149.9f, "149"}, {20.0f, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Resting the meter and writing a dash before each shot lets the slow rows prove that
        // neither was touched, even right after a fast one.
        Rest("PUCK METER");
        SetText("PUCK SPEED 1", "-");
        Shot(c.speed);
        EXPECT_EQ(Script("PUCK METER"), c.shown ? "APPEAR" : "Init");
        EXPECT_EQ(Text("PUCK SPEED 1"), c.shown ? c.shown : "-");
        if (c.shown) {
            EXPECT_EQ(Text("PUCK SPEED 2"), c.shown);
        }
    }
    // The puck's top speed reads 150.
    tEvent* e = Make(ET_SHOT);
    // The intensity is set directly instead of through Shot, so the display's own conversion has
    // to turn the top speed into 150.
    e->Intensity = rMaxPuckSpeed;
    Deliver();
    EXPECT_EQ(Text("PUCK SPEED 1"), "150");
    EXPECT_EQ(hud->mPuckMeterHidden, 0);
    // The meter goes after its time and says so.
    for (int i = 0; i < 180; ++i)
        Frame();
    EXPECT_EQ(hud->mPuckMeterHidden, 1);
    EXPECT_FALSE(Visible("PUCK METER"));
}

TEST_F(HudEvents, NoSpeedIsShownWhenTheSettingIsOff)
{
    settings().showShotSpeed = 0;
    // Fast enough to be shown, so only the setting keeps the meter away.
    Shot(120.0f);
    EXPECT_EQ(Script("PUCK METER"), "Init");
    EXPECT_EQ(hud->mPuckMeterHidden, 1);
}

TEST_F(HudEvents, TheFireBarsBurnWhileTheSideIsOnFire)
{
    teams[1].m_bOnFire = 1;
    Frame();
    EXPECT_EQ(Script("away_on_fire_meter"), "on_fire");
    EXPECT_EQ(Script("away_frame_fire"), "on_fire");
    EXPECT_EQ(Script("home_on_fire_meter"), "Init");
    Rest("away_on_fire_meter");
    Frame();
    EXPECT_EQ(Script("away_on_fire_meter"), "Init") << "played once, when it catches";
    teams[1].m_bOnFire = 0;
    // The meter was rested above, so it is put back on its burning script by hand; otherwise Init
    // would prove nothing about the fire going out.
    Object("away_on_fire_meter")->SetScript(FEHashUpper("on_fire"));
    Frame();
    EXPECT_EQ(Script("away_on_fire_meter"), "Init");
    EXPECT_EQ(Script("away_frame_fire"), "Init");
}

TEST_F(HudEvents, TheInfractionMeterPulsesFromHalfwayAndFollowsTheSide)
{
    struct Step {
        // The limit itself pulses: 49.9 rests and 50.0 does not. Dropping from 80 to 49 stops the
        // pulse again.
        float meter;
        const char* script;
    } steps[] = {{30.0f, "Init"}, {49.9f, "Init"}, {50.0f, "pulse"}, {80.0f, "pulse"}, {49.0f, "Init"}};
    for (const Step& s : steps) {
        teams[0].m_fInfractionMeter = s.meter;
        Frame();
        EXPECT_EQ(Script("home_penalty_meter"), s.script) << s.meter;
        // The bar takes the side's value unscaled, whether it pulses or not.
        EXPECT_FLOAT_EQ(hud->mHomePenaltyBar->GetFloatValue(), s.meter);
    }
    EXPECT_EQ(Script("away_penalty_meter"), "Init");
}

TEST_F(HudEvents, APenaltyCallClearsTheMainBarAndBlowsThatSidesWhistle)
{
    // Gives the penalty call a message to clear.
    cOLHud::PostMessageToMainBar(MainBM_DELAYED_PENALTY);
    Send(ET_PENALTY, 0, 1);
    EXPECT_EQ(hud->currentMainMessage, MainBM_none);
    EXPECT_EQ(Script("DELAYED PENALTY"), "LEAVE");
    EXPECT_EQ(Script("away_whistle"), "penalty");
    EXPECT_EQ(Script("home_whistle"), "Init");
    // A second call restarts it from its beginning.
    for (int i = 0; i < 10; ++i)
        Frame();
    // The script must have moved off zero first, or the check after the second call would pass
    // without a restart.
    ASSERT_GT(Object("away_whistle")->pCurrentScript->CurTime, 0);
    Send(ET_PENALTY, 0, 1);
    EXPECT_EQ(Object("away_whistle")->pCurrentScript->CurTime, 0);
}

TEST_F(HudEvents, TheCameramanIsOfferedOnlyToSomeoneWithAPadOnASide)
{
    Send(ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN);
    EXPECT_EQ(hud->mbBeCameraMan, 0) << "nobody plays";
    EXPECT_EQ(Script("be_cameraman"), "Init");

    // One pad on a side is enough for the offer.
    data().padSides[0] = 0;
    Send(ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN);
    EXPECT_EQ(hud->mbBeCameraMan, 1);
    // Script names are matched without case: "show" is "SHOW".
    EXPECT_EQ(Script("be_cameraman"), "SHOW");
    EXPECT_EQ(Script("back_button"), "SHOW");

    // Taking control swaps the prompts: the offer goes and the way to cancel comes in.
    Send(ET_AUTO_REPLAY_START_USER_CONTROL);
    EXPECT_EQ(hud->mbBeCameraMan, 0);
    EXPECT_EQ(hud->mbCancelCameraMan, 1);
    EXPECT_EQ(Script("be_cameraman"), "HIDE");
    EXPECT_EQ(Script("cancel_cameraman"), "SHOW");
    EXPECT_EQ(Text("TILT CONTROL"), str_HUD_CAMERAMAN_CONTROL);
    // Not offered again while he has the camera.
    Rest("be_cameraman");
    Send(ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN);
    EXPECT_EQ(Script("be_cameraman"), "Init");

    Send(ET_AUTO_REPLAY_END_USER_CONTROL);
    EXPECT_EQ(hud->mbCancelCameraMan, 0);
    EXPECT_EQ(Script("cancel_cameraman"), "HIDE");
    // Offered again now that control has ended, which also gives the next event something to
    // withdraw.
    Send(ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN);
    Send(ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN);
    EXPECT_EQ(hud->mbBeCameraMan, 0);
    EXPECT_EQ(Script("be_cameraman"), "HIDE");
    EXPECT_EQ(Script("back_button"), "HIDE");

    // The pad is still on its side, so only the online area can hold the offer back.
    manager.mFEArea = eFE_ONLINE_EXHIBITION;
    Rest("be_cameraman");
    Send(ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN);
    EXPECT_EQ(Script("be_cameraman"), "Init") << "never online";
}

TEST_F(HudEvents, TheHighlightBannersComeAndGoByTheirKind)
{
    // The last number picks the banner: 110 brings SOUNDS OF THE GAME, 128 HIGHLIGHT OF THE NIGHT.
    // The send with all zeros takes both down at once.
    Send(ET_OVERLAY_HIGHLIGHTS, 1, 0, 110);
    Frame();
    EXPECT_EQ(cOLHud::mHighlightOverlayVisible, 1);
    EXPECT_EQ(Script("SOUNDS OF THE GAME"), "SHOW");
    EXPECT_EQ(Script("HIGHLIGHT OF THE NIGHT"), "Init");
    Send(ET_OVERLAY_HIGHLIGHTS, 1, 0, 128);
    Frame();
    EXPECT_EQ(Script("HIGHLIGHT OF THE NIGHT"), "SHOW");
    Send(ET_OVERLAY_HIGHLIGHTS, 0, 0, 0);
    Frame();
    EXPECT_EQ(cOLHud::mHighlightOverlayVisible, 0);
    EXPECT_EQ(cOLHud::mHighlightOfTheNightOverlayVisible, 0);
    EXPECT_EQ(Script("SOUNDS OF THE GAME"), "HIDE");
    EXPECT_EQ(Script("HIGHLIGHT OF THE NIGHT"), "HIDE");
}

TEST_F(HudEvents, TheOverlayManagerPushesTheCardsTheMatchAsksFor)
{
    // This local hides the fixture's member of the same name until the end of the test.
    cOLManager manager(&engine);
    ASSERT_EQ(cOLManager::s_pInstance, &manager);
    struct Case {
        tEventType event;
        const char* package;
    } cases[] = {
        {ET_SHOW_POWERPLAY_OVERLAY, "powerplay_overlay.fng"},
        {ET_SHOW_SCORE_OVERLAY, "scoreboard_overlay.fng"},
        {ET_GAME_STORY, "story_overlays.fng"},
    };
    for (const Case& c : cases) {
        // Checked before the event too, so that a push already waiting cannot pass for the card's
        // own.
        EXPECT_FALSE(PushQueued(c.package));
        Send(c.event);
        EXPECT_TRUE(PushQueued(c.package)) << c.package;
        EXPECT_EQ(manager.m_pCurrentEvent, nullptr);
    }
    // The cards' pushes are cleared out, so an empty queue below means that the goal and the hide
    // added nothing.
    engine.PackageCommands.DeleteAll();
    Send(ET_GOAL);
    Send(ET_HIDE_SCORE_OVERLAY);
    EXPECT_EQ(engine.PackageCommands.GetHead(), nullptr) << "other events push nothing";
    // The manager lives on the stack, so its handler and the static pointer are taken away here
    // and neither outlives it.
    pEventManager->RemoveEventHandler(manager.m_hOverlayEventHandler);
    cOLManager::s_pInstance = nullptr;
}

// A display whose package holds none of its objects: every step that needs
// one is skipped, and the package is named once.
TEST_F(HudEvents, APackageWithoutTheObjectsIsNamedOnceAndSkipped)
{
    testing::internal::CaptureStderr();
    {
        cOLHud bare("no_such_hud.fng");
        // The fixture's display is still open, but the newest one takes over gHud and so gets the
        // static posts below.
        ASSERT_EQ(cOLHud::gHud, &bare);
        cOLHud::PostMessageToMainBar(MainBM_ICING);
        // Cleared by hand so that the steps below run as for a shown strip.
        cOLHud::mHUDHidden = 0;
        cOLHud::PostMessageToMiniBar(MiniBM_FACEOFF, false);
        Send(ET_FACEOFFLINEUP);
        Send(ET_SHOT);
        Send(ET_PENALTY);
        bare.Service(1.0f / 60);
        EXPECT_EQ(bare.currentMainMessage, MainBM_none);
    }
    // Read after the block has ended, so anything written while the display is destroyed is
    // counted as well.
    const std::string err = testing::internal::GetCapturedStderr();
    size_t n = 0;
    // Each search starts one character past the last hit, which counts every mention of the
    // package.
    for (size_t at = err.find("no_such_hud.fng"); at != std::string::npos; at = err.find("no_such_hud.fng", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << err;
}

}  // namespace
