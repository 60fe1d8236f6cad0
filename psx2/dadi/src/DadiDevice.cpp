/*
 * Drives the GS frame cycle over two colour buffers and a shared depth buffer, and also sends
 * small 2-D packets, reads back frame-buffer pixels and runs a loading animation. argxInit comes
 * first: it resets the DMA, builds both buffers' register sets and installs the blank handler that
 * MyVSync relies on. BeginFrame and argxEndFrame then bracket a frame; the end drains the DMA, may
 * wait for the blank, shows the buffer just drawn and aims drawing at the other, with oddFrame
 * telling them apart. While loadingBarON is set, the blank handler runs the VU1 animation and the
 * normal frame steps are held off.
 */
#include "psx2/dadi/inc/DadiDevice.h"

#include <cstring>

#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"
#include "host/gs/GsPrivileged.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1Microcode.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

// Nonzero selects PAL: 512 lines instead of 448, with its own buffer pages, display offsets and
// aspect ratio. argxInit builds the register sets from it, so a change made afterwards does not
// reach them until that set-up runs again.
int IAMPAL = 1;
int oIAMPAL = 1;
// Until the device starts up the projection assumes 0.875.
float fAspectRatio = 0.875f;
float fAspectRatioOld = 0.875f;
tDisplayDesc displayDesc = {};
fsAABuff aaBuff = {};
fsAABuff* pAAbuff = &aaBuff;

// Index, 0 or 1, of the buffer the frame cycle is on. With underSJC set, the list is aimed at the
// opposite index.
int oddFrame = 0;
int FlipReady = 0;
int nFrameDelayCount = 0;
int nFrameDelayResetValue = 5;
// Shared with the blank interrupt, hence volatile: MyVSync sets the wait bits and TKBvsync clears
// them as it releases the waiter.
volatile uint32_t vsync = 0;
int vsync_sema_id = -1;
volatile uint32_t FrameCounter = 0;
volatile uint32_t TickAtLastVSync = 0;
uint32_t PrevFrameCounter = 0;
ScreenShotMode nScreenShotMode = SSM_NONE;
int bFullGeometryDebug = 0;
volatile int loadingBarON = 0;
// A one-shot request: the next frame start clears it and raises loadingBarON.
int TurnloadingBarON = 0;
DadiTexture* baseImage = nullptr;
// These are borrowed from the "textures" inventory, so LoadBarEnd gives back their VRAM but does
// not delete them. baseImage is different: LoadingDISPLAY creates it and LoadBarEnd deletes it.
DadiTexture* AnimImages[15] = {};

int DadiDevice::resX = 512;
int DadiDevice::resY = 512;
bool DadiDevice::m_bSkipNextFrame = false;
int DadiDevice::m_RefreshBuffer = 1;
float DadiDevice::dev_scrz = 500.0f;
float DadiDevice::dev_nearz = 1.0f;
float DadiDevice::dev_farz = 65535.0f;
float DadiDevice::dev_nearb = 65535.0f;
float DadiDevice::dev_farb = 0.0f;
int DadiDevice::nDmaChannel = DMA_GIF;
DadiView* DadiDevice::pView = nullptr;

namespace {

bool gRefreshScreen = false;
int gScreenLoopSize = SCREEN_LOOP_DRAW;
// Points at the GIF tag that heads the register writes of the buffer to draw next;
// PutDrawBufferSmall moves it between the two sets.
const uint64_t* gNextHead = aaBuff.giftagDrawSmall0;
bool gFrameDelayFlag = false;
int gVBlankHandler = 0;

constexpr uint32_t kVSyncWaitBits = 0x1111;
// VU1 micro address of the loading animation's entry.
constexpr uint32_t kLoadAnimEntry = 0x33;

// Scratchpad areas of the immediate packets built here (the texture paths
// use 0x0000-0x1FFF, 0x2000-0x27FF and 0x3000-0x37FF).
constexpr uint32_t kScratchRegisters = 0x3900;
constexpr uint32_t kScratch2D = 0x3A00;
// The animation packet is 20 quadwords (one tag, 4 of header, 15 of frames), or 0x140 bytes, so it
// ends at 0x3D40, within the 16 KB scratchpad.
constexpr uint32_t kScratchLoadAnim = 0x3C00;

// 12.4 fixed point of the GS's primitive coordinates.
uint64_t fixed4(float v)
{
    // The result saturates to a 16-bit field: 2048.0 gives 0x8000, a negative value gives 0, and
    // 4096.0 would be 65536 and is held at 0xFFFF. Without the upper clamp an oversized x would
    // spill into the y bits in xyz2.
    float scaled = v * 16.0f;
    if (scaled < 0.0f)
        return 0;
    if (scaled > 65535.0f)
        return 0xFFFF;
    return static_cast<uint64_t>(scaled);
}

uint64_t xyz2(float x, float y, float z)
{
    // Depth is a whole number, not fixed point: the fraction is dropped, and zero or less becomes
    // 0.
    uint64_t depth = z <= 0.0f ? 0 : static_cast<uint64_t>(z);
    return fixed4(x) | fixed4(y) << 16 | (depth & 0xFFFFFFFFu) << 32;
}

// A packed colour (alpha 24-31, red 16-23, green 8-15, blue 0-7) as RGBAQ
// with Q = 1.0.
uint64_t rgbaq(uint32_t colour)
{
    // The GS keeps red in the lowest byte, so red and blue change places: 0x80FF4020 gives r 0xFF,
    // g 0x40, b 0x20, a 0x80.
    uint64_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF, a = colour >> 24;
    return r | g << 8 | b << 16 | a << 24 | static_cast<uint64_t>(0x3F800000u) << 32;
}

// Sends a GIF packet of A+D writes at once on the GIF channel.
void sendRegisters(const tGsAD* writes, int count)
{
    // The area ends where kScratch2D begins, 0x100 bytes on. That is 16 quadwords: the DMA tag,
    // the GIF tag and at most 14 writes. A longer list would run into the 2-D packet.
    uint64_t* q = reinterpret_cast<uint64_t*>(dmaScratchpad() + kScratchRegisters);
    // The count covers the GIF tag and the writes, but not the DMA tag itself.
    q[0] = dmaTag(DMA_TAG_END, static_cast<uint32_t>(count + 1), 0);
    q[1] = 0;
    PutGsRegisterWrites(q + 2, writes, count);
    DMAC::SendChain(DMA_GIF, q, DMAC::CHCR_CHAIN, true);
}

void sendRegister(int reg, uint64_t value)
{
    tGsAD write = {value, static_cast<uint64_t>(reg)};
    sendRegisters(&write, 1);
}

int16_t framePage(int buffer)
{
    return buffer ? aaBuff.dispFBP1 : aaBuff.dispFBP0;
}

void buildDisplay(tGsDispEnv* env, int page, int width, int height)
{
    // Both read circuits show the same buffer, each scaled 5 times across
    // the TV line (512 x 5 = 2560 video clocks).
    env->pmode = gsPmode(true, true, true, false, false, 0xFF);
    env->smode2 = 0x1 | 0x2;   // interlaced, field mode
    // The GS counts buffer width in units of 64 pixels, so 512 becomes 8.
    uint64_t dispfb = gsDispfb(static_cast<uint32_t>(page), static_cast<uint32_t>(width / 64), GS_PSMCT32);
    int dx = IAMPAL ? 656 : 636;
    int dy = IAMPAL ? 72 : 50;
    // The register takes sizes less one: 512 x 5 - 1 = 2559 clocks across and, for 512 lines, 511
    // down. The 4 is likewise the magnification of 5 less one.
    uint64_t display = gsDisplay(static_cast<uint32_t>(dx), static_cast<uint32_t>(dy), 4, 0,
                                 static_cast<uint32_t>(width * 5 - 1), static_cast<uint32_t>(height - 1));
    env->dispfb1 = env->dispfb2 = dispfb;
    env->display1 = env->display2 = display;
    env->bgcolor = 0;
    env->pad = 0;
}

void buildDraw(uint64_t* giftag, tGsAD* draw, tGsAD* clear, int page, int width, int height, int zPage)
{
    giftag[0] = gsGifTagAD(static_cast<uint32_t>(gScreenLoopSize), true);
    giftag[1] = GS_AD;
    // Centres the picture on (2048, 2048) in GS primitive space. A width of 512 puts the left edge
    // at 1792, which XYOFFSET takes in 12.4 form as 28672. 2-D callers therefore pass coordinates
    // around 2048, not around 0.
    uint64_t offX = 2048 - width / 2, offY = 2048 - height / 2;
    // The depth test passes on greater or equal, so that the splash and 2-D
    // work drawn at one depth over itself keeps showing.
    constexpr uint64_t kTest = gsTest(false, 0, 0, 0, false, false, true, 2);
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    draw[0] = {gsFrame(static_cast<uint32_t>(page), w / 64, GS_PSMCT32), GS_FRAME_1};
    // The 16-bit depth buffer, its format's low bits as ZBUF reads them.
    draw[1] = {gsZbuf(static_cast<uint32_t>(zPage), GS_PSMZ16S & 0xF), GS_ZBUF_1};
    draw[2] = {gsXyoffset(static_cast<uint32_t>(offX << 4), static_cast<uint32_t>(offY << 4)), GS_XYOFFSET_1};
    draw[3] = {gsScissor(0, w - 1, 0, h - 1), GS_SCISSOR_1};
    // Primitive attributes are taken from PRIM, colours clamp instead of wrapping, and dithering
    // is off.
    draw[4] = {1, GS_PRMODECONT};
    draw[5] = {1, GS_COLCLAMP};
    draw[6] = {0, GS_DTHE};
    draw[7] = {kTest, GS_TEST_1};
    // Depth test on, always passing: the clear writes depth 0.
    clear[0] = {gsTest(false, 0, 0, 0, false, false, true, 1), GS_TEST_1};
    clear[1] = {gsPrim(GS_SPRITE), GS_PRIM};
    // argxSetBackgroundColor overwrites this entry by its index, 2, so the order of the clear list
    // matters.
    clear[2] = {rgbaq(0), GS_RGBAQ};
    clear[3] = {xyz2(static_cast<float>(offX), static_cast<float>(offY), 0.0f), GS_XYZ2};
    clear[4] = {xyz2(static_cast<float>(offX + width), static_cast<float>(offY + height), 0.0f), GS_XYZ2};
    // Puts the ordinary depth test back, or later drawing would go on passing regardless of depth.
    clear[5] = {kTest, GS_TEST_1};
}

void frameStartSteps()
{
    if (TurnloadingBarON) {
        TurnloadingBarON = 0;
        loadingBarON = 1;
    }
    oIAMPAL = IAMPAL;
    sendRegister(GS_PABE, 0);
    sendRegister(GS_SCANMSK, 0);
    if (FlipReady) {
        PutDrawBufferSmall(pAAbuff, oddFrame);
        FlipReady = 0;
    }
}

void showSplash()
{
    if (!pTextureManager)
        return;
    // A missing splash file just means no splash; start-up carries on.
    if (!theInventory.LoadFile("fe\\loading_tex.ps2", "loadyInv", 0))
        return;
    Inventory* inventory = theInventory.FindInventory("loadyInv");
    DadiTexture* splash = inventory ? inventory->FindTexture("loading_tex") : nullptr;
    if (splash) {
        pTextureManager->CopyToVram(splash, false);
        pTextureManager->SetTextureEnv(splash, false, 0);
        // 256 pixels wide, and as tall in lines as 256 pixels look on a
        // 448-line screen.
        const float top = 2048.0f - 146.28571f, bottom = 2048.0f + 146.28571f;
        const float corners[4][3] = {{1920.0f, top, 4095.0f}, {2176.0f, top, 4095.0f},
                                     {2176.0f, bottom, 4095.0f}, {1920.0f, bottom, 4095.0f}};
        const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        // Each pass is a complete frame with its own flip, so the fade advances at the pace
        // argxEndFrame sets. The alpha goes in the top byte while the colour stays at 0x80 in each
        // channel.
        for (int frame = 0; frame < SPLASH_FRAMES; ++frame) {
            frameStartSteps();
            uint32_t alpha = static_cast<uint32_t>(SplashAlpha(frame));
            arDrawRectangle2D(corners, uv, alpha << 24 | 0x808080u);
            DadiDevice::argxEndFrame(0);
        }
        // The VRAM is given back while the texture is still held; the flush that follows lets go
        // of the inventory it came from.
        pTextureManager->FreeSpace(splash);
    }
    theInventory.FlushInventory("loadyInv");
}

} // namespace

int DadiDevice::argxInit(_DADI_INIT*)
{
    m_bSkipNextFrame = false;
    resX = 512;
    resY = IAMPAL ? 512 : 448;
    fAspectRatio = fAspectRatioOld = IAMPAL ? 0.75f : 0.857f;
    oddFrame = 0;
    FlipReady = 0;

    dmaReset();
    nDmaChannel = DMA_GIF;
    gsWritePrivileged(GS_CSR, GS_CSR_RESET);
    SetupFS_AA_buffer(pAAbuff, resX, resY);
    PutDispBuffer(&pAAbuff->disp0);

    // The two guards let argxInit run again without making a second semaphore or handler. The
    // semaphore has to exist before the interrupt is enabled, because TKBvsync signals it.
    if (vsync_sema_id < 0)
        vsync_sema_id = CreateSema(0, 1);
    if (!gVBlankHandler) {
        gVBlankHandler = AddIntcHandler(INTC_VBLANK_S, TKBvsync, 0);
        EnableIntc(INTC_VBLANK_S);
    }

    // 0x44 is the usual source-alpha blend, (source - destination) x alpha + destination.
    const tGsAD defaults[] = {{0x44, GS_ALPHA_1}, {gsTest(false, 0, 0, 0, false, false, true, 2), GS_TEST_1},
                              {0, GS_TEXFLUSH}};
    sendRegisters(defaults, 3);
    WaitForDataTransfer();
    PutDrawBufferSmall(pAAbuff, oddFrame);

    // Empty frames run the flip through both buffers before the splash appears.
    for (int i = 0; i < 3; ++i) {
        frameStartSteps();
        argxEndFrame(0);
    }
    showSplash();
    return 0;
}

void DadiDevice::BeginFrame(int)
{
    if (loadingBarON)
        return;
    frameStartSteps();
}

void DadiDevice::argxEndFrame(int)
{
    // Ending a frame is also what stops the animation: with m_RefreshBuffer nonzero, the first
    // call here tears it down. That call returns without a flip, and normal frames resume with the
    // next one.
    if (loadingBarON) {
        if (m_RefreshBuffer)
            LoadBarEnd();
        return;
    }
    if (nFrameDelayCount > 0)
        --nFrameDelayCount;
    if (!m_bSkipNextFrame)
        oddFrame ^= 1;

    // Read before the drain, so that the time spent waiting for the DMA does not count in the
    // decision whether to wait for the blank.
    uint32_t now = eeGetCycleCount();
    WaitForDataTransfer();
    if (FrameCount::ShouldWeVSync(PrevFrameCounter, now))
        MyVSync();
    if (!pTaskManager || pTaskManager->GetState() != nTS_FRONTEND)
        Transit.PostSyncCaptureFrame();

    // oddFrame has already been toggled. A frame drawn with oddFrame 0 arrives here as 1, so
    // disp0, the buffer just finished, is shown and drawing moves to buffer 1. A skipped frame
    // keeps both the index and the picture as they were.
    if (!m_bSkipNextFrame) {
        FlipReady = 0;
        PutDispBuffer(oddFrame == 0 ? &pAAbuff->disp1 : &pAAbuff->disp0);
        PutDrawBufferSmall(pAAbuff, oddFrame);
    }
    // The skip lasts for one frame; it has to be requested again for another.
    m_bSkipNextFrame = false;
}

void DadiDevice::argxSetBackgroundColor(uint32_t colour)
{
    // Both buffers' clear lists change together, otherwise the background would alternate between
    // two colours from frame to frame.
    aaBuff.clearSmall0[2].data = rgbaq(colour);
    aaBuff.clearSmall1[2].data = rgbaq(colour);
}

void DadiDevice::ResetFrameDelay(bool flag)
{
    // The countdown is loaded on the change from true to false, not on each false: true, false,
    // false loads it once. argxEndFrame then takes one off per frame.
    if (!flag && gFrameDelayFlag)
        nFrameDelayCount = nFrameDelayResetValue;
    gFrameDelayFlag = flag;
}

void MyVSync()
{
    // The bits must be set before sleeping, since TKBvsync signals the semaphore only when it
    // finds them all set. If the blank falls between these two lines, the semaphore holds the
    // signal and the wait returns at once.
    vsync = vsync | kVSyncWaitBits;
    WaitSema(vsync_sema_id);
}

void SetRefreshScreen(bool on) { gRefreshScreen = on; }

int GetScreenLoopSize() { return gScreenLoopSize; }

const uint64_t* GetScreenClearBuffer() { return gNextHead; }

int GetDepthBuffer() { return aaBuff.zFBP; }

int GetCurrentFrameBuffer() { return framePage(oddFrame); }

int GetListFrameBuffer() { return framePage(underSJC ? oddFrame ^ 1 : oddFrame); }

void SetupFS_AA_buffer(fsAABuff* buffer, int width, int height)
{
    int fb1 = IAMPAL ? FRAME_BUFFER1_PAGE_PAL : FRAME_BUFFER1_PAGE_NTSC;
    int zb = IAMPAL ? DEPTH_BUFFER_PAGE_PAL : DEPTH_BUFFER_PAGE_NTSC;
    // Both register sets share one depth buffer, so its contents do not survive from one buffer's
    // frame to the other's.
    displayDesc = {FRAME_BUFFER0_PAGE, fb1, zb, width, height};
    buffer->drawW = buffer->dispW = static_cast<int16_t>(width);
    buffer->drawH = buffer->dispH = static_cast<int16_t>(height);
    buffer->drawPSM = buffer->dispPSM = 0;
    buffer->drawFBP = buffer->dispFBP0 = FRAME_BUFFER0_PAGE;
    buffer->dispFBP1 = static_cast<int16_t>(fb1);
    // The low four bits of PSMZ16S, the same value buildDraw puts into ZBUF.
    buffer->zPSM = 0xA;
    buffer->zFBP = static_cast<int16_t>(zb);
    buildDisplay(&buffer->disp0, FRAME_BUFFER0_PAGE, width, height);
    buildDisplay(&buffer->disp1, fb1, width, height);
    buildDraw(buffer->giftagDrawSmall0, buffer->drawSmall0, buffer->clearSmall0, FRAME_BUFFER0_PAGE, width, height, zb);
    buildDraw(buffer->giftagDrawSmall1, buffer->drawSmall1, buffer->clearSmall1, fb1, width, height, zb);
}

void PutDrawBufferSmall(fsAABuff* buffer, int odd)
{
    // Both tags get the new count, so a change made through SetRefreshScreen takes effect here,
    // whichever buffer comes next.
    gScreenLoopSize = gRefreshScreen ? SCREEN_LOOP_CLEAR : SCREEN_LOOP_DRAW;
    buffer->giftagDrawSmall0[0] = gsGifTagAD(static_cast<uint32_t>(gScreenLoopSize), true);
    buffer->giftagDrawSmall1[0] = gsGifTagAD(static_cast<uint32_t>(gScreenLoopSize), true);
    // With parallel rendering the list is drawn one frame later, into the
    // other buffer.
    int second = underSJC ? 1 - odd : odd;
    gNextHead = second ? buffer->giftagDrawSmall1 : buffer->giftagDrawSmall0;
    // The two words skipped are the GIF tag, and the register writes must lie directly behind it.
    // With parallel rendering nothing is sent here, and GetScreenClearBuffer hands out the same
    // pointer instead.
    if (!underSJC)
        sendRegisters(reinterpret_cast<const tGsAD*>(gNextHead + 2), gScreenLoopSize);
}

void PutDispBuffer(const tGsDispEnv* env)
{
    gsWritePrivileged(GS_PMODE, env->pmode);
    gsWritePrivileged(GS_SMODE2, env->smode2);
    gsWritePrivileged(GS_DISPFB1, env->dispfb1);
    gsWritePrivileged(GS_DISPLAY1, env->display1);
    gsWritePrivileged(GS_DISPFB2, env->dispfb2);
    gsWritePrivileged(GS_DISPLAY2, env->display2);
    gsWritePrivileged(GS_BGCOLOR, env->bgcolor);
}

void arDrawRectangle2D(const float corners[4][3], const float uv[4][2], uint32_t colour)
{
    uint64_t* q = reinterpret_cast<uint64_t*>(dmaScratchpad() + kScratch2D);
    // A textured, Gouraud, alpha-blended strip: ST, RGBAQ and XYZ2 per vertex.
    constexpr uint64_t kPrim = gsPrim(GS_TRISTRIP, true, true, false, true);
    // 13 quadwords: one GIF tag and 4 vertices of 3 registers each.
    q[0] = dmaTag(DMA_TAG_END, 13, 0);
    q[1] = 0;
    q[2] = gsGifTag(4, true, GS_GIF_PACKED, 3, true, kPrim);
    q[3] = gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZ2});
    uint32_t* w = reinterpret_cast<uint32_t*>(q + 4);
    // The corners go round the quad; the strip takes them 0, 1, 3, 2.
    static constexpr int kStripOrder[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const int v = kStripOrder[i];
        float s = uv[v][0], t = uv[v][1], one = 1.0f;
        std::memcpy(&w[0], &s, 4);
        std::memcpy(&w[1], &t, 4);
        // In packed mode the third word of ST is Q, which the GS applies with the RGBAQ that
        // follows. At 1.0 the texture is mapped without perspective.
        std::memcpy(&w[2], &one, 4);
        w[3] = 0;
        w[4] = (colour >> 16) & 0xFF;
        w[5] = (colour >> 8) & 0xFF;
        w[6] = colour & 0xFF;
        w[7] = colour >> 24;
        uint64_t xyz = xyz2(corners[v][0], corners[v][1], corners[v][2]);
        // Packed XYZ2 gives x and y a word each, so the register form from xyz2 is taken apart
        // again. The last word stays 0 because its bit 15 would suppress the drawing kick.
        w[8] = static_cast<uint32_t>(xyz & 0xFFFF);
        w[9] = static_cast<uint32_t>((xyz >> 16) & 0xFFFF);
        w[10] = static_cast<uint32_t>(xyz >> 32);
        w[11] = 0;
        w += 12;
    }
    DMAC::SendChain(DMA_GIF, q, DMAC::CHCR_CHAIN, true);
}

void arDrawTriangle2DNoTex(const float a[3], const float b[3], const float c[3], uint32_t colourA, uint32_t colourB,
                           uint32_t colourC)
{
    uint64_t* q = reinterpret_cast<uint64_t*>(dmaScratchpad() + kScratch2D);
    constexpr uint64_t kPrim = gsPrim(GS_TRIANGLE, true, false, false, true);
    // 7 quadwords: one GIF tag and 3 vertices of 2 registers each. There is no ST, as the triangle
    // is untextured.
    q[0] = dmaTag(DMA_TAG_END, 7, 0);
    q[1] = 0;
    q[2] = gsGifTag(3, true, GS_GIF_PACKED, 2, true, kPrim);
    q[3] = gsGifRegisters({GS_RGBAQ, GS_XYZ2});
    const float* points[3] = {a, b, c};
    const uint32_t colours[3] = {colourA, colourB, colourC};
    uint32_t* w = reinterpret_cast<uint32_t*>(q + 4);
    for (int v = 0; v < 3; ++v) {
        w[0] = (colours[v] >> 16) & 0xFF;
        w[1] = (colours[v] >> 8) & 0xFF;
        w[2] = colours[v] & 0xFF;
        w[3] = colours[v] >> 24;
        uint64_t xyz = xyz2(points[v][0], points[v][1], points[v][2]);
        w[4] = static_cast<uint32_t>(xyz & 0xFFFF);
        w[5] = static_cast<uint32_t>((xyz >> 16) & 0xFFFF);
        w[6] = static_cast<uint32_t>(xyz >> 32);
        w[7] = 0;
        w += 8;
    }
    DMAC::SendChain(DMA_GIF, q, DMAC::CHCR_CHAIN, true);
}

void arDrawTriangle2DNoTex(const float a[3], const float b[3], const float c[3], uint32_t colour)
{
    arDrawTriangle2DNoTex(a, b, c, colour, colour, colour);
}

// Runs in interrupt context at the start of each vertical blank, hence iSignalSema in place of the
// ordinary call. The blank's time is recorded before a waiter is released, so the woken thread
// finds it up to date.
int TKBvsync(int)
{
    FrameCounter = FrameCounter + 1;
    // The animation advances once per blank without the CPU.
    if (loadingBarON == 1)
        vu1Start(kLoadAnimEntry);
    FrameCount::HitVSync();
    if ((vsync & kVSyncWaitBits) == kVSyncWaitBits) {
        vsync = vsync & ~kVSyncWaitBits;
        iSignalSema(vsync_sema_id);
    }
    ExitHandler();
    return 0;
}

namespace FrameCount {

bool ShouldWeVSync(uint32_t, uint32_t now)
{
    bool wait = true;
    int state = pTaskManager ? pTaskManager->GetState() : 0;
    // The wait can be skipped only with parallel rendering on and no loading bar, geometry
    // debugging or user pause. Even then at least MAX_SYNC_TIME must remain before the next blank
    // is due; a frame that ends later than that waits for it.
    if (underSJC && !loadingBarON && !bFullGeometryDebug && state != nTS_USERPAUSE) {
        // Unsigned subtraction gives the right interval even when the cycle counter has wrapped
        // since the last blank.
        float ms = static_cast<float>(now - TickAtLastVSync) / (EE_CYCLES_PER_SECOND / 1000.0f);
        if (ms <= MS_PER_FRAME - MAX_SYNC_TIME)
            wait = false;
    }
    PrevFrameCounter = now;
    return wait;
}

void HitVSync() { TickAtLastVSync = eeGetCycleCount(); }

} // namespace FrameCount

void ReadBackImage(uint32_t block, int bufferWidth, int x, int y, int width, int height, uint32_t* out)
{
    if (width <= 0 || height <= 0 || !out)
        return;
    // The order matters: writing TRXDIR starts the transfer, so the source, position and size must
    // be set before it.
    const tGsAD transfer[] = {
        {gsBitbltbuf(block, static_cast<uint32_t>(bufferWidth / 64), GS_PSMCT32, 0, 0, 0), GS_BITBLTBUF},
        {gsTrxpos(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, 0), GS_TRXPOS},
        {gsTrxreg(static_cast<uint32_t>(width), static_cast<uint32_t>(height)), GS_TRXREG},
        {1, GS_TRXDIR},   // local to host
    };
    sendRegisters(transfer, 4);
    // One 32-bit pixel is one word, and the GS delivers quadwords of four. A 5 x 3 rectangle is 15
    // words: 3 whole quadwords straight into out, then 3 words by way of tail, so that nothing is
    // written past the end of out.
    const int words = width * height;
    const int whole = words / 4;
    int got = whole ? gsReadTransferData(out, whole) : 0;
    // A short read leaves zeros, not stale memory: with 15 words wanted and 2 quadwords received,
    // the last 7 words are cleared.
    if (got < whole)
        std::memset(out + got * 4, 0, static_cast<size_t>(words - got * 4) * 4);
    else if (words % 4) {
        // The last quadword holds fewer pixels than it has room for.
        uint32_t tail[4] = {};
        if (gsReadTransferData(tail, 1) < 1)
            std::memset(tail, 0, sizeof tail);
        std::memcpy(out + whole * 4, tail, static_cast<size_t>(words % 4) * 4);
    }
}

namespace {

int roundUpPow2Log(int n)
{
    // The smallest k with 2^k at least n: 64 gives 6, 100 gives 7, and 1 or less gives 0.
    int k = 0;
    while ((1 << k) < n)
        ++k;
    return k;
}

// Copies a rectangle of a frame buffer into a new texture of its own
// (a power of two each way, the rectangle at its top-left corner).
DadiTexture* captureFrameBuffer(int page, int x, int y, int width, int height)
{
    int log2w = roundUpPow2Log(width), log2h = roundUpPow2Log(height);
    int texW = 1 << log2w, texH = 1 << log2h;
    DadiTextureData header{};
    header.vramOver64 = -1;
    // Textures narrower than 64 pixels still need a buffer width of one unit.
    header.widthOver64 = static_cast<int16_t>(texW >= 64 ? texW / 64 : 1);
    header.pixelFormat = 0;
    header.width = static_cast<int16_t>(texW);
    header.height = static_cast<int16_t>(texH);
    header.log2width = static_cast<int16_t>(log2w);
    header.log2height = static_cast<int16_t>(log2h);
    header.sizeOver64 = 0;
    int bytes = texW * texH * 4;
    uint32_t* pixels = static_cast<uint32_t*>(bMalloc(bytes, "LoLevel", __LINE__, 0x10));
    // Clears the part of the texture that the rectangle does not cover.
    std::memset(pixels, 0, static_cast<size_t>(bytes));

    // Rounded up to whole quadwords: 15 pixels take 64 bytes.
    uint32_t* rows = static_cast<uint32_t*>(bMalloc(((width * height + 3) / 4) * 16, 0x10));
    // A GS page is 32 blocks, and the transfer addresses memory in blocks.
    ReadBackImage(static_cast<uint32_t>(page * 32), FRAME_BUFFER_WIDTH, x, y, width, height, rows);
    // The readback is packed at the rectangle's width while the texture's rows are texW apart, so
    // each row is moved on its own.
    for (int r = 0; r < height; ++r)
        std::memcpy(pixels + r * texW, rows + r * width, static_cast<size_t>(width) * 4);
    bFree(rows);
    return new DadiTexture(&header, pixels, true);
}

void putPair(uint32_t* w, uint64_t v)
{
    w[0] = static_cast<uint32_t>(v);
    w[1] = static_cast<uint32_t>(v >> 32);
}

int gAnimFrames = 0;

} // namespace

void LoadingDISPLAY(int x, int y, int width, int height, int step)
{
    if (loadingBarON || !pTextureManager || width <= 0 || height <= 0)
        return;
    // Stretches a position given for 448 lines to 512 (512 / 448 = 1.1428572) and moves it down 10
    // lines: y 100 becomes 124. The height is left as given.
    if (IAMPAL)
        y = static_cast<int>(10.0f + static_cast<float>(y) * 1.1428572f);
    SetDB(0, 512);
    DadiDevice::BeginFrame(0);

    baseImage = captureFrameBuffer(GetCurrentFrameBuffer(), x, y, width, height);
    Inventory* textures = theInventory.FindInventory("textures");
    gAnimFrames = 0;
    for (int i = 0; i < 15; ++i) {
        char name[16];
        bSNPrintf(name, sizeof name, "apuck%02d", i + 1);
        DadiTexture* frame = textures ? textures->FindTexture(name) : nullptr;
        AnimImages[i] = frame;
        if (!frame)
            continue;
        pTextureManager->CopyToVram(frame, false);
        ++gAnimFrames;
    }
    pTextureManager->VramOnlyTexture(baseImage, false);
    LoadVU1Program(VU1_LOADANIM);

    // The animation's packet: what the program reads at VU address 0.
    constexpr int kQuadwords = 4 + 15;
    uint64_t* q = reinterpret_cast<uint64_t*>(dmaScratchpad() + kScratchLoadAnim);
    // The upper half of the DMA tag carries two VIF codes, which reach the VIF because the chain
    // is sent with tag transfer on. They unpack the 19 quadwords to VU address 0 with no gaps.
    q[0] = dmaTag(DMA_TAG_END, kQuadwords, 0);
    q[1] = static_cast<uint64_t>(vifCode(VIF_STCYCL, 0, 0x0101)) |
           static_cast<uint64_t>(vifUnpack(VIF_V4_32, kQuadwords, 0)) << 32;
    uint32_t* w = reinterpret_cast<uint32_t*>(q + 2);
    std::memset(w, 0, kQuadwords * 16);
    w[0] = 0;
    w[2] = static_cast<uint32_t>(step > 0 ? step : 1);
    // Turns the screen position into GS primitive space: at a width of 512, x 0 becomes 1792.
    float left = static_cast<float>(2048 - DadiDevice::resX / 2 + x);
    float top = static_cast<float>(2048 - DadiDevice::resY / 2 + y);
    const float rect[4] = {left, top, left + static_cast<float>(width), top + static_cast<float>(height)};
    std::memcpy(w + 4, rect, sizeof rect);
    // The program draws into the buffer on screen: nothing flips meanwhile.
    uint64_t frame1 = static_cast<uint64_t>(framePage(oddFrame ^ 1)) | static_cast<uint64_t>(FRAME_BUFFER_WIDTH / 64) << 16;
    putPair(w + 8, frame1);
    putPair(w + 10, 0x30000);
    putPair(w + 12, baseImage->TEX0);
    w[14] = static_cast<uint32_t>(width);
    w[15] = static_cast<uint32_t>(height);
    int n = 0;
    for (int i = 0; i < 15; ++i) {
        if (!AnimImages[i])
            continue;
        // n moves on only for frames that were found, so the program sees an unbroken list, and
        // w[1] gets the matching count once the loop is done.
        uint32_t* f = w + 16 + 4 * n++;
        putPair(f, AnimImages[i]->TEX0);
        f[2] = static_cast<uint32_t>(AnimImages[i]->data.width);
        f[3] = static_cast<uint32_t>(AnimImages[i]->data.height);
    }
    w[1] = static_cast<uint32_t>(n);
    // The previous VIF1 transfer has to finish before a new chain is started on the channel.
    DMAC::SyncVif1Dma();
    DMAC::SendChain(DMA_VIF1, q, DMAC::CHCR_CHAIN_TTE, false);

    pTextureManager->SetTextureEnv(baseImage, false, 0);
    sendRegister(GS_ALPHA_1, 0x44);
    sendRegister(GS_TEST_1, gsTest(false, 0, 0, 0, false, false, true, 1));
    MyVSync();
    MyVSync();
    // Set last, after two blanks: from here on TKBvsync starts the VU1 program, which needs its
    // code, data and textures in place.
    loadingBarON = 1;
}

void LoadBarEnd()
{
    if (!loadingBarON)
        return;
    if (pTextureManager) {
        // The VRAM has to be released before the delete below, as FreeSpace works on the texture
        // object.
        if (baseImage)
            pTextureManager->FreeSpace(baseImage);
        // Taken by reference, so that clearing frame clears the array entry itself.
        for (DadiTexture*& frame : AnimImages) {
            if (frame)
                pTextureManager->FreeSpace(frame);
            frame = nullptr;
        }
    }
    delete baseImage;
    baseImage = nullptr;
    loadingBarON = 0;
    // The animation drew into the buffer on screen; the next frame draws
    // where the frame cycle says again.
    PutDrawBufferSmall(pAAbuff, oddFrame);
}
