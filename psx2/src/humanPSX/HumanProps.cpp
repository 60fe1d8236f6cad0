// The equipment of the frame's people: sticks, helmets, visors, masks and
// loose gloves as rigid models on their joints or where they lie.
#include "psx2/src/humanPSX/HumanProps.h"

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/lights/IndepLights.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/render/VUdb.h"
#include "host/gs/libgraph.h"

// Working state for one biped at a time. TakeBiped points these at the biped being fitted and the
// next call overwrites them, so code that needs a given person's joints or loose props must call
// TakeBiped for him first. The pointers refer to the biped's own matrices and are not copies; the
// world matrices below are computed values.
bMatrix4x4* pDrawBipWorldMatrix = nullptr;
bMatrix4x4* pDrawBipJointMatrices = nullptr;
bMatrix4x4* pDrawBipStickJointMatrix = nullptr;
bMatrix4x4* pDrawBipHeadJointMatrix = nullptr;
bMatrix4x4* pDrawBipHeadpropJointMatrix = nullptr;
bMatrix4x4* pDrawBipLHandJointMatrix = nullptr;
bMatrix4x4* pDrawBipRHandJointMatrix = nullptr;
bMatrix4x4 DrawBipStickWorldMatrix{};
bMatrix4x4 DrawBipHeadpropWorldMatrix{};
bMatrix4x4 DrawBipLHandWorldMatrix{};
bMatrix4x4 DrawBipRHandWorldMatrix{};
tDrawableProp* pProp0 = nullptr;
tDrawableProp* pProp1 = nullptr;
tDrawableProp* pProp2 = nullptr;
tDrawableProp* pProp3 = nullptr;
// Last answer of GetSpecialGoalieHelmetType, stored by DressMask. Values 0 to 2 choose the mask
// model directly; with anything else the equipment record chooses.
int goalieMask = 0;
int envLevel = 90;

void (*gEquipmentDrawObserver)(const tEquipmentDraw& draw) = nullptr;

namespace {

// Rigid-model texture slots.
constexpr int kSlotMain0 = 0;
constexpr int kSlotMain1 = 1;
constexpr int kSlotVisor = 2;

constexpr int kNumVisors = 4;

enum { kPassDress = 1, kPassLooseHelmets = 2, kPassShine = 3 };

// Views the same sixteen floats as four rows of four for the render calls. Nothing is copied, so a
// write through the result changes m itself.
float (*Rows(bMatrix4x4& m))[4] { return reinterpret_cast<float (*)[4]>(&m); }

// The entry of a table for an equipment number; a number beyond the table
// takes its first entry.
template <typename T, int N>
T Entry(T (&table)[N], unsigned n)
{
    // The comparison is unsigned, so a negative number converted on the way in becomes huge and
    // also ends at entry 0. With four entries, 3 gives the last one and 4 gives the first.
    return table[n < static_cast<unsigned>(N) ? n : 0];
}

// A missing record counts as number 0, which Entry turns into the first model or texture, so a
// player without equipment data still gets a piece.
unsigned ModelOf(const tFEEquipment* e) { return e != nullptr ? e->gameModel : 0; }
unsigned TextureOf(const tFEEquipment* e) { return e != nullptr ? e->gameTexture : 0; }

bool Away(const tDrawableBiped* b) { return b->nTeamType > 0; }

// A model's texture slot; models with fewer clusters have fewer slots.
void SetSlot(geomSOLID* model, int slot, DadiTexture* texture)
{
    // Writes into the model itself, and models are shared by the people who wear the same type. A
    // slot keeps its texture until the next write, so the slots must be filled again for each
    // wearer before drawing.
    if (model != nullptr && slot < model->numClusters)
        model->arTEX[slot] = texture;
}

// Reports a draw to the observer with the textures as they stand at this moment. It has to run
// before the shared model is dressed for the next person.
void Tell(int pass, const tDrawableBiped* b, geomSOLID* model, DadiTexture* texture, const bMatrix4x4& m)
{
    if (gEquipmentDrawObserver == nullptr || model == nullptr)
        return;
    tEquipmentDraw d{pass, b, model, {nullptr, nullptr, nullptr}, m};
    // An override texture is reported in all three slots, even for a model with fewer clusters.
    // Without one, slots past the cluster count are reported as null.
    for (int s = 0; s < 3; ++s)
        d.slot[s] = texture != nullptr ? texture : s < model->numClusters ? model->arTEX[s] : nullptr;
    gEquipmentDrawObserver(d);
}

// A plain piece, every cluster in one texture (null: the model's own).
void DrawPiece(int pass, const tDrawableBiped* b, geomSOLID* model, bMatrix4x4& m, DadiTexture* texture)
{
    if (model == nullptr)
        return;
    if (underSJC)
        RenderSOLIDinplace(model, Rows(m), texture, LM_DIRECTIONAL, 0);
    else
        RenderSOLID(model, Rows(m), texture);
    Tell(pass, b, model, texture, m);
}

// A helmet or mask, each cluster in its slot's texture.
void DrawHeadPiece(int pass, const tDrawableBiped* b, geomSOLID* model, bMatrix4x4& m)
{
    if (model == nullptr)
        return;
    if (underSJC)
        RenderSolidHelmetParts(model, Rows(m));
    else
        RenderSOLID(model, Rows(m), nullptr);
    Tell(pass, b, model, nullptr, m);
}

// Keeps the full texture when it has no smaller version, and passes null through, so callers may
// hand in a missing visor.
DadiTexture* LowRes(DadiTexture* t) { return t != nullptr && t->PseudoMipMap != nullptr ? t->PseudoMipMap : t; }

DadiTexture* VisorOf(const tDrawableBiped* b)
{
    // Visor numbers start at 1 and wrap round the table: 1 gives entry 0, 4 gives entry 3, 5 gives
    // entry 0 again. Zero, a negative number or a missing roster entry means no visor.
    const int v = b->pRosterEntry != nullptr ? b->pRosterEntry->visor : 0;
    return v > 0 ? HumanPLAYER.pVISOR_TEXTURES_P[(v - 1) % kNumVisors] : nullptr;
}

// The helmet model of the player's record.
geomSOLID* HelmetOf(const tDrawableBiped* b)
{
    return Entry(HumanPLAYER.pHELMETS, ModelOf(HumanEquipmentRecord(b, eEQUIPMENT_HELMET)));
}

DadiTexture* SideHelmetTexture(const tDrawableBiped* b)
{
    return Away(b) ? HumanPLAYER.pHELMET_TEX_PA : HumanPLAYER.pHELMET_TEX_PH;
}

// Shell and band in the side's helmet texture, the visor in its own.
void SetHelmetSlots(geomSOLID* helmet, DadiTexture* texture, DadiTexture* visor)
{
    SetSlot(helmet, kSlotMain0, texture);
    SetSlot(helmet, kSlotMain1, texture);
    SetSlot(helmet, kSlotVisor, visor);
}

// The piece's place: the loose prop's world matrix, or the joint carried by
// the body's world matrix.
void Place(bMatrix4x4& out, const tDrawableProp* loose, const bMatrix4x4* joint, const bMatrix4x4* world)
{
    if (loose != nullptr)
        out = loose->WorldMatrix;
    else
        bMultMatrices(&out, joint, world);
}

// Points the shared state at one biped. The joint pointers lead into his current joint array, and
// the stick joint is the left one when bHandedness is set. The world matrix is passed on
// unchecked, so callers test it with Equipped first.
void TakeBiped(tDrawableBiped* b)
{
    pDrawBipWorldMatrix = b->WorldMatrix;
    pDrawBipJointMatrices = HumanCurrentJoints(b);
    pDrawBipStickJointMatrix = &pDrawBipJointMatrices[b->bHandedness ? eBJI_L_Prop : eBJI_R_Prop];
    pDrawBipHeadJointMatrix = &pDrawBipJointMatrices[eBJI_Head];
    pDrawBipHeadpropJointMatrix = &pDrawBipJointMatrices[eBJI_Head_Prop];
    pDrawBipLHandJointMatrix = &pDrawBipJointMatrices[eBJI_L_Hand];
    pDrawBipRHandJointMatrix = &pDrawBipJointMatrices[eBJI_R_Hand];
    pProp0 = HumanLooseProp(b, ebp_RightGlove);
    pProp1 = HumanLooseProp(b, ebp_LeftGlove);
    pProp2 = HumanLooseProp(b, ebp_Stick);
    pProp3 = HumanLooseProp(b, ebp_Helmet);
}

// The goalie's mask and its textures: a special helmet type picks the model
// whatever the record says.
geomSOLID* DressMask(const tDrawableBiped* b)
{
    // The type is read again on each call because the choice belongs to this goalie, while
    // goalieMask is shared by all of them.
    goalieMask = HumanHelper::GetSpecialGoalieHelmetType(const_cast<tDrawableBiped*>(b));
    const unsigned model = goalieMask >= 0 && goalieMask <= 2 ? static_cast<unsigned>(goalieMask)
                                                               : ModelOf(HumanEquipmentRecord(b, eEQUIPMENT_HELMET));
    geomSOLID* mask = Entry(HumanGOALIE.pGMASKS, model);
    DadiTexture* visor = HumanPLAYER.pVISOR_TEXTURES_P[0];
    // Type 1 gets the visor in its second slot whatever its cluster count. Other masks get it
    // below only if they have exactly two clusters, so a three-cluster mask of another type keeps
    // what its second slot held.
    if (goalieMask == 1)
        SetSlot(mask, kSlotMain1, visor);
    DadiTexture* texture = Away(b) ? HumanGOALIE.pAway_maskTexture : HumanGOALIE.pHome_maskTexture;
    // A goalie with a mask of his own in the mask pack wears it.
    if (b->pRosterEntry != nullptr && maskTextureLoader.IsItemInFile(b->pRosterEntry->faceID)) {
        // A failed load returns null, and the side's mask texture chosen above then stays in use.
        auto* own = static_cast<DadiTexture*>(
            maskTextureLoader.LoadItem(b->pRosterEntry, b->pRosterEntry->faceID, 0, false));
        if (own != nullptr)
            texture = own;
    }
    HumanGOALIE.pMASK_TEX_G = texture;
    SetSlot(mask, kSlotMain0, texture);
    if (mask != nullptr && mask->numClusters == 2)
        SetSlot(mask, kSlotMain1, visor);
    return mask;
}

// Chooses and dresses a skater's helmet. Level 0 is the coarsest detail: the one low model
// replaces whatever the record names, and the visor takes its smaller texture if it has one. The
// shell texture is the same at all levels.
geomSOLID* DressHelmet(const tDrawableBiped* b, int level)
{
    geomSOLID* helmet = HelmetOf(b);
    DadiTexture* texture = SideHelmetTexture(b);
    DadiTexture* visor = VisorOf(b);
    if (level <= 0) {
        visor = LowRes(visor);
        helmet = helmetLOW_SOLID;
    }
    HumanPLAYER.pHELMET_TEX_P = texture;
    HumanPLAYER.pVISOR_TEX_P = visor;
    SetHelmetSlots(helmet, texture, visor);
    return helmet;
}

// Pass 1 for one skater or goalie.
void DressAndPlace(tDrawableBiped* b, int level)
{
    // Must come first: the placement and the loose-piece tests below read the pointers it sets.
    TakeBiped(b);
    const bool goalie = b->ObjectType == GOALIE;
    geomSOLID* stick = nullptr;
    // Stays null for a goalie, which makes DrawPiece use the stick's own slots. His stick needs
    // two textures, blade and shaft, while a skater's is drawn in a single one.
    DadiTexture* stickTexture = nullptr;
    geomSOLID* headPiece = nullptr;

    if (goalie) {
        stick = Entry(HumanGOALIE.pSTICKS, ModelOf(HumanEquipmentRecord(b, eEQUIPMENT_STICK)));
        HumanGOALIE.pSTICK0_TEX_G = Away(b) ? HumanGOALIE.pAway_bladeTexture : HumanGOALIE.pHome_bladeTexture;
        HumanGOALIE.pSTICK1_TEX_G = Away(b) ? HumanGOALIE.pAway_shaftTexture : HumanGOALIE.pHome_shaftTexture;
        SetSlot(stick, kSlotMain0, HumanGOALIE.pSTICK0_TEX_G);
        SetSlot(stick, kSlotMain1, HumanGOALIE.pSTICK1_TEX_G);
        headPiece = DressMask(b);
    } else {
        const tFEEquipment* stickRecord = HumanEquipmentRecord(b, eEQUIPMENT_STICK);
        stick = Entry(HumanPLAYER.pSTICKS, ModelOf(stickRecord));
        stickTexture = Entry(HumanPLAYER.pSTICK_TEXTURES_P, TextureOf(stickRecord));
        if (level <= 0)
            stickTexture = LowRes(stickTexture);
        HumanPLAYER.pSTICK_TEX_P = stickTexture;
        headPiece = DressHelmet(b, level);

        const tFEEquipment* gloves = HumanEquipmentRecord(b, eEQUIPMENT_GLOVES);
        // The worn glove models are only chosen here. What this pass draws is a glove lying loose,
        // and that uses one fixed model per hand with just the texture taken from the record.
        HumanPLAYER.pLGLOVE = Entry(HumanPLAYER.pLGLOVES, ModelOf(gloves));
        HumanPLAYER.pRGLOVE = Entry(HumanPLAYER.pRGLOVES, ModelOf(gloves));
        HumanPLAYER.pGLOVE_TEX_P = Entry(HumanPLAYER.pGLOVE_TEXTURES_P, TextureOf(gloves));
        if (pProp0 != nullptr) {
            DrawBipRHandWorldMatrix = pProp0->WorldMatrix;
            DrawPiece(kPassDress, b, HumanPLAYER.pRGLOVE_PROP, DrawBipRHandWorldMatrix, HumanPLAYER.pGLOVE_TEX_P);
        }
        if (pProp1 != nullptr) {
            DrawBipLHandWorldMatrix = pProp1->WorldMatrix;
            DrawPiece(kPassDress, b, HumanPLAYER.pLGLOVE_PROP, DrawBipLHandWorldMatrix, HumanPLAYER.pGLOVE_TEX_P);
        }
    }

    // A loose stick takes the prop's matrix as it is. Only a stick in the hand is built from joint
    // and world matrix and may need the mirror.
    if (pProp2 != nullptr) {
        DrawBipStickWorldMatrix = pProp2->WorldMatrix;
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, DrawBipStickWorldMatrix);
    } else {
        bMultMatrices(&DrawBipStickWorldMatrix, pDrawBipStickJointMatrix, pDrawBipWorldMatrix);
        // A left-hander's stick is the right-hander's seen in a mirror.
        if (!goalie && b->bHandedness) {
            // Negating one whole row flips the model along a single axis and leaves the other
            // three rows as they were. It also changes the sign of the determinant, so the
            // triangles' winding is reversed. Goalie sticks are left out.
            DrawBipStickWorldMatrix.m31 = -DrawBipStickWorldMatrix.m31;
            DrawBipStickWorldMatrix.m32 = -DrawBipStickWorldMatrix.m32;
            DrawBipStickWorldMatrix.m33 = -DrawBipStickWorldMatrix.m33;
            DrawBipStickWorldMatrix.m34 = -DrawBipStickWorldMatrix.m34;
        }
    }
    // The lights are derived from the stick's matrix, so this has to follow both placing and
    // mirroring and come before the draw.
    RebuildLightsWithCorrectRotation(DrawBipStickWorldMatrix);
    DrawPiece(kPassDress, b, stick, DrawBipStickWorldMatrix, stickTexture);

    // Head pieces hang on the head joint, not on the head-prop joint. A goalie whose mask is loose
    // still has it drawn in this pass, at the prop's matrix; a skater's loose helmet is left out.
    Place(DrawBipHeadpropWorldMatrix, pProp3, pDrawBipHeadJointMatrix, pDrawBipWorldMatrix);
    // With a valid fantasy description no helmet or mask is drawn here, but the matrix above has
    // already been brought up to date.
    if (g_FantasyHandler.m_bFantasyDescValid)
        return;
    // A helmet knocked off is drawn where it lies, in the next pass.
    if (goalie || pProp3 == nullptr)
        DrawHeadPiece(kPassDress, b, headPiece, DrawBipHeadpropWorldMatrix);
}

bool Equipped(const tDrawableBiped* b)
{
    // Other object types in the draw order carry no equipment. The world matrix test protects the
    // multiplications that follow TakeBiped.
    return b->WorldMatrix != nullptr && (b->ObjectType == GOALIE || b->ObjectType == SKATER);
}

} // namespace

// Runs the three passes in order: dress and place, loose helmets, shine. The order matters because
// the passes write to the same shared models and the last one changes the blending.
void tHumanPSX::DrawProps()
{
    if (!SKIP_CAMERA)
        HumanRefreshCamera();
    HumanWriteGsRegister(GS_TEST_1, HUMAN_TEST_NORMAL);

    if (num2draw > 0) {
        for (int level = 0; level < NUM_LODS; ++level)
            for (int k = 0; k < numOrder[level]; ++k)
                if (Equipped(OrderBip[level][k]))
                    DressAndPlace(OrderBip[level][k], level);
    }

    // This list is walked on its own, outside the num2draw test, so a helmet on the ice is drawn
    // even when no people are.
    for (bPNode* n = helmetDrawList.GetHead(); n != helmetDrawList.EndOfList(); n = n->GetNext()) {
        tDrawableBiped* b = bPList<tDrawableBiped>::ObjectOf(n);
        tDrawableProp* helmetProp = b->pProps[ebp_Helmet];
        if (b->WorldMatrix == nullptr || helmetProp == nullptr)
            continue;
        // The record's own model is used whatever the owner's detail level, so a helmet can be
        // drawn here in full while its owner got the low one.
        geomSOLID* helmet = HelmetOf(b);
        // The slots may still hold the colours of the last wearer of this model, perhaps from the
        // other side, so they are filled again.
        SetHelmetSlots(helmet, SideHelmetTexture(b), VisorOf(b));
        // A local copy keeps the prop's own matrix out of the renderer's reach.
        bMatrix4x4 where = helmetProp->WorldMatrix;
        RenderSolidHelmetParts(helmet, Rows(where));
        Tell(kPassLooseHelmets, b, helmet, nullptr, where);
    }

    if (g_FantasyHandler.m_bFantasyDescValid)
        return;
    HumanWriteGsRegister(GS_ALPHA_1, HUMAN_ALPHA_SHINE);
    if (!fullgeom)
        return;
    HumanWriteGsRegister(GS_TEST_1, HUMAN_TEST_NORMAL);
    if (!underSJC || num2draw == 0)
        return;
    // Starts at 1 because level 0, the coarsest, gets no shine.
    for (int level = 1; level < NUM_LODS; ++level) {
        for (int k = 0; k < numOrder[level]; ++k) {
            tDrawableBiped* b = OrderBip[level][k];
            if (!Equipped(b))
                continue;
            // The shared pointers still belong to the last person dressed in pass 1, so they are
            // set again here and the head matrix is rebuilt from them.
            TakeBiped(b);
            // Uses the same rule as pass 1, so the shine of a helmet knocked off follows it to
            // where it lies.
            Place(DrawBipHeadpropWorldMatrix, pProp3, pDrawBipHeadJointMatrix, pDrawBipWorldMatrix);
            geomSOLID* piece;
            if (b->ObjectType == GOALIE) {
                // DressMask fills the slots first and the first one is replaced afterwards; the
                // other way round it would put the painted texture back. The replacement stays in
                // the shared model until a mask is next dressed.
                piece = DressMask(b);
                // The shine covers the whole mask, painted or not: any
                // texture in the first slot lets its cluster through.
                SetSlot(piece, kSlotMain0, envmapTex);
            } else {
                piece = HelmetOf(b);
                // Two players may share a helmet model and only one wear a visor, so this slot is
                // written for each of them, with null for a bare face.
                SetSlot(piece, kSlotVisor, VisorOf(b));
            }
            if (piece == nullptr)
                continue;
            RenderSOLIDenvinplace(piece, Rows(DrawBipHeadpropWorldMatrix), envLevel);
            Tell(kPassShine, b, piece, nullptr, DrawBipHeadpropWorldMatrix);
        }
    }
}

// Works out where the gloves sit and draws nothing. It fetches the joints into a local pointer, so
// the shared pDrawBip pointers keep the biped they had.
void tHumanPSX::drawEquipGeo()
{
    for (int level = 0; level < NUM_LODS; ++level) {
        for (int k = 0; k < numOrder[level]; ++k) {
            tDrawableBiped* b = OrderBip[level][k];
            if (b->WorldMatrix == nullptr)
                continue;
            const bMatrix4x4* joints = HumanCurrentJoints(b);
            // A loose glove takes the prop's matrix, a worn one the hand joint carried by the
            // body. There is no test of the object type here, so goalies are included.
            Place(DrawBipRHandWorldMatrix, HumanLooseProp(b, ebp_RightGlove), &joints[eBJI_R_Hand], b->WorldMatrix);
            Place(DrawBipLHandWorldMatrix, HumanLooseProp(b, ebp_LeftGlove), &joints[eBJI_L_Hand], b->WorldMatrix);
        }
    }
}
