// The screen base class: button sounds and their merge rules, the input
// switches, help screens, item stepping and the name builders.
#include <cstring>

#include "Global/src/FEng/FETypes.h"
#include "Global/src/fe/objects/OBMenu.h"
#include "Global/src/sound/SFXManager.h"
#include "pkg_Fixture.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

using namespace pkgtest;

namespace {

// Messages are told apart by hash alone, so a misspelt name here compiles and simply becomes a
// different message.
unsigned H(const char* s)
{
    return FEHashUpper(s);
}

}  // namespace

// Notifications only record sounds; PostSoundEffects merges them and plays what is left. Two
// straight directions join into a diagonal, while a straight direction drops a diagonal that
// contains it. The play order is fixed, not that of arrival: right trigger, back and button 0 come
// out as back, button 0 and right trigger.
TEST_F(PkgTest, ButtonSoundsMergeDirectionsPerPad)
{
    struct Case {
        const char* what;
        std::vector<const char*> messages;
        std::vector<int> played;
    } cases[] = {
        {"up and right make up-right", {"Pad_Up", "Pad_Right"}, {ePKS_UP_RIGHT}},
        {"up wins over up-left", {"Pad_Up", "Pad_UpLeft"}, {ePKS_UP}},
        {"down and left make down-left", {"Pad_Down", "Pad_Left"}, {ePKS_DOWN_LEFT}},
        {"right clears both right diagonals", {"Pad_Right", "Pad_UpRight", "Pad_DownRight"}, {ePKS_RIGHT}},
        {"a diagonal alone stays", {"Pad_DownRight"}, {ePKS_DOWN_RIGHT}},
        {"start, accept and a pressed button are accept", {"Pad_Start"}, {ePKS_ACCEPT}},
        {"button pressed", {"Button_Pressed"}, {ePKS_ACCEPT}},
        {"buttons in order", {"Pad_RTrigger", "Pad_Back", "Pad_Button0"},
         {ePKS_BACK, ePKS_BUTTON0, ePKS_R_TRIGGER}},
        {"other messages set nothing", {"Scroll Up"}, {}},
    };
    for (const Case& c : cases) {
        // A fresh screen for each case, so nothing recorded earlier can carry over.
        RecordingScreen screen;
        for (const char* m : c.messages)
            screen.NotifySoundMessage(H(m), nullptr, 0x01, nullptr);
        screen.PostSoundEffects();
        EXPECT_EQ(screen.sounds, c.played) << c.what;
        // Consumed: a second frame plays nothing.
        screen.sounds.clear();
        screen.PostSoundEffects();
        EXPECT_TRUE(screen.sounds.empty()) << c.what;
    }
}

// Sounds are kept for each pad until the frame is posted, so a limit message that arrives after
// the press can still cancel it.
TEST_F(PkgTest, LimitsRefuseASoundOnlyForThePadsThatHitThem)
{
    RecordingScreen screen;
    screen.NotifySoundMessage(H("Pad_Up"), nullptr, 0x03, nullptr);  // pads 0 and 1
    // The press came from mask 0x03 and the limit from 0x01, so pad 0's sound is dropped and 0x02
    // remains: one sound instead of two.
    screen.NotificationMessageBase(H("MENU AT UP LIMIT"), nullptr, 0x01, nullptr);
    screen.PostSoundEffects();
    EXPECT_EQ(screen.sounds, std::vector<int>{ePKS_UP});  // pad 1's only
    // The refusal lasts one frame.
    screen.sounds.clear();
    screen.NotifySoundMessage(H("Pad_Up"), nullptr, 0x01, nullptr);
    screen.PostSoundEffects();
    EXPECT_EQ(screen.sounds, std::vector<int>{ePKS_UP});

    // Pairs each limit with the direction it refuses. In the "CLB" pair the minimum goes with up
    // and the maximum with down.
    struct Case {
        const char* limit;
        const char* pad;
    } cases[] = {{"CLB AT MIN", "Pad_Up"},
                 {"CLB AT MAX", "Pad_Down"},
                 {"MENU AT DOWN LIMIT", "Pad_Down"},
                 {"MENU AT LEFT LIMIT", "Pad_Left"},
                 {"MENU AT RIGHT LIMIT", "Pad_Right"}};
    for (const Case& c : cases) {
        screen.sounds.clear();
        // The press and the limit use the same mask, 0x04, so no other pad is left to play the
        // sound.
        screen.NotifySoundMessage(H(c.pad), nullptr, 0x04, nullptr);
        screen.NotificationMessageBase(H(c.limit), nullptr, 0x04, nullptr);
        screen.PostSoundEffects();
        EXPECT_TRUE(screen.sounds.empty()) << c.limit;
    }
}

TEST_F(PkgTest, MutedScreenRecordsNothing)
{
    RecordingScreen screen;
    // Muting acts when the message arrives. The screen is unmuted again before posting and still
    // plays nothing, because nothing was recorded.
    screen.mSoundMuted = 1;
    screen.NotifySoundMessage(H("Pad_Accept"), nullptr, 0xFF, nullptr);
    screen.mSoundMuted = 0;
    screen.PostSoundEffects();
    EXPECT_TRUE(screen.sounds.empty());
    // An empty pad mask records nothing even when the screen isn't muted.
    screen.NotifySoundMessage(H("Pad_Accept"), nullptr, 0, nullptr);  // no pad
    screen.PostSoundEffects();
    EXPECT_TRUE(screen.sounds.empty());
}

TEST_F(PkgTest, OverlayScreenOfTheDefaultClassIsMutedUntilItAppears)
{
    pk->LoadPackage("overlay_1a.fng");  // the default image under that name
    cPackage* screen = pk->FindPackage("overlay_1a.fng");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mSoundMuted, 1);
    // Sounds are looked up for each screen: this one has one for up but gives 0 for accept, where
    // the manage team screen below gives a real one.
    EXPECT_EQ(screen->GetButtonSound(ePKS_UP), static_cast<unsigned>(ET_SE_MENU_GEN_TOGGLE_MED));
    EXPECT_EQ(screen->GetButtonSound(ePKS_ACCEPT), 0u);
    // Sent with no package, so it isn't addressed to one screen in particular.
    pk->NotificationMessage(H("OVERLAY APPEAR"), nullptr, 0, nullptr);
    EXPECT_EQ(screen->mSoundMuted, 0);
    pk->NotificationMessage(H("OVERLAY DISAPPEAR"), nullptr, 0, nullptr);
    EXPECT_EQ(screen->mSoundMuted, 1);

    pk->LoadPackage("manage_team_menu.fng");
    cPackage* manage = pk->FindPackage("manage_team_menu.fng");
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->GetButtonSound(ePKS_ACCEPT), static_cast<unsigned>(ET_SE_MENU_ACCEPT));
    EXPECT_EQ(manage->GetButtonSound(ePKS_BACK), static_cast<unsigned>(ET_SE_MENU_GEN_BACK));
    // Every bit is set here, unlike the 255 that an ordinary load gives.
    EXPECT_EQ(Active("manage_team_menu.fng")->Controllers, 0xFFFFFFFFu);
}

// Three switches move together: the pad mask, the engine's input processing and the keyboard.
// mDisabled remembers that a screen, not an overlay, turned them off, and while it is set an
// overlay's enable is ignored.
TEST_F(PkgTest, InputSwitchesOfScreensAndOverlays)
{
    RecordingScreen screen;
    // True only when all three switches are on. The check for off is written out too, so a
    // half-switched state fails both.
    auto on = [&] {
        return cFEInputs::mActivePads == 255 && engine.bProcessInputs == 1 && kbManager.m_bInputEnabled == 1;
    };
    auto off = [&] {
        return cFEInputs::mActivePads == 0 && engine.bProcessInputs == 0 && kbManager.m_bInputEnabled == 0;
    };
    screen.NotificationMessageBase(H("DISABLE INPUTS"), nullptr, 0, nullptr);
    EXPECT_TRUE(off());
    EXPECT_EQ(cPackage::mDisabled, 1);
    // An overlay cannot switch on what a screen switched off.
    screen.NotificationMessageBase(H("OVERLAY ENABLE INPUTS"), nullptr, 0, nullptr);
    EXPECT_TRUE(off());
    screen.NotificationMessageBase(H("ENABLE INPUTS"), nullptr, 0, nullptr);
    EXPECT_TRUE(on());
    EXPECT_EQ(cPackage::mDisabled, 0);
    screen.NotificationMessageBase(H("OVERLAY DISABLE INPUTS"), nullptr, 0, nullptr);
    EXPECT_TRUE(off());
    // An overlay's disable leaves the latch clear, which is why the overlay's own enable works
    // afterwards.
    EXPECT_EQ(cPackage::mDisabled, 0);
    screen.NotificationMessageBase(H("OVERLAY ENABLE INPUTS"), nullptr, 0, nullptr);
    EXPECT_TRUE(on());
}

// A name that starts with "h_", in either case, makes a help screen. Closing it drops pending
// accept and back sounds for every pad, although the closing message carries an empty mask; the
// down sound survives.
TEST_F(PkgTest, HelpScreensRefuseAcceptAndBackWhenClosing)
{
    for (const char* name : {"h_options.fng", "H_OPTIONS.FNG"}) {
        RecordingScreen help(name);
        EXPECT_EQ(help.mbIsHelpPackage, 1) << name;
        help.NotifySoundMessage(H("Pad_Accept"), nullptr, 0xFF, nullptr);
        help.NotifySoundMessage(H("Pad_Back"), nullptr, 0x01, nullptr);
        help.NotifySoundMessage(H("Pad_Down"), nullptr, 0x01, nullptr);
        help.NotificationMessageBase(H("CLOSE_HELP_SCREEN"), nullptr, 0, nullptr);
        help.PostSoundEffects();
        EXPECT_EQ(help.sounds, std::vector<int>{ePKS_DOWN}) << name;
    }
    // Starts with h, but the underscore isn't the second character, so it is no help screen.
    RecordingScreen plain("hx_options.fng");
    EXPECT_EQ(plain.mbIsHelpPackage, 0);
}

TEST_F(PkgTest, HelpMenuIsActiveWhileAHelpPackageShows)
{
    // Asked before the load as well, so the later true can only come from the package.
    EXPECT_FALSE(cPackage::HelpMenuActive());
    pk->LoadPackage("h_pkg_help.fng");
    EXPECT_TRUE(cPackage::HelpMenuActive());
}

// Actions 0 and 2 step down, 1 and 3 step up, and 4 leaves the value alone. With a max of 5,
// stepping down from 0 gives 4 and stepping up from 4 gives 0. The value is unsigned, so going
// below 0 has to be handled as a wrap to max - 1.
TEST(PkgScreen, ChangeItemStepsAndWraps)
{
    struct Case {
        unsigned action, value, max, expected;
    } cases[] = {
        {0, 0, 5, 4}, {2, 3, 5, 2}, {1, 4, 5, 0}, {3, 1, 5, 2}, {4, 3, 5, 3}, {1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        unsigned v = c.value;
        cPackage::ChangeItem(c.action, &v, c.max);
        EXPECT_EQ(v, c.expected) << c.action << " " << c.value;
    }
}

// The logo index is padded to three digits, so 7 becomes "007" in each name.
TEST(PkgScreen, NameBuildersWriteLowerCaseIntoSizedBuffers)
{
    tFETeam team{};
    team.teamLogoIndex = 7;
    char out[64];
    struct Case {
        void (*build)(tFETeam*, char*, size_t);
        const char* expected;
    } cases[] = {
        {cPackage::BuildTeamLogoName, "logo007.tga"},
        {cPackage::BuildUserLogoName, "u_logo007.tga"},
        {cPackage::BuildRecLogoName, "logo007_rec_logo.tga"},
        {cPackage::BuildCalendarLogoName, "logo007_cal.tga"},
        {static_cast<void (*)(tFETeam*, char*, size_t)>(cPackage::Build3DLogoName), "logo007_3d"},
    };
    for (const Case& c : cases) {
        c.build(&team, out, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
    // No numbered name is built for 150: the 3D builder falls back to "default_3d", while the team
    // logo builder writes just the extension.
    team.teamLogoIndex = 150;
    cPackage::Build3DLogoName(&team, out, sizeof out);
    EXPECT_STREQ(out, "default_3d");
    cPackage::BuildTeamLogoName(&team, out, sizeof out);
    EXPECT_STREQ(out, ".tga");
    cPackage::Build3DLogoName(200u, out, sizeof out);
    EXPECT_STREQ(out, "default_3d");
    // A short buffer holds what fits and its terminator, nothing past it.
    char small[8];
    // Filled with a marker so that a write past the stated size shows.
    std::memset(small, 'x', sizeof small);
    team.teamLogoIndex = 7;
    // The size given is 6 although the array has 8, so five characters and the terminator fill
    // indexes 0 to 5 and index 6 must keep its marker.
    cPackage::BuildRecLogoName(&team, small, 6);
    EXPECT_STREQ(small, "logo0");
    EXPECT_EQ(small[6], 'x');
}

// A headID of 255 stands for no head; with any other value the buffer isn't written, so a caller
// must not read it as a name unless it was set beforehand.
TEST(PkgScreen, PortraitNameOnlyForPlayersWithoutAHead)
{
    tFEPlayer p{};
    std::strcpy(p.lastName, "O'Neil-Smith");
    std::strcpy(p.firstName, "J. R.");
    p.uid = 12;
    p.headID = 3;
    char out[64] = "untouched";
    cPackage::BuildPortraitName(&p, out, sizeof out);
    EXPECT_STREQ(out, "untouched");
    p.headID = 255;
    cPackage::BuildPortraitName(&p, out, sizeof out);
    // Last name first, joined by an underscore. Apostrophe, hyphen, dot and space each become one
    // underscore, so "J. R." turns into "J__R_" with none merged.
    EXPECT_STREQ(out, "O_Neil_Smith_J__R_");
}

TEST(PkgScreen, TextHelpers)
{
    // An array rather than a pointer to a literal, because ToLower changes the text in place.
    char text[] = "MiXeD 12";
    cPackage::ToLower(text);
    EXPECT_STREQ(text, "mixed 12");
    short wide[8];
    // Returns the number of characters without the terminator, which is written as well, so the
    // output needs one element more than the count.
    EXPECT_EQ(cPackage::CharToWide("ab\xE9", wide), 3);
    // The byte must be widened as unsigned: 0xE9 has to stay 233, where a signed char would give
    // -23.
    EXPECT_EQ(wide[2], 0xE9);
    EXPECT_EQ(wide[3], 0);
    EXPECT_TRUE(cPackage::PickColor(123) == FEColor(255, 255, 255, 255));
}
