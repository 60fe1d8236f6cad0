// A goal drawn through its drawable: the frame model at the goal's matrix,
// the water bottle while in game, the netting's alpha test, program and
// texture, the two netting panels, and nothing at all for a goal out of
// view; then the whole goal on screen through DMA, VIF1, VU1 and the GS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/DrawableState.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/gs/GsState.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/DisplayListWalk.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tests/Global/gRender/GoalScene.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/ModelFiles.h"

namespace {

// The netting's alpha test: texels above alpha 64 pass, depth
// greater-or-equal.
constexpr uint64_t kNettingTest = 0x5040D;

bool Within(uint32_t address, const void* first, size_t bytes)
{
    const uint32_t start = dmaAddress(first);
    return start != 0 && address >= start && address < start + bytes;
}

// Index of the first read of a model's vertices, -1 when none.
int FirstModelRead(const std::vector<ListEvent>& events, const geomSOLID* model)
{
    for (size_t i = 0; i < events.size(); ++i)
        for (const geomSOLID* o = model; o; o = o->next)
            for (int c = 0; c < o->numClusters; ++c)
                if (!events[i].isRegister &&
                    Within(events[i].address, o->xyzwP[c], sizeof(SLDVector) * static_cast<size_t>(o->numVerts[c])))
                    return static_cast<int>(i);
    return -1;
}

int FirstRegister(const std::vector<ListEvent>& events, int reg, uint64_t value)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].isRegister && events[i].reg == reg && events[i].value == value)
            return static_cast<int>(i);
    return -1;
}

int FirstRead(const std::vector<ListEvent>& events, uint32_t address)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (!events[i].isRegister && events[i].address == address)
            return static_cast<int>(i);
    return -1;
}

// The netting strips read from a goal end's strip buffers, in list order.
std::vector<int> NettingReads(const std::vector<ListEvent>& events, int end)
{
    struct Buffer {
        const tNetStripVertex* v;
        size_t bytes;
    };
    const size_t top = sizeof(tNetStripVertex) * (19 + 21 + 22 + 22);
    const size_t side = sizeof(tNetStripVertex) * NET_SIDE_STRIPS * NET_SIDE_STRIP_VERTS;
    const Buffer buffers[4] = {{GetNetStrips(end, true, false), top},
                               {GetNetStrips(end, true, true), top},
                               {GetNetStrips(end, false, false), side},
                               {GetNetStrips(end, false, true), side}};
    std::vector<int> reads;
    for (size_t i = 0; i < events.size(); ++i)
        for (const Buffer& b : buffers)
            if (!events[i].isRegister && Within(events[i].address, b.v, b.bytes))
                reads.push_back(static_cast<int>(i));
    return reads;
}

uint32_t ProgramAddress(int id) { return dmaAddress(GetVU1Program(id)->start); }

// A task manager in one state (with the event manager it needs) while it
// lives; state 0 is no task manager at all.
struct InState {
    tTaskManager* saved = pTaskManager;
    tTaskManager* manager = nullptr;
    explicit InState(int state)
    {
        pTaskManager = state ? (manager = new tTaskManager(state)) : nullptr;
    }
    ~InState()
    {
        delete manager;
        pTaskManager = saved;
    }
    InState(const InState&) = delete;
    InState& operator=(const InState&) = delete;
};

class NetDrawable : public GoalScene {
protected:
    NetStripSender savedFull = nullptr, savedFast = nullptr;

    void SetUp() override
    {
        savedFull = renderNetStripFull;
        savedFast = renderNetStripFast;
        GoalScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(bottle_SOLID, nullptr);
        ASSERT_NE(Net_SOLID, nullptr);
        ASSERT_NE(netTex, nullptr);
        ASSERT_NE(net->pWaterBottle, nullptr);
        LookAt(bVector3(1.5f, -21.4f, 2.0f), bVector3(-0.1f, -24.3f, 0.45f));
    }
    void TearDown() override
    {
        renderNetStripFull = savedFull;
        renderNetStripFast = savedFast;
        GoalScene::TearDown();
    }

    bVector3 NetPosition() const { return bVector3(net->WorldMatrix.m41, net->WorldMatrix.m42, net->WorldMatrix.m43); }
};

TEST_F(NetDrawable, EachStepOfTheDrawIsInTheList)
{
    ASSERT_LT(NetPosition().y, 0.0f);   // the away end's strip buffers
    const struct {
        const char* name;
        int state;
        int fullgeom;
        int program;
        bool bottle;
    } cases[] = {
        {"in game", nTS_INGAME, 1, VU1_STAD, true},
        {"in game, fast geometry", nTS_INGAME, 0, VU1_STAD2, true},
        {"replay", nTS_USERREPLAY, 1, VU1_STAD, false},
        {"no task manager", 0, 1, VU1_STAD, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InState state(c.state);
        fullgeom = c.fullgeom;
        ResetVU1code();
        uint64_t* start = CURdbP;
        net->Draw();
        const std::vector<ListEvent> list = ReadList(start, CURdbP);

        const int frame = FirstModelRead(list, Net_SOLID);
        const int bottle = FirstModelRead(list, bottle_SOLID);
        const int test = FirstRegister(list, GS_TEST_1, kNettingTest);
        const int program = FirstRead(list, ProgramAddress(c.program));
        const int texture = FirstRegister(list, GS_TEX0_1, netTex->TEX0);
        const std::vector<int> netting = NettingReads(list, 0);
        EXPECT_GE(frame, 0);
        EXPECT_EQ(bottle >= 0, c.bottle);
        // Side and top panels, each with its reflection: 2 x (5 + 4) strips.
        ASSERT_EQ(netting.size(), 18u);
        // The frame, then the bottle, then the netting's state, then the
        // netting itself under the netting texture and no other.
        if (c.bottle) {
            EXPECT_LT(frame, bottle);
        }
        EXPECT_LT(std::max(frame, bottle), test);
        EXPECT_LT(test, netting.front());
        EXPECT_GE(program, 0);
        EXPECT_LT(program, netting.front());
        EXPECT_EQ(FirstRead(list, ProgramAddress(c.program == VU1_STAD ? VU1_STAD2 : VU1_STAD)), -1);
        EXPECT_GE(texture, 0);
        EXPECT_LT(texture, netting.front());
        for (int i = texture + 1; i < netting.back(); ++i)
            EXPECT_FALSE(list[i].isRegister && list[i].reg == GS_TEX0_1) << "TEX0 changed at " << i;
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(NetDrawable, AGoalOutOfViewAddsNothing)
{
    const struct {
        const char* name;
        bVector3 position, target;
    } cases[] = {
        {"behind the camera", bVector3(0.0f, -20.0f, 1.5f), bVector3(0.0f, 0.0f, 1.5f)},
        {"far to the side", bVector3(30.0f, -24.0f, 1.5f), bVector3(30.0f, 0.0f, 1.5f)},
    };
    InState state(nTS_INGAME);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookAt(c.position, c.target);
        bVector3 centre = NetPosition();
        ASSERT_FALSE(DadiMatrixSystem::IsSphereInFrustum(&centre, 1.8f));
        uint64_t* start = CURdbP;
        net->Draw();
        EXPECT_EQ(CURdbP, start);
    }
    // A goal whose position is just behind the camera still reaches into
    // the view: it is drawn.
    LookAt(bVector3(0.0f, -23.3f, 1.0f), bVector3(0.0f, 0.0f, 1.0f));
    bVector3 centre = NetPosition();
    ASSERT_FALSE(DadiMatrixSystem::IsSphereInFrustum(&centre, 0.5f));
    ASSERT_TRUE(DadiMatrixSystem::IsSphereInFrustum(&centre, 1.758f));
    uint64_t* start = CURdbP;
    net->Draw();
    EXPECT_NE(CURdbP, start);
}

TEST_F(NetDrawable, TheGoalOnScreen)
{
    InState state(nTS_INGAME);
    fullgeom = 1;
    // Every list clears its buffer to a dim blue, so holes in the netting
    // show.
    ASSERT_NO_FATAL_FAILURE(BeginFrameOverTheClearColour(0x00183050u));
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    manager->SendGSad(GS_ALPHA_1, 0x44, true);
    net->Draw();
    ASSERT_EQ(RenderVUdb(), 1);
    WaitForDataTransfer();
    EXPECT_EQ(dmaFaultCount(), 0u);
    const GoldenPicture p = GoldenDrawBuffer();
    DadiDevice::argxEndFrame(0);

    // Each part shows: red frame, blue bottle, white threads, and the clear
    // colour through the holes.
    int red = 0, blue = 0, white = 0, clear = 0;
    const uint32_t background = p.at(2, 2);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const uint32_t c = p.at(x, y);
            const int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
            red += r > 120 && g < 60 && b < 60;
            blue += b > 120 && r < 60 && g > 50 && g < 130;
            white += r > 170 && g > 170 && b > 170;
            clear += c == background;
        }
    EXPECT_GT(red, 1500);
    // The bottle's blue is mostly its own: the reflected netting lies in
    // front of its reflection and hides most of it.
    EXPECT_GT(blue, 30);
    EXPECT_GT(white, 3000);
    EXPECT_GT(clear, 20000);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "net_drawable.png");
}

} // namespace
