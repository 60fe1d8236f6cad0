// Direct links between players: opened with a signature the server vouches
// for, then framed messages both ways. A link that fails is dropped and what
// it still held goes through the server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

namespace {

// Runs direct links between players as small state machines, stepped by gpiProcessPeers. A link we
// open goes from GPI_PEER_GETTING_SIG through GOT_SIG, CONNECTING and WAITING to CONNECTED; one we
// accept starts in WAITING and connects once its signature matches. Connected links flush their
// output buffer, send queued messages in order and read framed ones. All links sit on
// client->peerList, and a link that fails, disconnects or passes its timeout is taken off by
// gpiRemovePeer, which hands its unsent user messages to the server.
int lastError() { return *__sceEENetThreadErrno(); }

// Records the text and returns the code without raising the error callback, so a link that merely
// fails is dropped quietly by gpiProcessPeers.
GPResult peerError(GPConnection* connection, const char* text)
{
    gpiSetErrorString(connection, text);
    return GP_NETWORK_ERROR;
}

// Leaves sock at -1, which marks it as closed, so a second call does nothing. The parameter is a
// reference for that reason.
void closeSocket(int& sock)
{
    if (sock >= 0) {
        sceEENetShutdown(sock, SCE_EENET_SHUT_RDWR);
        sceEENetClose(sock);
    }
    sock = -1;
}

// True when a whole "...\final\" message is in the buffer.
bool wholeMessage(const GPITextBuffer& buffer)
{
    return buffer.buffer && std::strstr(buffer.buffer, "\\final\\") != nullptr;
}

void dropReceived(GPITextBuffer& buffer)
{
    if (buffer.buffer) {
        gpiWipe(buffer.buffer, static_cast<size_t>(buffer.len));
        buffer.buffer[0] = '\0';
    }
    buffer.len = buffer.pos = 0;
}

// Each message owns its own buffer, so those go before the array. The peer is left with an empty
// queue that can grow again.
void freeMessages(GPIPeer_s* peer)
{
    for (int i = 0; i < peer->numMessages; ++i)
        gpiFreeBuffer(&peer->messages[i].buffer);
    gpiFree(peer->messages);
    peer->messages = nullptr;
    peer->numMessages = peer->maxMessages = 0;
}

// Needs at least one message, since the move size is numMessages - 1. With three queued, the first
// buffer is freed and the other two slide down one slot; capacity stays the same.
void dropFirstMessage(GPIPeer_s* peer)
{
    gpiFreeBuffer(&peer->messages[0].buffer);
    std::memmove(peer->messages, peer->messages + 1, sizeof(GPIMessage) * static_cast<size_t>(peer->numMessages - 1));
    --peer->numMessages;
}

// Counts accepted links that have not yet proved who they are; gpiProcessPeers uses it to limit
// new ones.
int unauthenticatedLinks(GPIClient* client)
{
    int count = 0;
    for (GPIPeer_s* p = client->peerList; p; p = p->pnext)
        if (!p->initiated && p->state == GPI_PEER_WAITING)
            ++count;
    return count;
}

}  // namespace

// Produces the MD5 text of the password hash followed by the two profile ids in decimal. Their
// order matters: ownProfile belongs to the player whose password was hashed, and otherProfile to
// the one who wants to connect.
void gpiPeerSignature(const char* passwordHash, int ownProfile, int otherProfile, char out[33])
{
    // A 32-character hash, two ids of at most 11 characters each and the terminator need 55 bytes,
    // so 96 is enough.
    char text[96];
    std::snprintf(text, sizeof text, "%s%d%d", passwordHash, ownProfile, otherProfile);
    MD5DigestText(text, out);
    gpiWipe(text, sizeof text);
}

// Puts a new link at the head of the list with no socket and a fresh timeout. Returns null when
// memory runs out, without setting an error.
GPIPeer_s* gpiAddPeer(GPConnection* connection, int profileid, GPIBool initiate)
{
    GPIClient* client = gpiClient(connection);
    GPIPeer_s* peer = static_cast<GPIPeer_s*>(gpiMalloc(sizeof(GPIPeer_s)));
    if (!peer)
        return nullptr;
    std::memset(peer, 0, sizeof *peer);
    peer->state = GPI_PEER_NOT_CONNECTED;
    peer->initiated = initiate;
    peer->sock = -1;
    peer->profile = profileid;
    peer->timeout = gpiClockSeconds() + GPI_PEER_TIMEOUT_SECONDS;
    peer->pnext = client->peerList;
    client->peerList = peer;
    return peer;
}

// A player may have several links in different states; only one that has finished its handshake is
// returned.
GPIPeer_s* gpiGetConnectedPeer(GPConnection* connection, int profileid)
{
    for (GPIPeer_s* p = gpiClient(connection)->peerList; p; p = p->pnext)
        if (p->profile == profileid && p->state == GPI_PEER_CONNECTED)
            return p;
    return nullptr;
}

// Requests the profile for the sake of its signature. There is no callback: when the reply comes,
// gpiProcessGetInfo stores the signature and moves the link to GPI_PEER_GOT_SIG.
GPResult gpiPeerGetSig(GPConnection* connection, GPIPeer_s* peer)
{
    GPIOperation_s* operation = nullptr;
    GPResult result = gpiAddOperation(connection, GPI_GET_INFO, nullptr, &operation, GP_NON_BLOCKING, nullptr, nullptr);
    if (result != GP_NO_ERROR)
        return result;
    result = gpiSendGetInfo(connection, peer->profile, operation->id);
    if (result != GP_NO_ERROR)
        return result;
    peer->state = GPI_PEER_GETTING_SIG;
    return GP_NO_ERROR;
}

// Starts a non-blocking connect to the address in the buddy's status, and fails if that status is
// not known. Success only means the attempt is under way; the GPI_PEER_CONNECTING step finds out
// how it ended.
GPResult gpiPeerStartConnect(GPConnection* connection, GPIPeer_s* peer)
{
    GPIProfile* profile = nullptr;
    if (!gpiGetProfile(connection, peer->profile, &profile) || !profile->buddyStatus)
        return peerError(connection, "Error connecting to a peer.");
    // A retry may still hold a socket, which would leak if it were overwritten.
    closeSocket(peer->sock);
    peer->sock = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
    if (peer->sock < 0) {
        gpiSetError(connection, GP_NETWORK, "There was an error creating a socket.");
        gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_NON_FATAL);
        return GP_NETWORK_ERROR;
    }
    // Must come before the connect, or the whole game thread would wait for the other machine to
    // answer.
    if (!SetSockBlocking(peer->sock, 0)) {
        gpiSetError(connection, GP_NETWORK, "There was an error making a socket non-blocking.");
        gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_NON_FATAL);
        return GP_NETWORK_ERROR;
    }
    // Address and port stay zero, which lets the stack choose both.
    sceEENetSockaddrIn local{};
    local.sin_len = sizeof local;
    local.sin_family = SCE_EENET_AF_INET;
    if (sceEENetBind(peer->sock, reinterpret_cast<sceEENetSockaddr*>(&local), sizeof local) < 0) {
        gpiSetError(connection, GP_NETWORK, "There was an error binding a socket.");
        gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_NON_FATAL);
        return GP_NETWORK_ERROR;
    }
    // A size the stack refuses leaves the last one it took.
    for (int kb : {16, 32, 64, 128, 256})
        SetReceiveBufferSize(peer->sock, kb * 1024);
    for (int kb : {16, 32, 64})
        SetSendBufferSize(peer->sock, kb * 1024);
    sceEENetSockaddrIn remote{};
    remote.sin_len = sizeof remote;
    remote.sin_family = SCE_EENET_AF_INET;
    // Address and port are copied without any byte swap, so the buddy status has to hold them in
    // network order.
    remote.sin_addr.s_addr = profile->buddyStatus->ip;
    remote.sin_port = static_cast<uint16_t>(profile->buddyStatus->port);
    if (sceEENetConnect(peer->sock, reinterpret_cast<sceEENetSockaddr*>(&remote), sizeof remote) < 0) {
        int error = lastError();
        // These two codes are the normal answer from a non-blocking connect that has not finished;
        // any other is a real failure.
        if (error != SCE_EENET_EAGAIN && error != SCE_EENET_EINPROGRESS) {
            gpiSetError(connection, GP_NETWORK, "There was an error connecting a socket.");
            gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
            return GP_NETWORK_ERROR;
        }
    }
    peer->state = GPI_PEER_CONNECTING;
    return GP_NO_ERROR;
}

// Queues a message for gpiProcessPeerConnected to send once the link is up. A null message is sent
// as an empty one. Queueing also renews the timeout.
GPResult gpiPeerAddMessage(GPConnection* connection, GPIPeer_s* peer, int type, const char* message)
{
    if (!message)
        message = "";
    // The array grows by 8 slots at a time. On failure the old list stays in the peer untouched,
    // because the new pointer is stored only after the check.
    if (peer->numMessages == peer->maxMessages) {
        int grown = peer->maxMessages + 8;
        GPIMessage* list =
            static_cast<GPIMessage*>(gpiRealloc(peer->messages, sizeof(GPIMessage) * static_cast<size_t>(grown)));
        if (!list) {
            gpiSetError(connection, GP_GENERAL, "Out of memory.");
            return GP_MEMORY_ERROR;
        }
        peer->messages = list;
        peer->maxMessages = grown;
    }
    GPIMessage entry{};
    entry.type = type;
    int length = static_cast<int>(std::strlen(message));
    char header[64];
    std::snprintf(header, sizeof header, "\\m\\%d\\len\\%d\\msg\\\n", type, length);
    GPResult r = gpiAppendStringToBuffer(connection, &entry.buffer, header);
    entry.start = entry.buffer.len;
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBufferLen(connection, &entry.buffer, message, length);
    // The terminator goes out with the message and also lets gpiRemovePeer pass the text on as a
    // plain string.
    if (r == GP_NO_ERROR)
        r = gpiAppendCharToBuffer(connection, &entry.buffer, '\0');
    if (r != GP_NO_ERROR) {
        gpiFreeBuffer(&entry.buffer);
        return r;
    }
    // The queue takes over entry.buffer here; before this point a failure has to free it locally.
    peer->messages[peer->numMessages++] = entry;
    peer->timeout = gpiClockSeconds() + GPI_PEER_TIMEOUT_SECONDS;
    return GP_NO_ERROR;
}

// Frees the link without unlinking it, so it must already be off the list. gpiRemovePeer takes
// care of that order.
void gpiDestroyPeer(GPConnection*, GPIPeer_s* peer)
{
    closeSocket(peer->sock);
    gpiFreeBuffer(&peer->inputBuffer);
    gpiFreeBuffer(&peer->outputBuffer);
    freeMessages(peer);
    gpiFree(peer);
}

// Unlinks the link, resends what it still held and frees it. A link that is not on the list is
// ignored.
void gpiRemovePeer(GPConnection* connection, GPIPeer_s* peer)
{
    GPIClient* client = gpiClient(connection);
    GPIPeer_s** link = &client->peerList;
    while (*link && *link != peer)
        link = &(*link)->pnext;
    if (!*link)
        return;
    *link = peer->pnext;
    // Nothing the user sent is lost with the link.
    for (int i = 0; i < peer->numMessages; ++i) {
        GPIMessage& m = peer->messages[i];
        // Only types below 100 go through the server, and only when the profile is known: an
        // accepted link has profile -1 until it authenticates. Starting at m.start leaves out the
        // peer header, and a message that was partly sent goes again in full.
        if (m.type < 100 && peer->profile > 0)
            gpiSendServerBuddyMessage(connection, peer->profile, m.type, m.buffer.buffer + m.start);
    }
    gpiDestroyPeer(connection, peer);
}

// Advances a link that we opened by one step. States without a case, such as waiting for the
// signature, do nothing here until a reply or the timeout changes things. An error return makes
// gpiProcessPeers remove the link.
GPResult gpiProcessPeerInitiatingConnection(GPConnection* connection, GPIPeer_s* peer)
{
    GPIClient* client = gpiClient(connection);
    switch (peer->state) {
    case GPI_PEER_GOT_SIG: {
        GPResult result = gpiPeerStartConnect(connection, peer);
        if (result != GP_NO_ERROR)
            return result;
        break;
    }
    case GPI_PEER_CONNECTING: {
        int state = GPI_CHECK_PENDING;
        GPResult result = gpiCheckSocketConnect(connection, peer->sock, &state);
        if (result != GP_NO_ERROR)
            return result;
        if (state == GPI_CHECK_REFUSED)
            return peerError(connection, "Error connecting to a peer.");
        // While the check is still pending nothing happens, and the next pass asks again.
        if (state == GPI_CHECK_CONNECTED) {
            GPIProfile* profile = nullptr;
            if (!gpiGetProfile(connection, peer->profile, &profile) || !profile->peerSig)
                return peerError(connection, "Error connecting to a peer.");
            GPITextBuffer* out = &peer->outputBuffer;
            // Introduces us with our profile id, our nick and the signature obtained from the
            // server, which the other side checks in gpiProcessPeerAcceptingConnection.
            GPResult r = gpiAppendStringToBuffer(connection, out, "\\auth\\\\pid\\");
            if (r == GP_NO_ERROR)
                r = gpiAppendIntToBuffer(connection, out, client->profileid);
            if (r == GP_NO_ERROR)
                r = gpiAppendStringToBuffer(connection, out, "\\nick\\");
            if (r == GP_NO_ERROR)
                r = gpiAppendStringToBuffer(connection, out, client->nick);
            if (r == GP_NO_ERROR)
                r = gpiAppendStringToBuffer(connection, out, "\\sig\\");
            if (r == GP_NO_ERROR)
                r = gpiAppendStringToBuffer(connection, out, profile->peerSig);
            if (r == GP_NO_ERROR)
                r = gpiAppendStringToBuffer(connection, out, "\\final\\");
            if (r != GP_NO_ERROR)
                return r;
            // Another link to the same player that has not reached GPI_PEER_WAITING still needs
            // the stored signature. The comparison relies on the order of the state values.
            bool another = false;
            for (GPIPeer_s* p = client->peerList; p; p = p->pnext)
                if (p != peer && p->profile == peer->profile && p->state < GPI_PEER_WAITING)
                    another = true;
            // The last user releases the signature, and the profile entry may go with it, so
            // profile must not be used after this block.
            if (!another) {
                gpiFree(profile->peerSig);
                profile->peerSig = nullptr;
                if (gpiCanFreeProfile(profile))
                    gpiRemoveProfile(connection, profile);
            }
            peer->state = GPI_PEER_WAITING;
        }
        break;
    }
    case GPI_PEER_WAITING: {
        int bytes = 0;
        GPIBool closed = GPIFalse;
        GPResult result = gpiRecvToBuffer(connection, peer->sock, &peer->inputBuffer, &bytes, &closed, "PR");
        if (result != GP_NO_ERROR)
            return result;
        if (wholeMessage(peer->inputBuffer)) {
            if (std::strncmp(peer->inputBuffer.buffer, "\\aack\\", 6) == 0) {
                peer->state = GPI_PEER_CONNECTED;
                peer->timeout = gpiClockSeconds() + GPI_PEER_TIMEOUT_SECONDS;
                dropReceived(peer->inputBuffer);
            } else if (std::strncmp(peer->inputBuffer.buffer, "\\anack\\", 7) == 0) {
                // The first refusal raises the count to 1 and leads to a retry; the second makes
                // it 2 and ends the link.
                if (++peer->nackCount >= 2)
                    return peerError(connection, "Error getting buddy authorization.");
                // Refused once: ask the server for a fresh signature and
                // connect again with it.
                dropReceived(peer->inputBuffer);
                closeSocket(peer->sock);
                // Returns at once, since the link has no socket now and goes back to
                // GPI_PEER_GETTING_SIG.
                return gpiPeerGetSig(connection, peer);
            } else {
                return peerError(connection, "Error parsing buddy message.");
            }
        } else if (peer->inputBuffer.len > GPI_PEER_MESSAGE_LIMIT) {
            return peerError(connection, "Error parsing buddy message.");
        }
        break;
    }
    default:
        break;
    }
    if (peer->sock >= 0 && peer->outputBuffer.len > 0 && peer->state >= GPI_PEER_WAITING) {
        GPIBool closed = GPIFalse;
        GPResult result = gpiSendFromBuffer(connection, peer->sock, &peer->outputBuffer, &closed, GPITrue, "PR");
        if (result != GP_NO_ERROR || closed)
            peer->state = GPI_PEER_DISCONNECTED;
    }
    return GP_NO_ERROR;
}

GPResult gpiProcessPeerAcceptingConnection(GPConnection* connection, GPIPeer_s* peer)
{
    GPIClient* client = gpiClient(connection);
    int bytes = 0;
    GPIBool closed = GPIFalse;
    GPResult result = gpiRecvToBuffer(connection, peer->sock, &peer->inputBuffer, &bytes, &closed, "PR");
    if (result != GP_NO_ERROR)
        return result;
    if (closed) {
        peer->state = GPI_PEER_DISCONNECTED;
        return GP_NO_ERROR;
    }
    if (!wholeMessage(peer->inputBuffer)) {
        if (peer->inputBuffer.len > GPI_PEER_MESSAGE_LIMIT)
            peer->state = GPI_PEER_DISCONNECTED;
        return GP_NO_ERROR;
    }
    const char* input = peer->inputBuffer.buffer;
    // sig holds 32 hex digits and the terminator, the same size as expected below.
    char pid[16], nick[31], sig[33];
    if (std::strncmp(input, "\\auth\\", 6) != 0 || !gpiValueForKey(input, "\\pid\\", pid, sizeof pid) ||
        !gpiValueForKey(input, "\\nick\\", nick, sizeof nick) || !gpiValueForKey(input, "\\sig\\", sig, sizeof sig)) {
        peer->state = GPI_PEER_DISCONNECTED;
        return GP_NO_ERROR;
    }
    char passwordHash[33];
    // Recomputes the signature from our own password, with our id first and the caller's claimed
    // id second. The claimed id is part of the hash, so a signature issued for one player does not
    // match another.
    MD5DigestText(client->password, passwordHash);
    char expected[33];
    gpiPeerSignature(passwordHash, client->profileid, std::atoi(pid), expected);
    gpiWipe(passwordHash, sizeof passwordHash);
    if (std::strcmp(sig, expected) == 0) {
        GPResult r = gpiAppendStringToBuffer(connection, &peer->outputBuffer, "\\aack\\\\final\\");
        if (r != GP_NO_ERROR)
            return r;
        peer->profile = std::atoi(pid);
        dropReceived(peer->inputBuffer);
        peer->state = GPI_PEER_CONNECTED;
        peer->timeout = gpiClockSeconds() + GPI_PEER_TIMEOUT_SECONDS;
    } else {
        GPResult r = gpiAppendStringToBuffer(connection, &peer->outputBuffer, "\\anack\\\\final\\");
        if (r == GP_NO_ERROR) {
            // The refusal is sent right away because the link is removed after this call and gets
            // no later pass.
            GPIBool gone = GPIFalse;
            gpiSendFromBuffer(connection, peer->sock, &peer->outputBuffer, &gone, GPITrue, "PR");
        }
        peer->state = GPI_PEER_DISCONNECTED;
    }
    return GP_NO_ERROR;
}

// Sends what is waiting, then reads and handles each complete message. Send and receive failures
// only mark the link as disconnected; an error is returned when the framing cannot be read.
GPResult gpiProcessPeerConnected(GPConnection* connection, GPIPeer_s* peer)
{
    GPIClient* client = gpiClient(connection);
    GPIBool closed = GPIFalse;
    if (peer->outputBuffer.len > 0) {
        GPResult result = gpiSendFromBuffer(connection, peer->sock, &peer->outputBuffer, &closed, GPITrue, "PR");
        if (result != GP_NO_ERROR || closed) {
            peer->state = GPI_PEER_DISCONNECTED;
            return GP_NO_ERROR;
        }
    }
    // Queued messages wait until the output buffer is empty, so the handshake answer reaches the
    // other side before any of them.
    if (peer->outputBuffer.len == 0) {
        while (peer->numMessages > 0) {
            GPIMessage& m = peer->messages[0];
            GPResult result = gpiSendFromBuffer(connection, peer->sock, &m.buffer, &closed, GPIFalse, "PR");
            if (result != GP_NO_ERROR || closed) {
                peer->state = GPI_PEER_DISCONNECTED;
                return GP_NO_ERROR;
            }
            // A partial send leaves pos short of len. The message stays at the head and the next
            // pass goes on from there, which keeps the order.
            if (m.buffer.pos < m.buffer.len)
                break;
            dropFirstMessage(peer);
        }
    }
    int bytes = 0;
    GPResult result = gpiRecvToBuffer(connection, peer->sock, &peer->inputBuffer, &bytes, &closed, "PR");
    if (result != GP_NO_ERROR) {
        peer->state = GPI_PEER_DISCONNECTED;
        return GP_NO_ERROR;
    }
    // Only received data renews the timeout here; sending does not, so a silent peer still runs
    // out of time.
    if (bytes > 0)
        peer->timeout = gpiClockSeconds() + GPI_PEER_TIMEOUT_SECONDS;
    for (;;) {
        // Remembered before the read, because the file branch needs to know where this message's
        // header began.
        int headerStart = peer->inputBuffer.pos;
        char* message = nullptr;
        int type = 0, len = 0;
        result = gpiReadMessageFromBuffer(connection, &peer->inputBuffer, &message, &type, &len);
        if (result != GP_NO_ERROR)
            return result;
        // No complete message is left; any partial one stays in the buffer for the next pass.
        if (!message)
            break;
        if (type >= GPI_BM_FILE_FIRST && type <= GPI_BM_FILE_LAST) {
            // The header ends one byte before the text. With the text 16 bytes after headerStart,
            // 15 bytes are copied and the separator is left out.
            int headerLength = static_cast<int>(message - 1 - (peer->inputBuffer.buffer + headerStart));
            char headers[1025];
            // One byte of the array is kept for the terminator, so a longer header is cut at 1024.
            if (headerLength > 1024)
                headerLength = 1024;
            std::memcpy(headers, peer->inputBuffer.buffer + headerStart, static_cast<size_t>(headerLength));
            headers[headerLength] = '\0';
            gpiHandleTransferMessage(connection, peer, type, headers, message, len);
        } else if (type == GPI_BM_PING) {
            // The send loop has already run, so the answer goes out on the next pass.
            gpiPeerAddMessage(connection, peer, GPI_BM_PONG, "1");
        } else if (type == GPI_BM_MESSAGE) {
            GPICallback callback = client->callbacks[GP_RECV_BUDDY_MESSAGE];
            if (callback.callback) {
                GPBuddyMessageArg* arg = static_cast<GPBuddyMessageArg*>(gpiMalloc(sizeof(GPBuddyMessageArg)));
                // message points into the input buffer, which is clipped below, so the callback
                // needs a copy of its own.
                char* copy = gpiStrdup(message);
                if (arg && copy) {
                    arg->profile = peer->profile;
                    // The date is our clock at arrival, not a time given by the sender.
                    arg->date = static_cast<uint32_t>(gpiClockSeconds());
                    arg->message = copy;
                    gpiAddCallback(connection, callback, arg, nullptr, GPI_ADD_MESSAGE);
                } else {
                    // If either allocation failed, this message is dropped and the link carries
                    // on.
                    gpiFree(arg);
                    gpiFree(copy);
                }
            }
        }
        // Removes the handled message from the buffer. It has to come after every use of message.
        gpiClipBufferToPosition(connection, &peer->inputBuffer);
    }
    // Checked last, so messages that arrived together with the close are still delivered.
    if (closed)
        peer->state = GPI_PEER_DISCONNECTED;
    return GP_NO_ERROR;
}

// Takes in at most one new connection per call, then steps every link. The trouble of one link
// ends that link only: its result is not passed on, and the function returns GP_NO_ERROR.
GPResult gpiProcessPeers(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    if (client->peerSocket >= 0) {
        sceEENetSockaddrIn from{};
        int length = sizeof from;
        int sock = sceEENetAccept(client->peerSocket, reinterpret_cast<sceEENetSockaddr*>(&from), &length);
        if (sock >= 0) {
            // Links that never authenticate are few and short-lived.
            GPIPeer_s* peer =
                unauthenticatedLinks(client) < GPI_PEER_MAX_UNAUTHENTICATED ? gpiAddPeer(connection, -1, GPIFalse)
                                                                            : nullptr;
            if (!peer) {
                // Over the limit or out of memory, the socket is closed directly since no link
                // owns it.
                sceEENetClose(sock);
            } else {
                peer->sock = sock;
                peer->state = GPI_PEER_WAITING;
                // Replaces the timeout set by gpiAddPeer with the one allowed for authenticating.
                peer->timeout = gpiClockSeconds() + GPI_PEER_AUTH_SECONDS;
                SetSockBlocking(sock, 0);
            }
        }
    }
    GPIPeer_s* peer = client->peerList;
    while (peer) {
        GPIPeer_s* next = peer->pnext;
        GPResult result = GP_NO_ERROR;
        if (peer->state != GPI_PEER_CONNECTED) {
            if (peer->initiated)
                result = gpiProcessPeerInitiatingConnection(connection, peer);
            else
                result = gpiProcessPeerAcceptingConnection(connection, peer);
        }
        // This is a second test rather than an else, so a link that has just finished its
        // handshake sends and reads in the same pass.
        if (result == GP_NO_ERROR && peer->state == GPI_PEER_CONNECTED)
            result = gpiProcessPeerConnected(connection, peer);
        // A link that failed may have queued a new signature request; the
        // list is walked from what followed it either way.
        next = peer->pnext;
        if (peer->state == GPI_PEER_DISCONNECTED || result != GP_NO_ERROR || gpiClockSeconds() > peer->timeout)
            gpiRemovePeer(connection, peer);
        peer = next;
    }
    return GP_NO_ERROR;
}
