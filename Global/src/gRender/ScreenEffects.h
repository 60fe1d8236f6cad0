// Whole-screen effects drawn by the resident tasks: transitions, light
// flares, depth of field and the letter box.
#pragma once

class Effect2D {
public:
    static void Update(float dt);
    static void UpdateCapture(float dt);
};

// The blur of what lies behind the focus depth. Only its switching on and
// off with the arena is built; the blur is not.
class tDepthOfField {
public:
    // The arena's set-up: focus at 3500, single blur, active.
    void Initialize();
    // The arena's tear-down.
    void Cleanup();
    void Update(float dt);
    bool m_bDOFActive = false;
    bool m_bDoubleBlur = false;
    float m_fZDepth = 3500.0f;
    int m_nUpdates = 0;
};

enum LetterBoxState {
    LBS_INACTIVE = 0,
    LBS_FADE_OUT = 1,
    LBS_VISIBLE = 2,
};

// The visible bar height: the display height over 9.5.
extern float fNISBarHeight;

// The black bars of a cinematic. Their states are built; the bars are not
// drawn yet.
class tLetterBoxPSX2 {
public:
    // Bars in at their full height.
    void Start();
    // Bars sliding out.
    void FadeOff();
    // Bars gone at once.
    void Stop();
    // Slides and draws the bars.
    void Update(float dt);
    LetterBoxState m_lbState = LBS_INACTIVE;
    float m_fBarHeight = 0.0f;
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

// Cuts between scenes: the last frame before the cut is frozen and faded
// out over the new scene. The frame grab and its drawing are not built yet;
// the transition's timing is.
class TransitionHandler {
public:
    // The arena's set-up: nothing running, no signal pending.
    void Initialize();
    // The arena's tear-down.
    void Cleanup();
    // A running transition of the same style is not restarted; TS_None
    // stops the running one.
    void StartTransition(Transition_Style style, float length);
    // True when nothing runs or the running transition has another style.
    bool WouldStartTransition(Transition_Style style) const;
    // Advances the running transition; past its length it ends.
    void Update(float dt);
    static void PostSyncCaptureFrame();

    bool m_bInTransition = false;
    Transition_Style m_tStyle = TS_None;
    float m_fElapsed = 0.0f;
    float m_fLength = 0.0f;
    bool m_bSignalCaptureToOSB = false;
    bool m_bSignalPostSyncCapture = false;
    bool m_bFrameBufferCaptured = false;
    int m_nFrameSkipCount = 0;
    // Between the arena's set-up and its tear-down.
    bool m_bInitialized = false;
};

extern TransitionHandler Transit;

// The match's cut to another scene: kinds 0, 2 and 3 fade over 0.5 s, kind
// 1 over 0.25 s; any other kind starts nothing.
void StartGlobalTransition(int kind);

// The logo wipe: the logo flies in over the old scene or out over the new.
// Its paths are not built yet: choosing one changes nothing, and every path
// lasts the same 0.666 s.
enum LogoTransitType {
    eTransit_LogoEnter = 0,
    eTransit_LogoExit = 1,
};
void LogoConfigure(LogoTransitType type);
float LogoGetDuration();

extern tDepthOfField g_depthOfField;
extern tLetterBoxPSX2 g_letterBox;
