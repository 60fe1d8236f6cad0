// Drawing: the objects of each package handed over farthest first, groups
// numbered depth-first, and what is left out.
#include <gtest/gtest.h>

#include <vector>

#include "tests/Global/FEng/engine_Fixture.h"

using namespace fetest;

namespace {

std::vector<FEObject*> Drawn(const FakeGame& game)
{
    std::vector<FEObject*> out;
    for (const Call& c : game.calls)
        if (c.kind == Call::Draw)
            out.push_back(c.obj);
    return out;
}

FEGroup* MakeGroup(const char* name, unsigned guid, float x, float y, float z, int alpha = 255)
{
    FEGroup* g = new FEGroup();
    MakeObject(name, guid, x, y, z, alpha, g);
    return g;
}

}  // namespace

TEST(EngineRender, FarthestFirstWithTiesDrawnInReverseListOrder)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEObject* near = MakeObject("near", 1, 0, 0, 1);
    FEObject* tieA = MakeObject("tieA", 2, 0, 0, 2);
    FEObject* far = MakeObject("far", 3, 0, 0, 5);
    FEObject* tieB = MakeObject("tieB", 4, 5, 5, 2);
    FEObject* atZero = MakeObject("atZero", 5, 0, 0, 0);
    FEObject* behind = MakeObject("behind", 6, 0, 0, -3);
    FEObject* clear = MakeObject("clear", 7, 0, 0, 3, 0);
    for (FEObject* o : {near, tieA, far, tieB, atZero, behind, clear})
        pkg->AddObject(o);
    t.Push(pkg, 1);
    t.game.calls.clear();
    t.engine.Render();
    // The earlier of two equal depths is drawn last, on top.
    EXPECT_EQ(Drawn(t.game), (std::vector<FEObject*>{far, tieB, tieA, near}));
    EXPECT_EQ(t.game.calls.front().kind, Call::Begin);
    EXPECT_EQ(t.game.calls.back().kind, Call::End);
}

TEST(EngineRender, PackagesDrawInPriorityOrderEachSortedAlone)
{
    EngineTest t;
    FEPackage* top = MakePackage("top");
    FEPackage* bottom = MakePackage("bottom");
    FEObject* topObj = MakeObject("t", 1, 0, 0, 9);
    FEObject* bottomObj = MakeObject("b", 2, 0, 0, 1);
    top->AddObject(topObj);
    bottom->AddObject(bottomObj);
    t.Push(top, 1, 5);
    t.Push(bottom, 1, 0);
    t.engine.Render();
    EXPECT_EQ(Drawn(t.game), (std::vector<FEObject*>{bottomObj, topObj}));
}

TEST(EngineRender, GroupsGetContextsDepthFirstAndMoveTheirChildren)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEGroup* g1 = MakeGroup("g1", 10, 0, 0, 5);
    FEGroup* g2 = MakeGroup("g2", 11, 0, 0, 0);
    FEGroup* hidden = MakeGroup("hidden", 12, 0, 0, 0, 0);
    FEGroup* g3 = MakeGroup("g3", 13, 0, 0, 0);
    FEObject* inG2 = MakeObject("inG2", 20, 0, 0, 1);
    FEObject* inG1 = MakeObject("inG1", 21, 0, 0, 2);
    FEObject* inHidden = MakeObject("inHidden", 22, 0, 0, 1);
    FEObject* inG3 = MakeObject("inG3", 23, 0, 0, 1);
    g2->AddChild(inG2);
    g1->AddChild(g2);
    g1->AddChild(inG1);
    hidden->AddChild(inHidden);
    g3->AddChild(inG3);
    // g3 is turned half a turn about y: its child at z = 1 ends up behind
    // the viewer.
    g3->pData->Rot = FEQuaternion{0.0f, 1.0f, 0.0f, 0.0f};
    pkg->AddObject(g1);
    pkg->AddObject(hidden);
    pkg->AddObject(g3);
    t.Push(pkg, 1);
    t.engine.Render();

    std::vector<std::pair<unsigned, FEObject*>> contexts;
    for (const Call& c : t.game.calls)
        if (c.kind == Call::Context)
            contexts.emplace_back(c.msg, c.obj);
    const std::vector<std::pair<unsigned, FEObject*>> expected = {{1, g1}, {2, g2}, {3, g3}};
    EXPECT_EQ(contexts, expected);
    EXPECT_EQ(g1->RenderContext, 0);
    EXPECT_EQ(g2->RenderContext, 1);
    EXPECT_EQ(inG2->RenderContext, 2);
    EXPECT_EQ(inG1->RenderContext, 1);
    // Depths through the groups: inG1 at 5 + 2, inG2 at 5 + 0 + 1.
    EXPECT_EQ(Drawn(t.game), (std::vector<FEObject*>{inG1, inG2}));
}

TEST(EngineRender, GroupRotatesAboutItsPivot)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    FEGroup* g = MakeGroup("g", 10, 0, 0, 1);
    g->pData->Pivot = FEVector3{0.0f, 0.0f, 4.0f};
    g->pData->Rot = FEQuaternion{0.0f, 1.0f, 0.0f, 0.0f};  // half a turn about y
    FEObject* near = MakeObject("near", 20, 0, 0, 1);      // 3 in front of the pivot
    FEObject* far = MakeObject("far", 21, 0, 0, 6);        // 2 behind it
    g->AddChild(near);
    g->AddChild(far);
    pkg->AddObject(g);
    t.Push(pkg, 1);
    t.engine.Render();
    // Turned about the pivot, then moved: the group's frame carries
    // -pivot turned (+4) plus pivot and position (+5), so near lands at
    // 9 - 1 = 8 and far at 9 - 6 = 3. Unturned they would swap.
    EXPECT_EQ(Drawn(t.game), (std::vector<FEObject*>{near, far}));
}

TEST(EngineRender, PastTheSorterCapacityTheRestIsDroppedAndCounted)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("crowd");
    for (unsigned i = 0; i < 1030; ++i)
        pkg->AddObject(MakeObject("o", 100 + i, 0, 0, 1.0f + static_cast<float>(i)));
    t.Push(pkg, 1);
    t.engine.Render();
    EXPECT_EQ(Drawn(t.game).size(), 1024u);
    EXPECT_EQ(t.engine.Sorter.mulNumDropped, 6u);
    t.game.calls.clear();
    t.engine.Render();  // counted per frame
    EXPECT_EQ(t.engine.Sorter.mulNumDropped, 6u);
}

TEST(EngineRender, DisplaySwitchOffDrawsNothing)
{
    EngineTest t;
    FEPackage* pkg = MakePackage("menu");
    pkg->AddObject(MakeObject("o", 1));
    t.Push(pkg, 1);
    t.game.calls.clear();
    bFrontEndDisplay = 0;
    t.engine.Render();
    bFrontEndDisplay = 1;
    EXPECT_TRUE(t.game.calls.empty());
}
