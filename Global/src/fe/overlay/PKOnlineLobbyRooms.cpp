// The lobby over the online interface: the lobby's rooms, a room's players
// and their offers, the room's chat, and the join request that leads to a
// match.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/PKOnlineGameOptions.h"
#include "Global/src/fe/overlay/PKOnlineLobby.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetChat.h"
#include "psx2/src/platFE/platResources/PlatFont.h"

namespace {

using Net = cDunmarNetInterface;

// One object per row, in row order. ShowChoices writes all of them on every call, so the table has
// to match MAX_CHOICES.
const char* const kChoiceObject[cPKOnlineLobby::MAX_CHOICES] = {"lobby_choice1", "lobby_choice2", "lobby_choice3",
                                                                 "lobby_choice4", "lobby_choice5", "lobby_choice6",
                                                                 "lobby_choice7", "lobby_choice8"};
const char* const kCreateGame = "spn_online_create_game.fng";
const char* const kChooseTeams = "choose_teams.fng";

// Ignores the case of A to Z, so the local player and a chosen host are still recognised when the
// list spells their names differently.
bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

int MinInt(int a, int b) { return a < b ? a : b; }

// Tells whether an average ping is known for the player; the value itself is thrown away.
bool Pinged(const char* name)
{
    int ping = 0;
    return cLobby::GetPlayerPing(name, &ping);
}

// True while a room is really occupied. Entering and leaving do not count, and neither does
// kLinked, so the summary and the wait at exit ignore a lobby that has gone on to its match.
bool InARoom(cPKOnlineLobby::eStep step)
{
    return step == cPKOnlineLobby::kInRoom || step == cPKOnlineLobby::kRequesting || step == cPKOnlineLobby::kAccepted;
}

// A run told how many frames to last ends with its summary, and a console
// that left the room at once would be missing from the summary of another
// that ends a moment later: it stays a few seconds more, the network
// runtime answering for it.
constexpr std::chrono::seconds kStayAfterTheRun{5};

// Runs at exit and keeps the network runtime working so that other consoles still get answers. It
// reads s_roomLobby, which the destructor clears, so a lobby already gone makes it return at once.
void StayInTheRoomAfterTheRun()
{
    const eeConfig& config = eeGetConfig();
    const cPKOnlineLobby* lobby = cPKOnlineLobby::s_roomLobby;
    if (!config.headless || config.frameLimit < 0 || !lobby || !InARoom(lobby->mStep))
        return;
    const auto end = std::chrono::steady_clock::now() + kStayAfterTheRun;
    // Lasts the full 5 seconds, working about every 10 ms; nothing ends it early.
    while (std::chrono::steady_clock::now() < end) {
        cNetRuntime::DoWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

cPKOnlineLobby* cPKOnlineLobby::s_roomLobby = nullptr;

// Decides the screen's mode. A logged-in user starts at the rooms, a running interface without one
// logs in again after a match, and in any other case it returns with mbOnline false, which makes
// the constructor open the chat room.
void cPKOnlineLobby::StartOnline()
{
    if (Net::m_pUser) {
        // From the hub, which has the rooms listed.
        mbOnline = true;
        mStep = kRooms;
    } else if (FEInOnlineArea() && Net::m_bRunning) {
        // Back from an online match: the lobby is logged in to afresh.
        mbOnline = true;
        // Remembered because Back from the room list has no hub to return to in this case and has
        // to end online play instead.
        mbAfterMatch = true;
        // The step is set before AbortMatch, since OnlineResult takes a login result only while
        // the step is kLoggingIn.
        mStep = kLoggingIn;
        Net::AbortMatch();
        bSNPrintf(mStatus, sizeof mStatus, "logging in again as %s ...", Net::m_szLocalPlayerName);
    } else {
        return;
    }
    s_roomLobby = this;
    SetString("lobby_title", "LOBBY");
    SetString("lobby_status", mStatus);
    ShowChoices();
}

// Counts the rows that can be highlighted. It is 0 in every step but kRooms and kInRoom, so the
// highlight cannot move while a result is awaited.
int cPKOnlineLobby::NumChoices() const
{
    if (mStep == kRooms)
        return MinInt(static_cast<int>(Net::m_uNumRooms), MAX_CHOICES);
    // The 1 is CREATE GAME. Two offers and three others make 6 rows; five offers and six others
    // would make 12 and are cut to 8, so the last four players have no row.
    if (mStep == kInRoom)
        return MinInt(mNumOffers + 1 + mNumOthers, MAX_CHOICES);
    return 0;
}

void cPKOnlineLobby::ShowChoices()
{
    for (int i = 0; i < MAX_CHOICES; ++i) {
        // Starts empty and is written out for each row, so rows beyond the current choices lose
        // their earlier text.
        char text[NAME_LENGTH + 40] = "";
        const char* mark = i == mSelected ? "> " : "  ";
        if (mStep == kRooms) {
            if (i < NumChoices())
                bSNPrintf(text, sizeof text, "%s%s", mark, Net::GetLobbyRoomName(i));
        } else if (InARoom(mStep)) {
            // While a request is out or the match is being linked, the players stay visible but no
            // row is marked, because up, down and accept do nothing then.
            if (mStep != kInRoom)
                mark = "  ";
            // Rows run offers, CREATE GAME, others. With 2 offers, rows 0 and 1 are offers, row 2
            // creates a game and row 3 shows mOthers[3 - 2 - 1], the first of the others.
            // TakeChoice relies on the same order.
            if (i < mNumOffers)
                bSNPrintf(text, sizeof text, "%s%s  offers a game", mark, mOffers[i]);
            else if (i == mNumOffers)
                bSNPrintf(text, sizeof text, "%sCREATE GAME", mark);
            else if (i - mNumOffers - 1 < mNumOthers)
                bSNPrintf(text, sizeof text, "%s%s", mark, mOthers[i - mNumOffers - 1]);
        }
        SetString(kChoiceObject[i], text);
    }
    if (InARoom(mStep)) {
        char title[NAME_LENGTH + 8];
        bSNPrintf(title, sizeof title, "LOBBY  %s", mRoom);
        SetString("lobby_title", title);
    } else {
        SetString("lobby_title", "LOBBY");
    }
    ShowNamesLabel(InARoom(mStep));
}

// The label of the room's head count stands only beside a room's count.
void cPKOnlineLobby::ShowNamesLabel(bool shown)
{
    FEString* label = screens::AsString(FindObject("lobby_names_label"));
    // A package without this label, or with an object there that is not a string, is simply left
    // alone.
    if (!label)
        return;
    if (shown)
        label->RefreshLookupString();
    else
        label->SetString("");
}

// The room's players as the interface last listed them: those offering a
// game first, each once, never the local player.
void cPKOnlineLobby::ReadPlayers()
{
    mNumOffers = 0;
    mNumOthers = 0;
    const char* self = Net::m_LocalUser.GetName();
    // The logged-in user's name may be missing; the local player name then serves to keep this
    // console out of its own list.
    if (!self || !*self)
        self = Net::m_szLocalPlayerName;
    // The list pointer is tested along with the count, so a list that is not there leaves both
    // groups empty.
    for (unsigned int i = 0; Net::m_PlayersInRoom && i < Net::m_nNumPlayersInRoom; ++i) {
        const cAppUser& player = Net::m_PlayersInRoom[i];
        const char* name = player.GetName();
        if (!name || !*name || SameName(name, self))
            continue;
        // Both branches test m_bHasGame, so a player with an offer who finds mOffers full is left
        // out and does not turn up among those without a game.
        if (player.m_bHasGame && mNumOffers < MAX_CHOICES)
            bSNPrintf(mOffers[mNumOffers++], NAME_LENGTH, "%s", name);
        else if (!player.m_bHasGame && mNumOthers < MAX_CHOICES)
            bSNPrintf(mOthers[mNumOthers++], NAME_LENGTH, "%s", name);
    }
    const int count = NumChoices();
    // The highlight keeps its row, not its player. If it stood on row 5 and only 4 choices remain,
    // it moves to row 3.
    if (mSelected >= count)
        mSelected = count > 0 ? count - 1 : 0;
    ShowRoomNames();
}

// Who else is in the room, each with his average ping once one came back
// ("bravo 16 ms  charlie -"); the line is cut with "..." where it is full.
void cPKOnlineLobby::ShowRoomNames()
{
    char names[LINE_LENGTH] = "";
    size_t length = 0;
    const int count = mNumOffers + mNumOthers;
    for (int i = 0; i < count; ++i) {
        const char* name = i < mNumOffers ? mOffers[i] : mOthers[i - mNumOffers];
        char entry[NAME_LENGTH + 16];
        int ping = 0;
        // A ping that is not known yet is drawn as "-", so the player is listed before the first
        // answer comes back.
        if (cLobby::GetPlayerPing(name, &ping))
            bSNPrintf(entry, sizeof entry, "%s %d ms", name, ping);
        else
            bSNPrintf(entry, sizeof entry, "%s -", name);
        // Counts the two blanks between entries and holds back 4 characters for " ...", so the cut
        // mark and its terminator still fit in the 160 bytes.
        if (length + std::strlen(entry) + 2 >= sizeof names - 4) {
            bSNPrintf(names + length, sizeof names - length, " ...");
            break;
        }
        bSNPrintf(names + length, sizeof names - length, "%s%s", length ? "  " : "", entry);
        length = std::strlen(names);
    }
    SetString("lobby_names", count == 0 ? "no one else" : names);
}

// Acts on the highlighted row. In the room list it enters that room; in a room it asks a host to
// play, opens the game creation screen, or says that the player offers nothing. In other steps the
// press is ignored.
void cPKOnlineLobby::TakeChoice()
{
    if (mStep == kRooms) {
        if (NumChoices() == 0)
            return;
        const char* room = Net::GetLobbyRoomName(mSelected);
        // The name is kept in mRoom because the title, the leaving message and a refused entry all
        // need it after this call.
        bSNPrintf(mRoom, sizeof mRoom, "%s", room);
        bSNPrintf(mStatus, sizeof mStatus, "entering %s ...", room);
        // Set before JoinLobbyRoom so that its result finds the step that understands it. The
        // early return leaves the room list on screen until that result comes.
        mStep = kEnteringRoom;
        SetString("lobby_status", mStatus);
        Net::JoinLobbyRoom(room);
        return;
    }
    if (mStep != kInRoom)
        return;
    if (mSelected < mNumOffers) {
        bSNPrintf(mHost, sizeof mHost, "%s", mOffers[mSelected]);
        // The offer as the host published it: once linked, this console
        // plays the host's settings too (the list is gone by then).
        mHostOffer = cNetGameSettings();
        // mHostOffer was reset to defaults just above, so if the host has already gone from the
        // list, no earlier host's settings remain in it.
        for (unsigned int i = 0; Net::m_PlayersInRoom && i < Net::m_nNumPlayersInRoom; ++i) {
            const char* name = Net::m_PlayersInRoom[i].GetName();
            if (name && SameName(name, mHost))
                mHostOffer = Net::m_PlayersInRoom[i].m_tGameSettings;
        }
        mStep = kRequesting;
        // Gives up a listing still on its way: its result is then ignored, and the offers stay as
        // they were while the host is asked.
        mbListing = false;
        bSNPrintf(mStatus, sizeof mStatus, "asking %s to play ... (back withdraws)", mHost);
        Net::SendPlayerJoinRequest(mHost);
    } else if (mSelected == mNumOffers) {
        mStatus[0] = '\0';
        mbListing = false;
        // The step stays kInRoom underneath, so the lobby carries on when the child closes. Until
        // then the OnTop test in Service holds back the refresh.
        screens::PushChild(*this, kCreateGame);
    } else {
        // Turns the row back into an index of mOthers by taking off the offers and the CREATE GAME
        // row.
        bSNPrintf(mStatus, sizeof mStatus, "%s offers no game", mOthers[mSelected - mNumOffers - 1]);
    }
    SetString("lobby_status", mStatus);
    ShowChoices();
}

void cPKOnlineLobby::Back()
{
    switch (mStep) {
    case kRooms:
        if (mbAfterMatch)
            LeaveOnlinePlay();
        else
            Leave();
        return;
    case kInRoom:
        // The room is not left yet: kRooms follows when ONLINE_ROOM_LEFT arrives, and further
        // presses wait until then.
        mStep = kLeavingRoom;
        bSNPrintf(mStatus, sizeof mStatus, "leaving %s ...", mRoom);
        Net::LeaveLobbyRoom();
        break;
    case kRequesting:
        // Returning to kInRoom first means that an answer to the withdrawn request is ignored, as
        // OnlineResult handles join answers only in kRequesting and kAccepted.
        mStep = kInRoom;
        bSNPrintf(mStatus, sizeof mStatus, "the request to %s was withdrawn", mHost);
        Net::CancelJoinRequest();
        break;
    default:
        // Awaiting a result: the press waits.
        return;
    }
    SetString("lobby_status", mStatus);
    ShowChoices();
}

// The way out of online play from a lobby that has no hub under it: the
// player is logged off first (presses wait), then online play ends.
void cPKOnlineLobby::LeaveOnlinePlay()
{
    // With a user logged in, the way out waits for ONLINE_LOGGED_OUT. With none, as after a failed
    // login, there is nothing to wait for and the step goes straight to kEndingOnlinePlay, which
    // Service acts on.
    if (Net::m_pUser) {
        mStep = kLoggingOff;
        bSNPrintf(mStatus, sizeof mStatus, "logging off ...");
        SetString("lobby_status", mStatus);
        Net::DisconnectUser();
        return;
    }
    mStep = kEndingOnlinePlay;
}

// Online play is ended from the screen's own turn, never from inside the
// interface's report of a result.
void cPKOnlineLobby::EndOnlinePlay()
{
    // The step changes first, so another turn of Service does not end online play a second time.
    mStep = kLeftOnlinePlay;
    onlineplay::End();
    seasonhub::LeaveHub(*this);
}

// Moves the lobby on when the interface reports a result. The same code can mean different things,
// so it is read against mStep; one that does not belong to the current step leaves the step alone.
void cPKOnlineLobby::OnlineResult(int code, int)
{
    if (!mbOnline)
        return;
    // Null keeps the message on screen, while an empty string clears it.
    const char* status = nullptr;
    // Declared outside the switch because status may point into it until the copy at the end.
    char text[LINE_LENGTH];
    if (code == Net::ONLINE_PRESENCE_DISCONNECTED) {
        status = "the online service has logged you off";
    } else if (code == Net::ONLINE_PLAYERS_LISTED || code == Net::ONLINE_PLAYERS_NOT_LISTED) {
        // Nobody is waiting for this list: it was given up when a request or the creation screen
        // took over, or was dropped in ShowChat.
        if (!mbListing)
            return;
        mbListing = false;
        if (code == Net::ONLINE_PLAYERS_LISTED && mStep == kInRoom)
            ReadPlayers();
        else if (code == Net::ONLINE_PLAYERS_NOT_LISTED)
            status = "the lobby does not list the room's players";
    } else {
        switch (mStep) {
        case kLoggingIn:
            if (code == Net::ONLINE_LOGGED_IN) {
                // The rooms come in two stages that both report ONLINE_ROOMS_ENUMERATED.
                // kFindingRooms and kListingRooms tell the first answer, which starts the fetch,
                // from the second, which opens the list.
                mStep = kFindingRooms;
                status = "looking for the lobby's rooms";
                Net::EnumerateLobbyRooms(false);
            } else if (code == Net::ONLINE_LOGIN_FAILED) {
                // Goes to kRooms even without a login, because that is a step in which Back works;
                // it then leads out of online play.
                mStep = kRooms;
                bSNPrintf(text, sizeof text, "could not log in again (%d)", Net::m_nLastUserError);
                status = text;
            }
            break;
        case kFindingRooms:
            if (code == Net::ONLINE_ROOMS_ENUMERATED) {
                mStep = kListingRooms;
                Net::EnumerateLobbyRooms_Application();
            } else if (code == Net::ONLINE_ROOMS_NOT_ENUMERATED) {
                mStep = kRooms;
                status = "no lobby rooms answered";
            }
            break;
        case kListingRooms:
            if (code == Net::ONLINE_ROOMS_ENUMERATED || code == Net::ONLINE_ROOMS_NOT_ENUMERATED) {
                mStep = kRooms;
                mSelected = 0;
                status = code == Net::ONLINE_ROOMS_ENUMERATED ? "" : "the lobby has no rooms open";
            }
            break;
        case kEnteringRoom:
            if (code == Net::ONLINE_ROOM_JOINED) {
                mStep = kInRoom;
                mSelected = 0;
                // Players of a room visited earlier are dropped at once, so until the new list
                // arrives the only choice is CREATE GAME.
                mNumOffers = mNumOthers = 0;
                status = "";
                // A chat that is already alive is not set up again.
                if (Net::m_pChat && !Net::m_pChat->mbIsAlive)
                    Net::m_pChat->Init(CHAT_LINES, CHAT_LINE_LENGTH, ChatFont());
                // The flag is raised before the request, since a listing result is thrown away
                // without it, and the timer restarts so that the next refresh is a full 3 seconds
                // off.
                mbListing = true;
                mSinceRefresh = 0.0f;
                Net::EnumeratePlayers();
                static bool stayRegistered = false;
                // Only a headless run with a frame limit needs the wait at exit, and entering
                // several rooms must not register it more than once.
                if (!stayRegistered && eeGetConfig().headless && eeGetConfig().frameLimit >= 0) {
                    stayRegistered = true;
                    std::atexit(StayInTheRoomAfterTheRun);
                }
            } else if (code == Net::ONLINE_ROOM_NOT_JOINED || code == Net::ONLINE_ROOM_FULL) {
                mStep = kRooms;
                bSNPrintf(text, sizeof text, code == Net::ONLINE_ROOM_FULL ? "%s is full" : "could not enter %s",
                          mRoom);
                status = text;
            }
            break;
        case kLoggingOff:
            if (code == Net::ONLINE_LOGGED_OUT) {
                // Only notes that online play is to end. Service does it on its next turn, outside
                // this report.
                mStep = kEndingOnlinePlay;
                status = "";
            }
            break;
        case kLeavingRoom:
            if (code == Net::ONLINE_ROOM_LEFT) {
                mStep = kRooms;
                mSelected = 0;
                status = "";
                SetString("lobby_names", "");
            }
            break;
        case kRequesting:
        case kAccepted:
            if (code == Net::ONLINE_JOINREQ_ACCEPTED) {
                // Being let in is not the end: the link's own result follows, which is why both
                // steps share these answers. A refusal or a lost link leads back to kInRoom from
                // either.
                mStep = kAccepted;
                bSNPrintf(text, sizeof text, "%s let you in: linking the match ...", mHost);
                status = text;
            } else if (code == Net::ONLINE_JOINREQ_DECLINED) {
                mStep = kInRoom;
                bSNPrintf(text, sizeof text, "%s declined", mHost);
                status = text;
            } else if (code == Net::ONLINE_JOINREQ_ENDED) {
                mStep = kInRoom;
                status = "the request ended: the network or the lobby was lost";
            } else if (code == Net::ONLINE_MATCH_NOT_STARTED) {
                mStep = kInRoom;
                status = "the match did not start";
            } else if (code == Net::ONLINE_MATCH_LINKED) {
                mStep = kLinked;
                status = "LINKED";
                cDBGame* db = cDBGame::mDBGameInstance;
                // The host's settings are applied before the team choice opens on top. Without a
                // game database the second argument is null.
                cPKOnlineGameOptions::ApplyToMatch(mHostOffer, db ? db->GetGameSettings() : nullptr);
                screens::PushChild(*this, kChooseTeams);
            }
            break;
        default:
            // Steps that await nothing return here, without touching the status or redrawing the
            // choices.
            return;
        }
    }
    if (status)
        bSNPrintf(mStatus, sizeof mStatus, "%s", status);
    SetString("lobby_status", mStatus);
    ShowChoices();
}

void cPKOnlineLobby::ShowChat()
{
    // A listing the interface dropped for another operation (the offer's
    // screen on top publishing a game) is over; one answered leaves the
    // interface idle with its result still to come.
    if (mbListing && Net::m_eApplicationState != Net::APPLICATION_ENUMERATING_PLAYERS &&
        Net::m_eApplicationState != Net::APPLICATION_IDLE)
        mbListing = false;
    cNetChat* chat = Net::m_pChat;
    // The rows are rebuilt only when the chat has changed; clearing the flag below keeps later
    // turns from repeating the work.
    if (!chat || !chat->mbIsAlive || !chat->mbIsDirty)
        return;
    chat->mbIsDirty = 0;
    char lines[CHAT_LINES][LINE_LENGTH];
    int count = 0;
    for (cNetChatLine* line = chat->GetFirstChatLine(); line && count < CHAT_LINES; line = chat->GetNextChatLine(line)) {
        if (line->mszName)
            bSNPrintf(lines[count++], LINE_LENGTH, "%s: %s", line->mszName, line->mszString ? line->mszString : "");
        else
            bSNPrintf(lines[count++], LINE_LENGTH, "%s", line->mszString ? line->mszString : "");
    }
    // Every row is emptied first, so a chat shorter than the view shows blanks below it and no
    // leftover lines.
    for (int i = 0; i < VISIBLE_LINES; ++i)
        mLines[i][0] = '\0';
    const int first = count > VISIBLE_LINES ? count - VISIBLE_LINES : 0;
    for (int i = first; i < count; ++i)
        bSNPrintf(mLines[i - first], LINE_LENGTH, "%s", lines[i]);
    ShowLines();
}

// The font the room's chat lines are drawn in: the chat breaks its lines
// by its widths. Null when the package is not there to ask.
rPlatFont* cPKOnlineLobby::ChatFont()
{
    FEObject* line = FindObject("lobby_line1");
    // The type has to be tested before Handle is taken for a font, since the cast below checks
    // nothing.
    if (!line || line->Type != FE_String || line->Handle == 0)
        return nullptr;
    // Every font the front end loads is the console's own kind.
    return static_cast<rPlatFont*>(reinterpret_cast<rFont*>(line->Handle));
}

const char* cPKOnlineLobby::RoomSummary()
{
    // Static, so the result outlives the call until the next one writes over it. Up to 16 names of
    // 64 bytes, blank included, leave 160 bytes for the room, the local player and the ping count.
    static char summary[LINE_LENGTH + 2 * MAX_CHOICES * NAME_LENGTH];
    summary[0] = '\0';
    const cPKOnlineLobby* lobby = s_roomLobby;
    // Without a lobby, or outside a room, the result is the empty string, so a caller can append
    // it without a test.
    if (!lobby || !InARoom(lobby->mStep))
        return summary;
    const char* self = Net::m_LocalUser.GetName();
    bSNPrintf(summary, sizeof summary, ", room %s %s", lobby->mRoom, self && *self ? self : Net::m_szLocalPlayerName);
    size_t length = std::strlen(summary);
    for (int i = 0; i < lobby->mNumOffers; ++i) {
        bSNPrintf(summary + length, sizeof summary - length, " %s", lobby->mOffers[i]);
        length = std::strlen(summary);
    }
    int pinged = 0;
    for (int i = 0; i < lobby->mNumOthers; ++i) {
        bSNPrintf(summary + length, sizeof summary - length, " %s", lobby->mOthers[i]);
        length = std::strlen(summary);
        pinged += Pinged(lobby->mOthers[i]) ? 1 : 0;
    }
    // Offers are counted here and the others above, so the total covers both groups but not the
    // local player. One known ping among three players gives ", pinged 1".
    for (int i = 0; i < lobby->mNumOffers; ++i)
        pinged += Pinged(lobby->mOffers[i]) ? 1 : 0;
    bSNPrintf(summary + length, sizeof summary - length, ", pinged %d", pinged);
    return summary;
}
