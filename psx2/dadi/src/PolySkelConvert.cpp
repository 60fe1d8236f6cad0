// Packing a skinned mesh's clusters for the vector unit, once at load: each
// cluster becomes a buffer of strips that fit one half of VU1's double
// buffer, laid out for the player program, so that drawing a frame only
// writes call tags, texture words and the pose.
#include <cmath>
#include <cstring>

#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1Microcode.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"

namespace {

// Strips in a cluster share this many vertices with the strip before.
constexpr unsigned int STRIP_OVERLAP = 2;
// The tag's lower half before the VIF stream, and rounding up to a quadword.
constexpr unsigned int TAG_AND_ROUNDING = 8 + 15;

int SignExtend(unsigned int value, int bits)
{
    const unsigned int sign = 1u << (bits - 1);
    value &= (1u << bits) - 1;
    return static_cast<int>(value ^ sign) - static_cast<int>(sign);
}

// A float in fixed point as the console's conversion gives it: truncated
// toward zero and held at the 32-bit range (NaN as 0); callers keep the low
// bits they store.
int32_t ToFixed(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t Half(float value) { return static_cast<uint32_t>(ToFixed(value)) & 0xFFFFu; }
uint32_t Byte(float value) { return static_cast<uint32_t>(ToFixed(value)) & 0xFFu; }
// A joint as the program indexes its matrices: 4 quadwords each.
uint32_t Joint(int joint) { return static_cast<uint32_t>(joint * 4) & 0xFFFFu; }

// The VIF codes and data of a strip of n vertices: positions, the joint
// block for two or three bones, UVs and normals.
unsigned int StripDataSize(unsigned int vertices, unsigned int bones)
{
    unsigned int size = vertices * 12 + 4 + 2 * (vertices * 4 + 4);
    if (bones == 2)
        size += vertices * 4 + 4;
    else if (bones == 3)
        size += vertices * 8 + 4;
    return size;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

void ConvertXBoxPackedVertex(bVector3* out, unsigned int packed)
{
    out->x = static_cast<float>(SignExtend(packed, 11)) / 1023.0f;
    out->y = static_cast<float>(SignExtend(packed >> 11, 11)) / 1023.0f;
    out->z = static_cast<float>(SignExtend(packed >> 22, 10)) / 511.0f;
}

void SkelVertexConverter(GenericSkelVertex* out, const void* vertices, unsigned int n)
{
    const _SkelVertex4& in = static_cast<const _SkelVertex4*>(vertices)[n];
    out->vert = bVector3(in.Vert[0], in.Vert[1], in.Vert[2]);
    ConvertXBoxPackedVertex(&out->normal, in.Norm);
    for (int i = 0; i < 3; ++i) {
        out->indices[i] = in.BoneIndex[i] / 3;
        out->weights[i] = static_cast<float>(in.Weight[i]) / 32767.0f;
    }
    out->u = in.uv[0];
    out->v = in.uv[1];
}

void HeadVertexConverter(GenericSkelVertex* out, const void* vertices, unsigned int n)
{
    const HeadVertex& in = static_cast<const HeadVertex*>(vertices)[n];
    out->vert = bVector3(in.pos[0], in.pos[1], in.pos[2]);
    ConvertXBoxPackedVertex(&out->normal, in.Norm);
    // The weights are packed as a normal is.
    bVector3 weights;
    ConvertXBoxPackedVertex(&weights, in.Weights);
    out->weights[0] = weights.x;
    out->weights[1] = weights.y;
    out->weights[2] = weights.z;
    for (int i = 0; i < 3; ++i)
        out->indices[i] = in.joint[i];
    out->u = static_cast<float>(in.u) / 512.0f;
    out->v = static_cast<float>(in.v) / 512.0f;
}

// ---------------------------------------------------------------------------

BonePacketCluster::~BonePacketCluster() { bFree(m_DisplayPacketBuffer); }

void BonePacketCluster::SplitStrips(unsigned int stripMax)
{
    const unsigned int step = stripMax - STRIP_OVERLAP;
    // Fewer than 3 indices make no triangle: such a cluster has no strips.
    if (m_NumVerts < 3) {
        m_NumStrips = 0;
        return;
    }
    m_NumStrips = (m_NumVerts + step - 1) / step;
    if ((m_NumVerts + STRIP_OVERLAP * (m_NumStrips - 1)) % stripMax < 3)
        --m_NumStrips;
}

unsigned int BonePacketCluster::StripVerts(unsigned int k, unsigned int stripMax) const
{
    if (k + 1 < m_NumStrips)
        return stripMax;
    const unsigned int last = GetExpandedNumVerts() % stripMax;
    return last ? last : stripMax;
}

uint32_t* BonePacketCluster::ConvertBoneStrip(uint32_t* out, const uint16_t* indices, unsigned int n,
                                              const void* vertices, unsigned int base, unsigned int bones,
                                              SkelVertexConvert convert)
{
    GenericSkelVertex strip[BodyPacketCluster::STRIP_VERTS];
    if (n > BodyPacketCluster::STRIP_VERTS)
        return out;
    for (unsigned int i = 0; i < n; ++i)
        convert(&strip[i], vertices, indices[i]);

    *out++ = vifUnpack(VIF_V3_32, n, base, false, true);
    for (unsigned int i = 0; i < n; ++i) {
        *out++ = Bits(strip[i].vert.x);
        *out++ = Bits(strip[i].vert.y);
        *out++ = Bits(strip[i].vert.z);
    }
    if (bones == 2) {
        *out++ = vifUnpack(VIF_V2_16, n, base + n, true, true);
        for (unsigned int i = 0; i < n; ++i)
            *out++ = Joint(strip[i].indices[1]) | Half(strip[i].weights[0] * 32768.0f) << 16;
    } else if (bones == 3) {
        *out++ = vifUnpack(VIF_V4_16, n, base + n, true, true);
        for (unsigned int i = 0; i < n; ++i) {
            *out++ = Joint(strip[i].indices[1]) | Half(strip[i].weights[0] * 32768.0f) << 16;
            *out++ = Joint(strip[i].indices[2]) | Half(strip[i].weights[1] * 32768.0f) << 16;
        }
    }
    *out++ = vifUnpack(VIF_V2_16, n, base + 2 * n, false, true);
    for (unsigned int i = 0; i < n; ++i)
        *out++ = Half(strip[i].u * 4096.0f) | Half(strip[i].v * 4096.0f) << 16;
    *out++ = vifUnpack(VIF_V4_8, n, base + 3 * n, false, true);
    for (unsigned int i = 0; i < n; ++i)
        *out++ = Byte(strip[i].normal.x * 16.0f) | Byte(strip[i].normal.y * 16.0f) << 8 |
                 Byte(strip[i].normal.z * 16.0f) << 16 | (Joint(strip[i].indices[0]) & 0xFFu) << 24;
    return out;
}

// ---------------------------------------------------------------------------

BodyPacketCluster::BodyPacketCluster(unsigned int numIndices, int materialIndex, unsigned int bones)
{
    m_NumVerts = numIndices;
    m_MatIndex = materialIndex;
    m_NumBones = bones;
    SplitStrips(STRIP_VERTS);
}

unsigned int BodyPacketCluster::CalcStripSize(unsigned int vertices, unsigned int bones)
{
    // ITOP and MSCAL close every body strip.
    return StripDataSize(vertices, bones) + 8;
}

void BodyPacketCluster::ConvertCluster(const uint16_t* indices, const void* vertices, unsigned int bones)
{
    m_NumBones = bones;
    if (m_NumStrips == 0 || bones < 1 || bones > 3)
        return;
    const unsigned int last = StripVerts(m_NumStrips - 1, STRIP_VERTS);
    m_BufferSize = (CalcStripSize(STRIP_VERTS, bones) * (m_NumStrips - 1) + CalcStripSize(last, bones) +
                    TAG_AND_ROUNDING) & ~15u;
    m_DisplayPacketBuffer = static_cast<uint8_t*>(bMalloc(static_cast<int>(m_BufferSize), BMALLOC_ALIGN_32));
    std::memset(m_DisplayPacketBuffer, 0, m_BufferSize);

    // One return tag for the whole cluster: a call draws every strip.
    uint64_t tag = dmaTag(DMA_TAG_RET, m_BufferSize / 16 - 1, 0);
    std::memcpy(m_DisplayPacketBuffer, &tag, 8);
    uint32_t* out = reinterpret_cast<uint32_t*>(m_DisplayPacketBuffer + 8);
    for (unsigned int k = 0; k < m_NumStrips; ++k) {
        const unsigned int n = StripVerts(k, STRIP_VERTS);
        out = ConvertBoneStrip(out, indices + k * (STRIP_VERTS - STRIP_OVERLAP), n, vertices, VU_BASE, bones,
                               SkelVertexConverter);
        *out++ = vifCode(VIF_ITOP, 0, n);
        *out++ = vifCode(VIF_MSCAL, 0, RegularBoneDrawEntryPoints[bones - 1]);
    }
}

// ---------------------------------------------------------------------------

HeadPacketCluster::HeadPacketCluster(unsigned int numIndices, int materialIndex)
{
    m_NumVerts = numIndices;
    m_MatIndex = materialIndex;
    SplitStrips(STRIP_VERTS);
}

HeadPacketCluster::~HeadPacketCluster() { bFree(m_PacketList); }

unsigned int HeadPacketCluster::CalcStripSize(unsigned int vertices, unsigned int bones)
{
    // A head strip is a packet with its own return tag.
    return (StripDataSize(vertices, bones) + TAG_AND_ROUNDING) & ~15u;
}

void HeadPacketCluster::ConvertCluster(const uint16_t* indices, const void* vertices, unsigned int)
{
    constexpr unsigned int bones = 2;
    if (m_NumStrips == 0)
        return;
    m_PacketList = static_cast<uint32_t*>(bMalloc(static_cast<int>(m_NumStrips * sizeof(uint32_t)), 0));
    m_BufferSize = 0;
    for (unsigned int k = 0; k < m_NumStrips; ++k) {
        m_PacketList[k] = m_BufferSize;
        m_BufferSize += CalcStripSize(StripVerts(k, STRIP_VERTS), bones);
    }
    m_DisplayPacketBuffer = static_cast<uint8_t*>(bMalloc(static_cast<int>(m_BufferSize), BMALLOC_ALIGN_32));
    std::memset(m_DisplayPacketBuffer, 0, m_BufferSize);

    // Every strip is a packet of its own, called between the uploads of its
    // expression offsets.
    for (unsigned int k = 0; k < m_NumStrips; ++k) {
        const unsigned int n = StripVerts(k, STRIP_VERTS);
        uint8_t* packet = m_DisplayPacketBuffer + m_PacketList[k];
        uint64_t tag = dmaTag(DMA_TAG_RET, CalcStripSize(n, bones) / 16 - 1, 0);
        std::memcpy(packet, &tag, 8);
        ConvertBoneStrip(reinterpret_cast<uint32_t*>(packet + 8), indices + k * (STRIP_VERTS - STRIP_OVERLAP), n,
                         vertices, VU_BASE, bones, HeadVertexConverter);
    }
}

// ---------------------------------------------------------------------------

void PolySkel::ConvertPSX()
{
    if (converted)
        return;
    for (int p = 0; p < NumPackets && p < 3; ++p) {
        const PolySkelPacket& packet = pPacket[p];
        const unsigned int bones = static_cast<unsigned int>(p + 1);
        auto& group = bonePacket[p];
        group.count = packet.NumClusters;
        group.clusters = nullptr;
        if (group.count > 0)
            group.clusters = static_cast<BonePacketCluster**>(
                bMalloc(static_cast<int>(group.count * sizeof(BonePacketCluster*)), 0));
        for (int c = 0; c < group.count; ++c) {
            const PolyCluster& cluster = packet.pCluster[c];
            BodyPacketCluster* converted = new BodyPacketCluster(cluster.NumIndices, cluster.MatIndex, bones);
            converted->ConvertCluster(cluster.pIB, packet.pVertList, bones);
            group.clusters[c] = converted;
        }
    }
    // The strips now hold everything drawing needs of the vertices and the
    // index buffers (which lie in the block).
    for (int p = 0; p < NumPackets; ++p) {
        bFree(pPacket[p].pVertList);
        pPacket[p].pVertList = nullptr;
        for (int c = 0; c < pPacket[p].NumClusters; ++c)
            pPacket[p].pCluster[c].pIB = nullptr;
    }
    bFree(pMemBlock);
    pMemBlock = nullptr;
    converted = 1;
}

void PolySkel::BuildReflection(int goalie)
{
    static const char* const kGoalieReflected[] = {"Skates", "Pads"};
    static const char* const kSkaterReflected[] = {"Skates", "Pants", "Socks"};
    for (int m = 0; m < NumMaterials; ++m) {
        const char* name = pMatTable[m].szMatName;
        bool reflected = false;
        if (goalie) {
            for (const char* r : kGoalieReflected)
                reflected = reflected || bStrICmp(name, r) == 0;
        } else {
            for (const char* r : kSkaterReflected)
                reflected = reflected || bStrICmp(name, r) == 0;
            for (int style = 0; style < 4 && !reflected; ++style) {
                char skate[16], sock[16];
                bSNPrintf(skate, sizeof skate, "skatestyle%d", style);
                bSNPrintf(sock, sizeof sock, "sockstyle%d", style);
                reflected = bStrICmp(name, skate) == 0 || bStrICmp(name, sock) == 0;
            }
        }
        if (reflected)
            continue;
        if (MaterialInfo* material = HumanMaterials::GetMaterialByIndex(pMatTable[m].nMaterialIndex))
            material->m_uFlags |= HM_NOT_REFLECTED;
    }
}
