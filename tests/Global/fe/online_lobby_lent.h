// What a lobby screen test lends the online interface (the chat, the local
// user, the room's players and the rooms), taken back when it ends.
#pragma once

#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetChat.h"

namespace onlinetest {

inline void TakeBackLobbyLent(cNetChat& chat)
{
    chat.Purge();
    cDunmarNetInterface::m_pChat = nullptr;
    cDunmarNetInterface::m_pUser = nullptr;
    cDunmarNetInterface::m_PlayersInRoom = nullptr;
    cDunmarNetInterface::m_nNumPlayersInRoom = 0;
    cDunmarNetInterface::m_uNumRooms = 0;
}

}  // namespace onlinetest
