#include "Global/src/fe/overlay/PKMatchup.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/fe/resources/ResMan.h"
#include "bWare/inc/bStrings.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

// The side of this console's first pad that plays: linked, this
// console's pads are 0-3 and the other console's 4-7.
int LocalSide()
{
    const tGameData* data = cDBGame::mDBGameInstance ? cDBGame::mDBGameInstance->GetGameData() : nullptr;
    for (int pad = 0; data && pad < 4; ++pad)
        if (data->padSides[pad] == eHOME || data->padSides[pad] == eAWAY)
            return data->padSides[pad];
    return eHOME;
}

}  // namespace

cPKMatchup::cPKMatchup(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu), mbRequested(false)
{
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    static const char* const kName[2] = {"home_name", "away_name"};
    static const char* const kLogo[2] = {"home_logo", "away_logo"};
    static const char* const kModel[2] = {"home_model", "away_model"};
    cDBGame* db = cDBGame::mDBGameInstance;
    cResMan* res = cResMan::mResManagerInstance;
    for (int side = eHOME; side <= eAWAY; ++side) {
        tFETeam* team = db ? db->GetTeam(side) : nullptr;
        SetString(kName[side], team ? team->fullName : "");
        if (team)
            SetLogo(kLogo[side], team);
        // The team's logo model, read in the background and drawn once it
        // has arrived.
        FEObject* model = FindObject(kModel[side]);
        if (model && team && res && res->mpLogoHandler) {
            char name[32];
            Build3DLogoName(team, name, sizeof name);
            model->Handle = res->mpLogoHandler->LoadGeometry(bStringHash(name), true);
        }
    }
}

void cPKMatchup::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    if (Message != ACCEPT || mbRequested || !screens::FromOwnPackage(*this, pPackage) || !pFEManager)
        return;
    mbRequested = true;
    // A linked match is reported with this console's side, and the pad
    // exchange pauses while it loads.
    if (cNetPadManager::m_bConnected) {
        cDunmarNetInterface::SendGameStart(LocalSide());
        cDunmarNetInterface::BeginGameLoading();
    }
    // The match loads behind this screen: its button hint no longer holds.
    SetString("matchup_help", "");
    pFEManager->SetState(eFE_EXIT_FRONT);
}
