// The menu widget driven by a pad script through the engine: built when the
// package starts, moved with wrap, accepted with its numbered message, and
// deaf to other packages' messages.
#include "Global/src/FEng/FEObject.h"
#include "Global/src/fe/objects/OBMenu.h"
#include "pkg_Fixture.h"

using namespace pkgtest;

namespace {

unsigned H(const char* s)
{
    return FEHashUpper(s);
}

}  // namespace

class PkgMenuTest : public PkgTest {
protected:
    void SetUp() override
    {
        PkgTest::SetUp();
        recorder = AddRecorder();
        pk->LoadPackage("pkg_menu.fng");
        pkg = Active("pkg_menu.fng");
        ASSERT_NE(pkg, nullptr);
        cPackage* screen = pk->FindPackage("pkg_menu.fng");
        ASSERT_NE(screen, nullptr);
        menu = screen->mpDefaultMenu;
        ASSERT_NE(menu, nullptr);
        Frame();  // the package's first frame asks for the menu
    }

    FEVector3 SelectorPos() const { return menu->m_pobjSelector->pData->Pos; }

    RecordingScreen* recorder = nullptr;
    FEPackage* pkg = nullptr;
    cOBMenu* menu = nullptr;
};

TEST_F(PkgMenuTest, BuiltFromTheNumberedButtonsSkippingGaps)
{
    ASSERT_EQ(menu->m_iNumItems, 3);
    EXPECT_STREQ(menu->m_pobjItems[0].pobj->GetName(), "btn_menu1");
    EXPECT_STREQ(menu->m_pobjItems[1].pobj->GetName(), "btn_menu2");
    EXPECT_STREQ(menu->m_pobjItems[2].pobj->GetName(), "btn_menu4");
    EXPECT_EQ(menu->m_iCurrentItem, 0);
    EXPECT_TRUE(menu->m_bActive);
    ASSERT_NE(menu->m_pobjSelector, nullptr);
    EXPECT_NE(menu->m_pscrItem[cOBMenu::MS_HIGHLIGHT_SCRIPT], nullptr);
    EXPECT_EQ(menu->m_pscrItem[cOBMenu::MS_INTRO_SCRIPT], nullptr);
    // A second request does not build it again.
    pk->NotificationMessage(H("MN_CREATE_DEFAULT"), nullptr, 0, pkg);
    EXPECT_EQ(menu->m_iNumItems, 3);
}

TEST_F(PkgMenuTest, PadScriptMovesTheMenuWithWrap)
{
    struct Step {
        uint32_t button;
        int item;
        float selectorY;  // the selector keeps its authored offset from the item
    } steps[] = {
        {FE_DOWN, 1, 0.0f}, {FE_DOWN, 2, 80.0f}, {FE_DOWN, 0, -40.0f}, {FE_UP, 2, 80.0f}, {FE_UP, 1, 0.0f},
    };
    for (const Step& s : steps) {
        Press(0, s.button);
        EXPECT_EQ(menu->m_iCurrentItem, s.item);
        EXPECT_EQ(SelectorPos().x, -60.0f);
        EXPECT_EQ(SelectorPos().y, s.selectorY);
    }
    // The item left plays its unhighlight, the new one its highlight, each
    // at its own place.
    FEObject* current = menu->m_pobjItems[1].pobj;
    EXPECT_EQ(current->pCurrentScript, &menu->m_pobjItems[1].script);
    EXPECT_EQ(menu->m_pobjItems[1].script.ID, H("MS_HIGHLIGHT"));
    EXPECT_EQ(menu->m_pobjItems[2].script.ID, H("MS_UNHIGHLIGHT"));
    Frame();
    EXPECT_EQ(current->pData->Pos.y, 0.0f);
    EXPECT_EQ(current->pData->Col.r, 255);
    EXPECT_EQ(menu->m_pobjItems[2].pobj->pData->Pos.y, 80.0f);
    // The selector was told each time.
    EXPECT_GE(recorder->Count(H("Pad_Down")), 3u);
}

TEST_F(PkgMenuTest, AcceptingAnItemSendsItsNumber)
{
    Press(0, FE_UP);  // wraps to the third item, button 4
    ASSERT_EQ(menu->m_iCurrentItem, 2);
    Press(0, FE_ACCEPT);
    EXPECT_EQ(recorder->Count(H("MM_ITEM_ACCEPTED_3")), 1u);
    EXPECT_EQ(recorder->Count(H("MM_ITEM_ACCEPTED_1")), 0u);
    FEObject* item = menu->m_pobjItems[2].pobj;
    EXPECT_EQ(item->pCurrentScript, item->FindScript(H("MS_ACCEPTED")));
    EXPECT_EQ(pkg->ScriptControlMask, 0x01u);
}

TEST_F(PkgMenuTest, OtherPackagesAndInactiveMenusDoNotMoveIt)
{
    FEPackage other;
    other.SetName("another.fng");
    pk->NotificationMessage(H("Pad_Down"), nullptr, 1, &other);
    EXPECT_EQ(menu->m_iCurrentItem, 0);
    pk->NotificationMessage(H("MN_DEACTIVATE"), nullptr, 0, pkg);
    EXPECT_FALSE(menu->m_bActive);
    Press(0, FE_DOWN);
    EXPECT_EQ(menu->m_iCurrentItem, 0);
    pk->NotificationMessage(H("MN_ACTIVATE"), nullptr, 0, pkg);
    Press(0, FE_DOWN);
    EXPECT_EQ(menu->m_iCurrentItem, 1);
}

TEST_F(PkgMenuTest, OnlyEnabledPadsReachTheMenu)
{
    game.DisableAllOtherJoyPads(2);
    Press(0, FE_DOWN);
    EXPECT_EQ(menu->m_iCurrentItem, 0);
    Press(2, FE_DOWN);
    EXPECT_EQ(menu->m_iCurrentItem, 1);
    game.EnableAllJoyPadInput();
    Press(0, FE_DOWN);
    EXPECT_EQ(menu->m_iCurrentItem, 2);
}

TEST_F(PkgMenuTest, PadPressesPlayTheirButtonSoundsOncePerFrame)
{
    recorder->sounds.clear();
    Frame({{0, FE_DOWN}, {1, FE_DOWN}});
    // Two pads pressed down: one sound each, played at the end of the frame.
    EXPECT_EQ(recorder->sounds, (std::vector<int>{ePKS_DOWN, ePKS_DOWN}));
    recorder->sounds.clear();
    Frame();
    EXPECT_TRUE(recorder->sounds.empty());
}
