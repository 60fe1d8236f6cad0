#include "Global/src/fe/overlay/PKChooseTeams.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/overlay/PKChooseSides.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

const char* const kChooseSides = "choosesides.fng";
const char* const kNameObject[2] = {"home_name", "away_name"};
const char* const kLogoObject[2] = {"home_logo", "away_logo"};
const char* const kSideObject = "picked_side";
const char* const kSideText[2] = {"HOME", "AWAY"};
const char* const kPlayerObject = "home_player";

// The league's own teams: the ones a single match is played between.
unsigned LeagueTeams()
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    return teams ? teams->mDefaultTeamCount : 0;
}

// Linked, this console's pads are 0-3 and the other console's 4-7, so
// the lowest pad of two accepting on one frame is a different man on each
// console: the master's pad goes first on both.
int AcceptingPad(unsigned padMask)
{
    if (cNetPadManager::m_bConnected && cSession::m_role == cSession::kRoleSlave) {
        const int master = screens::FirstPad(padMask & 0xF0u);
        if (master >= 0)
            return master;
    }
    return screens::FirstPad(padMask);
}

}  // namespace

cPKChooseTeams::cPKChooseTeams(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mSide(eHOME), mPadsSeen(0), mpPlayer(nullptr), mIdle(ANM_FE_IDLE1)
{
    if (FEObject* obj = FindObject(kPlayerObject)) {
        mpPlayer = new tDrawableBiped(SKATER);
        obj->Type = FE_Player;
        obj->Handle = reinterpret_cast<uintptr_t>(mpPlayer);
    }
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_LR);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_LR);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    Refresh();
}

cPKChooseTeams::~cPKChooseTeams()
{
    // The package may outlive the screen for a frame: its object lets go.
    if (FEObject* obj = FindObject(kPlayerObject)) {
        if (obj->Handle == reinterpret_cast<uintptr_t>(mpPlayer)) {
            obj->Handle = 0;
            obj->Type = FE_None;
        }
    }
    delete mpPlayer;
}

void cPKChooseTeams::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    if (mpPlayer == nullptr)
        return;
    // Each idle plays to its end, then the next one starts.
    if (cFERenderBase::UpdateAnimLogic(mpPlayer, static_cast<eAnimIndex>(mIdle), deltaTime, false))
        mIdle = mIdle >= ANM_FE_IDLE5 ? ANM_FE_IDLE1 : mIdle + 1;
}

void cPKChooseTeams::StepTeam(int step)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    unsigned count = LeagueTeams();
    if (!db || count == 0)
        return;
    unsigned current = db->mGameTeams[mSide] % count;
    unsigned next = (current + count + static_cast<unsigned>(step)) % count;
    db->SetTeamIndex(static_cast<eSIDES>(mSide), next);
}

void cPKChooseTeams::Refresh()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    for (int side = eHOME; side <= eAWAY; ++side) {
        tFETeam* team = db ? db->GetTeam(side) : nullptr;
        SetString(kNameObject[side], team ? team->fullName : "");
        if (team)
            SetLogo(kLogoObject[side], team);
    }
    SetString(kSideObject, kSideText[mSide == eAWAY ? 1 : 0]);
    // The player wears the home team's colours: its first player.
    if (mpPlayer != nullptr && db != nullptr)
        mpPlayer->SetRosterEntry(eHOME, 0, nullptr);
}

void cPKChooseTeams::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    static const unsigned UP = FEHashUpper("Pad_Up");
    static const unsigned DOWN = FEHashUpper("Pad_Down");
    static const unsigned LEFT = FEHashUpper("Pad_Left");
    static const unsigned RIGHT = FEHashUpper("Pad_Right");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (Message == UP || Message == DOWN || Message == LEFT || Message == RIGHT || Message == ACCEPT)
        mPadsSeen |= Param1 & 0xFFu;
    if (Message == UP || Message == DOWN) {
        // Two sides: either direction moves to the other one.
        mSide = mSide == eHOME ? eAWAY : eHOME;
    } else if (Message == LEFT || Message == RIGHT) {
        StepTeam(Message == LEFT ? -1 : 1);
    } else if (Message == ACCEPT) {
        // The sides are chosen on the next screen; this one only says who
        // chose the teams and for which side.
        cPKChooseSides::Suggest(AcceptingPad(Param1), mSide, mPadsSeen);
        screens::PushChild(*this, kChooseSides);
        return;
    } else {
        return;
    }
    Refresh();
}
