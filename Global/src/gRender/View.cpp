#include "Global/src/gRender/View.h"

#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiView.h"

cView* pViewONE = nullptr;

void cView::Setup()
{
    if (!m_pCamera) {
        m_pCamera = bNEW(Dadi2PointCamera)();
        m_pCamera->GetCameraMatrix();
    }
    if (!m_pRenderView)
        m_pRenderView = bNEW(DadiView)();
    m_uBackgroundColour = 0x00000000;
    m_uAmbientColour = 0xFFFFFFFF;
    m_pRenderView->SetViewPort(0.0f, 0.0f, 1.0f, 1.0f);
    m_pRenderView->SetBackgroundColour(m_uBackgroundColour);
    m_pRenderView->SetAmbientLight(m_uAmbientColour);
    DadiDevice::pView = m_pRenderView;
    m_bSetUp = true;
}

void cView::SetBackgroundColour(unsigned int colour)
{
    m_uBackgroundColour = colour;
    if (m_pRenderView)
        m_pRenderView->SetBackgroundColour(colour);
}

void cView::BeginView()
{
    if (m_pRenderView)
        m_pRenderView->BeginFrame();
    m_bInFrame = true;
    ++m_nFramesBegun;
}

void cView::EndView()
{
    if (m_pRenderView)
        m_pRenderView->EndFrame();
    m_bInFrame = false;
}
