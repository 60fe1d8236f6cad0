// The arena's strip data split into its seven subsets, one reusable packet
// chain per subset called from the frame's display list, and the camera
// cubes that make geometry near the camera see-through or remove it.
#pragma once

#include <cstdint>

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

class StadiumGeoManager {
public:
    virtual ~StadiumGeoManager();

    void AttachToGeoStripStruct(geoStripStruct* gsp);
    void DetachFromGeoStripStruct();
    void FindAllSubsets();
    void SetTexturesToClamp();
    void PushGlassIntoGlassHandler();
    void InitializeCameraCubes();
    // False when the pair already was in the requested state.
    bool ToggleCameraCube(bool bTurnOn, TwoCubes* pCube);
    void CullSubSet(stadiumSubSet* pSubSet, bool bTurnOn, TwoCubes* pCube);
    void RebuildDMAPacketsIfNeeded();
    // Returns the address after the chain.
    void* BuildTriGeomDMAPacket(stadiumSubSet* pSubSet, void* pDisplayBuffer);

    void RenderStadiumGeometry(bool bDrawRoof);
    void RenderReflectedStadiumGeometry();
    void RenderTransparentGeometry(bool bDrawRoof);
    void RenderGlassPasses();
    void TweakCurrentCube() {}

    geoStripStruct* m_pGSP = nullptr;
    int m_nCountTriGeomInBytes = 0;
    gentriDef* m_pPacketBuffer = nullptr;
    bool m_bRebuildDMAPackets = false;
};

extern StadiumGeoManager stadiumGeoManager;

// Bytes the chains of a strip file need.
int countTriGeom(geoStripStruct* gsp);
