#include "psx2/src/humanPSX/HumanAssets.h"

#include "psx2/src/humanPSX/HumanPSX.h"

cHumanPlayer HumanPLAYER;
cHumanGoalie HumanGOALIE;
cHumanRef HumanREF;

bool tHumanPSX::bHumanREFLOADED = false;
DadiTexture* pDefaultFaceTexture = nullptr;
DadiTexture* pTexLowResFace = nullptr;
DadiTexture* rollerbladeTEX = nullptr;
geomSOLID* helmetLOW_SOLID = nullptr;

void tHumanPSX::BeginFileLoad()
{
    numFileRequests = 1;
}

bool tHumanPSX::FileLoadStatus()
{
    // The player assets arrive one frame after they were asked for.
    bool outstanding = numFileRequests > 0;
    if (outstanding)
        --numFileRequests;
    return outstanding;
}

void tHumanPSX::FinishFileLoad()
{
    bHumansInitialized = true;
}

void tHumanPSX::InitializeGameElements() {}
void tHumanPSX::DestroyGameElements() {}

// Least bodies until the team textures are bound.
int tHumanPSX::HumanEventHandler(void*, tEvent*) { return 0; }
void tHumanPSX::SetupTeams(void*) {}
void tHumanPSX::SetdownTeams() {}
void tHumanPSX::SetDownTeamsCLEANUP(TextureBuffer*, JerseyAction) {}
void tHumanPSX::FirstResolveDynamicTex(tDrawableBiped*) {}
cDynamicTex* tHumanPSX::ResolveCrtDynamicTex(tDrawableBiped*) { return nullptr; }
void tHumanPSX::addtojbacks(DadiTexture*, int) {}
void tHumanPSX::InvalidatePlayerTextures(int) {}
void tHumanPSX::ReloadFEPlayer() {}
void tHumanPSX::LoadAllHeads() {}
PolySkel* tHumanPSX::GetGeoObject(Inventory*, const char*, int) { return nullptr; }
