// The one view the game draws through: camera and full-screen view, begun
// and ended around every frame.
#pragma once

class DadiView;
class Dadi2PointCamera;

class cView {
public:
    // The two-point camera and the full-screen view (black background, white
    // ambient), made the device's view.
    void Setup();
    // The render view's frame start: the attached camera's matrix becomes
    // the VIEW transform.
    void BeginView();
    void EndView();

    // The render view the cameras draw into; null until Setup.
    DadiView* GetRenderView() const { return m_pRenderView; }
    void SetBackgroundColour(unsigned int colour);

    DadiView* m_pRenderView = nullptr;
    // Made with the view; the camera controllers attach their own cameras.
    Dadi2PointCamera* m_pCamera = nullptr;
    unsigned int m_uBackgroundColour = 0;
    unsigned int m_uAmbientColour = 0;
    bool m_bSetUp = false;
    bool m_bInFrame = false;
    int m_nFramesBegun = 0;
};

extern cView* pViewONE;
