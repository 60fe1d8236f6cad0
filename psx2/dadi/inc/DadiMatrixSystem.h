// The render library's transform state: the world, view and projection
// transforms, their products that the renderers read, the clip transforms of
// the clipping vector-unit programs, the world-space frustum planes used to
// cull objects and a small matrix stack for the front end's renderer.
//
// Matrices are used with row vectors (p' = p x M, translation in row 3), and
// A x B applies A first. All the state is static: there is one transform
// state for the whole program.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAtom.h"
#include "psx2/dadi/inc/libvu0.h"

enum _ARESTRANSFORMSTATETYPE {
    ARESTRANSFORMSTATE_WORLD = 1,
    ARESTRANSFORMSTATE_VIEW = 2,
    ARESTRANSFORMSTATE_PROJECTION = 3,
};

// One quadword of a packet for the DMA controller.
struct alignas(16) _DATA16 {
    uint32_t word[4];
};
static_assert(sizeof(_DATA16) == 16, "a packet quadword is 16 bytes");

class DadiMatrixSystem : public DadiAtom {
public:
    static constexpr int MATRIX_STACK_SIZE = 32;
    static constexpr int NUM_CLIP_PLANES = 5;

    static bMatrix4x4 arL2W;            // local to world (the object being drawn)
    static bMatrix4x4 arW2V;            // world to view (the camera)
    static bMatrix4x4 arV2S;            // view to screen (the projection)
    static bMatrix4x4 arL2V;            // arL2W x arW2V
    static bMatrix4x4 arL2S;            // arL2V x arV2S
    static bMatrix4x4 arW2S;            // arW2V x arV2S
    static bMatrix4x4 arCTM;            // what the renderers read: a copy of arL2S
    static bMatrix4x4 arV2innerClip;    // the screen window
    static bMatrix4x4 arV2outerClip;    // the whole drawing area
    static bMatrix4x4 arV2middleClip;
    static bMatrix4x4 arL2innerClip;    // arL2V x arV2innerClip
    static bMatrix4x4 arL2outerClip;    // arL2V x arV2outerClip
    // Right, left, bottom, top and near: (normal, d) in world space, a point
    // being inside when normal . p + d >= 0. There is no far plane.
    static bVector4 arClipFrustum[NUM_CLIP_PLANES];
    // Entry MS_SP is the current matrix; the front end and the skeleton code
    // read and write it directly.
    static bMatrix4x4 MS[MATRIX_STACK_SIZE];
    static int32_t MS_SP;

    // WORLD only stores arL2W (RebuildCTM combines it); VIEW and PROJECTION
    // also rebuild arW2S and the frustum planes. Other types do nothing.
    static void SetTransform(_ARESTRANSFORMSTATETYPE type, bMatrix4x4& m);
    static void RebuildCTM(int);
    // Call after RebuildCTM: it uses arL2V.
    static void RebuildCCM(int);
    // The caller writes the new top itself after pushing.
    static void PushMatrix();
    static void PopMatrix();
    static void BuildClipFrustum();

    // 1 when (p, 1) x m, with w made positive, lies inside the clip cube
    // (boundary included); out receives the clip coordinates when not null.
    static int ClipTest(bVector3* p, bMatrix4x4* m, bVector4* out);
    // 1 inside the first volume, 2 inside only the second, 4 outside both;
    // out receives the coordinates in the first volume.
    static int IsLocalClipped(float x, float y, float z, bMatrix4x4* first, bMatrix4x4* second,
                              bVector4* out);
    // The point's inner clip coordinates (w made positive).
    static void GetScreenCoordinates(float x, float y, float z, bVector4* out);
    // 1 when the point (the local origin for null) projects off the usable
    // screen or too near or too far; screen receives its whole-pixel position.
    static int IsLocalClipped(bVector3* p, bVector2* screen);
    static int IsSphereInFrustum(bVector3* c, float r);
    // r is the sideways margin, h the vertical one. Inline: the crowd asks
    // it of every spectator every frame.
    static int IsCylinderInFrustum(const bVector3* c, float r, float h)
    {
        // The side and near planes take the sideways margin, bottom and top
        // the vertical one.
        static constexpr int kSidePlanes[] = {0, 1, 4};
        static constexpr int kTopBottomPlanes[] = {2, 3};
        for (int n : kSidePlanes)
            if (FrustumPlaneDistance(arClipFrustum[n], *c) < -r)
                return 0;
        for (int n : kTopBottomPlanes)
            if (FrustumPlaneDistance(arClipFrustum[n], *c) < -h)
                return 0;
        return 1;
    }
    // normal . p + d, summed in this order wherever a plane is tested.
    static float FrustumPlaneDistance(const bVector4& plane, const bVector3& p)
    {
        return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
    }
    static int IsWithinNearPlane(bVector3* p, float margin);
};

namespace DADI {
extern DadiMatrixSystem MatrixSystem;
}

// arL2S as the vector-unit code reads it.
extern sceVu0FMATRIX local_screen;
// Chooses the scratchpad half for the next immediate packet.
extern int VU1frame;

extern float GlobAspectY;     // vertical projection scale
extern float gModelXRatio;    // parallel projection scales of the front-end models
extern float gModelYRatio;
extern int zmult;             // depth scale of immediate packets, in sixteenths

// The view-to-screen matrix, with the screen centre at (2048, 2048), and the
// file-local frustum projection of fov (the horizontal field of view). Also
// records scrz, nearz, farz, nearb and farb in the display device.
void arBuildProjectionMatrix(bMatrix4x4& m, unsigned short fov, float aspect, float scrz,
                             float nearz, float farz, float nearb, float farb);
// A view-to-clip matrix whose unit cube is a width x height pixel window
// around the screen centre, from nearW / (2 tan(fov / 2)) to the far depth.
// Reads the display device's projection values, so it follows
// arBuildProjectionMatrix.
void arBuildClipMatrix(bMatrix4x4& m, float width, float height, unsigned short fov, float nearW);
// The front end's parallel projection: depth nearz maps to nearb and farz
// to farb. Returns 0.
int arBuildParallelMatrix(bMatrix4x4& m, float, float, float nearz, float farz, float nearb,
                          float farb);
// A frame looking from position at target; row 3 is the position in the
// frame's own axes.
void bFillHeadingMatrix(bMatrix4x4& m, bVector3& position, bVector3& target, bVector3& up);

// Immediate packets in the scratchpad, alternating 4 KB halves so that one
// can be sent while the other is filled.
void arStartPacket(_DATA16** cursor);
// Appends a GIF packet of count vertices (RGBAQ, XYZF2), all in the first
// colour, projected through local_screen; returns the quadword after it.
_DATA16* arAddToPacket(float (*verts)[4], int (*colour)[4], int count, _DATA16* at, long giftag);
void arEndPacket(_DATA16* start, _DATA16* end);
void arSendPacket(_DATA16* start);
