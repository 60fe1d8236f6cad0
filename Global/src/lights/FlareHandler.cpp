/*
 * Turns an arena's light block into glow and halo nodes and draws each as a textured square facing
 * the camera. LoadFrom checks the record count, counts the two kinds, then fills arrays of exactly
 * those sizes; Render later takes the world-to-view matrix once and passes the nodes to AddFace.
 * The state is static, so a load replaces the flares of the one before it. Textures are looked up
 * on Reset and on each load, and a kind whose texture is missing is not drawn.
 */
#include "Global/src/lights/FlareHandler.h"

#include <cmath>
#include <cstring>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/texture/tTextureManager.h"

FlareNode* FlareHandler::glows = nullptr;
FlareNode* FlareHandler::halos = nullptr;
int FlareHandler::numGlows = 0;
int FlareHandler::numHalos = 0;
bVector3* FlareHandler::vertices = nullptr;
int FlareHandler::numVerts = 0;
DadiTexture* FlareHandler::pGlowTex = nullptr;
DadiTexture* FlareHandler::pHaloTex = nullptr;
bMatrix4x4 FlareHandler::viewMatrix;
// With 65536 units to a turn, 8192 adds an eighth of a turn when p.x equals p.z.
float FlareHandler::FlareRotateScale = 8192.0f;

namespace {

constexpr float kGlowSize = 3.1f;
constexpr float kHaloSize = 2.9f;
constexpr float kPi = 3.14159265358979f;
// Flares add light to what is behind them and never hide what comes later.
constexpr int kFlareBlend = 3;
constexpr int kFlareTest = 0x51001;

// The comparison with zero is exact, and one zero coordinate is enough to drop a record, so a
// flare placed exactly on an axis plane is not loaded.
bool IsFlare(const FlareRecord& r)
{
    return r.x != 0.0f && r.y != 0.0f && r.z != 0.0f && (r.kind == 0.0f || r.kind == 2.0f);
}

// The record count when the block holds it and all its records, else -1.
int CheckedCount(const char* block, int bytes)
{
    if (block == nullptr || bytes < 4)
        return -1;
    int32_t count;
    std::memcpy(&count, block, 4);
    // The product is taken in 64 bits so that a huge count cannot wrap past the test. Two records
    // need 4 + 2 * 48 = 100 bytes.
    if (count < 0 || static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(FlareRecord)) > bytes - 4)
        return -1;
    return count;
}

FlareRecord RecordAt(const char* block, int i)
{
    FlareRecord r;
    // Copying avoids any alignment demand on the block, whose records start 4 bytes in.
    std::memcpy(&r, block + 4 + static_cast<size_t>(i) * sizeof(FlareRecord), sizeof r);
    return r;
}

void FreeArrays()
{
    bFree(FlareHandler::glows);
    bFree(FlareHandler::halos);
    bFree(FlareHandler::vertices);
    FlareHandler::glows = FlareHandler::halos = nullptr;
    FlareHandler::vertices = nullptr;
    FlareHandler::numGlows = FlareHandler::numHalos = FlareHandler::numVerts = 0;
}

void FetchTextures()
{
    FlareHandler::pGlowTex = tTextureManager::GetTexture("glow");
    FlareHandler::pHaloTex = tTextureManager::GetTexture("flare1");
}

FlareNode* NewNodes(int count)
{
    if (count <= 0)
        return nullptr;
    FlareNode* nodes = static_cast<FlareNode*>(bMalloc(count * static_cast<int>(sizeof(FlareNode)), 0));
    for (int i = 0; i < count; ++i)
        new (&nodes[i]) FlareNode();
    return nodes;
}

uint8_t Byte(int32_t v)
{
    // Values outside a byte wrap rather than clamp: 300 becomes 44.
    return static_cast<uint8_t>(v & 0xFF);
}

} // namespace

FlareNode* FlareHandler::AddItem(FlareType, const bVector3&, const bVector3&, float)
{
    return nullptr;
}

void FlareHandler::KillFlare(FlareNode*) {}

void FlareHandler::Init()
{
    glows = halos = nullptr;
    vertices = nullptr;
    numGlows = numHalos = numVerts = 0;
    pGlowTex = pHaloTex = nullptr;
}

void FlareHandler::Reset()
{
    FreeArrays();
    FetchTextures();
}

void FlareHandler::CountLights(const char* block, int bytes, int& halos, int& glows)
{
    halos = glows = 0;
    const int count = CheckedCount(block, bytes);
    // A refused block gives a count of -1, so the loop does not run and both totals stay 0.
    for (int i = 0; i < count; ++i) {
        const FlareRecord r = RecordAt(block, i);
        if (!IsFlare(r))
            continue;
        if (r.kind == 0.0f)
            ++glows;
        else
            ++halos;
    }
}

int FlareHandler::LoadFrom(const void* data, int bytes)
{
    FreeArrays();
    FetchTextures();
    const char* block = static_cast<const char*>(data);
    const int count = CheckedCount(block, bytes);
    if (count < 0) {
        bPrintf("Flares: the arena's light block claims more records than it holds; no flares\n");
        return 0;
    }
    int h = 0, g = 0;
    // Both passes use the same IsFlare test, which keeps nextGlow and nextHalo inside the arrays
    // sized from these totals.
    CountLights(block, bytes, h, g);
    glows = NewNodes(g);
    halos = NewNodes(h);
    numGlows = g;
    numHalos = h;
    int nextGlow = 0, nextHalo = 0;
    for (int i = 0; i < count; ++i) {
        const FlareRecord r = RecordAt(block, i);
        if (!IsFlare(r))
            continue;
        const bool glow = r.kind == 0.0f;
        FlareNode& node = glow ? glows[nextGlow++] : halos[nextHalo++];
        node.vPos = bVector3(r.x, r.y, r.z);
        // Red 255, green 128, blue 0 and alpha 128 pack to 0x80FF8000.
        node.colour = static_cast<uint32_t>(Byte(r.alpha)) << 24 | static_cast<uint32_t>(Byte(r.red)) << 16 |
                      static_cast<uint32_t>(Byte(r.green)) << 8 | static_cast<uint32_t>(Byte(r.blue));
        node.fSize = glow ? kGlowSize : kHaloSize;
    }
    return 1;
}

int FlareHandler::LoadFrom(bChunk* block)
{
    if (block == nullptr || !block->IsValid()) {
        FreeArrays();
        FetchTextures();
        return 0;
    }
    return LoadFrom(block->GetData(), block->GetSize());
}

void FlareHandler::Render()
{
    if (numGlows + numHalos == 0 || pPostR == nullptr)
        return;
    tBaseCameraController* camera = tCameraManager::GetCameraController();
    if (camera == nullptr || !camera->bDrawRoof)
        return;
    // AddFace reads this copy, so it has to be taken before the first face is added.
    viewMatrix = DadiMatrixSystem::arW2V;
    // Without its texture a flare would be a flat square of colour.
    if (numGlows > 0 && pGlowTex != nullptr && pPostR->setTextureAndAlpha(pGlowTex, kFlareBlend)) {
        pPostR->setTest(kFlareTest);
        for (int i = 0; i < numGlows; ++i)
            AddFace(&glows[i], 0.0f);
    }
    if (numHalos > 0 && pHaloTex != nullptr && pPostR->setTextureAndAlpha(pHaloTex, kFlareBlend)) {
        pPostR->setTest(kFlareTest);
        for (int i = 0; i < numHalos; ++i)
            AddFace(&halos[i], 0.0f);
    }
}

void FlareHandler::AddFace(FlareNode* node, float)
{
    if (node == nullptr || pPostR == nullptr)
        return;
    const bMatrix4x4& m = viewMatrix;
    const bVector3& v = node->vPos;
    // The centre goes to view space as a row vector times the matrix, with the translation in m41
    // to m43.
    const float px = v.x * m.m11 + v.y * m.m21 + v.z * m.m31 + m.m41;
    const float py = v.x * m.m12 + v.y * m.m22 + v.z * m.m32 + m.m42;
    const float pz = v.x * m.m13 + v.y * m.m23 + v.z * m.m33 + m.m43;

    // A flare turns by FlareRotateScale units of a 65536-unit turn per unit
    // of p.x / p.z, starting an eighth of a turn round so that one straight
    // ahead stands on a corner. A flare level with the eye (p.z 0) turns as
    // if straight ahead rather than by an undefined amount.
    const float turn = FlareRotateScale * px / pz;
    // Reducing to within one turn keeps the value in int range, and going through int lets a
    // negative turn wrap properly: p.x / p.z = -2 gives -16384, and adding 8192 and masking leaves
    // 57344, or 315 degrees.
    const double whole = std::isfinite(turn) ? std::fmod(std::trunc(turn), 65536.0) : 0.0;
    const unsigned angle = (static_cast<unsigned>(static_cast<int>(whole)) + 8192u) & 0xFFFFu;
    float theta = static_cast<float>(angle) * 2.0f * kPi / 65536.0f;

    // Short series are enough for a flare's spin once the angle is folded
    // into a quarter turn either side of zero.
    float sign = 1.0f;
    // Angles from 270 degrees up become small negative ones; those from 90 to 270 lose half a
    // turn, which flips the sign of both sine and cosine. So 315 degrees becomes -45 with sign 1,
    // and 135 becomes -45 with sign -1.
    if (theta >= 3.0f * kPi / 2.0f) {
        theta -= 2.0f * kPi;
    } else if (theta >= kPi / 2.0f) {
        theta -= kPi;
        sign = -1.0f;
    }
    const float c = sign * (1.0f - theta * theta / 2.0f);
    const float s = sign * (theta - theta * theta * theta / 6.0f);
    const float a = c * node->fSize, b = s * node->fSize;

    // Each corner is the one before it turned by a quarter about the centre. They share p.z, which
    // keeps the square facing the camera.
    bVector3 c0(px + a, py + b, pz), c1(px + b, py - a, pz), c2(px - a, py - b, pz), c3(px - b, py + a, pz);
    bVector2 uv0(0.0f, 0.0f), uv1(1.0f, 0.0f), uv2(1.0f, 1.0f), uv3(0.0f, 1.0f);
    pPostR->addRectangle(&c0, &c1, &c2, &c3, &uv0, &uv1, &uv2, &uv3, node->colour, 1);
}
