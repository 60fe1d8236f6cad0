// The option menus on the real path (the test disc's packages, the screen
// engine, the package manager), their widgets, and the settings they edit.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/ai/Game.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/objects/OBOption.h"
#include "Global/src/fe/overlays/PKGameOptions.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

// Narrows each character to char, enough for the plain English labels compared here. A null object
// or string gives an empty text, so a comparison fails instead of crashing the run.
std::string Text(FEString* s)
{
    std::string text;
    for (const short* c = s != nullptr ? s->GetString() : nullptr; c && *c; ++c)
        text += static_cast<char>(*c);
    return text;
}

// Volume events posted and not yet delivered.
int PostedVolumes()
{
    int n = 0;
    // Walks the list without delivering anything, so it can be called between steps. It counts
    // whatever is waiting, which is why a test compares with a count taken earlier.
    for (const bNode* p = tEventManager::PostedEventList.GetHead(); p != tEventManager::PostedEventList.EndOfList();
         p = p->GetNext())
        if (static_cast<const tEvent*>(p)->m_type == ET_SET_VOLUME)
            ++n;
    return n;
}

// A text object of our own, outside any package.
struct tLooseText {
    FEString string;
    tLooseText() { string.Type = FE_String; }
};

TEST(OptionWidgets, SelectorsAndCountersWrapBothWaysAndShowTheirLabels)
{
    tLooseText t;
    static const char* const labels[] = {"Ice", "Side", "Overhead", nullptr};
    cOBOptionStringSelector selector(7, &t.string, labels);
    selector.SetCurrentValue(2);
    EXPECT_EQ(Text(&t.string), "Overhead");
    EXPECT_TRUE(selector.Inc());
    EXPECT_EQ(selector.GetCurrentValue(), 0);
    EXPECT_EQ(Text(&t.string), "Ice");
    EXPECT_TRUE(selector.Dec());
    EXPECT_EQ(selector.GetCurrentValue(), 2);
    EXPECT_FALSE(selector.CanAccelerate());
    // A value the labels do not cover is kept but shows nothing new.
    selector.SetCurrentValue(9);
    EXPECT_EQ(selector.GetCurrentValue(), 9);
    EXPECT_EQ(Text(&t.string), "Overhead");

    cOBOptionBoolean boolean(3, &t.string, str_OFF, str_ON);
    boolean.SetCurrentValue(1);
    EXPECT_EQ(Text(&t.string), "On");
    boolean.Inc();
    EXPECT_EQ(Text(&t.string), "Off");

    // The mercy rule: "Off" for 0, then the goals 1 to 10.
    cOBCounter mercy(6, &t.string, 11, 0, str_OFF);
    // Eleven values starting at 0 give the range 0 to 10, so a step down from 0 wraps to 10. The
    // last argument is shown in place of the number 0; 10 and 1 show as numbers.
    mercy.SetCurrentValue(0);
    EXPECT_EQ(Text(&t.string), "Off");
    mercy.Dec();
    EXPECT_EQ(mercy.GetCurrentValue(), 10);
    EXPECT_EQ(Text(&t.string), "10");
    mercy.Inc();
    EXPECT_EQ(Text(&t.string), "Off");
    mercy.Inc();
    EXPECT_EQ(Text(&t.string), "1");
}

TEST(OptionWidgets, ASelectorKeepsTwentyLabelsAndTheListThirtyTwoOptions)
{
    std::vector<std::string> names;
    for (int i = 0; i < 22; ++i)
        names.push_back("label " + std::to_string(i));
    std::vector<const char*> labels;
    // The pointers refer into the strings of names, so names must be complete before they are
    // taken and must not change afterwards.
    for (const std::string& n : names)
        labels.push_back(n.c_str());
    labels.push_back(nullptr);
    cOBOptionStringSelector selector(0, nullptr, labels.data());
    EXPECT_EQ(selector.m_NumStrings, cOBOptionStringSelector::MAX_STRINGS);
    selector.SetCurrentValue(19);
    selector.Inc();
    EXPECT_EQ(selector.GetCurrentValue(), 0);
    // Each label is cut within its 64-byte copy.
    std::string longLabel(100, 'x');
    const char* one[] = {longLabel.c_str(), nullptr};
    cOBOptionStringSelector cut(0, nullptr, one);
    EXPECT_EQ(std::string(cut.m_Strings[0]).size(), 63u);

    std::vector<int> written;
    // The list's callbacks are lambdas that capture nothing, so they reach the vector through a
    // static pointer, which is set anew on each run of the test.
    static std::vector<int>* sink = nullptr;
    sink = &written;
    // The getter answers with the id itself, so option 5 starts at value 5. The setter logs id *
    // 100 + value in one number: option 5 moved up to 6 is 506, option 31 moved down to 30 is
    // 3130.
    cOBOptionList list([](int id) { return id; }, [](int id, int value) { sink->push_back(id * 100 + value); });
    for (int i = 0; i < 33; ++i)
        list.AddOption(new cOBCounter(i, nullptr, 50, 0, nullptr));
    EXPECT_EQ(list.m_NumOptions, cOBOptionList::MAX_OPTIONS);
    EXPECT_EQ(list.FindOption(32), nullptr);
    list.InitializeOptions();
    EXPECT_EQ(list.FindOption(5)->GetCurrentValue(), 5);
    list.IncOption(5);
    list.DecOption(31);
    list.IncOption(40);  // no such option: nothing written
    // Just the two real steps are logged, which also shows that loading the values through
    // InitializeOptions writes nothing back.
    EXPECT_EQ(written, (std::vector<int>{506, 3130}));
}

// Opens a menu on a settings record of the test's own. Values a menu should start from go into S()
// before OpenMenu, because the menu reads them as it opens; after a later change from outside,
// InitializeOptions loads the widgets again.
class PkGameOptionsTest : public ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        manager.mFEngInterface = &game;
        manager.mFEArea = eFE_OPTIONS;
        savedDB = cPackage::mDBGame;
        db = new cDBGame;
        cPackage::mDBGame = db;
        events = new tEventManager;
        g_iPausedPadIndex = PAUSED_BY_NOBODY;
    }
    void TearDown() override
    {
        // The base goes first, so that whatever it closes still finds the event manager and the
        // database; both are deleted after it.
        ScrTest::TearDown();
        delete events;
        delete db;
        cPackage::mDBGame = savedDB;
        g_iPausedPadIndex = PAUSED_BY_NOBODY;
        cNetPadManager::m_bConnected = false;
    }

    tGameSettings& S() { return *db->GetGameSettings(); }

    // A menu as its package starts it.
    cPKGameOptions* OpenMenu(const char* name)
    {
        menu = Open(name);
        if (menu == nullptr)
            return nullptr;
        Tick(1.0f / 60);
        return dynamic_cast<cPKGameOptions*>(pk->FindPackage(name));
    }
    // A step of the option whose row is `row`, as left or right sends it.
    void Step(cPKGameOptions* screen, const char* row, bool increment)
    {
        // The message goes straight to the screen with the row's object as its sender, so the
        // cursor need not stand on that row. No time passes either: a test that wants a pause
        // calls Service itself.
        screen->NotificationMessage(FEHashUpper(increment ? "IncGameOption" : "DecGameOption"),
                                    menu->FindObjectByName(row), 1, menu);
    }
    const char* Current() const
    {
        return menu != nullptr && menu->pCurrentButton != nullptr ? menu->pCurrentButton->GetName() : "<none>";
    }

    FEPackage* menu = nullptr;
    cDBGame* db = nullptr;
    cDBGame* savedDB = nullptr;
    tEventManager* events = nullptr;
};

TEST_F(PkGameOptionsTest, PeriodLengthIsTheFirstRowAndRightWritesAMinuteMoreAtOnce)
{
    S().periodLength = 3;
    S().gameType = 0;
    cPKGameOptions* screen = OpenMenu("game_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(Current(), "period_length_value");
    EXPECT_EQ(TextOf("game_options_menu.fng", "txperiod_lengthRule"), "3 Minutes");
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtGameType"), "Default");
    Tap(0, FE_RIGHT);
    EXPECT_EQ(S().periodLength, 4);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txperiod_lengthRule"), "4 Minutes");
    // Any change but skill and game type makes the game type "Custom".
    EXPECT_EQ(S().gameType, 3);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtGameType"), "Custom");
    // Back again; up wraps to the last row, where left wraps the mercy rule.
    Tick(1.0f);
    // A second between presses is longer than the 0.3 s in which presses accelerate, so left takes
    // back exactly one minute.
    Tap(0, FE_LEFT);
    EXPECT_EQ(S().periodLength, 3);
    Tick(1.0f);
    Tap(0, FE_UP);
    EXPECT_STREQ(Current(), "mercy_rule_value");
    Tick(1.0f);
    Tap(0, FE_LEFT);
    // The goals start at 0, so one step left wraps to 10. The separate switch mercyRule follows
    // the goals: 1 here, and 0 when they are set to 0.
    EXPECT_EQ(S().mercyGoals, 10);
    EXPECT_EQ(S().mercyRule, 1);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtMercyRule"), "10");
}

TEST_F(PkGameOptionsTest, SlidersAccelerateWithinAThirdOfASecondAndSelectorsStepOnce)
{
    S().speed = 0;
    S().skillLevel = 0;
    cPKGameOptions* screen = OpenMenu("game_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    // The step grows by one with each quick press: 1, 2, 3, 4, 5 add up to 1, 3, 6, 10, 15.
    const int expected[] = {1, 3, 6, 10, 15};
    for (int press : expected) {
        Step(screen, "game_speed_value", true);
        EXPECT_EQ(S().speed, press);
        screen->Service(0.1f);
    }
    // A pause longer than 0.3 s starts again at one step.
    screen->Service(0.35f);
    Step(screen, "game_speed_value", true);
    EXPECT_EQ(S().speed, 16);
    // So does a change of direction.
    screen->Service(0.1f);
    Step(screen, "game_speed_value", false);
    EXPECT_EQ(S().speed, 15);
    screen->Service(0.1f);
    Step(screen, "game_speed_value", false);
    EXPECT_EQ(S().speed, 13);
    // The slider stops at its ends.
    for (int i = 0; i < 10; ++i)
        Step(screen, "game_speed_value", true);
    // From 13 the steps of 1, 2 and 3 reach 19; the next would pass 20, so the value is held there
    // and does not wrap as a counter does.
    EXPECT_EQ(S().speed, 20);
    // Skill steps one entry, fast or not, and leaves the game type alone.
    S().gameType = 1;
    for (int i = 0; i < 3; ++i)
        Step(screen, "skill_level_value", true);
    EXPECT_EQ(S().skillLevel, 3);
    EXPECT_EQ(S().advanced.fightingDifficulty, 4);
    EXPECT_EQ(S().gameType, 1);
}

TEST_F(PkGameOptionsTest, RulesSetTheirThreeSwitchesAndTheMatchRules)
{
    cPKGameOptions* screen = OpenMenu("game_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    struct {
        int rules;
        int offsides, icing, twoLines;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 1, 1, 0}, {3, 1, 0, 0}, {4, 0, 1, 0}, {5, 1, 1, 1}};
    // Calls the setter behind the menu directly; 59 is the id of the rules option. One value sets
    // all three switches, in the settings and in the globals, and the two must agree: 3 gives
    // offsides alone, 4 icing alone.
    for (const auto& c : cases) {
        OnSetOptionData(59, c.rules);
        EXPECT_EQ(S().ruleSet, c.rules);
        EXPECT_EQ(S().offsides, c.offsides) << c.rules;
        EXPECT_EQ(S().icing, c.icing) << c.rules;
        EXPECT_EQ(S().twoLinesPass, c.twoLines) << c.rules;
        EXPECT_EQ(g_nOffsides, c.offsides);
        EXPECT_EQ(g_nIcing, c.icing);
        EXPECT_EQ(g_nTwoLinePass, c.twoLines);
    }
    // From the menu the labels follow.
    S().ruleSet = 5;
    // The record was written past the widgets, so they have to load it again. Without this the
    // step would start from an older value; with it, right goes from 5, the last rule set, round
    // to 0.
    screen->m_OptionList.InitializeOptions();
    Step(screen, "rules_value", true);
    EXPECT_EQ(S().ruleSet, 0);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtRules"), "Off");
    EXPECT_EQ(g_nIcing, 0);
}

TEST_F(PkGameOptionsTest, GameTypeSkipsCustomAndAsksBeforeTheSettingsChange)
{
    S().gameType = 0;
    S().speed = 7;
    cPKGameOptions* screen = OpenMenu("game_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    // Backwards from Default lands on Pro, not on Custom.
    Step(screen, "gametype_value", false);
    // The order is Default 0, Krex 1, Pro 2, Custom 3. Left from 0 would wrap to 3, which a step
    // cannot choose, so it goes on to 2. The choice waits in this global until it is accepted.
    EXPECT_EQ(g_GameTypeSelectionTobeAccepted, 2);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtGameType"), "Pro");
    EXPECT_EQ(S().gameType, 0) << "nothing changes before the question is answered";
    // Forwards from Pro wraps to Default.
    Step(screen, "gametype_value", true);
    EXPECT_EQ(g_GameTypeSelectionTobeAccepted, 0);
    Step(screen, "gametype_value", true);
    EXPECT_EQ(g_GameTypeSelectionTobeAccepted, 1);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtGameType"), "Krex");

    screen->NotificationMessage(FEHashUpper("ChangeGameType"), nullptr, 1, menu);
    EXPECT_EQ(g_bWarningOverlayDisplayed, 1);
    Tick(1.0f / 60);
    Tick(1.0f / 60);
    EXPECT_NE(Active("overlay_1a.fng"), nullptr);
    EXPECT_EQ(TextOf("overlay_1a.fng", "MESSAGE"), str_SWITCH_TO_ARCADE);
    // Declining keeps the settings and shows the game type that stands.
    screen->NotificationMessage(FEHashUpper("Overlay_Pad_Back"), nullptr, 1, nullptr);
    EXPECT_EQ(g_bWarningOverlayDisplayed, 0);
    EXPECT_EQ(S().gameType, 0);
    EXPECT_EQ(S().speed, 7);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtGameType"), "Default");

    // Accepting applies the Krex preset.
    Step(screen, "gametype_value", true);
    screen->NotificationMessage(FEHashUpper("ChangeGameType"), nullptr, 1, menu);
    screen->NotificationMessage(FEHashUpper("Yes_Selected"), nullptr, 1, nullptr);
    // The preset changes the speed and the penalties, yet the game type ends as 1: its writes do
    // not count as changes by hand, which would have made it 3.
    EXPECT_EQ(S().gameType, 1);
    EXPECT_EQ(S().speed, 16);
    EXPECT_EQ(S().penalties, 0);
    EXPECT_EQ(g_nOffsides, 0);
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtGameType"), "Krex");
    EXPECT_EQ(TextOf("game_options_menu.fng", "txtPenalties"), "Off");
}

TEST_F(PkGameOptionsTest, CancelPutsBackTheWholeRecordAndBackKeepsIt)
{
    // The login name and the cheat mask are not rows this test steps. They are filled so that a
    // cancel which restored just the edited options would be caught.
    std::snprintf(S().userName, sizeof S().userName, "%s", "skater");
    S().cheatMask = 0x5;
    S().periodLength = 5;
    S().mercyGoals = 0;
    S().ruleSet = 5;
    S().offsides = S().icing = S().twoLinesPass = 1;
    const tGameSettings before = S();
    cPKGameOptions* screen = OpenMenu("game_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    Tap(0, FE_RIGHT);
    Step(screen, "mercy_rule_value", true);
    Step(screen, "rules_value", true);
    // Behind the player's back something else changed the login too.
    std::snprintf(S().userName, sizeof S().userName, "%s", "other");
    S().cheatMask = 0;
    // Proves the record really differs before the cancel; otherwise the comparison after it would
    // show nothing.
    ASSERT_NE(std::memcmp(&before, &S(), sizeof before), 0);
    Tick(1.0f);
    Tap(0, 0x80);  // square
    Tick(1.0f / 60);
    EXPECT_EQ(std::memcmp(&before, &S(), sizeof before), 0);
    // The step from rule set 5 to 0 had cleared this global, so cancel must apply the rules again
    // and not only copy the record.
    EXPECT_EQ(g_nOffsides, 1);
    EXPECT_EQ(Active("game_options_menu.fng"), nullptr) << "cancel leaves the menu";

    // Back keeps what was changed.
    screen = OpenMenu("game_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    Tap(0, FE_RIGHT);
    Tick(1.0f);
    Tap(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(S().periodLength, 6);
    EXPECT_EQ(Active("game_options_menu.fng"), nullptr);
}

TEST_F(PkGameOptionsTest, VolumesPostTheirEventsAndARemotePadLeavesTheSoundAlone)
{
    S().musicVolume = 10;
    S().crowdVolume = 4;
    cPKGameOptions* screen = OpenMenu("sound_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(Current(), "musicvol_value");
    const int before = PostedVolumes();
    Step(screen, "musicvol_value", true);
    EXPECT_EQ(S().musicVolume, 11);
    ASSERT_EQ(PostedVolumes(), before + 1);
    screen->Service(1.0f);
    Step(screen, "crowdvol_value", false);
    EXPECT_EQ(S().crowdVolume, 3);
    // One event for the music and two for the crowd make three since the first count.
    EXPECT_EQ(PostedVolumes(), before + 3) << "the crowd's two channels";

    // Online, a pad of the other console (4-7) cannot change them.
    cNetPadManager::m_bConnected = true;
    g_iPausedPadIndex = 5;
    screen->Service(1.0f);
    Step(screen, "musicvol_value", true);
    Step(screen, "musicset_value", true);
    EXPECT_EQ(S().musicVolume, 11);
    g_iPausedPadIndex = 2;
    screen->Service(1.0f);
    Step(screen, "musicvol_value", true);
    EXPECT_EQ(S().musicVolume, 12);
}

TEST_F(PkGameOptionsTest, FloatsTravelAHundredfoldAndLineChangesAndPeriodsAreOffset)
{
    struct {
        int id;
        int value;
    } cases[] = {{23, 40}, {29, 260}, {44, -12}, {62, 9}, {6, 0}};
    // Each value must come back as it went in, whatever form it is stored in: 40 for option 23 is
    // kept as 0.4, and 9 for option 62 as a period length of 10. Negative values pass too, as -12
    // does.
    for (const auto& c : cases) {
        OnSetOptionData(c.id, c.value);
        EXPECT_EQ(OnGetOptionData(c.id), c.value) << c.id;
    }
    EXPECT_FLOAT_EQ(S().advanced.passInterceptions, 0.4f);
    EXPECT_EQ(S().periodLength, 10);
    EXPECT_EQ(S().mercyRule, 0);
    EXPECT_EQ(OnGetOptionData(-1), 0);
    EXPECT_EQ(OnGetOptionData(65), 0);

    // In the franchise line changes run Auto, Manual: one less than stored.
    manager.mFEArea = eFE_FRANCHISE;
    OnSetOptionData(61, 0);
    // Value 0 is Auto here and is stored as 1 for both teams, and fatigue goes on with it; reading
    // takes the one off again.
    EXPECT_EQ(S().lineChangeHome, 1);
    EXPECT_EQ(S().lineChangeAway, 1);
    EXPECT_EQ(S().fatigue, 1);
    EXPECT_EQ(OnGetOptionData(61), 0);
    manager.mFEArea = eFE_ARCADE;
    OnSetOptionData(61, 0);
    EXPECT_EQ(S().fatigue, 0);
}

TEST_F(PkGameOptionsTest, InAMatchTheClockRowsAreLockedAndTheMenuOpensBelowThem)
{
    manager.mContext = eFE_IN_GAME;
    S().periodLength = 5;
    S().penalties = 1;
    cPKGameOptions* screen = OpenMenu("game_options_menu.fng");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(menu->FindObjectByName("period_length_value")->IsButtonDisabled());
    EXPECT_TRUE(menu->FindObjectByName("clock_type_value")->IsButtonDisabled());
    // Nobody paused on a side: line changes are locked too.
    EXPECT_TRUE(menu->FindObjectByName("line_changes_value")->IsButtonDisabled());
    EXPECT_STREQ(Current(), "skill_level_value");
    Step(screen, "period_length_value", true);
    // The message names the locked row directly, past the cursor, and the setting still stands.
    EXPECT_EQ(S().periodLength, 5);
    // TearDown of this fixture does not touch the context, so the test puts it back for the next
    // one.
    manager.mContext = eFE_FRONT_END;
}

}  // namespace
