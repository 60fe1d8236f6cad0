// Routing of received datagrams to the protocol whose magic cookie they
// begin with, and the one shared outgoing message.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Transport.h"

using tProtocolMessageHandler = void (*)(cTransport*, cMessage*, cHostURL*);

class cProtocolMessageHandlerInfo : public cRootObject {
public:
    tProtocolMessageHandler fcnMessageHandler = nullptr;
    unsigned char byMagicCookieData[8] = {};
    unsigned char byMagicCookieDataLen = 0;
};

class cProtocol : public cTransportEventHandler {
public:
    static constexpr int kMaxHandlers = 4;

    ~cProtocol() override;
    void Receive(cTransport* transport, cBuffer* buffer, cHostURL* from) override;

    static int Initialize();
    static int Startup();
    static int Shutdown();
    static int DoWork();
    static cMessage* CreateMessage();
    static void ReleaseMessage(cMessage*) {}
    static int RegisterProtocolMessageHandler(cProtocolMessageHandlerInfo* info);
    static int RemoveProtocolMessageHandler(cProtocolMessageHandlerInfo* info);
    // Tests and a later start: everything made by Initialize goes.
    static void Destroy();

    unsigned char m_bJoiningSession = 0;
    unsigned char m_byJoinResponse = 0;

    static cProtocol* m_pInstance;
    static cTransport* m_pTransport;
    static cMessage* m_pMessage;
    static cProtocolMessageHandlerInfo* m_pHandlerTable[kMaxHandlers];
    static int m_lastError;
};

// The reliable-datagram layer's cookie.
constexpr unsigned char NETRUNTIME_RELIABLE_COOKIE = 'e';
