// What stands behind the pad library: the controllers in the eight slots,
// fed by a pad script (headless), by SDL2 game controllers and the keyboard
// (in a window), or directly by tests.
//
// Pad numbers 0 to 7 name the slots the way the console's wiring numbers
// them: 0 = port 0 slot 0, 1 = port 1 slot 0, 2-4 = port 0 slots 1-3,
// 5-7 = port 1 slots 1-3 (the last six through multitaps).
#pragma once

#include <cstdint>
#include <string>

// Buttons as the game decodes them (1 = pressed).
enum {
    PADHOST_L2 = 0x0001,
    PADHOST_R2 = 0x0002,
    PADHOST_L1 = 0x0004,
    PADHOST_R1 = 0x0008,
    PADHOST_TRIANGLE = 0x0010,
    PADHOST_CIRCLE = 0x0020,
    PADHOST_CROSS = 0x0040,
    PADHOST_SQUARE = 0x0080,
    PADHOST_SELECT = 0x0100,
    PADHOST_L3 = 0x0200,
    PADHOST_R3 = 0x0400,
    PADHOST_START = 0x0800,
    PADHOST_UP = 0x1000,
    PADHOST_RIGHT = 0x2000,
    PADHOST_DOWN = 0x4000,
    PADHOST_LEFT = 0x8000,
};

enum ePadHostKind {
    PADHOST_DUALSHOCK2 = 0,  // analog, pressure-sensitive buttons, two motors
    PADHOST_DUALSHOCK = 1,   // analog, two motors, no pressure
    PADHOST_DIGITAL = 2,     // digital only: refuses analog mode, no motors
};

struct PadHostInput {
    uint16_t buttons = 0;
    uint8_t rightX = 128, rightY = 128, leftX = 128, leftY = 128;  // 0 = left / up
    // right, left, up, down, triangle, circle, cross, square, L1, R1, L2, R2
    uint8_t pressure[12] = {};
};

// Pressure 255 for each pressed button, 0 for the others.
void padHostDefaultPressure(PadHostInput* input);

constexpr int PADHOST_NUM_PADS = 8;
void padHostPortSlot(int pad, int* port, int* slot);
int padHostPadIndex(int port, int slot);  // -1 for a bad port or slot

// Unplugs everything, removes the multitaps, closes the library and drops
// the script.
void padHostReset();
void padHostPlug(int pad, ePadHostKind kind);
void padHostUnplug(int pad);
bool padHostIsPlugged(int pad);
void padHostSetMultitap(int port, bool present);
void padHostSetInput(int pad, const PadHostInput& input);
// The request after the next one accepted on this pad completes as failed
// (count times).
void padHostFailRequests(int pad, int count);
// The motor values last sent; false when the pad is not plugged.
bool padHostGetMotors(int pad, uint8_t* small, uint8_t* large);
// Whether the controller is in analog mode, and in pressure mode.
bool padHostIsAnalog(int pad);
bool padHostIsPressureMode(int pad);

// Pad scripts (format in PadScript.h). Loading one replaces any other,
// plugs its pads and counts its frames from the current vertical blank.
// On failure nothing changes and *error names the file and the line (never
// the text of a line).
bool padHostLoadScript(const char* path, std::string* error);
bool padHostLoadScriptText(const std::string& text, const char* name, std::string* error);

// In a window: SDL2 game controllers (hardware pads 0 to 7 in the order they
// are attached) and the keyboard for pad 0. Call once the window is open;
// false when SDL's game-controller support cannot start (the keyboard still
// works).
bool padHostStartWindowInput();

// Called by the library at every call: brings the controllers up to the
// current vertical blank (script lines due, window input).
void padHostSync();
