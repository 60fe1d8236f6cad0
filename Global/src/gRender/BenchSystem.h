// The bench scenery: beside the rink each side's nine seated players and its
// coach standing behind them. They are not animated people but rigid
// strip-geometry figures placed by fixed matrices and dressed each frame with
// the side's textures. Loaded with the match, drawn by the people renderer
// within its player pass.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

struct geoStripStruct;
class DadiTexture;

// One loaded figure. The part indices name the material of that name ("face",
// "gloves", ...), -1 when the figure has none.
struct benchGeo {
    geoStripStruct* pGeometry = nullptr;  // owned; texList holds one entry per material
    int8_t nFace = -1, nGloves = -1, nStick = -1, nJersey = -1, nSkates = -1, nHelmet = -1;
    char invName[16] = "";
};

// One placed figure.
struct tBenchObject {
    int nRosterID = 1;
    int nTeam = 0;  // the side, 0 or 1
    benchGeo* pBenchGeo = nullptr;
    bMatrix4x4 WorldMatrix{};  // arena coordinates, metres
};

class BenchSystem {
public:
    // Loads the six figures and places them; with the match.
    static void Initialize();
    static void Destroy();
    // The figures are scenery: nothing of them moves, so the match's
    // per-frame hooks have nothing to do.
    static void Think() {}
    static void UpdateAnimLogic(float) {}
    // A side's figures out of the picture and back, around cinematics;
    // anything but side 0 or 1 is ignored.
    static void HideBenchPlayers(int side);
    static void ShowBenchPlayers(int side);
    // Both benches into the frame, beside the players.
    static void RenderBenches();
};

// The four seated figures, the coach and the one low-detail seated figure.
extern benchGeo benchGeometry[4];
extern benchGeo coachGeometry;
extern benchGeo lowBenchGeometry;
constexpr int BENCH_SEATS = 9;
extern tBenchObject benchSet[2][BENCH_SEATS];
extern tBenchObject coachSet[2];
// One flag a side, both set by Initialize.
extern unsigned char bBenchVisible[2];
extern unsigned char bBenchInitialized;
extern int nBenchCount;           // seated figures drawn per side
extern float benchPlayerRadius;   // of the sphere tested against the view
extern float ambMulOverride[3];   // the ambient multiplier of every figure

// The placements: seats of side 0 down the -y half, side 1 up the +y half,
// each coach behind his bench, all turned to face the ice.
void RebuildBenchPositions();

// The platform steps.
// False (nothing kept, pGeometry null) when the figure file is missing or
// damaged.
bool PlatLoadBenchPlayer(const char* szFilename, benchGeo* pBenchGeo);
void PlatReleaseBenchPlayer(benchGeo* pGeo);
// The six part indices from the figure's material names: the first material
// of each name, compared without regard to case; -1 when there is none.
void FindBenchParts(benchGeo* pGeo);
// Parts the figure has get the texture given (possibly null); the others
// keep what they had.
void PlatSetAllTexturesOnGeo(benchGeo* pGeo, DadiTexture* pFaceTex, DadiTexture* pGloveTex, DadiTexture* pStickTex,
                             DadiTexture* pJerseyTex, DadiTexture* pSkateTex, DadiTexture* pHelmetTex);
void PlatRenderBenchBegin();
void PlatRenderBenchPlayer(benchGeo* pGeo, bMatrix4x4& matWorld);
void PlatRenderBenchEnd();
// Draws the strips whose material has a texture; a texture goes out only
// when it changes between consecutive drawn strips.
void RenderBenchGeo(geoStripStruct* gsp);
