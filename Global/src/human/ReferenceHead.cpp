/*
 * Turns a head image into a skinned mesh with one vertex strip per material, and unpacks facial
 * expressions into offset arrays laid out in the order those strips are drawn. The global
 * referenceHead supplies the strips and the array size, so it must be built before any expression
 * is converted. LoadReferenceHead keeps that order: it reads the file, builds the head, then loads
 * the expression pack. A refused head is released completely and leaves only a reason behind.
 */
#include "Global/src/human/ReferenceHead.h"

#include <climits>
#include <cstring>

#include "Global/src/jerseys/ItemLoader.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/nis/ResLite.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"

ReferenceHead referenceHead;
HeadExpression* expressions[NUM_HEAD_EXPRESSIONS] = {};

// A name's position is the index GetExpression takes, so reordering the list changes which shape a
// caller gets.
const char* const expressionNames[NUM_HEAD_EXPRESSIONS] = {
    "angry01", "angry02", "angry03", "angry04", "angry05", "frown01", "frown02",
    "smile01", "smile02", "yay01",   "yay02",   "smirk",   "open",    "blink",
};

namespace {

const char kExpressionPack[] = "Heads/Expressions.pck";

// Head strips hold 48 vertices; each strip after the first starts again at
// the last two vertices of the one before.
constexpr uint32_t HEAD_STRIP_VERTICES = 48;

const char* gLoadFailure = nullptr;

// A cursor over the bytes left in an image that is not trusted.
class Cursor {
public:
    // `at` must not lie past `end`, or Left would wrap to a huge count. Lengths are 64-bit so that
    // callers can multiply 32-bit counts from the file without overflow.
    Cursor(const uint8_t* at, const uint8_t* end) : p(at), e(end) {}
    uint64_t Left() const { return static_cast<uint64_t>(e - p); }
    bool Take(void* out, uint64_t n)
    {
        // A failed read moves nothing and leaves `out` as it was.
        if (n > Left())
            return false;
        std::memcpy(out, p, static_cast<size_t>(n));
        p += n;
        return true;
    }
    // The next n bytes in place; null when fewer are left.
    const uint8_t* Span(uint64_t n)
    {
        if (n > Left())
            return nullptr;
        const uint8_t* at = p;
        p += n;
        return at;
    }

private:
    const uint8_t* p;
    const uint8_t* e;
};

// Offsets written for a strip of k vertex numbers: the strip's vertices
// plus the two repeated at the start of every strip after the first.
uint32_t StripOrderCount(uint32_t k)
{
    // With 48 numbers nothing repeats; 49 need a second strip and give 51, 94 fill two strips and
    // give 96, and 95 open a third and give 99. ConvertFacialExpression must write exactly this
    // many.
    if (k <= HEAD_STRIP_VERTICES)
        return k;
    const uint32_t later = HEAD_STRIP_VERTICES - 2;
    return k + 2 * ((k - HEAD_STRIP_VERTICES + later - 1) / later);
}

uint32_t PaddedDeltaBytes(uint64_t vectors)
{
    // Rounds each material's block up to a multiple of 16 bytes, so 20 would become 32. Sizing and
    // filling both use this function, which keeps their block starts in step.
    return static_cast<uint32_t>((vectors * sizeof(FacialExprDelta) + 15) & ~uint64_t(15));
}

}  // namespace

ReferenceHead::~ReferenceHead()
{
    // At the program's exit the pool may already be gone; its memory goes
    // with the process.
    if (MemoryInitialized)
        Release();
}

bool ReferenceHead::Refuse(const char* why)
{
    // Release clears the failure text, so the reason is stored after it. Only the pointer is kept,
    // so `why` must outlive the call, as the literals passed here do.
    Release();
    m_szFailure = why;
    return false;
}

void ReferenceHead::Release()
{
    // The mesh takes its clusters, tables and joints with it.
    delete m_PolySkel;
    m_PolySkel = nullptr;
    // The index arrays are reached through the records, so they go before the record array, and
    // numMaterials must still hold its old count.
    for (int i = 0; i < numMaterials; ++i)
        bFree(materials[i].indices);
    bFree(materials);
    materials = nullptr;
    numMaterials = 0;
    numVertices = 0;
    m_ExprDeltaArraySize = 0;
    matFaceIndex = matHairIndex = matTeethIndex = -1;
    m_szFailure = nullptr;
}

bool ReferenceHead::BuildFrom(bChunk* chunk)
{
    // The previous head goes first, so a refused image leaves no head at all, not the old one.
    Release();
    const uint8_t* start = chunk->GetAddress();
    const uint8_t* end = chunk->GetImageEnd();
    if (start == nullptr || end - start < bChunk::HEADER_SIZE)
        return Refuse("the file is shorter than its header");
    Cursor in(start + bChunk::HEADER_SIZE, end);

    uint32_t v = 0;
    if (!in.Take(&v, 4) || v == 0)
        return Refuse("the head has no vertices");
    const uint8_t* vertices = in.Span(uint64_t(v) * sizeof(HeadVertex));
    if (vertices == nullptr)
        return Refuse("the vertex list runs past the end of the file");

    ReferenceHeadJoints joints;
    if (!in.Take(&joints, sizeof joints))
        return Refuse("the joint count is cut short");
    const uint32_t j = joints.NumJoints;
    if (j == 0 || j > static_cast<uint32_t>(MAX_HEAD_JOINTS))
        return Refuse("the head's joint count is outside 1 to 28");
    const uint8_t* matrices = in.Span(uint64_t(j) * sizeof(bMatrix4x4));
    if (matrices == nullptr)
        return Refuse("the joint matrices run past the end of the file");

    // The two joints a head vertex blends travel to the vector unit as
    // offsets into the posed matrices; the third is never sent.
    for (uint32_t n = 0; n < v; ++n) {
        HeadVertex vertex;
        // Copied out because the image gives no promise of alignment for the vertex type.
        std::memcpy(&vertex, vertices + uint64_t(n) * sizeof vertex, sizeof vertex);
        for (int k = 0; k < 2; ++k)
            if (vertex.joint[k] < 0 || static_cast<uint32_t>(vertex.joint[k]) >= j)
                return Refuse("a vertex names a joint the head does not have");
    }

    // The count sizes several allocations below, so it is first bounded by the bytes left: 40
    // bytes can hold at most five records.
    uint32_t m = 0;
    if (!in.Take(&m, 4))
        return Refuse("the material count is cut short");
    // Every material record takes at least its two counts.
    if (m > in.Left() / 8)
        return Refuse("the material records run past the end of the file");

    // The object takes on state from here. Any later refusal undoes it through Release, so each
    // allocation is attached to the head or its mesh before the next check.
    numVertices = static_cast<int32_t>(v);
    m_PolySkel = bNEW(PolySkel)();
    PolySkel& mesh = *m_PolySkel;
    mesh.NumJoints = static_cast<int32_t>(j);
    mesh.pJoint = static_cast<bMatrix4x4*>(bMalloc(static_cast<int>(j * sizeof(bMatrix4x4)), BMALLOC_ALIGN_32));
    std::memcpy(mesh.pJoint, matrices, j * sizeof(bMatrix4x4));
    mesh.pJointIndex = static_cast<int32_t*>(bMalloc(static_cast<int>(j * sizeof(int32_t)), 0));
    for (uint32_t n = 0; n < j; ++n)
        mesh.pJointIndex[n] = static_cast<int32_t>(n);

    mesh.NumMaterials = static_cast<int32_t>(m);
    numMaterials = static_cast<int32_t>(m);
    if (m > 0) {
        mesh.pMatTable = static_cast<_MatEntry*>(bMalloc(static_cast<int>(m * sizeof(_MatEntry)), BMALLOC_ALIGN_32));
        std::memset(mesh.pMatTable, 0, m * sizeof(_MatEntry));
        mesh.bonePacket[1].clusters =
            static_cast<BonePacketCluster**>(bMalloc(static_cast<int>(m * sizeof(BonePacketCluster*)), 0));
        // Materials with too short a strip never get a cluster, so their entries stay null
        // although `count` covers all materials.
        std::memset(mesh.bonePacket[1].clusters, 0, m * sizeof(BonePacketCluster*));
        mesh.bonePacket[1].count = static_cast<int>(m);
        materials = static_cast<HeadMaterial*>(bMalloc(static_cast<int>(m * sizeof(HeadMaterial)), 0));
        // All records are constructed before any strip is read, since a refusal midway makes
        // Release walk every one of them.
        for (uint32_t i = 0; i < m; ++i)
            new (&materials[i]) HeadMaterial();
    }

    uint64_t deltaBytes = 0;
    for (uint32_t i = 0; i < m; ++i) {
        _MatEntry& entry = mesh.pMatTable[i];
        // Stays -1 for a material without a name.
        entry.nMaterialIndex = -1;

        uint32_t length = 0;
        if (!in.Take(&length, 4))
            return Refuse("a material record is cut short");
        const uint8_t* name = in.Span(length);
        if (name == nullptr)
            return Refuse("a material name runs past the end of the file");
        // An overlong name is cut to fit, while the cursor has already passed its full length and
        // stands at the index count. The lookups below see the shortened name.
        const size_t kept = length < uint32_t(HEAD_MATERIAL_NAME_CHARS) ? length : HEAD_MATERIAL_NAME_CHARS;
        std::memcpy(entry.szMatName, name, kept);
        entry.szMatName[kept] = 0;
        if (entry.szMatName[0] != 0) {
            entry.nMaterialIndex = HumanMaterials::GetMaterialIndex(entry.szMatName);
            // Case does not matter, and if two materials share one of these names the later one
            // wins.
            if (bStrICmp(entry.szMatName, "Face") == 0)
                matFaceIndex = static_cast<int32_t>(i);
            else if (bStrICmp(entry.szMatName, "Hair") == 0)
                matHairIndex = static_cast<int32_t>(i);
            else if (bStrICmp(entry.szMatName, "Teeth") == 0)
                matTeethIndex = static_cast<int32_t>(i);
        }

        uint32_t k = 0;
        if (!in.Take(&k, 4))
            return Refuse("a material's index count is cut short");
        const uint8_t* strip = in.Span(uint64_t(k) * 2);
        if (strip == nullptr)
            return Refuse("a material's strip runs past the end of the file");
        // Fewer than three vertex numbers make no triangle: the packing
        // gives such a strip nothing to send, so it gets no offsets either
        // (counting its offsets would write past the expression arrays).
        if (k < 3)
            continue;
        // The head keeps its own copy, because the caller frees the image after the build while
        // expressions still need the strip order.
        uint16_t* indices = static_cast<uint16_t*>(bMalloc(static_cast<int>(k * 2), 0));
        std::memcpy(indices, strip, uint64_t(k) * 2);
        // Attached before the numbers are checked, so that a refusal frees the array.
        materials[i].indices = indices;
        materials[i].numIndices = static_cast<int32_t>(k);
        for (uint32_t n = 0; n < k; ++n)
            if (indices[n] >= v)
                return Refuse("a material's strip names a vertex past the vertex list");

        HeadPacketCluster* cluster = bNEW(HeadPacketCluster)(k, static_cast<int>(i));
        // Stored in the mesh at once, so the refusals below release the cluster with it.
        mesh.bonePacket[1].clusters[i] = cluster;
        cluster->ConvertCluster(indices, vertices, 2);
        // The offsets are unpacked strip by strip below; they must fill
        // exactly the vertices the cluster sends.
        if (cluster->GetExpandedNumVerts() != StripOrderCount(k))
            return Refuse("a material's strip cannot be split for drawing");
        // Summed in 64 bits and held within INT_MAX, because the total is later cast to int for
        // bMalloc.
        deltaBytes += PaddedDeltaBytes(cluster->GetExpandedNumVerts());
        if (deltaBytes > INT_MAX)
            return Refuse("the head's strips are too long");
    }
    m_ExprDeltaArraySize = static_cast<uint32_t>(deltaBytes);
    return true;
}

bool ReferenceHead::ConvertFacialExpression(bChunk* chunk, FacialExprDelta* out) const
{
    FacialExprChunkHeader header;
    // The header structure starts with the chunk's own header, but Holds and GetData count from
    // behind it, hence the subtraction.
    const uint64_t payloadStart = sizeof header - bChunk::HEADER_SIZE;
    // The first Holds covers the scales copied below, the second one packed word per head vertex.
    // Strip numbers were checked against numVertices during the build, so every later lookup stays
    // inside the chunk.
    if (!chunk->IsValid() || !chunk->Holds(0, payloadStart) ||
        !chunk->Holds(payloadStart, uint64_t(numVertices) * 4))
        return false;
    std::memcpy(&header, chunk->GetAddress(), sizeof header);
    const uint8_t* packed = chunk->GetData() + payloadStart;

    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    uint64_t written = 0;
    for (int i = 0; i < numMaterials; ++i) {
        const HeadMaterial& material = materials[i];
        if (material.numIndices <= 0)
            continue;
        const uint32_t block = PaddedDeltaBytes(StripOrderCount(static_cast<uint32_t>(material.numIndices)));
        // Tested before anything of the block is written, so `out` needs room for
        // m_ExprDeltaArraySize bytes and no more.
        if (written + block > m_ExprDeltaArraySize)
            return false;
        FacialExprDelta* first = reinterpret_cast<FacialExprDelta*>(bytes + written);
        uint32_t count = 0;
        for (int n = 0; n < material.numIndices; ++n) {
            // At a strip boundary the last two offsets are repeated: with 48 written, entries 46
            // and 47 are copied to 48 and 49 and the next vertex goes to 50. This runs only when
            // another vertex follows, so a strip that ends exactly full adds no repeats, matching
            // StripOrderCount.
            if (count > 0 && count % HEAD_STRIP_VERTICES == 0) {
                first[count] = first[count - 2];
                first[count + 1] = first[count - 1];
                count += 2;
            }
            uint32_t word;
            std::memcpy(&word, packed + uint64_t(material.indices[n]) * 4, 4);
            bVector3 offset;
            ConvertXBoxPackedVertex(&offset, word);
            // The unpacked parts lie at about -1 to 1, and the chunk's scale stretches each axis:
            // 0.5 with a scale of 4 gives 2.
            first[count++] = {offset.x * header.Scale[0], offset.y * header.Scale[1], offset.z * header.Scale[2]};
        }
        const uint64_t used = uint64_t(count) * sizeof(FacialExprDelta);
        // The rounding bytes after the last offset are zeroed so that no stale memory stays in the
        // array.
        std::memset(bytes + written + used, 0, block - used);
        written += block;
    }
    return true;
}

HeadExpression::~HeadExpression()
{
    if (MemoryInitialized)
        bFree(deltas);
}

bool HeadExpression::BuildFrom(bChunk* chunk)
{
    bFree(deltas);
    deltas = nullptr;
    // The size and the vertex order both come from the head, so there is nothing to convert to
    // without one.
    if (!referenceHead.IsBuilt())
        return false;
    const uint32_t size = referenceHead.m_ExprDeltaArraySize;
    // No strip means no block to write, so the null output is never touched and the call only
    // checks the chunk.
    if (size == 0)
        return referenceHead.ConvertFacialExpression(chunk, nullptr);
    deltas = static_cast<FacialExprDelta*>(bMalloc(static_cast<int>(size), BMALLOC_ALIGN_32));
    if (referenceHead.ConvertFacialExpression(chunk, deltas))
        return true;
    bFree(deltas);
    deltas = nullptr;
    return false;
}

bool LoadReferenceHead(const char* name)
{
    gLoadFailure = nullptr;
    int size = 0;
    uint8_t* image = static_cast<uint8_t*>(bGetFile(name, &size, 0));
    if (size <= 0) {
        bFree(image);
        // A missing file and an empty one both arrive as no bytes, so the disc is asked which it
        // was.
        gLoadFailure = bFileExists(name) ? "the file is empty" : "it is not on the disc";
        return false;
    }
    bChunk chunk(image, image + size, image + size, name);
    bool built = referenceHead.BuildFrom(&chunk);
    // The build copied what it keeps, so the image can go whether or not it succeeded.
    bFree(image);
    if (!built) {
        gLoadFailure = referenceHead.Failure();
        return false;
    }
    // Expressions follow the strip order of the head just built, so they are loaded anew after it.
    // Missing ones do not make the head fail.
    LoadExpressions();
    return true;
}

const char* LoadReferenceHeadFailure()
{
    return gLoadFailure;
}

ReferenceHead* GetReferenceHead()
{
    return referenceHead.IsBuilt() ? &referenceHead : nullptr;
}

void FreeExpressions()
{
    for (HeadExpression*& expression : expressions) {
        delete expression;
        expression = nullptr;
    }
}

int LoadExpressions()
{
    // The old set goes before the pack is opened, so without a pack every expression is null.
    FreeExpressions();
    RLFile pack;
    pack.LoadResLiteFile(kExpressionPack);
    if (pack.bf == nullptr) {
        bReportDataError(kExpressionPack, "the pack is not on the disc; faces show no expressions");
        return 0;
    }
    int loaded = 0;
    for (int e = 0; e < NUM_HEAD_EXPRESSIONS; ++e) {
        char why[96];
        ResLiteItem* item = pack.FindItem(JerseyLoader::GetHash(expressionNames[e]));
        if (item == nullptr) {
            bSNPrintf(why, sizeof why, "the expression \"%s\" is missing", expressionNames[e]);
            bReportDataError(kExpressionPack, why);
            // One bad item does not stop the others; its entry stays null.
            continue;
        }
        // Expressions are read as they lie in the pack.
        if (item->compSize != 0 || item->size == 0) {
            bSNPrintf(why, sizeof why, "the expression \"%s\" is not stored plain", expressionNames[e]);
            bReportDataError(kExpressionPack, why);
            continue;
        }
        uint8_t* buffer = static_cast<uint8_t*>(bMalloc(static_cast<int>(item->size), BMALLOC_ALIGN_32));
        bSeek(pack.bf, static_cast<int>(item->offset), 0);
        bRead(pack.bf, buffer, static_cast<int>(item->size));
        bChunk chunk(buffer, buffer + item->size, buffer + item->size, kExpressionPack);
        HeadExpression* expression = bNEW(HeadExpression)();
        // The offsets are unpacked into the expression's own array, so the read buffer is freed
        // each round in either case.
        if (expression->BuildFrom(&chunk)) {
            expressions[e] = expression;
            ++loaded;
        } else {
            delete expression;
            bSNPrintf(why, sizeof why, "the expression \"%s\" is shorter than the head's vertex list", expressionNames[e]);
            bReportDataError(kExpressionPack, why);
        }
        bFree(buffer);
    }
    return loaded;
}

HeadExpression* GetExpression(int index)
{
    // Null also comes back for a valid index whose expression did not load, so callers must test
    // the result.
    if (index < 0 || index >= NUM_HEAD_EXPRESSIONS)
        return nullptr;
    return expressions[index];
}
