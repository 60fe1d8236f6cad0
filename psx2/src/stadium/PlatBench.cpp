// The console half of the bench figures: loading a figure's strip file,
// dressing its materials and sending its strips to the stadium programs.
#include <cstdio>
#include <cstring>

#include "Global/src/gRender/BenchSystem.h"
#include "Global/src/gRender/RenderGame.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumStrips.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

namespace {

// The GS CLAMP register keeps the s mode in bits 0-1 and the t mode in bits 2-3, and mode 1 is
// clamp, so both together are 1 | 1 << 2 = 5.
constexpr uint64_t kClampBoth = 5;  // clamp in s and t
constexpr int kTextureBlockQuadwords = 5;
// GS registers of the texture block.

// The index of the first material of that name, ignoring case, or -1. The
// index is kept in a signed byte, so only the first 128 materials count.
int8_t FindPart(const geoStripStruct* gsp, const char* part)
{
    const int count = gsp->numMaterials < 128 ? gsp->numMaterials : 128;
    const size_t length = std::strlen(part);
    for (int i = 0; i < count; ++i) {
        // The comparison stops at the first difference, so a field shorter than the part name ends
        // it at its terminator. After a full match the field must end too: "face" finds "FACE" but
        // not "face2".
        const char* field = gsp->nameList[i];
        bool same = true;
        for (size_t k = 0; k < length && same; ++k)
            same = bToLower(field[k]) == bToLower(part[k]);
        // The name ends where the field does or at its terminator.
        if (same && (length == STRIP_NAME_BYTES || field[length] == '\0'))
            return static_cast<int8_t>(i);
    }
    return -1;
}

// An index of -1, a part the figure does not have, is passed over, so callers need not test for
// it.
void SetPart(geoStripStruct* gsp, int8_t index, DadiTexture* texture)
{
    if (index >= 0 && index < gsp->numMaterials && gsp->texList != nullptr)
        gsp->texList[index] = texture;
}

// Copies the bits unchanged, because the strip data keeps integers and floats in one float array.
// A cast would convert the value instead; the bits of 1.0f come out as 0x3F800000.
uint32_t Word(const float* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void AppendTextureBlock(uint64_t tex0, uint64_t clamp)
{
    static_assert(GsRegisterBlockQuadwords(3) == kTextureBlockQuadwords, "a texture block is five quadwords");
    if (CURdbP == nullptr)
        return;
    // The flush goes first so that texels cached from the previous texture are dropped before the
    // new TEX0 is used.
    const tGsAD writes[] = {{0, GS_TEXFLUSH}, {tex0, GS_TEX0_1}, {clamp, GS_CLAMP_1}};
    AddGsRegisterBlock(writes, 3, GS_PACKET_FLUSH, GS_AD_ONE_LOOP);
}

void DoubleBuffer()
{
    if (underSJC && CURdbP != nullptr)
        CURdbP = SetDBinplace(CURdbP, 0, 512);
    else
        SetDB(0, 512);
}

// The world matrix has to be in place before the two rebuilds, or they would work from the
// previous object's transform.
void WorldTransform(bMatrix4x4& m)
{
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, m);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
}

} // namespace

// The struct is reset before the load, so a failure leaves null geometry and indices of -1, which
// the other bench calls accept. The old geometry pointer is overwritten, not freed: release a
// loaded figure before loading into the same struct.
bool PlatLoadBenchPlayer(const char* szFilename, benchGeo* pBenchGeo)
{
    if (pBenchGeo == nullptr)
        return false;
    pBenchGeo->pGeometry = nullptr;
    pBenchGeo->nFace = pBenchGeo->nGloves = pBenchGeo->nStick = -1;
    pBenchGeo->nJersey = pBenchGeo->nSkates = pBenchGeo->nHelmet = -1;
    geoStripStruct* gsp = static_cast<geoStripStruct*>(bMalloc(static_cast<int>(sizeof(geoStripStruct)), 0));
    std::memset(gsp, 0, sizeof *gsp);
    std::snprintf(gsp->invName, sizeof gsp->invName, "%s", pBenchGeo->invName);
    if (!LoadStadiumBINFile(szFilename, gsp)) {
        bFree(gsp);
        return false;
    }
    if (gsp->numMaterials > 0) {
        const size_t bytes = sizeof(DadiTexture*) * static_cast<size_t>(gsp->numMaterials);
        gsp->texList = static_cast<DadiTexture**>(bMalloc(static_cast<int>(bytes), 0));
        // Every slot starts null, and RenderBenchGeo skips strips whose slot is null, so a part
        // stays undrawn until it is given a texture.
        std::memset(gsp->texList, 0, bytes);
    }
    pBenchGeo->pGeometry = gsp;
    FindBenchParts(pBenchGeo);
    return true;
}

void FindBenchParts(benchGeo* pGeo)
{
    if (pGeo == nullptr)
        return;
    pGeo->nFace = pGeo->nGloves = pGeo->nStick = pGeo->nJersey = pGeo->nSkates = pGeo->nHelmet = -1;
    geoStripStruct* gsp = pGeo->pGeometry;
    if (gsp == nullptr || gsp->nameList == nullptr)
        return;
    pGeo->nFace = FindPart(gsp, "face");
    pGeo->nGloves = FindPart(gsp, "gloves");
    pGeo->nStick = FindPart(gsp, "stick");
    pGeo->nJersey = FindPart(gsp, "jersey");
    pGeo->nSkates = FindPart(gsp, "skates");
    pGeo->nHelmet = FindPart(gsp, "helmet");
}

// The strip data is freed while the struct that points to it still exists. Clearing the pointer
// afterwards makes a second release, or a later draw, return at once.
void PlatReleaseBenchPlayer(benchGeo* pGeo)
{
    if (pGeo == nullptr || pGeo->pGeometry == nullptr)
        return;
    geoStripStruct* gsp = pGeo->pGeometry;
    FreeStripGeom(gsp);
    bFree(gsp);
    pGeo->pGeometry = nullptr;
}

// The pointers are stored as given, so the textures must outlive the drawing. Passing null for a
// part hides it, since its strips are then skipped.
void PlatSetAllTexturesOnGeo(benchGeo* pGeo, DadiTexture* pFaceTex, DadiTexture* pGloveTex, DadiTexture* pStickTex,
                             DadiTexture* pJerseyTex, DadiTexture* pSkateTex, DadiTexture* pHelmetTex)
{
    if (pGeo == nullptr || pGeo->pGeometry == nullptr)
        return;
    geoStripStruct* gsp = pGeo->pGeometry;
    SetPart(gsp, pGeo->nFace, pFaceTex);
    SetPart(gsp, pGeo->nGloves, pGloveTex);
    SetPart(gsp, pGeo->nStick, pStickTex);
    SetPart(gsp, pGeo->nJersey, pJerseyTex);
    SetPart(gsp, pGeo->nSkates, pSkateTex);
    SetPart(gsp, pGeo->nHelmet, pHelmetTex);
}

void PlatRenderBenchBegin()
{
    DoubleBuffer();
    // The same flag picks the strip routine in RenderBenchGeo, so fullgeom must not change between
    // this call and the last figure drawn.
    if (CURdbP != nullptr)
        CURdbP = LinkVU1Program(fullgeom != 0 ? VU1_STAD : VU1_STAD2, CURdbP);
    for (int i = 0; i < 3; ++i)
        ambMUL[i] = ambMulOverride[i];
}

void PlatRenderBenchPlayer(benchGeo* pGeo, bMatrix4x4& matWorld)
{
    if (pGeo == nullptr || pGeo->pGeometry == nullptr)
        return;
    // The figure's position is the translation row of its matrix. Testing a sphere there first
    // spares a figure out of view the matrix rebuilds and the whole strip walk.
    bVector3 centre(matWorld.m41, matWorld.m42, matWorld.m43);
    if (!DadiMatrixSystem::IsSphereInFrustum(&centre, benchPlayerRadius))
        return;
    WorldTransform(matWorld);
    DoubleBuffer();
    RenderBenchGeo(pGeo->pGeometry);
}

void PlatRenderBenchEnd()
{
    // Puts the world transform back to identity, so that what is drawn next does not inherit the
    // last figure's position.
    bMatrix4x4 identity{};
    identity.m11 = identity.m22 = identity.m33 = identity.m44 = 1.0f;
    WorldTransform(identity);
}

void RenderBenchGeo(geoStripStruct* gsp)
{
    if (gsp == nullptr || gsp->dataf == nullptr || gsp->texList == nullptr)
        return;
    const float* data = gsp->dataf;
    const int64_t words = gsp->howmany;
    int64_t at = 0;
    DadiTexture* last = nullptr;
    bool firstDrawn = true;
    // The first strip of the figure takes the matrices afresh; the rest of
    // its strips repeat them.
    int updateMat = 1;
    for (int s = 0; s < gsp->numStrips; ++s) {
        // A walk that would leave the strip data stops: what was drawn stays.
        if (at + STRIP_MATERIAL_WORDS + STRIP_HEADER_WORDS > words)
            return;
        const float* header = data + at;
        const uint32_t material = Word(header + 2);
        const float* strip = header + STRIP_MATERIAL_WORDS;
        const float cull = strip[0];
        const uint32_t flags = Word(strip + 1);
        const int32_t n = static_cast<int32_t>(Word(strip + 2));
        const int64_t count = n > 0 ? n : 0;
        const float* vertices = strip + STRIP_HEADER_WORDS;
        at += STRIP_MATERIAL_WORDS + STRIP_HEADER_WORDS;
        // Dividing rounds down, so a count passes only if that many whole vertices are left in the
        // data.
        if (count > (words - at) / STRIP_VERTEX_WORDS)
            return;
        // The position moves past the vertices before the tests that skip a strip, so each
        // continue lands on the next strip's header.
        at += count * STRIP_VERTEX_WORDS;

        // The material is compared as unsigned, so a negative index in the data becomes a huge
        // number and is rejected by the same test.
        if (cull == 1.0f || count == 0 || material >= static_cast<uint32_t>(gsp->numMaterials))
            continue;
        DadiTexture* texture = gsp->texList[material];
        if (texture == nullptr)
            continue;
        // Neighbouring strips with the same texture share one upload and one register block.
        if (firstDrawn || texture != last) {
            if (pTextureManager != nullptr)
                pTextureManager->CachedUploadTexture(texture, true);
            AppendTextureBlock(texture->TEX0, (flags & STRIP_FLAG_CLAMP) != 0 ? kClampBoth : 0);
            last = texture;
            firstDrawn = false;
        }
        void* first = const_cast<float*>(vertices);
        if (fullgeom != 0)
            renderSimpleStripF(first, static_cast<int>(count), updateMat, 0);
        else
            renderSimpleStripFF(first, static_cast<int>(count), updateMat);
        // Cleared only once a strip has been drawn, so skipped strips at the start do not use up
        // the matrix update.
        updateMat = 0;
    }
}
