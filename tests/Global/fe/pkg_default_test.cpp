// Screens that change their own package when they are built: the help
// screens and the statistics hub of the default class.
#include <cstring>

#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "pkg_Fixture.h"
#include "tools/mkdisc/FEPackageBuilder.h"

using namespace pkgtest;

// The packages are built in memory, so each test decides which objects and scripts the screen
// finds when it is constructed.
class PkgOwnPackageTest : public PkgTest {
protected:
    // Puts a package built here where a push finds it, then shows it.
    FEPackage* Show(const FEPackageBuilder& b, const char* name)
    {
        Bytes image = b.Build();
        FEPackage* p = engine.LoadPackage(image.data(), static_cast<unsigned>(image.size()));
        if (!p)
            return nullptr;
        // The push looks a package up by name on the idle list, so it must be there before
        // LoadPackage is called. The flag marks it as one that lives on that list: unloading it
        // from the engine returns it there.
        p->bUseIdleList = 1;
        engine.AddToIdleList(p);
        pk->LoadPackage(name);
        // Null when the push did not make the package active, so callers check the result before
        // using it.
        return Active(name);
    }
};

TEST_F(PkgOwnPackageTest, StatsHubDisablesTheButtonsNobodyCanUse)
{
    // The order matters: entry i here goes with column i of `disabled` below.
    const char* buttons[] = {"user_stats_button", "player_stats_button", "scoring_summary_button",
                             "penalty_summary_button", "team_stats_button"};
    struct Case {
        eFE_AREAS area;
        // In the arcade only the user's own statistics are off; in pick-up-and-play only the team
        // button, the last column, stays usable.
        bool disabled[5];
    } cases[] = {
        {eFE_ARCADE, {true, false, false, false, false}},
        {eFE_PICKUP_AND_PLAY, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        // The area has to be set before Show, because the screen disables its buttons while it is
        // being built.
        manager.mFEArea = c.area;
        FEPackageBuilder b("stats_central_menu.fng", "stats_central_menu.fng");
        uint32_t guid = 1;
        for (const char* name : buttons) {
            FEBuildObject& o = b.AddObject(FE_Image, guid++, name, FE_OBJ_FLAG_BUTTON);
            o.AddScript(Script("Init"));
            // The screen can only switch a disabled button to this script if the button has it;
            // otherwise the button keeps the script it was on.
            o.AddScript(Script("UNSELECTABLE"));
        }
        FEPackage* p = Show(b, "stats_central_menu.fng");
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 5; ++i) {
            FEObject* obj = p->FindObjectByName(buttons[i]);
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(obj->IsButtonDisabled(), c.disabled[i]) << buttons[i];
            // Both sides are booleans, so this also fails if a button that stays enabled was moved
            // to UNSELECTABLE.
            EXPECT_EQ(obj->pCurrentScript->ID == FEHashUpper("UNSELECTABLE"), c.disabled[i]) << buttons[i];
        }
        // Frees the package altogether instead of returning it to the idle list, so the next
        // case's push cannot pick up this one, which has the same name and already altered
        // buttons.
        pk->FreePackage("stats_central_menu.fng");
        EXPECT_EQ(Active("stats_central_menu.fng"), nullptr);
    }
}

TEST_F(PkgOwnPackageTest, HelpScreenDimsItsBackgroundAndAnnouncesItself)
{
    FEPackageBuilder b("h_controls.fng", "h_controls.fng");
    b.AddObject(FE_Image, 1, "polygon_black(1611)").AddScript(Script("Init"));
    // The screen finds this object and its two scripts by name. Script() gives them no events, so
    // those found below were added by the screen.
    FEBuildObject& master = b.AddObject(FE_Image, 2, "HELP MASTER");
    master.AddScript(Script("Init"));
    master.AddScript(Script("CALL"));
    master.AddScript(Script("SEND"));
    FEPackage* p = Show(b, "h_controls.fng");
    ASSERT_NE(p, nullptr);
    cPackage* screen = pk->FindPackage("h_controls.fng");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mbIsHelpPackage, 1);

    FEObject* black = p->FindObjectByName("polygon_black(1611)");
    FEScript* init = black->FindScript(FE_SCRIPT_INIT);
    int colour[4];
    // The key's data is four ints. Script() wrote an alpha of 255, so the 230 below shows that the
    // screen altered the track's stored key itself.
    std::memcpy(colour, init->GetTrack(FE_TRACK_COLOR)->pKeys[0].pData, sizeof colour);
    EXPECT_EQ(colour[0], 255);  // b, g, r, a
    EXPECT_EQ(colour[2], 255);
    EXPECT_EQ(colour[3], 230);

    FEObject* help = p->FindObjectByName("HELP MASTER");
    FEScript* call = help->FindScript(FEHashUpper("CALL"));
    FEScript* send = help->FindScript(FEHashUpper("SEND"));
    // Stops here if the count is wrong, since the next lines index pEvent[0].
    ASSERT_EQ(call->Events.Count, 1);
    EXPECT_EQ(call->Events.pEvent[0].EventID, FEHashUpper("ENTER_HELP_SCREEN"));
    EXPECT_EQ(call->Events.pEvent[0].Target, 0xFFFFFFFFu);  // to the game
    ASSERT_EQ(send->Events.Count, 1);
    EXPECT_EQ(send->Events.pEvent[0].EventID, FEHashUpper("CLOSE_HELP_SCREEN"));
}

TEST_F(PkgOwnPackageTest, HelpScreenInAMatchIsToldSo)
{
    // Context and area are read while the screen is built, so both are set before Show. Each leads
    // to a message of its own: INIT INGAME for the match and INIT FRANCHISE for the area.
    manager.mContext = eFE_IN_GAME;
    manager.mFEArea = eFE_FRANCHISE;
    // Added before the push, so that it is already on the screen list when the package's messages
    // go out.
    RecordingScreen* recorder = AddRecorder();
    FEPackageBuilder b("h_match.fng", "h_match.fng");
    b.AddObject(FE_Image, 1, "panel").AddScript(Script("Init"));
    // The recorder cannot see a message the package receives, so the package answers each INIT
    // with a game message that the recorder can count.
    b.PackageResponses().Response(FEHashUpper("INIT INGAME"),
                                  {FEBuildResponse::Value(FE_RespGameMessage, FEHashUpper("SAW INGAME"))});
    b.PackageResponses().Response(FEHashUpper("INIT FRANCHISE"),
                                  {FEBuildResponse::Value(FE_RespGameMessage, FEHashUpper("SAW FRANCHISE"))});
    ASSERT_NE(Show(b, "h_match.fng"), nullptr);
    // The second pass leaves room for the SAW messages, which the package's responses send while
    // the INIT messages are being handled.
    engine.ProcessMessageQueue();
    engine.ProcessMessageQueue();
    EXPECT_EQ(recorder->Count(FEHashUpper("SAW INGAME")), 1u);
    EXPECT_EQ(recorder->Count(FEHashUpper("SAW FRANCHISE")), 1u);
}
