// The runtime's door to the online statistics service: it opens and closes
// the statistics link and polls the application's statistics protocol
// object once per runtime frame.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

// The application's statistics protocol.
class cStatsBackendProtocol : public cRootObject {
public:
    ~cStatsBackendProtocol() override = default;
    virtual void DoWork() = 0;
};

class cStatsBackend : public cRootObject {
public:
    // The link could not reach the server.
    static constexpr int kErrorNoConnection = -44;

    ~cStatsBackend() override;

    // 1 when the instance was made, 0 when it existed already.
    static int Initialize();
    // Opens the statistics link: 1, or 0 with m_lastError set.
    static int Startup();
    // Closes the link; 1.
    static int Shutdown();
    // Null unregisters; 1.
    static int RegisterStatsProtocol(cStatsBackendProtocol* pProtocol);
    // Polls the registered protocol; 1.
    static int DoWork();
    // The instance goes (the runtime's own tear-down).
    static void Destroy();

    static cStatsBackend* m_pInstance;
    static cStatsBackendProtocol* m_pBackendProtocol;
    static int m_lastError;
};
