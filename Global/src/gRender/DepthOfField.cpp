#include <cmath>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/gRender/SpriteOperation.h"
#include "Global/src/physics/ps2math.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

tDepthOfField g_depthOfField;
float fDepthOffset = 4.0f;

namespace {

// The late drawing's test: alpha at 0x7F or more, failing pixels kept out
// of the depth buffer, depth greater-or-equal.
constexpr uint64_t kTestLateDrawing = 0x517FB;
// The source written as it is.
constexpr unsigned long kAlphaCopy = 0x80000000A8ul;
// The shrunk picture: half the width and height of an NTSC frame.
constexpr unsigned kBlurWidth = 512;
constexpr unsigned kBlurHeight = 224;

bool CameraKnowsItsTarget()
{
    tBaseCameraController* controller = tCameraManager::GetCameraController();
    return controller && controller->IsTargetDistanceValid();
}

} // namespace

float CalculateDepthOfField()
{
    tBaseCameraController* controller = tCameraManager::GetCameraController();
    if (!controller || !controller->IsTargetDistanceValid())
        return 0.0f;
    bVector3 c(0.0f, 0.0f, 0.0f), l(0.0f, 0.0f, 0.0f);
    tCameraManager::GetCameraPosition(c);
    tCameraManager::GetLookAtVector(l);
    const float length = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    if (length > 0.0f) {
        l.x /= length;
        l.y /= length;
        l.z /= length;
    }
    const float reach = controller->GetTargetDistance() + fDepthOffset;
    const bVector4 p(c.x + l.x * reach, c.y + l.y * reach, c.z + l.z * reach, 1.0f);
    bVector4 view, screen;
    Mult(view, p, DadiMatrixSystem::arW2V);
    Mult(screen, view, DadiMatrixSystem::arV2S);
    if (screen.w == 0.0f)
        return 0.0f;
    return screen.z / screen.w;
}

void tDepthOfField::Initialize()
{
    m_fZDepth = 3500.0f;
    m_bDoubleBlur = false;
    m_bDOFActive = true;
}

void tDepthOfField::Cleanup() { m_bDOFActive = false; }

void tDepthOfField::Update(float)
{
    ++m_nUpdates;
    // Only scripted cameras know where their subject is; the game's own
    // cameras keep the picture sharp.
    if (!m_bDOFActive || !CameraKnowsItsTarget())
        return;
    m_fZDepth = CalculateDepthOfField();

    const unsigned width = static_cast<unsigned>(DadiDevice::resX);
    const unsigned height = static_cast<unsigned>(DadiDevice::resY);
    const unsigned frame = static_cast<unsigned>(GetListFrameBuffer());
    const unsigned scratch = static_cast<unsigned>(tTextureManager::GetCacheStart() / 32);
    SpriteOperation op;
    op.SetDepthBufferAddress(static_cast<unsigned>(GetDepthBuffer()));
    // Shrunk into the texture cache's start...
    op.DefineSourceBuffer(width, height, frame);
    op.DefineTargetBuffer(kBlurWidth, kBlurHeight, scratch);
    op.SetCopyRGBA(128, 128, 128, 128);
    op.SetCopyCoords(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0, 0, kBlurWidth,
                     kBlurHeight);
    op.CopySourceToTarget(kAlphaCopy, true);
    // ...and stretched back, half a texel in from the edges, only where the
    // scene lies beyond the focus.
    op.DefineSourceBuffer(kBlurWidth, kBlurHeight, scratch);
    op.DefineTargetBuffer(width, height, frame);
    op.SetCopyCoords(1.0f, 1.0f, 511.0f, 223.0f, 0, 0, static_cast<int>(width), static_cast<int>(height));
    op.CopySourceToTargetAtZDepth(kAlphaCopy, true, m_fZDepth);

    // What is drawn after (in this frame and the next) expects the frame's
    // depth buffer, window, unfiltered textures and the depth test this
    // task set; the cache's start was scratch, so nothing cached before may
    // be taken as still there.
    AddZBufferPacket(0);
    const uint64_t x = static_cast<uint64_t>(2048 - DadiDevice::resX / 2);
    const uint64_t y = static_cast<uint64_t>(2048 - DadiDevice::resY / 2);
    const tGsAD writes[] = {
        {x << 4 | (y << 4) << 32, GS_XYOFFSET_1},
        {0, GS_TEX1_1},
        {kTestLateDrawing, GS_TEST_1},
    };
    AddGsRegisterBlock(writes, 3);
    if (pTextureManager)
        pTextureManager->FlushTextureCache(true);
}
