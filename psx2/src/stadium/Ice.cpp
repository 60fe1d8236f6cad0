/*
 * Lays three flat textured planes just below the ice surface and changes their brightness or alpha
 * as the period runs. CreateIcePlaneGeometry allocates the strips and looks up the textures,
 * UpdateIcePlanes rewrites colours in those strips from the game clock, and RenderIcePlane draws
 * one plane at a time from the same memory. icePlanes owns the strips until
 * CleanupIcePlaneGeometry frees them; a strip that does not exist is skipped in both updating and
 * drawing.
 */
#include "psx2/src/stadium/Ice.h"

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/phobject/Rink.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/stadium/StadiumStrips.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

IcePlaneDesc icePlanes[NUM_ICE_PLANES] = {};
DadiTexture* pIceTextureCloud = nullptr;
DadiTexture* pIceTextureScratch = nullptr;
// Each pair is a ramp over the period: the minimum at its start, the maximum at its end.
float fCloudMin = 70.0f;
float fCloudMax = 100.0f;
float fScratchMin = 0.0f;
float fScratchMax = 255.0f;
float fValueTest = 0.0f;
float fObscureMin = 20.0f;
float fObscureMax = 220.0f;
int bRenderIce = 1;
int bIcePlaneInitialized = 0;

namespace {

// Source x source alpha + destination, and source over destination.
constexpr uint64_t kAdditiveAlpha = 0x48;
constexpr uint64_t kNormalAlpha = 0x44;

// The planes reach from board to board and from end to end.
constexpr float kColumnWidth = 1.1102858f;
constexpr float kRowLength = 2.286f;
// The planes' own alpha at creation: just under opaque.
constexpr uint32_t kPlaneAlphaWord = 0x3F80007Fu;
// The low byte is the alpha: 0x40 is 64, half of the 128 that counts as full.
constexpr uint32_t kResetAlphaWord = 0x3F800040u;

int gCurrentIcePlane = -1;

void SetPlaneColour(int plane, int rgb, uint32_t alphaWord)
{
    if (plane < 0 || plane >= NUM_ICE_PLANES)
        return;
    // Halves a 0 to 255 colour to the hardware's scale, where 128 is full: 255 becomes 127.5.
    const float c = static_cast<float>(rgb) / 2.0f;
    for (VertexDataNew* strip : icePlanes[plane].iceStripGeo) {
        if (strip == nullptr)
            continue;
        for (int v = 0; v < ICE_PLANE_STRIP_VERTICES; ++v) {
            strip[v].r = strip[v].g = strip[v].b = c;
            strip[v].a = alphaWord;
        }
    }
}

DadiTexture* PlaneTexture(const IcePlaneDesc& plane)
{
    // nTexIndex is the plane's own index, so the cloud texture serves every plane except number 1.
    return plane.nTexIndex == 1 ? pIceTextureScratch : pIceTextureCloud;
}

void PlatformRenderIce(const IcePlaneDesc& plane)
{
    DadiTexture* texture = PlaneTexture(plane);
    // Without its texture the plane would draw with whatever the last
    // drawer left; clean ice is better than that.
    if (texture == nullptr || pTextureManager == nullptr)
        return;
    pTextureManager->CachedUploadTexture(texture, true);
    pTextureManager->SendGSad(GS_TEXFLUSH, 0, true);
    pTextureManager->SendGSad(GS_TEX0_1, texture->TEX0, true);
    pTextureManager->SendGSad(GS_ALPHA_1, plane.blendMode == ALPHA_NORMAL ? kNormalAlpha : kAdditiveAlpha, true);
    // Repeats the texture both ways; the coordinates run well past 1, as the scales given at
    // creation show.
    pTextureManager->SendGSad(GS_CLAMP_1, 0, true);
    for (int c = 0; c < ICE_PLANE_STRIPS; ++c) {
        VertexDataNew* strip = plane.iceStripGeo[c];
        if (strip == nullptr)
            continue;
        // Only the first column asks for the material update, since all columns share the state
        // set above.
        const int updateMat = c == 0 ? 1 : 0;
        if (fullgeom)
            renderSimpleStripF(strip, ICE_PLANE_STRIP_VERTICES, updateMat, 0);
        else
            renderSimpleStripFF(strip, ICE_PLANE_STRIP_VERTICES, updateMat);
    }
}

DadiTexture* IceTexture(const char* name)
{
    Inventory* textures = theInventory.FindInventory("textures");
    return textures != nullptr ? textures->FindTexture(name) : nullptr;
}

} // namespace

bool ArenaHasIce()
{
    const unsigned arena = pFEManager != nullptr ? pFEManager->mArenaIndex : 0;
    // An index outside the flag table counts as an arena with ice, and testing it first keeps the
    // table from being read out of range. Without a front end manager arena 0 is taken.
    return arena >= static_cast<unsigned>(NUM_STADIUMS) || (gStadiumFlags[arena] & STADIUM_NO_ICE) == 0;
}

void SetIceTransparency(int alpha)
{
    const uint32_t word = VERTEX_ALPHA_BASE + static_cast<uint32_t>(alpha);
    ForEachStrip(iceGeo.m_pData, iceGeo.m_nStripCount, [word](const tStripView& strip) {
        for (int k = 0; k < strip.count; ++k) {
            VertexDataNew& v = strip.vertices[k];
            // Besides the alpha, each call sets the ice's height to 0, above all three planes,
            // which lie at -0.012 to -0.062.
            v.pos.z = 0.0f;
            v.a = word;
            v.texw = word;
        }
    });
}

void CreateIcePlaneGeometry()
{
    // Comes first because it clears the texture pointers as well as the strips.
    CleanupIcePlaneGeometry();
    CreateIcePlane(ICE_INDEX_CLOUD, 150, ALPHA_ADDITIVE, 1.0f, 2.0f, -0.013f);
    CreateIcePlane(ICE_INDEX_SCRATCH, 248, ALPHA_ADDITIVE, 4.0f, 8.0f, -0.012f);
    CreateIcePlane(ICE_INDEX_OBSCURE, 255, ALPHA_NORMAL, 4.0f, 8.0f, -0.062f);
    pIceTextureCloud = IceTexture("icetest_02");
    pIceTextureScratch = IceTexture("icetest_01");
    bIcePlaneInitialized = 1;
}

void CleanupIcePlaneGeometry()
{
    for (IcePlaneDesc& plane : icePlanes)
        for (VertexDataNew*& strip : plane.iceStripGeo) {
            if (strip != nullptr)
                bFree(strip);
            strip = nullptr;
        }
    pIceTextureCloud = pIceTextureScratch = nullptr;
    bIcePlaneInitialized = 0;
    gCurrentIcePlane = -1;
}

void CreateIcePlane(int index, int colour, eALPHA_MODE blend, float uScale, float vScale, float z)
{
    if (index < 0 || index >= NUM_ICE_PLANES)
        return;
    IcePlaneDesc& plane = icePlanes[index];
    plane.nTexIndex = index;
    plane.blendMode = blend;
    const float c = static_cast<float>(colour) / 2.0f;
    for (int col = 0; col < ICE_PLANE_STRIPS; ++col) {
        VertexDataNew*& strip = plane.iceStripGeo[col];
        // A strip that already exists is filled again in place, so calling this twice for one
        // index does not leak.
        if (strip == nullptr)
            strip = static_cast<VertexDataNew*>(
                bMalloc(static_cast<int>(sizeof(VertexDataNew)) * ICE_PLANE_STRIP_VERTICES, 0));
        // The right edge of one column is computed just as the left edge of the next, so
        // neighbouring strips meet without a crack.
        const float x[2] = {static_cast<float>(col) * kColumnWidth - RINK_HALF_WIDTH,
                            static_cast<float>(col + 1) * kColumnWidth - RINK_HALF_WIDTH};
        // s grows by uScale / 22 a column and t by vScale / 25 a row. For the scratch plane (4 and
        // 8), column 11 starts at s = 2 and row 5 lies at t = 1.6.
        const float s = static_cast<float>(col) * uScale / 22.0f;
        const float s2[2] = {s, s + uScale / 22.0f};
        for (int r = 0; r < ICE_PLANE_ROWS; ++r) {
            const float y = static_cast<float>(r) * kRowLength - RINK_HALF_LENGTH;
            const float t = static_cast<float>(r) * vScale / 25.0f;
            for (int side = 0; side < 2; ++side) {
                // Left and right vertices alternate row by row, the zigzag order a triangle strip
                // needs.
                VertexDataNew& v = strip[2 * r + side];
                v.s = s2[side];
                v.t = t;
                v.q = 1.0f;
                v.texw = kPlaneAlphaWord;
                v.r = v.g = v.b = c;
                v.a = kPlaneAlphaWord;
                v.pos = triDef{x[side], y, z, 0u};
            }
        }
    }
}

void UpdateIcePlanes(float)
{
    ++gStadiumCounts.icePlanes;
    const tGameClock* clock = tGame::pGameClock;
    // Without a game or clock the planes keep the colours they last had.
    if (pTheGame == nullptr || clock == nullptr)
        return;
    float f = 0.5f;
    // counter holds the time left: 300 of 1200 gives f = 0.75. A clock that is not counting down
    // leaves the planes at the middle of their ramps.
    if (clock->m_bCountDown && clock->m_fPeriodLen > 0.0f)
        f = 1.0f - clock->counter / clock->m_fPeriodLen;
    // A clock run past its period (or set back before it) keeps the planes
    // within their ramps.
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    // At f = 0.75 the cloud value is 70 + 22.5, cut to 92, and the scratch value 191.25, cut to
    // 191.
    ResetIcePlaneRGB(ICE_INDEX_CLOUD, static_cast<int>(fCloudMin + f * (fCloudMax - fCloudMin)));
    ResetIcePlaneRGB(ICE_INDEX_SCRATCH, static_cast<int>(fScratchMin + f * (fScratchMax - fScratchMin)));
    // The colour stays 0 and only the alpha climbs: at f = 0.75 it is 20 + 150 = 170.
    ResetIcePlaneRGBA(ICE_INDEX_OBSCURE, 0, static_cast<int>(fObscureMin + f * (fObscureMax - fObscureMin)));
}

void RenderIcePlane(IcePlanesIndex index)
{
    // The index is checked before it is used on icePlanes, and arenas without ice draw no planes.
    if (index < 0 || index >= NUM_ICE_PLANES || !ArenaHasIce() || !bRenderIce)
        return;
    gCurrentIcePlane = index;
    PlatformRenderIce(icePlanes[index]);
}

void ResetIcePlaneRGB(int plane, int rgb) { SetPlaneColour(plane, rgb, kResetAlphaWord); }

void ResetIcePlaneRGBA(int plane, int rgb, int alpha)
{
    // Alpha is halved to the same 128 scale as the colours, in whole numbers: 170 becomes 85, 255
    // becomes 127.
    SetPlaneColour(plane, rgb, VERTEX_ALPHA_BASE + static_cast<uint32_t>(alpha / 2));
}

// The planes follow the period clock by themselves; nothing is kept that a
// new period would have to wipe.
void ResetIceToCleanState() {}
