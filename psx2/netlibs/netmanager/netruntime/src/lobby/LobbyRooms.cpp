// The rooms of the service: chat channels whose topic names the room, listed
// by an enumeration, one of them joined as the peer lobby's title room.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"

namespace {

// The filter's share of the request "%s k".
constexpr size_t kMaxFilterLength = 125;

// A null text gives an empty field. A text longer than the field is cut to size - 1 characters,
// and the field always ends in a terminator.
void copyField(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

// Returns 1 when the request went out, 0 when an enumeration is already running or the filter is
// refused, and kLobbyErrorEnumerateRefused without a usable connection. The results come later
// through ChatChannelEnumAllCallback; until a successful one arrives, the rooms of the previous
// listing stay readable.
int cLobby::BeginRoomEnumerate(const char* szFilterString)
{
    if (m_state != kLobbyPlayerConnected || !lobby::PeerConnected())
        return kLobbyErrorEnumerateRefused;
    if (m_bRoomListBusy)
        return 0;
    const char* filter = szFilterString ? szFilterString : "";
    // The chat client drops a request that would break its line without a
    // word, and the busy flag would then never clear.
    if (std::strlen(filter) > kMaxFilterLength || std::strpbrk(filter, "\r\n"))
        return 0;
    CHAT chat = peerGetChat(lobby::Peer());
    if (!chat)
        return kLobbyErrorEnumerateRefused;
    // Room for the longest filter, the two characters " k" and the terminator: 125 + 2 + 1 = 128
    // bytes, so the request is never cut.
    char request[kMaxFilterLength + 3];
    std::snprintf(request, sizeof request, "%s k", filter);
    // The flag goes up before the request, so a second call is turned away until
    // ChatChannelEnumAllCallback takes it down through CompleteRoomList.
    m_bRoomListBusy = 1;
    chatEnumChannels(chat, request, lobby::ChatChannelEnumEachCallback, lobby::ChatChannelEnumAllCallback,
                     m_pInstance, CHATFalse);
    return 1;
}

// True whenever no enumeration is under way, which includes the time after a failed one; it does
// not tell that rooms were found.
bool cLobby::GetRoomEnumerateResultsStatus() { return m_bRoomListBusy == 0; }

// With no room listed this returns 0 and leaves *pReturnedResults as it was, so the caller must
// look at the return value first. Otherwise it returns 1, even if the buffer was too small: with
// 10 rooms and a buffer of 4, the first 4 are copied and the count is 4.
int cLobby::RoomsGetLatest(unsigned int uiRoomBufferCount, cLobbyRoomDescription* pRoomBuffer,
                           unsigned int* pReturnedResults)
{
    if (!m_pRoomList || m_uiNumRooms == 0)
        return 0;
    unsigned int copied = 0;
    for (unsigned int i = 0; i < m_uiRoomListLength && copied < uiRoomBufferCount && pRoomBuffer; ++i) {
        const cLobbyRoomDescription& room = m_pRoomList[i];
        // An empty name marks a free slot, the same rule AddRoom and GetRoom go by.
        if (!room.m_szNameString[0])
            continue;
        cLobbyRoomDescription& out = pRoomBuffer[copied++];
        std::memcpy(out.m_szNameString, room.m_szNameString, sizeof out.m_szNameString);
        std::memcpy(out.m_szGroupString, room.m_szGroupString, sizeof out.m_szGroupString);
        std::memcpy(out.m_szPasswordString, room.m_szPasswordString, sizeof out.m_szPasswordString);
        std::memcpy(out.m_szChannelNameString, room.m_szChannelNameString, sizeof out.m_szChannelNameString);
        out.m_bPasswordProtected = room.m_bPasswordProtected;
        out.m_uiMaxCapacity = room.m_uiMaxCapacity;
        out.m_uiNumPlayers = room.m_uiNumPlayers;
        // Only the pointer is copied, so the caller's copy and the list share what it points to.
        out.m_pUserContext = room.m_pUserContext;
    }
    if (pReturnedResults)
        *pReturnedResults = copied;
    return 1;
}

void cLobby::ClearRoomList()
{
    for (unsigned int i = 0; m_pRoomList && i < m_uiRoomListLength; ++i)
        m_pRoomList[i].Clear();
    m_uiNumRooms = 0;
}

// Runs when the results arrive, not when they are asked for, so a failed enumeration never empties
// the list.
void cLobby::BeginRoomList()
{
    m_bRoomListBusy = 1;
    ClearRoomList();
}

void cLobby::CompleteRoomList() { m_bRoomListBusy = 0; }

// Takes the first free slot, or gives null when the list is full. Names are not compared: two
// channels with the same topic get two entries, and GetRoom finds the first of them.
cLobbyRoomDescription* cLobby::AddRoom(const char* szNameString)
{
    if (!m_pRoomList || m_uiNumRooms >= m_uiRoomListLength)
        return nullptr;
    for (unsigned int i = 0; i < m_uiRoomListLength; ++i) {
        cLobbyRoomDescription& room = m_pRoomList[i];
        if (room.m_szNameString[0])
            continue;
        room.Clear();
        room.SetName(szNameString);
        ++m_uiNumRooms;
        return &room;
    }
    return nullptr;
}

cLobbyRoomDescription* cLobby::GetRoom(const char* szNameString)
{
    if (!szNameString || !m_pRoomList)
        return nullptr;
    for (unsigned int i = 0; i < m_uiRoomListLength; ++i)
        if (m_pRoomList[i].m_szNameString[0] && std::strcmp(m_pRoomList[i].m_szNameString, szNameString) == 0)
            return &m_pRoomList[i];
    return nullptr;
}

// Only starts the join. The return value 1 means that it was attempted, and the outcome shows in
// m_state and m_lastError once HandleRoomJoinResult has run.
int cLobby::BeginRoomJoin(const cLobbyRoomDescription* pRoomDescription)
{
    if (!m_pInstance || !pRoomDescription || !m_pRoomDescription)
        return 0;
    // Must come before JoinRoom: without a peer, JoinRoom reports the failure at once, and
    // HandleRoomJoinResult changes the state only while a join is pending.
    m_state = kLobbyRoomJoinPending;
    cLobbyRoomDescription& room = *m_pRoomDescription;
    room.Clear();
    copyField(room.m_szNameString, sizeof room.m_szNameString, pRoomDescription->m_szNameString);
    copyField(room.m_szGroupString, sizeof room.m_szGroupString, pRoomDescription->m_szGroupString);
    room.m_uiMaxCapacity = pRoomDescription->m_uiMaxCapacity;
    if (pRoomDescription->m_szPasswordString[0]) {
        copyField(room.m_szPasswordString, sizeof room.m_szPasswordString, pRoomDescription->m_szPasswordString);
        room.m_bPasswordProtected = 1;
    }
    copyField(room.m_szChannelNameString, sizeof room.m_szChannelNameString, pRoomDescription->m_szChannelNameString);
    JoinRoom();
    return 1;
}

int cLobby::JoinRoom()
{
    if (!m_pInstance)
        return 0;
    PEER peer = lobby::Peer();
    if (!peer) {
        // Nothing would ever answer the join.
        HandleRoomJoinResult(0);
        return 1;
    }
    peerSetTitleRoomChannel(peer, m_pRoomDescription->m_szChannelNameString);
    // An empty password is passed as null, meaning a join without one.
    const char* password = m_pRoomDescription->m_szPasswordString[0] ? m_pRoomDescription->m_szPasswordString : nullptr;
    peerJoinTitleRoom(peer, password, lobby::JoinRoomCallback, m_pInstance, PEERFalse);
    return 1;
}

// Takes the codes of JoinResultCode, where 1 is success. The code is recorded in m_lastError in
// either case, but a result that comes when no join is pending changes nothing else.
void cLobby::HandleRoomJoinResult(int result)
{
    m_lastError = result;
    if (m_state != kLobbyRoomJoinPending)
        return;
    if (result == 1) {
        // The false also asks for the room keys of the players already there, not just publishes
        // our own.
        RegisterPlayerPublicAttributes(m_pLocalPlayer, false);
        m_state = kLobbyRoomWaitingPlayerMatch;
    } else {
        m_state = kLobbyRoomJoinFailure;
    }
}

// Does nothing outside a room or match, so a join still pending is not called off by it.
int cLobby::LeaveRoom()
{
    if (m_state != kLobbyRoomWaitingPlayerMatch && m_state != kLobbyMatchStarted)
        return 1;
    // ClearPlayerList checks the invitation against each entry it drops and can mark a pending one
    // declined or canceled, so the invitation is reset ahead of it.
    ResetPlayerMatchInviteStatus();
    if (lobby::PeerConnected())
        peerLeaveRoom(lobby::Peer(), TitleRoom, nullptr);
    if (m_pRoomDescription)
        m_pRoomDescription->Clear();
    ClearPlayerList();
    m_state = kLobbyPlayerConnected;
    return 1;
}

namespace lobby {

// Results without a code of their own become 0, the same value JoinRoom reports when there is no
// peer.
int JoinResultCode(PEERBool success, PEERJoinResult result)
{
    if (success)
        return 1;
    switch (result) {
    case PEERFullRoom: return kLobbyJoinRoomFull;
    case PEERBadPassword: return kLobbyJoinBadPassword;
    case PEERBannedFromRoom: return kLobbyJoinBanned;
    default: return 0;
    }
}

void JoinRoomCallback(PEER, PEERBool success, PEERJoinResult result, RoomType, void* param)
{
    if (param)
        cLobby::HandleRoomJoinResult(JoinResultCode(success, result));
}

void RoomNameChangedCallback(PEER peer, RoomType roomType, void* param)
{
    if (!param || !cLobby::m_pRoomDescription)
        return;
    const char* name = peerGetRoomName(peer, roomType);
    if (!name)
        return;
    // The peer lobby names a room by its channel's topic, which names the
    // room as the listing read it; a name too long for the record leaves
    // the one it had.
    const char* topicName = KeyValue(name, "topic");
    cLobby::m_pRoomDescription->SetName(topicName ? topicName : name);
}

// Left empty because ChatChannelEnumAllCallback receives the whole listing in one call.
void ChatChannelEnumEachCallback(CHAT, CHATBool, int, const char*, const char*, int, void*) {}

void ChatChannelEnumAllCallback(CHAT, CHATBool success, int numChannels, const char** channels,
                                const char** topics, int* numUsers, void* param)
{
    if (!param)
        return;
    if (!success) {
        // A failed enumeration lists nothing; a new one may start.
        cLobby::CompleteRoomList();
        return;
    }
    cLobby::BeginRoomList();
    for (int i = 0; i < numChannels; ++i) {
        const char* topic = topics ? topics[i] : nullptr;
        cLobbyRoomDescription* room = cLobby::AddRoom(KeyValue(topic, "topic"));
        // A full list ends the loop, and the channels after that point are left out.
        if (!room)
            break;
        room->SetChannel(channels ? channels[i] : nullptr);
        const char* limit = KeyValue(topic, "limit");
        // A topic with "\limit\8" gives a capacity of 8, and a limit that does not start with a
        // number gives 0. Without a limit key, the length of the player list stands in.
        room->m_uiMaxCapacity = limit ? static_cast<unsigned int>(std::strtoul(limit, nullptr, 10))
                                      : cLobby::m_uiPlayerListLength;
        room->m_uiNumPlayers = numUsers && numUsers[i] > 0 ? static_cast<unsigned int>(numUsers[i]) : 0;
    }
    cLobby::CompleteRoomList();
}

}  // namespace lobby
