// Reading ".SLD" rigid models: hand-made byte fixtures written from the file
// layout (not through the disc writer), the chain, the bounding values, the
// clamp and wide flags, the two light modes, and damaged files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/src/stadium/Stadium.h"
#include "tests/common/LittleEndian.h"

namespace {

using testbytes::Bytes;
using testbytes::F32;
using testbytes::U32;

// f with its low byte replaced: how the files carry colours in s, t and q.
void F32Low(Bytes& b, float f, uint8_t low)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(b, (u & ~0xFFu) | low);
}

void Name(Bytes& b, const char* name)
{
    char field[40] = {};
    std::strncpy(field, name, 39);
    b.insert(b.end(), field, field + 40);
}

struct V {
    float x, y, z;
    uint32_t flags;
    float s, t;
    uint8_t r, g, bl;
};

void Cluster(Bytes& b, uint32_t material, const std::vector<V>& verts)
{
    U32(b, material);
    U32(b, static_cast<uint32_t>(verts.size()));
    for (const V& v : verts) {
        F32(b, v.x);
        F32(b, v.y);
        F32(b, v.z);
        U32(b, v.flags);
    }
    for (const V& v : verts) {
        F32Low(b, v.s, v.r);
        F32Low(b, v.t, v.g);
        F32Low(b, 1.0f, v.bl);
        U32(b, 0x1234FFu);   // alpha byte 0xFF: the reader forces 128
    }
    for (size_t i = 0; i < verts.size(); ++i) {
        F32(b, 0.0f);
        F32(b, 0.0f);
        F32(b, 1.0f);
        F32(b, 0.0f);
    }
}

// A block from its objects' bytes: header with the size filled in at the end.
Bytes Block(uint32_t objects, const Bytes& body, const std::vector<const char*>& textures)
{
    Bytes b;
    U32(b, 0xDEADF00Du);
    U32(b, 0);
    U32(b, objects);
    b.insert(b.end(), body.begin(), body.end());
    U32(b, static_cast<uint32_t>(textures.size()));
    for (const char* t : textures)
        Name(b, t);
    const uint32_t size = static_cast<uint32_t>(b.size());
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}

const std::vector<V> kTriangle = {{-1, 0, 0, 0xFFFF, 0.0f, 0.0f, 10, 20, 30},
                                  {1, 0, 0, 0x7FFF, 1.0f, 0.0f, 40, 50, 60},
                                  {0, 2, 3, 0x0001, 0.5f, 1.0f, 70, 80, 90}};

// One object "Puck" of two clusters, materials 1 then 0, and a second object
// "Lid" of one cluster, material 0; textures "first", "second".
Bytes TwoObjectBlock()
{
    Bytes body;
    Name(body, "Puck");
    U32(body, 2);
    Cluster(body, 1, kTriangle);
    Cluster(body, 0, kTriangle);
    Name(body, "Lid");
    U32(body, 1);
    Cluster(body, 0, {{-30, 0, 0, 0, 2.0f, 0.5f, 1, 2, 3}, {30, 0, 0, 0, 2.0f, 0.5f, 1, 2, 3},
                      {0, 1, 0, 0, 1.02f, 0.5f, 1, 2, 3}});
    return Block(2, body, {"first", "second"});
}

struct Model {
    geomSOLID* first;
    explicit Model(Bytes b, eSLD_LIGHT_MODE mode = LM_DIRECTIONAL)
        : first(loadSOLIDSFromBuffer(b.data(), static_cast<int>(b.size()), mode, "fixture.sld"))
    {
    }
    ~Model() { removeSOLID(first); }
};

uint32_t Word(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(SldLoader, ReadsObjectsClustersAndBounds)
{
    Model m(TwoObjectBlock());
    ASSERT_NE(m.first, nullptr);
    EXPECT_EQ(GetNumSOLID(m.first), 2);
    geomSOLID* puck = m.first;
    EXPECT_STREQ(puck->meshName, "Puck");
    EXPECT_EQ(puck->numClusters, 2);
    EXPECT_EQ(puck->materialIndex[0], 1);
    EXPECT_EQ(puck->materialIndex[1], 0);
    EXPECT_EQ(puck->numVerts[0], 3);
    EXPECT_EQ(puck->uFlags, geomSOLID::LOADED);

    // Only bit 15 survives on the first two vertices; later ones keep all.
    EXPECT_EQ(puck->xyzwP[0][0].w, 0x8000u);
    EXPECT_EQ(puck->xyzwP[0][1].w, 0u);
    EXPECT_EQ(puck->xyzwP[0][2].w, 1u);
    EXPECT_EQ(puck->xyzwP[0][2].z, 3.0f);
    // Alpha forced to 128, the rest of the word kept.
    EXPECT_EQ(puck->stqrgbaP[0][0].w, 0x123480u);
    EXPECT_EQ(Word(puck->stqrgbaP[0][1].x) & 0xFF, 40u);
    EXPECT_EQ(puck->normalP[0][0].z, 1.0f);

    EXPECT_EQ(puck->vMin.x, -1.0f);
    EXPECT_EQ(puck->vMax.y, 2.0f);
    EXPECT_EQ(puck->vMax.z, 3.0f);
    EXPECT_EQ(puck->radius, 3.0f);
    EXPECT_EQ(puck->vAltCenter.y, 1.0f);
    EXPECT_FLOAT_EQ(puck->fAltRadius, std::sqrt(1.0f + 1.0f + 2.25f));

    // Names in ascending material order, not cluster order.
    EXPECT_STREQ(puck->nameList[0], "first");
    EXPECT_STREQ(puck->nameList[1], "second");
    EXPECT_STREQ(puck->next->nameList[0], "first");
    EXPECT_EQ(puck->next->next, nullptr);
}

TEST(SldLoader, WideAndClampFlags)
{
    Model m(TwoObjectBlock());
    ASSERT_NE(m.first, nullptr);
    geomSOLID* lid = m.first->next;
    // x from -30 to 30: wide. The last vertex (s 1.02, t 0.5) decides the
    // clamp although the earlier ones lie outside.
    EXPECT_TRUE(lid->uFlags & geomSOLID::WIDE);
    EXPECT_EQ(lid->clamp[0], 1);
    EXPECT_FALSE(m.first->uFlags & geomSOLID::WIDE);

    const struct {
        float x, s;
        bool wide;
        uint8_t clamp;
    } cases[] = {{20.0f, 0.5f, false, 1}, {25.5f, 1.04f, true, 0}, {30.0f, -0.03f, true, 1}, {10.0f, -0.04f, false, 0}};
    for (const auto& c : cases) {
        Bytes body;
        Name(body, "o");
        U32(body, 1);
        Cluster(body, 0, {{-c.x, 0, 0, 0, 5.0f, 5.0f, 0, 0, 0}, {c.x, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0},
                          {0, 1, 0, 0, c.s, 0.5f, 0, 0, 0}});
        Model one(Block(1, body, {"t"}));
        ASSERT_NE(one.first, nullptr);
        EXPECT_EQ((one.first->uFlags & geomSOLID::WIDE) != 0, c.wide) << c.x;
        EXPECT_EQ(one.first->clamp[0], c.clamp) << c.s;
    }
}

TEST(SldLoader, TwoBlocksMakeOneChainInFileOrder)
{
    Bytes file = TwoObjectBlock();
    Bytes body;
    Name(body, "Third");
    U32(body, 1);
    Cluster(body, 0, kTriangle);
    Bytes second = Block(1, body, {"third"});
    file.insert(file.end(), second.begin(), second.end());
    // Anything after the last block that is not the magic ends the reading.
    U32(file, 0x12345678u);

    Model m(file);
    ASSERT_EQ(GetNumSOLID(m.first), 3);
    EXPECT_STREQ(m.first->meshName, "Puck");
    EXPECT_STREQ(m.first->next->meshName, "Lid");
    EXPECT_STREQ(m.first->next->next->meshName, "Third");
    EXPECT_STREQ(m.first->next->next->nameList[0], "third");
}

TEST(SldLoader, AmbientModeColoursTheNormalSlotAndReadsTheSameBytes)
{
    Model lit(TwoObjectBlock(), LM_DIRECTIONAL);
    Model amb(TwoObjectBlock(), LM_AMBIENT);
    ASSERT_NE(amb.first, nullptr);
    ASSERT_EQ(GetNumSOLID(amb.first), 2);
    geomSOLID* o = amb.first;
    EXPECT_TRUE(o->uFlags & geomSOLID::AMBIENT);
    EXPECT_EQ(o->normalP[0][1].x, 40.0f);
    EXPECT_EQ(o->normalP[0][1].y, 50.0f);
    EXPECT_EQ(o->normalP[0][1].z, 60.0f);
    EXPECT_EQ(o->normalP[0][1].w, 0x3F800080u);
    // The normals were skipped, not taken as the next cluster: everything
    // after reads alike in both modes.
    EXPECT_EQ(std::memcmp(o->next->xyzwP[0], lit.first->next->xyzwP[0], 3 * 16), 0);
    EXPECT_EQ(std::memcmp(o->xyzwP[1], lit.first->xyzwP[1], 3 * 16), 0);
}

TEST(SldLoader, FindsObjectsByNameIgnoringCase)
{
    Model m(TwoObjectBlock());
    EXPECT_EQ(GetSOLIDObject(m.first, "lid"), m.first->next);
    EXPECT_EQ(GetSOLIDObject(m.first, "PUCK"), m.first);
    EXPECT_EQ(GetSOLIDObject(m.first, "net"), nullptr);
    EXPECT_EQ(GetSOLIDObject(nullptr, "puck"), nullptr);
    EXPECT_EQ(GetNumSOLID(nullptr), 0);

    setSOLIDinvNameall(m.first, "textures");
    EXPECT_STREQ(m.first->invName, "textures");
    EXPECT_STREQ(m.first->next->invName, "textures");
}

TEST(SldLoader, DamagedFilesAreRefused)
{
    const Bytes good = TwoObjectBlock();
    auto withWord = [&](size_t at, uint32_t v) {
        Bytes b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // Offsets into the fixture: header 12, object name 40, cluster count at
    // 52, first cluster's material at 56 and vertex count at 60.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"no magic", withWord(0, 0xDEADBEEFu)},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 10)},
        {"cut inside a cluster", Bytes(good.begin(), good.begin() + 200)},
        {"cut before the names", Bytes(good.begin(), good.end() - 41)},
        {"block size past the file", withWord(4, static_cast<uint32_t>(good.size() + 4))},
        {"block size below its header", withWord(4, 8)},
        {"object count too large", withWord(8, 1000000)},
        {"cluster count too large", withWord(52, 0x40000000u)},
        {"vertex count too large", withWord(60, 0x10000000u)},
        {"vertex count wrapping", withWord(60, 0xFFFFFFFFu)},
        {"name count too large", withWord(good.size() - 84, 3)},
    };
    for (const auto& c : cases) {
        Model m(c.bytes);
        EXPECT_EQ(m.first, nullptr) << c.what;
    }
    // A block size smaller than the block's contents cuts the block.
    Model shortBlock(withWord(4, static_cast<uint32_t>(good.size() - 4)));
    EXPECT_EQ(shortBlock.first, nullptr);
    EXPECT_EQ(loadSOLIDSFromBuffer(nullptr, 0, LM_DIRECTIONAL), nullptr);
}

TEST(SldLoader, MissingFileGivesNull)
{
    EXPECT_EQ(loadSOLID("models\\nosuch.SLD", 0, LM_DIRECTIONAL), nullptr);
}

TEST(SldLoader, EveryCutAndEveryBadWordIsSafe)
{
    Bytes file = TwoObjectBlock();
    const size_t firstBlock = file.size();
    Bytes body;
    Name(body, "Third");
    U32(body, 1);
    Cluster(body, 0, kTriangle);
    Bytes second = Block(1, body, {"third"});
    file.insert(file.end(), second.begin(), second.end());

    // A file cut anywhere but at a block's end is refused whole; fewer than
    // four bytes after a block are no magic, so reading stops there.
    for (size_t length = 0; length < file.size(); ++length) {
        Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        Model m(cut);
        if (length >= firstBlock && length < firstBlock + 4)
            EXPECT_EQ(GetNumSOLID(m.first), 2);
        else
            EXPECT_EQ(m.first, nullptr) << length;
    }
    // Any one word made huge, negative or zero: refused or read within the
    // file, never past it.
    for (size_t at = 0; at + 4 <= file.size(); at += 4)
        for (uint32_t v : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0u, 1000u}) {
            Bytes bad = file;
            std::memcpy(bad.data() + at, &v, 4);
            Model m(bad);
            for (geomSOLID* o = m.first; o; o = o->next)
                for (int c = 0; c < o->numClusters; ++c)
                    EXPECT_LE(static_cast<size_t>(o->numVerts[c]) * 48, bad.size());
        }
}

// The arena's two texture tables as the arena's set-up leaves them, put in
// place for one test and taken away after it.
class ArenaTextureTables {
public:
    ArenaTextureTables(std::vector<std::string> materials, std::vector<uint64_t> words,
                       std::vector<std::pair<std::string, uint64_t>> others)
        : saved(StadiumGEOMETRY), names(materials.size()), tex0(std::move(words))
    {
        for (size_t m = 0; m < materials.size(); ++m)
            std::memcpy(names[m].field, materials[m].data(), std::min(materials[m].size(), sizeof names[m].field));
        StadiumGEOMETRY = {};
        StadiumGEOMETRY.numMaterials = static_cast<int>(names.size());
        StadiumGEOMETRY.nameList = reinterpret_cast<char (*)[STRIP_NAME_BYTES]>(names.data());
        StadiumGEOMETRY.tex0List = tex0.data();
        ClearOtherTextures();
        for (const auto& [name, word] : others) {
            std::memset(Othernames[numOthers], 0, sizeof Othernames[numOthers]);
            std::memcpy(Othernames[numOthers], name.data(), std::min(name.size(), sizeof Othernames[numOthers]));
            OthersPTEX[numOthers++] = word;
        }
    }
    ~ArenaTextureTables()
    {
        ClearOtherTextures();
        StadiumGEOMETRY = saved;
    }

private:
    struct Field {
        char field[STRIP_NAME_BYTES] = {};
    };
    geoStripStruct saved;
    std::vector<Field> names;
    std::vector<uint64_t> tex0;
};

// One object per texture name, each of one cluster using it, chained in
// the order given.
Bytes OneClusterObjects(const std::vector<const char*>& textures)
{
    Bytes body;
    for (uint32_t t = 0; t < textures.size(); ++t) {
        Name(body, "Prop");
        U32(body, 1);
        Cluster(body, t, kTriangle);
    }
    return Block(static_cast<uint32_t>(textures.size()), body, textures);
}

TEST(SldArenaTextures, ClustersTakeTheArenasWordsByNameAndItsOtherTexturesWin)
{
    // 39 characters: the longest name both fields hold with a terminator;
    // 30 characters fill an other texture's field with none.
    const std::string long39(39, 'q');
    const std::string long30 = "abcdefghijklmnopqrstuvwxyz0123";
    const std::string long31 = long30 + "4";
    ArenaTextureTables tables({"boards", "Banner_Home", "glow", long39}, {0x1001, 0x1002, 0x1003, 0x1004},
                              {{"GLOW", 0x2001}, {"jumbo", 0x2002}, {long30, 0x2003}});
    struct Case {
        std::string texture;
        uint64_t want;   // 0x77: left as it was
    };
    const Case cases[] = {
        {"boards", 0x1001},       // the arena geometry's
        {"BANNER_home", 0x1002},  // in another case
        {"glow", 0x2001},         // in both tables: the other texture's word
        {"Jumbo", 0x2002},        // only an other texture
        {"board", 0x77},          // a name that is only the start of one
        {"boardsX", 0x77},        // one that runs on
        {"nowhere", 0x77},
        {long39, 0x1004},
        {long30, 0x2003},         // the whole field, no terminator
        {long31, 0x77},           // longer than the field holds
    };
    std::vector<const char*> names;
    for (const Case& c : cases)
        names.push_back(c.texture.c_str());
    Model m(OneClusterObjects(names));
    ASSERT_EQ(GetNumSOLID(m.first), static_cast<int>(std::size(cases)));
    for (geomSOLID* o = m.first; o; o = o->next)
        o->psxTEX[0] = 0x77;
    // The whole chain, through every object.
    getSOLIDtextures(m.first);
    const geomSOLID* o = m.first;
    for (const Case& c : cases) {
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->nameList[0], c.texture.c_str());
        EXPECT_EQ(o->psxTEX[0], c.want) << c.texture;
        EXPECT_EQ(o->arTEX[0], nullptr) << c.texture;
        o = o->next;
    }
}

TEST(SldArenaTextures, OneObjectAloneAndNoArenaLeaveTheRestAlone)
{
    Model m(OneClusterObjects({"boards", "boards"}));
    ASSERT_EQ(GetNumSOLID(m.first), 2);
    {
        ArenaTextureTables tables({"boards"}, {0x1001}, {});
        getSOLIDtextures2(m.first);
        EXPECT_EQ(m.first->psxTEX[0], 0x1001u);
        EXPECT_EQ(m.first->next->psxTEX[0], 0u) << "only the object given";
    }
    // Without an arena (no geometry, no other textures) nothing is found.
    ArenaTextureTables none({}, {}, {});
    StadiumGEOMETRY.nameList = nullptr;
    StadiumGEOMETRY.tex0List = nullptr;
    getSOLIDtextures(m.first);
    EXPECT_EQ(m.first->psxTEX[0], 0x1001u);
    EXPECT_EQ(m.first->next->psxTEX[0], 0u);
    getSOLIDtextures(nullptr);
}

} // namespace
