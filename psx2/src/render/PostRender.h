// The post-render batcher: small see-through things drawn after all solid
// geometry (effect particles, flares, glass shards, player indicators,
// trails) are added as world-space quads and strip points, sorted into
// clusters by texture and blend mode, and drawn once a frame with the solid
// geometry program. Two batches alternate: the one drawn in frame N is read
// in place by the vector unit during frame N + 1, so it is refilled only in
// frame N + 2.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class DadiTexture;
struct _DATA16;

// One batch: per-cluster arrays, laid out like a rigid-model object with
// the register values added.
struct tGeomPostRender {
    // Clusters before it have been drawn this frame and take no more geometry.
    int32_t startCluster;
    int32_t numClusters;
    int32_t* numVerts;
    // POSTRENDER_FREE_CLUSTER marks a free cluster, null an untextured one.
    DadiTexture** arTEX;
    // A TEX0 word to use instead of the texture's own; 0 uses the texture's.
    uint64_t* psxTEX;
    int32_t* type;          // blend mode last set
    uint64_t* regAlpha;     // ALPHA_1
    uint64_t* regTest;      // TEST_1
    int32_t* regFBA;        // FBA_1 (0 or 1)
    // Per cluster, 16-byte vertices: position (x, y, z, then a word whose
    // bit 15 stops a triangle at this vertex) and texture-and-colour (u, v
    // and q as floats carrying red, green and blue in their low 8 bits,
    // then alpha, 128 being opaque).
    _DATA16** xyzwP;
    _DATA16** stqrgbaP;
    tGeomPostRender* next;
};

DadiTexture* const POSTRENDER_FREE_CLUSTER = reinterpret_cast<DadiTexture*>(static_cast<uintptr_t>(65535));
constexpr int POSTRENDER_CLUSTERS = 54;
constexpr int POSTRENDER_CAPACITY = 200;
// Quads stop here; strip points may use the rest of the capacity.
constexpr int POSTRENDER_QUAD_LIMIT = 192;
constexpr uint64_t POSTRENDER_DEFAULT_ALPHA = 0x44;
// Alpha test on, pass at alpha >= 0x7F, failing pixels keep the depth;
// depth test on, greater or equal.
constexpr uint64_t POSTRENDER_DEFAULT_TEST = 0x517FB;

// The ALPHA_1 value of a blend mode: 1 and 2 additive, 3 destination plus
// source, 4 darkening, 5 subtractive, 6 opaque, 8 destination by source
// alpha plus source, anything else normal blending.
uint64_t GetAlphaCode(int mode);

// A batch of `clusters` clusters of `capacity` vertices, every cluster
// untextured with `capacity` vertices counted.
tGeomPostRender* BuildGeoPostRender(int clusters, int capacity);
// Draws the batch's clusters from its startCluster with the solid program,
// m being the local-to-world matrix.
void RenderPostRenderInPlace(tGeomPostRender* batch, float (*m)[4]);

class postRender {
public:
    // The two batches, all clusters free; the first one fills.
    postRender();
    ~postRender();
    postRender(const postRender&) = delete;
    postRender& operator=(const postRender&) = delete;

    // Exhaustion (no cluster left) makes these and every add do nothing
    // until EndFrame.
    void setTexture(DadiTexture* t);
    // 1 with a cluster of that texture and blend mode current, else 0.
    int setTextureAndAlpha(DadiTexture* t, int mode);
    void setAlpha(int mode);
    void setTest(int value);

    // Corners round the quad, their texture coordinates, 0xAARRGGBB; a quad
    // whose first edge is longer than divTrigger is split into cells when
    // subdivide is non-zero.
    void addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, bVector2* uv0, bVector2* uv1,
                      bVector2* uv2, bVector2* uv3, unsigned int colour, int subdivide);
    // Untextured and never split.
    void addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, unsigned int colour);
    // Red, green, blue, alpha as ints; split when long.
    void addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, bVector2* uv0, bVector2* uv1,
                      bVector2* uv2, bVector2* uv3, int* rgba);
    // The same as floats (0-255 scale).
    void addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, bVector2* uv0, bVector2* uv1,
                      bVector2* uv2, bVector2* uv3, float r, float g, float b, float a);
    // One point of a triangle strip; `first` starts a new strip, whose first
    // two points draw nothing.
    void newAddTriStripPoint(bVector3* position, bVector2* uv, int* rgba, bool first);

    // Draws what the filling batch gathered since the last drawAll; later
    // geometry of the frame goes into clusters after those drawn.
    void drawAll(bMatrix4x4& m);
    // Switches batches and empties the one that now fills.
    void EndFrame();

private:
    void addQuad(bVector3* c[4], const bVector2* uv[4], unsigned int colour);
    bool roomForMore();
    void buildsub(bVector3* c[4], const bVector2* uv[4], unsigned int colour);
    void appendVertex(const bVector3& position, float u, float v, unsigned int colour, bool noDrawing);
};

extern postRender* pPostR;
extern tGeomPostRender* postDATAdb[2];
extern tGeomPostRender* postDATAp;
extern int currentCluster;
extern float divTrigger;
extern float fDivFullGeo;
extern float fDivGame;
extern unsigned int Col;
