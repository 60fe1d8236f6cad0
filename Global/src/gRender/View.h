// The one view the game draws through: camera and full-screen view, begun
// and ended around every frame.
#pragma once

class DadiView;
class Dadi2PointCamera;
class DadiLight;

class cView {
public:
    cView() = default;
    virtual ~cView() {}

    // The two-point camera and the full-screen view (black background, white
    // ambient), made the device's view.
    void Setup();
    // The display device's view begins its frame (the attached camera's
    // matrix becomes the VIEW transform) and ends it.
    void BeginView();
    void EndView();

    // The render view the cameras draw into; null until Setup.
    DadiView* GetRenderView() const { return pView; }
    void SetBackgroundColour(unsigned int colour);

    DadiView* pView = nullptr;
    // Made with the view; the camera controllers attach their own cameras.
    Dadi2PointCamera* pCamera = nullptr;
    // The view is lit by the light manager's lights; none is made here.
    DadiLight* pLight = nullptr;
    unsigned int m_uBackgroundColour = 0;
    unsigned int m_uAmbientColour = 0;
    bool m_bSetUp = false;
    bool m_bInFrame = false;
    int m_nFramesBegun = 0;
};

extern cView* pViewONE;
