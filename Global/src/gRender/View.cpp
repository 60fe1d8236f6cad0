/*
 * Creates the camera and the full-screen view, publishes the view as DadiDevice::pView and
 * brackets each frame through that shared pointer, not through the member.
 */
#include "Global/src/gRender/View.h"

#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiView.h"

cView* pViewONE = nullptr;

void cView::Setup()
{
    // Existing objects are kept on a second call, but colours, viewport and device pointer are set
    // again.
    if (!pCamera) {
        pCamera = bNEW(Dadi2PointCamera)();
        pCamera->GetCameraMatrix();
    }
    if (!pView)
        pView = bNEW(DadiView)();
    m_uBackgroundColour = 0x00000000;
    m_uAmbientColour = 0xFFFFFFFF;
    pView->SetViewPort(0.0f, 0.0f, 1.0f, 1.0f);
    pView->SetBackgroundColour(m_uBackgroundColour);
    pView->SetAmbientLight(m_uAmbientColour);
    DadiDevice::pView = pView;
    m_bSetUp = true;
}

void cView::SetBackgroundColour(unsigned int colour)
{
    // A colour given before Setup is replaced there by black.
    m_uBackgroundColour = colour;
    if (pView)
        pView->SetBackgroundColour(colour);
}

void cView::BeginView()
{
    if (DadiDevice::pView)
        DadiDevice::pView->BeginFrame();
    m_bInFrame = true;
    ++m_nFramesBegun;
}

void cView::EndView()
{
    if (DadiDevice::pView)
        DadiDevice::pView->EndFrame();
    m_bInFrame = false;
}
