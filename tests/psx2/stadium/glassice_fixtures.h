// Hand-made arena strip data for the glass and ice tests: panes of glass
// standing on an arc round the rink centre, each a strip of four vertices
// (bottom-left, top-left, bottom-right, top-right), optionally with their
// mirror image under the ice, laid out as the loader leaves strip data.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/stadium/StadiumVertex.h"

namespace glassice {

struct StripSpec {
    uint32_t flags;
    uint32_t material;
    std::vector<VertexDataNew> vertices;
};

inline VertexDataNew Vertex(float x, float y, float z, float s, float t)
{
    VertexDataNew v{};
    v.s = s, v.t = t, v.q = 1.0f;
    v.texw = VERTEX_ALPHA_OPAQUE;
    v.r = v.g = v.b = 128.0f;
    v.a = VERTEX_ALPHA_OPAQUE;
    v.pos = triDef{x, y, z, 0u};
    return v;
}

// Strip data in pool memory (read in place by DMA): every strip opens with
// a material header, and the data ends with the end marker.
class StripData {
public:
    explicit StripData(const std::vector<StripSpec>& strips)
    {
        size_t words = 4;
        for (const StripSpec& s : strips)
            words += STRIP_MATERIAL_WORDS + STRIP_HEADER_WORDS + 12 * s.vertices.size();
        data_ = static_cast<float*>(bMalloc(static_cast<int>(words * 4), 0));
        std::memset(data_, 0, words * 4);
        uint32_t* w = reinterpret_cast<uint32_t*>(data_);
        size_t at = 0;
        for (const StripSpec& s : strips) {
            data_[at] = STRIP_MATERIAL_MARK;
            w[at + 2] = s.material;
            at += STRIP_MATERIAL_WORDS;
            w[at + 1] = s.flags;
            w[at + 2] = static_cast<uint32_t>(s.vertices.size());
            at += STRIP_HEADER_WORDS;
            firstVertex_.push_back(reinterpret_cast<VertexDataNew*>(data_ + at));
            std::memcpy(data_ + at, s.vertices.data(), s.vertices.size() * sizeof(VertexDataNew));
            at += 12 * s.vertices.size();
        }
        data_[at] = data_[at + 1] = data_[at + 2] = STRIP_END_MARK;
        count_ = static_cast<int>(strips.size());
    }
    ~StripData() { bFree(data_); }
    StripData(const StripData&) = delete;
    StripData& operator=(const StripData&) = delete;

    float* data() const { return data_; }
    int strips() const { return count_; }
    VertexDataNew* strip(int i) const { return firstVertex_[static_cast<size_t>(i)]; }

private:
    float* data_ = nullptr;
    int count_ = 0;
    std::vector<VertexDataNew*> firstVertex_;
};

constexpr float kGlassBottom = 1.0f;
constexpr float kGlassTop = 2.5f;
constexpr float kDegrees = 3.14159265f / 180.0f;

// A post of the arc.
inline void Post(float radius, float degrees, float* x, float* y)
{
    *x = radius * std::cos(degrees * kDegrees);
    *y = radius * std::sin(degrees * kDegrees);
}

// `panes` panes from `fromDegrees` on, `stepDegrees` each, at `radius`;
// `mirror` adds their images under the ice (z negated) after them.
inline std::vector<StripSpec> GlassArc(int panes, float radius, float fromDegrees, float stepDegrees, bool mirror,
                                       uint32_t material = 0, uint32_t flags = STRIP_FLAG_GLASS)
{
    std::vector<StripSpec> strips;
    for (float sign : {1.0f, -1.0f}) {
        if (sign < 0.0f && !mirror)
            break;
        for (int k = 0; k < panes; ++k) {
            float x0, y0, x1, y1;
            Post(radius, fromDegrees + stepDegrees * static_cast<float>(k), &x0, &y0);
            Post(radius, fromDegrees + stepDegrees * static_cast<float>(k + 1), &x1, &y1);
            strips.push_back({flags, material,
                              {Vertex(x0, y0, sign * kGlassBottom, 0.0f, 1.0f),
                               Vertex(x0, y0, sign * kGlassTop, 0.0f, 0.0f),
                               Vertex(x1, y1, sign * kGlassBottom, 1.0f, 1.0f),
                               Vertex(x1, y1, sign * kGlassTop, 1.0f, 0.0f)}});
        }
    }
    return strips;
}

// The arena geometry's material names while it lives: 0 "Glass01", 1
// "Boards", 2 a full 40-character glass name with no terminator.
class ArenaMaterials {
public:
    ArenaMaterials()
    {
        saved_ = StadiumGEOMETRY;
        savedGSP_ = stadiumGeoManager.m_pGSP;
        stadiumGeoManager.m_pGSP = nullptr;
        std::memset(names_, 0, sizeof names_);
        std::strcpy(names_[0], "Glass01");
        std::strcpy(names_[1], "Boards");
        std::memset(names_[2], 'G', 40);
        std::memcpy(names_[2], "Glass", 5);
        StadiumGEOMETRY = geoStripStruct{};
        StadiumGEOMETRY.numMaterials = 3;
        StadiumGEOMETRY.nameList = names_;
    }
    ~ArenaMaterials()
    {
        StadiumGEOMETRY = saved_;
        stadiumGeoManager.m_pGSP = savedGSP_;
    }
    ArenaMaterials(const ArenaMaterials&) = delete;
    ArenaMaterials& operator=(const ArenaMaterials&) = delete;

private:
    char names_[3][40];
    geoStripStruct saved_;
    geoStripStruct* savedGSP_;
};

// A subset pointed at strip data while it lives.
class SubsetOver {
public:
    SubsetOver(stadiumSubSet& subset, const StripData& data) : subset_(subset), saved_(subset)
    {
        subset_.m_nStripCount = data.strips();
        subset_.m_pData = data.data();
    }
    ~SubsetOver() { subset_ = saved_; }
    SubsetOver(const SubsetOver&) = delete;
    SubsetOver& operator=(const SubsetOver&) = delete;

private:
    stadiumSubSet& subset_;
    stadiumSubSet saved_;
};

}  // namespace glassice
