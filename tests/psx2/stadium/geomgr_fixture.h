// Small hand-made arena strip data for the geometry manager's tests: the
// words written one by one from the strip layout (material header, strip
// header, three-quadword vertices, the 666 end record), kept in pool 0
// where DMA reads the vertices in place, and attached to the manager. Each
// test starts and ends with the manager detached, the subsets empty and no
// camera-cube pair switched on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"

namespace geomgr {

inline uint32_t Bits(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

inline float Float(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

struct Vertex {
    float x, y, z;
    float s = 0.5f, t = 0.5f;
    float r = 128, g = 128, b = 128;
    uint32_t w = 0;
};

// Where a strip's words lie in the data, in words from its start.
struct StripAt {
    int material = -1;  // its material header; -1 when it has none
    int header = 0;
    int vertices = 0;
    int count = 0;
};

class StripData {
public:
    // A strip after a material header (kNoHeader: none); its vertices as
    // the loader leaves them: colours as floats, alpha and the spare word
    // 0x3F800080.
    static constexpr uint32_t kNoHeader = 0xFFFFFFFEu;

    StripData& Strip(uint32_t material, uint32_t flags, const std::vector<Vertex>& vertices, int count = -1)
    {
        StripAt at;
        if (material != kNoHeader) {
            at.material = static_cast<int>(words.size());
            uint32_t header[STRIP_MATERIAL_WORDS] = {Bits(STRIP_MATERIAL_MARK)};
            header[STRIP_MATERIAL_INDEX_WORD] = material;
            words.insert(words.end(), header, header + STRIP_MATERIAL_WORDS);
        }
        at.header = static_cast<int>(words.size());
        at.count = count >= 0 ? count : static_cast<int>(vertices.size());
        uint32_t strip[STRIP_HEADER_WORDS] = {};
        strip[STRIP_CULL_WORD] = Bits(0.0f);
        strip[STRIP_FLAGS_WORD] = flags;
        strip[STRIP_COUNT_WORD] = static_cast<uint32_t>(at.count);
        words.insert(words.end(), strip, strip + STRIP_HEADER_WORDS);
        at.vertices = static_cast<int>(words.size());
        for (const Vertex& v : vertices) {
            const uint32_t vertex[STRIP_VERTEX_WORDS] = {Bits(v.s), Bits(v.t), Bits(1.0f), STAD_ALPHA_OPAQUE,
                                         Bits(v.r), Bits(v.g), Bits(v.b), STAD_ALPHA_OPAQUE,
                                         Bits(v.x), Bits(v.y), Bits(v.z), v.w};
            words.insert(words.end(), vertex, vertex + STRIP_VERTEX_WORDS);
        }
        strips.push_back(at);
        return *this;
    }

    // A strip of n vertices in a row along x at height z.
    StripData& Row(uint32_t material, uint32_t flags, int n, float z = 1.0f, float x0 = 0.0f)
    {
        std::vector<Vertex> v;
        for (int i = 0; i < n; ++i)
            v.push_back({x0 + static_cast<float>(i / 2), 0.0f, z + static_cast<float>(i % 2)});
        return Strip(material, flags, v);
    }

    std::vector<uint32_t> words;
    std::vector<StripAt> strips;
};

// The data loaded as a geometry file would leave it, attached.
class Geometry {
public:
    Geometry(const StripData& data, int numMaterials, std::vector<uint64_t> tex0 = {})
    {
        std::vector<uint32_t> words = data.words;
        const uint32_t end[STRIP_HEADER_WORDS] = {Bits(STRIP_END_MARK), Bits(STRIP_END_MARK), Bits(STRIP_END_MARK), 0};
        words.insert(words.end(), end, end + STRIP_HEADER_WORDS);
        const int bytes = static_cast<int>(words.size() * 4);
        geo.dataf = static_cast<float*>(bMalloc(bytes, 0x10));
        std::memcpy(geo.dataf, words.data(), static_cast<size_t>(bytes));
        geo.howmany = static_cast<int>(words.size());
        geo.numMaterials = numMaterials;
        if (!tex0.empty()) {
            tex0s = tex0;
            geo.tex0List = tex0s.data();
        }
        strips = data.strips;
    }
    ~Geometry() { bFree(geo.dataf); }
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    float* Material(int strip) { return geo.dataf + strips[static_cast<size_t>(strip)].material; }
    float* Header(int strip) { return geo.dataf + strips[static_cast<size_t>(strip)].header; }
    uint32_t Flags(int strip) { return Bits(Header(strip)[1]); }
    float CullMark(int strip) { return Header(strip)[0]; }
    float* VertexAt(int strip, int i) { return geo.dataf + strips[static_cast<size_t>(strip)].vertices + 12 * i; }
    uint32_t Alpha(int strip, int i) { return Bits(VertexAt(strip, i)[7]); }

    geoStripStruct geo{};
    std::vector<uint64_t> tex0s;
    std::vector<StripAt> strips;
};

inline stadiumSubSet* const kSubsets[7] = {&stadiumGeo, &reflectGeo, &roofGeo, &stadiumTransGeo,
                                           &glassTransGeo, &iceGeo, &roofTransGeo};

inline void ClearManager()
{
    stadiumGeoManager.DetachFromGeoStripStruct();
    for (stadiumSubSet* set : kSubsets) {
        set->m_nStripCount = 0;
        set->m_pData = nullptr;
        set->m_pDMAPacket = nullptr;
    }
    for (TwoCubes*& slot : pListOfCubes)
        slot = nullptr;
    stadiumGeoManager.m_bRebuildDMAPackets = false;
}

class GeoManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ClearManager(); }
    void TearDown() override { ClearManager(); }

    // Attached and split into subsets, as the arena set-up does it.
    void Load(Geometry& g)
    {
        stadiumGeoManager.AttachToGeoStripStruct(&g.geo);
        stadiumGeoManager.FindAllSubsets();
    }
};

// A pair whose boxes are given; unbounded where not said.
inline TwoCubes Pair(const float see[6], const float remove[6])
{
    TwoCubes c{};
    SetCubes(c, see, remove);
    return c;
}

}  // namespace geomgr
