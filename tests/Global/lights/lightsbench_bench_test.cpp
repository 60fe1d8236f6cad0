// The bench figures: their placements along both benches, the parts dressed
// by material name (ignoring case, the first match counting), strips of
// undressed materials and culled strips left out, a texture sent only when
// it changes, and a figure whose file is refused never drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Global/src/gRender/BenchSystem.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/DisplayListWalk.h"
#include "tests/common/TestDiscTree.h"
#include "tests/Global/lights/SquareTextures.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

TEST(BenchPositions, SeatsAndCoachesAlongBothBenches)
{
    RebuildBenchPositions();
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        for (int seat = 0; seat < BENCH_SEATS; ++seat) {
            SCOPED_TRACE(::testing::Message() << "side " << side << " seat " << seat);
            const tBenchObject& o = benchSet[side][seat];
            EXPECT_FLOAT_EQ(o.WorldMatrix.m41, 12.65f);
            EXPECT_FLOAT_EQ(o.WorldMatrix.m42, sign * (0.75f + 0.9f * static_cast<float>(seat)));
            EXPECT_FLOAT_EQ(o.WorldMatrix.m43, 0.3f);
            // Side 1 carries the cycle of the four figures on: its first
            // seat takes figure 1.
            EXPECT_EQ(o.pBenchGeo, &benchGeometry[(side * 9 + seat) % 4]);
            // Three quarters of a turn about the vertical: x runs along -y.
            EXPECT_NEAR(o.WorldMatrix.m11, 0.0f, 1e-4f);
            EXPECT_NEAR(o.WorldMatrix.m12, -1.0f, 1e-4f);
            EXPECT_NEAR(o.WorldMatrix.m21, 1.0f, 1e-4f);
            EXPECT_NEAR(o.WorldMatrix.m22, 0.0f, 1e-4f);
            EXPECT_EQ(o.WorldMatrix.m33, 1.0f);
            EXPECT_EQ(o.WorldMatrix.m44, 1.0f);
            EXPECT_EQ(o.WorldMatrix.m13, 0.0f);
        }
        EXPECT_FLOAT_EQ(coachSet[side].WorldMatrix.m41, 13.65f);
        EXPECT_FLOAT_EQ(coachSet[side].WorldMatrix.m42, sign * 0.75f);
        EXPECT_FLOAT_EQ(coachSet[side].WorldMatrix.m43, 0.3f);
        EXPECT_EQ(coachSet[side].pBenchGeo, &coachGeometry);
    }
    EXPECT_EQ(benchSet[1][0].pBenchGeo, &benchGeometry[1]);
    EXPECT_EQ(benchSet[0][8].pBenchGeo, &benchGeometry[0]);
}

TEST(BenchVisibility, HideAndShowOneSide)
{
    bBenchVisible[0] = bBenchVisible[1] = 1;
    BenchSystem::HideBenchPlayers(1);
    EXPECT_EQ(bBenchVisible[0], 1);
    EXPECT_EQ(bBenchVisible[1], 0);
    BenchSystem::HideBenchPlayers(2);  // no such side
    BenchSystem::ShowBenchPlayers(1);
    EXPECT_EQ(bBenchVisible[1], 1);
}

// A figure made in memory as the strip loader leaves one: names of 40
// characters, strips each behind a material header, data in pool memory so
// that DMA reads its vertices in place.
class Figure {
public:
    struct Strip {
        uint32_t material;
        int vertices;
        uint32_t flags = 0;
        float cull = 0.0f;
    };
    Figure(const std::vector<std::string>& names, const std::vector<Strip>& strips)
    {
        gsp = {};
        gsp.numMaterials = static_cast<int>(names.size());
        gsp.nameList = static_cast<char(*)[40]>(bMalloc(40 * static_cast<int>(names.size()), 0));
        std::memset(gsp.nameList, 0, 40 * names.size());
        for (size_t i = 0; i < names.size(); ++i)
            std::memcpy(gsp.nameList[i], names[i].data(), names[i].size() < 40 ? names[i].size() : 40);
        int words = 0;
        for (const Strip& s : strips)
            words += STRIP_MATERIAL_WORDS + STRIP_HEADER_WORDS + STRIP_VERTEX_WORDS * (s.vertices > 0 ? s.vertices : 0);
        gsp.howmany = words;
        gsp.dataf = static_cast<float*>(bMalloc(4 * words, 0));
        std::memset(gsp.dataf, 0, 4 * static_cast<size_t>(words));
        int at = 0;
        for (const Strip& s : strips) {
            uint32_t* w = reinterpret_cast<uint32_t*>(gsp.dataf + at);
            gsp.dataf[at] = STRIP_MATERIAL_MARK;
            w[STRIP_MATERIAL_INDEX_WORD] = s.material;
            uint32_t* strip = w + STRIP_MATERIAL_WORDS;
            gsp.dataf[at + STRIP_MATERIAL_WORDS + STRIP_CULL_WORD] = s.cull;
            strip[STRIP_FLAGS_WORD] = s.flags;
            strip[STRIP_COUNT_WORD] = static_cast<uint32_t>(s.vertices);
            starts.push_back(gsp.dataf + at + STRIP_MATERIAL_WORDS + STRIP_HEADER_WORDS);
            at += STRIP_MATERIAL_WORDS + STRIP_HEADER_WORDS + STRIP_VERTEX_WORDS * (s.vertices > 0 ? s.vertices : 0);
        }
        gsp.numStrips = static_cast<int>(strips.size());
        gsp.texList = static_cast<DadiTexture**>(bMalloc(8 * static_cast<int>(names.size()), 0));
        std::memset(gsp.texList, 0, 8 * names.size());
        geo.pGeometry = &gsp;
        FindBenchParts(&geo);
    }
    ~Figure()
    {
        bFree(gsp.nameList);
        bFree(gsp.dataf);
        bFree(gsp.texList);
    }
    geoStripStruct gsp;
    benchGeo geo;
    std::vector<const float*> starts;  // each strip's first vertex
};

TEST(BenchDressing, PartsByNameIgnoringCaseFirstMatchCounts)
{
    const std::string long40(40, 'x');
    Figure f({"Face", "gloves", "JERSEY", "jersey", "Skates", "helmets", std::string("helmet") + std::string(34, 'y'),
              "stick2", long40},
             {});
    EXPECT_EQ(f.geo.nFace, 0);
    EXPECT_EQ(f.geo.nGloves, 1);
    EXPECT_EQ(f.geo.nJersey, 2);
    EXPECT_EQ(f.geo.nSkates, 4);
    EXPECT_EQ(f.geo.nHelmet, -1);  // "helmets" and a longer name are other materials
    EXPECT_EQ(f.geo.nStick, -1);

    int face, glove, stick, jersey, skate, helmet;
    auto tex = [](int& t) { return reinterpret_cast<DadiTexture*>(&t); };
    PlatSetAllTexturesOnGeo(&f.geo, tex(face), tex(glove), tex(stick), tex(jersey), tex(skate), tex(helmet));
    EXPECT_EQ(f.gsp.texList[0], tex(face));
    EXPECT_EQ(f.gsp.texList[1], tex(glove));
    EXPECT_EQ(f.gsp.texList[2], tex(jersey));
    EXPECT_EQ(f.gsp.texList[3], nullptr);  // the second "jersey" is not dressed
    EXPECT_EQ(f.gsp.texList[4], tex(skate));
    for (int i = 5; i < 9; ++i)
        EXPECT_EQ(f.gsp.texList[i], nullptr) << i;

    // A part dressed with no texture loses the one it had.
    PlatSetAllTexturesOnGeo(&f.geo, tex(face), tex(glove), nullptr, nullptr, tex(skate), nullptr);
    EXPECT_EQ(f.gsp.texList[2], nullptr);
    EXPECT_EQ(f.gsp.texList[0], tex(face));
}

// Two small textures to dress a figure with, and display lists being built.
class BenchDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            LoadSquareTextures("benchtest", "benchtest.ps2", {"benchtest_jersey", "benchtest_helmet"}, 8, 0x80));
        jersey = tTextureManager::GetTexture("benchtest_jersey");
        helmet = tTextureManager::GetTexture("benchtest_helmet");
        ASSERT_NE(jersey, nullptr);
        ASSERT_NE(helmet, nullptr);
        StartBuildingDisplayLists();
        savedFullgeom = fullgeom;
        fullgeom = 1;
    }
    void TearDown() override
    {
        fullgeom = savedFullgeom;
        ParallelRenderOff();
        theInventory.FlushInventory("benchtest");
    }

    static std::vector<ListEvent> Registers(const std::vector<ListEvent>& events, int reg)
    {
        std::vector<ListEvent> out;
        for (const ListEvent& e : events)
            if (e.isRegister && e.reg == reg)
                out.push_back(e);
        return out;
    }
    static std::vector<uint32_t> Reads(const std::vector<ListEvent>& events)
    {
        std::vector<uint32_t> out;
        for (const ListEvent& e : events)
            if (!e.isRegister && e.tag == DMA_TAG_REFS)
                out.push_back(e.address);
        return out;
    }

    DadiTexture* jersey = nullptr;
    DadiTexture* helmet = nullptr;
    int savedFullgeom = 0;
};

TEST_F(BenchDrawTest, UndressedAndCulledStripsLeftOutTexturesSentOnChange)
{
    Figure f({"Jersey", "stripes", "HELMET"}, {
                                                  {0, 3, 0x20000},     // drawn, clamped
                                                  {0, 4},              // drawn, same texture
                                                  {1, 3},              // no texture: not drawn
                                                  {2, 3, 0, 1.0f},     // culled
                                                  {2, 3},              // drawn, new texture
                                                  {2, 0},              // no vertices
                                                  {7, 3},              // no such material
                                              });
    ASSERT_EQ(f.geo.nJersey, 0);
    ASSERT_EQ(f.geo.nHelmet, 2);
    PlatSetAllTexturesOnGeo(&f.geo, nullptr, nullptr, nullptr, jersey, nullptr, helmet);

    uint64_t* start = CURdbP;
    RenderBenchGeo(&f.gsp);
    const std::vector<ListEvent> events = ReadList(start, CURdbP);

    const std::vector<ListEvent> tex0 = Registers(events, 0x06);
    const std::vector<ListEvent> clamp = Registers(events, 0x08);
    ASSERT_EQ(tex0.size(), 2u);
    ASSERT_EQ(clamp.size(), 2u);
    EXPECT_EQ(tex0[0].value, jersey->TEX0);
    EXPECT_EQ(clamp[0].value, 5u);
    EXPECT_EQ(tex0[1].value, helmet->TEX0);
    EXPECT_EQ(clamp[1].value, 0u);
    EXPECT_EQ(Registers(events, 0x3F).size(), 2u);  // a texture flush before each

    const std::vector<uint32_t> reads = Reads(events);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0], dmaAddress(f.starts[0]));
    EXPECT_EQ(reads[1], dmaAddress(f.starts[1]));
    EXPECT_EQ(reads[2], dmaAddress(f.starts[4]));

    // The helmet's texture goes out before the strip that uses it.
    size_t helmetAt = 0, thirdRead = 0;
    for (size_t i = 0, r = 0; i < events.size(); ++i) {
        if (events[i].isRegister && events[i].reg == 0x06 && events[i].value == helmet->TEX0)
            helmetAt = i;
        if (!events[i].isRegister && events[i].tag == DMA_TAG_REFS && ++r == 3)
            thirdRead = i;
    }
    EXPECT_LT(helmetAt, thirdRead);
}

TEST_F(BenchDrawTest, FigureWithoutTexturesDrawsNothing)
{
    Figure f({"face", "gloves"}, {{0, 3}, {1, 3}});
    uint64_t* start = CURdbP;
    RenderBenchGeo(&f.gsp);
    EXPECT_TRUE(ReadList(start, CURdbP).empty());
}

TEST_F(BenchDrawTest, StripDataEndingEarlyStopsTheWalk)
{
    Figure f({"jersey"}, {{0, 3}, {0, 3}});
    PlatSetAllTexturesOnGeo(&f.geo, nullptr, nullptr, nullptr, jersey, nullptr, nullptr);
    // The second strip claims more vertices than the data holds.
    reinterpret_cast<uint32_t*>(const_cast<float*>(f.starts[1]) - 4)[2] = 1000;
    uint64_t* start = CURdbP;
    RenderBenchGeo(&f.gsp);
    EXPECT_EQ(Reads(ReadList(start, CURdbP)).size(), 1u);

    // A strip count past the data reads nothing beyond it either.
    f.gsp.numStrips = 50;
    start = CURdbP;
    RenderBenchGeo(&f.gsp);
    EXPECT_EQ(Reads(ReadList(start, CURdbP)).size(), 1u);
}

// A figure file that is damaged (here cut off inside its strip data) is
// refused: the figure keeps no geometry and draws nothing.
TEST_F(BenchDrawTest, DamagedFigureFileRefusedAndNotDrawn)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "krexpro-bench-test";
    std::filesystem::create_directories(root / "KREXPRO" / "player" / "bench");
    {
        std::ofstream out(root / "KREXPRO" / "player" / "bench" / "bench01.BIN", std::ios::binary);
        const uint32_t header[2] = {1000, 2};  // 1000 words of strip data promised
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        const float marker = STRIP_MATERIAL_MARK;
        out.write(reinterpret_cast<const char*>(&marker), sizeof marker);
    }
    StartOnDiscFolder(root.string().c_str());

    benchGeo geo;
    std::snprintf(geo.invName, sizeof geo.invName, "invBench01");
    EXPECT_FALSE(PlatLoadBenchPlayer("player/bench/bench01.BIN", &geo));
    EXPECT_EQ(geo.pGeometry, nullptr);
    EXPECT_EQ(geo.nJersey, -1);
    EXPECT_FALSE(PlatLoadBenchPlayer("player/bench/nosuchfigure.BIN", &geo));
    EXPECT_EQ(geo.pGeometry, nullptr);

    bMatrix4x4 m{};
    m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
    uint64_t* start = CURdbP;
    PlatRenderBenchPlayer(&geo, m);
    PlatSetAllTexturesOnGeo(&geo, jersey, jersey, jersey, jersey, jersey, jersey);
    EXPECT_EQ(CURdbP, start);
    PlatReleaseBenchPlayer(&geo);
    EXPECT_EQ(geo.pGeometry, nullptr);

    LeaveTestDiscTree();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace
