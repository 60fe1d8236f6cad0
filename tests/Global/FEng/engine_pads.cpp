// Pads into messages: repeat timing, diagonals, the lock-out after a button
// acted, and which packages hear which pads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/Global/FEng/engine_Fixture.h"

using namespace fetest;

namespace {

constexpr unsigned UP = 1u << 0, DOWN = 1u << 1, RIGHT = 1u << 3, ACCEPT = 1u << 4;
constexpr unsigned START = 1u << 6, LTRIG = 1u << 7;

// A package that answers every pad message, so that each one the engine
// sends shows up as a sound notification.
FEPackage* ListeningPackage(const char* name)
{
    FEPackage* pkg = MakePackage(name);
    for (const char* m : {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_UpRight", "Pad_UpLeft", "Pad_DownLeft",
                          "Pad_DownRight", "Pad_Accept", "Pad_Back", "Pad_Start", "Pad_LTrigger", "Pad_LTrigger_Held",
                          "Pad_Button0"})
        Respond(pkg, m, {{NO_EFFECT, 0, 0, nullptr}});
    return pkg;
}

// Frames (from 0) at which `msg` reached the sound path while `mask` was
// held on pad 0 from frame `from` to frame `to` (exclusive).
std::vector<int> FramesHeard(EngineTest& t, unsigned msg, unsigned mask, int from, int to, int frames)
{
    std::vector<int> heard;
    for (int f = 0; f < frames; ++f) {
        t.game.pads[0] = (f >= from && f < to) ? mask : 0;
        size_t before = t.game.Count(Call::Sound, msg);
        t.Frame(20);
        if (t.game.Count(Call::Sound, msg) > before)
            heard.push_back(f);
    }
    return heard;
}

}  // namespace

TEST(FEJoyPadTest, MasksAndHeldCounts)
{
    FEJoyPad pad;
    pad.Update(0x3, 20);
    EXPECT_TRUE(pad.WasPressed(0x3));
    EXPECT_FALSE(pad.WasHeld(0x1));
    EXPECT_EQ(pad.HeldCount[0], 0u);
    pad.Update(0x1, 20);
    EXPECT_TRUE(pad.WasHeld(0x1));
    EXPECT_TRUE(pad.WasReleased(0x2));
    EXPECT_FALSE(pad.WasPressed(0x3));
    EXPECT_EQ(pad.HeldCount[0], 20u);
    EXPECT_EQ(pad.HeldCount[1], 0u);  // released bits keep their count
    pad.Update(0x3, 30);
    EXPECT_EQ(pad.HeldCount[0], 50u);
    EXPECT_EQ(pad.HeldFor(0x3), 0u);
    EXPECT_EQ(pad.HeldFor(0x1), 50u);
    EXPECT_EQ(pad.HeldFor(0), 0xFFFFFFFFu);
    pad.DecrementHold(0x1, 60);
    EXPECT_EQ(pad.HeldCount[0], 0u);
    pad.Reset();
    EXPECT_EQ(pad.CurMask, 0u);
}

TEST(EnginePads, DirectionRepeatsAfter320ThenEvery120)
{
    EngineTest t;
    t.Push(ListeningPackage("menu"), 0x1);
    // 20 ticks a frame: press at 0, first repeat when 320 ticks are held
    // (frame 16), then every 120 (6 frames).
    EXPECT_EQ(FramesHeard(t, H("Pad_Down"), DOWN, 0, 41, 41), (std::vector<int>{0, 16, 22, 28, 34, 40}));
    // Released and pressed again: the slow first repeat is back.
    EXPECT_EQ(FramesHeard(t, H("Pad_Down"), DOWN, 2, 30, 30), (std::vector<int>{2, 18, 24}));
}

TEST(EnginePads, DiagonalWinsAndSharesItsHoldWithBothDirections)
{
    EngineTest t;
    t.Push(ListeningPackage("menu"), 0x1);
    std::vector<int> diag, up, right;
    for (int f = 0; f < 40; ++f) {
        t.game.pads[0] = f < 18 ? (UP | RIGHT) : UP;
        size_t d = t.game.Count(Call::Sound, H("Pad_UpRight"));
        size_t u = t.game.Count(Call::Sound, H("Pad_Up"));
        size_t r = t.game.Count(Call::Sound, H("Pad_Right"));
        t.Frame(20);
        if (t.game.Count(Call::Sound, H("Pad_UpRight")) > d)
            diag.push_back(f);
        if (t.game.Count(Call::Sound, H("Pad_Up")) > u)
            up.push_back(f);
        if (t.game.Count(Call::Sound, H("Pad_Right")) > r)
            right.push_back(f);
    }
    EXPECT_EQ(diag, (std::vector<int>{0, 16}));
    // Up's count was lowered with the diagonal's repeat at frame 16, so it
    // reaches 320 again at frame 32; then it repeats at the fast rate.
    EXPECT_EQ(up, (std::vector<int>{32, 38}));
    EXPECT_TRUE(right.empty());
}

TEST(EnginePads, ActionLocksInputForTwoFrames)
{
    // A step of the focus at frame 0; then one press on another pad at
    // frame f. Frames 1 and 2 lose it, frame 3 takes it.
    struct Case {
        int frame;
        unsigned button;
        bool heard;
    };
    const Case cases[] = {
        {1, ACCEPT, false}, {2, ACCEPT, false}, {3, ACCEPT, true},
        {1, RIGHT, false},  {2, RIGHT, false},  {3, RIGHT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " button " << c.button);
        EngineTest t;
        FEPackage* pkg = MakePackage("menu");
        FEObject* a = MakeButton("a", 11, 0, 0);
        FEObject* b = MakeButton("b", 12, 100, 0);
        FEObject* cc = MakeButton("c", 13, 200, 0);
        for (FEObject* o : {a, b, cc}) {
            Respond(o, "Button_Pressed", {{NO_EFFECT, 0, 0, nullptr}});
            pkg->AddObject(o);
        }
        pkg->ButtonMap.SetCount(3);
        pkg->ButtonMap.SetButton(0, a);
        pkg->ButtonMap.SetButton(1, b);
        pkg->ButtonMap.SetButton(2, cc);
        t.Push(pkg, 0x7);
        pkg->pCurrentButton = a;
        for (int f = 0; f <= 3; ++f) {
            t.game.pads[0] = f == 0 ? RIGHT : 0;
            t.game.pads[1] = f == c.frame ? c.button : 0;
            t.Frame();
        }
        ASSERT_EQ(pkg->pCurrentButton == a, false);
        if (c.button == ACCEPT) {
            EXPECT_EQ(t.game.Count(Call::Sound, H("Button_Pressed")), c.heard ? 1u : 0u);
            EXPECT_EQ(pkg->pCurrentButton, b);
        } else {
            EXPECT_EQ(pkg->pCurrentButton, c.heard ? cc : b);
        }
    }
}

TEST(EnginePads, AcceptFallsBackToThePackageWithoutLockingInput)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEObject* a = MakeButton("a", 11, 0, 0);
    FEObject* b = MakeButton("b", 12, 100, 0);
    pkg->AddObject(a);
    pkg->AddObject(b);
    pkg->ButtonMap.SetCount(2);
    pkg->ButtonMap.SetButton(0, a);
    pkg->ButtonMap.SetButton(1, b);
    Respond(pkg, "Pad_Accept", {{FE_RespGameMessage, H("accepted"), 0, nullptr}});
    t.Push(pkg, 0x1);
    pkg->pCurrentButton = a;
    t.game.pads[0] = ACCEPT;
    t.Frame();
    EXPECT_EQ(t.game.Count(Call::Game, H("accepted")), 1u);
    EXPECT_EQ(t.engine.iDirButtonDisableDelay, 0);
    // The very next frame still moves the focus.
    t.game.pads[0] = RIGHT;
    t.Frame();
    EXPECT_EQ(pkg->pCurrentButton, b);
}

TEST(EnginePads, PackageWithoutControllersHearsNothing)
{
    EngineTest t;
    FEPackage* deaf = t.Push(ListeningPackage("deaf"), 0x0);
    ASSERT_NE(deaf, nullptr);
    for (unsigned mask : {UP, ACCEPT, START, LTRIG}) {
        t.game.pads[3] = mask;
        t.Frame();
        t.game.pads[3] = 0;
        t.Frame();
    }
    EXPECT_EQ(t.game.Count(Call::Sound), 0u);
}

TEST(EnginePads, ButtonsSendTheirMessagesWithThePadsThatPressedThem)
{
    struct Case {
        unsigned mask;
        const char* msg;
    };
    const Case cases[] = {
        {START, "Pad_Start"}, {1u << 9, "Pad_Button0"}, {LTRIG, "Pad_LTrigger"}, {1u << 5, "Pad_Back"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        EngineTest t;
        t.Push(ListeningPackage("menu"), 0xFF);
        t.game.pads[2] = c.mask;
        t.game.pads[5] = c.mask;
        t.Frame();
        auto heard = t.game.Of(Call::Sound, H(c.msg));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].mask, (1u << 2) | (1u << 5));
    }
}

TEST(EnginePads, TriggerHeldSendsItsHeldMessageEveryFrame)
{
    EngineTest t;
    t.Push(ListeningPackage("menu"), 0x1);
    t.game.pads[0] = LTRIG;
    for (int f = 0; f < 4; ++f)
        t.Frame();
    EXPECT_EQ(t.game.Count(Call::Sound, H("Pad_LTrigger")), 1u);
    EXPECT_EQ(t.game.Count(Call::Sound, H("Pad_LTrigger_Held")), 3u);
}
