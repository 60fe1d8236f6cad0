/*
 * Small float vector helpers for distance, normalizing, scaled addition, comparison and cross
 * product. Those that produce a vector write it to dst and return dst, so calls can be nested.
 * They hold no state beyond two shared vector globals.
 */
#include "bWare/inc/bVector.h"

#include <cmath>

bVector3 bVector3FLT_MAX(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
bVector4 bUnitVector4(0.0f, 0.0f, 0.0f, 1.0f);

float bDistBetween(const bVector3* a, const bVector3* b) {
    float dx = a->x - b->x;
    float dy = a->y - b->y;
    float dz = a->z - b->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bVector2* bNormalize(bVector2* dst, const bVector2* src) {
    float length = std::sqrt(src->x * src->x + src->y * src->y);
    // A zero vector has no direction, so the X axis is returned instead of dividing by zero.
    // Otherwise (3, 4) has length 5 and becomes about (0.6, 0.8).
    if (length == 0.0f) {
        dst->x = 1.0f;
        dst->y = 0.0f;
        return dst;
    }
    float inverse = 1.0f / length;
    dst->x = src->x * inverse;
    dst->y = src->y * inverse;
    return dst;
}

bVector3* bNormalize(bVector3* dst, const bVector3* src) {
    float length = std::sqrt(src->x * src->x + src->y * src->y + src->z * src->z);
    if (length == 0.0f) {
        dst->x = 1.0f;
        dst->y = 0.0f;
        dst->z = 0.0f;
        return dst;
    }
    float inverse = 1.0f / length;
    dst->x = src->x * inverse;
    dst->y = src->y * inverse;
    dst->z = src->z * inverse;
    return dst;
}

bVector2* bScaleAdd(bVector2* dst, const bVector2* a, const bVector2* b, float s) {
    dst->x = a->x + b->x * s;
    dst->y = a->y + b->y * s;
    return dst;
}

// Tests each axis separately and inclusively, so points can differ by more than tolerance in
// straight-line distance and still match.
bool bEqual(const bVector3* a, const bVector3* b, float tolerance) {
    return std::fabs(a->x - b->x) <= tolerance && std::fabs(a->y - b->y) <= tolerance &&
           std::fabs(a->z - b->z) <= tolerance;
}

bVector3* bCross(bVector3* dst, const bVector3* a, const bVector3* b) {
    // Held in locals so dst may be a or b. X (1, 0, 0) crossed with Y (0, 1, 0) gives Z (0, 0, 1).
    float x = a->y * b->z - a->z * b->y;
    float y = a->z * b->x - a->x * b->z;
    float z = a->x * b->y - a->y * b->x;
    dst->x = x;
    dst->y = y;
    dst->z = z;
    return dst;
}
