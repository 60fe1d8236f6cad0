// The top of the network runtime: what the online interface initialises,
// starts, polls once a frame and stops.
#pragma once

class cNetRuntime {
public:
    enum { kStateNone = 0, kStateIdle = 1, kStateStarting = 2, kStateRunning = 4, kStateShuttingDown = 5 };

    static int Initialize();
    static int BeginStartup();
    static int BeginShutdown();
    static int DoWork();
    // Tests: back to state 0 with the platform and protocol gone.
    static void Destroy();
    // "STATE" names for the run's summary.
    static const char* StateName();

    static unsigned int m_uiState;
    static int m_lastError;
    static unsigned int m_uiTickCount;
    static char m_szStatusString[32];
    // A start-up has been accepted since the program began.
    static bool m_bStartupRequested;
    static int m_asyncReqData;
    static unsigned int m_uiAsyncReqDataTick;
};
