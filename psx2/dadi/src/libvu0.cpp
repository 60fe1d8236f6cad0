/*
 * Does 4x4 matrix and vector arithmetic in plain C++, with vectors as rows multiplied from the
 * left, so row 3 of a matrix holds the translation. Matrix and vector products are finished in
 * local arrays before `out` is written, and conversions to integers share one saturating helper.
 * No state is kept between calls.
 */
#include "psx2/dadi/inc/libvu0.h"

#include <cmath>

namespace {

// The vector unit's float-to-integer conversions never trap: values beyond
// the integer range stick at its ends.
int SaturatingToInt(float f) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(f))
        return 0;
    // 2^31 is exact as a float but one too large for an int, hence >=; -2^31 still fits, hence the
    // strict test below.
    if (f >= 2147483648.0f)
        return 2147483647;
    if (f < -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(f);
}

}  // namespace

void sceVu0MulMatrix(sceVu0FMATRIX out, const sceVu0FMATRIX a, const sceVu0FMATRIX b) {
    // Built aside so that `out` may be the same matrix as `a` or `b`. With row vectors the product
    // applies `a` first, then `b`.
    float result[4][4];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            result[row][col] = a[row][0] * b[0][col] + a[row][1] * b[1][col] +
                               a[row][2] * b[2][col] + a[row][3] * b[3][col];
        }
    }
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[row][col] = result[row][col];
}

void sceVu0RotTransPers(sceVu0IVECTOR out, const sceVu0FMATRIX m, const sceVu0FVECTOR v, int mode) {
    float c[4];
    // v[3] is not read: the point's fourth component counts as 1, so row 3 is added whole.
    for (int col = 0; col < 4; ++col)
        c[col] = v[0] * m[0][col] + v[1] * m[1][col] + v[2] * m[2][col] + m[3][col];

    // A zero c[3] gives an infinite q: non-zero coordinates then saturate, and 0 times infinity is
    // NaN, which converts to 0.
    float q = 1.0f / c[3];
    float x = c[0] * q;
    float y = c[1] * q;
    float z = c[2] * q;
    // Four fraction bits: 100.5 becomes 1608.
    out[0] = SaturatingToInt(x * 16.0f);
    out[1] = SaturatingToInt(y * 16.0f);
    if (mode == 0) {
        out[2] = SaturatingToInt(z * 16.0f);
        out[3] = SaturatingToInt(c[3] * 16.0f);
    } else {
        out[2] = SaturatingToInt(z);
        out[3] = SaturatingToInt(c[3]);
    }
}

void sceVu0FTOI4Vector(sceVu0IVECTOR out, const sceVu0FVECTOR v) {
    // The cast drops what is left below 1/16, towards zero: 1.53 gives 24.
    for (int n = 0; n < 4; ++n)
        out[n] = SaturatingToInt(v[n] * 16.0f);
}

void sceVu0ApplyMatrix(sceVu0FVECTOR out, const sceVu0FMATRIX m, const sceVu0FVECTOR v) {
    float result[4];
    for (int col = 0; col < 4; ++col)
        result[col] = v[0] * m[0][col] + v[1] * m[1][col] + v[2] * m[2][col] + v[3] * m[3][col];
    for (int col = 0; col < 4; ++col)
        out[col] = result[col];
}

void sceVu0NormalLightMatrix(sceVu0FMATRIX m, const sceVu0FVECTOR l0, const sceVu0FVECTOR l1,
                             const sceVu0FVECTOR l2) {
    const float* lights[3] = {l0, l1, l2};
    float rows[3][4];
    for (int row = 0; row < 3; ++row) {
        const float* l = lights[row];
        const float length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        // A zero-length light yields a zero row instead of a division by zero. (0, 3, 4) has
        // length 5 and becomes (0, 0.6, 0.8).
        const float k = length > 0.0f ? 1.0f / length : 0.0f;
        rows[row][0] = l[0] * k;
        rows[row][1] = l[1] * k;
        rows[row][2] = l[2] * k;
        rows[row][3] = 0.0f;
    }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            m[row][col] = rows[row][col];
    for (int col = 0; col < 4; ++col)
        m[3][col] = 0.0f;
}

void sceVu0LightColorMatrix(sceVu0FMATRIX m, const sceVu0FVECTOR c0, const sceVu0FVECTOR c1,
                            const sceVu0FVECTOR c2, const sceVu0FVECTOR a) {
    // Through sceVu0ApplyMatrix, v[0] to v[2] weight the three colours and v[3] weights `a`.
    const float* rows[4] = {c0, c1, c2, a};
    float result[4][4];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            result[row][col] = rows[row][col];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m[row][col] = result[row][col];
}
