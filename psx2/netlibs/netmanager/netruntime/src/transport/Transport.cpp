#include "psx2/netlibs/netmanager/netruntime/inc/Transport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"

cTransport::cTransport()
    : m_state(kStateNull), m_lastError(1), m_pEventHandler(nullptr), m_buffer(kReceiveBufferSize),
      m_bListeningOnWellKnown(0), m_ui16WellKnownPort(0), m_socket(-1), m_bcastSocket(-1),
      m_pFromSockAddr(static_cast<sceEENetSockaddrIn*>(cMemoryManager::Allocate(sizeof(sceEENetSockaddrIn))))
{
    // The allocation may have failed; DoWork checks the pointer again and then receives nothing.
    if (m_pFromSockAddr)
        std::memset(m_pFromSockAddr, 0, sizeof *m_pFromSockAddr);
}

cTransport::~cTransport()
{
    if (m_socket >= 0)
        sceEENetClose(m_socket);
    cMemoryManager::Release(m_pFromSockAddr);
}

int cTransport::Initialize()
{
    if (m_state != kStateNull) {
        m_lastError = NETRUNTIME_TRANSPORT_STATE;
        return 0;
    }
    m_state = kStateOutOfService;
    return 1;
}

int cTransport::Startup()
{
    if (m_state != kStateOutOfService) {
        m_lastError = NETRUNTIME_TRANSPORT_STATE;
        return 0;
    }
    // Flag 1 makes the socket non-blocking, which DoWork needs: its receive call must return at
    // once when nothing is waiting.
    m_lastError = CreateSocket(&m_socket, m_ui16WellKnownPort, 1);
    if (m_lastError != NETRUNTIME_OK)
        return 0;
    m_state = kStateInService;
    const char* local = cPlatform::GetLocalAddressString();
    GetURLFromAddress(local ? local : "0.0.0.0", m_ui16WellKnownPort, &m_localURL);
    return 1;
}

int cTransport::Shutdown()
{
    if (m_socket >= 0) {
        sceEENetShutdown(m_socket, SCE_EENET_SHUT_RDWR);
        sceEENetClose(m_socket);
        // The -1 keeps a second Shutdown, or the destructor, from closing the same descriptor
        // again.
        m_socket = -1;
    }
    m_state = kStateOutOfService;
    return 1;
}

int cTransport::RegisterEventHandler(cTransportEventHandler* handler)
{
    m_pEventHandler = handler;
    return 1;
}

int cTransport::DoWork()
{
    if (m_state != kStateInService || !m_bListeningOnWellKnown || !m_pFromSockAddr)
        return 1;
    // At most one datagram is taken per call, so a queue of several needs as many calls to drain.
    m_buffer.Clear();
    int fromLength = sizeof(sceEENetSockaddrIn);
    int got = sceEENetRecvfrom(m_socket, m_buffer.GetData(), static_cast<int>(m_buffer.GetBufferSize()), 0,
                               reinterpret_cast<sceEENetSockaddr*>(m_pFromSockAddr), &fromLength);
    // Nothing waiting, an error, or a datagram longer than the buffer
    // (whose rest is lost): nothing to deliver.
    if (got < 0 || got == 65535)
        return 1;
    cHostURL from;
    GetURLFromAddress(sceEENetInetNtoa(m_pFromSockAddr->sin_addr), sceEENetNtohs(m_pFromSockAddr->sin_port), &from);
    // The receive call wrote straight into the buffer's memory, so the buffer has to be told how
    // many bytes are valid.
    m_buffer.SetContentSize(static_cast<unsigned int>(got));
    // The URL lives on this stack frame and the buffer is cleared by the next DoWork, so a handler
    // that wants either for longer must copy it.
    if (m_pEventHandler)
        m_pEventHandler->Receive(this, &m_buffer, &from);
    return 1;
}

int cTransport::Send(cHostURL* to, cBuffer* data)
{
    if (m_state != kStateInService) {
        m_lastError = NETRUNTIME_TRANSPORT_STATE;
        return NETRUNTIME_TRANSPORT_STATE;
    }
    if (!to || !data)
        return NETRUNTIME_NULL_ARGUMENT;
    sceEENetSockaddrIn address;
    GetSockAddrFromURL(to, &address);
    // A lost datagram is the reliable layer's business: the send's result is
    // not looked at.
    sceEENetSendto(m_socket, data->GetData(), static_cast<int>(data->GetContentSize()), 0,
                   reinterpret_cast<const sceEENetSockaddr*>(&address), sizeof address);
    return 1;
}

// Bit 1 of flags asks for non-blocking mode and bit 2 for broadcast; 3 asks for both. Once an
// option fails, the later steps are skipped and the single clean-up below closes the socket, so
// the caller gets either a bound socket or -1.
int cTransport::CreateSocket(int* socket, unsigned short port, unsigned int flags)
{
    if (!socket)
        return NETRUNTIME_NULL_ARGUMENT;
    int s = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, SCE_EENET_IPPROTO_UDP);
    *socket = s;
    if (s < 0)
        return NETRUNTIME_SOCKET_FAILED;
    bool ok = true;
    if (flags & 1) {
        int on = 1;
        ok = sceEENetSetsockopt(s, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_NBIO, &on, 4) >= 0;
    }
    if (ok && (flags & 2)) {
        unsigned char on = 1;
        ok = sceEENetSetsockopt(s, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_BROADCAST, &on, 1) >= 0;
    }
    if (ok) {
        // The zeroed address means any local interface, so only family and port need filling in.
        sceEENetSockaddrIn any{};
        any.sin_family = SCE_EENET_AF_INET;
        any.sin_port = sceEENetHtons(port);
        ok = sceEENetBind(s, reinterpret_cast<const sceEENetSockaddr*>(&any), sizeof any) == 0;
    }
    if (!ok) {
        sceEENetClose(s);
        *socket = -1;
        return NETRUNTIME_SOCKET_FAILED;
    }
    return NETRUNTIME_OK;
}

int cTransport::GetURLFromAddress(const char* dottedAddress, unsigned short port, cHostURL* url)
{
    if (!url)
        return NETRUNTIME_NULL_ARGUMENT;
    std::snprintf(url->m_urlString, sizeof url->m_urlString, "netruntime://%s:%d", dottedAddress ? dottedAddress : "",
                  port);
    return 1;
}

int cTransport::GetAddressFromURL(cHostURL* url, char* address, unsigned int capacity, unsigned short* port)
{
    if (!url || !address)
        return 0;
    // Pieces between any of the separators: "netruntime", address, port.
    char copy[sizeof url->m_urlString];
    std::snprintf(copy, sizeof copy, "%s", url->m_urlString);
    const char* separators = "<>[:]/\\";
    const char* pieces[3] = {nullptr, nullptr, nullptr};
    size_t lengths[3] = {0, 0, 0};
    int found = 0;
    for (char* at = copy; *at && found < 3;) {
        size_t skip = std::strspn(at, separators);
        at += skip;
        if (!*at)
            break;
        size_t length = std::strcspn(at, separators);
        pieces[found] = at;
        lengths[found++] = length;
        at += length;
    }
    if (found < 2)
        return 0;
    if (port && found >= 3) {
        char digits[8] = {};
        // A port piece of eight or more characters leaves the caller's port untouched, while a
        // shorter one outside 0 to 65535, such as 70000, stores 0.
        if (lengths[2] < sizeof digits) {
            std::memcpy(digits, pieces[2], lengths[2]);
            long value = std::strtol(digits, nullptr, 10);
            *port = static_cast<unsigned short>(value >= 0 && value <= 65535 ? value : 0);
        }
    }
    // The address and its NUL must fit.
    if (lengths[1] >= capacity)
        return 0;
    std::memcpy(address, pieces[1], lengths[1]);
    address[lengths[1]] = '\0';
    return static_cast<int>(lengths[1]);
}

int cTransport::GetSockAddrFromURL(cHostURL* url, sceEENetSockaddrIn* address)
{
    if (!url || !address)
        return 0;
    std::memset(address, 0, sizeof *address);
    char text[47];
    // Stays 0 when the URL has no port piece, since GetAddressFromURL then does not write it.
    unsigned short port = 0;
    int length = GetAddressFromURL(url, text, sizeof text, &port);
    if (length > 0)
        sceEENetInetPton(SCE_EENET_AF_INET, text, &address->sin_addr);
    address->sin_len = 0;
    address->sin_family = SCE_EENET_AF_INET;
    address->sin_port = sceEENetHtons(port);
    return length;
}
