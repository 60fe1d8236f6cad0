// The pad and multitap libraries over a model of the controllers: each slot
// holds a controller (or nothing) with its mode, motors and pressure state,
// and requests complete the way the console's do, over more than one poll.
#include "host/iop/pad/libpad.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "host/ee/HostText.h"
#include "host/ee/ee.h"
#include "host/iop/pad/PadHost.h"
#include "host/iop/pad/PadInternal.h"
#include "host/iop/pad/PadScript.h"
#include "host/iop/pad/libmtap.h"

namespace {

enum eRequest { REQ_NONE, REQ_MAIN_MODE, REQ_ALIGN, REQ_PRESS_ENTER, REQ_PRESS_EXIT };

// One slot as the library and the host see it. Everything except open belongs to the controller
// and starts over when it is plugged or unplugged. pressureMode is set only while analog is set,
// and at most one request is pending at a time.
struct Controller {
    bool plugged = false;
    ePadHostKind kind = PADHOST_DUALSHOCK2;
    bool analog = false;  // a controller starts in digital mode when it is plugged in
    bool pressureMode = false;
    bool aligned = false;
    // For each of the six bytes of scePadSetActDirect, the motor it drives: 0 the small one, 1 the
    // large one; other values drive none.
    unsigned char align[6] = {255, 255, 255, 255, 255, 255};
    uint8_t small = 0;
    uint8_t large = 0;
    bool found = false;  // the library has reported finding it
    eRequest request = REQ_NONE;
    // Set by the first scePadGetReqState after the request started, so that the second one
    // completes it.
    bool requestPolled = false;
    int requestArg = 0;
    unsigned char requestData[6] = {};
    int failRequests = 0;
    PadHostInput input;
    bool open = false;
};

Controller gPads[PADHOST_NUM_PADS];
bool gPadLibrary = false;
bool gMtapLibrary = false;
// Indexed by multitap port. Ports 2 and 3 can be opened as well, but no pad slot lies behind them.
bool gMtapOpen[4] = {};
bool gMtapPresent[2] = {};

std::vector<PadScriptLine> gScript;
size_t gScriptNext = 0;
// What the script last set on pad 0, once it has set anything there.
PadHostInput gScriptPad0;
bool gScriptDrivesPad0 = false;
unsigned int gScriptBase = 0;
unsigned int gLastSync = 0;
bool gSynced = false;
bool gWindowInput = false;

// Port and slot of each pad number; pad 3, for example, is port 0 slot 2. padHostPadIndex searches
// the same table for the reverse.
constexpr int kPortSlot[PADHOST_NUM_PADS][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}};

bool hasMotors(const Controller& c) { return c.kind != PADHOST_DIGITAL; }

// Whether the game can reach the slot now: slot 0 directly, the others only
// through an opened multitap that is plugged in.
bool reachable(int pad)
{
    int port = kPortSlot[pad][0];
    int slot = kPortSlot[pad][1];
    return slot == 0 || (gMtapLibrary && gMtapOpen[port] && gMtapPresent[port]);
}

Controller* present(int port, int slot)
{
    // Syncing first lets a plug, unplug or input due at this vertical blank count for the very
    // call that asks. The null returned below covers a bad position, a library not started, a port
    // not open, an empty slot and a slot out of reach.
    padHostSync();
    int pad = padHostPadIndex(port, slot);
    if (pad < 0 || !gPadLibrary)
        return nullptr;
    Controller& c = gPads[pad];
    if (!c.open || !c.plugged || !reachable(pad))
        return nullptr;
    return &c;
}

void resetController(Controller* c)
{
    // Whether the port is open is the game's doing, not the controller's, so it outlasts a change
    // of controller and the game need not open the port again.
    bool open = c->open;
    *c = Controller();
    c->open = open;
}

bool startRequest(Controller* c, eRequest request, int arg, const unsigned char* data)
{
    // A second request is refused rather than queued; the caller has to poll the first to its end
    // with scePadGetReqState.
    if (c->request != REQ_NONE)
        return false;
    c->request = request;
    c->requestPolled = false;
    c->requestArg = arg;
    // Copied because the bytes are used only at completion, when the caller's buffer may hold
    // something else.
    if (data)
        std::memcpy(c->requestData, data, 6);
    return true;
}

void finishRequest(Controller* c)
{
    switch (c->request) {
    case REQ_MAIN_MODE:
        c->analog = c->requestArg == 1;
        // Pressure mode exists only within analog mode, so returning to digital drops it.
        // Otherwise scePadRead would report a digital pad with nine halfwords.
        if (!c->analog)
            c->pressureMode = false;
        break;
    case REQ_ALIGN:
        std::memcpy(c->align, c->requestData, 6);
        c->aligned = true;
        break;
    case REQ_PRESS_ENTER:
        c->pressureMode = true;
        break;
    case REQ_PRESS_EXIT:
        c->pressureMode = false;
        break;
    case REQ_NONE:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Host side

void padHostDefaultPressure(PadHostInput* input)
{
    // The order must match the pressure array of PadHostInput, where L2 and R2 sit at 10 and 11.
    // Cross with L2 (0x0041) sets entries 6 and 10 to 255 and the rest to 0.
    static const uint16_t order[12] = {PADHOST_RIGHT,  PADHOST_LEFT,   PADHOST_UP,    PADHOST_DOWN,
                                       PADHOST_TRIANGLE, PADHOST_CIRCLE, PADHOST_CROSS, PADHOST_SQUARE,
                                       PADHOST_L1,     PADHOST_R1,     PADHOST_L2,    PADHOST_R2};
    for (int i = 0; i < 12; ++i)
        input->pressure[i] = (input->buttons & order[i]) ? 255 : 0;
}

void padHostPortSlot(int pad, int* port, int* slot)
{
    *port = kPortSlot[pad & 7][0];
    *slot = kPortSlot[pad & 7][1];
}

int padHostPadIndex(int port, int slot)
{
    for (int pad = 0; pad < PADHOST_NUM_PADS; ++pad) {
        if (kPortSlot[pad][0] == port && kPortSlot[pad][1] == slot)
            return pad;
    }
    return -1;
}

void padHostReset()
{
    // Also closes every port, unlike resetController, which keeps open.
    for (Controller& c : gPads)
        c = Controller();
    gPadLibrary = false;
    gMtapLibrary = false;
    std::memset(gMtapOpen, 0, sizeof gMtapOpen);
    std::memset(gMtapPresent, 0, sizeof gMtapPresent);
    gScript.clear();
    gScriptNext = 0;
    gScriptDrivesPad0 = false;
    // Makes the next padHostSync do its work even if the vertical blank count has not moved.
    gSynced = false;
}

void padHostPlug(int pad, ePadHostKind kind)
{
    if (pad < 0 || pad >= PADHOST_NUM_PADS)
        return;
    Controller& c = gPads[pad];
    // The reset must come first, as it would clear plugged and kind again. It also centres the
    // sticks and drops a pending request.
    resetController(&c);
    c.plugged = true;
    c.kind = kind;
}

void padHostUnplug(int pad)
{
    if (pad < 0 || pad >= PADHOST_NUM_PADS)
        return;
    // The real controller is stopped before the reset, which clears the motor values this test
    // depends on.
    if (gWindowInput && (gPads[pad].small || gPads[pad].large))
        padSdlRumble(pad, 0, 0);
    resetController(&gPads[pad]);
}

bool padHostIsPlugged(int pad) { return pad >= 0 && pad < PADHOST_NUM_PADS && gPads[pad].plugged; }

void padHostSetMultitap(int port, bool present)
{
    // Pads behind the multitap keep their state when it is removed; they are merely out of reach
    // until it returns.
    if (port == 0 || port == 1)
        gMtapPresent[port] = present;
}

void padHostSetInput(int pad, const PadHostInput& input)
{
    if (pad >= 0 && pad < PADHOST_NUM_PADS)
        gPads[pad].input = input;
}

void padHostApplyScriptLine(const PadScriptLine& line)
{
    switch (line.what) {
    case PadScriptLine::PLUG:
        padHostPlug(line.pad, line.kind);
        break;
    case PadScriptLine::UNPLUG:
        padHostUnplug(line.pad);
        break;
    case PadScriptLine::INPUT:
        padHostSetInput(line.pad, line.input);
        // Pad 0 needs its own copy because with window input padSdlPoll rewrites its input at each
        // new vertical blank, mixing in the keyboard and controller.
        if (line.pad == 0) {
            gScriptPad0 = line.input;
            gScriptDrivesPad0 = true;
        }
        break;
    }
}

void padHostFailRequests(int pad, int count)
{
    if (pad >= 0 && pad < PADHOST_NUM_PADS)
        gPads[pad].failRequests = count;
}

bool padHostGetMotors(int pad, uint8_t* small, uint8_t* large)
{
    if (pad < 0 || pad >= PADHOST_NUM_PADS || !gPads[pad].plugged)
        return false;
    *small = gPads[pad].small;
    *large = gPads[pad].large;
    return true;
}

bool padHostIsAnalog(int pad) { return padHostIsPlugged(pad) && gPads[pad].analog; }
bool padHostIsPressureMode(int pad) { return padHostIsPlugged(pad) && gPads[pad].pressureMode; }

bool padHostLoadScriptText(const std::string& text, const char* name, std::string* error)
{
    // Parsed into a local list before anything is changed, so a bad script leaves the pads and the
    // running script as they were.
    std::vector<PadScriptLine> lines;
    HostScriptError bad;
    if (!padScriptParse(text, &lines, &bad)) {
        *error = hostScriptErrorMessage(name, bad);
        return false;
    }
    bool named[PADHOST_NUM_PADS] = {};
    for (const PadScriptLine& line : lines)
        named[line.pad] = true;
    // Pads the script does not name keep whatever they hold. A named pad that should be absent at
    // the start needs an unplug line at frame 0, which the first sync applies.
    for (int pad = 0; pad < PADHOST_NUM_PADS; ++pad) {
        if (!named[pad])
            continue;
        padHostPlug(pad, PADHOST_DUALSHOCK2);
        if (kPortSlot[pad][1] != 0)
            gMtapPresent[kPortSlot[pad][0]] = true;
    }
    gScript = std::move(lines);
    gScriptNext = 0;
    gScriptDrivesPad0 = false;
    // Script frames count from here: loaded at blank 500, a line for frame 30 comes due at blank
    // 530.
    gScriptBase = eeGetVBlankCount();
    gSynced = false;
    return true;
}

bool padHostLoadScript(const char* path, std::string* error)
{
    // A script is a few lines per second of play; anything this big is not one.
    std::string text;
    if (!hostReadTextFile(path, "pad script", size_t{64} << 20, &text, error))
        return false;
    return padHostLoadScriptText(text, path, error);
}

bool padHostStartWindowInput()
{
    // Set before the start and left set if it fails, because the keyboard still has to be polled
    // without controller support.
    gWindowInput = true;
    return padSdlStart();
}

void padHostSync()
{
    unsigned int frame = eeGetVBlankCount();
    // The work is done once per vertical blank, so all calls within one frame see the same input.
    if (gSynced && frame == gLastSync)
        return;
    gSynced = true;
    gLastSync = frame;
    // The unsigned subtraction stays right when the blank counter wraps: base 0xFFFFFFFE and frame
    // 3 give 5.
    long now = static_cast<long>(frame - gScriptBase);
    // After skipped frames all overdue lines run in order, and a pad ends up with the last one.
    // This precedes the window poll, which needs the current script state of pad 0.
    while (gScriptNext < gScript.size() && gScript[gScriptNext].frame <= now)
        padHostApplyScriptLine(gScript[gScriptNext++]);
    if (gWindowInput)
        padSdlPoll(gScriptDrivesPad0 ? &gScriptPad0 : nullptr);
}

// ---------------------------------------------------------------------------
// Multitap library

int sceMtapInit()
{
    gMtapLibrary = true;
    return 1;
}

int sceMtapPortOpen(int port)
{
    // Succeeds with no multitap plugged in; sceMtapGetConnection tells whether there is one.
    if (!gMtapLibrary || port < 0 || port > 3)
        return 0;
    gMtapOpen[port] = true;
    return 1;
}

int sceMtapPortClose(int port)
{
    if (port < 0 || port > 3 || !gMtapOpen[port])
        return 0;
    gMtapOpen[port] = false;
    return 1;
}

int sceMtapGetConnection(int port)
{
    padHostSync();
    if (port < 0 || port > 1 || !gMtapOpen[port])
        return 0;
    return gMtapPresent[port] ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Pad library

int scePadInit(int)
{
    gPadLibrary = true;
    return 1;
}

int scePadEnd()
{
    gPadLibrary = false;
    // The controllers keep their modes, but after the next scePadInit each port has to be opened
    // again.
    for (Controller& c : gPads)
        c.open = false;
    return 1;
}

int scePadPortOpen(int port, int slot, void* dmaBuffer)
{
    int pad = padHostPadIndex(port, slot);
    // The buffer only has to be non-null; it is not kept. An empty slot can be opened too, and a
    // controller plugged in later is then found there.
    if (!gPadLibrary || pad < 0 || !dmaBuffer)
        return 0;
    gPads[pad].open = true;
    return 1;
}

int scePadPortClose(int port, int slot)
{
    int pad = padHostPadIndex(port, slot);
    if (pad < 0 || !gPads[pad].open)
        return 0;
    gPads[pad].open = false;
    return 1;
}

int scePadGetState(int port, int slot)
{
    Controller* c = present(port, slot);
    if (!c) {
        int pad = padHostPadIndex(port, slot);
        // Found again from scratch when it comes back into reach.
        if (pad >= 0)
            gPads[pad].found = false;
        return scePadStateDiscon;
    }
    // The first look at a controller in reach answers FindPad, later ones Stable or ExecCmd.
    // scePadRead and scePadInfoMode return 0 until this look has happened.
    if (!c->found) {
        c->found = true;
        return scePadStateFindPad;
    }
    // Looking here does not move a request along; only scePadGetReqState does, so ExecCmd lasts
    // until that has been polled twice.
    return c->request != REQ_NONE ? scePadStateExecCmd : scePadStateStable;
}

int scePadGetReqState(int port, int slot)
{
    Controller* c = present(port, slot);
    // With no controller in reach the answer is also Complete, so a caller waiting on a pulled-out
    // pad does not hang.
    if (!c || c->request == REQ_NONE)
        return scePadReqStateComplete;
    if (!c->requestPolled) {
        c->requestPolled = true;
        return scePadReqStateBusy;
    }
    // A failed request uses up one failure and frees the request slot, but leaves modes and
    // alignment untouched, so the game can simply ask again.
    bool failed = c->failRequests > 0;
    if (failed)
        --c->failRequests;
    else
        finishRequest(c);
    c->request = REQ_NONE;
    return failed ? scePadReqStateFaild : scePadReqStateComplete;
}

int scePadInfoMode(int port, int slot, int term, int offs)
{
    Controller* c = present(port, slot);
    if (!c || !c->found)
        return 0;
    bool canAnalog = c->kind != PADHOST_DIGITAL;
    switch (term) {
    case InfoModeCurID:
        return c->analog ? 7 : 4;
    case InfoModeCurExID:
        return 0;
    case InfoModeCurExOffs:
        return c->analog ? 1 : 0;
    case InfoModeIdTable:
        // An offs of -1 asks for the number of table entries. Entries 0 and 1 match the offs
        // values of scePadSetMainMode: 0 digital, 1 analog.
        if (offs == -1)
            return canAnalog ? 2 : 1;
        if (offs == 0)
            return 4;
        return (offs == 1 && canAnalog) ? 7 : 0;
    default:
        return 0;
    }
}

int scePadSetMainMode(int port, int slot, int offs, int)
{
    Controller* c = present(port, slot);
    if (!c || c->kind == PADHOST_DIGITAL || (offs != 0 && offs != 1))
        return 0;
    // A return of 1 means only that the request was accepted; analog changes when
    // scePadGetReqState completes it.
    return startRequest(c, REQ_MAIN_MODE, offs, nullptr) ? 1 : 0;
}

int scePadInfoPressMode(int port, int slot)
{
    Controller* c = present(port, slot);
    return (c && c->kind == PADHOST_DUALSHOCK2 && c->analog) ? 1 : 0;
}

int scePadEnterPressMode(int port, int slot)
{
    Controller* c = present(port, slot);
    // Checking analog at the start is enough: no mode change can slip in while this request is
    // pending, and plugging anew discards the request.
    if (!c || c->kind != PADHOST_DUALSHOCK2 || !c->analog)
        return 0;
    return startRequest(c, REQ_PRESS_ENTER, 0, nullptr) ? 1 : 0;
}

int scePadExitPressMode(int port, int slot)
{
    Controller* c = present(port, slot);
    // Accepted outside pressure mode as well, where completing it changes nothing.
    if (!c || c->kind != PADHOST_DUALSHOCK2)
        return 0;
    return startRequest(c, REQ_PRESS_EXIT, 0, nullptr) ? 1 : 0;
}

int scePadInfoAct(int port, int slot, int actno, int term)
{
    Controller* c = present(port, slot);
    // The motors show up only in analog mode, so the switch to analog must have completed before
    // the game asks about them.
    if (!c || !hasMotors(*c) || !c->analog)
        return 0;
    if (actno == -1)
        return 2;
    if (actno < 0 || actno > 1)
        return 0;
    switch (term) {
    case InfoActFunc:
        return 1;
    case InfoActSub:
        return actno == 0 ? 0 : 1;
    case InfoActSize:
        return actno == 0 ? 0 : 1;  // the small motor is on or off, the large one takes a byte
    case InfoActCurr:
        return actno == 0 ? 10 : 20;
    default:
        return 0;
    }
}

int scePadSetActAlign(int port, int slot, const unsigned char* data)
{
    Controller* c = present(port, slot);
    if (!c || !data || !hasMotors(*c) || !c->analog)
        return 0;
    return startRequest(c, REQ_ALIGN, 0, data) ? 1 : 0;
}

int scePadSetActDirect(int port, int slot, const unsigned char* data)
{
    Controller* c = present(port, slot);
    if (!c || !data || !c->aligned)
        return 0;
    // Both start at 0, so a motor that no align byte names is switched off. With align 0, 1, 255,
    // 255, 255, 255 and data 1, 200, 0, 0, 0, 0 the small motor gets 1 and the large one 200. This
    // takes effect at once, without a request.
    uint8_t small = 0;
    uint8_t large = 0;
    for (int i = 0; i < 6; ++i) {
        if (c->align[i] == 0)
            small = data[i] ? 1 : 0;
        else if (c->align[i] == 1)
            large = data[i];
    }
    c->small = small;
    c->large = large;
    if (gWindowInput)
        padSdlRumble(padHostPadIndex(port, slot), small, large);
    return 1;
}

int scePadRead(int port, int slot, unsigned char* rdata)
{
    Controller* c = present(port, slot);
    if (!c || !c->found || !rdata)
        return 0;
    // Clears the full scePadDataSize bytes whatever the mode, so the buffer must be at least that
    // large.
    std::memset(rdata, 0, scePadDataSize);
    int halfwords = c->pressureMode ? 9 : (c->analog ? 3 : 1);
    rdata[0] = 0;
    // The high half is the mode number scePadInfoMode reports, the low half the count of halfwords
    // after the first two bytes: 0x41 digital, 0x73 analog, 0x79 with pressure.
    rdata[1] = static_cast<unsigned char>(((c->analog ? 7 : 4) << 4) | halfwords);
    // Active low, the high byte of the game's word first.
    rdata[2] = static_cast<unsigned char>(~(c->input.buttons >> 8));
    // Cross alone (0x0040) gives 0xFF in byte 2 and 0xBF here; no button gives 0xFF in both.
    rdata[3] = static_cast<unsigned char>(~(c->input.buttons & 0xFF));
    if (c->analog) {
        rdata[4] = c->input.rightX;
        rdata[5] = c->input.rightY;
        rdata[6] = c->input.leftX;
        rdata[7] = c->input.leftY;
    }
    if (c->pressureMode)
        std::memcpy(rdata + 8, c->input.pressure, 12);
    // The length is 4 bytes in digital mode, 8 in analog and 20 with pressure, where the 12
    // pressures fill bytes 8 to 19.
    return 2 + 2 * halfwords;
}
