/*
 * Draws the people of a frame. DrawStart fetches the jersey textures and empties the lists,
 * QueueForDrawing adds each person, Draw sorts them by detail level and renders them, and DrawEnd
 * restores the blend and test registers. For each person Draw sets the lights, picks his texture
 * slot and calls the routine for his type, which dresses the shared material table and passes body
 * and head to DrawMesh. Since that table and the texture holders are global, a person must be
 * dressed and drawn before the next one is dressed.
 */
#include "psx2/src/humanPSX/HumanPSX.h"

#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/BenchSystem.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "Global/src/lights/IndepLights.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/humanPSX/HumanProps.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

tHumanPSX Human;

int num2draw = 0;
// Indexed by the order of queueing, while OrderBip is grouped by level; frameIndex leads from a
// place in OrderBip back to the entry here.
FrameInf FrameInformation[tHumanPSX::MAX_BIPEDS_TO_DRAW];
tDrawableBiped* OrderBip[tHumanPSX::NUM_LODS][tHumanPSX::MAX_BIPEDS_TO_DRAW];
int frameIndex[tHumanPSX::NUM_LODS][tHumanPSX::MAX_BIPEDS_TO_DRAW];
int numOrder[tHumanPSX::NUM_LODS];
int numDroppedBipeds = 0;
bool bHumansInitialized = false;
bool SKIP_CAMERA = false;
tDrawableBiped* refBip = nullptr;
int headPSXExpressionTweak = -1;
float headPSXExpressionWeight = 0.0f;
int nForce = -1;
int gReflectionsEnabled = 1;
bool bPolySkel = false;

// DrawMesh calls this after every mesh it renders, so reflections, heads and equipment-screen
// gloves are reported as well as bodies.
void (*gBodyDrawObserver)(const tBodyDraw& draw) = nullptr;

namespace {

// The skinning program and the share of VU1 memory its double buffer takes;
// the rigid models that follow use the whole of it again.
constexpr int kPlayerBase = 114;
// The two halves of the double buffer start at the base and at base plus offset, so they end at
// 114 + 2 x 455 = 1024, the size of VU1 data memory in quadwords. The rigid pair fills the same
// memory: 0 + 2 x 512 = 1024. Change base and offset together.
constexpr int kPlayerOffset = 455;
constexpr int kRigidBase = 0;
constexpr int kRigidOffset = 512;

// Detail levels: the reflection is always drawn coarse, and the full model
// is the one every set-up loads.
constexpr int kLevelReflection = 1;
constexpr int kLevelFull = 3;
constexpr int kLevelEquipment = 4;
constexpr int kNumSkateTextures = 25;
constexpr unsigned kNumGloveTextures = 23;
constexpr unsigned kNumGloveModels = 1;
constexpr uint64_t kArenaHasNoIce = STADIUM_NO_ICE;

bool InFantasyArena()
{
    return g_FantasyHandler.m_bFantasyDescValid;
}

bool InEquipmentScreen()
{
    return pFEManager != nullptr && pFEManager->mInEquipmentScreen;
}

bool PropIsLoose(const tDrawableBiped* b, ePropType type)
{
    return HumanLooseProp(b, type) != nullptr;
}

void LightAtPelvis(tDrawableBiped* b)
{
    bVector3 pelvis = b->GetJointCentre(eBJI_Pelvis);
    gLights.SetupPlayerLighting(&pelvis, 0);
}

// The world matrix seen in the ice: z of every row negated.
bMatrix4x4 Mirrored(const bMatrix4x4& m)
{
    // With the ice at z = 0, a point at height 2 lands at -2. Negating one axis also turns the
    // matrix from right- to left-handed or back, so triangles wind the other way.
    bMatrix4x4 r = m;
    r.m13 = -r.m13;
    r.m23 = -r.m23;
    r.m33 = -r.m33;
    r.m43 = -r.m43;
    return r;
}

// A reflection is worth drawing while either calf's image lies inside the
// screen window.
bool ReflectionInView(tDrawableBiped* b)
{
    // With SKIP_CAMERA set, the drawing code here does not refresh FinalClipIn, so there is no
    // current window to test against and the image counts as visible.
    if (SKIP_CAMERA)
        return true;
    for (eBipedJointIndex calf : {eBJI_L_Calf, eBJI_R_Calf}) {
        bVector3 p = b->GetJointCentre(calf);
        p.z = -p.z;
        if (DadiMatrixSystem::ClipTest(&p, &FinalClipIn, nullptr))
            return true;
    }
    return false;
}

void DrawMesh(tDrawableBiped* b, PolySkel* mesh, bMatrix4x4* world, bMatrix4x4* joints, float weight,
              PolySkelMorph* morph, int level, bool reflection, bool head)
{
    // The mesh is given the addresses of the matrices, so they have to stay valid for as long as
    // it uses them. Matrices and pose are set before each Render because one mesh serves many
    // people, and the same person twice when he is reflected.
    mesh->pWM = world;
    mesh->pJM = joints;
    mesh->SetPose(weight);
    mesh->Render(morph, level, reflection);
    if (gBodyDrawObserver != nullptr)
        gBodyDrawObserver(tBodyDraw{b, mesh, level, reflection, head, *world});
}

// The skates of a skater or goalie: roller blades in the roller rink,
// otherwise those of his skates record.
DadiTexture* SkateTexture(const tDrawableBiped* b)
{
    // Without a front end manager the arena counts as number 0. The range test has to come before
    // the flags are read.
    const unsigned arena = pFEManager != nullptr ? pFEManager->mArenaIndex : 0;
    if (arena < NUM_STADIUMS && (gStadiumFlags[arena] & kArenaHasNoIce) != 0)
        return rollerbladeTEX;
    const tFEEquipment* skates = HumanEquipmentRecord(b, eEQUIPMENT_SKATES);
    int n = skates != nullptr ? skates->gameTexture : 0;
    // A number past the end takes the last texture, so 30 becomes 24; a person without a record
    // gets texture 0.
    if (n >= kNumSkateTextures)
        n = kNumSkateTextures - 1;
    return HumanPLAYER.pSKATE_TEXTURES_P[n];
}

// A face item of the loaders by name, for the referee and the coaches.
DadiTexture* FaceTextureByName(const char* name)
{
    return HumanFaceTexture(nullptr, JerseyLoader::GetHash(name));
}

const char* kRefereeFace = "ref_ref";

} // namespace

// ---- Shared with the equipment pass -----------------------------------------

const tFEEquipment* HumanEquipmentRecord(const tDrawableBiped* biped, int piece)
{
    // Null covers both a missing database and a person without a roster entry; the callers here
    // then fall back to item 0.
    cDBEquipment* db = cDBEquipment::mDBEquipmentInstance;
    if (db == nullptr || biped->pRosterEntry == nullptr)
        return nullptr;
    return db->GetEquipment(biped->pRosterEntry->equipment[piece]);
}

tDrawableProp* HumanLooseProp(const tDrawableBiped* biped, ePropType type)
{
    // A prop counts as loose only while it exists and is visible. The drawing uses this to show
    // bare hands when a glove is off and hair when the helmet is off.
    tDrawableProp* prop = biped->pProps[type];
    return prop != nullptr && prop->bVisible ? prop : nullptr;
}

bMatrix4x4* HumanCurrentJoints(tDrawableBiped* biped)
{
    return biped->PhysicsMatrixBuffers[biped->nJointBufferIndexT1];
}

void HumanRefreshCamera()
{
    DadiCamera* camera = DadiDevice::pView != nullptr ? DadiDevice::pView->GetCamera() : nullptr;
    if (camera != nullptr)
        camera->SetNearWidth(1.0f);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
    // Taken after both rebuilds, so that clip tests use the current camera.
    FinalClip = DadiMatrixSystem::arL2outerClip;
    FinalClipIn = DadiMatrixSystem::arL2innerClip;
}

void HumanWriteGsRegister(int reg, uint64_t value)
{
    // Without a texture manager the write is dropped silently.
    if (pTextureManager != nullptr)
        pTextureManager->SendGSad(reg, value, underSJC != 0);
}

// ---- The frame ------------------------------------------------------------------

tHumanPSX::~tHumanPSX()
{
    RemoveHumanEventHandler(*this);
    pDefaultFaceTexture = nullptr;
    EmptyHumanDrawList();
}

void tHumanPSX::DrawStart()
{
    // Fetched again at every start, so a change of the low-resolution option takes effect with the
    // next frame.
    const BufferType jersey = RenderTweak::UseLowResJersey() ? bt_PlayerJerseyLR : bt_PlayerJersey;
    HumanPLAYER.pHomeTexture = jerseyLoader.GetTexture(0, jersey);
    HumanPLAYER.pAwayTexture = jerseyLoader.GetTexture(1, jersey);
    EmptyHumanDrawList();
    numDroppedBipeds = 0;
}

void tHumanPSX::DrawEnd()
{
    HumanWriteGsRegister(GS_ALPHA_1, HUMAN_ALPHA_NORMAL);
    HumanWriteGsRegister(GS_TEST_1, HUMAN_TEST_NORMAL);
}

void tHumanPSX::EmptyHumanDrawList()
{
    while (!hDrawList.IsEmpty())
        hDrawList.RemoveHead();
    while (!helmetDrawList.IsEmpty())
        helmetDrawList.RemoveHead();
    // Cleared together with the lists because it counts the entries of hDrawList.
    num2draw = 0;
}

void tHumanPSX::QueueForDrawing(tDrawableBiped* biped)
{
    if (biped == nullptr)
        return;
    if (!SKIP_CAMERA)
        HumanRefreshCamera();
    if (!bHumansInitialized)
        return;
    if (underSJC) {
        // A helmet knocked off is drawn where it lies even when its owner is
        // out of view.
        const bool fantasyPlayer = biped->pRosterEntry != nullptr && biped->pRosterEntry->fantasyPlayer != 0;
        if (PropIsLoose(biped, ebp_Helmet) && !fantasyPlayer)
            helmetDrawList.AddTail(biped);
        // Clipped people are left out only under underSJC; otherwise everyone offered is queued,
        // up to the limit.
        if (!SKIP_CAMERA && (biped->isClipped || biped->isNearPlaneClipped))
            return;
    }
    // The detail tables hold one frame's worth of people.
    if (num2draw >= MAX_BIPEDS_TO_DRAW) {
        ++numDroppedBipeds;
        return;
    }
    hDrawList.AddTail(biped);
    ++num2draw;
}

void tHumanPSX::BuildAllLODs()
{
    // The counts are cleared even when nobody is queued, or Draw would walk last frame's entries.
    for (int& n : numOrder)
        n = 0;
    if (num2draw == 0)
        return;
    int i = 0;
    for (bPNode* node = hDrawList.GetHead(); node != hDrawList.EndOfList() && i < MAX_BIPEDS_TO_DRAW;
         node = node->GetNext(), ++i) {
        tDrawableBiped* b = bPList<tDrawableBiped>::ObjectOf(node);
        int level;
        if (InEquipmentScreen()) {
            // The cases run from strongest to weakest: the equipment screen, then drawing without
            // underSJC, then fights, fullgeom, the fantasy arena and roster position 0, and last
            // the player's option. nForce replaces only that last choice.
            level = kLevelEquipment;
        } else if (!underSJC) {
            level = kLevelFull;
        } else if (tGame::ePlaySubState == PSS_FIGHT || fullgeom || InFantasyArena() ||
                   (b->pRosterEntry != nullptr && b->pRosterEntry->position == 0)) {
            level = kLevelFull;
        } else {
            switch (RenderTweak::GetPlayerModelLOD()) {
            case PM_LOW: level = 1; break;
            case PM_MEDIUM: level = 2; break;
            default: level = kLevelFull; break;
            }
            if (nForce != -1)
                level = nForce;
        }
        // Keeps the level a valid index into the tables below; an nForce of 7, for instance,
        // becomes 3.
        if (level < 0 || level >= NUM_LODS)
            level = kLevelFull;
        FrameInformation[i].iLODs = level;
        // If A, B and C are queued with levels 2, 3 and 2, then OrderBip[2] holds A and C with
        // frameIndex 0 and 2, and OrderBip[3] holds B with frameIndex 1.
        OrderBip[level][numOrder[level]] = b;
        frameIndex[level][numOrder[level]] = i;
        ++numOrder[level];
    }
}

void tHumanPSX::Draw()
{
    ++m_nDraws;
    if (!bHumansInitialized)
        return;
    if (!SKIP_CAMERA)
        HumanRefreshCamera();
    BuildAllLODs();
    // With bPolySkel clear the benches go out before the skinning program is set up; with it set
    // they go out after, but still ahead of the queued people.
    if (!bPolySkel)
        BenchSystem::RenderBenches();
    if (underSJC) {
        // Each call continues from CURdbP and returns the place where the next one goes on, so the
        // result must be stored back every time.
        CURdbP = LinkVU1Program(VU1_PLAYER, CURdbP);
        CURdbP = SetDBinplace(CURdbP, kPlayerBase, kPlayerOffset);
        // While FBA is 1 the GS sets the top alpha bit of every pixel it writes. It is put back to
        // 0 at the end of Draw so that later drawing keeps its own alpha.
        HumanWriteGsRegister(GS_FBA_1, 1);
    } else {
        LoadVU1Program(VU1_PLAYER);
        SetDB(kPlayerBase, kPlayerOffset);
    }
    if (bPolySkel)
        BenchSystem::RenderBenches();

    const bool queued = num2draw > 0;
    if (queued) {
        refBip = nullptr;
        for (int level = 0; level < NUM_LODS; ++level) {
            for (int k = 0; k < numOrder[level]; ++k) {
                tDrawableBiped* b = OrderBip[level][k];
                // Nothing places a person who has no world matrix yet.
                if (b->WorldMatrix == nullptr)
                    continue;
                LightAtPelvis(b);
                // Cleared for each person so that nobody inherits the slot of the one before.
                // Skaters and goalies for whom no slot can be resolved are not drawn; coaches and
                // referees need none.
                pCrtDynamicTex = nullptr;
                switch (b->ObjectType) {
                case SKATER:
                case GOALIE:
                    pCrtDynamicTex = ResolveCrtDynamicTex(b);
                    if (pCrtDynamicTex == nullptr)
                        break;
                    if (b->ObjectType == GOALIE)
                        drawGoalie(b, level);
                    else
                        drawPlayer(b, level);
                    break;
                case COACH: drawCoach(b, level); break;
                case REFEREE: drawRef(b, level); break;
                default: break;
                }
            }
        }
    }

    // The props are rigid models, so the buffer layout is switched after the last skinned person
    // and before DrawProps.
    if (underSJC)
        CURdbP = SetDBinplace(CURdbP, kRigidBase, kRigidOffset);
    else
        SetDB(kRigidBase, kRigidOffset);
    // Nobody's pelvis has set the lights in this case, so the props are lit as if they stood at
    // the origin.
    if (!queued) {
        bVector3 origin(0.0f, 0.0f, 0.0f);
        gLights.SetupPlayerLighting(&origin, 0);
    }
    DrawProps();
    RebuildLightsWithoutRotation();
    if (queued) {
        if (InEquipmentScreen())
            drawEquipGeo();
        if (HumanPLAYER.pPlayerPolySkel[kLevelFull] != nullptr)
            HumanPLAYER.pPlayerPolySkel[kLevelFull]->LastRender();
        if (HumanPLAYER.pSHOULD != nullptr)
            HumanPLAYER.pSHOULD->LastRender();
    }
    if (underSJC)
        HumanWriteGsRegister(GS_FBA_1, 0);
    // Only the count is reset; the lists keep their entries until DrawStart empties them, so
    // DrawStart has to open every frame.
    num2draw = 0;
}

// ---- People ---------------------------------------------------------------------

void tHumanPSX::drawPlayerUpdateDynamicTexture(tDrawableBiped* biped, int)
{
    // With no slot the table is left as it is, still holding the textures of whoever was dressed
    // last.
    if (pCrtDynamicTex == nullptr)
        return;
    // People on the bench lose skin and number textures, and a material without a texture draws
    // nothing.
    if (biped->bIsBenchGuy) {
        HumanMaterials::SetSkinTextures(nullptr);
        HumanMaterials::SetMaterialTexture(matNumbers, nullptr);
        for (signed char style : matNumberStyle)
            HumanMaterials::SetMaterialTexture(style, nullptr);
        return;
    }
    HumanMaterials::SetSkinTextures(pCrtDynamicTex->pfTEX);
    HumanMaterials::SetMaterialTexture(matNumbers, pCrtDynamicTex->pbTEX);
    for (signed char style : matNumberStyle)
        HumanMaterials::SetMaterialTexture(style, pCrtDynamicTex->pbTEX);
}

void tHumanPSX::drawPlayer(tDrawableBiped* b, int level)
{
    LightAtPelvis(b);
    bMatrix4x4* world = b->WorldMatrix;
    bMatrix4x4 mirror = Mirrored(*world);
    const bool gloveLoose = PropIsLoose(b, ebp_RightGlove) || PropIsLoose(b, ebp_LeftGlove);

    // The skates are chosen before the dressing binds them, so that a
    // character with skates of his own keeps them.
    HumanPLAYER.pSKATE_TEX_P = SkateTexture(b);
    drawPlayerUpdateDynamicTexture(b, level);
    HumanHelper::DrawPlayerUpdateStylesAndTextures(b, level);
    HumanHelper::DrawPlayerShowHandsNotGloves(gloveLoose, static_cast<signed char>(level));

    if (InFantasyArena()) {
        // The character goes into the shared holder, not a local variable, so it is also the model
        // on which Draw later calls LastRender.
        if (PolySkel* character = g_FantasyHandler.GetBipPolySkel(b))
            HumanPLAYER.pPlayerPolySkel[kLevelFull] = character;
        level = kLevelFull;
    }
    // If the full model stands in below, level keeps its value, so Render is still told the level
    // that was asked for.
    PolySkel* body = HumanPLAYER.pPlayerPolySkel[level];
    // A level whose model is not loaded (the equipment screen's, or a
    // medium or low model the disc lacks) is drawn with the full model.
    if (body == nullptr)
        body = HumanPLAYER.pPlayerPolySkel[kLevelFull];
    if (body == nullptr)
        return;
    bMatrix4x4* joints = HumanCurrentJoints(b);
    DrawMesh(b, body, world, joints, 0.0f, nullptr, level, false, false);
    if (!underSJC)
        WaitForDataTransfer();

    // The reflection is the same body mesh rendered at level 1 with the mirrored matrix. Only the
    // body is mirrored; the head is drawn once, upright.
    if (underSJC && RenderTweak::RenderPlayerReflections() && gReflectionsEnabled && !b->bIsBenchGuy &&
        ReflectionInView(b))
        DrawMesh(b, body, &mirror, joints, 0.0f, nullptr, kLevelReflection, true, false);

    drawPlayerHead(b, world, level);
    body->PostRender();

    if (InEquipmentScreen()) {
        const tFEEquipment* gloves = HumanEquipmentRecord(b, eEQUIPMENT_GLOVES);
        const unsigned model = gloves != nullptr ? gloves->gameModel : 0;
        const unsigned texture = gloves != nullptr ? gloves->gameTexture : 0;
        // Unlike the skates, a number out of range falls back to the first texture: 23 gives 0,
        // not 22. With a single glove model loaded, every model number comes down to 0 as well.
        DadiTexture* gloveTexture = HumanPLAYER.pGLOVE_TEXTURES_P[texture < kNumGloveTextures ? texture : 0];
        const unsigned m = model < kNumGloveModels ? model : 0;
        for (PolySkel* glove : {HumanPLAYER.pLGLOVES[m], HumanPLAYER.pRGLOVES[m]}) {
            if (glove == nullptr)
                continue;
            // Overwrites the table entries that this glove mesh uses, whatever the dressing put
            // there before.
            for (int k = 0; k < glove->NumMaterials; ++k)
                HumanMaterials::SetMaterialTexture(static_cast<signed char>(glove->pMatTable[k].nMaterialIndex),
                                                   gloveTexture);
            DrawMesh(b, glove, world, joints, 0.0f, nullptr, 1, false, false);
        }
        if (gloveLoose)
            HumanHelper::DrawPlayerShowHandsNotGloves(true, static_cast<signed char>(level));
    }
}

// Goalies are always drawn in full.
void tHumanPSX::drawGoalie(tDrawableBiped* b, int)
{
    LightAtPelvis(b);
    bMatrix4x4* world = b->WorldMatrix;
    bMatrix4x4 mirror = Mirrored(*world);
    const bool gloveLoose = PropIsLoose(b, ebp_RightGlove) || PropIsLoose(b, ebp_LeftGlove);

    HumanPLAYER.pSKATE_TEX_P = SkateTexture(b);
    if (!b->bIsBenchGuy)
        drawPlayerUpdateDynamicTexture(b, kLevelFull);
    // The mask, blocker, trapper and pad choices go into globals, so they have to be made before
    // the textures are updated.
    goalieMask = HumanHelper::GetSpecialGoalieHelmetType(b);
    const bool away = b->nTeamType > 0;
    HumanGOALIE.pGLOVE0_TEX_G = away ? HumanGOALIE.pAway_blockerTexture : HumanGOALIE.pHome_blockerTexture;
    HumanGOALIE.pGLOVE1_TEX_G = away ? HumanGOALIE.pAway_trapperTexture : HumanGOALIE.pHome_trapperTexture;
    HumanGOALIE.pPAD_TEX_G = away ? HumanGOALIE.pAway_padTexture : HumanGOALIE.pHome_padTexture;
    HumanHelper::DrawGoalieUpdateTextures(b);
    HumanHelper::DrawPlayerShowHandsNotGloves(gloveLoose, kLevelFull);

    // Here a fantasy character replaces only the local pointer, so the shared goalie model stays
    // in its holder.
    PolySkel* body = HumanGOALIE.pGoaliePolySkel[kLevelFull];
    if (InFantasyArena()) {
        if (PolySkel* character = g_FantasyHandler.GetBipPolySkel(b))
            body = character;
    }
    if (body == nullptr)
        return;
    bMatrix4x4* joints = HumanCurrentJoints(b);
    DrawMesh(b, body, world, joints, 0.0f, nullptr, kLevelFull, false, false);
    if (!underSJC)
        WaitForDataTransfer();

    // The goalie's reflection is kept whatever the options: he stands still
    // in front of his net, where it is seen most.
    if (underSJC && !b->bIsBenchGuy && ReflectionInView(b))
        DrawMesh(b, body, &mirror, joints, 0.0f, nullptr, kLevelReflection, true, false);

    drawPlayerHead(b, world, kLevelFull);
    body->PostRender();
}

void tHumanPSX::drawRef(tDrawableBiped* b, int)
{
    PolySkel* body = HumanREF.pRefPolySkel[0];
    if (InFantasyArena() && g_FantasyHandler.GetRefPolySkel() != nullptr)
        body = g_FantasyHandler.GetRefPolySkel();
    HumanPLAYER.pSKATE_TEX_P = HumanPLAYER.pSKATE_TEXTURES_P[0];
    // Set before the textures are updated, and read again by drawRefHead, which leaves the head
    // out if this face is not in memory.
    HumanREF.pFACE_TEX_R = FaceTextureByName(kRefereeFace);
    HumanHelper::DrawRefUpdateTextures(b);
    if (body == nullptr)
        return;
    DrawMesh(b, body, b->WorldMatrix, HumanCurrentJoints(b), 0.0f, nullptr, kLevelFull, false, false);
    drawRefHead(b);
}

void tHumanPSX::drawCoach(tDrawableBiped* b, int)
{
    PolySkel* body = HumanREF.pRefPolySkel[0];
    if (InFantasyArena() && g_FantasyHandler.GetRefPolySkel() != nullptr)
        body = g_FantasyHandler.GetRefPolySkel();
    HumanPLAYER.pSKATE_TEX_P = HumanPLAYER.pSKATE_TEXTURES_P[0];
    // Coaches share the referee's body model and face holder, so his face is kept aside and put
    // back at the end. The coach's head must be drawn before that, as drawCoachHead reads the
    // holder.
    DadiTexture* refereeFace = HumanREF.pFACE_TEX_R;
    HumanREF.pFACE_TEX_R = FaceTextureByName(HumanHelper::GetCoachName(b));
    HumanHelper::DrawCoachUpdateTextures(b);
    if (body != nullptr) {
        DrawMesh(b, body, b->WorldMatrix, HumanCurrentJoints(b), 0.0f, nullptr, kLevelFull, false, false);
        drawCoachHead(b);
    }
    HumanREF.pFACE_TEX_R = refereeFace;
}

// ---- Heads ----------------------------------------------------------------------

bool tHumanPSX::GetHeadExpression(tDrawableBiped* b, HeadExpression*& expression, float& weight)
{
    expression = nullptr;
    weight = 0.0f;
    // A tweak of 0 or more overrides the biped's own expression, and works even without a biped.
    if (headPSXExpressionTweak >= 0) {
        expression = GetExpression(headPSXExpressionTweak);
        weight = headPSXExpressionWeight;
        return weight != 0.0f;
    }
    if (b == nullptr || b->pMorphNormalized == nullptr)
        return false;
    // Expressions are not blended: the first one with a nonzero setting is used and the rest are
    // ignored.
    for (int i = 0; i < NUM_EXPRESSIONS; ++i) {
        const float set = b->pMorphNormalized[FIRST_EXPRESSION_MORPH + i];
        if (set == 0.0f)
            continue;
        // Each expression comes on over TimeToExpress.
        float fade = TimeToExpress > 0.0f ? b->fExpressionTime[i] / TimeToExpress : 1.0f;
        if (fade < 0.0f)
            fade = 0.0f;
        if (fade > 1.0f)
            fade = 1.0f;
        // A setting of 0.8 reached 0.25 into a TimeToExpress of 0.5 has fade 0.5 and weight 0.4.
        // At time 0 the weight is 0, so the result is false although expression is already set.
        weight = set * fade;
        expression = GetExpression(i);
        break;
    }
    return weight != 0.0f;
}

namespace {

// The reference head in the biped's pose, bent into the face shape and the
// expression of the moment.
void DrawHead(tDrawableBiped* b, PolySkel* head, bMatrix4x4* world, const void* shape, int level)
{
    HeadExpression* expression = nullptr;
    float weight = 0.0f;
    Human.GetHeadExpression(b, expression, weight);
    // The first entry is the person's face shape, the second the expression offsets, which are
    // left null when the weight is 0.
    PolySkelMorph morph{{static_cast<const uint8_t*>(shape),
                         weight != 0.0f && expression != nullptr ? reinterpret_cast<const uint8_t*>(expression->deltas)
                                                                  : nullptr}};
    DrawMesh(b, head, world, HumanCurrentJoints(b), weight, &morph, level, false, true);
}

bool Resident(const DadiTexture* t)
{
    return t != nullptr && t->isInCore;
}

} // namespace

void tHumanPSX::drawPlayerHead(tDrawableBiped* b, bMatrix4x4* world, int level)
{
    if (InFantasyArena())
        return;
    // The player's head needs the reference mesh and a face texture that is already in memory;
    // until both are there he is drawn without one.
    ReferenceHead* reference = GetReferenceHead();
    if (reference == nullptr || pCrtDynamicTex == nullptr || !Resident(pCrtDynamicTex->pfTEX))
        return;
    const void* shape = b->pRosterEntry != nullptr
                            ? faceGeoLoader.LoadItem(b->pRosterEntry, b->pRosterEntry->faceID, 0, false)
                            : nullptr;
    // The hair shows only when the helmet is off his head.
    HumanMaterials::SetMaterialVisible(matHair, PropIsLoose(b, ebp_Helmet));
    DrawHead(b, reference->m_PolySkel, world, shape, level);
}

void tHumanPSX::drawRefHead(tDrawableBiped* b)
{
    ReferenceHead* reference = GetReferenceHead();
    // The face texture and the face shape are both looked up by the same name, so the two belong
    // together.
    if (reference != nullptr && Resident(HumanREF.pFACE_TEX_R)) {
        const void* shape = faceGeoLoader.LoadItem(nullptr, JerseyLoader::GetHash(kRefereeFace), 0, false);
        DrawHead(b, reference->m_PolySkel, b->WorldMatrix, shape, 1);
    }
    LightAtPelvis(b);
}

void tHumanPSX::drawCoachHead(tDrawableBiped* b)
{
    ReferenceHead* reference = GetReferenceHead();
    if (reference != nullptr && Resident(HumanREF.pFACE_TEX_R)) {
        const void* shape =
            faceGeoLoader.LoadItem(nullptr, JerseyLoader::GetHash(HumanHelper::GetCoachName(b)), 0, false);
        DrawHead(b, reference->m_PolySkel, b->WorldMatrix, shape, 1);
    }
    LightAtPelvis(b);
}
