// The base library's own formatter, so that text formats the same everywhere
// and never allocates. Besides the usual conversions it knows
//   %b        binary
//   %z        a 16.16 fixed-point int
//   %v2 %v3   a pointer to a bVector2 / bVector3, each component with the
//             conversion's width and precision
//   %y2 %y3   a pointer to two or three 16.16 values
// Floating point defaults to 3 decimals, and exponents have three digits.
// Every function returns the number of characters the text has.
#pragma once

#include <cstdarg>

// Console output goes into this line buffer, which nothing displays.
constexpr int bPUTCHAR_BUFFER_SIZE = 128;
extern char bPutCharBuffer[bPUTCHAR_BUFFER_SIZE];
extern int bPutCharBufferPos;

// The one formatter behind all of the functions below; its sinks are set by them.
int _bOutput(char channel, const char* format, va_list args);

// To the console line buffer. The channel is kept but changes nothing.
int bPrintf(const char* format, ...);
int bVPrintf(const char* format, va_list args);
int bVPrintf(char channel, const char* format, va_list args);

// Into buffer, terminated, with NO length limit. Only for formats and
// arguments whose length the caller knows: any text that comes from a file,
// a save, the network or the user must go through bSNPrintf / bVSNPrintf.
// A null buffer writes nothing and only counts.
int bSPrintf(char* buffer, const char* format, ...);
int bVSPrintf(char* buffer, const char* format, va_list args);

// Into buffer, at most size - 1 characters and the terminator. Returns the
// full length even when the text was cut; size 0 or a null buffer writes
// nothing.
int bSNPrintf(char* buffer, int size, const char* format, ...);
int bVSNPrintf(char* buffer, int size, const char* format, va_list args);
