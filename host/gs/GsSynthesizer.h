// The Graphics Synthesizer as the rest of the console sees it: general
// registers written through the GIF (or directly), the GIF's tag decoding
// for its three paths, image transfers between the host and local memory,
// the privileged registers and what the display circuits show.
//
// With one drawing thread everything runs synchronously on the caller's
// thread: a drawing kick draws at once, a transfer completes as its data
// arrives, FINISH is reported as soon as it is written. With more a kick
// queues its primitive instead, and whatever reads or writes local memory
// through this interface (transfers, CLUT loads, the display,
// SIGNAL/FINISH/LABEL and CSR, reset) first waits until everything queued is
// drawn: the pictures and memory are the same whatever the thread count.
// With more than one, GIF transfers and privileged register writes are also
// handed, copied, to a front thread that does them in order; every other
// call here (and gsBandsFlush and its kind from another thread) first waits
// until the front has done all it was given.
#pragma once

#include <cstdint>
#include <vector>

#include "host/dma/GifPath.h"
#include "host/gs/GsMemory.h"
#include "host/gs/GsPrivileged.h"
#include "host/gs/GsState.h"

// Power-on state: registers, GIF paths, transfers and local memory cleared.
void gsReset();

// Threads drawing the primitives (1-16, clamped; 1, the start-up value, draws
// every primitive at its kick on the kicking thread). More split the screen
// into bands drawn side by side.
void gsSetDrawingThreads(int threads);
int gsDrawingThreads();
// Whether more than one drawing thread comes with the front thread (the
// start-up value is yes): off, the caller parses its GIF packets itself.
// Either way the same bits.
void gsUseFrontThread(bool on);
// Whether kicked primitives are rasterised (the start-up value is yes). A
// headless run that takes no screenshot has nobody to look at its pictures
// and switches it off: registers, transfers, the CLUT, signals and the
// observer all go on as before, only the pixels are not filled, so the game
// runs exactly as it would and several times faster.
void gsSetPixelsDrawn(bool drawn);
bool gsPixelsDrawn();
// Returns once every queued primitive is drawn, for code that reads local
// memory directly (GsMemory) rather than through a transfer.
void gsFinishDrawing();

// One general register write (address as in GsRegister). Position writes
// (XYZ2/XYZF2) add a vertex and draw when a primitive is complete; XYZ3 and
// XYZF3 add a vertex without drawing; PRIM restarts the vertex queue; TRXDIR
// starts a transfer; HWREG carries 64 bits of host-to-local image data.
void gsWriteRegister(int address, uint64_t value);

// Sees every primitive the drawing kick hands to the rasteriser, just before
// it is drawn (tools and tests); null for none. gsReset removes it.
typedef void (*GsPrimitiveObserver)(const GsRegs& regs, uint64_t primAttributes, int primType,
                                    const GsVertex* vertices);
void gsSetPrimitiveObserver(GsPrimitiveObserver observer);

// Feeds qwc quadwords to the GIF on a path. PATH1 (a VU1 XGKICK) hands one
// whole packet: a tag whose data runs past the end of it is reported
// (eeWarn), the rest dropped, and false returned. PATH2 (VIF1 DIRECT) and
// PATH3 (the GIF channel) hand pieces of a stream in which a tag's data may
// follow in the next piece (an image tag and its texels often come apart);
// the feeder calls gsGifEndOfList when its list ends.
bool gsGifTransfer(const void* qwords, int qwc, int path);

// Decodes every PACKED quadword by its own descriptor, one register at a
// time, instead of latching runs of vertices straight from their quadwords:
// for comparing the two (the start-up value is no).
void gsGifUseGeneralPath(bool general);

// Whether a run of a strip's vertices latched whole, drawn on the calling
// thread with no primitive observer, has its triangles drawn together (see
// gsDrawTriangleStrip; the start-up value is yes) or kicked one by one: the
// same pixels, which tests check.
void gsGifDrawStripsTogether(bool together);

// Tests only: false makes uploads store whole columns with the SSSE3 code
// even where the processor has AVX2 (which they otherwise use), so that
// both can be compared with pixel-by-pixel stores.
void gsTransferAllowAvx2(bool allow);

// The list feeding a path has ended: a tag still waiting for data is
// reported once and dropped; returns false then.
bool gsGifEndOfList(int path);

// True while a path is inside a tag (waiting for data).
bool gsGifPathBusy(int path);

const GsRegs& gsRegisters();

// The picture the display circuits put on the TV, as RGBA8888 words (red in
// the low byte, alpha 0xFF): PMODE's enabled read circuits over the
// background colour, each reading its DISPFB buffer at DBX/DBY over its
// DISPLAY rectangle; the size is DW / MAGH by DH / MAGV in pixels of the
// first enabled circuit (512 x 448 or 512 x 512 as the game sets it up).
// The picture is in frame-buffer lines whatever SMODE2 says: an interlaced
// screen shows it in two fields. False when no circuit is enabled or the
// rectangle is empty.
bool gsReadDisplay(std::vector<uint32_t>* rgba, int* w, int* h);

// 64-bit hash of a picture (FNV-1a over the size and the pixels).
uint64_t gsHashPicture(const uint32_t* rgba, int w, int h);
// Hash of what gsReadDisplay returns now (0 when it returns false).
uint64_t gsHashDisplay();
