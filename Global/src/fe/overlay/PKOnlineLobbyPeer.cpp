// The lobby logged on through the peer layer: the title's room, its players
// with their pings, room messages typed and shown.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Global/src/fe/overlay/PKOnlineLobby.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peer.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

namespace {

// The title on the chat service.
const char* const kTitle = "krex2004ps2";

// Nothing checks the type here: the peer callbacks have to be registered with a cPKOnlineLobby
// pointer as their param.
cPKOnlineLobby* Lobby(void* param) { return static_cast<cPKOnlineLobby*>(param); }

// A run told how many frames to last ends with its summary, and a console
// that left the room at once would be missing from the summary of another
// that ends a moment later: it stays a few seconds more, answering pings.
constexpr std::chrono::seconds kStayAfterTheRun{5};

// Runs from atexit, registered by Joined. It returns at once unless the run is headless with a
// frame limit and the lobby is still in its room, so an ordinary exit is not delayed.
void StayInTheRoomAfterTheRun()
{
    const eeConfig& config = eeGetConfig();
    if (!config.headless || config.frameLimit < 0)
        return;
    cPKOnlineLobby* lobby = cPKOnlineLobby::s_peerLobby;
    if (!lobby || !lobby->mPeer || lobby->mStep != cPKOnlineLobby::kJoined)
        return;
    // The screens are done with: nothing is reported to them any more, the
    // peer layer only answers.
    std::memset(&lobby->mPeer->callbacks, 0, sizeof lobby->mPeer->callbacks);
    // The steady clock is used so that a change of the system's time cannot stretch or cut the
    // wait.
    const auto end = std::chrono::steady_clock::now() + kStayAfterTheRun;
    // Ends early if the peer connection drops, since there is then nobody left to answer. With a
    // 10 ms sleep it makes at most about 500 turns in the 5 seconds.
    while (std::chrono::steady_clock::now() < end && peerIsConnected(lobby->mPeer)) {
        peerThink(lobby->mPeer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Compares nicks without regard to the case of A to Z, independent of the locale: "Bravo" equals
// "bRAVO". Other characters have to match exactly.
bool SameNick(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
        // Reached only when both characters are equal, so a terminator here means both names ended
        // together. "bravo" against "bravo1" has already failed on the terminator against '1'.
        if (ca == '\0')
            return true;
    }
}

}  // namespace

// Set by LogOn once the peer object exists, and read by RoomSummary and by the exit handler,
// neither of which is handed a lobby.
cPKOnlineLobby* cPKOnlineLobby::s_peerLobby = nullptr;

// The peer layer's reports, each handed the lobby as its param; they come
// from peerThink in the lobby's Service, never from inside a call of ours.
struct tPeerLobbyCallbacks {
    // The log-on's second step: success goes on to join the title's room, whose outcome arrives in
    // Joined. Failure only records kFailed, which PeerService acts on after peerThink returns.
    static void Connected(PEER peer, PEERBool success, void* param)
    {
        cPKOnlineLobby* self = Lobby(param);
        if (!success) {
            self->SetStatus(cPKOnlineLobby::kFailed, "could not log on");
            return;
        }
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "entering the %s room", kTitle);
        self->SetStatus(cPKOnlineLobby::kJoining, text);
        // The room built from the title.
        peerSetTitleRoomChannel(peer, "");
        peerJoinTitleRoom(peer, nullptr, Joined, self, PEERFalse);
    }
    static void NickError(PEER peer, int, const char*, void* param)
    {
        cPKOnlineLobby* self = Lobby(param);
        // Nine suffixed names are tried; the tenth refusal gives up with kFailed and sends no
        // further nick.
        if (++self->mNickRetries > cPKOnlineLobby::MAX_NICK_RETRIES) {
            self->SetStatus(cPKOnlineLobby::kFailed, "the name is taken");
            return;
        }
        char nick[cPKOnlineLobby::NAME_LENGTH];
        // Cutting the name to 60 characters leaves room for the retry digit and the terminator in
        // the 64 byte buffer. The suffix always follows mName itself, so the second try is
        // "bravo2" and not "bravo12".
        bSNPrintf(nick, sizeof nick, "%.60s%d", self->mName, self->mNickRetries);
        peerRetryWithNick(peer, nick);
    }
    static void Joined(PEER peer, PEERBool success, PEERJoinResult result, RoomType, void* param)
    {
        cPKOnlineLobby* self = Lobby(param);
        char text[cPKOnlineLobby::LINE_LENGTH];
        if (!success) {
            bSNPrintf(text, sizeof text, "could not enter the room (%d)", static_cast<int>(result));
            self->SetStatus(cPKOnlineLobby::kFailed, text);
            return;
        }
        // The nick in use is asked of the chat layer because NickError may have changed it from
        // mName. If none is reported, the status falls back to mName and no own entry is added.
        const char* own = chatGetNick(peerGetChat(peer));
        bSNPrintf(text, sizeof text, "in the %s room as %s", kTitle, own ? own : self->mName);
        self->SetStatus(cPKOnlineLobby::kJoined, text);
        // Entry 0 of the list is treated as the local player: ShowPlayers and RoomSummary ask for
        // no ping there. The own nick is therefore added as soon as the room is joined.
        if (own)
            self->AddPlayer(own);
        // Once a run's summary is out (the program's last word).
        static bool s_stayRegistered = false;
        // The flag is kept for the whole program and set only when atexit reports success with 0.
        // Later joins do not register the handler twice, and a failed registration is tried again.
        if (!s_stayRegistered)
            s_stayRegistered = std::atexit(StayInTheRoomAfterTheRun) == 0;
    }
    static void Disconnected(PEER, const char* reason, void* param)
    {
        cPKOnlineLobby* self = Lobby(param);
        char text[cPKOnlineLobby::LINE_LENGTH];
        // A null or empty reason gets a wording of its own, so the status never ends at the colon.
        bSNPrintf(text, sizeof text, "disconnected: %s", reason && *reason ? reason : "the link was lost");
        self->SetStatus(cPKOnlineLobby::kDisconnected, text);
    }
    static void RoomMessage(PEER, RoomType, const char* nick, const char* message, MessageType type, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, type == ActionMessage ? "* %s %s" : "<%s> %s", nick, message);
        Lobby(param)->AddLine(text);
    }
    static void PlayerMessage(PEER, const char* nick, const char* message, MessageType, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "*%s* %s", nick, message);
        Lobby(param)->AddLine(text);
    }
    static void PlayerJoined(PEER, RoomType, const char* nick, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "%s joined", nick);
        Lobby(param)->AddLine(text);
        Lobby(param)->AddPlayer(nick);
    }
    static void PlayerLeft(PEER, RoomType, const char* nick, const char* reason, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "%s left (%s)", nick, reason);
        Lobby(param)->AddLine(text);
        Lobby(param)->RemovePlayer(nick);
    }
    static void PlayerChangedNick(PEER, RoomType, const char* oldNick, const char* newNick, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "%s is now %s", oldNick, newNick);
        Lobby(param)->AddLine(text);
        // Removal comes before adding because AddPlayer ignores case. For a change from "Bravo" to
        // "bravo", adding first would find the old entry, skip the new one, and the removal would
        // then lose the player.
        Lobby(param)->RemovePlayer(oldNick);
        Lobby(param)->AddPlayer(newNick);
    }
    // The room's listing: everyone already there (a null nick ends it).
    static void PlayerInfo(PEER, RoomType, const char* nick, unsigned int, int, void* param)
    {
        // The listing may name players already known, such as the local one; AddPlayer drops the
        // repeats.
        if (nick)
            Lobby(param)->AddPlayer(nick);
    }
    // The reported value is not used. ShowPlayers reads each ping from the peer layer again and
    // redraws the whole line.
    static void Ping(PEER, const char*, int, void* param) { Lobby(param)->ShowPlayers(); }
    static void Kicked(PEER, RoomType, const char* nick, const char* reason, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "kicked by %s (%s)", nick ? nick : "the server", reason ? reason : "");
        // A kick is handled like a failed log-on: the step becomes kFailed, and PeerService calls
        // Close after the callbacks are done.
        Lobby(param)->SetStatus(cPKOnlineLobby::kFailed, text);
    }
};

// Creates the peer object, gives it the title and chat server, and starts the connection. It
// returns while that is under way; Connected, Joined and NickError carry it on from PeerService.
void cPKOnlineLobby::LogOn()
{
    const netOnlineSettings& settings = netHostOnlineSettings();
    PEERCallbacks callbacks{};
    callbacks.disconnected = tPeerLobbyCallbacks::Disconnected;
    callbacks.roomMessage = tPeerLobbyCallbacks::RoomMessage;
    callbacks.playerMessage = tPeerLobbyCallbacks::PlayerMessage;
    callbacks.playerJoined = tPeerLobbyCallbacks::PlayerJoined;
    callbacks.playerLeft = tPeerLobbyCallbacks::PlayerLeft;
    callbacks.playerChangedNick = tPeerLobbyCallbacks::PlayerChangedNick;
    callbacks.playerInfo = tPeerLobbyCallbacks::PlayerInfo;
    callbacks.ping = tPeerLobbyCallbacks::Ping;
    callbacks.kicked = tPeerLobbyCallbacks::Kicked;
    callbacks.param = this;
    mPeer = peerInitialize(&callbacks);
    // Leaves before s_peerLobby is set, so the summary and the exit handler never find a lobby
    // whose peer object could not be made.
    if (!mPeer) {
        SetStatus(kFailed, "out of memory");
        return;
    }
    s_peerLobby = this;
    // Pings are switched on for the first kind of room and off for the other two.
    PEERBool pingRooms[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
    const char* key = settings.secretKey.c_str();
    peerSetTitle(mPeer, kTitle, key, kTitle, key, 0, 0, PEERFalse, pingRooms, nullptr);
    if (!settings.chat.empty())
        peerSetChatServer(mPeer, settings.chat.c_str());
    char text[LINE_LENGTH];
    bSNPrintf(text, sizeof text, "logging on as %s", mName);
    // The status is set before peerConnect, so a step set by one of the connection's reports
    // cannot be overwritten by kConnecting.
    SetStatus(kConnecting, text);
    // The user name the peer layer makes carries the profile, so the room's
    // players learn it.
    peerConnect(mPeer, mName, mProfileID, tPeerLobbyCallbacks::NickError, tPeerLobbyCallbacks::Connected, this,
                PEERFalse);
}

void cPKOnlineLobby::PeerService()
{
    // The lobby's callbacks run inside this call and may change mStep, so the test for a lost
    // log-on has to follow it. mPeer is used without a check and must exist.
    peerThink(mPeer);
    // A log-on that failed or was lost is ended outside the callbacks.
    if (mStep == kFailed || mStep == kDisconnected)
        Close();
}

// Adds a nick at the end of the list unless it is already there in any case. When the list is full
// the newcomer is left out without notice; the line is still redrawn.
void cPKOnlineLobby::AddPlayer(const char* nick)
{
    for (int i = 0; i < mNumPlayers; ++i)
        if (SameNick(mPlayers[i], nick))
            return;
    if (mNumPlayers < MAX_PLAYERS) {
        bSNPrintf(mPlayers[mNumPlayers], NAME_LENGTH, "%s", nick);
        ++mNumPlayers;
    }
    ShowPlayers();
}

void cPKOnlineLobby::RemovePlayer(const char* nick)
{
    for (int i = 0; i < mNumPlayers; ++i) {
        if (SameNick(mPlayers[i], nick)) {
            // The later entries move down one place, which keeps the order of arrival. AddPlayer
            // admits no repeats, so one removal is enough and the search stops.
            for (int j = i + 1; j < mNumPlayers; ++j)
                std::memcpy(mPlayers[j - 1], mPlayers[j], NAME_LENGTH);
            --mNumPlayers;
            break;
        }
    }
    ShowPlayers();
}

void cPKOnlineLobby::ShowPlayers()
{
    char text[LINE_LENGTH] = "";
    size_t length = 0;
    // Without a peer object the loop does not run and the label is cleared.
    for (int i = 0; i < mNumPlayers && mPeer; ++i) {
        // The 16 extra bytes hold the ping text: a blank, up to 11 characters of number and "ms"
        // after a name of at most 63.
        char entry[NAME_LENGTH + 16];
        int ping = 0;
        if (i > 0 && peerGetPlayerPing(mPeer, mPlayers[i], &ping))
            bSNPrintf(entry, sizeof entry, "%s %dms", mPlayers[i], ping);
        else
            bSNPrintf(entry, sizeof entry, "%s", mPlayers[i]);
        // The 2 counts the blanks between entries and the 4 keeps space for " ...". An entry is
        // accepted only while the total stays below 156 of the 160 bytes, so the mark always fits
        // whole.
        if (length + std::strlen(entry) + 2 >= sizeof text - 4) {
            bSNPrintf(text + length, sizeof text - length, " ...");
            break;
        }
        bSNPrintf(text + length, sizeof text - length, "%s%s", length ? "  " : "", entry);
        length = std::strlen(text);
    }
    SetString("lobby_names", text);
}

// Builds the room's part of a run's summary, such as ", room NAME alfa bravo charlie, pinged 1"
// when one of the two others has a ping. Outside the room it returns an empty string, not null.
const char* cPKOnlineLobby::RoomSummary()
{
    // The buffer is static, so the returned pointer stays good after the call but the next call
    // overwrites it. Each name needs at most 64 bytes with its blank, which leaves 160 for the
    // rest.
    static char summary[LINE_LENGTH + MAX_PLAYERS * NAME_LENGTH];
    summary[0] = '\0';
    cPKOnlineLobby* lobby = s_peerLobby;
    if (!lobby || !lobby->mPeer || lobby->mStep != kJoined)
        return summary;
    // The room's topic once it has one, else its channel.
    const char* name = peerGetRoomName(lobby->mPeer, TitleRoom);
    char channel[PI_ROOM_NAME_SIZE];
    piMangleTitleRoom(channel, kTitle);
    bSNPrintf(summary, sizeof summary, ", room %s", name && *name ? name : channel);
    size_t length = std::strlen(summary);
    int pinged = 0;
    for (int i = 0; i < lobby->mNumPlayers; ++i) {
        bSNPrintf(summary + length, sizeof summary - length, " %s", lobby->mPlayers[i]);
        length = std::strlen(summary);
        int ping = 0;
        // The value of the ping does not matter here, only whether one is known. Entry 0 is passed
        // over as the local player.
        if (i > 0 && peerGetPlayerPing(lobby->mPeer, lobby->mPlayers[i], &ping))
            ++pinged;
    }
    bSNPrintf(summary + length, sizeof summary - length, ", pinged %d", pinged);
    return summary;
}
