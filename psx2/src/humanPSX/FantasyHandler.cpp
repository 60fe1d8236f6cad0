/*
 * Loads the characters of three special arenas and tells the renderer which mesh and texture a
 * biped wears there. LoadRequiredAssets picks the arena, a SetupFantasyTeams_ method names its
 * packs, and SetupFantasyTeams loads them, binds up to four models and points every roster slot at
 * one. The getters go through ModelOf and return null while no characters are loaded.
 * ReleaseAssets undoes all of it and also serves as the clean-up after a failed load.
 */
#include "psx2/src/humanPSX/FantasyHandler.h"

#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanPSX.h"

FantasyHandler g_FantasyHandler;

// Loading, finding and flushing all go through these entries, so a name need only differ from the
// other inventories' names.
const char* const FantasyHandler::kInventoryNames[eFI_NUM] = {"invFI0", "invFI1", "INFI2", "invFI3"};

namespace {

constexpr unsigned int kArenaPark = 81;
constexpr unsigned int kArenaPond = 82;
constexpr unsigned int kArenaRollerRink = 83;

constexpr unsigned int kPackLoadFlags = 16;
constexpr const char* kCharacterMesh = "player";
constexpr const char* kCharacterTexture = "Home";

// Roster slots 0 and 1 are the goalies.
constexpr int kGoalieSlots = 2;

PolySkel* CharacterMesh(Inventory* inventory)
{
    return tHumanPSX::GetGeoObject(inventory, kCharacterMesh, 0);
}

}  // namespace

FantasyModel* FantasyHandler::ModelOf(tDrawableBiped* biped)
{
    if (biped == nullptr)
        return nullptr;
    const int side = biped->nTeamType, slot = biped->nRosterNumber;
    // Side and slot come straight from the biped and index a fixed table, so both ends of both
    // ranges are checked before the lookup.
    if (side < 0 || side >= NUM_SIDES || slot < 0 || slot >= NUM_ROSTER_SLOTS)
        return nullptr;
    return m_playerDesc[side][slot];
}

DadiTexture* FantasyHandler::GetPlayerTexture(tDrawableBiped* biped)
{
    FantasyModel* model = ModelOf(biped);
    return model ? model->pTexture : nullptr;
}

PolySkel* FantasyHandler::GetBipPolySkel(tDrawableBiped* biped)
{
    FantasyModel* model = ModelOf(biped);
    return model ? model->pPolySkel : nullptr;
}

bool FantasyHandler::BipedUsesOwnSkateTexture(tDrawableBiped* biped)
{
    FantasyModel* model = ModelOf(biped);
    return model != nullptr && model->bOwnSkateTexture != 0;
}

void FantasyHandler::LoadRequiredAssets()
{
    m_bFantasyDescValid = false;
    // Characters of an earlier call would otherwise stay loaded beside the
    // new ones.
    ReleaseAssets();
    // Without a front end the arena counts as 0, which matches no case, so the handler stays
    // released.
    const unsigned int arena = pFEManager != nullptr ? pFEManager->mArenaIndex : 0;
    switch (arena) {
    case kArenaPark: SetupFantasyTeams_Park(); break;
    case kArenaPond: SetupFantasyTeams_Pond(); break;
    case kArenaRollerRink: SetupFantasyTeams_RollerRink(); break;
    default: break;
    }
}

// Flushes all four names, including the entry an arena left unloaded, so it needs no record of
// which arena was set up.
void FantasyHandler::ReleaseAssets()
{
    for (const char* name : kInventoryNames)
        theInventory.FlushInventory(name);
    // Everything below pointed into the inventories just deleted.
    for (FantasyModel& model : m_fantasyModel)
        model = FantasyModel{};
    for (auto& side : m_playerDesc)
        for (FantasyModel*& slot : side)
            slot = nullptr;
    m_bFantasyDescValid = false;
}

void FantasyHandler::SetupFantasyTeams_Park()
{
    // The park's men skate in their boots, and one keeper plays both nets.
    static const char* const packs[eFI_NUM] = {"WorkingJoe.pck", "Cooter.pck", "Hoss.pck", nullptr};
    SetupFantasyTeams(packs, false, true);
}

void FantasyHandler::SetupFantasyTeams_Pond()
{
    static const char* const packs[eFI_NUM] = {"InnocentKid.pck", "SpoiledBrat.pck", "ChildGoalie.pck",
                                               "SpoiledBratGoalie.pck"};
    SetupFantasyTeams(packs, true, false);
}

void FantasyHandler::SetupFantasyTeams_RollerRink()
{
    static const char* const packs[eFI_NUM] = {"Sundowner.pck", "StreetPunk.pck", "SunGoalie.pck",
                                               "StreetPunkGoalie.pck"};
    SetupFantasyTeams(packs, true, false);
}

// Works in two passes: all packs are requested first, then each is checked and bound. The roster
// table is filled after every named pack has proved complete, so a half-loaded set never reaches a
// biped.
void FantasyHandler::SetupFantasyTeams(const char* const packs[eFI_NUM], bool ownSkates, bool sharedGoalie)
{
    char file[64];
    for (int e = 0; e < eFI_NUM; ++e) {
        if (packs[e] == nullptr)
            continue;
        bSNPrintf(file, sizeof file, "player/characters/%s", packs[e]);
        theInventory.LoadFile(file, kInventoryNames[e], kPackLoadFlags);
    }

    for (int e = 0; e < eFI_NUM; ++e) {
        if (packs[e] == nullptr)
            continue;
        Inventory* inventory = theInventory.FindInventory(kInventoryNames[e]);
        PolySkel* mesh = inventory != nullptr ? CharacterMesh(inventory) : nullptr;
        DadiTexture* texture = inventory != nullptr ? inventory->FindTexture(kCharacterTexture) : nullptr;
        if (mesh == nullptr || texture == nullptr) {
            // A character without body or clothes would leave people half
            // drawn: the arena's people are dressed as league players instead.
            bSNPrintf(file, sizeof file, "player/characters/%s", packs[e]);
            bReportDataError(file, "the character's mesh \"player\" or texture \"Home\" is missing");
            // Also drops the packs and models that earlier turns of the loop had bound, leaving
            // the table null and the valid flag false.
            ReleaseAssets();
            return;
        }
        mesh->ConvertPSX();
        m_fantasyModel[e].pPolySkel = mesh;
        m_fantasyModel[e].pTexture = texture;
        m_fantasyModel[e].bOwnSkateTexture = ownSkates ? 1 : 0;
    }

    // Sharing sends both nets to one entry. In the park, slot 1 of side 1 gets eFI_GOALIE_A
    // (Hoss.pck) and slot 2 of that side gets eFI_PLAYER_B (Cooter.pck); the empty fourth entry is
    // never pointed at.
    const FantasyIndex goalies[NUM_SIDES] = {eFI_GOALIE_A, sharedGoalie ? eFI_GOALIE_A : eFI_GOALIE_B};
    const FantasyIndex skaters[NUM_SIDES] = {eFI_PLAYER_A, eFI_PLAYER_B};
    for (int side = 0; side < NUM_SIDES; ++side)
        for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot)
            m_playerDesc[side][slot] = &m_fantasyModel[slot < kGoalieSlots ? goalies[side] : skaters[side]];
    // Set last, so the flag is not true until the models and the roster table are both filled.
    m_bFantasyDescValid = true;
}
