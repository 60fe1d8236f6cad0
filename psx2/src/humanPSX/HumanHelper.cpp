/*
 * Sets up the shared human material table for the person about to be drawn, and keeps the uniforms
 * and names of the match's two coaches. Each dressing method takes the textures in use from the
 * asset holders, or a single character texture while a fantasy description is valid, and writes
 * them to the table. The table keeps its state between people, so the matching method has to run
 * before each person is drawn. Coach data is filled by InitializeCoachTextures, read by side
 * through the getters, and its textures are dropped by ReleaseCoachTextures.
 */
#include "psx2/src/humanPSX/HumanHelper.h"

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanMaterials.h"

// Zeroed at start, so before any coaches are picked the getters give null textures and empty
// names.
HumanHelper::_CoachTexDesc HumanHelper::CoachDetails = {};

namespace {

const char* const kCoachInventory = "cchinv";
constexpr int kSurnameLength = sizeof(tFEPlayer::lastName);

// One character longer than the roster field, so a surname that fills the field still has room for
// its terminator.
char gSpecialHelmetSurnames[HumanHelper::NUM_SPECIAL_HELMETS][kSurnameLength + 1] = {};

bool IsAway(const tDrawableBiped* biped)
{
    return biped->nTeamType > 0;
}

// The coach tables hold sides 0 and 1 only.
bool IsSide(int side)
{
    return side == 0 || side == 1;
}

// A null biped becomes side -1, which IsSide rejects, so the biped forms of the coach getters
// return null or an empty string without a test of their own.
int SideOf(const tDrawableBiped* biped)
{
    return biped ? biped->nTeamType : -1;
}

// Visits all four materials of the group, so the style left on by the previous person is switched
// off as well. With shown = 2, entries 0, 1 and 3 are hidden and 2 shows; a value outside 0 to 3
// hides the whole group.
void ShowOnly(const signed char* styles, int shown)
{
    for (int i = 0; i < 4; ++i)
        HumanMaterials::SetMaterialVisible(styles[i], i == shown);
}

// Of each style group only the one his player record names shows (style 0
// without a record). Every person who wears the team's uniform is dressed
// so: the table keeps what the last person drawn left in it, and a goalie
// dressed without it would wear the styles of whichever skater was drawn
// before him, or all four at once when none was.
void ShowStyles(const tDrawableBiped* biped)
{
    const tFEPlayer* player = biped->pRosterEntry;
    const int jerseyStyle = player ? player->jerseyStyle : 0;
    const int sockStyle = player ? player->sockStyle : 0;
    ShowOnly(matJerseyStyle, jerseyStyle);
    // The number takes the jersey's style, so the two groups must change together.
    ShowOnly(matNumberStyle, jerseyStyle);
    // The skate style follows the sock style: the two meet at the boot.
    ShowOnly(matSockStyle, sockStyle);
    ShowOnly(matSkateStyle, sockStyle);
}

void ShowHair(bool show)
{
    HumanMaterials::SetMaterialVisible(matHair, show);
}

// Dresses a fantasy character: one texture on the jersey, the gloves and
// the fantasy helmet, and on the skates when the character has skates of
// its own; otherwise everybody's skates.
void DressCharacter(DadiTexture* character, bool ownSkates)
{
    HumanMaterials::SetJerseyTextures(character);
    HumanMaterials::SetGloveTextures(character);
    HumanMaterials::SetMaterialTexture(matFantHelmet, character);
    HumanMaterials::SetSkateTextures(ownSkates ? character : HumanPLAYER.pSKATE_TEX_P);
}

} // namespace

void HumanHelper::DrawPlayerUpdateStylesAndTextures(tDrawableBiped* biped, int)
{
    if (biped == nullptr)
        return;
    const bool away = IsAway(biped);
    if (g_FantasyHandler.m_bFantasyDescValid) {
        DressCharacter(g_FantasyHandler.GetPlayerTexture(biped), g_FantasyHandler.BipedUsesOwnSkateTexture(biped));
    } else {
        // These pointers are null from InitializeGameElements until the side's jersey is set
        // again.
        HumanMaterials::SetJerseyTextures(away ? HumanPLAYER.pAwayTexture : HumanPLAYER.pHomeTexture);
        HumanMaterials::SetSkateTextures(HumanPLAYER.pSKATE_TEX_P);
        HumanMaterials::SetGloveTextures(away ? HumanPLAYER.pGLOVE_TEX_PA : HumanPLAYER.pGLOVE_TEX_PH);
    }
    ShowStyles(biped);
}

void HumanHelper::DrawGoalieUpdateTextures(tDrawableBiped* biped)
{
    if (biped == nullptr)
        return;
    // Comes before the fantasy branch because that branch returns early, and both kinds of goalie
    // need their styles set.
    ShowStyles(biped);
    if (g_FantasyHandler.m_bFantasyDescValid) {
        DadiTexture* character = g_FantasyHandler.GetPlayerTexture(biped);
        HumanMaterials::SetJerseyTextures(character);
        HumanMaterials::SetGoalieTextures(character, character, character);
        HumanMaterials::SetMaterialTexture(matFantHelmet, character);
        HumanMaterials::SetSkateTextures(g_FantasyHandler.BipedUsesOwnSkateTexture(biped) ? character
                                                                                          : HumanPLAYER.pSKATE_TEX_P);
        return;
    }
    HumanMaterials::SetSkateTextures(HumanPLAYER.pSKATE_TEX_P);
    // HumanGOALIE holds one set of textures in use, not one per side, so this goalie's blocker,
    // trapper and pad must already be in it.
    HumanMaterials::SetGoalieTextures(HumanGOALIE.pGLOVE0_TEX_G, HumanGOALIE.pGLOVE1_TEX_G, HumanGOALIE.pPAD_TEX_G);
    HumanMaterials::SetJerseyTextures(IsAway(biped) ? HumanPLAYER.pAwayTexture : HumanPLAYER.pHomeTexture);
}

void HumanHelper::DrawRefUpdateTextures(tDrawableBiped*)
{
    if (g_FantasyHandler.m_bFantasyDescValid) {
        DressCharacter(g_FantasyHandler.GetRefTexture(), g_FantasyHandler.RefUsesOwnSkateTexture());
        // Gloves show here, not hands, because the gloves are what DressCharacter has just given
        // the character's texture.
        DrawPlayerShowHandsNotGloves(false, 0);
        return;
    }
    HumanMaterials::SetJerseyTextures(HumanREF.pJERSEY_TEX_R);
    HumanMaterials::SetSkinTextures(HumanREF.pFACE_TEX_R);
    HumanMaterials::SetSkateTextures(HumanPLAYER.pSKATE_TEX_P);
    ShowHair(true);
    DrawPlayerShowHandsNotGloves(true, 0);
}

void HumanHelper::DrawCoachUpdateTextures(tDrawableBiped* biped)
{
    HumanMaterials::SetJerseyTextures(GetCoachTexture(biped));
    // Coaches take their skin from the same slot as the referee, so the face last stored there is
    // the one the coach wears.
    HumanMaterials::SetSkinTextures(HumanREF.pFACE_TEX_R);
    HumanMaterials::SetSkateTextures(HumanPLAYER.pSKATE_TEX_P);
    ShowHair(true);
    DrawPlayerShowHandsNotGloves(true, 0);
}

// Sets both pairs on every call; changing only one would leave hands and gloves showing together,
// or neither, depending on who was drawn before.
void HumanHelper::DrawPlayerShowHandsNotGloves(bool show, signed char)
{
    HumanMaterials::SetMaterialVisible(matLeftHand, show);
    HumanMaterials::SetMaterialVisible(matRightHand, show);
    HumanMaterials::SetMaterialVisible(matLeftGlove, !show);
    HumanMaterials::SetMaterialVisible(matRightGlove, !show);
}

int HumanHelper::GetSpecialGoalieHelmetType(tDrawableBiped* goalie)
{
    if (goalie == nullptr || goalie->pRosterEntry == nullptr)
        return 0;
    // The record's text need not end inside its field.
    char surname[kSurnameLength + 1];
    bStrNCpy(surname, goalie->pRosterEntry->lastName, kSurnameLength);
    surname[kSurnameLength] = '\0';
    // Unset table entries are empty strings, so without this test a goalie with no surname would
    // match the first of them.
    if (surname[0] == '\0')
        return 0;
    for (int i = 0; i < NUM_SPECIAL_HELMETS; ++i)
        if (bStrICmp(surname, gSpecialHelmetSurnames[i]) == 0)
            return i == NUM_SPECIAL_HELMETS - 1 ? 2 : 1;
    return 0;
}

void HumanHelper::SetSpecialGoalieHelmetSurname(int entry, const char* surname)
{
    if (entry < 0 || entry >= NUM_SPECIAL_HELMETS)
        return;
    char* slot = gSpecialHelmetSurnames[entry];
    // Emptied first, so a null surname clears the entry and it matches nobody.
    slot[0] = '\0';
    if (surname != nullptr)
        bStrNCpy(slot, surname, kSurnameLength);
    slot[kSurnameLength] = '\0';
}

void HumanHelper::InitializeCoachTextures()
{
    // Both draws are made even when they collide, so the shared seed is used equally often
    // whatever comes out.
    const int a = bRandom(NUM_COACHES, &bDefaultSeed);
    int b = bRandom(NUM_COACHES, &bDefaultSeed);
    // The two coaches must differ. On a tie the second moves to the next number and wraps at the
    // end: 3 and 3 become 3 and 4, 6 and 6 become 6 and 0.
    if (b == a)
        b = (b + 1) % NUM_COACHES;
    const int coach[2] = {a, b};
    for (int side = 0; side < 2; ++side) {
        char file[64];
        bSNPrintf(file, sizeof file, "player/coach%02d%s", coach[side], ".ps2");
        theInventory.LoadFile(file, kCoachInventory, 0);
    }
    // Looked up once after both loads, since the two files share this inventory. If it isn't
    // found, both uniforms are null but the names are still written.
    Inventory* inventory = theInventory.FindInventory(kCoachInventory);
    for (int side = 0; side < 2; ++side) {
        char texture[NAME_LENGTH];
        bSNPrintf(texture, sizeof texture, "coach%02d%s", coach[side], "");
        CoachDetails.pUniform[side] = inventory ? inventory->FindTexture(texture) : nullptr;
        // Coach 3, for example, gets the name "coach_coach03", first name "coach03" and last name
        // "coach".
        bSNPrintf(CoachDetails.szCoachName[side], NAME_LENGTH, "coach_coach%02d", coach[side]);
        bSNPrintf(CoachDetails.szCoachFirstName[side], NAME_LENGTH, "coach%02d", coach[side]);
        bSNPrintf(CoachDetails.szCoachLastName[side], NAME_LENGTH, "coach");
    }
}

void HumanHelper::ReleaseCoachTextures()
{
    // The uniform pointers were found in this inventory, so they are cleared along with the flush
    // and GetCoachTexture returns null afterwards. The names stay until the next pick.
    theInventory.FlushInventory(kCoachInventory);
    CoachDetails.pUniform[0] = nullptr;
    CoachDetails.pUniform[1] = nullptr;
}

void HumanHelper::ResetCoachDetails()
{
    CoachDetails.pUniform[0] = nullptr;
}

DadiTexture* HumanHelper::GetCoachTexture(int side)
{
    return IsSide(side) ? CoachDetails.pUniform[side] : nullptr;
}

DadiTexture* HumanHelper::GetCoachTexture(tDrawableBiped* coach)
{
    return GetCoachTexture(SideOf(coach));
}

const char* HumanHelper::GetCoachName(int side)
{
    return IsSide(side) ? CoachDetails.szCoachName[side] : "";
}

const char* HumanHelper::GetCoachName(tDrawableBiped* coach)
{
    return GetCoachName(SideOf(coach));
}

const char* HumanHelper::GetCoachFirstName(int side)
{
    return IsSide(side) ? CoachDetails.szCoachFirstName[side] : "";
}

const char* HumanHelper::GetCoachFirstName(tDrawableBiped* coach)
{
    return GetCoachFirstName(SideOf(coach));
}

const char* HumanHelper::GetCoachLastName(int side)
{
    return IsSide(side) ? CoachDetails.szCoachLastName[side] : "";
}

const char* HumanHelper::GetCoachLastName(tDrawableBiped* coach)
{
    return GetCoachLastName(SideOf(coach));
}

void HumanHelper::InitializeGameElements()
{
    HumanPLAYER.pHomeTexture = nullptr;
    HumanPLAYER.pAwayTexture = nullptr;
}
