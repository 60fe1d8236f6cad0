// The players of the room joined, kept up to date from the peer lobby's
// callbacks, and the public attributes they publish as room keys.
#include <cstdio>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"

namespace {

// The invitation with a player whose entry goes is over. One from him: an
// answer would otherwise go to whoever takes the slot next. One to him: no
// answer will come, and the inviter would wait for it without end.
void forgetInvitationFrom(const cUser* player)
{
    tLobbyPlayerMatchInvite& invite = cLobby::m_matchInvite;
    if (lobby::InvitationIsOurs()) {
        if (invite.m_currState == kLobbyMatchPlayerInviteResponsePending && player->m_profile.m_name[0] &&
            std::strcmp(player->m_profile.GetName(), invite.m_pPlayer->m_profile.GetName()) == 0) {
            std::snprintf(invite.m_szExtraInfo, sizeof invite.m_szExtraInfo, "%s", "REMOTE PLAYER HAS LEFT THE ROOM.");
            cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteDeclined);
        }
        return;
    }
    if (invite.m_pPlayer != player)
        return;
    invite.m_pPlayer = nullptr;
    if (invite.m_currState == kLobbyMatchPlayerInviteResponsePending)
        cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteCanceled);
}

}  // namespace

void cLobby::ClearPlayerList()
{
    for (unsigned int i = 0; m_pPlayerList && i < m_uiPlayerListLength; ++i) {
        forgetInvitationFrom(&m_pPlayerList[i]);
        m_pPlayerList[i].Clear();
    }
    m_uiNumPlayers = 0;
}

cUser* cLobby::GetPlayer(const char* szNameString)
{
    if (!szNameString || !m_pPlayerList)
        return nullptr;
    for (unsigned int i = 0; i < m_uiPlayerListLength; ++i) {
        cUser& player = m_pPlayerList[i];
        if (player.m_profile.m_name[0] && std::strcmp(player.m_profile.GetName(), szNameString) == 0)
            return &player;
    }
    return nullptr;
}

cUser* cLobby::AddPlayer(const char* szNameString)
{
    if (!m_pPlayerList || m_uiNumPlayers >= m_uiPlayerListLength)
        return nullptr;
    for (unsigned int i = 0; i < m_uiPlayerListLength; ++i) {
        cUser& player = m_pPlayerList[i];
        if (player.m_profile.m_name[0])
            continue;
        player.Clear();
        player.m_profile.SetName(szNameString);
        ++m_uiNumPlayers;
        return &player;
    }
    return nullptr;
}

void cLobby::RemovePlayer(const char* szNameString)
{
    if (m_uiNumPlayers == 0)
        return;
    cUser* player = GetPlayer(szNameString);
    if (!player)
        return;
    forgetInvitationFrom(player);
    player->Clear();
    --m_uiNumPlayers;
}

int cLobby::RegisterPlayerPublicAttributes(cUser* pPlayer, bool bSendAttributesOnly)
{
    if (!pPlayer)
        return 0;
    const char* keys[cUser::kMaxPublicAttributes];
    const char* values[cUser::kMaxPublicAttributes];
    int count = 0;
    for (unsigned int slot = 0; slot < cUser::kMaxPublicAttributes; ++slot) {
        if (!pPlayer->m_publicStringKeys[slot][0])
            continue;
        keys[count] = pPlayer->m_publicStringKeys[slot];
        values[count] = pPlayer->m_publicStringValues[slot];
        ++count;
    }
    if (count == 0)
        return 1;
    PEER peer = lobby::Peer();
    if (!peer)
        return 1;
    char nick[64];
    lobby::NickOf(*pPlayer, nick, sizeof nick);
    peerSetRoomKeys(peer, TitleRoom, nick, count, keys, values);
    if (!bSendAttributesOnly)
        peerGetRoomKeys(peer, TitleRoom, "*", count, keys, lobby::GetRoomKeysCallback, m_pInstance, PEERFalse);
    return 1;
}

bool cLobby::GetPlayerPing(const char* szNameString, int* pPing)
{
    const cUser* player = GetPlayer(szNameString);
    PEER peer = lobby::Peer();
    if (!player || !peer || !pPing)
        return false;
    char nick[64];
    lobby::NickOf(*player, nick, sizeof nick);
    int ping = 0;
    if (!peerGetPlayerPing(peer, nick, &ping))
        return false;
    *pPing = ping;
    return true;
}

namespace lobby {

namespace {

// The player of the nick, listed once: a player both joined and listed
// (the room's listing and the arrival can both report one) keeps one entry.
cUser* listPlayer(const char* nick, unsigned int IP, int profileID)
{
    const char* name = NameOfNick(nick);
    if (!name)
        return nullptr;
    cUser* player = cLobby::GetPlayer(name);
    if (!player)
        player = cLobby::AddPlayer(name);
    if (!player)
        return nullptr;
    player->SetPublicAttribute("chat_nick", nick);
    player->m_profile.m_profileID = static_cast<unsigned int>(profileID);
    player->m_uiIPAddr = IP;
    return player;
}

cUser* playerOfNick(const char* nick)
{
    const char* name = NameOfNick(nick);
    return name ? cLobby::GetPlayer(name) : nullptr;
}

}  // namespace

void OnlineKitPeerPlayerJoinedCallback(PEER peer, RoomType, const char* nick, void* param)
{
    if (!param || !nick)
        return;
    unsigned int IP = 0;
    int profileID = 0;
    if (peerGetPlayerInfoNoWait(peer, nick, &IP, &profileID))
        listPlayer(nick, IP, profileID);
}

void PlayerInfoCallback(PEER, RoomType, const char* nick, unsigned int IP, int profileID, void* param)
{
    // A null nick ends the room's listing.
    if (param && nick)
        listPlayer(nick, IP, profileID);
}

void OnlineKitPeerPlayerLeftCallback(PEER, RoomType, const char* nick, const char*, void* param)
{
    if (!param)
        return;
    const char* name = NameOfNick(nick);
    if (name)
        cLobby::RemovePlayer(name);
}

void OnlineKitPeerPlayerChangedNickCallback(PEER, RoomType, const char* oldNick, const char* newNick, void* param)
{
    if (!param || !newNick)
        return;
    cUser* player = playerOfNick(oldNick);
    const char* name = NameOfNick(newNick);
    // The list finds players by the name in their nick, so the new nick's
    // name is what the entry must carry, and the new nick where its
    // messages go.
    if (!player || !name)
        return;
    player->m_profile.SetName(name);
    player->SetPublicAttribute("chat_nick", newNick);
}

void PlayerFlagsChangedCallback(PEER, RoomType, const char*, int, int, void*) {}

void OnlineKitPeerPingCallback(PEER, const char* nick, int ping, void* param)
{
    if (!param)
        return;
    cUser* player = playerOfNick(nick);
    if (player)
        player->m_fPing = static_cast<float>(ping);
}

void GlobalKeyChangedCallback(PEER, const char*, const char*, const char*, void*) {}

void RoomKeyChangedCallback(PEER, RoomType, const char* nick, const char* key, const char* value, void* param)
{
    if (!param)
        return;
    cUser* player = playerOfNick(nick);
    if (player && key)
        player->SetPublicAttribute(key, value ? value : "");
}

void GetRoomKeysCallback(PEER, PEERBool success, RoomType, const char* nick, int num, char** keys, char** values,
                         void* param)
{
    if (!param || !success)
        return;
    cUser* player = playerOfNick(nick);
    if (!player || !keys)
        return;
    for (int i = 0; i < num; ++i)
        if (keys[i])
            player->SetPublicAttribute(keys[i], values && values[i] ? values[i] : "");
}

}  // namespace lobby
