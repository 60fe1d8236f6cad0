#include "Global/src/gRender/ScreenEffects.h"

tDepthOfField g_depthOfField;
tLetterBoxPSX2 g_letterBox;

void Effect2D::Update(float) {}
void Effect2D::UpdateCapture(float) {}
void FlareHandler::Render() {}
void TransitionHandler::PostSyncCaptureFrame() {}

void tDepthOfField::Update(float)
{
    ++m_nUpdates;
}

void tLetterBoxPSX2::Update(float)
{
    ++m_nUpdates;
}
