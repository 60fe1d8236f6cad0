// The pad of an online match: the game reads it like a console pad, but its
// state comes only from the lock-step frame records, so both consoles see
// the same presses in the same frames. Pads 0 to 3 also wrap this console's
// own pads, whose state they encode for the record.
#pragma once

#include <cstdint>

#include "Global/src/pad/GlobalPad.h"

// One pad's input as it travels in the frame record (6 bytes).
struct tNetworkInput {
    uint8_t nAnalog1X = 127;
    uint8_t nAnalog1Y = 127;
    uint8_t nAnalog2X = 127;
    uint8_t nAnalog2Y = 127;
    uint16_t nButtons = 0;

    static constexpr unsigned int kWireSize = 6;
    void Write(unsigned char* out) const;
    void Read(const unsigned char* in);
};

// Bits of the network button word besides the buttons.
constexpr uint16_t NETPAD_CONNECTED = 0x8000;
constexpr uint16_t NETPAD_LEFT_TRIGGER = 0x4000;

// The console-pad mask each of the button bits 0 to 13 carries.
extern const unsigned int networkPadButtonSource[14];
// The network bits each action tests.
extern const unsigned int networkPadMapping[PAD_NUM_ACTIONS];

class tNetworkPad : public tGlobalPad {
public:
    explicit tNetworkPad(int padNumber);
    ~tNetworkPad() override = default;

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

    // This frame's input: the last one becomes the previous.
    void UpdatePadData(const tNetworkInput* packet);
    // Encodes the wrapped pad into a zeroed input.
    void GetLocalPadData(tNetworkInput* input);

    tNetworkInput currentInputData;
    tNetworkInput previousInputData;
    // Not owned.
    tGlobalPad* m_pLocalPad = nullptr;

private:
    bool Tests(const tNetworkInput& input, int action) const;
};
