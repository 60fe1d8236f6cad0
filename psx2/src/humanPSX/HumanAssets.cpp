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
