// Drawing a converted skinned mesh: the pose goes to VU1 once per mesh and
// person, then each visible cluster is a call of its ready-made buffer with
// the texture word in front (only when the texture changes).
#include <cstring>

#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1Microcode.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/platmain/PlatMain.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// VU1 data memory of the player program, in quadwords. The joint and world
// uploads of the pose are relative to the double buffer (FLG), as the strips
// are: the matrix program reads them all from its TOP. The weight and the two
// headers are written at fixed addresses, so that the draw programs find
// them whichever half they run in.
constexpr unsigned int VU_TEXTURE_WORD = 0;
constexpr unsigned int VU_WEIGHT = 113;
constexpr unsigned int VU_HEADER_0 = 114;
constexpr unsigned int VU_HEADER_1 = 569;
constexpr unsigned int VU_MESH_JOINTS = 197;
constexpr unsigned int VU_POSED_JOINTS = 309;
constexpr unsigned int VU_WORLD = 421;
// World matrix, light directions, light colours, combined transform.
constexpr unsigned int WORLD_QUADWORDS = 4 + 3 + 4 + 4;
// The texture word's value when no texture is sent with a cluster.
constexpr uint32_t NO_TEXTURE = 4;
constexpr uint64_t REG_TEX0_1 = 6;

constexpr unsigned int SCRATCHPAD_HALF_BYTES = 4096;
// A half keeps one quadword for its closing end tag.
constexpr unsigned int SCRATCHPAD_HALF_QUADWORDS = SCRATCHPAD_HALF_BYTES / 16 - 1;

uint64_t Pair(uint32_t low, uint32_t high) { return static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32; }

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A missing expression stream reads the start-up's block of zeros: 48
// offsets, as many as the longest head strip takes. Head packets reference
// it where it lies.
uint32_t ZeroesAddress()
{
    static uint32_t address = 0;
    if (!address) {
        address = dmaAddress(Zeroes);
        if (!address)
            address = dmaRegisterMemory(Zeroes, sizeof Zeroes, "zero expression offsets");
    }
    return address;
}

// The call of a cluster's first (or only) packet with the texture word: the
// TEX0 value for the program to send, or 4 for none.
bool WriteTextureCall(PolySkelPacketBuilder& out, uint32_t buffer, bool hasTex0, uint64_t tex0)
{
    uint64_t* q = out.Reserve(hasTex0 ? 2 : 1);
    if (!q)
        return false;
    if (hasTex0) {
        q[0] = dmaTag(DMA_TAG_CALL, 1, buffer);
        q[1] = Pair(vifUnpack(VIF_V4_32, 1, VU_TEXTURE_WORD, true, true), static_cast<uint32_t>(tex0));
        q[2] = Pair(static_cast<uint32_t>(tex0 >> 32), static_cast<uint32_t>(REG_TEX0_1));
        q[3] = Pair(1, vifCode(VIF_NOP, 0, 0));
    } else {
        q[0] = dmaTag(DMA_TAG_CALL, 0, buffer);
        q[1] = Pair(vifUnpack(VIF_S_32, 1, VU_TEXTURE_WORD, true, true), NO_TEXTURE);
    }
    return true;
}

// Bytes of one head cluster's share of an expression stream.
unsigned int StreamBytes(unsigned int vertices) { return (vertices * 12 + 15) & ~15u; }

} // namespace

// ---------------------------------------------------------------------------

PolySkelPacketBuilder::PolySkelPacketBuilder() : mMode(underSJC ? DISPLAY_LIST : SCRATCHPAD) {}

PolySkelPacketBuilder::PolySkelPacketBuilder(uint64_t* buffer, unsigned int quadwords)
    : mMode(BUFFER), mStart(buffer), mAt(buffer), mEnd(buffer + 2 * quadwords)
{
}

bool PolySkelPacketBuilder::Open(unsigned int quadwords)
{
    switch (mMode) {
    case BUFFER:
        return true;
    case DISPLAY_LIST:
        if (!VUdbRoom(static_cast<int>(quadwords)))
            return false;
        mStart = mAt = CURdbP;
        mEnd = CURdbPBottom;
        return true;
    case SCRATCHPAD:
        OpenHalf();
        return true;
    }
    return false;
}

void PolySkelPacketBuilder::OpenHalf()
{
    // The half about to be filled may still be on its way to VIF1.
    DMAC::SyncVif1Dma();
    VU1frame = ~VU1frame;
    mStart = reinterpret_cast<uint64_t*>(dmaScratchpad() + (VU1frame != 0 ? 0 : SCRATCHPAD_HALF_BYTES));
    mAt = mStart;
    mEnd = mStart + 2 * SCRATCHPAD_HALF_QUADWORDS;
}

void PolySkelPacketBuilder::SendHalf()
{
    mAt[0] = dmaTag(DMA_TAG_END, 0, 0);
    mAt[1] = 0;
    DMAC::SendChain(DMA_VIF1, mStart, DMAC::CHCR_CHAIN_TTE, true);
}

uint64_t* PolySkelPacketBuilder::Reserve(unsigned int quadwords)
{
    if (!mAt)
        return nullptr;
    if (mAt + 2 * static_cast<size_t>(quadwords) > mEnd) {
        // A packet longer than a half goes out in pieces: VIF1 carries on
        // where the last piece left it.
        if (mMode != SCRATCHPAD || mAt == mStart || quadwords > SCRATCHPAD_HALF_QUADWORDS)
            return nullptr;
        SendHalf();
        OpenHalf();
    }
    uint64_t* at = mAt;
    mAt += 2 * static_cast<size_t>(quadwords);
    return at;
}

void PolySkelPacketBuilder::Close()
{
    if (mMode == DISPLAY_LIST && mAt)
        CURdbP = mAt;
    else if (mMode == SCRATCHPAD && mAt && mAt != mStart)
        SendHalf();
}

// ---------------------------------------------------------------------------

unsigned int BodyPacketCluster::DrawQuadwords(bool hasTex0) const { return hasTex0 ? 2 : 1; }

void BodyPacketCluster::DrawCluster(PolySkelPacketBuilder& out, bool hasTex0, uint64_t tex0, PolySkelMorph*)
{
    if (m_NumStrips == 0)
        return;
    WriteTextureCall(out, dmaAddress(m_DisplayPacketBuffer), hasTex0, tex0);
}

void BodyPacketCluster::SkipCluster(PolySkelMorph*) {}

unsigned int HeadPacketCluster::DrawQuadwords(bool hasTex0) const
{
    return m_NumStrips ? 3 * m_NumStrips + 1 + (hasTex0 ? 1 : 0) : 0;
}

void HeadPacketCluster::DrawCluster(PolySkelPacketBuilder& out, bool hasTex0, uint64_t tex0, PolySkelMorph* morph)
{
    unsigned int first = 0;   // the strip's first vertex in the cluster's expression offsets
    for (unsigned int k = 0; k < m_NumStrips; ++k) {
        const unsigned int n = StripVerts(k, STRIP_VERTS);
        const uint32_t packet = dmaAddress(m_DisplayPacketBuffer + m_PacketList[k]);
        if (k == 0) {
            if (!WriteTextureCall(out, packet, hasTex0, tex0))
                break;
        } else {
            // Strip k's data goes to the other half of the double buffer while
            // the program draws strip k - 1.
            uint64_t* q = out.Reserve(1);
            if (!q)
                break;
            q[0] = dmaTag(DMA_TAG_CALL, 0, packet);
            q[1] = Pair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_MSCAL, 0, PlayerVU1HeadDraw));
        }
        uint64_t* q = out.Reserve(2);
        if (!q)
            break;
        const unsigned int bytes = StreamBytes(n);
        for (unsigned int s = 0; s < 2; ++s) {
            const uint8_t* stream = morph ? morph->stream[s] : nullptr;
            const uint32_t address = stream ? dmaAddress(stream + 12 * first) : ZeroesAddress();
            q[2 * s] = dmaTag(DMA_TAG_REF, bytes / 16, address);
            q[2 * s + 1] = Pair(s == 0 ? vifCode(VIF_ITOP, 0, n) : vifCode(VIF_NOP, 0, 0),
                                vifUnpack(VIF_V3_32, bytes / 12, VU_BASE + (4 + s) * n, false, true));
        }
        first += n;
        if (k + 1 == m_NumStrips) {
            q = out.Reserve(1);
            if (!q)
                break;
            q[0] = dmaTag(DMA_TAG_CNT, 0, 0);
            q[1] = Pair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_MSCAL, 0, PlayerVU1HeadDraw));
        }
    }
    SkipCluster(morph);
}

void HeadPacketCluster::SkipCluster(PolySkelMorph* morph)
{
    if (!morph)
        return;
    for (const uint8_t*& stream : morph->stream)
        if (stream)
            stream += StreamBytes(GetExpandedNumVerts());
}

// ---------------------------------------------------------------------------

void PolySkel::GenerateDoubleBufferStart(uint32_t*& packet, unsigned int vuAddress)
{
    // The GIF tags the program sends before and with each strip: a texture
    // flush and TEX0_1 through A+D, then the strip itself (end of packet,
    // packed, ST RGBAQ XYZF2, a textured Gouraud alpha-blended strip).
    static const uint32_t kHeader[16] = {2,      0x10000000, 14,         0, 0, 0, 63, 0,
                                         0,      0,          6,          0, 0x8000, 0x302E4000, 0x412, 0};
    *packet++ = vifUnpack(VIF_S_32, 1, vuAddress, true, false);
    *packet++ = NO_TEXTURE;
    *packet++ = vifUnpack(VIF_V4_32, 4, vuAddress + 1, true, false);
    std::memcpy(packet, kHeader, sizeof kHeader);
    packet += 16;
}

void PolySkel::WritePose(PolySkelPacketBuilder& out, float weight)
{
    const unsigned int matrices = 4 * static_cast<unsigned int>(NumJoints);
    uint64_t* q = out.Reserve(PoseQuadwords());
    if (!q)
        return;
    q[0] = dmaTag(DMA_TAG_REF, matrices, dmaAddress(pJoint));
    q[1] = Pair(vifCode(VIF_STCYCL, 0, 1u << 8 | 1u), vifUnpack(VIF_V4_32, matrices, VU_MESH_JOINTS, true, true));
    q[2] = dmaTag(DMA_TAG_CNT, matrices + 26, 0);
    q[3] = Pair(vifCode(VIF_ITOP, 0, static_cast<uint32_t>(NumJoints)),
                vifUnpack(VIF_V4_32, matrices, VU_POSED_JOINTS, false, true));
    uint8_t* data = reinterpret_cast<uint8_t*>(q + 4);
    for (int j = 0; j < NumJoints; ++j)
        std::memcpy(data + 64 * j, &pJM[pJointIndex[j]], 64);

    uint32_t* w = reinterpret_cast<uint32_t*>(data + 16 * matrices);
    *w++ = vifUnpack(VIF_V4_32, WORLD_QUADWORDS, VU_WORLD, false, true);
    std::memcpy(w, pWM, 64);
    w += 16;
    std::memcpy(w, &normal_light, 48);
    w += 12;
    std::memcpy(w, &light_color, 64);
    w += 16;
    std::memcpy(w, &DadiMatrixSystem::arCTM, 64);
    w += 16;
    *w++ = vifCode(VIF_FLUSH, 0, 0);
    *w++ = vifCode(VIF_MSCAL, 0, PlayerVU1MatrixMultiply);
    *w++ = vifUnpack(VIF_S_32, 1, VU_WEIGHT, false, false);
    *w++ = Bits(weight);
    GenerateDoubleBufferStart(w, VU_HEADER_0);
    GenerateDoubleBufferStart(w, VU_HEADER_1);
    *w++ = vifCode(VIF_NOP, 0, 0);
}

void PolySkel::SetPose(float weight)
{
    // Without joints no vertex can have been accepted: nothing to pose. More
    // than the vector unit holds were refused at load; a mesh built in
    // memory is held to the same bound.
    if (NumJoints <= 0 || NumJoints > MAX_JOINTS || !pJoint || !pJointIndex || !pJM || !pWM)
        return;
    PolySkelPacketBuilder out;
    if (!out.Open(PoseQuadwords()))
        return;
    WritePose(out, weight);
    out.Close();
}

void PolySkel::Render(PolySkelMorph* morph, int textureDetail, bool reflection)
{
    RenderInto(nullptr, morph, textureDetail, reflection);
}

void PolySkel::RenderInto(PolySkelPacketBuilder* out, PolySkelMorph* morph, int textureDetail, bool reflection)
{
    // The caller's stream pointers stay where they are: the clusters advance
    // a copy.
    PolySkelMorph streams = {};
    PolySkelMorph* morphAt = nullptr;
    if (morph) {
        streams = *morph;
        morphAt = &streams;
    }
    DadiTexture* previous = nullptr;
    for (auto& group : bonePacket) {
        for (int c = 0; c < group.count; ++c) {
            BonePacketCluster* cluster = group.clusters[c];
            if (!cluster)
                continue;
            _MatEntry* entry = cluster->m_MatIndex >= 0 && cluster->m_MatIndex < NumMaterials
                                   ? &pMatTable[cluster->m_MatIndex]
                                   : nullptr;
            MaterialInfo* material = entry ? HumanMaterials::GetMaterialByIndex(entry->nMaterialIndex) : nullptr;
            if (!material || (material->m_uFlags & HM_HIDDEN) ||
                (reflection && (material->m_uFlags & HM_NOT_REFLECTED)) || !material->m_pTexture ||
                cluster->m_NumStrips == 0) {
                cluster->SkipCluster(morphAt);
                continue;
            }

            DadiTexture* texture = material->m_pTexture;
            entry->pTexture = texture;
            const bool sendTex0 = texture != previous;
            uint64_t tex0 = 0;
            if (sendTex0) {
                DadiTexture* resident = texture;
                if (textureDetail <= 0 && texture->PseudoMipMap)
                    resident = texture->PseudoMipMap;
                if (pTextureManager)
                    pTextureManager->CachedUploadTexture(resident, underSJC != 0);
                tex0 = resident->TEX0;
            }

            PolySkelPacketBuilder own;
            PolySkelPacketBuilder& packet = out ? *out : own;
            if (!out && !own.Open(cluster->DrawQuadwords(sendTex0))) {
                // Dropped with a full display list: the next cluster drawn
                // must send its texture again.
                cluster->SkipCluster(morphAt);
                previous = nullptr;
                continue;
            }
            cluster->DrawCluster(packet, sendTex0, tex0, morphAt);
            if (!out)
                own.Close();
            previous = texture;
        }
    }
}
