// Messages to the development host through the monitor (development kit with
// a host link only; elsewhere the calls do nothing). A message is a header
// followed by the caller's data, handed to the monitor in one call.
//
// Addresses travel in 8-byte fields, as the host must see a whole pointer:
//   asynchronous header, 8 bytes: 0 | type | length (16-bit, data + 8) | channel hash (32-bit)
//   synchronous header, 24 bytes: 1 | type | length (data + 24) | channel hash |
//                                 reply address (64-bit) | status address (64-bit)
// All fields little-endian.
#pragma once

constexpr int VOSK_MAX_DATA = 2016;
constexpr int VOSK_ASYNC_HEADER = 8;
constexpr int VOSK_SYNC_HEADER = 24;
// The status word a synchronous caller waits on until the host changes it.
constexpr int VOSK_STATUS_WAITING = -10;
constexpr int VOSK_NOT_A_DEVKIT = -5;
constexpr int VOSK_TOO_LONG = -6;

// The host-file commands on the channel "TAMBRIL".
enum {
    TAMBRIL_NAME = 10,         // the name with its terminator
    TAMBRIL_OPEN = 11,         // sync: {handle address, address of its Position}; replies the size
    TAMBRIL_CLOSE = 12,        // {handle address}
    TAMBRIL_READ = 13,         // {handle address, Position, buffer address, byte count}
    TAMBRIL_WRITE_FIRST = 14,  // first chunk of a new file
    TAMBRIL_WRITE_MORE = 15,   // further chunks, and every chunk of an append
};

void bVoskCallASync(const char* channel, int type, const void* data, int length);
// -5 when not on a development kit, -6 when the data is too long (or the host
// answers 2,017 or more), else the host's answer.
int bVoskCallSync(const char* channel, int type, const void* data, int length, void* reply);

// The header bytes of a message; returns the header's length. status is
// only written for a synchronous header.
int bVoskBuildHeader(unsigned char* out, int sync, int type, const char* channel, int dataLength, void* reply,
                     volatile int* status);

class bFile;
// The payloads of the TAMBRIL commands; each returns its length.
int TambrilBuildOpen(unsigned char* out, bFile* file);    // 16 bytes
int TambrilBuildClose(unsigned char* out, bFile* file);   // 8 bytes
int TambrilBuildRead(unsigned char* out, bFile* file, void* buffer, int count);  // 24 bytes
