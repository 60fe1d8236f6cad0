// The lobby, in one of two ways.
// Reached from the online hub with a player logged in (and after an online
// match), it is the game's lobby over the online interface: first the
// lobby's rooms, then, in the room chosen, its players (those offering a
// game first, CREATE GAME after them), refreshed every few seconds, and the
// room's chat. Accept on a player offering a game asks to join it; once the
// host lets the request in and the match link runs, the team choice
// follows. Back leaves the room, then the lobby; the lobby opened after a
// match, with no hub to go back to, logs off and ends online play for the
// main menu.
// Reached as CHAT ROOM from the connected network configuration screen, it
// connects to online.cfg's chat host (port 6667) as chat_nick, ciphered
// with the title's key unless chat_secure = 0, joins chat_channel and shows
// its lines and names. A line typed on a USB keyboard goes out as one
// message, whatever it holds. Back leaves.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"
#include "psx2/src/dunmarnet/AppUser.h"

class rPlatFont;

class cPKOnlineLobby : public cPKOnlinePlayScreen {
public:
    static constexpr int VISIBLE_LINES = 8;
    static constexpr int LINE_LENGTH = 160;
    static constexpr int ENTRY_LENGTH = 200;
    static constexpr int CHAT_PORT = 6667;
    // Nick retries: the nick with 1, 2 ... 9 appended.
    static constexpr int MAX_NICK_RETRIES = 9;
    // The room's players are asked for again this often.
    static constexpr float PLAYER_REFRESH_SECONDS = 3.0f;
    // Room chat kept, and the characters of one kept line: the font's
    // widths break a line first, unless it is all narrow characters.
    static constexpr int CHAT_LINES = 32;
    static constexpr int CHAT_LINE_LENGTH = 120;

    // The chat room's steps, and the lobby's.
    enum eStep {
        kConnecting,
        kJoining,
        kJoined,
        kFailed,
        kDisconnected,
        // The lobby over the online interface.
        kLoggingIn,      // back from a match: logging in again
        kFindingRooms,   // the rooms asked for, then fetched
        kListingRooms,
        kRooms,          // choosing a room
        kEnteringRoom,
        kInRoom,         // choosing a player or CREATE GAME
        kRequesting,     // a join request waits for its answer
        kAccepted,       // let in: the match is being linked
        kLinked,
        kLeavingRoom,
        // Left after a match (no hub under it): logging off, then online
        // play ends and the main menu follows.
        kLoggingOff,
        kEndingOnlinePlay,
        kLeftOnlinePlay,
    };

    explicit cPKOnlineLobby(const char* packageName);
    ~cPKOnlineLobby() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    // One typed character ('\n' sends the line, '\b' takes one back).
    static void TypeCharacter(void* screen, char c);
    // Adds a line at the bottom of the room's view.
    void AddLine(const char* text);

    // The choices shown at once.
    static constexpr int MAX_CHOICES = 8;
    static constexpr int NAME_LENGTH = 64;

    // While the lobby is in a room: ", room NAME NICK..., pinged K" (the
    // local player first; K players with an average ping); else empty.
    static const char* RoomSummary();
    // The lobby over the online interface up at the moment, or null.
    static cPKOnlineLobby* s_roomLobby;

    bool Online() const { return mbOnline; }

    eStep mStep = kConnecting;
    void* mChat = nullptr;
    char mLines[VISIBLE_LINES][LINE_LENGTH] = {};
    char mEntry[ENTRY_LENGTH + 1] = {};
    char mStatus[LINE_LENGTH] = {};
    int mNickRetries = 0;

    // The lobby over the interface: the highlighted choice, the players
    // offering a game (in the list's order), those who do not, and the
    // room's name.
    bool mbOnline = false;
    // Opened on its own after an online match, with no hub under it.
    bool mbAfterMatch = false;
    int mSelected = 0;
    int mNumOffers = 0;
    char mOffers[MAX_CHOICES][NAME_LENGTH] = {};
    int mNumOthers = 0;
    char mOthers[MAX_CHOICES][NAME_LENGTH] = {};
    char mRoom[NAME_LENGTH] = {};
    float mSinceRefresh = 0.0f;
    bool mbListing = false;
    // The host asked, and the offer he published, applied once linked.
    char mHost[NAME_LENGTH] = {};
    cNetGameSettings mHostOffer;

private:
    void Connect();
    void ShowLines();
    void ShowEntry();
    void ShowNames();
    void SetStatus(eStep step, const char* text);
    void Close();

    // The lobby over the interface.
    void StartOnline();
    void ShowChoices();
    void TakeChoice();
    void ReadPlayers();
    void ShowChat();
    void ShowNamesLabel(bool shown);
    void ShowRoomNames();
    rPlatFont* ChatFont();
    void Back();
    void LeaveOnlinePlay();
    void EndOnlinePlay();
    int NumChoices() const;

    friend struct tLobbyCallbacks;
};
