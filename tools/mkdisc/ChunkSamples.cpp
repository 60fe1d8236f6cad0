// Sample chunked asset files for the test disc: small, but each exercises its
// loaders with every sub-chunk they read.
#include "tools/mkdisc/ChunkSamples.h"

#include <cstring>

#include "bWare/inc/bStrings.h"

namespace {

// Both sizes are given as powers of two, so width and log2width cannot disagree. widthOver64 is
// rounded up to whole units of 64: log2w 4 gives a width of 16 and (16 + 63) / 64 = 1, while 7
// would give 128 and 2. The block count is stored as passed in, not worked out from the size.
DadiTextureData TextureHeader(int16_t format, int16_t log2w, int16_t log2h, int16_t blocks)
{
    DadiTextureData h;
    h.vramOver64 = -1;
    h.widthOver64 = static_cast<int16_t>(((1 << log2w) + 63) / 64);
    h.pixelFormat = format;
    h.width = static_cast<int16_t>(1 << log2w);
    h.height = static_cast<int16_t>(1 << log2h);
    h.log2width = log2w;
    h.log2height = log2h;
    h.sizeOver64 = blocks;
    return h;
}

// Deterministic bytes for pixel data.
Bytes Pixels(size_t n, uint32_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the same n and
        // seed give the same bytes on each run. The top byte is the one kept, since the low bits
        // of such a generator repeat after a short period. Seed 1 steps to 1015568748, which gives
        // 0x3C as the first byte.
        seed = seed * 1664525u + 1013904223u;
        b[i] = static_cast<uint8_t>(seed >> 24);
    }
    return b;
}

// The translation lies in elements 12 to 14, the last row of four.
std::array<float, 16> Identity(float tx, float ty, float tz)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
}

cSkeletonJointListCQ Key(int16_t i, int16_t j, int16_t k)
{
    return {i, j, k};
}

// The textures are written ahead of the materials that name them. WritePS2Texture pads by the
// writer's current offset, so a change to one texture can also change the padding of those after
// it.
Bytes MaterialsFile()
{
    ChunkWriter w;
    for (const SampleTexture& t : SampleTextures())
        WritePS2Texture(w, t.name, t.header, t.pixels);
    for (const MaterialDesc& m : SampleMaterials())
        WriteMaterial(w, m);
    return w.Finish();
}

Bytes GeometryFile()
{
    ChunkWriter w;
    WriteGeometry(w, SampleGeometry());
    WriteNamedPositions(w, SampleNamedPositions());
    // WriteSectorInfo may put a padding chunk in front of its own, depending on how many bytes the
    // two calls above have written.
    WriteSectorInfo(w, SampleSectorVertices(), SampleSectorFaces());
    WriteCameraFlashes(w, SampleCameraFlashes());
    // Five bytes, so WriteLight has to pad the payload to eight.
    WriteLight(w, Bytes{'l', 'i', 'g', 'h', 't'});
    return w.Finish();
}

Bytes MeshesFile()
{
    ChunkWriter w;
    WritePolySkel(w, SamplePolySkel());
    WriteMorphTarget(w, SampleMorphIndices(), SampleMorphOffsets());
    return w.Finish();
}

Bytes AnimFile()
{
    ChunkWriter w;
    WriteTree(w, SampleTree());
    WriteAnimation(w, SampleAnimation());
    // Kept in a variable because the stream block below must carry the same ID as the animation it
    // continues.
    AnimationDesc streamed = SampleStreamedAnimation();
    WriteAnimation(w, streamed);
    WriteStreamBlock(w, streamed.record.ID, SampleNextRotationKeys(), SampleNextTranslationKeys());
    return w.Finish();
}

Bytes CameraFile()
{
    ChunkWriter w;
    for (const CameraDesc& c : SampleCameras())
        WriteCamera(w, c);
    return w.Finish();
}

Bytes CrowdFile()
{
    ChunkWriter w;
    WriteCrowdSeats(w, SampleCrowd());
    return w.Finish();
}

Bytes ResourceFile()
{
    ChunkWriter w;
    // The three materials have ids 1, 2 and 3 in file order, so the ids that turn up after loading
    // tell how far the parse went.
    WriteMaterial(w, {1, "before", {}});
    // A container around the table: the parse ends inside it and at the top.
    w.Begin(0x80015000);
    WriteResourceTable(w, SampleResources());
    WriteMaterial(w, {2, "inner after", {}});
    w.End();
    WriteMaterial(w, {3, "after", {}});
    return w.Finish();
}

} // namespace

// The pixel bytes are sized by each header's own TextureSize, so a change of format or dimensions
// carries over to the data.
std::vector<SampleTexture> SampleTextures()
{
    DadiTextureData ice = TextureHeader(PSMT4, 4, 4, 1);
    DadiTextureData boards = TextureHeader(PSMCT32, 3, 3, 1);
    return {
        {"Ice_Main.PS2", ice, Pixels(ice.TextureSize(), 1)},
        {"boards.ps2", boards, Pixels(boards.TextureSize(), 2)},
    };
}

std::vector<MaterialDesc> SampleMaterials()
{
    return {
        {0x100, "ice", {{0, 1.0f, 0.5f, 0xFF808080, 0, "Ice_Main.PS2"}, {2, 0.25f, 2.0f, 0x80FFFFFF, 0, "boards.ps2"}}},
        // A texture link without its name keeps the id it gives.
        {0x200, "", {{1, 0.75f, 1.5f, 0x11223344, bStringHash("boards"), ""}}},
    };
}

// WriteGeometry copies the extents as given, so the box, centre and radius must be changed by hand
// along with the vertices. The box runs from the origin to (1, 1, 0.5), the 0.5 coming from the
// last vertex alone.
GeometryDesc SampleGeometry()
{
    GeometryDesc g;
    g.id = bStringHash("net_frame");
    g.name = "net_frame";
    g.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
    g.blend = {{0, 1.0f}, {2, 0.5f}, {3, 0.25f}};
    g.extents = true;
    g.boxMin = {0, 0, 0};
    g.boxMax = {1, 1, 0.5f};
    g.centre = {0.5f, 0.5f, 0.25f};
    // The distance from the centre to a corner of the box: sqrt(0.25 + 0.25 + 0.0625) = 0.75.
    g.radius = 0.75f;
    g.strips = {{4, 0, 7, 8, 0}, {3, 1, 9, 10, 1}};
    g.stripData = Pixels(64, 3);
    g.fixups = {{0, 44}, {2, 60}};
    return g;
}

// The two positions are a half turn apart round the origin: x and y both change sign.
std::vector<NamedGeoPos> SampleNamedPositions()
{
    NamedGeoPos home = {{1.5f, -27.0f, 0.0f, 0.0f}, bStringHash("home_goal"), {}};
    NamedGeoPos away = {{-1.5f, 27.0f, 0.0f, 0.0f}, bStringHash("away_goal"), {}};
    return {home, away};
}

std::vector<VisableVertex> SampleSectorVertices()
{
    std::vector<VisableVertex> v;
    for (int i = 0; i < 3; ++i)
        v.push_back({{static_cast<float>(i), 2.0f, 3.0f, 0.0f}, i + 1, {}});
    return v;
}

std::vector<VisableFace> SampleSectorFaces()
{
    VisableFace first = {{0, 1, 2}, 5};
    // The empty braces zero the first member, so this face differs from the first in both members.
    VisableFace second = {{}, 6};
    return {first, second};
}

Bytes SampleCameraFlashes()
{
    // WriteCameraFlashes adds no padding, so the length should stay a multiple of 4 to keep the
    // next chunk aligned; 48 is.
    return Pixels(48, 4);
}

// Two packets of four vertices each, differing in Vert[2], which holds the packet number. Both
// have the same two clusters, one for each material.
PolySkelDesc SamplePolySkel()
{
    PolySkelDesc mesh;
    mesh.name = "player_low";
    _MatEntryRecord skin = {};
    std::strcpy(skin.szMatName, "Skin");
    _MatEntryRecord jersey = {};
    jersey.Flags = 2;
    std::strcpy(jersey.szMatName, "Jersey");
    mesh.materials = {skin, jersey};
    mesh.joints = {Identity(0, 0, 0), Identity(0, 0, 1), Identity(0, 0.5f, 1)};
    mesh.jointIndex = {0, 3, 7};
    for (int p = 0; p < 2; ++p) {
        PolySkelPacketDesc packet;
        for (int v = 0; v < 4; ++v) {
            _SkelVertex4 vertex = {};
            vertex.Vert[0] = static_cast<float>(v);
            vertex.Vert[2] = static_cast<float>(p);
            // Vertices 0 to 3 get the values 0, 3, 6 and 0.
            vertex.BoneIndex[0] = static_cast<int8_t>(3 * (v % 3));
            // The largest value a signed 16-bit number can hold.
            vertex.Weight[0] = 32767;
            vertex.uv[0] = 0.25f * v;
            packet.vertices.push_back(vertex);
        }
        // The first number of a cluster is its index into mesh.materials. The second cluster has
        // an odd count of indices, 6 bytes, so WritePolySkel must pad its buffer to 8.
        packet.clusters = {{0, {0, 1, 2, 3}}, {1, {3, 2, 1}}};
        mesh.packets.push_back(packet);
    }
    return mesh;
}

// Goes with SampleMorphOffsets entry by entry. WriteMorphTarget stores only the count of this
// list, so the two must stay equally long.
std::vector<int16_t> SampleMorphIndices()
{
    return {4, 9, 17};
}

std::vector<std::array<float, 3>> SampleMorphOffsets()
{
    return {{0.01f, 0, 0}, {0, -0.02f, 0}, {0, 0, 0.03f}};
}

TreeDesc SampleTree()
{
    TreeDesc tree;
    // WriteTree copies the record as raw memory, so it is zeroed first: fields not set below, and
    // any padding, are then the same in each build. NumNodes is left at zero here because
    // WriteTree fills it in.
    std::memset(&tree.record, 0, sizeof tree.record);
    tree.record.ID = bStringHash("skater");
    tree.record.NumVertList = 6;
    tree.record.NumBlendVertices = 2;
    tree.transformedVertices = Pixels(96, 5);
    const char* names[] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine"};
    const float translations[][3] = {{0, 0, 1000}, {0, 0, 25}, {10, -20, 120}};
    for (int n = 0; n < 3; ++n) {
        cTreeNodeESRecord node;
        std::memset(&node, 0, sizeof node);
        // The ID is the hash of the name; the name itself is not stored.
        node.ID = bStringHash(names[n]);
        // Node 0 alone has the extra bit 0x10.
        node.FLAGS = n == 0 ? 0x50 : 0x40;
        std::memcpy(node.TRANS, translations[n], sizeof node.TRANS);
        node.TRANSW = 1.0f;
        node.ROTQ_ijkr[0] = 0.5f;
        node.ROTQ_ijkr[1] = -0.5f;
        node.ROTQ_ijkr[2] = 0.25f;
        node.ROTQ_ijkr[3] = 0.625f;
        node.NodeNumGeo = static_cast<uint32_t>(n);
        std::array<float, 16> m = Identity(1.0f * n, 0, 0);
        std::memcpy(node.MatrixNodeES, m.data(), sizeof node.MatrixNodeES);
        std::memcpy(node.PreScaleNodeES, m.data(), sizeof node.PreScaleNodeES);
        tree.nodes.push_back(node);
    }
    // One list for each node. The empty middle one gives counts of 2, 0 and 3, so the third node's
    // indices start at entry 2 of the joined list.
    tree.indexLists = {{0, 1}, {}, {2, 3, 4}};
    return tree;
}

AnimationDesc SampleAnimation()
{
    AnimationDesc a;
    std::memset(&a.record, 0, sizeof a.record);
    a.record.ID = bStringHash("skate_forward");
    a.record.IntervalEnd = 3.0f;
    // The same hash that SampleTree uses as its ID; the two strings must be changed together.
    a.record.JointDataFormat = bStringHash("skater");
    a.name = "Skate_Forward.ani";
    a.handy = true;
    a.handyLeft = {{0.0f, 1}, {2.0f, 0}};
    a.handyRight = {{1.0f, 1}};
    a.channels = true;
    a.channelList = {{7, {{0.0f, 1, 2, 3}, {2.0f, 4, 5, 6}}}, {9, {{1.0f, 7, 8, 9}}}};
    // The joints have 4, 1 and 4 rotation keys but 4, 1 and 1 translation keys, so the two kinds
    // of count cannot be swapped unnoticed.
    a.rotationKeys = {
        {Key(0, 0, 0), Key(0x1000, 0, 0), Key(0x100, 0x200, 0x300), Key(0x7FF, 0x800, 0)},
        {Key(0x0123, 0x0456, 0x0789)},
        {Key(1, 2, 3), Key(4, 5, 6), Key(7, 8, 9), Key(10, 11, 12)},
    };
    a.translationKeys = {
        {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}},
        {{0, 0, 0.5f}},
        {{1, 2, 3}},
    };
    // Three 16-bit values take 6 bytes, which makes WriteAnimation add padding after them. Counted
    // modulo 65536, the step from 65000 to 500 is a short one of 1036.
    a.rootRotation = {65000, 500, 1000};
    a.rootTranslation = {{0, 0}, {0.5f, 0}, {1.0f, 0.25f}, {1.5f, 0.5f}};
    return a;
}

// Two joints with three keys each, as KeysPerChunk says. The later keys come from
// SampleNextRotationKeys and SampleNextTranslationKeys, whose joints must stand in the same order.
AnimationDesc SampleStreamedAnimation()
{
    AnimationDesc a;
    std::memset(&a.record, 0, sizeof a.record);
    a.record.ID = bStringHash("nis_player01");
    a.record.IntervalEnd = 5.0f;
    // The value 1 makes WriteAnimation write the two extra tables for the next block.
    a.record.Streamed = 1;
    a.record.KeysPerChunk = 3;
    a.record.Locked = 1;
    a.name = "NISPlayer01";
    a.rotationKeys = {{Key(1, 1, 1), Key(2, 2, 2), Key(3, 3, 3)}, {Key(4, 4, 4), Key(5, 5, 5), Key(6, 6, 6)}};
    a.translationKeys = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}};
    return a;
}

std::vector<std::vector<cSkeletonJointListCQ>> SampleNextRotationKeys()
{
    return {{Key(7, 7, 7), Key(8, 8, 8), Key(9, 9, 9)}, {Key(10, 10, 10), Key(11, 11, 11), Key(12, 12, 12)}};
}

std::vector<std::vector<std::array<float, 3>>> SampleNextTranslationKeys()
{
    // Carries on where the first block stops: joint 0 goes from x = 2 to 3, joint 1 from y = 2 to
    // 3. Over both blocks each joint has six keys, 0 to 5, and the record's IntervalEnd is 5.
    return {{{3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, {{0, 3, 0}, {0, 4, 0}, {0, 5, 0}}};
}

std::vector<CameraDesc> SampleCameras()
{
    CameraKey a = {{0, -20, 5}, {1, 0, 0, 0}, 2000, 1500, 12000};
    CameraKey b = {{1, -19, 5}, {0.5f, 0.5f, 0.5f, 0.5f}, 2100, 1600, 11000};
    // The first camera ends on the key it starts with; the second has a single key, and so nothing
    // to interpolate between.
    return {
        {1.0f, "Camera01.max", {a, b, a}},
        {2.0f, "FightCam", {b}},
    };
}

CrowdDesc SampleCrowd()
{
    CrowdDesc c;
    c.numHelpers = 0;
    // WriteCrowdSeats stores this number as it stands and does not look into the path bytes, so it
    // must be kept in step with what is appended to c.paths below.
    c.numPaths = 1;
    c.people = {{1000, 2000, 500, 90, 1, -1}, {-1000, 2500, 3500, 270, 2, 0}, {0, -30000, 4000, 0, 3, -1}};
    PutU32(c.paths, 2);            // a path: key-frame count, then its keys
    PutF32(c.paths, 0.0f);
    PutF32(c.paths, 1.0f);
    return c;
}

// With three records the data starts 4 + 48 = 52 bytes into the payload, and the stored offsets
// are 44, 84 and 92. The last resource has no bytes: its size is 0 and its offset is the end of
// the data.
std::vector<ResourceDesc> SampleResources()
{
    Bytes text;
    PutString(text, "FACEOFF");
    return {
        {bStringHash("title.tga"), eRES_IMAGE, Pixels(40, 6)},
        {bStringHash("faceoff"), eRES_TEXT, text},
        {bStringHash("empty"), eRES_RECT, {}},
    };
}

std::vector<ChunkSampleFile> ChunkSampleFiles()
{
    return {
        {"samples/materials.bin", MaterialsFile()},
        {"samples/geometry.bin", GeometryFile()},
        {"samples/meshes.bin", MeshesFile()},
        {"samples/anim.bin", AnimFile()},
        {"samples/camera.bin", CameraFile()},
        {"samples/crowd.bin", CrowdFile()},
        {"samples/restable.bin", ResourceFile()},
    };
}

void AddChunkSamples(DiscBuilder& disc)
{
    // The loop keeps the returned vector alive until it ends, and the reference is not const so
    // that the data can be moved out rather than copied.
    for (ChunkSampleFile& file : ChunkSampleFiles())
        disc.Add(file.path, std::move(file.data));
}
