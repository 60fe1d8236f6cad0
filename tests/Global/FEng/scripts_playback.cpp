// Scripts played on a package's objects: play modes, chaining, the events
// issued on the way, and tracks written into the object's data block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/Global/FEng/engine_Fixture.h"

using namespace fetest;

namespace {

// A script with one integer track (the first word of the data block) that
// holds `value` throughout, and events at the given times, each sending a
// message named after its time to the game.
FEScript* MakeScript(const char* name, int length, unsigned mode, std::vector<unsigned> eventTimes, int value = 1)
{
    FEScript* s = new FEScript();
    s->SetName(name);
    s->Length = static_cast<short>(length);
    s->Flags = static_cast<unsigned char>(mode);
    s->SetTrackCount(1);
    FEKeyTrack& t = s->pTracks[0];
    t.ParamType = FE_PARAM_INT;
    t.InterpType = FE_INTERP_LINEAR;
    t.ParamSize = 4;
    t.Length = static_cast<short>(length);
    FEKeyNode* k = FEKeyNode::NewArray(1);
    // A key at time -1 is the track's base; as the only key, it gives `value` at every time.
    k[0].tTime = -1;
    std::memcpy(k[0].pData, &value, 4);
    t.SetKeyArray(k, 1);
    for (unsigned time : eventTimes)
        s->Events.AddEvent(time, static_cast<unsigned>(FE_MsgGame), time);
    return s;
}

// One package with one object, wired to a game that records the calls it gets. Members are
// destroyed in reverse order, so the package goes before the engine and the engine before the game
// it points to.
struct Player {
    FakeGame game;
    FEngine engine;
    FEPackage pkg;
    FEObject* obj;

    Player()
    {
        engine.pInterface = &game;
        // An update of a package that isn't executing moves script time on but issues no events,
        // so Step would always return an empty list.
        pkg.bExecuting = 1;
        obj = MakeObject("obj", 1);
        pkg.AddObject(obj);
    }
    void Play(FEScript* s, int at)
    {
        obj->AddScript(s);
        obj->SetCurrentScript(s);
        // Set last, so the script starts at `at` whatever the two calls above do to its time.
        s->CurTime = static_cast<short>(at);
    }
    // The event times issued by one update of `ticks`.
    std::vector<unsigned> Step(int ticks)
    {
        // Drops the calls of earlier updates, so the result covers this one alone.
        game.calls.clear();
        pkg.Update(&engine, ticks);
        std::vector<unsigned> out;
        // Keeps only messages to the game, in the order they arrived. For scripts from MakeScript
        // the message number is the event's time.
        for (const Call& c : game.calls)
            if (c.kind == Call::Game)
                out.push_back(c.msg);
        return out;
    }
};

}  // namespace

// Each mode goes from 95 to 105 on a script of length 100. Once stops at length + 1 = 101 and is
// done; loop takes off the length and lands on 5; ping-pong and run-on keep 105. In the loop the
// event at 5 stays unissued, because a step leaves out the time it ends on.
TEST(ScriptPlayback, PlayModesAtTheEndOfTheScript)
{
    struct Case {
        const char* what;
        unsigned mode;
        std::vector<unsigned> events;
        int endTime;
        bool done;
    };
    // Length 100, at 95, 10 ticks on; events at 0, 3, 5, 95, 99, 100.
    const Case cases[] = {
        {"once: the end included, then done", FE_SCRIPT_ONCE, {95, 99, 100}, 101, true},
        {"loop: to the end, then from 0", FE_SCRIPT_LOOP, {95, 99, 100, 0, 3}, 5, false},
        {"ping-pong: no events past the length", FE_SCRIPT_PINGPONG, {}, 105, false},
        {"run on", FE_SCRIPT_RUNON, {}, 105, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new player for each case, so no script, time or done flag carries over.
        Player p;
        p.Play(MakeScript("s", 100, c.mode, {0, 3, 5, 95, 99, 100}), 95);
        EXPECT_EQ(p.Step(10), c.events);
        EXPECT_EQ(p.obj->pCurrentScript->CurTime, c.endTime);
        EXPECT_EQ(p.obj->bScriptDone != 0, c.done);
    }
}

TEST(ScriptPlayback, EventsInsideTheScriptFireOncePerPassInTimeOrder)
{
    Player p;
    // The times are given out of order and with a duplicate; the list sorts them to 10, 10, 30, 50
    // and keeps both tens.
    FEScript* s = MakeScript("s", 100, FE_SCRIPT_LOOP, {50, 10, 10, 30});
    ASSERT_EQ(s->Events.Count, 4);
    EXPECT_EQ(s->Events.pEvent[0].tTime, 10u);
    EXPECT_EQ(s->Events.pEvent[3].tTime, 50u);
    p.Play(s, 0);
    EXPECT_EQ(p.Step(0), (std::vector<unsigned>{}));
    EXPECT_EQ(p.Step(40), (std::vector<unsigned>{10, 10, 30}));  // [0, 40)
    // This step ends on 50 without issuing its event; the next step starts at 50 and does.
    EXPECT_EQ(p.Step(10), (std::vector<unsigned>{}));            // [40, 50)
    EXPECT_EQ(p.Step(1), (std::vector<unsigned>{50}));
    // A rewind fires the event at 0 on the next positive step.
    FEScript* z = MakeScript("z", 100, FE_SCRIPT_ONCE, {0});
    p.Play(z, 0);
    EXPECT_EQ(p.Step(1), (std::vector<unsigned>{0}));
}

TEST(ScriptPlayback, PingPongIssuesOnlyInItsFirstHalfAndMirrorsTracks)
{
    Player p;
    FEScript* s = MakeScript("s", 100, FE_SCRIPT_PINGPONG, {20, 60});
    FEKeyTrack& t = s->pTracks[0];
    // A mirrored track gives a key's stored value without adding the base, so the check at 150
    // expects 10 and not 10 + 1.
    t.InterpAction = FE_ACTION_MIRROR;
    FEKeyNode k{};
    k.tTime = 40;
    int v = 4;
    std::memcpy(k.pData, &v, 4);
    t.InsertKey(&k);
    // The same local node is filled again for the second key; the track keeps its own nodes in
    // pKeys.
    k.tTime = 100;
    v = 10;
    std::memcpy(k.pData, &v, 4);
    t.InsertKey(&k);
    p.Play(s, 0);
    EXPECT_EQ(p.Step(30), (std::vector<unsigned>{20}));
    // The step from 30 passes the event at 60 but doesn't issue it, because it ends beyond the
    // length of 100.
    EXPECT_EQ(p.Step(120), (std::vector<unsigned>{}));  // 150: past the length
    EXPECT_EQ(s->CurTime, 150);
    // Mirrored at 150: the key at or after 50 (stored value 10).
    EXPECT_EQ(p.obj->pData->Col.b, 10);
    // A full ping-pong pass is twice the length, so 210 - 200 = 10.
    EXPECT_EQ(p.Step(60), (std::vector<unsigned>{}));   // 210 wraps to 10
    EXPECT_EQ(s->CurTime, 10);
}

TEST(ScriptPlayback, ChainCarriesTheOvershootIntoTheNextScript)
{
    Player p;
    FEScript* first = MakeScript("first", 100, FE_SCRIPT_LOOP, {98}, 1);
    FEScript* next = MakeScript("next", 50, FE_SCRIPT_ONCE, {0, 4, 5}, 2);
    // The chain wins over the loop flag: at 95 + 10 = 105 the first script hands its 5 surplus
    // ticks to `next` and goes back to 0 instead of wrapping. `next` then covers [0, 5), which
    // issues 0 and 4 but not 5.
    first->pChainTo = next;
    p.obj->AddScript(next);
    p.Play(first, 95);
    EXPECT_EQ(p.Step(10), (std::vector<unsigned>{98, 0, 4}));
    EXPECT_EQ(p.obj->pCurrentScript, next);
    EXPECT_EQ(next->CurTime, 5);
    EXPECT_EQ(first->CurTime, 0);
    EXPECT_EQ(p.obj->pData->Col.b, 2);  // the new script's tracks
}

TEST(ScriptPlayback, DoneScriptsStopEvaluatingAndPausedPackagesIssueNothing)
{
    Player p;
    FEScript* s = MakeScript("s", 100, FE_SCRIPT_ONCE, {50}, 7);
    p.Play(s, 0);
    // Far past the end, the time is still held at length + 1 = 101.
    p.Step(200);
    EXPECT_TRUE(p.obj->bScriptDone);
    // A marker written by hand: if the finished script were still evaluated, its track would put 7
    // back here.
    p.obj->pData->Col.b = 99;
    p.Step(10);
    EXPECT_EQ(p.obj->pData->Col.b, 99);  // keeps its last values
    EXPECT_EQ(s->CurTime, 101);

    Player q;
    FEScript* r = MakeScript("r", 100, FE_SCRIPT_LOOP, {10}, 7);
    // While executing, 90 + 30 would wrap to 20 and issue the event at 10. Paused, the time just
    // runs on to 120, yet the track is still evaluated and writes its 7.
    q.pkg.bExecuting = 0;
    q.Play(r, 90);
    EXPECT_EQ(q.Step(30), (std::vector<unsigned>{}));
    EXPECT_EQ(r->CurTime, 120);  // no wrap while paused
    EXPECT_EQ(q.obj->pData->Col.b, 7);
}

TEST(ScriptPlayback, EventTargets)
{
    Player p;
    // 77 is the number that the third event below names as its target.
    FEObject* other = MakeObject("other", 77);
    p.pkg.AddObject(other);
    Respond(other, "to.other", {{FE_RespGameMessage, H("other.heard"), 0, nullptr}});
    Respond(&p.pkg, "to.nobody", {{FE_RespGameMessage, H("broadcast.heard"), 0, nullptr}});
    // The queued messages are delivered through the engine, so the package has to be in its list
    // before ProcessMessageQueue runs.
    p.engine.PackList.AddPackage(&p.pkg);
    p.engine.SetExecution(true);
    p.pkg.ScriptControlMask = 0x6;
    FEScript* s = MakeScript("s", 100, FE_SCRIPT_ONCE, {});
    s->Events.AddEvent(H("to.game"), static_cast<unsigned>(FE_MsgGame), 1);
    s->Events.AddEvent(H("to.sound"), static_cast<unsigned>(FE_MsgSound), 2);
    s->Events.AddEvent(H("to.other"), 77, 3);
    // No object here has this number, so the message ends up at the package's own response.
    s->Events.AddEvent(H("to.nobody"), 12345, 4);
    p.Play(s, 0);
    // Removes anything recorded during the setup, so the count below covers the update alone.
    p.game.calls.clear();
    p.pkg.Update(&p.engine, 10);
    // The game message went at once; the others wait for the queue.
    ASSERT_EQ(p.game.calls.size(), 1u);
    EXPECT_EQ(p.game.calls[0].msg, H("to.game"));
    EXPECT_EQ(p.game.calls[0].mask, 0x6u);
    EXPECT_EQ(p.game.calls[0].obj, p.obj);
    p.engine.ProcessMessageQueue();
    EXPECT_EQ(p.game.Count(Call::Sound, H("to.sound")), 1u);
    EXPECT_EQ(p.game.Count(Call::Game, H("other.heard")), 1u);
    EXPECT_EQ(p.game.Count(Call::Game, H("broadcast.heard")), 1u);
    // The package is a member of the player and is destroyed before the engine, so it must leave
    // the list first.
    p.engine.PackList.RemovePackage(&p.pkg);
}

TEST(ScriptPlayback, InvisibleObjectsEvaluateOnlyTheirColour)
{
    Player p;
    FEScript* s = new FEScript();
    s->SetName("s");
    s->Length = 100;
    s->SetTrackCount(3);
    const int colour[4] = {1, 2, 3, 0};  // alpha 0
    const float pivot[3] = {5, 5, 5};
    const float pos[3] = {9, 9, 9};
    // Tracks are written one after another into the data block in this order: colour at byte 0,
    // pivot at 16, position at 28.
    const void* values[3] = {colour, pivot, pos};
    const unsigned types[3] = {FE_PARAM_COLOR, FE_PARAM_VECTOR3, FE_PARAM_VECTOR3};
    const unsigned sizes[3] = {16, 12, 12};
    for (unsigned i = 0; i < 3; ++i) {
        FEKeyTrack& t = s->pTracks[i];
        t.ParamType = types[i];
        t.ParamSize = sizes[i];
        t.InterpType = FE_INTERP_LINEAR;
        t.Length = 100;
        FEKeyNode* k = FEKeyNode::NewArray(1);
        k[0].tTime = -1;
        std::memcpy(k[0].pData, values[i], sizes[i]);
        t.SetKeyArray(k, 1);
    }
    p.Play(s, 0);
    p.Step(10);
    // The third colour word is red and the first is blue, which is why the one-integer scripts
    // elsewhere are read through Col.b.
    EXPECT_EQ(p.obj->pData->Col.r, 3);
    EXPECT_EQ(p.obj->pData->Pivot.x, 0.0f);
    // The position keeps its starting z of 1, just as the pivot above keeps 0; evaluated tracks
    // would have given 9 and 5.
    EXPECT_EQ(p.obj->pData->Pos.z, 1.0f);
    // Made visible, everything follows.
    FEKeyNode* base = s->pTracks[0].GetBaseKey();
    const int visible[4] = {1, 2, 3, 255};
    // Changes the only key in place, so the next update sees alpha 255 without the script being
    // set again.
    std::memcpy(base->pData, visible, 16);
    p.Step(10);
    EXPECT_EQ(p.obj->pData->Pivot.x, 5.0f);
    EXPECT_EQ(p.obj->pData->Pos.z, 9.0f);
}

TEST(ScriptPlayback, TracksNeverWritePastTheDataBlock)
{
    // A block of 20 bytes inside a larger guarded buffer: a colour track
    // (16 bytes) fits, the position track after it has room for 4 bytes of
    // its 12, and a track beyond the block writes nothing.
    unsigned char buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    FEObject obj;
    obj.pData = reinterpret_cast<FEObjData*>(buffer);
    obj.DataSize = 20;
    FEScript* s = new FEScript();
    s->Length = 100;
    s->SetTrackCount(3);
    const unsigned types[3] = {FE_PARAM_COLOR, FE_PARAM_VECTOR3, FE_PARAM_QUATERNION};
    const unsigned sizes[3] = {16, 12, 16};
    for (unsigned i = 0; i < 3; ++i) {
        FEKeyTrack& t = s->pTracks[i];
        t.ParamType = types[i];
        t.ParamSize = sizes[i];
        // The middle track, the one cut short by the block's end, uses the plain copy; the other
        // two go through interpolation.
        t.InterpType = i == 1 ? FE_INTERP_NONE : FE_INTERP_LINEAR;
        t.Length = 100;
        FEKeyNode* k = FEKeyNode::NewArray(1);
        k[0].tTime = -1;
        std::memset(k[0].pData, 0x11, 16);
        t.SetKeyArray(k, 1);
    }
    obj.AddScript(s);
    obj.SetCurrentScript(s);
    FEPackage pkg;
    pkg.bExecuting = 1;
    // UpdateObject is called directly, without the package's Update, so the tick increment is set
    // by hand to match the argument.
    pkg.iTickIncrement = 10;
    pkg.UpdateObject(&obj, 10);
    for (unsigned i = 0; i < 20; ++i)
        EXPECT_EQ(buffer[i], 0x11) << i;
    for (unsigned i = 20; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 0xEE) << i;
    // A declared size larger than a key's value reads no further than it.
    s->pTracks[0].ParamSize = 60;
    s->pTracks[0].InterpType = FE_INTERP_NONE;
    obj.DataSize = 64;
    pkg.UpdateObject(&obj, 10);
    for (unsigned i = 16; i < sizeof buffer; ++i)
        EXPECT_NE(buffer[i], 0x00) << i;
    // The data block is a local array, so it is detached before the object is destroyed; releasing
    // it there would free memory that never came from the heap.
    obj.pData = nullptr;
}

TEST(ScriptPlayback, EventListsKeepTimeOrderAndTheirBound)
{
    FEEventList list;
    EXPECT_EQ(list.AddEvent(1, 0, 5), 0);
    EXPECT_EQ(list.AddEvent(2, 0, 5), 1);
    // AddEvent returns the index where the event landed. An earlier time goes in front, while an
    // equal time goes behind those already there, so IDs 1 and 2 keep their order.
    EXPECT_EQ(list.AddEvent(3, 0, 3), 0);
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.pEvent[0].EventID, 3u);
    EXPECT_EQ(list.pEvent[1].EventID, 1u);
    EXPECT_EQ(list.pEvent[2].EventID, 2u);
    list.Delete(0);
    EXPECT_EQ(list.pEvent[0].EventID, 1u);
    // Growing from two events to four keeps the existing ones and clears the new ones.
    list.SetCount(4);
    EXPECT_EQ(list.Count, 4);
    EXPECT_EQ(list.pEvent[3].EventID, 0u);
    FEEventList copy;
    copy = list;
    EXPECT_EQ(copy.Count, 4);
    EXPECT_EQ(copy.pEvent[1].EventID, 2u);
    list.SetCount(0);
    EXPECT_EQ(list.pEvent, nullptr);

    FEEventList full;
    for (int i = 0; i < 126; ++i)
        ASSERT_GE(full.AddEvent(i, 0, i), 0);
    // A list holds at most 126 events; one more is refused with -1 and the count stays as it was.
    EXPECT_EQ(full.AddEvent(999, 0, 0), -1);
    EXPECT_EQ(full.Count, 126);
}

TEST(ScriptPlayback, ScriptCopyKeepsEverythingButTheChain)
{
    FEScript* a = MakeScript("Show", 80, FE_SCRIPT_LOOP, {7, 9}, 3);
    // The script chains to itself, so a destructor that also deleted pChainTo would delete it
    // twice at the end of this test.
    a->pChainTo = a;
    a->CurTime = 12;
    FEScript b;
    b = *a;
    EXPECT_STREQ(b.GetName(), "Show");
    // The ID equals the hash of the upper-case name, so letter case makes no difference to it.
    EXPECT_EQ(b.ID, H("SHOW"));
    EXPECT_EQ(b.Length, 80);
    EXPECT_EQ(b.CurTime, 12);
    EXPECT_EQ(b.Flags, FE_SCRIPT_LOOP);
    EXPECT_EQ(b.pChainTo, nullptr);
    ASSERT_EQ(b.TrackCount, 1);
    // The copy has its own key array, which lets `a` be deleted while `b` is still alive.
    EXPECT_NE(b.pTracks[0].pKeys, a->pTracks[0].pKeys);
    EXPECT_EQ(b.Events.Count, 2);
    // One integer track takes 4 bytes of the data block.
    EXPECT_EQ(b.GetDataSize(), 4u);
    delete a;
}
