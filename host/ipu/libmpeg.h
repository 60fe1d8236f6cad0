// The MPEG library of the movie player: program-stream demultiplexing into a
// ring and picture decoding, over libavcodec's MPEG-2 decoder (bit-exact, one
// thread) with a demultiplexer and a BT.601 colour conversion of our own.
//
// The decoder's input: on the console the image-processing unit reads the
// video ring through a DMA chain the player keeps; here the player hands the
// decoder whole pieces of its ring through the input channel below, and
// reads back how far the decoder has read. Pictures come out as 32-bit
// pixels (R, G, B, A = 0x80) in 16 x 16 blocks of 1024 bytes, the blocks in
// rows from the top left.
//
// Streams (the ".pss" layout the test disc writes): MPEG-2 packs, each a pack
// header and packets; video is stream 0xE0, PCM is private stream 1 (0xBD)
// whose payload begins with a 4-byte sub-header, the first byte 0xA0 plus the
// channel. A program stream ends with 00 00 01 B9.
#pragma once

#include <cstdint>

struct sceMpeg {
    int width = 0;        // of the pictures decoded
    int height = 0;
    int frameCount = 0;   // pictures decoded since the start or the last reset
    int64_t pts = -1;     // time stamps of the last picture (the time-stamp callback's)
    int64_t dts = -1;
    void* sys = nullptr;  // the decoder
};

enum sceMpegCbType {
    sceMpegCbError = 0,
    sceMpegCbNodata = 1,
    sceMpegCbStopDMA = 2,
    sceMpegCbRestartDMA = 3,
    sceMpegCbTimeStamp = 4,
    sceMpegCbStr = 5,
};

enum sceMpegStrType { sceMpegStrM2V = 0, sceMpegStrPCM = 1 };

struct sceMpegCbData {
    int type = 0;
    // sceMpegCbTimeStamp: the callback fills these.
    int64_t pts = -1;
    int64_t dts = -1;
};

// A packet of a stream, handed to its stream callback during
// demultiplexing: `len` bytes at `data` inside the ring given to
// sceMpegDemuxPssRing, continuing at the ring's start when they pass its end.
struct sceMpegCbDataStr {
    int type = sceMpegCbStr;
    const uint8_t* data = nullptr;
    int len = 0;
    int64_t pts = -1;
    int64_t dts = -1;
};

// Callbacks return 1 when they did their work; a stream callback returns 0
// when it cannot take the packet now (the demultiplexer stops before it).
using sceMpegCallback = int (*)(sceMpeg* mp, sceMpegCbData* data, void* userData);
using sceMpegStrCallback = int (*)(sceMpeg* mp, sceMpegCbDataStr* data, void* userData);

int sceMpegInit();
// `work` and `size` are the player's work area (kept for the interface; the
// decoder keeps its own). 0 on success, -1 when no decoder can be made.
int sceMpegCreate(sceMpeg* mp, uint8_t* work, int size);
int sceMpegDelete(sceMpeg* mp);
int sceMpegAddCallback(sceMpeg* mp, int type, sceMpegCallback callback, void* userData);
int sceMpegAddStrCallback(sceMpeg* mp, int strType, int channel, sceMpegStrCallback callback, void* userData);

// Demultiplexes the `size` bytes at `data` (inside the ring `ring` of
// `ringSize` bytes, continuing at its start) and returns the bytes consumed:
// whole pack headers and packets, up to the first packet a callback refused
// or the first one not complete yet. Bytes that are no start code are
// skipped up to the next pack; the program-stream end code is left in place
// while nothing follows it.
int sceMpegDemuxPssRing(sceMpeg* mp, const uint8_t* data, int size, const uint8_t* ring, int ringSize);

// Decodes the next picture into `out` (`macroblocks` blocks of 1024 bytes).
// 0 on success; negative on a damaged stream, a picture larger than
// `macroblocks` or of another size than the stream's first, an abort
// (sceMpegGetPictureAbort), or the end of the stream (then sceMpegIsEnd).
// While the input channel is empty it calls the no-data callback and, when
// that brings nothing, gives way (eeThreadYield) and tries again.
int sceMpegGetPicture(sceMpeg* mp, uint8_t* out, int macroblocks);
// The sequence end code has been read and every picture before it returned.
int sceMpegIsEnd(sceMpeg* mp);
// Forgets the stream: the next picture starts a new one.
int sceMpegReset(sceMpeg* mp);
// Makes the picture being decoded (or the next one) fail.
int sceMpegGetPictureAbort(sceMpeg* mp);

// The decoder's input channel over the player's video ring.
// Points the channel at a ring; nothing handed over, nothing read.
void sceMpegInputRing(sceMpeg* mp, const uint8_t* ring, int bytes);
// Hands over the next `bytes` of the ring after those given so far.
void sceMpegInputAdd(sceMpeg* mp, int bytes);
// Bytes the decoder has read since the channel was pointed at the ring.
uint64_t sceMpegInputRead(sceMpeg* mp);
// Bytes handed over and not yet read.
int sceMpegInputPending(sceMpeg* mp);

// Converts one picture of 8-bit planes (4:2:0, limited range) into the
// 16 x 16 blocks; width and height are multiples of 16. Also the benchmark's.
void ipuConvertBT601(const uint8_t* y, int yStride, const uint8_t* cb, int cbStride, const uint8_t* cr,
                     int crStride, int width, int height, uint8_t* out);
