// The arena's strip data split into its seven subsets, one reusable packet
// chain per subset called from the frame's display list, and the camera
// cubes that make geometry near the camera see-through or remove it.
#pragma once

#include <cstdint>

#include "psx2/src/stadium/StadiumVertex.h"

struct geoStripStruct;
// One quadword of a packet chain.
struct alignas(16) gentriDef {
    uint32_t w[4];
};

// The subset being collected while the strip data is walked.
enum eSubSetState : int {
    ES_SOLID_GEOMETRY = 0,
    ES_REFLECT_GEOMETRY = 1,
    ES_ROOF_GEOMETRY = 2,
    ES_TRANS_GEOM = 3,
    ES_GLASS_GEOM = 4,
    ES_ICE_GEOM = 5,
    ES_ROOF_AND_TRANS_GEOM = 6,
};

struct stadiumSubSet {
    int m_nStripCount;
    float* m_pData;           // the first strip's material header; null when absent
    float* m_pRGBAStream;
    float* m_pSTQStream;
    gentriDef* m_pDMAPacket;  // the subset's chain inside the packet buffer
    char m_szName[32];
};

extern stadiumSubSet stadiumGeo;
extern stadiumSubSet reflectGeo;
extern stadiumSubSet roofGeo;
extern stadiumSubSet stadiumTransGeo;
extern stadiumSubSet glassTransGeo;
extern stadiumSubSet iceGeo;
extern stadiumSubSet roofTransGeo;

// A camera-cube pair, metres in arena coordinates.
struct TwoCubes {
    float transMINX, transMAXX, transMINY, transMAXY, transMINZ, transMAXZ;  // see-through box
    float delMINX, delMAXX, delMINY, delMAXY, delMINZ, delMAXZ;              // removal box
    unsigned char currState;                                                 // 1 while on
};

struct camcubes {
    unsigned char state;  // 1 while culling is active in live play
    TwoCubes* tcp;        // the current gameplay pair
    TwoCubes rafterCubes, sideCubes, iceCubes, skillsiceCubes, overheadCubes, skillsoverheadCubes;
};
extern camcubes CameraCubes;

// Fills a pair's see-through and removal boxes (min x, max x, min y, max y,
// min z, max z each) and leaves it switched off.
void SetCubes(TwoCubes& c, const float see[6], const float remove[6]);

// The pairs that have been switched on and applied, in the first free slot;
// null slots are free.
constexpr int MAX_CUBES_ON = 10;
extern TwoCubes* pListOfCubes[MAX_CUBES_ON];

// Alpha words of an arena vertex: opaque (alpha 128) as loaded, and
// see-through (alpha 64) inside a pair's see-through box.
constexpr uint32_t STAD_ALPHA_OPAQUE = VERTEX_ALPHA_OPAQUE;
constexpr uint32_t STAD_ALPHA_SEE_THROUGH = 0x3F800040u;
// The most vertices one strip block carries: its unpack counts quadwords in
// a byte. A longer strip goes out as several blocks that share two vertices.
constexpr int STAD_MAX_BLOCK_VERTS = 85;

class StadiumGeoManager {
public:
    virtual ~StadiumGeoManager();

    // Takes the geometry and a packet buffer sized for its chains; the
    // chains are built before the next drawing.
    void AttachToGeoStripStruct(geoStripStruct* gsp);
    // Frees the packet buffer once the graphics path no longer reads it.
    void DetachFromGeoStripStruct();
    // Splits the strip data into the seven subsets by the flags of the
    // strip after each material header; the data must be ordered solid,
    // reflected, roof, transparent, glass, ice, transparent roof.
    void FindAllSubsets();
    // Clamps the texture of every material group whose coordinates all lie
    // within -0.03 to 1.03.
    void SetTexturesToClamp();
    void PushGlassIntoGlassHandler();
    void InitializeCameraCubes();
    // Switches a pair on or off and applies it to every subset. False when
    // the pair already was in the requested state.
    bool ToggleCameraCube(bool bTurnOn, TwoCubes* pCube);
    // On: vertices inside the see-through box get alpha 64, the others
    // their loaded alpha; a strip whose vertices all lie in the removal box
    // or above 4.5 m is marked culled. Off: everything as loaded. The ice is
    // never culled.
    void CullSubSet(stadiumSubSet* pSubSet, bool bTurnOn, TwoCubes* pCube);
    // Rebuilds every chain when asked to, after the graphics path is idle.
    void RebuildDMAPacketsIfNeeded();
    // Writes the subset's chain (null: stadiumGeo) at pDisplayBuffer and
    // returns the address after it. A buffer other than the manager's must
    // hold countTriGeom bytes plus a texture block.
    void* BuildTriGeomDMAPacket(stadiumSubSet* pSubSet, void* pDisplayBuffer);

    // The passes call the chains from the display list being built.
    void RenderStadiumGeometry(bool bDrawRoof);
    void RenderReflectedStadiumGeometry();
    void RenderTransparentGeometry(bool bDrawRoof);
    void RenderGlassPasses();
    void TweakCurrentCube() {}

    // The alpha-test reference of the transparent and glass drawing.
    static int translev;
    // The glass passes: the panes up to alpha 64, the shimmer, the panes
    // from alpha 64 up; the third pass's alpha test is built from nMode
    // (method), nVLue (reference) and nKEEP (what failing pixels write).
    static int bDrawGlass;
    static int bDrawGlassSecondPass;
    static int bDrawGlassThirdPass;
    static int nMode;
    static int nVLue;
    static int nKEEP;

    geoStripStruct* m_pGSP = nullptr;
    int m_nCountTriGeomInBytes = 0;
    gentriDef* m_pPacketBuffer = nullptr;
    bool m_bRebuildDMAPackets = false;
};

extern StadiumGeoManager stadiumGeoManager;

// Bytes the chains of a strip file need: a RET, every strip block and a
// texture block per change of material between consecutive strips.
int countTriGeom(geoStripStruct* gsp);
