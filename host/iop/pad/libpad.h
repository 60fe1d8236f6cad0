// The pad library as the game sees it: controllers on two ports, slots 1 to 3
// of a port reached through a multitap (libmtap.h). Each controller reports a
// library state, answers identity queries, takes mode, motor-alignment and
// pressure requests that complete asynchronously, and is read as the bytes
// it sends. All calls are for the main thread.
#pragma once

// Library states (scePadGetState).
enum {
    scePadStateDiscon = 0,   // nothing in the slot, or the slot is not open
    scePadStateFindPad = 1,  // a controller was just found
    scePadStateFindCTP1 = 2, // identified, usable
    scePadStateExecCmd = 5,  // a request is being carried out
    scePadStateStable = 6,   // usable
    scePadStateError = 7,
};

// Request states (scePadGetReqState).
enum {
    scePadReqStateComplete = 0,
    scePadReqStateFaild = 1,
    scePadReqStateBusy = 2,
};

// scePadInfoMode terms.
enum {
    InfoModeCurID = 1,     // the current controller id: 4 digital, 7 analog; 0 none
    InfoModeCurExID = 2,   // the extended id, 0 when the controller has none
    InfoModeCurExOffs = 3, // index of the current mode in the id table
    InfoModeIdTable = 4,   // id at index offs of the modes the controller offers; -1 for the count
};

// scePadInfoAct terms; actno -1 asks for the number of motors.
enum {
    InfoActFunc = 1,
    InfoActSub = 2,
    InfoActSize = 3,
    InfoActCurr = 4,
};

// Bytes a read delivers at most; the receive buffer of a slot is 256 bytes.
constexpr int scePadDmaBufferSize = 256;
constexpr int scePadDataSize = 32;

int scePadInit(int mode);
int scePadEnd();
// 1 when opened; 0 for a bad port or slot or a missing buffer.
int scePadPortOpen(int port, int slot, void* dmaBuffer);
int scePadPortClose(int port, int slot);
int scePadGetState(int port, int slot);
int scePadGetReqState(int port, int slot);
int scePadInfoMode(int port, int slot, int term, int offs);
// offs 1 = analog, 0 = digital; lock 3 keeps the controller's mode button
// from changing it. 1 when the request was accepted.
int scePadSetMainMode(int port, int slot, int offs, int lock);
// 1 when the controller offers pressure-sensitive buttons.
int scePadInfoPressMode(int port, int slot);
int scePadEnterPressMode(int port, int slot);
int scePadExitPressMode(int port, int slot);
int scePadInfoAct(int port, int slot, int actno, int term);
// Six bytes: for each data byte of scePadSetActDirect the motor it drives
// (0 small, 1 large, 255 none). 1 when the request was accepted.
int scePadSetActAlign(int port, int slot, const unsigned char* data);
// Six bytes of motor values in the aligned order; 1 when sent.
int scePadSetActDirect(int port, int slot, const unsigned char* data);
// The controller's data, up to scePadDataSize bytes: byte 0 the status (0 =
// valid), byte 1 the id in the high nibble and the data halfwords in the low
// one, bytes 2-3 the buttons (active low, high byte first), then the right
// and left sticks, then twelve pressure bytes. Returns the bytes delivered, 0
// when the slot has nothing to read.
int scePadRead(int port, int slot, unsigned char* rdata);
