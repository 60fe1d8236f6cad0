/*
 * Turns game actions into button masks and watches the connection of one pad. A query made with
 * remapping goes through GetQueryMask to getRemapArray, which picks the pad's own table or the
 * shared default; the constructor makes the two equal. Update counts down the frames of ignored
 * input and announces a plug or pull through the event manager. The input queries here answer 0,
 * so a pad reads as disconnected and idle until a derived class overrides them.
 */
#include "Global/src/pad/GlobalPad.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPadManager.h"

// Entries are found by position alone, so their order must match ePadActions. Several actions may
// share a button, and one entry may hold several bits: PAD_DODGE is 0x8000 | 0x2000 = 0xA000.
const unsigned int defaultPadMapping[PAD_NUM_ACTIONS] = {
    PAD_BUTTON_UP,       // PAD_UP
    PAD_BUTTON_DOWN,     // PAD_DOWN
    PAD_BUTTON_LEFT,     // PAD_LEFT
    PAD_BUTTON_RIGHT,    // PAD_RIGHT
    PAD_BUTTON_CROSS,    // PAD_PASS
    PAD_BUTTON_CROSS,    // PAD_SELECTPLAYER
    PAD_BUTTON_CIRCLE,   // PAD_BODYCHECK
    PAD_BUTTON_SQUARE,   // PAD_SHOT
    PAD_BUTTON_R3,       // PAD_DEKE_SHOT
    PAD_BUTTON_SQUARE,   // PAD_STICKCHECK
    PAD_BUTTON_L1,       // PAD_BLOCKPUCK
    PAD_BUTTON_TRIANGLE, // PAD_DEKE
    PAD_BUTTON_CIRCLE,   // PAD_GUARDPUCK
    PAD_BUTTON_R1,       // PAD_TURBO
    PAD_BUTTON_L1,       // PAD_DUMP_ALONG_BOARDS
    PAD_BUTTON_L2,       // PAD_ON_FIRE
    PAD_BUTTON_L2,       // PAD_TAUNT
    PAD_BUTTON_R2,       // PAD_CALLCOACH
    PAD_BUTTON_CROSS,    // PAD_FACEOFF_SWEEP
    PAD_BUTTON_CIRCLE,   // PAD_FACEOFF_CHECK
    PAD_BUTTON_SQUARE,   // PAD_FACEOFF_SLASH
    PAD_BUTTON_CROSS,    // PAD_LIGHT_PUNCH
    PAD_BUTTON_SQUARE,   // PAD_HEAVY_PUNCH
    PAD_BUTTON_CIRCLE,   // PAD_GRAB
    PAD_BUTTON_TRIANGLE, // PAD_BLOCK
    PAD_BUTTON_LEFT | PAD_BUTTON_RIGHT,  // PAD_DODGE
    PAD_BUTTON_CROSS,    // PAD_SELECT
    PAD_BUTTON_TRIANGLE, // PAD_CANCEL
    PAD_BUTTON_START,    // PAD_START
    PAD_BUTTON_UP,       // PAD_FE_UP
    PAD_BUTTON_DOWN,     // PAD_FE_DOWN
    PAD_BUTTON_LEFT,     // PAD_FE_LEFT
    PAD_BUTTON_RIGHT,    // PAD_FE_RIGHT
    PAD_BUTTON_CROSS,    // PAD_FE_ACCEPT
    PAD_BUTTON_TRIANGLE, // PAD_FE_BACK
    PAD_BUTTON_START,    // PAD_FE_START
    PAD_BUTTON_SQUARE,   // PAD_FE_OPTIONAL1
    PAD_BUTTON_CIRCLE,   // PAD_FE_OPTIONAL2
    PAD_BUTTON_L1,       // PAD_FE_LEFT_TRIGGER1
    PAD_BUTTON_L2,       // PAD_FE_LEFT_TRIGGER2
    PAD_BUTTON_R1,       // PAD_FE_RIGHT_TRIGGER1
    PAD_BUTTON_R2,       // PAD_FE_RIGHT_TRIGGER2
    PAD_BUTTON_START,    // PAD_FE_REBOOT_START
    PAD_BUTTON_SELECT,   // PAD_FE_REBOOT_BACK
    PAD_BUTTON_START,    // PAD_FE_LEFT_STICK_BUTTON
    PAD_BUTTON_SELECT,   // PAD_FE_RIGHT_STICK_BUTTON
    PAD_BUTTON_R1,       // PAD_REPLAY_ZOOM_IN
    PAD_BUTTON_L1,       // PAD_REPLAY_ZOOM_OUT
    PAD_BUTTON_CROSS,    // PAD_REPLAY_FORWARD
    PAD_BUTTON_SQUARE,   // PAD_REPLAY_BACKWARD
    PAD_BUTTON_CIRCLE,   // PAD_REPLAY_FORWARD_SLOW
    PAD_BUTTON_TRIANGLE, // PAD_REPLAY_BACKWARD_SLOW
    PAD_BUTTON_L2,       // PAD_REPLAY_GOTO_START
    PAD_BUTTON_R2,       // PAD_REPLAY_GOTO_END
    PAD_BUTTON_L2,       // PAD_REPLAY_INCSPEED
    PAD_BUTTON_R2,       // PAD_REPLAY_DECSPEED
    PAD_BUTTON_SELECT,   // PAD_POSITION_LOCK
};

tGlobalPad::tGlobalPad(int n)
    : m_nWhichTeam(-1),
      m_Locked(0),
      m_IsForceFeedBack(1),
      m_IsForceFeedBackOn(1),
      m_nIgnoreCount(20),
      m_nGlobalPadNumber(n),
      m_bConnected(0)
{
    for (int i = 0; i < PAD_NUM_ACTIONS; ++i)
        m_aRemap[i] = defaultPadMapping[i];
}

tGlobalPad::~tGlobalPad() {}

int tGlobalPad::IsConnected() { return 0; }
int tGlobalPad::IsValid() { return 0; }
int tGlobalPad::AnyButtonPressed(int) { return 0; }
int tGlobalPad::IsPressed(int, int) { return 0; }
int tGlobalPad::JustPressed(int, int) { return 0; }
int tGlobalPad::JustReleased(int, int) { return 0; }
int tGlobalPad::Analog1x() { return 0; }
int tGlobalPad::Analog1y() { return 0; }
int tGlobalPad::Analog2x() { return 0; }
int tGlobalPad::Analog2y() { return 0; }
int tGlobalPad::TriggerLeft() { return 0; }
int tGlobalPad::TriggerRight() { return 0; }

// Falls back to the default table while no manager exists, so a pad can be queried before
// pPadManager is set.
const unsigned int* tGlobalPad::getRemapArray() const
{
    if (pPadManager && pPadManager->m_bUseRemapping)
        return m_aRemap;
    return defaultPadMapping;
}

unsigned int tGlobalPad::GetQueryMask(int action, int remap) const
{
    // A raw mask such as 0x1000 is far above PAD_NUM_ACTIONS, so it must leave before the range
    // test below.
    if (!remap)
        return static_cast<unsigned int>(action);
    if (action < 0 || action >= PAD_NUM_ACTIONS)
        return 0;
    return getRemapArray()[action];
}

void tGlobalPad::Update()
{
    if (m_nIgnoreCount > 0)
        --m_nIgnoreCount;

    int connected = IsConnected();
    // The states are compared as plain integers, so an override must return the same non-zero
    // value for as long as the pad stays connected.
    if (connected == m_bConnected)
        return;
    // Stored before the checks below, so a change that finds no manager or event manager counts as
    // seen and is not announced later.
    m_bConnected = connected;
    // Presses around a plug or pull are noise.
    m_nIgnoreCount = 5;
    // Only the pad that holds its number's slot in the manager announces itself; another object
    // with the same number stays silent.
    if (!pPadManager || !pEventManager || m_nGlobalPadNumber < 0 ||
        m_nGlobalPadNumber >= tGlobalPadManager::NUM_PADS ||
        pPadManager->m_aPads[m_nGlobalPadNumber] != this)
        return;
    tEvent* event = pEventManager->MakeEvent(ET_CONTROLLER_STATUS_CHANGED);
    event->SubType = connected;
    event->SubType2 = m_nGlobalPadNumber;
}
