#include "psx2/dadi/inc/DadiQuaternion.h"

#include "bWare/inc/bVector.h"

namespace {

// Above this cosine the arc is so short that straight blending is as good as
// the sine weights and avoids dividing by a small sine.
constexpr float kLinearBlendCosine = 0.92f;
constexpr float kHalfPi = 1.57079637f;

// The arc sine of c by its series to the seventh power, as the angle between
// the two quaternions.
float ArcFromCosine(float c) {
    float c2 = c * c;
    float c3 = c2 * c;
    float c5 = c3 * c2;
    float c7 = c5 * c2;
    return kHalfPi - (c + c3 / 6.0f + 0.075f * c5 + 0.04464286f * c7);
}

// A short sine polynomial, good enough over [0, pi/2] where the arcs lie.
float ShortSine(float x) {
    float x2 = x * x;
    float x4 = x2 * x2;
    return x * (1.0f - 0.16605f * x2 + 0.00761f * x4);
}

}  // namespace

void QuaternionMult(arQUATERNION* out, arQUATERNION* a, arQUATERNION* b) {
    float r = a->r * b->r - (a->i * b->i + a->j * b->j + a->k * b->k);
    float i = a->r * b->i + b->r * a->i + (a->j * b->k - a->k * b->j);
    float j = a->r * b->j + b->r * a->j + (a->k * b->i - a->i * b->k);
    float k = a->r * b->k + b->r * a->k + (a->i * b->j - a->j * b->i);
    out->r = r;
    out->i = i;
    out->j = j;
    out->k = k;
}

void QuaternionInverse(arQUATERNION* out, arQUATERNION* q) {
    out->r = q->r;
    out->i = -q->i;
    out->j = -q->j;
    out->k = -q->k;
}

void QuaternionSphericalLinearInterpolate(arQUATERNION* out, arQUATERNION* a, arQUATERNION* b,
                                          float t) {
    float c = a->r * b->r + a->i * b->i + a->j * b->j + a->k * b->k;
    if (c < 0.0f) {
        b->r = -b->r;
        b->i = -b->i;
        b->j = -b->j;
        b->k = -b->k;
        c = -c;
    }

    float s0;
    float s1;
    if (c < kLinearBlendCosine) {
        float theta = ArcFromCosine(c);
        float sineTheta = ShortSine(theta);
        s0 = ShortSine((1.0f - t) * theta) / sineTheta;
        s1 = ShortSine(t * theta) / sineTheta;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }

    // a and b are read before out is written: out may be either of them.
    float r = s0 * a->r + s1 * b->r;
    float i = s0 * a->i + s1 * b->i;
    float j = s0 * a->j + s1 * b->j;
    float k = s0 * a->k + s1 * b->k;
    out->r = r;
    out->i = i;
    out->j = j;
    out->k = k;
}

void QuaternionToMatrix(bMatrix4x4* m, const arQUATERNION* q)
{
    const float r = q->r, i = q->i, j = q->j, k = q->k;
    m->m11 = 1.0f - 2.0f * (j * j + k * k);
    m->m12 = 2.0f * (i * j - r * k);
    m->m13 = 2.0f * (i * k + r * j);
    m->m14 = 0.0f;
    m->m21 = 2.0f * (i * j + r * k);
    m->m22 = 1.0f - 2.0f * (i * i + k * k);
    m->m23 = 2.0f * (j * k - r * i);
    m->m24 = 0.0f;
    m->m31 = 2.0f * (i * k - r * j);
    m->m32 = 2.0f * (j * k + r * i);
    m->m33 = 1.0f - 2.0f * (i * i + j * j);
    m->m34 = 0.0f;
    m->m41 = 0.0f;
    m->m42 = 0.0f;
    m->m43 = 0.0f;
    m->m44 = 1.0f;
}
