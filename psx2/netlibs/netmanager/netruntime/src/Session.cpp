/*
 * Holds the session role and the application's identity as static state, and gives the default
 * port to the transport if one is installed; Initialize reports success even without one.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"

#include <cstdio>

#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"

int cSession::m_role = 0;

int cSession::Initialize()
{
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->SetWellKnownPort(kDefaultPort);
    return 1;
}

char cSessionDescription::m_szApplicationTitle[64] = "";
char cSessionDescription::m_szApplicationSecretKey[68] = "";
unsigned int cSessionDescription::m_uiVersion = 0;
unsigned int cSessionDescription::m_uiProductId = 0;

void cSessionDescription::SetApplicationTitle(const char* title)
{
    // A null title is stored as an empty string, and a long one is cut to 63 characters.
    std::snprintf(m_szApplicationTitle, sizeof m_szApplicationTitle, "%s", title ? title : "");
}

void cSessionDescription::SetApplicationSecretKey(const char* key)
{
    std::snprintf(m_szApplicationSecretKey, sizeof m_szApplicationSecretKey, "%s", key ? key : "");
}
