// The arena's glass panes: wobbling when a player hits the boards, broken
// out and restored by effects and replays, and the shimmer pass over them.
//
// The panes are found in the glass subset's triangles: each vertical edge
// of a glass triangle is a bar; the bars are sorted round the rink, paired
// into panes (a pane's first bar has 16 in `kind`, its twin 32) and linked
// to their mirror image under the ice. A pane number is an index into
// `sortedbars`.
#pragma once

#include "bWare/inc/bVector.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/stadium/StadiumVertex.h"

class DadiTexture;

// A bar: one vertical edge of a glass triangle.
struct vert {
    bVector3 normal = bVector3(0.0f, 0.0f, 0.0f);   // unit normal of the triangle
    bVector2 normalV2 = bVector2(0.0f, 0.0f);       // its x and y, normalised in the plane
    triDef* top = nullptr;          // the edge's upper vertex
    triDef* bottom = nullptr;
    VertexDataNew* topVD = nullptr;
    VertexDataNew* bottomVD = nullptr;
    gentriDef* topRGBA = nullptr;   // their entries in the shimmer streams
    gentriDef* bottomRGBA = nullptr;
    gentriDef* topSTQ = nullptr;
    gentriDef* bottomSTQ = nullptr;
    triDef* other = nullptr;        // the triangle's third vertex
    triDef* begin = nullptr;        // the triangle's first vertex in the strip
    vert* twin = nullptr;           // the other bar of the pane
    vert* othertwin = nullptr;      // the neighbouring pane's bar on the same post
    vert* ref = nullptr;            // the first bar of the mirror image
    unsigned short bangle = 0;      // angle of `bottom` round the rink centre
    int kind = 0;                   // 1, 2 or 4: which edge; +16 first bar, +32 twin
    int broke = 0;
};

constexpr int BAR_EDGE_01 = 1;
constexpr int BAR_EDGE_02 = 2;
constexpr int BAR_EDGE_12 = 4;
constexpr int BAR_PANE_FIRST = 16;
constexpr int BAR_PANE_TWIN = 32;
constexpr int MAX_GLASS_BARS = 1200;

// A pane as GetPane hands it back: its first bar's top and bottom, its
// twin's top and bottom, and the bar's index.
struct pane {
    triDef* A;
    triDef* B;
    triDef* C;
    triDef* D;
    int index;
};

// The sorted bars above the ice and under it, and their counts.
extern vert* sortedbars;
extern vert* sortedbarsREF;
extern int numbars;
extern int numbarsREF;
// The shimmer streams (one quadword per glass vertex, in subset order) and
// the shimmer chain.
extern gentriDef* pRGBAStream;
extern gentriDef* pSTQStream;
extern gentriDef* m_pDB;
extern DadiTexture* reflectTex;

// The wobble: the hit pane (-1 when none), its strength, the clock
// (seconds) both wobble calls advance, and the strength's cap.
extern int Wobbler;
extern float WobblerI;
extern float fWobbleClock;
extern float fIntensityMax;

extern float fScaleX, fScaleY, fUVScaleX, fUVScaleY;
extern int bUpdateGlassTransparency;
// Panes whose top lies beyond x = +-glassXLimit cannot be picked.
extern float glassXLimit;

void initBars();
void PushGlassIntoGlassModule(stadiumSubSet& glass);
void sortbars();
void closeBars();
// The pane at rink position (x, y), or -1.
int GetPane(float x, float y, pane* out);
int Stadium_GetGlassBreakInfo(bVector3* pos, bVector3* unused);
void MakeOrBreakPane(int index, int broken);
void Stadium_WobbleGlassPane(long index, float force);
void Stadium_ResetGlass();
void UpdateGlass(float dt);
void KeepWobblin(float dt);
void RecalculateGlassTransparency();
void RenderGlassSecondPass();
