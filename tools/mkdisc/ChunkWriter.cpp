/*
 * Turns descriptions of assets into a stream of nested chunks, each an id word, a size word and a
 * payload. ChunkWriter holds one growing buffer and a stack of the chunks still open: Begin leaves
 * the size at zero, and End fills it in once the contents are known. The Write functions mostly
 * gather a payload in a local buffer and pass it to Leaf, taking most counts from the lists rather
 * than from the caller's record. Padding of payloads is their job, as Leaf adds none. A few also
 * align to the absolute offset in the stream, so their output depends on what was written before.
 */
#include "tools/mkdisc/ChunkWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Appends a stored record as it lies in memory: the records are plain
// little-endian data with their sizes asserted.
template <class T>
void PutRecord(Bytes& b, const T& record)
{
    // The whole object is copied, padding bytes included, so a caller must have set or zeroed all
    // of it for the output to be repeatable. A type holding pointers or containers must not be
    // passed.
    PutBytes(b, &record, sizeof record);
}

void PutVector(Bytes& b, const std::array<float, 3>& v)
{
    for (float f : v)
        PutF32(b, f);
}

// x, y, z and the pad word of a stored vector.
void PutVector4(Bytes& b, const std::array<float, 3>& v)
{
    PutVector(b, v);
    PutF32(b, 0.0f);
}

// Writes one zero word for each entry: the file holds only the room for the table, not its
// contents.
void PutTable(Bytes& b, size_t entries)
{
    for (size_t i = 0; i < entries; ++i)
        PutU32(b, 0);
}

} // namespace

void ChunkWriter::Begin(uint32_t id)
{
    PutU32(bytes, id);
    // Taken after the id and before the size word, so it is the offset of the size word itself,
    // which End needs. An offset stays good when the buffer grows and moves; a pointer would not.
    open.push_back(bytes.size());
    PutU32(bytes, 0);
}

// Closes the chunk opened last. Its size leaves out its own 8-byte header but takes in nested
// chunks with their headers. For a 4-byte payload at the start of the buffer, the size word is at
// 4 and the buffer ends at 12, so the size is 12 - 4 - 4 = 4.
void ChunkWriter::End()
{
    if (open.empty()) {
        std::fprintf(stderr, "mkdisc: ChunkWriter::End without Begin\n");
        std::abort();
    }
    size_t sizeAt = open.back();
    open.pop_back();
    uint32_t size = static_cast<uint32_t>(bytes.size() - sizeAt - 4);
    // Written byte by byte, lowest first, so the result does not depend on the byte order of the
    // machine running the tool.
    for (int i = 0; i < 4; ++i)
        bytes[sizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
}

// The size is that of the payload exactly, with no rounding. A payload whose length is not a
// multiple of 4 leaves the next chunk header unaligned, unless the caller pads it or calls Pad
// afterwards.
void ChunkWriter::Leaf(uint32_t id, const Bytes& payload)
{
    Begin(id);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    End();
}

void ChunkWriter::Pad(uint32_t alignment)
{
    // The next payload starts 8 bytes after the end of the padding chunk,
    // which itself takes 8 bytes of header.
    if ((bytes.size() + 8) % alignment == 0)
        return;
    // With 20 bytes written and an alignment of 8, extra is (8 - 36 % 8) % 8 = 4: the padding
    // chunk ends at 32 and the next payload starts at 40. The outer remainder turns a full step
    // into 0, which leaves a padding chunk with a header only. Pad must come directly before the
    // chunk it is meant for, since anything written between them shifts the payload.
    size_t extra = (alignment - (bytes.size() + 16) % alignment) % alignment;
    Leaf(CHUNK_PAD, Bytes(extra, 0));
}

// Stops the tool if a chunk is still open, as its size word would still be zero. The result is a
// copy; the writer keeps its bytes.
Bytes ChunkWriter::Finish()
{
    if (!open.empty()) {
        std::fprintf(stderr, "mkdisc: ChunkWriter::Finish with %zu open chunks\n", open.size());
        std::abort();
    }
    return bytes;
}

Bytes PaddedString(const std::string& s)
{
    Bytes b;
    PutString(b, s);
    PutAlign(b, 4);
    return b;
}

// Records and data go into separate buffers, because all the records must come before the first
// data byte. Each offset is worked out from the data gathered so far.
void WriteResourceTable(ChunkWriter& w, const std::vector<ResourceDesc>& resources)
{
    // Data offsets count from 16 bytes past the header: 4 bytes into the
    // first record.
    Bytes payload;
    PutU32(payload, static_cast<uint32_t>(resources.size()));
    // Where the data starts in the payload: after the count word and the 16-byte records.
    size_t dataAt = 4 + 16 * resources.size();
    Bytes data;
    for (const ResourceDesc& r : resources) {
        // The base of the offsets is 16 bytes past the start of the header, which is 8 bytes into
        // the payload, hence the 8 taken off. One record puts the data at 4 + 16 = 20, stored as
        // 12. The size stored is the true one, without the padding added below.
        tResItemRecord record = {r.hash, r.type, static_cast<uint32_t>(dataAt + data.size() - 8),
                                 static_cast<int32_t>(r.data.size())};
        PutRecord(payload, record);
        PutBytes(data, r.data.data(), r.data.size());
        PutAlign(data, 4);
    }
    PutBytes(payload, data.data(), data.size());
    w.Leaf(BCHUNK_RES_TABLE, payload);
}

// Each property is a chunk of its own inside the material, and each texture map is a nested
// container. Empty names are left out altogether, so an unnamed material is known only by its id.
// A map without a name takes 68 bytes: an 8-byte header and five chunks of 12.
void WriteMaterial(ChunkWriter& w, const MaterialDesc& material)
{
    w.Begin(BCHUNK_MATERIAL);
    Bytes id;
    PutU32(id, material.id);
    w.Leaf(BCHUNK_MATERIAL_ID, id);
    if (!material.name.empty())
        w.Leaf(BCHUNK_MATERIAL_NAME, PaddedString(material.name));
    for (const TextureMapDesc& map : material.maps) {
        w.Begin(BCHUNK_TEXTURE);
        Bytes word;
        PutU32(word, static_cast<uint32_t>(map.type));
        w.Leaf(BCHUNK_TEXTURE_TYPE, word);
        // The buffer is used again for each property, so it must be emptied first or the next
        // chunk would also carry the earlier words.
        word.clear();
        PutF32(word, map.amount);
        w.Leaf(BCHUNK_TEXTURE_AMOUNT, word);
        word.clear();
        PutF32(word, map.value);
        w.Leaf(BCHUNK_TEXTURE_VALUE, word);
        word.clear();
        PutU32(word, map.colour);
        w.Leaf(BCHUNK_TEXTURE_COLOUR, word);
        word.clear();
        PutU32(word, map.textID);
        w.Leaf(BCHUNK_TEXTURE_ID, word);
        if (!map.name.empty())
            w.Leaf(BCHUNK_TEXTURE_NAME, PaddedString(map.name));
        w.End();
    }
    w.End();
}

// The vertex list is written even when empty; the blend list, extents and strips appear only when
// there is something to put in them.
void WriteGeometry(ChunkWriter& w, const GeometryDesc& geometry)
{
    w.Begin(HCHUNK_BGEOM);
    Bytes data;
    PutU32(data, geometry.id);
    Bytes name = PaddedString(geometry.name);
    PutBytes(data, name.data(), name.size());
    w.Leaf(HCHUNK_BGEOM_DATA, data);

    Bytes vertices;
    for (const auto& v : geometry.vertices)
        PutVector(vertices, v);
    // Holds no count: the number of vertices follows from the chunk size at 12 bytes each, so four
    // vertices make 48.
    w.Leaf(HCHUNK_BGEOM_VLIST, vertices);

    if (!geometry.blend.empty()) {
        Bytes blend;
        PutU32(blend, static_cast<uint32_t>(geometry.blend.size()));
        for (const BlendedVertex& b : geometry.blend)
            PutRecord(blend, b);
        w.Leaf(HCHUNK_BGEOM_LLIST, blend);
    }
    if (geometry.extents) {
        Bytes extents;
        PutVector4(extents, geometry.boxMin);
        PutVector4(extents, geometry.boxMax);
        PutVector4(extents, geometry.centre);
        PutF32(extents, geometry.radius);
        w.Leaf(HCHUNK_BGEOM_EXTENTS, extents);
    }
    if (!geometry.strips.empty()) {
        Bytes strips;
        PutU32(strips, static_cast<uint32_t>(geometry.strips.size()));
        for (const DCStrip& s : geometry.strips)
            PutRecord(strips, s);
        // The strip data follows the last strip record directly, with no padding between them.
        PutBytes(strips, geometry.stripData.data(), geometry.stripData.size());
        PutAlign(strips, 4);
        w.Leaf(HCHUNK_DC_GEO, strips);
        // Nested in the test for strips, so fixups given without strips are not written.
        if (!geometry.fixups.empty()) {
            Bytes fixups;
            for (const ULong2& f : geometry.fixups)
                PutRecord(fixups, f);
            w.Leaf(HCHUNK_DC_GEO_VFIXTBL, fixups);
        }
    }
    w.End();
}

// Works on copies of the records so that the counts can be set from the lists, whatever the caller
// left in them. Other fields, such as NumVertList, go out as given and must already match the
// vertex bytes.
void WriteTree(ChunkWriter& w, const TreeDesc& tree)
{
    w.Begin(HCHUNK_BANIM_TREE);
    DadiTreeESRecord record = tree.record;
    record.NumNodes = static_cast<uint32_t>(tree.nodes.size());
    Bytes recordBytes;
    PutRecord(recordBytes, record);
    w.Leaf(CHUNK_TREE_RECORD, recordBytes);

    Bytes vertices = tree.transformedVertices;
    PutAlign(vertices, 4);
    w.Leaf(CHUNK_TREE_VERTICES, vertices);

    Bytes nodes;
    Bytes indices;
    for (size_t n = 0; n < tree.nodes.size(); ++n) {
        cTreeNodeESRecord node = tree.nodes[n];
        // All index lists are joined into one chunk, and only these counts tell where each node's
        // share ends. Node order and index order must therefore agree. A node without a list gets
        // 0, and lists beyond the last node are dropped.
        node.NumVertIndexList = 0;
        if (n < tree.indexLists.size()) {
            node.NumVertIndexList = static_cast<uint32_t>(tree.indexLists[n].size());
            for (uint32_t index : tree.indexLists[n])
                PutU32(indices, index);
        }
        PutRecord(nodes, node);
    }
    w.Leaf(CHUNK_TREE_NODES, nodes);
    w.Leaf(CHUNK_TREE_INDICES, indices);
    w.End();
}

namespace {

void PutRotationKeys(Bytes& b, const std::vector<cSkeletonJointListCQ>& keys)
{
    for (const cSkeletonJointListCQ& k : keys)
        PutRecord(b, k);
    // A key is three 16-bit values, so an odd number of keys ends off a 4-byte boundary.
    PutAlign(b, 4);
}

void PutTranslationKeys(Bytes& b, const std::vector<std::array<float, 3>>& keys)
{
    for (const auto& k : keys)
        PutVector4(b, k);
}

// Writes one container for each joint. No joint number is stored, so the order of the containers
// is the only link to the joint. The rotation lists decide how many joints there are; translation
// lists beyond that are ignored.
void WriteJointNodes(ChunkWriter& w, const std::vector<std::vector<cSkeletonJointListCQ>>& rotationKeys,
                     const std::vector<std::vector<std::array<float, 3>>>& translationKeys, bool nextBlock)
{
    for (size_t j = 0; j < rotationKeys.size(); ++j) {
        w.Begin(HCHUNK_BANIM_NODE);
        Bytes keys;
        PutRotationKeys(keys, rotationKeys[j]);
        w.Leaf(nextBlock ? HCHUNK_BANIM_NEXT_ROT_LIST : HCHUNK_BANIM_ROT_LIST, keys);
        keys.clear();
        // A joint without translation keys still gets its position chunk, with no contents, so
        // that each container holds the same pair of chunks.
        if (j < translationKeys.size())
            PutTranslationKeys(keys, translationKeys[j]);
        w.Leaf(nextBlock ? HCHUNK_BANIM_NEXT_POS_LIST : HCHUNK_BANIM_POS_LIST, keys);
        w.End();
    }
}

} // namespace

// Writes the record, then the optional hand and channel data, the name, the tables and key counts,
// and only then the keys of each joint. The counts in the record come from the lists even when the
// handy or channels flag is off, so a caller who clears a flag must leave its lists empty as well.
void WriteAnimation(ChunkWriter& w, const AnimationDesc& animation)
{
    const size_t joints = animation.rotationKeys.size();
    DadiAnimSkeletonQRecord record = animation.record;
    record.NumJoints = static_cast<uint32_t>(joints);
    record.NumHandyLeft = static_cast<uint32_t>(animation.handyLeft.size());
    record.NumHandyRight = static_cast<uint32_t>(animation.handyRight.size());
    record.NumChannels = static_cast<uint32_t>(animation.channelList.size());

    w.Begin(HCHUNK_BANIM);
    Bytes b;
    PutRecord(b, record);
    w.Leaf(CHUNK_ANIM_RECORD, b);
    // The flag covers both hands: if it is set, both chunks are written even if one of the lists
    // is empty.
    if (animation.handy) {
        b.clear();
        for (const HandyInfo& h : animation.handyLeft)
            PutRecord(b, h);
        w.Leaf(HCHUNK_BANIM_HANDY, b);
        b.clear();
        for (const HandyInfo& h : animation.handyRight)
            PutRecord(b, h);
        w.Leaf(CHUNK_ANIM_HANDY_RIGHT, b);
    }
    if (animation.channels) {
        b.clear();
        PutTable(b, animation.channelList.size());
        w.Leaf(HCHUNK_BANIM_CHANNEL_LIST, b);
        for (const ChannelDesc& channel : animation.channelList) {
            b.clear();
            PutU32(b, channel.id);
            PutU32(b, static_cast<uint32_t>(channel.keys.size()));
            PutU32(b, 0);
            for (const AnimChannelData& key : channel.keys)
                PutRecord(b, key);
            w.Leaf(HCHUNK_BANIM_CHANNEL, b);
        }
    }
    w.Leaf(CHUNK_ANIM_NAME, PaddedString(animation.name));
    b.clear();
    // One zero word for each joint; the same bytes serve all the tables that follow.
    PutTable(b, joints);
    w.Leaf(CHUNK_ANIM_ROT_TABLE, b);
    w.Leaf(CHUNK_ANIM_POS_TABLE, b);
    // Only the value 1 counts as streamed here; any other value leaves the two tables out.
    if (record.Streamed == 1) {
        w.Leaf(CHUNK_ANIM_NEXT_ROT_TABLE, b);
        w.Leaf(CHUNK_ANIM_NEXT_POS_TABLE, b);
    }
    b.clear();
    // The counts are needed because the key chunks are padded: a single rotation key of 6 bytes
    // fills a chunk of 8, so its size alone does not give the number of keys.
    for (const auto& keys : animation.rotationKeys)
        PutU32(b, static_cast<uint32_t>(keys.size()));
    w.Leaf(CHUNK_ANIM_ROT_COUNTS, b);
    b.clear();
    for (size_t j = 0; j < joints; ++j)
        PutU32(b, j < animation.translationKeys.size() ? static_cast<uint32_t>(animation.translationKeys[j].size()) : 0);
    w.Leaf(CHUNK_ANIM_POS_COUNTS, b);

    WriteJointNodes(w, animation.rotationKeys, animation.translationKeys, false);

    if (!animation.rootTranslation.empty()) {
        b.clear();
        for (const auto& t : animation.rootTranslation) {
            PutF32(b, t[0]);
            PutF32(b, t[1]);
        }
        w.Leaf(HCHUNK_BANIM_ROOT_TRANS, b);
    }
    if (!animation.rootRotation.empty()) {
        b.clear();
        for (uint16_t r : animation.rootRotation)
            PutU16(b, r);
        w.Leaf(HCHUNK_BANIM_ROOT_ROT, b);
        // The values are 2 bytes each and the chunk is not padded, so an odd number leaves the
        // stream 2 bytes off. Three values make 14 bytes with the header; Pad then adds a chunk of
        // 10, giving 24. It stands before End, so the padding counts as part of the animation.
        w.Pad(4);
    }
    w.End();
}

// Writes the id and the joint containers side by side at the current level, with no container
// round them. The id chunk comes first and is the only thing that ties the keys to their
// animation. The joints must be in the order used for WriteAnimation.
void WriteStreamBlock(ChunkWriter& w, uint32_t animationID,
                      const std::vector<std::vector<cSkeletonJointListCQ>>& rotationKeys,
                      const std::vector<std::vector<std::array<float, 3>>>& translationKeys)
{
    Bytes id;
    PutU32(id, animationID);
    w.Leaf(HCHUNK_BANIM_STREAM_ANIM_ID, id);
    WriteJointNodes(w, rotationKeys, translationKeys, true);
}

void WriteCamera(ChunkWriter& w, const CameraDesc& camera)
{
    w.Begin(HCHUNK_BCAMERA);
    // The key count comes from the list; the last three fields are written as zero.
    CameraAnimationRecord record = {static_cast<int32_t>(camera.keys.size()), camera.ticksPerFrame, 0, 0, 0};
    Bytes b;
    PutRecord(b, record);
    w.Leaf(CHUNK_CAMERA_RECORD, b);
    w.Leaf(CHUNK_CAMERA_NAME, PaddedString(camera.name));
    b.clear();
    for (const CameraKey& key : camera.keys)
        PutRecord(b, key);
    w.Leaf(CHUNK_CAMERA_KEYS, b);
    w.End();
}

// The payload is the header, the model table, the people and then the paths. The number of people
// is counted here, while the numbers of helpers and paths are taken from the description as given.
void WriteCrowdSeats(ChunkWriter& w, const CrowdDesc& crowd)
{
    Bytes table = crowd.modelTable;
    // Must be done before the offsets are worked out, since they include the padded size of the
    // table.
    PutAlign(table, 4);
    // Offsets count from the chunk's header, 8 bytes before the payload.
    const uint32_t firstPerson = static_cast<uint32_t>(8 + sizeof(tCrowdFileHeader) + table.size());
    const uint32_t firstPath = static_cast<uint32_t>(firstPerson + sizeof(tCrowdPersonFile) * crowd.people.size());
    tCrowdFileHeader header = {static_cast<uint32_t>(crowd.people.size()), crowd.numHelpers, crowd.numPaths,
                               firstPerson, firstPath};
    Bytes b;
    PutRecord(b, header);
    PutBytes(b, table.data(), table.size());
    for (const tCrowdPersonFile& person : crowd.people)
        PutRecord(b, person);
    PutBytes(b, crowd.paths.data(), crowd.paths.size());
    PutAlign(b, 4);
    w.Leaf(BCHUNK_CROWD_SEAT, b);
}

// The chunk has no count, so the number of positions follows from its size.
void WriteNamedPositions(ChunkWriter& w, const std::vector<NamedGeoPos>& positions)
{
    Bytes b;
    for (const NamedGeoPos& p : positions)
        PutRecord(b, p);
    w.Leaf(HCHUNK_NAMEDPOS, b);
}

void WriteSectorInfo(ChunkWriter& w, const std::vector<VisableVertex>& vertices, const std::vector<VisableFace>& faces)
{
    // The records hold 64-bit words: the payload goes on an 8-byte boundary.
    w.Pad(8);
    Bytes b;
    // Two 64-bit counts, 16 bytes in all, so the records after them are still on an 8-byte
    // boundary.
    int64_t counts[2] = {static_cast<int64_t>(vertices.size()), static_cast<int64_t>(faces.size())};
    PutBytes(b, counts, sizeof counts);
    for (const VisableVertex& v : vertices)
        PutRecord(b, v);
    for (const VisableFace& f : faces)
        PutRecord(b, f);
    w.Leaf(HCHUNK_DC_SECTORINFO, b);
}

void WriteCameraFlashes(ChunkWriter& w, const Bytes& records)
{
    w.Leaf(HCHUNK_CAMERA_FLASH, records);
}

void WriteLight(ChunkWriter& w, const Bytes& payload)
{
    // The stored size is the padded one, so the original length is lost: 5 bytes read back as 8.
    Bytes b = payload;
    PutAlign(b, 4);
    w.Leaf(HCHUNK_BLIGHT, b);
}

void WritePS2Texture(ChunkWriter& w, const std::string& name, const DadiTextureData& header, const Bytes& pixels)
{
    // The pixels start 40 bytes plus the name's room after the chunk.
    Bytes nameBytes;
    PutString(nameBytes, name);
    // Three chunk headers of 8 bytes and the 16-byte texture header make up the 40. The loop grows
    // the name until the pixels fall on a 16-byte boundary: at offset 0 a 12-byte name gets 24
    // bytes of room, and the pixels start at 64. It has to run before Begin, which moves the
    // offset.
    while ((w.Offset() + 40 + nameBytes.size()) % 16 != 0)
        nameBytes.push_back(0);
    w.Begin(BCHUNK_VORK_PS2_TEXTURE);
    w.Leaf(CHUNK_TEXTURE_NAME, nameBytes);
    Bytes data;
    PutRecord(data, header);
    PutBytes(data, pixels.data(), pixels.size());
    PutAlign(data, 4);
    w.Leaf(CHUNK_TEXTURE_DATA, data);
    w.End();
}

// One count serves both lists, so they must be equally long. The offsets follow the indices
// without padding: three indices put them at 4 + 6 = 10 bytes into the payload.
void WriteMorphTarget(ChunkWriter& w, const std::vector<int16_t>& indices, const std::vector<std::array<float, 3>>& offsets)
{
    Bytes b;
    PutU32(b, static_cast<uint32_t>(indices.size()));
    for (int16_t i : indices)
        PutU16(b, static_cast<uint16_t>(i));
    for (const auto& o : offsets)
        PutVector(b, o);
    PutAlign(b, 4);
    w.Leaf(HCHUNK_PGEOM_MORPH_TARGET, b);
}

void WritePolySkel(ChunkWriter& w, const PolySkelDesc& mesh)
{
    const size_t m = mesh.materials.size(), j = mesh.joints.size(), p = mesh.packets.size();
    // The geometry block: name, materials, joint records, joint index table,
    // packet table, then the cluster tables and index buffers.
    Bytes block(64, 0);
    // Copies at most 63 characters into the 64 zeroed bytes, so a longer name is cut and still
    // ends in a zero.
    std::memcpy(block.data(), mesh.name.c_str(), std::min<size_t>(mesh.name.size(), 63));
    for (const _MatEntryRecord& entry : mesh.materials)
        PutRecord(block, entry);
    for (const auto& matrix : mesh.joints) {
        for (float f : matrix)
            PutF32(block, f);
        // Each joint record is 128 bytes: the 64 of the matrix, then 64 zero bytes.
        block.resize(block.size() + 64, 0);
    }
    for (size_t i = 0; i < j; ++i)
        PutU32(block, static_cast<uint32_t>(i < mesh.jointIndex.size() ? mesh.jointIndex[i] : 0));
    const size_t packetTable = block.size();
    // Room for the packet table, 16 bytes for each packet. It is filled in further down, once the
    // place of each cluster table is known.
    block.resize(block.size() + 16 * p, 0);

    for (size_t i = 0; i < p; ++i) {
        const PolySkelPacketDesc& packet = mesh.packets[i];
        const size_t clusterTable = block.size();
        // In the same way, 8 bytes are reserved for each cluster before any index buffer is added.
        // With clusters of 4 and 3 indices, the buffers start 16 and 24 bytes after the start of
        // this table, and the next packet's table at 32.
        block.resize(block.size() + 8 * packet.clusters.size(), 0);
        for (size_t c = 0; c < packet.clusters.size(); ++c) {
            const PolySkelClusterDesc& cluster = packet.clusters[c];
            // The offset counts from the start of the block, not of the payload, and must be read
            // before the indices are appended.
            PolyClusterRecord record = {static_cast<uint16_t>(cluster.indices.size()), cluster.matIndex, 1,
                                        static_cast<uint32_t>(block.size())};
            // block.data() is fetched again for each copy, because appending to the block may move
            // its memory. The record must be exactly 8 bytes to fit its slot, as the packet record
            // must be 16.
            std::memcpy(block.data() + clusterTable + 8 * c, &record, sizeof record);
            for (uint16_t index : cluster.indices)
                PutU16(block, index);
            PutAlign(block, 4);
        }
        // Packets are numbered from 1. The number and the cluster count are stored as signed
        // bytes, so neither may go above 127.
        PolySkelPacketRecord record = {static_cast<uint16_t>(packet.vertices.size()), static_cast<int8_t>(i + 1),
                                       static_cast<int8_t>(packet.clusters.size()),
                                       static_cast<uint32_t>(clusterTable), 0, 0};
        std::memcpy(block.data() + packetTable + 16 * i, &record, sizeof record);
    }

    Bytes b;
    // The size given here is that of the block alone, which tells where the vertices begin.
    PolySkelHeader header = {static_cast<int32_t>(m), static_cast<int32_t>(j), static_cast<int32_t>(p),
                             static_cast<int32_t>(block.size())};
    PutRecord(b, header);
    PutBytes(b, block.data(), block.size());
    // The vertices of all packets follow one another in packet order, with no offsets of their
    // own; the vertex counts in the packet records are what divides them.
    for (const PolySkelPacketDesc& packet : mesh.packets)
        for (const _SkelVertex4& v : packet.vertices)
            PutRecord(b, v);
    PutAlign(b, 4);
    w.Leaf(HCHUNK_PSX2_POLYSKEL, b);
}
