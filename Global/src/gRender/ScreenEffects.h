// Whole-screen effects drawn by the resident tasks late in the frame: cuts
// between scenes (a frozen frame faded out or wiped away behind the logo),
// the blur of what lies behind the focus, and the letter box.
#pragma once

#include <cstdint>

class DadiTexture;
struct bVector2;
struct bVector3;

class Effect2D {
public:
    // "2D FX": draws the running transition.
    static void Update(float dt);
    // "DOF Render": grabs the frame when a transition asks for it.
    static void UpdateCapture(float dt);
};

// Metres past the camera's target where the picture starts to soften.
extern float fDepthOffset;

// The blur of what lies behind the subject: the frame shrunk into the
// texture cache and stretched back over itself where the scene is farther
// than the focus.
class tDepthOfField {
public:
    // The arena's set-up: focus at 3500, single blur, active.
    void Initialize();
    // The arena's tear-down.
    void Cleanup();
    // Blurs only while active and the camera knows its target's distance.
    void Update(float dt);
    bool m_bDOFActive = false;
    bool m_bDoubleBlur = false;
    float m_fZDepth = 3500.0f;
    // Calls of Update, for the frame's task checks.
    int m_nUpdates = 0;
};

// The depth in the screen's depth units of the point fDepthOffset beyond
// the active camera's target; 0 when the camera has no target distance.
float CalculateDepthOfField();

enum LetterBoxState {
    LBS_INACTIVE = 0,
    LBS_FADE_OUT = 1,
    LBS_VISIBLE = 2,
};

// The visible bar height: the display height over 9.5.
extern float fNISBarHeight;

// Twenty vertices of a bar: ten columns across the screen, each a vertex at
// `top` and one at `bottom` (pixels from the screen's top edge).
void UpdateStrip(bVector3* strip, float top, float bottom);

// The black bars of a cinematic.
class tLetterBoxPSX2 {
public:
    tLetterBoxPSX2();
    // Bars in at their full height, for the display as it is now.
    void Start();
    // Bars sliding out, a pixel a frame.
    void FadeOff();
    // Bars gone at once, no event.
    void Stop();
    // Slides and draws the bars.
    void Update(float dt);
    float m_fBarHeight = 0.0f;
    LetterBoxState m_lbState = LBS_INACTIVE;
    float m_fScreenX = 0.0f;
    float m_fScreenY = 0.0f;
    // Calls of Update, for the frame's task checks.
    int m_nUpdates = 0;
};

enum Transition_Style {
    TS_Fade = 0,
    TS_Logo = 1,
    TS_ZoomIn = 2,
    TS_ZoomInSpin = 3,
    TS_ZoomOut = 4,
    TS_ZoomOutSpin = 5,
    TS_StencilIrisIn = 6,
    TS_StencilIrisOut = 7,
    TS_StencilLeftRight = 8,
    TS_StencilRadial = 9,
    TS_NumTransitions = 10,
    TS_VerticalSplitScreen = 11,
    TS_LoadingIndicator = 12,
    TS_None = 13,
};

// The frozen frame: 256 x 256, 32-bit.
constexpr int TRANSITION_BUFFER_SIZE = 256;

// Cuts between scenes: the last frame before the cut is grabbed into a
// texture, read back once the GS has drawn it, and then faded out over the
// new scene or covered and uncovered by the logo.
class TransitionHandler {
public:
    // The arena's set-up: makes the work buffer; nothing runs.
    void Initialize();
    // The arena's tear-down: frees the work buffer.
    void Cleanup();
    // A running transition of the same style is not restarted; TS_None
    // stops the running one.
    void StartTransition(Transition_Style style, float length);
    // True when nothing runs or the running transition has another style.
    bool WouldStartTransition(Transition_Style style) const;
    // Advances and draws the running transition; past its length it ends.
    void Update(float dt);
    // Copies the frame into the texture cache when a grab is asked for.
    void UpdateCapture(float dt);
    // After each frame's vertical sync: the grab of two frames back is read
    // into the work buffer.
    void PostSyncCaptureFrame();
    // The frozen frame over the whole screen with weight alpha / 128.
    void RenderCapture(int alpha);
    void RenderLogo();

    bool m_bInTransition = false;
    Transition_Style m_tStyle = TS_None;
    float m_fElapsed = 0.0f;
    float m_fLength = 0.0f;
    bool bInitialized = false;
    bool bBufferCopied = false;
    bool bUpdateTime = false;
    bool m_bSignalCaptureToOSB = false;
    bool m_bSignalPostSyncCapture = false;
    bool m_bFrameBufferCaptured = false;
    DadiTexture* m_pWorkBuffer = nullptr;
    int m_nFrameSkipCount = 0;
    // A grab was issued a frame ago: read it back on the next call.
    bool m_bReadBackPending = false;
};

extern TransitionHandler Transit;

// The match's cut to another scene: kinds 0, 2 and 3 fade over 0.5 s, kind
// 1 over 0.25 s; any other kind starts nothing.
void StartGlobalTransition(int kind);

// The logo wipe: the logo slides or zooms in over the old scene (enter) or
// out over the new one (exit), along paths of key tables in a 640 x 480
// screen.
enum LogoTransitType {
    eTransit_LogoEnter = 0,
    eTransit_LogoExit = 1,
};
// Picks the path and logo (entering draws both at random; leaving runs the
// last enter's path backwards with the same logo). Nothing while a wipe
// runs.
void LogoConfigure(LogoTransitType type);
float LogoGetDuration();
const char* LogoGetTextureName();
// t from 0 to 1 along the chosen path: position, size, rotation (degrees)
// and alpha (0 to 1, may overshoot).
void LogoInterpolate(float t, float* x, float* y, float* scaleX, float* scaleY, float* rot, float* alpha);
// The four corners of a w x h box at (x, y) turned by rotDegrees.
void LogoGetPoints(bVector2* corners, float x, float y, float width, float height, float rotDegrees);

// The wipe's current choice, for its callers' checks.
LogoTransitType LogoGetType();
int LogoGetPath();
int LogoGetLogo();

extern tDepthOfField g_depthOfField;
extern tLetterBoxPSX2 g_letterBox;
