// The chat room, reached as CHAT ROOM from the connected network
// configuration screen: it connects to online.cfg's chat host (port 6667)
// as chat_nick, ciphered with the title's key unless chat_secure = 0, joins
// chat_channel and shows its lines and names. A line typed on a USB
// keyboard goes out as one channel message, whatever it holds. Back leaves.
// Reached from LOG ON with an account, it is the game's lobby instead: the
// peer layer logs on with the account's name and profile, enters the
// title's room and shows its players with their pings.
#pragma once

#include "Global/src/fe/Package.h"

class cPKOnlineLobby : public cPackage {
public:
    static constexpr int VISIBLE_LINES = 8;
    static constexpr int LINE_LENGTH = 160;
    static constexpr int ENTRY_LENGTH = 200;
    static constexpr int CHAT_PORT = 6667;
    // Nick retries: the nick with 1, 2 ... 9 appended.
    static constexpr int MAX_NICK_RETRIES = 9;

    enum eStep { kConnecting, kJoining, kJoined, kFailed, kDisconnected };

    explicit cPKOnlineLobby(const char* packageName);
    ~cPKOnlineLobby() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // One typed character ('\n' sends the line, '\b' takes one back).
    static void TypeCharacter(void* screen, char c);
    // Adds a line at the bottom of the room's view.
    void AddLine(const char* text);

    // The lobby's players shown at once, own first.
    static constexpr int MAX_PLAYERS = 16;
    static constexpr int NAME_LENGTH = 64;

    // While a lobby is up and in its room: ", room NAME NICK..., pinged K";
    // else empty.
    static const char* RoomSummary();
    // The lobby logged on at the moment, or null.
    static cPKOnlineLobby* s_peerLobby;

    eStep mStep = kConnecting;
    void* mChat = nullptr;
    // The peer lobby's object, when logged on.
    struct piConnection* mPeer = nullptr;
    char mName[NAME_LENGTH] = {};
    // The presence service's profile of the account logged in.
    int mProfileID = 0;
    char mPlayers[MAX_PLAYERS][NAME_LENGTH] = {};
    int mNumPlayers = 0;
    int mNickRetries = 0;
    char mLines[VISIBLE_LINES][LINE_LENGTH] = {};
    char mEntry[ENTRY_LENGTH + 1] = {};
    char mStatus[LINE_LENGTH] = {};
    bool mbWasPaced = false;

private:
    void Connect();
    void ShowLines();
    void ShowEntry();
    void ShowNames();
    void SetStatus(eStep step, const char* text);
    void Close();
    void LogOn();
    void PeerService();
    void AddPlayer(const char* nick);
    void RemovePlayer(const char* nick);
    void ShowPlayers();

    friend struct tLobbyCallbacks;
    friend struct tPeerLobbyCallbacks;
};
