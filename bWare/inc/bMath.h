// Angles, trigonometry, an integer square root and the seeded random-number
// generator. An angle is an unsigned 16-bit value, 65536 units to the turn
// (16384 a quarter turn); 0 points along +x and angles grow towards +y.
// The random generator keeps its state in a word the caller owns, so that a
// match draws every number from its own seed and two consoles stay in step.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

// One segment of the arcsine lookup: the angle at the segment's start and the
// slope, in angle units per 1/65536 of input, across it.
struct bASinEntry {
    unsigned short angle;
    unsigned short zero;
    float slope;
};
static_assert(sizeof(bASinEntry) == 8, "arcsine entries are 8 bytes");

constexpr int bASIN_TABLE_SIZE = 209;
extern const bASinEntry bASinTable[bASIN_TABLE_SIZE];

float bSin(unsigned short a);
// Radians are turned into an angle by truncation toward zero, modulo a turn.
float bSin(float radians);
// Angle arithmetic happens in int; these keep such calls unambiguous.
inline float bSin(int a) { return bSin(static_cast<unsigned short>(a)); }
inline float bSin(unsigned int a) { return bSin(static_cast<unsigned short>(a)); }
float bCos(unsigned short a);
// Both from one fold; the cosine comes from its own series, so it may differ
// from bCos(a) in the last bits.
void bSinCos(float* sin, float* cos, unsigned short a);

// The signed turn from b to a, -32768 to 32767, and its size.
inline int bAngleDelta(unsigned a, unsigned b)
{
    return static_cast<int16_t>(static_cast<unsigned short>(a - b));
}
inline int bAngleDistance(unsigned a, unsigned b)
{
    const int d = bAngleDelta(a, b);
    return d < 0 ? -d : d;
}

// Arcsine as an angle: 16384 for x >= 1, 49152 for x <= -1.
unsigned short bASin(float x);
// The angle of the vector (x, y), in all four quadrants; (0, 0) gives 16384.
unsigned short bATan(float x, float y);
bPolar* bToPolar(bPolar* dst, const bVector2* v);

// Integer square root, rounded down.
unsigned int bSqrt32(unsigned int v);

void bSetRandomSeed(unsigned int value, unsigned int* seed);
// A number in [0, n), then the seed advances. n = 0 gives 0.
int bRandom(int n, unsigned int* seed);
// A number in [0, f), then the seed advances.
float bRandom(float f, unsigned int* seed);
