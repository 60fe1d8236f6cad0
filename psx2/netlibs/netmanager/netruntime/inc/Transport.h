// The runtime's one UDP socket for console-to-console traffic.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/Buffer.h"
#include "psx2/netlibs/netmanager/netruntime/inc/HostURL.h"

class cTransport;
class cHost;
// Declared but not defined here, which is enough for pointers and keeps the network library's
// header out of this one.
struct sceEENetSockaddrIn;

// The receiver of the transport's datagrams.
class cTransportEventHandler : public cRootObject {
public:
    ~cTransportEventHandler() override = default;
    // The empty defaults let a handler override just what it needs: cProtocol overrides Receive
    // and leaves ConnectionRequest to do nothing.
    virtual void Receive(cTransport*, cBuffer*, cHostURL*) {}
    virtual void ConnectionRequest(cTransport*, cHostURL*, cBuffer*, cHost*) {}
};

class cTransport : public cRootObject {
public:
    enum _eState { kStateNull = 0, kStateInitialized = 1, kStateInService = 2, kStateOutOfService = 3 };
    // Equal to NETRUNTIME_MAX_DATAGRAM in ReliableUDP.h, the most one datagram may carry; the two
    // have to change together.
    static constexpr unsigned int kReceiveBufferSize = 4096;

    cTransport();
    ~cTransport() override;
    // A copy would hold the same socket numbers and the same m_pFromSockAddr as the original, so
    // two objects would act on one set of resources.
    cTransport(const cTransport&) = delete;
    cTransport& operator=(const cTransport&) = delete;

    int Initialize();
    int Startup();
    int Shutdown();
    // Sets the flag alone; no socket is opened or closed by this call or its counterpart.
    void ListenOnWellKnown() { m_bListeningOnWellKnown = 1; }
    void StopListeningOnWellKnown() { m_bListeningOnWellKnown = 0; }
    int RegisterEventHandler(cTransportEventHandler* handler);
    // Receives at most one datagram.
    int DoWork();
    int Send(cHostURL* to, cBuffer* data);

    static int CreateSocket(int* socket, unsigned short port, unsigned int flags);
    static int GetURLFromAddress(const char* dottedAddress, unsigned short port, cHostURL* url);
    static int GetAddressFromURL(cHostURL* url, char* address, unsigned int capacity, unsigned short* port);
    static int GetSockAddrFromURL(cHostURL* url, sceEENetSockaddrIn* address);

    // Stores the number only; a socket that is already bound keeps its port.
    void SetWellKnownPort(unsigned short port) { m_ui16WellKnownPort = port; }
    unsigned short GetWellKnownPort() const { return m_ui16WellKnownPort; }
    int GetSocket() const { return m_socket; }
    _eState GetState() const { return m_state; }
    int GetLastError() const { return m_lastError; }
    const cHostURL& GetLocalURL() const { return m_localURL; }

    _eState m_state;
    int m_lastError;
    cTransportEventHandler* m_pEventHandler;
    cHostURL m_localURL;
    cBuffer m_buffer;
    unsigned char m_bListeningOnWellKnown;
    unsigned short m_ui16WellKnownPort;
    int m_socket;
    int m_bcastSocket;
    sceEENetSockaddrIn* m_pFromSockAddr;
};
