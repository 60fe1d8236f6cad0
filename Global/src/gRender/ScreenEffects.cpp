#include "Global/src/gRender/ScreenEffects.h"

tDepthOfField g_depthOfField;
tLetterBoxPSX2 g_letterBox;
TransitionHandler Transit;
float fNISBarHeight = 448.0f / 9.5f;

void Effect2D::Update(float dt)
{
    Transit.Update(dt);
}
void Effect2D::UpdateCapture(float) {}
void TransitionHandler::PostSyncCaptureFrame() {}

void TransitionHandler::Initialize()
{
    m_bSignalCaptureToOSB = false;
    m_bSignalPostSyncCapture = false;
    m_bFrameBufferCaptured = false;
    m_bInTransition = false;
    m_nFrameSkipCount = 0;
    m_tStyle = TS_None;
    m_bInitialized = true;
}

void TransitionHandler::Cleanup() { m_bInitialized = false; }

void TransitionHandler::StartTransition(Transition_Style style, float length)
{
    if (style != TS_None && style == m_tStyle)
        return;
    m_tStyle = style;
    m_bFrameBufferCaptured = false;
    if (style == TS_None) {
        m_bSignalCaptureToOSB = false;
        m_bInTransition = false;
        return;
    }
    m_bInTransition = true;
    m_bSignalCaptureToOSB = true;
    m_fLength = length;
    m_fElapsed = 0.0f;
}

bool TransitionHandler::WouldStartTransition(Transition_Style style) const
{
    return !m_bInTransition || m_tStyle != style;
}

void TransitionHandler::Update(float dt)
{
    if (!m_bInTransition)
        return;
    m_fElapsed += dt;
    if (m_fElapsed <= m_fLength)
        return;
    m_tStyle = TS_None;
    m_bFrameBufferCaptured = false;
    m_bSignalCaptureToOSB = false;
    m_bInTransition = false;
}

void LogoConfigure(LogoTransitType) {}

float LogoGetDuration()
{
    return 0.666f;
}

void StartGlobalTransition(int kind)
{
    switch (kind) {
    case 0:
    case 2:
    case 3:
        Transit.StartTransition(TS_Fade, 0.5f);
        break;
    case 1:
        Transit.StartTransition(TS_Fade, 0.25f);
        break;
    default:
        break;
    }
}

void tDepthOfField::Initialize()
{
    m_fZDepth = 3500.0f;
    m_bDoubleBlur = false;
    m_bDOFActive = true;
}

void tDepthOfField::Cleanup() { m_bDOFActive = false; }

void tDepthOfField::Update(float)
{
    ++m_nUpdates;
}

void tLetterBoxPSX2::Start()
{
    m_lbState = LBS_VISIBLE;
    m_fBarHeight = fNISBarHeight;
}

void tLetterBoxPSX2::FadeOff() { m_lbState = LBS_FADE_OUT; }

void tLetterBoxPSX2::Stop() { m_lbState = LBS_INACTIVE; }

void tLetterBoxPSX2::Update(float)
{
    ++m_nUpdates;
}
