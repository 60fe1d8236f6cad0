/*
 * Loads the meshes, textures and rigid models of skaters, goalies, referee and coaches, and keeps
 * the per-player textures current. BeginFileLoad starts the loads, FileLoadStatus tells whether
 * some are pending, and FinishFileLoad then binds what arrived into HumanPLAYER, HumanGOALIE and
 * HumanREF. SetupTeams prepares a match and SetdownTeams takes it back, including the
 * low-resolution companion textures made in between. While drawing, ResolveCrtDynamicTex refreshes
 * a biped's face and jersey back in its slot of pHumanDynamicTex.
 */
#include "psx2/src/humanPSX/HumanAssets.h"

#include <cstring>
#include <initializer_list>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"
#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"

cHumanPlayer HumanPLAYER;
cHumanGoalie HumanGOALIE;
cHumanRef HumanREF;

bool tHumanPSX::bHumanREFLOADED = false;
DadiTexture* pDefaultFaceTexture = nullptr;
DadiTexture* pTexLowResFace = nullptr;
DadiTexture* rollerbladeTEX = nullptr;
geomSOLID* helmetLOW_SOLID = nullptr;

// Entry i of this list and of jbackroster belong together: a companion texture and the uid of the
// player it was made for. A null companion marks a free entry.
DadiTexture* jbackmipmaps[NUM_JBACK_MIPMAPS] = {};
// Every -1 is written out because an entry left out of the list would start as 0, which could pass
// for a real uid.
int jbackroster[NUM_JBACK_MIPMAPS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

tFEPlayer HumanRefRecord = {};
tFEPlayer HumanCoachRecord[2] = {};

// The position in this table is the number handed to the load callbacks, which use it to name a
// file that failed. The three skater body files and the goalie file go into separate inventories
// because the mesh inside each is looked up under the same name, "player".
const HumanAssetFile kHumanAssetFiles[NUM_HUMAN_ASSET_FILES] = {
    {"player\\player.ptr", "player", false},
    {"player\\player.ppl", "player", false},
    {"player\\gameplayer.ppl", "player_m", false},
    {"player\\tinyplayer.ppl", "player_low", false},
    {"player\\goalie.ptr", "goalie", false},
    {"player\\goalie.ppl", "goalie", false},
    {"player\\equip\\PL_equip.ppl", "equip", false},
    {"player\\equip\\sp00_0.peq", "equip", false},
    {"player\\equip\\gll00_0.peq", "equip", false},
    {"player\\equip\\glr00_0.peq", "equip", false},
    {"player\\equip\\phandl.peq", "equip", false},
    {"player\\equip\\phandr.peq", "equip", false},
    {"player\\equip\\equipT.ps2", "equip", true},
    {"player\\equip\\equipTFE.ps2", "equipFE", true},
    {"player\\refereet.ps2", "reftex", true},
    {"player\\refereeg.pck", "refgeo", false},
};

namespace {

// Head room for a 64-byte aligned image.
constexpr unsigned kAligned64 = 0x20;
const char* const kEquipFEFile = "player\\equip\\equipTFE.ps2";

constexpr int kSides = 2;
constexpr int kPlayerSlots = tTeam::MAX_PLAYERS;
constexpr int kNumSetupCompanions = 13;  // helmet 0, skates 0-3, sticks 0-3, four visors

// The rigid model files, kept so that a second start-up load replaces them.
geomSOLID* gEquipModels = nullptr;
geomSOLID* gGoalieEquipModels = nullptr;
geomSOLID* gLowHelmetModels = nullptr;
geomSOLID* gGloveModels = nullptr;

// The low-resolution companions made at team set-up, removed at set-down.
DadiTexture* gSetupCompanions[kNumSetupCompanions] = {};

void ReportMissing(const char* what, const char* name, const char* where)
{
    char message[200];
    bSNPrintf(message, sizeof message, "people renderer: no %s \"%s\" in \"%s\"", what, name, where);
    eeWarn(message);
}

DadiTexture* GlobalTexture(const char* name)
{
    return tTextureManager::GetTexture(name);
}

DadiTexture* InventoryTexture(const char* inventory, const char* name)
{
    Inventory* group = theInventory.FindInventory(inventory);
    return group != nullptr ? group->FindTexture(name) : nullptr;
}

geomSOLID* RigidModel(geomSOLID* file, const char* name)
{
    return file != nullptr ? GetSOLIDObject(file, name) : nullptr;
}

void ReportLoadFailure(const char* file)
{
    char message[320];
    bSNPrintf(message, sizeof message, "people renderer: cannot load \"%s\" (%s); going on without it", file,
              theInventory.LastLoadFailure());
    eeWarn(message);
}

// A completed background load; the initial load waits for the count to
// come down to 0.
void AssetLoaded(unsigned)
{
    // Stops at 0, so a completion that arrives when nothing is counted cannot drive the count
    // negative and hide a later request.
    if (Human.numFileRequests > 0)
        --Human.numFileRequests;
}

// A failed load is counted as finished too, else the initial load would
// wait for it for ever; the renderer goes on without that file's assets.
void AssetLoadFailed(unsigned index)
{
    // The index comes back through the loader, so it is checked before it is used on the file
    // table.
    ReportLoadFailure(index < NUM_HUMAN_ASSET_FILES ? kHumanAssetFiles[index].file : "?");
    AssetLoaded(index);
}

// Tells whether the event manager still holds this handler. The node passed in is compared by
// address and never read itself, so a pointer kept from an earlier list can be tested. Nodes
// already marked as removed count as gone.
bool HandlerIsRegistered(const tEventHandlerNode* node)
{
    if (node == nullptr || pEventManager == nullptr)
        return false;
    bTList<tEventHandlerNode>& list = tEventManager::EventHandlerList;
    for (tEventHandlerNode* n = list.GetFirst(); n != nullptr; n = list.GetNextOf(n))
        if (n == node && !n->m_bRemoved)
            return true;
    return false;
}

// Roster slots wrap by the side's 23; the result is never negative.
int SlotNumber(const tDrawableBiped* biped)
{
    // C++ keeps the sign of the dividend in a remainder, so -1 % 23 is -1 and becomes 22. An away
    // player with roster number 4 gets 4 + 23 = 27.
    int roster = biped->nRosterNumber % tHumanPSX::SLOTS_PER_SIDE;
    if (roster < 0)
        roster += tHumanPSX::SLOTS_PER_SIDE;
    return roster + (biped->nTeamType > 0 ? tHumanPSX::SLOTS_PER_SIDE : 0);
}

// Has to split the sides exactly as SlotNumber does, or a biped's slot would be filled with the
// other side's jersey back.
int SideOf(const tDrawableBiped* biped)
{
    return biped->nTeamType > 0 ? 1 : 0;
}

// The jersey-back list keys a companion by the record it was made for.
int PlayerKey(const tDrawableBiped* biped)
{
    // The -1 for a biped without a record equals the filler in jbackroster. That does no harm,
    // since a free entry is recognised by its null companion and not by its key.
    return biped->pRosterEntry != nullptr ? biped->pRosterEntry->uid : -1;
}

// A player's face; without a record, the face any player without his own
// item wears.
DadiTexture* FaceTexture(tFEPlayer* player)
{
    if (player == nullptr)
        return RenderTweak::UseLowResFace() ? pTexLowResFace : pDefaultFaceTexture;
    // The low-resolution setting is handled inside HumanFaceTexture too, so both branches follow
    // it.
    return HumanFaceTexture(player, player->faceID);
}

// A texture the jersey loader keeps per side, and the holder's fields for
// the home and the away side.
template <typename Holder>
struct SideTexture {
    BufferType type;
    DadiTexture* Holder::*home;
    DadiTexture* Holder::*away;
};

// Each of these constants pairs a loader buffer type with pointers to the holder's two fields, so
// TakeSide can serve all kinds of gear. A new kind needs one more constant and no new function.
constexpr SideTexture<cHumanPlayer> kJerseys{bt_PlayerJersey, &cHumanPlayer::pHomeTexture,
                                             &cHumanPlayer::pAwayTexture};
constexpr SideTexture<cHumanPlayer> kHelmets{bt_Helmet, &cHumanPlayer::pHELMET_TEX_PH, &cHumanPlayer::pHELMET_TEX_PA};
constexpr SideTexture<cHumanPlayer> kGloves{bt_PlayerGlove, &cHumanPlayer::pGLOVE_TEX_PH,
                                            &cHumanPlayer::pGLOVE_TEX_PA};
constexpr SideTexture<cHumanGoalie> kGoalieGear[] = {
    {bt_GoalieBlade, &cHumanGoalie::pHome_bladeTexture, &cHumanGoalie::pAway_bladeTexture},
    {bt_GoalieShaft, &cHumanGoalie::pHome_shaftTexture, &cHumanGoalie::pAway_shaftTexture},
    {bt_GoalieMask, &cHumanGoalie::pHome_maskTexture, &cHumanGoalie::pAway_maskTexture},
    {bt_GoaliePads, &cHumanGoalie::pHome_padTexture, &cHumanGoalie::pAway_padTexture},
    {bt_GoalieBlocker, &cHumanGoalie::pHome_blockerTexture, &cHumanGoalie::pAway_blockerTexture},
    {bt_GoalieTrapper, &cHumanGoalie::pHome_trapperTexture, &cHumanGoalie::pAway_trapperTexture},
};

template <typename Holder>
void TakeSide(Holder& holder, const SideTexture<Holder>& t, int side)
{
    // Stores whatever the jersey loader returns, so a field can become null when the loader has
    // nothing to give.
    holder.*(side == 0 ? t.home : t.away) = jerseyLoader.GetTexture(side, t.type);
}

template <typename Holder>
void TakeBothSides(Holder& holder, const SideTexture<Holder>& t)
{
    TakeSide(holder, t, 0);
    TakeSide(holder, t, 1);
}

// Called whenever a player's textures are resolved for the first time or his slot changes hands,
// so the helmet fields follow the jersey loader's current buffers.
void RefreshHelmetTextures()
{
    TakeBothSides(HumanPLAYER, kHelmets);
}

void TakeJerseys()
{
    TakeBothSides(HumanPLAYER, kJerseys);
}

void TakeGoalieGear(int side)
{
    for (const SideTexture<cHumanGoalie>& gear : kGoalieGear)
        TakeSide(HumanGOALIE, gear, side);
}

// Takes one side's textures from the jersey loader again.
void RefetchSide(int side)
{
    // Covers skater and goalie gear of one side, so that no field keeps a texture the loader has
    // since replaced.
    for (const SideTexture<cHumanPlayer>* t : {&kJerseys, &kHelmets, &kGloves})
        TakeSide(HumanPLAYER, *t, side);
    TakeGoalieGear(side);
}

void SetSemiPerm(DadiTexture* texture, bool on)
{
    if (texture != nullptr)
        texture->isSemiPerm = on ? 1 : 0;
}

// Unlinks and frees a companion; null is accepted. The caller must drop its own pointer, because
// the companion is not to be used afterwards.
void RemoveCompanion(DadiTexture* companion)
{
    if (companion == nullptr)
        return;
    if (pTextureManager != nullptr) {
        pTextureManager->RemoveMipMapTexture(companion);
        return;
    }
    // Without a texture manager nothing of it is in video memory.
    if (companion->PrevTex != nullptr)
        companion->PrevTex->PseudoMipMap = companion->PrevTex;
    // The source texture was first pointed back at itself, which the code here reads as having no
    // companion; otherwise it would keep the address of the deleted one.
    delete companion;
}

// A table of five levels by five textures from an inventory, named by the
// prefix, the level and the number ("sk00_0" to "sk04_4").
void BindLevelTable(DadiTexture* (&table)[25], const char* prefix, const char* inventory)
{
    for (int ii = 0; ii < 5; ++ii)
        for (int j = 0; j < 5; ++j) {
            char name[16];
            bSNPrintf(name, sizeof name, "%s%02d_%d", prefix, ii, j);
            // Level 2, number 3 of the prefix "sk" is "sk02_3" and lands at 2 * 5 + 3 = 13. A
            // missing texture leaves null in its place, so the other indices do not shift.
            table[ii * 5 + j] = InventoryTexture(inventory, name);
        }
}

// The material tables of the front end's player model.
void BindFrontEndTextures()
{
    // Runs at start-up and again from ReloadFEPlayer. If the "equipFE" inventory is absent, every
    // field set here becomes null instead of keeping an old pointer.
    cHumanPlayer& p = HumanPLAYER;
    p.pSHIRT_TEX_P = InventoryTexture("equipFE", "shirt");
    p.pARMS_TEX_P = InventoryTexture("equipFE", "arm");
    BindLevelTable(p.pSHOULD_TEXTURES_P, "sp", "equipFE");
    p.pSHOULD_TEX_P = p.pSHOULD_TEXTURES_P[0];
}

// Belongs with each flush of "equipFE": these fields point to textures inside that inventory and
// would dangle once it is gone.
void ForgetFrontEndTextures()
{
    cHumanPlayer& p = HumanPLAYER;
    p.pSHIRT_TEX_P = nullptr;
    p.pARMS_TEX_P = nullptr;
    for (DadiTexture*& t : p.pSHOULD_TEXTURES_P)
        t = nullptr;
    p.pSHOULD_TEX_P = nullptr;
}

void BindTextureTables()
{
    cHumanPlayer& p = HumanPLAYER;
    p.pTEETH_TEX_P = GlobalTexture("tooth");
    p.pMOUTH_TEX_P = GlobalTexture("mouth");
    BindFrontEndTextures();

    // The names follow no regular pattern, so they are listed by hand; entries 0 and 1 both use
    // "he00_0". Inside this function the name hides the kHelmets constant declared further up, and
    // kGloves below does the same.
    static const char* const kHelmets[20] = {"he00_0", "he00_0", "he00_2", "he00_3", "he00_4",
                                             "he01_0", "he01_1", "he01_2", "he01_3", "he01_4",
                                             "he02_0", "he02_1", "he02_2", "he02_3", "he02_4",
                                             "he03_3", "he03_4", "he04_2", "he04_3", "he04_4"};
    for (int i = 0; i < 20; ++i)
        p.pHELMET_TEXTURES_P[i] = InventoryTexture("equip", kHelmets[i]);

    static const char* const kVisors[4] = {"visor", "visor2", "visor3", "visor4"};
    for (int i = 0; i < 4; ++i)
        p.pVISOR_TEXTURES_P[i] = GlobalTexture(kVisors[i]);

    // Fills the table in two halves of nine: for i = 3, "st03_0" goes to index 3 and "st03_0m" to
    // index 12.
    for (int i = 0; i < 9; ++i) {
        char name[16];
        bSNPrintf(name, sizeof name, "st%02d_0", i);
        p.pSTICK_TEXTURES_P[i] = GlobalTexture(name);
        bSNPrintf(name, sizeof name, "st%02d_0m", i);
        p.pSTICK_TEXTURES_P[9 + i] = GlobalTexture(name);
    }

    BindLevelTable(p.pSKATE_TEXTURES_P, "sk", "equip");

    static const char* const kGloves[23] = {"gl00_0", "gl00_1", "gl00_2", "gl00_3", "gl00_4", "gl01_0",
                                            "gl01_1", "gl01_2", "gl01_3", "gl01_4", "gl02_1", "gl02_2",
                                            "gl02_3", "gl03_0", "gl03_1", "gl03_2", "gl03_3", "gl03_4",
                                            "gl04_0", "gl04_1", "gl04_2", "gl04_3", "gl04_4"};
    for (int i = 0; i < 23; ++i)
        p.pGLOVE_TEXTURES_P[i] = InventoryTexture("equip", kGloves[i]);

    // Entry 0 of each table is the starting choice, so these lines must come after the tables are
    // filled.
    p.pHELMET_TEX_P = p.pHELMET_TEXTURES_P[0];
    p.pGLOVE_TEX_P = p.pGLOVE_TEXTURES_P[0];
    p.pVISOR_TEX_P = p.pVISOR_TEXTURES_P[0];
    p.pSKATE_TEX_P = p.pSKATE_TEXTURES_P[0];
    p.pSHOULD_TEX_P = p.pSHOULD_TEXTURES_P[0];
    // The goalie's stick borrows the skaters' first stick texture, so both fields share one
    // texture and neither owns it.
    HumanGOALIE.pSTICK0_TEX_G = p.pSTICK_TEXTURES_P[0];
}

// Releases the previous files and loads them again, then looks up the named models inside them.
// The old model pointers die with the old files. SetUpBodies copies some of the new ones into the
// current-choice fields, so it must run afterwards.
void LoadRigidModels()
{
    removeSOLID(gEquipModels);
    removeSOLID(gGoalieEquipModels);
    removeSOLID(gLowHelmetModels);
    removeSOLID(gGloveModels);
    gEquipModels = loadSOLID("player\\equip\\equip.pax", 0, LM_DIRECTIONAL);
    gGoalieEquipModels = loadSOLID("player\\equip\\EquipG.pck", 0, LM_DIRECTIONAL);
    gLowHelmetModels = loadSOLID("models\\zhel20.SLD", 0, LM_DIRECTIONAL);
    gGloveModels = loadSOLID("models\\zgloves.SLD", 0, LM_DIRECTIONAL);

    static const char* const kSticks[4] = {"stick0", "stick1", "stick2", "stick3"};
    for (int i = 0; i < 4; ++i)
        HumanPLAYER.pSTICKS[i] = RigidModel(gEquipModels, kSticks[i]);
    HumanPLAYER.pHELMETS[0] = RigidModel(gEquipModels, "Helmet0");
    HumanGOALIE.pSTICKS[0] = RigidModel(gGoalieEquipModels, "Stick");
    // The order decides the index, not the number in the name: "helmet2" becomes mask 0, which
    // SetUpBodies takes as the goalie's starting mask.
    static const char* const kMasks[3] = {"helmet2", "helmet1", "helmet3"};
    for (int i = 0; i < 3; ++i)
        HumanGOALIE.pGMASKS[i] = RigidModel(gGoalieEquipModels, kMasks[i]);
    helmetLOW_SOLID = RigidModel(gLowHelmetModels, "zhel20");
    HumanPLAYER.pLGLOVE_PROP = RigidModel(gGloveModels, "Lglove");
    HumanPLAYER.pRGLOVE_PROP = RigidModel(gGloveModels, "Rglove");
}

PolySkel* ConvertedMesh(const char* inventory, const char* name)
{
    // The inventory may be missing: GetGeoObject takes a null one and returns null, so the result
    // has to be checked by whoever uses it.
    PolySkel* mesh = tHumanPSX::GetGeoObject(theInventory.FindInventory(inventory), name, 0);
    if (mesh != nullptr)
        mesh->ConvertPSX();
    return mesh;
}

void SetUpReferee()
{
    cHumanRef& r = HumanREF;
    r.pRefGeoInv = theInventory.FindInventory("refgeo");
    r.pRefTexInv = theInventory.FindInventory("reftex");
    r.pRefPolySkel[0] = ConvertedMesh("refgeo", "ref");
    // A missing referee is reported and loading goes on with a null mesh.
    if (r.pRefPolySkel[0] == nullptr)
        ReportMissing("referee mesh", "ref", "refgeo");
    r.pHead = nullptr;
}

void SetUpBodies()
{
    cHumanPlayer& p = HumanPLAYER;
    cHumanGoalie& g = HumanGOALIE;
    p.pLGLOVES[0] = ConvertedMesh("equip", "gll00_0");
    p.pRGLOVES[0] = ConvertedMesh("equip", "glr00_0");
    Inventory* player = theInventory.FindInventory("player");
    // Entries 3, 2 and 1 come from three different inventories under the same mesh name. The other
    // entries are not set here and keep what they held.
    p.pPlayerPolySkel[3] = tHumanPSX::GetGeoObject(player, "player", 0);
    p.pPlayerPolySkel[2] = tHumanPSX::GetGeoObject(theInventory.FindInventory("player_m"), "player", 0);
    p.pPlayerPolySkel[1] = tHumanPSX::GetGeoObject(theInventory.FindInventory("player_low"), "player", 0);
    // The goalie's entry 4 is the skaters' own mesh, not a copy, so a change to that mesh shows on
    // both.
    g.pGoaliePolySkel[4] = p.pPlayerPolySkel[4];
    g.pGoaliePolySkel[3] = tHumanPSX::GetGeoObject(theInventory.FindInventory("goalie"), "player", 0);
    if (p.pPlayerPolySkel[3] == nullptr)
        ReportMissing("skater mesh", "player", "player");
    if (g.pGoaliePolySkel[3] == nullptr)
        ReportMissing("goalie mesh", "player", "goalie");

    p.pSTICK = p.pSTICKS[0];
    p.pHELMET = p.pHELMETS[0];
    p.pLGLOVE = p.pLGLOVES[0];
    p.pRGLOVE = p.pRGLOVES[0];
    g.pSTICK = g.pSTICKS[0];
    g.pGMASK = g.pGMASKS[0];

    // Skips levels without a mesh.
    for (int level = 0; level < tHumanPSX::NUM_LODS; ++level) {
        if (PolySkel* body = p.pPlayerPolySkel[level]) {
            body->ConvertPSX();
            body->BuildReflection(0);
        }
    }
    // Just entry 3 is converted here, since it is the one body loaded for the goalie alone; entry
    // 4 belongs to the skaters.
    if (PolySkel* body = g.pGoaliePolySkel[3]) {
        body->ConvertPSX();
        body->BuildReflection(1);
    }
}

// Does the jersey-back list record this player for this companion?
bool JbackRecorded(const DadiTexture* companion, int player)
{
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i)
        if (jbackmipmaps[i] == companion && jbackroster[i] == player)
            return true;
    return false;
}

} // namespace

// Asks the loader for the face and falls back to the default while it has none. Callers that ask
// again on later draws therefore pick up the real face once it has come in. In low-resolution mode
// no load is requested.
DadiTexture* HumanFaceTexture(tFEPlayer* owner, unsigned hash)
{
    if (RenderTweak::UseLowResFace())
        return pTexLowResFace;
    auto* face = static_cast<DadiTexture*>(faceTextureLoader.LoadItem(owner, hash, 0, false));
    return face != nullptr ? face : pDefaultFaceTexture;
}

// Removes the handler if the manager still lists it, and clears the pointer either way, so a
// second call finds nothing to remove.
void RemoveHumanEventHandler(tHumanPSX& human)
{
    if (HandlerIsRegistered(human.humanEventHandler))
        pEventManager->RemoveEventHandler(human.humanEventHandler);
    human.humanEventHandler = nullptr;
}

// Starts the start-up loads and returns while the background ones may still be running. The
// handler is registered first unless it is still listed, so repeated calls do not make one event
// run the reload twice.
void tHumanPSX::BeginFileLoad()
{
    if (pEventManager != nullptr && !HandlerIsRegistered(humanEventHandler))
        humanEventHandler = pEventManager->AddEventHandler(HumanEventHandler, this, 1, ED_RENDERER, 1);

    numFileRequests = 0;
    for (unsigned i = 0; i < NUM_HUMAN_ASSET_FILES; ++i) {
        const HumanAssetFile& f = kHumanAssetFiles[i];
        if (f.atOnce) {
            // These files are complete or failed when the call returns, so they are not added to
            // numFileRequests.
            if (theInventory.LoadFile(f.file, f.inventory, kAligned64) != 1)
                ReportLoadFailure(f.file);
            continue;
        }
        // Counted before the request: a load may complete inside the call.
        ++numFileRequests;
        theInventory.LoadFileAsync(f.file, f.inventory, AssetLoaded, AssetLoadFailed, i, 0);
    }
    // The "textures" inventory is not part of the table above, so it must already be loaded at
    // this point or the default face stays null.
    pDefaultFaceTexture = InventoryTexture("textures", "DefaultFace");
}

// True means that loads are still pending, not that they are done. FinishFileLoad looks into the
// loaded inventories, so it should wait until this returns false.
bool tHumanPSX::FileLoadStatus()
{
    return numFileRequests > 0;
}

// The second half of the start-up load. Rigid models come before SetUpBodies, which picks the
// first stick, helmet and mask from them, and the loop at the end marks every dynamic texture slot
// as unused.
void tHumanPSX::FinishFileLoad()
{
    LoadRigidModels();
    SetUpReferee();

    // From here on the jersey loader reports through this callback before it deletes a buffer,
    // which lets a held jersey's companion be released in time.
    jerseyLoader.Callback = SetDownTeamsCLEANUP;
    TakeJerseys();
    TakeGoalieGear(0);
    TakeGoalieGear(1);

    // Raised before the event is made, so a listener that looks at the flag finds it already true.
    bHumanREFLOADED = true;
    if (pEventManager != nullptr)
        MakeClearedEvent(ET_REFEREE_LOAD_COMPLETE);

    SetUpBodies();
    bHumansInitialized = true;

    BindTextureTables();

    for (int s = 0; s < NUM_DYNAMIC_TEX; ++s) {
        cDynamicTex& slot = pHumanDynamicTex[s];
        bSNPrintf(slot.bName, sizeof slot.bName, "FakeBack%d.tga", s);
        // With FREE here, FindSlot does not find the slot, and the first ResolveCrtDynamicTex for
        // its player fills it in.
        slot.bfID = cDynamicTex::FREE;
        slot.nDrawableUID = cDynamicTex::NO_UID;
    }

    // The referee's face from the file serves until InitializeGameElements replaces it with the
    // one from the face loader.
    HumanREF.pFACE_TEX_R = InventoryTexture("reftex", "ref");
    HumanREF.pJERSEY_TEX_R = InventoryTexture("reftex", "referee00");
    rollerbladeTEX = GlobalTexture("rollblad");
    pTexLowResFace = GlobalTexture("facelowres");
}

int tHumanPSX::HumanEventHandler(void* object, tEvent* event)
{
    // The object is the one given at registration in BeginFileLoad. Leaving the arena brings back
    // the front end textures that SetupTeams flushed.
    if (object != nullptr && event != nullptr && event->m_type == ET_LEAVE_ARENA)
        static_cast<tHumanPSX*>(object)->ReloadFEPlayer();
    return 0;
}

// Prepares textures and bodies for a match. Null resolves every player now playing on both teams;
// otherwise the pointer must be a tDrawableBiped, and only that one is resolved. SetdownTeams is
// its counterpart.
void tHumanPSX::SetupTeams(void* biped)
{
    cHumanPlayer& p = HumanPLAYER;
    cHumanGoalie& g = HumanGOALIE;
    for (int level = 0; level < NUM_LODS; ++level) {
        // Remembers the league bodies, so that SetdownTeams can put them back whatever was swapped
        // in during the match.
        p.pOriginalPolySkel[level] = p.pPlayerPolySkel[level];
        g.pOriginalPolySkel[level] = g.pGoaliePolySkel[level];
    }
    g_FantasyHandler.LoadRequiredAssets();

    // The front end's player model textures go with their inventory.
    if (theInventory.FindInventory("equipFE") != nullptr) {
        // Flushing and forgetting go together, as the fields point into this inventory.
        theInventory.FlushInventory("equipFE");
        ForgetFrontEndTextures();
    }

    if (biped == nullptr) {
        tTeam* const teams[kSides] = {pHome, pAway};
        for (tTeam* team : teams) {
            if (team == nullptr)
                continue;
            for (int i = 0; i < kPlayerSlots; ++i)
                if (tPlayer* player = team->m_aNowPlaying[i])
                    FirstResolveDynamicTex(player);
        }
    } else {
        FirstResolveDynamicTex(static_cast<tDrawableBiped*>(biped));
    }

    RefreshHelmetTextures();
    TakeJerseys();
    TakeGoalieGear(0);
    TakeGoalieGear(1);

    // The flag stays on the two jerseys until SetdownTeams clears it, so the fields must already
    // hold the textures just taken from the loader.
    SetSemiPerm(p.pHomeTexture, true);
    SetSemiPerm(p.pAwayTexture, true);
    DadiTexture* const sources[kNumSetupCompanions] = {
        p.pHELMET_TEXTURES_P[0], p.pSKATE_TEXTURES_P[0], p.pSKATE_TEXTURES_P[1], p.pSKATE_TEXTURES_P[2],
        p.pSKATE_TEXTURES_P[3],  p.pSTICK_TEXTURES_P[0], p.pSTICK_TEXTURES_P[1], p.pSTICK_TEXTURES_P[2],
        p.pSTICK_TEXTURES_P[3],  p.pVISOR_TEXTURES_P[0], p.pVISOR_TEXTURES_P[1], p.pVISOR_TEXTURES_P[2],
        p.pVISOR_TEXTURES_P[3]};
    for (int i = 0; i < kNumSetupCompanions; ++i) {
        // A texture named twice in the tables has one companion: keep it once.
        DadiTexture* companion = tTextureManager::MakeMipMapTexture(sources[i], 1, false);
        // Compares with the companions kept so far and drops a repeat to null. Without this,
        // SetdownTeams would remove the same texture twice.
        for (int j = 0; j < i && companion != nullptr; ++j)
            if (gSetupCompanions[j] == companion)
                companion = nullptr;
        gSetupCompanions[i] = companion;
        SetSemiPerm(companion, true);
    }

    EmptyHumanDrawList();
    bHumansInitialized = true;
}

// Reverses SetupTeams. The characters go first, then the saved bodies return, and last the
// companions and per-match head and mask items are dropped.
void tHumanPSX::SetdownTeams()
{
    cHumanPlayer& p = HumanPLAYER;
    cHumanGoalie& g = HumanGOALIE;
    g_FantasyHandler.ReleaseAssets();
    for (int level = 0; level < NUM_LODS; ++level) {
        p.pPlayerPolySkel[level] = p.pOriginalPolySkel[level];
        g.pGoaliePolySkel[level] = g.pOriginalPolySkel[level];
    }

    SetSemiPerm(p.pHomeTexture, false);
    SetSemiPerm(p.pAwayTexture, false);
    for (DadiTexture*& companion : gSetupCompanions) {
        // The flag has to be cleared before the removal, since the companion may no longer exist
        // after it.
        SetSemiPerm(companion, false);
        RemoveCompanion(companion);
        companion = nullptr;
    }

    // A companion recorded for several players is removed once.
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i) {
        DadiTexture* companion = jbackmipmaps[i];
        if (companion == nullptr)
            continue;
        // Clears all entries that share the companion before it is removed. If entries 2 and 7
        // hold the same one, both are emptied at i = 2, and the loop passes over 7 later.
        for (int j = i; j < NUM_JBACK_MIPMAPS; ++j)
            if (jbackmipmaps[j] == companion) {
                jbackmipmaps[j] = nullptr;
                jbackroster[j] = -1;
            }
        RemoveCompanion(companion);
    }

    refBip = nullptr;
    faceGeoLoader.PurgeItems();
    maskTextureLoader.PurgeItems();
}

// Runs when the jersey loader is about to delete a buffer. It acts on the two jerseys currently
// worn and ignores other buffers, actions and types.
void tHumanPSX::SetDownTeamsCLEANUP(TextureBuffer* buffer, JerseyAction action)
{
    if (buffer == nullptr || action != Action_BeforeDeletion || buffer->Type != bt_PlayerJersey)
        return;
    DadiTexture* texture = buffer->Texture();
    if (texture == nullptr || (texture != HumanPLAYER.pHomeTexture && texture != HumanPLAYER.pAwayTexture))
        return;
    DadiTexture* companion = texture->PseudoMipMap;
    // A texture that is its own PseudoMipMap has no companion, so its own flag is left alone here.
    if (companion != nullptr && companion != texture)
        companion->isSemiPerm = 0;
}

// Claims the biped's slot and fills in face and jersey back. The slot's position and its bfID are
// the same number, which is how FindSlot recognises it afterwards. A null biped is ignored.
void tHumanPSX::FirstResolveDynamicTex(tDrawableBiped* biped)
{
    if (biped == nullptr)
        return;
    const int s = SlotNumber(biped);
    cDynamicTex& slot = pHumanDynamicTex[s];
    slot.bfID = s;
    slot.nDrawableUID = biped->nDrawableUID.uValue;
    slot.pHead = nullptr;
    slot.pfTEX = nullptr;

    slot.pfTEX = FaceTexture(biped->pRosterEntry);

    slot.pbTEX = jerseyLoader.GetTexture(SideOf(biped), bt_Back, biped->pRosterEntry);
    RefreshHelmetTextures();

    // Companions of jersey backs are made just while underSJC is set. Each is recorded with its
    // player, because SetdownTeams removes what the list holds.
    if (underSJC && slot.pbTEX != nullptr)
        addtojbacks(tTextureManager::MakeMipMapTexture(slot.pbTEX, 2, true), PlayerKey(biped));
}

// Searches by bfID instead of indexing, so a slot that was never claimed gives null rather than
// empty textures.
cDynamicTex* tHumanPSX::FindSlot(int number)
{
    for (cDynamicTex& t : pHumanDynamicTex)
        if (t.bfID == number)
            return &t;
    return nullptr;
}

// Returns the biped's slot with its textures brought up to date, claiming it on first use. It is
// null for a null biped or when no slot carries the number, so callers must check.
cDynamicTex* tHumanPSX::ResolveCrtDynamicTex(tDrawableBiped* biped)
{
    if (biped == nullptr)
        return nullptr;
    const int s = SlotNumber(biped);
    cDynamicTex* slot = FindSlot(s);
    if (slot == nullptr) {
        FirstResolveDynamicTex(biped);
        slot = FindSlot(s);
    }
    if (slot == nullptr)
        return nullptr;

    tFEPlayer* player = biped->pRosterEntry;
    // Asked for again on every call, since the loaders may have replaced or only now delivered the
    // texture.
    slot->pbTEX = jerseyLoader.GetTexture(SideOf(biped), bt_Back, player);
    slot->pfTEX = FaceTexture(player);

    if (underSJC && slot->pbTEX != nullptr) {
        DadiTexture* companion = slot->pbTEX->PseudoMipMap;
        const int key = PlayerKey(biped);
        // A new companion is needed in three cases: there is none, the link points back to the
        // texture itself, or the list has it under another player. The last happens when a texture
        // buffer passes from one player to another.
        if (companion == nullptr || companion == slot->pbTEX || !JbackRecorded(companion, key))
            addtojbacks(tTextureManager::MakeMipMapTexture(slot->pbTEX, 2, true), key);
    }

    // A different uid means that another biped took the slot or that InvalidatePlayerTextures
    // reset it.
    if (slot->nDrawableUID != biped->nDrawableUID.uValue) {
        slot->nDrawableUID = biped->nDrawableUID.uValue;
        slot->pfTEX = FaceTexture(player);
        RefreshHelmetTextures();
    }
    return slot;
}

// Takes charge of a companion until SetdownTeams. One that is already listed just gets the new
// player's key, so it does not use up a second entry; a new one goes into the first free entry.
void tHumanPSX::addtojbacks(DadiTexture* companion, int player)
{
    if (companion == nullptr)
        return;
    bool held = false;
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i)
        if (jbackmipmaps[i] == companion) {
            jbackroster[i] = player;
            held = true;
        }
    if (held)
        return;
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i)
        if (jbackmipmaps[i] == nullptr) {
            jbackmipmaps[i] = companion;
            jbackroster[i] = player;
            return;
        }
    // Nothing would remove an unrecorded companion at set-down: its video
    // memory would be lost for the rest of the run.
    RemoveCompanion(companion);
}

// Makes cached textures of one side be resolved again: 0 is home, 1 is away and -1 is both. Other
// values are ignored.
void tHumanPSX::InvalidatePlayerTextures(int side)
{
    if (side < -1 || side > 1)
        return;
    // Both ends are inclusive. Side 1 covers 23 * 1 = 23 up to 23 + 23 - 1 = 45, and side 0 covers
    // 0 to 22.
    const int first = side < 0 ? 0 : SLOTS_PER_SIDE * side;
    const int last = side < 0 ? NUM_DYNAMIC_TEX - 1 : SLOTS_PER_SIDE * side + SLOTS_PER_SIDE - 1;
    for (int s = first; s <= last; ++s) {
        // The slot keeps its bfID and so stays claimed. The cleared uid makes the next
        // ResolveCrtDynamicTex take its changed-biped branch.
        pHumanDynamicTex[s].nDrawableUID = cDynamicTex::NO_UID;
        pHumanDynamicTex[s].pfTEX = nullptr;
    }
    // The two tests look reversed but also serve -1, which passes both and refreshes both sides.
    if (side != 1)
        RefetchSide(0);
    if (side != 0)
        RefetchSide(1);
}

// Loads the front end's equipment textures again after a match and binds them. It may also be
// called while they are still loaded.
void tHumanPSX::ReloadFEPlayer()
{
    // Loading into a group that still holds the file would keep two copies.
    if (theInventory.FindInventory("equipFE") != nullptr)
        theInventory.FlushInventory("equipFE");
    ForgetFrontEndTextures();
    if (theInventory.LoadFile(kEquipFEFile, "equipFE", kAligned64) != 1)
        ReportLoadFailure(kEquipFEFile);
    // Runs after a failed load as well; the lookups then give null and the fields stay empty.
    BindFrontEndTextures();
}

// Builds the records of the referee and the two coaches, who have no roster entry, and asks the
// loaders for their heads and faces.
void tHumanPSX::InitializeGameElements()
{
    HumanHelper::ResetCoachDetails();
    HumanHelper::InitializeCoachTextures();
    const bool lowRes = RenderTweak::UseLowResFace();

    HumanRefRecord = tFEPlayer{};
    // Referee and coaches take the top of the 16-bit range: 65535 here, then 65534 for side 0 and
    // 65533 for side 1. The three must differ to be told apart by uid.
    HumanRefRecord.uid = 65535;
    // Copying at most one character less than the field holds keeps the final zero, because the
    // record was cleared just before. The coaches' names rely on the same.
    bStrNCpy(HumanRefRecord.lastName, "ref", sizeof HumanRefRecord.lastName - 1);
    bStrNCpy(HumanRefRecord.firstName, "ref", sizeof HumanRefRecord.firstName - 1);
    const unsigned refHash = JerseyLoader::GetHash("ref_ref");
    HumanREF.pHead = faceGeoLoader.LoadItem(&HumanRefRecord, refHash, 0, false);
    // His face is bound here, not first when he is drawn.
    HumanREF.pFACE_TEX_R = HumanFaceTexture(&HumanRefRecord, refHash);

    for (int side = 0; side < 2; ++side) {
        tFEPlayer& coach = HumanCoachRecord[side];
        coach = tFEPlayer{};
        coach.uid = static_cast<uint16_t>(65534 - side);
        bStrNCpy(coach.firstName, HumanHelper::GetCoachFirstName(side), sizeof coach.firstName - 1);
        bStrNCpy(coach.lastName, HumanHelper::GetCoachLastName(side), sizeof coach.lastName - 1);
        const unsigned hash = JerseyLoader::GetHash(HumanHelper::GetCoachName(side));
        // The results are not kept; the calls are made for what they start in the loaders. In
        // low-resolution mode all faces share one texture, so a coach's own is not requested.
        if (!lowRes)
            faceTextureLoader.LoadItem(&coach, hash, 0, false);
        faceGeoLoader.LoadItem(&coach, hash, 0, false);
    }
}

void tHumanPSX::DestroyGameElements()
{
    HumanHelper::ReleaseCoachTextures();
}

// Blocks until the heads and faces of all players now playing are in or the loaders have nothing
// left to read. Missing teams, empty places and players without a record are skipped.
void tHumanPSX::LoadAllHeads()
{
    tTeam* const teams[kSides] = {pHome, pAway};
    for (tTeam* team : teams) {
        if (team == nullptr)
            continue;
        for (int i = 0; i < kPlayerSlots; ++i) {
            tPlayer* person = team->m_aNowPlaying[i];
            tFEPlayer* player = person != nullptr ? person->pRosterEntry : nullptr;
            if (player == nullptr)
                continue;
            // An item that neither the pack nor its default can give would
            // never come in: wait only while the loader is still reading.
            void* geo = faceGeoLoader.LoadItem(player, player->faceID, 0, false);
            while (geo == nullptr && faceGeoLoader.IsBusy()) {
                // File loading advances through this call, so a loop without it could wait for
                // ever. The vertical sync that follows paces the loop to one try per display
                // field.
                bServiceFileSystem();
                sceGsSyncV(0);
                geo = faceGeoLoader.LoadItem(player, player->faceID, 0, false);
            }
            void* face = faceTextureLoader.LoadItem(player, player->faceID, 0, false);
            while (face == nullptr && faceTextureLoader.IsBusy()) {
                bServiceFileSystem();
                sceGsSyncV(0);
                face = faceTextureLoader.LoadItem(player, player->faceID, 0, false);
            }
        }
    }
}

// Finds the n-th skinned mesh of a given name, counting from 0 and ignoring case. A null inventory
// or name, or a negative n, gives null, which lets callers pass the result of FindInventory
// unchecked.
PolySkel* tHumanPSX::GetGeoObject(Inventory* inventory, const char* name, int n)
{
    if (inventory == nullptr || name == nullptr || n < 0)
        return nullptr;
    const bTList<DadiPSX2BaseGeo>& list = inventory->baseGeometries;
    // The countdown stands last in the condition, so n drops just on a full match: with n = 1 the
    // first match is passed over and the second returned. The type test before it is what makes
    // the cast to PolySkel valid.
    for (DadiPSX2BaseGeo* g = list.GetFirst(); g != nullptr; g = list.GetNextOf(g))
        if (g->GetType() == PSX2_PolySkel && g->name != nullptr && bStrICmp(g->name, name) == 0 && n-- == 0)
            return static_cast<PolySkel*>(g);
    return nullptr;
}
