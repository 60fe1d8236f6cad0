/*
 * Exercises a package end to end: object trees, message target lists, button navigation,
 * current-button changes, priority-ordered package lists, load descriptors, resource startup and
 * teardown into the pools. The visit order of the tree runs through much of it, because lookups,
 * target lists, the button map and load descriptors take their order from it. The helpers build
 * heap objects and responses that are handed to a package, or deleted by the test when no package
 * takes them. Tests that need a running engine use the fixture, which records game and sound calls
 * for counting after a frame.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/Global/FEng/QuietGame.h"
#include "tests/Global/FEng/engine_Fixture.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"

namespace {
// Makes a button at a screen position. The data block must be sized before pData is written; it is
// then zeroed so that only Pos carries a value. The caller owns the result until a package takes
// it.
FEObject* Button(float x, float y)
{
    FEObject* obj = new FEObject();
    obj->Flags |= FE_OBJ_FLAG_BUTTON;
    obj->SetDataSize(sizeof(FEObjData));
    std::memset(static_cast<void*>(obj->pData), 0, sizeof(FEObjData));
    obj->pData->Pos = FEVector3{x, y, 0};
    return obj;
}

// Builds one response record holding a response for each kind, in the order given. All of them get
// the same name, but only kinds that load a package keep it, so the default name does no harm on
// FE_RespSetScript.
FEMessageResponse* Response(unsigned int msg, std::vector<unsigned int> kinds, const char* name = "Next.fng")
{
    FEMessageResponse* r = new FEMessageResponse();
    r->MsgID = msg;
    r->SetCount(static_cast<unsigned>(kinds.size()));
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The kind has to be set before SetParam, which decides by it whether to store the name.
        r->pResponseList[i].ResponseID = kinds[i];
        r->pResponseList[i].SetParam(name);
    }
    return r;
}

// Logs each visited object and ends the visit at stopAt. The object is logged before the
// comparison, so stopAt itself is the last entry in seen. With stopAt left null the visit runs to
// its end.
class RecordingCallback : public FEObjectCallback {
public:
    std::vector<FEObject*> seen;
    FEObject* stopAt = nullptr;
    bool Callback(FEObject* obj) override
    {
        seen.push_back(obj);
        return obj != stopAt;
    }
};

// A tree: a, g1 {b, g2 {c}}, d.
struct Tree {
    // The package owns the whole tree and frees it on destruction. The pointers below are
    // borrowed, so a test must not delete them or use them after the Tree is gone.
    FEPackage pkg;
    FEObject *a, *b, *c, *d;
    FEGroup *g1, *g2;
    Tree()
    {
        a = new FEObject();
        g1 = new FEGroup();
        b = new FEObject();
        g2 = new FEGroup();
        c = new FEObject();
        d = new FEObject();
        g2->AddChild(c);
        g1->AddChild(b);
        g1->AddChild(g2);
        pkg.AddObject(a);
        pkg.AddObject(g1);
        pkg.AddObject(d);
    }
};
}  // namespace

TEST(FEPackage, DefaultsAfterConstruction)
{
    FEPackage pkg;
    EXPECT_EQ(pkg.Controllers, 255u);
    EXPECT_EQ(pkg.bUpdateInvisible, 1);
    EXPECT_EQ(pkg.bExecuting, 0);
    EXPECT_EQ(pkg.bUseIdleList, 0);
    EXPECT_EQ(pkg.Priority, 0);
    EXPECT_EQ(pkg.pCurrentButton, nullptr);
    EXPECT_EQ(pkg.ButtonMap.Count, 0u);
}

// A group is reported itself, before its children, and nested groups are entered where they stand,
// giving a, g1, b, g2, c, d. A false from the callback deep inside a group ends the whole visit,
// not just that group, and comes back as the result: stopping at b leaves g2, c and d unseen.
TEST(FEPackage, VisitsPreOrderAndStopsAtTheFirstFalse)
{
    Tree t;
    RecordingCallback all;
    EXPECT_TRUE(t.pkg.ForAllObjects(all));
    EXPECT_EQ(all.seen, (std::vector<FEObject*>{t.a, t.g1, t.b, t.g2, t.c, t.d}));
    RecordingCallback stop;
    stop.stopAt = t.b;
    EXPECT_FALSE(t.pkg.ForAllObjects(stop));
    EXPECT_EQ(stop.seen, (std::vector<FEObject*>{t.a, t.g1, t.b}));
}

TEST(FEPackage, FindsObjectsByGuidAndNameHash)
{
    Tree t;
    t.c->SetName("Deep");
    t.d->SetName("deep");  // same hash, later in the visit
    EXPECT_EQ(t.pkg.FindObjectByGUID(t.c->GUID), t.c);
    EXPECT_EQ(t.pkg.FindObjectByGUID(t.g2->GUID), t.g2);
    EXPECT_EQ(t.pkg.FindObjectByGUID(0xFFFFFFF0u), nullptr);
    // Names are looked up by an upper-cased hash, so "DEEP" matches both "Deep" on c and "deep" on
    // d. The visit reaches c first, so c is returned.
    EXPECT_EQ(t.pkg.FindObjectByName("DEEP"), t.c);
    EXPECT_EQ(t.pkg.FindObjectByHash(FEHashUpper("deep")), t.c);
    EXPECT_EQ(t.pkg.FindObjectByName("Shallow"), nullptr);
}

// The responses are added to d before c and a on purpose: the order of adding has no effect across
// objects. The visit meets a with 3, then c with 1, 2, 1, then d with 1, so the lists come out as
// 3, 1, 2, and message 1 has the targets c, c, d.
TEST(FEPackage, TargetListsFollowTheVisitOrderOncePerRecord)
{
    Tree t;
    t.d->AddResponse(Response(1, {FE_RespSetScript}));
    t.c->AddResponse(Response(1, {FE_RespSetScript}));
    t.c->AddResponse(Response(2, {FE_RespSetScript}));
    t.c->AddResponse(Response(1, {FE_RespSetScript}));  // two records: listed twice
    t.a->AddResponse(Response(3, {FE_RespSetScript}));
    t.pkg.AddResponse(Response(4, {FE_RespSetScript}));  // package level: not listed
    t.pkg.BuildMessageTargetLists();
    ASSERT_EQ(t.pkg.NumMsgTargets, 3u);
    // Lists stand in order of first appearance in the visit.
    EXPECT_EQ(t.pkg.pMsgTargets[0].MsgID, 3u);
    EXPECT_EQ(t.pkg.pMsgTargets[1].MsgID, 1u);
    EXPECT_EQ(t.pkg.pMsgTargets[2].MsgID, 2u);
    FEMsgTargetList* one = t.pkg.GetMessageTargets(1);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->Count, 3u);
    EXPECT_EQ(one->pTargets[0], t.c);
    EXPECT_EQ(one->pTargets[1], t.c);
    EXPECT_EQ(one->pTargets[2], t.d);
    EXPECT_EQ(t.pkg.GetMessageTargets(4), nullptr);
    // Rebuilding replaces the lists.
    t.pkg.BuildMessageTargetLists();
    EXPECT_EQ(t.pkg.NumMsgTargets, 3u);
    EXPECT_EQ(t.pkg.GetMessageTargets(1)->Count, 3u);
}

TEST(FEPackage, TargetListsForManyIdsGrowPastThirtyTwo)
{
    FEPackage pkg;
    FEObject* obj = new FEObject();
    // Ids 100 to 139 give 40 distinct messages on one object, so the array of lists has to grow
    // during a single build. Looking up 139, the last one, shows that entries added after the
    // growth can be found.
    for (unsigned int id = 100; id < 140; ++id)
        obj->AddResponse(Response(id, {FE_RespSetScript}));
    pkg.AddObject(obj);
    pkg.BuildMessageTargetLists();
    ASSERT_EQ(pkg.NumMsgTargets, 40u);
    EXPECT_EQ(pkg.GetMessageTargets(139)->pTargets[0], obj);
}

TEST(FEPackage, ButtonMapSetCountClearsEntries)
{
    FEButtonMap map;
    FEObject obj;
    map.SetCount(3);
    map.SetButton(1, &obj);
    // Resizing discards the entries even when the map grows, so the button at index 1 does not
    // survive the step from 3 to 4. Buttons must be set after the count.
    map.SetCount(4);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(map.GetButton(i), nullptr) << i;
    obj.Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
    // Storing a button also clears its disabled flag, so the flag set just above is gone
    // afterwards. The map only borrows the pointer; here it points at a stack object.
    map.SetButton(2, &obj);
    EXPECT_EQ(map.GetButton(2), &obj);
    EXPECT_FALSE(obj.IsButtonDisabled());
    map.SetButton(4, &obj);  // outside: ignored
    EXPECT_EQ(map.GetButton(4), nullptr);
    map.SetCount(0);
    EXPECT_EQ(map.pList, nullptr);
}

// The map follows the tree visit, so c, two groups deep, gets index 0 ahead of the top-level d.
// The disabled flag on d does not keep it out; being put into the map clears it.
TEST(FEPackage, BuildButtonMapTakesButtonsInVisitOrderAndEnablesThem)
{
    Tree t;
    t.d->Flags |= FE_OBJ_FLAG_BUTTON | FE_OBJ_FLAG_BUTTON_DISABLED;
    t.c->Flags |= FE_OBJ_FLAG_BUTTON;
    EXPECT_TRUE(t.pkg.BuildButtonMap());
    ASSERT_EQ(t.pkg.ButtonMap.Count, 2u);
    EXPECT_EQ(t.pkg.ButtonMap.GetButton(0), t.c);
    EXPECT_EQ(t.pkg.ButtonMap.GetButton(1), t.d);
    EXPECT_FALSE(t.d->IsButtonDisabled());
}

// Directions run clockwise in eighths from 0 for up, so 2 is right, 4 is down, 6 is left and odd
// numbers are diagonals. A candidate must lie within a cone around the direction, and the lowest
// score wins. With wrap, when nothing lies ahead, the farthest button behind is taken: from x 200
// going right, x 0 beats x 100.
TEST(FEPackage, NavigationPicksByDistanceAndCone)
{
    struct Case {
        const char* what;
        std::vector<FEVector2> buttons;  // button 0 is the current one
        int direction;
        bool wrap;
        int expected;  // index, -1 for none
    } cases[] = {
        {"right from the left end", {{0, 0}, {100, 0}, {200, 0}}, 2, false, 1},
        {"right from the right end", {{200, 0}, {0, 0}, {100, 0}}, 2, false, -1},
        {"right from the right end, wrapping to the farthest", {{200, 0}, {100, 0}, {0, 0}}, 2, true, 2},
        {"left", {{100, 0}, {0, 0}, {200, 0}}, 6, false, 1},
        // Straight below scores 300, the diagonal one about 241.
        {"down prefers the near diagonal", {{0, 0}, {0, 300}, {100, 100}}, 4, false, 2},
        {"up is screen y decreasing", {{0, 0}, {0, 100}, {0, -100}}, 0, false, 2},
        {"buttons on the same spot are never chosen", {{0, 0}, {0, 0}, {0, 0}}, 2, true, -1},
        {"outside the cone", {{0, 0}, {10, 100}}, 2, false, -1},
        {"equal scores keep the earlier button", {{0, 0}, {0, 100}, {0, 100}}, 4, false, 1},
        {"down-right diagonal", {{0, 0}, {100, 100}, {100, 0}}, 3, false, 1},
    };
    for (const Case& c : cases) {
        std::vector<FEObject*> objs;
        FEButtonMap map;
        map.SetCount(static_cast<unsigned>(c.buttons.size()));
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            // Index i in the case matches index i in both objs and the map, which lets expected
            // name the winner by number.
            objs.push_back(Button(c.buttons[i].x, c.buttons[i].y));
            map.SetButton(static_cast<unsigned>(i), objs.back());
        }
        FEObject* got = map.GetButtonFrom(objs[0], c.direction, c.wrap);
        FEObject* want = c.expected < 0 ? nullptr : objs[static_cast<size_t>(c.expected)];
        EXPECT_EQ(got, want) << c.what;
        // These buttons never join a package and the map does not own its entries, so the loop has
        // to free them.
        for (FEObject* o : objs)
            delete o;
    }
}

TEST(FEPackage, NavigationSkipsDisabledAndMissingEntries)
{
    FEObject* from = Button(0, 0);
    FEObject* disabled = Button(100, 0);
    FEObject* far = Button(300, 0);
    FEButtonMap map;
    map.SetCount(5);  // entries 1 and 3 stay empty, as for GUIDs the package lacks
    map.SetButton(0, from);
    map.SetButton(2, disabled);
    map.SetButton(4, far);
    // Disabling must come after SetButton, which would clear the flag again. With the button at x
    // 100 disabled, the search to the right goes on to the one at x 300.
    disabled->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
    EXPECT_EQ(map.GetButtonFrom(from, 2, false), far);
    // Neither a missing start button nor a direction past 7 is an error; both simply yield no
    // button.
    EXPECT_EQ(map.GetButtonFrom(nullptr, 2, false), nullptr);
    EXPECT_EQ(map.GetButtonFrom(from, 8, false), nullptr);
    // An object without a data block has no position to navigate from.
    FEObject bare;
    EXPECT_EQ(map.GetButtonFrom(&bare, 2, true), nullptr);
    delete from;
    delete disabled;
    delete far;
}

// A change of the current button tells the buttons and the sound path, when
// asked to: the one left is unlit unless it is disabled, the one taken lit.
TEST(FEPackage, CurrentButtonChangeNotifiesOnlyWhenAsked)
{
    using namespace fetest;
    struct Case {
        const char* what;
        bool notify;
        bool oldDisabled;
        bool toNothing;  // the new current button is none
        bool unlit;      // the old one heard its unhighlight, and the sound path too
        bool lit;        // the new one heard its highlight, and the sound path too
    };
    const Case cases[] = {
        {"notified", true, false, false, true, true},
        {"not notified", false, false, false, false, false},
        {"from a disabled button", true, true, false, false, true},
        {"to no button", true, false, true, true, false},
        {"to no button, not notified", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        EngineTest t;
        FEPackage* pkg = MakePackage("menu");
        FEObject* oldButton = MakeButton("old", 71, 0, 0);
        FEObject* newButton = MakeButton("new", 72, 100, 0);
        pkg->AddObject(oldButton);
        pkg->AddObject(newButton);
        // Each button answers each of the two messages with its own game message, so the counts
        // below show which button heard what, including a message sent to the wrong one.
        Respond(oldButton, "Button_Unhighlight", {{FE_RespGameMessage, H("old.unlit"), 0, nullptr}});
        Respond(oldButton, "Button_Highlight", {{FE_RespGameMessage, H("old.lit"), 0, nullptr}});
        Respond(newButton, "Button_Unhighlight", {{FE_RespGameMessage, H("new.unlit"), 0, nullptr}});
        Respond(newButton, "Button_Highlight", {{FE_RespGameMessage, H("new.lit"), 0, nullptr}});
        t.Push(pkg, 0x1);
        // Made current without notifying, so the setup itself sends no highlight. The disabled
        // flag is set only afterwards, so the button is already current when it becomes disabled.
        pkg->SetCurrentButton(&t.engine, oldButton, false);
        if (c.oldDisabled)
            oldButton->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
        // A frame runs before the log is cleared, so calls from the push and the setup are not
        // counted against the change under test.
        t.Frame(0);
        t.game.calls.clear();

        FEObject* next = c.toNothing ? nullptr : newButton;
        pkg->SetCurrentButton(&t.engine, next, c.notify);
        // The current button changes at once, whether or not notification was asked for. The game
        // messages are counted only after the next frame.
        EXPECT_EQ(pkg->pCurrentButton, next) << c.what;
        t.Frame(0);
        EXPECT_EQ(t.game.Count(Call::Game, H("old.unlit")), c.unlit ? 1u : 0u) << c.what;
        EXPECT_EQ(t.game.Count(Call::Game, H("new.lit")), c.lit ? 1u : 0u) << c.what;
        // The reverse pair must stay silent: the button being left is never highlighted and the
        // one being taken is never unhighlighted.
        EXPECT_EQ(t.game.Count(Call::Game, H("old.lit")) + t.game.Count(Call::Game, H("new.unlit")), 0u) << c.what;
        const std::vector<Call> unlitSounds = t.game.Of(Call::Sound, H("Button_Unhighlight"));
        const std::vector<Call> litSounds = t.game.Of(Call::Sound, H("Button_Highlight"));
        // These sizes are asserted rather than expected because the first element is read below.
        ASSERT_EQ(unlitSounds.size(), c.unlit ? 1u : 0u) << c.what;
        ASSERT_EQ(litSounds.size(), c.lit ? 1u : 0u) << c.what;
        if (c.unlit) {
            EXPECT_EQ(unlitSounds[0].obj, oldButton) << c.what;
        }
        if (c.lit) {
            EXPECT_EQ(litSounds[0].obj, newButton) << c.what;
        }
    }
}

TEST(FEPackage, ActiveListStaysInPriorityOrder)
{
    struct Entry {
        const char* name;
        int priority;
    } entries[] = {{"b1", 1}, {"a0", 0}, {"c2", 2}, {"b1bis", 1}, {"a0bis", 0}};
    FEPackageList list;
    for (const Entry& e : entries) {
        FEPackage* p = new FEPackage();
        p->SetName(e.name);
        // The priority must be set before AddPackage, which chooses the place in the list from it.
        // For example, b1bis with priority 1 goes behind b1 but ahead of c2, which is already
        // there.
        p->Priority = e.priority;
        list.AddPackage(p);
    }
    std::vector<std::string> order;
    for (FEPackage* p = list.GetFirstPackage(); p; p = p->GetNext())
        order.push_back(p->GetName());
    // Equal priorities keep their insertion order.
    EXPECT_EQ(order, (std::vector<std::string>{"a0", "a0bis", "b1", "b1bis", "c2"}));
    // The lookup ignores case, so "B1" finds "b1".
    FEPackage* b1 = list.FindPackage("B1");
    ASSERT_NE(b1, nullptr);
    // Removal takes the package off the list without freeing it, so the test deletes it at the
    // end. Removing it again only returns false, and the count stays at 4.
    EXPECT_TRUE(list.RemovePackage(b1));
    EXPECT_FALSE(list.RemovePackage(b1));
    EXPECT_EQ(list.GetNumPackages(), 4u);
    delete b1;
}

TEST(FEPackage, LoadDescriptorsListEveryPackageLoadingResponse)
{
    Tree t;
    // With no response that loads a package the result is null, not an empty array, so callers
    // must check before reading Num.
    EXPECT_EQ(t.pkg.GetLoadPackageDescArray(), nullptr);
    // Only the loading kinds produce a descriptor: FE_RespPop is passed over here and
    // FE_RespSetScript in the next record, leaving one entry from each of the three records. The
    // response on c is added before the one on a, yet a comes first in the array because it is
    // visited first.
    t.pkg.AddResponse(Response(1, {FE_RespPop, FE_RespSwitch}, "Top.fng"));
    t.c->AddResponse(Response(2, {FE_RespSetScript, FE_RespPushChild}, "Deep.fng"));
    t.a->AddResponse(Response(3, {FE_RespLoadOnly}, "First.fng"));
    FELoadPackageDescArray* arr = t.pkg.GetLoadPackageDescArray();
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(arr->Num, 3u);
    // Package level first, then objects in visit order.
    EXPECT_STREQ(arr->Descs[0].pPackageName, "Top.fng");
    EXPECT_EQ(arr->Descs[0].Type, static_cast<unsigned>(FE_RespSwitch));
    EXPECT_STREQ(arr->Descs[1].pPackageName, "First.fng");
    EXPECT_EQ(arr->Descs[1].Type, static_cast<unsigned>(FE_RespLoadOnly));
    EXPECT_STREQ(arr->Descs[2].pPackageName, "Deep.fng");
    // The names live in the same block, behind the descriptors.
    EXPECT_GT(reinterpret_cast<void*>(arr->Descs[0].pPackageName), static_cast<void*>(&arr->Descs[2]));
    // One call releases the descriptors together with their names, so no pPackageName may be used
    // after it.
    FEPackage::FreeLoadPackageDescArray(arr);
}

namespace {
// Stands in for the game's resource loading: it counts the calls and gives request i the handle
// 1000 + i. The handles are filled in even when accept is false, so a refusal shows only in the
// return value.
class ResourceGame : public QuietGame {
public:
    bool accept = true;
    int loads = 0, unloads = 0;
    int lastCount = -1;
    bool LoadResources(FEPackage*, int count, FEResourceRequest* requests) override
    {
        ++loads;
        lastCount = count;
        for (int i = 0; i < count; ++i)
            requests[i].Handle = 1000 + static_cast<uintptr_t>(i);
        return accept;
    }
    bool UnloadResources(FEPackage*, int, FEResourceRequest*) override
    {
        ++unloads;
        return true;
    }
};
}  // namespace

// Startup passes on the game's answer, so a refusal makes it fail, and a null game fails without a
// call. Shutdown with a null game does nothing, which is why two shutdowns count as one unload.
TEST(FEPackage, StartupAndShutdownGoThroughTheGame)
{
    ResourceGame game;
    FEPackage pkg;
    pkg.SetNumRequests(2);
    EXPECT_TRUE(pkg.Startup(&game));
    EXPECT_EQ(game.lastCount, 2);
    EXPECT_EQ(pkg.pRequests[1].Handle, 1001u);
    game.accept = false;
    EXPECT_FALSE(pkg.Startup(&game));
    EXPECT_FALSE(pkg.Startup(nullptr));
    pkg.Shutdown(&game);
    pkg.Shutdown(nullptr);
    EXPECT_EQ(game.unloads, 1);
}

TEST(FEPackage, InitialStateMakesInitCurrentAndLeavesOthersWithout)
{
    Tree t;
    FEScript* init = new FEScript();
    init->ID = FE_SCRIPT_INIT;
    // A time other than zero, so the check below proves that initializing rewinds the script.
    init->CurTime = 40;
    FEScript* other = new FEScript();
    other->ID = 5;
    t.c->AddScript(other);
    // Added second and not current, so it can only be picked by its ID, not by its place in the
    // list.
    t.c->AddScript(init);
    t.c->SetCurrentScript(other);
    t.c->bScriptDone = 1;
    FEScript* lone = new FEScript();
    lone->ID = 6;
    t.b->AddScript(lone);
    t.b->SetCurrentScript(lone);
    EXPECT_TRUE(t.pkg.InitializePackage());
    EXPECT_EQ(t.c->pCurrentScript, init);
    EXPECT_EQ(init->CurTime, 0);
    EXPECT_EQ(t.c->bScriptDone, 0);
    // An object without "Init" keeps no current script.
    EXPECT_EQ(t.b->pCurrentScript, nullptr);
}

TEST(FEPackage, FilenameIsAnOwnedCopy)
{
    FEPackage pkg;
    char name[] = "fe/Main.fng";
    pkg.SetFilename(name);
    // Changing the caller's buffer after the call would show through if the package had kept the
    // pointer instead of a copy.
    name[0] = 'X';
    EXPECT_STREQ(pkg.GetFilename(), "fe/Main.fng");
    pkg.SetFilename(nullptr);
    EXPECT_EQ(pkg.GetFilename(), nullptr);
}

TEST(FEPackage, DestroyingAPackageReturnsEverythingToThePools)
{
    using GroupPool = PooledObject<FEGroup, 128>;
    using ResponsePool = PooledObject<FEMessageResponse, 256>;
    // The pools are shared by the whole program, so usage is compared with its level before the
    // test, not with zero.
    unsigned groups = GroupPool::s_NodePool.GetNumUsed();
    unsigned responses = ResponsePool::s_NodePool.GetNumUsed();
    unsigned names = ObjectNamePool.GetNumNodes();
    unsigned slotPools = ObjDataPool.GetNumSlotPools();
    {
        // The inner scope ends the Tree's life before the counts are read again. Inside it every
        // kind of storage a package can hold here is filled: names, object data, responses, target
        // lists, the button map and requests.
        Tree t;
        t.b->SetName("Named");
        t.c->SetDataSize(123);
        t.c->AddResponse(Response(1, {FE_RespPushChild, FE_RespSwitch}, "X.fng"));
        t.pkg.AddResponse(Response(2, {FE_RespSetScript}));
        t.pkg.BuildMessageTargetLists();
        t.pkg.BuildButtonMap();
        t.pkg.SetNumRequests(3);
        t.pkg.SetFilename("x.fng");
        t.pkg.SetName("X");
        // Guards against an empty test: the groups must really have come from this pool for the
        // later comparison to mean anything.
        EXPECT_GT(GroupPool::s_NodePool.GetNumUsed(), groups);
    }
    EXPECT_EQ(GroupPool::s_NodePool.GetNumUsed(), groups);
    EXPECT_EQ(ResponsePool::s_NodePool.GetNumUsed(), responses);
    EXPECT_EQ(ObjectNamePool.GetNumNodes(), names);
    EXPECT_EQ(ObjDataPool.GetNumSlotPools(), slotPools);
}

TEST(FEPackage, DirectionVectorsHoldTheStoredDiagonal)
{
    const int diagonals[] = {1, 3, 5, 7};
    for (int d : diagonals) {
        // Comparing bits instead of values makes even a difference in the last place fail. Taking
        // the absolute value first lets one pattern serve all four diagonals, whatever their
        // signs.
        EXPECT_EQ(std::bit_cast<uint32_t>(std::fabs(DirectionVectors[d].x)), 0x3F350529u) << d;
        EXPECT_EQ(std::bit_cast<uint32_t>(std::fabs(DirectionVectors[d].y)), 0x3F350529u) << d;
    }
    EXPECT_EQ(DirectionVectors[0].y, -1.0f);  // up is screen y decreasing
    EXPECT_EQ(DirectionVectors[2].x, 1.0f);
    // Both components have the same size, so equality here means that they also share their sign.
    EXPECT_EQ(DirectionVectors[7].x, DirectionVectors[7].y);
}
