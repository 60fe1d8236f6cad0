#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"

int cLobby::m_connectionCookie = 0;
