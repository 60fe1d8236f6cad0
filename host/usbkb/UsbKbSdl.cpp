// Window input for the USB keyboards: the host's keyboard is keyboard 0.
// Characters come from SDL2's text input (printable ASCII only; anything
// else the console's keyboards could not type is dropped); keys that make no
// text come from key presses. Key repeat is the host's own.
#include "host/usbkb/UsbKbHost.h"
#include "host/usbkb/libusbkb.h"
#include "host/video/SdlLibrary.h"
#include "host/video/Video.h"

namespace {

bool gStarted = false;

struct KeyMap {
    SDL_Keycode key;
    char character;
    unsigned char usage;
};

const KeyMap kKeys[] = {
    {SDLK_RETURN, 10, 0x28},   {SDLK_KP_ENTER, 10, 0x28}, {SDLK_ESCAPE, 0, SCE_USBKB_USAGE_ESCAPE},
    {SDLK_BACKSPACE, 8, 0x2A}, {SDLK_TAB, 9, 0x2B},       {SDLK_RIGHT, 0, 0x4F},
    {SDLK_LEFT, 0, 0x50},      {SDLK_DOWN, 0, 0x51},      {SDLK_UP, 0, 0x52},
};

void onEvent(const void* sdlEvent)
{
    const SDL_Event* event = static_cast<const SDL_Event*>(sdlEvent);
    if (event->type == SDL_TEXTINPUT) {
        for (const char* p = event->text.text; *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c <= 0x7E)
                usbkbHostPress(0, static_cast<char>(c), usbkbHostUsageOf(static_cast<char>(c)));
        }
    } else if (event->type == SDL_KEYDOWN) {
        for (const KeyMap& k : kKeys) {
            if (event->key.keysym.sym == k.key)
                usbkbHostPress(0, k.character, k.usage);
        }
    }
}

} // namespace

void usbkbHostStartWindowInput()
{
    if (gStarted)
        return;
    gStarted = true;
    usbkbHostPlug(0);
    videoAddEventListener(onEvent);
    if (sdlLoad())
        sdl().StartTextInput();
}
