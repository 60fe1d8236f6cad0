// Window input for the pads: SDL2 game controllers fill hardware pads 0 to 7
// in the order they are attached, and the keyboard plays pad 0 alongside the
// first controller (README "Pads" lists the keys). Pad 0 is always plugged
// in while there is a window.
#include <cstdio>

#include "host/ee/ee.h"
#include "host/iop/pad/PadHost.h"
#include "host/iop/pad/PadInternal.h"
#include "host/usbkb/UsbKbHost.h"
#include "host/video/SdlLibrary.h"
#include "host/video/Video.h"

namespace {

SDL_GameController* gControllers[PADHOST_NUM_PADS] = {};
bool gControllerSystem = false;
bool gStarted = false;
// The keyboard is read through the window library too.
bool gLibrary = false;

struct KeyButton {
    SDL_Scancode key;
    uint16_t button;
};

// Every prompt names cross by the X printed on it, so the X key is cross;
// the other face buttons sit around it as they do on the pad: square to its
// left, circle to its right, triangle above.
const KeyButton kKeys[] = {
    {SDL_SCANCODE_UP, PADHOST_UP},        {SDL_SCANCODE_DOWN, PADHOST_DOWN},
    {SDL_SCANCODE_LEFT, PADHOST_LEFT},    {SDL_SCANCODE_RIGHT, PADHOST_RIGHT},
    {SDL_SCANCODE_X, PADHOST_CROSS},      {SDL_SCANCODE_C, PADHOST_CIRCLE},
    {SDL_SCANCODE_Z, PADHOST_SQUARE},     {SDL_SCANCODE_S, PADHOST_TRIANGLE},
    {SDL_SCANCODE_Q, PADHOST_L1},         {SDL_SCANCODE_W, PADHOST_R1},
    {SDL_SCANCODE_1, PADHOST_L2},         {SDL_SCANCODE_2, PADHOST_R2},
    {SDL_SCANCODE_V, PADHOST_L3},         {SDL_SCANCODE_B, PADHOST_R3},
    {SDL_SCANCODE_RETURN, PADHOST_START}, {SDL_SCANCODE_TAB, PADHOST_SELECT},
};

const struct {
    SDL_GameControllerButton sdl;
    uint16_t button;
} kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PADHOST_CROSS},
    {SDL_CONTROLLER_BUTTON_B, PADHOST_CIRCLE},
    {SDL_CONTROLLER_BUTTON_X, PADHOST_SQUARE},
    {SDL_CONTROLLER_BUTTON_Y, PADHOST_TRIANGLE},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PADHOST_L1},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PADHOST_R1},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PADHOST_L3},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PADHOST_R3},
    {SDL_CONTROLLER_BUTTON_BACK, PADHOST_SELECT},
    {SDL_CONTROLLER_BUTTON_START, PADHOST_START},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PADHOST_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PADHOST_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PADHOST_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PADHOST_RIGHT},
};

uint8_t axisByte(Sint16 value) { return static_cast<uint8_t>((static_cast<int>(value) + 32768) >> 8); }

// A stick byte pushed fully one way or the other by two keys.
uint8_t keyAxis(const Uint8* keys, SDL_Scancode low, SDL_Scancode high, uint8_t current)
{
    if (keys[low] && !keys[high])
        return 0;
    if (keys[high] && !keys[low])
        return 255;
    return current;
}

void updateMultitaps()
{
    padHostSetMultitap(0, padHostIsPlugged(2) || padHostIsPlugged(3) || padHostIsPlugged(4));
    padHostSetMultitap(1, padHostIsPlugged(5) || padHostIsPlugged(6) || padHostIsPlugged(7));
}

void attach(int deviceIndex)
{
    if (!sdl().IsGameController(deviceIndex))
        return;
    SDL_JoystickID id = sdl().JoystickGetDeviceInstanceID(deviceIndex);
    int freeSlot = -1;
    for (int pad = 0; pad < PADHOST_NUM_PADS; ++pad) {
        if (gControllers[pad] && sdl().JoystickInstanceID(sdl().GameControllerGetJoystick(gControllers[pad])) == id)
            return;  // SDL reports controllers present at start-up once more
        if (!gControllers[pad] && freeSlot < 0)
            freeSlot = pad;
    }
    if (freeSlot < 0)
        return;
    SDL_GameController* controller = sdl().GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    gControllers[freeSlot] = controller;
    if (freeSlot != 0)
        padHostPlug(freeSlot, PADHOST_DUALSHOCK2);
    updateMultitaps();
}

void detach(SDL_JoystickID id)
{
    for (int pad = 0; pad < PADHOST_NUM_PADS; ++pad) {
        SDL_GameController* c = gControllers[pad];
        if (!c || sdl().JoystickInstanceID(sdl().GameControllerGetJoystick(c)) != id)
            continue;
        sdl().GameControllerClose(c);
        gControllers[pad] = nullptr;
        // Pad 0 stays with the keyboard.
        if (pad != 0)
            padHostUnplug(pad);
    }
    updateMultitaps();
}

void onEvent(const void* sdlEvent)
{
    const SDL_Event* event = static_cast<const SDL_Event*>(sdlEvent);
    if (!gControllerSystem)
        return;
    if (event->type == SDL_CONTROLLERDEVICEADDED)
        attach(event->cdevice.which);
    else if (event->type == SDL_CONTROLLERDEVICEREMOVED)
        detach(event->cdevice.which);
}

PadHostInput readController(SDL_GameController* c)
{
    PadHostInput input;
    for (const auto& b : kControllerButtons) {
        if (sdl().GameControllerGetButton(c, b.sdl))
            input.buttons = static_cast<uint16_t>(input.buttons | b.button);
    }
    Sint16 leftTrigger = sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    Sint16 rightTrigger = sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // Triggers count as pressed past a quarter of their travel.
    if (leftTrigger > 8192)
        input.buttons = static_cast<uint16_t>(input.buttons | PADHOST_L2);
    if (rightTrigger > 8192)
        input.buttons = static_cast<uint16_t>(input.buttons | PADHOST_R2);
    input.leftX = axisByte(sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    input.leftY = axisByte(sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    input.rightX = axisByte(sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    input.rightY = axisByte(sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    padHostDefaultPressure(&input);
    input.pressure[10] = static_cast<uint8_t>(leftTrigger > 0 ? leftTrigger >> 7 : 0);
    input.pressure[11] = static_cast<uint8_t>(rightTrigger > 0 ? rightTrigger >> 7 : 0);
    return input;
}

} // namespace

uint16_t padSdlKeyButton(int scancode)
{
    for (const KeyButton& k : kKeys)
        if (k.key == scancode)
            return k.button;
    return 0;
}

bool padSdlStart()
{
    if (gStarted)
        return gControllerSystem;
    gStarted = true;
    padHostPlug(0, PADHOST_DUALSHOCK2);
    videoAddEventListener(onEvent);
    gLibrary = sdlLoad();
    if (!gLibrary)
        return false;
    if (sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        char message[256];
        std::snprintf(message, sizeof message, "no game controllers (%s); the keyboard plays pad 0",
                      sdl().GetError());
        eeWarn(message);
        return false;
    }
    gControllerSystem = true;
    for (int i = 0; i < sdl().NumJoysticks(); ++i)
        attach(i);
    return true;
}

void padSdlPoll(const PadHostInput* scripted)
{
    PadHostInput pad0 = scripted ? *scripted : PadHostInput();
    if (gControllerSystem && gControllers[0]) {
        const PadHostInput held = readController(gControllers[0]);
        if (scripted)
            pad0.buttons = static_cast<uint16_t>(pad0.buttons | held.buttons);
        else
            pad0 = held;
    }
    // Letters typed into a text field belong to the USB keyboard, not to
    // pad 0.
    const Uint8* keys = !gLibrary || usbkbHostTextEntryActive() ? nullptr : sdl().GetKeyboardState(nullptr);
    if (keys) {
        for (const KeyButton& k : kKeys) {
            if (keys[k.key])
                pad0.buttons = static_cast<uint16_t>(pad0.buttons | k.button);
        }
        // The arrows steer with the left stick as well as the direction
        // buttons; I J K L move the right stick.
        pad0.leftX = keyAxis(keys, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, pad0.leftX);
        pad0.leftY = keyAxis(keys, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, pad0.leftY);
        pad0.rightX = keyAxis(keys, SDL_SCANCODE_J, SDL_SCANCODE_L, pad0.rightX);
        pad0.rightY = keyAxis(keys, SDL_SCANCODE_I, SDL_SCANCODE_K, pad0.rightY);
        uint8_t l2 = pad0.pressure[10];
        uint8_t r2 = pad0.pressure[11];
        padHostDefaultPressure(&pad0);
        if (gControllers[0] && !keys[SDL_SCANCODE_1])
            pad0.pressure[10] = l2;
        if (gControllers[0] && !keys[SDL_SCANCODE_2])
            pad0.pressure[11] = r2;
    }
    padHostSetInput(0, pad0);
    for (int pad = 1; pad < PADHOST_NUM_PADS; ++pad) {
        if (gControllers[pad])
            padHostSetInput(pad, readController(gControllers[pad]));
    }
}

void padSdlRumble(int pad, uint8_t small, uint8_t large)
{
    if (pad < 0 || pad >= PADHOST_NUM_PADS || !gControllers[pad])
        return;
    // The game stops the motors itself; the duration only guards against a
    // stop that never comes.
    sdl().GameControllerRumble(gControllers[pad], static_cast<Uint16>(large * 257), small ? 0xFFFF : 0,
                               small || large ? 10000 : 0);
}
