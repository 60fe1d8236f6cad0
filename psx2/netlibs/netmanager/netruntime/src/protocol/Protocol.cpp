/*
 * Gives each received datagram to the handler whose cookie matches its first bytes. The transport
 * calls Receive on the cProtocol instance, which tries m_pHandlerTable in slot order and stops at
 * the first match. Initialize makes the instance, the shared message and the transport that
 * Startup, DoWork and Shutdown work on; Destroy takes them down and empties the table.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"

#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"

cProtocol* cProtocol::m_pInstance = nullptr;
cTransport* cProtocol::m_pTransport = nullptr;
cMessage* cProtocol::m_pMessage = nullptr;
cProtocolMessageHandlerInfo* cProtocol::m_pHandlerTable[cProtocol::kMaxHandlers] = {};
int cProtocol::m_lastError = 1;

cProtocol::~cProtocol() { m_lastError = 1; }

int cProtocol::Initialize()
{
    if (m_pInstance) {
        m_lastError = 0;
        return 0;
    }
    m_pInstance = new cProtocol();
    if (!m_pInstance) {
        m_lastError = NETRUNTIME_NO_MEMORY;
        return 0;
    }
    m_pMessage = new cMessage();
    m_pTransport = new cTransport();
    // What has been made stays in place, so Destroy must run before Initialize can be tried again.
    if (!m_pTransport || !m_pMessage || !m_pTransport->m_buffer.GetData()) {
        m_lastError = NETRUNTIME_NO_MEMORY;
        return NETRUNTIME_NO_MEMORY;
    }
    m_pTransport->Initialize();
    m_pTransport->RegisterEventHandler(m_pInstance);
    return 1;
}

int cProtocol::Startup()
{
    if (!m_pTransport)
        return 0;
    m_pTransport->Startup();
    m_pTransport->ListenOnWellKnown();
    return 1;
}

int cProtocol::Shutdown()
{
    if (!m_pTransport)
        return 0;
    m_pTransport->StopListeningOnWellKnown();
    m_pTransport->Shutdown();
    return 1;
}

int cProtocol::DoWork()
{
    if (m_pTransport)
        m_pTransport->DoWork();
    return 1;
}

// There is one shared message: each call wipes what an earlier caller put in it, and the caller
// must not delete it.
cMessage* cProtocol::CreateMessage()
{
    if (m_pMessage)
        m_pMessage->Clear();
    return m_pMessage;
}

int cProtocol::RegisterProtocolMessageHandler(cProtocolMessageHandlerInfo* info)
{
    if (!info || info->byMagicCookieDataLen > 8)
        return 0;
    for (cProtocolMessageHandlerInfo*& slot : m_pHandlerTable) {
        if (slot)
            continue;
        // The slot gets a copy, so the caller's info may be a local variable, as in
        // cReliableUDP::Initialize.
        slot = new cProtocolMessageHandlerInfo();
        if (!slot)
            return NETRUNTIME_NO_MEMORY;
        slot->fcnMessageHandler = info->fcnMessageHandler;
        std::memcpy(slot->byMagicCookieData, info->byMagicCookieData, sizeof slot->byMagicCookieData);
        slot->byMagicCookieDataLen = info->byMagicCookieDataLen;
        return 1;
    }
    return NETRUNTIME_HANDLER_TABLE_FULL;
}

int cProtocol::RemoveProtocolMessageHandler(cProtocolMessageHandlerInfo* info)
{
    if (!info)
        return 0;
    for (cProtocolMessageHandlerInfo*& slot : m_pHandlerTable) {
        // The function alone decides, the cookie is not compared. One slot is freed per call, and
        // finding none still gives 1.
        if (slot && slot->fcnMessageHandler == info->fcnMessageHandler) {
            delete slot;
            slot = nullptr;
            break;
        }
    }
    return 1;
}

void cProtocol::Receive(cTransport* transport, cBuffer* buffer, cHostURL* from)
{
    if (!buffer)
        return;
    cMessage message(buffer);
    message.m_ioTime = cTime::GetTime();
    const unsigned int length = buffer->GetContentSize();
    for (cProtocolMessageHandlerInfo* slot : m_pHandlerTable) {
        if (!slot || !slot->fcnMessageHandler)
            continue;
        // A cookie of length 0 matches every datagram and so hides the handlers in later slots.
        const unsigned int cookie = slot->byMagicCookieDataLen;
        // A datagram shorter than the cookie is not one of its protocol's.
        if (length < cookie || std::memcmp(buffer->GetData(), slot->byMagicCookieData, cookie) != 0)
            continue;
        // The handler starts reading behind the cookie, at offset 1 for a cookie of one byte.
        message.m_currentOffset = cookie;
        slot->fcnMessageHandler(transport, &message, from);
        return;
    }
}

void cProtocol::Destroy()
{
    for (cProtocolMessageHandlerInfo*& slot : m_pHandlerTable) {
        delete slot;
        slot = nullptr;
    }
    // The transport goes before the instance, which it knows as its event handler.
    delete m_pTransport;
    m_pTransport = nullptr;
    delete m_pMessage;
    m_pMessage = nullptr;
    delete m_pInstance;
    m_pInstance = nullptr;
    m_lastError = 1;
}
