// The three paths into the GS's GIF: PATH1 (VU1 XGKICK), PATH2 (VIF1
// DIRECT/DIRECTHL) and PATH3 (the GIF DMA channel).
//
// A GIF packet may arrive in pieces: the render code sends an IMAGE tag in
// one DIRECT and its texels in the next, or a tag in a CNT packet and the
// data by REF. Each path therefore keeps the unfinished part of a tag's data
// and hands the GS only whole tags with all their data: a list dropped after
// a fault then never leaves the GS inside a tag. A transfer that ends while a
// tag still waits for data is malformed.
#pragma once

#include <cstddef>
#include <cstdint>

enum GifPath { GIF_PATH1 = 1, GIF_PATH2 = 2, GIF_PATH3 = 3 };

// Quadwords of data that follow a GIF tag (not counting the tag).
size_t gifTagDataQuadwords(uint64_t tagLow);

// Feeds qwc quadwords of GIF data on a path.
void gifPathSend(int path, const void* qwords, size_t qwc);
// Called when a transfer feeding the path ends. Returns true when no tag
// waits for more data; otherwise reports the fault (naming `transfer`),
// drops the unfinished tag and returns false.
bool gifPathEndTransfer(int path, const char* transfer);
// Drops an unfinished tag on one path, or on every path, silently.
void gifPathDrop(int path);
void gifPathReset();

// Where whole tags go: the GS, unless a test installs its own receiver.
// Returns the previous receiver; passing null restores the GS.
using GifSink = void (*)(const void* qwords, int qwc, int path);
GifSink gifPathSetSink(GifSink sink);
