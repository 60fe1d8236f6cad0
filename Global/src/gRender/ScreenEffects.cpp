#include "Global/src/gRender/ScreenEffects.h"

#include <cstring>
#include <initializer_list>

#include "Global/src/db/DBManager.h"
#include "Global/src/gRender/SpriteOperation.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

TransitionHandler Transit;

namespace {


// Depth test greater-or-equal, no alpha test.
constexpr unsigned long kTestGrab = 0x5076A;
// The logo: depth test always, alpha test off.
constexpr uint64_t kTestLogo = 0x317FA;
// Source over destination by source alpha.
constexpr uint64_t kAlphaOver = 0x44;
// The source written as it is.
constexpr unsigned long kAlphaCopy = 0x80000000A8ul;
// (source - destination) x fix / 128 + destination, fix in bits 32-39.
constexpr unsigned long kAlphaFixBlend = 100;

constexpr int kWorkBytes = TRANSITION_BUFFER_SIZE * TRANSITION_BUFFER_SIZE * 4;
char kWorkBufferName[] = "Transition";

// The window offset that screen drawing expects: the screen's centre at
// (2048, 2048).
uint64_t ScreenOffset()
{
    const uint64_t x = static_cast<uint64_t>(2048 - DadiDevice::resX / 2);
    const uint64_t y = static_cast<uint64_t>(2048 - DadiDevice::resY / 2);
    return x << 4 | (y << 4) << 32;
}

// The copies leave the depth buffer masked, their own window offset,
// filtering on and their depth test; what is drawn after them (in this
// frame and the next) expects the frame's.
void RestoreAfterCopies()
{
    AddZBufferPacket(0);
    const tGsAD writes[] = {
        {ScreenOffset(), GS_XYOFFSET_1},
        {0, GS_TEX1_1},
        {kTestGrab, GS_TEST_1},
    };
    AddGsRegisterBlock(writes, 3);
}

// The work buffer made resident at the very start of the texture cache, so
// that the grab and its read-back use a whole page the cache keeps for it
// for the rest of the batch. Returns that page.
unsigned int ResidentAtCacheStart(DadiTexture* work)
{
    if (pTextureManager) {
        // A batch in the upper half ends here, so that the next one is the
        // lower half's.
        if (pTextureManager->mIsCacheHigh && !work->isCached)
            pTextureManager->FlushTextureCache(true);
        pTextureManager->CachedUploadTexture(work, true);
        if (work->isCached && work->nStartBlock != tTextureManager::GetCacheStart()) {
            // It went into the cache's upper half: the next batch is the
            // lower one.
            pTextureManager->FlushTextureCache(true);
            pTextureManager->CachedUploadTexture(work, true);
        }
    }
    return static_cast<unsigned int>(tTextureManager::GetCacheStart() / 32);
}

// ---------------------------------------------------------------------------
// The logo wipe's key tables: rows 0 and 1 the slide and zoom paths coming
// in, rows 2 and 3 the same going out. Entries 1 to 5 are the keys, 0 and 6
// repeat the end keys so that the spline stops on them.

constexpr int kKeys = 7;
using KeyRows = float[4][kKeys];

KeyRows logo_pos_x = {
    {-350, -350, 0, 320, 640, 1000, 1000},
    {320, 320, 320, 320, 320, 320, 320},
    {1000, 1000, 640, 320, 0, -350, -350},
    {320, 320, 320, 320, 320, 320, 320},
};
KeyRows logo_pos_y = {
    {240, 240, 240, 240, 240, 240, 240},
    {100, 100, 270, 240, 240, 240, 240},
    {240, 240, 240, 240, 240, 240, 240},
    {240, 240, 240, 240, 270, 100, 100},
};
KeyRows logo_scale_x = {
    {740, 740, 760, 760, 760, 740, 740},
    {0, 0, 400, 720, 1000, 1500, 1500},
    {740, 740, 760, 760, 760, 740, 740},
    {1500, 1500, 1000, 720, 400, 0, 0},
};
KeyRows logo_scale_y = {
    {600, 600, 660, 670, 660, 600, 600},
    {0, 0, 280, 540, 800, 1200, 1200},
    {600, 600, 660, 670, 660, 600, 600},
    {1200, 1200, 800, 540, 280, 0, 0},
};
KeyRows logo_rot = {};
KeyRows logo_alpha = {
    {1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 0.8f, 0.5f, 0, 0},
    {1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0.7f, 1, 1, 1, 1},
};

const float logo_duration[2] = {0.666f, 0.666f};
const float logo_timescale[4][2] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}};
const char* const logo_names[2] = {"logowipekrex", "logowipedunmar"};
constexpr float kZoomMaxScale = 1200.0f;
constexpr float kLogoWidthScale = 1.7f;

LogoTransitType logo_type = eTransit_LogoEnter;
int logo_path = 0;
int logo_logo = 0;

int LogoRow() { return logo_path + (logo_type == eTransit_LogoExit ? 2 : 0); }

// The uniform Catmull-Rom spline through keys s - 1 to s + 2 at u.
float Spline(const float* k, int s, float u)
{
    const float u2 = u * u, u3 = u2 * u;
    const float w0 = 0.5f * (-u3 + 2.0f * u2 - u);
    const float w1 = 0.5f * (3.0f * u3 - 5.0f * u2 + 2.0f);
    const float w2 = 0.5f * (-3.0f * u3 + 4.0f * u2 + u);
    const float w3 = 0.5f * (u3 - u2);
    return w0 * k[s - 1] + w1 * k[s] + w2 * k[s + 1] + w3 * k[s + 2];
}

} // namespace

// ---------------------------------------------------------------------------
// The logo wipe

void LogoConfigure(LogoTransitType type)
{
    if (!Transit.WouldStartTransition(TS_Logo))
        return;
    logo_type = type;
    if (type == eTransit_LogoEnter) {
        logo_path = bRandom(2, &bDefaultSeed);
        logo_logo = bRandom(2, &bDefaultSeed);
    }
    const int row = LogoRow();
    for (KeyRows* table : {&logo_pos_x, &logo_pos_y, &logo_scale_x, &logo_scale_y, &logo_rot, &logo_alpha}) {
        (*table)[row][0] = (*table)[row][1];
        (*table)[row][6] = (*table)[row][5];
    }
}

float LogoGetDuration()
{
    const float d = logo_duration[logo_path];
    const float* scale = logo_timescale[logo_path + 2 * logo_type];
    return d / 2.0f * (scale[0] + scale[1]);
}

const char* LogoGetTextureName() { return logo_names[logo_logo]; }

LogoTransitType LogoGetType() { return logo_type; }
int LogoGetPath() { return logo_path; }
int LogoGetLogo() { return logo_logo; }

void LogoInterpolate(float t, float* x, float* y, float* scaleX, float* scaleY, float* rot, float* alpha)
{
    int s;
    float u;
    if (t >= 1.0f) {
        s = 4;
        u = 1.0f;
    } else if (t > 0.0f) {
        s = static_cast<int>(4.0f * t) + 1;
        u = 4.0f * t + 1.0f - static_cast<float>(s);
    } else {
        // Also for a time that is not a number: the path's start.
        s = 1;
        u = 0.0f;
    }
    const int row = LogoRow();
    *x = Spline(logo_pos_x[row], s, u);
    *y = Spline(logo_pos_y[row], s, u);
    *scaleX = Spline(logo_scale_x[row], s, u) * kLogoWidthScale;
    *scaleY = Spline(logo_scale_y[row], s, u);
    *rot = Spline(logo_rot[row], s, u) + 45.0f;
    *alpha = Spline(logo_alpha[row], s, u);
    if (logo_path == 1) {
        const float v = (logo_type == eTransit_LogoEnter ? t : 1.0f - t) * kZoomMaxScale;
        *scaleX = kLogoWidthScale * v;
        *scaleY = v;
    }
}

void LogoGetPoints(bVector2* corners, float x, float y, float width, float height, float rotDegrees)
{
    const int angle = static_cast<int>(65536.0f * rotDegrees) / 360;
    const unsigned short a = static_cast<unsigned short>(angle);
    const float s = bSin(a), c = bCos(a);
    const float hw = width / 2.0f, hh = height / 2.0f;
    corners[0] = bVector2(x + c * hw, y + s * hh);
    corners[1] = bVector2(x + s * hw, y - c * hh);
    corners[2] = bVector2(x - c * hw, y - s * hh);
    corners[3] = bVector2(x - s * hw, y + c * hh);
}

// ---------------------------------------------------------------------------
// The transition

void Effect2D::Update(float dt) { Transit.Update(dt); }

void Effect2D::UpdateCapture(float dt) { Transit.UpdateCapture(dt); }

void TransitionHandler::Initialize()
{
    // A second set-up without a tear-down between keeps one buffer.
    Cleanup();
    DadiTextureData header{};
    header.vramOver64 = 0;
    header.widthOver64 = TRANSITION_BUFFER_SIZE / 64;
    header.pixelFormat = PSMCT32;
    header.width = TRANSITION_BUFFER_SIZE;
    header.height = TRANSITION_BUFFER_SIZE;
    header.log2width = 8;
    header.log2height = 8;
    header.sizeOver64 = 128;
    void* texels = bMalloc(kWorkBytes, "Transition", __LINE__, 0x40);
    std::memset(texels, 0xFF, kWorkBytes);
    m_pWorkBuffer = new DadiTexture(&header, texels, true);
    m_pWorkBuffer->name = kWorkBufferName;
    m_pWorkBuffer->ID = bStringHash(kWorkBufferName);

    m_bSignalCaptureToOSB = false;
    m_bSignalPostSyncCapture = false;
    m_bFrameBufferCaptured = false;
    m_bReadBackPending = false;
    m_bInTransition = false;
    m_nFrameSkipCount = 0;
    m_tStyle = TS_None;
    bInitialized = true;
}

void TransitionHandler::Cleanup()
{
    if (m_pWorkBuffer) {
        if (pTextureManager && m_pWorkBuffer->isCached)
            pTextureManager->FlushTextureCache(true);
        delete m_pWorkBuffer;
        m_pWorkBuffer = nullptr;
    }
    // Nothing is left to draw or read back into.
    m_bFrameBufferCaptured = false;
    m_bSignalPostSyncCapture = false;
    m_bReadBackPending = false;
    bInitialized = false;
}

void TransitionHandler::StartTransition(Transition_Style style, float length)
{
    if (style != TS_None && style == m_tStyle)
        return;
    m_tStyle = style;
    m_bFrameBufferCaptured = false;
    if (style == TS_None) {
        m_bSignalCaptureToOSB = false;
        m_bInTransition = false;
        return;
    }
    m_bInTransition = true;
    m_bSignalCaptureToOSB = true;
    m_fLength = length;
    m_fElapsed = 0.0f;
}

bool TransitionHandler::WouldStartTransition(Transition_Style style) const
{
    return !m_bInTransition || m_tStyle != style;
}

void TransitionHandler::Update(float dt)
{
    if (!m_bInTransition)
        return;
    m_fElapsed += dt;
    if (m_fElapsed <= m_fLength) {
        if (m_tStyle == TS_Logo) {
            RenderLogo();
        } else if (m_tStyle != TS_None) {
            const float left = m_fLength > 0.0f ? 1.0f - m_fElapsed / m_fLength : 0.0f;
            RenderCapture(static_cast<int>(128.0f * left));
        }
        return;
    }
    m_tStyle = TS_None;
    m_bFrameBufferCaptured = false;
    m_bSignalCaptureToOSB = false;
    m_bInTransition = false;
}

void TransitionHandler::UpdateCapture(float)
{
    if (!m_bSignalCaptureToOSB)
        return;
    m_bSignalCaptureToOSB = false;
    // Without a work buffer (no arena set up) there is nothing to hold the
    // grab: the transition runs over the live picture.
    if (!m_pWorkBuffer)
        return;
    const unsigned width = static_cast<unsigned>(DadiDevice::resX);
    const unsigned height = static_cast<unsigned>(DadiDevice::resY);
    const unsigned frame = static_cast<unsigned>(GetListFrameBuffer());
    AddTestPacket(kTestGrab);
    const unsigned page = ResidentAtCacheStart(m_pWorkBuffer);
    SpriteOperation op;
    op.SetDepthBufferAddress(static_cast<unsigned>(GetDepthBuffer()));
    op.DefineSourceBuffer(width, height, static_cast<unsigned>(frame));
    op.DefineTargetBuffer(TRANSITION_BUFFER_SIZE, TRANSITION_BUFFER_SIZE, page);
    op.SetWriteMask(0);
    op.SetCopyRGBA(128, 128, 128, 128);
    op.SetCopyCoords(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0, 0,
                     TRANSITION_BUFFER_SIZE, TRANSITION_BUFFER_SIZE);
    op.CopySourceToTarget(kAlphaCopy, true);
    AddFrameAndMaskPacket(frame, width, 0);
    RestoreAfterCopies();
    m_bSignalPostSyncCapture = true;
}

void TransitionHandler::PostSyncCaptureFrame()
{
    if (m_bReadBackPending) {
        // The list holding the grab has been drawn by now.
        WaitForDataTransfer();
        if (m_pWorkBuffer && m_pWorkBuffer->pTexels)
            ReadBackImage(static_cast<uint32_t>(tTextureManager::GetCacheStart()), TRANSITION_BUFFER_SIZE, 0, 0,
                          TRANSITION_BUFFER_SIZE, TRANSITION_BUFFER_SIZE,
                          static_cast<uint32_t*>(m_pWorkBuffer->pTexels));
        WaitForDataTransfer();
        m_bReadBackPending = false;
    }
    if (m_bSignalPostSyncCapture) {
        m_bSignalPostSyncCapture = false;
        m_bReadBackPending = true;
        m_bFrameBufferCaptured = true;
    }
}

void TransitionHandler::RenderCapture(int alpha)
{
    if (!m_bFrameBufferCaptured || !m_pWorkBuffer)
        return;
    const unsigned width = static_cast<unsigned>(DadiDevice::resX);
    const unsigned height = static_cast<unsigned>(DadiDevice::resY);
    const unsigned frame = static_cast<unsigned>(GetListFrameBuffer());
    if (alpha < 0)
        alpha = 0;
    if (alpha > 128)
        alpha = 128;
    AddTestPacket(kTestGrab);
    const unsigned page = ResidentAtCacheStart(m_pWorkBuffer);
    SpriteOperation op;
    op.SetDepthBufferAddress(static_cast<unsigned>(GetDepthBuffer()));
    op.DefineSourceBuffer(TRANSITION_BUFFER_SIZE, TRANSITION_BUFFER_SIZE, page);
    op.DefineTargetBuffer(width, height, frame);
    op.SetWriteMask(0);
    op.SetCopyRGBA(128, 128, 128, 128);
    // Over the whole screen, to its last row and column.
    op.SetCopyCoords(0.0f, 0.0f, static_cast<float>(TRANSITION_BUFFER_SIZE), static_cast<float>(TRANSITION_BUFFER_SIZE),
                     0, 0, static_cast<int>(width), static_cast<int>(height));
    op.CopySourceToTarget(static_cast<unsigned long>(alpha) << 32 | kAlphaFixBlend, true);
    RestoreAfterCopies();
}

void TransitionHandler::RenderLogo()
{
    if (!(m_fElapsed < m_fLength))
        return;
    const float t = m_fElapsed / m_fLength;
    float x, y, scaleX, scaleY, rot, alpha;
    LogoInterpolate(t, &x, &y, &scaleX, &scaleY, &rot, &alpha);
    const float across = static_cast<float>(DadiDevice::resX) / 640.0f;
    x *= across;
    scaleX *= across;
    float scaled = 128.0f * alpha;
    int a = scaled > 0.0f ? static_cast<int>(scaled) : 0;
    if (a > 128)
        a = 128;
    bVector2 corners[4];
    LogoGetPoints(corners, x, y, scaleX, scaleY, rot);
    // The logo covers the old scene in the first half and uncovers the new
    // one in the second.
    if (t < 0.5f)
        RenderCapture(128);

    DadiTexture* logo = tTextureManager::GetTexture(LogoGetTextureName());
    if (!logo || !pTextureManager)
        return;
    pTextureManager->CachedUploadTexture(logo, true);
    const tGsAD writes[] = {
        {logo->TEX0, GS_TEX0_1},
        {0, GS_TEXFLUSH},
        {kTestLogo, GS_TEST_1},
        {kAlphaOver, GS_ALPHA_1},
    };
    AddGsRegisterBlock(writes, 4);

    const float ox = static_cast<float>(2048 - DadiDevice::resX / 2);
    const float oy = static_cast<float>(2048 - DadiDevice::resY / 2);
    bVector3 p[4], stq[4];
    for (int i = 0; i < 4; ++i)
        p[i] = bVector3(corners[i].x + ox, corners[i].y + oy, 4096.0f);
    stq[0] = bVector3(1.0f, 1.0f, 1.0f);
    stq[1] = bVector3(1.0f, 0.0f, 1.0f);
    stq[2] = bVector3(0.0f, 0.0f, 1.0f);
    stq[3] = bVector3(0.0f, 1.0f, 1.0f);
    const unsigned int colour = static_cast<unsigned int>(a) << 24 | 0x808080u;
    // The corners go round the box; the quad call takes them in strip order.
    TexRectSTQinplace(&p[0], &p[1], &p[3], &p[2], &stq[0], &stq[1], &stq[3], &stq[2], colour);
}

void StartGlobalTransition(int kind)
{
    switch (kind) {
    case 0:
    case 2:
    case 3:
        Transit.StartTransition(TS_Fade, 0.5f);
        break;
    case 1:
        Transit.StartTransition(TS_Fade, 0.25f);
        break;
    default:
        break;
    }
}
