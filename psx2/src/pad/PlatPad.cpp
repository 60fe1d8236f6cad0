/*
 * Drives up to eight controllers and turns their raw data into the buttons, sticks and triggers
 * the game asks for. PadInit fills the shared HardwarePads table and opens the ports, so it has to
 * run first. PadUpdate then polls the hardware, where PadState moves each controller one step
 * through its setup, and it also ends vibrations that have run out. A tPlatPad ties one game pad
 * to the hardware pad of the same number and reports neutral input until that setup is finished.
 * Rumble events travel the other way, from the game pad number back to the hardware pad bound to
 * it.
 */
#include "psx2/src/pad/PlatPad.h"

#include <cstring>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bHostLink.h"
#include "bWare/inc/bMath.h"
#include "host/iop/pad/libmtap.h"
#include "host/iop/pad/libpad.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

// Indexed by hardware pad. nGlobalPadNumber names the game pad bound to an entry, or is -1 when
// there is none.
tSonyPad HardwarePads[8];
// The pad library writes controller data straight into these buffers, so they need their 64-byte
// alignment and must live as long as the ports are open.
alignas(64) unsigned char pad_dma_buf[8][256];
// When nonzero, Update replaces the real buttons with random ones.
int gPadMonkey = 0;
// Written from outside by the host. Update lays these four bytes over the start of the pad data,
// and PadUpdate takes an 'A' in the second one to mean that a joystick is present.
unsigned char GadrinJoystickData[4];
int gMonitorVersion = 3;

namespace {

// Hardware pads 0 and 1 are the two ports; the rest are multitap slots.
const int kPortSlot[8][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}};

constexpr int kDigitalId = 4;
constexpr int kAnalogId = 7;
constexpr int kStickCentre = 128;
// What a trigger reports for a button without pressure data.
constexpr int kTriggerFull = 256;

unsigned int gMonkeySeed = 0x1234567u;

// Needs both platform type 1 and a monitor version below 3. The initial gMonitorVersion of 3
// therefore selects the real controllers.
bool UsesHostJoystick() { return bPSX2PlatformType == 1 && gMonitorVersion < 3; }

// The game pad with the hardware pad's number is the one whose vibration
// capability the configuration records.
void SetForceFeedBack(int index, int value)
{
    // Does nothing when there is no pad manager or no game pad at that number, since PadState may
    // run before either exists.
    if (pPadManager && pPadManager->m_aPads[index])
        pPadManager->m_aPads[index]->m_IsForceFeedBack = value;
}

} // namespace

void PadInit()
{
    static const unsigned char align[6] = {0, 1, 255, 255, 255, 255};
    for (int i = 0; i < 8; ++i) {
        tSonyPad& pad = HardwarePads[i];
        pad.nStatus = 0;
        pad.nGlobalPadNumber = -1;
        pad.nAttribState = 0;
        pad.nPortNumber = kPortSlot[i][0];
        pad.nSlotNumber = kPortSlot[i][1];
        pad.bPressureSensitive = 0;
        std::memset(pad.act_direct, 0, sizeof pad.act_direct);
        std::memcpy(pad.act_align, align, sizeof pad.act_align);
        pad.bRumbleActivated = 0;
        pad.fRumbleTime = 1.0f;
    }
    if (UsesHostJoystick()) {
        // The host writes the joystick bytes straight into our memory; it
        // needs the whole address.
        const unsigned char* address = GadrinJoystickData;
        bVoskCallASync("TAMBRIL", 55, &address, static_cast<int>(sizeof address));
        // Leaves before the pad library is started. Code reading input must therefore test
        // UsesHostJoystick before it calls scePadRead.
        return;
    }
    scePadInit(0);
    sceMtapInit();
    for (int port = 0; port < 4; ++port)
        sceMtapPortOpen(port);
    for (int i = 0; i < 8; ++i)
        scePadPortOpen(HardwarePads[i].nPortNumber, HardwarePads[i].nSlotNumber, pad_dma_buf[i]);
}

// Advances one controller's setup by at most one step per call, so nothing waits here for the
// hardware. A full-featured pad that starts digital goes 0, 2, 4, 7, 9, 3, 2, 11, 12, 13, 10, 15,
// 16, ready. The library's own state is returned, not the setup step.
int PadState(int index, int port, int slot)
{
    tSonyPad& pad = HardwarePads[index];
    int state = scePadGetState(port, slot);
    // An unplugged or failing pad starts again from step 0, so whatever is plugged in next is
    // identified afresh.
    if (state == scePadStateDiscon || state == scePadStateError) {
        pad.nAttribState = 0;
        return state;
    }

    switch (pad.nAttribState) {
    case 0:
    case 1:
    case 3:
        if (state == scePadStateStable || state == scePadStateFindCTP1) {
            pad.nAttribState = 2;
            // Pressure data counts as absent until step 16 confirms it, also when the pad is
            // identified a second time after the switch to analog.
            pad.bPressureSensitive = 0;
        }
        break;
    case 2: {
        int id = scePadInfoMode(port, slot, InfoModeCurID, 0);
        // No mode is known yet, so the pad goes back to waiting for a stable state.
        if (id == 0) {
            pad.nAttribState = 1;
            break;
        }
        int extendedId = scePadInfoMode(port, slot, InfoModeCurExID, 0);
        // A positive extended id takes the place of the basic one before the choice below. Ids
        // other than analog and digital are ready at once, without vibration or pressure setup.
        if (extendedId > 0)
            id = extendedId;
        if (id == kAnalogId)
            pad.nAttribState = 11;
        else if (id == kDigitalId)
            pad.nAttribState = 4;
        else
            pad.nAttribState = PAD_ATTRIB_READY;
        break;
    }
    case 4:
    case 5:
        // Asks a digital pad to switch to analog. A refusal means it cannot, and it goes through
        // step 6 to ready with vibration marked as absent. An accepted request is only under way;
        // step 9 looks for its result.
        pad.nAttribState = scePadSetMainMode(port, slot, 1, 3) == 1 ? 7 : 6;
        break;
    case 6:
        SetForceFeedBack(index, 0);
        pad.nAttribState = PAD_ATTRIB_READY;
        break;
    case 7:
    case 8:
        pad.nAttribState = 9;
        break;
    case 9: {
        int request = scePadGetReqState(port, slot);
        SetForceFeedBack(index, 1);
        if (request == scePadReqStateComplete)
            pad.nAttribState = 3;  // identified again, now in analog mode
        else if (request == scePadReqStateFaild)
            pad.nAttribState = PAD_ATTRIB_READY;
        break;
    }
    case 10:
        pad.nAttribState = scePadInfoPressMode(port, slot) == 1 ? 15 : PAD_ATTRIB_READY;
        break;
    case 11:
        // Asks for the number of actuators. A pad without motors is ready here, and since the
        // pressure check comes later in the chain it is skipped too.
        if (scePadInfoAct(port, slot, -1, 0) <= 0) {
            pad.nAttribState = PAD_ATTRIB_READY;
            break;
        }
        // If the request is not accepted the step stays at 11 and is tried again on the next call.
        if (scePadSetActAlign(port, slot, pad.act_align) == 1)
            pad.nAttribState = 12;
        break;
    case 12: {
        int request = scePadGetReqState(port, slot);
        SetForceFeedBack(index, 1);
        // Unlike the mode switch in step 9, a failed alignment is requested again and does not end
        // the setup.
        if (request == scePadReqStateFaild)
            pad.nAttribState = 11;
        else if (request == scePadReqStateComplete)
            pad.nAttribState = 13;
        break;
    }
    case 13:
        pad.nAttribState = 10;
        break;
    case 15:
        if (scePadEnterPressMode(port, slot) == 1)
            pad.nAttribState = 16;
        break;
    case 16: {
        int request = scePadGetReqState(port, slot);
        if (request != scePadReqStateFaild)
            SetForceFeedBack(index, 1);
        // A failure goes back to step 15 for another request. Pressure is marked as present only
        // once the request has completed.
        if (request == scePadReqStateFaild) {
            pad.nAttribState = 15;
        } else if (request == scePadReqStateComplete) {
            pad.nAttribState = PAD_ATTRIB_READY;
            pad.bPressureSensitive = 1;
        }
        break;
    }
    default:  // 14 and 17: ready
        break;
    }
    return state;
}

void PadUpdate(tTask*, float, float dt)
{
    if (UsesHostJoystick()) {
        // Only pad 0 can be the host's joystick; the other entries keep the status PadInit gave
        // them.
        HardwarePads[0].nStatus = GadrinJoystickData[1] == 'A' ? scePadStateStable : 0;
    } else {
        for (int i = 0; i < 8; ++i) {
            tSonyPad& pad = HardwarePads[i];
            int status = PadState(i, pad.nPortNumber, pad.nSlotNumber);
            // Compares with the status of the last update, so the game pad is unbound once, on the
            // change from present to gone.
            if (status == 0 && pad.nStatus != 0)
                pad.nGlobalPadNumber = -1;
            pad.nStatus = status;
        }
    }

    for (int i = 0; i < 8; ++i) {
        tSonyPad& pad = HardwarePads[i];
        if (!pad.bRumbleActivated)
            continue;
        // Counts down by the time step and stops below zero: 0.05 with steps of 0.02 gives 0.03,
        // 0.01, then -0.01, so the third update sends the stop. If the stop is not accepted the
        // flag stays set and it is sent again next time, unless the pad is gone.
        pad.fRumbleTime -= dt;
        if (pad.fRumbleTime < 0.0f) {
            pad.act_direct[0] = 0;
            pad.act_direct[1] = 0;
            // Once the stop has been taken there is nothing left to time.
            if (scePadSetActDirect(pad.nPortNumber, pad.nSlotNumber, pad.act_direct) == 1 || pad.nStatus == 0)
                pad.bRumbleActivated = 0;
        }
    }
}

// ---------------------------------------------------------------------------

tPlatPad::tPlatPad(int n) : tGlobalPad(n), m_nHardwareIndex(-1), m_sPreviousButtons(0), mEventHandler(nullptr)
{
    // Binds to the hardware pad of the same number if one is present. Otherwise m_nHardwareIndex
    // stays -1, the entry is released and its setup restarts; Update tries the binding again
    // later.
    if (n >= 0 && n < 8 && HardwarePads[n].nStatus != 0) {
        HardwarePads[n].nGlobalPadNumber = n;
        m_nHardwareIndex = n;
    } else if (n >= 0 && n < 8) {
        HardwarePads[n].nGlobalPadNumber = -1;
        HardwarePads[n].nAttribState = 0;
    }
    if (pEventManager)
        mEventHandler = pEventManager->AddEventHandler(EventHandler, 3, ED_AI, 1);
    // ClearInput sets only buttons and sticks, so the rest of the data, such as status and
    // pressure, is zeroed first. The reverse order would lose the stick centres.
    std::memset(&m_tPadData, 0, sizeof m_tPadData);
    ClearInput();
}

tPlatPad::~tPlatPad()
{
    if (pEventManager && mEventHandler)
        pEventManager->RemoveEventHandler(mEventHandler);
    mEventHandler = nullptr;
}

// Neutral input means sticks at 128, because 0 is a full deflection. Clearing the previous buttons
// as well keeps JustReleased from reporting a release when a pad drops out.
void tPlatPad::ClearInput()
{
    m_tPadData.buttons = 0;
    m_tPadData.analog1x = kStickCentre;
    m_tPadData.analog1y = kStickCentre;
    m_tPadData.analog2x = kStickCentre;
    m_tPadData.analog2y = kStickCentre;
    m_sPreviousButtons = 0;
}

int tPlatPad::IsValid()
{
    return m_nHardwareIndex >= 0 && m_nHardwareIndex < 8 && HardwarePads[m_nHardwareIndex].nStatus > 0;
}

int tPlatPad::IsConnected() { return IsValid(); }

bool tPlatPad::PressureMode() const
{
    return m_nHardwareIndex >= 0 && m_nHardwareIndex < 8 && HardwarePads[m_nHardwareIndex].bPressureSensitive;
}

int tPlatPad::IsPressed(int action, int remap)
{
    // Returns the matching button bits, not 1, so callers should test for nonzero only.
    return static_cast<int>(m_tPadData.buttons & GetQueryMask(action, remap));
}

int tPlatPad::JustPressed(int action, int remap)
{
    unsigned int mask = GetQueryMask(action, remap);
    // With several buttons in the mask, none may have been down before: holding one and adding
    // another does not count as a new press.
    return (m_tPadData.buttons & mask) != 0 && (m_sPreviousButtons & mask) == 0;
}

int tPlatPad::JustReleased(int action, int remap)
{
    unsigned int mask = GetQueryMask(action, remap);
    // The counterpart of JustPressed: it reports only once the last button of the mask has been
    // let go.
    return (m_tPadData.buttons & mask) == 0 && (m_sPreviousButtons & mask) != 0;
}

int tPlatPad::AnyButtonPressed(int remap)
{
    for (int action = 0; action < PAD_NUM_ACTIONS; ++action) {
        if (IsPressed(action, remap))
            return 1;
    }
    return 0;
}

int tPlatPad::Analog1x() { return m_tPadData.analog1x; }
int tPlatPad::Analog1y() { return m_tPadData.analog1y; }
int tPlatPad::Analog2x() { return m_tPadData.analog2x; }
int tPlatPad::Analog2y() { return m_tPadData.analog2y; }

int tPlatPad::TriggerLeft()
{
    if (PressureMode())
        return m_tPadData.buttonPressure[8];  // L1
    // Without pressure data the answer is all or nothing, 256 or 0.
    return (m_tPadData.buttons & PAD_BUTTON_L1) ? kTriggerFull : 0;
}

int tPlatPad::TriggerRight()
{
    if (PressureMode())
        return m_tPadData.buttonPressure[11];  // R2
    return (m_tPadData.buttons & PAD_BUTTON_R1) ? kTriggerFull : 0;
}

void tPlatPad::Update()
{
    if (IsValid()) {
        tSonyPad& hw = HardwarePads[m_nHardwareIndex];
        // While the controller is still being set up, or input is being ignored, the pad looks
        // untouched.
        if (hw.nAttribState != PAD_ATTRIB_READY || m_nIgnoreCount > 0) {
            ClearInput();
        } else {
            m_tPadData.status = 0;
            // Saved before the read, which overwrites buttons. JustPressed and JustReleased
            // compare the two.
            m_sPreviousButtons = m_tPadData.buttons;
            int got;
            if (UsesHostJoystick()) {
                std::memcpy(&m_tPadData, GadrinJoystickData, sizeof GadrinJoystickData);
                got = static_cast<int>(sizeof GadrinJoystickData);
            } else {
                got = scePadRead(hw.nPortNumber, hw.nSlotNumber, reinterpret_cast<unsigned char*>(&m_tPadData));
            }
            // A nonzero status or an empty read means there is no usable data, so neutral input
            // replaces it.
            if (m_tPadData.status != 0 || got == 0) {
                ClearInput();
            } else {
                // The controller sends pressed as 0, high byte first.
                uint16_t raw = m_tPadData.buttons;
                // Example: the bytes FF BF load as 0xBFFF, swapping gives 0xFFBF and inverting
                // gives 0x0040, one button down. The cast drops the bits the shift pushes above
                // sixteen.
                m_tPadData.buttons = static_cast<uint16_t>(~((raw << 8) | (raw >> 8)));
                if (!UsesHostJoystick() &&
                    scePadInfoMode(hw.nPortNumber, hw.nSlotNumber, InfoModeCurID, 0) == kDigitalId) {
                    // A digital pad sends no stick positions, so the sticks are centred here.
                    m_tPadData.analog1x = kStickCentre;
                    m_tPadData.analog1y = kStickCentre;
                    m_tPadData.analog2x = kStickCentre;
                    m_tPadData.analog2y = kStickCentre;
                }
                if (gPadMonkey) {
                    // Comes after decoding, so random presses replace the real ones while the real
                    // sticks stay. Square is removed again unless a second draw reaches 99, which
                    // makes it rare.
                    m_tPadData.buttons = static_cast<uint16_t>(bRandom(0x10000, &gMonkeySeed));
                    if ((m_tPadData.buttons & PAD_BUTTON_SQUARE) && bRandom(100, &gMonkeySeed) < 99)
                        m_tPadData.buttons = static_cast<uint16_t>(m_tPadData.buttons & ~PAD_BUTTON_SQUARE);
                }
            }
        }
    } else {
        // Not bound, or the controller has gone. The pad tries its own number again on each
        // update, and after a new binding the first real read comes with the next update.
        ClearInput();
        int n = m_nGlobalPadNumber;
        if (n >= 0 && n < 8 && HardwarePads[n].nStatus != 0) {
            HardwarePads[n].nGlobalPadNumber = n;
            m_nHardwareIndex = n;
        } else {
            if (n >= 0 && n < 8) {
                HardwarePads[n].nGlobalPadNumber = -1;
                HardwarePads[n].nAttribState = 0;
            }
            m_nHardwareIndex = -1;
        }
    }
    tGlobalPad::Update();
}

// Starts a vibration on the controller bound to the event's game pad; PadUpdate stops it later.
int tPlatPad::EventHandler(tEvent* event)
{
    if (event->m_type != ET_RUMBLE_HIT || !pPadManager)
        return 0;
    int gamePad = event->SubType;
    int index = -1;
    for (int i = 0; i < 8; ++i) {
        // Unbound entries hold -1, so without the test for a negative number an event for pad -1
        // would match one of them.
        if (HardwarePads[i].nGlobalPadNumber == gamePad && gamePad >= 0) {
            index = i;
            break;
        }
    }
    // Also keeps the pad number inside m_aPads, which is indexed just below.
    if (index < 0 || gamePad >= tGlobalPadManager::NUM_PADS)
        return 0;
    // The far console's pads never shake this one's controllers.
    if (cNetPadManager::m_bConnected && index >= 4)
        return 0;
    // A forced vibration shakes the pad even when the user turned it off.
    if (!pPadManager->m_aPads[gamePad]->m_IsForceFeedBackOn && event->d.TwoLongs[0] == 0)
        return 0;
    tSonyPad& pad = HardwarePads[index];
    pad.act_direct[0] = 1;
    pad.act_direct[1] = 0;
    // The event's intensity is used as the length of the vibration, not its strength. PadUpdate
    // counts it down.
    pad.fRumbleTime = event->Intensity;
    // The countdown starts only if the controller took the command; otherwise there is nothing to
    // stop.
    if (scePadSetActDirect(pad.nPortNumber, pad.nSlotNumber, pad.act_direct) == 1)
        pad.bRumbleActivated = 1;
    return 0;
}
