// Growing text buffers, sending and receiving on the client's non-blocking
// sockets, and the framing of messages on peer links.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

namespace {

// Keeps text in buffers that grow as needed and moves it to and from non-blocking sockets. A
// buffer has len bytes in use out of size, a terminator after them, and pos marking how far its
// front has been consumed. Senders either cut sent bytes out or advance pos, leaving
// gpiClipBufferToPosition to drop them later. On peer links, gpiSendOrBufferStringLen sends
// directly when nothing is waiting and buffers the rest, while gpiReadMessageFromBuffer takes
// whole messages off the front of received data.
constexpr int kGrowth = 16384;
// Bounds one gpiRecvToBuffer call, so a peer that sends without pause cannot keep it looping.
constexpr int kMaxReadPerCall = 131072;

GPResult outOfMemory(GPConnection* connection)
{
    gpiSetError(connection, GP_GENERAL, "Out of memory.");
    return GP_MEMORY_ERROR;
}

// Allocates one byte more than size, which is what lets the other functions write a terminator
// even when len equals size. The fields change only after the allocation succeeded.
GPResult resize(GPConnection* connection, GPITextBuffer* buffer, int size)
{
    char* grown = static_cast<char*>(gpiRealloc(buffer->buffer, static_cast<size_t>(size) + 1));
    if (!grown)
        return outOfMemory(connection);
    buffer->buffer = grown;
    buffer->size = size;
    return GP_NO_ERROR;
}

int lastError() { return *__sceEENetThreadErrno(); }

}  // namespace

GPResult gpiAppendCharToBuffer(GPConnection* connection, GPITextBuffer* buffer, char c)
{
    // The null test covers a buffer that has not been allocated yet or was released by
    // gpiFreeBuffer.
    if (buffer->len == buffer->size || !buffer->buffer) {
        GPResult result = resize(connection, buffer, buffer->size + kGrowth);
        if (result != GP_NO_ERROR)
            return result;
    }
    buffer->buffer[buffer->len++] = c;
    buffer->buffer[buffer->len] = '\0';
    return GP_NO_ERROR;
}

// A null string or a negative length adds nothing and counts as success.
GPResult gpiAppendStringToBufferLen(GPConnection* connection, GPITextBuffer* buffer, const char* string, int len)
{
    if (!string || len < 0)
        return GP_NO_ERROR;
    if (buffer->size - buffer->len < len || !buffer->buffer) {
        // Grows by at least 16384 bytes, or by the whole string if that is longer. With size 16384
        // and len 16380, ten more bytes do not fit in the 4 left, so size becomes 32768; a
        // 20000-byte string would add 20000 instead.
        int grow = len < kGrowth ? kGrowth : len;
        GPResult result = resize(connection, buffer, buffer->size + grow);
        if (result != GP_NO_ERROR)
            return result;
    }
    std::memcpy(buffer->buffer + buffer->len, string, static_cast<size_t>(len));
    buffer->len += len;
    buffer->buffer[buffer->len] = '\0';
    return GP_NO_ERROR;
}

GPResult gpiAppendStringToBuffer(GPConnection* connection, GPITextBuffer* buffer, const char* string)
{
    if (!string)
        return GP_NO_ERROR;
    return gpiAppendStringToBufferLen(connection, buffer, string, static_cast<int>(std::strlen(string)));
}

GPResult gpiAppendIntToBuffer(GPConnection* connection, GPITextBuffer* buffer, int num)
{
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", num);
    return gpiAppendStringToBuffer(connection, buffer, text);
}

// Drops the bytes before pos and moves the rest to the front. With len 10 and pos 4, six bytes
// move down, offsets 6 to 9 are wiped, and len becomes 6 with pos 0. Pointers into the buffer,
// such as a message from gpiReadMessageFromBuffer, no longer point at their data afterwards.
GPResult gpiClipBufferToPosition(GPConnection*, GPITextBuffer* buffer)
{
    if (!buffer->buffer || buffer->pos <= 0)
        return GP_NO_ERROR;
    int keep = buffer->len - buffer->pos;
    std::memmove(buffer->buffer, buffer->buffer + buffer->pos, static_cast<size_t>(keep));
    // What was consumed may have been a password: it does not stay behind.
    gpiWipe(buffer->buffer + keep, static_cast<size_t>(buffer->len - keep));
    buffer->len = keep;
    buffer->pos = 0;
    buffer->buffer[buffer->len] = '\0';
    return GP_NO_ERROR;
}

void gpiFreeBuffer(GPITextBuffer* buffer)
{
    if (buffer->buffer) {
        // Wipes the whole allocation, including the extra terminator byte and any space beyond
        // len.
        gpiWipe(buffer->buffer, static_cast<size_t>(buffer->size) + 1);
        gpiFree(buffer->buffer);
    }
    // With the fields reset, the buffer can be used again: the append functions allocate when they
    // find a null pointer.
    buffer->buffer = nullptr;
    buffer->size = buffer->len = buffer->pos = 0;
}

// A full socket is not an error: the call succeeds with sent at 0 and closed false, and the caller
// must keep the data for later.
GPResult gpiSendData(GPConnection* connection, int sock, const char* buffer, int bufferLen, GPIBool* closed,
                     int* sent, const char id[3])
{
    *closed = GPIFalse;
    *sent = 0;
    int rcode = sceEENetSend(sock, buffer, bufferLen, 0);
    if (rcode < 0) {
        if (lastError() == SCE_EENET_EAGAIN)
            return GP_NO_ERROR;
        // For ids starting with PR the failure is only returned; for others the error is also
        // recorded and reported as non-fatal.
        if (std::strncmp(id, "PR", 2) == 0)
            return GP_NETWORK_ERROR;
        gpiSetError(connection, GP_NETWORK, "There was an error sending on a socket.");
        gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_NON_FATAL);
        return GP_NETWORK_ERROR;
    }
    // Zero bytes taken from a non-empty buffer counts as a closed connection. A zero-length send
    // does not.
    if (rcode == 0 && bufferLen > 0) {
        *closed = GPITrue;
        return GP_NO_ERROR;
    }
    *sent = rcode;
    return GP_NO_ERROR;
}

// Sends from pos until the buffer is empty, the socket takes no more or the connection closes. If
// 60 of 100 bytes go out from pos 0, clipping leaves len 40 and pos 0; without clipping len stays
// 100 and pos becomes 60.
GPResult gpiSendFromBuffer(GPConnection* connection, int sock, GPITextBuffer* buffer, GPIBool* closed,
                           GPIBool clipSentData, const char id[3])
{
    *closed = GPIFalse;
    int start = buffer->pos;
    int pos = buffer->pos;
    while (pos < buffer->len) {
        int sent = 0;
        GPResult result = gpiSendData(connection, sock, buffer->buffer + pos, buffer->len - pos, closed, &sent, id);
        if (result != GP_NO_ERROR)
            return result;
        if (*closed || sent <= 0)
            break;
        pos += sent;
    }
    if (clipSentData) {
        int total = pos - start;
        if (total > 0) {
            std::memmove(buffer->buffer + start, buffer->buffer + pos, static_cast<size_t>(buffer->len - pos));
            // After the move the last total bytes are leftovers of text that now lies further
            // down, so they are wiped before len shrinks.
            gpiWipe(buffer->buffer + buffer->len - total, static_cast<size_t>(total));
            buffer->len -= total;
            buffer->buffer[buffer->len] = '\0';
        }
    } else {
        buffer->pos = pos;
    }
    return GP_NO_ERROR;
}

// Appends what the socket has to offer. Data and a close can be reported by the same call, so
// bytesRead should be handled even when connClosed is set. On an error return bytesRead is not
// written.
GPResult gpiRecvToBuffer(GPConnection* connection, int sock, GPITextBuffer* buffer, int* bytesRead,
                         GPIBool* connClosed, const char id[3])
{
    (void)id;
    *connClosed = GPIFalse;
    int total = 0;
    for (;;) {
        // Keeps at least 16384 bytes free before each read. The length passed to the receive call
        // is therefore not zero, and a result of 0 can be taken as the other side closing.
        if (buffer->size < buffer->len + kGrowth || !buffer->buffer) {
            GPResult result = resize(connection, buffer, buffer->len + kGrowth);
            if (result != GP_NO_ERROR)
                return result;
        }
        int rcode = sceEENetRecv(sock, buffer->buffer + buffer->len, buffer->size - buffer->len, 0);
        if (rcode < 0) {
            // Nothing more is waiting for now, which is the normal way out of the loop.
            if (lastError() == SCE_EENET_EAGAIN)
                break;
            gpiSetErrorString(connection, "There was an error reading from a socket.");
            return GP_NETWORK_ERROR;
        }
        if (rcode == 0) {
            *connClosed = GPITrue;
            break;
        }
        buffer->len += rcode;
        total += rcode;
        buffer->buffer[buffer->len] = '\0';
        // Data beyond the limit stays in the socket for the next call.
        if (total >= kMaxReadPerCall)
            break;
    }
    if (buffer->buffer)
        buffer->buffer[buffer->len] = '\0';
    *bytesRead = total;
    return GP_NO_ERROR;
}

GPResult gpiSendOrBufferStringLen(GPConnection* connection, GPIPeer_s* peer, const char* string, int len)
{
    int sentTotal = 0;
    // Sending directly is allowed only when no earlier data waits in the buffer or the message
    // list; otherwise this text would overtake it.
    if (peer->outputBuffer.len == 0 && peer->numMessages == 0) {
        while (sentTotal < len) {
            GPIBool closed = GPIFalse;
            int sent = 0;
            GPResult result = gpiSendData(connection, peer->sock, string + sentTotal, len - sentTotal, &closed,
                                          &sent, "PT");
            if (result != GP_NO_ERROR)
                return result;
            if (closed) {
                // A closed link is not returned as an error: the unsent text is dropped, and
                // callers must look at the peer's state to notice.
                peer->state = GPI_PEER_DISCONNECTED;
                return GP_NO_ERROR;
            }
            if (sent <= 0)
                break;
            sentTotal += sent;
        }
    }
    // Whatever the socket did not take is buffered. If 30 of 50 bytes went out, the last 20 are
    // appended.
    return gpiAppendStringToBufferLen(connection, &peer->outputBuffer, string + sentTotal, len - sentTotal);
}

GPResult gpiSendOrBufferChar(GPConnection* connection, GPIPeer_s* peer, char c)
{
    return gpiSendOrBufferStringLen(connection, peer, &c, 1);
}

GPResult gpiSendOrBufferString(GPConnection* connection, GPIPeer_s* peer, const char* string)
{
    return gpiSendOrBufferStringLen(connection, peer, string, static_cast<int>(std::strlen(string)));
}

// Takes one message: a header ending in \msg\, a newline, the data, then a zero byte. Success with
// a null message means that more bytes are needed, and pos has not moved. A returned message
// points into the buffer, so it must be used before the buffer is clipped, grown or freed.
GPResult gpiReadMessageFromBuffer(GPConnection*, GPITextBuffer* buffer, char** message, int* type, int* len)
{
    *message = nullptr;
    int available = buffer->len - buffer->pos;
    if (!buffer->buffer || available < 5)
        return GP_NO_ERROR;
    char* start = buffer->buffer + buffer->pos;
    char* feed = static_cast<char*>(std::memchr(start, '\n', static_cast<size_t>(available)));
    // A header may still be on its way, but more than 1024 bytes without a newline are refused.
    if (!feed)
        return available > 1024 ? GP_NETWORK_ERROR : GP_NO_ERROR;
    int headerLength = static_cast<int>(feed - start);
    if (headerLength < 5 || std::strncmp(feed - 5, "\\msg\\", 5) != 0)
        return GP_NETWORK_ERROR;
    char value[16];
    if (!gpiValueForKeyLen(start, headerLength, "\\m\\", value, sizeof value))
        return GP_NETWORK_ERROR;
    int messageType = std::atoi(value);
    if (!gpiValueForKeyLen(start, headerLength, "\\len\\", value, sizeof value))
        return GP_NETWORK_ERROR;
    char* end = nullptr;
    long length = std::strtol(value, &end, 10);
    // Refuses a length that is not a number, is negative or exceeds the limit, before it is used
    // in the sum and the index below.
    if (end == value || length < 0 || length > GPI_PEER_MESSAGE_LIMIT)
        return GP_NETWORK_ERROR;
    if (available < headerLength + 1 + static_cast<int>(length) + 1)
        return GP_NO_ERROR;
    char* data = feed + 1;
    // The data may itself contain zero bytes, so its end is found from the length; the closing
    // zero confirms that the length was right.
    if (data[length] != '\0')
        return GP_NETWORK_ERROR;
    *message = data;
    *type = messageType;
    *len = static_cast<int>(length);
    buffer->pos = static_cast<int>(data + length + 1 - buffer->buffer);
    return GP_NO_ERROR;
}
