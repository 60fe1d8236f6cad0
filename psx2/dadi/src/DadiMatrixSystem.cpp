/*
 * Keeps the renderer's current transforms as row-vector matrices, in which a x b applies a first.
 * SetTransform stores the inputs, RebuildCTM derives the local products from them, and RebuildCCM
 * then needs the arL2V that RebuildCTM left. arBuildProjectionMatrix also fills the private
 * projection behind the frustum planes, so it belongs before the SetTransform call that rebuilds
 * them. Immediate geometry takes its own path through local_screen: arStartPacket, arAddToPacket,
 * arEndPacket and arSendPacket, in that order, build and send a packet in the scratchpad.
 */
#include "psx2/dadi/inc/DadiMatrixSystem.h"

#include <cmath>
#include <cstring>

#include "bWare/inc/bMath.h"
#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/dadi/inc/DadiDevice.h"

namespace {

constexpr bMatrix4x4 kIdentity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// Only the frustum planes use it; the renderers project with arV2S.
bMatrix4x4 frustumProjection = kIdentity;

// The raw copies rely on bMatrix4x4 being sixteen consecutive floats in row order.
void ToRows(float (*rows)[4], const bMatrix4x4& m) { std::memcpy(rows, &m, sizeof(m)); }
void FromRows(bMatrix4x4& m, const float (*rows)[4]) { std::memcpy(&m, rows, sizeof(m)); }

// out = a x b. out may be a or b.
void Mul(bMatrix4x4& out, const bMatrix4x4& a, const bMatrix4x4& b) {
    // Working on copies is what lets out be one of the inputs.
    float ra[4][4];
    float rb[4][4];
    float ro[4][4];
    ToRows(ra, a);
    ToRows(rb, b);
    sceVu0MulMatrix(ro, ra, rb);
    FromRows(out, ro);
}

// (x, y, z, 1) x m.
bVector4 TransformPoint(float x, float y, float z, const bMatrix4x4& m) {
    return bVector4(x * m.m11 + y * m.m21 + z * m.m31 + m.m41, x * m.m12 + y * m.m22 + z * m.m32 + m.m42,
                    x * m.m13 + y * m.m23 + z * m.m33 + m.m43, x * m.m14 + y * m.m24 + z * m.m34 + m.m44);
}

bool InsideClipCube(const bVector4& c) {
    // This needs w to be zero or more, since no x lies between -w and w when w is negative. The
    // callers take the absolute value first. Points exactly on a face count as inside.
    return -c.w <= c.x && c.x <= c.w && -c.w <= c.y && c.y <= c.w && -c.w <= c.z && c.z <= c.w;
}

// The tangent of half the field of view, from the angle's own sine and cosine.
float HalfFovTangent(unsigned short fov) {
    unsigned short half = static_cast<unsigned short>(fov >> 1);
    return bSin(half) / bCos(half);
}

void SetRows(bMatrix4x4& m, float a11, float a12, float a13, float a14, float a21, float a22,
             float a23, float a24, float a31, float a32, float a33, float a34, float a41, float a42,
             float a43, float a44) {
    m = {a11, a12, a13, a14, a21, a22, a23, a24, a31, a32, a33, a34, a41, a42, a43, a44};
}

// Immediate packets are not clipped: a triangle with a vertex outside this
// window (12.4 fixed point, somewhat larger than the visible screen) is
// dropped rather than drawn with wild coordinates.
bool InsideDrawWindow(const int* xyzw) {
    // In pixels this is 1648 to 2448 across and 1748 to 2348 down, or 400 and 300 either side of
    // the centre at 2048: 0x6700 / 16 = 1648 and 0x9900 / 16 = 2448.
    return xyzw[0] >= 0x6700 && xyzw[0] < 0x9901 && xyzw[1] >= 0x6D40 && xyzw[1] < 0x92C1;
}

// Bit 15 of the last word of a packed vertex: the GS takes the vertex into its queue but draws
// nothing for it.
constexpr uint32_t kNoDrawingKick = 0x8000u;
constexpr uint32_t kScratchpadHalf0 = 0x70000000u;
constexpr uint32_t kScratchpadHalf1 = 0x70001000u;

}  // namespace

bMatrix4x4 DadiMatrixSystem::arL2W = kIdentity;
bMatrix4x4 DadiMatrixSystem::arW2V = kIdentity;
bMatrix4x4 DadiMatrixSystem::arV2S = kIdentity;
bMatrix4x4 DadiMatrixSystem::arL2V = kIdentity;
bMatrix4x4 DadiMatrixSystem::arL2S = kIdentity;
bMatrix4x4 DadiMatrixSystem::arW2S = kIdentity;
bMatrix4x4 DadiMatrixSystem::arCTM = kIdentity;
bMatrix4x4 DadiMatrixSystem::arV2innerClip = kIdentity;
bMatrix4x4 DadiMatrixSystem::arV2outerClip = kIdentity;
bMatrix4x4 DadiMatrixSystem::arV2middleClip = kIdentity;
bMatrix4x4 DadiMatrixSystem::arL2innerClip = kIdentity;
bMatrix4x4 DadiMatrixSystem::arL2outerClip = kIdentity;
bVector4 DadiMatrixSystem::arClipFrustum[DadiMatrixSystem::NUM_CLIP_PLANES] = {
    {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
bMatrix4x4 DadiMatrixSystem::MS[DadiMatrixSystem::MATRIX_STACK_SIZE] = {
    kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity,
    kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity,
    kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity,
    kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity, kIdentity};
int32_t DadiMatrixSystem::MS_SP = 0;

namespace DADI {
DadiMatrixSystem MatrixSystem;
}

// A copy of arL2S in the array form that arAddToPacket needs; RebuildCTM refreshes it.
alignas(16) sceVu0FMATRIX local_screen = {
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
int VU1frame = 0;
float GlobAspectY = 0.93333334f;
float gModelXRatio = 0.89f;
float gModelYRatio = 1.12f;
int zmult = 16;

void DadiMatrixSystem::SetTransform(_ARESTRANSFORMSTATETYPE type, bMatrix4x4& m) {
    switch (type) {
    case ARESTRANSFORMSTATE_WORLD:
        arL2W = m;
        // A new world matrix is only stored. The local products stay as they were until RebuildCTM
        // runs, while a view or projection change updates arW2S and the planes at once.
        return;
    case ARESTRANSFORMSTATE_VIEW:
        arW2V = m;
        break;
    case ARESTRANSFORMSTATE_PROJECTION:
        arV2S = m;
        break;
    default:
        return;
    }
    Mul(arW2S, arW2V, arV2S);
    BuildClipFrustum();
}

void DadiMatrixSystem::RebuildCTM(int) {
    // The order matters: arL2S is built from the arL2V of the line before.
    Mul(arL2V, arL2W, arW2V);
    Mul(arL2S, arL2V, arV2S);
    Mul(arW2S, arW2V, arV2S);
    arCTM = arL2S;
    ToRows(local_screen, arL2S);
}

void DadiMatrixSystem::RebuildCCM(int) {
    Mul(arL2innerClip, arL2V, arV2innerClip);
    Mul(arL2outerClip, arL2V, arV2outerClip);
}

void DadiMatrixSystem::PushMatrix() {
    // Running off the stack would overwrite the matrices that follow it.
    if (MS_SP + 1 >= MATRIX_STACK_SIZE)
        eeFatal("DadiMatrixSystem::PushMatrix: the matrix stack is full");
    MS_SP += 1;
    // The new top starts as a copy of the old one. Slot 0 is the base, so there is room for
    // MATRIX_STACK_SIZE - 1 pushes.
    MS[MS_SP] = MS[MS_SP - 1];
}

void DadiMatrixSystem::PopMatrix() {
    if (MS_SP <= 0)
        eeFatal("DadiMatrixSystem::PopMatrix: the matrix stack is empty");
    MS_SP -= 1;
    // Only arCTM is reloaded; arL2S and local_screen keep their values.
    arCTM = MS[MS_SP];
}

void DadiMatrixSystem::BuildClipFrustum() {
    bMatrix4x4 f;
    Mul(f, arW2V, frustumProjection);
    // With row vectors, each clip coordinate is the dot product of the point with one column. The
    // condition x <= w therefore becomes the plane col3 - col0, and a point inside has a distance
    // of zero or more to each plane. The fifth plane, z >= 0, is the near one; there is no far
    // plane.
    const bVector4 col0(f.m11, f.m21, f.m31, f.m41);
    const bVector4 col1(f.m12, f.m22, f.m32, f.m42);
    const bVector4 col2(f.m13, f.m23, f.m33, f.m43);
    const bVector4 col3(f.m14, f.m24, f.m34, f.m44);

    bVector4* planes = arClipFrustum;
    planes[0] = bVector4(col3.x - col0.x, col3.y - col0.y, col3.z - col0.z, col3.w - col0.w);
    planes[1] = bVector4(col3.x + col0.x, col3.y + col0.y, col3.z + col0.z, col3.w + col0.w);
    planes[2] = bVector4(col3.x + col1.x, col3.y + col1.y, col3.z + col1.z, col3.w + col1.w);
    planes[3] = bVector4(col3.x - col1.x, col3.y - col1.y, col3.z - col1.z, col3.w - col1.w);
    planes[4] = col2;

    for (int n = 0; n < NUM_CLIP_PLANES; ++n) {
        bVector4& p = planes[n];
        // Unit normals make the distances real lengths, which the sphere test compares with a
        // radius. A plane without a normal is left alone to avoid dividing by zero.
        float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length == 0.0f)
            continue;
        p.x = p.x / length;
        p.y = p.y / length;
        p.z = p.z / length;
        p.w = p.w / length;
    }
}

int DadiMatrixSystem::ClipTest(bVector3* p, bMatrix4x4* m, bVector4* out) {
    bVector4 c = TransformPoint(p->x, p->y, p->z, *m);
    c.w = std::fabs(c.w);
    if (out)
        *out = c;
    return InsideClipCube(c) ? 1 : 0;
}

int DadiMatrixSystem::IsLocalClipped(float x, float y, float z, bMatrix4x4* first,
                                     bMatrix4x4* second, bVector4* out) {
    // Returns 1 if the point is inside the first volume, 2 if it is inside just the second, and 4
    // if it is in neither. out receives the result of the first transform, even when the second
    // decides.
    bVector4 c = TransformPoint(x, y, z, *first);
    c.w = std::fabs(c.w);
    if (out)
        *out = c;
    if (InsideClipCube(c))
        return 1;
    c = TransformPoint(x, y, z, *second);
    c.w = std::fabs(c.w);
    return InsideClipCube(c) ? 2 : 4;
}

void DadiMatrixSystem::GetScreenCoordinates(float x, float y, float z, bVector4* out) {
    RebuildCCM(0);
    bVector4 c = TransformPoint(x, y, z, arL2innerClip);
    c.w = std::fabs(c.w);
    *out = c;
}

// The result runs opposite to ClipTest: 1 means clipped and 0 means on screen. A null p tests the
// local origin, and screen is filled in even for a clipped point.
int DadiMatrixSystem::IsLocalClipped(bVector3* p, bVector2* screen) {
    sceVu0FVECTOR v = {0.0f, 0.0f, 0.0f, 1.0f};
    if (p) {
        v[0] = p->x;
        v[1] = p->y;
        v[2] = p->z;
    }
    float ctm[4][4];
    ToRows(ctm, arCTM);
    sceVu0IVECTOR projected;
    sceVu0RotTransPers(projected, ctm, v, 1);

    // The projected position is in sixteenths of a pixel, so 33000 becomes 2062. The accepted
    // range is 1024 either side of the centre at 2048.
    int x = projected[0] / 16;
    int y = projected[1] / 16;
    int w = projected[3];
    if (screen) {
        screen->x = static_cast<float>(x);
        screen->y = static_cast<float>(y);
    }
    if (w < 1 || w >= 65535)
        return 1;
    if (x < 1024 || x > 3072 || y < 1024 || y > 3072)
        return 1;
    return 0;
}

int DadiMatrixSystem::IsSphereInFrustum(bVector3* c, float r) {
    for (int n = 0; n < NUM_CLIP_PLANES; ++n) {
        // The sphere is rejected once its centre lies more than r behind a plane: with r 2, a
        // distance of -1.5 is kept and -2.5 is not. A sphere that straddles a plane counts as
        // inside.
        if (FrustumPlaneDistance(arClipFrustum[n], *c) < -r)
            return 0;
    }
    return 1;
}

int DadiMatrixSystem::IsWithinNearPlane(bVector3* p, float margin) {
    return FrustumPlaneDistance(arClipFrustum[4], *p) < -margin ? 0 : 1;
}

void arBuildProjectionMatrix(bMatrix4x4& m, unsigned short fov, float aspect, float scrz,
                             float nearz, float farz, float nearb, float farb) {
    // After the divide by z, depth is zs + zt / z, which gives nearb at nearz and farb at farz.
    // With the device defaults, depth falls from 65535 at z 1 to 0 at z 65535, so nearer points
    // pass the greater-or-equal depth test. nearz and farz must differ.
    float zs = (farb * farz - nearb * nearz) / (farz - nearz);
    float zt = farz * nearz * (farb - nearb) / (nearz - farz);
    bMatrix4x4 a;
    SetRows(a, aspect, 0.0f, 0.0f, 0.0f,
               0.0f, GlobAspectY, 0.0f, 0.0f,
               2048.0f, 2048.0f, zs, 1.0f,
               0.0f, 0.0f, zt, 0.0f);
    bMatrix4x4 b;
    SetRows(b, scrz, 0.0f, 0.0f, 0.0f,
               0.0f, scrz, 0.0f, 0.0f,
               0.0f, 0.0f, 1.0f, 0.0f,
               0.0f, 0.0f, 0.0f, 1.0f);
    // The scale b applies first, so x on screen comes to scrz * aspect * x / z + 2048.
    Mul(m, b, a);

    // fov affects just the culling planes; the projection in m gets its scale from scrz.
    float t = HalfFovTangent(fov);
    SetRows(frustumProjection, 2.0f / t * aspect, 0.0f, 0.0f, 0.0f,
                               0.0f, 2.0f / t, 0.0f, 0.0f,
                               0.0f, 0.0f, (farz + nearz) / (farz - nearz), 1.0f,
                               0.0f, 0.0f, farz * nearz / (nearz - farz), 0.0f);

    // arBuildClipMatrix reads dev_scrz and dev_farz back, so it has to be called after this
    // function to match the projection.
    DadiDevice::dev_scrz = scrz;
    DadiDevice::dev_nearz = nearz;
    DadiDevice::dev_farz = farz;
    DadiDevice::dev_nearb = nearb;
    DadiDevice::dev_farb = farb;
}

void arBuildClipMatrix(bMatrix4x4& m, float width, float height, unsigned short fov, float nearW) {
    float t = HalfFovTangent(fov);
    // The near distance at which the view is nearW wide for this field of view. The third column
    // then maps z = n to -w and z = farz to +w, the range InsideClipCube tests.
    float n = nearW / (2.0f * t);
    float farz = DadiDevice::dev_farz;
    float scrz = DadiDevice::dev_scrz;
    SetRows(m, 2.0f * scrz * fAspectRatio / width, 0.0f, 0.0f, 0.0f,
               0.0f, 2.0f * scrz / height, 0.0f, 0.0f,
               0.0f, 0.0f, (farz + n) / (farz - n), 1.0f,
               0.0f, 0.0f, -2.0f * farz * n / (farz - n), 0.0f);
}

int arBuildParallelMatrix(bMatrix4x4& m, float, float, float nearz, float farz, float nearb,
                          float farb) {
    m = kIdentity;
    m.m11 = gModelXRatio;
    m.m22 = gModelYRatio;
    m.m41 = 2048.0f;
    m.m42 = 2048.0f;
    // Depth is linear here, with no divide. For nearz 1, farz 101, nearb 1000 and farb 0, s is -10
    // and m43 is 1010, so z 1 gives 1000 and z 101 gives 0.
    float s = (farb - nearb) / (farz - nearz);
    m.m33 = s;
    m.m43 = nearb - nearz * s;
    return 0;
}

void bFillHeadingMatrix(bMatrix4x4& m, bVector3& position, bVector3& target, bVector3& up) {
    // The first axis points from target to position, so the two must differ, and up must not be
    // parallel to that line or the cross product vanishes. The bottom row holds the position's dot
    // products with the three axes, not the position itself.
    bVector3 x = position - target;
    bNormalize(&x, &x);
    bVector3 y;
    bCross(&y, &up, &x);
    bNormalize(&y, &y);
    bVector3 z;
    bCross(&z, &x, &y);
    bNormalize(&z, &z);
    SetRows(m, x.x, x.y, x.z, 0.0f,
               y.x, y.y, y.z, 0.0f,
               z.x, z.y, z.z, 0.0f,
               position.x * x.x + position.y * x.y + position.z * x.z,
               position.x * y.x + position.y * y.y + position.z * y.z,
               position.x * z.x + position.y * z.y + position.z * z.z, 1.0f);
}

void arStartPacket(_DATA16** cursor) {
    // Flips between 0 and -1, so successive packets use alternate 4 KB halves and a new one does
    // not overwrite the one before it. Nothing here checks the length: a half holds 256 quadwords,
    // which is the DMA tag, one GIF tag and 127 vertices.
    VU1frame = ~VU1frame;
    uint32_t address = VU1frame != 0 ? kScratchpadHalf0 : kScratchpadHalf1;
    auto* tag = reinterpret_cast<_DATA16*>(dmaScratchpad() + (address - DMA_SCRATCHPAD_CPU_ADDRESS));
    // An END tag whose data follow it; arEndPacket fills in the count.
    tag->word[0] = 0x70000000u;
    tag->word[1] = 0x80000000u;
    tag->word[2] = 0;
    tag->word[3] = 0;
    *cursor = tag + 1;
}

_DATA16* arAddToPacket(float (*verts)[4], int (*colour)[4], int count, _DATA16* at, long giftag) {
    // The caller's tag must agree with what follows: count loops of two registers.
    uint64_t tag = static_cast<uint64_t>(giftag);
    at->word[0] = static_cast<uint32_t>(tag);
    at->word[1] = static_cast<uint32_t>(tag >> 32);
    at->word[2] = 0x41u;  // RGBAQ, then XYZF2
    at->word[3] = 0;
    _DATA16* q = at + 1;

    // Whether each of the last two vertices lay inside the window: a vertex
    // only kicks off drawing when its whole triangle does.
    bool previousInside[2] = {true, true};
    for (int n = 0; n < count; ++n) {
        // The first colour is used for each vertex, so the primitive is flat-coloured.
        q->word[0] = static_cast<uint32_t>(colour[0][0]);
        q->word[1] = static_cast<uint32_t>(colour[0][1]);
        q->word[2] = static_cast<uint32_t>(colour[0][2]);
        q->word[3] = static_cast<uint32_t>(colour[0][3]);
        ++q;

        sceVu0IVECTOR xyzw;
        sceVu0RotTransPers(xyzw, local_screen, verts[n], 0);
        bool inside = InsideDrawWindow(xyzw);
        q->word[0] = static_cast<uint32_t>(xyzw[0]);
        q->word[1] = static_cast<uint32_t>(xyzw[1]);
        // zmult is in sixteenths, so its starting value of 16 leaves the depth unchanged. The
        // 64-bit product keeps a large depth from overflowing before the shift.
        q->word[2] = static_cast<uint32_t>((static_cast<int64_t>(zmult) * xyzw[2]) >> 4);
        q->word[3] = inside && previousInside[0] && previousInside[1] ? static_cast<uint32_t>(xyzw[3])
                                                                      : kNoDrawingKick;
        ++q;
        // One vertex outside the window holds back three kicks: if vertex 2 is outside, then 2, 3
        // and 4 draw nothing, and 5 draws again if 3, 4 and 5 are all inside.
        previousInside[1] = previousInside[0];
        previousInside[0] = inside;
    }
    return q;
}

void arEndPacket(_DATA16* start, _DATA16* end) {
    auto bytes = reinterpret_cast<uintptr_t>(end) - reinterpret_cast<uintptr_t>(start);
    // start must be the DMA tag itself, not the cursor that arStartPacket returned, and the tag is
    // not counted: three vertices make 8 quadwords in all and a count of 7. The count is ORed in,
    // so this must run once per packet.
    start->word[0] |= static_cast<uint32_t>(bytes / 16 - 1);
}

void arSendPacket(_DATA16* start) {
    // 5 selects a source chain read from memory, which the END tag from arStartPacket finishes
    // after its data.
    DMAC::SendChain(DadiDevice::nDmaChannel, start, 5, true);
}
