// Whole-screen effects drawn by the resident tasks: transitions, light
// flares, depth of field and the letter box.
#pragma once

class Effect2D {
public:
    static void Update(float dt);
    static void UpdateCapture(float dt);
};

class FlareHandler {
public:
    static void Render();
};

class tDepthOfField {
public:
    void Update(float dt);
    int m_nUpdates = 0;
};

class tLetterBoxPSX2 {
public:
    // Slides and draws the bars.
    void Update(float dt);
    float m_fPosition = 0.0f;  // 0 hidden, 1 fully in
    int m_nUpdates = 0;
};

class TransitionHandler {
public:
    static void PostSyncCaptureFrame();
};

extern tDepthOfField g_depthOfField;
extern tLetterBoxPSX2 g_letterBox;
