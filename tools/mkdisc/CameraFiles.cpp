#include "tools/mkdisc/CameraFiles.h"

#include <cmath>

#include "Global/src/physics/Pmath.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

// Keys are 1/30 s apart; a camera that moves more than 0.5 m between two
// keys is taken for a cut, so the moves stay well below 15 m/s.
constexpr float TICKS_PER_FRAME = 160.0f;
// A 45-degree view, a little narrower upright.
constexpr float HALF_FOV_X = 4096.0f;
constexpr float HALF_FOV_Y = 3072.0f;
constexpr float PI = 3.14159265f;

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// count keys moving the camera straight from one place to
// another while it looks from one target to another.
void AddMove(std::vector<CameraKey>& keys, int count, const float from[3], const float to[3], const float lookFrom[3],
             const float lookTo[3])
{
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        const float p[3] = {Lerp(from[0], to[0], t), Lerp(from[1], to[1], t), Lerp(from[2], to[2], t)};
        const float at[3] = {Lerp(lookFrom[0], lookTo[0], t), Lerp(lookFrom[1], lookTo[1], t),
                             Lerp(lookFrom[2], lookTo[2], t)};
        keys.push_back(CameraKeyLookingAt(p, at, HALF_FOV_X, HALF_FOV_Y));
    }
}

// A quarter of a circle round centre ice, 25 m out and 10 m up: 0.33 m a key.
CameraDesc PauseCamera()
{
    CameraDesc camera{TICKS_PER_FRAME, "pausecam01", {}};
    const int count = 120;
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        const float a = -0.75f * PI + 0.5f * PI * static_cast<float>(i) / static_cast<float>(count - 1);
        const float p[3] = {25.0f * std::cos(a), 25.0f * std::sin(a), 10.0f};
        camera.keys.push_back(CameraKeyLookingAt(p, centre, HALF_FOV_X, HALF_FOV_Y));
    }
    return camera;
}

// The hockey school's pause: along the boards past the near blue line.
CameraDesc SchoolPauseCamera()
{
    CameraDesc camera{TICKS_PER_FRAME, "pause_krin", {}};
    const float from[3] = {-18.0f, -12.0f, 6.0f};
    const float to[3] = {-18.0f, 8.0f, 6.0f};
    const float lookFrom[3] = {0.0f, -8.0f, 0.0f};
    const float lookTo[3] = {0.0f, 8.0f, 0.0f};
    AddMove(camera.keys, 90, from, to, lookFrom, lookTo);
    return camera;
}

// The match intro: down towards centre ice, then a cut to the end boards
// behind the net at +y.
CameraDesc IntroCamera()
{
    CameraDesc camera{TICKS_PER_FRAME, "introcam01", {}};
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    const float high[3] = {0.0f, -20.0f, 18.0f};
    const float lower[3] = {0.0f, -14.0f, 10.0f};
    AddMove(camera.keys, 45, high, lower, centre, centre);
    const float behindNet[3] = {3.0f, 32.0f, 4.0f};
    const float besideNet[3] = {-3.0f, 32.0f, 4.0f};
    const float net[3] = {0.0f, 26.0f, 1.0f};
    AddMove(camera.keys, 45, behindNet, besideNet, net, net);
    return camera;
}

}  // namespace

CameraKey CameraKeyLookingAt(const float position[3], const float target[3], float halfFovX, float halfFovY)
{
    bVector3 p(position[0], position[1], position[2]);
    bVector3 t(target[0], target[1], target[2]);
    bVector3 up(0.0f, 0.0f, 1.0f);
    bMatrix4x4 frame;
    bFillHeadingMatrix(frame, p, t, up);
    tQuaternion q;
    MatrixToQuaternion(q, frame);
    const float dx = position[0] - target[0];
    const float dy = position[1] - target[1];
    const float dz = position[2] - target[2];
    CameraKey key;
    key.position[0] = frame.m41;
    key.position[1] = frame.m42;
    key.position[2] = frame.m43;
    key.orientation[0] = q.q0;
    key.orientation[1] = q.q1;
    key.orientation[2] = q.q2;
    key.orientation[3] = q.q3;
    key.fovx = halfFovX;
    key.fovy = halfFovY;
    key.targetDistance = 1000.0f * std::sqrt(dx * dx + dy * dy + dz * dz);
    return key;
}

std::vector<CameraDesc> CameraPackAnimations()
{
    return {PauseCamera(), SchoolPauseCamera(), IntroCamera()};
}

Bytes MakeCameraPack()
{
    ChunkWriter w;
    for (const CameraDesc& camera : CameraPackAnimations())
        WriteCamera(w, camera);
    return w.Finish();
}

void AddCameraFiles(DiscBuilder& disc)
{
    disc.Add("cameras.pck", MakeCameraPack());
}
