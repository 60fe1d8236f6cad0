// File transfers between players are not offered: every request is answered
// with a refusal.
#include <cstdio>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

GPResult gpiPeerStartTransferMessage(GPConnection* connection, GPIPeer_s* peer, int type, const char* xferid)
{
    char header[160];
    std::snprintf(header, sizeof header, "\\m\\%d\\xfer\\%s", type, xferid);
    return gpiSendOrBufferString(connection, peer, header);
}

GPResult gpiPeerFinishTransferMessage(GPConnection* connection, GPIPeer_s* peer, const char* message, int len)
{
    if (!message)
        len = 0;
    char header[32];
    std::snprintf(header, sizeof header, "\\len\\%d\\msg\\\n", len);
    GPResult result = gpiSendOrBufferString(connection, peer, header);
    if (result == GP_NO_ERROR && len > 0)
        result = gpiSendOrBufferStringLen(connection, peer, message, len);
    if (result == GP_NO_ERROR)
        result = gpiSendOrBufferChar(connection, peer, '\0');
    peer->timeout = gpiClockSeconds() + GPI_PEER_TIMEOUT_SECONDS;
    return result;
}

GPResult gpiHandleTransferMessage(GPConnection* connection, GPIPeer_s* peer, int, const char* headers,
                                  const char*, int)
{
    char value[64];
    if (!gpiValueForKey(headers, "\\xfer\\", value, sizeof value))
        return GP_NO_ERROR;
    GPITransferID_s id{};
    char rest = 0;
    if (std::sscanf(value, "%d %u %u%c", &id.profileid, &id.count, &id.time, &rest) != 3)
        return GP_NO_ERROR;
    char xferid[48];
    std::snprintf(xferid, sizeof xferid, "%d %u %u", id.profileid, id.count, id.time);
    GPResult result = gpiPeerStartTransferMessage(connection, peer, GPI_BM_FILE_SEND_REPLY, xferid);
    if (result == GP_NO_ERROR) {
        char tail[48];
        std::snprintf(tail, sizeof tail, "\\version\\%d\\result\\%d", 1, 2);
        result = gpiSendOrBufferString(connection, peer, tail);
    }
    if (result == GP_NO_ERROR)
        result = gpiPeerFinishTransferMessage(connection, peer, nullptr, 0);
    return result;
}
