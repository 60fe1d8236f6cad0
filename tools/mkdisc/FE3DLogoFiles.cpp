/*
 * Builds the archive of round 3D team logos. AddFE3DLogoFiles walks the team list and stores a
 * model and a face texture for a team, with one rim texture shared by the models. FE3DLogoItem
 * computes the vertices and index strips of a disc, then writes them out as a single chunk. Models
 * refer to textures by item hash, so the keys given to the archive and those put in the shape must
 * both come from KeyOf.
 */
#include "tools/mkdisc/FE3DLogoFiles.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/fe/3DModels/FEGeoFormat.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/FEResourceFiles.h"
#include "tools/mkdisc/League.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kRimSilver = 0x80B0B0B0u;
constexpr uint32_t kDefaultGrey = 0x80808080u;

// Lower-cases before hashing, so "ABC_3D" and "abc_3d" give the same key. The cast to unsigned
// char is needed because tolower is undefined for negative char values.
uint32_t KeyOf(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return bStringHash(name.c_str());
}

template <class T> void Put(Bytes& b, const T& record)
{
    PutBytes(b, &record, sizeof record);
}

// A grey of the given level, opaque.
uint32_t Grey(int level)
{
    // Clamped first, since a level outside 0 to 255 would spill into the neighbouring channels.
    // Level 150 gives 0xFF969696.
    level = level < 0 ? 0 : level > 255 ? 255 : level;
    const uint32_t l = static_cast<uint32_t>(level);
    return 0xFF000000u | l << 16 | l << 8 | l;
}

// A convex polygon as one strip: 0, 1, n-1, 2, n-2, ...
std::vector<uint16_t> Zigzag(uint16_t first, int n)
{
    // Takes indices alternately from both ends until they meet: six vertices from 0 give 0, 1, 5,
    // 2, 4, 3. The first index is pushed without a test, so n must be at least 1.
    std::vector<uint16_t> out;
    int lo = 0, hi = n - 1;
    out.push_back(static_cast<uint16_t>(first + lo++));
    while (lo <= hi) {
        out.push_back(static_cast<uint16_t>(first + lo++));
        if (lo <= hi)
            out.push_back(static_cast<uint16_t>(first + hi--));
    }
    return out;
}

}  // namespace

int FE3DLogoTriangles(const FE3DLogoShape& s)
{
    // A strip of k indices draws k - 2 triangles. With 32 segments the two faces give 30 each and
    // the rim, with 66 indices, gives 64, so 124 in all.
    return 2 * (s.segments - 2) + 2 * s.segments;
}

Bytes FE3DLogoItem(const std::string& name, const FE3DLogoShape& shape)
{
    const int n = shape.segments;
    const float r = shape.radius, half = shape.depth / 2.0f;
    std::vector<DadiVertVNCT> verts;
    // The faces: front (towards the viewer, -z) and back, lit full.
    for (int face = 0; face < 2; ++face) {
        // Each face has its own n vertices, because the two differ in normal and in texture
        // direction. Front vertices are 0 to n-1 and back ones n to 2n-1, which the index lists
        // rely on.
        const float z = face == 0 ? -half : half;
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
            const float x = r * std::cos(a), y = r * std::sin(a);
            // The back face shows the logo the right way round from behind.
            const float u = 0.5f + (face == 0 ? 0.5f : -0.5f) * x / r;
            verts.push_back({x, y, z, 0.0f, 0.0f, face == 0 ? -1.0f : 1.0f, Grey(255), u, 0.5f + 0.5f * y / r});
        }
    }
    // The rim, shaded by its normal so that it reads as solid.
    const uint16_t rimFirst = static_cast<uint16_t>(verts.size());
    // Runs one step past the last segment to close the rim. The extra pair repeats the first
    // position exactly, through i % n, but has u = 1 instead of 0, so the texture does not run
    // backwards over the last segment.
    for (int i = 0; i <= n; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i % n) / static_cast<float>(n);
        const float nx = std::cos(a), ny = std::sin(a);
        // Brightest where the normal points to +x and -y. With 32 segments the level runs from 52
        // to 248.
        const int level = 150 + static_cast<int>(100.0f * (0.7f * nx - 0.7f * ny));
        for (int side = 0; side < 2; ++side)
            verts.push_back({r * nx, r * ny, side == 0 ? -half : half, nx, ny, 0.0f, Grey(level),
                             static_cast<float>(i) / static_cast<float>(n), static_cast<float>(side)});
    }
    // The order of the lists must match the batches: two face strips, then the rim strip. Rim
    // vertices were pushed in front and back pairs, so plain ascending order already forms a
    // strip.
    std::vector<std::vector<uint16_t>> lists = {Zigzag(0, n), Zigzag(static_cast<uint16_t>(n), n), {}};
    for (int k = 0; k < 2 * (n + 1); ++k)
        lists[2].push_back(static_cast<uint16_t>(rimFirst + k));

    XGeoStripHeader header{};
    header.NumBatches = 2;
    std::snprintf(header.StripName, sizeof header.StripName, "%s", name.c_str());
    XGeoStripBatch batches[2] = {};
    batches[0].MatIndex = static_cast<int32_t>(shape.faceTexture);
    // Batches claim strips by count, in order: this one takes strips 0 and 1, the rim batch takes
    // strip 2.
    batches[0].StripCount = 2;
    batches[1].MatIndex = static_cast<int32_t>(shape.rimTexture);
    batches[1].mFlags = FEGEO_REPEAT_U;
    batches[1].StripCount = 1;
    std::snprintf(batches[0].MatName, sizeof batches[0].MatName, "face");
    std::snprintf(batches[1].MatName, sizeof batches[1].MatName, "rim");
    // The index lists follow the strip records; offsets count from payload 8.
    uint32_t listAt = 72 + 2 * 80 + 3 * 12;
    XGeoStrip strips[3];
    for (int s = 0; s < 3; ++s) {
        // NumFaces is given the number of indices in the list, not the number of triangles.
        strips[s].NumFaces = static_cast<int32_t>(lists[s].size());
        strips[s].MinIndex = static_cast<int16_t>(*std::min_element(lists[s].begin(), lists[s].end()));
        strips[s].MaxIndex = static_cast<int16_t>(*std::max_element(lists[s].begin(), lists[s].end()));
        // With 32 segments the lists start at payload bytes 268, 332 and 396, stored as 260, 324
        // and 388. The sum above must change with the record sizes or the number of batches and
        // strips.
        strips[s].pIB = listAt - 8;
        listAt += static_cast<uint32_t>(2 * lists[s].size());
    }
    // By now listAt is the end of the last index list, which is where the vertex header starts:
    // 528 for 32 segments, stored as 520.
    header.HeaderLength = static_cast<int32_t>(listAt - 8);

    Bytes payload;
    Put(payload, header);
    for (const XGeoStripBatch& b : batches)
        Put(payload, b);
    for (const XGeoStrip& s : strips)
        Put(payload, s);
    for (const auto& list : lists)
        for (uint16_t i : list)
            PutU16(payload, i);
    const XGeoVertexHeader vh = {static_cast<uint32_t>(verts.size()), sizeof(DadiVertVNCT)};
    Put(payload, vh);
    for (const DadiVertVNCT& v : verts)
        Put(payload, v);
    ChunkWriter w;
    w.Leaf(FEGEO_STRIP_CHUNK, payload);
    return w.Finish();
}

void AddFE3DLogoFiles(DiscBuilder& disc)
{
    const ArchiveWriter::Mode S = ArchiveWriter::STORED;
    ArchiveWriter logos;
    logos.Add(KeyOf("default"), FEImageItem("default.tga", PSMT8, 16, 16, FESolidPixels(16, 16, kDefaultGrey, kDefaultGrey)),
              S);
    const uint32_t rim = KeyOf("logo_rim");
    logos.Add(rim, FEImageItem("logo_rim.tga", PSMT8, 16, 16, FESolidPixels(16, 16, kRimSilver, 0x80FFFFFFu)), S);
    // The bound on the name table is tested before the table is read, and a null name ends the
    // list early.
    for (unsigned t = 0; t < kLeagueTeamCount && t < NUM_LOGO_NAMES && gLogoNames[t] != nullptr; ++t) {
        const std::string code = gLogoNames[t];
        const std::string model = code + "_3D";
        const std::string face = code + "_3D_face";
        FE3DLogoShape shape;
        // The same string is hashed here and for the texture's own entry below, which is what
        // links the model to its face.
        shape.faceTexture = KeyOf(face);
        shape.rimTexture = rim;
        logos.Add(KeyOf(model), FE3DLogoItem(model, shape), S);
        logos.Add(KeyOf(face), FEImageItem(face + ".tga", PSMT8, 64, 64, FELogoPixels(64, t, false)), S);
    }
    disc.Add("fe/3DLogos.cmn", logos.Write());
}
