// The console's reading of logo items, from bytes laid out by hand after the
// item format: batches, strips and index lists checked against the item,
// the texture numbering, vertex colours halved into the texture vectors,
// and damaged items refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/platFE/FEPSX2GeoManager.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds logo and texture items byte by byte, low byte first, and checks how CFEPSX2GeoManager
// reads them. The small writers append to a byte vector, Chunk wraps a payload in an id and a
// length, and StripItem uses both to lay out a whole model at fixed offsets. The tests read a good
// item, damage single fields by offset and expect no model, and check how long strips are split
// and how a texture item is copied.
void U32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void U16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void F32(Bytes& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(b, v);
}
void Zeros(Bytes& b, size_t n)
{
    b.insert(b.end(), n, 0);
}
Bytes Chunk(uint32_t id, const Bytes& payload)
{
    Bytes b;
    U32(b, id);
    U32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Two batches: the first (texture 0x111) with a four-index strip and an
// empty one, the second (texture 0x222, reflection 0x333, reflecting) with a
// strip of two indices. Four coloured vertices. edit may damage the payload.
Bytes StripItem(const std::function<void(Bytes&)>& edit = nullptr)
{
    Bytes p;
    U32(p, 2);    // batches
    U32(p, 0);    // header length, set below
    Zeros(p, 64); // name
    std::memcpy(p.data() + 8, "crest", 5);
    // A batch takes 80 bytes, with its strip count 72 bytes in. The first starts at 72, after the
    // two leading words and the name, so the strips begin at 72 + 2 * 80 = 232.
    auto batch = [&](uint32_t tex, uint32_t reflect, uint32_t flags, uint32_t strips) {
        U32(p, tex);
        Zeros(p, 60);
        U32(p, reflect);
        U32(p, flags);
        U32(p, strips);
        U32(p, 0);
    };
    batch(0x111, 0, 0, 2);
    batch(0x222, 0x333, 4, 1);
    // Strips at 232: index lists from 268, offsets counted from payload 8.
    auto strip = [&](uint32_t count, uint16_t min, uint16_t max, uint32_t at) {
        U32(p, count);
        U16(p, min);
        U16(p, max);
        // The stored offset for a list at 268 is 260. The empty strip passes 0, which wraps to a
        // huge offset that must not be followed.
        U32(p, at - 8);
    };
    strip(4, 0, 3, 268);
    strip(0, 0, 0, 0);
    strip(2, 0, 1, 276);
    for (uint16_t i : {0, 1, 2, 3, 3, 0})
        U16(p, i);
    // 280 bytes are in place by now, so 272 is written over the zero left at offset 4.
    const uint32_t headerLength = static_cast<uint32_t>(p.size()) - 8;
    std::memcpy(p.data() + 4, &headerLength, 4);
    U32(p, 4);   // vertices
    U32(p, 36);  // of 36 bytes
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    for (int v = 0; v < 4; ++v) {
        // Position (v, 2v, 3), then normal (0, 0, -1); with the colour and two texture coordinates
        // that is 24 + 4 + 8 = 36 bytes.
        for (float f : {float(v), float(2 * v), 3.0f, 0.0f, 0.0f, -1.0f})
            F32(p, f);
        U32(p, colours[v]);
        F32(p, 0.25f * v);
        F32(p, 0.5f);
    }
    // Runs before the wrapping, so the chunk length fits the damaged payload and the damage has to
    // be noticed inside it.
    if (edit)
        edit(p);
    return Chunk(0x58537470u, p);
}

uint32_t LowBits(const tFEGeoVector& v, int i)
{
    uint32_t w;
    std::memcpy(&w, &v.v[i], 4);
    return w & 0xFFu;
}

TEST(GeoStrips, AnItemIsReadIntoBatchesStripsAndVertices)
{
    CFEPSX2GeoManager m;
    // Found inside a container, after another chunk.
    Bytes item = Chunk(0x00001234u, Bytes(12, 0xEE));
    const Bytes nested = Chunk(0x80000001u, StripItem());
    item.insert(item.end(), nested.begin(), nested.end());
    const unsigned size = static_cast<unsigned>(item.size());

    EXPECT_EQ(m.GetRawNumTextures(item.data(), size), 3u);
    EXPECT_EQ(m.GetRawTextureHash(item.data(), size, 0), 0x111u);
    EXPECT_EQ(m.GetRawTextureHash(item.data(), size, 1), 0x222u);
    EXPECT_EQ(m.GetRawTextureHash(item.data(), size, 2), 0x333u) << "the reflection maps come after the batches";

    auto* d = static_cast<PSX2StripData*>(m.CreateGeometry(item.data(), size));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->StripName, "crest");
    ASSERT_EQ(d->NumBatches, 2);
    ASSERT_EQ(d->NumVerts, 4);
    EXPECT_EQ(d->pBatches[0].NumStrips, 2);
    EXPECT_EQ(d->pBatches[0].pStrips[0].NumIndices, 2) << "four indices make two triangles";
    // All four indices stay stored, although NumIndices holds the triangle count, 4 - 2.
    EXPECT_EQ(d->pBatches[0].pStrips[0].Indices[3], 3);
    EXPECT_EQ(d->pBatches[0].pStrips[1].Indices, nullptr);
    EXPECT_EQ(d->pBatches[1].pStrips[0].NumIndices, 0) << "two indices draw nothing";
    EXPECT_EQ(d->pBatches[1].Flags, 4);
    EXPECT_EQ(d->pPositions[2].v[1], 4.0f);
    EXPECT_EQ(d->pPositions[2].v[3], 1.0f);
    EXPECT_EQ(d->pNormals[1].v[2], -1.0f);
    // The colour halved into the low bits: red, green, blue, then 128.
    EXPECT_EQ(LowBits(d->pUVs[0], 0), 127u);
    EXPECT_EQ(LowBits(d->pUVs[0], 1), 0u);
    EXPECT_EQ(LowBits(d->pUVs[2], 2), 127u);
    EXPECT_EQ(LowBits(d->pUVs[3], 3), 128u) << "the item's alpha is not used";
    // The colour bits disturb the value slightly: near 0.25 the low eight bits weigh at most about
    // 0.0000076, well inside the tolerance.
    EXPECT_NEAR(d->pUVs[1].v[0], 0.25f, 1e-4f);

    EXPECT_EQ(m.GetNumTextures(d), 3u);
    EXPECT_EQ(m.GetTextureHash(d, 2), 0x333u);
    m.DestroyGeometry(d);
}

TEST(GeoStrips, DamagedItemsAreRefused)
{
    CFEPSX2GeoManager m;
    // The edits address StripItem's layout. Byte 274 is the fourth index, and 4 is one past the
    // last vertex, 3. Byte 240 turns the stored offset 260 (0x104) into 0x1F0, beyond the header
    // length of 272. Byte 5 turns that length, 0x110, into 0x7F10, far past the item.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> edit;
    } cases[] = {
        {"an index past the vertices", [](Bytes& p) { p[268 + 6] = 4; }},
        {"an index list past the header", [](Bytes& p) { p[232 + 8] = 0xF0; }},
        {"a negative strip count", [](Bytes& p) { std::memset(p.data() + 72 + 72, 0xFF, 4); }},
        {"more strips than the header holds", [](Bytes& p) { p[72 + 72] = 40; }},
        {"a negative batch count", [](Bytes& p) { std::memset(p.data(), 0xFF, 4); }},
        {"vertices past the end", [](Bytes& p) { p.resize(p.size() - 10); }},
        {"a header cut short", [](Bytes& p) { p.resize(40); }},
        {"a vertex section outside the item", [](Bytes& p) { p[5] = 0x7F; }},
    };
    for (const Case& c : cases) {
        Bytes item = StripItem(c.edit);
        EXPECT_EQ(m.CreateGeometry(item.data(), static_cast<unsigned>(item.size())), nullptr) << c.what;
        EXPECT_EQ(m.GetRawNumTextures(item.data(), static_cast<unsigned>(item.size())), 0u) << c.what;
    }
    Bytes other = Chunk(0x00001234u, Bytes(8, 0));
    EXPECT_EQ(m.CreateGeometry(other.data(), static_cast<unsigned>(other.size())), nullptr) << "no strip chunk";
    // An unknown vertex size leaves the vertices zero but the model whole.
    Bytes odd = StripItem([](Bytes& p) { p[268 + 12 + 4] = 40; });
    // Byte 284 holds the vertex size, changed from 36 to 40. The item gives vertex 3 an x of 3, so
    // the zero shows that it was not read.
    auto* d = static_cast<PSX2StripData*>(m.CreateGeometry(odd.data(), static_cast<unsigned>(odd.size())));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pPositions[3].v[0], 0.0f);
    m.DestroyGeometry(d);
}

TEST(GeoStrips, ALongStripGoesInOverlappingChunks)
{
    // A chunk holds up to 62 vertices and the next starts 60 further on, repeating the last two so
    // that no triangle is lost at the seam. 130 vertices give 0-61, 60-121 and 120-129, or 60 + 60
    // + 8 = 128 triangles.
    struct Case {
        int verts;
        std::vector<int> starts;
    } cases[] = {{130, {0, 60, 120}}, {62, {0}}, {63, {0, 60}}, {3, {0}}};
    for (const Case& c : cases) {
        int starts[8];
        const int n = CFEPSX2GeoManager::ChunkStarts(c.verts, starts, 8);
        EXPECT_EQ(std::vector<int>(starts, starts + n), c.starts) << c.verts;
    }
}

TEST(GeoStrips, ATextureItemIsCopiedIntoATexture)
{
    CFEPSX2GeoManager m;
    Bytes name;
    const char text[] = "crest_face";
    // sizeof takes the terminator too: 11 bytes, which the loop pads to 12.
    name.insert(name.end(), text, text + sizeof text);
    while (name.size() % 4)
        name.push_back(0);
    Bytes body;
    // 4 x 4, 32 bits a pixel.
    for (int16_t v : {int16_t(-1), int16_t(1), int16_t(0), int16_t(4), int16_t(4), int16_t(2), int16_t(2), int16_t(1)})
        U16(body, static_cast<uint16_t>(v));
    for (int i = 0; i < 16; ++i)
        U32(body, 0x80000000u | static_cast<uint32_t>(i));
    Bytes inner = Chunk(0x00028001u, name);
    const Bytes data = Chunk(0x00028002u, body);
    inner.insert(inner.end(), data.begin(), data.end());
    Bytes item = Chunk(0x80028000u, inner);
    void* t = m.CreateTexture(item.data(), static_cast<unsigned>(item.size()), 0xABCDu);
    ASSERT_NE(t, nullptr);
    DadiTexture* texture = CFEPSX2GeoManager::TextureOf(t);
    EXPECT_EQ(texture->ID, 0xABCDu);
    EXPECT_EQ(texture->data.width, 4);
    // Byte 4 is the low byte of texel 1. Had the 16-byte header been copied along, a 0 would stand
    // here.
    EXPECT_EQ(static_cast<uint8_t*>(texture->pTexels)[4], 1) << "the texels follow the header";
    m.DestroyTexture(t);

    Bytes cut = item;
    // Drops the last two texels while the length fields stay as they were.
    cut.resize(cut.size() - 8);
    // The outer sizes still claim the whole: the inner chunk runs out.
    EXPECT_EQ(m.CreateTexture(cut.data(), static_cast<unsigned>(cut.size()), 1), nullptr);
}

}  // namespace
