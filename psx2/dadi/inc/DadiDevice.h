// The display device: sets up the GS for the video standard, keeps two frame
// buffers that alternate every frame and one depth buffer, paces the main
// loop on the vertical blank, shows the boot splash and runs the loading
// animation that covers long loads.
#pragma once

#include <cstdint>

#include "psx2/dadi/inc/DadiAtom.h"
#include "psx2/src/render/GsRegisterPacket.h"

class DadiTexture;
class DadiView;

struct _DADI_INIT {
    int32_t Mode;
    int32_t iMode;
    int32_t oMode;
    int32_t ffMode;
    int32_t Width;
    int32_t Height;
    int32_t BPP;
};

// 1 = PAL, 0 = NTSC. oIAMPAL is the value seen at the last frame start.
extern int IAMPAL;
extern int oIAMPAL;
extern float fAspectRatio;
extern float fAspectRatioOld;

// GS memory in 8 KB pages.
constexpr int FRAME_BUFFER0_PAGE = 0;
constexpr int FRAME_BUFFER1_PAGE_PAL = 128;
constexpr int FRAME_BUFFER1_PAGE_NTSC = 112;
constexpr int DEPTH_BUFFER_PAGE_PAL = 256;
constexpr int DEPTH_BUFFER_PAGE_NTSC = 224;
constexpr int FRAME_BUFFER_WIDTH = 512;

struct tDisplayDesc {
    int fb0;
    int fb1;
    int zb;
    int width;
    int height;
};
extern tDisplayDesc displayDesc;

// The display-register values for showing a buffer.
struct tGsDispEnv {
    uint64_t pmode, smode2, dispfb1, display1, dispfb2, display2, bgcolor, pad;
};
static_assert(sizeof(tGsDispEnv) == 64, "a display environment is 64 bytes");

constexpr int SCREEN_LOOP_DRAW = 8;
constexpr int SCREEN_LOOP_CLEAR = 14;

// The display and draw-and-clear packets of both buffers. A draw packet is
// its GIF tag, the 8 draw-environment writes and the 6 writes of the clear,
// in one run, so that the tag's loop count chooses whether it clears.
struct alignas(16) fsAABuff {
    tGsDispEnv disp0;
    tGsDispEnv disp1;
    uint64_t giftagDrawSmall0[2];
    tGsAD drawSmall0[SCREEN_LOOP_DRAW];
    tGsAD clearSmall0[SCREEN_LOOP_CLEAR - SCREEN_LOOP_DRAW];
    uint64_t giftagDrawSmall1[2];
    tGsAD drawSmall1[SCREEN_LOOP_DRAW];
    tGsAD clearSmall1[SCREEN_LOOP_CLEAR - SCREEN_LOOP_DRAW];
    int16_t drawW, drawH, drawPSM, drawFBP, dispW, dispH, dispPSM, dispFBP0, dispFBP1, zPSM, zFBP;
};
static_assert(sizeof(fsAABuff) == 640, "the display buffer record is 640 bytes");

extern fsAABuff aaBuff;
extern fsAABuff* pAAbuff;

// Frame state.
extern int oddFrame;
extern int FlipReady;
extern int nFrameDelayCount;
extern int nFrameDelayResetValue;
extern volatile uint32_t vsync;
extern int vsync_sema_id;
extern volatile uint32_t FrameCounter;
extern volatile uint32_t TickAtLastVSync;
extern uint32_t PrevFrameCounter;
constexpr float MS_PER_FRAME = 17.0f;
constexpr float MAX_SYNC_TIME = 6.0f;
// What a screenshot leaves out: with SSM_NO_FRONT_END the front end does
// not draw (nor update) at all.
enum ScreenShotMode {
    SSM_NONE = 0,
    SSM_NO_IR_TARGET = 1,
    SSM_NO_FRONT_END = 2,
};
extern ScreenShotMode nScreenShotMode;
// The full-geometry debug switch: while set every frame waits for the blank.
extern int bFullGeometryDebug;

extern volatile int loadingBarON;
extern int TurnloadingBarON;
extern DadiTexture* baseImage;
extern DadiTexture* AnimImages[15];

class DadiDevice : public DadiAtom {
public:
    static int resX;
    static int resY;
    static bool m_bSkipNextFrame;
    static int m_RefreshBuffer;
    // The projection as the matrix system last built it: distance to the
    // projection plane, the near and far view depths and the depth-buffer
    // values they map to.
    static float dev_scrz;
    static float dev_nearz;
    static float dev_farz;
    static float dev_nearb;
    static float dev_farb;
    // The channel immediate packets go out on: the GIF channel from start-up.
    static int nDmaChannel;
    // The view being drawn: its camera is where lighting looks from.
    static DadiView* pView;

    ~DadiDevice() override {}

    static int argxInit(_DADI_INIT* init);
    static void BeginFrame(int flags);
    static void EndFrame(int flags) { argxEndFrame(flags); }
    static void argxEndFrame(int flags);
    static void argxSetBackgroundColor(uint32_t colour);
    static void ResetFrameDelay(bool flag);
};

void MyVSync();
void SetRefreshScreen(bool on);
int GetScreenLoopSize();
// The head packet for the next display list: GIF tag and register writes,
// GetScreenLoopSize() + 1 quadwords.
const uint64_t* GetScreenClearBuffer();
int GetDepthBuffer();
int GetCurrentFrameBuffer();
// The buffer the display list being written draws into: with parallel
// rendering the list is drawn a frame later, into the other buffer.
int GetListFrameBuffer();

void SetupFS_AA_buffer(fsAABuff* buffer, int width, int height);
void PutDrawBufferSmall(fsAABuff* buffer, int odd);
void PutDispBuffer(const tGsDispEnv* env);

// Reads a 32-bit image back from GS memory through a local-to-host
// transfer: `width` x `height` pixels at (x, y) of the buffer at `block`
// (256-byte blocks) that is `bufferWidth` pixels wide, rows packed into
// `out`. Call it once the GS has finished what was sent before.
void ReadBackImage(uint32_t block, int bufferWidth, int x, int y, int width, int height, uint32_t* out);

void LoadingDISPLAY(int x, int y, int width, int height, int step);
void LoadBarEnd();

// 2-D drawing at once, in the GS drawing space (screen centre at 2048, 2048).
// corners: x, y, depth of the quad's four corners in order round it (drawn
// as a triangle strip through corners 0, 1, 3, 2); uv: their texture
// coordinates; colours packed alpha 24-31, red 16-23, green 8-15, blue 0-7.
void arDrawRectangle2D(const float corners[4][3], const float uv[4][2], uint32_t colour);
void arDrawTriangle2DNoTex(const float a[3], const float b[3], const float c[3], uint32_t colour);
void arDrawTriangle2DNoTex(const float a[3], const float b[3], const float c[3], uint32_t colourA,
                           uint32_t colourB, uint32_t colourC);

// The vertical-blank handler.
int TKBvsync(int cause);

namespace FrameCount {
bool ShouldWeVSync(uint32_t start, uint32_t now);
void HitVSync();
inline void DisplayCount() {}
inline void InitializeTexture() {}
inline void fpsUpdate() {}
} // namespace FrameCount

// The splash frames the boot shows.
constexpr int SPLASH_FRAMES = 15;
// Alpha of splash frame `frame` (0-14): the fade-in.
inline int SplashAlpha(int frame) { return 128 * frame / 10; }
