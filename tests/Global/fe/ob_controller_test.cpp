// The controller panels of the choose-sides screen over a package read by
// the engine and the test disc's user table: eight panels with no stored
// user, 15 and 16; names taken by another pad; arrows that show only when
// there is something to choose.
#include "tests/Global/fe/ob_Fixture.h"

#include <string>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/objects/OBMiniController.h"
#include "Global/src/fe/overlay/PKChooseSides.h"
#include "host/iop/iop.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/common/DBManagerTeardown.h"

namespace {

using namespace fepkg;

// Panels need two things at once: a file system for the user database and an engine holding a
// package whose objects they look up by name. The screen ties the panels together, since calls
// such as DuplicateName reach the other pads through it.
class ControllerTest : public filetest::FileSystemTest, public tWidgetEngine {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        manager = new cDBManager();
        Start();
        FEPackageBuilder b("sides.fng", "sides.fng");
        TypeSizes(b, {FE_String, FE_Image});
        const Fonts f = AddFonts(b);
        const uint32_t image = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
        // One counter numbers the objects of the package, so no two share a guid.
        uint32_t guid = 1;
        for (int pad = 1; pad <= 8; ++pad) {
            const std::string n = std::to_string(pad);
            for (const char* kind : {"READY ", "PAD ", "DUPLICATE "}) {
                FEBuildObject& o = Object(b, FE_Image, guid++, kind + n, At(0, 0, 8, 8), image);
                o.AddScript(PoseScript("Hide", At(0, 0, 8, 8)));
            }
            // The arrows get both a "Show" and a "Hide" script because ArrowsShow judges them by
            // which script is current.
            FEBuildObject& arrows = Object(b, FE_Image, guid++, "ARROWS NAME " + n, At(0, 0, 8, 8), image);
            arrows.AddScript(PoseScript("Show", At(0, 0, 8, 8)));
            arrows.AddScript(PoseScript("Hide", At(0, 0, 8, 8)));
            Field(b, guid++, "USER NAME " + n, At(0, 20.0f * pad), f.small);
        }
        // This object is a colour source: its 255, 200, 0 is what the colour test later expects on
        // the name of a pad that is choosing.
        Pose highlight = At(0, 0, 1, 1);
        highlight.r = 255;
        highlight.g = 200;
        highlight.b = 0;
        Object(b, FE_Image, guid++, "RANDOM UNUSEFUL NAME", highlight, image);
        ASSERT_NE(Load(b), nullptr);
        screen = new cPKChooseSides("sides.fng");
        // The package must be loaded first, as Initialize binds objects by name. Panels count from
        // 0 and object names from 1, so panel 2 belongs to "USER NAME 3".
        for (int pad = 0; pad < 8; ++pad) {
            panels[pad].Initialize(screen, static_cast<unsigned>(pad), 1);
            screen->mControllers[pad] = &panels[pad];
        }
    }
    void TearDown() override
    {
        // Teardown goes backwards: the screen goes before Stop empties the engine's idle list, and
        // the database manager goes before the file system.
        delete screen;
        Stop();
        DeleteDBManagerForTest(manager);
        filetest::FileSystemTest::TearDown();
    }

    // A user table of n names, "NAME0" ...
    void StoreUsers(int n)
    {
        // The table is emptied first so that the count is exactly n. The panels are initialized
        // again afterwards because their choosers take their range from the number of stored
        // users.
        cDBUsers* users = manager->mDBUsers;
        users->EmptyDatabase();
        for (int i = 0; i < n; ++i)
            users->CreateUser(("NAME" + std::to_string(i)).c_str());
        ASSERT_EQ(users->GetUserCount(), n);
        for (cOBMiniController& p : panels)
            p.Initialize(screen, p.mControllerIndex, 1);
    }
    std::string NameText(int pad) { return Text(screen->FindObject(("USER NAME " + std::to_string(pad + 1)).c_str())); }
    bool ArrowsShow(int pad) { return Plays(panels[pad].mArrowsObject, "Show"); }

    cDBManager* manager = nullptr;
    cPKChooseSides* screen = nullptr;
    cOBMiniController panels[8];
};

TEST_F(ControllerTest, NewNamesStopAtSixteenStoredOrBeingMade)
{
    // The limit counts stored users together with names other pads are still making: 15 + 0 leaves
    // room for one, 15 + 1 is already 16, and so is 16 + 0.
    struct Case {
        int stored;
        int othersMaking;
        bool canCreate;
    } cases[] = {{0, 0, true}, {15, 0, true}, {15, 1, false}, {16, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " stored, " << c.othersMaking << " being made");
        StoreUsers(c.stored);
        for (int p = 1; p <= c.othersMaking; ++p)
            panels[p].mMode = cOBMiniController::MODE_NEW_NAME;
        EXPECT_EQ(panels[0].CanCreateNewName(screen), c.canCreate);
        // The range has one value more than there are stored names, because value 0 stands for no
        // stored name. With 15 users it runs from 0 to 15.
        EXPECT_EQ(panels[0].mNameChooser.mlRange, c.stored + 1);
    }
}

TEST_F(ControllerTest, EightPanelsShowTheirDefaultNamesAndBindTheirObjects)
{
    StoreUsers(0);
    for (int pad = 0; pad < 8; ++pad) {
        EXPECT_EQ(NameText(pad), "USER" + std::to_string(pad + 1));
        EXPECT_NE(panels[pad].mArrowsObject, nullptr);
        EXPECT_NE(panels[pad].mReadyObject, nullptr);
    }
    // Value 0 reads differently by mode: the pad's default name at first, and "-NEW-" once the
    // panel is choosing.
    EXPECT_STREQ(cOBMiniController::StringSelectorCB(&panels[2], 0), "USER3");
    panels[2].mMode = cOBMiniController::MODE_CHOOSING;
    EXPECT_STREQ(cOBMiniController::StringSelectorCB(&panels[2], 0), "-NEW-");
    // Choosing with nothing stored: nothing to move to.
    panels[2].UpdateSelectArrows(screen);
    EXPECT_FALSE(ArrowsShow(2));
}

TEST_F(ControllerTest, ANameTakenByAnotherPadIsRefusedAndItsArrowsHide)
{
    StoreUsers(1);
    panels[0].mMode = cOBMiniController::MODE_CHOOSING;
    // Chooser value v shows stored user v - 1, so 1 is "NAME0". The other pad below stays at 0,
    // which claims no stored name, so only this pad holds "NAME0".
    panels[0].mNameChooser.SetValue(1);
    EXPECT_EQ(NameText(0), "NAME0");
    panels[1].mMode = cOBMiniController::MODE_CHOOSING;
    panels[1].mNameChooser.SetValue(0);
    EXPECT_TRUE(panels[1].DuplicateName(screen, "NAME0"));
    EXPECT_FALSE(panels[0].DuplicateName(screen, "NAME0")) << "a pad's own choice is no duplicate";
    panels[1].UpdateSelectArrows(screen);
    EXPECT_FALSE(ArrowsShow(1)) << "the only stored name is taken";
    EXPECT_TRUE(ArrowsShow(0)) << "pad 1 can still go to a new name";
    // A pad making a new name does not hold a stored one.
    panels[0].mMode = cOBMiniController::MODE_NEW_NAME;
    EXPECT_FALSE(panels[1].DuplicateName(screen, "NAME0"));
}

TEST_F(ControllerTest, AStatusOfZeroForgetsTheChosenUserAndColoursFollowTheMode)
{
    StoreUsers(3);
    tUserGameStats* stats = cDBGame::mDBGameInstance->GetUserGameStats(4);
    // The stored index counts from 0 and the chooser from 1: userIndex 2 becomes value 3 and shows
    // "NAME2".
    stats->userIndex = 2;
    panels[4].Initialize(screen, 4, 1);
    EXPECT_EQ(panels[4].mNameChooser.GetValue(), 3);
    EXPECT_EQ(NameText(4), "NAME2");
    panels[4].mMode = cOBMiniController::MODE_CHOOSING;
    panels[4].Service(screen);
    // The colour track's base key, blue, green, red, alpha.
    auto colour = [&](unsigned component) {
        // The widget writes its colour into the base key of the "Init" script, four bytes to a
        // component, so the test reads the integers back from there.
        FEKeyTrack* t = panels[4].mUserNameObject->FindScript(FE_SCRIPT_INIT)->GetTrack(0);
        int v;
        std::memcpy(&v, t->pKeys[0].pData + 4 * component, 4);
        return v;
    };
    EXPECT_EQ(colour(2), 255);
    EXPECT_EQ(colour(1), 200);
    EXPECT_EQ(colour(0), 0) << "the highlight colour";
    // Blue alone tells the two colours apart here: it is 0 in the highlight and 255 in white.
    panels[4].mMode = cOBMiniController::MODE_NONE;
    panels[4].Service(screen);
    EXPECT_EQ(colour(0), 255) << "white";
    // Status 0 drops the user: the stored index becomes 255, the mark for none, and the chooser
    // returns to 0. The panel then no longer has control.
    panels[4].UpdateStatus(screen, 0);
    EXPECT_EQ(stats->userIndex, 255u);
    EXPECT_EQ(panels[4].mMode, cOBMiniController::MODE_NONE);
    EXPECT_EQ(panels[4].mNameChooser.GetValue(), 0);
    EXPECT_TRUE(Plays(panels[4].mReadyObject, "Hide"));
    EXPECT_FALSE(panels[4].HasControl(screen));
}

}  // namespace
