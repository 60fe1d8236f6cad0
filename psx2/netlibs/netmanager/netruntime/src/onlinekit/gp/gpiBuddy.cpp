// Messages the server forwards from other players, and buddy messages sent
// to them (over a peer link when one can be had, else through the server).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

namespace {

// Turns a message the server forwards from another player into queued callbacks and profile
// updates, and sends buddy messages the other way. Receiving reads type, sender and date first,
// then branches on the type; what the caller should hear about goes through gpiAddCallback.
// Sending starts in gpiSendBuddyMessage, which picks the route, and gpiSendServerBuddyMessage
// writes the server form. The two directions meet in profile->buddyStatus: the port stored from a
// status message later decides whether a direct link is tried.
GPResult unexpected(GPConnection* connection)
{
    gpiSetError(connection, GP_PARSE, "Unexpected data was received from the server.");
    gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
    return GP_NETWORK_ERROR;
}

// Records the error but calls no error callback, unlike unexpected(); the returned code is what
// tells the caller.
GPResult outOfMemory(GPConnection* connection)
{
    gpiSetError(connection, GP_GENERAL, "Out of memory.");
    return GP_MEMORY_ERROR;
}

constexpr int kMessageCapacity = 4096;

}  // namespace

// The type and sender keys are required, and a message lacking either is reported as a fatal parse
// error. The date and text are optional at this point; each case below decides whether it can do
// without the text.
GPResult gpiProcessRecvBuddyMessage(GPConnection* connection, const char* input)
{
    GPIClient* client = gpiClient(connection);
    char value[64];
    if (!gpiValueForKey(input, "\\bm\\", value, 16))
        return unexpected(connection);
    int type = std::atoi(value);
    if (!gpiValueForKey(input, "\\f\\", value, 16))
        return unexpected(connection);
    int profileid = std::atoi(value);
    uint32_t date;
    // A message without a date is stamped with the local clock, so the callbacks still get a time.
    if (gpiValueForKey(input, "\\date\\", value, 16))
        date = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    else
        date = static_cast<uint32_t>(gpiClockSeconds());

    // From here on the cases leave by break, not return, because this block is freed once, after
    // the switch.
    char* message = static_cast<char*>(gpiMalloc(kMessageCapacity));
    if (!message)
        return outOfMemory(connection);
    GPIBool haveMessage = gpiValueForKey(input, "\\msg\\", message, kMessageCapacity);
    GPResult result = GP_NO_ERROR;

    switch (type) {
    case GPI_BM_MESSAGE: {
        GPICallback callback = client->callbacks[GP_RECV_BUDDY_MESSAGE];
        // With no callback set there is nobody to tell, so the message is dropped, even if its
        // text is missing.
        if (!callback.callback)
            break;
        if (!haveMessage) {
            result = unexpected(connection);
            break;
        }
        GPBuddyMessageArg* arg = static_cast<GPBuddyMessageArg*>(gpiMalloc(sizeof(GPBuddyMessageArg)));
        // The callback runs later, after the message block has been freed, so the argument needs
        // its own copy of the text.
        char* copy = gpiStrdup(message);
        // Either allocation may have failed while the other succeeded, so both pointers are
        // released together.
        if (!arg || !copy) {
            gpiFree(arg);
            gpiFree(copy);
            result = outOfMemory(connection);
            break;
        }
        arg->profile = profileid;
        arg->date = date;
        arg->message = copy;
        // GPI_ADD_MESSAGE tells the queue that the argument holds a second allocation, the text,
        // to be freed along with it.
        result = gpiAddCallback(connection, callback, arg, nullptr, GPI_ADD_MESSAGE);
        break;
    }
    case GPI_BM_REQUEST: {
        GPIProfile* profile = gpiProfileListAdd(connection, profileid);
        if (!profile) {
            result = outOfMemory(connection);
            break;
        }
        // A request reads as reason, then |signed|, then a signature of exactly 32 characters that
        // ends the text. The marker is 8 characters long, hence signedAt + 8. For "hi|signed|"
        // plus 32 characters the reason is "hi".
        const char* signedAt = haveMessage ? std::strstr(message, "|signed|") : nullptr;
        if (!signedAt || std::strlen(signedAt + 8) != 32) {
            result = unexpected(connection);
            break;
        }
        char* sig = gpiStrdup(signedAt + 8);
        if (!sig) {
            result = outOfMemory(connection);
            break;
        }
        // A newer request replaces the stored signature. The old one is released only once the new
        // copy exists, so a failed copy leaves the profile as it was.
        gpiFree(profile->authSig);
        profile->authSig = sig;
        // Signature and count are updated whether or not a callback is set; only the notice
        // depends on the callback.
        ++profile->requestCount;
        GPICallback callback = client->callbacks[GP_RECV_BUDDY_REQUEST];
        if (callback.callback) {
            GPBuddyRequestArg* arg = static_cast<GPBuddyRequestArg*>(gpiMalloc(sizeof(GPBuddyRequestArg)));
            if (!arg) {
                result = outOfMemory(connection);
                break;
            }
            arg->profile = profileid;
            arg->date = date;
            // The reason is whatever stands before the marker, so its length is the distance
            // between the two pointers. It is cut at 1024 characters, and index 1024 then takes
            // the terminator.
            size_t reasonLength = static_cast<size_t>(signedAt - message);
            if (reasonLength > 1024)
                reasonLength = 1024;
            std::memcpy(arg->reason, message, reasonLength);
            arg->reason[reasonLength] = '\0';
            result = gpiAddCallback(connection, callback, arg, nullptr, GPI_ADD_BUDDDYREQUEST);
        }
        break;
    }
    case GPI_BM_STATUS: {
        GPIProfile* profile = gpiProfileListAdd(connection, profileid);
        if (!profile) {
            result = outOfMemory(connection);
            break;
        }
        if (!haveMessage) {
            result = unexpected(connection);
            break;
        }
        char status[16];
        // The |s| field is the one a status cannot do without. It is checked before the presence
        // is created or changed, so a bad message leaves an earlier status intact.
        if (!gpiValueForKey(message, "|s|", status, sizeof status)) {
            result = unexpected(connection);
            break;
        }
        if (!profile->buddyStatus) {
            GPIBuddyPresence* presence = static_cast<GPIBuddyPresence*>(gpiMalloc(sizeof(GPIBuddyPresence)));
            if (!presence) {
                result = outOfMemory(connection);
                break;
            }
            // Zeroing matters: the string pointers are handed to gpiFree below even on the first
            // status, before anything was stored in them.
            std::memset(presence, 0, sizeof *presence);
            // The index is given out once, with the profile's first status, and later updates keep
            // it. With three buddies counted, the new one gets index 3 and the count becomes 4.
            presence->buddyIndex = client->profileList.numBuddies++;
            profile->buddyStatus = presence;
        }
        GPIBuddyPresence* presence = profile->buddyStatus;
        char text[256];
        presence->status = static_cast<GPEnum>(std::atoi(status));
        gpiFree(presence->statusString);
        gpiFree(presence->locationString);
        // A missing status or location text becomes an empty string, so a null pointer afterwards
        // can only mean that the copy failed.
        if (!gpiValueForKey(message, "|ss|", text, sizeof text))
            text[0] = '\0';
        presence->statusString = gpiStrdup(text);
        if (!gpiValueForKey(message, "|ls|", text, sizeof text))
            text[0] = '\0';
        presence->locationString = gpiStrdup(text);
        presence->ip = 0;
        // The address arrives as a decimal number and is stored in network byte order. It is set
        // to 0 first, so an address from an earlier status does not survive a message without one.
        if (gpiValueForKey(message, "|ip|", text, 16))
            presence->ip = sceEENetHtonl(static_cast<uint32_t>(std::strtoul(text, nullptr, 10)));
        // Port 0 means no direct link: gpiSendBuddyMessage then uses the server for this buddy.
        presence->port = 0;
        if (gpiValueForKey(message, "|p|", text, 16))
            presence->port = sceEENetHtons(static_cast<uint16_t>(std::atoi(text)));
        if (!presence->statusString || !presence->locationString) {
            result = outOfMemory(connection);
            break;
        }
        GPICallback callback = client->callbacks[GP_RECV_BUDDY_STATUS];
        if (callback.callback) {
            GPBuddyStatusArg* arg = static_cast<GPBuddyStatusArg*>(gpiMalloc(sizeof(GPBuddyStatusArg)));
            if (!arg) {
                result = outOfMemory(connection);
                break;
            }
            arg->profile = profileid;
            arg->date = date;
            // The argument carries only the index; the texts and the address stay in the profile's
            // presence.
            arg->index = presence->buddyIndex;
            result = gpiAddCallback(connection, callback, arg, nullptr, GPI_ADD_STATUS);
        }
        break;
    }
    case GPI_BM_INVITE: {
        // An invite must have at least one character after |p|. The marker is 3 characters long,
        // so "|p|123" is read from p + 3 and gives product 123.
        const char* p = haveMessage ? std::strstr(message, "|p|") : nullptr;
        if (!p || p[3] == '\0') {
            result = unexpected(connection);
            break;
        }
        GPICallback callback = client->callbacks[GP_RECV_GAME_INVITE];
        if (callback.callback) {
            GPGameInviteArg* arg = static_cast<GPGameInviteArg*>(gpiMalloc(sizeof(GPGameInviteArg)));
            if (!arg) {
                result = outOfMemory(connection);
                break;
            }
            arg->profile = profileid;
            arg->productID = std::atoi(p + 3);
            result = gpiAddCallback(connection, callback, arg, nullptr, GPI_ADD_NORMAL);
        }
        break;
    }
    case GPI_BM_PING:
        if (!haveMessage) {
            result = unexpected(connection);
            break;
        }
        // A ping is answered from inside the library without telling the caller. The reply takes
        // the usual route, so it may go over a peer link.
        result = gpiSendBuddyMessage(connection, profileid, GPI_BM_PONG, "1");
        break;
    // Unknown types are ignored without an error.
    default:
        break;
    }
    gpiFree(message);
    return result;
}

// Only appends to the client's output buffer; nothing is sent here. With type 1, session key 77,
// profile 42 and text "hi" it adds \bm\1\sesskey\77\t\42\msg\hi\final\.
GPResult gpiSendServerBuddyMessage(GPConnection* connection, int profileid, int type, const char* message)
{
    GPIClient* client = gpiClient(connection);
    GPITextBuffer* out = &client->outputBuffer;
    char text[3501];
    // The text is limited to what fits in 3501 bytes with its terminator; longer messages are cut
    // without an error.
    strzcpy(text, message, sizeof text);
    // Each append runs only while r is still GP_NO_ERROR, so the first failure is the one
    // returned.
    GPResult r = gpiAppendStringToBuffer(connection, out, "\\bm\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, type);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\sesskey\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, client->sessKey);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\t\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, profileid);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\msg\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, text);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\final\\");
    return r;
}

// Tries an existing peer link, then a new one, then the server. Success means that the message was
// accepted for one of these routes, not that the other player has it.
GPResult gpiSendBuddyMessage(GPConnection* connection, int profileid, int type, const char* message)
{
    GPIPeer_s* peer = gpiGetConnectedPeer(connection, profileid);
    if (peer)
        return gpiPeerAddMessage(connection, peer, type, message);
    GPIProfile* profile = nullptr;
    // A new link is tried only for a known profile whose last status gave a port.
    if (gpiGetProfile(connection, profileid, &profile) && profile->buddyStatus && profile->buddyStatus->port != 0) {
        peer = gpiAddPeer(connection, profileid, GPITrue);
        if (!peer) {
            gpiSetError(connection, GP_GENERAL, "Out of memory.");
            return GP_MEMORY_ERROR;
        }
        // A link needs the other player's signature. When the profile already has it the
        // connection starts at once, otherwise the signature is asked for first.
        GPResult result = profile->peerSig ? gpiPeerStartConnect(connection, peer) : gpiPeerGetSig(connection, peer);
        if (result != GP_NO_ERROR)
            return result;
        // The message is handed to the peer while the link is still being set up.
        return gpiPeerAddMessage(connection, peer, type, message);
    }
    return gpiSendServerBuddyMessage(connection, profileid, type, message);
}
