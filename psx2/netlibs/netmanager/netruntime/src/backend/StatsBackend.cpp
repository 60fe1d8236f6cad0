/*
 * Keeps one backend instance, opens and closes the statistics connection, and passes periodic work
 * to the single registered protocol. Startup returns only success or failure; the reason stays in
 * the static error value.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/StatsBackend.h"

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"

cStatsBackend* cStatsBackend::m_pInstance = nullptr;
cStatsBackendProtocol* cStatsBackend::m_pBackendProtocol = nullptr;
int cStatsBackend::m_lastError = 1;

cStatsBackend::~cStatsBackend()
{
    m_lastError = 1;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

int cStatsBackend::Initialize()
{
    if (m_pInstance)
        return 0;
    m_pInstance = new cStatsBackend;
    return 1;
}

int cStatsBackend::Startup()
{
    int result = InitStatsConnection(0);
    if (result == GE_NOERROR)
        return 1;
    // Only a missing connection gets its own code; other failures store 0, while 1 is the resting
    // value.
    m_lastError = result == GE_NOCONNECT ? kErrorNoConnection : 0;
    return 0;
}

int cStatsBackend::Shutdown()
{
    CloseStatsConnection();
    return 1;
}

int cStatsBackend::RegisterStatsProtocol(cStatsBackendProtocol* pProtocol)
{
    m_pBackendProtocol = pProtocol;
    return 1;
}

int cStatsBackend::DoWork()
{
    if (m_pBackendProtocol)
        m_pBackendProtocol->DoWork();
    return 1;
}

void cStatsBackend::Destroy()
{
    delete m_pInstance;
    m_pInstance = nullptr;
    // The protocol is not deleted here, only forgotten.
    m_pBackendProtocol = nullptr;
}
