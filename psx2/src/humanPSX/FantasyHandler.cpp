#include "psx2/src/humanPSX/FantasyHandler.h"

#include "Global/src/gRender/DrawableBiped.h"

FantasyHandler g_FantasyHandler;

FantasyModel* FantasyHandler::ModelOf(tDrawableBiped* biped)
{
    if (biped == nullptr)
        return nullptr;
    const int side = biped->nTeamType, slot = biped->nRosterNumber;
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

// No character packs are read yet: every arena dresses its people normally.
void FantasyHandler::LoadRequiredAssets()
{
    m_bFantasyDescValid = false;
}

void FantasyHandler::ReleaseAssets()
{
    m_bFantasyDescValid = false;
}
