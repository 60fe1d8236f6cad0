// The test disc's league rink through the arena's own code: its strip data,
// laid out in memory as loading leaves it, splits into the seven subsets,
// and its glass gives the glass module one pane for every pane of the file,
// each one found by its place on the rink and linked to its image under the
// ice; no pane stands in front of the players' benches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "psx2/src/stadium/Glass.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/stadium/StadiumVertex.h"

namespace {

std::vector<uint8_t> RinkFile()
{
    std::ifstream in(std::filesystem::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / "STADII" / "RINK.BIN", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

float AsFloat(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// A pane of the file above the ice: the middle of its foot.
struct PaneFoot {
    float x, y;
};

stadiumSubSet* const kSubsets[7] = {&stadiumGeo, &reflectGeo, &roofGeo, &stadiumTransGeo,
                                    &glassTransGeo, &iceGeo, &roofTransGeo};

class RinkThroughTheArenaCode : public testing::Test {
protected:
    void SetUp() override
    {
        saved = StadiumGEOMETRY;
        for (int i = 0; i < 7; ++i)
            savedSubsets[i] = *kSubsets[i];
        const std::vector<uint8_t> file = RinkFile();
        ASSERT_GT(file.size(), 8u);
        uint32_t howmany, materials;
        std::memcpy(&howmany, file.data(), 4);
        std::memcpy(&materials, file.data() + 4, 4);
        ASSERT_LE(8 + 4ull * howmany + 40ull * materials, file.size());
        geo = geoStripStruct{};
        geo.howmany = static_cast<int>(howmany);
        geo.numMaterials = static_cast<int>(materials);
        geo.dataf = static_cast<float*>(bMalloc(static_cast<int>(4 * howmany), 0x10));
        std::memcpy(geo.dataf, file.data() + 8, 4ull * howmany);
        names.assign(file.begin() + 8 + 4ll * howmany, file.begin() + 8 + 4ll * howmany + 40ll * materials);
        for (uint8_t& c : names)
            if (c == ' ')
                c = 0;
        geo.nameList = reinterpret_cast<char(*)[40]>(names.data());
        std::strcpy(geo.invName, "stad");
        // The vertices as loading converts them: colours as floats, alpha
        // 128 in the alpha word and its copy; and the panes found on the way.
        uint32_t* w = reinterpret_cast<uint32_t*>(geo.dataf);
        size_t at = 0;
        while (AsFloat(w[at]) != STRIP_END_MARK) {
            ASSERT_EQ(AsFloat(w[at]), STRIP_MATERIAL_MARK);
            const bool glass = std::strncmp(geo.nameList[w[at + 2]], "Glass", 5) == 0;
            at += STRIP_MATERIAL_WORDS;
            const uint32_t n = w[at + 2];
            at += STRIP_HEADER_WORDS;
            ++geo.numStrips;
            VertexDataNew* v = reinterpret_cast<VertexDataNew*>(w + at);
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t* vw = w + at + 12 * k;
                v[k].r = static_cast<float>(vw[4] & 0xFF);
                v[k].g = static_cast<float>(vw[5] & 0xFF);
                v[k].b = static_cast<float>(vw[6] & 0xFF);
                v[k].a = VERTEX_ALPHA_OPAQUE;
                v[k].texw = VERTEX_ALPHA_OPAQUE;
            }
            if (glass)
                for (uint32_t k = 0; k + 3 < n; k += 4)
                    if (v[k].pos.z > 0)
                        panes.push_back({(v[k].pos.x + v[k + 2].pos.x) / 2, (v[k].pos.y + v[k + 2].pos.y) / 2});
            at += 12 * n;
            ASSERT_LT(at, howmany);
        }
        StadiumGEOMETRY = geo;
        stadiumGeoManager.AttachToGeoStripStruct(&StadiumGEOMETRY);
        stadiumGeoManager.FindAllSubsets();
    }
    void TearDown() override
    {
        closeBars();
        stadiumGeoManager.DetachFromGeoStripStruct();
        for (int i = 0; i < 7; ++i)
            *kSubsets[i] = savedSubsets[i];
        StadiumGEOMETRY = saved;
        bFree(geo.dataf);
    }

    geoStripStruct geo{};
    geoStripStruct saved{};
    stadiumSubSet savedSubsets[7];
    std::vector<uint8_t> names;
    std::vector<PaneFoot> panes;
};

TEST_F(RinkThroughTheArenaCode, SplitsIntoTheSevenSubsets)
{
    int total = 0;
    for (stadiumSubSet* s : kSubsets) {
        EXPECT_GT(s->m_nStripCount, 0) << s->m_szName;
        EXPECT_NE(s->m_pData, nullptr) << s->m_szName;
        total += s->m_nStripCount;
    }
    EXPECT_EQ(total, geo.numStrips);
    // Each subset starts at the material header of its first strip, in the
    // file's order.
    for (int i = 1; i < 7; ++i)
        EXPECT_LT(kSubsets[i - 1]->m_pData, kSubsets[i]->m_pData) << kSubsets[i]->m_szName;
    for (stadiumSubSet* s : kSubsets)
        EXPECT_EQ(s->m_pData[0], STRIP_MATERIAL_MARK) << s->m_szName;
}

TEST_F(RinkThroughTheArenaCode, GlassPanesArePickedWhereTheyStandAndMirrored)
{
    initBars();
    stadiumGeoManager.PushGlassIntoGlassHandler();
    sortbars();
    ASSERT_FALSE(panes.empty());
    // Two bars a pane, above the ice and under it.
    EXPECT_EQ(numbars, 2 * static_cast<int>(panes.size()));
    EXPECT_EQ(numbarsREF, 2 * static_cast<int>(panes.size()));
    std::vector<int> found;
    for (const PaneFoot& p : panes) {
        // A little inside the rink from the pane's foot.
        const float scale = 0.98f;
        const int index = GetPane(p.x * scale, p.y * scale, nullptr);
        ASSERT_GE(index, 0) << p.x << ", " << p.y;
        EXPECT_TRUE(sortedbars[index].kind & 16);
        EXPECT_NE(sortedbars[index].twin, nullptr);
        EXPECT_NE(sortedbars[index].ref, nullptr) << p.x << ", " << p.y;
        for (int other : found)
            EXPECT_NE(other, index) << p.x << ", " << p.y;
        found.push_back(index);
    }
    // In front of the benches the boards have no glass.
    EXPECT_EQ(GetPane(11.0f, -4.0f, nullptr), -1);
    EXPECT_EQ(GetPane(11.0f, 4.0f, nullptr), -1);
}

}  // namespace
