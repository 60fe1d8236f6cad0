#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/gRender/SpriteOperation.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/VUpacket.h"

tLetterBoxPSX2 g_letterBox;
float fNISBarHeight = 448.0f / 9.5f;

namespace {

constexpr int kStripVertices = 20;
// Depth test greater-or-equal, no alpha test.
constexpr unsigned long kTestBars = 0x5076A;
// The source written as it is.
constexpr unsigned long kAlphaCopy = 0x80000000A8ul;
constexpr unsigned int kOpaqueBlack = 0xFF000000u;

bVector3 barStripTop[kStripVertices];
bVector3 barStripBottom[kStripVertices];

} // namespace

void UpdateStrip(bVector3* strip, float top, float bottom)
{
    const int resX = DadiDevice::resX, resY = DadiDevice::resY;
    const float left = static_cast<float>(2048 - resX / 2);
    const float column = static_cast<float>(resX / 8);
    const float down = static_cast<float>(2048 - resY / 2);
    for (int i = 0; i < kStripVertices / 2; ++i) {
        const float x = left + static_cast<float>(i) * column;
        strip[2 * i] = bVector3(x, top + down, 4096.0f);
        strip[2 * i].pad = 1.0f;
        strip[2 * i + 1] = bVector3(x, bottom + down, 4096.0f);
        strip[2 * i + 1].pad = 1.0f;
    }
}

tLetterBoxPSX2::tLetterBoxPSX2()
    : m_lbState(LBS_INACTIVE), m_fScreenX(static_cast<float>(DadiDevice::resX)),
      m_fScreenY(static_cast<float>(DadiDevice::resY))
{
}

void tLetterBoxPSX2::Start()
{
    // The display mode is chosen after start-up (and may change between
    // matches): the bars take the screen as it is now.
    if (DadiDevice::resX > 0 && DadiDevice::resY > 0) {
        m_fScreenX = static_cast<float>(DadiDevice::resX);
        m_fScreenY = static_cast<float>(DadiDevice::resY);
        fNISBarHeight = m_fScreenY / 9.5f;
    }
    m_lbState = LBS_VISIBLE;
    m_fBarHeight = fNISBarHeight;
}

void tLetterBoxPSX2::FadeOff() { m_lbState = LBS_FADE_OUT; }

void tLetterBoxPSX2::Stop() { m_lbState = LBS_INACTIVE; }

void tLetterBoxPSX2::Update(float)
{
    ++m_nUpdates;
    if (m_lbState == LBS_INACTIVE)
        return;
    if (m_lbState == LBS_FADE_OUT) {
        // A pixel a frame, whatever the frame's length.
        m_fBarHeight -= 1.0f;
        if (m_fBarHeight < 0.0f) {
            m_lbState = LBS_INACTIVE;
            if (pEventManager)
                pEventManager->MakeEvent(ET_LETTERBOX_DONE);
            return;
        }
    }
    // The hockey school keeps the whole screen for its lessons.
    if (pTheGame && pTheGame->GetGameType() == GT_TUTORIAL)
        return;
    AddTestPacket(kTestBars);
    AddAlphaPacket(kAlphaCopy);
    UpdateStrip(barStripTop, 0.0f, m_fBarHeight);
    StripInplace(barStripTop, kStripVertices, kOpaqueBlack);
    UpdateStrip(barStripBottom, m_fScreenY - m_fBarHeight, m_fScreenY);
    StripInplace(barStripBottom, kStripVertices, kOpaqueBlack);
}
