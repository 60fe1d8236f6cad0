// The test disc's arena files as they lie in the disc tree, read with a
// reader of their own here (the layout of the strip-geometry file, word by
// word), and their textures through the game's inventory: every arena
// holds the subsets in the order the subset discovery needs, strips that
// restart where they should, panes the glass can pick, a flare block and a
// trigger block that fill the file exactly; the ice shows its markings at
// the rink's lines; the bench figures carry the dressing materials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bBytes.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char* const kArenas[5] = {"rink", "school", "park", "pond", "roller"};

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A file of the disc tree by its path under the data root.
Bytes DiscFile(const std::string& path)
{
    std::ifstream in(std::filesystem::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / Upper(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Word(const Bytes& b, size_t at)
{
    return bLoad32(b.data() + at);
}

float Float(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

struct Vertex {
    float s, t, x, y, z;
    uint32_t rgba[4];
    uint32_t w;
};

struct Strip {
    uint32_t material;
    uint32_t flags;
    std::vector<Vertex> vertices;
};

struct Flare {
    float kind;
    uint32_t rgba[4];
    float x, y, z;
};

struct Trigger {
    float min[3], max[3];
    std::string name;
};

// A strip-geometry file taken apart; `error` says what did not fit.
struct StripFile {
    std::vector<Strip> strips;
    std::vector<std::string> materials;
    std::vector<Flare> flares;
    bool hasTriggers = false;
    uint32_t recordSize = 0;
    std::vector<Trigger> triggers;
    std::string error;
};

StripFile Parse(const Bytes& b)
{
    StripFile f;
    if (b.size() < 8) {
        f.error = "no header";
        return f;
    }
    const uint32_t howmany = Word(b, 0);
    const int32_t numMaterials = static_cast<int32_t>(Word(b, 4));
    if (numMaterials < 0 || 8 + 4ull * howmany + 40ull * numMaterials + 4 > b.size()) {
        f.error = "counts run past the file";
        return f;
    }
    const size_t end = 8 + 4ull * howmany;
    size_t at = 8;
    for (;;) {
        if (at + 12 > end) {
            f.error = "no end record";
            return f;
        }
        if (Float(Word(b, at)) == 666.0f && Float(Word(b, at + 4)) == 666.0f && Float(Word(b, at + 8)) == 666.0f)
            break;
        if (Float(Word(b, at)) != 555.0f) {
            f.error = "a strip without its material header at byte " + std::to_string(at);
            return f;
        }
        Strip s;
        s.material = Word(b, at + 8);
        at += 32;
        if (at + 16 > end) {
            f.error = "a strip header past the data";
            return f;
        }
        if (Float(Word(b, at)) != 0.0f)
            f.error = "a cull mark set in the file";
        s.flags = Word(b, at + 4);
        const int32_t n = static_cast<int32_t>(Word(b, at + 8));
        at += 16;
        for (int32_t i = 0; i < n; ++i, at += 48) {
            if (at + 48 > end) {
                f.error = "vertices past the data";
                return f;
            }
            Vertex v;
            v.s = Float(Word(b, at));
            v.t = Float(Word(b, at + 4));
            for (int k = 0; k < 4; ++k)
                v.rgba[k] = Word(b, at + 16 + 4 * k);
            v.x = Float(Word(b, at + 32));
            v.y = Float(Word(b, at + 36));
            v.z = Float(Word(b, at + 40));
            v.w = Word(b, at + 44);
            s.vertices.push_back(v);
        }
        f.strips.push_back(s);
    }
    // The end record closes the data: 8 words, all of the rest.
    if (at + 32 != end)
        f.error = "words after the end record";
    at = end;
    for (int32_t m = 0; m < numMaterials; ++m, at += 40) {
        std::string name(reinterpret_cast<const char*>(&b[at]), 40);
        const size_t blank = name.find_first_of(std::string(" \0", 2));
        if (name.find('\0') != std::string::npos)
            f.error = "a material name padded with zeros";
        f.materials.push_back(name.substr(0, blank));
    }
    const uint32_t flares = Word(b, at);
    at += 4;
    if (at + 48ull * flares > b.size()) {
        f.error = "flare records past the file";
        return f;
    }
    for (uint32_t i = 0; i < flares; ++i, at += 48) {
        Flare fl;
        fl.kind = Float(Word(b, at));
        for (int k = 0; k < 4; ++k)
            fl.rgba[k] = Word(b, at + 16 + 4 * k);
        fl.x = Float(Word(b, at + 32));
        fl.y = Float(Word(b, at + 36));
        fl.z = Float(Word(b, at + 40));
        f.flares.push_back(fl);
    }
    if (at == b.size())
        return f;
    if (at + 16 > b.size() || std::memcmp(&b[at], "GRTP", 4) != 0) {
        f.error = "bytes after the flares that are no trigger block";
        return f;
    }
    f.hasTriggers = true;
    const uint32_t count = Word(b, at + 8);
    f.recordSize = Word(b, at + 12);
    at += 16;
    if (at + static_cast<size_t>(count) * f.recordSize != b.size()) {
        f.error = "the trigger block does not end the file";
        return f;
    }
    for (uint32_t i = 0; i < count && f.recordSize == 56; ++i, at += 56) {
        Trigger t;
        for (int k = 0; k < 3; ++k) {
            t.min[k] = Float(Word(b, at + 4 * k));
            t.max[k] = Float(Word(b, at + 12 + 4 * k));
        }
        t.name = std::string(reinterpret_cast<const char*>(&b[at + 24]), 32).c_str();
        f.triggers.push_back(t);
    }
    return f;
}

const std::string& MaterialOf(const StripFile& f, const Strip& s) { return f.materials.at(s.material); }

// The subset each strip falls into by the discovery rules: 0 solid,
// 1 reflected, 2 roof, 3 transparent, 4 glass, 5 ice, 6 transparent roof.
std::vector<int> Subsets(const StripFile& f)
{
    std::vector<int> out;
    int s = -1;
    for (const Strip& strip : f.strips) {
        const uint32_t flags = strip.flags;
        if (s == -1)
            s = 0;
        if (s == 0 && (flags & 0x100000))
            s = 1;
        if (s == 1 && (flags & 0x8))
            s = 2;
        if (s == 0 && (flags & 0x8))
            s = 2;
        if (s == 2 && (flags & 0x40))
            s = 3;
        if (s == 3 && (flags & 0x4))
            s = 4;
        if (s == 3 && (flags & 0x1))
            s = 5;
        if (s == 4 && (flags & 0x1))
            s = 5;
        if (s == 5 && (flags & 0x8))
            s = 6;
        out.push_back(s);
    }
    return out;
}

bool Restarts(const Vertex& v) { return (v.w & 0x8000) != 0; }

class ArenaFile : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        bytes = DiscFile(std::string("stadii/") + GetParam() + ".bin");
        ASSERT_FALSE(bytes.empty()) << GetParam();
        file = Parse(bytes);
        ASSERT_EQ(file.error, "") << GetParam();
    }
    Bytes bytes;
    StripFile file;
};

TEST_P(ArenaFile, StripsCarryMaterialHeadersAndEndTheData)
{
    ASSERT_FALSE(file.strips.empty());
    for (const Strip& s : file.strips) {
        ASSERT_LT(s.material, file.materials.size());
        EXPECT_GT(s.vertices.size(), 2u);
        // Only the subset flags; the clamp flag is the loader's to set.
        EXPECT_EQ(s.flags & ~uint32_t(0x10004D), 0u) << MaterialOf(file, s);
        for (const Vertex& v : s.vertices) {
            EXPECT_TRUE(v.w == 0 || v.w == 0x8000) << v.w;
            EXPECT_EQ(v.rgba[3], 128u);
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(v.rgba[k], 255u);
        }
    }
    // Every material is used.
    std::set<uint32_t> used;
    for (const Strip& s : file.strips)
        used.insert(s.material);
    EXPECT_EQ(used.size(), file.materials.size());
}

TEST_P(ArenaFile, SubsetsComeInTheOrderTheDiscoveryNeeds)
{
    const std::vector<int> subset = Subsets(file);
    const bool glass = std::string(GetParam()) != "park" && std::string(GetParam()) != "pond";
    std::vector<int> count(7, 0);
    for (size_t i = 0; i < subset.size(); ++i) {
        ++count[subset[i]];
        const std::string& m = MaterialOf(file, file.strips[i]);
        // Glass is all in the glass subset and nothing else is.
        EXPECT_EQ(m == "Glass", subset[i] == 4) << m;
        EXPECT_EQ((file.strips[i].flags & 0x4) != 0, m == "Glass") << m;
        EXPECT_EQ(m == "ice" || m == "sportcourt", subset[i] == 5) << m;
    }
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(count[s] > 0, s != 4 || glass) << "subset " << s;
    // The reflected strips lie under the ice; the ice lies on it.
    for (size_t i = 0; i < subset.size(); ++i)
        for (const Vertex& v : file.strips[i].vertices) {
            if (subset[i] == 1) {
                EXPECT_LE(v.z, 0.0f);
            }
            if (subset[i] == 5) {
                EXPECT_EQ(v.z, 0.0f);
            }
        }
}

TEST_P(ArenaFile, StripsRestartWithoutLongOrEmptyTriangles)
{
    for (const Strip& s : file.strips) {
        ASSERT_GE(s.vertices.size(), 2u);
        EXPECT_TRUE(Restarts(s.vertices[0]) && Restarts(s.vertices[1])) << MaterialOf(file, s);
        for (size_t k = 2; k < s.vertices.size(); ++k) {
            // A restart comes in pairs: a vertex that closes no triangle
            // is followed by another, or follows one.
            if (Restarts(s.vertices[k])) {
                EXPECT_TRUE(Restarts(s.vertices[k - 1]) || (k + 1 < s.vertices.size() && Restarts(s.vertices[k + 1])));
                continue;
            }
            const Vertex &a = s.vertices[k - 2], &b = s.vertices[k - 1], &c = s.vertices[k];
            const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
            EXPECT_GT(std::sqrt(cx * cx + cy * cy + cz * cz), 1e-4) << MaterialOf(file, s) << " vertex " << k;
            for (const Vertex* p : {&a, &b})
                EXPECT_LT(std::hypot(std::hypot(p->x - c.x, p->y - c.y), p->z - c.z), 35.0f) << MaterialOf(file, s);
        }
    }
}

// The panes as the glass module finds them: each a sub-strip of four
// vertices whose two triangles stand on two posts; the mirror ring holds
// the same panes upside down under the ice.
TEST_P(ArenaFile, GlassPanesStandOnPostsAndHaveMirrorImages)
{
    struct Pane {
        float ax, ay, bx, by;
    };
    std::vector<Pane> above, below;
    for (const Strip& s : file.strips) {
        if (MaterialOf(file, s) != "Glass")
            continue;
        ASSERT_EQ(s.vertices.size() % 4, 0u);
        for (size_t k = 0; k < s.vertices.size(); k += 4) {
            const Vertex* v = &s.vertices[k];
            EXPECT_TRUE(Restarts(v[0]) && Restarts(v[1]) && !Restarts(v[2]) && !Restarts(v[3]));
            // v0-v1 and v2-v3 are the posts: vertical, within 0.002.
            EXPECT_LT(std::fabs(v[0].x - v[1].x), 0.002f);
            EXPECT_LT(std::fabs(v[0].y - v[1].y), 0.002f);
            EXPECT_LT(std::fabs(v[2].x - v[3].x), 0.002f);
            EXPECT_LT(std::fabs(v[2].y - v[3].y), 0.002f);
            // Seen from centre ice a pane spans less than 1100 of the
            // 65536 units of a turn, else it cannot be picked.
            const double a0 = std::atan2(v[0].y, v[0].x), a1 = std::atan2(v[2].y, v[2].x);
            double span = std::fabs(a1 - a0);
            if (span > M_PI)
                span = 2 * M_PI - span;
            EXPECT_LT(span * 65536.0 / (2 * M_PI), 1100.0) << v[0].x << ", " << v[0].y;
            EXPECT_EQ(v[0].z > 0, v[1].z > 0);
            (v[0].z > 0 ? above : below).push_back({v[0].x, v[0].y, v[2].x, v[2].y});
            if (v[0].z > 0)
                EXPECT_GT(v[1].z, v[0].z);   // the second vertex is the post's top
            else
                EXPECT_LT(v[1].z, v[0].z);
        }
    }
    const bool glass = std::string(GetParam()) != "park" && std::string(GetParam()) != "pond";
    EXPECT_EQ(above.empty(), !glass);
    ASSERT_EQ(above.size(), below.size());
    for (const Pane& p : above) {
        bool mirrored = false;
        for (const Pane& q : below)
            mirrored = mirrored || (std::fabs(p.ax - q.ax) < 0.002f && std::fabs(p.ay - q.ay) < 0.002f &&
                                    std::fabs(p.bx - q.bx) < 0.002f && std::fabs(p.by - q.by) < 0.002f);
        EXPECT_TRUE(mirrored) << p.ax << ", " << p.ay;
    }
}

TEST_P(ArenaFile, FlaresAndTriggersFillTheFile)
{
    int glows = 0, halos = 0, others = 0;
    for (const Flare& fl : file.flares) {
        const bool flare = fl.x != 0 && fl.y != 0 && fl.z != 0 && (fl.kind == 0.0f || fl.kind == 2.0f);
        if (!flare) {
            ++others;
            continue;
        }
        (fl.kind == 0.0f ? glows : halos) += 1;
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(fl.rgba[k], 255u);
        EXPECT_GT(fl.z, 5.0f);   // under the roof or on the poles
    }
    EXPECT_GT(glows, 0);
    EXPECT_GT(halos, 0);
    EXPECT_EQ(others, 1);
    ASSERT_TRUE(file.hasTriggers);
    EXPECT_EQ(file.recordSize, 56u);
    // The light map's corners: the centres of two boxes round the rink.
    const std::string name = GetParam();
    const Trigger* corner[2] = {nullptr, nullptr};
    for (const Trigger& t : file.triggers) {
        if (bStrICmp(t.name.c_str(), ("trigger_" + name + "Min").c_str()) == 0)
            corner[0] = &t;
        if (bStrICmp(t.name.c_str(), ("trigger_" + name + "Max").c_str()) == 0)
            corner[1] = &t;
    }
    ASSERT_TRUE(corner[0] && corner[1]);
    const float centre[2][2] = {{(corner[0]->min[0] + corner[0]->max[0]) / 2, (corner[0]->min[1] + corner[0]->max[1]) / 2},
                                {(corner[1]->min[0] + corner[1]->max[0]) / 2, (corner[1]->min[1] + corner[1]->max[1]) / 2}};
    EXPECT_LT(std::fmin(centre[0][0], centre[1][0]), -11.658f);
    EXPECT_GT(std::fmax(centre[0][0], centre[1][0]), 11.658f);
    EXPECT_LT(std::fmin(centre[0][1], centre[1][1]), -27.432f);
    EXPECT_GT(std::fmax(centre[0][1], centre[1][1]), 27.432f);
}

INSTANTIATE_TEST_SUITE_P(Arenas, ArenaFile, testing::ValuesIn(kArenas),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The reader on a file written by hand from the format's table: a strip of
// three vertices, a strip of none, two materials (one of all 40
// characters), one flare and one trigger.
TEST(ArenaFileReader, ReadsAHandMadeFile)
{
    Bytes b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        u32(w);
    };
    u32(8 + 4 + 36 + 8 + 4 + 8);   // words of strip data
    u32(2);
    f32(555.0f); u32(0); u32(1); for (int i = 0; i < 5; ++i) u32(0);
    f32(0.0f); u32(0x40); u32(3); u32(0);
    for (int v = 0; v < 3; ++v) {
        f32(0.5f); f32(0.25f); f32(1.0f); f32(1.0f);
        u32(10); u32(20); u32(30); u32(128);
        f32(1.0f * v); f32(2.0f); f32(3.0f); u32(v < 2 ? 0x8000 : 0);
    }
    f32(555.0f); u32(0); u32(0); for (int i = 0; i < 5; ++i) u32(0);
    f32(0.0f); u32(0); u32(0); u32(0);
    f32(666.0f); f32(666.0f); f32(666.0f); for (int i = 0; i < 5; ++i) u32(0);
    const std::string names = std::string("boards") + std::string(34, ' ') + std::string(40, 'x');
    b.insert(b.end(), names.begin(), names.end());
    u32(1);
    f32(2.0f); u32(0); u32(0); u32(0); u32(1); u32(2); u32(3); u32(4); f32(5.0f); f32(6.0f); f32(7.0f); u32(0);
    b.insert(b.end(), {'G', 'R', 'T', 'P'});
    u32(64); u32(1); u32(56);
    f32(-1); f32(-2); f32(-3); f32(1); f32(2); f32(3);
    const char trigger[32] = "centreice";
    b.insert(b.end(), trigger, trigger + 32);

    const StripFile f = Parse(b);
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.strips.size(), 2u);
    EXPECT_EQ(f.strips[0].material, 1u);
    EXPECT_EQ(f.strips[0].flags, 0x40u);
    ASSERT_EQ(f.strips[0].vertices.size(), 3u);
    EXPECT_EQ(f.strips[0].vertices[2].x, 2.0f);
    EXPECT_EQ(f.strips[0].vertices[1].w, 0x8000u);
    EXPECT_EQ(f.strips[0].vertices[0].rgba[2], 30u);
    EXPECT_TRUE(f.strips[1].vertices.empty());
    EXPECT_EQ(f.materials, (std::vector<std::string>{"boards", std::string(40, 'x')}));
    ASSERT_EQ(f.flares.size(), 1u);
    EXPECT_EQ(f.flares[0].kind, 2.0f);
    EXPECT_EQ(f.flares[0].rgba[3], 4u);
    EXPECT_EQ(f.flares[0].z, 7.0f);
    ASSERT_EQ(f.triggers.size(), 1u);
    EXPECT_EQ(f.triggers[0].name, "centreice");
    EXPECT_EQ(f.triggers[0].max[2], 3.0f);
    EXPECT_EQ(Subsets(f), (std::vector<int>{0, 0}));

    // Cut anywhere inside, the file is refused.
    for (size_t cut : {size_t(6), size_t(60), size_t(300), b.size() - 1}) {
        const Bytes part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(Parse(part).error, "") << cut;
    }
}

// The discovery rules on flag sequences: an arena without glass goes from
// the transparent strips straight to the ice, and the roof flag after the
// ice opens the transparent roof.
TEST(ArenaFileReader, SubsetRulesFollowTheFlags)
{
    StripFile f;
    auto strips = [&](std::vector<uint32_t> flags) {
        f.strips.clear();
        for (uint32_t fl : flags)
            f.strips.push_back({0, fl, {}});
        return Subsets(f);
    };
    EXPECT_EQ(strips({0, 0x100000, 0x8, 0x40, 0x4, 0x4, 0x1, 0x8}), (std::vector<int>{0, 1, 2, 3, 4, 4, 5, 6}));
    EXPECT_EQ(strips({0, 0x100000, 0x8, 0x40, 0x1, 0x8}), (std::vector<int>{0, 1, 2, 3, 5, 6}));
    EXPECT_EQ(strips({0, 0x8, 0x40, 0x1}), (std::vector<int>{0, 2, 3, 5}));
    // Out of order, the glass flag before the transparent one opens nothing.
    EXPECT_EQ(strips({0, 0x100000, 0x4, 0x8}), (std::vector<int>{0, 1, 1, 2}));
}

// The arena's texture files through the game's inventory.
class ArenaTextures : public testing::Test {
protected:
    void SetUp() override
    {
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
    }
    void TearDown() override
    {
        for (const std::string& name : loaded)
            theInventory.FlushInventory(name.c_str());
    }
    Inventory* Load(const std::string& path, const std::string& inventory)
    {
        const Bytes b = DiscFile(path);
        if (b.empty())
            return nullptr;
        theInventory.ActivateInventory(inventory.c_str());
        loaded.push_back(inventory);
        if (theInventory.LoadFromMemory(b.data(), static_cast<int>(b.size()), path.c_str(), 0x10) != 1)
            return nullptr;
        return theInventory.FindInventory(inventory.c_str());
    }
    std::vector<std::string> loaded;
};

TEST_F(ArenaTextures, EveryMaterialHasItsTextureAndTheRibbonItsFrames)
{
    for (const char* arena : kArenas) {
        const StripFile f = Parse(DiscFile(std::string("stadii/") + arena + ".bin"));
        ASSERT_EQ(f.error, "") << arena;
        Inventory* stad = Load(std::string("stadii/") + arena + ".ps2", std::string("arenadisc_") + arena);
        ASSERT_NE(stad, nullptr) << arena;
        bool animated = false;
        for (const std::string& m : f.materials) {
            EXPECT_NE(stad->FindTexture(m.c_str()), nullptr) << arena << ": " << m;
            if (m.compare(0, 4, "anim") != 0)
                continue;
            // "anim12_01": 12 frames a second through _02, _03, ... up to the
            // first missing one.
            animated = true;
            EXPECT_EQ(m, "anim12_01");
            EXPECT_NE(stad->FindTexture("anim12_02"), nullptr);
            EXPECT_NE(stad->FindTexture("anim12_04"), nullptr);
            EXPECT_EQ(stad->FindTexture("anim12_05"), nullptr);
        }
        const bool indoor = std::string(arena) == "rink" || std::string(arena) == "school" ||
                            std::string(arena) == "roller";
        EXPECT_EQ(animated, indoor) << arena;
        EXPECT_NE(stad->FindTexture("net"), nullptr) << arena;
        // A texture no material names, for the arena's other textures.
        EXPECT_NE(stad->FindTexture("videoboard"), nullptr) << arena;

        Inventory* map = Load(std::string("stadii/lightmap/") + arena + ".ps2", std::string("arenadisc_map_") + arena);
        ASSERT_NE(map, nullptr) << arena;
        DadiTexture* t = map->FindTexture(arena);
        ASSERT_NE(t, nullptr) << arena;
        // Grey: every channel alike, about the neutral 128.
        const uint32_t c = t->ColourAt(t->data.width / 2, t->data.height / 2);
        EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
        EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
        EXPECT_NEAR(static_cast<int>(c & 0xFF), 140, 20);
    }
}

// The colour of the ice texel under a rink point.
uint32_t IceAt(DadiTexture* ice, float x, float y)
{
    const int col = static_cast<int>((x + 11.658f) / 23.316f * ice->data.width);
    const int row = static_cast<int>((y + 27.432f) / 54.864f * ice->data.height);
    return ice->ColourAt(col, row) & 0xFFFFFF;
}

TEST_F(ArenaTextures, IceShowsTheMarkingsAtTheRinkLines)
{
    Inventory* stad = Load("stadii/rink.ps2", "arenadisc_ice");
    ASSERT_NE(stad, nullptr);
    DadiTexture* ice = stad->FindTexture("ice");
    ASSERT_NE(ice, nullptr);
    ASSERT_EQ(ice->data.height, 512);
    const uint32_t white = IceAt(ice, -10.0f, 12.0f);
    const uint32_t red = IceAt(ice, -10.0f, 0.0f);
    const uint32_t blue = IceAt(ice, -10.0f, 7.37f);
    // Ice is light, the centre line red, the blue lines blue.
    EXPECT_GT(white & 0xFF, 0xC0u);
    EXPECT_GT(red & 0xFF, 0x80u);
    EXPECT_LT((red >> 16) & 0xFF, 0x60u);
    EXPECT_GT((blue >> 16) & 0xFF, 0x80u);
    EXPECT_LT(blue & 0xFF, 0x60u);
    struct Case {
        float x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        {-10.0f, -7.37f, blue}, {4.0f, 7.37f, blue}, {10.0f, -7.30f, blue},   // the blue lines
        {-10.0f, 7.6f, white}, {-10.0f, 7.1f, white},                      // just off them
        {2.0f, 0.05f, red},                                                 // the centre line
        {-10.0f, 23.831f, red}, {10.0f, -23.831f, red},                     // the goal lines
        {-10.0f, 24.3f, white},
        {0.0f, 4.572f, blue}, {0.0f, 3.0f, white},                          // the centre circle
        {0.0f, 0.0f, blue},                                                 // its spot
        {5.938f, 18.375f, red}, {-5.938f, -18.375f, red},                   // end-zone spots
        {5.938f - 4.572f, 18.375f, red}, {5.938f + 4.572f, -18.375f, red},  // their circles
        {6.035f, -6.035f, red}, {-6.035f, 6.035f, red},                     // neutral-zone spots
        {0.0f, 23.0f, IceAt(ice, 0.0f, -23.0f)},                            // both creases alike
    };
    for (const Case& c : cases)
        EXPECT_EQ(IceAt(ice, c.x, c.y), c.colour) << c.x << ", " << c.y;
    // The crease is filled, neither ice nor line.
    const uint32_t crease = IceAt(ice, 0.0f, 23.0f);
    EXPECT_NE(crease, white);
    EXPECT_NE(crease, red);
    EXPECT_NE(crease, blue);
    EXPECT_EQ(IceAt(ice, 0.0f, 21.5f), white);   // beyond the crease's 1.83 m
}

TEST_F(ArenaTextures, SceneTexturesAreInTheStartUpTextures)
{
    Inventory* textures = Load("textures.ps2", "arenadisc_textures");
    ASSERT_NE(textures, nullptr);
    for (const char* name : {"icetest_01", "icetest_02", "scratch", "glassshimmer", "flare1", "glow", "helmetr"})
        EXPECT_NE(textures->FindTexture(name), nullptr) << name;
}

// The bench figures: seated players dressed in all six parts, the coach in
// what he is dressed with; placed on their benches they sit behind the
// boards and face the rink.
TEST(BenchFigures, CarryTheDressingMaterials)
{
    const std::set<std::string> six = {"face", "gloves", "stick", "jersey", "skates", "helmet"};
    for (const char* figure : {"bench01", "bench02", "bench03", "bench04", "bench_gp", "coach"}) {
        const StripFile f = Parse(DiscFile(std::string("player/bench/") + figure + ".BIN"));
        ASSERT_EQ(f.error, "") << figure;
        std::set<std::string> names(f.materials.begin(), f.materials.end());
        if (std::string(figure) == "coach")
            EXPECT_EQ(names, (std::set<std::string>{"face", "gloves", "jersey", "skates"}));
        else
            EXPECT_EQ(names, six) << figure;
        EXPECT_TRUE(f.flares.empty());
        EXPECT_FALSE(f.hasTriggers);
        float minY = 1e9f, maxY = -1e9f, minZ = 1e9f, faceY = 1e9f;
        for (const Strip& s : f.strips) {
            EXPECT_EQ(s.flags, 0u);
            for (const Vertex& v : s.vertices) {
                minY = std::fmin(minY, v.y);
                maxY = std::fmax(maxY, v.y);
                minZ = std::fmin(minZ, v.z);
                if (MaterialOf(f, s) == "face")
                    faceY = std::fmin(faceY, v.y);
            }
        }
        // Placed at x 12.65 (coaches 13.65) turned three quarters: local y
        // becomes world x. The boards' outer face is at 11.808.
        const float x = std::string(figure) == "coach" ? 13.65f : 12.65f;
        EXPECT_GT(x + minY, 11.808f) << figure;
        EXPECT_LT(x + maxY, 14.5f) << figure;   // short of the stands
        EXPECT_NEAR(minZ, -0.3f, 1e-6f) << figure;   // on the floor at z 0
        EXPECT_LT(faceY, 0.0f) << figure;       // facing -y: the rink
    }
}

} // namespace
