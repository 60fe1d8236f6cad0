// Single strips sent to the arena programs: the packet each sender appends
// (program link, matrices, the strip block), the batch's matrices, the
// switch that silences them, what the programs draw, and the goal nets'
// two panels on screen through the whole path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Global/src/gRender/RenderGame.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsDrawables.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/StadiumStrips.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"

namespace {

// An arena vertex as the senders read it.
struct StripVertex {
    float s, t, q;
    uint32_t spare;
    float r, g, b;
    uint32_t a;
    float x, y, z;
    uint32_t w;
};
static_assert(sizeof(StripVertex) == 48, "three quadwords");

constexpr uint32_t kNoTriangle = 0x8000u;

// Vertices in pool 0, where DMA reads them.
struct Strip {
    StripVertex* v = nullptr;
    int n = 0;
    explicit Strip(int count) : n(count)
    {
        v = static_cast<StripVertex*>(bMalloc(count * static_cast<int>(sizeof(StripVertex)), 0x10));
        std::memset(static_cast<void*>(v), 0, sizeof(StripVertex) * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            v[i].q = 1.0f;
            v[i].r = v[i].g = v[i].b = 128.0f;
            v[i].a = 0x3F800080u;
            v[i].x = static_cast<float>(i / 2);
            v[i].z = static_cast<float>(i % 2);
        }
    }
    ~Strip() { bFree(v); }
    Strip(const Strip&) = delete;
    Strip& operator=(const Strip&) = delete;
};

// The projection follows the display set-up, so it is built after it.
void SetCamera(Dadi2PointCamera& camera, bVector3 position, bVector3 target)
{
    camera.ComputeFrustum();
    camera.SetPosition(&position);
    camera.SetTarget(&target);
    camera.UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);
}

bMatrix4x4 Translation(float x, float y, float z) { return bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

bool SameMatrix(const float* sent, const bMatrix4x4& expected)
{
    return std::memcmp(sent, &expected, sizeof expected) == 0;
}

// One single-strip packet read back from the list.
struct SentPacket {
    int program = 0;                  // linked before it; 0 for none
    float matrices[3][16] = {};
    uint64_t words[10] = {};          // the strip block as written
};

int ProgramAt(uint32_t address)
{
    for (int id = 1; id < VU1_NUM_PROGRAMS; ++id) {
        const tVU1ProgramEntry* e = GetVU1Program(id);
        if (e && dmaAddress(e->start) == address)
            return id;
    }
    return -1;
}

// Reads packets from `from` to `to`; fails the test on anything else.
std::vector<SentPacket> ReadPackets(const uint64_t* from, const uint64_t* to)
{
    std::vector<SentPacket> out;
    const uint64_t* p = from;
    while (p < to) {
        SentPacket packet;
        if (((p[0] >> 28) & 7) == DMA_TAG_REF) {
            EXPECT_EQ(p[0] & 0xFFFF, 3u);
            EXPECT_EQ(p[1], static_cast<uint64_t>(vifCode(VIF_FLUSH, 0, 0)));
            packet.program = ProgramAt(static_cast<uint32_t>(p[0] >> 32));
            p += 2;
        }
        // The matrices: CNT of 12, STCYCL 1,1 and UNPACK of 12 to TOPS + 0.
        EXPECT_EQ(p[0], 0x1000000Cull);
        EXPECT_EQ(p[1], 0x6C0C8000ull << 32 | 0x01000101ull);
        if (p[0] != 0x1000000Cull)
            return out;
        std::memcpy(packet.matrices, p + 2, sizeof packet.matrices);
        p += 2 + 24;
        std::memcpy(packet.words, p, sizeof packet.words);
        p += 10;
        out.push_back(packet);
    }
    EXPECT_EQ(p, to);
    return out;
}

class StripPackets : public ::testing::Test {
protected:
    Dadi2PointCamera camera;

    void SetUp() override
    {
        StartBuildingDisplayLists();
        StripEnable = 1;
        SetCamera(camera, bVector3(3.0f, -20.0f, 6.0f), bVector3(0.0f, 0.0f, 1.0f));
        bMatrix4x4 world = Translation(0, 0, 0);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    }
    void TearDown() override
    {
        StripEnable = 1;
        bMatrix4x4 world = Translation(0, 0, 0);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
        ParallelRenderOff();
        IAMPAL = 1;
    }
};

TEST_F(StripPackets, OneStripIsTheMatricesAndTheStripBlock)
{
    const struct {
        const char* name;
        bool full;
        int flat;
        int program;
        uint64_t split, tag;
    } cases[] = {
        {"full", true, 0, VU1_STAD, 0x302DC00000008003ull, 0x302E400000008000ull},
        {"full flat", true, 1, VU1_STAD, 0x3025C00000008003ull, 0x3026400000008000ull},
        {"fast", false, 0, VU1_STAD2, 0x302DC00000008003ull, 0x302E400000008000ull},
    };
    Strip strip(7);
    for (const auto& c : cases) {
        ResetVU1code();
        uint64_t* start = CURdbP;
        if (c.full)
            renderSimpleStripF(strip.v, strip.n, 1, c.flat);
        else
            renderSimpleStripFF(strip.v, strip.n, 1);
        // The same program again needs no second link.
        if (c.full)
            renderSimpleStripF(strip.v, strip.n, 0, c.flat);
        else
            renderSimpleStripFF(strip.v, strip.n, 0);
        std::vector<SentPacket> packets = ReadPackets(start, CURdbP);
        ASSERT_EQ(packets.size(), 2u) << c.name;
        EXPECT_EQ(packets[0].program, c.program) << c.name;
        EXPECT_EQ(packets[1].program, 0) << c.name;

        const uint64_t* w = packets[0].words;
        EXPECT_EQ(w[0], 0x10000002ull) << c.name;
        EXPECT_EQ(w[1], 0x6C028027ull << 32) << c.name;   // a NOP where the arena has STCYCL
        EXPECT_EQ(w[2], c.split) << c.name;
        EXPECT_EQ(w[3], 0x412u) << c.name;
        EXPECT_EQ(w[4], c.tag + 7) << c.name;
        EXPECT_EQ(w[5], 0x412u) << c.name;
        // 21 quadwords of vertices read where they lie.
        EXPECT_EQ(w[6], (0x40000000ull + 21) | static_cast<uint64_t>(dmaAddress(strip.v)) << 32) << c.name;
        EXPECT_EQ(w[7], static_cast<uint64_t>(0x6C008029u | 21u << 16) << 32) << c.name;
        EXPECT_EQ(w[8], 0x10000000ull) << c.name;
        EXPECT_EQ(w[9], 0x14000000ull << 32) << c.name;

        if (c.full) {
            EXPECT_TRUE(SameMatrix(packets[0].matrices[0], DadiMatrixSystem::arL2V)) << c.name;
            EXPECT_TRUE(SameMatrix(packets[0].matrices[1], DadiMatrixSystem::arV2S)) << c.name;
            EXPECT_TRUE(SameMatrix(packets[0].matrices[2], DadiMatrixSystem::arV2outerClip)) << c.name;
        } else {
            EXPECT_TRUE(SameMatrix(packets[0].matrices[0], DadiMatrixSystem::arCTM)) << c.name;
            EXPECT_TRUE(SameMatrix(packets[0].matrices[1], DadiMatrixSystem::arV2S)) << c.name;
            EXPECT_TRUE(SameMatrix(packets[0].matrices[2], DadiMatrixSystem::arL2outerClip)) << c.name;
            EXPECT_TRUE(SameMatrix(packets[0].matrices[2], FinalClip)) << c.name;
        }
        EXPECT_EQ(std::memcmp(packets[0].matrices, packets[1].matrices, sizeof packets[0].matrices), 0) << c.name;
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(StripPackets, SwitchedOffNothingIsSent)
{
    Strip strip(6);
    StripEnable = 0;
    uint64_t* start = CURdbP;
    const uint32_t dropped = nVUdbDroppedPackets;
    renderSimpleStripF(strip.v, strip.n, 1, 0);
    renderSimpleStripF(strip.v, strip.n, 0, 1);
    renderSimpleStripFF(strip.v, strip.n, 1);
    renderSimpleStripFFProp(strip.v, strip.n, 0, 0);
    EXPECT_EQ(CURdbP, start);
    EXPECT_EQ(nVUdbDroppedPackets, dropped);
    StripEnable = 1;
    renderSimpleStripFF(strip.v, strip.n, 1);
    EXPECT_NE(CURdbP, start);
}

TEST_F(StripPackets, EmptyStripsAndUnreachableVerticesSendNothing)
{
    Strip strip(6);
    uint64_t* start = CURdbP;
    renderSimpleStripF(strip.v, 0, 1, 0);
    renderSimpleStripF(nullptr, 6, 1, 0);
    EXPECT_EQ(CURdbP, start);
    // Vertices outside DMA memory would be read as garbage: dropped, counted.
    static StripVertex outside[4];
    const uint32_t dropped = nVUdbDroppedPackets;
    renderSimpleStripFF(outside, 4, 1);
    EXPECT_EQ(CURdbP, start);
    EXPECT_EQ(nVUdbDroppedPackets, dropped + 1);
}

TEST_F(StripPackets, AFullListTakesNoPartOfAPacket)
{
    Strip strip(5);
    uint64_t* const bottom = CURdbPBottom;
    // Room for all but the last quadword of a packet with its program link.
    ResetVU1code();
    CURdbP = bottom - 2 * (STRIP_PACKET_QUADWORDS - 1);
    uint64_t* const start = CURdbP;
    const uint32_t dropped = nVUdbDroppedPackets;
    renderSimpleStripF(strip.v, strip.n, 1, 0);
    EXPECT_EQ(CURdbP, start);
    EXPECT_EQ(nVUdbDroppedPackets, dropped + 1);
    // Exactly enough room: the whole packet, up to the end of the list.
    CURdbP = bottom - 2 * STRIP_PACKET_QUADWORDS;
    renderSimpleStripF(strip.v, strip.n, 1, 0);
    EXPECT_EQ(CURdbP, bottom);
}

TEST_F(StripPackets, BatchMatricesFollowUpdateMat)
{
    for (bool full : {true, false}) {
        Strip strip(4);
        auto send = [&](int updateMat) {
            uint64_t* start = CURdbP;
            if (full)
                renderSimpleStripF(strip.v, strip.n, updateMat, 0);
            else
                renderSimpleStripFF(strip.v, strip.n, updateMat);
            std::vector<SentPacket> packets = ReadPackets(start, CURdbP);
            EXPECT_EQ(packets.size(), 1u);
            return packets.empty() ? SentPacket{} : packets[0];
        };
        auto combined = [&] { return full ? DadiMatrixSystem::arL2V : DadiMatrixSystem::arCTM; };

        // 1 rebuilds from the world transform as it stands.
        bMatrix4x4 a = Translation(1, 0, 0);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, a);
        const SentPacket sentA = send(1);
        const bMatrix4x4 builtA = combined();
        EXPECT_TRUE(SameMatrix(sentA.matrices[0], builtA)) << full;

        // 0 keeps the batch's matrices, whatever happened since.
        bMatrix4x4 b = Translation(0, 5, 0);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, b);
        DadiMatrixSystem::RebuildCTM(0);
        DadiMatrixSystem::RebuildCCM(0);
        const bMatrix4x4 builtB = combined();
        ASSERT_FALSE(SameMatrix(&builtA.m11, builtB)) << full;
        const SentPacket sent0 = send(0);
        EXPECT_TRUE(SameMatrix(sent0.matrices[0], builtA)) << full;

        // 2 starts a batch from the matrices as they are, rebuilding
        // nothing; the fast form takes the arena's FinalClip as it stands.
        bMatrix4x4 c = Translation(0, 0, 9);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, c);
        const bMatrix4x4 arenaClip = Translation(7, 7, 7);
        FinalClip = arenaClip;
        const SentPacket sent2 = send(2);
        EXPECT_TRUE(SameMatrix(sent2.matrices[0], builtB)) << full;
        EXPECT_TRUE(SameMatrix(sent2.matrices[2], full ? DadiMatrixSystem::arV2outerClip : arenaClip)) << full;

        // 1 again picks up the new world transform, and the fast form's
        // clip matrix follows it.
        const SentPacket sent1 = send(1);
        EXPECT_FALSE(SameMatrix(sent1.matrices[0], builtB)) << full;
        EXPECT_TRUE(SameMatrix(sent1.matrices[0], combined())) << full;
        if (!full) {
            EXPECT_TRUE(SameMatrix(sent1.matrices[2], DadiMatrixSystem::arL2outerClip));
        }
    }
}

TEST_F(StripPackets, LongStripsCarryOnAcrossPackets)
{
    const struct {
        int n;
        std::vector<int> starts, counts;
    } cases[] = {
        {84, {0}, {84}},
        {85, {0, 82}, {84, 3}},
        {200, {0, 82, 164}, {84, 84, 36}},
    };
    for (const auto& c : cases) {
        Strip strip(c.n);
        uint64_t* start = CURdbP;
        renderSimpleStripF(strip.v, strip.n, 1, 0);
        std::vector<SentPacket> packets = ReadPackets(start, CURdbP);
        ASSERT_EQ(packets.size(), c.starts.size()) << c.n;
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].words[4] & 0x7FFF, static_cast<uint64_t>(c.counts[i])) << c.n << " " << i;
            EXPECT_EQ(packets[i].words[6] >> 32, dmaAddress(strip.v + c.starts[i])) << c.n << " " << i;
            EXPECT_EQ(packets[i].words[6] & 0xFFFF, static_cast<uint64_t>(3 * c.counts[i])) << c.n << " " << i;
        }
    }
}

TEST_F(StripPackets, TheNetsSendThroughTheArenaSenders)
{
    const NetStripSender savedFull = renderNetStripFull, savedFast = renderNetStripFast;
    const int savedFullgeom = fullgeom;
    RenderGameINIT();
    EXPECT_EQ(renderNetStripFull, &renderSimpleStripF);
    EXPECT_EQ(renderNetStripFast, &renderSimpleStripFFProp);

    std::vector<bVector3> side(NET_SIDE_ROWS * NET_SIDE_COLUMNS, bVector3(0.0f, -24.0f, 0.5f));
    for (int geom : {1, 0}) {
        fullgeom = geom;
        ResetVU1code();
        uint64_t* start = CURdbP;
        DrawNetMesh(side.data(), false, false);
        // No texture manager: the clamp register is not written, so the
        // list holds the ten strips alone (five and their reflections).
        std::vector<SentPacket> packets = ReadPackets(start, CURdbP);
        ASSERT_EQ(packets.size(), 10u) << geom;
        EXPECT_EQ(packets[0].program, geom ? VU1_STAD : VU1_STAD2);
        for (size_t i = 1; i < packets.size(); ++i)
            EXPECT_EQ(packets[i].program, 0) << i;
        const tNetStripVertex* strips = GetNetStrips(0, false, false);
        const tNetStripVertex* mirrored = GetNetStrips(0, false, true);
        for (int k = 0; k < NET_SIDE_STRIPS; ++k) {
            EXPECT_EQ(packets[k].words[4] & 0x7FFF, static_cast<uint64_t>(NET_SIDE_STRIP_VERTS));
            EXPECT_EQ(packets[k].words[6] >> 32, dmaAddress(strips + k * NET_SIDE_STRIP_VERTS));
            EXPECT_EQ(packets[k + 5].words[6] >> 32, dmaAddress(mirrored + k * NET_SIDE_STRIP_VERTS));
        }
    }
    RenderGameDESTROY();
    renderNetStripFull = savedFull;
    renderNetStripFast = savedFast;
    fullgeom = savedFullgeom;
}

// ---- Pictures ---------------------------------------------------------------

// A 32 x 32 texture; `thread` texels take `colour`, the others are clear.
DadiTexture* MakeTexture(bool (*thread)(int x, int y), uint32_t colour)
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    h.widthOver64 = 1;
    h.pixelFormat = PSMCT32;
    h.width = 32;
    h.height = 32;
    h.log2width = 5;
    h.log2height = 5;
    uint32_t* texels = static_cast<uint32_t*>(bMalloc(32 * 32 * 4, 0x10));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            texels[y * 32 + x] = thread(x, y) ? colour : 0x00000000u;
    return new DadiTexture(&h, texels, true);
}

class StripPictures : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    Dadi2PointCamera camera;

    void SetUp() override
    {
        gsReset();
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        StripEnable = 1;
        // Every list clears its buffer to a dim blue: each picture stands
        // alone, and holes in the netting show.
        SetRefreshScreen(true);
        DadiDevice::argxSetBackgroundColor(0x00183050u);
        bMatrix4x4 world = Translation(0, 0, 0);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
        ASSERT_NO_FATAL_FAILURE(BeginFrameAfterTheSwitch());
    }
    void TearDown() override
    {
        SetRefreshScreen(false);
        ParallelRenderOff();
        delete manager;
        pTextureManager = nullptr;
        IAMPAL = 1;
    }

    // Opaque drawing by vertex alpha, depth as the device set it.
    void Begin()
    {
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        manager->SendGSad(GS_ALPHA_1, 0x44, true);
    }

    // Sends the list and reads back the buffer it drew into.
    GoldenPicture Finish()
    {
        return FinishDisplayListPicture();
    }

    // The pixel a world point lands on.
    static void PixelOf(float x, float y, float z, int* px, int* py)
    {
        DadiMatrixSystem::RebuildCTM(0);
        ScreenPixelOf(x, y, z, px, py);
    }
};

TEST_F(StripPictures, FullProgramClipsWhatTheFastOneDrops)
{
    SetCamera(camera, bVector3(0.0f, -10.0f, 1.0f), bVector3(0.0f, 0.0f, 1.0f));
    // A flat red square facing the camera: triangle A (0, 1, 2) is its
    // upper left half, triangle B (1, 2, 3) its lower right.
    Strip square(4);
    const float corners[4][3] = {{-1, 0, 2}, {-1, 0, 0}, {1, 0, 2}, {1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        square.v[i].r = 200.0f;
        square.v[i].g = 40.0f;
        square.v[i].b = 20.0f;
    }
    int ax, ay, bx, by;
    PixelOf(-0.6f, 0.0f, 1.6f, &ax, &ay);
    PixelOf(0.6f, 0.0f, 0.4f, &bx, &by);
    ASSERT_LT(ax, bx);
    ASSERT_LT(ay, by);
    // The fast form is textured: an opaque white texture keeps it visible.
    DadiTexture* white = MakeTexture([](int, int) { return true; }, 0x80FFFFFFu);

    // Moving a vertex behind the camera or far to the side (still in front)
    // makes its triangles cross the clip volume: the full program draws
    // their part inside it, the fast one drops them. A vertex with the W bit
    // closes no triangle in either.
    const struct {
        const char* name;
        int vertex;        // the vertex changed, -1 none
        float x, y;        // its new x and y
        bool noTriangle;   // the W bit instead
        bool aFull, bFull, aFast, bFast;   // which triangles show
    } cases[] = {
        {"whole", -1, 0, 0, false, true, true, true, true},
        {"last vertex closes no triangle", 3, 1, 0, true, true, false, true, false},
        {"second vertex closes none anyway", 1, -1, 0, true, true, true, true, true},
        {"first vertex behind the camera", 0, -1, -20, false, true, true, false, true},
        {"last vertex behind the camera", 3, 1, -20, false, true, true, true, false},
        {"first vertex far to the left", 0, -10000, 0, false, true, true, false, true},
        {"last vertex far to the right", 3, 10000, 0, false, true, true, true, false},
        {"last vertex behind the camera, closing nothing", 3, 1, -20, true, true, false, true, false},
    };
    const uint32_t red = 0xFF1428C8u;
    for (bool full : {true, false}) {
        for (const auto& c : cases) {
            for (int i = 0; i < 4; ++i) {
                square.v[i].x = corners[i][0];
                square.v[i].y = corners[i][1];
                square.v[i].z = corners[i][2];
                square.v[i].w = 0;
            }
            if (c.vertex >= 0) {
                square.v[c.vertex].x = c.x;
                square.v[c.vertex].y = c.y;
                if (c.noTriangle)
                    square.v[c.vertex].w = kNoTriangle;
            }
            Begin();
            manager->CachedUploadTexture(white, true);
            manager->SetTextureEnvFast(white, true, 0, true, false);
            if (full)
                renderSimpleStripF(square.v, 4, 1, 1);
            else
                renderSimpleStripFF(square.v, 4, 1);
            GoldenPicture p = Finish();
            if (full) {
                // Untextured, split triangles too: the vertex colour itself.
                EXPECT_EQ(p.at(ax, ay) == red, c.aFull) << c.name << " full";
                EXPECT_EQ(p.at(bx, by) == red, c.bFull) << c.name << " full";
            } else {
                // White texels bring the colour to full.
                const uint32_t clear = p.at(5, 5);
                EXPECT_EQ(p.at(ax, ay) != clear, c.aFast) << c.name << " fast";
                EXPECT_EQ(p.at(bx, by) != clear, c.bFast) << c.name << " fast";
            }
        }
    }
    delete white;
}

TEST_F(StripPictures, GoalNetPanelsMatchTheGoldenPicture)
{
    const NetStripSender savedFull = renderNetStripFull, savedFast = renderNetStripFast;
    const int savedFullgeom = fullgeom;
    RenderGameINIT();
    // The arena's set-up switched the display lists on afresh and holds
    // back the flip of the frame after it; the pictures below start from a
    // device that flips every frame.
    DadiDevice::m_bSkipNextFrame = false;
    ASSERT_NO_FATAL_FAILURE(BeginFrameAfterTheSwitch());

    // The away goal at rest, seen from in front, to the side and above; its
    // reflection hangs below the ice line.
    tDrawableNet net(-1);
    net.WorldMatrix = Translation(0.0f, -24.331f, 0.0f);
    tNetMesh side(&net), top(&net);
    side.InitAsSideMesh();
    top.InitAsTopMesh();
    ASSERT_EQ(side.nNumVerticies, 102);
    ASSERT_EQ(top.nNumVerticies, 49);
    SetCamera(camera, bVector3(1.6f, -27.2f, 3.0f), bVector3(0.0f, -24.4f, 0.0f));
    // Light threads every eight texels on clear holes.
    DadiTexture* netting = MakeTexture([](int x, int y) { return x % 8 < 2 || y % 8 < 2; }, 0x80E8E8F0u);

    std::vector<GoldenPicture> pictures;
    for (int geom : {1, 0}) {
        fullgeom = geom;
        Begin();
        manager->CachedUploadTexture(netting, true);
        manager->SetTextureEnvFast(netting, true, 0, true, false);
        DrawNetMesh(side.v3MeshVerticies, false, false);
        DrawNetMesh(top.v3MeshVerticies, true, false);
        pictures.push_back(Finish());
    }
    // Threads and holes: the background shows through the netting.
    const GoldenPicture& p = pictures[0];
    int threads = 0, background = 0;
    const uint32_t clear = p.at(2, 2);
    for (int y = 40; y < 220; ++y)
        for (int x = 100; x < 412; ++x)
            (p.at(x, y) == clear ? background : threads) += 1;
    EXPECT_GT(threads, 4000);
    EXPECT_GT(background, 4000);
    // The reflection is there too, below the ice line.
    int mirrorTop, mirrorBottom, column;
    PixelOf(0.0f, -24.3f, -0.5f, &column, &mirrorTop);
    PixelOf(0.0f, -24.3f, -1.1f, &column, &mirrorBottom);
    ASSERT_LT(mirrorTop, mirrorBottom);
    ASSERT_LT(mirrorBottom, 448);
    int reflected = 0;
    for (int y = mirrorTop; y < mirrorBottom; ++y)
        for (int x = 0; x < 512; ++x)
            reflected += p.at(x, y) != clear;
    EXPECT_GT(reflected, 1000);
    ExpectMatchesGolden(pictures[0], KREXPRO_TEST_DATA_DIR, "net_panels.png");
    // Both programs make the same picture of a net that lies wholly in view.
    if (!std::getenv("KREXPRO_UPDATE_GOLDEN"))
        ExpectMatchesGolden(pictures[1], KREXPRO_TEST_DATA_DIR, "net_panels.png");

    delete netting;
    RenderGameDESTROY();
    renderNetStripFull = savedFull;
    renderNetStripFast = savedFast;
    fullgeom = savedFullgeom;
}

} // namespace
