/*
 * Builds 4x4 transforms stored as rows, with the translation in v3, and applies them to points
 * treated as row vectors. The inverse and both products finish their results in locals before
 * writing dst, so dst may also be an input. A point sent through the product of a and b goes
 * through b first, then a.
 */
#include "bWare/inc/bMatrix.h"

bMatrix4* bIdentity(bMatrix4* m) {
    m->v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    m->v1 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    m->v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    m->v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

// The w column of src is taken as 0, 0, 0, 1 without being read, and the upper 3x3 needs a
// non-zero determinant. For a uniform scale of 2 and a translation of (4, 0, 0), det is 8, c00 is
// 4, i0.x is 0.5 and i3.x is -2.
bMatrix4* bInvertMatrix(bMatrix4* dst, const bMatrix4* src) {
    const bVector4& r0 = src->v0;
    const bVector4& r1 = src->v1;
    const bVector4& r2 = src->v2;
    const bVector4& t = src->v3;

    // Cofactors of the first row give the determinant; the inverse is the
    // transposed cofactor matrix over it.
    float c00 = r1.y * r2.z - r1.z * r2.y;
    float c01 = r1.z * r2.x - r1.x * r2.z;
    float c02 = r1.x * r2.y - r1.y * r2.x;
    float det = r0.x * c00 + r0.y * c01 + r0.z * c02;
    float inv = 1.0f / det;

    bVector4 i0(c00 * inv, (r0.z * r2.y - r0.y * r2.z) * inv, (r0.y * r1.z - r0.z * r1.y) * inv, 0.0f);
    bVector4 i1(c01 * inv, (r0.x * r2.z - r0.z * r2.x) * inv, (r0.z * r1.x - r0.x * r1.z) * inv, 0.0f);
    bVector4 i2(c02 * inv, (r0.y * r2.x - r0.x * r2.y) * inv, (r0.x * r1.y - r0.y * r1.x) * inv, 0.0f);

    // The translation is undone in the inverted frame.
    bVector4 i3(-(t.x * i0.x + t.y * i1.x + t.z * i2.x), -(t.x * i0.y + t.y * i1.y + t.z * i2.y),
                -(t.x * i0.z + t.y * i1.z + t.z * i2.z), 1.0f);

    dst->v0 = i0;
    dst->v1 = i1;
    dst->v2 = i2;
    dst->v3 = i3;
    return dst;
}

// One row of b weighting the rows of a, accumulated in the vector unit's order.
static bVector4 WeightRows(const bVector4& w, const bMatrix4* a) {
    bVector4 r;
    r.x = w.x * a->v0.x;
    r.y = w.x * a->v0.y;
    r.z = w.x * a->v0.z;
    r.w = w.x * a->v0.w;
    // Float sums round at each step, so regrouping these additions could change the low bits.
    r.x = r.x + w.y * a->v1.x;
    r.y = r.y + w.y * a->v1.y;
    r.z = r.z + w.y * a->v1.z;
    r.w = r.w + w.y * a->v1.w;
    r.x = r.x + w.z * a->v2.x;
    r.y = r.y + w.z * a->v2.y;
    r.z = r.z + w.z * a->v2.z;
    r.w = r.w + w.z * a->v2.w;
    r.x = r.x + w.w * a->v3.x;
    r.y = r.y + w.w * a->v3.y;
    r.z = r.z + w.w * a->v3.z;
    r.w = r.w + w.w * a->v3.w;
    return r;
}

bMatrix4* bMulMatrix(bMatrix4* dst, const bMatrix4* a, const bMatrix4* b) {
    bVector4 r0 = WeightRows(b->v0, a);
    bVector4 r1 = WeightRows(b->v1, a);
    bVector4 r2 = WeightRows(b->v2, a);
    bVector4 r3 = WeightRows(b->v3, a);
    dst->v0 = r0;
    dst->v1 = r1;
    dst->v2 = r2;
    dst->v3 = r3;
    return dst;
}

// The point counts as having w = 1, so v3 is added whole and nothing is divided by w.
bVector3* bMulMatrix(bVector3* dst, const bMatrix4* m, const bVector3* p) {
    float x = p->x * m->v0.x + p->y * m->v1.x + p->z * m->v2.x + m->v3.x;
    float y = p->x * m->v0.y + p->y * m->v1.y + p->z * m->v2.y + m->v3.y;
    float z = p->x * m->v0.z + p->y * m->v1.z + p->z * m->v2.z + m->v3.z;
    dst->x = x;
    dst->y = y;
    dst->z = z;
    return dst;
}
