// The USB keyboard library as the game calls it. Every call is accepted at
// once (0) or refused (negative); sceUsbKbSync then gives the call's result,
// as the console's library completes its calls later.
//
// Keyboards are numbered 0 to the maximum number of connections minus one.
// In ASCII code mode a key that makes a character reports the character
// (Enter 10, Backspace 8, Tab 9); any other key reports its USB usage id with
// bit 15 set (Escape: 0x8029). In raw mode every key reports its usage id
// with bit 15 set.
#pragma once

constexpr int SCE_USBKB_MAX_KEYBOARDS = 32;
// Key codes one read returns at most; the rest wait for the next read.
constexpr int SCE_USBKB_MAX_KEYCODES = 64;

enum {
    SCE_USBKB_OK = 0,
    SCE_USBKB_ERROR = -1,          // not initialised, or a bad argument
    SCE_USBKB_NOT_CONNECTED = -2,  // no keyboard with that number
};

enum { SCE_USBKB_CODETYPE_RAW = 0, SCE_USBKB_CODETYPE_ASCII = 1 };
enum { SCE_USBKB_LED_MANUAL = 0, SCE_USBKB_LED_AUTO = 1 };
enum { SCE_USBKB_WAIT = 0, SCE_USBKB_NO_WAIT = 1 };
constexpr unsigned short SCE_USBKB_RAWKEY = 0x8000;
constexpr unsigned short SCE_USBKB_USAGE_ESCAPE = 0x29;

struct sceUsbKbInfo {
    int maxConnect;   // keyboards the library can serve
    int nowConnect;   // keyboards connected now
    unsigned char status[SCE_USBKB_MAX_KEYBOARDS];  // 1 connected, 0 not
};

struct sceUsbKbData {
    int len;  // key codes below
    unsigned short keycode[SCE_USBKB_MAX_KEYCODES];
};

// Starts the library; the maximum number of connections goes to *maxConnect.
int sceUsbKbInit(int* maxConnect);
int sceUsbKbEnd();
int sceUsbKbGetInfo(sceUsbKbInfo* info);
// The key codes typed on keyboard kb since the last read.
int sceUsbKbRead(unsigned int kb, sceUsbKbData* data);
int sceUsbKbSetCodeType(unsigned int kb, int type);
int sceUsbKbSetReadMode(unsigned int kb, int mode);
int sceUsbKbSetLEDMode(unsigned int kb, int mode);
// Drops the key codes waiting to be read.
int sceUsbKbClearRbuf(unsigned int kb);
// Key repeat: first repeat after startTime fields, then every interval fields.
int sceUsbKbSetRepeat(unsigned int kb, int startTime, int interval);
int sceUsbKbSetArrangement(unsigned int kb, int arrangement);
// Waits for (SCE_USBKB_WAIT) or polls the last call: 0 when it has finished
// (its result in *result), 1 while it is still executing.
int sceUsbKbSync(int mode, int* result);
