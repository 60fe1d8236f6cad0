// Rigid models drawn by VU1: per cluster a short packet that sets the
// texture, uploads the matrices and lights, and points the DMA at the
// cluster's vertex arrays where the model keeps them.
#include <cmath>
#include <cstring>

#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

namespace {

// Mode 1 (clamp) for S in bits 0-1 and for T in bits 2-3 of the GS CLAMP register: 1 + 4 = 5.
constexpr uint64_t kClampBoth = 5;

// The environment pass's colour stream: one entry per vertex of a packet.
constexpr int kEnvColours = 64;

constexpr bMatrix4x4 kIdentity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// Packets refer to this table by address and do not copy it, so it must outlive the list that
// names it.
SLDVector* gEnvColours = nullptr;

// Writes the CNT block of a model packet (registers, constants, output tag)
// at p; returns the quadword after it.
uint64_t* WriteHead(uint64_t* p, int count, unsigned long tex0, int clamp, bool lit, float (*ctm)[4],
                    float (*m)[4], float (*clip)[4], int index)
{
    // The tag is filled in last, once the block's length is known. Its upper half, p[-1] after the
    // step, carries two VIF codes.
    uint64_t* tag = p;
    p += 2;
    if (tex0) {
        // FLUSH lets earlier drawing finish before the texture registers change. DIRECT's 4
        // quadwords are one GIF tag and the three register writes.
        p[-1] = VuVifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_DIRECT, 0, 4));
        const tGsAD writes[] = {{0, GS_TEXFLUSH}, {tex0, GS_TEX0_1}, {clamp ? kClampBoth : 0, GS_CLAMP_1}};
        p = PutGsRegisterWrites(p, writes, 3);
    } else {
        p[-1] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
    }
    // An object's first two packets bring the constants; later ones draw with what those left in
    // VU memory.
    if (index == 0 || index == 1) {
        // Three matrices take 4 quadwords each, 12 in all; three rows of normal_light and four of
        // light_color make it 19.
        const int constants = lit ? 19 : 12;
        if (lit) {
            p[0] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
            p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS), vifUnpack(VIF_V4_32, 1, VU_ADDR_AMBMUL, false, true));
            const float amb[4] = {ambMUL[0], ambMUL[1], ambMUL[2], ambMUL[0]};
            std::memcpy(p + 2, amb, 16);
            p += 4;
        }
        p[0] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
        p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS),
                       vifUnpack(VIF_V4_32, static_cast<uint32_t>(constants), VU_ADDR_MATRICES, false, true));
        std::memcpy(p + 2, clip, 64);
        std::memcpy(p + 10, m, 64);
        std::memcpy(p + 18, ctm, 64);
        if (lit) {
            std::memcpy(p + 26, &normal_light, 48);
            std::memcpy(p + 32, &light_color, 64);
        }
        // Two words of VIF codes, then two per quadword: 40 words when lit, ending right after
        // light_color at 32 + 8.
        p += 2 + 2 * constants;
    }
    p[0] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS), vifUnpack(VIF_V4_32, 1, VU_ADDR_GIFTAG, false, true));
    p[2] = VuOutputGifTag(count, VU_PRIM_TEXTURED);
    p[3] = VU_OUTPUT_REGISTERS;
    p += 4;
    // The DMA count leaves out the tag's own quadword. A packet with neither texture nor constants
    // is 6 words long, so 6 / 2 - 1 = 2.
    tag[0] = dmaTag(DMA_TAG_CNT, static_cast<uint32_t>((p - tag) / 2 - 1), 0);
    return p;
}

uint64_t* WriteStream(uint64_t* p, DmaTagId id, const void* data, int count, uint32_t address)
{
    // Each vertex is one quadword, so count is also the transfer length. The data is read where it
    // lies and must stay unchanged until the DMA has passed.
    p[0] = dmaTag(id, static_cast<uint32_t>(count), dmaAddress(data));
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_EVERY_THIRD),
                   vifUnpack(VIF_V4_32, static_cast<uint32_t>(count), address, false, true));
    return p + 2;
}

// The TEX0 word a cluster draws with, or 0 when it has nothing to draw with.
uint64_t ClusterTex0(geomSOLID* obj, int c, DadiTexture* tex, bool inList)
{
    // An override texture wins, then the cluster's TEX0 word, then its own texture. A stored word
    // is returned without an upload, so its texels must already be in video memory.
    DadiTexture* texture = tex;
    if (!texture) {
        if (obj->psxTEX[c])
            return obj->psxTEX[c];
        texture = obj->arTEX[c];
    }
    if (!texture || !pTextureManager)
        return 0;
    pTextureManager->CachedUploadTexture(texture, inList);
    return texture->TEX0;
}

// The packets of one cluster: 62 vertices at most, consecutive packets
// sharing two so that the strip carries on; only the first sets the texture.
template <typename Send> void SendChunks(int verts, Send send)
{
    // With 62 and an overlap of 2, 130 vertices go out as 62 from 0, 62 from 60 and 10 from 120. A
    // later packet has at least 3 vertices, since the loop runs on only while more than 62 remain.
    int at = 0;
    bool first = true;
    while (verts - at > VU_CHUNK_VERTS) {
        send(at, VU_CHUNK_VERTS, first);
        at += VU_CHUNK_VERTS - VU_CHUNK_OVERLAP;
        first = false;
    }
    if (verts - at > 0)
        send(at, verts - at, first);
}

// The model's matrix travels in the packet as m, so the world transform must be identity when
// arCTM is rebuilt. Call this before reading arCTM.
void WorldIdentity()
{
    bMatrix4x4 identity = kIdentity;
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
}

// Relies on the matrix being sixteen packed floats, row after row.
float (*Rows(bMatrix4x4& m))[4] { return reinterpret_cast<float (*)[4]>(&m); }

// The camera's world position: the device's view's camera, or without one
// the point the view transform takes to the origin (the view transform is a
// rotation and a translation).
bVector3 CameraPosition()
{
    if (DadiDevice::pView && DadiDevice::pView->GetCamera()) {
        bVector3 position;
        DadiDevice::pView->GetCamera()->GetPosition(&position);
        return position;
    }
    const float(*v)[4] = Rows(DadiMatrixSystem::arW2V);
    bVector3 p;
    // Undoes the translation through the transposed rotation: with no rotation and a translation
    // of (0, 0, 5), the camera is at (0, 0, -5).
    p.x = -(v[3][0] * v[0][0] + v[3][1] * v[0][1] + v[3][2] * v[0][2]);
    p.y = -(v[3][0] * v[1][0] + v[3][1] * v[1][1] + v[3][2] * v[1][2]);
    p.z = -(v[3][0] * v[2][0] + v[3][1] * v[2][1] + v[3][2] * v[2][2]);
    return p;
}

} // namespace

void MakeVUpacketlitinplace(void* xyzw, void* stq, void* normals, int count, unsigned long tex0, float (*ctm)[4],
                            float (*m)[4], float (*clip)[4], int index, int clamp)
{
    // Without room the packet is dropped whole, before anything is written to the list.
    if (!VUdbRoom(VU_LIT_PACKET_QUADWORDS))
        return;
    uint64_t* p = WriteHead(CURdbP, count, tex0, clamp, true, ctm, m, clip, index);
    p = WriteStream(p, DMA_TAG_REFS, stq, count, VU_ADDR_STQ);
    p = WriteStream(p, DMA_TAG_REFS, normals, count, VU_ADDR_NORMAL);
    p = WriteStream(p, DMA_TAG_REFS, xyzw, count, VU_ADDR_XYZW);
    // A tag with no data, there for its VIF codes: it restores continuous writes and starts the
    // program once all three streams are in.
    p[0] = dmaTag(DMA_TAG_CNT, 0, 0);
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS), vifCode(VIF_MSCAL, 0, 0));
    CURdbP = p + 2;
}

void MakeVUpacket(void* xyzw, void* stq, int count, unsigned long tex0, float (*ctm)[4], float (*m)[4],
                  float (*clip)[4], int index)
{
    _DATA16* start;
    arStartPacket(&start);
    // The scratchpad half starts with arStartPacket's END tag; our chain
    // starts right after it.
    uint64_t* head = reinterpret_cast<uint64_t*>(start);
    (void)index;
    // Index 0 makes each packet bring its constants, whatever number the caller gave it.
    uint64_t* p = WriteHead(head, count, tex0, 0, false, ctm, m, clip, 0);
    p = WriteStream(p, DMA_TAG_REF, stq, count, VU_ADDR_STQ);
    p = WriteStream(p, DMA_TAG_REF, xyzw, count, VU_ADDR_XYZW);
    p[0] = dmaTag(DMA_TAG_END, 0, 0);
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS), vifCode(VIF_MSCAL, 0, 0));
    // The previous VIF1 transfer must end before a new chain starts. TTE sends the tags' upper
    // halves to the VIF, which is how the codes stored there arrive.
    DMAC::SyncVif1Dma();
    DMAC::SendChain(1, head, DMAC::CHCR_CHAIN_TTE, true);
}

int PerformRenderSOLIDinplace(geomSOLID* obj, eSolidClipStyle style, float (*m)[4], DadiTexture* tex,
                              eSLD_LIGHT_MODE mode, int)
{
    if (!obj)
        return 0;
    WorldIdentity();
    if (style == SC_CLIP_TEST) {
        // Without the clip test, FinalClip stays as an earlier call left it, and the packets use
        // that.
        FinalClip = DadiMatrixSystem::arL2outerClip;
        if (!(obj->uFlags & geomSOLID::WIDE)) {
            // The sphere sits at the matrix's translation, because radius is measured from the
            // model's origin and not from vAltCenter.
            bVector3 centre(m[3][0], m[3][1], m[3][2]);
            if (!DadiMatrixSystem::IsSphereInFrustum(&centre, obj->radius))
                return 0;
        }
    }
    // Both programs get the same packet layout; for ambient models the normals array holds
    // colours, so mode should match the one used at loading.
    CURdbP = LinkVU1Program(mode == LM_AMBIENT ? VU1_SOLIDAMB : VU1_SOLIDLIT, CURdbP);
    float(*ctm)[4] = Rows(DadiMatrixSystem::arCTM);
    float(*clip)[4] = Rows(FinalClip);
    int index = 0;
    for (int c = 0; c < obj->numClusters; ++c) {
        const uint64_t tex0 = ClusterTex0(obj, c, tex, true);
        if (!tex0)
            continue;
        // index runs on across clusters while first starts anew in each. Clusters of 62 and 130
        // vertices give packets 0 to 3: constants go with 0 and 1, and so do the two texture
        // settings.
        SendChunks(obj->numVerts[c], [&](int at, int count, bool first) {
            MakeVUpacketlitinplace(obj->xyzwP[c] + at, obj->stqrgbaP[c] + at, obj->normalP[c] + at, count,
                                   first ? tex0 : 0, ctm, m, clip, index++, obj->clamp[c]);
        });
    }
    return 1;
}

int RenderSOLIDinplace(geomSOLID* obj, float (*m)[4], DadiTexture* tex, eSLD_LIGHT_MODE mode, int)
{
    return PerformRenderSOLIDinplace(obj, SC_CLIP_TEST, m, tex, mode, 0);
}

int RenderSOLIDScriptinplace(geomSOLID* obj, float (*m)[4], DadiTexture* tex, eSLD_LIGHT_MODE mode, int)
{
    return PerformRenderSOLIDinplace(obj, SC_NO_CLIP_TEST, m, tex, mode, 0);
}

void RenderSOLIDallinplace(geomSOLID* obj, float (*m)[4], DadiTexture* tex, eSLD_LIGHT_MODE mode)
{
    for (; obj; obj = obj->next)
        PerformRenderSOLIDinplace(obj, SC_CLIP_TEST, m, tex, mode, 0);
}

void RenderSolidHelmetParts(geomSOLID* obj, float (*m)[4])
{
    if (!obj)
        return;
    // The sphere test applies even to wide objects here.
    WorldIdentity();
    FinalClip = DadiMatrixSystem::arL2outerClip;
    bVector3 centre(m[3][0], m[3][1], m[3][2]);
    if (!DadiMatrixSystem::IsSphereInFrustum(&centre, obj->radius))
        return;
    CURdbP = LinkVU1Program(VU1_SOLIDLIT, CURdbP);
    float(*ctm)[4] = Rows(DadiMatrixSystem::arCTM);
    float(*clip)[4] = Rows(FinalClip);
    int index = 0;
    for (int c = 0; c < obj->numClusters; ++c) {
        // Clusters holding just a TEX0 word are skipped. Passing arTEX as the override below makes
        // it win over such a word.
        if (!obj->arTEX[c])
            continue;
        const uint64_t tex0 = ClusterTex0(obj, c, obj->arTEX[c], true);
        SendChunks(obj->numVerts[c], [&](int at, int count, bool first) {
            MakeVUpacketlitinplace(obj->xyzwP[c] + at, obj->stqrgbaP[c] + at, obj->normalP[c] + at, count,
                                   first ? tex0 : 0, ctm, m, clip, index++, obj->clamp[c]);
        });
    }
}

// Reads arCTM and FinalClip as they stand, so a pass that sets them for this view has to come
// first.
void RenderSOLIDenvinplace(geomSOLID* obj, float (*m)[4], int alpha)
{
    if (!obj || !envmapTex || !pTextureManager)
        return;
    pTextureManager->CachedUploadTexture(envmapTex, true);
    CURdbP = LinkVU1Program(VU1_SOLIDENV, CURdbP);

    // The program reflects the direction to the eye about each normal.
    float(*light)[4] = Rows(normal_light);
    float saved[4];
    // normal_light is shared with the lit passes. WriteHead copies it into the packets, so row 0
    // can be put back as soon as they are written.
    std::memcpy(saved, light[0], 16);
    const bVector3 eye = CameraPosition();
    float d[3] = {eye.x - m[3][0], eye.y - m[3][1], eye.z - m[3][2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // An offset of (0, 3, 4) has length 5 and gives (0, 0.6, 0.8); an eye exactly at the model's
    // position gives zeros, not a division by zero.
    for (int i = 0; i < 3; ++i)
        light[0][i] = length > 0.0f ? d[i] / length : 0.0f;
    light[0][3] = 0.0f;

    // The colour stream is referenced by the list until the frame is drawn;
    // every pass uses the same table.
    if (!gEnvColours)
        gEnvColours = static_cast<SLDVector*>(bMalloc(kEnvColours * sizeof(SLDVector), 0));
    for (int i = 0; i < kEnvColours; ++i) {
        uint32_t words[4] = {128, 128, 128, static_cast<uint32_t>(alpha)};
        std::memcpy(&gEnvColours[i], words, 16);
    }

    float(*ctm)[4] = Rows(DadiMatrixSystem::arCTM);
    float(*clip)[4] = Rows(FinalClip);
    bool firstOfObject = true;
    for (int c = 0; c < obj->numClusters; ++c) {
        if (!obj->arTEX[c] && !obj->psxTEX[c])
            continue;
        SendChunks(obj->numVerts[c], [&](int at, int count, bool) {
            // Colours take the place of the texture coordinates. All entries are equal, so each
            // packet starts at the table's beginning. Index 1 sends the constants with each
            // packet, and the one shared texture is set once.
            MakeVUpacketlitinplace(obj->xyzwP[c] + at, gEnvColours, obj->normalP[c] + at, count,
                                   firstOfObject ? envmapTex->TEX0 : 0, ctm, m, clip, 1, 0);
            firstOfObject = false;
        });
    }
    std::memcpy(light[0], saved, 16);
}

void RenderSOLID(geomSOLID* obj, float (*m)[4], DadiTexture* tex)
{
    if (!obj)
        return;
    WorldIdentity();
    // Packets here go out at once through MakeVUpacket and not through the list at CURdbP. There
    // is no culling, and FinalClip is used as it stands.
    LoadVU1Program(VU1_SOLID);
    float(*ctm)[4] = Rows(DadiMatrixSystem::arCTM);
    float(*clip)[4] = Rows(FinalClip);
    int index = 0;
    for (int c = 0; c < obj->numClusters; ++c) {
        const uint64_t tex0 = ClusterTex0(obj, c, tex, false);
        if (!tex0)
            continue;
        SendChunks(obj->numVerts[c], [&](int at, int count, bool first) {
            MakeVUpacket(obj->xyzwP[c] + at, obj->stqrgbaP[c] + at, count, first ? tex0 : 0, ctm, m, clip, index++);
        });
    }
}
