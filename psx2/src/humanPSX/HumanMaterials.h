// The human material table: every person mesh (bodies and the head) names its
// materials from one vocabulary of 36 names. Before a person is drawn the
// table is dressed for him (textures and visibility); the mesh drawer binds
// what it finds here, cluster by cluster.
#pragma once

#include <cstdint>

class DadiTexture;

struct MaterialInfo {
    const char* m_szName = nullptr;
    uint32_t m_uHash = 0;                 // bStringHash of the lower-cased name
    DadiTexture* m_pTexture = nullptr;    // null draws nothing
    uint8_t m_uFlags = 0;
};

// Material flags.
constexpr uint8_t HM_HIDDEN = 1;
constexpr uint8_t HM_NOT_REFLECTED = 4;   // left out of the ice reflection

constexpr int materialCount = 36;

// The number of each material (-1 when the table has no such name).
extern signed char matPants, matNumbers, matNumberStyle00, matNumberStyle01, matNumberStyle02, matNumberStyle03,
    matShoulderNumbers, matJersey, matSleeves, matJerseyStyle00, matJerseyStyle01, matJerseyStyle02,
    matJerseyStyle03, matSkates, matSkateStyle00, matSkateStyle01, matSkateStyle02, matSkateStyle03, matSocks,
    matSockStyle00, matSockStyle01, matSockStyle02, matSockStyle03, matRightHand, matLeftHand, matRightGlove,
    matLeftGlove, matFace, matHair, matWrists, matTeeth, matTrapper, matBlocker, matGoaliePads, matFantHelmet,
    matFantHead;

extern signed char matJerseyStyle[4], matNumberStyle[4], matSkateStyle[4], matSockStyle[4];

extern MaterialInfo* humanMaterials;

class HumanMaterials {
public:
    // Builds the table once (later calls keep it).
    static void Initialize();
    // The material's number, matched without regard to letter case; -1 when
    // no material has that name.
    static int GetMaterialIndex(const char* name);
    // Null for -1 (or any number outside the table).
    static MaterialInfo* GetMaterialByIndex(int index);
    // A material number of -1 changes nothing in any setter.
    static void SetMaterialVisible(signed char index, bool visible);
    static void SetMaterialTexture(signed char index, DadiTexture* texture);
    static void SetJerseyTextures(DadiTexture* texture);
    static void SetSkateTextures(DadiTexture* texture);
    static void SetGloveTextures(DadiTexture* texture);
    static void SetSkinTextures(DadiTexture* texture);
    static void SetGoalieTextures(DadiTexture* blocker, DadiTexture* trapper, DadiTexture* pads);
};
