#include "Global/src/gRender/View.h"

cView* pViewONE = nullptr;

void cView::Setup()
{
    m_uBackgroundColour = 0x00000000;
    m_uAmbientColour = 0x00FFFFFF;
    m_bSetUp = true;
}

void cView::BeginView()
{
    m_bInFrame = true;
    ++m_nFramesBegun;
}

void cView::EndView()
{
    m_bInFrame = false;
}
