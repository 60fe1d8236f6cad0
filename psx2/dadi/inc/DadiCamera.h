// The render library's cameras. A camera keeps the field of view, the near
// and far planes and the world-to-view matrix W2C (x right, y down the
// screen, z forward), and builds the matrix system's projection and clip
// matrices from them. The kinds differ only in how W2C is placed:
// - the two Blinn placements put a known world point at a chosen spot of
//   the screen (the gameplay and the automatic-replay cameras);
// - the two-point camera looks from a position at a target, with a roll;
// - the matrix camera takes a ready camera-to-world matrix.
// Every kind also keeps W2C_AX, the same matrix in the camera's own axes:
// x backward (target towards camera), y right, z up. The kinds that build
// W2C from another frame build W2C_AX first; the Blinn placements derive
// it from the W2C they place.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAtom.h"

class DadiCamera : public DadiAtom {
public:
    unsigned short fovX = 16384;   // 16384 is 90 degrees
    // Used only by the Blinn placements.
    unsigned short fovY = 16384;
    float nearZ = 0.5f;
    float farZ = 2300.0f;
    float nearB = 64511.0f;        // depth-buffer value at nearZ
    float farB = 0.0f;             // and at farZ
    float nearW = 2.0f;            // view width at the clip matrices' near distance
    float kX = 0.0f;
    float kY = 0.0f;
    // The projection distance of a 90-degree view; other views scale it by
    // 1 / tan(fovX / 2) so that the picture keeps its size at a given angle.
    float projZ = 500.0f;
    bMatrix4x4 W2C;
    bMatrix4x4 W2C_AX;
    uint32_t changed = 1;

    // The defaults, then the projection and clip matrices.
    DadiCamera();
    ~DadiCamera() override {}

    virtual void GetPosition(bVector3* p) = 0;
    virtual void GetTarget(bVector3* p) = 0;
    virtual void UpdateMatrix() = 0;
    virtual bMatrix4x4* GetCameraMatrix() = 0;

    // The projection into the matrix system, then the inner (the screen),
    // outer (the whole drawing area) and middle clip matrices.
    void ComputeFrustum();
    void SetNearWidth(float w);
    // During cinematics the near plane moves to where the view is one unit
    // wide, so that close-ups are not cut by it.
    void SetFOV(unsigned short fovX, unsigned short fovY);
    void GetFOV(unsigned short* fovX, unsigned short* fovY);
    bMatrix4x4* GetWorldToCameraMatrix() { return &W2C; }
    bMatrix4x4* GetWorldToCameraMatrixAX() { return &W2C_AX; }
};

// Places the camera along a viewing direction so that a target appears at
// a screen point s (pixels from the screen centre, x right, y down).
class DadiBlinnMode2Camera : public DadiCamera {
public:
    bVector3 v3Target;

    DadiBlinnMode2Camera();
    ~DadiBlinnMode2Camera() override {}

    // The target at `distance` along the sight line through s.
    void UpdateA(const bVector3& target, const bVector3& direction, const bVector2& s, float distance);
    // Along the same sight line, at the height it would have `distance`
    // straight back along the direction: the gameplay camera's placement.
    void UpdateB(const bVector3& target, const bVector3& direction, const bVector2& s, float distance);

    void GetPosition(bVector3* p) override;
    void GetTarget(bVector3* p) override { *p = v3Target; }
    void UpdateMatrix() override {}
    bMatrix4x4* GetCameraMatrix() override { return &W2C; }

private:
    void Place(const bVector3& target, const bVector3& direction, const bVector2& s, float distance, bool keepHeight);
};

// A camera at a given position that turns, keeping the horizon level, until
// the target is seen at the screen point s.
class DadiBlinnMode3Camera : public DadiCamera {
public:
    bVector3 v3Target;
    bVector3 v3Position;

    DadiBlinnMode3Camera();
    ~DadiBlinnMode3Camera() override {}

    void Update(const bVector3& target, const bVector3& position, const bVector2& s);

    void GetPosition(bVector3* p) override { *p = v3Position; }
    void GetTarget(bVector3* p) override { *p = v3Target; }
    void UpdateMatrix() override {}
    bMatrix4x4* GetCameraMatrix() override { return &W2C; }
};

class Dadi2PointCamera : public DadiCamera {
public:
    bVector3 Position;
    bVector3 Target;
    unsigned short Rotation = 0;   // roll about the line of sight

    Dadi2PointCamera();
    ~Dadi2PointCamera() override {}

    void SetPosition(bVector3* p) { Position = *p; }
    void SetTarget(bVector3* p) { Target = *p; }
    void GetPosition(bVector3* p) override { *p = Position; }
    void GetTarget(bVector3* p) override { *p = Target; }
    void UpdateMatrix() override;
    bMatrix4x4* GetCameraMatrix() override { return nullptr; }
};

// A camera driven by animated camera data and the holding camera: C2W's
// rows are the camera axes, its translation row the position in those axes.
class DadiMatrixCamera : public DadiCamera {
public:
    bMatrix4x4 C2W;

    // Null gives the identity.
    explicit DadiMatrixCamera(bMatrix4x4* m = nullptr);
    ~DadiMatrixCamera() override {}

    void SetCameraMatrix(bMatrix4x4* m) { C2W = *m; }
    void GetPosition(bVector3* p) override;
    void GetTarget(bVector3* p) override { *p = bVector3(0.0f, 0.0f, 0.0f); }
    void UpdateMatrix() override;
    bMatrix4x4* GetCameraMatrix() override { return &C2W; }
};
