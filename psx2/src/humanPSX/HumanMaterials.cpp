/*
 * Keeps one global table of materials, each with its name, name hash, texture and flags, and the
 * numbers by which other code refers to them. Initialize has to run first: until then the numbers
 * are -1 and the lookups give -1 or null, so the setters do nothing. Names become numbers through
 * a hash of their lower-cased text. The setters all reach the table through GetMaterialByIndex,
 * whose range check covers them. The table is shared by everyone drawn, so a texture or flag set
 * for one person stays until it is overwritten.
 */
#include "psx2/src/humanPSX/HumanMaterials.h"

#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

// Initialize replaces each -1 with the position of the matching entry in kNames. A signed char
// holds both the -1 and the highest number, 35.
signed char matPants = -1, matNumbers = -1, matNumberStyle00 = -1, matNumberStyle01 = -1, matNumberStyle02 = -1,
            matNumberStyle03 = -1, matShoulderNumbers = -1, matJersey = -1, matSleeves = -1, matJerseyStyle00 = -1,
            matJerseyStyle01 = -1, matJerseyStyle02 = -1, matJerseyStyle03 = -1, matSkates = -1,
            matSkateStyle00 = -1, matSkateStyle01 = -1, matSkateStyle02 = -1, matSkateStyle03 = -1, matSocks = -1,
            matSockStyle00 = -1, matSockStyle01 = -1, matSockStyle02 = -1, matSockStyle03 = -1,
            matRightHand = -1, matLeftHand = -1, matRightGlove = -1, matLeftGlove = -1, matFace = -1,
            matHair = -1, matWrists = -1, matTeeth = -1, matTrapper = -1, matBlocker = -1,
            matGoaliePads = -1, matFantHelmet = -1, matFantHead = -1;

// Copies of the single style numbers above, so that a caller can loop over the four styles of a
// kind.
signed char matJerseyStyle[4] = {-1, -1, -1, -1};
signed char matNumberStyle[4] = {-1, -1, -1, -1};
signed char matSkateStyle[4] = {-1, -1, -1, -1};
signed char matSockStyle[4] = {-1, -1, -1, -1};

MaterialInfo* humanMaterials = nullptr;

namespace {

struct matNameIndexSet {
    const char* szName;
    signed char* pIndex;
};

// The position in this list is the material's number: "Pants" is 0 and "fantHead" is 35. The list
// must hold exactly materialCount entries, since a shorter one still compiles but leaves null
// names that LowerHash would read through.
const matNameIndexSet kNames[materialCount] = {
    {"Pants", &matPants},
    {"Numbers", &matNumbers},
    {"NumberStyle0", &matNumberStyle00},
    {"NumberStyle1", &matNumberStyle01},
    {"NumberStyle2", &matNumberStyle02},
    {"NumberStyle3", &matNumberStyle03},
    {"ShoulderNumbers", &matShoulderNumbers},
    {"Jersey", &matJersey},
    {"Sleeves", &matSleeves},
    {"JerseyStyle0", &matJerseyStyle00},
    {"JerseyStyle1", &matJerseyStyle01},
    {"JerseyStyle2", &matJerseyStyle02},
    {"JerseyStyle3", &matJerseyStyle03},
    {"skates", &matSkates},
    {"skateStyle0", &matSkateStyle00},
    {"skateStyle1", &matSkateStyle01},
    {"skateStyle2", &matSkateStyle02},
    {"skateStyle3", &matSkateStyle03},
    {"socks", &matSocks},
    {"sockStyle0", &matSockStyle00},
    {"sockStyle1", &matSockStyle01},
    {"sockStyle2", &matSockStyle02},
    {"sockStyle3", &matSockStyle03},
    {"rightHand", &matRightHand},
    {"leftHand", &matLeftHand},
    {"rightGlove", &matRightGlove},
    {"leftGlove", &matLeftGlove},
    {"face", &matFace},
    {"hair", &matHair},
    {"wrists", &matWrists},
    {"teeth", &matTeeth},
    {"glove", &matTrapper},
    {"blocker", &matBlocker},
    {"pads", &matGoaliePads},
    {"fantHelmet", &matFantHelmet},
    {"fantHead", &matFantHead},
};

// Table names and looked-up names both pass through here, which is what makes the match ignore
// letter case. Only the first 63 characters count, so longer names that differ after that point
// hash alike.
uint32_t LowerHash(const char* name)
{
    char lowered[64];
    int i = 0;
    for (; name[i] != '\0' && i < static_cast<int>(sizeof lowered) - 1; ++i)
        lowered[i] = bToLower(name[i]);
    lowered[i] = '\0';
    return bStringHash(lowered);
}

// The group holds addresses of the number variables, so the numbers are read at the time of the
// call. The count has to agree with the array passed in.
void SetGroup(const signed char* const* group, int count, DadiTexture* texture)
{
    for (int i = 0; i < count; ++i)
        HumanMaterials::SetMaterialTexture(*group[i], texture);
}

} // namespace

void HumanMaterials::Initialize()
{
    if (humanMaterials != nullptr)
        return;
    // The block is raw memory, so the loop below writes each entry whole, with no texture and no
    // flags set.
    humanMaterials = static_cast<MaterialInfo*>(bMalloc(static_cast<int>(materialCount * sizeof(MaterialInfo)), 0));
    for (int i = 0; i < materialCount; ++i) {
        humanMaterials[i] = MaterialInfo{kNames[i].szName, LowerHash(kNames[i].szName), nullptr, 0};
        *kNames[i].pIndex = static_cast<signed char>(i);
    }
    // These copies have to follow the loop above; taken earlier they would still be -1.
    const signed char* jersey[4] = {&matJerseyStyle00, &matJerseyStyle01, &matJerseyStyle02, &matJerseyStyle03};
    const signed char* number[4] = {&matNumberStyle00, &matNumberStyle01, &matNumberStyle02, &matNumberStyle03};
    const signed char* skate[4] = {&matSkateStyle00, &matSkateStyle01, &matSkateStyle02, &matSkateStyle03};
    const signed char* sock[4] = {&matSockStyle00, &matSockStyle01, &matSockStyle02, &matSockStyle03};
    for (int i = 0; i < 4; ++i) {
        matJerseyStyle[i] = *jersey[i];
        matNumberStyle[i] = *number[i];
        matSkateStyle[i] = *skate[i];
        matSockStyle[i] = *sock[i];
    }
}

int HumanMaterials::GetMaterialIndex(const char* name)
{
    if (humanMaterials == nullptr || name == nullptr)
        return -1;
    const uint32_t hash = LowerHash(name);
    // Only hashes are compared, and the first equal one wins. "NUMBERSTYLE2" is lowered to the
    // same text as "NumberStyle2" and so gives 4.
    for (int i = 0; i < materialCount; ++i)
        if (humanMaterials[i].m_uHash == hash)
            return i;
    return -1;
}

MaterialInfo* HumanMaterials::GetMaterialByIndex(int index)
{
    if (humanMaterials == nullptr || index < 0 || index >= materialCount)
        return nullptr;
    return &humanMaterials[index];
}

void HumanMaterials::SetMaterialVisible(signed char index, bool visible)
{
    MaterialInfo* material = GetMaterialByIndex(index);
    if (material == nullptr)
        return;
    // Only the hidden bit changes. With flags 5 (hidden and not reflected), showing the material
    // leaves 4.
    if (visible)
        material->m_uFlags &= static_cast<uint8_t>(~HM_HIDDEN);
    else
        material->m_uFlags |= HM_HIDDEN;
}

void HumanMaterials::SetMaterialTexture(signed char index, DadiTexture* texture)
{
    if (MaterialInfo* material = GetMaterialByIndex(index))
        material->m_pTexture = texture;
}

void HumanMaterials::SetJerseyTextures(DadiTexture* texture)
{
    // The numbers and number styles are left out because they take the jersey back from the
    // player's own texture slot.
    const signed char* group[] = {&matJersey,        &matPants,         &matSocks,         &matSleeves,
                                  &matJerseyStyle00, &matJerseyStyle01, &matJerseyStyle02, &matJerseyStyle03,
                                  &matSockStyle00,   &matSockStyle01,   &matSockStyle02,   &matSockStyle03,
                                  &matShoulderNumbers};
    SetGroup(group, 13, texture);
}

void HumanMaterials::SetSkateTextures(DadiTexture* texture)
{
    const signed char* group[] = {&matSkates, &matSkateStyle00, &matSkateStyle01, &matSkateStyle02,
                                  &matSkateStyle03};
    SetGroup(group, 5, texture);
}

void HumanMaterials::SetGloveTextures(DadiTexture* texture)
{
    const signed char* group[] = {&matLeftGlove, &matRightGlove};
    SetGroup(group, 2, texture);
}

void HumanMaterials::SetSkinTextures(DadiTexture* texture)
{
    // Hair, teeth and the fantasy head share the face texture. Passing null takes the texture off
    // all seven.
    const signed char* group[] = {&matFace, &matHair, &matLeftHand, &matRightHand, &matWrists, &matTeeth,
                                  &matFantHead};
    SetGroup(group, 7, texture);
}

void HumanMaterials::SetGoalieTextures(DadiTexture* blocker, DadiTexture* trapper, DadiTexture* pads)
{
    SetMaterialTexture(matBlocker, blocker);
    SetMaterialTexture(matTrapper, trapper);
    SetMaterialTexture(matGoaliePads, pads);
}
