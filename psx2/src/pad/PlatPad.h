// The console's controllers behind the game pads: up to eight on the two
// ports (slots 1 to 3 of a port through a multitap). Each controller runs a
// configuration machine every frame in the task "HardwarePads" that brings
// it into analog mode and sets up its motors and pressure-sensitive buttons;
// a tPlatPad reads its controller once the machine is done.
#pragma once

#include <cstdint>

#include "Global/src/pad/GlobalPad.h"

class tEvent;
class tEventHandlerNode;
class tTask;

// The configuration machine's resting state: the controller is read.
constexpr int PAD_ATTRIB_READY = 17;

struct tSonyPad {
    int nPortNumber;
    int nSlotNumber;
    int nStatus;           // the pad library's state at the last update; 0 = disconnected
    int nGlobalPadNumber;  // the game pad bound to this controller, -1 for none
    int nAttribState;      // configuration state 0 to 17
    unsigned char bPressureSensitive;
    unsigned char act_direct[6];  // motor values sent
    unsigned char act_align[6];   // small motor at byte 0, large at byte 1
    unsigned char bRumbleActivated;
    float fRumbleTime;  // seconds of vibration left
};

// The data as the controller sends it.
struct tPadData {
    unsigned char status;     // 0 = valid
    unsigned char sizeAndId;  // id in the high nibble, halfwords of data in the low one
    uint16_t buttons;         // decoded in place after a read: 1 = pressed
    unsigned char analog1x;   // right stick
    unsigned char analog1y;
    unsigned char analog2x;   // left stick
    unsigned char analog2y;
    // right, left, up, down, triangle, circle, cross, square, L1, R1, L2, R2
    unsigned char buttonPressure[12];
    unsigned char padding[12];
};
static_assert(sizeof(tPadData) == 32, "a controller's data is 32 bytes");

extern tSonyPad HardwarePads[8];
extern unsigned char pad_dma_buf[8][256];
// Debug switch: random buttons.
extern int gPadMonkey;
// Joystick data the development host feeds on a development kit whose
// monitor is older than version 3.
extern unsigned char GadrinJoystickData[4];
// The development monitor's version; the host's monitor is current.
extern int gMonitorVersion;

void PadInit();
// The body of the task "HardwarePads".
void PadUpdate(tTask* task, float time, float dt);
// One step of a controller's configuration machine; returns the pad
// library's state.
int PadState(int index, int port, int slot);

class tPlatPad : public tGlobalPad {
public:
    explicit tPlatPad(int n);
    ~tPlatPad() override;

    int IsConnected() override;
    int IsValid() override;
    int AnyButtonPressed(int remap) override;
    int IsPressed(int action, int remap) override;
    int JustPressed(int action, int remap) override;
    int JustReleased(int action, int remap) override;
    int Analog1x() override;
    int Analog1y() override;
    int Analog2x() override;
    int Analog2y() override;
    int TriggerLeft() override;
    int TriggerRight() override;
    void Update() override;

    // Vibration requests (ET_RUMBLE_HIT).
    static int EventHandler(tEvent* event);

    int m_nHardwareIndex;  // -1 when unbound
    tPadData m_tPadData;
    uint16_t m_sPreviousButtons;
    tEventHandlerNode* mEventHandler;

private:
    void ClearInput();
    bool PressureMode() const;
};
