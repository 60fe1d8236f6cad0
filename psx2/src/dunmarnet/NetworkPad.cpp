/*
 * Packs a console pad's state into a six-byte input record and answers the game's pad queries from
 * such records. GetLocalPadData encodes the wrapped pad's sticks, buttons and left trigger, Write
 * and Read move a record to and from bytes, and UpdatePadData makes a received record the current
 * one. Button and stick queries then look at the current and previous records, not at the
 * hardware. The source masks, the bit constants and the action table share one bit order, so they
 * must change together.
 */
#include "psx2/src/dunmarnet/NetworkPad.h"

#include "Global/src/ai/player.h"

// The index is the bit number in the network word: entry 3 is cross, so a pressed cross sets 1 <<
// 3 = 0x0008, which is kCross below. Reordering entries would make the two consoles disagree
// unless both run the same table.
const unsigned int networkPadButtonSource[14] = {
    PAD_BUTTON_SQUARE, PAD_BUTTON_CIRCLE, PAD_BUTTON_TRIANGLE, PAD_BUTTON_CROSS, PAD_BUTTON_LEFT,
    PAD_BUTTON_RIGHT,  PAD_BUTTON_UP,     PAD_BUTTON_DOWN,     PAD_BUTTON_L1,    PAD_BUTTON_L2,
    PAD_BUTTON_R1,     PAD_BUTTON_R2,     PAD_BUTTON_R3,       PAD_BUTTON_START,
};

namespace {
constexpr unsigned int kSquare = 0x0001, kCircle = 0x0002, kTriangle = 0x0004, kCross = 0x0008, kLeft = 0x0010,
                       kRight = 0x0020, kUp = 0x0040, kDown = 0x0080, kL1 = 0x0100, kL2 = 0x0200, kR1 = 0x0400,
                       kR2 = 0x0800, kR3 = 0x1000, kStart = 0x2000;
}

// Indexed by action, so the order must follow the PAD_ constants named at the right. An entry with
// two bits is met by either one, as with PAD_DODGE, and an entry of 0 never tests as pressed.
const unsigned int networkPadMapping[PAD_NUM_ACTIONS] = {
    kUp,              // PAD_UP
    kDown,            // PAD_DOWN
    kLeft,            // PAD_LEFT
    kRight,           // PAD_RIGHT
    kCross,           // PAD_PASS
    kCross,           // PAD_SELECTPLAYER
    kCircle,          // PAD_BODYCHECK
    kSquare,          // PAD_SHOT
    kR3,              // PAD_DEKE_SHOT
    kSquare,          // PAD_STICKCHECK
    kL1,              // PAD_BLOCKPUCK
    kTriangle,        // PAD_DEKE
    kCircle,          // PAD_GUARDPUCK
    kR1,              // PAD_TURBO
    kL1,              // PAD_DUMP_ALONG_BOARDS
    kL2,              // PAD_ON_FIRE
    kL2,              // PAD_TAUNT
    kR2,              // PAD_CALLCOACH
    kCross,           // PAD_FACEOFF_SWEEP
    kCircle,          // PAD_FACEOFF_CHECK
    kSquare,          // PAD_FACEOFF_SLASH
    kCross,           // PAD_LIGHT_PUNCH
    kSquare,          // PAD_HEAVY_PUNCH
    kCircle,          // PAD_GRAB
    kTriangle,        // PAD_BLOCK
    kLeft | kRight,   // PAD_DODGE
    kCross,           // PAD_SELECT
    kTriangle,        // PAD_CANCEL
    kStart,           // PAD_START
    kUp,              // PAD_FE_UP
    kDown,            // PAD_FE_DOWN
    kLeft,            // PAD_FE_LEFT
    kRight,           // PAD_FE_RIGHT
    kCross,           // PAD_FE_ACCEPT
    kTriangle,        // PAD_FE_BACK
    kStart,           // PAD_FE_START
    kSquare,          // PAD_FE_OPTIONAL1
    kCircle,          // PAD_FE_OPTIONAL2
    kL1,              // PAD_FE_LEFT_TRIGGER1
    kL2,              // PAD_FE_LEFT_TRIGGER2
    kR1,              // PAD_FE_RIGHT_TRIGGER1
    kR2,              // PAD_FE_RIGHT_TRIGGER2
    kStart,           // PAD_FE_REBOOT_START
    0,                // PAD_FE_REBOOT_BACK
    kStart,           // PAD_FE_LEFT_STICK_BUTTON
    0,                // PAD_FE_RIGHT_STICK_BUTTON
    kR1,              // PAD_REPLAY_ZOOM_IN
    kL1,              // PAD_REPLAY_ZOOM_OUT
    kCross,           // PAD_REPLAY_FORWARD
    kSquare,          // PAD_REPLAY_BACKWARD
    kCircle,          // PAD_REPLAY_FORWARD_SLOW
    kTriangle,        // PAD_REPLAY_BACKWARD_SLOW
    kL2,              // PAD_REPLAY_GOTO_START
    kR2,              // PAD_REPLAY_GOTO_END
    kL2,              // PAD_REPLAY_INCSPEED
    kR2,              // PAD_REPLAY_DECSPEED
    0,                // PAD_POSITION_LOCK
};

// Needs room for six bytes. The button word goes low byte first whatever the machine's own order:
// 0x8008, connected with cross held, becomes 0x08 in out[4] and 0x80 in out[5].
void tNetworkInput::Write(unsigned char* out) const
{
    out[0] = nAnalog1X;
    out[1] = nAnalog1Y;
    out[2] = nAnalog2X;
    out[3] = nAnalog2Y;
    out[4] = static_cast<unsigned char>(nButtons & 0xFF);
    out[5] = static_cast<unsigned char>(nButtons >> 8);
}

void tNetworkInput::Read(const unsigned char* in)
{
    nAnalog1X = in[0];
    nAnalog1Y = in[1];
    nAnalog2X = in[2];
    nAnalog2Y = in[3];
    // The shift binds before the OR, so bytes 0x08 and 0x80 give 0x08 | 0x8000 = 0x8008, the exact
    // reverse of Write.
    nButtons = static_cast<uint16_t>(in[4] | in[5] << 8);
}

tNetworkPad::tNetworkPad(int padNumber) : tGlobalPad(padNumber) {}

int tNetworkPad::IsConnected() { return (currentInputData.nButtons & NETPAD_CONNECTED) ? 1 : 0; }
int tNetworkPad::IsValid() { return IsConnected(); }

bool tNetworkPad::Tests(const tNetworkInput& input, int action) const
{
    // The action indexes networkPadMapping directly, so a number outside the table must be turned
    // away first; it counts as not pressed.
    if (action < 0 || action >= PAD_NUM_ACTIONS)
        return false;
    return (input.nButtons & networkPadMapping[action]) != 0;
}

int tNetworkPad::AnyButtonPressed(int remap)
{
    // The connected bit is set for an idle pad as well and has to be masked out, while the left
    // trigger bit still counts as a button.
    return remap && (currentInputData.nButtons & ~NETPAD_CONNECTED) != 0 ? 1 : 0;
}

int tNetworkPad::IsPressed(int action, int remap) { return remap && Tests(currentInputData, action) ? 1 : 0; }

// An edge between two records, not between two calls: the answer stays the same until
// UpdatePadData brings the next record. For an action with two bits, going straight from left to
// right is no new press, since the action was already held.
int tNetworkPad::JustPressed(int action, int remap)
{
    return remap && Tests(currentInputData, action) && !Tests(previousInputData, action) ? 1 : 0;
}

int tNetworkPad::JustReleased(int action, int remap)
{
    return remap && !Tests(currentInputData, action) && Tests(previousInputData, action) ? 1 : 0;
}

int tNetworkPad::Analog1x() { return currentInputData.nAnalog1X; }
int tNetworkPad::Analog1y() { return currentInputData.nAnalog1Y; }
int tNetworkPad::Analog2x() { return currentInputData.nAnalog2X; }
int tNetworkPad::Analog2y() { return currentInputData.nAnalog2Y; }
// The record carries one bit for the trigger, so the reader sees it fully pulled or released, with
// no values in between.
int tNetworkPad::TriggerLeft() { return (currentInputData.nButtons & NETPAD_LEFT_TRIGGER) ? 255 : 0; }
int tNetworkPad::TriggerRight() { return 0; }

void tNetworkPad::Update()
{
    tGlobalPad::Update();
    // The console pad keeps reading its hardware.
    if (m_pLocalPad)
        m_pLocalPad->Update();
}

// Without a packet the current input is kept and also becomes the previous one, so held buttons
// stay held and no press or release is reported for that frame.
void tNetworkPad::UpdatePadData(const tNetworkInput* packet)
{
    previousInputData = currentInputData;
    if (packet)
        currentInputData = *packet;
    // The qualified call runs the base update alone. A virtual call would reach this class's
    // Update and read the wrapped hardware pad once more.
    tGlobalPad::Update();
}

void tNetworkPad::GetLocalPadData(tNetworkInput* input)
{
    if (!input)
        return;
    uint16_t word = 0;
    if (!m_pLocalPad || !m_pLocalPad->IsConnected()) {
        // Clears the connected bit with all the others but leaves the stick bytes as the caller
        // set them, hence the need for a freshly initialised input.
        input->nButtons = word;
        return;
    }
    word = NETPAD_CONNECTED;
    input->nAnalog1X = static_cast<uint8_t>(m_pLocalPad->Analog1x());
    input->nAnalog1Y = static_cast<uint8_t>(m_pLocalPad->Analog1y());
    input->nAnalog2X = static_cast<uint8_t>(m_pLocalPad->Analog2x());
    input->nAnalog2Y = static_cast<uint8_t>(m_pLocalPad->Analog2y());
    // Bits 0 to 13 come from the table, which leaves 0x4000 and 0x8000 free for the two flags. The
    // second argument is 0 because the source entries are button masks, not game actions.
    for (unsigned int bit = 0; bit < 14; ++bit)
        if (m_pLocalPad->IsPressed(static_cast<int>(networkPadButtonSource[bit]), 0))
            word = static_cast<uint16_t>(word | (1u << bit));
    if (m_pLocalPad->TriggerLeft() >= g_nBigDumpTriggerValue)
        word = static_cast<uint16_t>(word | NETPAD_LEFT_TRIGGER);
    input->nButtons = word;
}
