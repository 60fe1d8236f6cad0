// The people renderer: every person of the frame (skaters, goalies, the
// referee and the coaches) drawn as skinned meshes on the vector unit with
// their heads, expressions, team textures, ice reflections and equipment;
// and the assets it draws with: the start-up loads, the per-match team
// textures and the per-player texture slots.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"
#include "Global/src/jerseys/JerseyLoader.h"

class DadiTexture;
class HeadExpression;
class Inventory;
class PolySkel;
class tDrawableBiped;
class tEvent;
class tEventHandlerNode;

// One player's texture slot: his face and his jersey back.
struct cDynamicTex {
    static constexpr int32_t FREE = -2;
    static constexpr uint32_t NO_UID = 0xFFFFFFFFu;

    DadiTexture* pbTEX = nullptr;  // the jersey back
    DadiTexture* pfTEX = nullptr;  // the face
    PolySkel* pHead = nullptr;     // head mesh; not set by the slots
    int32_t bfID = FREE;           // slot number
    uint32_t nDrawableUID = NO_UID;  // the look it was resolved for
    char bName[32] = {};           // "FakeBack%d.tga"
};

class tHumanPSX {
public:
    static constexpr int MAX_BIPEDS_TO_DRAW = 15;
    static constexpr int NUM_LODS = 5;
    static constexpr int NUM_DYNAMIC_TEX = 46;  // 23 roster slots a side
    static constexpr int SLOTS_PER_SIDE = 23;

    tHumanPSX() = default;
    // Removes the event handler, forgets the default face and empties both
    // draw lists.
    virtual ~tHumanPSX();
    tHumanPSX(const tHumanPSX&) = delete;
    tHumanPSX& operator=(const tHumanPSX&) = delete;

    // ---- Assets (HumanAssets.cpp) ----
    // Registers the event handler and starts the asynchronous loads.
    void BeginFileLoad();
    // True while any load is outstanding.
    bool FileLoadStatus();
    // Binds models and textures once the loads are in.
    void FinishFileLoad();
    static int HumanEventHandler(void* object, tEvent* event);
    // Match set-up (null: every person of both sides) and arena clean-up.
    void SetupTeams(void* biped);
    void SetdownTeams();
    static void SetDownTeamsCLEANUP(TextureBuffer* buffer, JerseyAction action);
    void FirstResolveDynamicTex(tDrawableBiped* biped);
    cDynamicTex* ResolveCrtDynamicTex(tDrawableBiped* biped);
    void addtojbacks(DadiTexture* companion, int player);
    // Side 0, 1, or -1 for both.
    void InvalidatePlayerTextures(int side);
    void ReloadFEPlayer();
    static void InitializeGameElements();
    static void DestroyGameElements();
    void LoadAllHeads();
    // The n-th (from 0) skinned mesh of that name (any case), or null.
    static PolySkel* GetGeoObject(Inventory* inventory, const char* name, int n);

    // ---- Drawing (HumanPSX.cpp) ----
    void DrawStart();
    void QueueForDrawing(tDrawableBiped* biped);
    void Draw();
    void DrawEnd();
    void EmptyHumanDrawList();
    void BuildAllLODs();
    void drawPlayer(tDrawableBiped* biped, int level);
    void drawGoalie(tDrawableBiped* biped, int level);
    void drawRef(tDrawableBiped* biped, int level);
    void drawCoach(tDrawableBiped* biped, int level);
    void drawPlayerHead(tDrawableBiped* biped, bMatrix4x4* world, int level);
    void drawRefHead(tDrawableBiped* biped);
    void drawCoachHead(tDrawableBiped* biped);
    bool GetHeadExpression(tDrawableBiped* biped, HeadExpression*& expression, float& weight);
    void drawPlayerUpdateDynamicTexture(tDrawableBiped* biped, int level);

    // ---- Equipment (HumanProps.cpp) ----
    void DrawProps();
    void drawEquipGeo();

    uint32_t numFileRequests = 0;
    bPList<tDrawableBiped> hDrawList;
    bPList<tDrawableBiped> helmetDrawList;
    cDynamicTex pHumanDynamicTex[NUM_DYNAMIC_TEX];
    cDynamicTex* pCrtDynamicTex = nullptr;
    tEventHandlerNode* humanEventHandler = nullptr;
    // Frames drawn (calls of Draw), for the run's statistics.
    int m_nDraws = 0;

    static bool bHumanREFLOADED;

private:
    // The texture slot whose bfID is that slot number, or null.
    cDynamicTex* FindSlot(int number);
};

extern tHumanPSX Human;

// ---- Frame bookkeeping, shared by the body and equipment passes ----
struct FrameInf {
    cDynamicTex* cdTEX;
    int32_t iLODs;
};
extern int num2draw;
extern FrameInf FrameInformation[tHumanPSX::MAX_BIPEDS_TO_DRAW];
extern tDrawableBiped* OrderBip[tHumanPSX::NUM_LODS][tHumanPSX::MAX_BIPEDS_TO_DRAW];
extern int frameIndex[tHumanPSX::NUM_LODS][tHumanPSX::MAX_BIPEDS_TO_DRAW];
extern int numOrder[tHumanPSX::NUM_LODS];
// Bipeds that could not be queued this frame because the tables were full.
extern int numDroppedBipeds;

extern bool bHumansInitialized;
// The caller set the camera up itself (the front end's model view).
extern bool SKIP_CAMERA;
extern tDrawableBiped* refBip;
extern int headPSXExpressionTweak;     // -1: none
extern float headPSXExpressionWeight;
extern int nForce;                     // -1: none
extern int gReflectionsEnabled;
extern bool bPolySkel;                 // benches after the players when set

// Assets the drawing needs beyond the holders.
extern DadiTexture* pDefaultFaceTexture;
extern DadiTexture* pTexLowResFace;
extern DadiTexture* rollerbladeTEX;
extern struct geomSOLID* helmetLOW_SOLID;
