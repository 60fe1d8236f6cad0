// What stands behind the USB keyboard library: keyboards fed by a key script
// (headless), by SDL2 text input (in a window: keyboard 0 is the host's
// keyboard), or directly by tests.
#pragma once

#include <string>

// Usage id of a printable ASCII character on a US keyboard; 0 for none.
unsigned char usbkbHostUsageOf(char c);

// Forgets the keyboards, the script and the library's state.
void usbkbHostReset();
// The library's maximum number of connections (1 to 32, 32 by default).
void usbkbHostSetMaxConnections(int count);
void usbkbHostPlug(int kb);
void usbkbHostUnplug(int kb);
bool usbkbHostIsPlugged(int kb);
// A key press: the character it makes (0 for none) and its usage id.
void usbkbHostPress(int kb, char character, unsigned char usage);
// Presses the keys of a text, one per character.
void usbkbHostType(int kb, const std::string& text);
// The code type, read mode, LED mode, repeat and arrangement last set on kb.
struct UsbKbHostSettings {
    int codeType = 0, readMode = 0, ledMode = 0, repeatStart = 0, repeatInterval = 0, arrangement = 0;
    int clears = 0;
};
UsbKbHostSettings usbkbHostSettings(int kb);

// Key scripts (format in UsbKbScript.h). Loading one replaces any other and
// counts its frames from the current vertical blank. On failure nothing
// changes and *error names the file and line (never the text of a line: a
// script may hold a password).
bool usbkbHostLoadScript(const char* path, std::string* error);
bool usbkbHostLoadScriptText(const std::string& text, const char* name, std::string* error);

// In a window: keyboard 0 is the host's keyboard, typed through SDL2's text
// input. Call once the window is open.
void usbkbHostStartWindowInput();
// True while the game reads a keyboard screen (the library was asked for its
// keyboards within the last two fields): window input for the pads should
// leave the letters alone then.
bool usbkbHostTextEntryActive();

// Called by the library at every call: applies the script lines due.
void usbkbHostSync();
