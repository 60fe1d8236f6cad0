/*
 * Puts a texture on a board model and scrolls it by rewriting the texture coordinates of the
 * model's first cluster. StoreUVCoordinates saves a base copy, UpdateUVCoordinates writes base
 * plus offset into the live vertices, and ReleaseUVCoordinates frees the copy. The geometry must
 * keep its vertex count between storing and updating.
 */
#include "psx2/src/platjumbo/JumboTronPSX2.h"

#include <bit>
#include <cstdint>

#include "bWare/inc/bMemory.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// The low byte of each coordinate word is kept apart from the number. Masking it costs 8 of the 23
// mantissa bits, leaving steps of 1/32768 between 1 and 2.
constexpr uint32_t kLowBits = 0xFFu;

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
float Float(uint32_t b) { return std::bit_cast<float>(b); }

// The vertex count of the first cluster, 0 for a model without one.
int FirstClusterVerts(const geomSOLID* g)
{
    if (g == nullptr || g->numClusters < 1 || g->numVerts == nullptr || g->stqrgbaP == nullptr ||
        g->stqrgbaP[0] == nullptr)
        return 0;
    return g->numVerts[0] > 0 ? g->numVerts[0] : 0;
}

}  // namespace

DadiTexture* tJumboTronPSX2::GetTexture(const char* name)
{
    if (name == nullptr)
        return nullptr;
    char cut[64];
    size_t n = 0;
    // Stops at the first dot or after 63 characters, so "board.tga" is looked up as "board".
    for (; name[n] != 0 && name[n] != '.' && n + 1 < sizeof cut; ++n)
        cut[n] = name[n];
    cut[n] = 0;
    return tTextureManager::GetTexture(cut);
}

void tJumboTronPSX2::SetTextureOnGeometry(geomSOLID* geom, DadiTexture* texture)
{
    if (geom == nullptr || geom->numClusters < 1 || geom->arTEX == nullptr)
        return;
    geom->arTEX[0] = texture;
    // The word kept for the arena's own texture would win over it.
    if (geom->psxTEX != nullptr)
        geom->psxTEX[0] = 0;
}

void tJumboTronPSX2::StoreUVCoordinates(tScrollBoardV* board)
{
    if (board == nullptr)
        return;
    // Cleared first, so every early return leaves a null that the other two methods accept.
    // Release an earlier copy before storing again.
    board->m_pUVArray = nullptr;
    const int verts = FirstClusterVerts(board->m_pGeometry);
    if (verts == 0)
        return;
    board->m_pUVArray = static_cast<uint32_t*>(bMalloc(verts * 2 * static_cast<int>(sizeof(uint32_t)), "ScrollBoardUV", 0, 0));
    const SLDVector* stq = board->m_pGeometry->stqrgbaP[0];
    for (int v = 0; v < verts; ++v) {
        board->m_pUVArray[2 * v] = Bits(stq[v].x) & ~kLowBits;
        board->m_pUVArray[2 * v + 1] = Bits(stq[v].y) & ~kLowBits;
    }
}

void tJumboTronPSX2::UpdateUVCoordinates(tScrollBoardV* board, bVector2& offset)
{
    if (board == nullptr || board->m_pUVArray == nullptr)
        return;
    const int verts = FirstClusterVerts(board->m_pGeometry);
    SLDVector* stq = board->m_pGeometry->stqrgbaP[0];
    for (int v = 0; v < verts; ++v) {
        // The offset counts from the stored base, not the last frame, so rounding errors do not
        // build up: base 0.5 with offset 0.25 gives 0.75 each time.
        const uint32_t s = Bits(Float(board->m_pUVArray[2 * v]) + offset.x);
        const uint32_t t = Bits(Float(board->m_pUVArray[2 * v + 1]) + offset.y);
        // The vertex's own low byte is put back under the new coordinate.
        stq[v].x = Float((s & ~kLowBits) | (Bits(stq[v].x) & kLowBits));
        stq[v].y = Float((t & ~kLowBits) | (Bits(stq[v].y) & kLowBits));
    }
}

void tJumboTronPSX2::ReleaseUVCoordinates(tScrollBoardV* board)
{
    if (board == nullptr || board->m_pUVArray == nullptr)
        return;
    bFree(board->m_pUVArray);
    // Makes a second release, or a late update, do nothing.
    board->m_pUVArray = nullptr;
}
