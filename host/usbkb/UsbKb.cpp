// The USB keyboard library and the keyboards behind it.
#include "host/usbkb/libusbkb.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "host/ee/HostText.h"
#include "host/ee/ee.h"
#include "host/usbkb/UsbKbHost.h"
#include "host/usbkb/UsbKbScript.h"

namespace {

struct Press {
    char character;
    unsigned char usage;
};

// Assigning Keyboard{} drops the waiting presses and the settings together, which is how plugging,
// unplugging and resetting start clean.
struct Keyboard {
    bool plugged = false;
    std::deque<Press> pending;
    UsbKbHostSettings settings;
};

// Key presses arrive on the main thread at the vertical blank (window) or at
// a library call (script); the lock only guards against a test's threads.
std::mutex gLock;
Keyboard gKeyboards[SCE_USBKB_MAX_KEYBOARDS];
int gMaxConnections = SCE_USBKB_MAX_KEYBOARDS;
bool gInitialised = false;
// Result of the latest call that went through finish, kept for sceUsbKbSync.
int gLastResult = 0;
unsigned int gLastInfoField = 0;
bool gInfoAsked = false;

std::vector<UsbKbScriptLine> gScript;
// Index of the first script line not yet applied.
size_t gScriptNext = 0;
// Vertical blank count at loading; script frames are counted from here.
unsigned int gScriptBase = 0;
unsigned int gLastSync = 0;
bool gSynced = false;

// A keyboard's buffer on the device is small; a flood of keys beyond it is lost.
constexpr size_t kPendingLimit = 1024;

// gMaxConnections stays within 1 to SCE_USBKB_MAX_KEYBOARDS, so a number that passes is also a
// valid index into gKeyboards.
bool valid(unsigned int kb) { return kb < static_cast<unsigned int>(gMaxConnections); }

int finish(int result)
{
    gLastResult = result;
    return result < 0 ? result : SCE_USBKB_OK;
}

// Runs a setting call on a connected keyboard.
template <class F>
int setting(unsigned int kb, F apply)
{
    // Must come before the lock: usbkbHostSync takes gLock itself, and a std::mutex cannot be
    // locked twice by one thread.
    usbkbHostSync();
    std::lock_guard<std::mutex> lock(gLock);
    if (!gInitialised || !valid(kb))
        return finish(SCE_USBKB_ERROR);
    if (!gKeyboards[kb].plugged)
        return finish(SCE_USBKB_NOT_CONNECTED);
    apply(gKeyboards[kb]);
    return finish(SCE_USBKB_OK);
}

// The caller holds gLock.
void plugLocked(int kb)
{
    Keyboard& k = gKeyboards[kb];
    // A keyboard plugged in again starts over, unconfigured.
    k = Keyboard{};
    k.plugged = true;
}

// Takes gLock itself, so call it without the lock. The parser has already limited line.kb to the
// array's range.
void applyScriptLine(const UsbKbScriptLine& line)
{
    std::lock_guard<std::mutex> lock(gLock);
    Keyboard& k = gKeyboards[line.kb];
    switch (line.what) {
    case UsbKbScriptLine::PLUG:
        plugLocked(line.kb);
        break;
    case UsbKbScriptLine::UNPLUG:
        k = Keyboard{};
        break;
    case UsbKbScriptLine::KEYS:
        for (const UsbKbScriptKey& key : line.keys) {
            // Tested for each key, so a line that crosses the limit keeps its first keys: with
            // 1020 waiting, a line of 10 keys adds 4 and loses 6.
            if (k.plugged && k.pending.size() < kPendingLimit)
                k.pending.push_back({key.character, key.usage});
        }
        break;
    }
}

// A key that makes no character is given as a raw code even in ASCII mode: right arrow (character
// 0, usage 0x4F) becomes SCE_USBKB_RAWKEY | 0x4F.
unsigned short codeOf(const Press& p, int codeType)
{
    if (codeType == SCE_USBKB_CODETYPE_ASCII && p.character)
        return static_cast<unsigned char>(p.character);
    return static_cast<unsigned short>(SCE_USBKB_RAWKEY | p.usage);
}

} // namespace

// Both characters of a key give the same usage, since shift is not part of it: 'c' and 'C' are
// 0x04 + 2 = 0x06.
unsigned char usbkbHostUsageOf(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(0x04 + (c - 'a'));
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(0x04 + (c - 'A'));
    if (c >= '1' && c <= '9')
        return static_cast<unsigned char>(0x1E + (c - '1'));
    // Zero follows 9 on the keyboard, so it does not fit the formula above.
    if (c == '0')
        return 0x27;
    // The shifted digits of a US keyboard.
    const char* shiftedDigits = "!@#$%^&*()";
    // The string is in key order from 1 to 0, so the index is the offset from 0x1E: '#' at index 2
    // gives 0x20, the key of '3', and ')' at index 9 gives 0x27, the key of '0'.
    for (int i = 0; shiftedDigits[i]; ++i) {
        if (c == shiftedDigits[i])
            return static_cast<unsigned char>(0x1E + i);
    }
    const struct {
        const char* chars;
        unsigned char usage;
    } kOthers[] = {
        {"\n", 0x28}, {"\b", 0x2A}, {"\t", 0x2B}, {" ", 0x2C}, {"-_", 0x2D}, {"=+", 0x2E}, {"[{", 0x2F},
        {"]}", 0x30}, {"\\|", 0x31}, {";:", 0x33}, {"'\"", 0x34}, {"`~", 0x35}, {",<", 0x36}, {".>", 0x37},
        {"/?", 0x38},
    };
    for (const auto& o : kOthers) {
        for (const char* p = o.chars; *p; ++p) {
            if (*p == c)
                return o.usage;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Host side

void usbkbHostReset()
{
    std::lock_guard<std::mutex> lock(gLock);
    for (Keyboard& k : gKeyboards)
        k = Keyboard{};
    gMaxConnections = SCE_USBKB_MAX_KEYBOARDS;
    gInitialised = false;
    gLastResult = 0;
    gInfoAsked = false;
    gScript.clear();
    gScriptNext = 0;
    // gLastSync and gScriptBase can keep old values: the first is not looked at until gSynced is
    // set again, the second is set when a script is loaded.
    gSynced = false;
}

void usbkbHostSetMaxConnections(int count)
{
    std::lock_guard<std::mutex> lock(gLock);
    if (count < 1)
        count = 1;
    if (count > SCE_USBKB_MAX_KEYBOARDS)
        count = SCE_USBKB_MAX_KEYBOARDS;
    // Lowering the limit unplugs nothing; keyboards at or above it are just refused by the library
    // calls and left out of sceUsbKbGetInfo.
    gMaxConnections = count;
}

void usbkbHostPlug(int kb)
{
    if (kb < 0 || kb >= SCE_USBKB_MAX_KEYBOARDS)
        return;
    std::lock_guard<std::mutex> lock(gLock);
    plugLocked(kb);
}

void usbkbHostUnplug(int kb)
{
    if (kb < 0 || kb >= SCE_USBKB_MAX_KEYBOARDS)
        return;
    std::lock_guard<std::mutex> lock(gLock);
    gKeyboards[kb] = Keyboard{};
}

bool usbkbHostIsPlugged(int kb)
{
    if (kb < 0 || kb >= SCE_USBKB_MAX_KEYBOARDS)
        return false;
    std::lock_guard<std::mutex> lock(gLock);
    return gKeyboards[kb].plugged;
}

void usbkbHostPress(int kb, char character, unsigned char usage)
{
    if (kb < 0 || kb >= SCE_USBKB_MAX_KEYBOARDS)
        return;
    std::lock_guard<std::mutex> lock(gLock);
    Keyboard& k = gKeyboards[kb];
    if (k.plugged && k.pending.size() < kPendingLimit)
        k.pending.push_back({character, usage});
}

void usbkbHostType(int kb, const std::string& text)
{
    for (char c : text)
        usbkbHostPress(kb, c, usbkbHostUsageOf(c));
}

UsbKbHostSettings usbkbHostSettings(int kb)
{
    if (kb < 0 || kb >= SCE_USBKB_MAX_KEYBOARDS)
        return {};
    std::lock_guard<std::mutex> lock(gLock);
    return gKeyboards[kb].settings;
}

bool usbkbHostLoadScriptText(const std::string& text, const char* name, std::string* error)
{
    std::vector<UsbKbScriptLine> lines;
    HostScriptError bad;
    // The whole text is parsed before any state is touched, so a bad script leaves the current one
    // running.
    if (!usbkbScriptParse(text, &lines, &bad)) {
        *error = hostScriptErrorMessage(name, bad);
        return false;
    }
    // Keyboards whose first line is not "plug" are there from frame 0.
    bool seen[SCE_USBKB_MAX_KEYBOARDS] = {};
    std::vector<int> fromStart;
    // Only a keyboard's first line decides. With "0 0 type a" and "5 1 plug", keyboard 0 is
    // plugged in at loading and keyboard 1 at frame 5.
    for (const UsbKbScriptLine& line : lines) {
        if (seen[line.kb])
            continue;
        seen[line.kb] = true;
        if (line.what != UsbKbScriptLine::PLUG)
            fromStart.push_back(line.kb);
    }
    // Done before taking gLock, which usbkbHostPlug locks for itself.
    for (int kb : fromStart)
        usbkbHostPlug(kb);
    std::lock_guard<std::mutex> lock(gLock);
    gScript = std::move(lines);
    gScriptNext = 0;
    gScriptBase = eeGetVBlankCount();
    // Lets the next sync run even if this field was already synced, so lines for frame 0 are not
    // held back a field.
    gSynced = false;
    return true;
}

bool usbkbHostLoadScript(const char* path, std::string* error)
{
    // A script is a few lines per second of play; anything this big is not one.
    std::string text;
    if (!hostReadTextFile(path, "key script", size_t{16} << 20, &text, error))
        return false;
    return usbkbHostLoadScriptText(text, path, error);
}

bool usbkbHostTextEntryActive()
{
    std::lock_guard<std::mutex> lock(gLock);
    // Asked at field 100, this holds through 102 and ends at 103. gInfoAsked is needed because the
    // initial 0 in gLastInfoField would look like a recent request just after start.
    return gInfoAsked && eeGetVBlankCount() - gLastInfoField <= 2;
}

void usbkbHostSync()
{
    unsigned int frame = eeGetVBlankCount();
    {
        std::lock_guard<std::mutex> lock(gLock);
        // Script time moves once per vertical blank, so further library calls in the same field
        // have nothing to apply.
        if (gSynced && frame == gLastSync)
            return;
        gSynced = true;
        gLastSync = frame;
    }
    // Loaded at count 100 and now at 130 gives 30: lines up to frame 30 are due, including those
    // of fields in which no call was made.
    long now = static_cast<long>(frame - gScriptBase);
    for (;;) {
        UsbKbScriptLine line;
        {
            std::lock_guard<std::mutex> lock(gLock);
            // Stopping at the first line that is not due is enough because the parser refuses
            // frames that go back.
            if (gScriptNext >= gScript.size() || gScript[gScriptNext].frame > now)
                break;
            // Copied out under the lock, which is released before applyScriptLine takes it again.
            line = gScript[gScriptNext++];
        }
        applyScriptLine(line);
    }
}

// ---------------------------------------------------------------------------
// Library

int sceUsbKbInit(int* maxConnect)
{
    std::lock_guard<std::mutex> lock(gLock);
    gInitialised = true;
    if (maxConnect)
        *maxConnect = gMaxConnections;
    return finish(SCE_USBKB_OK);
}

int sceUsbKbEnd()
{
    std::lock_guard<std::mutex> lock(gLock);
    // Keyboards, settings and waiting presses stay, so a later sceUsbKbInit finds them as they
    // were.
    gInitialised = false;
    return finish(SCE_USBKB_OK);
}

int sceUsbKbGetInfo(sceUsbKbInfo* info)
{
    usbkbHostSync();
    std::lock_guard<std::mutex> lock(gLock);
    if (!gInitialised || !info)
        return finish(SCE_USBKB_ERROR);
    // Set after the checks, so a refused call does not count as the game reading a keyboard
    // screen.
    gInfoAsked = true;
    gLastInfoField = eeGetVBlankCount();
    *info = sceUsbKbInfo{};
    info->maxConnect = gMaxConnections;
    for (int kb = 0; kb < gMaxConnections; ++kb) {
        info->status[kb] = gKeyboards[kb].plugged ? 1 : 0;
        info->nowConnect += info->status[kb];
    }
    return finish(SCE_USBKB_OK);
}

int sceUsbKbRead(unsigned int kb, sceUsbKbData* data)
{
    usbkbHostSync();
    std::lock_guard<std::mutex> lock(gLock);
    if (!data || !gInitialised || !valid(kb))
        return finish(SCE_USBKB_ERROR);
    // Cleared before the connection check, so an unplugged keyboard reports no keys; the error
    // return above leaves *data untouched.
    data->len = 0;
    Keyboard& k = gKeyboards[kb];
    if (!k.plugged)
        return finish(SCE_USBKB_NOT_CONNECTED);
    // Presses beyond SCE_USBKB_MAX_KEYCODES wait for the next read. The code type is applied here,
    // so changing it also affects keys pressed earlier.
    while (!k.pending.empty() && data->len < SCE_USBKB_MAX_KEYCODES) {
        data->keycode[data->len++] = codeOf(k.pending.front(), k.settings.codeType);
        k.pending.pop_front();
    }
    return finish(SCE_USBKB_OK);
}

int sceUsbKbSetCodeType(unsigned int kb, int type)
{
    if (type != SCE_USBKB_CODETYPE_RAW && type != SCE_USBKB_CODETYPE_ASCII)
        return finish(SCE_USBKB_ERROR);
    return setting(kb, [&](Keyboard& k) { k.settings.codeType = type; });
}

int sceUsbKbSetReadMode(unsigned int kb, int mode)
{
    // Kept for usbkbHostSettings; sceUsbKbRead looks at the code type alone.
    return setting(kb, [&](Keyboard& k) { k.settings.readMode = mode; });
}

int sceUsbKbSetLEDMode(unsigned int kb, int mode)
{
    return setting(kb, [&](Keyboard& k) { k.settings.ledMode = mode; });
}

int sceUsbKbClearRbuf(unsigned int kb)
{
    // setting syncs first, so script keys due in this field are discarded too.
    return setting(kb, [](Keyboard& k) {
        k.pending.clear();
        ++k.settings.clears;
    });
}

int sceUsbKbSetRepeat(unsigned int kb, int startTime, int interval)
{
    return setting(kb, [&](Keyboard& k) {
        k.settings.repeatStart = startTime;
        k.settings.repeatInterval = interval;
    });
}

int sceUsbKbSetArrangement(unsigned int kb, int arrangement)
{
    return setting(kb, [&](Keyboard& k) { k.settings.arrangement = arrangement; });
}

// Calls finish at once, so there is nothing to wait for. This does not record a result itself, and
// asking twice gives the same answer.
int sceUsbKbSync(int, int* result)
{
    std::lock_guard<std::mutex> lock(gLock);
    if (result)
        *result = gLastResult;
    return 0;
}
