/*
 * Runs a five-entry hub whose slower entries go through the online interface. A press moves the
 * selection or takes an action; an action that needs an answer sets mStep, and later OnlineResult
 * calls move that step on until it is back at kChoosing. Presses are dropped in the other steps,
 * so a press cannot start a second request meanwhile. mStatus holds the line for the current
 * state, and Show redraws the entries, the user's record and that line.
 */
#include "Global/src/fe/overlay/PKOnlineCentral.h"

#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

namespace {

const char* const kLobbyScreen = "online_lobby.fng";
const char* const kNewsScreen = "news.fng";
const char* const kLeadersScreen = "online_leaders.fng";
// The text object names and the labels below are both indexed by eEntry, so a new entry needs its
// place in both arrays and in the enum.
const char* const kLines[cPKOnlineCentral::kNumEntries] = {"central_line1", "central_line2", "central_line3",
                                                           "central_line4", "central_line5"};
const char* const kEntries[cPKOnlineCentral::kNumEntries] = {"LOBBY", "TOURNAMENT LOBBY", "NEWS", "LEADERS",
                                                             "LOG OFF"};

}  // namespace

cPKOnlineCentral::cPKOnlineCentral(const char* packageName) : cPKOnlinePlayScreen(packageName)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    Show();
}

void cPKOnlineCentral::Show()
{
    for (int i = 0; i < kNumEntries; ++i) {
        char text[32];
        bSNPrintf(text, sizeof text, "%s%s", i == mSelected ? "> " : "  ", kEntries[i]);
        SetString(kLines[i], text);
    }
    const cAppUser& user = cDunmarNetInterface::m_LocalUser;
    const char* name = user.GetName();
    char record[96] = "";
    // A user without a name gets an empty record line; otherwise it reads wins, losses, ties, as
    // in "NAME   12-5-3".
    if (name && *name)
        bSNPrintf(record, sizeof record, "%s   %d-%d-%d", name, user.m_tAllTimeStats.m_nNumWins,
                  user.m_tAllTimeStats.m_nNumLosses, user.m_tAllTimeStats.m_nNumTies);
    SetString("central_user", record);
    SetString("central_status", mStatus);
}

void cPKOnlineCentral::Take(int entry)
{
    switch (entry) {
    case kLobby:
    case kTourneyLobby:
        // The lobby's rooms and players are those of the matches chosen
        // here; after a match the front end comes back to the lobby of the
        // same area.
        cDunmarNetInterface::m_bIsInTourney = entry == kTourneyLobby ? 1 : 0;
        if (pFEManager)
            pFEManager->mFEArea = entry == kTourneyLobby ? eFE_ONLINE_TOURNAMENT : eFE_ONLINE_EXHIBITION;
        cDunmarNetInterface::EnumerateLobbyRooms(false);
        mStep = kFindingRooms;
        mStatus = "looking for the lobby's rooms";
        break;
    case kNews:
        mStatus = "";
        screens::PushChild(*this, kNewsScreen);
        break;
    case kLeaders:
        mStatus = "";
        screens::PushChild(*this, kLeadersScreen);
        break;
    // kLogOff lands here; the Show below then draws the status that LogOff has set.
    default:
        LogOff();
        break;
    }
    Show();
}

void cPKOnlineCentral::LogOff()
{
    // Without a logged-in user nothing answers: leave at once.
    if (!cDunmarNetInterface::m_pUser) {
        onlineplay::LeaveOwnLeague();
        Leave();
        return;
    }
    // The screen stays up until ONLINE_LOGGED_OUT arrives; OnlineResult then restores the league
    // and leaves.
    cDunmarNetInterface::DisconnectUser();
    mStep = kLoggingOff;
    mStatus = "logging off";
}

void cPKOnlineCentral::OnlineResult(int code, int)
{
    if (code == cDunmarNetInterface::ONLINE_PRESENCE_DISCONNECTED) {
        mStatus = "the online service has logged you off";
        Show();
        return;
    }
    // The same code means different things by step: ONLINE_ROOMS_ENUMERATED first starts the fetch
    // of the rooms, then, in kListingRooms, opens the lobby.
    switch (mStep) {
    case kFindingRooms:
        if (code == cDunmarNetInterface::ONLINE_ROOMS_ENUMERATED) {
            // The lobby has answered: the rooms are fetched and ordered next.
            cDunmarNetInterface::EnumerateLobbyRooms_Application();
            mStep = kListingRooms;
        } else if (code == cDunmarNetInterface::ONLINE_ROOMS_NOT_ENUMERATED) {
            // Back to kChoosing, so that presses count again and the entry can be retried.
            mStep = kChoosing;
            mStatus = "no lobby rooms answered: try again";
        }
        break;
    case kListingRooms:
        if (code == cDunmarNetInterface::ONLINE_ROOMS_ENUMERATED) {
            mStep = kChoosing;
            mStatus = "";
            screens::PushChild(*this, kLobbyScreen);
        } else if (code == cDunmarNetInterface::ONLINE_ROOMS_NOT_ENUMERATED) {
            mStep = kChoosing;
            mStatus = "the lobby has no rooms open";
        }
        break;
    case kLoggingOff:
        if (code == cDunmarNetInterface::ONLINE_LOGGED_OUT) {
            mStep = kChoosing;
            mStatus = "";
            // Logged off, the player's own league and settings are back.
            onlineplay::LeaveOwnLeague();
            Leave();
        }
        break;
    // Nothing is awaited here, so a late result changes neither step nor status.
    case kChoosing:
        return;
    }
    Show();
}

void cPKOnlineCentral::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    const ePadWord word = PadWord(Message, pPackage);
    if (mStep != kChoosing)
        return;
    if (word == kUpWord || word == kDownWord) {
        // Up adds kNumEntries - 1 instead of subtracting 1, which keeps the sum from going
        // negative: from LOBBY (0), (0 + 4) % 5 gives 4, LOG OFF, and down from there gives 5 % 5
        // = 0.
        mSelected = (mSelected + (word == kUpWord ? kNumEntries - 1 : 1)) % kNumEntries;
        Show();
    } else if (word == kAcceptWord) {
        Take(mSelected);
    } else if (word == kBackWord) {
        LogOff();
        Show();
    }
}
