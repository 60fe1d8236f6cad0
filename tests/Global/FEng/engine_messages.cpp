// Message delivery and the responses it fires: targets, same-pass delivery,
// response kinds, and what a package takes with it when it is deleted.
#include <gtest/gtest.h>

#include "tests/Global/FEng/engine_Fixture.h"

using namespace fetest;

namespace {

// Gives a script of length 100 without events. Callers pick the current script themselves with
// SetCurrentScript.
FEScript* AddScript(FEObject* obj, const char* name)
{
    FEScript* s = new FEScript();
    s->SetName(name);
    s->Length = 100;
    obj->AddScript(s);
    return s;
}

}  // namespace

TEST(EngineMessages, ReservedTargetsReachTheirReceivers)
{
    EngineTest t;
    FEPackage* a = MakePackage("a");
    FEPackage* b = MakePackage("b");
    FEObject* objA = MakeObject("objA", 21);
    FEObject* objB = MakeObject("objB", 22);
    a->AddObject(objA);
    b->AddObject(objB);
    // Each package answers "ping" itself and through one object; the
    // answers are game messages naming who answered.
    Respond(a, "ping", {{FE_RespGameMessage, H("a.pkg"), 0, nullptr}});
    Respond(b, "ping", {{FE_RespGameMessage, H("b.pkg"), 0, nullptr}});
    Respond(objA, "ping", {{FE_RespGameMessage, H("a.obj"), 0, nullptr}});
    Respond(objB, "ping", {{FE_RespGameMessage, H("b.obj"), 0, nullptr}});
    // The target lists are built once the objects and their responses are in place, since the
    // broadcast cases below expect answers from objects too.
    a->BuildMessageTargetLists();
    b->BuildMessageTargetLists();
    t.Push(a, 0);
    // Priority 1 puts b after a in the package list, which fixes the order of the answers to a
    // broadcast.
    t.Push(b, 0, 1);

    struct Case {
        FEObject* target;
        FEPackage* from;
        std::vector<const char*> answers;
    };
    // Within a package the package itself answers before its object. The last case shows that a
    // message to an object reaches it even when it is sent on behalf of another package.
    const Case cases[] = {
        {FEMsgTarget(FE_MsgBroadcast), a, {"a.pkg", "a.obj", "b.pkg", "b.obj"}},
        {FEMsgTarget(FE_MsgAllPackages), a, {"a.pkg", "b.pkg"}},
        {FEMsgTarget(FE_MsgPackage), b, {"b.pkg"}},
        {FEMsgTarget(FE_MsgPackageAndTargets), b, {"b.pkg", "b.obj"}},
        {objA, b, {"a.obj"}},
    };
    for (const Case& c : cases) {
        t.game.calls.clear();
        t.engine.QueueMessage(H("ping"), nullptr, c.from, c.target, 0x4);
        t.Frame();
        auto game = t.game.Of(Call::Game);
        // The count must match before the loop, which indexes the expected answers by the position
        // of the actual ones.
        ASSERT_EQ(game.size(), c.answers.size());
        for (size_t i = 0; i < game.size(); ++i) {
            EXPECT_EQ(game[i].msg, H(c.answers[i]));
            // The pad mask of the message is passed on to whatever its responses send.
            EXPECT_EQ(game[i].mask, 0x4u);
        }
    }

    t.game.calls.clear();
    // Messages for the sound or game target need no response: they go straight to the interface,
    // with the sender and its package, in the order queued.
    t.engine.QueueMessage(H("snd"), objA, a, FEMsgTarget(FE_MsgSound), 0x2);
    t.engine.QueueMessage(H("evt"), objB, b, FEMsgTarget(FE_MsgGame), 0x1);
    t.Frame();
    ASSERT_EQ(t.game.calls.size(), 2u);
    EXPECT_EQ(t.game.calls[0].kind, Call::Sound);
    EXPECT_EQ(t.game.calls[0].obj, objA);
    EXPECT_EQ(t.game.calls[0].pkg, a);
    EXPECT_EQ(t.game.calls[1].kind, Call::Game);
    EXPECT_EQ(t.game.calls[1].pkg, b);
}

TEST(EngineMessages, QueuedDuringDeliveryArriveInTheSamePassAndCommandsAfter)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEObject* first = MakeObject("first", 31);
    FEObject* second = MakeObject("second", 32);
    pkg->AddObject(first);
    pkg->AddObject(second);
    // first: "go" -> send "hop" to second, and push a child; second: "hop"
    // -> a game message.
    Respond(first, "go",
            {{FE_RespSendMessage, H("hop"), 32, nullptr}, {FE_RespPushNoPads, 0, 0, "child"}});
    Respond(second, "hop", {{FE_RespGameMessage, H("hopped"), 0, nullptr}});
    t.Push(pkg, 0x1);
    t.Offer(MakePackage("child"));
    // Drops the record of the menu's own load, so that the calls below come from "go" alone.
    t.game.calls.clear();
    t.engine.QueueMessage(H("go"), nullptr, pkg, first, 0x1);
    t.Frame();
    // One frame carries the whole chain: "go" queues "hop" for GUID 32, and the second object's
    // answer reaches the game. The push fired by "go" as well, yet the child loads last, because
    // package commands wait until the message queue has been worked through.
    ASSERT_EQ(t.game.calls.size(), 2u);
    EXPECT_EQ(t.game.calls[0].kind, Call::Game);
    EXPECT_EQ(t.game.calls[0].msg, H("hopped"));
    EXPECT_EQ(t.game.calls[0].obj, second);
    EXPECT_EQ(t.game.calls[1].kind, Call::Loaded);
    EXPECT_EQ(t.game.calls[1].name, "child");
    EXPECT_EQ(t.game.calls[1].parent, pkg);
}

TEST(EngineMessages, ResponseKindsActOnObjectsScriptsAndButtons)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEObject* obj = MakeObject("obj", 41);
    FEObject* other = MakeButton("other", 42, 100, 0);
    FEScript* init = AddScript(obj, "Init");
    FEScript* show = AddScript(obj, "Show");
    pkg->AddObject(obj);
    pkg->AddObject(other);
    obj->SetCurrentScript(init);
    // A time other than 0, so that the check below can tell a restarted script from one that was
    // merely made current.
    show->CurTime = 55;
    Respond(obj, "m0", {{FE_RespSetScript, H("Show"), 0, nullptr}});
    Respond(obj, "m0missing", {{FE_RespSetScript, H("Nope"), 0, nullptr}, {FE_RespGameMessage, H("after"), 0, nullptr}});
    Respond(obj, "m1", {{FE_RespSendMessage, H("to.game"), static_cast<unsigned>(FE_MsgGame), nullptr}});
    // No object has this GUID, so the message turns into a broadcast, which the package's own
    // "lost" response picks up.
    Respond(obj, "m1lost", {{FE_RespSendMessage, H("lost"), 999999, nullptr}});
    Respond(obj, "m3", {{FE_RespSoundMessage, H("beep"), 0, nullptr}});
    Respond(obj, "m256", {{FE_RespSetButton, 42, 0, nullptr}});
    Respond(obj, "m256none", {{FE_RespSetButton, 0, 0, nullptr}});
    Respond(pkg, "lost", {{FE_RespGameMessage, H("broadcast.heard"), 0, nullptr}});
    t.Push(pkg, 0x1);

    t.engine.QueueMessage(H("m0"), nullptr, pkg, obj, 0x8);
    // Zero ticks deliver messages without moving script time on, so CurTime can be compared with
    // exactly 0.
    t.Frame(0);
    EXPECT_EQ(obj->pCurrentScript, show);
    EXPECT_EQ(show->CurTime, 0);
    // Starting a script this way also notes in the package which pads caused it.
    EXPECT_EQ(pkg->ScriptControlMask, 0x8u);

    t.game.calls.clear();
    t.engine.QueueMessage(H("m0missing"), nullptr, pkg, obj, 0x1);
    t.engine.QueueMessage(H("m1"), nullptr, pkg, obj, 0x1);
    t.engine.QueueMessage(H("m1lost"), nullptr, pkg, obj, 0x1);
    t.engine.QueueMessage(H("m3"), nullptr, pkg, obj, 0x1);
    t.Frame(0);
    EXPECT_EQ(obj->pCurrentScript, show);  // a missing script changes nothing
    // The second response still fires after the first one found no script, so one failure does not
    // end the list.
    EXPECT_EQ(t.game.Count(Call::Game, H("after")), 1u);
    auto toGame = t.game.Of(Call::Game, H("to.game"));
    ASSERT_EQ(toGame.size(), 1u);
    EXPECT_EQ(toGame[0].obj, obj);
    // An unknown GUID makes a broadcast.
    EXPECT_EQ(t.game.Count(Call::Game, H("broadcast.heard")), 1u);
    EXPECT_EQ(t.game.Count(Call::Sound, H("beep")), 1u);

    t.game.calls.clear();
    t.engine.QueueMessage(H("m256"), nullptr, pkg, obj, 0x1);
    t.Frame(0);
    // The response parameter is the GUID of the button, and the change of highlight is announced
    // to the sound side once.
    EXPECT_EQ(pkg->pCurrentButton, other);
    EXPECT_EQ(t.game.Count(Call::Sound, H("Button_Highlight")), 1u);

    t.game.calls.clear();
    // A parameter of 0 clears the current button instead of naming one, and makes no unhighlight
    // sound.
    t.engine.QueueMessage(H("m256none"), nullptr, pkg, obj, 0x1);
    t.Frame(0);
    EXPECT_EQ(pkg->pCurrentButton, nullptr);
    EXPECT_EQ(t.game.Count(Call::Sound, H("Button_Unhighlight")), 0u);
}

TEST(EngineMessages, ButtonMessagesEnableDisableAndActivate)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEObject* b = MakeButton("b", 51, 0, 0);
    FEObject* plain = MakeObject("plain", 52);
    pkg->AddObject(b);
    pkg->AddObject(plain);
    t.Push(pkg, 0x1);
    t.engine.QueueMessage(H("Button_Disable"), nullptr, pkg, b, 0);
    // This object lacks the button flag, so the same message must leave it alone.
    t.engine.QueueMessage(H("Button_Disable"), nullptr, pkg, plain, 0);
    t.Frame(0);
    EXPECT_TRUE(b->IsButtonDisabled());
    EXPECT_FALSE(plain->IsButtonDisabled());
    t.engine.QueueMessage(H("Button_Enable"), nullptr, pkg, b, 0);
    t.engine.QueueMessage(H("Button_SetActive"), nullptr, pkg, b, 0);
    // Queued after the real button: if the plain object accepted it, it would replace b as the
    // current button.
    t.engine.QueueMessage(H("Button_SetActive"), nullptr, pkg, plain, 0);
    t.Frame(0);
    EXPECT_FALSE(b->IsButtonDisabled());
    EXPECT_EQ(pkg->pCurrentButton, b);
}

TEST(EngineMessages, PackageMessagesAfterThePackageLeft)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEObject* obj = MakeObject("obj", 61);
    pkg->AddObject(obj);
    Respond(pkg, "late", {{FE_RespGameMessage, H("pkg.heard"), 0, nullptr}});
    Respond(obj, "late", {{FE_RespGameMessage, H("obj.heard"), 0, nullptr}});
    pkg->BuildMessageTargetLists();
    t.Push(pkg, 0x1);
    ASSERT_TRUE(t.engine.UnloadPackage(pkg));  // back to the idle list, still alive
    // The two messages together bring one answer from the package and none from its object, even
    // though the target lists were built: objects of a package that is not active stay silent.
    t.engine.QueueMessage(H("late"), nullptr, pkg, FEMsgTarget(FE_MsgPackageAndTargets), 0);
    t.engine.QueueMessage(H("late"), nullptr, pkg, FEMsgTarget(FE_MsgPackage), 0);
    t.Frame();
    EXPECT_EQ(t.game.Count(Call::Game, H("pkg.heard")), 1u);
    EXPECT_EQ(t.game.Count(Call::Game, H("obj.heard")), 0u);
}

TEST(EngineMessages, DeletedPackageTakesItsMessagesAndCommandsWithIt)
{
    EngineTest t;
    // Must be set before the pushes, because the fake game clears bUseIdleList when a package is
    // loaded.
    t.game.deleteOnUnload = true;
    FEPackage* keep = t.Push(MakePackage("keep"), 0x2);
    FEPackage* gone = t.Push(MakePackage("gone"), 0x1, 1);
    FEObject* obj = MakeObject("obj", 71);
    gone->AddObject(obj);
    Respond(keep, "x", {{FE_RespGameMessage, H("keep.heard"), 0, nullptr}});
    t.Offer(MakePackage("next"));
    // The first three messages are tied to the package about to go, as the issuing package, the
    // receiver or the sender. Delivering one of them after the deletion would follow a dangling
    // pointer, so they have to leave the queue with the package.
    t.engine.QueueMessage(H("x"), nullptr, gone, FEMsgTarget(FE_MsgPackage), 0);
    t.engine.QueueMessage(H("x"), nullptr, keep, obj, 0);                          // to one of its objects
    t.engine.QueueMessage(H("x"), obj, keep, FEMsgTarget(FE_MsgSound), 0);          // from one of them
    t.engine.QueueMessage(H("x"), nullptr, keep, FEMsgTarget(FE_MsgPackage), 0);   // unrelated: kept
    // The switch was issued by the deleted package, so "next" must not be loaded although it is on
    // offer.
    t.engine.QueuePackageSwitch("next", gone);
    // The package and its object are deleted here, so neither pointer may be used from this line
    // on.
    ASSERT_TRUE(t.engine.UnloadPackage(gone));  // the game drops it mid-frame
    t.game.calls.clear();
    t.Frame();
    EXPECT_EQ(t.game.Count(Call::Game, H("keep.heard")), 1u);
    EXPECT_EQ(t.game.Count(Call::Sound), 0u);
    EXPECT_EQ(t.game.Count(Call::Loaded), 0u);
    EXPECT_EQ(t.engine.PackList.GetNumPackages(), 1u);
}

TEST(EngineMessages, ExecutionPausedKeepsMessagesForLater)
{
    EngineTest t;
    FEPackage* pkg = t.Push(MakePackage("menu"), 0x1);
    // Pausing also reaches packages that are already active, not only those pushed later.
    t.engine.SetExecution(false);
    EXPECT_EQ(pkg->bExecuting, 0);
    t.engine.QueueMessage(H("later"), nullptr, pkg, FEMsgTarget(FE_MsgGame), 0);
    t.engine.QueuePackagePop(pkg);
    // A frame still runs while paused, but it leaves both the message and the pop in their queues.
    t.Frame();
    EXPECT_EQ(t.game.Count(Call::Game), 0u);
    EXPECT_EQ(t.engine.PackList.GetNumPackages(), 1u);
    t.engine.SetExecution(true);
    // One frame is enough for both: the message is delivered before the pop removes the package it
    // came from.
    t.Frame();
    EXPECT_EQ(t.game.Count(Call::Game, H("later")), 1u);
    EXPECT_EQ(t.engine.PackList.GetNumPackages(), 0u);
}

TEST(EngineMessages, SendMessageToGameIsImmediate)
{
    EngineTest t;
    FEPackage* pkg = t.Push(MakePackage("menu"), 0x1);
    // No frame follows: this call passes the queue by and reaches the game before it returns.
    t.engine.SendMessageToGame(H("now"), nullptr, pkg, 0x3);
    ASSERT_EQ(t.game.Count(Call::Game, H("now")), 1u);
    EXPECT_EQ(t.game.Of(Call::Game)[0].mask, 0x3u);
    EXPECT_EQ(t.game.Of(Call::Game)[0].pkg, pkg);
}

TEST(EngineMessages, PackageUnloadedByTheGameInsideItsOwnUpdate)
{
    // A script event hands a message to the game at once; the game unloads
    // the package from there, while the frame is still playing its scripts.
    EngineTest t;
    t.game.deleteOnUnload = true;
    FEPackage* pkg = MakePackage("menu");
    FEObject* first = MakeObject("first", 1);
    FEObject* second = MakeObject("second", 2);
    pkg->AddObject(first);
    pkg->AddObject(second);
    for (FEObject* o : {first, second}) {
        FEScript* s = AddScript(o, "Init");
        // Both events lie at time 5, inside the 10 ticks played below. The first goes to the game
        // and triggers the unload; the second comes from an object of a package that has already
        // been unloaded.
        s->Events.AddEvent(o == first ? H("close") : H("late"), o == first ? static_cast<unsigned>(FE_MsgGame) : 0u, 5);
        o->SetCurrentScript(s);
    }
    Respond(pkg, "late", {{FE_RespGameMessage, H("late.heard"), 0, nullptr}});
    t.Push(pkg, 0x1);
    pkg->bExecuting = 1;
    // Runs inside Update, while the engine is still walking the objects of this package. Deleting
    // it on the spot would pull them away under that walk.
    t.game.onGameMessage = [&](unsigned int msg) {
        if (msg == H("close"))
            t.engine.UnloadPackage(pkg);
    };
    t.Frame(10);
    EXPECT_EQ(t.game.Count(Call::Unload), 1u);
    EXPECT_EQ(t.engine.PackList.GetNumPackages(), 0u);
    // Deletion put off during the update must be finished by the end of the frame, so nothing may
    // be left waiting here. pkg is no longer valid.
    EXPECT_EQ(t.engine.PendingDeletes.GetNumElements(), 0u);
    // The second object's event, issued after the unload, went with it.
    EXPECT_EQ(t.game.Count(Call::Game, H("late.heard")), 0u);
}
