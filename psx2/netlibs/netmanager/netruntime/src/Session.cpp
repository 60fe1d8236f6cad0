#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"

#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"

int cSession::m_role = 0;

int cSession::Initialize()
{
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->SetWellKnownPort(kDefaultPort);
    return 1;
}
