// The people renderer's asset holders: the skater, goalie and referee
// meshes, equipment models and the textures in use for the person being
// drawn. The renderer fills them as it loads and binds teams; the dressing
// rules read the textures.
#pragma once

class DadiTexture;
class Inventory;
class PolySkel;
class tHumanPSX;
struct geomSOLID;
struct tFEPlayer;

class cHumanBASE {
public:
    virtual ~cHumanBASE() {}

    geomSOLID* pLGLOVE_PROP = nullptr;  // rigid gloves
    geomSOLID* pRGLOVE_PROP = nullptr;
    PolySkel* pLGLOVE = nullptr;        // skinned gloves in use
    PolySkel* pRGLOVE = nullptr;
    geomSOLID* pHELMET = nullptr;
    geomSOLID* pSTICK = nullptr;
    PolySkel* pSHOULD = nullptr;
    geomSOLID* pGMASK = nullptr;
    geomSOLID* pLGPAD = nullptr;
    geomSOLID* pRGPAD = nullptr;
};

class cHumanPlayer : public cHumanBASE {
public:
    PolySkel* pOriginalPolySkel[5] = {};
    PolySkel* pPlayerPolySkel[5] = {};  // by detail level: 1 low, 2 medium, 3 full
    PolySkel* pLGLOVES[1] = {};  // skinned gloves by model number
    PolySkel* pRGLOVES[1] = {};
    geomSOLID* pHELMETS[2] = {};
    geomSOLID* pSTICKS[4] = {};
    DadiTexture* pHomeTexture = nullptr;  // this frame's jersey textures of the sides
    DadiTexture* pAwayTexture = nullptr;
    DadiTexture* pMOUTH_TEX_P = nullptr;
    DadiTexture* pTEETH_TEX_P = nullptr;
    DadiTexture* pSHIRT_TEX_P = nullptr;
    DadiTexture* pARMS_TEX_P = nullptr;
    // Tables by equipment texture number, each followed by the one in use.
    DadiTexture* pVISOR_TEXTURES_P[4] = {};
    DadiTexture* pVISOR_TEX_P = nullptr;
    DadiTexture* pHAND_TEXTURES_P[4] = {};
    DadiTexture* pHAND_TEX_P = nullptr;
    DadiTexture* pHELMET_TEXTURES_P[20] = {};
    DadiTexture* pHELMET_TEX_P = nullptr;
    DadiTexture* pHELMET_TEX_PH = nullptr;
    DadiTexture* pHELMET_TEX_PA = nullptr;
    DadiTexture* pGLOVE_TEX_PH = nullptr;  // the sides' glove textures
    DadiTexture* pGLOVE_TEX_PA = nullptr;
    DadiTexture* pSTICK_TEXTURES_P[18] = {};
    DadiTexture* pSTICK_TEX_P = nullptr;
    DadiTexture* pGLOVE_TEXTURES_P[23] = {};
    DadiTexture* pGLOVE_TEX_P = nullptr;
    DadiTexture* pSKATE_TEXTURES_P[25] = {};
    DadiTexture* pSKATE_TEX_P = nullptr;  // every skater's and goalie's skates
    DadiTexture* pSHOULD_TEXTURES_P[25] = {};
    DadiTexture* pSHOULD_TEX_P = nullptr;
};

class cHumanGoalie : public cHumanBASE {
public:
    PolySkel* pOriginalPolySkel[5] = {};
    PolySkel* pGoaliePolySkel[5] = {};  // slot 3 the goalie body
    geomSOLID* pGMASKS[3] = {};
    geomSOLID* pSTICKS[1] = {};
    geomSOLID* pLGPADS[1] = {};
    geomSOLID* pRGPADS[1] = {};
    DadiTexture* pHome_bladeTexture = nullptr;
    DadiTexture* pAway_bladeTexture = nullptr;
    DadiTexture* pHome_shaftTexture = nullptr;
    DadiTexture* pAway_shaftTexture = nullptr;
    DadiTexture* pHome_maskTexture = nullptr;
    DadiTexture* pAway_maskTexture = nullptr;
    DadiTexture* pHome_padTexture = nullptr;
    DadiTexture* pAway_padTexture = nullptr;
    DadiTexture* pHome_blockerTexture = nullptr;
    DadiTexture* pAway_blockerTexture = nullptr;
    DadiTexture* pHome_trapperTexture = nullptr;
    DadiTexture* pAway_trapperTexture = nullptr;
    // The textures in use for the goalie being drawn.
    DadiTexture* pSTICK0_TEX_G = nullptr;  // blade
    DadiTexture* pSTICK1_TEX_G = nullptr;  // shaft
    DadiTexture* pGLOVE0_TEX_G = nullptr;  // blocker
    DadiTexture* pGLOVE1_TEX_G = nullptr;  // trapper
    DadiTexture* pMASK_TEX_G = nullptr;
    DadiTexture* pPAD_TEX_G = nullptr;
    DadiTexture* pSKATE_TEX_G = nullptr;
};

class cHumanRef : public cHumanBASE {
public:
    PolySkel* pRefPolySkel[1] = {};  // the referee's and the coaches' body
    void* pHead = nullptr;           // the referee's face geometry item
    DadiTexture* pJERSEY_TEX_R = nullptr;
    DadiTexture* pFACE_TEX_R = nullptr;
    DadiTexture* pMOUTH_TEX_R = nullptr;
    DadiTexture* pTEETH_TEX_R = nullptr;
    DadiTexture* pHAND_TEX_R = nullptr;
    DadiTexture* pHELMET_TEX_R = nullptr;
    DadiTexture* pSKATE_TEX_R = nullptr;
    Inventory* pRefGeoInv = nullptr;  // "refgeo"
    Inventory* pRefTexInv = nullptr;  // "reftex"
};

extern cHumanPlayer HumanPLAYER;
extern cHumanGoalie HumanGOALIE;
extern cHumanRef HumanREF;

// The jersey-back list: the low-resolution companion of each jersey-back
// texture and the player (record uid) it was made for. An empty entry has
// no companion and player -1. The companions are removed at the arena's
// clean-up.
constexpr int NUM_JBACK_MIPMAPS = 30;
extern DadiTexture* jbackmipmaps[NUM_JBACK_MIPMAPS];
extern int jbackroster[NUM_JBACK_MIPMAPS];

// The fixed records whose names key the referee's and the coaches' face
// items: the referee (uid 65535, "ref" "ref") and the coaches of sides 0 and
// 1 (uids 65534 and 65533, named at each match set-up).
extern tFEPlayer HumanRefRecord;
extern tFEPlayer HumanCoachRecord[2];

// A face texture: the low-resolution face while the render options ask for
// it; otherwise the face item of that hash (asked for on behalf of the
// owner, who may be null), or the default face while it is not in.
DadiTexture* HumanFaceTexture(tFEPlayer* owner, unsigned hash);

// The files the renderer loads at start-up, in load order.
struct HumanAssetFile {
    const char* file;
    const char* inventory;
    bool atOnce;  // read at once, 64-byte aligned; otherwise in the background
};
constexpr int NUM_HUMAN_ASSET_FILES = 16;
extern const HumanAssetFile kHumanAssetFiles[NUM_HUMAN_ASSET_FILES];

// The renderer's event handler goes with the renderer; the event manager
// may have been replaced meanwhile, in which case the handler went with it.
void RemoveHumanEventHandler(tHumanPSX& human);
