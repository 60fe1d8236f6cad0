// Package commands: push, pop, switch and unwind, with priorities, parents
// and the pads handed from package to package.
#include <gtest/gtest.h>

#include <string>

#include "tests/Global/FEng/engine_Fixture.h"

using namespace fetest;

namespace {

// A package whose object answers "go" with one response of `kind`.
FEPackage* Launcher(const char* name, unsigned int kind, const char* target)
{
    // The launcher is the only object, so Go can reach it as the first one. The target package
    // travels as the text of the response, with its numeric fields left at 0.
    FEPackage* pkg = MakePackage(name);
    FEObject* obj = MakeObject("launcher", 100);
    pkg->AddObject(obj);
    Respond(obj, "go", {{kind, 0, 0, target}});
    return pkg;
}

void Go(EngineTest& t, FEPackage* pkg, unsigned int mask)
{
    // The message goes to the first object, so the package must have one. A single frame both
    // delivers it and runs the package command it causes.
    t.engine.QueueMessage(H("go"), nullptr, pkg, pkg->GetFirstObject(), mask);
    t.Frame();
}

FEPackage* Active(EngineTest& t, const char* name)
{
    // Searches active packages only; null therefore also means that a package is idle.
    return t.engine.PackList.FindPackage(name);
}

}  // namespace

TEST(EnginePackages, PushChildTakesThePadsAndSitsAbove)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushChild, "child"), 0x5, 3);
    t.Offer(MakePackage("child"));
    // Only pad mask 0x1 sends the message, yet the child receives 0x5: this kind of push hands
    // over all pads of the issuer, not just the one that asked.
    Go(t, root, 0x1);
    FEPackage* child = Active(t, "child");
    ASSERT_NE(child, nullptr);
    // A child sits one above its parent, 3 + 1 = 4.
    EXPECT_EQ(child->Priority, 4);
    EXPECT_EQ(child->Controllers, 0x5u);
    EXPECT_EQ(child->pParentPackage, root);
    EXPECT_EQ(root->Controllers, 0u);
    EXPECT_EQ(t.engine.PackList.GetFirstPackage(), root);  // lower priority first
}

TEST(EnginePackages, PushPerPadMakesOneChildPerPad)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushPerPad, "pad"), 0xF);
    t.Offer(MakePackage("pad"));
    // Only one package of a name can be on the idle list at a time, so the
    // second push finds nothing; the game hands out fresh copies in the
    // program. Here the commands themselves are checked.
    t.engine.QueueMessage(H("go"), nullptr, root, root->GetFirstObject(), 0x5);
    // Delivers the message without running the commands, which leaves them in the list to be
    // inspected.
    t.engine.ProcessMessageQueue();
    unsigned masks = 0;
    int n = 0;
    for (FENode* c = t.engine.PackageCommands.GetHead(); c; c = c->GetNext()) {
        auto* cmd = static_cast<FEPackageCommand*>(c);
        EXPECT_EQ(cmd->iCommand, FE_CmdPush);
        EXPECT_STREQ(cmd->GetName(), "pad");
        masks |= cmd->uControlMask;
        // Clearing the lowest set bit leaves 0 only if there was no other: 0x4 & 0x3 is 0, but 0x5
        // & 0x4 is not.
        EXPECT_EQ(cmd->uControlMask & (cmd->uControlMask - 1), 0u);  // one pad each
        ++n;
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(masks, 0x5u);
    // The pads leave the issuer when the commands are queued, not when they run: 0xF without 0x5
    // is 0xA.
    EXPECT_EQ(root->Controllers, 0xAu);
    t.Frame();
    FEPackage* child = Active(t, "pad");
    ASSERT_NE(child, nullptr);
    // The first command takes the one idle package, so the child has the lowest pad of the mask.
    EXPECT_EQ(child->Controllers, 0x1u);
}

TEST(EnginePackages, PopHandsThePadsOfTheWholeBranchBack)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushChild, "child"), 0x3);
    t.Offer(Launcher("child", FE_RespPushChild, "grand"));
    t.Offer(MakePackage("grand"));
    Go(t, root, 0x1);
    FEPackage* child = Active(t, "child");
    ASSERT_NE(child, nullptr);
    Go(t, child, 0x1);
    FEPackage* grand = Active(t, "grand");
    ASSERT_NE(grand, nullptr);
    ASSERT_EQ(grand->Controllers, 0x3u);
    // Splits the pads over two levels, so that root gets 0x3 back only if those of the child and
    // of its own child are both collected.
    grand->Controllers = 0x1;
    child->Controllers = 0x2;
    t.engine.QueuePackagePop(child);
    // Popping takes the pads away as soon as it is queued, so the package hears no more input
    // while it waits to be unloaded.
    EXPECT_EQ(child->Controllers, 0u);
    t.Frame();
    EXPECT_EQ(Active(t, "child"), nullptr);
    EXPECT_EQ(root->Controllers, 0x3u);
}

TEST(EnginePackages, AChildPushedAsAnotherPopsTakesThePadsTheOtherGaveBack)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushChild, "menu"), 0x3);
    FEPackage* overlay = MakePackage("overlay");
    t.Offer(overlay);
    // Queued directly and not through a response, with root as parent. It takes both pads from
    // root, which the later push relies on.
    t.engine.QueuePackagePush("overlay", root, 0x3);
    t.Frame();
    ASSERT_EQ(Active(t, "overlay"), overlay);
    ASSERT_EQ(root->Controllers, 0u);
    t.Offer(MakePackage("menu"));
    // The overlay closes and, before that is done, the root opens a menu
    // with the pads it has at that moment: none.
    t.engine.QueuePackagePop(overlay);
    t.engine.QueueMessage(H("go"), nullptr, root, root->GetFirstObject(), 0x1);
    // Only the messages are processed, so the push of the menu is queued while the pop of the
    // overlay is still waiting.
    t.engine.ProcessMessageQueue();
    t.Frame();
    EXPECT_EQ(Active(t, "overlay"), nullptr);
    FEPackage* menu = Active(t, "menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Controllers, 0x3u) << "the pads go to the menu on top";
    EXPECT_EQ(root->Controllers, 0u) << "and not to the root under it, which would hear the menu's presses";
}

TEST(EnginePackages, SwitchReplacesAtTheSamePriorityUnderTheSameParent)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushChild, "a"), 0x1, 2);
    t.Offer(Launcher("a", FE_RespSwitch, "b"));
    t.Offer(MakePackage("b"));
    Go(t, root, 0x1);
    FEPackage* a = Active(t, "a");
    ASSERT_NE(a, nullptr);
    // Clears the earlier loads, so that the first Unload and Loaded records below belong to the
    // switch.
    t.game.calls.clear();
    Go(t, a, 0x1);
    EXPECT_EQ(Active(t, "a"), nullptr);
    FEPackage* b = Active(t, "b");
    ASSERT_NE(b, nullptr);
    // The new package takes over priority 3 from the one it replaces; it is not placed one above
    // it.
    EXPECT_EQ(b->Priority, 3);
    EXPECT_EQ(b->pParentPackage, root);
    EXPECT_EQ(b->Controllers, 0x1u);
    EXPECT_EQ(root->Controllers, 0u);
    // Unloaded before the new one was loaded.
    ASSERT_GE(t.game.calls.size(), 2u);
    EXPECT_EQ(t.game.Of(Call::Unload).at(0).name, "a");
    EXPECT_EQ(t.game.Of(Call::Loaded).at(0).name, "b");
}

TEST(EnginePackages, SwitchOfATopPackageAndSwitchWithUnwindLeaveNoParent)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushChild, "mid"), 0x1);
    t.Offer(Launcher("mid", FE_RespSwitchUnwind, "fresh"));
    t.Offer(MakePackage("fresh"));
    Go(t, root, 0x1);
    FEPackage* mid = Active(t, "mid");
    ASSERT_NE(mid, nullptr);
    Go(t, mid, 0x1);
    EXPECT_EQ(Active(t, "mid"), nullptr);
    EXPECT_EQ(Active(t, "root"), nullptr);  // unwound
    FEPackage* fresh = Active(t, "fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->pParentPackage, nullptr);
    // It keeps the priority that mid had as a child of root, 0 + 1, although it now has no parent.
    EXPECT_EQ(fresh->Priority, 1);
    EXPECT_EQ(fresh->Controllers, 0x1u);

    t.Offer(MakePackage("other"));
    t.engine.QueuePackageSwitch("other", fresh);
    // Changed after the switch was queued, and the new package still ends up at 0: the priority is
    // read when the command runs.
    fresh->Priority = 0;
    t.Frame();
    FEPackage* other = Active(t, "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->pParentPackage, nullptr);
    EXPECT_EQ(other->Priority, 0);
}

TEST(EnginePackages, PushWithoutPadsLeavesTheIssuerItsPads)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushNoPads, "hud"), 0x3);
    t.Offer(MakePackage("hud"));
    Go(t, root, 0x1);
    FEPackage* hud = Active(t, "hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->Controllers, 0u);
    EXPECT_EQ(root->Controllers, 0x3u);
}

TEST(EnginePackages, FailedPushKeepsThePadsAwayAndTheListUnchanged)
{
    EngineTest t;
    FEPackage* root = t.Push(Launcher("root", FE_RespPushChild, "nowhere"), 0x3);
    // Nothing named "nowhere" is on the idle list, so the engine asks the game for its data and
    // gets null. The pads were taken when the push was queued and do not come back when it fails.
    Go(t, root, 0x1);
    EXPECT_EQ(t.engine.PackList.GetNumPackages(), 1u);
    EXPECT_EQ(root->Controllers, 0u);
    EXPECT_EQ(t.game.Of(Call::Data).at(0).name, "nowhere");
}

TEST(EnginePackages, NamesAreLookedUpByTheirLastComponentAndLimited)
{
    EngineTest t;
    t.Offer(MakePackage("menu.fng"));
    // Both kinds of slash separate components, so this path is looked up as "menu.fng".
    EXPECT_NE(t.engine.PushPackage("fe\\screens/menu.fng", 0, 1, nullptr), nullptr);
    const std::string longest(127, 'x');
    const std::string tooLong(128, 'x');
    t.Offer(MakePackage(longest.c_str()));
    EXPECT_NE(t.engine.PushPackage(longest.c_str(), 0, 1, nullptr), nullptr);
    t.game.calls.clear();
    EXPECT_EQ(t.engine.PushPackage(tooLong.c_str(), 0, 1, nullptr), nullptr);
    // The longer name is refused before the game is asked for data; 127 characters is the limit.
    EXPECT_EQ(t.game.Count(Call::Data), 0u);
}

TEST(EnginePackages, UnloadGoesToTheIdleListOrIsDeleted)
{
    EngineTest t;
    FEPackage* idle = t.Push(MakePackage("idle"), 1);
    EXPECT_TRUE(t.engine.UnloadPackage(idle));
    EXPECT_FALSE(t.engine.UnloadPackage(idle));  // not active any more
    // The idle list is searched without regard to case.
    EXPECT_EQ(t.engine.FindIdlePackage("IDLE"), idle);

    t.game.deleteOnUnload = true;
    // The game refuses the deletion, so the package goes neither to the idle list nor away.
    // Whoever refuses must delete it, as this test does at its end.
    t.game.allowDelete = false;
    FEPackage* kept = t.Push(MakePackage("kept"), 1);
    EXPECT_TRUE(t.engine.UnloadPackage(kept));
    EXPECT_EQ(t.engine.FindIdlePackage("kept"), nullptr);
    delete kept;  // the game owns it now
}

TEST(EnginePackages, FindObjectPrefersActivePackages)
{
    EngineTest t;
    FEPackage* idle = t.Offer(MakePackage("shared"));
    FEObject* idleObj = MakeObject("Title", 1);
    idle->AddObject(idleObj);
    FEPackage* other = MakePackage("shared");
    FEObject* activeObj = MakeObject("Title", 2);
    other->AddObject(activeObj);
    other->bUseIdleList = 1;
    // Added straight to the active list, since a push by name would fetch the idle package of the
    // same name. The flag set above sends it to the idle list when it is unloaded.
    t.engine.PackList.AddPackage(other);
    EXPECT_EQ(t.engine.FindObject("TITLE", "shared"), activeObj);
    // Without a package name the search covers the packages as a whole, still with active ones
    // first.
    EXPECT_EQ(t.engine.FindObject("title", nullptr), activeObj);
    EXPECT_EQ(t.engine.FindObject("missing", nullptr), nullptr);
    t.engine.UnloadPackage(other);
    // Both packages are idle now, and the one that was there first is found.
    EXPECT_EQ(t.engine.FindObject("Title", "shared"), idleObj);
}

TEST(EnginePackages, CommandsOfOnePassRunInQueueOrder)
{
    EngineTest t;
    FEPackage* a = t.Push(MakePackage("a"), 0x1);
    t.Offer(MakePackage("b"));
    t.engine.QueuePackagePush("b", a, 0x1);
    EXPECT_EQ(a->Controllers, 0u);
    // Commands are counted for the package that issued them, not for the one they will load, so
    // "a" has one and "b" has none.
    EXPECT_TRUE(t.engine.PackageHasCommands("a"));
    EXPECT_FALSE(t.engine.PackageHasCommands("b"));
    t.Frame();
    FEPackage* b = Active(t, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Priority, 1);
    EXPECT_FALSE(t.engine.PackageHasCommands("a"));
}
