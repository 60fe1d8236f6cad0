// The fantasy-arena characters: which look replaces the players' own while a
// fantasy arena's character description is in use.
#pragma once

#include <cstdint>

class DadiTexture;
class PolySkel;
class tDrawableBiped;

enum FantasyIndex : int {
    eFI_PLAYER_A = 0,
    eFI_PLAYER_B = 1,
    eFI_GOALIE_A = 2,
    eFI_GOALIE_B = 3,
    eFI_NUM = 4,
};

// One character: a skinned mesh dressed in one texture.
struct FantasyModel {
    uint8_t bOwnSkateTexture = 0;  // the skates wear the character's texture too
    PolySkel* pPolySkel = nullptr;
    DadiTexture* pTexture = nullptr;
};

class FantasyHandler {
public:
    static constexpr int NUM_SIDES = 2;
    static constexpr int NUM_ROSTER_SLOTS = 23;

    // By the arena the front end chose: the park, the pond or the roller
    // rink load their characters; any other arena leaves the handler off.
    void LoadRequiredAssets();
    // Deletes the character inventories; the handler is off.
    void ReleaseAssets();
    // Load the arena's characters and give every roster slot of both sides
    // its character.
    void SetupFantasyTeams_Park();
    void SetupFantasyTeams_Pond();
    void SetupFantasyTeams_RollerRink();

    // Of the character the biped's side and roster slot play; null (or
    // false) for a biped outside the sides' tables or a slot with none.
    DadiTexture* GetPlayerTexture(tDrawableBiped* biped);
    PolySkel* GetBipPolySkel(tDrawableBiped* biped);
    bool BipedUsesOwnSkateTexture(tDrawableBiped* biped);
    // The referee plays the first character.
    DadiTexture* GetRefTexture() { return m_fantasyModel[eFI_PLAYER_A].pTexture; }
    PolySkel* GetRefPolySkel() { return m_fantasyModel[eFI_PLAYER_A].pPolySkel; }
    bool RefUsesOwnSkateTexture() { return m_fantasyModel[eFI_PLAYER_A].bOwnSkateTexture != 0; }

    FantasyModel m_fantasyModel[eFI_NUM];
    // True while the fantasy character description is in use; helmets stay
    // on then, as the characters have none to lose.
    bool m_bFantasyDescValid = false;
    FantasyModel* m_playerDesc[NUM_SIDES][NUM_ROSTER_SLOTS] = {};

    // The inventory each character entry loads into.
    static const char* const kInventoryNames[eFI_NUM];

private:
    FantasyModel* ModelOf(tDrawableBiped* biped);
    // `packs` names the pack of each entry (null: not loaded).
    void SetupFantasyTeams(const char* const packs[eFI_NUM], bool ownSkates, bool sharedGoalie);
};

extern FantasyHandler g_FantasyHandler;
