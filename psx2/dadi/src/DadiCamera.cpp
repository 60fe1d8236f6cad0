#include "psx2/dadi/inc/DadiCamera.h"

#include <cmath>

#include "Global/src/ai/Game.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

constexpr bMatrix4x4 kIdentity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// The middle clip window, in pixels.
constexpr float midfx = 1024.0f;
constexpr float midfy = 1024.0f;

using Rows = float[4][4];
Rows& rows(bMatrix4x4& m) { return *reinterpret_cast<Rows*>(&m); }
const Rows& rows(const bMatrix4x4& m) { return *reinterpret_cast<const Rows*>(&m); }

bVector3 Normalised(const bVector3& v)
{
    bVector3 n;
    bNormalize(&n, &v);
    return n;
}

bVector3 Cross(const bVector3& a, const bVector3& b)
{
    bVector3 c;
    bCross(&c, &a, &b);
    return c;
}

float HalfTangent(unsigned short fov)
{
    unsigned short half = static_cast<unsigned short>(fov >> 1);
    return bSin(half) / bCos(half);
}

// The Blinn placements' focal length: pixels from the screen centre to the
// projection plane for the vertical field of view.
float FocalLength(unsigned short fovY)
{
    float s, c;
    bSinCos(&s, &c, static_cast<unsigned short>(fovY >> 1));
    return 320.0f / (s / c);
}

// W2C's rotation from its right, down and forward axes (columns 0-2); the
// translation row is left to the caller.
void SetAxes(bMatrix4x4& w2c, const bVector3& right, const bVector3& down, const bVector3& forward)
{
    w2c = kIdentity;
    Rows& m = rows(w2c);
    const bVector3* axes[3] = {&right, &down, &forward};
    for (int c = 0; c < 3; ++c) {
        m[0][c] = axes[c]->x;
        m[1][c] = axes[c]->y;
        m[2][c] = axes[c]->z;
    }
}

// p x the rotation part of m.
bVector3 Rotate(const bVector3& p, const bMatrix4x4& w2c)
{
    const Rows& m = rows(w2c);
    return bVector3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
                    p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]);
}

// p x the transpose of the rotation part of m: undoes Rotate.
bVector3 RotateBack(const bVector3& p, const bMatrix4x4& w2c)
{
    const Rows& m = rows(w2c);
    return bVector3(p.x * m[0][0] + p.y * m[0][1] + p.z * m[0][2], p.x * m[1][0] + p.y * m[1][1] + p.z * m[1][2],
                    p.x * m[2][0] + p.y * m[2][1] + p.z * m[2][2]);
}

// From a frame whose rows are the camera axes in world space and whose
// translation row is the position in those axes, W2C_AX (its inverse) and
// W2C (the same in view axes).
void BuildFromCameraFrame(const bMatrix4x4& frame, bMatrix4x4& w2cAx, bMatrix4x4& w2c)
{
    const Rows& m = rows(frame);
    Rows& ax = rows(w2cAx);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            ax[i][j] = m[j][i];
        ax[i][3] = m[i][3];
    }
    ax[3][0] = -m[3][0];
    ax[3][1] = -m[3][1];
    ax[3][2] = -m[3][2];
    ax[3][3] = m[3][3];

    // Camera axes (back, right, up) to view axes (right, down, forward).
    Rows& v = rows(w2c);
    for (int i = 0; i < 4; ++i) {
        v[i][0] = ax[i][1];
        v[i][1] = -ax[i][2];
        v[i][2] = -ax[i][0];
        v[i][3] = ax[i][3];
    }
}

// The Blinn placements write W2C directly; W2C_AX follows from it, the
// change from view axes (right, down, forward) back to camera axes (back,
// right, up), so that whoever copies the camera's view (the holding
// camera) finds the placement the view shows.
void CameraAxesFromView(const bMatrix4x4& w2c, bMatrix4x4& w2cAx)
{
    const Rows& v = rows(w2c);
    Rows& ax = rows(w2cAx);
    for (int i = 0; i < 4; ++i) {
        ax[i][0] = -v[i][2];
        ax[i][1] = v[i][0];
        ax[i][2] = -v[i][1];
        ax[i][3] = v[i][3];
    }
}

bool InCinematic()
{
    if (!pTheGame)
        return false;
    return tGame::ePlaySubState == PSS_GAME_NIS || tGame::ePlaySubState == PSS_NIS;
}

} // namespace

DadiCamera::DadiCamera() : W2C(kIdentity), W2C_AX(kIdentity) { ComputeFrustum(); }

void DadiCamera::ComputeFrustum()
{
    float t = HalfTangent(fovX);
    bMatrix4x4 m;
    arBuildProjectionMatrix(m, fovX, fAspectRatio, projZ / t, nearZ, farZ, nearB, farB);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, m);
    arBuildClipMatrix(DadiMatrixSystem::arV2innerClip, 512.0f, IAMPAL ? 512.0f : 448.0f, fovX, nearW);
    arBuildClipMatrix(DadiMatrixSystem::arV2outerClip, 4096.0f, 4096.0f, fovX, nearW);
    arBuildClipMatrix(DadiMatrixSystem::arV2middleClip, midfx, midfy, fovX, nearW);
}

void DadiCamera::SetNearWidth(float w)
{
    nearW = w;
    ComputeFrustum();
    changed = 1;
}

void DadiCamera::SetFOV(unsigned short newFovX, unsigned short newFovY)
{
    fovX = newFovX;
    fovY = newFovY;
    if (InCinematic())
        nearZ = 0.5f / HalfTangent(fovX);
    ComputeFrustum();
}

void DadiCamera::GetFOV(unsigned short* outFovX, unsigned short* outFovY)
{
    *outFovX = fovX;
    *outFovY = fovY;
}

DadiBlinnMode2Camera::DadiBlinnMode2Camera() : v3Target(0.0f, 0.0f, 0.0f)
{
    UpdateA(bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 1.0f, -1.0f), bVector2(60.0f, 60.0f), 20000.0f);
}

void DadiBlinnMode2Camera::UpdateA(const bVector3& target, const bVector3& direction, const bVector2& s,
                                   float distance)
{
    Place(target, direction, s, distance, false);
}

void DadiBlinnMode2Camera::UpdateB(const bVector3& target, const bVector3& direction, const bVector2& s,
                                   float distance)
{
    Place(target, direction, s, distance, true);
}

void DadiBlinnMode2Camera::Place(const bVector3& target, const bVector3& direction, const bVector2& s,
                                 float distance, bool keepHeight)
{
    // A direction straight up or down has no horizontal right axis; the
    // normalisation's fallback (+x) keeps the matrix finite.
    const bVector3 up(0.0f, 0.0f, 1.0f);
    bVector3 d = Normalised(direction);
    bVector3 a = Normalised(Cross(d, up));
    bVector3 b = Normalised(Cross(d, a));
    SetAxes(W2C, a, b, d);

    bVector3 r = Normalised(bVector3(s.x, s.y, FocalLength(fovY)));
    bVector3 rw = RotateBack(r, W2C);
    float k = distance;
    // A level sight line never reaches the height; the plain distance is the
    // only finite choice left.
    if (keepHeight && rw.z != 0.0f)
        k = distance * d.z / rw.z;

    bVector3 t = Rotate(target, W2C);
    W2C.m41 = k * r.x - t.x;
    W2C.m42 = k * r.y - t.y;
    W2C.m43 = k * r.z - t.z;
    CameraAxesFromView(W2C, W2C_AX);
    v3Target = target;
}

void DadiBlinnMode2Camera::GetPosition(bVector3* p)
{
    bVector3 row3(-W2C.m41, -W2C.m42, -W2C.m43);
    *p = RotateBack(row3, W2C);
}

DadiBlinnMode3Camera::DadiBlinnMode3Camera() : v3Target(0.0f, 0.0f, 0.0f), v3Position(0.0f, 0.0f, 0.0f)
{
    Update(bVector3(0.0f, 0.0f, 0.0f), bVector3(100.0f, -16000.0f, 13000.0f), bVector2(5.0f, 5.0f));
}

void DadiBlinnMode3Camera::Update(const bVector3& target, const bVector3& position, const bVector2& s)
{
    v3Target = target;
    v3Position = position;
    const bVector3 up(0.0f, 0.0f, 1.0f);
    bVector3 u = Normalised(target - position);
    bVector3 r = Normalised(bVector3(s.x, s.y, FocalLength(fovY)));

    // The forward vector's height, then its mix of the line to the target,
    // the vertical and the horizontal at right angles to both. A target
    // straight above or below leaves the mix undefined; the terms that would
    // divide by zero are dropped so the camera simply looks along u, and the
    // square roots never see a negative value.
    float ryz = r.y * r.y + r.z * r.z;
    float under = ryz - u.z * u.z;
    float dz = u.z * r.z + r.y * std::sqrt(under > 0.0f ? under : 0.0f) / ryz;
    float c2 = 1.0f - dz * dz;
    float c = std::sqrt(c2 > 0.0f ? c2 : 0.0f);
    float level = 1.0f - u.z * u.z;
    float beta = level > 0.0f ? (dz - r.z * u.z) / level : 0.0f;
    float alpha = r.z - beta * u.z;
    float flat = u.x * u.x + u.y * u.y;
    float gamma = flat > 0.0f ? r.x * c / flat : 0.0f;

    bVector3 side = Cross(u, up);
    bVector3 mix(alpha * u.x + beta * up.x + gamma * side.x, alpha * u.y + beta * up.y + gamma * side.y,
                 alpha * u.z + beta * up.z + gamma * side.z);
    bVector3 d = Normalised(mix);
    bVector3 a = Normalised(Cross(d, up));
    bVector3 b = Normalised(Cross(d, a));
    SetAxes(W2C, a, b, d);
    bVector3 p = Rotate(position, W2C);
    W2C.m41 = -p.x;
    W2C.m42 = -p.y;
    W2C.m43 = -p.z;
    CameraAxesFromView(W2C, W2C_AX);
}

Dadi2PointCamera::Dadi2PointCamera() : Position(0.0f, 1.0f, 0.0f), Target(0.0f, 0.0f, 0.0f) {}

void Dadi2PointCamera::UpdateMatrix()
{
    bVector3 up(0.0f, 0.0f, 1.0f);
    bMatrix4x4 heading;
    bFillHeadingMatrix(heading, Position, Target, up);

    float cs = bCos(Rotation);
    float sn = bSin(Rotation);
    const Rows& h = rows(heading);
    // The roll mixes the right and up axes; the backward axis stays. The
    // translation row must hold the position in the rolled axes for the
    // frame to invert cleanly, so it is rolled too: left as it was, a rolled
    // camera away from the origin would see the world shifted sideways.
    bMatrix4x4 m = heading;
    Rows& out = rows(m);
    for (int j = 0; j < 3; ++j) {
        out[1][j] = cs * h[1][j] + sn * h[2][j];
        out[2][j] = -sn * h[1][j] + cs * h[2][j];
    }
    out[3][1] = cs * h[3][1] + sn * h[3][2];
    out[3][2] = -sn * h[3][1] + cs * h[3][2];
    BuildFromCameraFrame(m, W2C_AX, W2C);
}

DadiMatrixCamera::DadiMatrixCamera(bMatrix4x4* m) : C2W(m ? *m : kIdentity) {}

void DadiMatrixCamera::GetPosition(bVector3* p)
{
    bVector3 local(C2W.m41, C2W.m42, C2W.m43);
    *p = bVector3(local.x * C2W.m11 + local.y * C2W.m21 + local.z * C2W.m31,
                  local.x * C2W.m12 + local.y * C2W.m22 + local.z * C2W.m32,
                  local.x * C2W.m13 + local.y * C2W.m23 + local.z * C2W.m33);
}

void DadiMatrixCamera::UpdateMatrix() { BuildFromCameraFrame(C2W, W2C_AX, W2C); }
